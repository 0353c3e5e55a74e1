// The rotated tip blits (brush_tip_blit.h): one row walk, four ways of sampling the tip.
#include "dizov/brush/brush_tip_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kelm/base/airbrush_table.h"
#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// d(v) = (v + ((v + 1) >> 8) + 1) >> 8: the rounded division by 255.
inline int64_t D255(int64_t v) { return (v + ((v + 1) >> 8) + 1) >> 8; }

// The paper texture on weight a (0..65535) with texel t and strength e:
//   0: d((255 - e) a + e d(a t))
//   1: n = 255 - t, d(n e) unless e = 255; a - 257 n, at least 0
//   2: d(a t), then d(a e) unless e = 255
inline int64_t Textured(int64_t a, int t, int e, int op) {
  switch (op) {
    case 0: return D255((255 - e) * a + e * D255(a * t));
    case 1: {
      int64_t n = 255 - t;
      if (e != 255) n = D255(n * e);
      return std::max<int64_t>(0, a - 257 * n);
    }
    case 2: {
      a = D255(a * t);
      return e != 255 ? D255(a * e) : a;
    }
    default: return a;
  }
}

// What one sample gives: the coverage (C forms) or the colour (colour forms); skip when empty.
struct CoverageSample {
  uint32_t c = 0;
};
inline bool Empty(CoverageSample s) { return s.c == 0; }
inline bool Empty(TBpp32 s) { return s.Value() == 0; }

// Narrows the steps [first, last] to those i at which p + i s lies in [lo, hi].
inline void Within(int64_t p, int64_t s, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
  if (s == 0) {
    if (p < lo || p > hi) last = first - 1;
    return;
  }
  if (s < 0) {
    const int64_t l = -hi;
    hi = -lo, lo = l, p = -p, s = -s;
  }
  first = std::max(first, -FloorDiv(p - lo, s));
  last = std::min(last, FloorDiv(hi - p, s));
}

// A sampler's tip size when a sample whose 2 x 2 block lies wholly outside the tip (column
// below -1 or at least the width, likewise the row) is empty, as PixelGetAA makes it; 0 when
// not known (the Tri forms also read the next level at half the position).
struct TipBounds {
  int64_t w = 0, h = 0;
};

// The sampler of a C or Tri form: one sample at a 16.16 position, and a row of them taken one
// by one.
template <class F>
struct PointSampler {
  F one;
  TipBounds bounds;
  auto One(int64_t x, int64_t y) const { return one(x, y); }
  template <class S>
  void Row(int64_t x, int64_t y, int64_t sx, int64_t sy, int n, S* out) const {
    for (int i = 0; i < n; ++i, x += sx, y += sy) out[i] = one(x, y);
  }
};
template <class F>
PointSampler<F> PerPoint(F one, TipBounds bounds = {}) {
  return PointSampler<F>{one, bounds};
}

