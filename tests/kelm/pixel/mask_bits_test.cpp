// Square grow and shrink of two-level masks on packed bit rows beside the 8-bit tiled passes they
// stand in for (Extend, Shrink2) on the same masks: sizes on and off the word and tile edges,
// radii on both sides of each word boundary and past the image; packing and unpacking of the
// 8-bit form; the same bits at several thread limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kelm/pixel/mask_grow.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// A two-level 8-bit mask mixing, cell by cell, flat 0, flat 255, sparse dots, dense noise and
// lines, so that windows cross flat and stored cells and the image edges.
void BitsTwoLevelMask(CMaskTile8& m, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  m.Resize(w, h);
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Columns(); ++c) {
      const int kind = int(rng() % 5);
      if (kind == 1) m.SetTileColor(c, r, TBpp8{255});
      if (kind < 2) continue;
      for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y) {
        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x) {
          const uint32_t v = rng();
          const bool on = kind == 2 ? v % 97 == 0 : kind == 3 ? v % 2 == 0 : (x + 2 * y) % 41 == 0;
          if (on) m.PixelSet(x, y, TBpp8{255});
        }
      }
    }
  }
}

std::vector<uint8_t> BitsPixels(const CMaskTile8& m) {
  std::vector<uint8_t> v;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v.push_back(m.PixelGet(x, y).v);
  return v;
}

std::vector<uint8_t> BitsPixels(const CMaskBits& m) {
  std::vector<uint8_t> v;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v.push_back(m.Get(x, y) ? 255 : 0);
  return v;
}

// Whether every bit past the width is 0, as the form promises.
bool BitsTailClear(const CMaskBits& m) {
  for (int y = 0; y < m.Height(); ++y)
    if ((m.Row(y)[m.Words() - 1] & ~m.LastWordMask()) != 0) return false;
  return true;
}

TEST(MaskBits, SquaresMatchTheTiledPasses) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {63, 5}, {64, 64}, {65, 130}, {128, 128}, {129, 1},
                        {200, 257}, {300, 140}, {517, 90}};
  const int radii[] = {0, 1, 2, 5, 14, 15, 31, 32, 63, 64, 65, 130, 600};
  uint32_t seed = 7;
  for (const Size& s : sizes) {
    CMaskTile8 src;
    BitsTwoLevelMask(src, s.w, s.h, seed++);
    CMaskBits bits;
    ASSERT_TRUE(PackMask8(src, bits));
    ASSERT_EQ(BitsPixels(bits), BitsPixels(src));
    for (const int r : radii) {
      const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h) + " r=" +
                                std::to_string(r);
      for (const bool shrink : {false, true}) {
        CMaskTile8 want(&src);
        ASSERT_TRUE(shrink ? Shrink2(&want, r, nullptr) : Extend(&want, r, nullptr));
        CMaskBits got;
        if (shrink) {
          ShrinkBits2(bits, got, r);
        } else {
          GrowBits(bits, got, r);
        }
        ASSERT_EQ(BitsPixels(got), BitsPixels(want)) << where << (shrink ? " shrink" : " grow");
        ASSERT_TRUE(BitsTailClear(got)) << where;
        CMaskTile8 back;
        UnpackMask8(got, back);
        ASSERT_EQ(BitsPixels(back), BitsPixels(want)) << where;
      }
    }
  }
}

// Unpacking lays uniform cells out flat and fills the rest of a stored tile with 0; packing
// refuses a value between 0 and 255 inside the image, in a tile or a flat cell, but not one past
// the image edge.
TEST(MaskBits, PackAndUnpackCells) {
  CMaskBits bits;
  ASSERT_TRUE(bits.Resize(300, 140));
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 128; ++x) bits.Row(y)[size_t(x) >> 6] |= uint64_t{1} << (x & 63);
  }
  bits.Row(139)[4] |= uint64_t{1} << 3;  // pixel (259, 139): cell (2, 1)
  CMaskTile8 m;
  UnpackMask8(bits, m);
  ASSERT_EQ(m.Columns(), 3);
  EXPECT_EQ(m.Tile(0, 0), nullptr);
  EXPECT_EQ(m.Color(0, 0).v, 255);
  EXPECT_EQ(m.Tile(0, 1), nullptr);  // 12 rows inside the image, all set
  EXPECT_EQ(m.Color(0, 1).v, 255);
  EXPECT_EQ(m.Tile(1, 0), nullptr);
  EXPECT_EQ(m.Color(1, 0).v, 0);
  ASSERT_NE(m.Tile(2, 1), nullptr);
  EXPECT_EQ(m.PixelGet(259, 139).v, 255);
  EXPECT_EQ(m.Tile(2, 1)->PixelGet(3, 11).v, 255);
  EXPECT_EQ(m.Tile(2, 1)->PixelGet(3, 12).v, 0);  // below the image
  EXPECT_EQ(m.Tile(2, 1)->PixelGet(60, 0).v, 0);  // right of the image

  struct Case {
    const char* name;
    int x, y;
    uint8_t v;
    bool flat, ok;
  };
  const Case cases[] = {
      {"tile pixel 1", 5, 5, 1, false, false},      {"tile pixel 254", 299, 139, 254, false, false},
      {"flat 128", 0, 0, 128, true, false},        {"flat 255", 0, 0, 255, true, true},
      {"tile pixel 255", 17, 130, 255, false, true},
  };
  for (const Case& c : cases) {
    CMaskTile8 img;
    img.Resize(300, 140);
    if (c.flat) {
      img.SetTileColor(c.x / 128, c.y / 128, TBpp8{c.v});
    } else {
      img.PixelSet(c.x, c.y, TBpp8{c.v});
    }
    // Past the edge a stored tile may hold anything.
    img.TileAlloc(2, 1)->PixelSet(100, 100, TBpp8{77});
    CMaskBits out;
    EXPECT_EQ(PackMask8(img, out), c.ok) << c.name;
  }
}

// Bands of rows run as jobs: the same bits serially and at thread limits 1, 2 and 16, with every
// batch handed to the workers.
TEST(MaskBitsThreads, SameBitsAtEveryThreadLimit) {
  CMaskTile8 src;
  BitsTwoLevelMask(src, 700, 900, 99);
  CMaskBits bits;
  ASSERT_TRUE(PackMask8(src, bits));
  auto run = [&bits] {
    CMaskBits a, b;
    GrowBits(bits, a, 15);
    ShrinkBits2(a, b, 14);
    GrowBits(b, a, 70);
    return BitsPixels(a);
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
