// Polygon fill: the edge table, the rule and sampling cases, coverage against exact areas and
// against Qt's anti-aliased rasteriser, the crossing limit, the per-pixel pipeline order, and the
// same shape through every image type.
#include "kelm/fill/fill_polygon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {
namespace {

using V = CVector2<double>;
using FillPolygonTile1 = CImageTile<CImage1, 128>;
using FillPolygonTile8 = CImageTile<CImage8, 128>;
using FillPolygonTile16 = CImageTile<CImage16, 128>;
using FillPolygonTile32 = CImageTile<CImage32, 128>;
using FillPolygonTile64 = CImageTile<CImage64, 128>;

// Clockwise on screen (y down) when cw, else counter-clockwise.
TPolygon Rect(double x0, double y0, double x1, double y1, bool cw = true) {
  if (cw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

TPolygon Star5(double cx, double cy, double r) {
  TPolygon p;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

TPolygon Circle(double cx, double cy, double r, int n) {
  TPolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

double Shoelace(const TPolygon& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const V& a = p[i];
    const V& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// A cleared 8-bit image.
CImage8 Blank8(int w, int h) {
  CImage8 img(w, h);
  img.Fill(TBpp8{0});
  return img;
}

double Sum8(const CImage8& img) {
  double s = 0;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) s += img.PixelGet(x, y).v;
  }
  return s;
}

// Rows that hold a non-zero pixel, and the column range of a row.
std::vector<int> FilledRows(const CImage8& img) {
  std::vector<int> rows;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (img.PixelGet(x, y).v != 0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}
std::pair<int, int> FilledColumns(const CImage8& img, int y) {
  int lo = -1, hi = -1;
  for (int x = 0; x < img.Width(); ++x) {
    if (img.PixelGet(x, y).v != 0) {
      if (lo < 0) lo = x;
      hi = x;
    }
  }
  return {lo, hi};
}

// The coverage an image holds at a pixel on the 0..255 scale, whatever its type.
template <class I>
int Level(const I& img, int x, int y) {
  const auto p = img.PixelGet(x, y);
  using P = std::decay_t<decltype(p)>;
  if constexpr (std::is_same_v<P, TBpp8>) {
    return p.v;
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    return p.v / 257;
  } else if constexpr (std::is_same_v<P, TBpp32>) {
    return p.a;
  } else if constexpr (std::is_same_v<P, TBpp64>) {
    return p.a / 257;
  } else {
    return p.v ? 255 : 0;
  }
}

template <class I>
void Prepare(I& img, int w, int h) {
  if constexpr (requires { img.Columns(); }) {
    img.Resize(w, h);
  } else {
    img.Resize(w, h);
    img.Fill(typename I::Pixel{});
  }
}

// ---- Options and edge table ----

TEST(FillPolygonInfo, DefaultsSettersAndFastChoice) {
  CPolygonInfo info;
  EXPECT_EQ(info.osaaMag, 1);
  EXPECT_TRUE(info.draw);
  EXPECT_EQ(info.rule, 0);
  EXPECT_EQ(info.textureOp, 1);
  EXPECT_EQ(info.textureEffect, 255);
  EXPECT_TRUE(info.CanFillFast());
  const CPolygonInfo aa(true);
  EXPECT_TRUE(aa.aaX && aa.aaY);
  EXPECT_FALSE(aa.CanFillFast());

  struct {
    int in, out;
  } mags[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
  for (auto m : mags) {
    info.SetOSAA_Mag(m.in);
    EXPECT_EQ(info.OSAA_Mag(), m.out) << m.in;
  }
  // aaX, binarize, mix and falloff do not leave the fast path; mask, texture, aaY, above do.
  CPolygonInfo f;
  f.aaX = f.binarize = f.mix = true;
  EXPECT_TRUE(f.CanFillFast());
  FillPolygonTile8 mask;
  CImage8 tex(2, 2);
  std::vector<std::function<void(CPolygonInfo&)>> slow = {
      [](CPolygonInfo& i) { i.aaY = true; }, [](CPolygonInfo& i) { i.above = true; },
      [&](CPolygonInfo& i) { i.mask = &mask; }, [&](CPolygonInfo& i) { i.texture = &tex; }};
  for (auto& set : slow) {
    CPolygonInfo i;
    set(i);
    EXPECT_FALSE(i.CanFillFast());
  }
  // Init keeps mask and texture.
  CPolygonInfo keep;
  keep.mask = &mask;
  keep.texture = &tex;
  keep.aaX = true;
  keep.Init();
  EXPECT_EQ(keep.mask, &mask);
  EXPECT_EQ(keep.texture, &tex);
  EXPECT_FALSE(keep.aaX);
}

TEST(FillPolygonSides, CrossingsBandsAndSideInfo) {
  const V a{0, 0}, b{10, 20}, c{30, 20}, d{-20, 5};
  CPolySides t;
  t.Add(&a, &b);  // downward
  t.Add(&b, &c);  // horizontal
  t.Add(&b, &d);  // upward, x long
  t.CalcSideInfo();
  EXPECT_EQ(t.Num(), 3);
  EXPECT_TRUE(t.Upper(0));
  EXPECT_FALSE(t.Upper(2));
  EXPECT_DOUBLE_EQ(t.Side(0).dxdy, 0.5);
  EXPECT_EQ(t.Side(1).dxdy, 0.0);
  EXPECT_FALSE(t.XIsLong(0));
  EXPECT_TRUE(t.XIsLong(1));

  double x = -1;
  bool flag = false;
  EXPECT_FALSE(t.FindIntersection(1, 20 - CPolySides::kSampleOffset, &x, &flag));  // horizontal
  ASSERT_TRUE(t.FindIntersection(0, 10, &x, &flag));
  EXPECT_DOUBLE_EQ(x, (10 + CPolySides::kSampleOffset) * 0.5);
  EXPECT_FALSE(flag);
  // The line lies just below its nominal height: a vertex at y = 20 counts only for edges going
  // on below it, so neither edge ending at 20 meets the line y = 20.
  EXPECT_FALSE(t.FindIntersection(0, 20, &x, &flag));
  EXPECT_TRUE(t.FindIntersection(0, 20 - CPolySides::kSampleOffset, &x, &flag));  // end inclusive
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_TRUE(t.FindIntersection(2, 5 - CPolySides::kSampleOffset, &x, &flag));  // upper end
  EXPECT_DOUBLE_EQ(x, -20);
  EXPECT_TRUE(flag);  // set by the x-long edge, never cleared

  // Bands are closed intervals over the edges' closed extents.
  CPolySides band;
  t.AddInside(&band, 20, 16);
  EXPECT_EQ(band.Num(), 3);
  band.Clear();
  t.AddInside(&band, 20.5, 16);
  EXPECT_EQ(band.Num(), 0);
  t.AddInside(&band, -16, 16);
  ASSERT_EQ(band.Num(), 1);
  EXPECT_EQ(band.Side(0).p0, &a);
  EXPECT_EQ(band.Side(0).dxdy, 0.0);  // only the points are copied
}

// ---- Rule and sampling cases ----

struct RuleCase {
  const char* name;
  TPolygonList shape;
  int rule;       // 0 even-odd, 1 non-zero
  bool general;   // through the general kernels (a full mask forces them)
  bool aaX;
  std::vector<std::pair<int, int>> set, clear;  // probe pixels
  int firstRow = -2, lastRow = -2;              // expected filled rows when >= -1
  int firstCol = -1, lastCol = -1;              // expected columns of those rows
};

TEST(FillPolygonRules, Table) {
  const TPolygon star = Star5(50, 50, 40);
  const RuleCase cases[] = {
      {"pentagram even-odd", {star}, 0, false, false, {{50, 20}, {20, 42}}, {{50, 52}}},
      {"pentagram non-zero", {star}, 1, false, false, {{50, 20}, {50, 52}}, {}},
      {"pentagram even-odd general", {star}, 0, true, true, {{50, 20}}, {{50, 52}}},
      {"pentagram non-zero general", {star}, 1, true, true, {{50, 20}, {50, 52}}, {}},
      {"nested same way even-odd", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70)}, 0, false, false,
       {{20, 20}}, {{50, 50}}},
      {"nested same way non-zero", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70)}, 1, false, false,
       {{20, 20}, {50, 50}}, {}},
      {"nested opposite non-zero", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70, false)}, 1, false,
       false, {{20, 20}}, {{50, 50}}},
      {"nested opposite non-zero general", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70, false)}, 1,
       true, false, {{20, 20}}, {{50, 50}}},
      {"overlap even-odd", {Rect(10, 10, 60, 60), Rect(40, 40, 90, 90)}, 0, false, false,
       {{20, 20}, {80, 80}}, {{50, 50}}},
      {"overlap non-zero", {Rect(10, 10, 60, 60), Rect(40, 40, 90, 90)}, 1, false, false,
       {{20, 20}, {50, 50}}, {}},
      // Rows: the fast kernels sample at y, the general ones at y + 0.5 (plus the offset).
      {"square 10.5..20.5 fast", {Rect(10.5, 10.5, 20.5, 20.5)}, 0, false, false, {}, {},
       11, 20, 11, 20},
      {"square 10.5..20.5 general", {Rect(10.5, 10.5, 20.5, 20.5)}, 0, true, false, {}, {},
       10, 19, 11, 20},
      {"rect 10.0..20.0 fast", {Rect(5, 10, 30, 20)}, 0, false, false, {}, {}, 10, 19, 5, 29},
      {"rect 10.0..20.0 general", {Rect(5, 10, 30, 20)}, 0, true, false, {}, {}, 10, 19, 5, 29},
      {"rect 10.3..20.3 fast", {Rect(5, 10.3, 30, 20.3)}, 0, false, false, {}, {}, 11, 20, 5, 29},
      {"rect 10.3..20.3 general", {Rect(5, 10.3, 30, 20.3)}, 0, true, false, {}, {}, 10, 19, 5,
       29},
      {"rect 10.3..20.3 non-zero fast", {Rect(5, 10.3, 30, 20.3)}, 1, false, false, {}, {}, 11,
       20, 5, 29},
      // Whole-pixel ends: the pixels whose centre lies in (l, r], else pixel trunc(l + 0.5).
      {"span 3.6..4.4", {Rect(3.6, 2, 4.4, 3)}, 0, false, false, {}, {}, 2, 2, 4, 4},
      {"span 3.2..3.4", {Rect(3.2, 2, 3.4, 3)}, 0, false, false, {}, {}, 2, 2, 3, 3},
      {"span 3.2..3.4 general", {Rect(3.2, 2, 3.4, 3)}, 0, true, false, {}, {}, 2, 2, 3, 3},
      {"flat triangle", {{{10, 5}, {20, 5}, {30, 5}}}, 0, false, false, {}, {}, -1, -1},
      {"flat triangle general", {{{10, 5}, {20, 5}, {30, 5}}}, 1, true, true, {}, {}, -1, -1},
  };
  FillPolygonTile8 fullMask;
  fullMask.Resize(100, 100);
  fullMask.Clear();
  for (int r = 0; r < fullMask.Rows(); ++r) {
    for (int c = 0; c < fullMask.Columns(); ++c) fullMask.SetTileColor(c, r, TBpp8{255});
  }
  for (const RuleCase& t : cases) {
    SCOPED_TRACE(t.name);
    CImage8 img = Blank8(100, 100);
    CPolygonInfo info;
    info.rule = t.rule ? CPolygonInfo::RULE_NON_ZERO : CPolygonInfo::RULE_EVEN_ODD;
    info.aaX = t.aaX;
    if (t.general) info.mask = &fullMask;
    if (t.shape.size() == 1) {
      EXPECT_TRUE(FillPolygon(&info, &img, t.shape[0], TBpp8{255}, 255));
    }
    // The several-contour form gives the same pixels for one contour.
    CImage8 multi = Blank8(100, 100);
    EXPECT_TRUE(FillPolygon(&info, &multi, t.shape, TBpp8{255}, 255));
    if (t.shape.size() == 1) {
      EXPECT_EQ(Sum8(img), Sum8(multi));
    }
    for (auto [x, y] : t.set) EXPECT_EQ(multi.PixelGet(x, y).v, 255) << x << "," << y;
    for (auto [x, y] : t.clear) EXPECT_EQ(multi.PixelGet(x, y).v, 0) << x << "," << y;
    if (t.firstRow >= -1) {
      const std::vector<int> rows = FilledRows(multi);
      if (t.firstRow < 0) {
        EXPECT_TRUE(rows.empty());
        continue;
      }
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), t.firstRow);
      EXPECT_EQ(rows.back(), t.lastRow);
      EXPECT_EQ(int(rows.size()), t.lastRow - t.firstRow + 1);
      for (int y : rows) {
        EXPECT_EQ(FilledColumns(multi, y), std::make_pair(t.firstCol, t.lastCol)) << "row " << y;
      }
    }
  }
}

