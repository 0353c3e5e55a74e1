// Liquify: backups taken once, tiles re-rendered from them through the displacement map with
// each filter, at every raster depth, and the same bits at any thread limit.
#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <vector>

#include "dizov/model/layer_liquify.h"
#include "dizov/model/layer_raster.h"
#include "kelm/image/img_sample.h"
#include "layer_ops_fixture.h"
#include "tests/support/thread_limit.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TPixelGetFilter;
using kelm::layer_test::Doc;
using kelm::layer_test::MakeLayer;
using kelm::layer_test::PaintLayer;
using Map = kelm::CImageTile<kelm::CImage64, 128>;

// What the engine does on a pass: list the cells of the rectangle (layer coordinates) reached
// for the first time, then re-render.
// The backup covers the stroke widened by margin, as the engine widens it by the largest
// displacement.
void Pass(CDizovLayer& layer, Map* map, TPixelGetFilter filter, const NRECT& stroke, int margin = 128) {
  NRECT r(stroke.x - margin, stroke.y - margin, stroke.width + 2 * margin, stroke.height + 2 * margin);
  r.Move(-layer.OfsX(), -layer.OfsY());
  layer.copyDirty.Add(&r);
  std::vector<NRECT> reached;
  layer.copyDirty.GetRectsOnce(reached);
  layer.OnUpdateLiquify(reached, map, filter, stroke);
}

void Displace(Map& map, const NRECT& r, int32_t dx, int32_t dy) {
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) map.PixelSet(x, y, kelm::LiquifyDisplacement(dx, dy));
}

// With no displacement the pixels come back from the backup unchanged (nearest and bicubic
// exactly); a constant whole-pixel displacement gives a shifted copy.
TEST(DizovLayerLiquify, ZeroAndWholePixelDisplacementAtEveryDepth) {
  struct Case {
    TPixelGetFilter filter;
    int dx, dy;
  };
  const Case cases[] = {{kelm::PGF_Nearest, 0, 0}, {kelm::PGF_Bicubic, 0, 0}, {kelm::PGF_Nearest, 3, -2},
                        {kelm::PGF_Bicubic, -5, 1}, {kelm::PGF_Bilinear, 2, 2}};
  for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
    for (const Case& k : cases) {
      if (k.filter == kelm::PGF_Bilinear && kind != kelm::LAYER_8BPP && kind != kelm::LAYER_16BPP) continue;
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " filter " << int(k.filter) << " "
                                      << k.dx << "," << k.dy);
      Doc doc(300, 260);
      auto layer = MakeLayer(doc, kind);
      std::mt19937 rng(int(kind) * 10 + k.dx);
      PaintLayer(*layer, NRECT(0, 0, 300, 260), rng, false);
      layer->Optimize();
      Map map;
      map.Resize(300, 260);
      Displace(map, NRECT(0, 0, 300, 260), k.dx * 65536, k.dy * 65536);
      kelm::layer_raster::With(*layer, [&](auto& image, auto&, auto&) {
        using Tiled = std::remove_reference_t<decltype(image)>;
        const Tiled before(&image);
        const NRECT stroke(10, 10, 200, 200);
        Pass(*layer, k.dx == 0 && k.dy == 0 ? nullptr : &map, k.filter, stroke);
        // Every tile the stroke reaches is re-rendered whole; the rest is untouched.
        for (int y = 0; y < 260; y += 3)
          for (int x = 0; x < 300; x += 3) {
            const bool inside = x < 256 && y < 256;
            const int sx = x + k.dx, sy = y + k.dy;
            const bool onImage = sx >= 0 && sx < 300 && sy >= 0 && sy < 260;
            auto want = before.PixelGet(x, y);
            if (inside) want = onImage ? before.PixelGet(sx, sy) : decltype(want){};
            const auto got = image.PixelGet(x, y);
            if constexpr (std::is_same_v<decltype(got), const kelm::TBpp64>) {
              // The bicubic sampler weights 16-bit channels by alpha in single precision,
              // which cannot hold the products exactly: only the alpha comes back exactly.
              if (k.filter == kelm::PGF_Bicubic) {
                ASSERT_EQ(got.a, want.a) << x << "," << y;
                continue;
              }
            }
            ASSERT_EQ(kelm::layer_test::Shown(got), kelm::layer_test::Shown(want)) << x << "," << y;
          }
      });
    }
  }
}

