// The windowed forms that let threads share one tiled image: TexmapCells draws what Texmap on the
// whole image draws into a window of cells, and BuildMipmapCells builds what a full level build
// builds into a window of level cells. Drawn window by window (in reverse order, as threads may
// finish), the image must equal the whole-image form cell by cell: tiles or flat colours, change
// counters and pixels, over destinations holding tiles, flat colours other than the clear one and
// empty cells, for every filter and at full and partial opacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/cells_texmap.h"
#include "kelm/pixel/mipmap_cells.h"
#include "kelm/pixel/texmap.h"
#include "tests/support/seeded_pixel.h"
#include "tests/support/tiled_cells.h"

namespace kelm {
namespace {

using CellWindowsTile32 = CImageTile<CImage32, 128>;

// Cell-sized windows, and 2 x 3 windows (the last ones cut by the grid's edge).
struct CellWindowsSplit {
  int columns, rows;
};
constexpr CellWindowsSplit kCellWindowsSplits[] = {{1, 1}, {2, 3}};

// A 600 x 470 image (5 x 4 cells, the last column and row partial) whose cells are, by turns,
// tiles of seeded pixels, tiles of one value throughout (one of them 0), flat colours of every
// kind of alpha, and empty.
void CellWindowsScene(CellWindowsTile32& img, uint32_t seed) {
  img.Resize(600, 470);
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      // Cell (2, 0) holds a tile, (3, 0) a tile of zeros: the level cell fed by both (and flat
      // cells below) changes by the order of its quarters, for the zero quarter keeps a flat level
      // cell flat but is written into one that has a tile.
      const int kind = c == 2 && r == 0 ? 3 : (c + 2 * r) % 5;
      if (kind == 0) continue;
      if (kind == 1 || kind == 2) {
        img.SetTileColor(c, r, velmio_test::SeededPixel<TBpp32>(seed + uint32_t(c * 7 + r * 131)));
        continue;
      }
      CImage32* t = img.TileAlloc(c, r);
      const bool zero = c == 3 && r == 0;
      const bool uniform = kind == 3 && (c + r) % 2 == 0;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          t->PixelSet(x, y, zero ? TBpp32{}
                                 : velmio_test::SeededPixel<TBpp32>(uniform ? seed : seed ^ uint32_t((r * 128 + y) * 4096 + c * 128 + x)));
    }
  }
}

TEST(CellWindows, TexmapCellsEqualsTheWholeImage) {
  // Drawn one after the other: turned over the cell seams and past the edges, a sliver along a
  // seam, a triangle over four cells, one inside a single cell.
  const std::vector<std::vector<TTexmapVertex>> quads = {
      {{-40.3, 100.7, 0, 0}, {300.5, -60.2, 290, 0}, {420.1, 300.9, 290, 250}, {80.4, 490.6, 0, 250}},
      {{127.6, 10.2, 0, 0}, {129.1, 10.2, 30, 0}, {129.4, 460.5, 30, 250}, {127.9, 460.5, 0, 250}},
      {{270.2, 140.3, 10, 10}, {370.8, 150.1, 200, 20}, {360.3, 250.6, 190, 200}},
      {{130.5, 260.5, 0, 0}, {250.5, 262.5, 100, 0}, {249.5, 380.5, 100, 90}, {131.5, 378.5, 0, 90}},
  };
  CellWindowsTile32 src;
  src.Resize(300, 260);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x)
      src.PixelSet(x, y, velmio_test::SeededPixel<TBpp32>(0x51ed27u ^ uint32_t(y * 512 + x)));
  for (const TPixelGetFilter filter : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    for (const int opacity : {255, 170}) {
      CTexmapInfo info;
      info.filter = filter;
      info.opacity = opacity;
      std::vector<CTexmapVertex> corners(quads.size());
      for (size_t q = 0; q < quads.size(); ++q)
        for (const TTexmapVertex& v : quads[q]) corners[q].Add(v.x, v.y, v.u, v.v);
      CellWindowsTile32 whole;
      CellWindowsScene(whole, 9);
      for (const CTexmapVertex& c : corners) ASSERT_TRUE((Texmap<CellWindowsTile32, CellWindowsTile32>(&info, &whole, &src, nullptr, &c)));
      for (const CellWindowsSplit& split : kCellWindowsSplits) {
        SCOPED_TRACE(testing::Message() << "filter " << int(filter) << ", opacity " << opacity
                                        << ", windows of " << split.columns << " x " << split.rows);
        CellWindowsTile32 windowed;
        CellWindowsScene(windowed, 9);
        for (int r0 = (windowed.Rows() - 1) / split.rows * split.rows; r0 >= 0; r0 -= split.rows)
          for (int c0 = (windowed.Columns() - 1) / split.columns * split.columns; c0 >= 0; c0 -= split.columns)
            for (const CTexmapVertex& c : corners)
              ASSERT_TRUE(TexmapCells(&info, &windowed, &src, &c, c0, c0 + split.columns, r0, r0 + split.rows));
        velmio_test::ExpectTiledCellsSame(whole, windowed, "image");
        if (HasFailure()) return;
      }
    }
  }
}

TEST(CellWindows, MipmapCellsEqualTheFullLevelBuild) {
  // Levels 1 and 2 of the scene, each built into a level that held other pixels before.
  CellWindowsTile32 src;
  CellWindowsScene(src, 4);
  for (const int k : {1, 2}) {
    CellWindowsTile32 from;
    CellWindowsScene(from, 4);
    if (k == 2) {
      CellWindowsTile32 level1;
      level1.Resize(CMipmapTile32::LevelSide(from.Width(), 1), CMipmapTile32::LevelSide(from.Height(), 1));
      CMipmapTile32::CreateMipmap(&level1, &from);
      from.Resize(level1.Width(), level1.Height());
      for (int r = 0; r < from.Rows(); ++r)
        for (int c = 0; c < from.Columns(); ++c) from.CopyTile(c, r, level1);
    }
    const int w = CMipmapTile32::LevelSide(from.Width(), 1), h = CMipmapTile32::LevelSide(from.Height(), 1);
    const auto stale = [&](CellWindowsTile32& level) {
      level.Resize(w, h);
      level.SetTileColor(0, 0, TBpp32::FromValue(0x80102030u));
      level.PixelSet(w - 1, h - 1, TBpp32::FromValue(0xFF405060u));
    };
    CellWindowsTile32 whole;
    stale(whole);
    CMipmapTile32::CreateMipmap(&whole, &from);
    for (const CellWindowsSplit& split : kCellWindowsSplits) {
      SCOPED_TRACE(testing::Message() << "level " << k << ", windows of " << split.columns << " x " << split.rows);
      CellWindowsTile32 windowed;
      stale(windowed);
      for (int r0 = (windowed.Rows() - 1) / split.rows * split.rows; r0 >= 0; r0 -= split.rows)
        for (int c0 = (windowed.Columns() - 1) / split.columns * split.columns; c0 >= 0; c0 -= split.columns)
          BuildMipmapCells(&windowed, &from, c0, c0 + split.columns, r0, r0 + split.rows);
      velmio_test::ExpectTiledCellsSame(whole, windowed, "level");
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kelm
