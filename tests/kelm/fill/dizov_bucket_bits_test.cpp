// The gap-closing fill's preparation on packed bits beside the 8-bit one it replaces: on seeded
// two-level densities (line art, noise, flat cells, sizes off the tile grid) the closed and the
// bank image hold the same pixels, and the leak fill over either pair writes the same mask,
// change counters and result; the 32-bit fill, which makes its density as bits, writes what the
// plain steps write; a density with other values takes the 8-bit preparation. Mazes give the
// region fill on bits winding regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_bucket_leak.h"
#include "tests/support/maze.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace bucket_test;
using BitsLeak = CDizovBucketLeak;

// Rings, strokes with gaps, noise and flat cells of 255 on a w x h density.
void BitsDensity(T8& d, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  d.Resize(w, h);
  const int rings = 1 + int(rng() % 6);
  for (int k = 0; k < rings; ++k) {
    const double cx = rng() % w, cy = rng() % h, r = 3 + rng() % std::max(4, std::min(w, h) / 2);
    const int gapAt = int(rng() % 360), gapLen = int(rng() % 40);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double a = std::atan2(y - cy, x - cx) * 180 / 3.14159265358979;
        const int deg = (int(a) + 360) % 360;
        if (std::abs(std::hypot(x - cx, y - cy) - r) < 1.2 && (deg - gapAt + 360) % 360 >= gapLen)
          d.PixelSet(x, y, TBpp8{255});
      }
    }
  }
  const int strokes = int(rng() % 4);
  for (int k = 0; k < strokes; ++k) {
    const double x0 = rng() % w, y0 = rng() % h, t = (rng() % 628) / 100.0;
    for (int i = 0; i < w + h; ++i) {
      const int x = int(x0 + std::cos(t) * i), y = int(y0 + std::sin(t) * i);
      if (x < 0 || y < 0 || x >= w || y >= h) break;
      if ((i / 9) % 4 != 3) d.PixelSet(x, y, TBpp8{255});
    }
  }
  if (rng() % 3 == 0) {
    for (int i = 0; i < w * h / 50; ++i) d.PixelSet(int(rng() % w), int(rng() % h), TBpp8{255});
  }
  if (rng() % 2 == 0) d.SetTileColor(int(rng() % d.Columns()), int(rng() % d.Rows()), TBpp8{255});
}

std::vector<uint64_t> BitsCounters(const T8& m) {
  std::vector<uint64_t> v;
  for (int i = 0; i < m.Columns() * m.Rows(); ++i) v.push_back(m.Counter(i).count);
  return v;
}

// Prepare and PrepareBits from (x, y) on density: the same closed and bank pixels, and the leak
// fill over either pair the same mask, counters and result. Returns the count filled.
int BitsExpectSamePreparation(T8& density, int x, int y, int gap, const NRECT* clip,
                              const std::string& where) {
  const int w = density.Width(), h = density.Height();
  T8 closed0, bank0, closed1, bank1;
  BitsLeak::Prepare(x, y, density, closed0, bank0, gap);
  EXPECT_TRUE(BitsLeak::PrepareBits(x, y, density, closed1, bank1, gap)) << where;
  EXPECT_EQ(Pixels(closed1), Pixels(closed0)) << where;
  EXPECT_EQ(Pixels(bank1), Pixels(bank0)) << where;
  // The fill over each pair, into masks that already hold a mark and count changes.
  T8 mask0, mask1;
  for (T8* m : {&mask0, &mask1}) {
    m->Resize(w, h);
    m->PixelSet(w - 1, h - 1, TBpp8{9});
  }
  CBucketResult r0, r1;
  EXPECT_EQ(FillBucketLeak(density, mask1, bank1, closed1, x, y, TBpp8{255}, clip, r1),
            FillBucketLeak(density, mask0, bank0, closed0, x, y, TBpp8{255}, clip, r0));
  EXPECT_EQ(Pixels(mask1), Pixels(mask0)) << where;
  EXPECT_EQ(BitsCounters(mask1), BitsCounters(mask0)) << where;
  EXPECT_EQ(r1.count, r0.count) << where;
  EXPECT_EQ(r1.border, r0.border) << where;
  EXPECT_EQ(r1.leak, r0.leak) << where;
  return r0.count;
}

