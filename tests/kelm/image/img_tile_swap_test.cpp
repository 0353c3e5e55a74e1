// Exchanging cells between tiled images: blocks move by pointer, flat colours with them.
#include <gtest/gtest.h>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace kelm {
namespace {

TEST(TileSwap, BlocksAndColoursChangePlacesAndCount) {
  CImageTile<CImage32, 128> a, b;
  a.Resize(300, 200);
  // At height 128 b has a single row of cells, so its row 1 is outside the grid in the refused
  // swap below.
  b.Resize(300, 128);
  b.PixelSet(130, 5, TBpp32::FromValue(0xFF112233u));
  const CImage32* block = b.Tile(1, 0);
  a.SetTileColor(1, 1, TBpp32::FromValue(0xFF00FF00u));
  const uint64_t ca = a.Counter(a.CellIndex(1, 1)).count, cb = b.Counter(1).count;
  ASSERT_TRUE(a.SwapTile(1, 1, b, 1, 0));
  EXPECT_EQ(a.Tile(1, 1), block);
  // The red-channel 0x11 pixel sat at (2, 5) inside b's cell (1, 0); a's cell (1, 1) starts at
  // (128, 128), hence (130, 133).
  EXPECT_EQ(a.PixelGet(130, 133).Value(), 0xFF112233u);
  EXPECT_EQ(b.Tile(1, 0), nullptr);
  EXPECT_EQ(b.PixelGet(130, 5).Value(), 0xFF00FF00u);
  EXPECT_GT(a.Counter(a.CellIndex(1, 1)).count, ca);
  EXPECT_GT(b.Counter(1).count, cb);
  // 300 pixels make three columns, 0 to 2, so column 3 is refused.
  EXPECT_FALSE(a.SwapTile(3, 0, b, 0, 0));
  EXPECT_FALSE(a.SwapTile(0, 0, b, 0, 1));
  EXPECT_TRUE(a.SwapTile(0, 0, a, 0, 0));
}

}  // namespace
}  // namespace kelm
