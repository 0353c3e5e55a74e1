#include "app/dialogs/filter_dialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "app/main_form.h"
#include "app/mdi_child.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"

TFilterDialog::TFilterDialog(QWidget* owner, bool settledTimer)
    : FormBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  if (settledTimer) {
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(100);
    QObject::connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });
    TimerUpdate->start();
  }
}

int TFilterDialog::Run() {
  const bool scripted = shim::Dialogs::Scripted();
  if (scripted) {
    opened_ = true;
    FormShow(this);
    FormActivate(this);
  }
  const int result = ShowModal();
  if (scripted) {
    opened_ = false;
    FormHide(this);
    shim::TCloseAction action = shim::caHide;
    FormClose(this, action);
  }
  return result;
}

bool TFilterDialog::QuietFor(uint64_t lastChange, int quietMs) {
  const uint64_t now = kelm::NTick();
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

void TFilterDialog::AddButtons(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  layout->addLayout(row);
}

void TFilterDialog::FocusOk() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

void TFilterDialog::showEvent(QShowEvent* event) {
  opened_ = true;
  FormBase::showEvent(event);
}

void TFilterDialog::hideEvent(QHideEvent* event) {
  FormBase::hideEvent(event);
  opened_ = false;
}

void TFilterDialog::keyPressEvent(QKeyEvent* event) {
  // The keys reach the form when the focused control does not take them itself.
  const int key = event->key();
  QPushButton* button = key == Qt::Key_Return || key == Qt::Key_Enter ? BitBtnOk
                        : key == Qt::Key_Escape                       ? BitBtnCancel
                                                                      : nullptr;
  if (button != nullptr && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (button->isEnabled()) button->click();
    event->accept();
    return;
  }
  FormBase::keyPressEvent(event);
}
