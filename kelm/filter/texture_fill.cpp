/*
 * Paints a pattern into a tiled target by inverse mapping: each target pixel is carried to a 16.16
 * point in the pattern and sampled there. The public functions lead to TexRun, colour patterns by
 * way of Texture32, which may first build a hue-shifted copy. TexRun computes the mapping once,
 * then prepares one TexParam per target tile and runs them as parallel jobs. Each job samples with
 * TexSample and writes through TexWriteColour or TexWriteInk. The jobs share the pattern, mask,
 * dither and settings for reading only, and each writes to its own tile.
 */
#include "kelm/filter/texture_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/pixel/sample_loop8.h"

namespace kelm {
namespace {

// Must equal the tile size in the CImageTile<..., 128> types, since jobs loop over a tile with it
// and turn cell numbers into pixels.
constexpr int kTexTile = 128;
// The limit is inclusive: a 255 x 257 pattern (65,535 pixels) is cached, a 256 x 256 one (65,536)
// is not.
constexpr int64_t kTexCachePixels = 65535;
// Doubles outside this range saturate before the conversion to integers.
constexpr double kTexLimit = 4.0e18;

inline int64_t TexTrunc(double v) {
  // Only NaN differs from itself. It has to be caught here, because clamp would pass it on and
  // converting it to an integer is undefined.
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -kTexLimit, kTexLimit));
}

// div255(v) = (v + 1 + ((v + 1) >> 8)) >> 8
inline uint32_t TexDiv255(uint32_t v) { return (v + 1 + ((v + 1) >> 8)) >> 8; }
// a * f / 255 by div255, only when f is not 255.
inline uint32_t TexScale(uint32_t a, uint32_t f) { return f == 255 ? a : TexDiv255(a * f); }

// Wraps v into 0..n-1, for n > 0. The % operator keeps the sign of v, so -1 with n = 5 gives -1,
// which the second step turns into 4.
inline int64_t TexWrap(int64_t v, int64_t n) {
  const int64_t r = v % n;
  return r < 0 ? r + n : r;
}

// The input of one tile job, copied from a common base in TexRun. One of tile32, tile8 and tile1
// is set and selects the write path. The pointers own nothing, so what they refer to must outlive
// the run.
struct TexParam {
  int64_t stepXx, stepXy, startX, startY, stepYx, stepYy, shiftX, shiftY;
  CImage32* tile32;
  CImage8* tile8;
  CImage1* tile1;
  const CImageTile<CImage8, 128>* mask;
  int patternWidth, patternHeight;
  int tileX, tileY;
  const CDither* dither;
  const CFilterTextureInfo* info;
  const void* pattern;
  bool slowHue;
};

// Writes colour c (alpha > 0) at opacity m into whichever target the job has.
inline void TexWriteColour(const TexParam& p, int x, int y, TBpp32 c, uint32_t m) {
  const CFilterTextureInfo& in = *p.info;
  if (p.tile32 != nullptr) {
    // The colour's own alpha is left out of a, because c is handed over with it.
    const uint32_t a = TexScale(m, uint32_t(in.density));
    if (in.protectAlpha) {
      p.tile32->PixelSet(x, y, c, uint8_t(a));
    } else {
      p.tile32->PixelSetDA(x, y, c, uint8_t(a));
    }
    return;
  }
  // Single-channel targets can't store the colour's alpha, so it goes into the opacity. With m =
  // 255, c.a = 128 and density 128, a becomes 128 and then 64, which bilevel below would turn into
  // 0.
  uint32_t a = TexScale(m, c.a);
  a = TexScale(a, uint32_t(in.density));
  const uint8_t y8 = ARGB2Y(c);
  if (p.tile8 != nullptr) {
    // 8-bit targets hold darkness, not brightness: black is 255, as in TexWriteInk.
    uint32_t v = 255u - y8;
    if (in.bilevel) {
      v = v >= 128 ? 255 : 0;
      a = a >= 128 ? 255 : 0;
    }
    p.tile8->PixelSet(x, y, TBpp8{uint8_t(v)}, uint8_t(a));
  } else if (p.tile1 != nullptr && a >= 128) {
    // Dithering uses target coordinates, not tile ones, so the dot pattern runs on across tile
    // borders. At sufficient opacity a light colour writes 0 and so erases a pixel that was set.
    const bool on = p.dither->Exists(p.tileX + x, p.tileY + y, uint8_t(255 - y8));
    p.tile1->PixelSet(x, y, TBpp1{uint8_t(on ? 1 : 0)});
  }
}

