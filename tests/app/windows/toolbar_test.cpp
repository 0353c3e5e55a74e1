// The toolbar: the one road by which a tool is chosen (clicks, start-up, the frame's refresh and
// the pen's eraser end), its drawing, its place in the settings and what leaving the selection
// pen does to the selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/windows/form_toolbar.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "platform/surface_widget.h"
#include "tests/app/pen_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

void ToolbarPress(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, button,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(w, &up);
}

void ToolbarHover(QWidget* w, int x, int y) {
  QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The tool options' enabling runs the timed update first: the editing state takes the controls
// again after being spoilt here.
void ToolbarSpoilOptions() { kelm::AM()->control->fillOddEven = !FormControl->CheckBoxFillOddEven->isChecked(); }
bool ToolbarOptionsRefreshed() {
  return kelm::AM()->control->fillOddEven == FormControl->CheckBoxFillOddEven->isChecked();
}

struct ToolbarLocale {
  int old = kelm::SLocale();
  explicit ToolbarLocale(int locale) { kelm::SetSLocale(locale); }
  ~ToolbarLocale() { kelm::SetSLocale(old); }
};

// The nine values of the tool state.
std::vector<int> ToolValues(const kelm::CDizovTool& t) {
  return {t.kind, t.brushMode, t.fillMode, t.selectMode, t.pathMode, t.moveMode, t.viewMode, t.reserved1,
          t.reserved2};
}

using ToolbarRoad = velmio_test::FrameTest;

TEST_F(ToolbarRoad, EveryCellChoosesItsToolAndNamesIt) {
  ToolbarLocale english(kelm::SLOCALE_ENGLISH);
  struct Case {
    int index;
    int kind, mode;  // mode -1: not looked at
    const char* name;
  };
  const Case cases[] = {
      {0, 0, 0, "Brush"},          {1, 0, 1, "Eraser"},           {2, 0, 2, "Dot"},
      {3, 0, 3, "Stamp"},          {4, 0, 4, "Liquify"},          {5, 1, 10, "Fill Lasso"},
      {6, 1, 0, "Fill Rect"},      {7, 1, 1, "Fill Ellipse"},     {8, 1, 3, "Fill Polygon"},
      {9, 1, 4, "Fill Line"},      {10, 1, 7, "Fill Frame"},      {11, 1, 8, "Fill Frame Rect"},
      {12, 3, -1, "Object"},       {13, 4, -1, "Divide Frame"},   {14, 1, 6, "Bucket"},
      {15, 9, -1, "Gradient"},     {16, 8, -1, "Text"},           {17, 6, 0, "Move"},
      {18, 5, 0, "Select Rect"},   {19, 5, 1, "Select Ellipse"},  {20, 5, 3, "Select Polygon"},
      {21, 5, 4, "Lasso"},         {22, 5, 5, "Select Auto"},     {23, 5, 6, "Select Pen"},
      {24, 7, 2, "Eyedropper"},    {25, 7, 5, "Ruler"},           {26, 7, 0, "Hand"},
      {27, 7, 1, "Hand (Rotation)"},
  };
  const int s = kelm::CDizov::MagInt(24);
  kelm::CDizovTool* tool = kelm::AM()->tool;
  // From the far end first, so that every click changes the tool.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    const Case& c = *it;
    SCOPED_TRACE(c.name);
    // The cell's last pixel: the hit test has no one-pixel offset.
    ToolbarPress(FormToolbar, s * (c.index % 2) + s - 1, s * (c.index / 2) + s - 1);
    EXPECT_EQ(int(tool->kind), c.kind);
    if (c.mode >= 0) {
      EXPECT_EQ(tool->GetMode(c.kind), c.mode);
    }
    EXPECT_EQ(TFormToolbar::ToolIndex(), c.index);
    EXPECT_EQ(FormToolbar->CurrentIndex, c.index);
    EXPECT_EQ(FormControl->LabelTool->text().toStdString(), c.name);
    EXPECT_EQ(ToolValues(FormToolbar->Remembered), ToolValues(*tool)) << "a click is a choice by hand";
  }
}

