// Kind reduction, tile folding, freeing unused depths, memory measures and stream ids.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "layer_ops_fixture.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TBpp32;
using kelm::layer_test::Doc;
using kelm::layer_test::MakeLayer;

using Painter = std::function<void(CDizovLayer&)>;

// Puts the colours 60 pixels apart on row 140, at x = 3, 63, 123 and so on. Up to three dots
// therefore share the 128-pixel cell (0, 1); a fourth, at x = 183, would fall into the next cell.
void Dots(CDizovLayer& l, std::initializer_list<uint32_t> colours) {
  int x = 3;
  for (uint32_t c : colours) {
    l.img32.PixelSet(x, 140, TBpp32::FromValue(c));
    x += 60;
  }
}

// The reduced layer drawn in its colour equals the original wherever the original shows.
void ExpectRedrawMatches(const CDizovLayer& reduced, const kelm::CImageTile<kelm::CImage32, 128>& before) {
  // A reduced layer stores only coverage per pixel, so the colour comes from the layer and the
  // alpha from the image. The layer colour's own alpha is masked off, because the pixel's alpha
  // takes its place in the comparison.
  const uint32_t rgb = reduced.Color().Value() & 0xFFFFFFu;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x) {
      const TBpp32 p = before.PixelGet(x, y);
      // Colour under alpha 0 is lost by the reduction and may differ, so only visible pixels
      // count.
      if (p.a == 0) continue;
      // One bit can only stand for alpha 0 or 255. A pixel of alpha 0x80 wrongly reduced to 1 bit
      // would come back as 0 or 255 and fail here.
      const uint32_t a = reduced.Is1Bpp() ? (reduced.img1.PixelGet(x, y).v != 0 ? 255u : 0u)
                                          : reduced.img8.PixelGet(x, y).v;
      ASSERT_EQ((a << 24) | rgb, p.Value()) << x << "," << y;
    }
}