TEST(FillPolygonRules, DispatcherBoundsAndResults) {
  CImage8 img = Blank8(50, 100);
  CPolygonInfo info;
  // Two points: false alone, true (and nothing) as a contour of the several-contour form.
  const TPolygon two = {{1, 1}, {20, 30}};
  EXPECT_FALSE(FillPolygon(&info, &img, two, TBpp8{255}, 255));
  EXPECT_TRUE(FillPolygon(&info, &img, TPolygonList{two}, TBpp8{255}, 255));
  // Wholly above or below the image.
  EXPECT_FALSE(FillPolygon(&info, &img, Rect(5, -20, 20, -1), TBpp8{255}, 255));
  EXPECT_FALSE(FillPolygon(&info, &img, Rect(5, 100, 20, 120), TBpp8{255}, 255));
  // y between -1 and 0: the largest y truncates to 0, all edges culled, true without drawing.
  EXPECT_TRUE(FillPolygon(&info, &img, Rect(5, -0.9, 20, -0.1), TBpp8{255}, 255));
  EXPECT_EQ(Sum8(img), 0);
  // draw off: true and nothing.
  info.draw = false;
  EXPECT_TRUE(FillPolygon(&info, &img, Rect(5, 5, 20, 20), TBpp8{255}, 255));
  info.aaY = true;
  EXPECT_TRUE(FillPolygon(&info, &img, Rect(5, 5, 20, 20), TBpp8{255}, 255));
  EXPECT_EQ(Sum8(img), 0);
  // Partly outside: only the visible rows, clipped at both sides.
  info = CPolygonInfo();
  EXPECT_TRUE(FillPolygon(&info, &img, Rect(-10, -10, 60, 3), TBpp8{255}, 255));
  EXPECT_EQ(FilledRows(img), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FilledColumns(img, 1), std::make_pair(0, 49));
  // A contour wholly below the image ahead of a visible one: the visible one is drawn.
  CImage8 two2 = Blank8(50, 100);
  EXPECT_TRUE(FillPolygon(&info, &two2,
                          TPolygonList{Rect(5, 200, 20, 1e9), Rect(5, 5, 10, 10)}, TBpp8{255},
                          255));
  EXPECT_EQ(FilledRows(two2), (std::vector<int>{5, 6, 7, 8, 9}));
  // yFirst after yLast: true at once.
  CPolySides none;
  EXPECT_TRUE(FillPolygonEO(&info, &img, none, TBpp8{255}, 255, 5, 4));
}

