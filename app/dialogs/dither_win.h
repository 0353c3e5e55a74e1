// The binarisation settings: how gradients and patterns become black and white on 1-bit layers,
// a halftone screen of a line count or one of four ordered dithers. The dither tables are one
// object of the engine settings that every document shares, built for one resolution at a time;
// the chosen style lives in the style list for the run and DitherUpdate applies it for a
// document's resolution (the frame calls it when another document becomes active or a
// resolution changes).
#pragma once

#include "app/dialogs/modal_dialog.h"

class QComboBox;
class QLabel;
class QStatusBar;

namespace kelm {
class CDizovEngine;
}

class TFormDither : public TModalDialog {
 public:
  explicit TFormDither(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // Applies the chosen style to the shared dither for the document's resolution. A halftone
  // already built for that resolution is kept unless forced; other styles are rebuilt each time.
  void DitherUpdate(kelm::CDizovEngine* engine, bool force);

  QLabel* LabelStyle = nullptr;
  QComboBox* ComboBoxStyle = nullptr;  // the dither kind, 0 halftone
  QComboBox* ComboBoxHalftoneLine = nullptr;
  QLabel* LabelLine = nullptr;
  QStatusBar* StatusBar = nullptr;
  // Calls of DitherUpdate, and the rebuilds they made.
  int UpdateCount = 0;
  int RebuildCount = 0;

 private:
  void ComboBoxStyleChange();
};
extern TFormDither* FormDither;

// A 1-bit layer's binarisation settings, as its property pop-up asks them: the dialog opens on
// the shared kind and line count and, on OK, rebuilds the dither for the document. A line count
// that is no whole number above 0 keeps the shared one. False when cancelled.
bool DitherPropertyPopup(kelm::CDizovEngine* engine);
