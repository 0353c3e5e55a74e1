/*
 * Lays out brush sizes as a grid of cells, finds the cell under the pointer and paints the grid.
 * DoResize fixes columns_ and rows_; SetAct and UpdateView then share the same cell size, columns_
 * and bar position, so that a hit matches what was painted. The size list is passed in and not
 * kept, so a change in its length needs another DoResize.
 */
#include "kelm/ui/brush_size_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/base/str.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

TBpp32 SizeViewPick(uint32_t light, uint32_t dark) {
  return TBpp32::FromValue(CDizov::DarkMode() ? dark : light);
}

// Rounds up, so a part-filled last row counts: 11 sizes in 5 columns give (11 + 4) / 5 = 3. An
// empty list gives 0; columns must be at least 1.
int SizeViewRowsFor(size_t count, int columns) {
  return int((count + size_t(columns) - 1) / size_t(columns));
}

}  // namespace

CDizovBrushSizeView::CDizovBrushSizeView() { text_.SetAA(true); }

int CDizovBrushSizeView::SW() { return CDizov::MagInt(40); }
int CDizovBrushSizeView::SH() { return CDizov::MagInt(50); }

int CDizovBrushSizeView::RadiusCap() {
  return int(CDizov::MagInt(50) * (CDizov::DarkMode() ? 0.25 : 0.28));
}

std::wstring CDizovBrushSizeView::SizeLabel(double size) {
  if (size < 100 && size != std::trunc(size)) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, size, std::chars_format::fixed, 1);
    return std::wstring(buf, r.ptr);
  }
  return IntToStringN(int(size));
}

int CDizovBrushSizeView::BarPos() const { return bar_ != nullptr ? ScrollBarPos(bar_) : 0; }

void CDizovBrushSizeView::DoResize(const std::vector<double>& sizes) {
  if (columns_ <= 0) columns_ = 1;
  rows_ = std::min(SizeViewRowsFor(sizes.size(), columns_), kRowsMax);
  drawing_.Resize(SW() * columns_, SH() * rows_);
  shown_.Resize(SW() * columns_, SH() * rows_);
}

void CDizovBrushSizeView::DoResize(const std::vector<double>& sizes, int width, int height) {
  drawing_.Resize(width, height);
  shown_.Resize(width, height);
  columns_ = std::max(1, width / SW());
  rows_ = SizeViewRowsFor(sizes.size(), columns_);
}

bool CDizovBrushSizeView::SetAct(int x, int y) {
  const int old = active_;
  // Negative points are refused before dividing, because integer division rounds towards zero and
  // x = -5 would land in column 0.
  if (x < 0 || y < 0 || x / SW() >= columns_) {
    active_ = -1;
  } else {
    // The bar shifts rows alone. With cells of 40 by 50, 5 columns and a scroll of 50, the point
    // (90, 60) gives 2 + (110 / 50) * 5 = 12.
    active_ = x / SW() + ((y + BarPos()) / SH()) * columns_;
  }
  return active_ != old;
}

void CDizovBrushSizeView::UpdateView(const std::vector<double>& sizes) {
  const bool dark = CDizov::DarkMode();
  drawing_.Fill(SizeViewPick(0xFFF0F0F0u, 0xFF4A4747u));
  const int sw = SW(), sh = SH(), cap = RadiusCap();
  const TBpp32 face = SizeViewPick(0xFFFFFFFFu, 0xFF5C5C5Cu);
  const TBpp32 tint = dark ? UIColorHighlight() : UIColorHighlight2();
  const TBpp32 circle = SizeViewPick(0xFF202020u, 0xFFF0F0F0u);
  text_.SetCharSize(CDizov::MagInt(10));
  text_.SetColor(SizeViewPick(0xFF404040u, 0xFFF0F0F0u));
  const int scroll = BarPos();
  for (size_t k = 0; k < sizes.size(); ++k) {
    const int x = int(k % size_t(columns_)) * sw;
    const int y = int(k / size_t(columns_)) * sh - scroll;
    // Rows come in order from the top, so the first one below the surface ends the drawing.
    if (y >= drawing_.Height()) break;
    if (y + sh <= 0) continue;
    drawing_.Fill(x + 1, y + 1, sw - 2, sh - 2, face);
    if (int(k) == active_) drawing_.Fill(x + 1, y + 1, sw - 2, sh - 2, tint, pressed_ ? 255 : 127);
    const double r = std::min(double(cap), sizes[k] * 0.5);
    drawing_.FillCircle(x + sw / 2, y + sh / 2 - 5, r, circle, 255, true);
    const std::wstring label = SizeLabel(sizes[k]);
    NRECT box;
    // This pass has no image and just measures the label into box, which the next call needs to
    // centre it.
    text_.DrawString(static_cast<CImage32*>(nullptr), label, 0, 0, &box, false);
    text_.DrawString(static_cast<CImage32*>(&drawing_), label, x + sw / 2 - box.width / 2, y + sh - box.height - 2,
                     nullptr, true);
  }
  shown_.Copy(drawing_);
}

}  // namespace kelm
