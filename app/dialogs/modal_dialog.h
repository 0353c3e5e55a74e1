// What every modal dialog of the program shares: the OK and Cancel buttons (Enter and Esc press
// them, as the form base presses a dialog's buttons of those names) and the modal run of one
// opening.
//
// Every opening ends in the close handler, also one ended by OK or Cancel (which only hide the
// form). A scripted run (tests, through platform/dialogs.h) shows no window, yet the opening
// still runs the show and activation handlers before the script answers and the hide and close
// handlers after, as a shown form would.
#pragma once

#include <QWidget>

#include "platform/form_base.h"

class QBoxLayout;
class QPushButton;

class TModalDialog : public shim::FormBase<QWidget> {
 public:
  explicit TModalDialog(QWidget* owner);

  // Shows the dialog modally; the modal result.
  int Run();
  // Between the show and the hide of an opening (also a scripted one).
  bool Opened() const { return opened_; }

  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 protected:
  // The buttons' row, at the end of the layout.
  void AddButtons(QBoxLayout* layout);
  // The focus on OK when it can take it.
  void FocusOk();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool opened_ = false;
  bool closed_ = false;  // the window's own close ran the close handler
};