TEST(DizovBucketBits, PreparationMatchesTheBytePasses) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{40, 30}, {128, 128}, {129, 200}, {300, 257}, {390, 140}};
  const int gaps[] = {1, 2, 3, 4, 7, 15, 40};
  uint32_t seed = 11;
  int cases = 0, filled = 0;
  for (const Size& s : sizes) {
    for (const int gap : gaps) {
      for (int k = 0; k < 3; ++k, ++seed) {
        T8 density;
        BitsDensity(density, s.w, s.h, seed);
        std::mt19937 rng(seed * 31);
        const int x = int(rng() % s.w), y = int(rng() % s.h);
        const NRECT clip(s.w / 8, 0, s.w - s.w / 8, s.h);
        const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h) + " gap " +
                                  std::to_string(gap) + " seed " + std::to_string(seed);
        filled += BitsExpectSamePreparation(density, x, y, gap, k == 2 ? &clip : nullptr, where) > 0;
        ++cases;
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(filled, cases / 2);
}

// Mazes with passages and walls 4 pixels wide: the small gaps leave winding regions to fill.
TEST(DizovBucketBits, MazesMatchTheBytePasses) {
  for (const uint32_t seed : {3u, 8u}) {
    T8 density;
    density.Resize(244, 244);
    for (int y = 0; y < 244; ++y)
      for (int x = 0; x < 244; ++x) density.PixelSet(x, y, TBpp8{255});
    velmio_test::CarveMaze(61, seed, [&density](int cx, int cy) {
      for (int y = 4 * cy; y < 4 * cy + 4; ++y)
        for (int x = 4 * cx; x < 4 * cx + 4; ++x) density.PixelSet(x, y, TBpp8{0});
    });
    for (const int gap : {1, 2, 3}) {
      const std::string where = "maze " + std::to_string(seed) + " gap " + std::to_string(gap);
      EXPECT_GT(BitsExpectSamePreparation(density, 5, 6, gap, nullptr, where), 1000) << where;
    }
  }
}

// A 32-bit picture: paper, ink, colours near the paper (which some tolerances pass), flat cells
// of paper and of ink, on a size off the tile grid.
void BitsPicture(T32& img, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  img.Resize(w, h);
  const uint32_t paper = 0xFFF0F0F0, ink = 0xFF202020, near = 0xFFE8F0F0;
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c)
      img.SetTileColor(c, r, TBpp32::FromValue(rng() % 7 == 0 ? ink : paper));
  T8 walls;
  BitsDensity(walls, w, h, seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (walls.PixelGet(x, y).v != 0) img.PixelSet(x, y, TBpp32::FromValue(ink));
      else if (rng() % 61 == 0) img.PixelSet(x, y, TBpp32::FromValue(near));
    }
  }
}

