// The background colour dialog as the frame runs it: each release previews the picked colour on
// the document, Cancel restores the opening colour, OK leaves one undo step "BG Color" that undo
// takes back; the swatch's red frame at every size.
#include <gtest/gtest.h>

#include <QLabel>

#include <string>

#include "app/windows/form_bg_color.h"
#include "app/frame/main_form.h"
#include "dizov/engine/engine.h"
#include "dizov/undo/undo.h"
#include "kelm/image/img_32.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using BgColorDialog = MdiFixture;

// A drag across the picker's square, released: the picked colour.
kelm::TBpp32 BgDialogDrag(double fx, double fy) {
  const QRect grad = FormBgColor->PaintBoxGradRect();
  const kelm::NRECT& sq = FormBgColor->Palette.SquareRect();
  const QPoint a = grad.topLeft() + QPoint(sq.x + 2, sq.y + 2);
  const QPoint b = grad.topLeft() + QPoint(sq.x + int(sq.width * fx), sq.y + int(sq.height * fy));
  Mouse(FormBgColor, QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton, Qt::LeftButton);
  Mouse(FormBgColor, QEvent::MouseMove, b.x(), b.y(), Qt::NoButton, Qt::LeftButton);
  Mouse(FormBgColor, QEvent::MouseButtonRelease, b.x(), b.y(), Qt::LeftButton, Qt::NoButton);
  return FormBgColor->Palette.GetColor();
}

TEST_F(BgColorDialog, CancelRestoresAndOkLeavesOneStep) {
  TMDIChild* w = NewDoc(120, 80);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  kelm::CDizovEngine* engine = w->ac->Core();
  kelm::CDizovUndo* undo = w->ac->Data()->Undo();
  const kelm::TBpp32 c0 = engine->bgColor;
  for (bool ok : {false, true}) {
    // The frame's side: the opening colour to the dialog, shown.
    FormBgColor->InitColor(c0);
    FormBgColor->show();
    QCoreApplication::processEvents();
    const int steps = undo->count;
    const kelm::TBpp32 picked = BgDialogDrag(0.7, 0.4);
    ASSERT_NE(picked.Value(), c0.Value());
    EXPECT_EQ(engine->bgColor.Value(), picked.Value()) << "previewed at the release";
    // The labels show the colour applied before this release, the swatch the picker's; the
    // next redraw brings the labels up.
    EXPECT_EQ(FormBgColor->LabelR->text().toStdString(), "R : " + std::to_string(c0.r));
    EXPECT_EQ(FormBgColor->ImageColor.PixelGet(10, 10).Value(), picked.Value());
    Mouse(FormBgColor, QEvent::MouseMove, 4, 4, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(FormBgColor->LabelR->text().toStdString(), "R : " + std::to_string(picked.r));
    EXPECT_EQ(FormBgColor->LabelB->text().toStdString(), "B : " + std::to_string(picked.b));
    // A press and release outside the picker still applies the picker's colour.
    engine->bgColor = c0;
    Mouse(FormBgColor, QEvent::MouseButtonPress, 4, 4, Qt::LeftButton, Qt::LeftButton);
    Mouse(FormBgColor, QEvent::MouseButtonRelease, 4, 4, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(engine->bgColor.Value(), picked.Value());
    FormBgColor->hide();
    if (!ok) {
      FormBgColor->RevertColor();
      EXPECT_EQ(engine->bgColor.Value(), c0.Value());
      EXPECT_EQ(undo->count, steps);
      continue;
    }
    const kelm::TBpp32 c1 = engine->bgColor;
    engine->bgColor = c0;
    undo->PushUndoBG(*engine, "BG Color");
    engine->bgColor = c1;
    w->UpdateViewDirty();
    EXPECT_EQ(undo->count, steps + 1);
    ASSERT_NE(undo->NextUndo(), nullptr);
    EXPECT_EQ(undo->NextUndo()->name, "BG Color");
    MainForm->ActionEditUndoExecute(MainForm);
    EXPECT_EQ(engine->bgColor.Value() | 0xFF000000u, c0.Value() | 0xFF000000u);
    MainForm->ActionEditRedoExecute(MainForm);
    EXPECT_EQ(engine->bgColor.Value() | 0xFF000000u, c1.Value() | 0xFF000000u);
  }
}

TEST_F(BgColorDialog, WithoutADocumentNothingHappens) {
  FormBgColor->InitColor(kelm::TBpp32::FromValue(0xFF808080u));
  FormBgColor->RevertColor();
  FormBgColor->show();
  QCoreApplication::processEvents();
  BgDialogDrag(0.5, 0.5);
  EXPECT_TRUE(FormBgColor->LabelR->text().isEmpty());
  FormBgColor->hide();
}

TEST(BgColorSwatch, RedFrameTwoPixelsAtEverySize) {
  struct Case {
    int w, h;
  } cases[] = {{32, 32}, {5, 5}, {7, 9}, {6, 4}, {4, 6}, {3, 3}, {2, 1}, {1, 1}, {1, 5}};
  const kelm::TBpp32 colour = kelm::TBpp32::FromValue(0xFF123456u);
  for (const Case& c : cases) {
    kelm::CImage32 image(c.w, c.h);
    TFormBgColor::DrawSwatch(&image, colour);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const bool inside = x >= 2 && y >= 2 && x < c.w - 2 && y < c.h - 2;
        EXPECT_EQ(image.PixelGet(x, y).Value(), inside ? 0xFF123456u : 0xFFFF0000u)
            << c.w << "x" << c.h << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace app_test
