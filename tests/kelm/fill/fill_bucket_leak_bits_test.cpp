// The leak fill on bit rows against its scan (FillBucketLeakScan, the form it replaces, kept as
// the oracle): the same mask pixels, cells with tiles, change counters, count and flags, on seeded
// random documents (line art closed by CDizovBucketLeak::Prepare, and pictures of few values with
// banks inside open runs, where the seed's position in a run decides which bank pixels it meets)
// and at thread limits 1, 2 and 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/base/rect.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_bucket_leak.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace bucket_test;

struct LeakBitsDoc {
  T8 ref, bank, closed;
  int w = 0, h = 0;
};

// Pixels of a few values in blocks; a share of them v, the rest 0.
void LeakBitsBlocks(std::mt19937& rng, T8& img, int w, int h, int share, std::vector<uint8_t> v) {
  img.Resize(w, h);
  const int bx = 1 + int(rng() % 5), by = 1 + int(rng() % 5);
  const uint32_t salt = rng();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t k = Hash(x / bx, y / by, salt) % 100u;
      if (int(k) < share) img.PixelSet(x, y, TBpp8{v[k % v.size()]});
    }
}

// A picture of walls, closed areas of two open values and banks of 128 and 255 lying inside
// open runs of the reference.
void LeakBitsPicture(std::mt19937& rng, LeakBitsDoc& d) {
  d.w = 1 + int(rng() % 400);
  d.h = 1 + int(rng() % 300);
  LeakBitsBlocks(rng, d.ref, d.w, d.h, int(rng() % 40), {255});
  d.closed.Resize(d.w, d.h);
  T8 holes;
  LeakBitsBlocks(rng, holes, d.w, d.h, int(rng() % 15), {255});
  const uint32_t salt = rng();
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      if (holes.PixelGet(x, y).v != 0) continue;
      d.closed.PixelSet(x, y, TBpp8{uint8_t(Hash(x / 7, y / 3, salt) % 4 == 0 ? 90 : 255)});
    }
  d.bank.Resize(d.w, d.h);
  const int banks = int(rng() % 6);
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      if (d.ref.PixelGet(x, y).v == 0 && int(Hash(x, y, salt + 1) % 100u) < banks)
        d.bank.PixelSet(x, y, TBpp8{uint8_t(Hash(x, y, salt + 2) % 3 == 0 ? 128 : 255)});
    }
  // Now and then a closed image of another size, which reads 0 past its edges.
  if (rng() % 4 == 0) {
    T8 other;
    other.Resize(std::max(1, d.w - 40 + int(rng() % 80)), std::max(1, d.h - 40 + int(rng() % 80)));
    for (int y = 0; y < other.Height(); ++y)
      for (int x = 0; x < other.Width(); ++x) other.PixelSet(x, y, d.closed.PixelGet(x, y));
    d.closed.Free();
    d.closed.Resize(other.Width(), other.Height());
    for (int y = 0; y < other.Height(); ++y)
      for (int x = 0; x < other.Width(); ++x) d.closed.PixelSet(x, y, other.PixelGet(x, y));
  }
}

// Rings and strokes with gaps, closed by the gap-closing pipeline's own preparation.
void LeakBitsLineArt(std::mt19937& rng, LeakBitsDoc& d, int& sx, int& sy) {
  d.w = 100 + int(rng() % 400);
  d.h = 80 + int(rng() % 300);
  T8 density;
  density.Resize(d.w, d.h);
  for (int n = int(rng() % 12); n >= 0; --n) {
    const double cx = rng() % uint32_t(d.w), cy = rng() % uint32_t(d.h), r = 5 + rng() % 90;
    const double gap = (rng() % 628) / 100.0;
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x) {
        const double dist = std::hypot(x - cx, y - cy) - r;
        const double at = std::atan2(y - cy, x - cx) + 3.15;
        if (std::abs(dist) < 1.3 && std::abs(at - gap) > 0.06) density.PixelSet(x, y, TBpp8{255});
      }
  }
  do {
    sx = int(rng() % uint32_t(d.w));
    sy = int(rng() % uint32_t(d.h));
  } while (density.PixelGet(sx, sy).v != 0);
  d.ref.Resize(d.w, d.h);
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) d.ref.PixelSet(x, y, density.PixelGet(x, y));
  CDizovBucketLeak::Prepare(sx, sy, density, d.closed, d.bank, 1 + int(rng() % 6));
}