// Get32 makes its density as bits: the mask, its counters and the result of the plain steps
// (LayerDif32, Prepare, the leak fill).
TEST(DizovBucketBits, Get32MatchesThePlainSteps) {
  uint32_t seed = 301;
  for (const int tolerance : {0, 1, 20, 90}) {
    for (const int gap : {1, 3, 15}) {
      for (int k = 0; k < 3; ++k, ++seed) {
        const int w = 60 + int(seed * 37 % 300), h = 40 + int(seed * 53 % 250);
        T32 src;
        BitsPicture(src, w, h, seed);
        const int x = int(seed * 7 % w), y = int(seed * 13 % h);
        T8 density, closed, bank, want, got;
        density.Resize(w, h);
        CDizovBucketLeak::LayerDif32(&src, density, x, y, tolerance);
        BitsLeak::Prepare(x, y, density, closed, bank, gap);
        for (T8* m : {&want, &got}) {
          m->Resize(w, h);
          m->PixelSet(0, h - 1, TBpp8{3});
        }
        CBucketResult result;
        ASSERT_TRUE(FillBucketLeak(density, want, bank, closed, x, y, TBpp8{255}, nullptr, result));
        ASSERT_TRUE(BitsLeak::Get32(&src, x, y, got, tolerance, gap));
        const std::string where = "tolerance " + std::to_string(tolerance) + " gap " +
                                  std::to_string(gap) + " seed " + std::to_string(seed);
        ASSERT_EQ(Pixels(got), Pixels(want)) << where;
        ASSERT_EQ(BitsCounters(got), BitsCounters(want)) << where;
      }
    }
  }
  // Flat cells of ink (whole, and cut by the right and the bottom edge) among paper, and a
  // stored cell of paper, with no lines: the fill takes all the paper, so every density pixel of
  // a flat cell shows in the mask.
  {
    T32 src;
    src.Resize(500, 300);
    for (int r = 0; r < src.Rows(); ++r)
      for (int c = 0; c < src.Columns(); ++c) {
        const bool ink = (c == 1 && r == 0) || (c == 3 && r == 1) || (c == 1 && r == 2);
        src.SetTileColor(c, r, TBpp32::FromValue(ink ? 0xFF202020 : 0xFFF0F0F0));
      }
    src.PixelSet(260, 10, TBpp32::FromValue(0xFFF0F0F0));  // cell (2, 0) gets a tile
    for (const int tolerance : {0, 20}) {
      T8 density, closed, bank, want, got;
      density.Resize(500, 300);
      CDizovBucketLeak::LayerDif32(&src, density, 5, 5, tolerance);
      BitsLeak::Prepare(5, 5, density, closed, bank, 2);
      want.Resize(500, 300);
      got.Resize(500, 300);
      CBucketResult result;
      ASSERT_TRUE(FillBucketLeak(density, want, bank, closed, 5, 5, TBpp8{255}, nullptr, result));
      ASSERT_TRUE(BitsLeak::Get32(&src, 5, 5, got, tolerance, 2));
      EXPECT_EQ(Pixels(got), Pixels(want)) << "flat cells, tolerance " << tolerance;
      EXPECT_GT(result.count, 90000);
    }
  }
  // A seed outside or a mask too small: nothing is written.
  T32 src;
  BitsPicture(src, 100, 80, 1);
  T8 mask;
  mask.Resize(100, 79);
  EXPECT_FALSE(BitsLeak::Get32(&src, 5, 5, mask, 0, 3));
  mask.Resize(100, 80);
  EXPECT_FALSE(BitsLeak::Get32(&src, 100, 5, mask, 0, 3));
  for (const uint8_t v : Pixels(mask)) ASSERT_EQ(v, 0);
}

// A density with a value other than 0 and 255 is refused by the bit form, and the whole fill
// then gives what the 8-bit preparation gives.
TEST(DizovBucketBits, OtherDensitiesTakeTheBytePasses) {
  T8 density;
  BitsDensity(density, 200, 150, 5);
  density.PixelSet(150, 20, TBpp8{128});
  T8 closed, bank;
  EXPECT_FALSE(BitsLeak::PrepareBits(3, 3, density, closed, bank, 4));
  EXPECT_EQ(closed.Width(), 0);
  BitsLeak::Prepare(3, 3, density, closed, bank, 4);
  T8 want, got;
  want.Resize(200, 150);
  got.Resize(200, 150);
  CBucketResult result;
  ASSERT_TRUE(FillBucketLeak(density, want, bank, closed, 3, 3, TBpp8{255}, nullptr, result));
  ASSERT_TRUE(BitsLeak::Bucket(3, 3, nullptr, density, got, 4));
  EXPECT_EQ(Pixels(got), Pixels(want));
  EXPECT_GT(result.count, 0);
}

// The density, its unpacking and the square passes run as jobs: with every batch handed to the
// workers, the mask and its counters are the same serially and at thread limits 1, 2 and 16.
TEST(DizovBucketBitsThreads, Get32SameAtEveryThreadLimit) {
  T32 src;
  BitsPicture(src, 700, 520, 77);
  auto run = [&src] {
    std::vector<uint8_t> out;
    for (const NPOS seed : {NPOS{10, 10}, NPOS{350, 260}, NPOS{699, 519}}) {
      T8 mask;
      mask.Resize(700, 520);
      EXPECT_TRUE(BitsLeak::Get32(&src, seed.x, seed.y, mask, 1, 6));
      const std::vector<uint8_t> p = Pixels(mask);
      out.insert(out.end(), p.begin(), p.end());
      for (const uint64_t c : BitsCounters(mask)) out.push_back(uint8_t(c));
    }
    return out;
  };
  std::vector<uint8_t> serial;
  {
    testing_threads::ThreadLimit limit(1);
    NSetMultiThread(false);
    serial = run();
  }
  testing_threads::HandOutEveryBatch handOut;
  for (const int t : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(t);
    EXPECT_EQ(run(), serial) << t;
  }
}

}  // namespace
}  // namespace kelm
