// A start-up timing run of the real program (VELMIO_FIRST_PAINT_REPORT set, as the start-up
// benchmark runs it) quits at its first paint and leaves the settings folder as it found it:
// byte for byte after an ordinary run, and from nothing as an ordinary first start then finds it,
// so that the next ordinary start shows what it would have shown. Its quit closes the tool
// windows before the frame: their settings saved then kept them hidden at the next start. One
// that opens a document with locking on leaves no lock behind.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "kelm/base/config_file.h"
#include "kelm/base/charcode.h"
#include "tests/app/program_close.h"
#include "tests/support/temp_folder.h"

#ifdef VELMIO_APP_EXE

namespace {

namespace fs = std::filesystem;

// Every entry under a folder by its relative path: a file with its bytes, a folder as "/".
std::map<std::string, std::string> TimingRunSnapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_directory()) {
      entries[name] = "/";
    } else {
      std::ifstream f(it->path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(f), {});
    }
  }
  return entries;
}

// The names that differ between two snapshots, for the failure message.
std::string TimingRunDifference(const std::map<std::string, std::string>& a,
                                const std::map<std::string, std::string>& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end()) names += " -" + name;
    else if (other->second != bytes) names += " ~" + name;
  }
  for (const auto& [name, bytes] : b) {
    if (a.find(name) == a.end()) names += " +" + name;
  }
  return names;
}

class TimingRunSettings : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"state", "runtime"}) fs::create_directories(dir_.Path(d));
    fs::permissions(dir_.Path("runtime"), fs::perms::owner_all);
  }

  // The program's settings folder under a config home of the test's folder.
  fs::path Settings(const std::string& home) const { return dir_.Path(home) / "velmio++"; }

  QProcessEnvironment Environment(const std::string& home, bool timing) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.Utf8(home)));
    env.insert("XDG_STATE_HOME", QString::fromStdString(dir_.Utf8("state")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.Utf8("runtime")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("VELMIO_FIRST_PAINT_REPORT");
    if (timing) env.insert("VELMIO_FIRST_PAINT_REPORT", "1");
    return env;
  }

  // An ordinary run, asked to close as a desktop log-out asks once its frame has built the
  // settings folders: the close writes the settings. True when it ended normally.
  bool OrdinaryRun(const std::string& home) {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = 0;
    return app_test::RunThenAskToClose(QStringLiteral(VELMIO_APP_EXE), Environment(home, false), Settings(home),
                                       QProcess::ForwardedErrorChannel, &status, &code) &&
           status == QProcess::NormalExit && code == 0;
  }

  // A timing run, of a document when one is given: true when it reported its first paint and
  // ended by itself, with 0.
  bool TimingRun(const std::string& home, const QStringList& arguments = {}) {
    QProcess process;
    process.setProcessEnvironment(Environment(home, true));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(VELMIO_APP_EXE), arguments);
    if (!process.waitForStarted(10000)) return false;
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the timing run did not quit at its first paint";
      return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith("first-paint ")) << out.toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }

  velmio_test::TempFolder dir_{"timing_run"};
};

TEST_F(TimingRunSettings, RunsAfterAnOrdinaryRunLeaveEveryFileAsItWas) {
  ASSERT_TRUE(OrdinaryRun("config"));
  const auto before = TimingRunSnapshot(Settings("config"));
  ASSERT_EQ(before.count("config.xml"), 1u) << "the ordinary close wrote no settings";
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE("timing run " + std::to_string(run));
    ASSERT_TRUE(TimingRun("config"));
    const auto after = TimingRunSnapshot(Settings("config"));
    EXPECT_TRUE(after == before) << "changed:" << TimingRunDifference(before, after);
  }
}

// From nothing: what the start itself lays out (folders, the preset brushes) stays, nothing the
// close writes is there, and an ordinary run afterwards writes what an ordinary first run does.
TEST_F(TimingRunSettings, ARunFromNothingLeavesWhatAnOrdinaryFirstStartFinds) {
  ASSERT_TRUE(TimingRun("timed"));
  const auto timed = TimingRunSnapshot(Settings("timed"));
  for (const char* written : {"config.xml", "label.xml", "brush.xml", "shortcut.xml"}) {
    EXPECT_EQ(timed.count(written), 0u) << written;
  }
  ASSERT_TRUE(OrdinaryRun("timed"));
  ASSERT_TRUE(OrdinaryRun("fresh"));
  const auto afterTimed = TimingRunSnapshot(Settings("timed"));
  const auto fresh = TimingRunSnapshot(Settings("fresh"));
  ASSERT_EQ(fresh.count("config.xml"), 1u) << "the ordinary close wrote no settings";
  EXPECT_TRUE(afterTimed == fresh) << "differs:" << TimingRunDifference(fresh, afterTimed);
}

// With locking on, a timing run opens the document its command line names, which takes the
// document's lock, and quits: the lock file beside the document and the list of locks in the
// settings folder are gone, and the settings are as they were.
TEST_F(TimingRunSettings, ARunThatOpensADocumentLeavesNoLock) {
  ASSERT_TRUE(OrdinaryRun("locking"));
  const std::wstring config = kelm::utf8_to_unicode((Settings("locking") / "config.xml").string());
  {
    kelm::CConfigFile file;
    ASSERT_TRUE(file.Open(config));
    kelm::ConfigSetBool(file, "MainWindow", "FileLock", true);
    ASSERT_TRUE(file.Save(config));
  }
  const fs::path document = dir_.Path("page.png");
  QImage page(64, 48, QImage::Format_ARGB32);
  page.fill(0xFF3060C0u);
  ASSERT_TRUE(page.save(QString::fromStdString(document.string()), "PNG"));
  const auto before = TimingRunSnapshot(Settings("locking"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("timing run " + std::to_string(run));
    ASSERT_TRUE(TimingRun("locking", {QString::fromStdString(document.string())}));
    EXPECT_FALSE(fs::exists(document.string() + ".lock")) << "the document's lock file stayed";
    EXPECT_FALSE(fs::exists(Settings("locking") / "lock.xml")) << "the list of locks stayed";
    const auto after = TimingRunSnapshot(Settings("locking"));
    EXPECT_TRUE(after == before) << "changed:" << TimingRunDifference(before, after);
  }
}

}  // namespace

#endif  // VELMIO_APP_EXE
