// The run-based span fill against the per-pixel scan it replaced, on seeded random documents at
// every depth: pictures of few values with flat cells, sizes that cross cell edges, clips that
// cross the frame, masks already partly set (where the seed order matters) and area limits; and
// on mazes, whose many short runs cross the 64-pixel words and 128-pixel cells of the bit rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bucket_scan_oracle.h"
#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket.h"
#include "tests/support/maze.h"

namespace kelm {
namespace {

using namespace bucket_test;

struct Document {
  int w = 0, h = 0;
  std::mt19937 rng;
  int Below(int n) { return int(rng() % uint32_t(n)); }
};

// A picture of `levels` values in blocks of random size, with one cell made flat.
template <class Img, class Make>
void Paint(Document& d, Img& img, int levels, Make make) {
  img.Resize(d.w, d.h);
  const int bx = 1 + d.Below(4), by = 1 + d.Below(4);
  const uint32_t salt = d.rng();
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) img.PixelSet(x, y, make(int(Hash(x / bx, y / by, salt) % uint32_t(levels))));
  if (d.Below(2) == 0) img.SetTileColor(0, 0, make(0));
}

// A mask with a few rectangles already set, or none.
void StartMask(Document& d, T8& mask) {
  mask.Resize(d.w, d.h);
  if (d.Below(2) == 0) return;
  for (int k = 0, n = 1 + d.Below(4); k < n; ++k) {
    const int x = d.Below(d.w), y = d.Below(d.h);
    const int w = 1 + d.Below(40), h = 1 + d.Below(40);
    for (int yy = y; yy < std::min(d.h, y + h); ++yy)
      for (int xx = x; xx < std::min(d.w, x + w); ++xx) mask.PixelSet(xx, yy, TBpp8{uint8_t(k % 2 ? 255 : 7)});
  }
}

template <class Img, class Make>
void FillEverywhere(Document& d, int levels, Make make) {
  Img src;
  Paint(d, src, levels, make);
  const int tolerances[] = {0, 1, 2, 3, 7, 40, 255};
  for (int k = 0; k < 3; ++k) {
    T8 dst;
    StartMask(d, dst);
    NRECT clip(d.Below(d.w + 20) - 10, d.Below(d.h + 20) - 10, d.Below(d.w + 20), d.Below(d.h + 20));
    CBucketResult result;
    CheckedFillBucket(src, dst, d.Below(d.w), d.Below(d.h), TBpp8{uint8_t(1 + d.Below(255))},
                      tolerances[d.Below(7)], d.Below(2) == 0 ? &clip : nullptr, result);
  }
}

TEST(FillBucketScan, RunScanMatchesPixelScanOnRandomDocuments) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Document d;
    d.rng.seed(seed);
    d.w = 1 + d.Below(300);
    d.h = 1 + d.Below(200);
    const int levels = 2 + d.Below(3);
    SCOPED_TRACE(seed);
    FillEverywhere<T8>(d, levels, [](int v) { return TBpp8{uint8_t(v * 3)}; });
    FillEverywhere<T16>(d, levels, [](int v) { return TBpp16{uint16_t(v * 300)}; });
    FillEverywhere<T1>(d, levels, [](int v) { return TBpp1{uint8_t(v & 1)}; });
    FillEverywhere<T32>(d, levels, [](int v) {
      return TBpp32{uint8_t(100 + v), uint8_t(100 + 2 * v), 100, uint8_t(v == 2 ? 200 : 255)};
    });
    FillEverywhere<T64>(d, levels, [](int v) {
      return TBpp64{uint16_t(v * 200), 0, uint16_t(v * 100), uint16_t(v == 1 ? 60000 : 65535)};
    });
    // The row-cache fill, with and without an area limit.
    T8 src;
    Paint(d, src, levels, [](int v) { return TBpp8{uint8_t(v * 2)}; });
    for (int k = 0; k < 3; ++k) {
      T8 dst;
      StartMask(d, dst);
      CBucketFastWrapper<T8> rows(&src);
      int limit = 1 + d.Below(d.w * d.h + 10);
      NRECT clip(d.Below(d.w) - 5, d.Below(d.h) - 5, d.Below(d.w + 10), d.Below(d.h + 10));
      CheckedFast(rows, dst, d.Below(d.w), d.Below(d.h), TBpp8{255}, d.Below(4), false,
                  d.Below(2) == 0 ? &clip : nullptr, d.Below(2) == 0 ? &limit : nullptr);
    }
    // Into an empty mask with no limit: the region fill, which reads the rows the cache does
    // not hold yet (all but the seed's block of 64) from the image.
    T8 dst;
    dst.Resize(d.w, d.h);
    CBucketFastWrapper<T8> rows(&src);
    NRECT clip(d.Below(d.w) - 5, d.Below(d.h) - 5, d.Below(d.w + 10), d.Below(d.h + 10));
    CheckedFast(rows, dst, d.Below(d.w), d.Below(d.h), TBpp8{255}, d.Below(4), false,
                d.Below(2) == 0 ? &clip : nullptr, nullptr);
  }
}

