/*
 * Fills the working rectangle with procedural noise in two passes, which the public functions
 * reach through the ValueNoise and PerlinNoise templates. The first pass stores one float per
 * pixel in a scratch buffer and tracks the least and greatest value. CloudWrite then stretches
 * that span over a 256-colour ramp and writes through the selection, so no pixel can be coloured
 * before the whole rectangle is computed. Both templates reseed the shared NRand generator and
 * then draw from it, so the order of the draws is part of the texture.
 */
#include "kelm/filter/cloud_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

#include "kelm/base/math_noise.h"
#include "kelm/base/progress.h"
#include "kelm/base/random.h"
#include "kelm/base/target_clones.h"
#include "kelm/filter/color_tile_jobs.h"
#include "kelm/image/img_sample.h"

namespace kelm {

CEaseFunction::CEaseFunction() {
  // A raised cosine that is flat at both ends: 0 maps to 0, 51 to 24 and 255 to 255. Adding 0.5
  // before the conversion rounds to nearest, as no entry is negative.
  for (int i = 0; i < 256; ++i) table_[i] = int((1.0 - std::cos(std::numbers::pi * i / 255.0)) * 0.5 * 255.0 + 0.5);
}

// For 800 x 600 the power grows to 1024 in ten doublings, so levels is 11 and a request for 6
// octaves stands. The tile is 512, which gives 2 tiles and a first side of 4; the six lattices
// then measure 4, 8, 16, 32, 64 and 128.
CValueNoiseLayout CValueNoiseLayout::Of(int64_t w, int64_t h, int octaves) {
  CValueNoiseLayout l;
  const int64_t s = std::max(w, h);
  int levels = 1;
  while (l.power < s) {
    l.power *= 2;
    ++levels;
  }
  // A negative request becomes 0 octaves, which builds no lattice and leaves every noise value at
  // 0.
  l.octaves = std::clamp(octaves, 0, levels);
  const int64_t tiles = l.power / CValueNoiseInfo::GetTileSize(l.power);
  // Below a power of 128 the integer division gives 0 tiles, and a lattice needs two points a side
  // to have anything to interpolate between.
  l.firstSide = tiles == 0 ? 2 : 2 * tiles;
  return l;
}

namespace {

// The largest lattice side accepted: 16 MiB of lattice.
constexpr int64_t kMaxLatticeSide = 4096;

// The working rectangle clamped to the layer.
NRECT CloudRect(const CFilterInfo* info, int w, int h) {
  // The sums are made in 64 bits so that x + width cannot overflow. A rectangle at x = -10 with
  // width 50 becomes x 0, width 40; one wholly outside, or with a negative size, ends up with a
  // zero extent. Noise coordinates count from this clamped corner, not from the requested one.
  const int64_t x0 = std::clamp<int64_t>(info->rect.x, 0, w), y0 = std::clamp<int64_t>(info->rect.y, 0, h);
  const int64_t x1 = std::clamp<int64_t>(int64_t(info->rect.x) + info->rect.width, 0, w);
  const int64_t y1 = std::clamp<int64_t>(int64_t(info->rect.y) + info->rect.height, 0, h);
  return NRECT(int(x0), int(y0), int(std::max<int64_t>(x1 - x0, 0)), int(std::max<int64_t>(y1 - y0, 0)));
}

// A float per pixel of the rectangle, or null when it cannot be had.
std::unique_ptr<float[]> CloudBuffer(const NRECT& r) {
  // The extra element keeps the request above zero for an empty rectangle. The floats are
  // uninitialised, so the noise pass has to store every one before CloudWrite reads them.
  return std::unique_ptr<float[]>(new (std::nothrow) float[size_t(r.width) * size_t(r.height) + 1]);
}

// The least and greatest of the values stored as floats, kept in vector lanes; min and max of
// numbers give the same whatever the order, and the starting values keep a NaN out as the plain
// comparisons do.
typedef float CloudF8 __attribute__((vector_size(32)));
// Eight doubles, matching the eight floats of CloudF8 so that one converts to the other lane for
// lane.
typedef double CloudD8 __attribute__((vector_size(64)));
struct CloudRange {
  // Adding a scalar to a zero vector sets all eight lanes. The bounds start crossed, so the first
  // ordinary value compared in a lane replaces both.
  CloudF8 lo = CloudF8{} + 99999.0f, hi = CloudF8{} - 99999.0f;
  void Get(float* mn, float* mx) const {
    *mn = 99999.0f;
    *mx = -99999.0f;
    for (int j = 0; j < 8; ++j) {
      *mn = std::min(*mn, lo[j]);
      *mx = std::max(*mx, hi[j]);
    }
  }
};

// The row kernels take their instruction-set clones from these declarations, where the unity-batch
// check reads the function's own name.

// Stores float(v[k]) to out[k] and takes it into the range.
void CloudFloats(const double* __restrict v, float* __restrict out, int n, CloudRange* range)
    VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default");
// The ramp colours of n values: index trunc((v - mn) / range x 255.5), clamped to the ramp.
template <class P>
void CloudMapRow(const float* __restrict v, int n, float mn, float range, const P* __restrict ramp, P* __restrict out)
    VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default");

// Works in blocks of eight with a scalar tail: n = 19 takes two blocks and three single values.
// The range is read at the start and stored back at the end, so calling this row after row
// accumulates one range for the whole buffer.
void CloudFloats(const double* __restrict v, float* __restrict out, int n, CloudRange* range) {
  CloudF8 lo = range->lo, hi = range->hi;
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    CloudD8 d;
    // Copying through memcpy allows a row start that is not aligned to the vector size.
    std::memcpy(&d, v + k, sizeof d);
    const CloudF8 f = __builtin_convertvector(d, CloudF8);
    std::memcpy(out + k, &f, sizeof f);
    // The operand order matters: a comparison with NaN is false, so the old bound is kept.
    lo = f < lo ? f : lo;
    hi = hi < f ? f : hi;
  }
  for (; k < n; ++k) {
    const float f = float(v[k]);
    out[k] = f;
    // The tail uses lane 0 alone, which is enough because Get folds all the lanes together.
    lo[0] = f < lo[0] ? f : lo[0];
    hi[0] = hi[0] < f ? f : hi[0];
  }
  range->lo = lo;
  range->hi = hi;
}

template <class P>
void CloudMapRow(const float* __restrict v, int n, float mn, float range, const P* __restrict ramp, P* __restrict out) {
  constexpr int kChunk = 64;
  for (int k0 = 0; k0 < n; k0 += kChunk) {
    const int m = std::min(kChunk, n - k0);
    int32_t index[kChunk];
    // With mn = -100 and range 200, a value of 0 gives 0.5 x 255.5 = 127.75 and so entry 127,
    // while the maximum gives 255.5 and entry 255. CloudWrite repeats this formula for its
    // pixel-by-pixel path, and the two must agree or a selection would change the colours.
    for (int k = 0; k < m; ++k) index[k] = std::clamp(int((v[k0 + k] - mn) / range * 255.5f), 0, 255);
    for (int k = 0; k < m; ++k) out[k0 + k] = ramp[index[k]];
  }
}

// Entry i of the ramp from second (0) to first (255), per channel, alpha opaque.
template <class P>
void CloudRamp(P first, P second, P ramp[256]) {
  // The numerator equals (255 - i) b + i a, which cannot be negative, so the division rounds down.
  // From b = 100 to a = 200, entry 51 is 30600 / 255 = 120.
  const auto lerp = [](int a, int b, int i) { return uint8_t((255 * b + i * (a - b)) / 255); };
  for (int i = 0; i < 256; ++i) {
    if constexpr (std::is_same_v<P, TBpp32>) {
      ramp[i] = TBpp32{lerp(first.b, second.b, i), lerp(first.g, second.g, i), lerp(first.r, second.r, i), 255};
    } else {
      ramp[i] = TBpp8{lerp(first.v, second.v, i)};
    }
  }
}

// Writes n colours from (x, y) on as PixelSet does one by one: a flat cell stays flat while the
// colours equal its colour, its tile is made at the first that differs, and every pixel written
// into a tile counts one change.
template <class I>
void CloudSetRow(I& image, int x, int y, const typename I::PixelType* c, int n) {
  // Expects a span already inside the image, as CloudRect provides. It is cut at cell borders: x =
  // 100 with n = 60 makes a run of 28 pixels and then one of 32 in the next cell.
  constexpr int kSide = 128;
  const int r = y / kSide, ty = y % kSide;
  for (int k = 0; k < n;) {
    const int px = x + k, col = px / kSide;
    const int run = std::min(n - k, (col + 1) * kSide - px);
    auto* tile = image.Tile(col, r);
    int j = 0;
    if (tile == nullptr) {
      const auto flat = image.Color(col, r);
      while (j < run && c[k + j] == flat) ++j;
      if (j < run) tile = image.TileAlloc(col, r);
    }
    // The tile is still null when the whole run matched the flat colour or when TileAlloc gave
    // none, and the run is then passed over. In a newly made tile the first j pixels are not
    // written, since they equal the flat colour.
    if (tile != nullptr) {
      auto* row = tile->PixelAddress(px % kSide, ty);
      std::copy(c + k + j, c + k + run, row + j);
      if (!image.NoCount()) image.Counter(col + r * image.Columns()).count += uint64_t(run - j);
    }
    k += run;
  }
}

// Stretches the buffer's values to the ramp and writes them through the selection.
template <class I>
void CloudWrite(const CFilterInfo* info, I& image, const NRECT& r, const float* v, float mn, float mx,
                typename I::PixelType first, typename I::PixelType second, bool protectAlpha, bool perlin) {
  using P = typename I::PixelType;
  P ramp[256];
  CloudRamp(first, second, ramp);
  // Constant noise would divide by zero; with a range of 1 every value maps to entry 0, the second
  // colour.
  const float range = mx == mn ? 1.0f : mx - mn;
  const CImageTile<CImage8, 128>* mask = info->mask;
  // Protected alpha matters for 32-bit pixels alone, so an 8-bit image without a mask takes the
  // row path whatever the flag says.
  if (mask == nullptr && !(protectAlpha && std::is_same_v<P, TBpp32>)) {
    // Plain writes: a row at a time.
    std::vector<P> row(size_t(r.width));
    for (int y = 0; y < r.height; ++y) {
      CloudMapRow(v + size_t(y) * r.width, r.width, mn, range, ramp, row.data());
      CloudSetRow(image, r.x, r.y + y, row.data(), r.width);
      // Perlin noise reports the same row span here as in its noise pass, so its progress runs
      // through twice; value noise reports none while writing.
      if (perlin) CallbackPercent(info->callback, r.y + y, r.y, r.y + r.height);
    }
    return;
  }
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const int index = std::clamp(int((v[size_t(y) * r.width + x] - mn) / range * 255.5f), 0, 255);
      const P c = ramp[index];
      const int px = r.x + x, py = r.y + y;
      if (mask == nullptr) {
        if constexpr (std::is_same_v<P, TBpp32>) {
          if (protectAlpha) {
            image.PixelSetPA(px, py, c, 255);
            continue;
          }
        }
        image.PixelSet(px, py, c);
        continue;
      }
      // The offsets turn an image position into a mask position, and a pixel that falls outside
      // the mask gets weight 0.
      const auto m = static_cast<unsigned char>(FilterMaskValue(mask, px + info->ofsX, py + info->ofsY));
      if constexpr (std::is_same_v<P, TBpp32>) {
        if (!protectAlpha) {
          image.PixelSetDA(px, py, c, m);
        } else if (perlin) {
          image.PixelSetPA(px, py, c, m);
        } else {
          image.PixelSet(px, py, c, m);
        }
      } else {
        image.PixelSet(px, py, c, m);
      }
    }
    if (perlin) CallbackPercent(info->callback, r.y + y, r.y, r.y + r.height);
  }
}

