// The layer's copy buffer: backing up before a stroke, reverting, swapping, pre-allocating.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "dizov/model/layer_copy_buffer.h"
#include "dizov/model/layer_raster.h"
#include "layer_ops_fixture.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TLayerType;
using kelm::layer_test::Doc;
using kelm::layer_test::ExpectSamePixels;
using kelm::layer_test::PaintLayer;
using kelm::layer_test::PaintRect;

using kelm::layer_test::MakeLayer;
constexpr auto& kRaster = kelm::layer_test::kRasterKinds;

// What the stroke code does before it first writes a cell: the cell into the twin, listed.
void BackUp(CDizovLayer& layer, const NRECT& canvasRect) {
  kelm::layer_raster::With(layer, [&](auto& image, auto& twin, auto&) {
    NRECT cells = canvasRect;
    cells.AlignDiv(128);
    for (int r = cells.y; r < cells.y + cells.height; ++r)
      for (int c = cells.x; c < cells.x + cells.width; ++c) {
        twin.CopyTile(c, r, image);
        const NRECT square(c * 128, r * 128, 128, 128);
        layer.copyDirty.Add(&square);
      }
  });
}

template <class Tiled>
std::unique_ptr<Tiled> Snapshot(const Tiled& t) {
  return std::make_unique<Tiled>(&t);
}

// A stroke painted over backed-up cells is undone exactly by CopyRevert, at every depth; the
// buffer itself stays until CopyClear.
TEST(DizovLayerCopyBuffer, RevertRestoresAStrokeAtEveryDepth) {
  for (TLayerType kind : kRaster) {
    SCOPED_TRACE(int(kind));
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, kind);
    std::mt19937 rng(7 + int(kind));
    PaintLayer(*layer, NRECT(20, 10, 200, 150), rng, false);
    layer->OnUpdate(true);
    kelm::layer_raster::With(*layer, [&](auto& image, auto& twin, auto&) {
      const auto before = Snapshot(image);
      const NRECT stroke(100, 40, 180, 100);
      BackUp(*layer, stroke);
      EXPECT_TRUE(layer->CopyExists());
      PaintRect(image, stroke, rng, false);
      layer->CopyRevert();
      ExpectSamePixels(image, *before, "reverted");
      EXPECT_TRUE(layer->CopyExists());
      EXPECT_FALSE(twin.ColoredTilePos().empty());
      layer->CopyClear();
      EXPECT_FALSE(layer->CopyExists());
      EXPECT_TRUE(twin.ColoredTilePos().empty());
    });
  }
}

// Swapping exchanges the coloured twin cells with the image, and twice restores both; cells
// flat 0 in the twin are not touched. RevertFromCopy copies the same cells one way.
TEST(DizovLayerCopyBuffer, SwapTwiceIsIdentityAndRevertFromCopyCopies) {
  for (TLayerType kind : kRaster) {
    SCOPED_TRACE(int(kind));
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, kind);
    std::mt19937 rng(11 + int(kind));
    PaintLayer(*layer, NRECT(0, 0, 300, 200), rng, false);
    kelm::layer_raster::With(*layer, [&](auto& image, auto& twin, auto&) {
      PaintRect(twin, NRECT(130, 0, 100, 100), rng, false);
      const auto image0 = Snapshot(image);
      const auto twin0 = Snapshot(twin);
      layer->SwapImgCopy();
      EXPECT_TRUE(image.PixelGet(140, 5) == twin0->PixelGet(140, 5));
      EXPECT_TRUE(twin.PixelGet(140, 5) == image0->PixelGet(140, 5));
      // Cell (0, 0) is flat 0 in the twin: left alone on both sides.
      EXPECT_TRUE(image.PixelGet(5, 5) == image0->PixelGet(5, 5));
      EXPECT_EQ(twin.Tile(0, 0), nullptr);
      layer->SwapImgCopy();
      ExpectSamePixels(image, *image0, "image after two swaps");
      ExpectSamePixels(twin, *twin0, "twin after two swaps");
      layer->RevertFromCopy();
      for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 5) {
          const bool backed = x >= 128 && x < 256 && y < 128;
          const auto want = backed ? twin0->PixelGet(x, y) : image0->PixelGet(x, y);
          ASSERT_TRUE(image.PixelGet(x, y) == want) << x << "," << y;
        }
    });
  }
}

// A twin tile made in advance but never written still takes part: it holds a tile.
TEST(DizovLayerCopyBuffer, PreallocatedTransparentTwinTileIsSwappedAndReverted) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  const kelm::TBpp32 red = kelm::TBpp32::FromValue(0xFFFF0000u);
  layer->img32.PixelSet(3, 3, red);
  ASSERT_NE(layer->copy32.TileAlloc(0, 0), nullptr);
  layer->SwapImgCopy();
  EXPECT_EQ(layer->img32.PixelGet(3, 3).Value(), 0u);
  EXPECT_TRUE(layer->copy32.PixelGet(3, 3) == red);
  layer->SwapImgCopy();
  layer->copy32.Clear();
  layer->copy32.TileAlloc(0, 0);
  layer->RevertFromCopy();
  EXPECT_EQ(layer->img32.PixelGet(3, 3).Value(), 0u);
}

