// Two-colour gradients: linear and radial ramps from colour A to colour B (or colour A fading
// out or in), with pad, repeat and reflect spreads, optionally weighted by an 8-bit mask.
//
//   DrawGrad      row by row on the calling thread, any plain or tiled image, with progress;
//   DrawGradTile  tiled images, one job per 128 x 128 tile, the tiles claimed one at a time by
//                 a job per thread; every tile is allocated on the calling thread first, so the
//                 jobs never touch the tile table;
//   DrawGrad1     1-bit images, the gradient's density turned into dots by a dither.
//
// The gradient parameter t runs over 0..M: M = 255 for 8- and 32-bit destinations and for
// DrawGrad1, M = 65535 for 16- and 64-bit ones; opacities have the same width.
//
// Positions are fixed point (16.16) along the gradient for the linear kind and doubles for the
// radial kind. Everything derived from the caller's doubles is clamped in double before it
// becomes an integer, and per-pixel sums run in 64 bits, so far-away or nearly coincident
// points give a defined (if steep) ramp instead of an overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/fill/fill_grad_param.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

// What every drawer derives from the geometry once per call.
struct TGradSetup {
  double x1 = 0, y1 = 0;    // exact start point (the radial centre of the row drawers)
  double lengthSq = 0;      // F = dx² + dy²
  double length = 0;        // √F
  int32_t stepX = 0;        // linear position per column, 16.16
  int32_t stepY = 0;        // per row
  int32_t base = 0;         // at pixel (0, 0)
  int32_t startX = 0;       // start point truncated toward zero (the tile jobs' radial centre)
  int32_t startY = 0;
  int64_t lengthSqInt = 0;  // F truncated toward zero
};

// False when the points coincide (F exactly 0) or F is not a finite number.
bool GradSetup(const CGradParam& g, TGradSetup* s);

