/*
 * Traces 8-bit selection masks into unit edges and draws those edges as two-colour dashes,
 * checking both against hand-listed results or a brute-force search. CAnts8 holds one trace with
 * its placement: GetRegion fills the segments from a mask, and PutRegionFast turns them into
 * pixels using the scale, angle, mirror, position and clip stored beside them. CDizovAnts keeps
 * such traces for levels 0 to 9, each level halving the mask once more. Its SetPosition must run
 * before drawing, since it picks the level, traces it if it is not yet valid and stores the
 * placement. Changing the mask does not discard a trace; GetRegion on CDizovAnts does.
 */
#include "dizov/model/ants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "dizov/model/select.h"
#include "kelm/image/img_32.h"

namespace kelm {
namespace {

using Tile8 = CImageTile<CImage8, 128>;
using Edge = std::tuple<int, int, bool>;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Differs from both dash colours, so a pixel that still has this value was not drawn.
constexpr uint32_t kBack = 0x00000000;

// Keeps the recorded order and any repeats, which the order tests depend on. A vertical edge (x,
// y) is the left side of pixel (x, y), a horizontal one its top side.
std::vector<Edge> Edges(const CAnts8& a) {
  std::vector<Edge> out;
  for (const TAntsData& e : a.segments) out.emplace_back(e.x, e.y, e.vertical);
  return out;
}

// Every unit edge between an inside and an outside pixel, the border counting as outside.
std::set<Edge> BruteForce(const Tile8& img) {
  // Any nonzero value counts as inside. The loops also ask for column -1, row -1 and one past the
  // far borders, relying on PixelGet to read as zero there.
  auto in = [&](int x, int y) { return img.PixelGet(x, y).v != 0; };
  std::set<Edge> out;
  // Both loops run one step past the image so that edges on the right and bottom borders are
  // found. A filled 1 x 1 image gives (0,0) vertical and horizontal, (1,0) vertical and (0,1)
  // horizontal.
  for (int y = 0; y <= img.Height(); ++y)
    for (int x = 0; x <= img.Width(); ++x) {
      if (in(x, y) != in(x - 1, y) && y < img.Height()) out.emplace(x, y, true);
      if (in(x, y) != in(x, y - 1) && x < img.Width()) out.emplace(x, y, false);
    }
  return out;
}

TEST(Ants, DataRecordIsTwelveBytes) { EXPECT_EQ(sizeof(TAntsData), 12u); }

TEST(Ants, OnePixelSelectionTracesFourEdgesInOrder) {
  Tile8 img;
  img.Resize(16, 16);
  img.PixelSet(5, 7, TBpp8{255});
  CAnts8 a;
  a.GetRegion(&img);
  EXPECT_EQ(a.width, 16);
  EXPECT_EQ(a.height, 16);
  // Follows from scanning row by row and comparing each pixel with its left neighbour first, then
  // the one above. The right and bottom sides therefore appear as the left of (6,7) and the top of
  // (5,8), both outside pixels.
  const std::vector<Edge> expect = {{5, 7, true}, {5, 7, false}, {6, 7, true}, {5, 8, false}};
  EXPECT_EQ(Edges(a), expect);
}

TEST(Ants, CellsAreScannedInteriorThenLeftColumnThenTopRow) {
  // Two pixels across the seam of cells 0 and 1: the seam's edges come from cell 1's left column.
  Tile8 img;
  img.Resize(300, 300);
  img.PixelSet(127, 5, TBpp8{255});
  img.PixelSet(128, 5, TBpp8{255});
  CAnts8 a;
  a.GetRegion(&img);
  // Cells are 128 pixels wide, so x = 128 is the left column of cell 1. That cell's interior comes
  // first, which puts (129,5) ahead of both edges at 128. There is no vertical edge at (128,5)
  // because both pixels beside the seam are inside.
  const std::vector<Edge> expect = {{127, 5, true},  {127, 5, false}, {127, 6, false},
                                    {129, 5, true},  {128, 5, false}, {128, 6, false}};
  EXPECT_EQ(Edges(a), expect);
}

TEST(Ants, EmptyImageTracesNothing) {
  Tile8 img;
  img.Resize(300, 200);
  CAnts8 a;
  // A stale segment, planted to show that GetRegion empties the list before tracing.
  a.segments.push_back({1, 1, true});
  a.GetRegion(&img);
  EXPECT_TRUE(a.segments.empty());
  EXPECT_EQ(a.width, 300);
  // An allocated tile of zeros only.
  ASSERT_NE(img.TileAlloc(1, 0), nullptr);
  a.GetRegion(&img);
  EXPECT_TRUE(a.segments.empty());
}

TEST(Ants, LeftBorderEdgesAppearTwice) {
  Tile8 img;
  img.Resize(40, 40);
  for (int y = 10; y < 13; ++y) img.PixelSet(0, y, TBpp8{255});
  CAnts8 a;
  a.GetRegion(&img);
  for (int y = 10; y < 13; ++y) {
    // Three filled rows in column 0 give six vertical records at x = 0. Code that counts segments
    // must allow for this when a selection touches the left border.
    const auto n = std::count_if(a.segments.begin(), a.segments.end(),
                                 [y](const TAntsData& e) { return e.x == 0 && e.y == y && e.vertical; });
    EXPECT_EQ(n, 2) << y;
  }
}

struct TraceCase {
  const char* name;
  // The sizes probe the 128-pixel cells: 384 x 256 fills whole cells, 383 x 257 is one short and
  // one over, and 129 leaves a last cell one pixel wide.
  int w, h;
  // Kind 4 is the larger disc with a hole and two flat cells.
  int kind;  // 0 random dots, 1 disc, 2 flat cells with holes, 3 border-touching bands
};

TEST(Ants, TracedOutlineEqualsBruteForceEdgeSet) {
  const TraceCase cases[] = {
      {"dots", 300, 260, 0},        {"disc", 383, 257, 1},  {"flat", 384, 256, 2},
      {"bands", 256, 129, 3},       {"tiny", 1, 1, 3},      {"odd", 129, 131, 0},
      {"big disc", 700, 600, 4},
  };
  for (const TraceCase& c : cases) {
    Tile8 img;
    img.Resize(c.w, c.h);
    // A constant seed, so a failing case repeats with the same build.
    std::mt19937 rng(7);
    switch (c.kind) {
      case 0:
        // Writes 0, 100 or 200, so some writes clear a dot set earlier.
        for (int i = 0; i < c.w * c.h / 6; ++i)
          img.PixelSet(int(rng() % uint32_t(c.w)), int(rng() % uint32_t(c.h)), TBpp8{uint8_t(rng() % 3 * 100)});
        break;
      case 1:
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) {
            const double d = std::hypot(x - 200.5, y - 120.5);
            // The faint rim of 40 counts as inside just as 255 does, so no edge may appear between
            // them. The disc reaches past the top and bottom of the 257-row image and is cut
            // there.
            if (d < 150) img.PixelSet(x, y, TBpp8{uint8_t(d > 148 ? 40 : 255)});
          }
        break;
      case 2:
        // Fills alternate whole cells, here (0,0), (2,0) and (1,1) by column and row, so edges
        // between a flat cell and an empty one are covered.
        for (int r = 0; r < img.Rows(); ++r)
          for (int col = 0; col < img.Columns(); ++col)
            if ((r + col) % 2 == 0) img.SetTileColor(col, r, TBpp8{255});
        // This pixel lies in an empty cell and adds no edge. The next line makes a hole in the
        // corner of a filled cell; the one after changes a filled pixel to 9, which is still
        // inside.
        img.PixelSet(130, 5, TBpp8{0});
        img.PixelSet(0, 0, TBpp8{0});
        img.PixelSet(200, 200, TBpp8{9});
        break;
      case 4:
        // Whole tiles inside the disc, a hole, and a flat cell touching the border.
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x)
            if (std::hypot(x - 330.0, y - 300.0) < 280 && std::hypot(x - 330.0, y - 300.0) > 20)
              img.PixelSet(x, y, TBpp8{200});
        // The last column and row of cells at 700 x 600, cut off by the right and bottom borders.
        img.SetTileColor(5, 4, TBpp8{255});
        img.SetTileColor(0, 0, TBpp8{255});
        break;
      case 3:
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x)
            if ((x / 7 + y / 5) % 2 == 0 || x == c.w - 1 || y == c.h - 1) img.PixelSet(x, y, TBpp8{1});
        break;
    }
    CAnts8 a;
    a.GetRegion(&img);
    const std::vector<Edge> traced = Edges(a);
    // The set drops order and repeats, so the doubled left-border edges don't count as a
    // difference here; the tests above cover those.
    const std::set<Edge> got(traced.begin(), traced.end());
    EXPECT_EQ(got, BruteForce(img)) << c.name;
  }
}

