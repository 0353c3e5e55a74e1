// The progress window of long operations and the process-wide progress callback that drives it.
// The frame's before- and after-progress hooks prepare, show and hide the window; the callback
// moves its bar, writes the status line and tells the operation whether the user cancelled.
#pragma once

#include <QPointer>

#include <cstdint>
#include <string>

#include "kelm/base/progress.h"
#include "kelm/base/progress_cancel.h"
#include "platform/form_base.h"

class QProgressBar;
class QPushButton;
class QStatusBar;

class TFormProgress : public shim::FormBase<QWidget> {
 public:
  explicit TFormProgress(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  // The start of an operation: its start time, and no cancel yet.
  void Initialize();
  // One report (see VliProgress).
  bool Report(const kelm::CCallbackInfo& info);
  // Shows the window and makes it the active one, so that Esc reaches its Cancel button wherever
  // the pointer rests; Withdraw hides it and gives the activation back to the window that had it.
  void Present();
  void Withdraw();
  // The bar position (before clamping into the bar; -1 for an unknown kind, where the bar keeps
  // its own) and the status line of a report after the elapsed whole seconds.
  static int BarPosition(const kelm::CCallbackInfo& info);
  static std::wstring StatusText(const kelm::CCallbackInfo& info, uint64_t seconds);

  QProgressBar* ProgressBar = nullptr;
  QStatusBar* StatusBar = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  uint64_t StartTick = 0;
  // Set by the Cancel button on the interface thread, read by reports from any thread.
  kelm::CProgressCancel Cancelled;

 private:
  QPointer<QWidget> returnTo_;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
extern TFormProgress* FormProgress;

// The progress callback: false only once the user cancelled the current operation. Reports
// from another thread than the interface's (the stroke worker replays undo and redo) touch no
// widget and only read the cancel.
bool VliProgress(kelm::CCallbackInfo info);
