// The brush size picker: a grid of cells, one per candidate size of the host's list, each with a
// filled circle of that size (up to a cap) and the size as a number; the cell under the pointer
// is tinted. The host polls the pointer from its timer (SetAct), repaints when the active cell
// changes, shows the second surface and applies a size on a click.
#pragma once

#include <string>
#include <vector>

#include "kelm/image/img_view.h"
#include "kelm/text/text_render.h"

namespace kelm {

class IScrollBar;

class CDizovBrushSizeView {
 public:
  static constexpr int kRowsMax = 20;

  CDizovBrushSizeView();

  // Cell width and height.
  static int SW();
  static int SH();
  // The largest circle radius: 0.28 of a cell's height in the light theme, 0.25 in the dark.
  static int RadiusCap();
  // The label of a size: one decimal below 100 when there is a fraction, else the whole number.
  static std::wstring SizeLabel(double size);

  // Not owned; may be null.
  void Initialize(IScrollBar* bar) { bar_ = bar; }
  int BarPos() const;

  // A grid as wide as the columns and as high as the sizes need, at most kRowsMax rows.
  void DoResize(const std::vector<double>& sizes);
  // A grid filling width x height: as many columns as fit (at least one).
  void DoResize(const std::vector<double>& sizes, int width, int height);

  // The cell under a point of the surface; whether the active cell changed.
  bool SetAct(int x, int y);
  void SetActIndex(int i) { active_ = i; }
  int Active() const { return active_; }
  void SetPressed(bool on) { pressed_ = on; }
  bool Pressed() const { return pressed_; }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Draws the grid and copies it to the shown surface.
  void UpdateView(const std::vector<double>& sizes);
  CImageViewWin32& Shown() { return shown_; }

 private:
  IScrollBar* bar_ = nullptr;
  int columns_ = 5;
  int rows_ = 5;
  CImageViewWin32 drawing_;
  CImageViewWin32 shown_;
  int active_ = -1;
  bool pressed_ = false;
  CTextRender text_;
};

}  // namespace kelm
