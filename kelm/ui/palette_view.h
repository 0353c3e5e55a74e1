// The palette window's swatch grid: one label group of swatches as square cells laid out left to
// right and wrapped into rows, the swatch under the pointer and the selected one framed, swatches
// reordered by dragging one onto another (unless locked), clicks reported to the host.
//
// The panel owns no window and no swatches: the host lends the list of the group it shows and its
// vertical scroll bar, shows the surface at (0, Top()), forwards mouse events in its own client
// coordinates (the panel subtracts the top) and acts on the records the handlers return. The
// panel edits the lent list in place when swatches move or are erased.
#pragma once

#include <vector>

#include "kelm/image/img_view.h"
#include "kelm/image/palette_swatch.h"
#include "kelm/image/pixel_types.h"
#include "dizov/view/view_navigator.h"

namespace kelm {

class CDizovEngineCMS;
class IScrollBar;

// What a mouse handler asks of the host.
struct CPaletteUpdate {
  enum TKind : int { KIND_NONE = 0, KIND_SELECT = 1, KIND_BACKGROUND = 2 };
  int kind = KIND_NONE;
  int index = 0;   // KIND_SELECT: the swatch to select and draw with
  int index2 = 0;  // KIND_BACKGROUND: the swatch whose colour becomes the background colour
};

class CDizovPaletteView {
 public:
  CDizovPaletteView() = default;
  CDizovPaletteView(const CDizovPaletteView&) = delete;
  CDizovPaletteView& operator=(const CDizovPaletteView&) = delete;

  // Lends the bar and the list and sets the top. The indices stay; columns and rows follow the
  // new list at once, and a lent bar is refitted to it.
  void Initialize(IScrollBar* bar, int top, std::vector<CDizovPalette>* swatches);
  int Top() const { return top_; }
  int BarPos() const;

  // The cell side: trunc(14 x multiplier x interface scale).
  int W() const;
  // Also relays the grid out for the new cell size, so hit tests match what the redraw shows.
  void SetShowMul(double mul);
  double ShowMul() const { return showMul_; }
  void SetLocked(bool on) { locked_ = on; }
  bool Locked() const { return locked_; }

  // Columns and rows from the panel width, the cell side and the list length.
  void UpdateNwNh();
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  CPaletteUpdate OnResize(int width, int height);

  // Redraws the whole surface; through the colour management when given (once, on the finished
  // picture). The host shows Surface() at (0, Top()).
  void UpdateView(CDizovEngineCMS* cms);
  CImageViewWin32& Surface() { return surface_; }

  // The swatch at a point of the host's client area, -1 for none.
  int OnIndex(int x, int y) const;
  CPaletteUpdate OnMouseDown(int x, int y, TButtonType button);
  CPaletteUpdate OnMouseMove(int x, int y, TButtonType button);
  CPaletteUpdate OnMouseUp(int x, int y, TButtonType button);
  // The next press is ignored (the host opens the swatch's properties instead).
  void OnDoubleClick() { swallowPress_ = true; }

  void SetActiveIndex(int i);
  int ActiveIndex() const { return active_; }
  void SetOnIndex(int i);
  int HoverIndex() const { return hover_; }
  void ClearIndex() { hover_ = -1; }
  // The first swatch equal to c in all 32 bits becomes active; none: nothing changes.
  void SetColor(TBpp32 c);
  // Removes the active swatch; the hover and active indices become -1.
  void EraseActive();
  bool DeleteEnabled() const;
  // The active swatch; check DeleteEnabled first.
  CDizovPalette* ActivePalette();
  bool Pressed() const { return pressed_; }
  int PressIndex() const { return pressIndex_; }

 private:
  int Length() const { return swatches_ != nullptr ? static_cast<int>(swatches_->size()) : 0; }
  // Columns and rows, then the bar fitted to them.
  void Relayout();
  // A frame of 2 x line-width nested one-pixel rings along the inside of the cell.
  void DrawFrame(int x, int y, int side, TBpp32 colour, int opacity);

  IScrollBar* bar_ = nullptr;
  int top_ = 0;
  bool locked_ = false;
  std::vector<CDizovPalette>* swatches_ = nullptr;
  CImageViewWin32 surface_;
  TButtonType lastButton_ = BUTTON_LEFT;
  bool pressed_ = false;
  int pressIndex_ = -1;
  bool swallowPress_ = false;
  double showMul_ = 1.0;
  int hover_ = -1;
  int active_ = -1;
  int columns_ = 0;
  int rows_ = 0;
  int height_ = 0;  // of the view, for fitting the bar
  bool sized_ = false;  // OnResize has given the view's height
};

}  // namespace kelm