TEST(Ants, ZoomLevelsAndRelativeScale) {
  // The level is the number of halvings, and the scale is what remains to be applied: zoom times 2
  // to the level. Zoom 0.3 gives level 1 and 0.6; exactly 0.5 already moves to level 1 at 1.0.
  // Zooms above 1 stay at level 0, and those needing more than nine halvings, or not positive,
  // give -1.
  struct Case {
    double zoom;
    int level;
    double scale;
  };
  const Case cases[] = {
      {4.0, 0, 4.0},           {1.0, 0, 1.0},          {0.5000001, 0, 0.5000001},
      {0.5, 1, 1.0},           {0.3, 1, 0.6},          {0.25, 2, 1.0},
      {1.0 / 512, 9, 1.0},     {0.0015, 9, 0.0015 * 512}, {1.0 / 1024, -1, 0},
      {0.0, -1, 0},            {-1.0, -1, 0},
  };
  for (const Case& c : cases) {
    double rel = 0;
    EXPECT_EQ(CDizovAnts::ZoomLevel(c.zoom, &rel), c.level) << c.zoom;
    // The relative scale is checked only when a level was found.
    if (c.level >= 0) {
      EXPECT_DOUBLE_EQ(rel, c.scale) << c.zoom;
    }
  }
}

TEST(Ants, SetPositionTracesTheLevelOnceAndNeedWaitCursor) {
  CDizovSelect s;
  s.Resize(512, 512);
  for (int y = 100; y < 300; ++y)
    for (int x = 50; x < 250; ++x) s.mask.PixelSet(x, y, TBpp8{255});
  s.OnUpdate();
  CDizovAnts& ants = s.ants;
  // The query also changes state: it stores the level it found, but traces nothing, as valid[0] is
  // still false further down.
  EXPECT_TRUE(ants.NeedWaitCursor(1.0));
  EXPECT_EQ(ants.level, 0);
  EXPECT_FALSE(ants.NeedWaitCursor(1.0 / 1024));
  EXPECT_EQ(ants.level, -1);

  // Zoom 0.5 selects level 1, where the 512-pixel mask is 256 wide, leaving a relative scale of
  // 0.5 x 2 = 1. Only that level is traced.
  ants.SetPosition(10, 20, 0.25, 0.5, true);
  EXPECT_EQ(ants.level, 1);
  EXPECT_DOUBLE_EQ(ants.zoom, 0.5);
  EXPECT_TRUE(ants.valid[1]);
  EXPECT_FALSE(ants.valid[0]);
  const CAnts8& l1 = ants.Ants(1);
  EXPECT_EQ(l1.posX, 10);
  EXPECT_EQ(l1.posY, 20);
  EXPECT_DOUBLE_EQ(l1.angle, 0.25);
  EXPECT_DOUBLE_EQ(l1.scale, 1.0);
  EXPECT_TRUE(l1.mirror);
  EXPECT_EQ(l1.width, 256);
  // Level 1 of a 200 x 200 square is a 100 x 100 square: 400 edges.
  EXPECT_EQ(l1.segments.size(), 400u);
  // Level 1 is now valid, so the same zoom no longer asks for a wait.
  EXPECT_FALSE(ants.NeedWaitCursor(0.5));

  // The mask changes, but nothing is traced again until invalidated.
  s.mask.Clear();
  s.OnUpdate();
  ants.SetPosition(0, 0, 0, 0.5, false);
  EXPECT_EQ(ants.Ants(1).segments.size(), 400u);
  // On CDizovAnts this only invalidates: the level returns to -1 and the valid flags drop. The
  // new, empty outline is traced by the next SetPosition.
  ants.GetRegion(&s.mask);
  EXPECT_EQ(ants.level, -1);
  EXPECT_FALSE(ants.valid[1]);
  ants.SetPosition(0, 0, 0, 0.5, false);
  EXPECT_TRUE(ants.Ants(1).segments.empty());

  ants.SetPosition(0, 0, 0, 1.0 / 1024, false);
  EXPECT_EQ(ants.level, -1);
}

