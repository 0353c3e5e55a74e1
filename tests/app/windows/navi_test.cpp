// The navigator window: the timing text, the next undo and redo steps of a real history, the
// buttons' states, drags on the thumbnail, the double click, the refresh of a dirty thumbnail and
// the picture after a save and the place and size of the window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <string>

#include "app/windows/form_navi.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "platform/dialogs.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

void NaviMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void NaviFill(TMDIChild* w, const char* name) {
  kelm::CImageTile<kelm::CImage8, 128> mask;
  mask.Resize(w->ac->Core()->Width(), w->ac->Core()->Height());
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 25; ++x) mask.PixelSet(x, y, kelm::TBpp8{255});
  kelm::CDizovAct::Fill32_(kelm::TBpp32::FromValue(0xFF2040A0u), mask, w->ac->Core(), w->ac->Data()->Undo(), name);
}

using Navigator = MdiFixture;

TEST_F(Navigator, TimingText) {
  struct Case {
    int64_t average;
    int cache, limit, hit;
    const char* text;
  };
  const Case cases[] = {{5, 0, 512, 0, "5 [ms] 200 [fps] "},
                        {16, 120, 512, 87, "16 [ms] 62 [fps]  G 120/512 MB (87%)"},
                        {1001, 0, 0, 0, "1001 [ms] 0 [fps] "},
                        {0, 10, 20, 30, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(TFormNavi::TimingText(c.average, c.cache, c.limit, c.hit).toStdString(), c.text);
  }
  // Without a document nothing is counted.
  FormNavi->FpsCaption(40);
  EXPECT_EQ(FormNavi->FrameIndex, 0);

  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  FormNavi->ClearCaption();
  // A first 7 ms averages 0 over the eight slots: the status bar stays as it was.
  FormNavi->FpsCaption(7);
  EXPECT_EQ(FormNavi->SimpleText(), QString());
  EXPECT_TRUE(FormNavi->StatusPanels[0]->isVisibleTo(FormNavi->StatusBar));
  // 40 more: 47 / 8 = 5 (truncated).
  FormNavi->FpsCaption(40);
  EXPECT_EQ(FormNavi->SimpleText().left(17).toStdString(), "5 [ms] 200 [fps] ");
  EXPECT_FALSE(FormNavi->StatusPanels[0]->isVisibleTo(FormNavi->StatusBar)) << "the single panel shows";
  // The ring keeps eight: after eight of 16, the average is 16 whatever came before.
  for (int i = 0; i < 8; ++i) FormNavi->FpsCaption(16);
  EXPECT_EQ(FormNavi->SimpleText().left(17).toStdString(), "16 [ms] 62 [fps] ");
  FormNavi->ClearCaption();
  EXPECT_EQ(FormNavi->SimpleText(), QString());
  EXPECT_TRUE(FormNavi->StatusPanels[1]->isVisibleTo(FormNavi->StatusBar));
}

TEST_F(Navigator, StepNamesAndButtonsFollowTheDocument) {
  FormNavi->StatusPanels[0]->setText(QStringLiteral("stale"));
  FormNavi->UpdateControl();
  EXPECT_EQ(FormNavi->PanelText(0), QString()) << "no document: both panels empty";
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  FormNavi->UpdateControl();
  EXPECT_EQ(FormNavi->PanelText(0), QString()) << "no step: no arrows";
  EXPECT_EQ(FormNavi->PanelText(1), QString());
  NaviFill(w, "Fill");
  NaviFill(w, "");
  FormNavi->UpdateControl();
  EXPECT_EQ(FormNavi->PanelText(0), QString()) << "a step without a name shows nothing";
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    w->ac->OnUndo();
  }
  FormNavi->UpdateControl();
  EXPECT_EQ(FormNavi->PanelText(0).toStdString(), "<< Fill");
  EXPECT_EQ(FormNavi->PanelText(1), QString());
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    w->ac->OnUndo();
  }
  FormNavi->UpdateControl();
  EXPECT_EQ(FormNavi->PanelText(0), QString());
  EXPECT_EQ(FormNavi->PanelText(1).toStdString(), ">> Fill");

  // 100 % only off 100 %; the reset only for a turned or mirrored view.
  for (double zoom : {1.0, 0.5, 2.0, 1.0}) {
    w->Zoom(zoom);
    FormNavi->UpdateControl();
    EXPECT_EQ(FormNavi->ToolButtonZoomDefault->isEnabled(), zoom != 1.0) << zoom;
  }
  EXPECT_FALSE(FormNavi->ToolButtonDefault->isEnabled());
  FormNavi->UpdateToolbar();
  EXPECT_FALSE(FormNavi->ToolBar->isHidden()) << "the buttons show with a document";
  // The buttons act on the press: the mirror, then the double click's reset.
  NaviMouse(FormNavi->ToolButtonFlip, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(w->ac->View()->Info()->UseMirror());
  EXPECT_TRUE(FormNavi->ToolButtonDefault->isEnabled());
  NaviMouse(FormNavi->ToolButtonFlip, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
  NaviMouse(FormNavi->ToolButtonRight, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  NaviMouse(FormNavi->ToolButtonRight, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
  EXPECT_NE(w->ac->View()->Info()->Rot(), 0.0);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(20, 60), FormNavi->mapToGlobal(QPoint(20, 60)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FormNavi, &dbl);
  NaviMouse(FormNavi, QEvent::MouseButtonRelease, QPoint(20, 60), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(w->ac->View()->Info()->UseRM()) << "the double click clears rotation and mirror";
  EXPECT_FALSE(FormNavi->ToolButtonDefault->isEnabled());
  // The zoom buttons step about the centre.
  w->Zoom(1.0);
  NaviMouse(FormNavi->ToolButtonZoomIn, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  NaviMouse(FormNavi->ToolButtonZoomIn, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
  EXPECT_GT(w->ac->View()->Info()->Zoom(), 1.0);
  NaviMouse(FormNavi->ToolButtonZoomDefault, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  NaviMouse(FormNavi->ToolButtonZoomDefault, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w->ac->View()->Info()->Zoom(), 1.0);
}

TEST_F(Navigator, ALeftDragCentresTheViewOnThePointedPoint) {
  TMDIChild* w = NewDoc(2000, 1500);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  w->Zoom(1.0);
  FormNavi->resize(300, 300);
  FormNavi->DoResize(true);
  kelm::CDizovView* view = w->ac->View();
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{60, 120}, Case{150, 150}, Case{200, 100}}) {
    const QPoint p(c.x, c.y);
    double ix = 0, iy = 0;
    FormNavi->Navi.ClientToImage(view, p.x(), p.y() - FormNavi->Navi.top, &ix, &iy);
    NaviMouse(FormNavi, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    NaviMouse(FormNavi, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    NaviMouse(FormNavi, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    double cx = 0, cy = 0;
    view->ClientToImage(view->ClientWidth() / 2.0, view->ClientHeight() / 2.0, &cx, &cy);
    EXPECT_NEAR(cx, ix, 2.0) << c.x << "," << c.y;
    EXPECT_NEAR(cy, iy, 2.0) << c.x << "," << c.y;
  }
  // A right drag zooms and shows the zoom cursor until the release.
  const double zoom = view->Info()->Zoom();
  NaviMouse(FormNavi, QEvent::MouseButtonPress, QPoint(150, 150), Qt::RightButton, Qt::RightButton);
  EXPECT_NE(FormNavi->cursor().shape(), Qt::PointingHandCursor);
  NaviMouse(FormNavi, QEvent::MouseMove, QPoint(150, 100), Qt::NoButton, Qt::RightButton);
  NaviMouse(FormNavi, QEvent::MouseButtonRelease, QPoint(150, 100), Qt::RightButton, Qt::NoButton);
  EXPECT_NE(view->Info()->Zoom(), zoom);
  EXPECT_EQ(FormNavi->cursor().shape(), Qt::PointingHandCursor);
  // A busy document: the press is refused, and the release still ends the panel's drag.
  NaviMouse(FormNavi, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(FormNavi->Navi.dragging);
  FormProgress->show();
  NaviMouse(FormNavi, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(FormNavi->Navi.dragging);
  NaviMouse(FormNavi, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(FormNavi->Navi.dragging);
  FormProgress->hide();
}

TEST_F(Navigator, TheThumbnailIsRedrawnOnlyWhenTheMergedPictureIsDirty) {
  TMDIChild* w = NewDoc(400, 300);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  FormNavi->DoResize(true);
  kelm::CDizovEngine* e = w->ac->Core();
  const kelm::CImage32* thumb = e->previewCache.get();
  ASSERT_NE(thumb, nullptr);
  ASSERT_GT(thumb->Width(), 8);
  const uint32_t before = thumb->PixelGet(2, 2).Value();
  // Painted without marking the merged picture dirty: the thumbnail stays.
  NaviFill(w, "Fill");
  e->Merged()->DirtyRect() = kelm::NRECT();
  FormNavi->CheckDirty();
  EXPECT_EQ(thumb->PixelGet(2, 2).Value(), before);
  e->Merged()->DirtyRect() = kelm::NRECT(0, 0, 400, 300);
  FormNavi->CheckDirty();
  EXPECT_NE(thumb->PixelGet(2, 2).Value(), before);
  EXPECT_TRUE(e->Merged()->DirtyRect().IsNull());
}

// The navigator as shown: its surface widget grabbed.
// The navigator's picture as it is now, grabbed before any queued event runs: a later refresh
// (a timer's, with a new key) would draw it again and hide what the last one drew.
QImage NaviShotNow() { return FormNavi->View->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

QImage NaviShot() {
  QCoreApplication::processEvents();
  return NaviShotNow();
}

// Paints the left half of the active layer blue, as an unsaved change.
void NaviPaintLeftHalf(TMDIChild* w) {
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  ASSERT_EQ(layer->Type(), kelm::LAYER_32BPP);
  for (int y = 0; y < e->Height(); ++y)
    for (int x = 0; x < e->Width() / 2; ++x) layer->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF2040A0u));
  layer->OnUpdate();
  e->Edit();
  w->ac->Data()->Undo()->changeCount = 1;
}

// A save, with its chooser or without, leaves the navigator showing the document it showed
// before; it used to turn the picture into the panel's grey until the next edit.
TEST_F(Navigator, ASaveLeavesThePictureShowingTheDocument) {
  struct Case {
    const char* name;
    bool namedFirst;  // saved once before, so that Ctrl+S asks for no name
    Qt::KeyboardModifiers keys;
  };
  const Case cases[] = {
      {"Ctrl+S on an untitled document, answering the chooser", false, Qt::ControlModifier},
      {"Ctrl+S on a named document", true, Qt::ControlModifier},
      {"Ctrl+Shift+S (Save As)", true, Qt::ControlModifier | Qt::ShiftModifier},
  };
  QWindow* frame = MainForm->windowHandle();
  ASSERT_NE(frame, nullptr);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = NewDoc(400, 300);
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    const QString path = xdg_->Root() + QStringLiteral("/navi%1.vlp").arg(n++);
    const auto choose = [path] {
      shim::Dialogs::Push([path](shim::DialogRequest& r) {
        EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
        r.fileName = path;
        return 1;
      });
    };
    if (c.namedFirst) {
      choose();
      MainForm->ActionFileSaveAs->trigger();
      ASSERT_EQ(w->ac->Core()->FileName(), path.toStdWString());
    }
    NaviPaintLeftHalf(w);
    FormNavi->DoResize(true);
    const QImage before = NaviShot();
    int ox = 0, oy = 0;
    FormNavi->Navi.NaviImgPos(w->ac->View(), &ox, &oy);
    const kelm::CImage32* t = w->ac->Core()->previewCache.get();
    ASSERT_GT(t->Width(), 20);
    ASSERT_EQ(before.pixel(ox + t->Width() / 4, oy + t->Height() / 2), 0xFF2040A0u) << "the painted half";

    if (!c.namedFirst || c.keys != Qt::ControlModifier) choose();
    QTest::keyClick(frame, Qt::Key_S, c.keys);
    // The platform keeps the modifiers of the last key event: let go of them, or the next
    // frame's start would find Shift held.
    QTest::keyRelease(frame, Qt::Key_Shift, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(w->ac->Core()->FileName(), path.toStdWString());
    EXPECT_EQ(w->ac->Data()->Undo()->changeCount, 0) << "saved";
    const QImage after = NaviShot();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) changed += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "of " << after.width() * after.height() << " pixels";
    CloseAll();
  }
}

// A file opened (from the command line, the file menu or the recent list) shows in the
// navigator at once, not only after its first edit.
TEST_F(Navigator, AnOpenedFileShowsAtOnce) {
  const QString path = xdg_->Root() + QStringLiteral("/navi_open.vlp");
  {
    TMDIChild* w = NewDoc(400, 300);
    ASSERT_NE(w, nullptr);
    NaviPaintLeftHalf(w);
    shim::Dialogs::Push([path](shim::DialogRequest& r) {
      r.fileName = path;
      return 1;
    });
    MainForm->ActionFileSaveAs->trigger();
    ASSERT_EQ(w->ac->Data()->Undo()->changeCount, 0);
    CloseAll();
  }
  ASSERT_TRUE(MainForm->OpenProject(path.toStdWString(), false, false));
  TMDIChild* w = MainForm->AC();
  ASSERT_NE(w, nullptr);
  QTest::qWait(100);
  const QImage shot = NaviShot();
  int ox = 0, oy = 0;
  FormNavi->Navi.NaviImgPos(w->ac->View(), &ox, &oy);
  const kelm::CImage32* t = w->ac->Core()->previewCache.get();
  ASSERT_GT(t->Width(), 20);
  EXPECT_EQ(shot.pixel(ox + t->Width() / 4, oy + t->Height() / 2), 0xFF2040A0u) << "the painted half";
  CloseAll();
}

// The document's size changes between two refreshes that see the same view, history step and
// scale: a refresh ran between the size change's history step and the change itself (as one
// does when the navigator is resized while the change runs). The picture its new size cleared
// is drawn again, and the navigator shows the document, not the cleared picture.
TEST_F(Navigator, ANewSizeUnderTheSameKeyShowsTheDocument) {
  // Smaller than the panel: both sizes show at the full preview scale.
  TMDIChild* w = NewDoc(160, 120);
  ASSERT_NE(w, nullptr);
  NaviPaintLeftHalf(w);
  kelm::CDizovEngine* e = w->ac->Core();
  ASSERT_TRUE(w->ac->Event()->Undo()->PushUndoCore(*e, nullptr, "Resize"));
  FormNavi->DoResize(false);
  const kelm::CDizovNavigator& navi = FormNavi->Navi;
  const kelm::CDizovView* view = navi.cacheView;
  const uint64_t stamp = navi.cacheStamp;
  const double scale = navi.cacheScale;
  ASSERT_EQ(view, w->ac->View());
  const int oldSourceW = e->previewCacheSmall->Width(), oldSourceH = e->previewCacheSmall->Height();

  // The top two thirds kept, then the refresh the size command makes after it.
  ASSERT_TRUE(e->Resize(160, 80, 0, true, nullptr));
  e->Edit();
  w->FormResize(w);
  FormNavi->FormResize(FormNavi);
  ASSERT_EQ(navi.cacheView, view);
  ASSERT_EQ(navi.cacheStamp, stamp);
  ASSERT_EQ(navi.cacheScale, scale) << "choose sizes of one preview scale";
  ASSERT_TRUE(e->previewCacheSmall->Width() != oldSourceW || e->previewCacheSmall->Height() != oldSourceH);

  // What the refresh under test drew, before anything else runs: its preview and the panel.
  const QImage shot = NaviShotNow();
  const kelm::CImage32* t = e->previewCache.get();
  ASSERT_GT(t->Width(), 20);
  EXPECT_EQ(t->PixelGet(t->Width() / 4, t->Height() / 2).Value(), 0xFF2040A0u) << "the preview's painted half";
  int ox = 0, oy = 0;
  FormNavi->Navi.NaviImgPos(w->ac->View(), &ox, &oy);
  EXPECT_EQ(shot.pixel(ox + t->Width() / 4, oy + t->Height() / 2), 0xFF2040A0u) << "the painted half";
  CloseAll();
}

TEST_F(Navigator, DefaultPlaceAndSizeByMagnification) {
  for (double mag : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(mag);
    kelm::CDizov::SetUIMag(mag);
    delete FormNavi;
    shim::CreateForm(FormNavi);
    EXPECT_EQ(FormNavi->Width(), int(std::ceil(230 * mag)));
    EXPECT_EQ(FormNavi->Height(), int(std::ceil(200 * mag)));
    EXPECT_EQ(FormNavi->Left(), MainForm->Left() + MainForm->Width() - 2 - FormNavi->Width());
    EXPECT_GE(FormNavi->Top(), MainForm->geometry().y());
    EXPECT_TRUE(FormNavi->isVisible());
    EXPECT_EQ(FormNavi->ToolBar->iconSize().width(), mag >= 2.0 ? 32 : 16);
  }
  kelm::CDizov::SetUIMag(1.0);
}

// The three sections through the "Left" gate, written at close and read back by Python.
class NaviPlace : public velmio_test::FrameTest {
 protected:
  NaviPlace() { createForms_ = false; }
};

TEST_F(NaviPlace, SectionsRoundTrip) {
  const QString folder = xdg_->Root() + "/config/velmio++/";
  QDir().mkpath(folder);
  {
    kelm::CConfigFile file;
    kelm::ConfigSetNum(file, "NaviWindow", "Left", 40);
    kelm::ConfigSetNum(file, "NaviWindow", "Top", 50);
    kelm::ConfigSetNum(file, "NaviWindow", "Width", 260);
    kelm::ConfigSetNum(file, "NaviWindow", "Height", 240);
    kelm::ConfigSetNum(file, "UndoWindow", "Left", 70);
    kelm::ConfigSetBool(file, "UndoWindow", "Visible", false);
    kelm::ConfigSetNum(file, "ToolWindow", "Left", 90);
    kelm::ConfigSetNum(file, "ToolWindow", "Top", 95);
    ASSERT_TRUE(file.Save((folder + "config.xml").toStdWString()));
  }
  CreateForms();
  EXPECT_TRUE(FormNavi->isVisible());
  EXPECT_EQ(FormNavi->Width(), 260);
  EXPECT_EQ(FormNavi->Height(), 240);
  EXPECT_FALSE(FormUndo->isVisible());
  EXPECT_FALSE(FormUndo->ShownFlag);
  EXPECT_TRUE(FormToolbar->isVisible());
  MainForm->show();
  ASSERT_TRUE(MainForm->close());
  const std::string script =
      "import xml.etree.ElementTree as ET\n"
      "root = ET.parse('" + (folder + "config.xml").toStdString() + "').getroot()\n"
      "for name in ('NaviWindow', 'UndoWindow', 'ToolWindow'):\n"
      "    keys = sorted(e.tag for e in root.find(name))\n"
      "    print(name, ' '.join(k + '=' + root.find(name).find(k).get('value') for k in keys))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out,
            "NaviWindow Height=240 Left=40 Top=50 Visible=true Width=260\n"
            "UndoWindow Left=70 Top=" + std::to_string(FormUndo->Top()) + " Visible=false\n"
            "ToolWindow Left=90 Top=95 Visible=true\n");
}

}  // namespace
}  // namespace app_test
