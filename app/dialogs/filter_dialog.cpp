/*
 * Supplies the timer, the quiet-time test and the lookup of the active document that the filter
 * dialogs share.
 */
#include "app/dialogs/filter_dialog.h"

#include <QTimer>

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "kelm/base/sys.h"

TFilterDialog::TFilterDialog(QWidget* owner, bool settledTimer) : TModalDialog(owner) {
  if (settledTimer) {
    // The timer keeps ticking while the dialog is closed, so handlers have to check that it is
    // open.
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(100);
    QObject::connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });
    TimerUpdate->start();
  }
}

bool TFilterDialog::QuietFor(uint64_t lastChange, int quietMs) {
  const uint64_t now = kelm::NTick();
  // The first test keeps the unsigned difference from wrapping. With 500 ms of quiet asked, 500
  // elapsed is still false and 501 is true.
  return now >= lastChange && now - lastChange > uint64_t(quietMs);
}

TMDIChild* TFilterDialog::ActiveWindow() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w : nullptr;
}

kelm::CorvanCanvas* TFilterDialog::ActiveCanvas() {
  TMDIChild* w = ActiveWindow();
  return w != nullptr ? w->ac : nullptr;
}