template <class I>
bool ValueNoise(const CFilterInfo* info, I& image, typename I::PixelType first, typename I::PixelType second,
                const CValueNoiseInfo* s) {
  // Missing arguments count as nothing to do and give true here, while PerlinNoise answers false.
  if (info == nullptr || s == nullptr) return true;
  const NRECT r = CloudRect(info, image.Width(), image.Height());
  const CValueNoiseLayout layout = CValueNoiseLayout::Of(r.width, r.height, s->octaves);
  // Sides double, so testing the last one covers them all. A power of 16384 with 8 octaves starts
  // at side 64 and would end at 8192, which is refused; 6 octaves end at 2048 and pass. The test
  // for octaves above 0 avoids a shift by -1.
  if (layout.octaves > 0 && layout.Side(layout.octaves - 1) > kMaxLatticeSide) return false;
  std::unique_ptr<float[]> buffer = CloudBuffer(r);
  if (!buffer) return false;
  // Lattices are filled coarsest first and row by row from this one seed, so reordering the loops
  // would change every texture.
  NRandSeed(s->seed);
  std::vector<std::unique_ptr<CImage8>> lattices;
  for (int i = 0; i < layout.octaves; ++i) {
    const int side = int(layout.Side(i));
    auto lattice = std::make_unique<CImage8>(side, side);
    // The size read back shows whether the lattice really got its pixels; leaving here is harmless
    // to the image, which has not been written yet.
    if (lattice->Width() != side || lattice->Height() != side) return false;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) lattice->PixelSet(x, y, TBpp8{uint8_t(NRand() % 255)});
    lattices.push_back(std::move(lattice));
    CallbackStep(info->callback, i, layout.octaves);
  }
  const CEaseFunction ease;
  float mn = 99999.0f, mx = -99999.0f;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      float v = 0.0f, amplitude = 1.0f;
      for (int i = 0; i < layout.octaves; ++i) {
        // Lattice positions are 16.16 fixed point. For 800 x 600 the first step is 3 x 65536 /
        // 1024 = 192, so x = 512 lands at 98304, or 1.5 cells. As x stays below the power, the
        // position stays below side - 1.
        const int64_t step = layout.Step(i);
        TBpp8 sample;
        if (s->bicubic) {
          PixelGetBC(lattices[size_t(i)].get(), step * x, step * y, sample, true);
        } else {
          PixelGetBL(lattices[size_t(i)].get(), step * x, step * y, sample, ease.Table(), true);
        }
        // Subtracting 128 centres the samples on zero, so octaves can darken as well as lighten.
        // Eight octaves at full weight stay within -1024..1016, far inside the starting bounds of
        // mn and mx.
        v += float(int(sample.v) - 128) * amplitude;
        amplitude *= s->persistence;
      }
      buffer[size_t(y) * r.width + x] = v;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
    CallbackPercent(info->callback, double(y) / r.height * 100.0);
  }
  CloudWrite(info, image, r, buffer.get(), mn, mx, first, second, s->protectAlpha, false);
  return true;
}

