// Growing a layer and its mask before a transform step: tile-aligned growth on the left and top,
// exact growth on the right and bottom, the geometry moved into the grown image and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "dizov/command/layer_transform_misc.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/mipmap_boost.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/view/view_floating_record.h"
#include "tests/support/seeded_pixel.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

struct GrowCase {
  const char* name;
  double x0, y0, x1, y1;  // the corners' bounding box, in layer coordinates
  int top, bottom, left, right;
};

// A 200 x 100 layer at offset (40, 30).
TEST(LayerTransformGrowth, FreeCornersGrowTheLayerAndMoveByTheTiledGrowth) {
  const GrowCase cases[] = {
      {"inside", 0, 0, 200, 100, 0, 0, 0, 0},
      {"one past left", -1, 10, 150, 90, 0, 0, 128, 0},
      {"130 past left", -130, 10, 150, 90, 0, 0, 256, 0},
      {"0.2 past right", 10, 10, 200.2, 90, 0, 0, 0, 1},
      {"half past left truncates to 0", -0.5, 10, 150, 90, 0, 0, 0, 0},
      {"past top and bottom", 10, -128, 150, 130.5, 128, 31, 0, 0},
      {"every side", -300, -1, 210, 101, 128, 1, 384, 10},
  };
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine_test::Doc d(200, 100);
    d.Build({{LAYER_8BPP}});
    CDizovLayer* l = d.L(0);
    l->SetOffset(40, 30);
    l->img8.PixelSet(5, 6, TBpp8{77});
    CDizovView view(&d.engine);
    CDizovViewFloating& f = *view.Floating();
    const CVector2<double> corners[4] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
    for (int i = 0; i < 4; ++i) *f.FreeV(i) = corners[i];
    int left = -1, top = -1;
    ASSERT_TRUE(CLayerTransformMisc::FreeTransformExpand(&f, l, nullptr, left, top));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(l->Width(), 200 + c.left + c.right);
    EXPECT_EQ(l->Height(), 100 + c.top + c.bottom);
    EXPECT_EQ(l->OfsX(), 40 - c.left);
    EXPECT_EQ(l->OfsY(), 30 - c.top);
    EXPECT_EQ(l->img8.PixelGet(5 + c.left, 6 + c.top).v, 77) << "content stays on the canvas";
    EXPECT_DOUBLE_EQ(f.FreeV(0)->x, c.x0 + c.left);
    EXPECT_DOUBLE_EQ(f.FreeV(2)->y, c.y1 + c.top);
    CLayerTransformMisc::FreeTransformRevert(&f, left, top);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(f.FreeV(i)->x, corners[i].x);
      EXPECT_EQ(f.FreeV(i)->y, corners[i].y);
    }
  }
}

// A layer and its mask grow together; the larger need wins, whichever image has it.
TEST(LayerTransformGrowth, LayerAndMaskGrowByTheSameValues) {
  struct MaskCase {
    const char* name;
    int layerW, maskW;
    int right;
  };
  const MaskCase cases[] = {
      {"the mask is short", 300, 200, 50},
      {"the layer is short", 200, 300, 50},
      {"both fit", 300, 300, 0},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine_test::Doc d(c.layerW, 100);
    d.Build({{LAYER_32BPP}});
    CDizovLayer* l = d.L(0);
    CDizovLayerMask* m = l->CreateMask(c.maskW, 100);
    CDizovView view(&d.engine);
    CDizovViewFloating& f = *view.Floating();
    f.MeshResize(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) *f.Mesh(x, y) = CVector2<double>(x * 125.0, y * 50.0);
    int left = -1, top = -1;
    ASSERT_TRUE(CLayerTransformMisc::MeshTransformExpand(&f, l, m, left, top));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(l->Width(), c.layerW + c.right);
    EXPECT_EQ(m->Width(), c.maskW + c.right);
  }
}