// The row walk: a vertex exactly on the sample line makes an odd count; the fast kernels leave
// the row empty, the general ones draw its complete pair.
TEST(FillPolygonRules, OddCrossingRows) {
  // Edges kept from a table on purpose: three vertical edges at x 10, 20, 30 over rows 0..9.
  const V p[] = {{10, 0}, {10, 10}, {20, 0}, {20, 10}, {30, 0}, {30, 10}};
  CPolySides t;
  for (int i = 0; i < 6; i += 2) t.Add(&p[i], &p[i + 1]);
  CPolygonInfo info;
  CImage8 fast = Blank8(40, 12), general = Blank8(40, 12);
  EXPECT_TRUE(FillPolygonEO_Fast(&info, &fast, t, TBpp8{255}, 255, -1, 11));
  EXPECT_TRUE(FillPolygonNZ_Fast(&info, &fast, t, TBpp8{255}, 255, -1, 11));
  EXPECT_EQ(Sum8(fast), 0);
  EXPECT_TRUE(FillPolygonEO(&info, &general, t, TBpp8{255}, 255, -1, 11));
  EXPECT_EQ(FilledRows(general).size(), 10u);
  EXPECT_EQ(FilledColumns(general, 4), std::make_pair(10, 19));
  // Non-zero general uses every interval: (10, 20) winding -1... all three edges run downward,
  // so (10, 20) has winding 1 and (20, 30) winding 2.
  CImage8 nz = Blank8(40, 12);
  EXPECT_TRUE(FillPolygonNZ(&info, &nz, t, TBpp8{255}, 255, -1, 11));
  EXPECT_EQ(FilledColumns(nz, 4), std::make_pair(10, 29));
}

// Non-zero: a span that starts where the last drawn one ended takes that whole pixel.
TEST(FillPolygonRules, NonZeroLastRightEnd) {
  const TPolygonList shape = {Rect(2.3, 0, 12, 4), Rect(7.5, 0, 12, 4)};
  struct {
    int rule;
    bool general;
    int pixel7;
  } cases[] = {
      {1, false, 255},  // (2.3, 7.5) paints 127 at 7, then (7, 12) paints it fully
      {1, true, 255},
      {0, false, 127},  // even-odd: only (2.3, 7.5)
      {0, true, 127},
  };
  FillPolygonTile8 mask;
  mask.Resize(20, 8);
  for (int c = 0; c < mask.Columns(); ++c) mask.SetTileColor(c, 0, TBpp8{255});
  for (auto t : cases) {
    CImage8 img = Blank8(20, 8);
    CPolygonInfo info;
    info.aaX = true;
    info.rule = CPolygonInfo::TRule(t.rule);
    if (t.general) info.mask = &mask;
    EXPECT_TRUE(FillPolygon(&info, &img, shape, TBpp8{255}, 255));
    EXPECT_EQ(img.PixelGet(7, 1).v, t.pixel7) << t.rule << t.general;
    EXPECT_EQ(img.PixelGet(2, 1).v, 255 - 76);  // 255 - floor(0.3 * 255)
  }
}

// A rounded span whose lone pixel lies past the row's extent must not add to a later row.
TEST(FillPolygonRules, GeneralBufferDoesNotLeakIntoLaterRows) {
  // Row 1: a sliver 5.6..5.7 draws pixel 6 (trunc(5.6 + 0.5)) while the extent ends at 5.
  const TPolygonList shape = {Rect(5.6, 1, 5.7, 2), Rect(0, 3, 10, 4)};
  FillPolygonTile8 mask;
  mask.Resize(12, 6);
  mask.SetTileColor(0, 0, TBpp8{255});
  CPolygonInfo info;
  info.mask = &mask;
  CImage8 img = Blank8(12, 6);
  EXPECT_TRUE(FillPolygon(&info, &img, shape, TBpp8{255}, 255));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(img.PixelGet(x, 3).v, 255) << x;
  EXPECT_EQ(img.PixelGet(6, 1).v, 0);
}

