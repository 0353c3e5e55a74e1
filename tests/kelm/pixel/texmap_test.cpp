#include "kelm/pixel/texmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/texmap_kernel.h"

namespace kelm {
namespace {

// ---- Corner and edge lists ----------------------------------------------------------------------

TEST(TexmapLists, AddRefusesAFifth) {
  CTexmapVertex v;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(v.Add(i, i, i, i));
  EXPECT_FALSE(v.Add(9, 9, 9, 9));
  EXPECT_EQ(v.Num(), 4);
  EXPECT_EQ(v.Vertex(3)->x, 3);
  EXPECT_EQ(v.Vertex(4), nullptr);
  CTexmapSide s;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.Add(v.Vertex(i), v.Vertex((i + 1) % 4)));
  EXPECT_FALSE(s.Add(v.Vertex(0), v.Vertex(2)));
  EXPECT_EQ(s.Num(), 4);
  const TTexmapVertex *a = nullptr, *b = nullptr;
  s.Get(&a, &b, 3);
  EXPECT_EQ(a, v.Vertex(3));
  EXPECT_EQ(b, v.Vertex(0));
  v.Clear();
  EXPECT_EQ(v.Num(), 0);
}

TEST(TexmapLists, FlipsAndMove) {
  // A 10 x 6 source drawn as a rectangle at (100, 200).
  CTexmapVertex v;
  v.Add(100, 200, 0, 0);
  v.Add(110, 200, 10, 0);
  v.Add(110, 206, 10, 6);
  v.Add(100, 206, 0, 6);
  const CTexmapVertex original = v;
  v.FlipX();
  EXPECT_EQ(v.Vertex(0)->u, 10);
  EXPECT_EQ(v.Vertex(0)->v, 0);
  EXPECT_EQ(v.Vertex(0)->x, 100);  // destinations stay
  EXPECT_EQ(v.Vertex(3)->u, 10);
  EXPECT_EQ(v.Vertex(3)->v, 6);
  v.FlipX();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.Vertex(i)->u, original.Vertex(i)->u);
    EXPECT_EQ(v.Vertex(i)->v, original.Vertex(i)->v);
  }
  v.FlipY();
  EXPECT_EQ(v.Vertex(0)->v, 6);
  EXPECT_EQ(v.Vertex(1)->u, 10);
  EXPECT_EQ(v.Vertex(1)->v, 6);

  CTexmapVertex m;
  m.Add(3, 4, 7, 8);
  m.MulAddDest(2, 1, -1);
  double x = 0, y = 0;
  m.GetDest(&x, &y, 0);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 6);
  TTexmapVertex t;
  m.Get(&t, 0);
  EXPECT_EQ(t.u, 7);
  EXPECT_EQ(t.v, 8);
}

TEST(TexmapLists, IntersectionIsHalfOpen) {
  CTexmapVertex v;
  v.Add(0, 0, 1, 2);
  v.Add(0, 10, 3, 4);
  v.Add(10, 10, 100, 50);
  v.Add(0, 0, 0, 0);
  CTexmapSide s;
  s.Add(v.Vertex(0), v.Vertex(1));  // vertical
  s.Add(v.Vertex(1), v.Vertex(2));  // horizontal
  s.Add(v.Vertex(3), v.Vertex(2));  // diagonal
  s.Add(v.Vertex(2), v.Vertex(3));  // the same, ends swapped
  double x = -1, u = -1, w = -1;
  EXPECT_TRUE(s.Intersection(0, 0, &x, &u, &w));
  EXPECT_EQ(u, 1);
  EXPECT_EQ(w, 2);
  EXPECT_TRUE(s.Intersection(0, 9.999, &x, &u, &w));
  EXPECT_FALSE(s.Intersection(0, 10, &x, &u, &w));
  EXPECT_FALSE(s.Intersection(0, -0.001, &x, &u, &w));
  for (double y : {-1.0, 0.0, 5.0, 10.0}) EXPECT_FALSE(s.Intersection(1, y, &x, &u, &w));
  for (int e : {2, 3}) {
    EXPECT_TRUE(s.Intersection(e, 5, &x, &u, &w));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(u, 50);
    EXPECT_EQ(w, 25);
  }
  EXPECT_FALSE(s.Intersection(4, 5, &x, &u, &w));
  EXPECT_FALSE(s.Intersection(-1, 5, &x, &u, &w));
}

