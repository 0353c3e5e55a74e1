// The selection's display settings: the colour and opacity that tint the area outside the
// selection, and the colour and opacity of the quick mask. Each opacity is a one-handle bar
// (0..255) drawn on the form, each colour a swatch that opens the colour chooser. The dialog
// edits its own copies; SelectSettingsExecute loads them from the settings and stores them back.
#pragma once

#include <QRect>

#include "app/dialogs/prompt_dialog.h"
#include "kelm/image/pixel_types.h"
#include "kelm/ui/track_bar.h"

class QLabel;

class TFormSelectMode : public TPromptDialog {
 public:
  explicit TFormSelectMode(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState shift, int x, int y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  // Bars, swatches and the opacity labels (each written only when its text changes).
  void UpdateView();
  // A press on a swatch: the chooser's colour when confirmed; opaque either way.
  void ChooseColor(kelm::TBpp32* color);

  kelm::CMultiTrackBar BarAlpha, BarAlpha2;  // emphasis, quick mask
  kelm::TBpp32 Color, Color2;
  // Where the bars lie on the form.
  static constexpr QRect kBarRect{89, 36, 145, 21}, kBarRect2{89, 128, 145, 21};
  // Times each label's text was written since creation.
  int LabelWrites = 0;

  QLabel* LabelEmphasis = nullptr;
  QLabel* LabelTrans = nullptr;
  QLabel* LabelAlpha = nullptr;
  QLabel* LabelColor = nullptr;
  QWidget* PaintBox = nullptr;
  QLabel* LabelQuickMask = nullptr;
  QLabel* LabelQuickTrans = nullptr;
  QLabel* LabelAlpha2 = nullptr;
  QLabel* LabelQuickColor = nullptr;
  QWidget* PaintBox2 = nullptr;
};
extern TFormSelectMode* FormSelectMode;

// The selection settings command: the dialog primed from the settings; after OK both colours and
// both opacities (clamped to 16..240) are stored and the document re-laid out.
void SelectSettingsExecute();
