// What every filter dialog adds to the modal dialog: the updating flag that mutes change
// handlers while the dialog's own code moves its controls and the timer of the settled previews.
#pragma once

#include <QWidget>

#include <cstdint>

#include "app/dialogs/modal_dialog.h"

class QTimer;
class TMDIChild;

namespace kelm {
class CorvanCanvas;
}

class TFilterDialog : public TModalDialog {
 public:
  // The timer ticks every 100 ms from creation when the dialog has a settled preview.
  TFilterDialog(QWidget* owner, bool settledTimer);

  // Applies the filter to the active document with the dialog's values.
  virtual void Filter() = 0;
  // Recomputes the preview from the controls.
  virtual void UpdateChild() = 0;
  virtual void TimerUpdateTimer() {}

  // Previews that reached a document since creation: what the timing rules decide.
  int PreviewCount = 0;

  QTimer* TimerUpdate = nullptr;

  // The timer rule of a settled preview: at least the quiet time plus 1 ms since the last change.
  static bool QuietFor(uint64_t lastChange, int quietMs);
  // The active document window, or null when there is none (or it has no document).
  static TMDIChild* ActiveWindow();
  static kelm::CorvanCanvas* ActiveCanvas();

 protected:
  bool updating_ = false;
};

// Sets the updating flag for a scope.
class TUpdating {
 public:
  explicit TUpdating(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TUpdating() { flag_ = old_; }
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  bool& flag_;
  bool old_;
};