// The tip inside a transparent border of one pixel, in a buffer kept per thread; null when it
// cannot be had. PixelGetAA reads pixels outside an image as transparent, so a block over the
// tip's edge holds the same four pixels in the bordered copy, where the row sampler reads it
// straight from the rows like the inner ones instead of one sample at a time.
const CImage32* Bordered(const CImage32& tip) {
  thread_local CImage32 bordered;
  const int w = tip.Width(), h = tip.Height();
  if (!tip.HasPixels() || w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
  if (!bordered.Resize(w + 2, h + 2)) return nullptr;
  TBpp32* p = bordered.Pixels();
  const size_t side = size_t(w) + 2;
  std::fill_n(p, side, TBpp32{});
  for (int y = 0; y < h; ++y) {
    TBpp32* row = p + (size_t(y) + 1) * side;
    row[0] = TBpp32{};
    std::memcpy(static_cast<void*>(row + 1), tip.PixelAddressNC(0, y), sizeof(TBpp32) * size_t(w));
    row[w + 1] = TBpp32{};
  }
  std::fill_n(p + (size_t(h) + 1) * side, side, TBpp32{});
  return &bordered;
}

// The colour form's sampler: a row of samples of the tip at once (its blocks read straight from
// the rows of the bordered copy), the bits of one PixelGetAA per pixel.
struct ColourRowSampler {
  const CImage32& tip;
  const CImage32* bordered = Bordered(tip);
  TipBounds bounds{tip.Width(), tip.Height()};
  TBpp32 One(int64_t x, int64_t y) const {
    TBpp32 out{};
    PixelGetAA(&tip, x, y, out);
    return out;
  }
  void Row(int64_t x, int64_t y, int64_t sx, int64_t sy, int n, TBpp32* out) const {
    if (bordered != nullptr) {
      PixelGetAARow(bordered, x + 65536, y + 65536, sx, sy, n, out);
    } else {
      PixelGetAARow(&tip, x, y, sx, sy, n, out);
    }
  }
};

// Colour samples widened to 16 bits a channel, each byte v becoming 257 v (the byte twice), four
// pixels at a time.
void Widen(const TBpp32* s, TBpp64* out, int n) {
  typedef uint8_t U8x16 __attribute__((vector_size(16)));
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    U8x16 v;
    std::memcpy(&v, static_cast<const void*>(s + j), sizeof v);
    const U8x16 lo = __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const U8x16 hi =
        __builtin_shufflevector(v, v, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    std::memcpy(static_cast<void*>(out + j), &lo, sizeof lo);
    std::memcpy(static_cast<void*>(out + j + 2), &hi, sizeof hi);
  }
  for (; j < n; ++j) {
    out[j] = TBpp64{uint16_t(s[j].b * 257), uint16_t(s[j].g * 257), uint16_t(s[j].r * 257),
                    uint16_t(s[j].a * 257)};
  }
}

template <class D, class Mask, class Sampler>
void Walk(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
          double angle, int tipW, int tipH, int mirror, const Mask* mask, int maskOfsX,
          int maskOfsY, TTipWriter<TImagePixel<D>> writer, Sampler sample) {
  using P = TImagePixel<D>;
  if (info == nullptr || dst == nullptr || writer == nullptr || scale == 0) return;
  const NRECT box(0, 0, tipW, tipH);
  double bw = 0, bh = 0;
  MinRotRect(&box, angle, &bw, &bh);
  const double hxd = std::ceil(bw * scale * 0.5), hyd = std::ceil(bh * scale * 0.5);
  // Tips are small; a box past the int range has nothing to draw in a tiled buffer.
  if (!(std::abs(hxd) < 1e8 && std::abs(hyd) < 1e8 && std::abs(cx) < 1e9 && std::abs(cy) < 1e9)) {
    return;
  }
  const int hx = int(hxd), hy = int(hyd);
  const double R = (hx == 0 && hy == 0) ? 0 : std::trunc(std::sqrt(double(hx) * hx + double(hy) * hy));
  const int x0 = int(std::floor(cx - hx)), y0 = int(std::floor(cy - hy));
  if (2 * hy < 0) return;
  const double k = 1 / scale, cs = std::cos(angle), sn = std::sin(angle);
  const int64_t cx16 = int64_t(tipW * 0.5 * 65536), cy16 = int64_t(tipH * 0.5 * 65536);
  const int64_t stepU = int64_t(k * cs * 65536), stepV = int64_t(k * sn * 65536);
  const int64_t mirX = int64_t{tipW} * 65536 + 32767, mirY = int64_t{tipH} * 65536 + 32767;
  const CImage8* tex = info->texture;
  const bool textured = tex != nullptr && tex->Width() > 0 && tex->Height() > 0;
  const int texE = std::clamp(info->textureDensity, 0, 255);
  const double power = info->falloff != nullptr ? info->falloff->power : 1.0;
  const int64_t opacity = info->opacity;
  const int W = dst->Width(), H = dst->Height();
  using Tile = typename D::TileType;
  using Sample = decltype(sample.One(int64_t{0}, int64_t{0}));
  // The samples of a row, taken a piece at a time by the sampler's row form.
  constexpr int kPiece = 256;
  Sample samples[kPiece];
  P colours[kPiece];
  TBltChannel<P> weights[kPiece];
  // The weight of pixel x of row y after the mask, the paper texture and the falloff.
  const bool plain = mask == nullptr && !textured && info->falloff == nullptr;
  int y = 0;
  const auto weigh = [&](int x, int64_t a) {
    if (mask != nullptr) {
      const int mxp = x + maskOfsX, myp = y + maskOfsY;
      const int m = (mxp < 0 || myp < 0 || mxp >= mask->Width() || myp >= mask->Height())
                        ? 0
                        : mask->PixelGet(mxp, myp).v;
      if (m != 255) a = D255(a * m);
    }
    const auto texture = [&] {
      const int t = tex->PixelGetLoop(x + info->textureX, y + info->textureY).v;
      a = Textured(a, t, texE, info->textureMode);
    };
    if (textured && info->textureFirst) texture();
    if (info->falloff != nullptr) {
      const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
      const double dist = std::sqrt(ex * ex + ey * ey);
      // A tip that rounds to nothing (R = 0) keeps only a pixel centred on the centre.
      const double r = dist == 0 ? 0 : (R == 0 ? 2.0 : dist / R);
      a = r < 1.0 ? int64_t(double(a) * CDistanceTable::Gauss(r, power)) : 0;
    }
    if (textured && !info->textureFirst) texture();
    return a;
  };
  for (y = y0; y <= y0 + 2 * hy; ++y) {
    info->x = x0;
    info->y = y;
    // Rows and columns outside the buffer draw nothing; sampling has no other effect.
    if (y < 0 || y >= H) continue;
    const double dx = (x0 - cx) * k, dy = (y - cy) * k;
    const int64_t u = int64_t((dx * cs - dy * sn) * 65536), v = int64_t((dx * sn + dy * cs) * 65536);
    // Position of column x0 and its step: mirrored positions run from the far edge.
    const int64_t px0 = mirror == 1 ? mirX - (u + cx16) : u + cx16 - 32768;
    const int64_t py0 = mirror == 2 ? mirY - (v + cy16) : v + cy16 - 32768;
    const int64_t spx = mirror == 1 ? -stepU : stepU, spy = mirror == 2 ? -stepV : stepV;
    int xs = std::max(x0, 0), xe = std::min(x0 + 2 * hx, W - 1);
    // Columns whose samples lie wholly outside the tip are empty: skip them unsampled.
    const TipBounds b = sample.bounds;
    const int64_t ps = px0 + int64_t(xs - x0) * spx, qs = py0 + int64_t(xs - x0) * spy;
    constexpr int64_t kFar = int64_t{1} << 56;
    if (b.w > 0 && xs <= xe && std::max({std::abs(ps), std::abs(qs), std::abs(spx), std::abs(spy)}) < kFar) {
      int64_t first = 0, last = xe - xs;
      Within(ps, spx, -65536, b.w * 65536 - 1, first, last);
      Within(qs, spy, -65536, b.h * 65536 - 1, first, last);
      if (first > last) {
        xe = xs - 1;
      } else {
        xe = int(xs + last);
        xs = int(xs + first);
      }
    }
    int cell = -1;
    // The row of the current cell's tile (tiles are whole 128 x 128 blocks): one address a
    // cell instead of a call a pixel.
    P* row = nullptr;
    for (int xp = xs; xp <= xe; xp += kPiece) {
      const int n = std::min(kPiece, xe - xp + 1);
      sample.Row(px0 + int64_t(xp - x0) * spx, py0 + int64_t(xp - x0) * spy, spx, spy, n, samples);
      for (int i = 0; i < n;) {
        if (Empty(samples[i])) {
          ++i;
          continue;
        }
        // A run: the non-empty samples from i on within this cell, written in one call.
        const int x = xp + i;
        const int last = std::min(n, i + 128 - (x & 127));
        int end = i + 1;
        while (end < last && !Empty(samples[end])) ++end;
        const int c = dst->CellIndex(x >> 7, y >> 7);
        if (c != cell) {
          cell = c;
          Tile* tile = dst->TileAlloc(x >> 7, y >> 7);
          row = tile != nullptr ? tile->PixelAddress(0, y & 127) : nullptr;
        }
        if (row == nullptr) {
          i = end;
          continue;
        }
        if constexpr (std::is_same_v<Sample, CoverageSample>) {
          for (int j = i; j < end; ++j) {
            int64_t a = D255(int64_t{samples[j].c} * opacity);
            if (!plain) a = weigh(xp + j, a);
            weights[j] = TBltChannel<P>(std::clamp<int64_t>(a, 0, 65535));
            colours[j] = info->color;
          }
        } else {
          Widen(samples + i, colours + i, end - i);
          if (plain) {
            std::fill(weights + i, weights + end, TBltChannel<P>(std::clamp<int64_t>(opacity, 0, 65535)));
          } else {
            for (int j = i; j < end; ++j) {
              weights[j] = TBltChannel<P>(std::clamp<int64_t>(weigh(xp + j, opacity), 0, 65535));
            }
          }
        }
        writer(row + (x & 127), colours + i, weights + i, end - i);
        i = end;
      }
    }
  }
}

template <class Tip>
uint32_t Coverage(const Tip& tip, int64_t x, int64_t y) {
  TBpp8 out{};
  PixelGetAA(&tip, x, y, out);
  return out.v;
}

TBpp32 Colour(const CImage32& tip, int64_t x, int64_t y) {
  TBpp32 out{};
  PixelGetAA(&tip, x, y, out);
  return out;
}

}  // namespace

