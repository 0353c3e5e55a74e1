// The tiled image's members that run compositing kernels: spans, fills, blits and Expand, checked
// against the plain 32-bit image under the same kernels and in the cases where tiles must or
// must not be made.
#include "kelm/pixel/img_tile_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/kelm/image/img_tile_diff.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using TileBlendTile32 = testing_tile::Tile32;
using testing_tile::TileDiffer;

constexpr TBpp32 kRed = TBpp32::FromValue(0xFFFF0000u);
constexpr TBpp32 kBlue = TBpp32::FromValue(0xFF0000FFu);

bool FillKernelsBuilt() {
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  return GetFillFunc(&info) != nullptr;
}
bool SpanKernelBuilt() { return CFillRow<TBpp32>::spanAA != nullptr; }

void FlatAll(TileBlendTile32& t, TBpp32 v) {
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) t.SetTileColor(c, r, v);
  }
}

CImage32 Exported(const TileBlendTile32& t) {
  CImage32 out;
  t.Export(&out);
  return out;
}

// ---- The differential run with the kernel operations added ----

void AddKernelOps(TileDiffer& d) {
  d.AddOp("DrawXLine", 4, [](TileDiffer& d) {
    const int x0 = d.X(), x1 = d.Uniform(-40, d.plain.Width() + 40), y = d.Y();
    const TBpp32 c = d.Colour();
    const auto o = static_cast<unsigned char>(d.Uniform(0, 255));
    EXPECT_EQ(d.tiled.DrawXLine(x0, x1, y, c, o), d.plain.DrawXLine(x0, x1, y, c, o));
  });
  d.AddOp("DrawXLineAA", 4, [](TileDiffer& d) {
    // Ends near tile seams are the interesting ones.
    auto end = [&] {
      return d.Uniform(0, 2) == 0 ? d.Uniform(-1, 3) * 128 + d.Uniform(-300, 300) / 256.0
                                  : d.Uniform(-4000, (d.plain.Width() + 4) * 100) / 100.0;
    };
    const double x0 = end(), x1 = end();
    const int y = d.Y();
    const TBpp32 c = d.Colour();
    const auto o = static_cast<unsigned char>(d.Uniform(0, 255));
    d.tiled.DrawXLineAA(x0, x1, y, c, o);
    d.plain.DrawXLineAA(x0, x1, y, c, o);
  });
  d.AddOp("Fill", 4, [](TileDiffer& d) {
    static constexpr TBltType kTypes[] = {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA, BLT_ADD_DA,
                                          BLT_SUB_DA, BLT_MUL_DA};
    CBltInfo<TBpp32> info;
    info.type = kTypes[d.Uniform(0, 5)];
    info.color = d.Colour();
    info.opacity = static_cast<uint8_t>(d.Uniform(0, 255));
    const NRECT r = d.Rect();
    EXPECT_EQ(d.tiled.Fill(&info, r.x, r.y, r.width, r.height),
              d.plain.Fill(&info, r.x, r.y, r.width, r.height));
  });
  d.AddOp("Blt", 5, [](TileDiffer& d) {
    static constexpr TBltType kTypes[] = {BLT_COPY, BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA, BLT_OR};
    CBltInfo<TBpp32> info;
    info.type = kTypes[d.Uniform(0, 4)];
    info.opacity = static_cast<uint8_t>(d.Uniform(0, 1) == 0 ? 255 : d.Uniform(0, 255));
    const NRECT s = d.Rect();
    const int dx = d.Uniform(-100, d.plain.Width()), dy = d.Uniform(-100, d.plain.Height());
    EXPECT_EQ(d.tiled.Blt(&info, dx, dy, d.tiledSrc, s.x, s.y, s.width, s.height),
              d.plain.Blt(&info, dx, dy, &d.plainSrc, s.x, s.y, s.width, s.height));
  });
  d.AddOp("PixelSetBlend", 6, [](TileDiffer& d) {
    const int x = d.X(), y = d.Y();
    const TBpp32 c = d.Colour();
    const auto o = static_cast<unsigned char>(d.Uniform(0, 255));
    switch (d.Uniform(0, 3)) {
      case 0:
        d.tiled.PixelSet(x, y, c, o);
        d.plain.PixelSet(x, y, c, o);
        break;
      case 1:
        d.tiled.PixelSetDA(x, y, c, o);
        d.plain.PixelSetDA(x, y, c, o);
        break;
      case 2:
        d.tiled.PixelSetPA(x, y, c, o);
        d.plain.PixelSetPA(x, y, c, o);
        break;
      default:
        d.tiled.PixelSetMix(x, y, c, o);
        d.plain.PixelSetMix(x, y, c, o);
        break;
    }
  });
  // Out and back, so that the pair keeps the size the other operations expect.
  d.AddOp("Expand", 1, [](TileDiffer& d) {
    const int t = d.Uniform(-20, 150), b = d.Uniform(-20, 150), l = d.Uniform(-20, 150),
              r = d.Uniform(-20, 150);
    auto expand = [&](int top, int bottom, int left, int right) {
      d.tiled.Expand(top, bottom, left, right);
      CImage32 grown(d.plain.Width() + left + right, d.plain.Height() + top + bottom);
      grown.Fill(TBpp32{});
      grown.Blt(left, top, &d.plain);
      d.plain.Copy(grown);
      EXPECT_TRUE(d.Same()) << "Expand " << top << " " << bottom << " " << left << " " << right;
    };
    expand(t, b, l, r);
    expand(-t, -b, -l, -r);
  });
}