TEST(DizovLayerOptimise, ReduceColourLayer) {
  // One painting and its expected outcome. A single visible colour reduces to 1 bit if every
  // visible alpha is 255, otherwise to 8 bits; two visible colours keep the layer at 32 bits. The
  // expected layer colour is opaque even when the paint was not: 0x40123456 gives 0xFF123456, with
  // 0x40 kept as the density.
  struct Case {
    const char* what;
    Painter paint;
    bool reduced;
    kelm::TLayerType kind;
    uint32_t colour;
  };
  const Case cases[] = {
      {"opaque black", [](CDizovLayer& l) { Dots(l, {0xFF000000u, 0xFF000000u}); }, true,
       kelm::LAYER_1BPP, 0xFF000000u},
      {"anti-aliased black", [](CDizovLayer& l) { Dots(l, {0xFF000000u, 0x80000000u, 0x01000000u}); },
       true, kelm::LAYER_8BPP, 0xFF000000u},
      {"red and blue", [](CDizovLayer& l) { Dots(l, {0xFFFF0000u, 0xFF0000FFu}); }, false,
       kelm::LAYER_32BPP, 0xFF000000u},
      {"translucent red and blue", [](CDizovLayer& l) { Dots(l, {0x80FF0000u, 0xFF0000FFu}); },
       false, kelm::LAYER_32BPP, 0xFF000000u},
      {"stray colour at alpha 0", [](CDizovLayer& l) { Dots(l, {0xFF00FF00u, 0x000000FFu}); },
       true, kelm::LAYER_1BPP, 0xFF00FF00u},
      {"empty", [](CDizovLayer&) {}, true, kelm::LAYER_1BPP, 0xFF000000u},
      {"flat opaque cell", [](CDizovLayer& l) { l.img32.SetTileColor(1, 0, TBpp32::FromValue(0xFF123456u)); },
       true, kelm::LAYER_1BPP, 0xFF123456u},
      {"flat translucent cell", [](CDizovLayer& l) { l.img32.SetTileColor(0, 1, TBpp32::FromValue(0x40123456u)); },
       true, kelm::LAYER_8BPP, 0xFF123456u},
      {"flat cell of another colour",
       [](CDizovLayer& l) {
         // The dot at (3, 140) falls inside this same cell (0, 1), so the two colours meet within
         // one cell. The order matters: setting the cell's flat colour last would replace the dot.
         l.img32.SetTileColor(0, 1, TBpp32::FromValue(0xFF123456u));
         Dots(l, {0xFF000000u});
       },
       false, kelm::LAYER_32BPP, 0xFF000000u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
    k.paint(*layer);
    // Taken before the reduction, since that empties img32 and would leave nothing to compare
    // with.
    const kelm::CImageTile<kelm::CImage32, 128> before(&layer->img32);
    EXPECT_EQ(layer->OptimizeType(), k.reduced);
    EXPECT_EQ(layer->Type(), k.kind);
    EXPECT_EQ(layer->Color().Value(), k.colour);
    if (!k.reduced) {
      kelm::layer_test::ExpectSamePixels(layer->img32, before, "unchanged");
      continue;
    }
    ExpectRedrawMatches(*layer, before);
    EXPECT_TRUE(layer->img32.ColoredTilePos().empty());
    EXPECT_EQ(layer->BoundRect(), layer->ColoredRectLayer());
  }
}

TEST(DizovLayerOptimise, ReduceDensityLayer) {
  // Values of two pixels in different cells. Only 0 and 255 survive in one bit, so a single 254 or
  // 1 anywhere must keep the layer at 8 bits.
  struct Case {
    uint8_t a, b;
    bool reduced;
  };
  const Case cases[] = {{0, 255, true}, {255, 255, true}, {255, 254, false}, {1, 0, false}};
  for (const Case& k : cases) {
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
    layer->SetColor(TBpp32::FromValue(0xFF0000FFu));
    layer->img8.PixelSet(5, 5, kelm::TBpp8{k.a});
    layer->img8.PixelSet(200, 150, kelm::TBpp8{k.b});
    // Cell (2, 0) is flat, with no pixel tile behind it, so the reduction has to convert cell
    // colours as well as tiles.
    layer->img8.SetTileColor(2, 0, kelm::TBpp8{255});
    EXPECT_EQ(layer->OptimizeType(), k.reduced) << int(k.a) << "," << int(k.b);
    EXPECT_EQ(layer->Color().Value(), 0xFF0000FFu);
    if (!k.reduced) {
      EXPECT_TRUE(layer->Is8Bpp());
      EXPECT_EQ(layer->img8.PixelGet(200, 150).v, k.b);
      continue;
    }
    EXPECT_TRUE(layer->Is1Bpp());
    EXPECT_EQ(layer->img1.PixelGet(5, 5).v, k.a == 255 ? 1 : 0);
    // The expected value is fixed because both reducible cases have b = 255.
    EXPECT_EQ(layer->img1.PixelGet(200, 150).v, 1);
    // The flat cell stays flat in the 1-bit image: no tile is allocated, yet (290, 3) inside it
    // still reads 1.
    EXPECT_EQ(layer->img1.Tile(2, 0), nullptr);
    EXPECT_EQ(layer->img1.PixelGet(290, 3).v, 1);
    EXPECT_TRUE(layer->img8.ColoredTilePos().empty());
  }
  // Other kinds are never reduced.
  Doc doc(300, 200);
  for (kelm::TLayerType kind : {kelm::LAYER_1BPP, kelm::LAYER_16BPP, kelm::LAYER_64BPP, kelm::LAYER_PEN}) {
    auto layer = MakeLayer(doc, kind);
    EXPECT_FALSE(layer->OptimizeType()) << int(kind);
    EXPECT_EQ(layer->Type(), kind);
  }
}

TEST(DizovLayerOptimise, OptimizeFoldsAndClearBuffersFree) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_16BPP);
  // Fills cell (0, 0) completely with one value. Writing pixel by pixel leaves a real tile, as the
  // next assertion confirms, so there is something for Optimize to fold into a cell colour.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) layer->img16.PixelSet(x, y, kelm::TBpp16{777});
  ASSERT_NE(layer->img16.Tile(0, 0), nullptr);
  layer->Optimize();
  EXPECT_EQ(layer->img16.Tile(0, 0), nullptr);
  EXPECT_EQ(layer->img16.Color(0, 0).v, 777);

  // Each kind keeps its own depth only; the 16-bit pair is freed like the others.
  for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
    auto l = MakeLayer(doc, kind);
    // Every depth gets a tile in cell (0, 0), whatever the kind, so each check below shows whether
    // that depth was kept or freed.
    l->img1.PixelSet(1, 1, kelm::TBpp1{1});
    l->img8.PixelSet(1, 1, kelm::TBpp8{1});
    l->img16.PixelSet(1, 1, kelm::TBpp16{1});
    l->img32.PixelSet(1, 1, TBpp32::FromValue(0xFF000001u));
    l->img64.PixelSet(1, 1, kelm::TBpp64{1, 0, 0, 0xFFFF});
    l->ClearUnusedBuffer();
    EXPECT_EQ(l->img1.Tile(0, 0) != nullptr, kind == kelm::LAYER_1BPP) << int(kind);
    EXPECT_EQ(l->img8.Tile(0, 0) != nullptr, kind == kelm::LAYER_8BPP) << int(kind);
    EXPECT_EQ(l->img16.Tile(0, 0) != nullptr, kind == kelm::LAYER_16BPP) << int(kind);
    EXPECT_EQ(l->img32.Tile(0, 0) != nullptr, kind == kelm::LAYER_32BPP) << int(kind);
    EXPECT_EQ(l->img64.Tile(0, 0) != nullptr, kind == kelm::LAYER_64BPP) << int(kind);
  }
  // A folder has no raster depth of its own, and ClearUnusedBuffer leaves its 32-bit image alone.
  // Only naming the depth in ClearBuffer frees it.
  auto folder = MakeLayer(doc, kelm::LAYER_FOLDER);
  folder->img32.PixelSet(1, 1, TBpp32::FromValue(0xFF000001u));
  folder->ClearUnusedBuffer();
  EXPECT_NE(folder->img32.Tile(0, 0), nullptr);
  folder->ClearBuffer(kelm::LAYER_32BPP);
  EXPECT_EQ(folder->img32.Tile(0, 0), nullptr);
}