// The fraction is dropped by the arithmetic shift under the nearest filter; outside reads 0.
TEST(DizovLayerLiquify, NearestFetchesAndOutside) {
  struct Case {
    TPixelGetFilter filter;
    int32_t dx, dy;
    int x;            // destination column in row 5
    uint8_t want;
  };
  // Row 5 of the layer holds value x + 1 at column x.
  const Case cases[] = {
      {kelm::PGF_Nearest, 5 * 32768, 0, 10, 13},     // +2.5 -> two to the right
      {kelm::PGF_Nearest, -32768, 0, 10, 10},        // -0.5 -> one to the left
      {kelm::PGF_Nearest, -20 * 65536, 0, 10, 0},    // before column 0
      {kelm::PGF_Nearest, 300 * 65536, 0, 10, 0},    // past the right edge
      {kelm::PGF_Bilinear, -20 * 65536, 0, 10, 0},
      {kelm::PGF_Nearest, 0, -6 * 65536, 10, 0},     // above row 0
      {TPixelGetFilter(7), 0, 0, 10, 0},             // unknown filter writes 0
  };
  for (const Case& k : cases) {
    Doc doc(256, 128);
    auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
    for (int x = 0; x < 200; ++x) layer->img8.PixelSet(x, 5, kelm::TBpp8{uint8_t(x + 1)});
    Map map;
    map.Resize(256, 128);
    Displace(map, NRECT(0, 0, 256, 128), k.dx, k.dy);
    Pass(*layer, &map, k.filter, NRECT(0, 0, 50, 50));
    EXPECT_EQ(layer->img8.PixelGet(k.x, 5).v, k.want) << k.dx << "," << k.dy << " f" << int(k.filter);
  }
}

// Bits are fetched nearest whatever the filter.
TEST(DizovLayerLiquify, BitsAlwaysNearest) {
  Doc doc(256, 128);
  auto layer = MakeLayer(doc, kelm::LAYER_1BPP);
  layer->img1.PixelSet(12, 5, kelm::TBpp1{1});
  Map map;
  map.Resize(256, 128);
  Displace(map, NRECT(0, 0, 256, 128), 5 * 32768, 0);
  Pass(*layer, &map, kelm::PGF_Bicubic, NRECT(0, 0, 50, 50));
  EXPECT_EQ(layer->img1.PixelGet(10, 5).v, 1);
  EXPECT_EQ(layer->img1.PixelGet(12, 5).v, 0);
}

// Canvas tile column 3 of a layer at (-256, 0) is its tile column 5; the backup comes from a
// tile, a flat value or, outside the grid, the clear value; empty backups make no job.
TEST(DizovLayerLiquify, OffsetsAndBackupSources) {
  Doc doc(512, 128);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  layer->img32.PixelSet(0, 0, kelm::TBpp32::FromValue(0xFF000001u));
  layer->MoveLayer(-200, 0);  // content at canvas x -200: offset -256
  ASSERT_EQ(layer->OfsX(), -256);
  const kelm::TBpp32 flat = kelm::TBpp32::FromValue(0xFF445566u);
  layer->img32.SetTileColor(5, 0, flat);
  std::vector<NRECT> reached = {NRECT(5 * 128, 0, 128, 128), NRECT(4 * 128, 0, 128, 128),
                                NRECT(100 * 128, 0, 128, 128)};
  layer->OnUpdateLiquify(reached, nullptr, kelm::PGF_Nearest, NRECT(3 * 128, 0, 128, 128));
  ASSERT_NE(layer->copy32.Tile(5, 0), nullptr);
  EXPECT_TRUE(layer->copy32.PixelGet(5 * 128 + 9, 9) == flat);
  ASSERT_NE(layer->copy32.Tile(4, 0), nullptr);  // backed up although flat 0
  EXPECT_EQ(layer->copy32.PixelGet(4 * 128, 0).Value(), 0u);
  // Column 5 re-rendered from its flat backup into a tile; column 4 held nothing: no job, no tile.
  ASSERT_NE(layer->img32.Tile(5, 0), nullptr);
  EXPECT_TRUE(layer->img32.PixelGet(5 * 128 + 1, 1) == flat);
  EXPECT_EQ(layer->img32.Tile(4, 0), nullptr);
}

// A repeated cell is backed up again from the current, already displaced pixels; the engine's
// dirty grid reports each cell once, so every pass samples the first backup.
TEST(DizovLayerLiquify, RepeatedCellReBacksUp) {
  Doc doc(256, 128);
  auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
  for (int x = 0; x < 256; ++x) layer->img8.PixelSet(x, 0, kelm::TBpp8{uint8_t(x)});
  Map map;
  map.Resize(256, 128);
  Displace(map, NRECT(0, 0, 256, 128), 65536, 0);
  Pass(*layer, &map, kelm::PGF_Nearest, NRECT(0, 0, 10, 10));
  Pass(*layer, &map, kelm::PGF_Nearest, NRECT(0, 0, 10, 10));
  EXPECT_EQ(layer->img8.PixelGet(5, 0).v, 6);  // still one step from the first backup
  const std::vector<NRECT> again = {NRECT(0, 0, 128, 128)};
  layer->OnUpdateLiquify(again, &map, kelm::PGF_Nearest, NRECT(0, 0, 10, 10));
  EXPECT_EQ(layer->img8.PixelGet(5, 0).v, 7);
}

