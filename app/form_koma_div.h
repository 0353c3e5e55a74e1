// "コマ分割": the rows, columns and gaps of a comic frame division. A stand-in until the dialog
// is laid out: it holds the controls the division reads, at their defaults, and answers through
// the dialog seam like any form.
#pragma once

#include <QWidget>

#include "platform/form_base.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

class TFormKomaDiv : public shim::FormBase<QWidget> {
 public:
  explicit TFormKomaDiv(QWidget* owner);
  QSpinBox* UpDownRow = nullptr;     // at least 1; 2 at start
  QSpinBox* UpDownColumn = nullptr;  // at least 1; 1 at start
  QLineEdit* EditFrameMarginX = nullptr;  // left and right gap, "3"
  QLineEdit* EditFrameMarginY = nullptr;  // top and bottom gap, "3"
  QComboBox* ComboBoxFrameMarginUnit = nullptr;  // 0 mm, 1 pixel
};
extern TFormKomaDiv* FormKomaDiv;
