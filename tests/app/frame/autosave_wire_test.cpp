// The autosave as the real frame drives it: a document edited through its canvas is saved after
// the wait by the frame's tick (held Space or a held button postpones it), the last window on a
// document cleans its autosave folder and releases its lock while a second view does neither,
// a fresh frame offers what a crash left at its first activation, and a termination request
// writes every changed document's recovery copy, none of a saved one. Also the thumbnail that a
// native save writes through the default 24-bit PNG writer. Locks a crash left go at the next
// start.
#include <QKeyEvent>

#include <csignal>
#include <filesystem>

#include "tests/dizov/file/doc_fixture.h"
#include "tests/support/python_oracle.h"
#include "app/frame/autosave_frame.h"
#include "app/frame/close_on_terminate.h"
#include "app/document/save_companions.h"
#include "dizov/file/vli_pack.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/charcode.h"
#include "kelm/format/open_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

fs::path Fs(const std::wstring& path) { return fs::path(kelm::unicode_to_utf8(path)); }
bool AutosaveWireExists(const std::wstring& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(Fs(path), ec));
}
std::string Bytes(const std::wstring& path) {
  std::ifstream in(Fs(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// NTick reads a number the test moves, for the life of the object.
class ScopedClock {
 public:
  ScopedClock() { old_ = kelm::SetTickSource(&Tick); }
  ~ScopedClock() { kelm::SetTickSource(old_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
  static inline uint64_t now = 10'000'000;

 private:
  static uint64_t Tick() { return now; }
  kelm::TTickSource old_;
};

// A key pressed or released as the window system delivers it: through the application's event
// filters, which keep the key-state table the autosave reads.
void Key(int qtKey, bool down) {
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QObject receiver;
  QCoreApplication::sendEvent(&receiver, &e);
}

// One stroke across the canvas, then the window timer until it is recorded.
void PaintStroke(TMDIChild* w) {
  QWidget* c = w->Canvas;
  const double cx = c->width() / 2.0, cy = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, cx - 60, cy, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 12; ++i) Mouse(c, QEvent::MouseMove, cx - 60 + 10 * i, cy + i, Qt::NoButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, cx + 60, cy + 12, Qt::LeftButton, Qt::NoButton);
  for (int i = 0; i < 200 && w->ac->Data()->Undo()->count < 1; ++i) {
    w->TimerActTimer();
    QCoreApplication::processEvents();
  }
}

void CloseWindow(TMDIChild* w) {
  w->changedOutsideUndo = false;
  w->ac->Data()->Undo()->changeCount = 0;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class AutoSaveWire : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    velmio::KeyStateFilter::ClearAll();
  }
  void TearDown() override {
    velmio::KeyStateFilter::ClearAll();
    MdiFixture::TearDown();
  }

  static std::wstring Folder(const std::string& id) {
    return MainForm->AutoSaveFolder + kelm::utf8_to_unicode(id) + L"/";
  }
  static std::wstring Backup(const std::string& id) {
    return MainForm->AutoSaveBackupFolder + kelm::utf8_to_unicode(id) + L".vlp";
  }
  // Ticks of the 200 ms timer until the backup appears; the number of ticks, or -1.
  static int TicksToBackup(const std::string& id, int most) {
    for (int k = 1; k <= most; ++k) {
      MainForm->AutoSave();
      ScopedClock::now += 200;
      if (AutosaveWireExists(Backup(id))) return k;
    }
    return -1;
  }
  // An edited document whose autosave has run to its end once.
  TMDIChild* AutosavedDocument(ScopedClock&) {
    TMDIChild* w = NewDoc(400, 300);
    QCoreApplication::processEvents();
    PaintStroke(w);
    EXPECT_EQ(w->ac->Data()->Undo()->count, 1);
    MainForm->AutoSave();  // the autosave's wait starts at its first look
    ScopedClock::now += kelm::CDizovAutoSave::kWaitMs + 1;
    EXPECT_GT(TicksToBackup(w->AutoSaveID(), 30), 0);
    return w;
  }
};

TEST_F(AutoSaveWire, TheFrameTickSavesAnEditedDocumentAfterTheWait) {
  ScopedClock clock;
  TMDIChild* w = NewDoc(400, 300);
  QCoreApplication::processEvents();
  PaintStroke(w);
  ASSERT_EQ(w->ac->Data()->Undo()->count, 1);
  const std::string id = w->AutoSaveID();
  const std::wstring folder = Folder(id);

  MainForm->AutoSave();
  ScopedClock::now += kelm::CDizovAutoSave::kWaitMs - 1000;
  MainForm->AutoSave();
  EXPECT_FALSE(AutosaveWireExists(folder)) << "before the wait";
  ScopedClock::now += 2000;

  // Past the wait, but a held key or a held button postpones every step.
  struct Hold {
    const char* what;
    std::function<void(bool)> set;
  } holds[] = {
      {"Space", [](bool on) { Key(Qt::Key_Space, on); }},
      {"Shift", [](bool on) { Key(Qt::Key_Shift, on); }},
      {"button", [w](bool on) { w->ac->Event()->Mouse()->SetMouseDown(on); }},
  };
  for (const Hold& h : holds) {
    h.set(true);
    for (int k = 0; k < 5; ++k) {
      MainForm->AutoSave();
      ScopedClock::now += 200;
    }
    EXPECT_FALSE(AutosaveWireExists(folder)) << h.what;
    h.set(false);
  }

  const int ticks = TicksToBackup(id, 30);
  ASSERT_GT(ticks, 1);  // the first tick only begins the run
  for (const wchar_t* f : {L"auto_save.vli", L"auto_save.vlibin", L"auto_save_path.xml", L"auto_save.vlp"}) {
    EXPECT_TRUE(AutosaveWireExists(folder + f)) << kelm::unicode_to_utf8(f);
  }
  EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(folder + L"auto_save.vlp"));
  EXPECT_EQ(Bytes(Backup(id)), Bytes(folder + L"auto_save.vlp"));
  EXPECT_EQ(kelm::CDizovAutoSave::Fullpath(folder + L"auto_save_path.xml"), w->ac->Core()->FileName());
  EXPECT_EQ(MainForm->InfoText, "Auto Save Done");

  // The copy holds the stroke: it opens with the window's layers and their pixels.
  velmio_test::Doc back;
  kelm::CVLIOpenInfo info;
  ASSERT_TRUE(kelm::CDizovFileVLP::Open(&back.engine, folder + L"auto_save.vlp", nullptr, &info, nullptr));
  kelm::CDizovEngine* e = w->ac->Core();
  ASSERT_EQ(back.engine.LayerNum(), e->LayerNum());
  for (int i = 0; i < e->LayerNum(); ++i) {
    const auto& a = e->LayerAt(i)->img32;
    const auto& b = back.engine.LayerAt(i)->img32;
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 400; x += 3) ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y)) << i << " " << x << "," << y;
  }

  // Nothing new to save: later ticks write nothing more.
  const std::string packed = Bytes(folder + L"auto_save.vlp");
  ScopedClock::now += 10 * kelm::CDizovAutoSave::kWaitMs;
  for (int k = 0; k < 5; ++k) MainForm->AutoSave();
  EXPECT_EQ(Bytes(folder + L"auto_save.vlp"), packed);
}