template <class D, class Tip, class Mask>
void BltRectRotAAC(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                   double angle, const Tip& tip, int mirror, const Mask* mask, int maskOfsX,
                   int maskOfsY, TTipWriter<TImagePixel<D>> writer) {
  Walk(info, dst, cx, cy, scale, angle, tip.Width(), tip.Height(), mirror, mask, maskOfsX,
       maskOfsY, writer, PerPoint([&](int64_t x, int64_t y) {
         return CoverageSample{Coverage(tip, x, y)};
       }, TipBounds{tip.Width(), tip.Height()}));
}

template <class D, class Tip, class Mask>
void BltRectRotTriC(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                    double angle, const Tip& tip, const Tip& next, double weight, int mirror,
                    const Mask* mask, int maskOfsX, int maskOfsY,
                    TTipWriter<TImagePixel<D>> writer) {
  const int64_t wt = int64_t(weight * 255.0);
  Walk(info, dst, cx, cy, scale, angle, tip.Width(), tip.Height(), mirror, mask, maskOfsX,
       maskOfsY, writer, PerPoint([&](int64_t x, int64_t y) {
         const int64_t c0 = Coverage(tip, x, y), c1 = Coverage(next, x / 2, y / 2);
         return CoverageSample{uint32_t(D255(c1 * wt + c0 * (255 - wt)))};
       }));
}