// Black at coverage w (8- and 1-bit patterns): a = m x density x w, each by div255.
inline void TexWriteInk(const TexParam& p, int x, int y, uint32_t w, uint32_t m) {
  const CFilterTextureInfo& in = *p.info;
  if (p.tile32 != nullptr) {
    const uint32_t a = TexScale(TexScale(m, uint32_t(in.density)), w);
    if (in.protectAlpha) {
      p.tile32->PixelSet(x, y, TBpp32{0, 0, 0, 255}, uint8_t(a));
    } else {
      p.tile32->PixelSetDA(x, y, TBpp32{0, 0, 0, 255}, uint8_t(a));
    }
    return;
  }
  // For 1-bit targets this opacity is itself dithered, with no threshold of 128 as in
  // TexWriteColour, and pixels are only ever set, never cleared.
  uint32_t a = TexScale(TexScale(m, uint32_t(in.density)), w);
  if (p.tile8 != nullptr) {
    if (in.bilevel) a = a >= 128 ? 255 : 0;
    p.tile8->PixelSet(x, y, TBpp8{255}, uint8_t(a));
  } else if (p.tile1 != nullptr && p.dither->Exists(p.tileX + x, p.tileY + y, uint8_t(a))) {
    p.tile1->PixelSet(x, y, TBpp1{1});
  }
}

// The pattern's sample at 16.16 point (px, py): a colour, or a coverage for 8- and 1-bit patterns.
// False skips the pixel.
template <class Pattern>
bool TexSample(const TexParam& p, const Pattern& pat, int64_t px, int64_t py, typename Pattern::PixelType& out) {
  const CFilterTextureInfo& in = *p.info;
  constexpr bool kBits = std::is_same_v<Pattern, CImageTile<CImage1, 128>>;
  // 1-bit patterns always take the nearest pixel, even when smooth is set.
  if (!in.smooth || kBits) {
    // The shift rounds down for negative values too: px = -1 gives column -1, not 0. Column 0 is
    // therefore not doubled at the origin, and repeating wraps -1 to the last column.
    int64_t ix = (px >> 16) + p.shiftX, iy = (py >> 16) + p.shiftY;
    if (in.repeat) {
      ix = TexWrap(ix, p.patternWidth);
      iy = TexWrap(iy, p.patternHeight);
    } else if (ix < 0 || iy < 0 || ix >= p.patternWidth || iy >= p.patternHeight) {
      return false;
    }
    out = pat.PixelGet(int(ix), int(iy));
  } else {
    // shiftX and shiftY are whole pattern pixels, so they are scaled to 16.16 before being added.
    const int64_t sx = px + p.shiftX * 65536, sy = py + p.shiftY * 65536;
    if (in.repeat) {
      // An empty pattern has nothing to repeat. The stored patternWidth can't reveal this, as
      // TexRun raises it to at least 1.
      if (pat.Width() <= 0 || pat.Height() <= 0) return false;
      PixelGetAALoop(&pat, sx, sy, out);
    } else {
      PixelGetAA(&pat, sx, sy, out);
    }
  }
  if constexpr (std::is_same_v<typename Pattern::PixelType, TBpp32>) {
    // A fully transparent sample paints nothing, so the caller can leave the target pixel alone.
    return out.a != 0;
  } else {
    return out.v != 0;
  }
}