TEST(Ants, ClipAndCopy) {
  CDizovAnts a;
  a.SetClip(640, 480);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(a.Ants(i).clipX, 0);
    EXPECT_EQ(a.Ants(i).clipWidth, 640);
    EXPECT_EQ(a.Ants(i).clipHeight, 480);
  }
  a.SetClip(16, 8, 100, 50);
  EXPECT_EQ(a.Ants(9).clipX, 16);
  EXPECT_EQ(a.Ants(9).clipY, 8);
  a.Ants(3).segments.push_back({1, 2, true});
  a.valid[3] = true;
  a.level = 3;
  CDizovAnts b;
  // The segments are copied, but not the valid flag, the level or the clip. The copy therefore
  // counts as untraced.
  b.Copy(a);
  ASSERT_EQ(b.Ants(3).segments.size(), 1u);
  EXPECT_FALSE(b.valid[3]);
  EXPECT_EQ(b.level, -1);
  EXPECT_EQ(b.Ants(3).clipX, 0);
}

// A target image with every pixel kBack.
CImage32 Target(int w, int h) {
  CImage32 t(w, h);
  t.Fill(TBpp32::FromValue(kBack));
  return t;
}

uint32_t AntsAt(const CImage32& t, int x, int y) { return t.PixelGet(x, y).Value(); }

