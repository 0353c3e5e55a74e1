// The members of the 32-bit image that blend: pixel writes through the per-pixel formulas,
// blits, stretched blits and fills through the row kernels, lines, circles and the filters.
// They live with the kernels so that the image library stays below them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "kelm/image/clip.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_mix.h"

namespace kelm {

namespace {

CBltInfo<TBpp32> FillRecord(TBltType type, TBpp32 c, unsigned char o) {
  CBltInfo<TBpp32> info;
  info.type = type;
  info.color = c;
  info.opacity = o;
  return info;
}

// Clamps a real coordinate into [lo, hi] before it is truncated to int.
int ClampToInt(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

// ---- Pixel writes ----

void CImage32::PixelSet(int x, int y, TBpp32 c, unsigned char o) {
  if (TBpp32* p = PixelAddress(x, y)) kelm::PixelSet(p, &c, o);
}

void CImage32::PixelSetDA(int x, int y, TBpp32 c, unsigned char o) {
  if (TBpp32* p = PixelAddress(x, y)) PixelSetDAInline(p, c, o);
}

void CImage32::PixelSetPA(int x, int y, TBpp32 c, unsigned char o) {
  TBpp32* p = PixelAddress(x, y);
  if (p != nullptr && p->a != 0) kelm::PixelSet(p, &c, o);
}

void CImage32::PixelSetAdd(int x, int y, TBpp32 c, unsigned char o) {
  if (TBpp32* p = PixelAddress(x, y)) kelm::PixelSetAdd(p, &c, o);
}

void CImage32::PixelSetMix(int x, int y, TBpp32 c, unsigned char o) {
  if (TBpp32* p = PixelAddress(x, y)) PixelSetMixInline(p, c, o);
}

// ---- 2 x 2 averages ----

TBpp32 CImage32::PixelGetAverage2x2(int x, int y) const {
  if (x < 0 || y < 0 || int64_t{x} + 1 >= width_ || int64_t{y} + 1 >= height_) return TBpp32{};
  return PixelGetAverage2x2NC(x, y);
}

TBpp32 CImage32::PixelGetAverage2x2Clamp(int x, int y) const {
  if (x < 0 || y < 0) return TBpp32{};
  if (int64_t{x} + 1 < width_ && int64_t{y} + 1 < height_) return PixelGetAverage2x2NC(x, y);
  return PixelGet(std::min(x, width_ - 1), std::min(y, height_ - 1));
}

TBpp32 CImage32::PixelGetAverage2x2NC(int x, int y) const {
  return kelm::PixelGetAverage2x2(pixels_ + Offset(x, y), width_);
}

// ---- Blits ----

bool CImage32::Blt(const CBltInfo<TBpp32>* info, int dx, int dy, const CImage32* source, int sx,
                   int sy, int width, int height) {
  if (info == nullptr || source == nullptr) return false;
  TClipBltInfo c;
  SetClipBltInfo(&c, sx, sy, width, height, dx, dy);
  const TClipSize ss{source->width_, source->height_};
  const TClipSize ds{width_, height_};
  if (!ClipBltInfo(&ss, &ds, &c)) return false;
  const auto fn = GetBltFunc(info, static_cast<const TBpp32*>(nullptr));
  // Within one image, rows are walked so that none is read after being written.
  const bool upward = source == this && c.dy > c.sy;
  for (int k = 0; k < c.height; ++k) {
    const int i = upward ? c.height - 1 - k : k;
    const TBpp32* s = source->PixelAddress(0, c.sy + i);
    TBpp32* d = PixelAddress(0, c.dy + i);
    kelm::Blt(info, fn, s, c.sx, d, c.dx, c.width);
  }
  return true;
}

bool CImage32::Blt(const CBltInfo<TBpp32>* info, int dx, int dy, const CImage32* source) {
  if (source == nullptr) return false;
  return Blt(info, dx, dy, source, 0, 0, source->width_, source->height_);
}

bool CImage32::Blt(const CBltInfo<TBpp32>* info, const CImage32* source, const NRECT* r) {
  if (r == nullptr) return false;
  return Blt(info, r->x, r->y, source, r->x, r->y, r->width, r->height);
}

bool CImage32::BltStr(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
                      const CImage32* source, int sx, int sy, int sw, int sh) {
  return BltStrRows(info, dx, dy, dw, dh, source, sx, sy, sw, sh,
                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool CImage32::BltStrRows(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
                          const CImage32* source, int sx, int sy, int sw, int sh, int top,
                          int bottom) {
  if (info == nullptr || source == nullptr) return false;
  TClipBltStrInfo ci;
  ci.sx = sx, ci.sy = sy, ci.sw = sw, ci.sh = sh;
  ci.dx = dx, ci.dy = dy, ci.dw = dw, ci.dh = dh;
  const TClipSize ss{source->width_, source->height_};
  const TClipSize ds{width_, height_};
  if (!ClipBltStrInfo(&ss, &ds, &ci)) return false;

  const int first = ClampToInt(std::trunc(ci.dy), 0, height_);
  const int end = std::min(ClampToInt(std::trunc(ci.dy + ci.dh), 0, height_), bottom);
  const int start = std::max(first, top);
  if (start >= end) return true;
  const int left = ClampToInt(std::trunc(ci.dx), 0, width_);
  const int count = ClampToInt(std::trunc(ci.dw), 0, width_ - left);

  // Horizontal positions go to the row kernel as int 16.16; a source too wide for that is
  // refused rather than wrapped.
  const double fxD = std::trunc(ci.sx * 65536.0);
  const double stepXD = std::trunc(ci.stepX * 65536.0);
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (fxD + stepXD * std::max(count - 1, 0) > kMax || stepXD > kMax) return false;
  const int fx = static_cast<int>(fxD);
  const int stepX = static_cast<int>(stepXD);

  // Vertical positions stay in 64 bits.
  const int64_t stepY = static_cast<int64_t>(std::trunc(ci.stepY * 65536.0));
  int64_t fy = static_cast<int64_t>(std::trunc(ci.sy * 65536.0)) + int64_t{start - first} * stepY;
  // Rounding in the clip can leave the last samples at the source width, one pixel past the
  // row; those columns take the edge pixel instead of reading beyond the block.
  int inRange = count;
  if (stepXD > 0) {
    const double lastInside = std::floor((double(source->width_) * 65536.0 - 1.0 - fxD) / stepXD);
    inRange = static_cast<int>(std::clamp(lastInside + 1.0, 0.0, double(count)));
  } else if (fxD >= double(source->width_) * 65536.0) {
    inRange = 0;
  }
  const int edge = (source->width_ - 1) * 65536;

  const auto fn = GetBltStrFunc<TBpp32>(info);
  for (int i = start; i < end; ++i, fy += stepY) {
    const int64_t row = fy / 65536;
    if (row > std::numeric_limits<int32_t>::max()) break;
    const TBpp32* s = source->PixelAddress(0, static_cast<int>(row));
    TBpp32* d = PixelAddress(0, i);
    blt_detail::BltStrWith(info, fn, s, d, left, inRange, fx, stepX);
    if (inRange < count) blt_detail::BltStrWith(info, fn, s, d, left + inRange, count - inRange, edge, 0);
  }
  return true;
}

bool CImage32::BltStr(const CBltInfo<TBpp32>* info, int dx, int dy, int dw, int dh,
                      const CImage32* source) {
  if (source == nullptr) return false;
  return BltStr(info, dx, dy, dw, dh, source, 0, 0, source->width_, source->height_);
}

bool CImage32::BltStr(int dx, int dy, int dw, int dh, const CImage32* source) {
  const CBltInfo<TBpp32> info;
  return BltStr(&info, dx, dy, dw, dh, source);
}

bool CImage32::BltStr(const CImage32* source) {
  return BltStr(0, 0, width_, height_, source);
}

// ---- Fills through kernels ----

bool CImage32::Fill(const CBltInfo<TBpp32>* info, int x, int y, int w, int h) {
  if (info == nullptr) return false;
  const TFillFunc<TBpp32> fn = GetFillFunc(info);
  return ForEachRowClipped(*this, x, y, w, h, [&](TBpp32* row, int rx, int, int n) {
    blt_detail::FillWith(info, fn, row - rx, rx, n);
  });
}

bool CImage32::Fill(const CBltInfo<TBpp32>* info) { return Fill(info, 0, 0, width_, height_); }

bool CImage32::Fill(int x, int y, int w, int h, TBpp32 c, unsigned char o) {
  const CBltInfo<TBpp32> info = FillRecord(BLT_NORMAL_DA, c, o);
  return Fill(&info, x, y, w, h);
}

bool CImage32::Fill(const NRECT* r, TBpp32 c, unsigned char o) {
  return r != nullptr && Fill(r->x, r->y, r->width, r->height, c, o);
}

bool CImage32::Fill(TBpp32 c, unsigned char o) { return Fill(0, 0, width_, height_, c, o); }

void CImage32::Fill(TBpp32 top, TBpp32 bottom) {
  for (int i = 0; i < height_; ++i) {
    TBpp32* row = PixelAddress(0, i);
    if (row == nullptr) continue;
    TBpp32 c = top;
    kelm::PixelSet(&c, &bottom, static_cast<unsigned char>(int64_t{i} * 255 / height_));
    std::fill_n(row, width_, c);
  }
}

// ---- Lines and circles ----

bool CImage32::DrawXLine(int x1, int x2, int y, TBpp32 c, unsigned char o) {
  if (y < 0 || y >= height_) return false;
  int lo = std::min(x1, x2), hi = std::max(x1, x2);
  if (hi < 0 || lo >= width_) return false;
  lo = std::max(lo, 0);
  hi = std::min(hi, width_ - 1);
  const CBltInfo<TBpp32> info = FillRecord(BLT_NORMAL_DA, c, o);
  kelm::Fill(&info, PixelAddress(0, y), lo, hi - lo + 1);
  return true;
}

namespace {

// One pixel of a vertical line: over an opaque pixel, else over with destination alpha.
inline void PutYLinePixel(TBpp32* p, const TBpp32& c, unsigned char o) {
  if (p->a == 255) {
    kelm::PixelSet(p, &c, o);
  } else {
    kelm::PixelSetDA(p, &c, o);
  }
}

}  // namespace

bool CImage32::DrawYLines(const TYLine* lines, size_t n, int y1, int y2) {
  int lo = std::min(y1, y2), hi = std::max(y1, y2);
  if (lines == nullptr || hi < 0 || lo >= height_) return false;
  lo = std::max(lo, 0);
  hi = std::min(hi, height_ - 1);
  // The lines inside the image, in their order: per pixel the writes keep the calls' order.
  // Over an opaque pixel PixelSet is d = Div255(d (255 - e) + c e) per colour channel with
  // e = Div255(o c.a) fixed per line, worked out here once. A line that leaves opaque pixels
  // alone (o or c.a of 0) has e = 0, and one that copies (both 255) e = 255: the formula gives
  // both exactly, so over opaque pixels every line takes it.
  struct Line {
    int x;
    TBpp32 c;
    unsigned char o;
    uint32_t e;
    bool pair;  // this line and the next one in the list are neighbouring columns
  };
  std::vector<Line> in;
  in.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const TYLine& l = lines[i];
    if (l.x < 0 || l.x >= width_) continue;
    in.push_back({l.x, l.c, l.o, Div255(uint32_t(l.o) * l.c.a), false});
  }
  if (in.empty()) return false;
  // Neighbouring columns next to each other in the list (the pixel grid's dark and light
  // lines) are taken two pixels at a time, paired greedily in the list's order: the two
  // write different pixels, so no write to a pixel moves past another.
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i + 1].x == in[i].x + 1) in[i].pair = true, ++i;
  }
  // Per line, its 16-bit lanes: d * keep + (c e + 1), then Div255 of t as (x + (x >> 8)) >> 8
  // with x = t + 1. The alpha lane keeps 0 and adds 255 * 255 + 1, which gives 255: the
  // pixel was opaque. Every sum stays below 65536.
  struct Lanes {
    __m128i keep, add;
  };
  std::vector<Lanes> lanes(in.size());
  auto laneWords = [](const Line& l, uint16_t* keep, uint16_t* add) {
    const uint16_t k = uint16_t(255 - l.e);
    const uint8_t ch[3] = {l.c.b, l.c.g, l.c.r};
    for (int j = 0; j < 3; ++j) keep[j] = k, add[j] = uint16_t(ch[j] * l.e + 1);
    keep[3] = 0, add[3] = 255 * 255 + 1;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    alignas(16) uint16_t keep[8] = {}, add[8] = {};
    laneWords(in[i], keep, add);
    if (in[i].pair) laneWords(in[i + 1], keep + 4, add + 4);
    lanes[i] = {_mm_load_si128(reinterpret_cast<const __m128i*>(keep)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(add))};
  }
  const __m128i zero = _mm_setzero_si128();
  auto blend = [&zero](__m128i d, const Lanes& k) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k.keep), k.add);
    const __m128i q = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    return _mm_packus_epi16(q, q);
  };
  for (int y = lo; y <= hi; ++y) {
    TBpp32* row = PixelAddress(0, y);
    if (row == nullptr) continue;
    const TBpp32* ahead = y + 2 <= hi ? PixelAddress(0, y + 2) : nullptr;
    for (size_t i = 0; i < in.size(); ++i) {
      const Line& l = in[i];
      TBpp32* p = row + l.x;
      // The row two ahead is fetched early: the lines touch every cache line of a row.
      if (ahead != nullptr) _mm_prefetch(reinterpret_cast<const char*>(ahead + l.x), _MM_HINT_T0);
      if (l.pair) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        if ((v & 0xFF000000FF000000ull) == 0xFF000000FF000000ull) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                           blend(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), lanes[i]));
        } else {
          for (int j = 0; j < 2; ++j) {
            const Line& m = in[i + size_t(j)];
            if (p[j].a != 255) {
              kelm::PixelSetDA(&p[j], &m.c, m.o);
            } else {
              kelm::PixelSet(&p[j], &m.c, m.o);
            }
          }
        }
        ++i;
      } else if (p->a != 255) {
        kelm::PixelSetDA(p, &l.c, l.o);
      } else {
        *p = TBpp32::FromValue(
            uint32_t(_mm_cvtsi128_si32(blend(_mm_cvtsi32_si128(int(p->Value())), lanes[i]))));
      }
    }
  }
  return true;
}