template <class D, class Tip, class Mask>
void BltRectRotAA(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                  double angle, const Tip& tip, int mirror, const Mask* mask, int maskOfsX,
                  int maskOfsY, TTipWriter<TImagePixel<D>> writer) {
  Walk(info, dst, cx, cy, scale, angle, tip.Width(), tip.Height(), mirror, mask, maskOfsX,
       maskOfsY, writer, ColourRowSampler{tip});
}

template <class D, class Tip, class Mask>
void BltRectRotTri(CBltInfo<TImagePixel<D>>* info, D* dst, double cx, double cy, double scale,
                   double angle, const Tip& tip, const Tip& next, double weight, int mirror,
                   const Mask* mask, int maskOfsX, int maskOfsY,
                   TTipWriter<TImagePixel<D>> writer) {
  const int64_t wt = int64_t(weight * 255.0);
  Walk(info, dst, cx, cy, scale, angle, tip.Width(), tip.Height(), mirror, mask, maskOfsX,
       maskOfsY, writer, PerPoint([&](int64_t x, int64_t y) {
         const TBpp32 s0 = Colour(tip, x, y), s1 = Colour(next, x / 2, y / 2);
         const auto blend = [wt](int c0, int c1) {
           return uint8_t(D255(int64_t{c1} * wt + int64_t{c0} * (255 - wt)));
         };
         return TBpp32{blend(s0.b, s1.b), blend(s0.g, s1.g), blend(s0.r, s1.r), blend(s0.a, s1.a)};
       }));
}

using Tile16 = CImageTile<CImage16, 128>;
using Tile64 = CImageTile<CImage64, 128>;
using Mask8 = CImageTile<CImage8, 128>;

template void BltRectRotAAC<Tile16, CImage8, Mask8>(CBltInfo<TBpp16>*, Tile16*, double, double,
                                                    double, double, const CImage8&, int,
                                                    const Mask8*, int, int, TTipWriter<TBpp16>);
template void BltRectRotTriC<Tile16, CImage8, Mask8>(CBltInfo<TBpp16>*, Tile16*, double, double,
                                                     double, double, const CImage8&,
                                                     const CImage8&, double, int, const Mask8*,
                                                     int, int, TTipWriter<TBpp16>);
template void BltRectRotAAC<Tile64, CImage8, Mask8>(CBltInfo<TBpp64>*, Tile64*, double, double,
                                                    double, double, const CImage8&, int,
                                                    const Mask8*, int, int, TTipWriter<TBpp64>);
template void BltRectRotTriC<Tile64, CImage8, Mask8>(CBltInfo<TBpp64>*, Tile64*, double, double,
                                                     double, double, const CImage8&,
                                                     const CImage8&, double, int, const Mask8*,
                                                     int, int, TTipWriter<TBpp64>);
template void BltRectRotAA<Tile64, CImage32, Mask8>(CBltInfo<TBpp64>*, Tile64*, double, double,
                                                    double, double, const CImage32&, int,
                                                    const Mask8*, int, int, TTipWriter<TBpp64>);
template void BltRectRotTri<Tile64, CImage32, Mask8>(CBltInfo<TBpp64>*, Tile64*, double, double,
                                                     double, double, const CImage32&,
                                                     const CImage32&, double, int, const Mask8*,
                                                     int, int, TTipWriter<TBpp64>);

}  // namespace kelm