TEST(ImageTileBlendDiff, MatchesPlainImage) {
  struct Case {
    int w, h;
    uint32_t seed;
  };
  const Case cases[] = {{300, 200, 11}, {300, 200, 12}, {384, 256, 13}, {700, 90, 14}};
  // Under valgrind every other case, a size of whole tiles among them.
  const size_t step = size_t(kelm::testing_memcheck::MemcheckStep(4, 2));
  for (size_t i = 0; i < std::size(cases); i += step) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    TileDiffer d(c.w, c.h, c.seed);
    AddKernelOps(d);
    d.Run(1000);
    for (const auto& [name, n] : d.ran) EXPECT_GT(n, 0) << name;
  }
}

// ---- Spans ----

TEST(ImageTileBlend, DrawXLineRange) {
  if (!FillKernelsBuilt()) GTEST_SKIP() << "the 32-bit fill kernels are not built yet";
  struct Case {
    int x0, x1;
    bool result;
    int first, last;  // painted pixels, -1 for none
  };
  const Case cases[] = {
      {10, 5, true, 5, 10},    {-20, -1, false, -1, -1}, {-5, 305, true, 0, 299},
      {300, 400, false, -1, -1}, {127, 128, true, 127, 128}, {299, 299, true, 299, 299},
  };
  for (const Case& c : cases) {
    TileBlendTile32 t;
    ASSERT_TRUE(t.Resize(300, 200));
    EXPECT_EQ(t.DrawXLine(c.x0, c.x1, 3, kRed, 255), c.result) << c.x0 << ".." << c.x1;
    for (int x = 0; x < 300; ++x) {
      const bool in = c.first >= 0 && x >= c.first && x <= c.last;
      EXPECT_EQ(t.PixelGet(x, 3), in ? kRed : TBpp32{}) << c.x0 << ".." << c.x1 << " at " << x;
    }
  }
  TileBlendTile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  EXPECT_FALSE(t.DrawXLine(0, 10, -1, kRed, 255));
  EXPECT_FALSE(t.DrawXLine(0, 10, 200, kRed, 255));
  // A span that leaves the row zero makes no tile.
  EXPECT_TRUE(t.DrawXLine(0, 299, 5, TBpp32{}, 255));
  EXPECT_TRUE(t.AllocatedTileRects().empty());
}