TEST_F(ToolbarRoad, PointsOutsideTheGridChooseNothingButRefreshTheOptions) {
  const int s = kelm::CDizov::MagInt(24);
  struct Case {
    int x, y;
    int want;  // OnIndex
  };
  const Case cases[] = {
      {0, 0, 0},          {s - 1, 0, 0},        {s, 0, 1},           {2 * s - 1, 13 * s, 27},
      {2 * s, 0, -1},     {2 * s + 1, 5 * s, -1}, {0, 14 * s, -1},   {s + 3, 14 * s + 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TFormToolbar::OnIndex(c.x, c.y), c.want) << c.x << "," << c.y;

  FormToolbar->SetActiveTool(6, false);
  const std::vector<int> before = ToolValues(*kelm::AM()->tool);
  for (const Case& c : cases) {
    if (c.want != -1) continue;
    StubCalls().clear();
    ToolbarSpoilOptions();
    ToolbarPress(FormToolbar, c.x, c.y);
    EXPECT_EQ(ToolValues(*kelm::AM()->tool), before);
    EXPECT_TRUE(StubCalls().empty()) << c.x << "," << c.y;
    EXPECT_TRUE(ToolbarOptionsRefreshed()) << c.x << "," << c.y;
  }
  // The right button chooses nothing either.
  StubCalls().clear();
  ToolbarSpoilOptions();
  ToolbarPress(FormToolbar, 1, 1, Qt::RightButton);
  EXPECT_EQ(FormToolbar->CurrentIndex, 6);
  EXPECT_TRUE(StubCalls().empty());
  EXPECT_TRUE(ToolbarOptionsRefreshed());
}

TEST_F(ToolbarRoad, TheActiveToolAgainRefreshesNothingElse) {
  const int s = kelm::CDizov::MagInt(24);
  ToolbarPress(FormToolbar, s + 2, 2 * s + 2);  // index 5
  ASSERT_EQ(FormToolbar->CurrentIndex, 5);
  StubCalls().clear();
  ToolbarSpoilOptions();
  const QSize size = FormControl->size();
  ToolbarPress(FormToolbar, s + 2, 2 * s + 2);
  EXPECT_TRUE(StubCalls().empty());
  EXPECT_TRUE(ToolbarOptionsRefreshed()) << "only the enabling";
  EXPECT_EQ(FormControl->size(), size);
}

TEST_F(ToolbarRoad, TheBrushWindowShowsTheListOfTheTool) {
  using Own = kelm::CBrushInfo kelm::CDizovControl::*;
  struct Case {
    int index;
    int list;  // 0 brushes, 1 erasers, -1: whichever showed before stays
    Own own;   // the tool's own brush, null: the shown list's
  };
  const Case cases[] = {{1, 1, nullptr},
                        {0, 0, nullptr},
                        {1, 1, nullptr},
                        {3, -1, &kelm::CDizovControl::brushStamp},  // the stamp keeps whichever list shows
                        {2, 0, &kelm::CDizovControl::brushDot},
                        {1, 1, nullptr},
                        {4, 0, &kelm::CDizovControl::brushLiquify},
                        {1, 1, nullptr},
                        {23, 0, nullptr},
                        {9, -1, nullptr},
                        {17, -1, nullptr}};
  ASSERT_NE(FormBrush->listView, nullptr);
  for (const Case& c : cases) {
    const std::vector<kelm::CBrushInfo>* before = FormBrush->listView->List();
    FormToolbar->SetActiveTool(c.index, false);
    const std::vector<kelm::CBrushInfo>* shown = FormBrush->listView->List();
    if (c.list < 0) {
      EXPECT_EQ(shown, before) << c.index;
    } else {
      EXPECT_EQ(shown, c.list == 1 ? &FormBrush->eraserList : &FormBrush->brushList) << c.index;
    }
    // The editing state strokes with the new tool's brush at once.
    kelm::CDizovControl* control = kelm::AM()->control;
    EXPECT_EQ(control->BrushInfo(), c.own != nullptr ? &(control->*c.own) : FormBrush->CurrentBrush()) << c.index;
    EXPECT_EQ(bool(kelm::AM()->system->selectPenMode), c.index == 23) << c.index;
  }
}

TEST_F(ToolbarRoad, TheFrameRefreshAndRangeChecks) {
  // Refresh bit 0x4000 re-derives the tool from the state as a choice by hand.
  kelm::AM()->tool->SetFillBucket();
  MainForm->FormUpdate(0x4000);
  EXPECT_EQ(FormToolbar->CurrentIndex, 14);
  EXPECT_TRUE(FormToolbar->Remembered.IsFillBucket());
  // SetActiveToolAuto leaves the remembered tool alone.
  kelm::AM()->tool->SetText();
  FormToolbar->SetActiveToolAuto();
  EXPECT_EQ(FormToolbar->CurrentIndex, 16);
  EXPECT_TRUE(FormToolbar->Remembered.IsFillBucket());
  for (int bad : {-1, 28, 1000}) {
    FormToolbar->SetActiveTool(bad, false);
    EXPECT_EQ(FormToolbar->CurrentIndex, 16);
  }
  // States without an icon show the pen.
  kelm::CDizovTool t;
  t.SetFillSuperEllipse();
  EXPECT_EQ(TFormToolbar::ToolIndex(t), 0);
  t.SetViewZoomIn();
  EXPECT_EQ(TFormToolbar::ToolIndex(t), 0);
  EXPECT_EQ(TFormToolbar::CaptionEntry(t), -1);
  t.SetRot();  // any move variant is the move tool
  EXPECT_EQ(TFormToolbar::ToolIndex(t), 17);
}

TEST_F(ToolbarRoad, IconEncodingAndColourSetting) {
  kelm::CImage32 image(3, 1);
  image.PixelSetNC(0, 0, kelm::TBpp32::FromValue(0x00FF0000u));  // red 255, green 0: opaque black
  image.PixelSetNC(1, 0, kelm::TBpp32::FromValue(0x0000FF00u));  // red 0: transparent
  image.PixelSetNC(2, 0, kelm::TBpp32::FromValue(0x12806040u));  // red 128, green 0x60
  TFormToolbar::MakeAlphaImage(image);
  EXPECT_EQ(image.PixelGet(0, 0).Value(), 0xFF000000u);
  EXPECT_EQ(image.PixelGet(1, 0).Value(), 0x00FFFFFFu);
  EXPECT_EQ(image.PixelGet(2, 0).Value(), 0x80606060u);
  TFormToolbar::SetRGB(image, 256 + 1, -254, 0x1FF);
  EXPECT_EQ(image.PixelGet(0, 0).Value(), 0xFF0102FFu);
  EXPECT_EQ(image.PixelGet(2, 0).Value(), 0x800102FFu);
}

// The grid on screen: the active icon's frame in exact pixels, its corners a half blend.
TEST_F(ToolbarRoad, TheFocusFrameOnScreen) {
  FormToolbar->show();
  FormToolbar->HoverIndex = -1;
  const int s = kelm::CDizov::MagInt(24);
  // Tool 3's cell without a frame first: the colours the corners are blended over.
  FormToolbar->SetActiveTool(0, false);
  FormToolbar->UpdateView();
  const QImage plain = FormToolbar->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
  FormToolbar->SetActiveTool(3, false);
  FormToolbar->UpdateView();
  const QImage framed = FormToolbar->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(framed.width(), kelm::CDizov::MagInt(50));
  const int x = s + 1, y = s + 1;
  const QRgb focus = qRgb(0x31, 0x6A, 0xC5);
  for (int i = 2; i <= s - 3; ++i) {
    EXPECT_EQ(framed.pixel(x + i, y), focus) << i;
    EXPECT_EQ(framed.pixel(x + i, y + s - 1), focus) << i;
    EXPECT_EQ(framed.pixel(x, y + i), focus) << i;
    EXPECT_EQ(framed.pixel(x + s - 1, y + i), focus) << i;
  }
  const int corners[12][2] = {{1, 0}, {0, 1}, {1, 1}, {s - 2, 0}, {s - 1, 1}, {s - 2, 1},
                              {1, s - 1}, {0, s - 2}, {1, s - 2}, {s - 2, s - 1}, {s - 1, s - 2}, {s - 2, s - 2}};
  for (const auto& c : corners) {
    QImage oracle(1, 1, QImage::Format_RGB32);
    oracle.setPixel(0, 0, plain.pixel(x + c[0], y + c[1]));
    {
      QPainter p(&oracle);
      p.setOpacity(0.5);
      p.fillRect(0, 0, 1, 1, QColor(focus));
    }
    const QRgb want = oracle.pixel(0, 0), got = framed.pixel(x + c[0], y + c[1]);
    EXPECT_LE(std::abs(qRed(want) - qRed(got)), 1) << c[0] << "," << c[1];
    EXPECT_LE(std::abs(qGreen(want) - qGreen(got)), 1) << c[0] << "," << c[1];
    EXPECT_LE(std::abs(qBlue(want) - qBlue(got)), 1) << c[0] << "," << c[1];
  }
  // The old active cell lost its frame; hovering another icon draws it lighter, the active one not.
  EXPECT_NE(framed.pixel(1 + s / 2, 1), focus);
  ToolbarHover(FormToolbar, 2, 2);
  const QImage hovered = FormToolbar->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(FormToolbar->HoverIndex, 0);
  EXPECT_NE(hovered.copy(1, 1, s, s), framed.copy(1, 1, s, s));
  EXPECT_EQ(hovered.copy(x, y, s, s), framed.copy(x, y, s, s));
  ToolbarHover(FormToolbar, x + 2, y + 2);
  const QImage overActive = FormToolbar->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(overActive, framed);
}

TEST_F(ToolbarRoad, TheToolOptionPictureIsTheIconInAFaintFrame) {
  FormToolbar->SetActiveTool(6, false);
  const kelm::CImageViewWin32& image = FormToolbar->ToolOptionImage;
  ASSERT_EQ(image.Width(), kelm::CDizov::MagInt(24));
  ASSERT_EQ(image.Height(), kelm::CDizov::MagInt(22));
  // Black at 64 over white, as QPainter blends it.
  QImage oracle(1, 1, QImage::Format_RGB32);
  oracle.fill(Qt::white);
  {
    QPainter p(&oracle);
    p.setOpacity(64 / 255.0);
    p.fillRect(0, 0, 1, 1, Qt::black);
  }
  const int edge = qRed(oracle.pixel(0, 0));
  // A corner of the frame over the icon's white margin.
  EXPECT_LE(std::abs(int(image.PixelGet(0, 0).r) - edge), 1);
  EXPECT_LE(std::abs(int(image.PixelGet(image.Width() - 1, image.Height() - 1).r) - edge), 1);
  // The tool options window shows the same picture in its header.
  EXPECT_FALSE(FormControl->PaintBoxTool->isHidden());
  EXPECT_EQ(FormControl->PaintBoxTool->width(), image.Width());
  const kelm::CImageViewWin32& shown = FormControl->ToolImage;
  ASSERT_EQ(shown.Width(), image.Width());
  ASSERT_EQ(shown.Height(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) ASSERT_EQ(shown.PixelGet(x, y), image.PixelGet(x, y)) << x << "," << y;
  }
}

// Geometry at three magnifications: the windows are made anew after the magnification is set.
class ToolbarScale : public velmio_test::FrameTest {
 protected:
  ToolbarScale() { createForms_ = false; }
  void TearDown() override {
    velmio_test::FrameTest::TearDown();
    kelm::CDizov::SetUIMag(1.0);
  }
};

TEST_F(ToolbarScale, SizesFollowTheMagnification) {
  CreateForms();
  for (double mag : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(mag);
    // The frame takes the screen's magnification; the window made again after it sees this one.
    kelm::CDizov::SetUIMag(mag);
    delete FormToolbar;
    shim::CreateForm(FormToolbar);
    const int s = int(std::ceil(24 * mag));
    EXPECT_EQ(FormToolbar->ClientWidth(), int(std::ceil(50 * mag)));
    EXPECT_EQ(FormToolbar->ClientHeight(), int(std::ceil(338 * mag)) + FormToolbar->StatusBar->height());
    EXPECT_EQ(FormToolbar->Icons[5].Width(), s);
    EXPECT_EQ(FormToolbar->Icons[5].Height(), s);
    EXPECT_EQ(FormToolbar->IconCount, 28);
    // The last icon is hit in its cell at this size.
    EXPECT_EQ(TFormToolbar::OnIndex(2 * s - 1, 14 * s - 1), 27);
    EXPECT_EQ(TFormToolbar::OnIndex(2 * s, 0), -1);
  }
}

// The "ToolWindow" section: no "Left" means the default place, visible; "Left" alone shows it;
// "Visible" false keeps it hidden. The file written at close is read back by Python.
class ToolbarPlace : public velmio_test::FrameTest {
 protected:
  ToolbarPlace() { createForms_ = false; }
  QString Folder() const { return xdg_->Root() + "/config/velmio++/"; }
};

TEST_F(ToolbarPlace, TheLeftKeyGatesTheSection) {
  struct Case {
    const char* name;
    bool left, top, visible;
    bool visibleValue;
    bool shown;
  };
  const Case cases[] = {{"no section", false, true, true, false, true},
                        {"left alone", true, false, false, false, true},
                        {"hidden", true, true, true, false, false},
                        {"shown", true, true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(Folder());
    {
      kelm::CConfigFile file;
      if (c.left) kelm::ConfigSetNum(file, "ToolWindow", "Left", 321);
      if (c.top) kelm::ConfigSetNum(file, "ToolWindow", "Top", 123);
      if (c.visible) kelm::ConfigSetBool(file, "ToolWindow", "Visible", c.visibleValue);
      ASSERT_TRUE(file.Save((Folder() + "config.xml").toStdWString()));
    }
    CreateForms();
    EXPECT_EQ(FormToolbar->isVisible(), c.shown);
    EXPECT_EQ(FormToolbar->ShownFlag, c.shown);
    if (c.left) {
      EXPECT_EQ(FormToolbar->Left(), 321);
      // Without "Left" the rest of the section is not read.
    } else {
      EXPECT_EQ(FormToolbar->Left(), FormColor->Left() - 2 - FormToolbar->Width());
      EXPECT_EQ(FormToolbar->Top(), FormColor->Top());
    }
    if (c.left && c.top) {
      EXPECT_EQ(FormToolbar->Top(), 123);
    }
    DestroyForms();
  }
}

TEST_F(ToolbarPlace, TheSectionWrittenAtCloseReadsBackInPython) {
  CreateForms();
  FormToolbar->SetBounds(77, 88, FormToolbar->Width(), FormToolbar->Height());
  FormToolbar->close();  // the user closes it: saved as not visible
  EXPECT_FALSE(FormToolbar->ShownFlag);
  MainForm->show();
  ASSERT_TRUE(MainForm->close());
  const std::string script =
      "import xml.etree.ElementTree as ET\n"
      "root = ET.parse('" + (Folder() + "config.xml").toStdString() + "').getroot()\n"
      "for name in ('ToolWindow',):\n"
      "    for e in root.find(name):\n"
      "        print(name, e.tag, e.get('type'), e.get('value'))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out,
            "ToolWindow Left num 77\n"
            "ToolWindow Top num 88\n"
            "ToolWindow Visible bool false\n");
}

// The pen's eraser end and the selection, with a real document.
using ToolbarPen = PenFixture;

TEST_F(ToolbarPen, TheEraserEndAndBackRestoreTheWholeTool) {
  MainForm->MainConfig.tailMode = 1;
  kelm::AM()->system->tabletAPI = 1;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  kelm::CDizovTool* tool = kelm::AM()->tool;
  // Every value different from the defaults, then the pen chosen by hand.
  tool->SetFillEllipse();
  tool->SetSelectLasso();
  tool->SetPathLayerSelect();
  tool->SetRot();
  tool->SetViewRuler();
  tool->reserved1 = 7;
  tool->reserved2 = 2;
  FormToolbar->SetActiveTool(2, false);
  tool->SetBrushPen();
  FormToolbar->SetActiveTool(0, false);
  const std::vector<int> chosen = ToolValues(*tool);
  const std::vector<QPointF> path = PenPath(w->Canvas, 4);
  Proximity(true);
  PenEvent(w->Canvas, QEvent::TabletMove, path[0], 0.0, true);
  EXPECT_TRUE(tool->IsBrushEraser());
  EXPECT_EQ(FormToolbar->CurrentIndex, 1);
  EXPECT_EQ(ToolValues(FormToolbar->Remembered), chosen) << "the automatic switch leaves it";
  PenEvent(w->Canvas, QEvent::TabletMove, path[1], 0.0, false);
  EXPECT_EQ(ToolValues(*tool), chosen);
  EXPECT_EQ(FormToolbar->CurrentIndex, 0);

  // With the selection pen the eraser end keeps the tool.
  FormToolbar->SetActiveTool(23, false);
  PenEvent(w->Canvas, QEvent::TabletMove, path[2], 0.0, true);
  EXPECT_TRUE(tool->IsSelectPen());
  PenEvent(w->Canvas, QEvent::TabletMove, path[3], 0.0, false);
  EXPECT_TRUE(tool->IsSelectPen());
  Proximity(false);
}

TEST_F(ToolbarPen, ABusyDocumentDropsTheChoiceWithoutRecordingIt) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  FormToolbar->SetActiveTool(0, false);
  FormProgress->show();
  ASSERT_TRUE(w->UIDisabled());
  FormToolbar->SetActiveTool(7, false);
  EXPECT_TRUE(kelm::AM()->tool->IsBrushPen()) << "the state is written only after the busy test";
  FormProgress->hide();
  FormToolbar->SetActiveTool(7, false);
  EXPECT_TRUE(kelm::AM()->tool->IsFillEllipse()) << "the same tool again once the document is idle";
  EXPECT_EQ(FormToolbar->CurrentIndex, 7);
}

