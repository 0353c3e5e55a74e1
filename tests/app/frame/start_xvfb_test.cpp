// Start-up on a real X server without a window manager, where the frame is shown but never
// activated by anyone: the file named on the command line opens and the recovery of what a killed
// program left is offered, once, whether or not the frame is activated too. The canvas on the
// screen (ImageMagick's import of the root window) holds the file's composite pixel for pixel.
// The real program is started once with a .vlp argument; the frame's own start runs in a child
// of this test under xvfb-run, where the recovery question is answered through the dialog seam.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/autosave.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/program_environment.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

constexpr int kStartW = 97, kStartH = 61;

// A document of one opaque layer of noise, so that its picture is found on the screen at one
// place only.
bool SaveStartNoise(const std::wstring& path, uint32_t seed) {
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore(kStartW, kStartH, kelm::LAYER_32BPP, 350));
  if (engine == nullptr) return false;
  kelm::CDizovLayer* layer = engine->LayerAt(0);
  uint32_t s = seed;
  for (int y = 0; y < kStartH; ++y)
    for (int x = 0; x < kStartW; ++x) {
      s = s * 1664525u + 1013904223u;
      layer->img32.PixelSet(x, y, kelm::TBpp32::FromValue((s >> 8) | 0xFF000000u));
    }
  layer->OnUpdate();
  kelm::CVLISaveInfo info;
  return kelm::CDizovFileVLP::Save(engine.get(), path, &info);
}

// The file's composite as the program reads it.
QImage StartComposite(const std::wstring& path) {
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore());
  kelm::CVLIOpenInfo info;
  if (engine == nullptr || !kelm::CDizovFileVLP::Open(engine.get(), path, nullptr, &info, nullptr)) return {};
  kelm::CImageTile<kelm::CImage32, 128> tiles;
  if (!tiles.Resize(engine->Width(), engine->Height())) return {};
  kelm::CRasterizeOption option;
  option.bgColor = engine->bgColor;
  engine->Raster()->Rasterize(&tiles, &option, 0, engine->Height(), nullptr);
  QImage out(engine->Width(), engine->Height(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, tiles.PixelGet(x, y).Value() | 0xFF000000u);
  return out;
}

// Where the picture lies on the screenshot, or (-1, -1).
QPoint FindOnScreen(const QImage& shot, const QImage& picture) {
  const QImage s = shot.convertToFormat(QImage::Format_RGB32);
  const QRgb first = picture.pixel(0, 0) & 0xFFFFFFu;
  for (int y = 0; y + picture.height() <= s.height(); ++y)
    for (int x = 0; x + picture.width() <= s.width(); ++x) {
      if ((s.pixel(x, y) & 0xFFFFFFu) != first) continue;
      bool same = true;
      for (int v = 0; v < picture.height() && same; ++v)
        for (int u = 0; u < picture.width() && same; ++u)
          same = (s.pixel(x + u, y + v) & 0xFFFFFFu) == (picture.pixel(u, v) & 0xFFFFFFu);
      if (same) return {x, y};
    }
  return {-1, -1};
}

// Screenshots of the whole screen until the picture shows (the server draws when it gets to it).
QPoint WaitOnScreen(const QImage& picture, const QString& shotPath, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  QPoint at(-1, -1);
  while (at.x() < 0 && clock.elapsed() < ms) {
    QCoreApplication::processEvents();
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shotPath});
    if (!import.waitForFinished(30000) || import.exitCode() != 0) return at;
    at = FindOnScreen(QImage(shotPath), picture);
    if (at.x() < 0) QTest::qWait(100);
  }
  return at;
}

bool HaveXvfbTools() {
  return velmio::testing_deps::Have("xvfb", !QStandardPaths::findExecutable("xvfb-run").isEmpty()) &&
         velmio::testing_deps::Have("xauth", velmio::testing_deps::HaveProgram("xauth")) &&
         velmio::testing_deps::Have("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
}

// Runs the test again under xvfb-run, on the X11 platform or the given one.
bool UnderXvfb(const char* marker, const char* platform) {
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", platform);
  // The X platform plugin's D-Bus connection keeps a buffer to the end; not ours to free.
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, QStandardPaths::findExecutable("xvfb-run"), {"-a", "-s", "-screen 0 1280x900x24"});
}

