// The undo bar, the Tab-key dialog and the interface pictures: undo and redo of a real fill from
// the bar's buttons, the buttons following the document, Clear Layer's menu, the drag of the free
// area, the Tab dialog's twelve flags on OK only and every picture at its size and encoding.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <string>
#include <vector>

#include "app/windows/form_resource.h"
#include "app/windows/form_tab.h"
#include "app/windows/form_undo.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// Sends the press alone and leaves the button held, so a test can see what happens before any
// release. Delivery is synchronous: the handlers have run by the time this returns. The caller
// sends the matching release through UndoBarEvent.
void UndoBarPress(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// A move names no button of its own, as Qt reports it, while a press or release names the left
// one. The held argument is the button state after the event: the left button while dragging, none
// for a release or a plain hover.
void UndoBarEvent(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// Reads the layer's 32-bit image directly, so the value is 0xAARRGGBB as stored, not as drawn on
// screen.
uint32_t UndoBarPixel(TMDIChild* w, int x, int y) {
  return w->ac->Core()->ActiveLayer()->img32.PixelGet(x, y).Value();
}

// A filled 40 x 30 rectangle at (10, 20), recorded as one undo step.
void UndoBarFill(TMDIChild* w) {
  kelm::CImageTile<kelm::CImage8, 128> mask;
  mask.Resize(w->ac->Core()->Width(), w->ac->Core()->Height());
  for (int y = 20; y < 50; ++y)
    for (int x = 10; x < 50; ++x) mask.PixelSet(x, y, kelm::TBpp8{255});
  // With mask value 255 the opaque colour replaces the pixel outright, which is why the tests can
  // compare for exact equality with 0xFFCC2211.
  kelm::CDizovAct::Fill32_(kelm::TBpp32::FromValue(0xFFCC2211u), mask, w->ac->Core(), w->ac->Data()->Undo(),
                           "Fill");
}

using UndoBar = MdiFixture;

TEST_F(UndoBar, PressesUndoAndRedoARealFill) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  FormUndo->UpdateControl();
  EXPECT_FALSE(FormUndo->ToolButtonUndo->isEnabled());
  EXPECT_FALSE(FormUndo->ToolButtonRedo->isEnabled());
  // The probe (20, 30) lies inside the filled area, whose columns run from 10 to 49 and rows from
  // 20 to 49.
  const uint32_t before = UndoBarPixel(w, 20, 30);
  UndoBarFill(w);
  ASSERT_EQ(UndoBarPixel(w, 20, 30), 0xFFCC2211u);
  // The fill goes straight to the model, so the bar is refreshed by hand here. After the presses
  // below there is no such call, and the button states must follow from the press itself.
  FormUndo->UpdateControl();
  ASSERT_TRUE(FormUndo->ToolButtonUndo->isEnabled());
  EXPECT_FALSE(FormUndo->ToolButtonRedo->isEnabled());

  // On the press, before any release.
  UndoBarPress(FormUndo->ToolButtonUndo, QPoint(3, 3));
  EXPECT_EQ(UndoBarPixel(w, 20, 30), before);
  EXPECT_FALSE(FormUndo->ToolButtonUndo->isEnabled()) << "the bar follows the history";
  EXPECT_TRUE(FormUndo->ToolButtonRedo->isEnabled());
  // The press helper left this button down; it is released before the other one is pressed.
  UndoBarEvent(FormUndo->ToolButtonUndo, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
  UndoBarPress(FormUndo->ToolButtonRedo, QPoint(3, 3));
  EXPECT_EQ(UndoBarPixel(w, 20, 30), 0xFFCC2211u);
  EXPECT_TRUE(FormUndo->ToolButtonUndo->isEnabled());
  EXPECT_FALSE(FormUndo->ToolButtonRedo->isEnabled());
  UndoBarEvent(FormUndo->ToolButtonRedo, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
}

TEST_F(UndoBar, ButtonsAndClearLayerFollowTheDocument) {
  FormUndo->UpdateControl(nullptr);
  EXPECT_FALSE(FormUndo->ToolButtonUndo->isEnabled());
  EXPECT_FALSE(FormUndo->ToolButtonRedo->isEnabled());
  // The state of the Clear Layer item is read after the menu click. The click opens the popup, so
  // each check is followed by hiding it again.
  FormUndo->ToolButtonMenuClick();
  EXPECT_FALSE(FormUndo->ItemClearLayer->isEnabled()) << "no document";
  FormUndo->PopupMenu->hide();

  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  // Two steps, one of them undone: both buttons have work.
  UndoBarFill(w);
  // The second fill paints the same colour over the same area and changes no pixel, yet it must
  // count as a step. After one undo, one step is left to undo and one to redo.
  UndoBarFill(w);
  {
    // The undo is called directly here, so the test takes the input lock itself. The block ends
    // the lock before the bar and menu are used; a std::mutex must not be locked twice by one
    // thread.
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    w->ac->OnUndo();
  }
  struct Case {
    const char* name;
    bool busy;
    bool undo, redo, clear;
  };
  // Both cases share the same history, so any difference in the buttons comes from the busy state
  // alone.
  for (const Case& c : {Case{"idle", false, true, true, true}, Case{"editing disabled", true, false, false, false}}) {
    SCOPED_TRACE(c.name);
    // A visible progress window is what makes the document report editing as disabled; it is
    // hidden again at the end of the pass.
    if (c.busy) FormProgress->show();
    ASSERT_EQ(w->EditDisabled(), c.busy);
    FormUndo->UpdateControl(w);
    EXPECT_EQ(FormUndo->ToolButtonUndo->isEnabled(), c.undo);
    EXPECT_EQ(FormUndo->ToolButtonRedo->isEnabled(), c.redo);
    FormUndo->ToolButtonMenuClick();
    EXPECT_EQ(FormUndo->ItemClearLayer->isEnabled(), c.clear);
    FormUndo->PopupMenu->hide();
    FormProgress->hide();
  }
}

TEST_F(UndoBar, ClearLayerCaptionByLanguage) {
  const int old = kelm::SLocale();
  struct Case {
    int locale;
    const char* caption;
  };
  const Case cases[] = {{kelm::SLOCALE_JAPANESE, "レイヤーをクリア"},
                        {kelm::SLOCALE_ENGLISH, "Clear Layer"},
                        {kelm::SLOCALE_CHINESE, "清除图层"}};
  for (const Case& c : cases) {
    // The bar is made before the language is set, so the caption has to be chosen at the menu
    // click. In the second pass the window is created under Japanese and must still show "Clear
    // Layer".
    delete FormUndo;
    shim::CreateForm(FormUndo);
    kelm::SetSLocale(c.locale);
    FormUndo->ToolButtonMenuClick();
    EXPECT_EQ(FormUndo->ItemClearLayer->text().toStdString(), c.caption);
    FormUndo->PopupMenu->hide();
  }
  // The language is shared state that outlives this test. The loop uses only EXPECT, so a failed
  // check does not skip this restore.
  kelm::SetSLocale(old);
}

TEST_F(UndoBar, TheFreeAreaDragsTheBarAndTheButtonsDoNot) {
  FormUndo->SetBounds(300, 200, FormUndo->Width(), FormUndo->Height());
  FormUndo->show();
  QCoreApplication::processEvents();
  const QPoint start = FormUndo->pos();
  // A press on a button moves nothing.
  UndoBarPress(FormUndo->ToolButtonMenu, QPoint(2, 2));
  UndoBarEvent(FormUndo->ToolButtonMenu, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::NoButton);
  FormUndo->PopupMenu->hide();
  EXPECT_EQ(FormUndo->pos(), start);
  // The sky-blue area left of the buttons: the window system moves it, or the bar follows itself.
  UndoBarPress(FormUndo, QPoint(5, 5));
  // From (5, 5) to (25, 15) the pointer travels 20 right and 10 down, and a self-dragged bar must
  // move by exactly that.
  UndoBarEvent(FormUndo, QEvent::MouseMove, QPoint(25, 15), Qt::LeftButton);
  // Points are local to the bar. Once it has followed the pointer, the same local point lies
  // further on in global terms, and the release must end the drag without another move.
  UndoBarEvent(FormUndo, QEvent::MouseButtonRelease, QPoint(25, 15), Qt::NoButton);
  if (FormUndo->SelfDrag) {
    EXPECT_EQ(FormUndo->pos(), start + QPoint(20, 10));
  }
  // With no button held this is only a hover, so it must not carry the bar along.
  UndoBarEvent(FormUndo, QEvent::MouseMove, QPoint(45, 15), Qt::NoButton);
  if (FormUndo->SelfDrag) {
    EXPECT_EQ(FormUndo->pos(), start + QPoint(20, 10)) << "the drag ended on release";
  }
  EXPECT_EQ(FormUndo->palette().color(QPalette::Window), QColor(166, 202, 240));
}

TEST_F(UndoBar, DefaultPlaceAndSizeByMagnification) {
  struct Case {
    double mag;
    int width, picture;
  };
  // The width grows evenly, 96 times the magnification, but the pictures come in fixed sizes: at
  // 1.5 the bar is 144 wide and still uses the 16 pixel ones.
  for (const Case& c : {Case{1.0, 96, 16}, Case{1.5, 144, 16}, Case{2.0, 192, 32}, Case{3.0, 288, 48}}) {
    SCOPED_TRACE(c.mag);
    // The magnification is set before the window is made anew, because the checks are on a window
    // built under it.
    kelm::CDizov::SetUIMag(c.mag);
    delete FormUndo;
    shim::CreateForm(FormUndo);
    EXPECT_EQ(FormUndo->ClientWidth(), c.width);
    EXPECT_EQ(FormUndo->ToolBar->iconSize(), QSize(c.picture, c.picture));
    // This offset stays at 24 for all four magnifications.
    EXPECT_EQ(FormUndo->ToolBar->x(), 24);
    EXPECT_TRUE(FormUndo->isVisible());
    // Each half is rounded down separately. Widths 200 and 97 give 100 - 48 = 52, whereas halving
    // the difference would give 51.
    EXPECT_EQ(FormUndo->Left(), FormControl->Left() + FormControl->Width() / 2 - FormUndo->Width() / 2);
    EXPECT_EQ(FormUndo->Top(), FormControl->Top() + FormControl->Height() + 20);
  }
  kelm::CDizov::SetUIMag(1.0);
}

using TabDialog = velmio_test::FrameTest;

TEST_F(TabDialog, TwelveFlagsComeBackOnlyOnOk) {
  const std::array<const char*, 12> names = {"ナビゲータ", "レイヤー", "オブジェクト/レイヤー情報",
                                             "ブラシ", "ブラシコントロール", "カラー",
                                             "パレット", "ツール", "ツールオプション",
                                             "スナップ", "プロジェクト", "取り消し・やり直し"};
  const std::array<QCheckBox*, 12> boxes = FormTab->CheckBoxes();
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(boxes[i]->text().toStdString(), names[i]) << i;
  struct Case {
    int result;
    bool changed;
  };
  for (const Case& c : {Case{shim::mrOk, true}, Case{shim::mrCancel, false}}) {
    std::array<bool, 12> flags{};
    for (size_t i = 0; i < 12; ++i) flags[i] = i % 3 == 0;
    const std::array<bool, 12> given = flags;
    // The answer is queued before Edit runs the dialog. The lambda holds references to this pass's
    // locals, so it must be used up within the same pass.
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormTab);
      // The boxes show the flags given; the user turns each one over.
      for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(boxes[i]->isChecked(), given[i]) << i;
        boxes[i]->setChecked(!given[i]);
      }
      return c.result;
    });
    // Edit reports whether OK was given, and only then may it write the array; on Cancel the
    // caller's flags stay as they were.
    EXPECT_EQ(FormTab->Edit(flags), c.changed);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(flags[i], c.changed ? !given[i] : given[i]) << i;
  }
}

