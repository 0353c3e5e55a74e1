/*
 * Supplies layout pieces for size dialogs: the width and height rows and the OK and Cancel row.
 * The caller owns the arrangement and places both pieces in its own layouts.
 */
#include "app/dialogs/size_dialog_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/document/canvas_dialogs.h"
#include "app/dialogs/dialog_controls.h"

// The edits and unit boxes must already exist in sizes; only the two labels are created here. Rows
// 0 and 1 and columns 0 to 2 of the grid are taken.
void AddSizeRows(QGridLayout* grid, QWidget* parent, TSizeControls& sizes) {
  sizes.EditWidth->setObjectName(QStringLiteral("EditWidth"));
  sizes.EditHeight->setObjectName(QStringLiteral("EditHeight"));
  sizes.ComboBoxWidthUnit->setObjectName(QStringLiteral("ComboBoxX"));
  sizes.ComboBoxHeightUnit->setObjectName(QStringLiteral("ComboBoxY"));
  // Keeps input methods from composing text here, so typed digits go straight into the boxes.
  for (QLineEdit* e : {sizes.EditWidth, sizes.EditHeight}) e->setAttribute(Qt::WA_InputMethodEnabled, false);
  grid->addWidget(MakeLabel(parent, "LabelWidth", "幅"), 0, 0);
  grid->addWidget(sizes.EditWidth, 0, 1);
  grid->addWidget(sizes.ComboBoxWidthUnit, 0, 2);
  grid->addWidget(MakeLabel(parent, "LabelHeight", "高さ"), 1, 0);
  grid->addWidget(sizes.EditHeight, 1, 1);
  grid->addWidget(sizes.ComboBoxHeightUnit, 1, 2);
}

// The row has no parent yet, so the caller must add it to a layout; the buttons already belong to
// the form.
QHBoxLayout* MakeOkCancelRow(shim::FormBase<QWidget>* form, QPushButton** ok, QPushButton** cancel) {
  *ok = new QPushButton(QStringLiteral("OK"), form);
  (*ok)->setObjectName(QStringLiteral("BitBtnOk"));
  (*ok)->setDefault(true);
  *cancel = new QPushButton(QString::fromUtf8("キャンセル"), form);
  (*cancel)->setObjectName(QStringLiteral("BitBtnCancel"));
  // The click only sets ModalResult. Passing the form as context ends the connection when the form
  // is destroyed.
  QObject::connect(*ok, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrOk; });
  QObject::connect(*cancel, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrCancel; });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(*ok);
  row->addWidget(*cancel);
  return row;
}
