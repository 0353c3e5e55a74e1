// The gap-closing bucket on bare images: line art with gaps up to the gap size fills only its own
// area, the per-depth densities, the bank and the lasso bank, the side effects on the images it
// is given, its counters and dumps, and the arguments it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bucket_test_util.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/diag/debug_image.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

using namespace bucket_test;
using Leak = CDizovBucketLeak;

constexpr uint32_t kBucketLeakWhite = 0xFFFFFFFF;
constexpr uint32_t kInk = 0xFF101010;

// A white 64 x 64 picture with the outline of the square 16..47 and a gap of `gap` pixels in its
// top side from x = 30.
void Outline(T32& img, int gap) {
  img.Resize(64, 64);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c)
      img.SetTileColor(c, r, TBpp32::FromValue(kBucketLeakWhite));
  for (int i = 16; i <= 47; ++i) {
    if (i < 30 || i >= 30 + gap) img.PixelSet(i, 16, TBpp32::FromValue(kInk));
    img.PixelSet(i, 47, TBpp32::FromValue(kInk));
    img.PixelSet(16, i, TBpp32::FromValue(kInk));
    img.PixelSet(47, i, TBpp32::FromValue(kInk));
  }
}

void OutlineBits(T1& img, int gap) {
  img.Resize(64, 64);
  for (int i = 16; i <= 47; ++i) {
    if (i < 30 || i >= 30 + gap) img.PixelSet(i, 16, TBpp1{1});
    img.PixelSet(i, 47, TBpp1{1});
    img.PixelSet(16, i, TBpp1{1});
    img.PixelSet(47, i, TBpp1{1});
  }
}

// Whether the mask covers the whole inside of the square and nothing beyond its outline.
void ExpectInsideOnly(const T8& mask, const std::string& what) {
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int v = mask.PixelGet(x, y).v;
      if (x > 16 && x < 47 && y > 16 && y < 47) {
        ASSERT_EQ(v, 255) << what << " inside " << x << "," << y;
      } else if (x < 16 || x > 47 || y < 16 || y > 47) {
        ASSERT_EQ(v, 0) << what << " outside " << x << "," << y;
      }
    }
  }
}

TEST(DizovBucketLeak, GapsUpToTheGapSizeStayClosed) {
  for (int w = 1; w <= 6; ++w) {
    for (int g : {w, w + 3}) {
      const std::string what = "gap " + std::to_string(w) + " size " + std::to_string(g);
      T32 src;
      Outline(src, w);
      T8 mask;
      mask.Resize(64, 64);
      ASSERT_TRUE(Leak::Get32(&src, 32, 32, mask, 1, g)) << what;
      ExpectInsideOnly(mask, what);
      T1 bits;
      OutlineBits(bits, w);
      T8 mask1;
      mask1.Resize(64, 64);
      ASSERT_TRUE(Leak::Get1(&bits, 32, 32, mask1, g)) << what;
      ExpectInsideOnly(mask1, what + " (1-bit)");
      // A plain fill runs out through the gap.
      T8 plain;
      plain.Resize(64, 64);
      CBucketResult result;
      ASSERT_TRUE(FillBucket(src, plain, 32, 32, TBpp8{255}, 1, nullptr, result));
      EXPECT_EQ(plain.PixelGet(0, 0).v, 255) << what;
    }
  }
}

TEST(DizovBucketLeak, WiderGapsLeak) {
  T32 src;
  Outline(src, 10);
  T8 mask;
  mask.Resize(64, 64);
  ASSERT_TRUE(Leak::Get32(&src, 32, 32, mask, 1, 3));
  EXPECT_EQ(mask.PixelGet(0, 0).v, 255);
  EXPECT_EQ(mask.PixelGet(32, 32).v, 255);
}