TEST_F(ToolbarPen, LeavingTheSelectionPenFlattensTheMaskAndRetracesTheAnts) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  kelm::CDizovSelect* select = w->ac->Core()->CurrentSelect();
  ASSERT_NE(select, nullptr);
  FormToolbar->SetActiveTool(23, false);
  auto paint = [select] {
    kelm::CImageTile<kelm::CImage8, 128>& mask = select->mask;
    mask.PixelSet(0, 0, kelm::TBpp8{0});  // a tile even where the cell was flat before
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) mask.PixelSet(x, y, kelm::TBpp8{255});  // a whole cell, as a pen leaves it
    for (int x = 128; x < 140; ++x) mask.PixelSet(x, 3, kelm::TBpp8{255});  // and part of the next
    select->OnUpdate();
    select->ants.valid.fill(true);
  };
  struct Case {
    int next;
    bool flattened;
  };
  // Only leaving the selection pen optimises; from another tool the mask stays as it is.
  for (const Case c : {Case{18, true}, Case{0, false}}) {
    SCOPED_TRACE(c.next);
    if (c.flattened) {
      paint();
    } else {
      FormToolbar->SetActiveTool(17, false);
      paint();
    }
    FormToolbar->SetActiveTool(c.next, false);
    kelm::CImageTile<kelm::CImage8, 128>& mask = select->mask;
    EXPECT_EQ(mask.Tile(0, 0) == nullptr, c.flattened);
    EXPECT_EQ(mask.PixelGet(5, 5).v, 255);
    EXPECT_NE(mask.Tile(1, 0), nullptr);
    EXPECT_EQ(std::count(select->ants.valid.begin(), select->ants.valid.end(), true), c.flattened ? 0 : 10);
  }
}

}  // namespace
}  // namespace app_test
