// Drawing on 32-bit images that needs no compositing kernel: solid fills, checkerboards,
// merging onto a background, premultiplication and mirroring.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kelm/base/numeric.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

// n pixels of c. A colour of four equal bytes is a memset; any other is stored 64 bytes at a
// time from a pattern, which compiles to full-width vector stores even without vectorisation.
void FillPixels(TBpp32* p, size_t n, TBpp32 c) {
  const uint32_t v = c.Value();
  auto* b = reinterpret_cast<unsigned char*>(p);
  size_t bytes = n * sizeof(TBpp32);
  if ((v & 0xFFu) * 0x01010101u == v) {
    std::memset(b, int(v & 0xFFu), bytes);
    return;
  }
  unsigned char pattern[64];
  for (size_t i = 0; i < sizeof(pattern); i += 4) std::memcpy(pattern + i, &c, 4);
  for (; bytes >= sizeof(pattern); bytes -= sizeof(pattern), b += sizeof(pattern)) {
    std::memcpy(b, pattern, sizeof(pattern));
  }
  std::memcpy(b, pattern, bytes);
}

// The checkerboard of period size whose c1 square has its top-left corner at (ox, oy) modulo
// size. The row test is made once per row, the column test per pixel.
class CCheckerPattern {
 public:
  CCheckerPattern(TBpp32 c1, TBpp32 c2, int size, int ox, int oy)
      : c1_(c1),
        c2_(c2),
        hx_(IMod32(ox, static_cast<uint32_t>(size))),
        hy_(IMod32(oy, static_cast<uint32_t>(size))),
        mask_(int64_t{size} - 1),
        half_(size / 2) {}

  bool RowHalf(int py) const { return ((py - hy_) & mask_) < half_; }
  // Exactly one of the two halves holding gives c2.
  TBpp32 Color(bool rowHalf, int px) const {
    const bool colHalf = ((px - hx_) & mask_) < half_;
    return rowHalf != colHalf ? c2_ : c1_;
  }

 private:
  TBpp32 c1_, c2_;
  int64_t hx_, hy_, mask_, half_;
};

// The pixel composited onto an opaque-or-not background colour c:
//   a = 255: unchanged;  a = 0: p = c (c's alpha included);
//   else p.ch = Div255(p.ch * a + c.ch * (255 - a)) and alpha 255.
inline void MergeOnto(TBpp32& p, TBpp32 c) {
  const uint32_t a = p.a;
  if (a == 255) return;
  if (a == 0) {
    p = c;
    return;
  }
  p.b = static_cast<uint8_t>(Div255(p.b * a + c.b * (255 - a)));
  p.g = static_cast<uint8_t>(Div255(p.g * a + c.g * (255 - a)));
  p.r = static_cast<uint8_t>(Div255(p.r * a + c.r * (255 - a)));
  p.a = 255;
}

// Runs op(pixel, checkerColourOf(pixel)) over the clipped rectangle; the checker colour is
// handed over lazily as a callable so that merging computes it only for non-opaque pixels.
template <class Op>
bool CheckerWalk(CImage32& image, int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size,
                 int ox, int oy, Op op) {
  const CCheckerPattern pattern(c1, c2, size, ox, oy);
  return ForEachRowClipped(image, x, y, w, h, [&](TBpp32* row, int rx, int ry, int n) {
    const bool rowHalf = pattern.RowHalf(ry);
    for (int i = 0; i < n; ++i) {
      op(row[i], [&] { return pattern.Color(rowHalf, rx + i); });
    }
  });
}

}  // namespace

// ---- Solid fills ----

bool CImage32::Fill(int x, int y, int w, int h, TBpp32 c) {
  return ForEachRowClipped(*this, x, y, w, h,
                           [c](TBpp32* row, int, int, int n) { FillPixels(row, size_t(n), c); });
}

bool CImage32::Fill(const NRECT* r, TBpp32 c) {
  return r != nullptr && Fill(r->x, r->y, r->width, r->height, c);
}

void CImage32::Fill(TBpp32 c) {
  if (pixels_ != nullptr) FillPixels(pixels_, size_t(PixelCount()), c);
}

// ---- Checkerboards and merging ----

bool CImage32::FillChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox,
                           int oy) {
  return CheckerWalk(*this, x, y, w, h, c1, c2, size, ox, oy,
                     [](TBpp32& p, auto checker) { p = checker(); });
}

bool CImage32::ReplaceChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox,
                              int oy) {
  return CheckerWalk(*this, x, y, w, h, c1, c2, size, ox, oy, [](TBpp32& p, auto checker) {
    const uint8_t a = p.a;
    p = checker();
    p.a = a;
  });
}

bool CImage32::MergeChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int ox,
                            int oy) {
  return CheckerWalk(*this, x, y, w, h, c1, c2, size, ox, oy, [](TBpp32& p, auto checker) {
    if (p.a != 255) MergeOnto(p, checker());
  });
}

bool CImage32::MergeColor(int x, int y, int w, int h, TBpp32 c) {
  return ForEachRowClipped(*this, x, y, w, h, [c](TBpp32* row, int, int, int n) {
    for (int i = 0; i < n; ++i) MergeOnto(row[i], c);
  });
}

// ---- Premultiplied alpha ----

void CImage32::DoPremultipliedAlpha() {
  for (int y = 0; y < height_; ++y) {
    TBpp32* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    for (int x = 0; x < width_; ++x) {
      TBpp32& p = row[x];
      const uint32_t a = p.a;
      if (a == 0 || a == 255) continue;
      // channel * a / 255, truncated (Div255 is exact here)
      p.b = static_cast<uint8_t>(Div255(p.b * a));
      p.g = static_cast<uint8_t>(Div255(p.g * a));
      p.r = static_cast<uint8_t>(Div255(p.r * a));
    }
  }
}

void CImage32::RevertPremultipliedAlpha() {
  // channel / (a / 255) in single precision, truncated and capped at 255
  auto revert = [](uint8_t ch, float f) -> uint8_t {
    const float v = static_cast<float>(ch) / f;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
  };
  for (int y = 0; y < height_; ++y) {
    TBpp32* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    for (int x = 0; x < width_; ++x) {
      TBpp32& p = row[x];
      if (p.a == 0 || p.a == 255) continue;
      const float f = static_cast<float>(p.a) / 255.0f;
      p.b = revert(p.b, f);
      p.g = revert(p.g, f);
      p.r = revert(p.r, f);
    }
  }
}

// ---- Mirroring ----

void CImage32::InvertX() {
  for (int y = 0; y < height_; ++y) {
    TBpp32* row = PixelAddress(0, y);
    if (row != nullptr) std::reverse(row, row + width_);
  }
}

void CImage32::InvertY() {
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    TBpp32* a = PixelAddress(0, top);
    TBpp32* b = PixelAddress(0, bottom);
    if (a != nullptr && b != nullptr) std::swap_ranges(a, a + width_, b);
  }
}

}  // namespace kelm