TEST_F(AutoSaveWire, TheLastWindowOnADocumentCleansItsAutosaveAndReleasesItsLock) {
  ScopedClock clock;
  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.user = L"painter";
  TMDIChild* first = AutosavedDocument(clock);
  const std::string id = first->AutoSaveID();
  const std::wstring doc = kelm::utf8_to_unicode(xdg_->Root().toStdString()) + L"/page \U0001F600.vlp";
  first->ac->Core()->SetFileName(doc);
  MainForm->LockInfo.LockAdd(MainForm->SettingFolder, doc);
  ASSERT_TRUE(AutosaveWireExists(doc + L".lock"));
  ASSERT_TRUE(AutosaveWireExists(Folder(id)));

  TMDIChild* second = MainForm->CreateMDIChild(first->ac->Data());
  ASSERT_EQ(second->AutoSaveID(), id);
  CloseWindow(second);
  EXPECT_EQ(MainForm->ChildList().size(), 1u);
  EXPECT_TRUE(AutosaveWireExists(Folder(id))) << "a second view's close keeps the autosave";
  EXPECT_TRUE(AutosaveWireExists(doc + L".lock")) << "a second view's close keeps the lock";

  CloseWindow(first);
  EXPECT_TRUE(MainForm->ChildList().empty());
  EXPECT_FALSE(AutosaveWireExists(Folder(id)));
  EXPECT_FALSE(AutosaveWireExists(doc + L".lock"));
  EXPECT_EQ(Bytes(MainForm->SettingFolder + L"lock.xml").find("page"), std::string::npos);
  EXPECT_TRUE(AutosaveWireExists(Backup(id))) << "backups are left to the rotation";
}

