// The snap bar: the brush row or the shape row by tool, dimmed cells for what is not active, the
// caption naming the mode in the interface language, presses choosing a ruler or shape, the
// setting mode a ruler starts in (the parallel ruler from the view's centre), and its size at
// another interface scale.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "app/windows/form_align.h"
#include "app/windows/form_toolbar.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/dizov_align.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using A = kelm::CDizovAlign;

class SnapBar : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    *kelm::AM()->align = A();
  }
  void TearDown() override {
    *kelm::AM()->align = A();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    kelm::CDizov::SetUIMag(1.0);
    MdiFixture::TearDown();
  }
};

void SnapPress(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, button,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// Presses strip cell i (or the off button for -1) a pixel inside its far corner.
void SnapCell(int i, Qt::MouseButton button = Qt::LeftButton) {
  const int b = FormAlign->B;
  if (i < 0) {
    SnapPress(FormAlign->PaintBoxBrushOff, b - 1, b - 1, button);
  } else {
    SnapPress(FormAlign->PaintBoxBrush, i * b + b - 1, b - 1, button);
  }
}

std::string SnapCaption() { return FormAlign->Caption().toStdString(); }

TEST_F(SnapBar, CaptionsNameEachRulerAndShape) {
  struct Case {
    int mode;
    A::TBrush brush;
    A::TShape shape;
    const char* english;
    const wchar_t* japanese;
  };
  const Case cases[] = {
      {0, A::BRUSH_NONE, A::SHAPE_NONE, "Snap: off", L"スナップ: off"},
      {0, A::BRUSH_PARA, A::SHAPE_NONE, "Snap: Parallel", L"スナップ: 平行線"},
      {0, A::BRUSH_XY, A::SHAPE_NONE, "Snap: Crisscross", L"スナップ: 十字"},
      {0, A::BRUSH_FOUR, A::SHAPE_NONE, "Snap: Vanishing Point", L"スナップ: 消失点"},
      {0, A::BRUSH_RADIAL, A::SHAPE_NONE, "Snap: Radial", L"スナップ: 放射線"},
      {0, A::BRUSH_CIRCLE, A::SHAPE_NONE, "Snap: Circle", L"スナップ: 円"},
      {0, A::BRUSH_CURVE, A::SHAPE_NONE, "Snap: Curve", L"スナップ: 曲線"},
      {0, A::BRUSH_3D, A::SHAPE_NONE, "Snap: 3D Perspective", L"スナップ: 3Dパース"},
      {0, A::BRUSH_GUIDE, A::SHAPE_GRID, "Snap: ", L"スナップ: "},
      {1, A::BRUSH_PARA, A::SHAPE_NONE, "Snap: off", L"スナップ: off"},
      {1, A::BRUSH_NONE, A::SHAPE_GRID, "Snap: Grid", L"スナップ: グリッド"},
      {1, A::BRUSH_NONE, A::SHAPE_CM, "Snap: Ruler (cm)", L"スナップ: 定規（cm）"},
      {1, A::BRUSH_NONE, A::SHAPE_MM, "Snap: Ruler (mm)", L"スナップ: 定規（mm）"},
  };
  A* a = kelm::AM()->align;
  for (const Case& c : cases) {
    a->SetBrush(c.brush);
    a->SetShape(c.shape);
    FormAlign->Mode = c.mode;
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    FormAlign->UpdateControl(false);
    EXPECT_EQ(SnapCaption(), c.english);
    kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
    FormAlign->UpdateControl(false);
    EXPECT_EQ(FormAlign->Caption().toStdWString(), c.japanese) << c.english;
  }
}

TEST_F(SnapBar, TheToolChoosesTheRowAndViewToolsKeepIt) {
  FormToolbar->SetActiveTool(0, false);
  EXPECT_EQ(FormAlign->Mode, 0);
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isHidden());
  struct Case {
    int tool;
    int mode;
  };
  // Rectangle selection: shapes; eyedropper, hand: kept; selection pen: brushes; text: shapes.
  const Case cases[] = {{18, 1}, {24, 1}, {26, 1}, {23, 0}, {25, 0}, {16, 1}, {3, 0}, {15, 1}, {17, 1}, {1, 0}};
  for (const Case& c : cases) {
    FormToolbar->SetActiveTool(c.tool, false);
    EXPECT_EQ(FormAlign->Mode, c.mode) << c.tool;
    EXPECT_EQ(FormAlign->SpeedButtonBrush->isHidden(), c.mode == 1) << c.tool;
    EXPECT_EQ(SnapCaption(), "Snap: off") << c.tool;
  }
}