// Many crossings arriving in any order: 120 disjoint boxes listed shuffled give 240 crossings per
// line in no order; every box must come out exactly as drawn alone.
TEST(FillPolygonRules, ManyCrossingsInAnyOrder) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> frac(0.05, 0.95);
  TPolygonList boxes;
  for (int i = 0; i < 120; ++i) {
    const double l = 4 * i + frac(rng), r = 4 * i + 2 + frac(rng);
    boxes.push_back(Rect(l, 2, r, 8, (i & 1) != 0));
  }
  std::shuffle(boxes.begin(), boxes.end(), rng);
  for (int rule = 0; rule < 2; ++rule) {
    for (bool aa : {false, true}) {
      CPolygonInfo info;
      info.aaX = aa;
      info.rule = CPolygonInfo::TRule(rule);
      CImage8 all = Blank8(490, 10), each = Blank8(490, 10);
      ASSERT_TRUE(FillPolygon(&info, &all, boxes, TBpp8{255}, 255));
      for (const TPolygon& b : boxes) ASSERT_TRUE(FillPolygon(&info, &each, b, TBpp8{255}, 255));
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 490; ++x) {
          ASSERT_EQ(all.PixelGet(x, y).v, each.PixelGet(x, y).v) << x << "," << y;
        }
      }
    }
  }
}

// The general path draws its spans into the coverage buffer with its own span writer; with
// vertical edges only, both paths see the same spans on every row, so the general path must give
// what the image's own anti-aliased span drawing gives on the fast path.
TEST(FillPolygonRules, CoverageSpansMatchTheImageSpanDrawing) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> x(-30, 130);
  FillPolygonTile8 mask;
  mask.Resize(100, 40);
  for (int c = 0; c < mask.Columns(); ++c) mask.SetTileColor(c, 0, TBpp8{255});
  for (int n = 0; n < 200; ++n) {
    TPolygonList shape;
    for (int k = 0; k < 1 + n % 5; ++k) {
      double l = x(rng), r = x(rng);
      if (n % 3 == 0) r = l + 0.3 * (r - l) / 160;  // spans inside one pixel
      shape.push_back(Rect(std::min(l, r), 0, std::max(l, r), 40, (k & 1) != 0));
    }
    for (int rule = 0; rule < 2; ++rule) {
      CPolygonInfo fast;
      fast.aaX = true;
      fast.rule = CPolygonInfo::TRule(rule);
      CPolygonInfo general = fast;
      general.mask = &mask;
      CImage8 a = Blank8(100, 40), b = Blank8(100, 40);
      ASSERT_TRUE(FillPolygon(&fast, &a, shape, TBpp8{255}, 255));
      ASSERT_TRUE(FillPolygon(&general, &b, shape, TBpp8{255}, 255));
      for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.PixelGet(i, 20).v, b.PixelGet(i, 20).v) << "case " << n << " x " << i;
      }
    }
  }
}

// Fast path, opaque colour at full opacity: long anti-aliased spans are drawn in pieces (end
// pieces anti-aliased, the middle whole). Over random existing pixels (alpha 0, 255 and between)
// the result must be what one DrawXLineAA of the whole span gives.
template <class I, class P>
void SolidSpansLikeOneSpan(P color, P (*random)(std::mt19937&)) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> x(-6, 70);
  for (int n = 0; n < 300; ++n) {
    double l = x(rng), r = x(rng);
    if (l > r) std::swap(l, r);
    if (n % 4 == 0) l = std::floor(l);  // whole-pixel ends
    if (n % 5 == 0) r = std::floor(r);
    I got, want;
    Prepare(got, 64, 4);
    Prepare(want, 64, 4);
    for (int y = 0; y < 4; ++y) {
      for (int i = 0; i < 64; ++i) {
        const P v = random(rng);
        got.PixelSet(i, y, v);
        want.PixelSet(i, y, v);
      }
    }
    CPolygonInfo info;
    info.aaX = true;
    ASSERT_TRUE(FillPolygon(&info, &got, TPolygonList{Rect(l, 0, r, 4)}, color, 255));
    if (r > 0 && l < 64 && l != r) {
      for (int y = 0; y < 4; ++y) want.DrawXLineAA(std::max(0.0, l), std::min(64.0, r), y, color, 255);
    }
    for (int y = 0; y < 4; ++y) {
      for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(got.PixelGet(i, y) == want.PixelGet(i, y)) << l << ".." << r << " at " << i;
      }
    }
  }
}

TBpp32 Random32(std::mt19937& rng) {
  const uint32_t v = rng();
  const uint8_t alphas[] = {0, 255, uint8_t(v >> 24)};
  return TBpp32{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), alphas[(v >> 3) % 3]};
}
TBpp8 Random8(std::mt19937& rng) { return TBpp8{uint8_t(rng())}; }

TEST(FillPolygonRules, SolidSpansLikeOneSpan) {
  const TBpp32 c{10, 200, 90, 255};
  SolidSpansLikeOneSpan<CImage32>(c, &Random32);
  SolidSpansLikeOneSpan<CImageViewWin32>(c, &Random32);
  SolidSpansLikeOneSpan<FillPolygonTile32>(c, &Random32);
  SolidSpansLikeOneSpan<CImage8>(TBpp8{77}, &Random8);
  SolidSpansLikeOneSpan<FillPolygonTile8>(TBpp8{77}, &Random8);
}

// ---- The general kernels beside their written-out form ----

