// A run of the real program that is asked to close as a desktop log-out asks: started, left until
// its frame has made the settings folder's subfolders (the start is far enough then to be asked),
// sent a termination signal, and waited for.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <csignal>
#include <filesystem>

namespace app_test {

// The end of the run as QProcess saw it; false when it did not start, or did not close within a
// minute (then it is killed and a failure added).
inline bool RunThenAskToClose(const QString& program, const QProcessEnvironment& env,
                              const std::filesystem::path& settings, QProcess::ProcessChannelMode channels,
                              QProcess::ExitStatus* status, int* code) {
  const std::filesystem::path made = settings / "tmp";
  std::filesystem::remove_all(made);
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(channels);
  process.start(program, {});
  if (!process.waitForStarted(10000)) return false;
  QElapsedTimer timer;
  timer.start();
  while (!std::filesystem::exists(made) && timer.elapsed() < 60000) QThread::msleep(20);
  QThread::msleep(300);
  ::kill(pid_t(process.processId()), SIGTERM);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the program did not close";
    return false;
  }
  *status = process.exitStatus();
  *code = process.exitCode();
  return true;
}

}  // namespace app_test