namespace grad_detail {

// M and the opacity type of each pixel type: 16 bits for TBpp16 and TBpp64, 8 bits otherwise.
template <class P>
struct Depth {
  static constexpr bool kWide = std::is_same_v<P, TBpp16> || std::is_same_v<P, TBpp64>;
  static constexpr int64_t kMax = kWide ? 65535 : 255;
  using Opacity = std::conditional_t<kWide, uint16_t, uint8_t>;
};

// The pixel type of a plain image (Pixel) or a tiled one (PixelType).
template <class I>
struct PixelOf {
  using type = typename I::Pixel;
};
template <class I>
  requires requires { typename I::PixelType; }
struct PixelOf<I> {
  using type = typename I::PixelType;
};
template <class I>
using PixelOfT = typename PixelOf<I>::type;

// Truncation toward zero of a double that may be huge or NaN (NaN gives 0).
inline int64_t TruncClamp64(double v) {
  constexpr double kLim = 4611686018427387904.0;  // 2^62: sums of two such values stay in int64
  if (!(v == v)) return 0;
  if (v >= kLim) return int64_t{1} << 62;
  if (v <= -kLim) return -(int64_t{1} << 62);
  return static_cast<int64_t>(v);
}
inline int32_t TruncClamp32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The spread applied to a raw position u (N = M + 1):
//   pad      0 below 0, M from N on;
//   repeat   u & M (the low bits, so that the ramp repeats on both sides);
//   reflect  w = |u|, then w & M, mirrored to M - (w & M) on odd periods (a triangle wave).
// Unknown spreads pad, so that t always stays within 0..M.
template <int64_t M>
inline int64_t Fold(int64_t u, TGradSpread spread) {
  constexpr int64_t N = M + 1;
  if (spread == GRAD_REPEAT) return u & M;
  if (spread == GRAD_REFLECT) {
    const int64_t w = u < 0 ? -u : u;
    return (w & N) != 0 ? M - (w & M) : (w & M);
  }
  return u < 0 ? 0 : (u >= N ? M : u);
}

// Linear: v is the 16.16 position; 8-bit ramps take its integer part over 8 fraction bits.
template <int64_t M>
inline int64_t LinearT(int64_t v, TGradSpread spread) {
  return Fold<M>(M == 255 ? (v >> 8) : v, spread);
}

// Radial around the exact centre, d2 the squared distance in double:
//   pad: M·d²/F truncated (the squared ratio), M from d² >= F; repeat and reflect: M·d/L.
template <int64_t M>
inline int64_t RadialT(double d2, const TGradSetup& s, TGradSpread spread) {
  if (spread == GRAD_REPEAT || spread == GRAD_REFLECT) {
    const int64_t w = d2 == 0 ? 0 : TruncClamp64(double(M) * std::sqrt(d2) / s.length);
    return Fold<M>(w, spread);
  }
  return d2 >= s.lengthSq ? M : static_cast<int64_t>(double(M) * d2 / s.lengthSq);
}

// The tile jobs' radial pad, in integers: D·M / Fi with D = dx² + dy², M from D >= Fi (which
// also covers Fi = 0, a gradient shorter than one pixel). |dx|, |dy| < 2^32 and Fi <= 2^62.
template <int64_t M>
inline int64_t RadialPadInt(int64_t dx, int64_t dy, int64_t fi) {
  const uint64_t ax = uint64_t(dx < 0 ? -dx : dx), ay = uint64_t(dy < 0 ? -dy : dy);
  const uint64_t f = uint64_t(fi);
  const uint64_t xx = ax * ax, yy = ay * ay;
  if (xx >= f || yy >= f) return M;
  const uint64_t d = xx + yy;  // both below 2^62
  if (d >= f) return M;
  if (d <= UINT64_MAX / uint64_t(M)) return int64_t(d * uint64_t(M) / f);
  return int64_t(static_cast<unsigned __int128>(d) * uint64_t(M) / f);
}

// kelm::PixelSetDA on 64-bit pixels, bit for bit, without its three divisions where they can
// be avoided: over a transparent pixel the quotients are the colour itself, and where the new
// alpha is 65535 (an opaque pixel, or an opaque colour at full opacity) the divisor is a
// constant. The general case divides as the kernel does. The tests hold it to the kernel.
inline void PixelSetDA64(TBpp64* d, const TBpp64& s, uint16_t op) {
  const uint64_t E = uint64_t{op} * s.a;
  const uint64_t e = Div65535(E);
  const uint64_t dA = d->a;
  if (dA == 0) {
    if (e == 0) return;
    *d = TBpp64{s.b, s.g, s.r, uint16_t(e)};
    return;
  }
  const uint64_t a = Div65535(E + dA * 65535 - e * dA);
  if (a == 0) return;
  const uint64_t F = Div65535((65535 - e) * dA);
  if (a == 65535) {
    if (d->b != s.b) d->b = uint16_t((s.b * e + d->b * F) / 65535);
    if (d->g != s.g) d->g = uint16_t((s.g * e + d->g * F) / 65535);
    if (d->r != s.r) d->r = uint16_t((s.r * e + d->r * F) / 65535);
  } else {
    if (d->b != s.b) d->b = uint16_t((s.b * e + d->b * F) / a);
    if (d->g != s.g) d->g = uint16_t((s.g * e + d->g * F) / a);
    if (d->r != s.r) d->r = uint16_t((s.r * e + d->r * F) / a);
  }
  d->a = uint16_t(a);
}

// How the pixels are coloured and written.
template <class P>
struct Shader {
  using Op = typename Depth<P>::Opacity;
  static constexpr int64_t M = Depth<P>::kMax;

  TGradColor mode;
  P a, b;
  bool keepAlpha;

  // Mode 0: c = A moved toward B by t (A's alpha kept), written at opacity g·M / 255.
  // Modes 1 and 2: A written at opacity (M - a)·g / 255, a = t (fading out) or M - t (in).
  // The division by 255 is exact: M·255 / 255 = M, so full weight reaches full opacity at
  // both widths. write(colour, opacity) stores the pixel.
  template <class W>
  void Apply(int64_t t, uint32_t g, W&& write) const {
    if (mode == GRADCOLOR_AB) {
      P c = a;
      PixelSet(&c, &b, Op(t));
      write(c, Op(int64_t{g} * M / 255));
    } else if (mode == GRADCOLOR_A_OUT || mode == GRADCOLOR_A_IN) {
      const int64_t f = mode == GRADCOLOR_A_OUT ? t : M - t;
      const int64_t o = (M - f) * int64_t{g} / 255;
      if (o != 0) write(a, Op(o));
    }
  }

