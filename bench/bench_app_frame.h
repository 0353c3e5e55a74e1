// The program's frame with all its windows, made once per benchmark program under the offscreen
// platform, in settings folders of its own; never destroyed. Every benchmark of the program that
// needs the frame asks here, so that the application and the windows exist only once.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "app/forms_stub.h"
#include "app/main_form.h"
#include "app/startup_hooks.h"

namespace velmio::bench {

inline TMainForm* AppFrame() {
  static TMainForm* frame = [] {
    auto* dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", (dir->path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (dir->path() + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir->path().toUtf8());
    static int argc = 3;
    static char name[] = "bench_app", opt[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, opt, platform, nullptr};
    new QApplication(argc, argv);
    InstallQtHooks();
    CreateForms();
    MainForm->resize(800, 600);
    MainForm->show();
    QCoreApplication::processEvents();
    return MainForm;
  }();
  return frame;
}

}  // namespace velmio::bench