TEST(Ants, DashPatternFollowsPhase) {
  CAnts8 a;
  // Segments added by hand come without an image size. Without one large enough, edges on the
  // border at x = width or y = height would be shifted by a pixel.
  a.width = a.height = 100;
  for (int x = 0; x < 8; ++x) a.segments.push_back({x, 3, false});
  for (unsigned long phase : {0ul, 1ul}) {
    CImage32 t = Target(16, 16);
    a.PutRegionFast(&t, phase, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
    for (int x = 0; x < 8; ++x) {
      // The dash repeats every 8 pixels, 4 of each colour, and the phase is added to the
      // coordinate. At phase 1, x = 3 becomes 4 and turns black, while x = 7 becomes 8 and is
      // white again.
      const bool second = phase == 0 ? x >= 4 : x >= 3 && x < 7;
      EXPECT_EQ(AntsAt(t, x, 3), second ? kBlack : kWhite) << phase << " " << x;
    }
  }
}

TEST(Ants, DrawingPlacementTable) {
  struct Case {
    const char* name;
    TAntsData edge;
    int width, height;
    double scale, angle;
    bool mirror;
    int posX, posY, ox, oy;
    std::vector<std::pair<int, int>> pixels;
  };
  // Positions are scaled, mirrored or turned, then moved by position and offset: (2,3) with 4,5
  // and 1,2 lands on (7,10). Fractions drop, so 3 x 2.5 = 7.5 draws in row 7, and a scale of 2.5
  // needs a run of 3 pixels. Mirroring subtracts x from the position and runs leftwards, yet the
  // border nudge still goes left: 20 - 16 - 1 = 3.
  const Case cases[] = {
      {"unit h", {5, 7, false}, 16, 16, 1.0, 0, false, 0, 0, 0, 0, {{5, 7}}},
      {"unit v", {5, 7, true}, 16, 16, 1.0, 0, false, 0, 0, 0, 0, {{5, 7}}},
      {"right border nudge", {16, 3, true}, 16, 16, 1.0, 0, false, 0, 0, 0, 0, {{15, 3}}},
      {"bottom border nudge", {3, 16, false}, 16, 16, 1.0, 0, false, 0, 0, 0, 0, {{3, 15}}},
      {"pos and offset", {2, 3, false}, 16, 16, 1.0, 0, false, 4, 5, 1, 2, {{7, 10}}},
      {"scale 2 h run", {2, 3, false}, 16, 16, 2.0, 0, false, 0, 0, 0, 0, {{4, 6}, {5, 6}}},
      {"scale 2 v run", {2, 3, true}, 16, 16, 2.0, 0, false, 0, 0, 0, 0, {{4, 6}, {4, 7}}},
      {"scale 2.5 run of 3", {2, 3, false}, 16, 16, 2.5, 0, false, 0, 0, 0, 0, {{5, 7}, {6, 7}, {7, 7}}},
      {"half scale by K", {5, 7, false}, 16, 16, 0.5, 0, false, 0, 0, 0, 0, {{2, 3}}},
      {"mirror h run", {2, 3, false}, 16, 16, 2.0, 0, true, 20, 0, 0, 0, {{16, 6}, {15, 6}}},
      {"mirror v run keeps nudge", {16, 3, true}, 16, 16, 1.0, 0, true, 20, 0, 0, 0, {{3, 3}}},
      {"quarter turn", {4, 0, false}, 16, 16, 1.0, std::numbers::pi / 2, false, 10, 0, 0, 0, {{10, 4}}},
      {"beyond 32767 at scale 1", {40000, 2, false}, 50000, 16, 1.0, 0, false, -39990, 0, 0, 0, {{10, 2}}},
  };
  for (const Case& c : cases) {
    CAnts8 a;
    a.segments.push_back(c.edge);
    a.width = c.width;
    a.height = c.height;
    a.scale = c.scale;
    a.angle = c.angle;
    a.mirror = c.mirror;
    a.posX = c.posX;
    a.posY = c.posY;
    CImage32 t = Target(32, 32);
    // Both dash colours are white, so only the placement matters.
    a.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kWhite), c.ox, c.oy);
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (AntsAt(t, x, y) != kBack) drawn.emplace(x, y);
    const std::set<std::pair<int, int>> expect(c.pixels.begin(), c.pixels.end());
    EXPECT_EQ(drawn, expect) << c.name;
  }
}