TEST_F(SnapBar, PressesChooseAndCellsDimUnlessActive) {
  FormToolbar->SetActiveTool(0, false);
  A* a = kelm::AM()->align;
  const int b = FormAlign->B;
  ASSERT_EQ(FormAlign->ImageStrip.Width(), 7 * b);
  struct Case {
    int cell;
    A::TBrush want;
  };
  for (const Case& c : {Case{0, A::BRUSH_PARA}, Case{6, A::BRUSH_3D}, Case{1, A::BRUSH_XY}, Case{-1, A::BRUSH_NONE},
                        Case{4, A::BRUSH_CIRCLE}}) {
    SnapCell(c.cell, c.cell == 6 ? Qt::RightButton : Qt::LeftButton);
    EXPECT_EQ(a->Brush(), c.want) << c.cell;
    // The active cell shows its icon as it is, every other cell dimmed.
    for (int i = 0; i < 7; ++i) {
      kelm::CImageViewWin32 want(b, b);
      want.Blt(0, 0, &FormAlign->BrushIcons[size_t(i + 1)]);
      if (i != c.cell) FormAlign->Off(&want, 0, 0);
      bool same = true;
      for (int y = 0; y < b && same; ++y) {
        for (int x = 0; x < b && same; ++x) same = FormAlign->ImageStrip.PixelGet(i * b + x, y) == want.PixelGet(x, y);
      }
      EXPECT_TRUE(same) << "cell " << i << " after a press on " << c.cell;
    }
    EXPECT_EQ(FormAlign->ImageOff.PixelGet(b / 2, b / 2) == FormAlign->BrushIcons[0].PixelGet(b / 2, b / 2),
              c.want == A::BRUSH_NONE);
  }
  // Dimming: white at 64 then black at 64 over the cell only.
  kelm::CImageViewWin32 probe(2 * b, b);
  probe.Fill(kelm::TBpp32::FromValue(0xFF000000u));
  FormAlign->Off(&probe, b, 0);
  EXPECT_EQ(probe.PixelGet(b - 1, 0).Value(), 0xFF000000u);
  const kelm::TBpp32 dimmed = probe.PixelGet(b, b - 1);
  EXPECT_NEAR(dimmed.r, 64 * 191 / 255, 1);
  EXPECT_EQ(dimmed.r, dimmed.g);
  // The shape row: the fourth to seventh cells choose nothing but still end a setting.
  FormToolbar->SetActiveTool(18, false);
  SnapCell(1);
  EXPECT_EQ(a->Shape(), A::SHAPE_CM);
  a->curveEditFlagA = true;
  SnapCell(5);
  EXPECT_EQ(a->Shape(), A::SHAPE_CM);
  EXPECT_FALSE(a->curveEditFlagA);
  EXPECT_EQ(SnapCaption(), "Snap: Ruler (cm)");
  SnapCell(-1);
  EXPECT_EQ(a->Shape(), A::SHAPE_NONE);
  EXPECT_EQ(a->Brush(), A::BRUSH_CIRCLE) << "the shape row leaves the ruler alone";
}