// The general kernel as described, on an 8-bit destination: the band table through AddInside,
// CalcSideInfo and FindIntersection, the exchange sort, one byte row per sub-line drawn by the
// 8-bit image's own span drawing, column sums divided by n, then opacity, falloff, texture,
// binarisation and mask, and one setter call per pixel. The byte rows are cleared after each row
// (the fill drops what spans drew outside the row's extent).
bool ReferenceGeneral(const CPolygonInfo& info, CImage8* img, const CPolySides& sides, int opacity,
                      int y0, int y1, bool nz) {
  const int W = img->Width();
  const int n = info.aaY ? 4 * info.osaaMag : 1;
  CImage8 buf(W, n);
  buf.Fill(TBpp8{0});
  auto d255 = [](uint64_t v) { return ((v + 1) + ((v + 1) >> 8)) >> 8; };
  CPolySides band;
  for (int y = y0; y <= y1; ++y) {
    if (y == y0 || (y & 15) == 0) {
      band.Clear();
      sides.AddInside(&band, y, 16);
      band.CalcSideInfo();
    }
    bool any = false;
    double L = 0, R = 0;
    for (int k = 0; k < n; ++k) {
      std::vector<double> xs;
      std::vector<int> ds;
      for (int e = 0; e < band.Num(); ++e) {
        double x;
        bool flag = false;
        if (band.FindIntersection(e, y + (k + 0.5) / n, &x, &flag)) {
          if (xs.size() == 255) return false;
          xs.push_back(x);
          ds.push_back(band.Upper(e) ? 1 : -1);
        }
      }
      const size_t m = xs.size();
      for (size_t pass = 0; pass + 1 < m; ++pass) {
        for (size_t i = 0; i + 1 < m; ++i) {
          if (xs[i] > xs[i + 1]) {
            std::swap(xs[i], xs[i + 1]);
            std::swap(ds[i], ds[i + 1]);
          }
        }
      }
      if (m < 2) continue;
      auto span = [&](double l, double r) {
        if (!any) {
          L = l, R = r, any = true;
        } else {
          L = std::min(L, l), R = std::max(R, r);
        }
        if (!info.draw) return;
        if (info.aaX) {
          buf.DrawXLineAA(l, r, k, TBpp8{255}, 255);
        } else {
          const int a = int(std::trunc(l + 0.5));
          int b = int(std::trunc(r + 0.5));
          if (b > a) --b;
          buf.DrawXLine(a, b, k, TBpp8{255}, 255);
        }
      };
      if (!nz) {
        for (size_t i = 0; i + 1 < m; i += 2) {
          if (xs[i + 1] < 0 || xs[i] >= W || xs[i] == xs[i + 1]) continue;
          span(xs[i], xs[i + 1]);
        }
      } else {
        double prev = -999.9;
        int wind = 0;
        for (size_t j = 1; j < m; ++j) {
          wind += ds[j - 1];
          double l = xs[j - 1];
          const double r = xs[j];
          if (r < 0 || l >= W || l == r || wind == 0) continue;
          if (l == prev) l = std::trunc(l);
          span(l, r);
          prev = r;
        }
      }
    }
    if (info.draw && any) {
      const int xs = std::min(W - 1, int(std::trunc(std::max(0.0, L))));
      const int xe = std::min(W - 1, int(std::trunc(std::max(0.0, R))));
      for (int x = xs; x <= xe; ++x) {
        uint64_t c = 0;
        for (int k = 0; k < n; ++k) c += buf.PixelGet(x, k).v;
        c /= n;
        if (opacity != 255) c = d255(c * uint64_t(opacity));
        if (const CAirBrushTable* a = info.airBrush) {
          const int d2 = (x - a->centerIX) * (x - a->centerIX) + (y - a->centerIY) * (y - a->centerIY);
          c = d2 < a->radiusSq ? d255(c * a->table[4 * d2 / a->radiusInt]) : 0;
        }
        if (info.texture != nullptr) {
          const uint64_t t = info.texture->PixelGetLoop(x + info.textureOfsX, y + info.textureOfsY).v;
          const uint64_t e = uint64_t(info.textureEffect);
          if (info.textureOp == 0) {
            c = d255(d255(c * t) * e + c * (255 - e));
          } else if (info.textureOp == 1) {
            uint64_t sub = 255 - t;
            if (e != 255) sub = d255(sub * e);
            c = c > sub ? c - sub : 0;
          } else if (info.textureOp == 2) {
            c = d255(c * t);
            if (e != 255) c = d255(c * e);
          }
        }
        if (info.binarize) c = c < 128 ? 0 : 255;
        if (info.mask != nullptr) {
          const int mx = x + info.maskOfsX, my = y + info.maskOfsY;
          uint64_t mv = 0;
          if (mx >= 0 && my >= 0 && mx < info.mask->Width() && my < info.mask->Height()) {
            mv = info.mask->PixelGet(mx, my).v;
          }
          if (mv != 255) c = d255(c * mv);
        }
        if (info.mix) {
          img->PixelSetMix(x, y, TBpp8{200}, uint8_t(c));
        } else if (info.above) {
          img->PixelSetAbove(x, y, TBpp8{200}, uint8_t(c));
        } else {
          img->PixelSetDA(x, y, TBpp8{200}, uint8_t(c));
        }
      }
    }
    buf.Fill(TBpp8{0});
  }
  return true;
}

TEST(FillPolygonGeneral, MatchesTheWrittenOutKernel) {
  std::mt19937 rng(2024);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  CImage8 tex(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) tex.PixelSet(x, y, TBpp8{uint8_t(rng())});
  }
  FillPolygonTile8 mask;
  mask.Resize(150, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 150; ++x) {
      if (x < 128) mask.PixelSet(x, y, TBpp8{uint8_t(x * 2 + y)});
    }
  }
  mask.SetTileColor(1, 0, TBpp8{255});
  CAirBrushTable air;
  air.Create(40, 255, 0, 1.5);
  air.SetCenter(60, 40);
  for (int iter = 0; iter < 400; ++iter) {
    const bool grid = iter % 2 == 0;  // coordinates on a quarter-pixel grid: many ties
    TPolygonList shape(1 + pick(3));
    for (TPolygon& p : shape) {
      const int m = 3 + pick(9);
      for (int i = 0; i < m; ++i) {
        double x = uni(-20, 140), y = uni(-10, 100);
        if (grid) x = std::round(x * 4) / 4, y = std::round(y * 4) / 4;
        p.push_back({x, y});
      }
    }
    CPolygonInfo info;
    info.aaX = pick(2);
    info.aaY = pick(2);
    info.SetOSAA_Mag(1 + pick(4));
    info.binarize = pick(4) == 0;
    info.draw = pick(10) != 0;
    const int setter = pick(3);
    info.mix = setter == 1;
    info.above = setter == 2;
    if (pick(2)) info.texture = &tex, info.textureOp = pick(4), info.textureEffect = pick(2) ? 255 : pick(256);
    info.textureOfsX = pick(20) - 10;
    info.textureOfsY = pick(20) - 10;
    if (pick(2)) info.mask = &mask, info.maskOfsX = pick(40) - 20, info.maskOfsY = pick(20) - 10;
    if (pick(3) == 0) info.airBrush = &air;
    const int opacity = pick(2) ? 255 : pick(256);
    const bool nz = pick(2);
    CPolySides sides;
    for (const TPolygon& p : shape) {
      for (size_t i = 0; i < p.size(); ++i) sides.Add(&p[i], &p[(i + 1) % p.size()]);
    }
    CImage8 want(120, 90), got(120, 90);
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 120; ++x) {
        const TBpp8 v{uint8_t(rng())};
        want.PixelSet(x, y, v);
        got.PixelSet(x, y, v);
      }
    }
    const bool okWant = ReferenceGeneral(info, &want, sides, opacity, -1, 90, nz);
    const bool okGot = nz ? FillPolygonNZ(&info, &got, sides, TBpp8{200}, opacity, -1, 90)
                          : FillPolygonEO(&info, &got, sides, TBpp8{200}, opacity, -1, 90);
    ASSERT_EQ(okGot, okWant) << iter;
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 120; ++x) {
        ASSERT_EQ(got.PixelGet(x, y).v, want.PixelGet(x, y).v)
            << "case " << iter << " at " << x << "," << y << " aaX " << info.aaX << " aaY "
            << info.aaY << " nz " << nz;
      }
    }
  }
}