TEST_F(AutoSaveWire, AFreshFrameOffersWhatACrashLeftAtItsFirstActivation) {
  ScopedClock clock;
  TMDIChild* w = AutosavedDocument(clock);
  const std::string id = w->AutoSaveID();
  const int layers = w->ac->Core()->LayerNum();
  // The crash: the autosave folder outlives the program. A copy under a second identifier, and a
  // folder the autosave did not make.
  const fs::path aside = fs::path(xdg_->Root().toStdString()) / "aside";
  fs::copy(Fs(Folder(id)), aside);
  CloseWindow(w);
  ASSERT_FALSE(AutosaveWireExists(Folder(id)));
  DestroyForms();
  const fs::path autosave = fs::path(xdg_->Root().toStdString()) / "state" / "velmio++" / "autosave";
  ASSERT_TRUE(fs::is_directory(autosave));
  fs::copy(aside, autosave / id);
  fs::copy(aside, autosave / "7");
  fs::create_directory(autosave / "notes");

  CreateForms();
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Sorted by name: the first is declined, the second accepted.
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_NO);
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_YES);
  MainForm->FirstActivate = true;
  MainForm->FormActivate(MainForm);
  MainForm->FormActivate(MainForm);  // asked once only
  ASSERT_EQ(shim::Dialogs::Log().size(), 2u);
  for (const shim::DialogRequest& r : shim::Dialogs::Log()) {
    EXPECT_EQ(r.text.toStdWString(), L"Recover Auto Saved Image?\n\nUntitled");
    EXPECT_EQ(r.type, kelm::NDialog::TYPE_INFORMATION);
    EXPECT_EQ(r.buttons, kelm::NDialog::BUTTON_YES_NO);
  }
  EXPECT_FALSE(fs::exists(autosave / id)) << "declined: removed";
  EXPECT_TRUE(AutosaveWireExists(Backup(id))) << "declined: the backup stays";
  EXPECT_TRUE(fs::is_directory(autosave / "notes"));

  const std::vector<TMDIChild*> windows = MainForm->ChildList();
  ASSERT_EQ(windows.size(), 1u);
  TMDIChild* r = windows[0];
  EXPECT_EQ(r->AutoSaveID(), "7");
  EXPECT_EQ(r->ac->Data()->created, 7);
  EXPECT_EQ(r->ac->Core()->FileName(), L"Untitled");
  EXPECT_TRUE(r->windowTitle().startsWith(QStringLiteral("Untitled ( "))) << r->windowTitle().toStdString();
  ASSERT_EQ(r->ac->Core()->LayerNum(), layers);
  for (int i = 0; i < layers; ++i) EXPECT_TRUE(r->ac->Core()->LayerAt(i)->IsEdited()) << i;
  EXPECT_TRUE(r->changedOutsideUndo);
  EXPECT_TRUE(fs::exists(autosave / "7")) << "kept until saved or closed";
  // Closing asks; Cancel keeps the window.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);
  bool canClose = true;
  r->FormCloseQuery(r, canClose);
  EXPECT_FALSE(canClose);
}

// A termination signal, through the frame's handler as the program installs it, writes the
// recovery copy of every changed document at once, the windows behind the active one included,
// and none of a document saved since its last change; then the close asks (here Cancel).
TEST_F(AutoSaveWire, ATerminationRequestWritesEveryChangedDocumentAndNoSavedOne) {
  ScopedClock clock;  // stands still: no timer tick reaches the autosave's minute of waiting
  const struct {
    const char* what;
    bool saveActive;
  } rows[] = {{"both changed", false}, {"the active one saved after its change", true}};
  CloseOnTerminate(MainForm, [] { MainForm->AutoSaveBeforeEnd(); });  // as main() wires it
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TMDIChild* behind = NewDoc(400, 300);
    QCoreApplication::processEvents();
    PaintStroke(behind);
    TMDIChild* active = NewDoc(400, 300);
    QCoreApplication::processEvents();
    PaintStroke(active);
    ASSERT_EQ(behind->ac->Data()->Undo()->count, 1);
    ASSERT_EQ(active->ac->Data()->Undo()->count, 1);
    ASSERT_EQ(MainForm->AC(), active);
    ASSERT_NE(behind->AutoSaveID(), active->AutoSaveID());
    if (row.saveActive) {
      const std::wstring path = kelm::utf8_to_unicode(xdg_->Root().toStdString()) + L"/saved.vlp";
      shim::Dialogs::Push([path](shim::DialogRequest& r) {
        EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
        r.fileName = QString::fromStdWString(path);
        return 1;
      });
      MainForm->ActionFileSave->trigger();
      ASSERT_EQ(active->ac->Core()->FileName(), path);
      ASSERT_FALSE(active->ac->Core()->IsEdit()) << "the save did not take";
    }
    const std::string behindId = behind->AutoSaveID(), activeId = active->AutoSaveID();

    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);  // the close's save question
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([] { return !shim::Dialogs::Log().empty(); }, 10000)) << "the close asked nothing";
    shim::Dialogs::ClearScripts();
    ASSERT_TRUE(MainForm->isVisible()) << "Cancel keeps the frame";

    EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(Folder(behindId) + L"auto_save.vlp")) << "the window behind";
    EXPECT_EQ(AutosaveWireExists(Folder(activeId) + L"auto_save.vlp"), !row.saveActive) << "the active window";
    if (!row.saveActive) {
      EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(Folder(activeId) + L"auto_save.vlp"));
    }
    CloseAll();
  }
}

