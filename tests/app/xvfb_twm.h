// twm on the test's own X server, for the window tests that must also hold under a window
// manager. Its stock configuration names fonts a bare Xvfb does not have, and twm ends on them:
// this one names the server's own font and decorates transient windows as the stock one does.
// New windows go where they ask, or anywhere: never where a click that no one gives puts them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {

// What a window test on an X server of its own needs: xvfb-run and xauth for the server, xdotool
// for keys and clicks through XTest, and twm when it runs under a window manager. False, with the
// missing package reported, when one is not there.
inline bool HaveXTestServerTools(bool twm) {
  namespace deps = velmio::testing_deps;
  return deps::Have("xvfb", !QStandardPaths::findExecutable("xvfb-run").isEmpty()) &&
         deps::Have("xauth", deps::HaveProgram("xauth")) && deps::Have("xdotool", deps::HaveProgram("xdotool")) &&
         (!twm || deps::Have("twm", deps::HaveProgram("twm")));
}

class XvfbTwm {
 public:
  XvfbTwm() = default;
  XvfbTwm(const XvfbTwm&) = delete;
  XvfbTwm& operator=(const XvfbTwm&) = delete;
  ~XvfbTwm() {
    twm_.kill();
    twm_.waitForFinished(5000);
  }

  // Started before the windows it is to manage; ready once it has marked the root window.
  bool Start() {
    const QString rc = dir_.path() + "/twmrc";
    QFile f(rc);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("NoGrabServer\nDecorateTransients\nRandomPlacement\nUsePPosition \"on\"\n");
    for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
      f.write(QByteArray(font) + " \"fixed\"\n");
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    twm_.setProcessEnvironment(env);
    twm_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    twm_.setStandardErrorFile(QProcess::nullDevice());
    twm_.start("twm", {"-f", rc});
    if (!twm_.waitForStarted(10000)) return false;
    return WaitUntil([this] { return twm_.state() == QProcess::Running && RootMarked(); }, 20000);
  }

  bool Running() const { return twm_.state() == QProcess::Running; }

 private:
  static bool RootMarked() {
    QProcess p;
    p.start("xprop", {"-root", "_MIT_PRIORITY_COLORS"});
    if (!p.waitForFinished(10000)) return false;
    return !QString::fromUtf8(p.readAllStandardOutput()).contains("not found");
  }

  QTemporaryDir dir_;
  QProcess twm_;
};

}  // namespace app_test
