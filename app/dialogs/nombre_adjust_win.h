// One page's shift of its printed page number, inward (towards the binding) and upward, in
// millimetres. Every change goes into the page at once and the page's open document redraws its
// number; the project window's command keeps a copy of the page for Cancel.
#pragma once

#include "app/dialogs/modal_dialog.h"

class QLabel;
class QLineEdit;

namespace kelm {
class CDizovPage;
}

namespace shim {
class TUpDown;
}

class TFormNombreAdjust : public TModalDialog {
 public:
  static constexpr int kAdjustMax = 1000;  // millimetres either way

  explicit TFormNombreAdjust(QWidget* owner);
  // The page the live changes go to (null: none).
  void Initialize(kelm::CDizovPage* page) { Page = page; }
  // The two positions into the page, and its number redrawn where the page is open.
  void UpdateAdjust();

  kelm::CDizovPage* Page = nullptr;
  QLineEdit* EditInsideMm = nullptr;
  shim::TUpDown* UpDownInside = nullptr;
  QLabel* LabelInside = nullptr;
  QLineEdit* EditUpperMm = nullptr;
  shim::TUpDown* UpDownUpper = nullptr;
  QLabel* LabelUpper = nullptr;
};
extern TFormNombreAdjust* FormNombreAdjust;