  // Through the image's own setters.
  template <class Img>
  void Put(Img& img, int x, int y, int64_t t, uint32_t g) const {
    Apply(t, g, [&](const P& c, Op o) {
      if (keepAlpha) {
        img.PixelSet(x, y, c, o);
      } else {
        img.PixelSetDA(x, y, c, o);
      }
    });
  }

  // Straight into a pixel: the kernels the image's setters run (the single-channel images
  // blend alike with and without keepAlpha; the 32-bit destination-alpha write is the image's
  // own inline form, shortcuts included), without a call and a bounds test per pixel.
  void PutAt(P* p, int64_t t, uint32_t g) const {
    Apply(t, g, [&](const P& c, Op o) {
      if constexpr (std::is_same_v<P, TBpp32>) {
        if (keepAlpha) {
          PixelSet(p, &c, o);
        } else {
          PixelSetDAInline(p, c, o);
        }
      } else if constexpr (std::is_same_v<P, TBpp64>) {
        if (keepAlpha) {
          PixelSet(p, &c, o);
        } else {
          PixelSetDA64(p, c, o);
        }
      } else {
        PixelSet(p, &c, o);
      }
    });
  }
};

// Mask weight at (x + ox, y + oy): 0 outside the mask (sums past int32 included), 255 without one.
template <class Mask>
inline uint32_t MaskWeight(const Mask* mask, int x, int y, int ox, int oy) {
  if (mask == nullptr) return 255;
  const int64_t mx = int64_t{x} + ox, my = int64_t{y} + oy;
  if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Height()) return 0;
  return mask->PixelGet(int(mx), int(my)).v;
}

// The rectangle intersected with the image's coloured area: the coloured cells of a tiled
// image, the whole of a plain one.
template <class I>
inline NRECT ColoredArea(const I& img) {
  if constexpr (requires { img.ColoredRect(); }) {
    return img.ColoredRect();
  } else {
    return NRECT(0, 0, img.Width(), img.Height());
  }
}

// The part of r inside the image; null when none.
template <class I>
inline NRECT ClipToImage(const I& img, const NRECT& r) {
  const NRECT all(0, 0, img.Width(), img.Height());
  return NRECT::And(&r, &all);
}

// The row drawers' parameter of pixel (x, y); row holds the linear 16.16 position there.
template <int64_t M>
inline int64_t RowT(const CGradParam& g, const TGradSetup& s, int64_t linear, int x, int y) {
  if (g.type == GRAD_LINEAR) return LinearT<M>(linear, g.spread);
  const double dx = x - s.x1, dy = y - s.y1;
  return RadialT<M>(dx * dx + dy * dy, s, g.spread);
}

// The linear 16.16 position of pixel (x, y), in 64 bits.
inline int64_t LinearAt(const TGradSetup& s, int64_t x, int64_t y) {
  return int64_t{s.base} + int64_t{s.stepY} * y + int64_t{s.stepX} * x;
}

}  // namespace grad_detail