TEST(DizovLayerOptimise, MemoryMeasures) {
  Doc doc(1280, 300);
  auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
  // One pixel in each of the ten columns allocates ten 8-bit tiles of 128 * 128 = 16384 bytes.
  // SizeView counts in units of 1024 bytes: 163840 / 1024 = 160.
  for (int c = 0; c < 10; ++c) layer->img8.PixelSet(c * 128, 0, kelm::TBpp8{9});
  EXPECT_EQ(layer->SizeView(), 160u);
  const uint64_t base = layer->Size();
  EXPECT_EQ(base, 10u * 16384u + 32u * 4u);  // and the 32 one-pixel 32-bit compositing buffers
  // A stroke's backup counts while it is held.
  layer->copy8.TileAlloc(0, 0);
  layer->copy8.TileAlloc(1, 0);
  EXPECT_EQ(layer->Size(), base + 2 * 16384u);
  layer->CopyClear();
  EXPECT_EQ(layer->Size(), base);
  layer->OnUpdate(true);
  EXPECT_GT(layer->SizeView(), 160u);
  // The maximum counts all 10 x 3 cells of the 1280 x 300 image as full tiles, although only ten
  // are allocated.
  EXPECT_EQ(layer->MaxSizeImg(), 10u * 3u * 16384u);

  // Sizes of a large 64-bit layer pass 32 bits; only the grid tables are made here.
  Doc big(40000, 40000);
  CDizovLayer deep;
  // Set up by hand rather than through MakeLayer, so that only the one image under test is
  // resized.
  deep.core = &big.core;
  deep.SetType(kelm::LAYER_64BPP);
  ASSERT_TRUE(deep.img64.Resize(40000, 40000));
  // 40000 / 128 rounds up to 313 cells a side, and a 64-bit tile takes 128 * 128 * 8 = 131072
  // bytes. The total is 12840992768, so the product must start from a 64-bit operand to avoid
  // overflow.
  EXPECT_EQ(deep.MaxSizeImg(), uint64_t{313} * 313 * 131072);
  deep.SetType(kelm::LAYER_1BPP);
  ASSERT_TRUE(deep.img1.Resize(40000, 40000));
  EXPECT_EQ(deep.MaxSizeImg(), uint64_t{313} * 313 * 2048);
  deep.SetType(kelm::LAYER_FOLDER);
  EXPECT_EQ(deep.MaxSizeImg(), 0u);
}

TEST(DizovLayerOptimise, SizeActualEntries) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  layer->img32.PixelSet(0, 0, TBpp32::FromValue(0xFF000001u));
  auto v = layer->SizeActual();
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[0], sizeof(CDizovLayer));
  EXPECT_EQ(v[9], 0u);
  // Per image: tiles + 8 a cell + 16 row caches a full row + 8; 3 x 2 cells at 300 x 200.
  const uint64_t perImageTables = 6 * 8 + 8;
  // The bracket adds the bytes per pixel of the five depths, 15.125, which gives 6144 * 15.125 =
  // 92928 bytes. All terms are exact in binary, so converting to an integer loses nothing.
  const uint64_t rows = 16 * 3 * 128 * (1.0 / 8 + 1 + 2 + 4 + 8);
  // The 65536 is the single 32-bit tile made by the pixel at (0, 0); the next entry has the same
  // tables and rows but no tile.
  EXPECT_EQ(v[2], 65536 + 5 * perImageTables + rows);
  EXPECT_EQ(v[3], 5 * perImageTables + rows);
  layer->CreateMask();
  v = layer->SizeActual();
  EXPECT_GT(v[9], 6u * 8u);
}

TEST(DizovLayerOptimise, StreamIds) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  layer->streamIds = {5, 6};
  layer->garbageStreamIds = {1, 2};
  std::set<long long> ids;
  // Reports live and garbage ids together and empties the garbage list. The live ids stay with the
  // layer, which is why 5 and 6 turn up again in the last call.
  layer->FinalizeStreams(ids);
  EXPECT_EQ(ids, (std::set<long long>{1, 2, 5, 6}));
  EXPECT_TRUE(layer->garbageStreamIds.empty());
  layer->CreateMask();
  layer->Mask()->streamIds = {9};
  layer->garbageStreamIds = {3};
  ids.clear();
  // Reports garbage ids only: neither the layer's live 5 and 6 nor the mask's 9 may appear.
  layer->VacuumGarbageStreams(ids);
  EXPECT_EQ(ids, (std::set<long long>{3}));
  // The set is not cleared first, so the call must add to what it holds. It also picks up the
  // mask's id 9.
  layer->FinalizeStreams(ids);
  EXPECT_EQ(ids, (std::set<long long>{3, 5, 6, 9}));
}

}  // namespace
