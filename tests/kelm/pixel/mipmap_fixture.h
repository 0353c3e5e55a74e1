// Random tiled sources for the mipmap tests and a plain reference pyramid written from the
// definition: every level halves the one before by 2 x 2 blocks, floor sizes, so only pixels
// whose whole footprint lies inside the source ("interior" pixels) are compared with it.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blend_table.h"

namespace kelm::mipmap_test {

inline TBpp8 MipmapRandomPixel(std::mt19937& rng, TBpp8) { return TBpp8{uint8_t(rng())}; }
inline TBpp16 MipmapRandomPixel(std::mt19937& rng, TBpp16) { return TBpp16{uint16_t(rng())}; }
inline TBpp1 MipmapRandomPixel(std::mt19937& rng, TBpp1) { return TBpp1{uint8_t(rng() & 1)}; }
inline TBpp32 MipmapRandomPixel(std::mt19937& rng, TBpp32) {
  const uint32_t k = rng() % 4;
  const uint8_t a = k == 0 ? 0 : k == 1 ? 255 : uint8_t(rng());
  return TBpp32{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a};
}
inline TBpp64 MipmapRandomPixel(std::mt19937& rng, TBpp64) {
  const uint32_t k = rng() % 5;
  const uint16_t a = k == 0 ? 0 : k == 1 ? 65535 : k == 2 ? uint16_t(rng() % 8) : uint16_t(rng());
  return TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), a};
}

// A value that its own 2 x 2 average gives back, as the builders assume where they fill the
// quarter of a flat or uniform tile with its value: no colour under alpha 0, and 64-bit alphas
// whose quarter-weights lose nothing.
template <class P>
P Stable(P v) {
  if constexpr (requires { v.a; }) {
    if (v.a == 0) return P{};
    if constexpr (std::is_same_v<P, TBpp64>) {
      if (v.a != 65535) v.a = uint16_t(std::max(4, v.a & ~3));
    }
  }
  return v;
}

// Per cell: flat 0, flat non-zero, a tile of one value, noise, equal-alpha blocks, or a sparse
// tile, so that every branch of the builders runs.
template <class Tiled>
void RandomTiled(Tiled& m, int w, int h, uint32_t seed) {
  using P = typename Tiled::PixelType;
  m.Resize(w, h);
  std::mt19937 rng(seed);
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Columns(); ++c) {
      const int kind = int(rng() % 6);
      P u = Stable(MipmapRandomPixel(rng, P{}));
      if (kind == 0) continue;
      if (kind == 1) {
        m.SetTileColor(c, r, u);
        continue;
      }
      for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y) {
        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x) {
          P v = u;
          if (kind == 3) v = MipmapRandomPixel(rng, P{});
          if (kind == 4) {
            v = MipmapRandomPixel(rng, P{});
            if constexpr (requires { v.a; }) v.a = u.a;  // equal alphas in every block
          }
          if (kind == 5 && rng() % 9 != 0) v = P{};
          m.PixelSet(x, y, v);
        }
      }
    }
  }
}

// A plain pyramid level as a flat array.
template <class LP>
struct RefLevel {
  int w = 0, h = 0;
  std::vector<LP> v;
  LP at(int x, int y) const { return v[size_t(y) * w + x]; }
};

// The 1-bit block value: 0, 64, 128, 192 or 255 for 0..4 set pixels.
inline TBpp8 BitBlock(int n) { return TBpp8{uint8_t(n == 4 ? 255 : n * 64)}; }

