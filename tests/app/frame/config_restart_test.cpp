// Settings survive a restart of the real program: a first run, given a settings file, is asked
// to close by a termination signal as a desktop log-out would, and writes config.xml and
// label.xml; a second run reads them back and writes the same values again. Both run under a
// German locale, which must not reach the numbers in the files.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/config_qt_app.h"
#include "tests/app/config_support.h"
#include "tests/app/program_close.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The program beside this test executable, if it is built.
fs::path ProgramPath() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path() / "velmio";
}

std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class RestartTest : public testing::Test {
 protected:
  void SetUp() override {
    program_ = ProgramPath();
    if (program_.empty() || !fs::exists(program_)) GTEST_SKIP() << "the program is not built";
    if (!velmio::testing_deps::HaveGermanLocale()) return;
    velmio_config_test::EnsureApplication();
    for (const char* d : {"config", "state", "runtime"}) fs::create_directories(dir_.Path(d));
    fs::permissions(dir_.Path("runtime"), fs::perms::owner_all);
    settings_ = dir_.Path("config") / "velmio++";
    fs::create_directories(settings_);
  }

  // One run: starts the program, waits until its frame has built the settings folders, asks it
  // to close and waits for the end. True when it ended normally.
  bool RunOnce() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.Utf8("config")));
    env.insert("XDG_STATE_HOME", QString::fromStdString(dir_.Utf8("state")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.Utf8("runtime")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.insert("LANG", "de_DE.UTF-8");
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = 0;
    if (!app_test::RunThenAskToClose(QString::fromStdString(program_.string()), env, settings_,
                                     QProcess::ForwardedChannels, &status, &code)) {
      return false;
    }
    EXPECT_EQ(status, QProcess::NormalExit) << "ended by the signal itself";
    return status == QProcess::NormalExit;
  }

  velmio_test::TempFolder dir_{"restart"};
  fs::path program_;
  fs::path settings_;
};

TEST_F(RestartTest, SecondRunReadsWhatTheFirstWrote) {
  std::ofstream(settings_ / "config.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n"
         "<Stranger><Key type=\"str\" value=\"keep\" /></Stranger>\n"
         "<MainWindow>\n"
         "<GridCmX type=\"real\" value=\"1.5\" />\n"
         "<Unknown type=\"num\" value=\"7\" />\n"
         "<JpegQuality type=\"num\" value=\"91\" />\n"
         "<LayerName2 type=\"str\" value=\"Ink\" />\n"
         "<SelectColorValue type=\"num\" value=\"-65536\" />\n"
         "</MainWindow>\n"
         // On screen: the toolbar's default place lies left of the (unplaced) colour window, at
         // negative x, where the offscreen platform shifts a moved window by its frame.
         "<ToolWindow><Left type=\"num\" value=\"8\" /></ToolWindow>\n"
         // The brush window's default place is above the object window, at negative y.
         "<BrushWindow><Left type=\"num\" value=\"8\" /><Top type=\"num\" value=\"300\" /></BrushWindow>\n"
         "</Config>\n";
  std::ofstream(settings_ / "label.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config><Palette>"
         "<B type=\"str\" value=\"Skin\" /></Palette></Config>\n";

  ASSERT_TRUE(RunOnce());
  const std::string config1 = ReadText(settings_ / "config.xml");
  const std::string label1 = ReadText(settings_ / "label.xml");
  for (const char* text :
       {"<GridCmX type=\"real\" value=\"1.5\" />", "<Unknown type=\"num\" value=\"7\" />",
        "<JpegQuality type=\"num\" value=\"91\" />", "<LayerName2 type=\"str\" value=\"Ink\" />",
        "<SelectColorValue type=\"num\" value=\"-65536\" />",
        "<Key type=\"str\" value=\"keep\" />", "<WindowState type=\"num\""}) {
    EXPECT_NE(config1.find(text), std::string::npos) << text << "\n" << config1;
  }
  kelm::CConfigFile written;
  written.Open(dir_.Wide("config/velmio++/config.xml"));
  EXPECT_GE(velmio_config_test::Section(written, "MainWindow").size(), 106u);
  EXPECT_NE(label1.find("<B type=\"str\" value=\"Skin\" />"), std::string::npos) << label1;
  EXPECT_NE(label1.find("<J type=\"str\" value=\"J\" />"), std::string::npos) << label1;

  // What the second run read is what it writes: the files come back unchanged.
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(ReadText(settings_ / "config.xml"), config1);
  EXPECT_EQ(ReadText(settings_ / "label.xml"), label1);
}

}  // namespace
