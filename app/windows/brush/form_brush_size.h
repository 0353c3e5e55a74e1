// The borderless size pop-up beside the brush control window: the brush window's size candidates
// as a grid of circles, the one under the pointer strongly highlighted. It follows the pointer
// only by polling it every 50 ms, so that the brush control window keeps the mouse (and its
// release) while the artist holds the button on the size box.
#pragma once

#include <memory>

#include "kelm/ui/brush_size_view.h"
#include "platform/form_base.h"

class QTimer;

namespace velmio {
class SurfaceWidget;
}

class TFormBrushSize : public shim::FormBase<QWidget> {
 public:
  explicit TFormBrushSize(QWidget* owner);
  ~TFormBrushSize() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormHide(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  // Lays the grid out for the brush window's candidates; the client area takes the grid's size.
  void DoResize();
  void UpdateView();
  // While shown: the candidate under the pointer, redrawn only when it changed.
  void TimerTimer();
  // The highlighted candidate's index, -1 for none.
  int ActiveIndex() const { return panel.Active(); }

  kelm::CDizovBrushSizeView panel;
  QTimer* Timer = nullptr;
  velmio::SurfaceWidget* View = nullptr;
};
extern TFormBrushSize* FormBrushSize;