// ---- Coverage ----

TEST(FillPolygonCoverage, RandomConvexPolygonsMatchShoelaceArea) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> centre(60, 140), radius(8, 50), angle(0, 1);
  double worst = 0;
  for (int n = 0; n < 60; ++n) {
    // Sorted random angles on an ellipse give a convex polygon.
    std::vector<double> a(3 + n % 12);
    for (double& v : a) v = angle(rng) * 2 * std::numbers::pi;
    std::sort(a.begin(), a.end());
    const double cx = centre(rng), cy = centre(rng), rx = radius(rng), ry = radius(rng);
    TPolygon p;
    for (double v : a) p.push_back({cx + rx * std::cos(v), cy + ry * std::sin(v)});
    const double area = Shoelace(p);
    if (area < 50) continue;
    CImage8 img = Blank8(200, 200);
    CPolygonInfo info(true);
    info.SetOSAA_Mag(4);
    info.rule = CPolygonInfo::TRule(n & 1);
    ASSERT_TRUE(FillPolygon(&info, &img, p, TBpp8{255}, 255));
    const double got = Sum8(img) / 255;
    // Truncations (coverage sum / 16, 255 levels, the span ends) lose a fraction of a level per
    // edge pixel, so the error grows with the perimeter: measured at most 0.0022 pixels of area
    // per pixel of perimeter here.
    const double perimeter = 2 * std::numbers::pi * std::max(rx, ry);
    const double err = std::fabs(got - area);
    worst = std::max(worst, err / perimeter);
    EXPECT_LT(err, 0.006 * perimeter + 0.25) << "polygon " << n << " area " << area << " got " << got;
  }
  RecordProperty("worst_error_per_perimeter", std::to_string(worst));
}

TEST(FillPolygonCoverage, LargeCircleMatchesPiRSquared) {
  const double r = 700;
  const TPolygon p = Circle(760, 760, r, 4000);
  struct {
    bool aaX, aaY;
    int mag;
  } modes[] = {{false, false, 1}, {true, false, 1}, {true, true, 1}, {true, true, 4}};
  for (auto m : modes) {
    CImage8 img = Blank8(1520, 1520);
    CPolygonInfo info;
    info.aaX = m.aaX;
    info.aaY = m.aaY;
    info.SetOSAA_Mag(m.mag);
    ASSERT_TRUE(FillPolygon(&info, &img, p, TBpp8{255}, 255));
    const double got = Sum8(img) / 255;
    EXPECT_NEAR(got / (std::numbers::pi * r * r), 1.0, 0.01) << m.aaX << m.aaY << m.mag;
  }
}

// ---- Beside Qt's anti-aliased rasteriser ----

QImage QtCoverage(const TPolygon& p, int w, int h, Qt::FillRule rule) {
  QImage q(w, h, QImage::Format_ARGB32_Premultiplied);
  q.fill(Qt::transparent);
  QPainter painter(&q);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 255));
  QPolygonF poly;
  for (const V& v : p) poly << QPointF(v.x, v.y);
  painter.drawPolygon(poly, rule);
  painter.end();
  return q;
}

TEST(FillPolygonQt, AntiAliasedCoverageWithinTolerance) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> u(10, 190), ang(0, 2 * std::numbers::pi);
  // Measured against Qt 6.4 (antialiased drawPolygon on ARGB32_Premultiplied, alpha compared):
  // - shapes without crossing edges: at most 4 levels in any pixel;
  // - a thin near-horizontal wedge: at most 13, since 16 sub-lines quantise the vertical
  //   coverage in steps of 255 / 16;
  // - shapes whose edges cross: up to 28 pixels differ by more than 16 levels (one by 229), all
  //   next to a crossing. Point sampling at 64 x 64 per pixel sides with this fill there (e.g.
  //   ours 15, exact 15.3, Qt 244): Qt's cell accumulation misjudges pixels that two edges cross.
  //   Where two edges cross the spans' anti-aliased ends are composited rather than added, which
  //   costs up to about 80 levels in such a pixel.
  // Mean difference at most 0.085 per pixel in every case.
  struct Shape {
    TPolygon p;
    int tolerance;  // largest difference allowed in a pixel...
    int outliers;   // ...except in this many pixels
  };
  constexpr int kCrossingOutliers = 40;
  constexpr double kMeanDiff = 0.1;
  std::vector<Shape> shapes = {{Circle(100, 100, 80.3, 90), 6, 0},
                               {Rect(10.25, 20.75, 150.5, 170.125), 6, 0},
                               {{{5.5, 100.2}, {195, 97.7}, {194, 99.1}}, 16, 0},
                               {Star5(100, 100, 85), 16, kCrossingOutliers}};
  for (int n = 0; n < 3; ++n) {
    std::vector<double> a(5 + 3 * n);
    for (double& v : a) v = ang(rng);
    std::sort(a.begin(), a.end());
    TPolygon convex;
    for (double v : a) convex.push_back({100 + 70 * std::cos(v), 100 + 55 * std::sin(v)});
    shapes.push_back({convex, 6, 0});
    TPolygon rnd;
    for (int i = 0; i < 12; ++i) rnd.push_back({u(rng), u(rng)});
    shapes.push_back({rnd, 16, kCrossingOutliers});
  }
  for (size_t s = 0; s < shapes.size(); ++s) {
    for (int rule = 0; rule < 2; ++rule) {
      SCOPED_TRACE("shape " + std::to_string(s) + " rule " + std::to_string(rule));
      CImage8 img = Blank8(200, 200);
      CPolygonInfo info(true);
      info.SetOSAA_Mag(4);
      info.rule = CPolygonInfo::TRule(rule);
      ASSERT_TRUE(FillPolygon(&info, &img, shapes[s].p, TBpp8{255}, 255));
      const QImage q =
          QtCoverage(shapes[s].p, 200, 200, rule ? Qt::WindingFill : Qt::OddEvenFill);
      int maxDiff = 0, beyond = 0;
      double total = 0;
      for (int y = 0; y < 200; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < 200; ++x) {
          const int d = std::abs(int(img.PixelGet(x, y).v) - qAlpha(line[x]));
          beyond += d > shapes[s].tolerance;
          maxDiff = std::max(maxDiff, d);
          total += d;
        }
      }
      EXPECT_LE(beyond, shapes[s].outliers) << "largest " << maxDiff;
      EXPECT_LE(total / (200 * 200), kMeanDiff);

    }
  }
}