// Draws the gradient into the rectangle of dst (plain or tiled image of 8, 16, 32 or 64 bits),
// row by row. False when the points coincide or the progress callback cancels (the rows already
// drawn stay); true otherwise, also for kinds and colour modes that draw nothing. With keepAlpha
// the rectangle is limited to dst's coloured area and the colour is blended keeping dst's alpha.
template <class I, class M>
bool DrawGrad(I& dst, M* mask, NRECT* rect, int maskOffsetX, int maskOffsetY, CGradParam* param,
              grad_detail::PixelOfT<I> color1, grad_detail::PixelOfT<I> color2,
              TGradColor color, TProgressCallback callback) {
  using P = grad_detail::PixelOfT<I>;
  constexpr int64_t kM = grad_detail::Depth<P>::kMax;
  if (param == nullptr || rect == nullptr) return false;
  TGradSetup s;
  if (!GradSetup(*param, &s)) return false;
  if (param->type != GRAD_LINEAR && param->type != GRAD_RADIAL) return true;

  NRECT r = *rect;
  if (param->keepAlpha) {
    const NRECT colored = grad_detail::ColoredArea(dst);
    r = NRECT::And(&r, &colored);
  }
  if (r.width <= 0 || r.height <= 0) return true;
  // Pixels outside the image would be ignored by the setters; skip them outright.
  const NRECT clip = grad_detail::ClipToImage(dst, r);
  if (clip.width <= 0 || clip.height <= 0) return true;

  if constexpr (std::is_same_v<I, CImage32>) {
    if (color == GRADCOLOR_AB && !param->keepAlpha) {
      // The colour depends on t (0..255) alone: all 256 are mixed once, and each pixel is a
      // table read and the image's destination-alpha write (CImage32::PixelSetDA), inline.
      TBpp32 ramp[256];
      for (int t = 0; t < 256; ++t) {
        ramp[t] = color1;
        PixelSet(&ramp[t], &color2, uint8_t(t));
      }
      for (int y = clip.y; y < clip.Bottom(); ++y) {
        TBpp32* row = dst.PixelAddress(0, y);
        int64_t v = grad_detail::LinearAt(s, clip.x, y);
        for (int x = clip.x; x < clip.Right(); ++x, v += s.stepX) {
          const uint32_t g = grad_detail::MaskWeight(mask, x, y, maskOffsetX, maskOffsetY);
          if (g == 0) continue;
          PixelSetDAInline(row + x, ramp[grad_detail::RowT<kM>(*param, s, v, x, y)], uint8_t(g));
        }
        if (!CallbackPercent(callback, y - r.y, r.height)) return false;
      }
      return true;
    }
  }
  const grad_detail::Shader<P> shader{color, color1, color2, param->keepAlpha};
  for (int y = clip.y; y < clip.Bottom(); ++y) {
    int64_t v = grad_detail::LinearAt(s, clip.x, y);
    for (int x = clip.x; x < clip.Right(); ++x, v += s.stepX) {
      const uint32_t g = grad_detail::MaskWeight(mask, x, y, maskOffsetX, maskOffsetY);
      if (g == 0) continue;
      shader.Put(dst, x, y, grad_detail::RowT<kM>(*param, s, v, x, y), g);
    }
    if (!CallbackPercent(callback, y - r.y, r.height)) return false;
  }
  return true;
}

// The tile jobs of DrawGradTile: each paints all pixels of one stored tile.
template <class I, class M>
struct CDrawGradThread {
  using Tile = typename I::TileType;
  using Pixel = typename I::PixelType;

  struct Param {
    int32_t x = 0, y = 0;  // pixel origin of the tile
    Tile* tile = nullptr;
    int32_t stepX = 0, stepY = 0, base = 0;
    TGradColor color = GRADCOLOR_AB;
    TGradType type = GRAD_LINEAR;
    TGradSpread spread = GRAD_PAD;
    int32_t startX = 0, startY = 0;
    int64_t lengthSqInt = 0;
    double lengthSq = 0;
    double length = 0;
    bool keepAlpha = false;
    Pixel color1{}, color2{};
    const M* mask = nullptr;
    int32_t maskOffsetX = 0, maskOffsetY = 0;
  };

  static void FuncLinear(void* job) { Run<true>(job); }
  static void FuncCircle(void* job) { Run<false>(job); }

