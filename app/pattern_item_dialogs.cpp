#include "app/pattern_item_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/forms_stub.h"

TFormTextureName* FormTextureName = nullptr;
TFormMoveItem* FormMoveItem = nullptr;

TFormTextureName::TFormTextureName(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Edit Pattern Name"));
  EditName = new QLineEdit(this);
  LabelExt = new QLabel(this);
  LabelExt->move(160, 0);
}

void TFormTextureName::SetName(const std::wstring& stem, const std::wstring& ext) {
  RecordStubCall("TFormTextureName::SetName");
  EditName->setText(QString::fromStdWString(stem));
  LabelExt->setText(QString::fromStdWString(ext));
}

std::wstring TFormTextureName::Name() const { return EditName->text().toStdWString(); }

TFormMoveItem::TFormMoveItem(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Move Item"));
  ComboBoxItem = new QComboBox(this);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->move(0, 30);
  QObject::connect(ComboBoxItem, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateOk(); });
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
}

void TFormMoveItem::SetItems(const std::vector<std::wstring>& names, int source) {
  RecordStubCall("TFormMoveItem::SetItems");
  SourceIndex = source;
  ComboBoxItem->clear();
  for (const std::wstring& n : names) ComboBoxItem->addItem(QString::fromStdWString(n));
  ComboBoxItem->setCurrentIndex(names.empty() ? -1 : 0);
  UpdateOk();
}

int TFormMoveItem::Destination() const { return ComboBoxItem->currentIndex(); }

void TFormMoveItem::UpdateOk() { BitBtnOk->setEnabled(Destination() >= 0 && Destination() != SourceIndex); }
