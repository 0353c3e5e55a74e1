/*
 * The scripted flag is read once, before the modal call, so the show and hide handlers called by
 * hand stay paired.
 */
#include "app/dialogs/dialog_run.h"

#include "platform/dialogs.h"

int RunSizeDialog(shim::FormBase<QWidget>* form) {
  const bool scripted = shim::Dialogs::Scripted();
  if (scripted) {
    form->FormShow(form);
    form->FormActivate(form);
  }
  const int result = form->ShowModal();
  if (scripted) form->FormHide(form);
  return result;
}