TEST(DizovLayerLiquify, NonRasterKindsUnchanged) {
  for (kelm::TLayerType kind : {kelm::LAYER_TEXT, kelm::LAYER_PEN, kelm::LAYER_FOLDER}) {
    Doc doc(256, 128);
    auto layer = MakeLayer(doc, kind);
    layer->img32.PixelSet(10, 10, kelm::TBpp32::FromValue(0xFF010203u));
    Map map;
    map.Resize(256, 128);
    Displace(map, NRECT(0, 0, 256, 128), 65536, 0);
    Pass(*layer, &map, kelm::PGF_Nearest, NRECT(0, 0, 100, 100));
    EXPECT_EQ(layer->img32.PixelGet(10, 10).Value(), 0xFF010203u) << int(kind);
    EXPECT_EQ(layer->copy32.Tile(0, 0), nullptr) << int(kind);
  }
}

// Fractional displacements, near the edges and far beyond them: every pixel equals the filtered
// read of the backup at its displaced 16.16 position, whichever way a job reads its source. An
// opaque 32-bit layer too, whose blocks of one alpha the bilinear reads take four at once.
TEST(DizovLayerLiquify, FilteredReadsEqualTheSamplers) {
  const struct {
    kelm::TLayerType kind;
    bool opaque;
  } cases[] = {{kelm::LAYER_8BPP, false}, {kelm::LAYER_16BPP, false}, {kelm::LAYER_32BPP, false},
               {kelm::LAYER_32BPP, true}, {kelm::LAYER_64BPP, false}};
  for (const auto& k : cases) {
    const kelm::TLayerType kind = k.kind;
    for (TPixelGetFilter filter : {kelm::PGF_Bilinear, kelm::PGF_Bicubic}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " filter " << int(filter) << " opaque "
                                      << k.opaque);
      Doc doc(300, 260);
      auto layer = MakeLayer(doc, kind);
      std::mt19937 rng(31);
      PaintLayer(*layer, NRECT(0, 0, 300, 260), rng, false);
      if (k.opaque) {
        for (int y = 0; y < 260; ++y)
          for (int x = 0; x < 300; ++x) {
            kelm::TBpp32 p = layer->img32.PixelGet(x, y);
            p.a = 255;
            layer->img32.PixelSet(x, y, p);
          }
      }
      Map map;
      map.Resize(300, 260);
      for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) {
          // Tile (1, 1) reaches far (the direct path), the others up to 20 pixels.
          const int32_t reach = x >= 128 && x < 256 && y >= 128 ? 300 * 65536 : 20 * 65536;
          const int32_t dx = int32_t(rng() % uint32_t(2 * reach)) - reach;
          const int32_t dy = int32_t(rng() % uint32_t(2 * reach)) - reach;
          map.PixelSet(x, y, kelm::LiquifyDisplacement(dx, dy));
        }
      kelm::layer_raster::With(*layer, [&](auto& image, auto& twin, auto&) {
        using Tiled = std::remove_reference_t<decltype(image)>;
        Pass(*layer, &map, filter, NRECT(0, 0, 300, 260), 300);
        for (int y = 0; y < 260; ++y)
          for (int x = 0; x < 300; ++x) {
            const auto d = map.PixelGet(x, y);
            const int64_t fx = int64_t{x} * 65536 + kelm::LiquifyDX(d);
            const int64_t fy = int64_t{y} * 65536 + kelm::LiquifyDY(d);
            typename Tiled::PixelType want{};
            if constexpr (!std::is_same_v<Tiled, kelm::CImageTile<kelm::CImage1, 128>>) {
              if (filter == kelm::PGF_Bicubic) {
                kelm::PixelGetBC(&twin, fx, fy, want, false);
              } else {
                kelm::PixelGetAA(&twin, fx, fy, want);
              }
            }
            ASSERT_TRUE(image.PixelGet(x, y) == want) << x << "," << y;
          }
      });
    }
  }
}

