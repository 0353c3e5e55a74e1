/*
 * Builds a small rename window with an edit field for the name and a label for the extension;
 * SetName fills both, and Name reads back the field alone.
 */
#include "app/pattern_item_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/forms_stub.h"

TFormTextureName* FormTextureName = nullptr;

// The controls are children of the dialog, so Qt deletes them with it.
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
