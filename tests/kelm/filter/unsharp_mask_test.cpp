#include "kelm/filter/unsharp_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Sharp8 = CImageTile<CImage8, 128>;
using Sharp32 = CImageTile<CImage32, 128>;
using Sharp64 = CImageTile<CImage64, 128>;

// A step from 100 to 200 at x = 150, every tile allocated; sigma 1 blurs the four pixels around
// it to 105, 129 | 170, 194 (weights 64, 38, 8 over 156).
TEST(UnsharpMask, StepOvershootsBothSides) {
  struct Case {
    int amount;
    int want[4];  // x = 148 .. 151
  };
  const Case cases[] = {
      {100, {95, 71, 230, 206}},
      {300, {85, 13, 255, 218}},  // clamped above
      {50, {98, 86, 215, 203}},   // -2.5 and -14.5 truncate toward zero
  };
  for (const Case& c : cases) {
    Sharp8 grey;
    Sharp32 colour;
    ASSERT_TRUE(grey.Resize(300, 200) && colour.Resize(300, 200));
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 300; ++x) {
        const uint8_t v = x < 150 ? 100 : 200;
        grey.PixelSet(x, y, TBpp8{v});
        colour.PixelSet(x, y, TBpp32{v, uint8_t(v / 2), v, 255});
      }
    }
    CFilterInfo info;
    info.Set(grey, nullptr);
    FilterUnsharpMask(&info, grey, 1.0, c.amount);
    FilterUnsharpMask(&info, colour, 1.0, c.amount);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(grey.PixelGet(148 + i, 77).v, c.want[i]) << c.amount << " " << i;
      EXPECT_EQ(colour.PixelGet(148 + i, 77).b, c.want[i]) << c.amount << " " << i;
      EXPECT_EQ(colour.PixelGet(148 + i, 77).a, 255);
    }
    EXPECT_EQ(grey.PixelGet(100, 77).v, 100);  // away from the step nothing moves
  }
}

// A uniform layer stays; transparent pixels and alpha are kept; outside the selection nothing
// changes.
template <class I>
void ExpectSharpenKeeps() {
  using P = typename I::PixelType;
  I img, orig;
  ASSERT_TRUE(img.Resize(260, 140) && orig.Resize(260, 140));
  for (I* m : {&img, &orig}) {
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 260; ++x) {
        const uint64_t h = uint64_t(x * 2654435761u ^ y * 40503u);
        const uint64_t v = (h * 0x9E3779B97F4A7C15ull) & ~(uint64_t(x % 4 == 0) << (sizeof(P) * 8 - 1));
        m->PixelSet(x, y, P::FromValue(decltype(P{}.Value())(v)));
      }
    }
  }
  CImageTile<CImage8, 128> mask;
  ASSERT_TRUE(mask.Resize(260, 140));
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 130; ++x) mask.PixelSet(x, y, TBpp8{255});
  }
  CFilterInfo info;
  info.Set(img, 0, 0, mask, nullptr);
  FilterUnsharpMask(&info, img, 3.0, 150);
  int sharpened = 0;
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 260; ++x) {
      const P p = img.PixelGet(x, y), o = orig.PixelGet(x, y);
      ASSERT_EQ(p.a, o.a) << x << "," << y;
      if (x >= 130) {
        ASSERT_EQ(p.Value(), o.Value()) << x << "," << y;
      }
      sharpened += !(p == o);
    }
  }
  EXPECT_GT(sharpened, 10000);

  I flat;
  ASSERT_TRUE(flat.Resize(300, 300));
  const P even = P::FromValue(decltype(P{}.Value())(0x1234567812345678ull));
  flat.PixelSet(0, 0, even);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) flat.SetTileColor(c, r, even);
  }
  CFilterInfo whole;
  whole.Set(flat, nullptr);
  FilterUnsharpMask(&whole, flat, 5.0, 300);
  for (int y = 0; y < 300; y += 7) {
    for (int x = 0; x < 300; x += 7) ASSERT_EQ(flat.PixelGet(x, y).Value(), even.Value());
  }
}

TEST(UnsharpMask, KeepsAlphaUniformAreasAndUnselectedPixels) {
  ExpectSharpenKeeps<Sharp32>();
  ExpectSharpenKeeps<Sharp64>();
}

// Only the tiles of the rectangle's range are visited: at 32 and 64 bits every one with content
// or a non-zero flat value is made a tile, a flat 0 cell is not; at 8 bits flat cells stay flat.
TEST(UnsharpMask, VisitsTheRangeOnly) {
  Sharp32 img;
  ASSERT_TRUE(img.Resize(1024, 1024));
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) img.SetTileColor(c, r, TBpp32::FromValue(c == 3 && r == 3 ? 0 : 0xFF336699u));
  }
  CFilterInfo info;
  info.Set(img, nullptr);
  const NRECT middle(300, 300, 100, 100);  // cells 2 .. 4 both ways
  info.SetRect(&middle);
  FilterUnsharpMask(&info, img, 2.0, 100);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const bool inRange = c >= 2 && c <= 4 && r >= 2 && r <= 4 && !(c == 3 && r == 3);
      EXPECT_EQ(img.Tile(c, r) != nullptr, inRange) << c << "," << r;
    }
  }

  // 8 bits: the flat cell next to the allocated one keeps its edge unsharpened.
  Sharp8 grey;
  ASSERT_TRUE(grey.Resize(256, 128));
  grey.SetTileColor(0, 0, TBpp8{50});
  for (int y = 0; y < 128; ++y) {
    for (int x = 128; x < 256; ++x) grey.PixelSet(x, y, TBpp8{200});
  }
  CFilterInfo g;
  g.Set(grey, nullptr);
  FilterUnsharpMask(&g, grey, 2.0, 100);
  EXPECT_EQ(grey.Tile(0, 0), nullptr);
  EXPECT_EQ(grey.PixelGet(127, 60).v, 50);
  EXPECT_GT(grey.PixelGet(128, 60).v, 200);
}

// One job a tile: the result is the same at every thread limit.
template <class I>
std::vector<uint64_t> SharpenAt(int threads) {
  testing_threads::ThreadLimit limit(threads);
  testing_threads::HandOutEveryBatch handOut;
  using P = typename I::PixelType;
  I img;
  img.Resize(420, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = (y % 3); x < 420; x += 2) {
      const uint64_t v = uint64_t(x * 2654435761u ^ y * 40503u) * 0x9E3779B97F4A7C15ull | (~0ull << (sizeof(P) * 8 - 4));
      img.PixelSet(x, y, P::FromValue(decltype(P{}.Value())(v)));
    }
  }
  CFilterInfo info;
  info.Set(img, nullptr);
  FilterUnsharpMask(&info, img, 2.5, 120);
  std::vector<uint64_t> out;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 420; ++x) out.push_back(img.PixelGet(x, y).Value());
  }
  return out;
}

TEST(UnsharpMaskThreads, IdenticalAtEveryThreadLimit) {
  const std::vector<uint64_t> one32 = SharpenAt<Sharp32>(1), one64 = SharpenAt<Sharp64>(1);
  for (int n : {2, 16}) {
    EXPECT_TRUE(SharpenAt<Sharp32>(n) == one32) << n;
    EXPECT_TRUE(SharpenAt<Sharp64>(n) == one64) << n;
  }
}

}  // namespace
}  // namespace kelm