// A canvas turn leaves offsets off the 128 grid, left of and above the canvas (and a layer may
// be placed right of or below it): a layer tile then lies over parts of up to four canvas tiles.
// Each pixel under the stroke is still read from its own place moved by the field over its
// canvas point, with zero displacement and with a swirl, at every depth and filter.
TEST(DizovLayerLiquify, OffsetsOffTheTileGrid) {
  const struct {
    int ofsx, ofsy;
  } offsets[] = {{-17, 0}, {0, -23}, {-200, -77}, {-1, -1}, {45, 10}, {-128, -5}};
  for (const auto& o : offsets) {
    for (kelm::TLayerType kind : kelm::layer_test::kRasterKinds) {
      for (TPixelGetFilter filter : {kelm::PGF_Nearest, kelm::PGF_Bilinear}) {
        for (const bool swirl : {false, true}) {
          SCOPED_TRACE(testing::Message() << "offset " << o.ofsx << "," << o.ofsy << " kind " << int(kind)
                                          << " filter " << int(filter) << " swirl " << swirl);
          Doc doc(300, 260);
          auto layer = MakeLayer(doc, kind);
          std::mt19937 rng(int(kind) * 7 + o.ofsx);
          PaintLayer(*layer, NRECT(0, 0, 300, 260), rng, false);
          layer->SetOffset(o.ofsx, o.ofsy);
          Map map;
          map.Resize(300, 260);
          for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x) {
              const int32_t dx = swirl ? int32_t((y - 130) * 1500 + (x % 5) * 7000) : 0;
              const int32_t dy = swirl ? int32_t((150 - x) * 1200) : 0;
              map.PixelSet(x, y, kelm::LiquifyDisplacement(dx, dy));
            }
          const NRECT stroke(40, 30, 190, 170);
          kelm::layer_raster::With(*layer, [&](auto& image, auto& twin, auto&) {
            using Tiled = std::remove_reference_t<decltype(image)>;
            const Tiled before(&image);
            Pass(*layer, &map, filter, stroke, 64);
            for (int y = stroke.y; y < stroke.y + stroke.height; ++y)
              for (int x = stroke.x; x < stroke.x + stroke.width; ++x) {
                const int lx = x - o.ofsx, ly = y - o.ofsy;
                if (lx < 0 || ly < 0 || lx >= image.Width() || ly >= image.Height()) continue;
                const auto d = map.PixelGet(x, y);
                typename Tiled::PixelType want{};
                if (!swirl) {
                  want = before.PixelGet(lx, ly);
                } else if (filter == kelm::PGF_Nearest || std::is_same_v<Tiled, kelm::CImageTile<kelm::CImage1, 128>>) {
                  const int sx = lx + (kelm::LiquifyDX(d) >> 16), sy = ly + (kelm::LiquifyDY(d) >> 16);
                  if (sx >= 0 && sy >= 0 && sx < twin.Width() && sy < twin.Height()) want = twin.PixelGet(sx, sy);
                } else if constexpr (!std::is_same_v<Tiled, kelm::CImageTile<kelm::CImage1, 128>>) {
                  kelm::PixelGetAA(&twin, int64_t{lx} * 65536 + kelm::LiquifyDX(d),
                                   int64_t{ly} * 65536 + kelm::LiquifyDY(d), want);
                }
                if (!swirl && filter == kelm::PGF_Bilinear) {
                  // The bilinear read of a whole-pixel place is exact only where the sampler
                  // keeps the pixel's bits; compare what is shown.
                  ASSERT_EQ(kelm::layer_test::Shown(image.PixelGet(lx, ly)), kelm::layer_test::Shown(want))
                      << x << "," << y;
                } else {
                  ASSERT_TRUE(image.PixelGet(lx, ly) == want) << x << "," << y;
                }
              }
          });
        }
      }
    }
  }
}

// Tile jobs: the same bits at thread limits 1, 2 and 16, for a swirl over several tiles.
TEST(DizovLayerLiquifyThreads, IdenticalAtEveryThreadLimit) {
  for (TPixelGetFilter filter : {kelm::PGF_Nearest, kelm::PGF_Bilinear, kelm::PGF_Bicubic}) {
    Map map;
    map.Resize(384, 384);
    for (int y = 0; y < 384; ++y)
      for (int x = 0; x < 384; ++x) {
        const int32_t dx = int32_t((y - 192) * 4096 + (x % 7) * 3000);
        const int32_t dy = int32_t((192 - x) * 3000);
        map.PixelSet(x, y, kelm::LiquifyDisplacement(dx, dy));
      }
    std::unique_ptr<Doc> docs[3];
    std::unique_ptr<CDizovLayer> layers[3];
    const int limits[3] = {1, 2, 16};
    for (int i = 0; i < 3; ++i) {
      docs[i] = std::make_unique<Doc>(384, 384);
      layers[i] = MakeLayer(*docs[i], kelm::LAYER_32BPP);
      std::mt19937 rng(5);
      PaintLayer(*layers[i], NRECT(0, 0, 384, 384), rng, false);
      kelm::testing_threads::ThreadLimit limit(limits[i]);
      Pass(*layers[i], &map, filter, NRECT(30, 20, 330, 340));
    }
    kelm::layer_test::ExpectSamePixels(layers[1]->img32, layers[0]->img32, "2 threads");
    kelm::layer_test::ExpectSamePixels(layers[2]->img32, layers[0]->img32, "16 threads");
  }
}

}  // namespace