// Reference levels 0..10 with floor sizes; reduce(a, b, c, d) gives one block.
template <class Tiled, class LP, class Reduce>
std::vector<RefLevel<LP>> Reference(const Tiled& src, Reduce reduce) {
  std::vector<RefLevel<LP>> out(11);
  const int w = src.Width(), h = src.Height();
  out[1].w = w / 2;
  out[1].h = h / 2;
  for (int y = 0; y < out[1].h; ++y) {
    for (int x = 0; x < out[1].w; ++x) {
      if constexpr (std::is_same_v<typename Tiled::PixelType, TBpp1>) {
        const int n = src.PixelGet(2 * x, 2 * y).v + src.PixelGet(2 * x + 1, 2 * y).v +
                      src.PixelGet(2 * x, 2 * y + 1).v + src.PixelGet(2 * x + 1, 2 * y + 1).v;
        out[1].v.push_back(BitBlock(n));
      } else {
        out[1].v.push_back(reduce(src.PixelGet(2 * x, 2 * y), src.PixelGet(2 * x + 1, 2 * y),
                                  src.PixelGet(2 * x, 2 * y + 1),
                                  src.PixelGet(2 * x + 1, 2 * y + 1)));
      }
    }
  }
  for (int k = 2; k <= 10; ++k) {
    const RefLevel<LP>& p = out[k - 1];
    out[k].w = p.w / 2;
    out[k].h = p.h / 2;
    for (int y = 0; y < out[k].h; ++y)
      for (int x = 0; x < out[k].w; ++x)
        out[k].v.push_back(reduce(p.at(2 * x, 2 * y), p.at(2 * x + 1, 2 * y),
                                  p.at(2 * x, 2 * y + 1), p.at(2 * x + 1, 2 * y + 1)));
  }
  return out;
}

// The plain 2 x 2 average of kelm::PixelGetAverage2x2 as a reducer; a result of alpha 0 is
// stored as 0, as the levels' Optimize cleans it (it weighs nothing in the next level).
template <class P>
P Average(P a, P b, P c, P d) {
  const P block[4] = {a, b, c, d};
  P v = PixelGetAverage2x2(block, 2);
  if constexpr (requires { v.a; }) {
    if (v.a == 0) v = P{};
  }
  return v;
}

// Whether the interior pixels of a tiled level equal the reference level; the first
// difference otherwise.
template <class Tiled, class LP>
::testing::AssertionResult InteriorEquals(const Tiled& level, const RefLevel<LP>& ref) {
  for (int y = 0; y < ref.h; ++y) {
    for (int x = 0; x < ref.w; ++x) {
      if (!(level.PixelGet(x, y) == ref.at(x, y))) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel of two tiled images of one size, beyond the edge within the last tiles too.
template <class Tiled>
::testing::AssertionResult SameStorage(const Tiled& a, const Tiled& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return ::testing::AssertionFailure() << "size";
  for (int r = 0; r < a.Rows(); ++r) {
    for (int c = 0; c < a.Columns(); ++c) {
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          const auto* ta = a.Tile(c, r);
          const auto* tb = b.Tile(c, r);
          const auto va = ta ? ta->PixelGet(x, y) : a.Color(c, r);
          const auto vb = tb ? tb->PixelGet(x, y) : b.Color(c, r);
          if (!(va == vb)) {
            return ::testing::AssertionFailure()
                   << "cell (" << c << ", " << r << ") pixel (" << x << ", " << y << ")";
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// An opaque random image of w x h as a plain image and as a QImage, for the half-size checks
// against Qt's smooth scaling; returns the largest channel difference of level (w / 2 x h / 2)
// from Qt's result.
template <class Level>
int WorstBesideQtHalf(const QImage& q, const Level& level) {
  const QImage half =
      q.scaled(q.width() / 2, q.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int worst = 0;
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) {
      const TBpp32 a = level.PixelGet(x, y);
      const QRgb b = half.pixel(x, y);
      worst = std::max({worst, std::abs(a.r - qRed(b)), std::abs(a.g - qGreen(b)),
                        std::abs(a.b - qBlue(b)), std::abs(a.a - qAlpha(b))});
    }
  }
  return worst;
}

// Opaque noise into both images (same size).
template <class Image>
void OpaqueNoise(Image& img, QImage& q, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < q.height(); ++y) {
    for (int x = 0; x < q.width(); ++x) {
      const uint32_t v = 0xFF000000u | (rng() & 0xFFFFFF);
      img.PixelSet(x, y, TBpp32::FromValue(v));
      q.setPixel(x, y, v);
    }
  }
}

}  // namespace kelm::mipmap_test