TEST(LayerTransformGrowth, RotateExpandMovesTheCentreByTheLeftAndTopGrowth) {
  engine_test::Doc d(100, 100);
  d.Build({{LAYER_8BPP}});
  CDizovLayer* l = d.L(0);
  // A 20 x 100 bar about (5, 50) sticks 5 past the left edge.
  double cx = 5, cy = 50;
  ASSERT_TRUE(CLayerTransformMisc::RotateExpand(cx, cy, 20, 100, 0.0, l, nullptr));
  EXPECT_EQ(cx, 5 + 128);
  EXPECT_EQ(cy, 50);
  EXPECT_EQ(l->Width(), 228);
  EXPECT_EQ(l->OfsX(), -128);
  // Turned 45 degrees, a 100 x 20 bar about (180, 50) reaches x = 180 + 42.43: inside; a
  // 160 x 20 bar reaches 180 + 63.6, past the right edge by 15.6 -> 16 columns.
  double qx = 180, qy = 50;
  ASSERT_TRUE(CLayerTransformMisc::RotateExpand(qx, qy, 100, 20, std::acos(-1.0) / 4, l, nullptr));
  EXPECT_EQ(l->Width(), 228);
  ASSERT_TRUE(CLayerTransformMisc::RotateExpand(qx, qy, 160, 20, std::acos(-1.0) / 4, l, nullptr));
  EXPECT_EQ(l->Width(), 244);
  EXPECT_EQ(qx, 180) << "right growth leaves the centre";
}

// Growth past the cap, or from a non-finite point, changes nothing and says so.
TEST(LayerTransformGrowth, RefusesGrowthPastTheCapAndNonFiniteGeometry) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double far = CLayerTransformMisc::kMaxSide;
  const double boxes[][4] = {{-far - 1, 0, 10, 10}, {0, 0, far + 5, 10}, {0, 0, 10, 1e300},
                             {0, 0, inf, 10},       {nan, 0, 10, 10},    {0, -inf, 10, 10}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) +
                 " " + std::to_string(b[3]));
    engine_test::Doc d(100, 100);
    d.Build({{LAYER_8BPP}});
    CDizovLayer* l = d.L(0);
    CDizovView view(&d.engine);
    CDizovViewFloating& f = *view.Floating();
    const CVector2<double> corners[4] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
    for (int i = 0; i < 4; ++i) *f.FreeV(i) = corners[i];
    int left = -1, top = -1;
    EXPECT_FALSE(CLayerTransformMisc::FreeTransformExpand(&f, l, nullptr, left, top));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(l->Width(), 100);
    EXPECT_EQ(l->OfsX(), 0);
    EXPECT_EQ(f.FreeV(0)->y, corners[0].y);
  }
  // Just inside the cap still grows.
  engine_test::Doc d(100, 100);
  d.Build({{LAYER_8BPP}});
  CDizovLayer* l = d.L(0);
  double cx = CLayerTransformMisc::kMaxSide - 10, cy = 50;
  EXPECT_TRUE(CLayerTransformMisc::RotateExpand(cx, cy, 20, 20, 0.0, l, nullptr));
  EXPECT_EQ(l->Width(), CLayerTransformMisc::kMaxSide);
}