// One fill of both forms from the same mask; everything they leave must agree.
void LeakBitsCompare(std::mt19937& rng, LeakBitsDoc& d, int x, int y) {
  T8 bits, scan;
  const int mw = d.w + int(rng() % 3), mh = d.h + int(rng() % 3);
  bits.Resize(mw, mh);
  scan.Resize(mw, mh);
  // Stored tiles of zeros count as empty too; and a mask that does not count.
  if (rng() % 3 == 0) {
    bits.TileAlloc(0, 0);
    scan.TileAlloc(0, 0);
  }
  const bool noCount = rng() % 5 == 0;
  bits.SetNoCount(noCount);
  scan.SetNoCount(noCount);
  const NRECT clip(int(rng() % uint32_t(d.w + 20)) - 10, int(rng() % uint32_t(d.h + 20)) - 10,
                   int(rng() % uint32_t(d.w + 20)), int(rng() % uint32_t(d.h + 20)));
  const NRECT* c = rng() % 3 == 0 ? &clip : nullptr;
  const TBpp8 value{uint8_t(1 + rng() % 255)};
  CBucketResult want, got;
  const bool wantOk = FillBucketLeakScan(d.ref, scan, d.bank, d.closed, x, y, value, c, want);
  const bool ok = FillBucketLeak(d.ref, bits, d.bank, d.closed, x, y, value, c, got);
  ASSERT_EQ(ok, wantOk);
  EXPECT_EQ(Pixels(bits), Pixels(scan)) << "seed " << x << "," << y;
  EXPECT_EQ(got.count, want.count);
  EXPECT_EQ(got.border, want.border);
  EXPECT_EQ(got.leak, want.leak);
  ASSERT_EQ(bits.Count(), scan.Count());
  for (int i = 0; i < bits.Count(); ++i) {
    EXPECT_EQ(bits.TileAt(i) == nullptr, scan.TileAt(i) == nullptr) << "cell " << i;
    EXPECT_EQ(bits.Counter(i).count, scan.Counter(i).count) << "cell " << i;
  }
}

TEST(FillBucketLeakBits, EqualsTheScanOnRandomPictures) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    LeakBitsDoc d;
    LeakBitsPicture(rng, d);
    for (int k = 0; k < 4; ++k) {
      LeakBitsCompare(rng, d, int(rng() % uint32_t(d.w)), int(rng() % uint32_t(d.h)));
    }
  }
}

TEST(FillBucketLeakBits, EqualsTheScanOnClosedLineArt) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    int sx = 0, sy = 0;
    LeakBitsDoc d;
    LeakBitsLineArt(rng, d, sx, sy);
    LeakBitsCompare(rng, d, sx, sy);
  }
}

// Over a mask that is not empty the fill is the scan itself; one set pixel is enough.
TEST(FillBucketLeakBits, AMaskNotEmptyTakesTheScan) {
  std::mt19937 rng(5);
  LeakBitsDoc d;
  LeakBitsPicture(rng, d);
  T8 bits, scan;
  bits.Resize(d.w, d.h);
  scan.Resize(d.w, d.h);
  bits.PixelSet(d.w - 1, d.h - 1, TBpp8{9});
  scan.PixelSet(d.w - 1, d.h - 1, TBpp8{9});
  CBucketResult want, got;
  ASSERT_TRUE(FillBucketLeakScan(d.ref, scan, d.bank, d.closed, 0, 0, TBpp8{255}, nullptr, want));
  ASSERT_TRUE(FillBucketLeak(d.ref, bits, d.bank, d.closed, 0, 0, TBpp8{255}, nullptr, got));
  EXPECT_EQ(Pixels(bits), Pixels(scan));
  EXPECT_EQ(got.count, want.count);
  for (int i = 0; i < bits.Count(); ++i) EXPECT_EQ(bits.Counter(i).count, scan.Counter(i).count);
}

TEST(FillBucketLeakBitsThreads, EveryLimitGivesTheSameMask) {
  testing_threads::HandOutEveryBatch handOut;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed + 100);
    int sx = 0, sy = 0;
    LeakBitsDoc d;
    LeakBitsLineArt(rng, d, sx, sy);
    std::vector<uint8_t> first;
    std::vector<int64_t> counters;
    for (int threads : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(threads);
      T8 mask;
      mask.Resize(d.w, d.h);
      CBucketResult result;
      ASSERT_TRUE(
          FillBucketLeak(d.ref, mask, d.bank, d.closed, sx, sy, TBpp8{255}, nullptr, result));
      std::vector<int64_t> c;
      for (int i = 0; i < mask.Count(); ++i) c.push_back(int64_t(mask.Counter(i).count));
      if (first.empty()) {
        first = Pixels(mask);
        counters = c;
        continue;
      }
      EXPECT_EQ(Pixels(mask), first) << threads << " threads";
      EXPECT_EQ(c, counters) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace kelm
