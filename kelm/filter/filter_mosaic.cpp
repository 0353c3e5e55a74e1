/*
 * Pixelates a layer into cell means and adds repeatable random noise. Both filters read from src,
 * write to dst and are written once as templates, with compile-time branches for colour,
 * single-channel and, in the noise, 1-bit pixels. Mosaic asks MosaicCellValue for one value per
 * cell and spreads it over the cell, while Noise reseeds the generator and walks the rectangle row
 * by row, so its result depends on the order of the draws. MosaicMix applies the selection for
 * both. The public overloads at the end only forward, apart from the seed setter and the median,
 * which does no work.
 */
#include "kelm/filter/filter_mosaic.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "kelm/base/progress.h"
#include "kelm/base/random.h"
#include "kelm/filter/color_tile_jobs.h"

namespace kelm {

namespace {

template <class P>
constexpr bool kMosaicColour = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

// The selection mix of a filtered value a over the source value b; m = 0 keeps b exactly (the
// rounding would move some 16-bit values by a step).
template <class P>
P MosaicMix(const P& a, const P& b, uint32_t m) {
  if (m == 0) return b;
  if (m == 255) return a;
  if constexpr (kMosaicColour<P>) {
    using C = decltype(a.r);
    // P is filled by position in the order blue, green, red, alpha, so the arguments must keep
    // that order.
    return P{C(Blend8(b.b, a.b, m)), C(Blend8(b.g, a.g, m)), C(Blend8(b.r, a.r, m)), C(Blend8(b.a, a.a, m))};
  } else {
    using C = decltype(a.v);
    return P{C(Blend8(b.v, a.v, m))};
  }
}

// Mean of the part of a cell that lies inside src. Colours are weighted by alpha so that clear
// pixels don't tint the result: one opaque pixel with red 200 beside one clear pixel gives red 200
// and alpha 255 / 2 = 127. The sums are 64-bit because two opaque 16-bit pixels at full value
// already exceed 32 bits.
template <class I>
typename I::PixelType MosaicCellValue(const I& src, int64_t cx, int64_t cy, int cw, int ch) {
  using P = typename I::PixelType;
  const int64_t x1 = std::min<int64_t>(cx + cw, src.Width()), y1 = std::min<int64_t>(cy + ch, src.Height());
  const int64_t x0 = std::max<int64_t>(cx, 0), y0 = std::max<int64_t>(cy, 0);
  uint64_t n = 0, alpha = 0, s[3] = {0, 0, 0};
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      const P p = src.PixelGet(int(x), int(y));
      // Counted before the transparency test, so clear pixels lower the mean alpha though they add
      // no colour.
      ++n;
      if constexpr (kMosaicColour<P>) {
        if (p.a == 0) continue;
        alpha += p.a;
        s[0] += uint64_t(p.b) * p.a;
        s[1] += uint64_t(p.g) * p.a;
        s[2] += uint64_t(p.r) * p.a;
      } else {
        s[0] += p.v;
      }
    }
  }
  if (n == 0) return P{};
  if constexpr (kMosaicColour<P>) {
    // With only clear pixels there is no weight to divide by; the cell becomes all zero.
    if (alpha == 0) return P{};
    using C = decltype(P{}.a);
    return P{C(s[0] / alpha), C(s[1] / alpha), C(s[2] / alpha), C(alpha / n)};
  } else {
    using C = decltype(P{}.v);
    return P{C(s[0] / n)};
  }
}

