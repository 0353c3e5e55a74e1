// The document window: the close question, caption and status texts, fitting, the repaint
// line, tool cursors, autosave stamps, and strokes of synthetic mouse events painted through
// the window on both roads (stroke worker on and off).
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <thread>

#include "dizov/engine/engine_cms.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/sys.h"
#include "platform/cursors.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/temp_folder.h"

namespace app_test {
namespace {

using DocumentWindow = MdiFixture;

// Whether the window still exists after the close request was handled.
bool Alive(TMDIChild* w) {
  const std::vector<TMDIChild*> list = MainForm->ChildList();
  return std::find(list.begin(), list.end(), w) != list.end();
}

bool RequestClose(TMDIChild* w) {
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return !Alive(w);
}

TEST_F(DocumentWindow, CloseQuery) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  using D = kelm::NDialog;
  struct Case {
    const char* name;
    const wchar_t* file;
    int steps;         // undo steps since the last save
    bool edited;       // the engine reports edits
    bool outside;      // changed outside the undo history
    bool busy;         // the engine works in the background
    std::vector<int> answers;  // to the boxes and choosers shown, in order
    std::vector<std::wstring> texts;
    std::vector<int> saveDialogs;  // 1: the save-as chooser is asked (and cancelled)
    bool closes;
  };
  const std::wstring ask = L"Save before closing?\n\n";
  const std::wstring failed = L"Failed to save the file";
  const Case cases[] = {
      {"saved", L"Untitled", 0, false, false, false, {}, {}, {}, true},
      {"steps without edit", L"Untitled", 3, false, false, false, {}, {}, {}, true},
      {"edit without steps", L"Untitled", 0, true, false, false, {}, {}, {}, true},
      {"cancel keeps", L"Untitled", 1, true, false, false, {D::RESULT_CANCEL}, {ask + L"Untitled"}, {}, false},
      {"no closes", L"Untitled", 1, true, false, false, {D::RESULT_NO}, {ask + L"Untitled"}, {}, true},
      {"recovered asks", L"/tmp/a.vlp", 0, false, true, false, {D::RESULT_NO}, {ask + L"/tmp/a.vlp"}, {}, true},
      {"yes untitled: save-as cancelled", L"Untitled", 1, true, false, false,
       {D::RESULT_YES, 0, D::RESULT_OK}, {ask + L"Untitled", failed}, {1}, false},
      {"yes to a file the writers cannot take", L"/tmp/page.jpe", 1, true, false, false,
       {D::RESULT_YES, D::RESULT_OK, D::RESULT_OK},
       {ask + L"/tmp/page.jpe", L"This file format cannot be overwritten.", failed}, {}, false},
      {"yes: the packed writer fails", L"/nonexistent-velmio-folder/page.vlp", 1, true, false, false,
       {D::RESULT_YES, D::RESULT_OK, D::RESULT_OK},
       {ask + L"/nonexistent-velmio-folder/page.vlp", L"Error Code = 100", failed}, {}, false},
      {"other answer", L"Untitled", 1, true, false, false, {D::RESULT_NONE}, {ask + L"Untitled"}, {}, true},
      {"busy refuses silently", L"Untitled", 1, true, false, true, {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shim::Dialogs::ClearLog();
    TMDIChild* w = NewDoc(64, 64);
    kelm::CDizovEngine* e = w->ac->Core();
    e->SetFileName(c.file);
    w->ac->Data()->Undo()->changeCount = c.steps;
    if (c.edited) e->Edit();
    w->changedOutsideUndo = c.outside;
    e->SetWorking(c.busy);
    for (int a : c.answers) shim::Dialogs::PushResult(a);
    const bool closed = RequestClose(w);
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    std::vector<std::wstring> texts;
    int saveDialogs = 0;
    for (const shim::DialogRequest& r : shim::Dialogs::Log()) {
      if (r.kind == shim::DialogRequest::kMessage) texts.push_back(r.text.toStdWString());
      if (r.kind == shim::DialogRequest::kSaveFile) ++saveDialogs;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(saveDialogs, int(c.saveDialogs.size()));
    if (!closed) {
      e->SetWorking(false);
      w->changedOutsideUndo = false;
      w->ac->Data()->Undo()->changeCount = 0;
    }
  }
}

TEST_F(DocumentWindow, Captions) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  TMDIChild* w = NewDoc(2480, 1000, 300);
  kelm::CDizovView* v = w->ac->View();
  v->Info()->SetZoom(1.0);
  w->UpdateCaption();
  EXPECT_EQ(w->windowTitle(), "Untitled ( 100% )");
  EXPECT_EQ(w->StatusPanel[0]->text(), "100%");
  EXPECT_EQ(w->StatusPanel[1]->text(), "2480 * 1000 pixel");
  EXPECT_EQ(w->StatusPanel[2]->text(), "21.00 * 8.47 cm");
  EXPECT_EQ(w->StatusPanel[3]->text(), "300dpi");

  struct Case {
    double zoom;
    bool mirror;
    const wchar_t* file;
    bool fullPath;
    const char* caption;
    const char* panel0;
  };
  const Case cases[] = {
      {0.3325, false, L"Untitled", false, "Untitled ( 33% )", "33%"},
      {1.0, true, L"Untitled", false, "Untitled ( 100% )", "100% (Invert)"},
      {0.6666, false, L"/comic/page01.vlp", false, "page01.vlp ( 66% )", "66%"},
      {0.6666, false, L"/comic/page01.vlp", true, "page01.vlp - /comic/page01.vlp ( 66% )", "66%"},
      {2.0, false, L"/comic/\U0001F600.vlp", false, "\U0001F600.vlp ( 200% )", "200%"},
  };
  CMainConfig& config = MainForm->Config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    v->Info()->SetZoom(c.zoom);
    v->Info()->SetUseMirror(c.mirror);
    w->ac->Core()->SetFileName(c.file);
    config.displayFullPath = c.fullPath;
    w->UpdateCaption();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(w->StatusPanel[0]->text(), c.panel0);
  }
  config.displayFullPath = false;
  v->Info()->SetUseMirror(false);
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  v->Info()->SetUseMirror(true);
  v->Info()->SetZoom(1.0);
  w->UpdateCaption();
  EXPECT_EQ(w->StatusPanel[0]->text(), QString::fromUtf8("100% (反転)"));
  v->Info()->SetUseMirror(false);
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);