// The walk sets each side up once per polygon (texmap_detail::Side) and crosses it per row: the
// same answer and the same bits as Intersection, for sides of every direction and slope, rows at
// and next to their ends, and coordinates far from the origin.
TEST(TexmapLists, SidesSetUpOnceCrossLikeIntersection) {
  struct Case {
    TTexmapVertex a, b;
  };
  const Case cases[] = {
      {{0, 0, 1, 2}, {0, 10, 3, 4}},                     // vertical
      {{0, 10, 3, 4}, {10, 10, 100, 50}},                // horizontal
      {{0.3, 0.7, 0, 0}, {10.9, 10.2, 100, 50}},         // diagonal
      {{10.9, 10.2, 100, 50}, {0.3, 0.7, 0, 0}},         // the same, ends swapped
      {{5, 0.5, 7, 9}, {4000.25, 0.5000001, -3, 2}},     // nearly flat
      {{-1e6, -2.5, 1e-3, 3}, {1e6, 3.75, 4e3, -7}},     // long and shallow
      {{100.1, -1e5, 3, 3}, {100.2, 1e5, 2999.5, 0.5}},  // long and steep
      {{3901.7, 2999.5, 4000, 3000}, {3899.3, 2953.1, 3937.5, 2953.125}},
  };
  for (const Case& k : cases) {
    CTexmapSide sides;
    sides.Add(&k.a, &k.b);
    texmap_detail::Side side;
    side.Set(k.a, k.b);
    const double lo = std::min(k.a.y, k.b.y), hi = std::max(k.a.y, k.b.y);
    std::vector<double> ys = {lo, hi, std::nextafter(lo, -HUGE_VAL), std::nextafter(hi, -HUGE_VAL),
                              std::nextafter(lo, HUGE_VAL), (lo + hi) / 2, -0.5, 0.5};
    for (int j = -3; j < 40; ++j) ys.push_back(lo + j * (hi - lo) / 37 + 0.5);
    for (const double y : ys) {
      double x = 0, u = 0, v = 0;
      texmap_detail::Crossing c{};
      const bool want = sides.Intersection(0, y, &x, &u, &v);
      ASSERT_EQ(side.Cross(y, c), want) << "side " << (&k - cases) << " y " << y;
      if (!want) continue;
      EXPECT_EQ(std::memcmp(&c.x, &x, sizeof x), 0) << "side " << (&k - cases) << " y " << y;
      EXPECT_EQ(std::memcmp(&c.u, &u, sizeof u), 0) << "side " << (&k - cases) << " y " << y;
      EXPECT_EQ(std::memcmp(&c.v, &v, sizeof v), 0) << "side " << (&k - cases) << " y " << y;
    }
  }
}

// ---- Scan coverage: a quad split into two triangles is covered exactly once -------------------

// Pixel columns of row j that an outline covers: the line y = j + 0.5 is intersected with every
// edge in order, the first two crossings with different x are the span's ends, and pixel i
// belongs to the span when its centre i + 0.5 lies in [left, right).
std::vector<int> RowCoverage(const CTexmapVertex& corners, int j, int width) {
  CTexmapSide sides;
  const int n = corners.Num();
  for (int k = 0; k < n; ++k) sides.Add(corners.Vertex(k), corners.Vertex((k + 1) % n));
  double xs[2];
  int found = 0;
  for (int k = 0; k < sides.Num() && found < 2; ++k) {
    double x, u, v;
    if (!sides.Intersection(k, j + 0.5, &x, &u, &v)) continue;
    if (found == 1 && x == xs[0]) continue;
    xs[found++] = x;
  }
  std::vector<int> cover(width, 0);
  if (found < 2) return cover;
  const double lo = std::min(xs[0], xs[1]), hi = std::max(xs[0], xs[1]);
  for (int i = 0; i < width; ++i) cover[i] = (i + 0.5 >= lo && i + 0.5 < hi) ? 1 : 0;
  return cover;
}

