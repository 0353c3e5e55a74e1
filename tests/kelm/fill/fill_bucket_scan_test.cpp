// The run-based span fill against the per-pixel scan it replaced, on seeded random documents at
// every depth: pictures of few values with flat cells, sizes that cross cell edges, clips that
// cross the frame, masks already partly set (where the seed order matters) and area limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "bucket_scan_oracle.h"
#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket.h"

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
  }
}

}  // namespace
}  // namespace kelm
