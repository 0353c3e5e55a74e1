// A drawing context for text, in the manner of a GDI device context: a selected font, a text
// colour, a background mode and a target block of pixels. The target is a 32-bit block of B, G,
// R, A pixels or a 1-bit block (most significant bit first, as in device-independent bitmaps);
// a context without a target only measures.
//
// Drawing is per character: TextOut puts one character with its cell's top-left at (x, y), the
// baseline at y + ascent. Anti-aliased text blends the colour into B, G and R by coverage with
// the rounded division by 255 and leaves alpha alone; mono text sets B, G, R to the colour; on a
// 1-bit target the bits under the text are set. Only the transparent background is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CFont;

// Widths of one character: A from the pen to the ink, B the ink, C from the ink to the next pen.
struct CCharABC {
  int a = 0;
  int b = 0;
  int c = 0;
  int Advance() const { return a + b + c; }
};

struct CTextMetric {
  int height = 0;   // the cell height, ascent + descent
  int ascent = 0;
  int descent = 0;
};

enum TBkMode : int32_t { BK_TRANSPARENT = 1, BK_OPAQUE = 2 };

class CFontDC {
 public:
  // No target, the stock GUI font selected.
  CFontDC();
  CFontDC(const CFontDC&) = delete;
  CFontDC& operator=(const CFontDC&) = delete;
  ~CFontDC();

  // pitch is in pixels (32-bit) or bytes (1-bit) from one row to the next and may be negative
  // for bottom-up blocks, rows then starting at firstRow and going back in memory.
  void SetTarget32(TBpp32* firstRow, int width, int height, ptrdiff_t pitch) {
    SetTarget(firstRow, nullptr, width, height, pitch);
  }
  void SetTarget1(uint8_t* firstRow, int width, int height, ptrdiff_t pitch) {
    SetTarget(nullptr, firstRow, width, height, pitch);
  }
  void ClearTarget();

  // Selects a font (null selects the stock GUI font) and returns the one selected before.
  std::shared_ptr<const CFont> SelectFont(std::shared_ptr<const CFont> font);
  const CFont* Font() const { return font_.get(); }
  // Returns the previous mode.
  int SetBkMode(int mode);
  // Returns the previous colour.
  TBpp32 SetTextColor(TBpp32 color);

  // False when the character cannot be rendered (its widths are then 0).
  bool GetCharABCWidths(char32_t c, CCharABC* abc) const;
  CTextMetric GetTextMetrics() const;
  // Draws one character; false when nothing can be drawn.
  bool TextOut(int x, int y, char32_t c);

 private:
  void SetTarget(TBpp32* bits32, uint8_t* bits1, int width, int height, ptrdiff_t pitch);
  bool Mono() const;
  void FillRows(int x, int y, int w, int h);

  std::shared_ptr<const CFont> font_;
  TBpp32 color_{};
  int bkMode_ = BK_OPAQUE;
  TBpp32* bits32_ = nullptr;
  uint8_t* bits1_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ptrdiff_t pitch_ = 0;
};

}  // namespace kelm