template <class I>
bool Mosaic(const CFilterInfo* info, const I& src, I& dst, int cw, int ch, int mode) {
  using P = typename I::PixelType;
  if (info == nullptr) return true;
  // A size of 0 or less would make the remainder below undefined or keep the loops from advancing.
  cw = std::max(cw, 1);
  ch = std::max(ch, 1);
  const NRECT& r = info->rect;
  const CImageTile<CImage8, 128>* mask = info->mask;
  // Moves the start back to a multiple of the cell size, so cells stay in place when the rectangle
  // changes: y = 50 with 16-pixel cells starts at 48. A negative start rounds toward 0 (-20 gives
  // -16), which drops only rows or columns outside the layer.
  const int64_t top = r.y - r.y % ch, left = r.x - r.x % cw;
  const int64_t bottom = int64_t(r.y) + r.height + ch, right = int64_t(r.x) + r.width + cw;
  for (int64_t cy = top; cy < bottom; cy += ch) {
    for (int64_t cx = left; cx < right; cx += cw) {
      // A cell wholly outside the layer has nothing to write.
      if (cx + cw <= 0 || cy + ch <= 0 || cx >= dst.Width() || cy >= dst.Height()) continue;
      const P value = MosaicCellValue(src, cx, cy, cw, ch);
      bool whole = mask == nullptr;
      if (mask != nullptr && mode == 1) {
        uint64_t sum = 0;
        for (int64_t y = cy; y < cy + ch; ++y)
          for (int64_t x = cx; x < cx + cw; ++x)
            sum += FilterMaskValue(mask, int(x + info->ofsX), int(y + info->ofsY));
        // Integer division sets the threshold. In a 16 x 16 cell one fully selected pixel gives
        // 255 / 256 = 0 and the cell is skipped; two give 510 / 256 = 1 and the whole cell is
        // replaced. A skipped cell is not written, so dst keeps what it held.
        if (sum / (uint64_t(cw) * uint64_t(ch)) == 0) continue;  // the source pixels stay
        whole = true;
      }
      const int64_t x0 = std::max<int64_t>(cx, 0), y0 = std::max<int64_t>(cy, 0);
      const int64_t x1 = std::min<int64_t>(cx + cw, dst.Width()), y1 = std::min<int64_t>(cy + ch, dst.Height());
      for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
          if (whole) {
            dst.PixelSet(int(x), int(y), value);
          } else {
            const uint32_t m = FilterMaskValue(mask, int(x + info->ofsX), int(y + info->ofsY));
            dst.PixelSet(int(x), int(y), MosaicMix(value, src.PixelGet(int(x), int(y)), m));
          }
        }
      }
    }
    CallbackPercent(info->callback, int(std::min<int64_t>(cy, INT32_MAX)), int(top), int(std::min<int64_t>(bottom, INT32_MAX)));
  }
  return true;
}

// Atomic because the seed may be set on one thread while a noise run reads it on another. Until
// NoiseSeed is called, runs start from 0.
std::atomic<unsigned long long> gNoiseSeed{0};

// One offset in -half .. r - 1 - half. Ranges beyond the generator's 15 bits scale one draw over
// the range, so that strong 16-bit noise stays centred instead of only darkening.
int NoiseOffset(int r, int half) {
  const int d = NRand();
  // r = 25 and half = 12 give -12..12. For r = 65535 the scaled draw runs from 0 to 65533, so
  // offsets span -32767..32766; the product needs 64 bits.
  return (r > 32768 ? int(int64_t(d) * r / 32768) : d % r) - half;
}

template <class C>
C NoiseAdd(C v, int offset, int top) {
  return C(std::clamp(int(v) + offset, 0, top));
}

template <class I>
bool Noise(const CFilterInfo* info, const I& src, I& dst, double amount, int mode) {
  using P = typename I::PixelType;
  if (info == nullptr) return true;
  constexpr bool kWide = std::is_same_v<P, TBpp64> || std::is_same_v<P, TBpp16>;
  constexpr int kTop = kWide ? 65535 : 255;
  // Amounts beyond any sensible strength are held where the conversion stays defined.
  const int r = std::max(1, int(std::clamp(amount, 0.0, 1.0e4) * kTop));
  const int half = r / 2;
  const NRECT& rect = info->rect;
  // Both ends are clamped to the layer, since the rectangle may reach past it; the sum is formed
  // in 64 bits so that it can't overflow.
  const int x0 = std::clamp(rect.x, 0, src.Width()), x1 = int(std::clamp<int64_t>(int64_t(rect.x) + rect.width, 0, src.Width()));
  const int y0 = std::clamp(rect.y, 0, src.Height()), y1 = int(std::clamp<int64_t>(int64_t(rect.y) + rect.height, 0, src.Height()));
  const CImageTile<CImage8, 128>* mask = info->mask;
  // Restarted on each run. The sequence follows the pixel walk, so a changed rectangle or a
  // changed set of transparent pixels gives later pixels other draws.
  NRandSeed(gNoiseSeed.load());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const P p = src.PixelGet(x, y);
      P n = p;
      if constexpr (std::is_same_v<P, TBpp1>) {
        // The cap at 128 limits the chance to one half, the most random a bit can get. Amount 0.25
        // gives r = 63 and inverts about 63 of 256 pixels. The draw comes before the mask test, so
        // the selection doesn't shift the sequence.
        const int t = std::min(r, 128);
        if ((NRand() & 0xFF) < t) n.v = uint8_t(p.v ^ 1);
        if (mask == nullptr || FilterMaskValue(mask, x + info->ofsX, y + info->ofsY) >= 128) dst.PixelSet(x, y, n);
        continue;
      } else if constexpr (kMosaicColour<P>) {
        if (p.a == 0) {
          dst.PixelSet(x, y, p);
          continue;
        }
        if (mode == 1) {
          // One offset for all three channels changes brightness rather than hue, until a channel
          // hits its limit.
          const int d = NoiseOffset(r, half);
          n.r = NoiseAdd(p.r, d, kTop);
          n.g = NoiseAdd(p.g, d, kTop);
          n.b = NoiseAdd(p.b, d, kTop);
        } else {
          // Separate statements fix the draw order as red, green, blue; reordering them changes
          // the picture for a given seed.
          n.r = NoiseAdd(p.r, NoiseOffset(r, half), kTop);
          n.g = NoiseAdd(p.g, NoiseOffset(r, half), kTop);
          n.b = NoiseAdd(p.b, NoiseOffset(r, half), kTop);
        }
      } else {
        n.v = NoiseAdd(p.v, NoiseOffset(r, half), kTop);
      }
      // The continue above doesn't stop the template from being compiled for 1-bit pixels, so this
      // branch keeps MosaicMix from being instantiated for them.
      if constexpr (!std::is_same_v<P, TBpp1>) {
        const uint32_t m = mask != nullptr ? FilterMaskValue(mask, x + info->ofsX, y + info->ofsY) : 255;
        dst.PixelSet(x, y, MosaicMix(n, p, m));
      }
    }
    // Measured against the unclipped rectangle, so a rectangle that starts above the layer begins
    // its reports above 0.
    CallbackPercent(info->callback, double(y - rect.y) / rect.height * 100.0);
  }
  return true;
}