// ---- Crossing limit ----

// A comb of vertical teeth: a line through the teeth crosses 2 x teeth edges.
TPolygon Comb(int teeth) {
  TPolygon p = {{0, 12}};
  for (int i = 0; i < teeth; ++i) {
    p.push_back({2.0 * i, 0});
    p.push_back({2.0 * i + 1, 0});
    p.push_back({2.0 * i + 1, 10});
    if (i + 1 < teeth) p.push_back({2.0 * i + 2, 10});
  }
  p.push_back({2.0 * teeth - 1, 12});
  return p;
}

TEST(FillPolygonLimits, TheTwoHundredFiftySixthCrossingFails) {
  CPolygonInfo fast, general(true);
  for (const CPolygonInfo* info : {&fast, &general}) {
    CImage8 img = Blank8(300, 20);
    EXPECT_TRUE(FillPolygon(info, &img, Comb(127), TBpp8{255}, 255));  // 254 crossings
    EXPECT_FALSE(FillPolygon(info, &img, Comb(128), TBpp8{255}, 255));  // 256
    // draw off still counts.
    CPolygonInfo off = *info;
    off.draw = false;
    EXPECT_FALSE(FillPolygon(&off, &img, Comb(128), TBpp8{255}, 255));
  }
  // From a table: two long edges over rows 0..20 and k short ones from row 10 on. Row 10 has
  // k + 2 crossings; rows 0..9 are drawn before the failure and stay.
  std::vector<V> pts = {{0, 0}, {0, 20}, {290, 0}, {290, 20}};
  for (int i = 0; i < 254; ++i) {
    pts.push_back({5.0 + i, 10});
    pts.push_back({5.0 + i, 20});
  }
  auto table = [&](int shortEdges) {
    CPolySides t;
    for (int i = 0; i < 2 + shortEdges; ++i) t.Add(&pts[2 * i], &pts[2 * i + 1]);
    return t;
  };
  using Kernel = bool (*)(const CPolygonInfo*, CImage8*, const CPolySides&, TBpp8, int, int, int);
  const Kernel kernels[] = {&FillPolygonEO_Fast<CImage8>, &FillPolygonNZ_Fast<CImage8>,
                            &FillPolygonEO<CImage8>, &FillPolygonNZ<CImage8>};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    CImage8 img = Blank8(300, 22);
    EXPECT_FALSE(kernels[k](&fast, &img, table(254), TBpp8{255}, 255, -1, 21));
    EXPECT_EQ(FilledRows(img), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // 255 crossings fill normally: the fast kernels skip the odd rows, the general ones draw
    // their pairs.
    CImage8 odd = Blank8(300, 22);
    EXPECT_TRUE(kernels[k](&fast, &odd, table(253), TBpp8{255}, 255, -1, 21));
    EXPECT_EQ(FilledRows(odd).size(), k < 2 ? 10u : 20u);
  }
}

// ---- Per-pixel pipeline order: opacity, falloff, texture, binarisation, mask ----

TEST(FillPolygonPipeline, StepsApplyInOrder) {
  struct Case {
    const char* name;
    int opacity, texOp, effect, tex, mask;
    bool binarize;
    int want;
  };
  const Case cases[] = {
      {"plain", 255, 9, 255, 0, 255, false, 255},
      {"opacity", 128, 9, 255, 0, 255, false, 128},
      // opacity then texture: 128 - 55 = 73 (the other order would give 100)
      {"opacity before texture", 128, 1, 255, 200, 255, false, 73},
      {"sub white keeps", 255, 1, 255, 255, 255, false, 255},
      {"sub black clears", 255, 1, 255, 0, 255, false, 0},
      {"sub at strength 128", 255, 1, 128, 100, 255, false, 178},
      {"mul at strength 128", 255, 0, 128, 100, 255, false, 177},
      {"mul2 at strength 128", 255, 2, 128, 100, 255, false, 50},
      {"mul2 full strength", 255, 2, 255, 100, 255, false, 100},
      // texture then binarisation: 100 -> 0 (binarising first would give 100)
      {"texture before binarize", 255, 1, 255, 100, 255, true, 0},
      // binarisation then mask: 200 -> 255 -> 128 (masking first would give 0)
      {"binarize before mask", 255, 1, 255, 200, 128, true, 128},
      {"binarize 127 and 128", 255, 2, 255, 127, 255, true, 0},
      {"binarize 128", 255, 2, 255, 128, 255, true, 255},
      {"mask zero", 255, 9, 255, 0, 0, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    CImage8 tex(4, 1);
    tex.Fill(TBpp8{uint8_t(t.tex)});
    FillPolygonTile8 mask;
    mask.Resize(3, 1);  // narrower than the image: pixel 3 lies outside
    mask.SetTileColor(0, 0, TBpp8{uint8_t(t.mask)});
    CPolygonInfo info;
    info.texture = &tex;
    info.textureOp = t.texOp;
    info.textureEffect = t.effect;
    info.binarize = t.binarize;
    info.mask = &mask;
    CImage8 img = Blank8(4, 1);
    ASSERT_TRUE(FillPolygon(&info, &img, Rect(0, 0, 4, 1), TBpp8{255}, t.opacity));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.PixelGet(x, 0).v, t.want) << x;
    EXPECT_EQ(img.PixelGet(3, 0).v, 0);  // outside the mask
  }
}

