// The small prompts that ask one thing for the window that opens them: which clipboard to paste
// from, the custom layer slot and name, a pattern's destination folder, a name, and the scale of
// vector objects.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs/prompt_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Paste or open from the program's own clipboard or from the system's.
class TFormClipSelect : public TPromptDialog {
 public:
  explicit TFormClipSelect(QWidget* owner);
  // 0 the program's own clipboard, 1 the system's, -1 when neither is checked.
  int Type() const;
  QRadioButton* RadioButtonOwn = nullptr;
  QRadioButton* RadioButtonSys = nullptr;
};
extern TFormClipSelect* FormClipSelect;

// The slot and name a layer's settings are stored under. OK needs a name.
class TFormCustomLayer : public TPromptDialog {
 public:
  explicit TFormCustomLayer(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  void UpdateOk();
  QLabel* LabelUpdate = nullptr;
  QComboBox* ComboBox = nullptr;
  QLabel* LabelName = nullptr;
  QLineEdit* EditName = nullptr;
  QLabel* StatusBar = nullptr;  // the layer's kind, opacity and blend, written by the caller
};
extern TFormCustomLayer* FormCustomLayer;

// A pattern's destination folder; OK only for another folder than the pattern's own.
class TFormMoveItem : public TPromptDialog {
 public:
  explicit TFormMoveItem(QWidget* owner);
  // The folders with entry 0 selected, and the index of the folder the item is in.
  void SetItems(const std::vector<std::wstring>& names, int source);
  int Destination() const;
  void UpdateControl();
  QLabel* LabelDest = nullptr;
  QComboBox* ComboBox = nullptr;
  int SourceIndex = 0;
};
extern TFormMoveItem* FormMoveItem;

// One line of text; an empty name is the caller's to judge.
class TFormName : public TPromptDialog {
 public:
  explicit TFormName(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  QLineEdit* EditName = nullptr;
};
extern TFormName* FormName;

// A horizontal and a vertical scale in percent; with the aspect box ticked each key release in
// one edit copies its text into the other.
class TFormZoom : public TPromptDialog {
 public:
  explicit TFormZoom(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  QLabel* LabelX = nullptr;
  QLineEdit* EditX = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* LabelY = nullptr;
  QLineEdit* EditY = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
};
extern TFormZoom* FormZoom;

// The object window's stretch: both scales reset to 100, the caption for the case (positions
// fixed or not); true with the two percentages after OK when both read as numbers.
bool AskObjectStretch(bool fixedPosition, double* percentX, double* percentY);