TEST(Ants, ClipTestsOnlyTheStartPixel) {
  CAnts8 a;
  a.width = a.height = 64;
  a.scale = 4.0;
  a.segments.push_back({1, 1, false});  // starts at (4, 4), runs to (7, 4)
  a.segments.push_back({0, 2, false});  // starts at (0, 8): outside the clip
  a.clipX = 4;
  a.clipY = 4;
  // The clip is one column wide, yet the first run is drawn through x = 7. At scale 4 a run can
  // thus write three pixels past the clip, so the clip doesn't strictly bound the output.
  a.clipWidth = 1;
  a.clipHeight = 10;
  CImage32 t = Target(16, 16);
  a.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kWhite), 0, 0);
  for (int x = 4; x < 8; ++x) EXPECT_EQ(AntsAt(t, x, 4), kWhite) << x;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(AntsAt(t, x, 8), kBack) << x;
}

TEST(Ants, SteepOutlineTakesDashFromTheOtherAxis) {
  // At a quarter turn a horizontal edge's run is vertical on screen: its colour follows Y.
  CAnts8 a;
  a.width = a.height = 64;
  a.scale = 8.0;
  a.angle = std::numbers::pi / 2;
  a.segments.push_back({0, 0, false});
  // Moves the turned run to column 20, inside the target.
  a.posX = 20;
  CImage32 t = Target(32, 32);
  a.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
  int drawn = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (AntsAt(t, x, y) == kBack) continue;
      ++drawn;
      EXPECT_EQ(AntsAt(t, x, y), (y & 4) != 0 ? kBlack : kWhite) << x << "," << y;
    }
  // Without this count the loop would also pass if nothing were drawn.
  EXPECT_EQ(drawn, 8);
}

TEST(Ants, NegativeAngleIsWrittenBackNormalised) {
  CAnts8 a;
  a.angle = -0.5;
  CImage32 t = Target(4, 4);
  a.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
  // Drawing changes the object: a negative angle gets a full turn added and is stored, even with
  // no segments to draw. An angle already in range, such as 0.25, is left alone.
  EXPECT_DOUBLE_EQ(a.angle, 2 * std::numbers::pi - 0.5);
  a.angle = 0.25;
  a.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
  EXPECT_DOUBLE_EQ(a.angle, 0.25);
}

TEST(Ants, NothingDrawnBeforeSetPosition) {
  CDizovSelect s;
  s.Resize(32, 32);
  s.mask.PixelSet(3, 3, TBpp8{255});
  CImage32 t = Target(32, 32);
  s.ants.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
  EXPECT_TRUE(t.IsFlat(TBpp32::FromValue(kBack)));
  s.ants.SetPosition(0, 0, 0, 1.0, false);
  s.ants.PutRegionFast(&t, 0, TBpp32::FromValue(kWhite), TBpp32::FromValue(kBlack), 0, 0);
  // Coordinate 3 falls in the first half of the dash on either axis, so this corner is white at
  // phase 0.
  EXPECT_EQ(AntsAt(t, 3, 3), kWhite);
}

}  // namespace
}  // namespace kelm
