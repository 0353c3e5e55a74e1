// The two dialogs that ask for a horizontal and a vertical distance, each typed in pixels,
// centimetres or inches and kept in pixels: the layers window's offset of the current layer and
// the object window's move of the active layer.
#pragma once

#include <memory>

#include "app/dialogs/prompt_dialog.h"
#include "kelm/win/unit_size.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace shim {
class CComboBoxQt;
class CEditBoxQt;
}  // namespace shim

class TDistanceDialog : public TPromptDialog {
 public:
  ~TDistanceDialog() override;
  void FormActivate(shim::TObject* Sender) override;
  // The resolution of the conversions.
  virtual int GetDpi() const = 0;

  QLabel* LabelX = nullptr;
  QLineEdit* EditX = nullptr;
  QComboBox* ComboBoxX = nullptr;
  QLabel* LabelY = nullptr;
  QLineEdit* EditY = nullptr;
  QComboBox* ComboBoxY = nullptr;
  kelm::CUnitSizeManager UnitSize;  // both distances in pixels
  // Raised by a caller while it loads new values: the controls' handlers then do nothing.
  bool Loading = false;

 protected:
  TDistanceDialog(QWidget* owner, const char* xText, const char* yText);

 private:
  std::unique_ptr<shim::CEditBoxQt> x_, y_;
  std::unique_ptr<shim::CComboBoxQt> xu_, yu_;
};

// A distance in whole pixels: truncated toward zero, held to -limit..limit first in floating
// point, so that any typed size (1e30 too) stays in range.
int WholeDistance(double pixels, int limit);

class TFormOffset : public TDistanceDialog {
 public:
  explicit TFormOffset(QWidget* owner);
  // The active document's resolution, 600 without one.
  int GetDpi() const override;
  // The distances in whole pixels, each held to minus to plus the active document's size (to
  // int's range without a document).
  void GetOffset(int* dx, int* dy) const;
};
extern TFormOffset* FormOffset;

class TFormMove : public TDistanceDialog {
 public:
  explicit TFormMove(QWidget* owner);
  int GetDpi() const override { return Dpi; }
  int Dpi = 600;
};
extern TFormMove* FormMove;

// The object window's move of the active layer: the distances reset to 0 pixels at the
// document's resolution, and on OK the layer moved by them in whole pixels, each held to minus
// to plus the canvas's size.
void MoveActiveLayerExecute();