// Mazes with corridors 1 to 3 pixels wide (walls as wide), filled from a corridor and from a
// wall, with and without a clip across the picture, at 8, 32 and 1 bits and over the row cache.
TEST(FillBucketScan, MazesMatchPixelScan) {
  struct Case {
    int side, scale;
  };
  const Case cases[] = {{5, 1}, {70, 1}, {133, 1}, {67, 2}, {45, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const int n = c.side * c.scale;
    std::vector<uint8_t> open(size_t(n) * size_t(n), 0);
    velmio_test::CarveMaze(c.side, 11, [&](int x, int y) {
      for (int dy = 0; dy < c.scale; ++dy)
        for (int dx = 0; dx < c.scale; ++dx)
          open[size_t(y * c.scale + dy) * size_t(n) + size_t(x * c.scale + dx)] = 1;
    });
    T8 img8;
    T32 img32;
    T1 img1;
    img8.Resize(n, n);
    img32.Resize(n, n);
    img1.Resize(n, n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const uint8_t v = open[size_t(y) * size_t(n) + size_t(x)];
        img8.PixelSet(x, y, TBpp8{uint8_t(v * 200)});
        img32.PixelSet(x, y, TBpp32{uint8_t(v * 200), 10, 20, 255});
        img1.PixelSet(x, y, TBpp1{v});
      }
    }
    const NRECT clip(0, 0, 2 * n / 3 + 1, n / 2 + 1);
    for (const NRECT* cl : {static_cast<const NRECT*>(nullptr), &clip}) {
      for (const NPOS seed : {NPOS{c.scale, c.scale}, NPOS{0, 0}}) {
        T8 d8, d32, d1, dFast;
        d8.Resize(n, n);
        d32.Resize(n, n);
        d1.Resize(n, n);
        dFast.Resize(n, n);
        CBucketResult r8, r32, r1;
        CheckedFillBucket(img8, d8, seed.x, seed.y, TBpp8{255}, 0, cl, r8);
        CheckedFillBucket(img32, d32, seed.x, seed.y, TBpp8{255}, 0, cl, r32);
        CheckedFillBucket(img1, d1, seed.x, seed.y, TBpp8{255}, 0, cl, r1);
        CBucketFastWrapper<T8> rows(&img8);
        NRECT clipCopy = cl != nullptr ? *cl : NRECT();
        CheckedFast(rows, dFast, seed.x, seed.y, TBpp8{255}, 0, false,
                    cl != nullptr ? &clipCopy : nullptr, nullptr);
        EXPECT_EQ(Pixels(d8), Pixels(d32));
        EXPECT_EQ(Pixels(d8), Pixels(d1));
        EXPECT_EQ(Pixels(d8), Pixels(dFast));
        EXPECT_GT(r8.count, 0);
      }
    }
  }
}

}  // namespace
}  // namespace kelm