// Gap closing off, or a gap size beyond the limit, touches nothing: not the mask, not the
// density. Any run with a usable gap size clears the density, whether the fill ran or not.
TEST(DizovBucketLeak, BucketSideEffects) {
  struct Case {
    const char* name;
    int x, y, gap;
    bool ok, cleared;
  };
  const Case cases[] = {
      {"gap 0", 1, 2, 0, false, false},
      {"gap -3", 1, 2, -3, false, false},
      {"gap too large", 1, 2, Leak::kGapMax + 1, false, false},
      {"gap INT_MAX", 1, 2, INT_MAX, false, false},
      {"seed outside", 10, 2, 2, false, true},
      {"seed negative", -1, 2, 2, false, true},
      {"fills", 1, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    T8 density;
    FromText(density, {"..........", "....#.....", "....#.....", "....#.....", ".........."});
    const auto before = Pixels(density);
    T8 mask;
    mask.Resize(10, 5);
    mask.PixelSet(9, 4, TBpp8{7});
    EXPECT_EQ(Leak::Bucket(c.x, c.y, nullptr, density, mask, c.gap), c.ok) << c.name;
    if (c.cleared) {
      for (const uint8_t v : Pixels(density)) ASSERT_EQ(v, 0) << c.name;
    } else {
      EXPECT_EQ(Pixels(density), before) << c.name;
    }
    EXPECT_EQ(mask.PixelGet(9, 4).v, 7) << c.name;  // the mask is never cleared
    int written = 0;
    for (const uint8_t v : Pixels(mask)) written += v == 255;
    EXPECT_EQ(written > 0, c.ok) << c.name;
  }
}

TEST(DizovBucketLeak, RefusesBadSources) {
  T8 mask;
  mask.Resize(64, 64);
  T32 empty;
  T1 empty1;
  T32 src;
  Outline(src, 2);
  EXPECT_FALSE(Leak::Get32(nullptr, 1, 1, mask, 1, 2));
  EXPECT_FALSE(Leak::Get1(nullptr, 1, 1, mask, 2));
  EXPECT_FALSE(Leak::Get32(&empty, 0, 0, mask, 1, 2));
  EXPECT_FALSE(Leak::Get1(&empty1, 0, 0, mask, 2));
  EXPECT_FALSE(Leak::Get32(&src, 64, 0, mask, 1, 2));
  EXPECT_FALSE(Leak::Get32(&src, 0, -5, mask, 1, 2));
  EXPECT_FALSE(Leak::Get32(&src, 32, 32, mask, 1, 1 << 30));
  T8 small;
  small.Resize(63, 64);
  EXPECT_FALSE(Leak::Get32(&src, 32, 32, small, 1, 2));
  for (const uint8_t v : Pixels(mask)) ASSERT_EQ(v, 0);
  for (const uint8_t v : Pixels(small)) ASSERT_EQ(v, 0);
}

// A flat source tile is judged as a whole, with the same result as a stored tile of its value.
TEST(DizovBucketLeak, FlatTilesAgreeWithStoredOnes) {
  struct Case {
    int tolerance;
    uint8_t expect;
  };
  for (const Case c : {Case{2, 0}, Case{1, 255}}) {
    T8 flat, stored;
    for (T8* s : {&flat, &stored}) {
      s->Resize(300, 140);
      s->PixelSet(3, 3, TBpp8{12});  // the seed
    }
    flat.SetTileColor(1, 0, TBpp8{10});
    flat.SetTileColor(2, 1, TBpp8{10});
    CImage8* t = stored.TileAlloc(1, 0);
    CImage8* u = stored.TileAlloc(2, 1);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        t->PixelSet(x, y, TBpp8{10});
        u->PixelSet(x, y, TBpp8{10});
      }
    T8 d1, d2;
    d1.Resize(300, 140);
    d2.Resize(300, 140);
    Leak::LayerDif8(&flat, d1, 3, 3, c.tolerance);
    Leak::LayerDif8(&stored, d2, 3, 3, c.tolerance);
    EXPECT_EQ(Pixels(d1), Pixels(d2)) << c.tolerance;
    EXPECT_EQ(d1.PixelGet(200, 50).v, c.expect);
    EXPECT_EQ(d1.PixelGet(299, 139).v, c.expect);
    // The flat cell became one flat density cell.
    EXPECT_EQ(d1.Tile(1, 0), nullptr);
    EXPECT_EQ(d1.PixelGet(3, 3).v, 0);
    EXPECT_EQ(d1.PixelGet(4, 3).v, 255);  // 0 is 12 away
  }
}

