// What every filter dialog shares: the OK and Cancel buttons (Enter and Esc press them), the
// updating flag that mutes change handlers while the dialog's own code moves its controls, the
// timer of the settled previews, and the modal run of one opening.
//
// A scripted run (tests, through platform/dialogs.h) shows no window, yet the opening still runs
// the show and activation handlers before the script answers and the hide and close handlers
// after, as a shown form would.
#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/form_base.h"

class QBoxLayout;
class QPushButton;
class QTimer;
class TMDIChild;

namespace kelm {
class CorvanCanvas;
}

class TFilterDialog : public shim::FormBase<QWidget> {
 public:
  // The timer ticks every 100 ms from creation when the dialog has a settled preview.
  TFilterDialog(QWidget* owner, bool settledTimer);

  // Shows the dialog modally; the modal result.
  int Run();
  // Applies the filter to the active document with the dialog's values.
  virtual void Filter() = 0;
  // Recomputes the preview from the controls.
  virtual void UpdateChild() = 0;
  virtual void TimerUpdateTimer() {}

  // Between the show and the hide of an opening (also a scripted one).
  bool Opened() const { return opened_; }
  // Previews that reached a document since creation: what the timing rules decide.
  int PreviewCount = 0;

  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QTimer* TimerUpdate = nullptr;

  // The timer rule of a settled preview: at least the quiet time plus 1 ms since the last change.
  static bool QuietFor(uint64_t lastChange, int quietMs);
  // The active document window, or null when there is none (or it has no document).
  static TMDIChild* ActiveWindow();
  static kelm::CorvanCanvas* ActiveCanvas();

 protected:
  // The buttons' row, at the end of the layout.
  void AddButtons(QBoxLayout* layout);
  // The focus on OK when it can take it.
  void FocusOk();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  bool updating_ = false;

 private:
  bool opened_ = false;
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