TEST(ImageTileBlend, DrawXLineAAKeepsTheEndPixelPastATileSeam) {
  if (!SpanKernelBuilt()) GTEST_SKIP() << "the 32-bit span kernel is not built yet";
  struct Case {
    double x0, x1;
  };
  // The far end lies in the next tile column than the truncated start plus the length.
  const Case cases[] = {{100.5, 128.5}, {127.75, 128.25}, {0.9, 255.6}, {2.5, 300.25},
                        {-3.5, 128.01}, {128.5, 100.5}};
  for (const Case& c : cases) {
    TileBlendTile32 t;
    ASSERT_TRUE(t.Resize(300, 20));
    CImage32 p(300, 20);
    p.Fill(TBpp32{});
    EXPECT_TRUE(t.DrawXLineAA(c.x0, c.x1, 7, kRed, 255));
    p.DrawXLineAA(c.x0, c.x1, 7, kRed, 255);
    const CImage32 got = Exported(t);
    EXPECT_TRUE(got.IsSame(&p)) << c.x0 << ".." << c.x1 << " differs at "
                                << got.DiffRect(&p).x;
  }
  TileBlendTile32 t;
  ASSERT_TRUE(t.Resize(300, 20));
  EXPECT_FALSE(t.DrawXLineAA(1, 5, 20, kRed, 255));
  EXPECT_TRUE(t.DrawXLineAA(-10, -5, 0, kRed, 255));
  EXPECT_TRUE(t.DrawXLineAA(0.0 / 0.0, 5, 0, kRed, 255));
  EXPECT_TRUE(t.DrawXLineAA(-1e300, 1e300, 0, kRed, 255));
  EXPECT_EQ(t.PixelGet(150, 0), kRed);
}

// ---- Fills and blits ----

TEST(ImageTileBlend, FillClipsAndTouchesOnlyItsCells) {
  TileBlendTile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  CBltInfo<TBpp32> info;
  info.type = BLT_COPY;
  info.color = kRed;
  EXPECT_FALSE(t.Fill(&info, 300, 0, 10, 10));
  EXPECT_FALSE(t.Fill(&info, -20, -20, 10, 10));
  EXPECT_FALSE(t.Fill(nullptr, 0, 0, 10, 10));
  if (!FillKernelsBuilt()) GTEST_SKIP() << "the 32-bit fill kernels are not built yet";
  EXPECT_TRUE(t.Fill(&info, -10, -10, 20, 20));
  EXPECT_EQ(t.AllocatedTileRects(), (std::vector<NRECT>{NRECT(0, 0, 128, 128)}));
  EXPECT_EQ(t.PixelGet(9, 9), kRed);
  EXPECT_EQ(t.PixelGet(10, 9), TBpp32{});
  // A filled whole cell keeps its tile until optimised.
  EXPECT_TRUE(t.Fill(&info, 128, 0, 128, 128));
  ASSERT_NE(t.Tile(1, 0), nullptr);
  t.Optimize(128, 0, 128, 128);
  EXPECT_EQ(t.Tile(1, 0), nullptr);
  EXPECT_EQ(t.Color(1, 0), kRed);
}

TEST(ImageTileBlend, BltSkipsEmptySourceRowsOnlyWhereTheKernelAllows) {
  TileBlendTile32 src, dst;
  ASSERT_TRUE(src.Resize(300, 200));
  ASSERT_TRUE(dst.Resize(300, 200));
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  EXPECT_TRUE(dst.Blt(&info, 0, 0, src, 0, 0, 300, 200));
  EXPECT_TRUE(dst.AllocatedTileRects().empty());
  const uint64_t before = dst.Counter(0).count;
  EXPECT_EQ(before, 0u);

  // Copy is not skipable: flat red rows are overwritten with the source's zeros.
  FlatAll(dst, kRed);
  info.type = BLT_COPY;
  EXPECT_TRUE(dst.Blt(&info, 10, 10, src, 0, 0, 5, 5));
  EXPECT_EQ(dst.PixelGet(10, 10), TBpp32{});
  EXPECT_EQ(dst.PixelGet(15, 10), kRed);
  EXPECT_EQ(dst.PixelGet(10, 15), kRed);

  // A copy of a coloured source cell.
  src.PixelSet(1, 1, kBlue);
  EXPECT_TRUE(dst.Blt(&info, 200, 150, src, 0, 0, 3, 3));
  EXPECT_EQ(dst.PixelGet(201, 151), kBlue);
  EXPECT_EQ(dst.PixelGet(200, 150), TBpp32{});

  EXPECT_FALSE(dst.Blt(&info, 300, 0, src, 0, 0, 10, 10));  // clipped away
  EXPECT_FALSE(dst.Blt(&info, 0, 0, dst, 0, 0, 10, 10));    // one object
  EXPECT_FALSE(dst.Blt(nullptr, 0, 0, src, 0, 0, 10, 10));
}