TEST_F(SnapBar, RulersThatNeedPointsStartInSettingMode) {
  A* a = kelm::AM()->align;
  FormToolbar->SetActiveTool(0, false);
  // Without a document the button stays off whatever the ruler.
  SnapCell(0);
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  struct Case {
    A::TBrush brush;
    int vanish, curvePoints;
    bool setting, button;
  };
  const Case cases[] = {
      {A::BRUSH_PARA, 0, 0, false, true},   {A::BRUSH_XY, 0, 0, false, false},
      {A::BRUSH_CURVE, 0, 1, true, false},  {A::BRUSH_CURVE, 0, 2, false, true},
      {A::BRUSH_FOUR, 3, 0, true, false},   {A::BRUSH_FOUR, 4, 0, false, true},
      {A::BRUSH_RADIAL, 0, 0, false, true}, {A::BRUSH_3D, 0, 0, false, true},
  };
  // Two lines that cross: the view drops vanishing points whose lines do not.
  a->vanishPos = {kelm::CVector2<double>(0, 0), kelm::CVector2<double>(100, 0), kelm::CVector2<double>(50, -50),
                  kelm::CVector2<double>(50, 50)};
  for (const Case& c : cases) {
    a->vanishNum = c.vanish;
    a->curve.assign(size_t(c.curvePoints), kelm::CVector2<double>(3, 4));
    SnapCell(int(c.brush) - 1);
    EXPECT_EQ(a->Brush(), c.brush);
    EXPECT_EQ(a->curveEditFlagA, c.setting) << int(c.brush);
    EXPECT_EQ(FormAlign->SpeedButtonBrush->isEnabled(), c.button) << int(c.brush);
  }
  // The speed button: the parallel ruler drags its direction from the view's centre; the
  // others take their points again.
  SnapCell(0);
  a->curveEditFlagA = false;
  a->paraPointX = a->paraPointY = -7;
  FormAlign->SpeedButtonBrush->click();
  EXPECT_TRUE(a->BrushPara());
  EXPECT_TRUE(a->curveEditFlagA) << "the next drag sets the direction";
  double cx = 0, cy = 0;
  w->ac->View()->GetViewCenter(&cx, &cy);
  EXPECT_EQ(a->paraPointX, int(cx));
  EXPECT_EQ(a->paraPointY, int(cy));
  EXPECT_GT(a->paraPointX, 0);
  a->vanishNum = 4;
  SnapCell(2);
  ASSERT_TRUE(FormAlign->SpeedButtonBrush->isEnabled());
  a->curve.assign(3, kelm::CVector2<double>(1, 1));
  a->curveClosed = true;
  FormAlign->SpeedButtonBrush->click();
  EXPECT_TRUE(a->curveEditFlagA);
  EXPECT_EQ(a->vanishNum, 0);
  EXPECT_TRUE(a->curve.empty());
  EXPECT_FALSE(a->curveClosed);
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());
}

// The curve ruler's bar in a document view shows the snap bar's handle pictures by the place
// its presses act on: close, up-down, mirror, rotate.
TEST_F(SnapBar, DocumentViewsTakeTheCurveHandles) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  const kelm::CDizovViewAux* aux = w->ac->View()->Aux();
  const size_t handle[4] = {0, 2, 3, 1};
  for (int k = 0; k < 4; ++k) {
    const kelm::CImage32& want = FormAlign->CurveHandles[handle[k]];
    const kelm::CImage32& got = aux->curveIcons[k];
    ASSERT_GT(want.Width(), 0);
    ASSERT_EQ(got.Width(), want.Width()) << k;
    ASSERT_EQ(got.Height(), want.Height()) << k;
    bool same = true;
    for (int y = 0; y < want.Height(); ++y) {
      for (int x = 0; x < want.Width(); ++x) same = same && got.PixelGet(x, y) == want.PixelGet(x, y);
    }
    EXPECT_TRUE(same) << k;
  }
  // The four pictures differ pairwise, so the order matters.
  for (size_t a = 0; a < 4; ++a) {
    for (size_t b = a + 1; b < 4; ++b) {
      const kelm::CImage32& p = FormAlign->CurveHandles[a];
      const kelm::CImage32& q = FormAlign->CurveHandles[b];
      int differing = 0;
      for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) differing += p.PixelGet(x, y) == q.PixelGet(x, y) ? 0 : 1;
      }
      EXPECT_GT(differing, 0) << a << " " << b;
    }
  }
}

TEST_F(SnapBar, ScaleSetsTheButtonSize) {
  kelm::CDizov::SetUIMag(1.5);
  delete FormAlign;
  shim::CreateForm(FormAlign);
  EXPECT_EQ(FormAlign->B, 27);
  EXPECT_EQ(FormAlign->ImageStrip.Width(), 189);
  EXPECT_EQ(FormAlign->ImageStrip.Height(), 27);
  EXPECT_EQ(FormAlign->BrushIcons[3].Width(), 27);
  EXPECT_EQ(FormAlign->PaintBoxBrush->width(), 189);
  EXPECT_EQ(FormAlign->SpeedButtonBrush->iconSize().width(), 16) << "32-pixel pictures only from 2.0";
  kelm::CDizov::SetUIMag(2.0);
  delete FormAlign;
  shim::CreateForm(FormAlign);
  EXPECT_EQ(FormAlign->B, 36);
  EXPECT_EQ(FormAlign->SpeedButtonBrush->iconSize().width(), 32);
  EXPECT_FALSE(FormAlign->testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
}  // namespace app_test
