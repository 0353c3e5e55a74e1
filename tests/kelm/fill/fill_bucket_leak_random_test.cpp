// The leak fill against its pixel-by-pixel form on seeded random documents: references of few
// values, closed areas with holes, banks of 128 and 255, masks empty, partly set or flat, clips
// across the frame, sizes that cross cell edges, closed and bank images of other sizes. Same
// mask, answer, count and flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "bucket_leak_oracle.h"
#include "bucket_scan_oracle.h"
#include "bucket_test_util.h"
#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket_leak.h"

namespace kelm {
namespace {

using namespace bucket_test;

struct Random {
  std::mt19937 rng;
  int Below(int n) { return int(rng() % uint32_t(n)); }
};

// Blocks of random size, each pixel one of `levels` values made by make; cell (0, 0) flat in
// make(0) half the time.
template <class Make>
void Blocks(Random& r, T8& img, int w, int h, int levels, Make make) {
  img.Resize(w, h);
  const int bx = 1 + r.Below(6), by = 1 + r.Below(6);
  const uint32_t salt = r.rng();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y, TBpp8{make(int(Hash(x / bx, y / by, salt) % uint32_t(levels)))});
  if (r.Below(2) == 0) img.SetTileColor(0, 0, TBpp8{make(0)});
}

// Four fills of one document into masks empty, partly set or flat, each beside the oracle.
void FillsMatchTheOracle(Random& r, T8& ref, T8& bank, T8& closed, int w, int h) {
  for (int k = 0; k < 4; ++k) {
    T8 dst;
    dst.Resize(w + r.Below(3), h + r.Below(3));
    // Half the masks start empty, where the bank's pass fills whole regions.
    if (r.Below(2) == 0 && r.Below(3) == 0) dst.SetTileColor(0, 0, TBpp8{255});
    for (int n = r.Below(2) == 0 ? 0 : r.Below(4); n > 0; --n) {
      const int x0 = r.Below(w), y0 = r.Below(h);
      for (int y = y0; y < std::min(h, y0 + 1 + r.Below(30)); ++y)
        for (int x = x0; x < std::min(w, x0 + 1 + r.Below(30)); ++x)
          dst.PixelSet(x, y, TBpp8{uint8_t(n % 2 ? 255 : 7)});
    }
    T8 expected;
    CopyMask(dst, expected);
    const NRECT clip(r.Below(w + 20) - 10, r.Below(h + 20) - 10, r.Below(w + 20), r.Below(h + 20));
    const NRECT* c = r.Below(2) == 0 ? &clip : nullptr;
    const int x = r.Below(w), y = r.Below(h);
    const TBpp8 value{uint8_t(1 + r.Below(255))};
    CBucketResult want, got;
    const bool wantOk = LeakFillByPixel(ref, expected, bank, closed, x, y, value, c, want);
    const bool ok = FillBucketLeak(ref, dst, bank, closed, x, y, value, c, got);
    EXPECT_EQ(ok, wantOk);
    EXPECT_EQ(Pixels(dst), Pixels(expected)) << "seed " << x << "," << y;
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.border, want.border);
    EXPECT_EQ(got.leak, want.leak);
  }
}

// Documents from seeds 1 .. seeds: make(r, ref, bank, closed) builds each and gives the
// reference's size; then four fills beside the oracle.
template <class Make>
void ForRandomDocuments(uint32_t seeds, Make make) {
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    Random r;
    r.rng.seed(seed);
    T8 ref, bank, closed;
    const NPOS size = make(r, ref, bank, closed);
    FillsMatchTheOracle(r, ref, bank, closed, size.x, size.y);
  }
}

TEST(FillBucketLeak, MatchesPixelByPixelFillOnRandomDocuments) {
  ForRandomDocuments(24, [](Random& r, T8& ref, T8& bank, T8& closed) {
    const int w = 1 + r.Below(300), h = 1 + r.Below(200);
    Blocks(r, ref, w, h, 2 + r.Below(2), [](int v) { return uint8_t(v * 255); });
    // Mostly inside the closed area, mostly no bank.
    Blocks(r, closed, w, h, 8, [](int v) { return uint8_t(v == 0 ? 0 : 255); });
    Blocks(r, bank, w, h, 3 + r.Below(8),
           [](int v) { return uint8_t(v == 1 ? 128 : v == 2 ? 255 : 0); });
    return NPOS{w, h};
  });
}

// Closed and bank images of other sizes than the reference: past their edges (a partial cell's
// last columns included) they read 0, so the fill leaks there and finds no bank.
TEST(FillBucketLeak, ClosedAndBankOfOtherSizesReadZeroPastTheirEdges) {
  ForRandomDocuments(8, [](Random& r, T8& ref, T8& bank, T8& closed) {
    const int w = 100 + r.Below(200), h = 20 + r.Below(150);
    auto other = [&r](int n) { return std::max(1, n - 60 + r.Below(90)); };
    // Mostly one value, so that fills reach the other images' edges.
    Blocks(r, ref, w, h, 6, [](int v) { return uint8_t(v == 0 ? 0 : 255); });
    Blocks(r, closed, other(w), other(h), 12, [](int v) { return uint8_t(v == 0 ? 0 : 255); });
    Blocks(r, bank, other(w), other(h), 10,
           [](int v) { return uint8_t(v == 1 ? 128 : v == 2 ? 255 : 0); });
    // Flat cells of the last column hold their value past the edge as well.
    for (int row = 0; row < closed.Rows(); ++row)
      if (r.Below(2) == 0) closed.SetTileColor(closed.Columns() - 1, row, TBpp8{255});
    for (int row = 0; row < bank.Rows(); ++row)
      if (r.Below(3) == 0) bank.SetTileColor(bank.Columns() - 1, row, TBpp8{255});
    return NPOS{w, h};
  });
}

// Long runs inside open rows are written in a tight loop that must still end at the image's last
// column when it lies inside a cell, though the reference reads the seed's value 0 past it and
// the wider closed image stays open there: the fill stops at the edge, sets border and counts
// only the image's pixels.
TEST(FillBucketLeak, LongRunsStopAtTheLastColumnInsideACell) {
  for (const int w : {129, 200, 255, 383}) {
    SCOPED_TRACE(w);
    constexpr int h = 6;
    T8 ref, bank, closed;
    ref.Resize(w, h);
    bank.Resize(w + 60, h);
    closed.Resize(w + 60, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w + 60; ++x) closed.PixelSet(x, y, TBpp8{255});
    for (const int x : {0, w / 2, w - 1}) {
      T8 dst, expected;
      dst.Resize(w, h);
      expected.Resize(w, h);
      CBucketResult want, got;
      ASSERT_TRUE(LeakFillByPixel(ref, expected, bank, closed, x, 2, TBpp8{255}, nullptr, want));
      ASSERT_TRUE(FillBucketLeak(ref, dst, bank, closed, x, 2, TBpp8{255}, nullptr, got));
      EXPECT_EQ(Pixels(dst), Pixels(expected)) << "seed " << x;
      EXPECT_EQ(got.count, want.count);
      EXPECT_EQ(got.count, w * h);
      EXPECT_TRUE(got.border);
      EXPECT_FALSE(got.leak);
    }
  }
}

}  // namespace
}  // namespace kelm
