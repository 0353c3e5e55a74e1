// The program's frame with all its windows, made once per benchmark program under the offscreen
// platform, in settings folders of its own; never destroyed. Every benchmark of the program that
// needs the frame asks here, so that the application and the windows exist only once.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdint>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/frame/startup_hooks.h"
#include "tests/support/resident_memory.h"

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

// The program's resident memory in MiB (0 when unknown), printed beside the runs that must give
// back what they take. The heap first returns its free pages: what stays is held, not cached.
inline int64_t ResidentMiB() {
  malloc_trim(0);
  return int64_t(kelm::testing_resident::ResidentBytes() >> 20);
}

}  // namespace velmio::bench