// Row-wise drawing allocates the row-cache buffer of the slot it draws through, and no other:
// a fresh layer has none until then.
TEST(ImageTileBlend, RowDrawingAllocatesOnlyItsSlot) {
  if (!FillKernelsBuilt()) GTEST_SKIP() << "the 32-bit fill kernels are not built yet";
  TileBlendTile32 src, dst;
  ASSERT_TRUE(src.Resize(300, 200));
  ASSERT_TRUE(dst.Resize(300, 200));
  src.SetTileColor(1, 0, kBlue);
  src.PixelSet(5, 5, kRed);
  EXPECT_EQ(src.CacheSlotsInUse(), 0);
  EXPECT_EQ(dst.CacheSlotsInUse(), 0);

  CBltInfo<TBpp32> info;
  info.type = BLT_COPY;
  info.cacheSlot = 3;
  ASSERT_TRUE(BltRect(&info, dst, 0, 0, src, 0, 0, 300, 200));
  EXPECT_EQ(dst.PixelGet(5, 5), kRed);
  EXPECT_EQ(dst.PixelGet(200, 100), kBlue);
  EXPECT_EQ(dst.PixelGet(200, 150), TBpp32{});
  EXPECT_EQ(src.CacheSlotsInUse(), 1);
  EXPECT_EQ(dst.CacheSlotsInUse(), 1);
  EXPECT_NE(dst.CacheMT(3, 0), nullptr);
  EXPECT_EQ(dst.CacheSlotsInUse(), 1);  // that was slot 3's buffer

  // The image's own fills go through slot 0.
  info.color = kRed;
  ASSERT_TRUE(dst.Fill(&info, 250, 190, 10, 10));
  EXPECT_EQ(dst.PixelGet(259, 199), kRed);
  EXPECT_EQ(dst.CacheSlotsInUse(), 2);
}

// Growth by whole cells on the left and top moves the cells: against the copy of a plain image,
// with pixels left beyond the old edge inside edge blocks, a flat coloured edge cell and a flat
// inner cell; every counter ends above all old ones.
TEST(ImageTileBlend, ExpandByWholeCellsMatchesTheCopy) {
  struct Grow {
    int top, bottom, left, right;
  };
  const Grow cases[] = {{0, 0, 0, 1},     {0, 5, 0, 0},     {128, 0, 0, 0},   {0, 0, 256, 0},
                        {128, 70, 128, 3}, {256, 0, 128, 200}, {0, 0, 0, 0}};
  for (const Grow& g : cases) {
    SCOPED_TRACE(testing::Message() << g.top << " " << g.bottom << " " << g.left << " " << g.right);
    TileBlendTile32 t;
    ASSERT_TRUE(t.Resize(300, 200));
    CImage32 plain(300, 200);
    plain.Fill(TBpp32{});
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        if ((x * 7 + y * 3) % 5 == 0) continue;
        const TBpp32 v = TBpp32::FromValue(0xFF000000u | uint32_t(x * 977 + y * 131));
        t.PixelSet(x, y, v);
        plain.PixelSet(x, y, v);
      }
    // Beyond the old right and bottom edges inside the edge blocks: never part of the image.
    t.Tile(2, 0)->PixelSet(100, 5, kRed);
    t.Tile(0, 1)->PixelSet(3, 120, kRed);
    t.Tile(2, 1)->PixelSet(127, 127, kRed);
    // A flat coloured cell at the corner and one inside.
    t.SetTileColor(2, 1, kBlue);
    t.SetTileColor(0, 0, kBlue);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) plain.PixelSet(x, y, kBlue);
    for (int y = 128; y < 200; ++y)
      for (int x = 256; x < 300; ++x) plain.PixelSet(x, y, kBlue);
    uint64_t highest = 0;
    for (const TileCounter& k : t.Counters()) highest = std::max(highest, k.count);
    t.Expand(g.top, g.bottom, g.left, g.right);
    ASSERT_EQ(t.Width(), 300 + g.left + g.right);
    ASSERT_EQ(t.Height(), 200 + g.top + g.bottom);
    int wrong = 0;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) {
        const int sx = x - g.left, sy = y - g.top;
        const TBpp32 want = sx >= 0 && sy >= 0 && sx < 300 && sy < 200 ? plain.PixelGet(sx, sy) : TBpp32{};
        wrong += !(t.PixelGet(x, y) == want);
      }
    EXPECT_EQ(wrong, 0);
    if (g.top + g.bottom + g.left + g.right == 0) continue;
    for (const TileCounter& k : t.Counters()) EXPECT_GT(k.count, highest);
  }
}