  // Resolution 0 is stored as the default; a zero-resolution document shows 0.
  w->ac->Core()->dpi = 0;
  w->UpdateCaption();
  EXPECT_EQ(w->StatusPanel[2]->text(), "0.00 * 0.00 cm");
  EXPECT_EQ(w->StatusPanel[3]->text(), "0dpi");
}

TEST_F(DocumentWindow, TransformBarsTakeTheTextsOfTheLanguage) {
  const struct {
    int code;
    const char* anchor;  // first item of the scale anchor list
    const char* apply;
    const char* columns;
  } cases[] = {
      {kelm::SLOCALE_JAPANESE, "中央を固定", "適用", "縦分割"},
      {kelm::SLOCALE_ENGLISH, "Fix Center", "Apply", "Column"},
      // Chinese has its own words where it has them, and no Japanese or empty caption elsewhere.
      {kelm::SLOCALE_CHINESE, "Fix Center", "应用", "纵向分割"},
  };
  for (const auto& c : cases) {
    kelm::SetSLocale(c.code);
    TMDIChild* w = NewDoc(64, 64);
    EXPECT_EQ(w->ComboBoxAnchor->itemText(0), QString::fromUtf8(c.anchor)) << c.code;
    EXPECT_EQ(w->BitBtnOk->text(), QString::fromUtf8(c.apply)) << c.code;
    EXPECT_EQ(w->BitBtnOk2->text(), QString::fromUtf8(c.apply)) << c.code;
    EXPECT_EQ(w->LabelMeshX->text(), QString::fromUtf8(c.columns)) << c.code;
  }
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
}

TEST_F(DocumentWindow, SecondViewNumbers) {
  TMDIChild* first = NewDoc(64, 64);
  TMDIChild* other = NewDoc(64, 64);
  // A second view of the first document, as the new-view command makes it.
  auto* second = new TMDIChild(MainForm->ClientArea);
  second->InitData(first->ac->Data());
  MainForm->InitChild(second);
  for (TMDIChild* w : {first, other, second}) w->ac->View()->Info()->SetZoom(1.0);
  MainForm->UpdateAllChildCaption();
  EXPECT_EQ(first->windowTitle(), "Untitled ( 100% ) #1");
  EXPECT_EQ(second->windowTitle(), "Untitled ( 100% ) #2");
  EXPECT_EQ(other->windowTitle(), "Untitled ( 100% )");
  // Closing one view leaves the document, its stamp and its data to the other.
  const std::string id = first->AutoSaveID();
  ASSERT_TRUE(RequestClose(first));
  EXPECT_EQ(kelm::AM()->ReferenceCount(second->ac->Data()), 1);
  EXPECT_EQ(second->AutoSaveID(), id);
  second->UpdateCaption();
  EXPECT_EQ(second->windowTitle(), "Untitled ( 100% )");
}

TEST_F(DocumentWindow, AutoSaveStampsDiffer) {
  // Documents made within one second still get folders of their own.
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(NewDoc(16, 16)->AutoSaveID());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  // The identifier is the low 32 bits of the stamp, read signed.
  TMDIChild* w = NewDoc(16, 16);
  w->ac->Data()->created = 0x1'8000'0005LL;
  EXPECT_EQ(w->AutoSaveID(), "-2147483643");
}

TEST_F(DocumentWindow, FitZoom) {
  struct Case {
    int cw, ch;
    bool rulers;
    int w, h;
    double rot;
    bool fits;
    double zoom;
  };
  const double half = 1.5707963267948966;
  const Case cases[] = {
      {692, 398, false, 1000, 500, 0, true, 0.68508},
      {727, 418, true, 1000, 500, 0, true, 0.68508},  // the rulers take 35 x 20
      {692, 398, false, 1000, 500, half, true, std::min(692.0 / 501, 398.0 / 1001) * 0.99},
      {692, 9, false, 1000, 500, 0, false, 0},
      {9, 398, false, 1000, 500, 0, false, 0},
  };
  for (const Case& c : cases) {
    bool fits = true;
    const double z = FitZoom(c.cw, c.ch, c.rulers, c.w, c.h, c.rot, &fits);
    EXPECT_EQ(fits, c.fits);
    EXPECT_NEAR(z, c.zoom, 1e-12);
  }

  // Through the window: the view's own client size is fitted, and a too small one changes
  // nothing.
  TMDIChild* w = NewDoc(1000, 500);
  kelm::CDizovView* v = w->ac->View();
  w->ac->OnResize(692, 398);
  v->Info()->SetZoom(2.0);
  w->FitWindow();
  EXPECT_NEAR(v->Info()->Zoom(), 0.68508, 1e-12);
  const int waits = kelm::WaitCursorCount();
  w->ac->OnResize(692, 9);
  v->Info()->SetZoom(2.0);
  w->FitWindow();
  EXPECT_EQ(v->Info()->Zoom(), 2.0);
  EXPECT_EQ(kelm::WaitCursorCount(), waits + 1);
}

TEST_F(DocumentWindow, RepaintLine) {
  EXPECT_EQ(TMDIChild::RepaintLine(0, kelm::NRECT(0, 0, 692, 398), 1, 24),
            "[0] Repaint ( 0, 0, 692, 398 ) [1 view, 24 tiles]");
  EXPECT_EQ(TMDIChild::RepaintLine(4294967295u, kelm::NRECT(-3, 7, 1, 2), 0, 0),
            "[4294967295] Repaint ( -3, 7, 1, 2 ) [0 view, 0 tiles]");
  // A repaint that paints counts; one with nothing dirty does not.
  TMDIChild* w = NewDoc(200, 100);
  w->CheckRepaint();
  const uint32_t before = TMDIChild::RepaintCounter();
  w->CheckRepaint();
  EXPECT_EQ(TMDIChild::RepaintCounter(), before);
  FormDebugLog->show();
  w->UpdateView();
  FormDebugLog->hide();
  EXPECT_EQ(TMDIChild::RepaintCounter(), before + 1);
  // The whole view was redrawn: the line names the counter before the repaint and the area.
  const std::string prefix = "[" + std::to_string(before) + "] Repaint ( 0, 0, " +
                             std::to_string(w->ac->View()->ClientWidth()) + ", " +
                             std::to_string(w->ac->View()->ClientHeight()) + " ) [";
  EXPECT_EQ(FormDebugLog->Labels[0].rfind(prefix, 0), 0u) << FormDebugLog->Labels[0];
}

TEST_F(DocumentWindow, WheelZoom) {
  struct Case {
    bool down;    // toward the user
    bool invert;  // the environment's inverted wheel
    bool busy;
    int direction;  // +1 zoomed in, -1 out, 0 unchanged
  };
  const Case cases[] = {
      {true, false, false, +1}, {false, false, false, -1}, {true, true, false, -1},
      {false, true, false, +1}, {true, false, true, 0},
  };
  TMDIChild* w = NewDoc(400, 300);
  kelm::CDizovView* v = w->ac->View();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.down << c.invert << c.busy);
    v->Info()->SetZoom(1.0);
    kelm::AM()->system->wheelInvert = c.invert;
    w->ac->Core()->SetWorking(c.busy);
    bool handled = false;
    if (c.down) w->FormMouseWheelDown(w, 0, 0, 0, handled);
    else w->FormMouseWheelUp(w, 0, 0, 0, handled);
    EXPECT_FALSE(handled);
    const double z = v->Info()->Zoom();
    EXPECT_EQ(z > 1.0 ? 1 : z < 1.0 ? -1 : 0, c.direction) << z;
    w->ac->Core()->SetWorking(false);
  }
  kelm::AM()->system->wheelInvert = false;
  // The caption follows the zoom at once.
  v->Info()->SetZoom(1.0);
  bool handled = false;
  w->FormMouseWheelDown(w, 0, 0, 0, handled);
  EXPECT_EQ(w->windowTitle(), QString("Untitled ( %1% )").arg(int(v->Info()->Zoom() * 100)));
}