TEST(DizovBucketLeak, DensityOfEveryDepth) {
  // 16-bit with tolerance 1: 256 apart passes, 257 does not.
  T16 s16;
  s16.Resize(3, 1);
  s16.PixelSet(0, 0, TBpp16{1000});
  s16.PixelSet(1, 0, TBpp16{1256});
  s16.PixelSet(2, 0, TBpp16{743});
  T8 d;
  d.Resize(3, 1);
  Leak::LayerDif16(&s16, d, 0, 0, 1);
  EXPECT_EQ(Pixels(d), (std::vector<uint8_t>{0, 0, 255}));
  // 1-bit: every pixel that differs from the seed is a wall.
  T1 s1;
  FromText(s1, {"#.#"});
  T8 d1;
  d1.Resize(3, 1);
  Leak::LayerDif1(&s1, d1, 0, 0);
  EXPECT_EQ(Pixels(d1), (std::vector<uint8_t>{0, 255, 0}));
  // 32-bit: the bucket's rule (alpha on raw pixels, colour over white).
  T32 s32;
  s32.Resize(4, 1);
  s32.PixelSet(0, 0, TBpp32::FromValue(0xFF646464));
  s32.PixelSet(1, 0, TBpp32::FromValue(0xFF666666));
  s32.PixelSet(2, 0, TBpp32::FromValue(0xFF676666));
  s32.PixelSet(3, 0, TBpp32::FromValue(0xFC646464));
  T8 d32;
  d32.Resize(4, 1);
  Leak::LayerDif32(&s32, d32, 0, 0, 2);
  EXPECT_EQ(Pixels(d32), (std::vector<uint8_t>{0, 0, 255, 255}));
  // 64-bit.
  T64 s64;
  s64.Resize(3, 1);
  s64.PixelSet(0, 0, TBpp64{10000, 10000, 10000, 65535});
  s64.PixelSet(1, 0, TBpp64{10512, 10512, 10512, 65535});
  s64.PixelSet(2, 0, TBpp64{10513, 10512, 10512, 65535});
  T8 d64;
  d64.Resize(3, 1);
  Leak::LayerDif64(&s64, d64, 0, 0, 2);
  EXPECT_EQ(Pixels(d64), (std::vector<uint8_t>{0, 0, 255}));
  // A seed outside the source has the value 0.
  T8 src8;
  FromText(src8, {"..#"});
  T8 d8;
  d8.Resize(3, 1);
  Leak::LayerDif8(&src8, d8, -4, 9, 0);
  EXPECT_EQ(Pixels(d8), (std::vector<uint8_t>{0, 0, 255}));
}

// Each density pixel is 255 exactly where the bucket's rule stops the source pixel, on pictures
// of a few values (one stored cell, one flat) wider than a cell, at every depth and at tolerances
// below and above the 32-bit rule's exact form.
template <class Img, class Make>
void ExpectDensityIsTheRule(int tolerance, Make make,
                            void (*dif)(const Img*, T8&, int, int, int)) {
  Img src;
  src.Resize(150, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 150; ++x) src.PixelSet(x, y, make(int(Hash(x / 2, y, 5) % 3)));
  src.SetTileColor(1, 0, make(1));
  T8 d;
  d.Resize(150, 3);
  dif(&src, d, 4, 1, tolerance);
  const CBucketRule<typename Img::PixelType> rule(src.PixelGet(4, 1), tolerance);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 150; ++x)
      ASSERT_EQ(d.PixelGet(x, y).v, rule.Stops(src.PixelGet(x, y)) ? 255 : 0)
          << x << "," << y << " tolerance " << tolerance;
}

TEST(DizovBucketLeak, DensityIsTheRuleAtEveryPixel) {
  for (const int tolerance : {0, 1, 2, 7}) {
    ExpectDensityIsTheRule<T8>(tolerance, [](int v) { return TBpp8{uint8_t(100 + 3 * v)}; },
                               &Leak::LayerDif8);
    ExpectDensityIsTheRule<T16>(tolerance, [](int v) { return TBpp16{uint16_t(1000 + 500 * v)}; },
                                &Leak::LayerDif16);
    ExpectDensityIsTheRule<T32>(
        tolerance, [](int v) { return TBpp32{uint8_t(100 + v), 100, 100, uint8_t(255 - 2 * v)}; },
        &Leak::LayerDif32);
    ExpectDensityIsTheRule<T64>(
        tolerance, [](int v) { return TBpp64{uint16_t(1000 + 300 * v), 0, 0, 65535}; },
        &Leak::LayerDif64);
  }
}

TEST(DizovBucketLeak, BankOfAnEmptyRegionIsEmpty) {
  T8 density;
  FromText(density, {"..........", "..#.#.....", "..#.#.....", ".........."});
  T8 region, bank;
  region.Resize(10, 4);
  Leak::GetBank(density, region, bank, 2, false);
  EXPECT_EQ(bank.Width(), 10);
  for (const uint8_t v : Pixels(bank)) ASSERT_EQ(v, 0);
  // With a region, the bank holds the plug between the two walls and nothing of the walls; the
  // region is cleared.
  region.PixelSet(0, 0, TBpp8{255});
  Leak::GetBank(density, region, bank, 2, false);
  EXPECT_EQ(bank.PixelGet(3, 1).v, 255);
  EXPECT_EQ(bank.PixelGet(3, 2).v, 255);
  EXPECT_EQ(bank.PixelGet(2, 1).v, 0);
  EXPECT_EQ(bank.PixelGet(8, 1).v, 0);
  for (const uint8_t v : Pixels(region)) ASSERT_EQ(v, 0);
}