TEST(ImageTileBlend, ExpandMovesAndCrops) {
  TileBlendTile32 t;
  ASSERT_TRUE(t.Resize(100, 100));
  t.PixelSet(0, 0, kRed);
  t.PixelSet(99, 99, kBlue);
  t.Expand(10, 0, 20, 0);
  EXPECT_EQ(t.Width(), 120);
  EXPECT_EQ(t.Height(), 110);
  EXPECT_EQ(t.PixelGet(20, 10), kRed);
  EXPECT_EQ(t.PixelGet(119, 109), kBlue);
  EXPECT_EQ(t.PixelGet(0, 0), TBpp32{});
  t.Expand(-10, 0, 0, 0);
  EXPECT_EQ(t.Height(), 100);
  EXPECT_EQ(t.PixelGet(20, 0), kRed);
  // A flat non-zero cell comes back as a tile.
  TileBlendTile32 f;
  ASSERT_TRUE(f.Resize(100, 100));
  FlatAll(f, kRed);
  f.Expand(0, 0, 1, 0);
  EXPECT_NE(f.Tile(0, 0), nullptr);
  EXPECT_EQ(f.PixelGet(0, 0), TBpp32{});
  EXPECT_EQ(f.PixelGet(1, 0), kRed);
  // Sizes that cannot exist change nothing.
  f.Expand(0, 0, -200, 0);
  f.Expand(0, 0x7FFFFFFF, 0, 0);
  EXPECT_EQ(f.Width(), 101);
  EXPECT_EQ(f.Height(), 100);
  EXPECT_EQ(f.PixelGet(1, 0), kRed);
}

// ---- Blending setters ----

TEST(ImageTileBlend, BlendingSettersShortcutFlatCells) {
  struct Case {
    const char* name;
    void (*write)(TileBlendTile32&);
    bool tile;
  };
  const Case cases[] = {
      {"opacity: same colour", [](TileBlendTile32& t) { t.PixelSet(5, 5, kRed, 128); }, false},
      {"opacity: other colour", [](TileBlendTile32& t) { t.PixelSet(5, 5, kBlue, 128); }, true},
      {"DA: same colour", [](TileBlendTile32& t) { t.PixelSetDA(5, 5, kRed, 7); }, false},
      {"DA: other colour", [](TileBlendTile32& t) { t.PixelSetDA(5, 5, kBlue, 7); }, true},
      {"PA: same colour", [](TileBlendTile32& t) { t.PixelSetPA(5, 5, kRed, 7); }, false},
      {"PA: zero opacity still allocates", [](TileBlendTile32& t) { t.PixelSetPA(5, 5, kBlue, 0); },
       true},
      {"Mix: always", [](TileBlendTile32& t) { t.PixelSetMix(5, 5, kRed, 0); }, true},
  };
  for (const Case& c : cases) {
    TileBlendTile32 t;
    ASSERT_TRUE(t.Resize(300, 200));
    FlatAll(t, kRed);
    const uint64_t base = t.Counter(0).count;
    c.write(t);
    EXPECT_EQ(t.Tile(0, 0) != nullptr, c.tile) << c.name;
    EXPECT_EQ(t.Counter(0).count - base, c.tile ? 2u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace kelm