template <class I>
bool PerlinNoise(const CFilterInfo* info, I& image, typename I::PixelType first, typename I::PixelType second,
                 const CPerlinNoiseInfo* s) {
  if (info == nullptr || s == nullptr) return false;
  const NRECT r = CloudRect(info, image.Width(), image.Height());
  // Besides reporting the empty case, this keeps the divisor size below from being 0.
  if (std::min(r.width, r.height) == 0) return false;
  std::unique_ptr<float[]> buffer = CloudBuffer(r);
  if (!buffer) return false;
  // One noise unit spans this many pixels on both axes, so the pattern is not stretched: 800 x 600
  // uses 512, and 100 x 300 uses 100 and is three units tall.
  const double size = std::min({r.width, r.height, 512});
  // The program's own generator, not the C library's: the same texture on every platform.
  NRandSeed(s->seed & 0xFFFFFFFFu);
  // The seed's effect here is a whole-unit shift of the sampling window, x drawn before y;
  // swapping the draws would give another texture.
  const int x0 = NRand() % 255;
  const int y0 = NRand() % 255;
  const int* perm = PerlinPermutation();
  std::vector<double> xs(size_t(r.width)), row(size_t(r.width));
  for (int x = 0; x < r.width; ++x) xs[size_t(x)] = x0 + x / size;
  // The x positions are the same for every row, so they are handed over once and each Row call
  // supplies just its y.
  const CPerlinRows noise(xs.data(), r.width, s->octaves, s->persistence, perm);
  CloudRange range;
  for (int y = 0; y < r.height; ++y) {
    noise.Row(y0 + y / size, row.data());
    CloudFloats(row.data(), buffer.get() + size_t(y) * r.width, r.width, &range);
    CallbackPercent(info->callback, r.y + y, r.y, r.y + r.height);
  }
  float mn, mx;
  range.Get(&mn, &mx);
  CloudWrite(info, image, r, buffer.get(), mn, mx, first, second, s->protectAlpha, true);
  return true;
}

}  // namespace

// The image type selects the template instance. In the 8-bit one the alpha branches are compiled
// out, so protectAlpha has no effect there.
bool ValueNoise32(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TBpp32 first, TBpp32 second,
                  const CValueNoiseInfo* settings) {
  return ValueNoise(info, image, first, second, settings);
}
bool ValueNoise8(const CFilterInfo* info, CImageTile<CImage8, 128>& image, TBpp8 first, TBpp8 second,
                 const CValueNoiseInfo* settings) {
  return ValueNoise(info, image, first, second, settings);
}
bool PerlinNoise32(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TBpp32 first, TBpp32 second,
                   const CPerlinNoiseInfo* settings) {
  return PerlinNoise(info, image, first, second, settings);
}
bool PerlinNoise8(const CFilterInfo* info, CImageTile<CImage8, 128>& image, TBpp8 first, TBpp8 second,
                  const CPerlinNoiseInfo* settings) {
  return PerlinNoise(info, image, first, second, settings);
}

}  // namespace kelm