template <class Pattern>
struct CFilterTextureThread {
  using Param = TexParam;
  // Fills one tile. It finds the pattern point of the tile's first pixel, then only adds the
  // steps. Integer addition is exact, so the result equals multiplying out every position, and
  // neighbouring tiles meet without a seam.
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    const auto& p = *static_cast<const TexParam*>(GetParallelFuncParam(job, slot, count, code));
    const auto& pat = *static_cast<const Pattern*>(p.pattern);
    const CFilterTextureInfo& in = *p.info;
    // The pattern lies on the document: a target at an offset reads it at its document pixels.
    const int64_t docX = int64_t(p.tileX) + in.ofsX, docY = int64_t(p.tileY) + in.ofsY;
    // For tile column 1 and ofsX = 10, docX is 128 + 10 = 138, so the row starts 138 pixel steps
    // from startX, plus the row steps for docY.
    int64_t rowX = p.startX + docX * p.stepXx + docY * p.stepYx;
    int64_t rowY = p.startY + docX * p.stepXy + docY * p.stepYy;
    for (int y = 0; y < kTexTile; ++y, rowX += p.stepYx, rowY += p.stepYy) {
      int64_t px = rowX, py = rowY;
      for (int x = 0; x < kTexTile; ++x, px += p.stepXx, py += p.stepXy) {
        uint32_t m = 255;
        if (p.mask != nullptr) {
          const int64_t mx = int64_t(in.ofsX) + p.tileX + x, my = int64_t(in.ofsY) + p.tileY + y;
          // Outside the mask counts as unselected. The continue still runs the loop's increments,
          // so px and py stay in step with x.
          if (mx < 0 || my < 0 || mx >= p.mask->Width() || my >= p.mask->Height()) continue;
          m = p.mask->PixelGet(int(mx), int(my)).v;
          if (m == 0) continue;
        }
        typename Pattern::PixelType c{};
        if (!TexSample(p, pat, px, py, c)) continue;
        if constexpr (std::is_same_v<typename Pattern::PixelType, TBpp32>) {
          // Dark colours become opaque black and light ones fade out: with alpha 255 and luminance
          // 55, the new alpha is 255 x 200 / 255 = 200.
          if (in.lumToAlpha) c = TBpp32{0, 0, 0, uint8_t(TexDiv255(uint32_t(c.a) * (255u - ARGB2Y(c))))};
          if (p.slowHue) c = FilterTextureHue(c, in.hue);
          TexWriteColour(p, x, y, c, m);
        } else if constexpr (std::is_same_v<typename Pattern::PixelType, TBpp8>) {
          TexWriteInk(p, x, y, c.v, m);
        } else {
          // A set pixel of a 1-bit pattern counts as full coverage; clear ones were already
          // skipped by TexSample.
          TexWriteInk(p, x, y, 255, m);
        }
      }
    }
  }
};

template <class Pattern>
void TexRun(CImageTile<CImage32, 128>* t32, CImageTile<CImage8, 128>* t8, CImageTile<CImage1, 128>* t1,
            const NRECT& rect, const CImageTile<CImage8, 128>* mask, const Pattern* pattern, double w, double h,
            const CFilterTextureInfo* info, const CDither& dither, bool slowHue) {
  if (pattern == nullptr || info == nullptr) return;
  TexParam base{};
  // w and h serve only the mapping and may differ from the pattern's real size, which is used for
  // wrapping below.
  GetFillTextureVar(info, std::max(1.0, w), std::max(1.0, h), base.shiftX, base.shiftY, base.startX, base.startY,
                    base.stepXx, base.stepXy, base.stepYx, base.stepYy);
  base.mask = mask;
  // At least 1, because TexWrap divides by these.
  base.patternWidth = std::max(1, pattern->Width());
  base.patternHeight = std::max(1, pattern->Height());
  base.dither = &dither;
  base.info = info;
  base.pattern = pattern;
  base.slowHue = slowHue;
  // rect only selects tiles. A job fills its whole 128 x 128 tile, so within a selected tile
  // nothing but the mask limits what is painted.
  NRECT cells = rect;
  cells.AlignDiv(kTexTile);
  std::vector<TexParam> params;
  for (int r = cells.y; r < cells.y + cells.height; ++r) {
    for (int c = cells.x; c < cells.x + cells.width; ++c) {
      TexParam p = base;
      if (t32 != nullptr) p.tile32 = t32->TileAlloc(c, r);
      else if (t8 != nullptr) p.tile8 = t8->TileAlloc(c, r);
      else if (t1 != nullptr) p.tile1 = t1->TileAlloc(c, r);
      // A cell for which TileAlloc returned no tile gets no job; the others are still painted.
      if (p.tile32 == nullptr && p.tile8 == nullptr && p.tile1 == nullptr) continue;
      p.tileX = c * kTexTile;
      p.tileY = r * kTexTile;
      params.push_back(p);
    }
  }
  if (!params.empty()) NRun<CFilterTextureThread<Pattern>>(params, 0, info->callback);
}

