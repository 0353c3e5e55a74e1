/*
 * Checks UpdateHalftone, which screens an 8-bit tiled image into a 1-bit tiled one, against a
 * plain loop over the pixels. MakeSource mixes flat cells with real tiles, the update runs under
 * several thread limits, and ExpectScreen recomputes the bits from the same phase and dither
 * decision. Further tests pin down which tiles and change counters a small rectangle may touch,
 * and how an offset becomes a phase within the screen's period.
 */
#include "kelm/filter/halftone_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Tiled1 = CImageTile<CImage1, 128>;
using Tiled8 = CImageTile<CImage8, 128>;

// A 5 x 4 tile source of 600 x 500 pixels: random tiles, gradients, and flat cells of 0, 255
// and 100.
void MakeSource(Tiled8& src) {
  src.Resize(600, 500);
  std::mt19937 rng(27);
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      const int kind = (c + 2 * r) % 5;
      if (kind == 0) continue;  // flat 0
      if (kind == 1) {
        src.SetTileColor(c, r, TBpp8{255});
      } else if (kind == 2) {
        src.SetTileColor(c, r, TBpp8{100});
      } else {
        CImage8* t = src.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            t->PixelSet(x, y, TBpp8{uint8_t(kind == 3 ? rng() & 0xFF : (x + 2 * y) & 0xFF)});
      }
    }
  }
}

// The screen written pixel by pixel from the screen's own decision; the whole tiles, also past
// the image edge.
void ExpectScreen(const CHalftoneData& h, const Tiled1& dst, const Tiled8& src, int ox, int oy) {
  int px = 0, py = 0;
  GetHalftoneOffset(h, ox, oy, &px, &py);
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) {
      const CImage8* s = src.Tile(c, r);
      const TBpp8 flat = src.Color(c, r);
      const CImage1* t = dst.Tile(c, r);
      // A flat 0 source cell must leave no tile behind, only the flat colour 0; any other cell,
      // even a flat one, must have become a real tile.
      if (s == nullptr && flat.v == 0) {
        ASSERT_EQ(t, nullptr);
        ASSERT_EQ(dst.Color(c, r).v, 0);
        continue;
      }
      ASSERT_NE(t, nullptr);
      // The loop covers the full 128 x 128 tile: column 4 spans x 512 to 639 although the image
      // ends at 600.
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          const int d = s != nullptr ? s->PixelGet(x, y).v : flat.v;
          const int expect = h.DitherPixel(px + c * 128 + x, py + r * 128 + y, d) & 1;
          ASSERT_EQ(t->PixelGet(x, y).v, expect) << c << "," << r << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(HalftoneUpdateThreads, TileJobsMatchThePixelByPixelScreen) {
  Tiled8 src;
  MakeSource(src);
  struct Case {
    THalftoneType type;
    double lines;
    int ox, oy;
  };
  // The offsets mix zero, positive and negative values, on and off the tile size, so the phase is
  // carried across tile borders in both axes.
  const Case cases[] = {{HALFTONE_CIRCLE, 60, -130, -77},
                        {HALFTONE_CIRCLE, 20, 256, 0},
                        {HALFTONE_XLINE, 60, -256, -1},
                        {HALFTONE_YLINE, 53, 0, -640}};
  for (const Case& c : cases) {
    CHalftoneData h;
    h.Create(c.type, c.lines, 600);
    for (int threads : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(threads);
      Tiled1 dst;
      dst.Resize(600, 500);
      // An old dot where the source is flat 0 must go.
      dst.TileAlloc(0, 0)->Fill(true);
      UpdateHalftone(h, dst, src, 0, 0, 600, 500, c.ox, c.oy);
      ExpectScreen(h, dst, src, c.ox, c.oy);
      // An ASSERT inside ExpectScreen leaves only that helper, so the test has to stop itself
      // here.
      if (HasFailure()) return;
    }
  }
}

TEST(HalftoneUpdateThreads, RectanglesTouchTheirTilesOnly) {
  Tiled8 src;
  MakeSource(src);
  CHalftoneData h;
  h.Create(HALFTONE_CIRCLE, 60, 600);
  testing_threads::ThreadLimit limit(2);
  Tiled1 dst;
  dst.Resize(600, 500);
  // A rectangle inside one tile updates that whole tile and counts it.
  const uint64_t before = dst.Counter(dst.CellIndex(1, 1)).count;
  // Pixels 140 to 142 by 140 to 141 lie in tile (1, 1), which spans 128 to 255 both ways and holds
  // random source pixels.
  UpdateHalftone(h, dst, src, 140, 140, 3, 2, 0, 0);
  for (int r = 0; r < dst.Rows(); ++r)
    for (int c = 0; c < dst.Columns(); ++c) EXPECT_EQ(dst.Tile(c, r) != nullptr, c == 1 && r == 1);
  EXPECT_GT(dst.Counter(dst.CellIndex(1, 1)).count, before);
  // Outside the image nothing happens.
  UpdateHalftone(h, dst, src, 700, 0, 50, 50, 0, 0);
  UpdateHalftone(h, dst, src, -200, -200, 100, 100, 0, 0);
  EXPECT_EQ(dst.Tile(0, 0), nullptr);
  // With the counters off the jobs leave them alone.
  dst.SetNoCount(true);
  const uint64_t now = dst.Counter(dst.CellIndex(1, 1)).count;
  UpdateHalftone(h, dst, src, 140, 140, 3, 2, 0, 0);
  EXPECT_EQ(dst.Counter(dst.CellIndex(1, 1)).count, now);
  dst.SetNoCount(false);
  // A flat 255 source cell gives a full tile.
  CImage1* full = dst.Tile(1, 0);
  // The tile must still be absent here, so that the one found below can only come from the next
  // call.
  EXPECT_EQ(full, nullptr);
  UpdateHalftone(h, dst, src, 128, 0, 128, 128, -5, -5);
  ASSERT_NE(dst.Tile(1, 0), nullptr);
  EXPECT_TRUE(dst.Tile(1, 0)->IsFlat(TBpp1{1}));
}

TEST(HalftoneUpdate, PhaseOfNegativeOffsets) {
  CHalftoneData line, dots;
  line.Create(HALFTONE_XLINE, 60, 480);   // 8-pixel cells
  dots.Create(HALFTONE_CIRCLE, 53, 600);  // 8-pixel cells, 16-pixel period
  // The expected phases below hold only for 8-pixel cells, so the size is checked first.
  ASSERT_EQ(line.CellW(), 8);
  ASSERT_EQ(dots.CellW(), 8);
  struct Case {
    int ofs, line, dots;
  };
  // Negative offsets wrap upwards into the period: -130 + 136 = 6 for the lines, -130 + 144 = 14
  // for the dots. Positive offsets give 0. The smallest int has no positive counterpart, so
  // negating it would overflow; as a multiple of 16 its phase is 0.
  const Case cases[] = {{-130, 6, 14}, {0, 0, 0}, {130, 0, 0}, {-128, 0, 0}, {-8, 0, 8},
                        {-1, 7, 15},   {-2147483647 - 1, 0, 0}};
  for (const Case& c : cases) {
    // Starting at -1 shows that both outputs are written, even when the phase is 0.
    int px = -1, py = -1;
    GetHalftoneOffset(line, c.ofs, 3, &px, &py);
    EXPECT_EQ(px, c.line) << c.ofs;
    EXPECT_EQ(py, 0);
    GetHalftoneOffset(dots, 0, c.ofs, &px, &py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, c.dots) << c.ofs;
  }
}

}  // namespace
}  // namespace kelm