TEST_F(DocumentWindow, TimerAndTimeLapse) {
  TMDIChild* w = NewDoc(200, 100);
  // The diagnostic log writes nothing while hidden.
  FormDebugLog->show();
  FormDebugLog->Labels[2] = "untouched";
  // Without the stroke worker a tick leaves the worker's line alone; a recording is offered the
  // canvas every tick and keeps what changed.
  kelm::AM()->system->brushThread = false;
  w->TimerActTimer();
  EXPECT_EQ(FormDebugLog->Labels[2], "untouched");
  EXPECT_FALSE(w->lapse.Recording());

  // Cancelled chooser: nothing starts.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    return 0;
  });
  w->OnTimelapseBegin();
  EXPECT_FALSE(w->lapse.Recording());
  // Chosen: 720 x 720 at most, 15 frames a second.
  velmio_test::TempFolder dir("mdi_child_lapse");
  const std::string chosen = dir.Utf8("rec.apng");
  shim::Dialogs::Push([&chosen](shim::DialogRequest& r) {
    EXPECT_EQ(r.fileName, "Untitled");
    EXPECT_TRUE(r.filter.contains("*.apng"));
    r.fileName = QString::fromStdString(chosen);
    return 1;
  });
  w->OnTimelapseBegin();
  ASSERT_TRUE(w->lapse.Recording());
  EXPECT_EQ(w->lapse.Width(), 720);
  EXPECT_EQ(w->lapse.Height(), 720);
  EXPECT_EQ(w->lapse.Fps(), 15);
  for (int i = 0; i < 3; ++i) w->TimerActTimer();
  w->OnTimelapseEnd();
  EXPECT_FALSE(w->lapse.Recording());
  // The first offer became a frame: the file holds more than the signature.
  EXPECT_GT(kelm::GetFileSize(dir.Wide("rec.apng")), 8u);

  // With the worker in use, its state line is written.
  kelm::AM()->system->brushThread = true;
  w->TimerActTimer();
  EXPECT_EQ(FormDebugLog->Labels[2].rfind("CanBegBrs: ", 0), 0u) << FormDebugLog->Labels[2];
  kelm::AM()->system->brushThread = false;
  FormDebugLog->hide();
}