void Texture32(CImageTile<CImage32, 128>* t32, CImageTile<CImage8, 128>* t8, CImageTile<CImage1, 128>* t1,
               const NRECT& rect, const CImageTile<CImage8, 128>* mask, const CImageTile<CImage32, 128>* pattern,
               double w, double h, const CFilterTextureInfo* info, const CDither& dither) {
  if (pattern == nullptr || info == nullptr) return;
  // Lives on this stack frame because the jobs read it through TexParam; it must last until TexRun
  // returns.
  CImageTile<CImage32, 128> cache;
  const bool cached = CreateFilterTextureCache(cache, pattern, info);
  // The hue is turned per pixel only if no cache exists, whether the pattern was too large or the
  // cache could not be resized. Passing true along with the cache would turn the hue twice.
  TexRun(t32, t8, t1, rect, mask, cached ? &cache : pattern, w, h, info, dither, info->hue != 0 && !cached);
}

}  // namespace

void GetFillTextureVar(const CFilterTextureInfo* info, double w, double h, int64_t& shiftX, int64_t& shiftY,
                       int64_t& startX, int64_t& startY, int64_t& stepXx, int64_t& stepXy, int64_t& stepYx,
                       int64_t& stepYy) {
  // The angle is negated and the zoom inverted because the mapping runs from target to pattern: at
  // zoom 2 a target pixel advances half a pattern pixel, a step of 32,768.
  const double c = std::cos(-info->angle), s = std::sin(-info->angle), k = 1.0 / info->zoom;
  const double sc = info->scale < 1 ? info->scale : 1.0;
  const double rx = ((c * info->centerX - s * info->centerY) * sc) * k;
  const double ry = ((s * info->centerX + c * info->centerY) * sc) * k;
  // Chosen so that the anchor lands on the pattern's centre. With w = 100, centerX = 40, zoom 2,
  // scale 1 and no angle, rx = 20 and the start is 50 - 20 = 30 pixels; at X = 40 the point is 30
  // + 40 x 0.5 = 50, the middle. The inner TexTrunc keeps the anchor offset to whole pattern
  // pixels.
  startX = TexTrunc((w * 0.5 - double(TexTrunc(rx))) * 65536);
  startY = TexTrunc((h * 0.5 - double(TexTrunc(ry))) * 65536);
  shiftX = TexTrunc((c * info->shiftX - s * info->shiftY) * info->scale);
  shiftY = TexTrunc((s * info->shiftX + c * info->shiftY) * info->scale);
  const double ux = k * c, uy = k * s;
  stepXx = TexTrunc(ux * 65536);
  stepXy = TexTrunc(uy * 65536);
  // The pixel step turned a quarter by the double cosine and sine of pi / 2.
  const double qc = std::cos(std::numbers::pi / 2), qs = std::sin(std::numbers::pi / 2);
  // At angle 0 and zoom 1 the row step is (0, 65536), one pattern pixel down.
  stepYx = TexTrunc((ux * qc - uy * qs) * 65536);
  stepYy = TexTrunc((ux * qs + uy * qc) * 65536);
}