#ifdef VELMIO_APP_EXE
// The program itself, started with a file on a display without a window manager.
TEST(StartXvfbProgram, TheCommandLineFileShowsWithoutAWindowManager) {
  velmio_test::FrameApp();
  if (!HaveXvfbTools()) return;
  if (!UnderXvfb("VELMIO_START_PROGRAM_CHILD", "offscreen")) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const std::wstring file = (root + QString::fromStdWString(L"/art \U0001F600.vlp")).toStdWString();
  ASSERT_TRUE(SaveStartNoise(file, 7));
  const QImage composite = StartComposite(file);
  ASSERT_FALSE(composite.isNull());

  const QProcessEnvironment env = ProgramEnvironment(root);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), {QString::fromStdWString(file)});
  ASSERT_TRUE(program.waitForStarted(10000));
  const QString log = root + "/opened.txt";
  ASSERT_TRUE(WaitUntil([&log] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("opened ");
  }, 30000)) << "the file was not opened";
  const QPoint at = WaitOnScreen(composite, root + "/shot.png");
  EXPECT_GE(at.x(), 0) << "the canvas never showed the file's pixels";
  program.terminate();
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished(10000);
  }
}

// Whether the X window is on screen (xwininfo lists unmapped windows too: a hidden progress box).
bool StartViewable(const QString& id) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  return info.waitForFinished(10000) && info.readAllStandardOutput().contains("IsViewable");
}

// The program's top-level windows on screen, top-most first (xwininfo lists the root's children
// so): each line's title, and whether it is the frame.
struct StartStackWindow {
  QString title;
  bool frame = false;
};
std::vector<StartStackWindow> StartStack() {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
  std::vector<StartStackWindow> out;
  if (!info.waitForFinished(10000)) return out;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    // Only windows of the program's class: the frame and its tool windows.
    if (!line.contains(QStringLiteral("(\"velmio\" \"velmio+\")"))) continue;
    const qsizetype open = line.indexOf(QLatin1Char('"')), close = line.indexOf(QLatin1Char('"'), open + 1);
    const QString title = line.mid(open + 1, close - open - 1);
    if (!StartViewable(line.trimmed().section(QLatin1Char(' '), 0, 0))) continue;
    out.push_back({title, title.startsWith(QStringLiteral("velmio+"))});
  }
  return out;
}

// The tool windows shown over the frame, or the titles of those under it.
QStringList StartToolsUnderFrame() {
  QStringList under;
  bool belowFrame = false;
  for (const StartStackWindow& w : StartStack()) {
    if (w.frame) {
      belowFrame = true;
    } else if (belowFrame) {
      under.push_back(w.title);
    }
  }
  return under;
}

// Without a window manager nothing keeps a tool window above the frame: a second start that
// hands the running program a file brings the frame forward, and its tool windows with it.
TEST(StartXvfbProgram, ToolWindowsStayOverTheFrameAfterASecondStart) {
  velmio_test::FrameApp();
  if (!HaveXvfbTools()) return;
  if (!velmio::testing_deps::Have("x11-utils", velmio::testing_deps::HaveProgram("xwininfo"))) return;
  if (!UnderXvfb("VELMIO_START_STACK_CHILD", "offscreen")) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const std::wstring file = (root + QStringLiteral("/handed.vlp")).toStdWString();
  ASSERT_TRUE(SaveStartNoise(file, 11));

  const QProcessEnvironment env = ProgramEnvironment(root);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // The frame and its tool windows up, the tools over the frame as they were shown.
  ASSERT_TRUE(WaitUntil([] {
    const std::vector<StartStackWindow> stack = StartStack();
    return stack.size() >= 8 && StartToolsUnderFrame().isEmpty() &&
           std::any_of(stack.begin(), stack.end(), [](const StartStackWindow& w) { return w.frame; });
  }, 30000)) << "the frame and its tool windows never showed";

  QProcess second;
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(VELMIO_APP_EXE), {QString::fromStdWString(file)});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  const QString log = root + "/opened.txt";
  ASSERT_TRUE(WaitUntil([&log] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("opened ");
  }, 30000)) << "the handed file was not opened: " << [&log] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("no log");
  }();
  // The server restacks when it gets to the requests: a short while for them to arrive.
  QTest::qWait(500);
  EXPECT_EQ(StartToolsUnderFrame(), QStringList{});
  program.terminate();
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished(10000);
  }
}

