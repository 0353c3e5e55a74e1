/*
 * Puts glyph coverage onto a block of pixels, or only measures while no target is set. Widths and
 * drawing fetch the glyph through the same Mono() choice, which depends on the target, so text
 * must be measured with the kind of target it will be drawn on. Both drawing routines clip to the
 * target's width and height and reach rows through pitch_, which may be negative.
 */
#include "kelm/text/font_dc.h"

#include <algorithm>
#include <utility>

#include "kelm/text/font.h"

namespace kelm {

CFontDC::CFontDC() : font_(FontStock(STOCK_GUI)) {}
CFontDC::~CFontDC() = default;

void CFontDC::SetTarget(TBpp32* bits32, uint8_t* bits1, int width, int height, ptrdiff_t pitch) {
  // Clearing first means that rejected arguments leave a measuring context and not the previous
  // block.
  ClearTarget();
  if ((bits32 == nullptr && bits1 == nullptr) || width <= 0 || height <= 0) return;
  bits32_ = bits32;
  bits1_ = bits1;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
}

void CFontDC::ClearTarget() {
  bits32_ = nullptr;
  bits1_ = nullptr;
  width_ = height_ = 0;
  pitch_ = 0;
}

std::shared_ptr<const CFont> CFontDC::SelectFont(std::shared_ptr<const CFont> font) {
  if (font == nullptr) font = FontStock(STOCK_GUI);
  return std::exchange(font_, std::move(font));
}

int CFontDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }
TBpp32 CFontDC::SetTextColor(TBpp32 color) { return std::exchange(color_, color); }

// A 1-bit target has no grey: its text is always rendered mono, measured the same way.
bool CFontDC::Mono() const { return bits1_ != nullptr || font_ == nullptr || !font_->AA(); }

bool CFontDC::GetCharABCWidths(char32_t c, CCharABC* abc) const {
  *abc = CCharABC{};
  if (font_ == nullptr) return false;
  const std::shared_ptr<const CGlyph> g = font_->Glyph(c, Mono());
  if (g == nullptr) return false;
  abc->a = g->left;
  abc->b = g->width;
  // The remainder makes a + b + c equal the advance: left 1, width 9 and advance 8 give c = -2,
  // ink reaching past the next pen position.
  abc->c = g->advance - g->left - g->width;
  return true;
}

CTextMetric CFontDC::GetTextMetrics() const {
  CTextMetric tm;
  if (font_ == nullptr) return tm;
  tm.ascent = font_->Metrics().ascent;
  tm.descent = font_->Metrics().descent;
  tm.height = font_->Metrics().height;
  return tm;
}

// Full coverage over a clipped rectangle: the underline and strike-out bars.
void CFontDC::FillRows(int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) {
      if (bits32_ != nullptr) {
        TBpp32& d = bits32_[yy * pitch_ + xx];
        d.b = color_.b, d.g = color_.g, d.r = color_.r;
      } else {
        // Column 10 lies in byte 1 under the mask 0x80 >> 2 = 0x20.
        bits1_[yy * pitch_ + (xx >> 3)] |= uint8_t(0x80u >> (xx & 7));
      }
    }
  }
}

bool CFontDC::TextOut(int x, int y, char32_t c) {
  if (font_ == nullptr) return false;
  if (bits32_ == nullptr && bits1_ == nullptr) return true;
  const std::shared_ptr<const CGlyph> g = font_->Glyph(c, Mono());
  if (g == nullptr) return false;
  const CFontMetrics& m = font_->Metrics();
  const int baseline = y + m.ascent;
  // top counts up from the baseline: y 10, ascent 12 and top 9 put the baseline at 22 and the
  // first glyph row at 13.
  const int gx = x + g->left, gy = baseline - g->top;
  const int x0 = std::max(gx, 0), x1 = std::min(gx + g->width, width_);
  const int y0 = std::max(gy, 0), y1 = std::min(gy + g->rows, height_);
  for (int yy = y0; yy < y1; ++yy) {
    // Coverage rows are packed width bytes apart; yy - gy skips the rows clipped off above.
    const uint8_t* cov = g->coverage.data() + size_t(yy - gy) * size_t(g->width);
    if (bits32_ != nullptr) {
      TBpp32* row = bits32_ + yy * pitch_;
      for (int xx = x0; xx < x1; ++xx) {
        const uint32_t k = cov[xx - gx];
        if (k == 0) continue;
        // d + (c - d) * k / 255, rounded: Div255(d * (255 - k) + c * k).
        TBpp32& d = row[xx];
        // With d 200, colour 0 and k 128 this is 25400 / 255, rounded to 100; k 255 gives the
        // colour exactly.
        d.b = uint8_t(Div255(d.b * (255u - k) + color_.b * k));
        d.g = uint8_t(Div255(d.g * (255u - k) + color_.g * k));
        d.r = uint8_t(Div255(d.r * (255u - k) + color_.r * k));
      }
    } else {
      uint8_t* row = bits1_ + yy * pitch_;
      for (int xx = x0; xx < x1; ++xx) {
        if (cov[xx - gx] != 0) row[xx >> 3] |= uint8_t(0x80u >> (xx & 7));
      }
    }
  }
  // The bars run over the advance from the pen, not over the ink, so those of neighbouring
  // characters meet when the pen moves by the advance alone.
  if (font_->Underline()) {
    FillRows(x, baseline + m.underlineTop, g->advance, m.underlineThick);
  }
  if (font_->StrikeOut()) {
    FillRows(x, baseline - m.strikeTop, g->advance, m.strikeThick);
  }
  return true;
}

}  // namespace kelm