 private:
  // Flattened: the pixel kernels are inlined into the pixel loop rather than called per pixel.
  template <bool kLinear>
  [[gnu::flatten]] static void Run(void* job) {
    int threadIndex = 0, threadNum = 0, jobCode = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, threadIndex, threadNum, jobCode));
    if (p == nullptr || p->tile == nullptr) return;
    constexpr int64_t kM = grad_detail::Depth<Pixel>::kMax;
    const grad_detail::Shader<Pixel> shader{p->color, p->color1, p->color2, p->keepAlpha};
    TGradSetup s;
    s.lengthSq = p->lengthSq;
    s.length = p->length;
    Tile& tile = *p->tile;
    const int w = tile.Width(), h = tile.Height();
    for (int i = 0; i < h; ++i) {
      const int64_t Y = int64_t{p->y} + i;
      int64_t v = int64_t{p->base} + int64_t{p->stepY} * Y + int64_t{p->stepX} * p->x;
      const int64_t dy = Y - p->startY;
      Pixel* row = tile.Pixels() + size_t(i) * size_t(w);
      for (int j = 0; j < w; ++j, v += p->stepX) {
        const int64_t X = int64_t{p->x} + j;
        const uint32_t g = grad_detail::MaskWeight(p->mask, int(X), int(Y), p->maskOffsetX,
                                                   p->maskOffsetY);
        if (g == 0) continue;
        int64_t t;
        if constexpr (kLinear) {
          t = grad_detail::LinearT<kM>(v, p->spread);
        } else {
          const int64_t dx = X - p->startX;
          if (p->spread == GRAD_REPEAT || p->spread == GRAD_REFLECT) {
            const double fx = double(dx), fy = double(dy);
            t = grad_detail::RadialT<kM>(fx * fx + fy * fy, s, p->spread);
          } else {
            t = grad_detail::RadialPadInt<kM>(dx, dy, p->lengthSqInt);
          }
        }
        shader.PutAt(row + j, t, g);
      }
    }
  }
};

// Draws the gradient into whole tiles of a tiled image: the rectangle (limited to the coloured
// cells with keepAlpha) grows outward to the tile grid and every tile under it is painted in
// full. Tiles that cannot be allocated are skipped. False when the points coincide or the run is
// cancelled through the progress callback; true otherwise.
template <class I, class M>
bool DrawGradTile(I& dst, M* mask, NRECT* rect, int maskOffsetX, int maskOffsetY,
                  CGradParam* param, typename I::PixelType color1, typename I::PixelType color2,
                  TGradColor color, TProgressCallback callback) {
  using Job = CDrawGradThread<I, M>;
  if (param == nullptr || rect == nullptr) return false;
  TGradSetup s;
  if (!GradSetup(*param, &s)) return false;
  if (param->type != GRAD_LINEAR && param->type != GRAD_RADIAL) return true;

  NRECT r = *rect;
  if (param->keepAlpha) {
    const NRECT colored = dst.ColoredRect();
    r = NRECT::And(&r, &colored);
  }
  if (r.width <= 0 || r.height <= 0) return true;
  r.AlignDiv(I::kTileSize);
  const NRECT grid(0, 0, dst.Columns(), dst.Rows());
  r = NRECT::And(&r, &grid);
  if (r.width <= 0 || r.height <= 0) return true;

  typename Job::Param proto;
  proto.stepX = s.stepX;
  proto.stepY = s.stepY;
  proto.base = s.base;
  proto.color = color;
  proto.type = param->type;
  proto.spread = param->spread;
  proto.startX = s.startX;
  proto.startY = s.startY;
  proto.lengthSqInt = s.lengthSqInt;
  proto.lengthSq = s.lengthSq;
  proto.length = s.length;
  proto.keepAlpha = param->keepAlpha;
  proto.color1 = color1;
  proto.color2 = color2;
  proto.mask = mask;
  proto.maskOffsetX = maskOffsetX;
  proto.maskOffsetY = maskOffsetY;

  // Every tile exists before the first job starts: the jobs write only into their own tile.
  std::vector<typename Job::Param> params;
  params.reserve(size_t(r.width) * size_t(r.height));
  for (int row = r.y; row < r.Bottom(); ++row) {
    for (int col = r.x; col < r.Right(); ++col) {
      auto* tile = dst.TileAlloc(col, row);
      if (tile == nullptr) continue;
      params.push_back(proto);
      params.back().x = col * I::kTileSize;
      params.back().y = row * I::kTileSize;
      params.back().tile = tile;
    }
  }
  // Tiles are claimed one at a time by as many jobs as there are threads (see run_claim.h).
  const TRunFunc func = param->type == GRAD_LINEAR ? &Job::FuncLinear : &Job::FuncCircle;
  const int threads = NMaxThread();
  return NRunClaimed(int64_t(params.size()), threads, callback, [&](int64_t i, int slot) {
    NRunJob job{slot, threads, int32_t(kRunParallelCode + i), &params[size_t(i)]};
    func(&job);
  });
}