bool CImage32::DrawYLine(int x, int y1, int y2, TBpp32 c, unsigned char o) {
  if (x < 0 || x >= width_) return false;
  int lo = std::min(y1, y2), hi = std::max(y1, y2);
  if (hi < 0 || lo >= height_) return false;
  lo = std::max(lo, 0);
  hi = std::min(hi, height_ - 1);
  auto put = [&c, o](TBpp32* p) { PutYLinePixel(p, c, o); };
  // Grids draw hundreds of these per view update: down the block by the row length rather than
  // through a virtual address lookup per pixel.
  if (pixels_ != nullptr && ConsecutiveMemory()) {
    TBpp32* p = pixels_ + Offset(x, lo);
    for (int y = lo; y <= hi; ++y, p += width_) put(p);
    return true;
  }
  for (int y = lo; y <= hi; ++y) {
    if (TBpp32* p = PixelAddress(x, y)) put(p);
  }
  return true;
}

bool CImage32::DrawXLineAA(double x1, double x2, int y, TBpp32 c, unsigned char o) {
  if (y < 0 || y >= height_ || std::isnan(x1) || std::isnan(x2)) return false;
  const CBltInfo<TBpp32> info = FillRecord(BLT_NORMAL_DA, c, o);
  kelm::FillAA(&info, PixelAddress(0, y), width_, x1, x2);
  return true;
}

