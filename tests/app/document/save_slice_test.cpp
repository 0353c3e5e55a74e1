// The whole road once, as a user walks it: an 800 x 600 document at 350 dpi, one stroke of mouse
// events, File ▸ Save As ".vlp", close (nothing is asked), open again: the layers are the ones
// painted. Offscreen, and again on a real X server under xvfb-run when it is installed.
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTest>

#include "tests/app/open_save_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

class SaveSlice : public OpenSaveFixture {
 protected:
  void Run() {
    TMDIChild* w = MainForm->CreateDocument(800, 600, 350, kelm::LAYER_32BPP, false, 0, -1);
    ASSERT_NE(w, nullptr);
    w->Zoom(1.0);
    QCoreApplication::processEvents();
    QWidget* canvas = w->Canvas;
    const double cx = canvas->width() / 2.0, cy = canvas->height() / 2.0;
    Mouse(canvas, QEvent::MouseButtonPress, cx - 60, cy, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 24; ++i)
      Mouse(canvas, QEvent::MouseMove, cx - 60 + 5 * i, cy + (i % 6) * 3, Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, cx + 60, cy, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(Settle(w, 1));
    kelm::CDizovEngine* e = w->ac->Core();
    ASSERT_TRUE(e->IsEdit());
    std::vector<std::vector<uint32_t>> painted;
    for (int i = 0; i < e->LayerNum(); ++i) painted.push_back(Pixels(e->LayerAt(i), 800, 600));
    // The stroke left ink.
    size_t inked = 0;
    for (uint32_t v : painted[size_t(e->ActiveIndex())]) inked += v != 0;
    EXPECT_GT(inked, 100u);

    const std::wstring path = Doc(L"slice.vlp");
    shim::Dialogs::ClearLog();
    shim::Dialogs::Push([&path](shim::DialogRequest& r) {
      EXPECT_EQ(r.filterIndex, 1);
      r.fileName = QString::fromStdWString(path);
      return 1;
    });
    MainForm->ActionFileSaveAs->trigger();
    ASSERT_EQ(e->FileName(), path);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shim::Dialogs::Log().size(), 1u);  // the chooser only
    EXPECT_EQ(Windows(), 0);

    ASSERT_TRUE(MainForm->OpenProject(path, true, false));
    kelm::CDizovEngine* reopened = MainForm->AC()->ac->Core();
    EXPECT_EQ(reopened->Width(), 800);
    EXPECT_EQ(reopened->Height(), 600);
    EXPECT_EQ(reopened->Dpi(), 350);
    ASSERT_EQ(reopened->LayerNum(), int(painted.size()));
    for (int i = 0; i < reopened->LayerNum(); ++i)
      EXPECT_TRUE(Pixels(reopened->LayerAt(i), 800, 600) == painted[size_t(i)]) << "layer " << i;
  }
};

TEST_F(SaveSlice, StrokeSaveAsCloseAndOpenOffscreen) { Run(); }

TEST_F(SaveSlice, StrokeSaveAsCloseAndOpenOnX) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "xcb");
  // The X platform plugin's D-Bus connection keeps a buffer to the end; not ours to free.
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  if (!InChild("VELMIO_SLICE_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"})) return;
  MainForm->resize(1400, 900);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  Run();
}

}  // namespace
}  // namespace app_test
