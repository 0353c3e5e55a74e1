// The two dialogs that ask for a width in pixels for the selection commands, with the width in
// millimetres at the document's resolution and a round-corner box: the outline of the selection
// (where the stroke lies, its width) and its extent (expand, contract, blur, the image area).
// The commands set the caption, refresh the millimetres, run the dialog and read it back; the
// values stay for the next opening, so the five extent commands share the amount and rounding.
#pragma once

#include "app/dialogs/prompt_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace shim {
class TUpDown;
}

class TSelectWidthDialog : public TPromptDialog {
 public:
  void FormActivate(shim::TObject* Sender) override;
  // Writes the millimetres of the width; without a document the label keeps its text.
  void UpdateCaption();

  QLineEdit* Edit = nullptr;
  shim::TUpDown* UpDownPixel = nullptr;  // 1..100: what the commands read
  QLabel* Label1 = nullptr;
  QLabel* LabelMm = nullptr;
  QCheckBox* CheckBoxRound = nullptr;

 protected:
  TSelectWidthDialog(QWidget* owner, int width, const char* roundText, bool round);
  // The row of the width, its unit and its millimetres.
  void AddWidthRow(int row);
  virtual void EditKeyUp() { UpdateCaption(); }
};

class TFormSelectBorder : public TSelectWidthDialog {
 public:
  explicit TFormSelectBorder(QWidget* owner);
  QComboBox* ComboBox = nullptr;  // 0 inside, 1 outside, 2 on the boundary line
};
extern TFormSelectBorder* FormSelectBorder;

class TFormSelectExtend : public TSelectWidthDialog {
 public:
  explicit TFormSelectExtend(QWidget* owner);

 protected:
  // A typed amount above 100 becomes "100".
  void EditKeyUp() override;
};
extern TFormSelectExtend* FormSelectExtend;
