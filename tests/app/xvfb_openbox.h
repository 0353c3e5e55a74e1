// openbox on the test's own X server, for the window tests that must hold under a window manager
// that frames and decorates windows as desktop ones do: it reparents each window into a frame,
// sets _NET_FRAME_EXTENTS and _NET_WM_STATE, keeps transients above their owners and honours the
// standard hints (_MOTIF_WM_HINTS, _NET_WM_ALLOWED_ACTIONS), with click-to-focus.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "tests/app/mdi_child_fixture.h"
#include "tests/app/x_windows.h"
#include "tests/support/requires.h"

namespace app_test {

inline bool HaveOpenbox() {
  namespace deps = velmio::testing_deps;
  return deps::Have("openbox", deps::HaveProgram("openbox")) && deps::Have("x11-utils", deps::HaveProgram("xprop"));
}

class XvfbOpenbox {
 public:
  XvfbOpenbox() = default;
  XvfbOpenbox(const XvfbOpenbox&) = delete;
  XvfbOpenbox& operator=(const XvfbOpenbox&) = delete;
  ~XvfbOpenbox() {
    openbox_.kill();
    openbox_.waitForFinished(5000);
  }

  // Started before the windows it is to manage; ready once it has announced itself on the root
  // window. Its own settings folder, so that no user's openbox settings or autostart take part.
  // The server must answer first: openbox ends at once on a display it cannot open, so one that
  // ends before announcing itself is started again while the time lasts.
  bool Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
    env.insert("XDG_CONFIG_DIRS", dir_.path() + "/none");
    // The stock settings of the package: click to focus, new windows focused, smart placement.
    const QString rc = dir_.path() + "/rc.xml";
    if (!QFile::exists(rc) && !QFile::copy("/etc/xdg/openbox/rc.xml", rc)) return false;
    if (!WaitUntil([] { return XToolOutput("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("_NET_"); },
                   20000)) {
      ADD_FAILURE() << "the X server " << qEnvironmentVariable("DISPLAY").toStdString() << " does not answer";
      return false;
    }
    openbox_.setProcessEnvironment(env);
    openbox_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    openbox_.setStandardErrorFile(QProcess::nullDevice());
    return WaitUntil([this, &rc] {
      if (openbox_.state() == QProcess::NotRunning) {
        openbox_.start("openbox", {"--sm-disable", "--config-file", rc});
        if (!openbox_.waitForStarted(10000)) return false;
      }
      return openbox_.state() == QProcess::Running && Announced();
    }, 30000);
  }

  bool Running() const { return openbox_.state() == QProcess::Running; }

 private:
  static bool Announced() {
    return XToolOutput("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id #");
  }

  QTemporaryDir dir_;
  QProcess openbox_;
};

}  // namespace app_test
