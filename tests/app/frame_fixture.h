// The application of the frame's tests and a fixture that gives each test its own settings,
// state and runtime folders, answers dialogs only from scripts (an unanswered one fails the test)
// and creates every window in order.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/font_list.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/frame/startup_hooks.h"
#include "dizov/file/vli_pack.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "platform/dialogs.h"
#include "platform/key_table.h"
#include "platform/sys_hooks_qt.h"
#include "tests/support/qt_app_end.h"

namespace velmio_test {

inline QApplication& FrameApp() {
  static QApplication* app = nullptr;
  if (app == nullptr) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELMIO_FONTS_CONF
    qputenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF);
#endif
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    velmio_test::DeleteAppAfterTests(&app);
    InstallQtHooks();
  }
  return *app;
}

// Points the XDG folders of this process at a temporary folder for its lifetime.
class XdgFolders {
 public:
  XdgFolders() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      saved_.emplace_back(name, qgetenv(name));
    }
    const QString root = dir_.path();
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.toUtf8());
    qputenv("TMPDIR", root.toUtf8());
  }
  ~XdgFolders() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }
  XdgFolders(const XdgFolders&) = delete;
  XdgFolders& operator=(const XdgFolders&) = delete;

  QString Root() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameApp();
    xdg_ = std::make_unique<XdgFolders>();
    shim::Dialogs::SetScripted(true);
    shim::Dialogs::ClearScripts();
    shim::Dialogs::ClearLog();
    shim::Dialogs::SetUnscripted([](const shim::DialogRequest& r) {
      ADD_FAILURE() << "unanswered dialog \"" << r.title.toStdString() << "\": " << r.text.toStdString();
    });
    StubCalls().clear();
    // The current tool belongs to the process, not to the frame: a test that picked another one
    // would leave it to the next.
    const kelm::CDizovTool brush;
    kelm::AM()->tool->Copy(&brush);
    // So does the table of held keys: a test that pressed a key and never let it go (a capture
    // window is fed presses alone) would leave Ctrl held for the next, whose clicks then miss.
    velmio::KeyStateFilter::ClearAll();
    if (createForms_) CreateForms();
  }
  void TearDown() override {
    DestroyForms();
    // The frame pointed the packs' temporary files into this test's folder, which goes now.
    kelm::CDizovFileVLP::SetTempFolder(L"");
    shim::Dialogs::SetUnscripted(nullptr);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    xdg_.reset();
  }

 public:
  // The settings' "LangIndex" the frame reads at its creation: 0 automatic (the system's
  // language), 1 Japanese, 2 English, 3 Chinese. The frame leaves the process's language as it
  // is for Japanese.
  void WriteLangIndex(int index) {
    const std::filesystem::path settings = std::filesystem::path(xdg_->Root().toStdString()) / "config" / "velmio++";
    std::filesystem::create_directories(settings);
    kelm::CConfigFile file;
    kelm::ConfigSetNum(file, "MainWindow", "LangIndex", index);
    ASSERT_TRUE(file.Save((settings / "config.xml").wstring()));
  }

 protected:
  bool createForms_ = true;
  std::unique_ptr<XdgFolders> xdg_;
};

// A frame made in Japanese, the design language the translations start from; the process's
// language is given back afterwards.
class JapaneseFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    savedLocale_ = kelm::SLocale();
    kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
    FrameTest::SetUp();
  }
  void TearDown() override {
    FrameTest::TearDown();
    kelm::SetSLocale(savedLocale_);
  }

 private:
  int savedLocale_ = 0;
};

}  // namespace velmio_test
