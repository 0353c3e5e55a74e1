/*
 * Runs one opening of a dialog and pairs its handlers. OK and Cancel only store a ModalResult; Run
 * waits in ShowModal, then calls FormClose itself unless closeEvent has already noted a close in
 * closed_. The show and hide events keep opened_ in step, and a scripted run sets it by hand.
 */
#include "app/dialogs/modal_dialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include "platform/dialogs.h"

TModalDialog::TModalDialog(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
}

int TModalDialog::Run() {
  const bool scripted = shim::Dialogs::Scripted();
  if (scripted) {
    opened_ = true;
    FormShow(this);
    FormActivate(this);
  }
  // Cleared at each run: a true left from an earlier opening would skip FormClose below.
  closed_ = false;
  const int result = ShowModal();
  if (scripted) {
    opened_ = false;
    FormHide(this);
  }
  if (!closed_) {
    shim::TCloseAction action = shim::caHide;
    FormClose(this, action);
  }
  return result;
}

void TModalDialog::AddButtons(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  layout->addLayout(row);
}

void TModalDialog::FocusOk() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

void TModalDialog::showEvent(QShowEvent* event) {
  opened_ = true;
  FormBase::showEvent(event);
}

void TModalDialog::hideEvent(QHideEvent* event) {
  // The base comes first, so Opened() still answers true while it handles the hide.
  FormBase::hideEvent(event);
  opened_ = false;
}

void TModalDialog::closeEvent(QCloseEvent* event) {
  closed_ = true;
  FormBase::closeEvent(event);
}