// A layer emptied in a rectangle and then grown refreshes its pyramid with the emptied cells
// known (kZero): image, twin and every level come out as the plain growth leaves them, cell for
// cell with change counts, at every depth the raster step grows and at thread limits 1, 2 and 16.
// Layers whose last cells are whole and cut, rectangles on and across tile edges and past the
// image; flat cells of colour and of 0 in and around them; growth on every side.
TEST(LayerTransformGrowthThreads, ClearedCellsKeepThePyramidOfThePlainGrowth) {
  struct Case {
    const char* name;
    int w, h;
    NRECT cleared;
    CLayerTransformMisc::TGrowth g;  // top, bottom, left, right
    int zeroCells;                   // cells ClearedCells marks
  };
  const Case cases[] = {
      {"whole cut layer, top and bottom", 4 * 128 + 40, 3 * 128 + 56, NRECT(0, 0, 4 * 128 + 40, 3 * 128 + 56), {128, 110, 0, 0}, 20},
      {"whole cut layer, left and right", 4 * 128 + 40, 3 * 128 + 56, NRECT(0, 0, 4 * 128 + 40, 3 * 128 + 56), {0, 0, 128, 1}, 20},
      {"cut layer cleared to its right edge only", 4 * 128 + 40, 3 * 128 + 56, NRECT(200, 0, 3 * 128, 3 * 128 + 55), {128, 1, 128, 1}, 9},
      {"whole exact layer, every side", 4 * 128, 3 * 128, NRECT(0, 0, 4 * 128, 3 * 128), {256, 3, 128, 77}, 12},
      {"across tile edges", 5 * 128 + 9, 4 * 128 + 1, NRECT(100, 60, 3 * 128 + 50, 2 * 128 + 140), {0, 0, 128, 1}, 6},
      {"past the image", 3 * 128 + 5, 3 * 128 + 5, NRECT(-300, 128, 900, 700), {128, 0, 0, 0}, 12},
  };
  auto run = [](const Case& c, const auto& pattern, int threads, bool known) {
    using P = typename std::remove_cvref_t<decltype(pattern)>::PixelType;
    engine_test::Doc d(c.w, c.h);
    d.Build({{std::is_same_v<P, TBpp8> ? LAYER_8BPP : std::is_same_v<P, TBpp32> ? LAYER_32BPP : LAYER_64BPP}});
    CDizovLayer* l = d.L(0);
    auto& img = [&]() -> auto& {
      if constexpr (std::is_same_v<P, TBpp8>) return l->img8;
      else if constexpr (std::is_same_v<P, TBpp32>) return l->img32;
      else return l->img64;
    }();
    for (int r = 0; r < img.Rows(); ++r)
      for (int k = 0; k < img.Columns(); ++k) img.CopyTile(k, r, pattern);
    l->OnUpdate();
    testing_threads::ThreadLimit limit(threads);
    for (int y = std::max(c.cleared.y, 0); y < std::min(c.cleared.y + c.cleared.height, c.h); ++y)
      for (int x = std::max(c.cleared.x, 0); x < std::min(c.cleared.x + c.cleared.width, c.w); ++x)
        img.PixelSet(x, y, P{});
    const std::vector<char> cells = CLayerTransformMisc::ClearedCells(c.w, c.h, c.cleared, c.g);
    int zero = 0;
    for (char k : cells) zero += k == CMipmapBoostKnownCells::kZero;
    EXPECT_EQ(zero, c.zeroCells);
    if (known) {
      const CMipmapBoostKnownCells zeros(&img, &cells, true);
      l->Expand(c.g.top, c.g.bottom, c.g.left, c.g.right);
    } else {
      l->Expand(c.g.top, c.g.bottom, c.g.left, c.g.right);
    }
    std::vector<uint8_t> out;
    floating_test::RecordCells(img, out);
    auto& pyramid = [&]() -> auto& {
      if constexpr (std::is_same_v<P, TBpp8>) return l->mip8;
      else if constexpr (std::is_same_v<P, TBpp32>) return l->mip32;
      else return l->mip64;
    }();
    for (int k = 1; k <= 10; ++k) floating_test::RecordCells(*pyramid.Level(k), out);
    if constexpr (std::is_same_v<P, TBpp8>) floating_test::RecordCells(l->copy8, out);
    else if constexpr (std::is_same_v<P, TBpp32>) floating_test::RecordCells(l->copy32, out);
    else floating_test::RecordCells(l->copy64, out);
    return out;
  };
  auto depth = [&](auto pixel) {
    using P = decltype(pixel);
    for (const Case& c : cases) {
      // Noise, a flat coloured cell and a flat empty one, copied into each run's layer.
      CImageTile<std::conditional_t<std::is_same_v<P, TBpp8>, CImage8,
                                    std::conditional_t<std::is_same_v<P, TBpp32>, CImage32, CImage64>>>
          pattern;
      pattern.Resize(c.w, c.h);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) pattern.PixelSet(x, y, velmio_test::SeededPixel<P>(uint32_t(y * c.w + x)));
      pattern.SetTileColor(1, 1, velmio_test::SeededPixel<P>(7));
      pattern.SetTileColor(2, 0, P{});
      for (const int threads : {1, 2, 16}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(sizeof(pixel) * 8) + " bits, threads " +
                     std::to_string(threads));
        EXPECT_TRUE(run(c, pattern, threads, true) == run(c, pattern, threads, false))
            << "image, levels 1 to 10 and twin, cell by cell";
      }
    }
  };
  depth(TBpp8{});
  depth(TBpp32{});
  depth(TBpp64{});
}

}  // namespace
}  // namespace kelm
