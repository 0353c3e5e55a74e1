// The canvas view's rotate-and-zoom blit of 32-bit images, serial and in bands of rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kelm/base/run_claim.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/pixel/blt_rotzoom_detail.h"

namespace kelm {

namespace {

using namespace rotzoom_detail;

struct Geom32 {
  Rect r;
  int64_t cX = 0, cY = 0;  // per destination column
  int64_t rX = 0, rY = 0;  // per destination row
  int64_t oX = 0, oY = 0;  // origin
};

bool Setup32(const CImage32* dst, const CImage32* src, double angle, double zoom,
             const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy,
             Geom32* g) {
  if (dst == nullptr || src == nullptr || zoom == 0.0) return false;
  if (!NormaliseClip(x, y, w, h, dst->Width(), dst->Height(), &g->r)) return false;
  const double k = 1.0 / zoom;
  const double sx = scale != nullptr ? scale->x : 1.0;
  const double sy = scale != nullptr ? scale->y : 1.0;
  const double width = dst->Width(), height = dst->Height();
  const double ca = std::cos(angle), sa = std::sin(angle);
  constexpr double kQuarter = 1.5707963267948966;
  g->cX = FixStep(k * sx * ca * 65536.0);
  g->cY = FixStep(k * sx * sa * 65536.0);
  g->rX = FixStep(k * sy * std::cos(angle + kQuarter) * 65536.0);
  g->rY = FixStep(k * sy * std::sin(angle + kQuarter) * 65536.0);
  const double o = -0.5 * width * sx * k, t = -0.5 * height * sy * k;
  g->oX = FixPos(65536.0 * (cx + ca * o - sa * t));
  g->oY = FixPos(65536.0 * (cy + sa * o + ca * t));
  return true;
}

inline uint32_t Load(const TBpp32* p) {
  uint32_t v;
  std::memcpy(&v, static_cast<const void*>(p), 4);
  return v;
}
inline void Store(TBpp32* p, uint32_t v) { std::memcpy(static_cast<void*>(p), &v, 4); }

// The four channels of 0xAARRGGBB, one per 16-bit lane (B lowest).
inline uint64_t Spread(uint32_t v) {
  uint64_t x = v;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}

// Bilinear blend of a 2 x 2 block, fx and fy the 8-bit fractions:
//   w00 = (256 - fx)(255 - fy) >> 8, w01 = (fx + 1)(255 - fy) >> 8, w10 = (256 - fx) fy >> 8,
//   w11 = 255 - w00 - w01 - w10; channel = (sum p w + 510) >> 8; alpha = 255.
// The weights sum to 255, so every lane stays below 65536 and the four channels are summed at
// once in one 64-bit word without carries between them.
inline uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  const uint32_t w00 = ((256 - fx) * (255 - fy)) >> 8;
  const uint32_t w01 = ((fx + 1) * (255 - fy)) >> 8;
  const uint32_t w10 = ((256 - fx) * fy) >> 8;
  const uint32_t w11 = 255 - w00 - w01 - w10;
  uint64_t s = Spread(p00) * w00 + Spread(p01) * w01 + Spread(p10) * w10 + Spread(p11) * w11 +
               0x01FE01FE01FE01FEull;
  s = (s >> 8) & 0x00FF00FF00FF00FFull;
  s = (s | (s >> 8)) & 0x0000FFFF0000FFFFull;
  s = (s | (s >> 16)) & 0xFFFFFFFFull;
  return uint32_t(s) | 0xFF000000u;
}

// Source pixels by direct indexing into one consecutive block.
struct BlockSource {
  const TBpp32* base;
  int64_t stride;
  const TBpp32* At(int64_t ix, int64_t iy) const { return base + iy * stride + ix; }
  int64_t Stride() const { return stride; }
};
// Any other source: through its unchecked pixel address.
struct VirtualSource {
  const CImage32* image;
  const TBpp32* At(int64_t ix, int64_t iy) const {
    return image->PixelAddressNC(int(ix), int(iy));
  }
};

template <bool kFilter, class Source>
void Rows(CImage32* dst, const Source& source, int sw, int sh, const Geom32& g, int y0, int y1) {
  const int n = g.r.w;
  for (int yy = y0; yy < y1; ++yy) {
    int64_t px = g.oX + int64_t{g.r.x} * g.cX + int64_t{yy} * g.rX + g.cX / 2 + g.rX / 2;
    int64_t py = g.oY + int64_t{g.r.x} * g.cY + int64_t{yy} * g.rY + g.cY / 2 + g.rY / 2;
    if constexpr (kFilter) {
      px -= 32768;
      py -= 32768;
    }
    TBpp32* d = dst->PixelAddress(g.r.x, yy);
    if (d == nullptr) continue;
    // Nearest reads columns 0 .. sw - 1; bilinear reads a 2 x 2 block, so its top-left pixel
    // stays within 0 .. sw - 2.
    int64_t first, last;
    InsideRun(px, py, g.cX, g.cY, sw - 1 - int(kFilter), sh - 1 - int(kFilter), n, &first,
              &last);
    if (last < first) {
      if constexpr (kFilter) std::memset(static_cast<void*>(d), 0, size_t(n) * 4);
      continue;
    }
    if constexpr (kFilter) {
      std::memset(static_cast<void*>(d), 0, size_t(first) * 4);
      std::memset(static_cast<void*>(d + last + 1), 0, size_t(n - 1 - last) * 4);
    }
    px += first * g.cX;
    py += first * g.cY;
    for (int64_t i = first; i <= last; ++i, px += g.cX, py += g.cY) {
      const int64_t ix = px >> 16, iy = py >> 16;
      if constexpr (!kFilter) {
        d[i] = *source.At(ix, iy);
      } else {
        const TBpp32* row0 = source.At(ix, iy);
        const TBpp32* row1 = source.At(ix, iy + 1);
        const uint32_t p00 = Load(row0), p01 = Load(row0 + 1);
        const uint32_t p10 = Load(row1), p11 = Load(row1 + 1);
        if (p00 == p01 && p00 == p10 && p00 == p11) {
          Store(d + i, p00);
        } else {
          Store(d + i, Bilinear(p00, p01, p10, p11, uint32_t(px >> 8) & 255,
                                uint32_t(py >> 8) & 255));
        }
      }
    }
  }
}

void DrawRows(CImage32* dst, const CImage32* src, bool filter, const Geom32& g, int y0, int y1) {
  const int sw = src->Width(), sh = src->Height();
  if (src->ConsecutiveMemory() && src->Pixels() != nullptr) {
    const BlockSource s{src->Pixels(), sw};
    filter ? Rows<true>(dst, s, sw, sh, g, y0, y1) : Rows<false>(dst, s, sw, sh, g, y0, y1);
  } else {
    const VirtualSource s{src};
    filter ? Rows<true>(dst, s, sw, sh, g, y0, y1) : Rows<false>(dst, s, sw, sh, g, y0, y1);
  }
}

}  // namespace