// A box at start-up (a damaged file on the command line) shows over the drawn frame, not over a
// black screen, and a termination request ends the program while it is open.
TEST(StartXvfbProgram, AStartUpBoxShowsOverTheFrameAndATerminateEndsIt) {
  velmio_test::FrameApp();
  if (!HaveXvfbTools()) return;
  if (!velmio::testing_deps::Have("x11-utils", velmio::testing_deps::HaveProgram("xwininfo"))) return;
  if (!UnderXvfb("VELMIO_START_BOX_CHILD", "offscreen")) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  {
    QFile bad(root + QStringLiteral("/bad.psd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("8BPS\0\1", 6) + QByteArray(20, 'x'));
  }
  const QProcessEnvironment env = ProgramEnvironment(root);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), {root + QStringLiteral("/bad.psd")});
  ASSERT_TRUE(program.waitForStarted(10000));
  // The box has the program's own title; the frame's goes on once it is set up ("velmio+ (64bit)"),
  // bare before that.
  ASSERT_TRUE(WaitUntil([] {
    const std::vector<StartStackWindow> stack = StartStack();
    const auto titled = [&stack](bool bare) {
      return std::any_of(stack.begin(), stack.end(), [bare](const StartStackWindow& w) {
        return bare ? w.title == "velmio+" : w.title.startsWith(QStringLiteral("velmio+ ("));
      });
    };
    return titled(true) && titled(false);
  }, 30000)) << "the box about the damaged file never showed";
  QProcess import;
  const QString shot = root + QStringLiteral("/shot.png");
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
  ASSERT_TRUE(import.waitForFinished(30000));
  const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(screen.isNull());
  // The frame fills the screen: its document area (left, below the menu) is drawn, not black.
  int drawn = 0;
  for (int y = 100; y < 400; y += 20) {
    for (int x = 20; x < 300; x += 20) drawn += (screen.pixel(x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
  }
  EXPECT_GT(drawn, 180) << "the box showed before the frame was drawn";

  program.terminate();
  EXPECT_TRUE(program.waitForFinished(15000)) << "a termination request did not end the program from the box";
  if (program.state() != QProcess::NotRunning) {
    program.kill();
    program.waitForFinished(10000);
  }
}
#endif

class StartXvfbFrame : public MdiFixture {
 protected:
  void SetUp() override {
    if (std::getenv("VELMIO_START_FRAME_CHILD") != nullptr) {
      MdiFixture::SetUp();
    } else {
      velmio_test::FrameApp();
    }
  }
  void TearDown() override {
    if (std::getenv("VELMIO_START_FRAME_CHILD") != nullptr) MdiFixture::TearDown();
  }
};

// The frame as main() starts it, shown on X without a window manager, left alone or activated:
// the command line's file opens, then what a killed program left is offered and taken, each once.
TEST_F(StartXvfbFrame, FirstShowOrActivationRunsTheStartOnce) {
  if (!HaveXvfbTools()) return;
  if (!UnderXvfb("VELMIO_START_FRAME_CHILD", "xcb")) return;
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  const QString root = xdg_->Root();
  const std::wstring file = (root + "/line.vlp").toStdWString();
  ASSERT_TRUE(SaveStartNoise(file, 11));
  const QImage lineComposite = StartComposite(file);
  const std::wstring original = (root + "/page one.vlp").toStdWString();
  for (const bool activate : {false, true}) {
    SCOPED_TRACE(activate ? "activated" : "shown only");
    CloseAll();
    DestroyForms();
    // What a killed program leaves: its autosave folder with the packed copy and the document's
    // own path.
    const QString crash = root + "/state/velmio++/autosave/31/";
    ASSERT_TRUE(QDir().mkpath(crash));
    ASSERT_TRUE(SaveStartNoise((crash + "auto_save.vlp").toStdWString(), activate ? 5 : 3));
    kelm::CDizovAutoSave::ProcessDone((crash + "auto_save_path.xml").toStdWString(), original);
    const QImage crashComposite = StartComposite((crash + "auto_save.vlp").toStdWString());

    CreateForms();
    MainForm->MainConfig.childWidth = 600;
    MainForm->MainConfig.childHeight = 400;
    MainForm->CommandLineFile = file;
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_YES);
    MainForm->resize(1200, 850);
    MainForm->show();
    if (activate) {
      MainForm->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }
    ASSERT_TRUE(WaitUntil([] { return MainForm->ChildList().size() == 2; }, 20000));
    QTest::qWait(300);
    EXPECT_FALSE(MainForm->FirstActivate);
    MainForm->FormActivate(MainForm);
    ASSERT_EQ(MainForm->ChildList().size(), 2u) << "ran more than once";
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), L"Recover Auto Saved Image?\n\n" + original);
    TMDIChild* opened = MainForm->ChildList()[0];
    TMDIChild* recovered = MainForm->ChildList()[1];
    EXPECT_EQ(opened->ac->Core()->FileName(), file);
    EXPECT_EQ(recovered->ac->Core()->FileName(), original);
    EXPECT_TRUE(recovered->windowTitle().startsWith(QStringLiteral("page one.vlp ( ")))
        << recovered->windowTitle().toStdString();
    // The recovered window is on top; the opened one is brought up to be seen.
    const QString shot = QDir::current().absoluteFilePath("start_xvfb.png");
    EXPECT_GE(WaitOnScreen(crashComposite, shot).x(), 0) << "recovered";
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(opened->parentWidget()));
    EXPECT_GE(WaitOnScreen(lineComposite, shot).x(), 0) << "command line";
  }
}

}  // namespace
}  // namespace app_test