// Locks a crash left are removed by the next start whatever its lock switch says; the quit
// removes this run's.
TEST_F(AutoSaveWire, LocksLeftByACrashGoAtTheNextStartAndThisRunsAtQuit) {
  const std::wstring root = kelm::utf8_to_unicode(xdg_->Root().toStdString());
  const std::wstring a = root + L"/a.vlp", b = root + L"/b \U0001F600.vlp";
  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.LockAdd(MainForm->SettingFolder, a);
  MainForm->LockInfo.LockAdd(MainForm->SettingFolder, b);
  ASSERT_TRUE(AutosaveWireExists(a + L".lock"));
  ASSERT_TRUE(AutosaveWireExists(b + L".lock"));
  const std::wstring list = MainForm->SettingFolder + L"lock.xml";
  ASSERT_TRUE(AutosaveWireExists(list));
  DestroyForms();  // no quit runs: as after a crash
  ASSERT_TRUE(AutosaveWireExists(a + L".lock"));

  CreateForms();  // the lock switch is off in this run's settings
  EXPECT_FALSE(MainForm->LockInfo.enabled);
  EXPECT_FALSE(AutosaveWireExists(a + L".lock"));
  EXPECT_FALSE(AutosaveWireExists(b + L".lock"));
  EXPECT_FALSE(AutosaveWireExists(list));

  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.LockAdd(MainForm->SettingFolder, a);
  ASSERT_TRUE(AutosaveWireExists(a + L".lock"));
  shim::TCloseAction action = shim::caFree;
  MainForm->FormClose(MainForm, action);
  EXPECT_FALSE(AutosaveWireExists(a + L".lock"));
  EXPECT_FALSE(AutosaveWireExists(list));
}

// The thumbnail of a native save goes through the default writer: a 24-bit PNG of the fitted
// canvas that Pillow and our own reader read back pixel for pixel.
TEST(AutoSaveWireThumb, TheDefaultWriterWritesTheThumbnailPng) {
  velmio_test::TempFolder dir("wire_thumb");
  velmio_test::Doc d(4000, 1000);
  velmio_test::Paint(*d.Add(kelm::LAYER_32BPP, 1, L"L"), 5);
  CSaveCompanions c;
  c.settings.thumbSave = true;
  ASSERT_TRUE(c.SaveThumbAuto(d.engine, dir.Wide("doc.vlp")));
  const std::wstring png = dir.Wide("_thumb_/doc.png");
  ASSERT_TRUE(AutosaveWireExists(png));

  kelm::CImage32 want(256, 64);
  kelm::CDizovViewMisc::DrawThumbnail(&d.engine, &want);
  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      const kelm::TBpp32 p = want.PixelGet(x, y);
      for (uint8_t v : {p.r, p.g, p.b}) {
        hex.push_back(kHex[v >> 4]);
        hex.push_back(kHex[v & 15]);
      }
    }
  }
  std::string out;
  if (!velmio::testing_python::RunPython("from PIL import Image\n"
                                                "i = Image.open('" + dir.Utf8("_thumb_/doc.png") + "'); i.load()\n"
                                                "print(i.mode, i.size[0], i.size[1], i.tobytes().hex())\n",
                                                &out)) return;
  EXPECT_EQ(out, "RGB 256 64 " + hex + "\n");

  kelm::CPngDecoder decoder;
  ASSERT_TRUE(decoder.OpenFile(png));
  kelm::CImageTile<kelm::CImage32, 128> back;
  ASSERT_TRUE(kelm::DecodePng32(&decoder, &back, nullptr));
  ASSERT_EQ(back.Width(), 256);
  ASSERT_EQ(back.Height(), 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      kelm::TBpp32 p = want.PixelGet(x, y);
      p.a = 255;
      ASSERT_EQ(back.PixelGet(x, y), p) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace app_test