TEST(FillPolygonPipeline, OffsetsFalloffAndWideInstances) {
  // Texture and mask offsets shift the lookups; the texture wraps, the mask clips to 0.
  CImage8 tex(2, 1);
  tex.PixelSet(0, 0, TBpp8{255});
  tex.PixelSet(1, 0, TBpp8{0});
  FillPolygonTile8 mask;
  mask.Resize(200, 3);
  for (int x = 0; x < 200; ++x) mask.PixelSet(x, 1, TBpp8{uint8_t(x)});
  CPolygonInfo info;
  info.texture = &tex;
  info.textureOp = 2;
  info.textureOfsX = 1;
  info.mask = &mask;
  info.maskOfsX = 130;  // reads the second mask tile
  info.maskOfsY = 1;
  CImage8 img = Blank8(6, 1);
  ASSERT_TRUE(FillPolygon(&info, &img, Rect(0, 0, 6, 1), TBpp8{255}, 255));
  for (int x = 0; x < 6; ++x) {
    const int t = (x + 1) % 2 == 0 ? 255 : 0;
    EXPECT_EQ(img.PixelGet(x, 0).v, t == 0 ? 0 : 130 + x) << x;
  }

  // Falloff: c = div255(c x table[4 d^2 / R]) inside the radius, 0 outside.
  CAirBrushTable air;
  air.Create(6, 255, 0, 1.0);
  air.SetCenter(8, 8);
  ASSERT_NE(air.table, nullptr);
  CPolygonInfo fi;
  fi.aaY = true;
  fi.SetOSAA_Mag(1);
  fi.airBrush = &air;
  CImage8 dab = Blank8(17, 17);
  ASSERT_TRUE(FillPolygon(&fi, &dab, Rect(0, 0, 17, 17), TBpp8{255}, 255));
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 17; ++x) {
      const int d2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
      const uint64_t v = d2 < 36 ? air.table[4 * d2 / 6] : 0;
      const int want = int(((255 * v + 1) + ((255 * v + 1) >> 8)) >> 8);
      ASSERT_EQ(dab.PixelGet(x, y).v, want) << x << "," << y;
    }
  }

  // 16-bit: the opacity step widens the coverage, texture subtraction scales by 257, and a
  // binarised pixel is written with alpha 255.
  CImage8 grey(1, 1);
  grey.Fill(TBpp8{200});
  FillPolygonTile16 wide;
  wide.Resize(3, 1);
  CPolygonInfo w16;
  w16.texture = &grey;
  ASSERT_TRUE(FillPolygon(&w16, &wide, TPolygonList{Rect(0, 0, 3, 1)}, TBpp16{65535}, 65535));
  // Full coverage widens to exactly 65535, less 55 x 257.
  FillPolygonTile16 ref;
  ref.Resize(1, 1);
  ref.PixelSetDA(0, 0, TBpp16{65535}, uint16_t(65535 - 55 * 257));
  EXPECT_EQ(wide.PixelGet(1, 0).v, ref.PixelGet(0, 0).v);
  w16.binarize = true;
  FillPolygonTile16 bin;
  bin.Resize(3, 1);
  ASSERT_TRUE(FillPolygon(&w16, &bin, TPolygonList{Rect(0, 0, 3, 1)}, TBpp16{65535}, 65535));
  FillPolygonTile16 ref255;
  ref255.Resize(1, 1);
  ref255.PixelSetDA(0, 0, TBpp16{65535}, 255);
  EXPECT_EQ(bin.PixelGet(1, 0).v, ref255.PixelGet(0, 0).v);
  EXPECT_LE(bin.PixelGet(1, 0).v, 255);
}

// ---- Every image type gives the coverage of the 8-bit reference ----

template <class I, class P>
void CompareWithReference(const char* name, P color, int opacity, bool exact, bool bits) {
  SCOPED_TRACE(name);
  const TPolygonList shapes[] = {{Star5(150, 140, 130)},
                                 {Circle(140, 135, 120.5, 64), Rect(100, 100, 180, 170, false)}};
  struct Mode {
    bool aaX, aaY;
    int mag, rule;
  } modes[] = {{false, false, 1, 0}, {false, false, 1, 1}, {true, false, 1, 1},
               {true, true, 4, 0},   {true, true, 2, 1},   {false, true, 1, 0}};
  for (const TPolygonList& shape : shapes) {
    for (const Mode& m : modes) {
      CPolygonInfo info;
      info.aaX = m.aaX;
      info.aaY = m.aaY;
      info.SetOSAA_Mag(m.mag);
      info.rule = CPolygonInfo::TRule(m.rule);
      if (bits && m.aaX) continue;  // 1-bit spans round their ends their own way
      CImage8 ref = Blank8(300, 280);
      ASSERT_TRUE(FillPolygon(&info, &ref, shape, TBpp8{255}, 255));
      I img;
      Prepare(img, 300, 280);
      ASSERT_TRUE(FillPolygon(&info, &img, shape, color, opacity));
      for (int y = 0; y < 280; ++y) {
        for (int x = 0; x < 300; ++x) {
          const int want = ref.PixelGet(x, y).v;
          const int got = Level(img, x, y);
          if (bits) {
            ASSERT_EQ(got, want >= 128 ? 255 : 0) << x << "," << y;
          } else if (!exact) {
            // 16-bit: c x 65535 / 255 is c x 257 exactly, but the wide span kernel rounds its
            // ends at 16 bits.
            ASSERT_NEAR(got, want, 1) << x << "," << y;
          } else {
            ASSERT_EQ(got, want) << x << "," << y << " mode " << m.aaX << m.aaY << m.mag;
          }
        }
      }
    }
  }
}

TEST(FillPolygonInstances, EveryImageTypeMatchesThe8BitReference) {
  const TBpp32 white{255, 255, 255, 255};
  CompareWithReference<CImage32>("CImage32", white, 255, true, false);
  CompareWithReference<CImageViewWin32>("CImageViewWin32", white, 255, true, false);
  CompareWithReference<FillPolygonTile8>("tiled 8", TBpp8{255}, 255, true, false);
  CompareWithReference<FillPolygonTile32>("tiled 32", white, 255, true, false);
  CompareWithReference<FillPolygonTile16>("tiled 16", TBpp16{65535}, 65535, false, false);
  CompareWithReference<FillPolygonTile64>("tiled 64", TBpp64{65535, 65535, 65535, 65535}, 65535,
                                          false, false);
  CompareWithReference<FillPolygonTile1>("tiled 1", TBpp1{1}, 255, true, true);
}

}  // namespace
}  // namespace kelm
