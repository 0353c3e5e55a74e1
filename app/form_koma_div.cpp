/*
 * Builds the frame division controls at their starting values, 2 rows by 1 column with gaps of "3"
 * in mm, the unit added first; each count can run from 1 to 100.
 */
#include "app/form_koma_div.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

TFormKomaDiv* FormKomaDiv = nullptr;

TFormKomaDiv::TFormKomaDiv(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QString::fromUtf8("コマ分割"));
  UpDownRow = new QSpinBox(this);
  UpDownRow->setRange(1, 100);
  UpDownRow->setValue(2);
  UpDownColumn = new QSpinBox(this);
  UpDownColumn->setRange(1, 100);
  UpDownColumn->setValue(1);
  EditFrameMarginX = new QLineEdit(QStringLiteral("3"), this);
  EditFrameMarginY = new QLineEdit(QStringLiteral("3"), this);
  ComboBoxFrameMarginUnit = new QComboBox(this);
  ComboBoxFrameMarginUnit->addItems({QStringLiteral("mm"), QStringLiteral("pixel")});
}