TEST(DizovLayerCopyBuffer, SyncCopyDirtyListsAllocatedTwinTilesOnly) {
  Doc doc(300, 300);
  auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
  layer->copy8.TileAlloc(1, 0);
  layer->copy8.TileAlloc(0, 2);
  layer->copy8.SetTileColor(2, 2, kelm::TBpp8{9});  // flat, not recorded
  const NRECT stale(0, 0, 10, 10);
  layer->copyDirty.Add(&stale);
  layer->SyncCopyDirty();
  std::vector<NRECT> cells;
  layer->copyDirty.GetRects(cells);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], NRECT(128, 0, 128, 128));
  EXPECT_EQ(cells[1], NRECT(0, 256, 128, 128));
}

// Empty list: nothing copied, an empty refresh, no failure.
TEST(DizovLayerCopyBuffer, RevertWithEmptyListCopiesNothing) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  const kelm::TBpp32 c = kelm::TBpp32::FromValue(0xFF102030u);
  layer->img32.PixelSet(50, 50, c);
  layer->copy32.TileAlloc(0, 0);  // twin content not listed: must not come back
  layer->CopyRevert();
  EXPECT_TRUE(layer->img32.PixelGet(50, 50) == c);
  EXPECT_FALSE(layer->CopyExists());
}

// Pre-allocation is in layer coordinates: a layer at (-128, 0) holds canvas (0, 0) in its
// tile column 1; kind 3 allocates in its 16-bit pair.
TEST(DizovLayerCopyBuffer, AllocateTileFollowsTheOffset) {
  struct Case {
    TLayerType kind;
    int ofsx, ofsy;
    NRECT rect;
    std::vector<kelm::NPOS> tiles;
  };
  const Case cases[] = {
      {kelm::LAYER_32BPP, -128, 0, NRECT(0, 0, 10, 10), {{1, 0}}},
      {kelm::LAYER_16BPP, 0, 0, NRECT(120, 0, 10, 10), {{0, 0}, {1, 0}}},
      {kelm::LAYER_1BPP, 0, -128, NRECT(0, 0, 1, 200), {{0, 1}, {0, 2}}},
      {kelm::LAYER_64BPP, 0, 0, NRECT(-500, -500, 10, 10), {}},
      {kelm::LAYER_FOLDER, 0, 0, NRECT(0, 0, 10, 10), {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.kind));
    Doc doc(300, 200);
    auto layer = std::make_unique<CDizovLayer>();
    layer->Initialize(k.kind, 300 - k.ofsx, 200 - k.ofsy, &doc.core);
    layer->Prop().ofsx = k.ofsx;
    layer->Prop().ofsy = k.ofsy;
    layer->AllocateTile(&k.rect);
    auto check = [&](const auto& tiled, const char* what) {
      std::vector<kelm::NPOS> got;
      for (const NRECT& r : tiled.AllocatedTileRects()) got.push_back({r.x / 128, r.y / 128});
      EXPECT_EQ(got, k.tiles) << what;
    };
    if (k.kind == kelm::LAYER_FOLDER) {
      check(layer->img32, "folder image");
      check(layer->copy32, "folder twin");
      continue;
    }
    kelm::layer_raster::With(*layer, [&](auto& image, auto& twin, auto&) {
      check(image, "image");
      check(twin, "twin");
    });
  }
}

// Kinds without a twin ignore the buffer, yet CopyClear empties all five twins and the list.
TEST(DizovLayerCopyBuffer, NonRasterKindsOnlyClear) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_FOLDER);
  layer->copy64.TileAlloc(0, 0);
  layer->copy32.TileAlloc(0, 0);
  layer->copy16.TileAlloc(0, 0);
  layer->copy8.TileAlloc(0, 0);
  layer->copy1.TileAlloc(0, 0);
  layer->SwapImgCopy();
  layer->RevertFromCopy();
  EXPECT_EQ(layer->img32.Tile(0, 0), nullptr);
  const NRECT r(0, 0, 5, 5);
  layer->copyDirty.Add(&r);
  layer->SyncCopyDirty();  // nothing for a folder: the list keeps its cell
  EXPECT_TRUE(layer->CopyExists());
  layer->CopyClear();
  EXPECT_FALSE(layer->CopyExists());
  EXPECT_EQ(layer->copy64.Tile(0, 0), nullptr);
  EXPECT_EQ(layer->copy32.Tile(0, 0), nullptr);
  EXPECT_EQ(layer->copy16.Tile(0, 0), nullptr);
  EXPECT_EQ(layer->copy8.Tile(0, 0), nullptr);
  EXPECT_EQ(layer->copy1.Tile(0, 0), nullptr);
}

}  // namespace