using Pictures = velmio_test::FrameTest;

TEST_F(Pictures, EveryPictureHasItsSizeAndEncoding) {
  const TFormResource& r = *FormResource;
  // The kinds decide which pixel checks apply. A tool picture may use red and green but no blue,
  // matching MakeAlphaImage, which takes opacity from red and the grey level from green.
  enum Kind { kTool, kPalette, kRgb, kOpacityInRed, kWhite };
  struct Case {
    const char* name;
    const QImage* image;
    int w, h;
    Kind kind;
  };
  std::vector<Case> cases;
// The macro expands once for each listed picture, and #N turns the member's name into the trace
// text.
#define VELMIO_PICTURES_TEST_TOOL(N) cases.push_back({#N, &r.N, 24, 24, kTool});
  VELMIO_TOOL_PICTURES(VELMIO_PICTURES_TEST_TOOL)
#undef VELMIO_PICTURES_TEST_TOOL
  cases.push_back({"ImageViewZoomIn", &r.ImageViewZoomIn, 24, 24, kTool});
  cases.push_back({"ImageViewZoomOut", &r.ImageViewZoomOut, 24, 24, kTool});
  for (const QImage* snap : {&r.ImageAlignBrushOff, &r.ImageAlignBrushPara, &r.ImageAlignBrushXY,
                             &r.ImageAlignBrush3D, &r.ImageAlignBrushFour, &r.ImageAlignBrushConcent,
                             &r.ImageAlignBrushCircle, &r.ImageAlignBrushCurve, &r.ImageAlignShapeOff,
                             &r.ImageAlignShapeGrid, &r.ImageAlignShapeCm, &r.ImageAlignShapeMm}) {
    cases.push_back({"snap", snap, 18, 18, kPalette});
  }
  for (const QImage* curve : {&r.ImageCurveClose, &r.ImageCurveRotate, &r.ImageCurveUpdown, &r.ImageCurveMirror}) {
    cases.push_back({"curve", curve, 20, 20, kRgb});
  }
  for (const QImage* material : {&r.ImageMaterialRot, &r.ImageMaterialUp, &r.ImageMaterialDown,
                                 &r.ImageMaterialDelete, &r.ImageMaterialProp}) {
    cases.push_back({"material", material, 30, 30, kRgb});
  }
  cases.push_back({"ImageGear12", &r.ImageGear12, 12, 12, kOpacityInRed});
  cases.push_back({"ImageGear18", &r.ImageGear18, 18, 18, kOpacityInRed});
  cases.push_back({"ImageGear10", &r.ImageGear10, 10, 10, kOpacityInRed});
  cases.push_back({"ImageNone", &r.ImageNone, 24, 22, kWhite});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.image->isNull());
    EXPECT_EQ(c.image->size(), QSize(c.w, c.h));
    // Checked both ways: the snap pictures must be indexed, and no other kind may be.
    EXPECT_EQ(c.image->format() == QImage::Format_Indexed8, c.kind == kPalette);
    if (c.kind == kPalette) continue;
    EXPECT_FALSE(c.image->hasAlphaChannel()) << "24-bit";
    int inked = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const QRgb p = c.image->pixel(x, y);
        if (c.kind == kTool || c.kind == kOpacityInRed) {
          EXPECT_EQ(qBlue(p), 0);
        }
        if (c.kind == kOpacityInRed) {
          EXPECT_EQ(qGreen(p), 0);
        }
        // The label doubles as a key here: only pictures named "material" must be grey, while the
        // curve ones may have colour. Changing that label above would silently drop this check.
        if (c.kind == kRgb && c.name == std::string("material")) {
          EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
        if (c.kind == kWhite) {
          EXPECT_EQ(p, qRgb(255, 255, 255));
        }
        inked += qRed(p) != 0 && c.kind != kWhite && c.kind != kRgb;
      }
    }
    if (c.kind == kTool || c.kind == kOpacityInRed) {
      EXPECT_GT(inked, 8) << "a glyph, not an empty picture";
    }
  }
  // The tool pictures in tool order, distinct from each other.
  for (int i = 0; i < 28; ++i) {
    // Compares the contents of all 378 pairs, so a picture loaded twice under two tools is caught.
    for (int j = i + 1; j < 28; ++j) EXPECT_NE(*r.ToolPicture(i), *r.ToolPicture(j)) << i << " " << j;
  }
  // Valid indices are 0 to 27; the first one past the end gives null.
  EXPECT_EQ(r.ToolPicture(28), nullptr);
  // The lists: the holder's, the undo bar's three and the navigator's seven at three sizes.
  ASSERT_FALSE(r.ImageList100.empty());
  EXPECT_EQ(r.ImageList100[0].size(), QSize(16, 16));
  ASSERT_FALSE(r.ImageList200.empty());
  EXPECT_EQ(r.ImageList200[0].size(), QSize(32, 32));
  struct ListCase {
    const char* window;
    size_t count;
  };
  for (const ListCase& l : {ListCase{"Undo", 3}, ListCase{"Navi", 7}}) {
    for (int size : {16, 32, 48}) {
      const std::vector<QImage> list = ButtonPictures(l.window, size);
      ASSERT_EQ(list.size(), l.count) << l.window << " " << size;
      for (const QImage& picture : list) {
        EXPECT_EQ(picture.size(), QSize(size, size));
        EXPECT_TRUE(picture.hasAlphaChannel());
      }
    }
  }
  // The size steps up only when the magnification reaches the next value, without rounding: 1.99
  // still gives 16.
  EXPECT_EQ(ButtonPictureSize(1.99), 16);
  EXPECT_EQ(ButtonPictureSize(2.0), 32);
  EXPECT_EQ(ButtonPictureSize(3.0), 48);
}

}  // namespace
}  // namespace app_test