double TexmapCross(const TTexmapVertex& a, const TTexmapVertex& b, double px, double py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

TEST(TexmapScan, QuadSplitIntoTrianglesIsCoveredExactlyOnce) {
  std::mt19937 rng(61);
  constexpr int kSize = 40;
  int quads = 0;
  for (int round = 0; round < 400; ++round) {
    // A convex quad around the centre: four angles in order, radii random. Half the rounds put
    // the corners on pixel centres' rows and columns so that scan lines run through corners and
    // centres lie on the shared diagonal.
    std::vector<double> ang(4);
    for (double& a : ang) a = std::uniform_real_distribution<double>(0, 2 * M_PI)(rng);
    std::sort(ang.begin(), ang.end());
    CTexmapVertex quad;
    for (double a : ang) {
      const double r = std::uniform_real_distribution<double>(5, 18)(rng);
      double x = 20 + r * std::cos(a), y = 20 + r * std::sin(a);
      if (round % 2 == 0) {
        x = std::floor(x) + 0.5;
        y = std::floor(y) + 0.5;
      }
      quad.Add(x, y, 0, 0);
    }
    // Keep convex, non-degenerate quads only.
    bool convex = true;
    for (int k = 0; k < 4; ++k) {
      const TTexmapVertex &a = *quad.Vertex(k), &b = *quad.Vertex((k + 1) % 4), &c = *quad.Vertex((k + 2) % 4);
      if (TexmapCross(a, b, c.x, c.y) <= 1e-6) convex = false;
    }
    if (!convex) continue;
    ++quads;
    CTexmapVertex t1, t2;
    for (int k : {0, 1, 2}) t1.Add(quad.Vertex(k)->x, quad.Vertex(k)->y, 0, 0);
    for (int k : {0, 2, 3}) t2.Add(quad.Vertex(k)->x, quad.Vertex(k)->y, 0, 0);
    for (int j = 0; j < kSize; ++j) {
      const std::vector<int> whole = RowCoverage(quad, j, kSize);
      const std::vector<int> a = RowCoverage(t1, j, kSize), b = RowCoverage(t2, j, kSize);
      for (int i = 0; i < kSize; ++i) {
        ASSERT_LE(a[i] + b[i], 1) << "doubled: round " << round << " pixel " << i << ", " << j;
        ASSERT_EQ(a[i] + b[i], whole[i]) << "gap: round " << round << " pixel " << i << ", " << j;
        // Centres clearly inside the quad are covered, clearly outside are not.
        double inside = 1e9;
        for (int k = 0; k < 4; ++k) {
          inside = std::min(
              inside, TexmapCross(*quad.Vertex(k), *quad.Vertex((k + 1) % 4), i + 0.5, j + 0.5));
        }
        if (inside > 1e-6) {
          ASSERT_EQ(whole[i], 1) << "round " << round << " pixel " << i << ", " << j;
        }
        if (inside < -1e-6) {
          ASSERT_EQ(whole[i], 0) << "round " << round << " pixel " << i << ", " << j;
        }
      }
    }
  }
  EXPECT_GT(quads, 100);
}

// ---- Texels ----------------------------------------------------------------------------------

TEST(TexmapTexel, ColourDestinations) {
  CTexmapInfo info;
  CImage32 img(4, 1);
  img.PixelSet(0, 0, TBpp32{1, 2, 3, 255});
  TexelSet(&info, &img, 0, 0, TBpp32{10, 20, 30, 255}, 255);
  EXPECT_EQ(img.PixelGet(0, 0), (TBpp32{10, 20, 30, 255}));
  // Coverage 127 at opacity 255 passes div255(255·127) = 127 on.
  img.PixelSet(1, 0, TBpp32{0, 0, 0, 255});
  TexelSet(&info, &img, 1, 0, TBpp32{254, 254, 254, 255}, 127);
  TBpp32 want{0, 0, 0, 255};
  const TBpp32 grey{254, 254, 254, 255};
  PixelSetDA(&want, &grey, 127);
  EXPECT_EQ(img.PixelGet(1, 0), want);
  // Single-channel texels paint the info's colour with the texel as alpha.
  info.color = TBpp32{5, 6, 7, 0};
  img.PixelSet(2, 0, TBpp32{});
  TexelSet(&info, &img, 2, 0, TBpp8{200}, 255);
  EXPECT_EQ(img.PixelGet(2, 0), (TBpp32{5, 6, 7, 200}));
  img.PixelSet(2, 0, TBpp32{});
  TexelSet(&info, &img, 2, 0, TBpp16{0xC8FF}, 255);
  EXPECT_EQ(img.PixelGet(2, 0), (TBpp32{5, 6, 7, 200}));
  // 1-bit texels only from coverage 128.
  img.PixelSet(3, 0, TBpp32{});
  TexelSet(&info, &img, 3, 0, TBpp1{1}, 127);
  EXPECT_EQ(img.PixelGet(3, 0), TBpp32{});
  TexelSet(&info, &img, 3, 0, TBpp1{1}, 128);
  EXPECT_EQ(img.PixelGet(3, 0), (TBpp32{5, 6, 7, 128}));
  // 64-bit texels narrow to their high bytes.
  img.PixelSet(0, 0, TBpp32{});
  TexelSet(&info, &img, 0, 0, TBpp64{0x12FF, 0x3400, 0x56AA, 0xFFFF}, 255);
  EXPECT_EQ(img.PixelGet(0, 0), (TBpp32{0x12, 0x34, 0x56, 255}));
  // Outside the image nothing happens (and nothing crashes).
  TexelSet(&info, &img, -1, 0, TBpp32{1, 1, 1, 255}, 255);
  TexelSet(&info, &img, 4, 0, TBpp32{1, 1, 1, 255}, 255);
}

TEST(TexmapTexel, SixteenBitOpacity) {
  CTexmapInfo info;
  // Coverage 128 at opacity 255 blends at 32640; coverage 255 at 65535.
  CImage64 img(2, 1);
  img.PixelSet(0, 0, TBpp64{0, 0, 0, 65535});
  img.PixelSet(1, 0, TBpp64{0, 0, 0, 65535});
  const TBpp64 white{65535, 65535, 65535, 65535};
  TexelSet(&info, &img, 0, 0, white, 128);
  TexelSet(&info, &img, 1, 0, white, 255);
  TBpp64 want{0, 0, 0, 65535};
  PixelSetDA(&want, &white, 32640);
  EXPECT_EQ(img.PixelGet(0, 0), want);
  EXPECT_EQ(img.PixelGet(1, 0), white);

  CImage16 dens(2, 1);
  dens.PixelSet(0, 0, TBpp16{0});
  dens.PixelSet(1, 0, TBpp16{0});
  TexelSet(&info, &dens, 0, 0, TBpp16{65535}, 128);
  TexelSet(&info, &dens, 1, 0, TBpp16{65535}, 255);
  TBpp16 w16{0};
  const TBpp16 full{65535};
  PixelSet(&w16, &full, 32640);
  EXPECT_EQ(dens.PixelGet(0, 0), w16);
  EXPECT_EQ(dens.PixelGet(1, 0).v, 65535);
}

TEST(TexmapTexel, SingleChannelDestinations) {
  CTexmapInfo info;
  info.opacity = 128;
  CImage8 img(1, 1);
  img.PixelSet(0, 0, TBpp8{0});
  TexelSet(&info, &img, 0, 0, TBpp8{200}, 100);
  // g = div255(100·div255(128·200)) painted as full density.
  const uint32_t g = Div255(100 * Div255(128 * 200));
  EXPECT_EQ(img.PixelGet(0, 0).v, g);

  CImage1 bits(2, 1);
  bits.PixelSet(0, 0, TBpp1{0});
  bits.PixelSet(1, 0, TBpp1{1});
  TexelSet(&info, &bits, 0, 0, TBpp1{1}, 127);
  EXPECT_EQ(bits.PixelGet(0, 0).v & 1, 0);
  TexelSet(&info, &bits, 0, 0, TBpp1{1}, 128);
  EXPECT_EQ(bits.PixelGet(0, 0).v & 1, 1);
  TexelSet(&info, &bits, 1, 0, TBpp1{0}, 255);  // a clear texel never clears
  EXPECT_EQ(bits.PixelGet(1, 0).v & 1, 1);

  // 16-bit tiles from 8-bit texels: raise-only when asked, else the texel times 256 blended.
  CImageTile<CImage16> tile;
  ASSERT_TRUE(tile.Resize(4, 1));
  info.opacity = 255;
  info.above = true;
  TexelSet(&info, &tile, 0, 0, TBpp8{200}, 255);
  EXPECT_EQ(tile.PixelGet(0, 0).v, 200 * 255);
  TexelSet(&info, &tile, 0, 0, TBpp8{100}, 255);  // lower: kept
  EXPECT_EQ(tile.PixelGet(0, 0).v, 200 * 255);
  info.above = false;
  TexelSet(&info, &tile, 1, 0, TBpp8{200}, 255);
  EXPECT_EQ(tile.PixelGet(1, 0).v, 200 * 256);
}

}  // namespace
}  // namespace kelm
