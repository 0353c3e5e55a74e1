// The program's entry: one running instance per user. A later start hands its file to the
// first and ends without showing anything; the first creates every window in order and runs.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "app/dev/dev_forms.h"
#include "app/frame/font_list.h"
#include "app/frame/form_registry.h"
#include "app/frame/lock_info.h"
#include "app/frame/main_form.h"
#include "app/frame/startup_hooks.h"
#include "dizov/command/filter_frame.h"
#include "platform/dialogs.h"
#include "platform/hand_off_queue.h"
#include "platform/key_table.h"
#include "platform/single_instance.h"
#include "platform/sys_hooks_qt.h"

// Ending the session (a log-out, a SIGTERM) writes the changed documents' recovery, then closes
// the frame normally, so settings are written and unsaved documents are asked about.
#include "app/frame/close_on_terminate.h"

namespace {

// The first argument as an absolute path: the frame changes the current folder at start, and
// the running instance has a folder of its own.
QString FirstArgument() {
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2 || args[1].isEmpty()) return QString();
  return QDir::cleanPath(QFileInfo(args[1]).absoluteFilePath());
}

}  // namespace

int main(int argc, char** argv) {
  InstallTerminateHandler();
  auto instance = std::make_unique<shim::SingleInstance>();
  if (!instance->TryFirst()) {
    QCoreApplication core(argc, argv);
    // Once the running program has taken the file, this start waits as long as its open does:
    // a question the open waits for may stay open for any time. Only the receipt has a limit.
    const auto waiting = [] {
      std::fprintf(stderr, "velmio+: the running program took the file and opens it when it can: waiting\n");
    };
    switch (shim::SingleInstance::Hand(FirstArgument(), shim::SingleInstance::TakenLimitMs(), -1, waiting)) {
      case shim::SingleInstance::Handed::kOpened:
        return 0;
      case shim::SingleInstance::Handed::kEnding:
        std::fprintf(stderr, "velmio+: the running program is ending and did not open the file\n");
        return 1;
      case shim::SingleInstance::Handed::kLost:
      case shim::SingleInstance::Handed::kGaveUp:
        std::fprintf(stderr, "velmio+: the running program ended before it opened the file\n");
        return 1;
      case shim::SingleInstance::Handed::kNotTaken:
        break;
    }
    // The file was not taken: say so, instead of ending as if it had been.
    std::fprintf(stderr, "velmio+: the running program did not answer\n");
    return 1;
  }

  // Every mouse move of a stroke is a sample: Qt must not merge them.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velmio+"));
  const QString file = FirstArgument();

  InstallQtHooks();

  InstallDeveloperForms();
  CreateForms();
  MainForm->CommandLineFile = file.toStdWString();
  MainForm->Instance = instance.get();
  // A file handed over while the program asks something opens once the question is answered;
  // the question comes forward meanwhile. A fill's progress holds the input the same way.
  auto* handOffs = new shim::HandOffQueue(
      [](uint32_t tag, const QByteArray& payload) {
        if (MainForm != nullptr) MainForm->WMCOPYDATA(tag, payload);
      },
      [] { return kelm::filter_frame::InputHeldHere(); }, instance.get());
  instance->Listen([handOffs](uint32_t tag, const QByteArray& payload, const shim::SingleInstance::Reply& reply) {
    if (MainForm == nullptr) return reply();
    // Only coming forward, or another tag: nothing to open, answered at once.
    if (payload.isEmpty() || tag != shim::SingleInstance::kTag) {
      MainForm->WMCOPYDATA(tag, payload);
      return reply();
    }
    // The question comes forward; an operation's progress window keeps the keyboard, its Esc.
    if (!handOffs->Ending() && !kelm::filter_frame::InputHeldHere() && (handOffs->Asking() || handOffs->Waiting() > 0))
      MainForm->BringForward();
    handOffs->Take(tag, payload, reply);
  });
  // A termination request: the files still waiting are not opened into the ending program, and
  // their starts are told so (see HandOffQueue); a close the user refuses takes files again.
  CloseOnTerminate(
      MainForm,
      [handOffs] {
        handOffs->End();
        if (MainForm != nullptr) MainForm->AutoSaveBeforeEnd();
      },
      [handOffs](bool closed) {
        if (!closed) handOffs->Resume();
      });
  MainForm->show();
  const int code = app.exec();
  // Files that came while the last close asked its questions are not opened any more.
  handOffs->End();
  // A lock taken after the frame's close released them goes too: a document still opening when
  // a quit, handled inside its open, closed the frame (a timing run's quit at its first paint).
  if (MainForm != nullptr && !MainForm->SettingFolder.empty()) CLockInfo::LockReleaseAll(MainForm->SettingFolder);
  DestroyForms();
  (void)code;
  return 0;
}
