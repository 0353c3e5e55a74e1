// The level a layer's drawn pixels are evened to (the layers window's uniformise command): typed
// or set on a track bar, with the level in percent; the proposal comes from the foreground colour.
#pragma once

#include "app/dialogs/prompt_dialog.h"

class QLabel;
class QLineEdit;
class QSlider;

class TFormHomo : public TPromptDialog {
 public:
  explicit TFormHomo(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  // Proposes 255 minus the mean of the foreground colour's red, green and blue.
  void Init();
  // The typed level held to 0..255; 255 when the text is not a whole number.
  int Value() const;
  static int Value(const QString& text);
  // The level in percent, rounded down.
  int Per() const;
  void UpdateCaption();

  QLabel* LabelOpacity = nullptr;
  QLineEdit* EditValue = nullptr;
  QSlider* TrackBar = nullptr;  // 1..255
  QLabel* LabelValue = nullptr;
};
extern TFormHomo* FormHomo;