TEST_F(DocumentWindow, BusyTests) {
  TMDIChild* w = NewDoc(64, 64);
  EXPECT_FALSE(w->UIDisabled());
  EXPECT_FALSE(w->EditDisabled());
  w->ac->Core()->SetWorking(true);
  EXPECT_TRUE(w->UIDisabled());
  EXPECT_TRUE(w->EditDisabled());
  w->ac->Core()->SetWorking(false);
  // Outside the editing mode only editing is refused.
  w->ac->Event()->SetMode(kelm::CDizovEvent::MODE_VIEW);
  EXPECT_FALSE(w->UIDisabled());
  EXPECT_TRUE(w->EditDisabled());
  w->ac->Event()->SetMode(kelm::CDizovEvent::MODE_EDIT);
  FormProgress->show();
  EXPECT_TRUE(w->UIDisabled());
  FormProgress->hide();
  EXPECT_FALSE(w->EditDisabled());
}

TEST_F(DocumentWindow, NewWindowFitsTheRememberedSize) {
  // With "FitZoom" on, a canvas larger than the remembered window size opens one step below the
  // fitting zoom; a smaller one stays at 100 %.
  kelm::AM()->system->fitZoom = true;
  const CMainConfig& c = MainForm->Config();
  TMDIChild* big = NewDoc(c.childWidth * 4, c.childHeight * 2);
  TMDIChild* small = NewDoc(c.childWidth / 2, c.childHeight / 2);
  kelm::AM()->system->fitZoom = false;
  kelm::CDizovViewInfo probe(big->ac->View());
  probe.SetZoom(0.25);
  EXPECT_DOUBLE_EQ(big->ac->View()->Info()->Zoom(), probe.ZoomOut());
  EXPECT_DOUBLE_EQ(small->ac->View()->Info()->Zoom(), 1.0);
}