bool CImage32::DrawYLineAA(int x, double y1, double y2, TBpp32 c, unsigned char o) {
  if (x < 0 || x >= width_ || std::isnan(y1) || std::isnan(y2)) return false;
  const double lo = std::min(y1, y2), hi = std::max(y1, y2);
  if (hi < 0 || lo >= height_) return false;
  const double tlo = std::trunc(lo), thi = std::trunc(hi);
  const int start = tlo < 0 ? 0 : static_cast<int>(tlo);
  const int end = thi > height_ - 1 ? height_ - 1 : static_cast<int>(thi);
  const double lo0 = std::max(lo, 0.0);
  const double fracLo = lo0 - std::trunc(lo0);
  // Coverage of a row, 0..255, every division by 255 truncating.
  auto scaled = [o](int k) { return static_cast<unsigned char>(k * o / 255); };
  auto coverage = [&](int row) -> unsigned char {
    if (tlo == thi) return scaled(static_cast<int>((hi - thi - fracLo) * 255));
    if (row == tlo) return scaled(255 - static_cast<int>(fracLo * 255));
    if (row == thi) return scaled(static_cast<int>((hi - thi) * 255));
    return o;
  };
  for (int y = start; y <= end; ++y) {
    if (TBpp32* p = PixelAddress(x, y)) PixelSetDAInline(p, c, coverage(y));
  }
  return true;
}