// Uses the same size limit as CreateFilterTextureCache, so the two must change together. Only the
// pattern may be null here, not info.
bool IsFillTextureSlow(const CImageTile<CImage32, 128>* pattern, const CFilterTextureInfo* info) {
  return pattern != nullptr && info->hue != 0 &&
         int64_t(pattern->Width()) * pattern->Height() > kTexCachePixels;
}

bool CreateFilterTextureCache(CImageTile<CImage32, 128>& cache, const CImageTile<CImage32, 128>* pattern,
                              const CFilterTextureInfo* info) {
  // The product is taken in 64 bits, since width times height can exceed 32. False tells the
  // caller to use the original pattern.
  if (pattern == nullptr || info->hue == 0 || int64_t(pattern->Width()) * pattern->Height() > kTexCachePixels)
    return false;
  if (!cache.Resize(pattern->Width(), pattern->Height())) return false;
  for (int y = 0; y < pattern->Height(); ++y) {
    for (int x = 0; x < pattern->Width(); ++x) cache.PixelSet(x, y, FilterTextureHue(pattern->PixelGet(x, y), info->hue));
  }
  return true;
}

TBpp32 FilterTextureHue(TBpp32 c, double hue) {
  const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float l = (mx + mn) * 0.5f;
  auto grey = [&] {
    const uint8_t v = uint8_t(l * 255);
    return TBpp32{v, v, v, c.a};
  };
  // Must precede the divisions by d, which is 0 when all channels are equal.
  if (mx == mn) return grey();
  const float d = mx - mn;
  const float s = l <= 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
  // Hue in sixths of a turn, measured from the largest channel: red lies around 0, green around 2,
  // blue around 4. Pure blue gives 4, or 240 degrees, while a red leaning to blue comes out
  // negative and is lifted by 360 below.
  float h = r == mx ? (g - b) / d : g == mx ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  float turned = float(h + hue);
  // fmod keeps the sign of its input, so a turn of -90 from hue 0 stays -90 until the next line
  // makes it 270.
  turned = std::fmod(turned, 360.0f);
  if (turned < 0) turned += 360;
  if (s == 0) return grey();
  const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  return TBpp32{uint8_t(255 * HLSValue(m1, m2, turned - 120)), uint8_t(255 * HLSValue(m1, m2, turned)),
                uint8_t(255 * HLSValue(m1, m2, turned + 120)), c.a};
}

void FilterTexture32(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                     CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                     const CImageTile<CImage32, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither) {
  if (pattern == nullptr) return;
  Texture32(target32, target8, target1, rect, mask, pattern, pattern->Width(), pattern->Height(), info, dither);
}

void FilterTexture32(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                     CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                     const CImageTile<CImage32, 128>* pattern, double patternW, double patternH,
                     const CFilterTextureInfo* info, const CDither& dither) {
  // No null test is needed here, as Texture32 checks the pattern before using it; the other
  // overload tests first because it reads the pattern's size.
  Texture32(target32, target8, target1, rect, mask, pattern, patternW, patternH, info, dither);
}

void FilterTexture8(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                    CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                    const CImageTile<CImage8, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither) {
  if (pattern == nullptr) return;
  // slowHue is false because coverage patterns carry no colour, so info->hue has no effect on
  // them.
  TexRun(target32, target8, target1, rect, mask, pattern, pattern->Width(), pattern->Height(), info, dither, false);
}

void FilterTexture1(CImageTile<CImage32, 128>* target32, CImageTile<CImage8, 128>* target8,
                    CImageTile<CImage1, 128>* target1, const NRECT& rect, const CImageTile<CImage8, 128>* mask,
                    const CImageTile<CImage1, 128>* pattern, const CFilterTextureInfo* info, const CDither& dither) {
  if (pattern == nullptr) return;
  TexRun(target32, target8, target1, rect, mask, pattern, pattern->Width(), pattern->Height(), info, dither, false);
}

}  // namespace kelm
