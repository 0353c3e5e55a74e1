// The records every circle fill takes: the dab (`CCircleInfo<T>`), its position (`CCirclePos`),
// its mask and texture (`CMaskTexture<M>`), and the shared arithmetic of the circle family: the
// clipped bounding box and the rounded divisions by 255 and 65535.
//
// Limits: radii up to kMaxCircleRadius (4194304 pixels; larger ones draw nothing and return
// false) and sub-sample grids up to kMaxSampleGrid keep every square of the geometry inside 64
// bits. A grid or step below 1 is read as 1.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelm/image/clip.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage64;

// A circle in the destination's pixel coordinates; pixel (px, py) covers [px, px + 1) x
// [py, py + 1). A radius of 0 or less draws nothing.
struct CCirclePos {
  double x = 0.0;
  double y = 0.0;
  double r = 0.0;
};

// Liquify displacement kinds of 64-bit dabs.
enum TLiquifyType : int32_t {
  LIQUIFY_EXPANSION = 0,
  LIQUIFY_CONTRACTION = 1,
  LIQUIFY_PUSH = 2,
  LIQUIFY_ROTATE_RIGHT = 3,
  LIQUIFY_ROTATE_LEFT = 4,
};

// Opacity in the channel width of the pixel type: 16 bits for 16- and 64-bit pixels.
template <class T>
using TCircleAlpha =
    std::conditional_t<std::is_same_v<T, TBpp16> || std::is_same_v<T, TBpp64>, uint16_t, uint8_t>;

template <class T>
constexpr uint32_t CircleFull() {
  return std::is_same_v<T, TBpp16> || std::is_same_v<T, TBpp64> ? 65535u : 255u;
}

using CTiledImage64 = CImageTile<CImage64, 128>;

// The displacement field's values over a rectangle, row by row (w a row), and 0 everywhere
// else: the part of a liquify dab's snapshot its sample points can reach.
struct CLiquifyWindow {
  const uint64_t* px = nullptr;
  int64_t x = 0, y = 0, w = 0, h = 0;
  uint64_t At(int64_t sx, int64_t sy) const {
    const uint64_t ux = uint64_t(sx - x), uy = uint64_t(sy - y);
    return ux < uint64_t(w) && uy < uint64_t(h) ? px[uy * uint64_t(w) + ux] : 0;
  }
};

// The dab record: a plain aggregate that the caller fills and the fills only read.
template <class T>
struct CCircleInfo {
  T color{};                 // 1-bit: only bit 0 counts
  TCircleAlpha<T> alpha = 0; // opacity, full scale 255 or 65535
  bool gamma = false;        // 64-bit: blend in linear light
  bool aa = true;            // anti-aliased edge; off paints a pixel fully or not at all
  int32_t softEdge = 0;      // soft outer ramp in pixels (with aa only)
  int32_t sample = 5;        // sub-sample grid N x N for edge coverage
  int32_t sampleStepX = 1;
  int32_t sampleStepY = 1;
  bool destAlpha = true;     // composite onto destination alpha instead of keeping it
  bool accumulate = false;   // 8/16-bit span fills: union a + b - ab
  bool lockAlpha = false;    // 64-bit tiled kernels keep the destination alpha
  bool air = false;          // airbrush falloff
  int32_t airType = 0;       // 0, 1 Gaussian widths; other: linear
  double airPower = 1.0;
  bool dither = false;       // binarise against the dither table
  bool above = false;        // raise only
  bool mix = false;          // 64-bit: colour and alpha move together toward the dab
  const CTiledImage64* source = nullptr;  // 64-bit: blend this image instead of the colour
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  bool keepAlpha = false;    // the source blend keeps the destination alpha
  const CTiledImage64* liquify = nullptr; // 64-bit: displacement field snapshot
  const CLiquifyWindow* liquifyWindow = nullptr;  // read instead of `liquify` when set
  TLiquifyType liquifyType = LIQUIFY_EXPANSION;
  int32_t liquifyStrength = 0;  // percent
  double dirX = 0.0;
  double dirY = 0.0;
};

// Mask and texture of a dab. The span fills read the mask at image position + offset; the
// tiled fill reads the mask cell at the same tile position as the image.
template <class M>
struct CMaskTexture {
  M* mask = nullptr;
  int32_t maskOfsX = 0;
  int32_t maskOfsY = 0;
  const CImage8* texture = nullptr;
  int32_t textureMode = 1;       // 0 "mul", 1 "sub", 2 "mul2"
  int32_t textureStrength = 255; // 0..255
  int32_t textureOfsX = 0;
  int32_t textureOfsY = 0;
};