// Draws the gradient into a 1-bit image as dots: the density at each pixel (A to B in mode 0,
// A fading out or in in modes 1 and 2) goes to dither->Exists(x, y, density). Mode 0 sets or
// clears each pixel; modes 1 and 2 only add dots. A mask value below 128 leaves the pixel.
// Dither is any type with bool Exists(int x, int y, unsigned char density). False when the
// points coincide, the dither is missing or the callback cancels.
template <class I, class M, class Dither>
bool DrawGrad1(I& dst, M* mask, NRECT* rect, int maskOffsetX, int maskOffsetY,
               CGradParam* param, uint8_t colorA, uint8_t colorB, TGradColor color,
               Dither* dither, TProgressCallback callback) {
  constexpr int64_t kM = 255;
  if (param == nullptr || rect == nullptr || dither == nullptr) return false;
  TGradSetup s;
  if (!GradSetup(*param, &s)) return false;
  if (param->type != GRAD_LINEAR && param->type != GRAD_RADIAL) return true;
  const NRECT r = *rect;
  if (r.width <= 0 || r.height <= 0) return true;
  const NRECT clip = grad_detail::ClipToImage(dst, r);
  if (clip.width <= 0 || clip.height <= 0) return true;

  const int32_t a = colorA, b = colorB;
  for (int y = clip.y; y < clip.Bottom(); ++y) {
    int64_t v = grad_detail::LinearAt(s, clip.x, y);
    for (int x = clip.x; x < clip.Right(); ++x, v += s.stepX) {
      if (grad_detail::MaskWeight(mask, x, y, maskOffsetX, maskOffsetY) < 128) continue;
      const int32_t t = int32_t(grad_detail::RowT<kM>(*param, s, v, x, y));
      if (color == GRADCOLOR_AB) {
        // B - A may be negative; the division truncates toward zero.
        const int32_t density = a + t * (b - a) / 255;
        dst.PixelSet(x, y, TBpp1{uint8_t(dither->Exists(x, y, uint8_t(density)) ? 1 : 0)});
      } else if (color == GRADCOLOR_A_OUT || color == GRADCOLOR_A_IN) {
        if (dst.PixelGet(x, y).v & 1) continue;  // these modes only add dots
        const int32_t f = color == GRADCOLOR_A_OUT ? t : 255 - t;
        const int32_t density = (255 - f) * a / 255;
        if (dither->Exists(x, y, uint8_t(density))) dst.PixelSet(x, y, TBpp1{1});
      }
    }
    if (!CallbackPercent(callback, y - r.y, r.height)) return false;
  }
  return true;
}

// The instances the program uses, compiled once in fill_grad.cpp.
#define KELM_GRAD_INSTANCE(EXTERN, FN, I, M, P)                                               \
  EXTERN template bool FN<I, M>(I&, M*, NRECT*, int, int, CGradParam*, P, P, TGradColor,       \
                                TProgressCallback);
#define KELM_GRAD_TILED(EXTERN, T, P)                                                          \
  KELM_GRAD_INSTANCE(EXTERN, DrawGrad, CImageTile<T>, CImageTile<CImage8>, P)                  \
  KELM_GRAD_INSTANCE(EXTERN, DrawGradTile, CImageTile<T>, CImageTile<CImage8>, P)
#define KELM_GRAD_INSTANCES(EXTERN)                                                            \
  KELM_GRAD_INSTANCE(EXTERN, DrawGrad, CImage32, CImage8, TBpp32)                              \
  KELM_GRAD_INSTANCE(EXTERN, DrawGrad, CImage32, CImageTile<CImage8>, TBpp32)                  \
  KELM_GRAD_TILED(EXTERN, CImage64, TBpp64)                                                    \
  KELM_GRAD_TILED(EXTERN, CImage32, TBpp32)                                                    \
  KELM_GRAD_TILED(EXTERN, CImage16, TBpp16)                                                    \
  KELM_GRAD_TILED(EXTERN, CImage8, TBpp8)

KELM_GRAD_INSTANCES(extern)

}  // namespace kelm