bool CImage32::FillCircle(double cx, double cy, double r, TBpp32 c, unsigned char o, bool aa) {
  if (!(r > 0) || cx + r < 0 || cy + r < 0 || cx - r > width_ || cy - r > height_) return false;
  if (std::isnan(cx) || std::isnan(cy)) return false;
  // Rows outside the image draw nothing, so the walk is limited to the image.
  const int first = ClampToInt(std::trunc(cy - r), 0, height_);
  const int last = ClampToInt(std::trunc(cy + r), -1, height_ - 1);
  for (int y = first; y <= last; ++y) {
    const double d = r * r - (y - cy) * (y - cy);
    if (!(d > 0)) continue;
    const double s = std::sqrt(d);
    if (aa) {
      DrawXLineAA(cx - s, cx + s, y, c, o);
    } else {
      // Ends beyond the row clip the same way once clamped just outside it.
      DrawXLine(ClampToInt(std::trunc(cx - s), -1, width_), ClampToInt(std::trunc(cx + s), -1, width_),
                y, c, o);
    }
  }
  return true;
}

// ---- Filters ----

bool CImage32::Filter(int x, int y, int w, int h, TFilterType kind, TBpp32 c) {
  auto each = [&](auto op) {
    return ForEachRowClipped(*this, x, y, w, h, [&](TBpp32* row, int, int, int n) {
      for (int i = 0; i < n; ++i) op(row[i]);
    });
  };
  switch (kind) {
    case FILTER_AND:
    case FILTER_OR:
    case FILTER_XOR:
    case FILTER_NOT:
      return ForEachRowClipped(*this, x, y, w, h, [&](TBpp32* row, int, int, int n) {
        FilterBitwise(row, n, kind, c);
      });
    case FILTER_THRESHOLD:
      return each([](TBpp32& p) { p.a = p.a >= 128 ? 255 : 0; });
    case FILTER_FLATTEN:
      // p over an opaque-or-not copy of c; the result keeps c's alpha.
      return each([&c](TBpp32& p) {
        TBpp32 t = c;
        kelm::PixelSet(&t, &p, 255);
        p = t;
      });
    case FILTER_DARK_TO_ALPHA:
      // alpha = ((255 - Y) * (a + 1)) >> 8, colour from c
      return each([&c](TBpp32& p) {
        const uint32_t yl = ARGB2Y(p);
        const uint32_t a = p.a;
        p = c;
        p.a = static_cast<uint8_t>(((255 - yl) * (a + 1)) >> 8);
      });
    case FILTER_GREY:
      return each([](TBpp32& p) { p.b = p.g = p.r = ARGB2Y(p); });
    case FILTER_MEAN_TO_ALPHA:
      // alpha = 255 - (B + G + R) / 3, colour from c
      return each([&c](TBpp32& p) {
        const uint8_t a = static_cast<uint8_t>(255 - (p.b + p.g + p.r) / 3);
        p = c;
        p.a = a;
      });
  }
  return FillTest(x, y, w, h);
}

}  // namespace kelm