TEST_F(DocumentWindow, ToolCursorSlots) {
  const std::pair<int, int> cases[] = {
      {0, 0}, {1, -18}, {2, -11}, {3, 0}, {4, 6}, {7, -4}, {14, 5}, {18, 57}, {21, 16}, {26, 67},
      {30, 68}, {42, 71}, {45, 56}, {49, 43}, {58, 51}, {59, 33}, {60, 0}, {61, 0}, {-1, 0}, {1000, 0},
  };
  for (const auto& [tool, slot] : cases) EXPECT_EQ(ToolCursorSlot(tool), slot) << tool;
  // The window shows the stock cursors as Qt's and the drawn ones from the screen's table.
  TMDIChild* w = NewDoc(32, 32);
  const std::pair<int, Qt::CursorShape> shapes[] = {
      {1, Qt::ForbiddenCursor}, {2, Qt::WaitCursor}, {7, Qt::IBeamCursor}, {3, Qt::ArrowCursor}};
  for (const auto& [tool, shape] : shapes) {
    w->UpdateCursor(tool);
    EXPECT_EQ(w->Canvas->cursor().shape(), shape) << tool;
  }
  w->UpdateCursor(14);
  EXPECT_EQ(w->Canvas->cursor().shape(), kelm::ScreenCursor(5).shape());
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// On a screen scaled by 2 the view draws in device pixels: its client area is twice the canvas
// widget's size, and the canvas paints the display image 1:1 onto device pixels; the interface
// scale does not count the device pixels again. The test runs itself again with the scale set.
using DocumentWindowScaled = MdiFixture;

TEST_F(DocumentWindowScaled, ViewInDevicePixels) {
  QProcessEnvironment extra;
  extra.insert("QT_SCALE_FACTOR", "2");
  if (!InChild("VELMIO_SCALED_CHILD", extra, QString(), {})) return;
  TMDIChild* w = MainForm->CreateDocument(400, 300, 350, kelm::LAYER_32BPP, true, 0xFF808080u, -1);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  ASSERT_DOUBLE_EQ(w->Canvas->devicePixelRatioF(), 2.0);
  // Qt scales every window by the device pixel ratio itself: the interface scale stays that of
  // the logical density.
  EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
  EXPECT_DOUBLE_EQ(kelm::CDizov::UIMag(), 1.0);
  EXPECT_EQ(w->ac->View()->ClientWidth(), 2 * w->Canvas->width());
  EXPECT_EQ(w->ac->View()->ClientHeight(), 2 * w->Canvas->height());
  EXPECT_EQ(w->ac->View()->View()->Width(), 2 * w->Canvas->width());
  w->UpdateView();
  QCoreApplication::processEvents();
  const QImage shown = w->Canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.width(), 2 * w->Canvas->width());
  kelm::CImageViewWin32& display = *w->ac->View()->View();
  int64_t off = 0;
  for (int y = 0; y < display.Height(); ++y)
    for (int x = 0; x < display.Width(); ++x)
      off += (shown.pixel(x, y) & 0xFFFFFFu) != (display.PixelGet(x, y).Value() & 0xFFFFFFu);
  EXPECT_EQ(off, 0);
}

}  // namespace
}  // namespace app_test