TEST(DizovBucketLeak, PrepareLeavesTheDensityAlone) {
  T32 src;
  Outline(src, 3);
  T8 density;
  density.Resize(64, 64);
  Leak::LayerDif32(&src, density, 32, 32, 1);
  const auto before = Pixels(density);
  T8 closed, bank;
  Leak::Prepare(32, 32, density, closed, bank, 4);
  EXPECT_EQ(Pixels(density), before);
  // The closed image holds the inside and the walls, not the far outside; the bank plugs the gap.
  EXPECT_EQ(closed.PixelGet(32, 32).v, 255);
  EXPECT_EQ(closed.PixelGet(16, 30).v, 255);
  EXPECT_EQ(closed.PixelGet(2, 2).v, 0);
  EXPECT_EQ(bank.PixelGet(31, 16).v, 255);
  EXPECT_EQ(bank.PixelGet(20, 16).v, 0);
}

TEST(DizovBucketLeak, LassoBankPlugsGapsOutsideTheWalls) {
  T1 walls;
  FromText(walls, {"..........", ".##..##...", "..........", ".........."});
  T1 copy;
  FromText(copy, {"..........", ".##..##...", "..........", ".........."});
  T1 bank;
  ASSERT_TRUE(Leak::PrepareLasso(walls, bank, 2));
  EXPECT_EQ(bank.Width(), walls.Width());
  EXPECT_EQ(bank.Height(), walls.Height());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(walls.PixelGet(x, y).v, copy.PixelGet(x, y).v);
      if (walls.PixelGet(x, y).v != 0) {
        ASSERT_EQ(bank.PixelGet(x, y).v, 0) << x << "," << y;
      }
    }
  EXPECT_EQ(bank.PixelGet(3, 1).v, 1);
  EXPECT_EQ(bank.PixelGet(4, 1).v, 1);
  EXPECT_EQ(bank.PixelGet(8, 1).v, 0);
  EXPECT_FALSE(Leak::PrepareLasso(walls, bank, Leak::kGapMax + 1));
}

TEST(DizovBucketLeak, BucketLassoIsTheLeakFill) {
  T8 density, closed, bank, mask;
  FromText(density, {"....", "....", "...."});
  FromText(closed, {"###.", "####", "####"});
  bank.Resize(4, 3);
  mask.Resize(4, 3);
  CBucketResult result;
  ASSERT_TRUE(Leak::BucketLasso(0, 1, nullptr, density, closed, bank, mask, result));
  EXPECT_TRUE(result.leak);
  EXPECT_EQ(ToText(mask), (std::vector<std::string>{"###.", "####", "####"}));
}

TEST(DizovBucketLeak, CountersAndDumps) {
  velmio_test::TempFolder dir("bucket_dumps");
  CDizovBench* bench = DizovBench();
  const bool was = bench->Enabled();
  bench->SetEnabled(true);
  bench->ClearBucket();
  T32 src;
  Outline(src, 2);
  T8 mask;
  mask.Resize(64, 64);
  ASSERT_TRUE(Leak::Get32(&src, 32, 32, mask, 1, 3));
  for (int i = BENCH_BUCKET_EXT; i <= BENCH_BUCKET_BANK; ++i) EXPECT_GT(bench->Clock(i), 0) << i;
  EXPECT_EQ(bench->Clock(BENCH_BUCKET_PRE), 0);
  bench->ClearBucket();
  bench->SetEnabled(was);

  CDizovDebugImage::SetEnabled(true);
  CDizovDebugImage::SetFolder(dir.WidePrefix());
  T8 density, region, bank;
  FromText(density, {"....", ".#..", "...."});
  region.Resize(4, 3);
  region.PixelSet(0, 0, TBpp8{255});
  Leak::GetBank(density, region, bank, 2, true);
  // Prepare never dumps.
  T8 closed, bank2;
  Leak::Prepare(0, 0, density, closed, bank2, 2);
  CDizovDebugImage::SetEnabled(false);
  CDizovDebugImage::SetFolder(L"");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path(""))) {
    names.push_back(e.path().filename().string().substr(5));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bankImg (Optimize).bmp", "bankImg Done (BltRect).bmp",
                                             "bankImg, Extend 2.bmp", "bankImg, Shrink 2.bmp",
                                             "bankImg.bmp"}));
}

}  // namespace
}  // namespace kelm