template <class I>
bool NoiseInPlace(const CFilterInfo* info, I& image, double amount, int mode) {
  // Taken before Noise writes, so src stays unchanged during the run. Pixels that Noise doesn't
  // write keep their value, as the image itself is dst.
  const I copy(&image);
  return Noise(info, copy, image, amount, mode);
}

}  // namespace

bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage64, 128>& src, CImageTile<CImage64, 128>& dst,
                  int cellWidth, int cellHeight, int mode) {
  return Mosaic(info, src, dst, cellWidth, cellHeight, mode);
}
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage32, 128>& src, CImageTile<CImage32, 128>& dst,
                  int cellWidth, int cellHeight, int mode) {
  return Mosaic(info, src, dst, cellWidth, cellHeight, mode);
}
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage16, 128>& src, CImageTile<CImage16, 128>& dst,
                  int cellWidth, int cellHeight, int mode) {
  return Mosaic(info, src, dst, cellWidth, cellHeight, mode);
}
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage8, 128>& src, CImageTile<CImage8, 128>& dst,
                  int cellWidth, int cellHeight, int mode) {
  return Mosaic(info, src, dst, cellWidth, cellHeight, mode);
}

void NoiseSeed(unsigned long long seed) { gNoiseSeed.store(seed); }

bool FilterNoise(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double amount, int mode) {
  return NoiseInPlace(info, image, amount, mode);
}
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double amount, int mode) {
  return NoiseInPlace(info, image, amount, mode);
}
// Single-channel and 1-bit forms have no mode parameter; the 0 passed on is not read for these
// pixel types.
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage16, 128>& image, double amount) {
  return NoiseInPlace(info, image, amount, 0);
}
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double amount) {
  return NoiseInPlace(info, image, amount, 0);
}
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage1, 128>& image, double amount) {
  return NoiseInPlace(info, image, amount, 0);
}
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage64, 128>& src, CImageTile<CImage64, 128>& dst,
                 double amount, int mode) {
  return Noise(info, src, dst, amount, mode);
}
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage32, 128>& src, CImageTile<CImage32, 128>& dst,
                 double amount, int mode) {
  return Noise(info, src, dst, amount, mode);
}
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage16, 128>& src, CImageTile<CImage16, 128>& dst,
                 double amount) {
  return Noise(info, src, dst, amount, 0);
}
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage8, 128>& src, CImageTile<CImage8, 128>& dst,
                 double amount) {
  return Noise(info, src, dst, amount, 0);
}
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage1, 128>& src, CImageTile<CImage1, 128>& dst,
                 double amount) {
  return Noise(info, src, dst, amount, 0);
}

// The parameters are unnamed because none is read. A caller has to check the result, as dst is not
// filled.
bool MedianFilter(const CFilterInfo*, const CImageTile<CImage32, 128>&, CImageTile<CImage32, 128>&, int) {
  return false;
}

}  // namespace kelm