void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy) {
  Geom32 g;
  if (!Setup32(dst, src, angle, zoom, scale, x, y, w, h, cx, cy, &g)) return;
  DrawRows(dst, src, filter, g, g.r.y, g.r.y + g.r.h);
}

void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int cx, int cy) {
  if (dst == nullptr) return;
  BltRotZoom32(dst, src, angle, zoom, filter, scale, 0, 0, dst->Width(), dst->Height(), cx, cy);
}

void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy) {
  // Bands are cut from the normalised, clipped rectangle, so a negative height is drawn as the
  // serial blit draws it, and no thread is started for rows outside the destination. Every row
  // is stepped from its own index, so any cut gives the serial rows; short bands claimed one
  // at a time keep a worker that wakes late or loses its processor from holding up the rest.
  Geom32 g;
  if (!Setup32(dst, src, angle, zoom, scale, x, y, w, h, cx, cy, &g)) return;
  constexpr int kRows = 16;
  const int64_t n = (int64_t{g.r.h} + kRows - 1) / kRows;
  NRunClaimed(n, 0, nullptr, [&](int64_t i, int) {
    const int y0 = g.r.y + int(i) * kRows;
    DrawRows(dst, src, filter, g, y0, std::min(g.r.y + g.r.h, y0 + kRows));
  });
}

void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int cx, int cy) {
  if (dst == nullptr) return;
  BltRotZoom32MT(dst, src, angle, zoom, filter, scale, 0, 0, dst->Width(), dst->Height(), cx,
                 cy);
}

}  // namespace kelm