using CTiledImage8 = CImageTile<CImage8, 128>;
using CMaskTexture8 = CMaskTexture<CTiledImage8>;

inline constexpr double kMaxCircleRadius = 4194304.0;
inline constexpr int32_t kMaxSampleGrid = 256;

namespace circle_detail {

// Rounded divisions of the whole family: R8(t) = t / 255 and R16(t) = t / 65535, truncated.
constexpr uint32_t R8(uint32_t t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }
constexpr uint64_t R16(uint64_t t) { return (t + 1 + ((t + 1) >> 16)) >> 16; }

// trunc(v) in 64 bits; values beyond +-2^40 (no image is that large) are held there, so that
// their squares still fit.
inline int64_t TruncFix(double v) {
  constexpr double kLim = 1099511627776.0;
  if (!(v > -kLim)) return -int64_t{1099511627776};
  if (!(v < kLim)) return int64_t{1099511627776};
  return int64_t(v);
}

// floor(v) in 64 bits, held like TruncFix. Dab centres are floored onto the fixed-point grid, so
// that moving a dab by whole pixels (into a tile's own coordinates, where centres reaching in
// from the left or above are negative) moves its pixels and nothing else.
inline int64_t FloorFix(double v) {
  constexpr double kLim = 1099511627776.0;
  if (!(v > -kLim)) return -int64_t{1099511627776};
  if (!(v < kLim)) return int64_t{1099511627776};
  return int64_t(std::floor(v));
}

// Non-positive grids and steps would divide by zero or never end: read them as 1.
constexpr int32_t AtLeast1(int32_t v) { return v < 1 ? 1 : v; }
constexpr int32_t SampleGrid(int32_t v) { return v < 1 ? 1 : (v > kMaxSampleGrid ? kMaxSampleGrid : v); }

// Sub-samples of one pixel: for a = 0, stepY, ... below N (outer) and b = 0, stepX, ... (inner),
// a hit where (bx + b)^2 + (by + a)^2 < rr; bx, by are the pixel's corner minus the centre in
// grid units. Every sample counts once.
inline void CountSubSamples(int64_t bx, int64_t by, int N, int stepX, int stepY, uint64_t rr,
                            int& inside, int& count) {
  inside = count = 0;
  for (int a = 0; a < N; a += stepY) {
    const int64_t sy = by + a;
    for (int b = 0; b < N; b += stepX) {
      const int64_t sx = bx + b;
      ++count;
      inside += int(uint64_t(sx * sx + sy * sy) < rr);
    }
  }
}

// The bounding box floor(x - r) .. ceil(x + r) clipped to the image; false for a radius of 0 or
// less (or not a number) or when nothing is left.
inline bool CircleBox(const CCirclePos& p, int width, int height, TClipFillInfo* box) {
  if (!(p.r > 0.0) || !(p.r <= kMaxCircleRadius)) return false;
  const double l = std::floor(p.x - p.r), t = std::floor(p.y - p.r);
  const double r = std::ceil(p.x + p.r), b = std::ceil(p.y + p.r);
  // Far outside the int range nothing can be inside the image either.
  constexpr double kLim = 2147483647.0;
  if (!(l > -kLim && t > -kLim && r < kLim && b < kLim)) {
    if (!(r > 0 && b > 0 && l < width && t < height)) return false;
  }
  auto clampI = [](double v) { return v < -kLim ? -2147483647 : (v > kLim ? 2147483647 : int(v)); };
  const int64_t x0 = clampI(l), y0 = clampI(t);
  const int64_t x1 = clampI(r), y1 = clampI(b);
  const int64_t cx0 = x0 < 0 ? 0 : x0, cy0 = y0 < 0 ? 0 : y0;
  const int64_t cx1 = x1 > width ? width : x1, cy1 = y1 > height ? height : y1;
  if (cx1 <= cx0 || cy1 <= cy0) return false;
  box->x = int(cx0);
  box->y = int(cy0);
  box->width = int(cx1 - cx0);
  box->height = int(cy1 - cy0);
  return true;
}

}  // namespace circle_detail

}  // namespace kelm
