// A termination request loses no work: the program itself, on a real X server with the stroke
// painted through it (xdotool), gets SIGTERM and a SIGKILL one second later, while its close
// still asks whether to save; the next start offers the recovery, and it holds the stroke. Once
// without a window manager and once under twm.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include "dizov/engine/engine.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/layer.h"
#include "tests/app/program_environment.h"
#include "tests/app/x_windows.h"
#include "tests/app/xvfb_shot.h"
#include "tests/app/xvfb_twm.h"

namespace app_test {
namespace {

#ifdef VELMIO_APP_EXE

// The document: one opaque layer of a colour nothing else on the screen has, shown at 100%.
constexpr int kPaperW = 300, kPaperH = 200;
constexpr QRgb kPaper = 0x3366CCu;

bool SavePaper(const QString& path) {
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore(kPaperW, kPaperH, kelm::LAYER_32BPP, 350));
  if (engine == nullptr) return false;
  kelm::CDizovLayer* layer = engine->LayerAt(0);
  for (int y = 0; y < kPaperH; ++y)
    for (int x = 0; x < kPaperW; ++x) layer->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | kPaper));
  layer->OnUpdate();
  kelm::CVLISaveInfo info;
  return kelm::CDizovFileVLP::Save(engine.get(), path.toStdWString(), &info);
}

// The canvas's top-left corner on the screen: the one place the paper's four corners show at
// the document's size (the navigator and layer thumbnails are smaller); (-1, -1) when not shown.
QPoint FindPaper(const QImage& shot) {
  const auto paper = [&shot](int x, int y) {
    return shot.rect().contains(x, y) && (shot.pixel(x, y) & 0xFFFFFFu) == kPaper;
  };
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (!paper(x, y) || paper(x - 1, y) || paper(x, y - 1)) continue;
      if (paper(x + kPaperW - 1, y) && paper(x, y + kPaperH - 1) && paper(x + kPaperW - 1, y + kPaperH - 1) &&
          !paper(x + kPaperW, y))
        return {x, y};
    }
  return {-1, -1};
}

// The dark pixels inside the canvas at the point: the stroke of the default black pen.
int StrokePixels(const QImage& shot, QPoint at) {
  int dark = 0;
  for (int y = 0; y < kPaperH; ++y)
    for (int x = 0; x < kPaperW; ++x) dark += qGray(shot.pixel(at + QPoint(x, y))) < 40 ? 1 : 0;
  return dark;
}

// Screenshots until the canvas shows a stroke that no longer grows (the same on two shots
// running: the pen's smoothing draws the end after the button is let go); the canvas's corner in
// at.
QImage SettledStroke(const QString& name, QPoint* at) {
  int last = -1;
  return XvfbScreenshotWhen(name, [at, &last](const QImage& s) {
    *at = FindPaper(s);
    const int now = at->x() >= 0 ? StrokePixels(s, *at) : -1;
    const bool still = now > 1000 && now == last;
    last = now;
    return still;
  });
}

bool Xdo(const QStringList& args) {
  QProcess xdo;
  xdo.start(QStringLiteral("xdotool"), args);
  return xdo.waitForFinished(30000) && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

// The geometry of the program's dialog on the screen (a viewable window of its class that the
// X server knows as a dialog), or an empty rectangle.
QRect ProgramDialog() {
  for (const QString& line : XToolOutput("xwininfo", {"-root", "-tree"}).split('\n')) {
    if (!line.contains(QStringLiteral("(\"velmio\" \"velmio+\")"))) continue;
    const QString id = line.trimmed().section(' ', 0, 0);
    if (!XToolOutput("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_DIALOG")) continue;
    const QString info = XToolOutput("xwininfo", {"-id", id});
    if (!info.contains("IsViewable")) continue;
    const auto value = [&info](const char* key) {
      const qsizetype at = info.indexOf(QLatin1String(key));
      return at < 0 ? 0 : info.mid(at + qsizetype(strlen(key))).section('\n', 0, 0).trimmed().toInt();
    };
    return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
  }
  return {};
}

bool LogHas(const QString& log, const QString& text) {
  QFile f(log);
  return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text);
}

// The program in the test's folder.
void StartProgram(QProcess& program, const QString& root, const QStringList& args) {
  program.setProcessEnvironment(ProgramEnvironment(root));
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(VELMIO_APP_EXE), args);
}

void EndProgram(QProcess& program) {
  if (program.state() == QProcess::NotRunning) return;
  program.kill();
  program.waitForFinished(10000);
}

TEST(TerminateRecoveryXvfb, AKillASecondAfterTheRequestLosesNoStroke) {
  velmio_test::FrameApp();
  if (!InXvfbChild("VELMIO_TERMINATE_RECOVERY_CHILD")) return;
  if (!velmio::testing_deps::Have("xdotool", velmio::testing_deps::HaveProgram("xdotool"))) return;
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "under twm" : "without a window manager");
    std::unique_ptr<XvfbTwm> twm;
    if (managed) {
      twm = std::make_unique<XvfbTwm>();
      ASSERT_TRUE(twm->Start());
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path(), file = root + "/paper.vlp", log = root + "/opened.txt";
    ASSERT_TRUE(SavePaper(file));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    QProcess first;
    StartProgram(first, root, {file});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&log] { return LogHas(log, "opened "); }, 30000)) << "the file was not opened";
    QPoint at(-1, -1);
    XvfbScreenshotWhen("terminate_before.png", [&at](const QImage& s) { return (at = FindPaper(s)).x() >= 0; });
    ASSERT_GE(at.x(), 0) << "the canvas never showed";
    // A stroke across the canvas, then the request as soon as it shows.
    const QPoint from = at + QPoint(40, 40), to = at + QPoint(260, 160);
    QStringList drag = {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2", "mousedown", "1"};
    for (int i = 1; i <= 10; ++i) {
      const QPoint p = from + (to - from) * i / 10;
      drag << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep" << "0.03";
    }
    drag << "mouseup" << "1";
    ASSERT_TRUE(Xdo(drag));
    const QImage painted = SettledStroke("terminate_painted.png", &at);
    ASSERT_GE(at.x(), 0);
    ASSERT_GT(StrokePixels(painted, at), 1000) << "the stroke did not paint";
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    QTest::qWait(1000);
    EXPECT_EQ(first.state(), QProcess::Running) << "the close asks whether to save";
    EndProgram(first);

    // The next start offers what the request wrote, and it opens with the stroke; the file itself
    // was never written.
    QProcess second;
    StartProgram(second, root, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QRect offer;
    EXPECT_TRUE(WaitUntil([&offer] { return !(offer = ProgramDialog()).isEmpty(); }, 30000)) << "no recovery offered";
    if (!offer.isEmpty()) {
      // The pointer over it first: under twm the keyboard follows the pointer. Its default is Yes.
      const QPoint c = offer.center();
      EXPECT_TRUE(Xdo({"mousemove", QString::number(c.x()), QString::number(c.y()), "sleep", "0.3", "key", "Return"}));
      EXPECT_TRUE(WaitUntil([&log, &root] { return LogHas(log, "opened " + root + "/state/"); }, 20000))
          << "the recovery did not open";
      QPoint p;
      const QImage recovered = SettledStroke("terminate_recovered.png", &p);
      ASSERT_GE(p.x(), 0) << "the recovered canvas never showed";
      EXPECT_NEAR(StrokePixels(recovered, p), StrokePixels(painted, at), StrokePixels(painted, at) / 50);
    }
    EndProgram(second);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes);
  }
}

#endif

}  // namespace
}  // namespace app_test
