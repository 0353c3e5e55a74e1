/*
 * Draws polygons cut from a source picture onto a 32-bit surface and holds the result against
 * references worked out separately: a plain copy, formulas in doubles or integers, pixman, and
 * Qt's QTransform. Small helpers make the source, clear the surface, list the corners and fill in
 * the settings, which a test then passes to Texmap or TexmapAt. Sources are opaque and surfaces
 * start at zero, so a nonzero alpha marks a painted pixel. The tests share no state, and the noise
 * seeds are fixed, so their order does not matter.
 */
#include "kelm/pixel/view_texmap.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <QPointF>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace kelm {
namespace {

// Opaque noise, so that every sampler's colour can be told apart from its neighbours'.
CImage32 ViewTexmapNoise(int w, int h, uint32_t seed) {
  CImage32 img;
  img.Resize(w, h);
  // The seed fixes the picture: mt19937 is fully specified, and the braces below evaluate the
  // rng() calls left to right, so blue, green and red take their bytes in the same order in any
  // build.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y, TBpp32{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255});
  return img;
}

void ViewTexmapClear(CImageViewWin32& v) { v.Fill(TBpp32{}); }

// The source rectangle (0, 0, w, h) placed with its corners at the four destination points.
CTexmapVertex ViewTexmapQuad(const double (&d)[4][2], double w, double h) {
  // The corners go round the outline in order. u and v count from pixel edges, so the far side is
  // w and h, not w - 1 and h - 1.
  CTexmapVertex c;
  c.Add(d[0][0], d[0][1], 0, 0);
  c.Add(d[1][0], d[1][1], w, 0);
  c.Add(d[2][0], d[2][1], w, h);
  c.Add(d[3][0], d[3][1], 0, h);
  return c;
}

// Fields not set here keep CTexmapInfo's defaults; the texture tests fill in theirs afterwards.
CTexmapInfo Filter(TPixelGetFilter f, bool wrap = false) {
  CTexmapInfo info;
  info.filter = f;
  info.wrap = wrap;
  return info;
}

// A destination centre x + 0.5 maps to u = x + 0.5, the exact centre of a source pixel. The
// interpolating filters must then put their whole weight on that pixel, even at the border, where
// any share taken from outside the source would show as a difference.
TEST(ViewTexmap, IdentityQuadIsACopyWithEveryFilter) {
  const CImage32 src = ViewTexmapNoise(37, 23, 1);
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    CImageViewWin32 view(37, 23);
    ViewTexmapClear(view);
    const double d[4][2] = {{0, 0}, {37, 0}, {37, 23}, {0, 23}};
    const CTexmapVertex c = ViewTexmapQuad(d, 37, 23);
    const CTexmapInfo info = Filter(f);
    ASSERT_TRUE(Texmap(&info, &view, &src, nullptr, &c));
    // Differences are counted rather than expected pixel by pixel, so a broken filter gives one
    // message instead of up to 851.
    int diff = 0;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) diff += !(view.PixelGet(x, y) == src.PixelGet(x, y));
    EXPECT_EQ(diff, 0) << "filter " << f;
  }
}

// Bilinear in doubles over pixel centres, for opaque sources.
TBpp32 BilinearRef(const CImage32& s, double u, double v) {
  // Texel i has its centre at i + 0.5, hence the shift by half. For u = 2.25, fx is 1.75, so x0 =
  // 1 and ax = 0.75: a quarter of texel 1 and three quarters of texel 2. The four reads touch x0
  // to x0 + 1 and y0 to y0 + 1, so the caller must keep u and v at least half a pixel inside the
  // source.
  const double fx = u - 0.5, fy = v - 0.5;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  auto ch = [&](int x, int y, int k) {
    const TBpp32 p = s.PixelGet(x, y);
    return double(k == 0 ? p.b : k == 1 ? p.g : p.r);
  };
  TBpp32 out{0, 0, 0, 255};
  uint8_t* o[3] = {&out.b, &out.g, &out.r};
  for (int k = 0; k < 3; ++k) {
    const double top = ch(x0, y0, k) * (1 - ax) + ch(x0 + 1, y0, k) * ax;
    const double bot = ch(x0, y0 + 1, k) * (1 - ax) + ch(x0 + 1, y0 + 1, k) * ax;
    *o[k] = uint8_t(std::lround(top * (1 - ay) + bot * ay));
  }
  return out;
}

TEST(ViewTexmap, ScaledQuadFollowsTheDoubleReference) {
  const CImage32 src = ViewTexmapNoise(40, 30, 2);
  // These values place the quad at x 3.25 to 103.25 and y 5.5 to 58, wholly inside the 120 x 70
  // surface, so clipping does not affect the pixel count.
  const double sx = 2.5, sy = 1.75, ox = 3.25, oy = 5.5;
  const int w = 120, h = 70;
  const double d[4][2] = {{ox, oy}, {ox + 40 * sx, oy}, {ox + 40 * sx, oy + 30 * sy}, {ox, oy + 30 * sy}};
  const CTexmapVertex c = ViewTexmapQuad(d, 40, 30);

  // Nearest: the source pixel under the centre, allowing a hair of fixed-point drift at the
  // exact pixel boundaries.
  CImageViewWin32 near(w, h);
  ViewTexmapClear(near);
  CTexmapInfo info = Filter(PGF_Nearest);
  ASSERT_TRUE(Texmap(&info, &near, &src, nullptr, &c));
  int drawn = 0, bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // This undoes the placement for the pixel's centre. Column 3 gives 0.25 / 2.5 = 0.1, the
      // first one inside; row 5 gives v = 0 exactly, the top edge that the next test has to let
      // in.
      const double u = (x + 0.5 - ox) / sx, v = (y + 0.5 - oy) / sy;
      // A centre exactly on the top edge belongs to the polygon.
      const bool inside = u > 0 && v >= 0 && u < 40 && v < 30;
      const TBpp32 got = near.PixelGet(x, y);
      if (!inside) {
        EXPECT_EQ(got.a, 0) << x << "," << y;
        continue;
      }
      ++drawn;
      bool ok = false;
      // Some centres do hit a boundary: row 12 gives v = 7 / 1.75 = 4, right between source rows 3
      // and 4, and either is accepted. Away from boundaries the nine probes name the same pixel,
      // so the check stays strict there.
      for (double e : {-1e-3, 0.0, 1e-3})
        for (double f : {-1e-3, 0.0, 1e-3})
          ok |= got == src.PixelGet(int(std::floor(u + e)), int(std::floor(v + f)));
      bad += !ok;
    }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(drawn, 100 * 53);  // columns 3..102, rows 5..57

  // Bilinear: within the quantisation of the 8-bit weights, away from the source's border.
  CImageViewWin32 lin(w, h);
  ViewTexmapClear(lin);
  info = Filter(PGF_Bilinear);
  ASSERT_TRUE(Texmap(&info, &lin, &src, nullptr, &c));
  int compared = 0, worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5 - ox) / sx, v = (y + 0.5 - oy) / sy;
      // These limits also keep BilinearRef inside the source: u < 39 gives x0 <= 38, so its right
      // neighbour is at most column 39, the last one.
      if (!(u > 1 && v > 1 && u < 39 && v < 29)) continue;
      const TBpp32 got = lin.PixelGet(x, y), want = BilinearRef(src, u, v);
      // The uint8_t channels are promoted to int before subtracting, so a negative difference does
      // not wrap round.
      worst = std::max({worst, std::abs(got.b - want.b), std::abs(got.g - want.g),
                        std::abs(got.r - want.r)});
      ++compared;
    }
  // Columns 6 to 100 and rows 7 to 55 pass the filter above, 95 * 49 = 4655 pixels. Without this
  // bound, a loop that compared nothing would leave worst at 0 and pass.
  EXPECT_GT(compared, 4000);
  EXPECT_LE(worst, 3);
}

TEST(ViewTexmap, RotatedQuadNearestAgreesWithPixman) {
  const int sw = 64, sh = 48, w = 160, h = 150;
  const CImage32 src = ViewTexmapNoise(sw, sh, 3);
  // The scaled source's half diagonal is 1.3 * 40 = 52, so at any angle the quad around (80.25,
  // 74.5) stays within the 160 x 150 surface, and the area check below needs no allowance for
  // clipping.
  const double theta = 0.5236, s = 1.3, cx = 80.25, cy = 74.5;
  const double cs = std::cos(theta), sn = std::sin(theta);
  // Forward: dest = C + s·R(θ)·(src - centre of the source).
  auto fwd = [&](double u, double v, double& x, double& y) {
    const double a = u - sw / 2.0, b = v - sh / 2.0;
    x = cx + s * (cs * a - sn * b);
    y = cy + s * (sn * a + cs * b);
  };
  double d[4][2];
  const double corners[4][2] = {{0, 0}, {double(sw), 0}, {double(sw), double(sh)}, {0, double(sh)}};
  for (int i = 0; i < 4; ++i) fwd(corners[i][0], corners[i][1], d[i][0], d[i][1]);
  const CTexmapVertex c = ViewTexmapQuad(d, sw, sh);
  CImageViewWin32 view(w, h);
  ViewTexmapClear(view);
  const CTexmapInfo info = Filter(PGF_Nearest);
  ASSERT_TRUE(Texmap(&info, &view, &src, nullptr, &c));

  // pixman with the inverse map, sampling destination pixel centres.
  std::vector<uint32_t> sbits(size_t(sw) * sh), dbits(size_t(w) * h, 0);
  // The words are copied as they lie in memory, which relies on Pixels() being tightly packed rows
  // in the same layout as PIXMAN_a8r8g8b8. The same assumption lets got.Value() be compared with
  // dbits directly.
  std::memcpy(sbits.data(), src.Pixels(), sbits.size() * 4);
  pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, sbits.data(), sw * 4);
  pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dbits.data(), w * 4);
  pixman_f_transform ft;
  // A pixman transform takes destination points to source points, so this is fwd solved for u and
  // v: rotate by -theta, divide by s, then shift. Putting in (cx, cy) gives (32, 24), the centre
  // of the source.
  ft.m[0][0] = cs / s;
  ft.m[0][1] = sn / s;
  ft.m[0][2] = sw / 2.0 - (cs * cx + sn * cy) / s;
  ft.m[1][0] = -sn / s;
  ft.m[1][1] = cs / s;
  ft.m[1][2] = sh / 2.0 - (-sn * cx + cs * cy) / s;
  ft.m[2][0] = 0;
  ft.m[2][1] = 0;
  ft.m[2][2] = 1;
  pixman_transform_t t;
  // The conversion to pixman's 16.16 fixed point fails when a coefficient is out of range, so it
  // is asserted before the transform is used.
  ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&t, &ft));
  pixman_image_set_transform(ps, &t);
  pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h);
  // Bits handed in by the caller are not freed with the image, so dbits can still be read below.
  pixman_image_unref(ps);
  pixman_image_unref(pd);

  int drawn = 0, agree = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TBpp32 got = view.PixelGet(x, y);
      if (got.a == 0) continue;
      ++drawn;
      // No repeat mode is set, so pixman writes 0 outside the source. An outline pixel that Texmap
      // paints and pixman does not therefore counts as a disagreement, which the one percent of
      // slack below has to absorb.
      agree += got.Value() == dbits[size_t(y) * w + x];
    }
  const double area = sw * sh * s * s;
  // The area is 3072 * 1.69, about 5192 pixels, and the tolerance is the perimeter of the scaled
  // quad, about 291.
  EXPECT_NEAR(drawn, area, 2 * s * (sw + sh));  // the outline's pixels may fall either way
  EXPECT_GE(agree, drawn * 99 / 100) << "drawn " << drawn;
}

// ---- Coverage: mask and paper texture ----

TEST(ViewTexmap, MaskAndTextureWeightTheCoverage) {
  // Expected coverage from the formulas with plain integer division.
  struct Case {
    int mask;  // -1: no mask
    int s;     // -1: no texture
    // As the expected values spell out, 2 multiplies mask by texture and then by strength, 1
    // subtracts 255 - s, scaled by strength, from the mask, and 0 uses strength to fade from the
    // mask to its product with the texture.
    int op;
    int strength;
    // Each division truncates before the next step. For mask 200, texture 100, mode 2 and strength
    // 128: 200 * 100 / 255 = 78, then 78 * 128 / 255 = 39. Rounding once at the end could give a
    // different value.
    int want;
  } cases[] = {
      {-1, -1, 0, 255, 255},
      {0, -1, 0, 255, 0},      // a mask value of 0 leaves the pixel
      {128, -1, 0, 255, 128},
      {255, 100, 2, 255, 100 * 255 / 255},
      {200, 100, 2, 128, (200 * 100 / 255) * 128 / 255},
      {255, 0, 1, 255, 0},     // subtract: X = 255 >= Q, skipped
      {255, 200, 1, 255, 255 - 55},
      {255, 100, 1, 100, 255 - 155 * 100 / 255},
      {200, 100, 0, 128, ((200 * 100 / 255) * 128 + 200 * 127) / 255},
      {200, 100, 0, 0, 200},
      {200, 100, 7, 10, 200},  // unknown mode: the mask alone
  };
  const CImage32 white = [] {
    CImage32 s;
    s.Resize(4, 4);
    s.Fill(TBpp32{255, 255, 255, 255});
    return s;
  }();
  for (const Case& k : cases) {
    CImageViewWin32 view(4, 4);
    ViewTexmapClear(view);
    CImageTile<CImage8> mask;
    ASSERT_TRUE(mask.Resize(4, 4));
    // The max keeps the -1 marker from turning into 255 in the cast. In that case the mask is
    // still built, but nullptr is passed to Texmap.
    mask.SetTileColor(0, 0, TBpp8{uint8_t(std::max(k.mask, 0))});
    CImage8 tex;
    tex.Resize(3, 3);
    tex.Fill(TBpp8{uint8_t(std::max(k.s, 0))});
    CTexmapInfo info = Filter(PGF_Nearest);
    // The settings hold a pointer to tex, so tex has to outlive the Texmap call.
    if (k.s >= 0) info.texture = &tex;
    info.textureOp = k.op;
    info.textureEffect = k.strength;
    const double d[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const CTexmapVertex c = ViewTexmapQuad(d, 4, 4);
    ASSERT_TRUE(Texmap(&info, &view, &white, k.mask >= 0 ? &mask : nullptr, &c));
    // White at coverage Q on a transparent surface leaves alpha Q.
    EXPECT_EQ(view.PixelGet(2, 1).a, k.want) << k.mask << " " << k.s << " " << k.op << " " << k.strength;
  }
}

TEST(ViewTexmap, TextureRepeatsFromItsOffset) {
  CImage8 tex;
  tex.Resize(3, 2);
  // The six values run from 40 to 240 in steps of 40, so a wrong row or column shows up as a
  // different alpha.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tex.PixelSet(x, y, TBpp8{uint8_t(40 + 40 * (y * 3 + x))});
  CImage32 white;
  white.Resize(8, 8);
  white.Fill(TBpp32{255, 255, 255, 255});
  CImageViewWin32 view(8, 8);
  ViewTexmapClear(view);
  CTexmapInfo info = Filter(PGF_Nearest);
  info.texture = &tex;
  // With no mask, mode 2 at full strength gives 255 * s / 255 = s, so the alpha reads back the
  // texture value itself.
  info.textureOp = 2;
  info.textureEffect = 255;
  info.textureOffsetX = -7;
  info.textureOffsetY = 5;
  const double d[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  const CTexmapVertex c = ViewTexmapQuad(d, 8, 8);
  ASSERT_TRUE(Texmap(&info, &view, &white, nullptr, &c));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // In C++ the remainder takes the sign of the dividend, so -7 % 3 is -1; adding 3 and
      // reducing again gives column 2. With row 5 % 2 = 1, pixel (0, 0) expects 40 + 40 * 5 = 240.
      const int tx = ((x - 7) % 3 + 3) % 3, ty = (y + 5) % 2;
      EXPECT_EQ(view.PixelGet(x, y).a, 40 + 40 * (ty * 3 + tx)) << x << "," << y;
    }
}

// ---- Outline, limits and wrap ----

TEST(ViewTexmap, OutlineCasesAndRefusals) {
  const CImage32 src = ViewTexmapNoise(16, 16, 4);
  const CTexmapInfo info = Filter(PGF_Nearest);
  auto drawnCount = [](const CImageViewWin32& v) {
    int n = 0;
    for (int y = 0; y < v.Height(); ++y)
      for (int x = 0; x < v.Width(); ++x) n += v.PixelGet(x, y).a != 0;
    return n;
  };
  CImageViewWin32 view(32, 32);

  CTexmapVertex two;
  two.Add(0, 0, 0, 0);
  two.Add(10, 10, 5, 5);
  EXPECT_FALSE(Texmap(&info, &view, &src, nullptr, &two));
  // A bare nullptr gives the compiler no view type to deduce, so the template arguments are
  // spelled out. The extra parentheses stop their comma from splitting the macro's argument.
  EXPECT_FALSE((Texmap<CImageViewWin32, CImage32>(&info, nullptr, &src, nullptr, &two)));

  struct Shape {
    const char* name;
    std::vector<TTexmapVertex> corners;
    // An exact count. In the triangle, row y paints 15 - y pixels, because the next centre lies on
    // the slanted edge and is left out. The far source steps only 9000 / 16 = 562.5 source pixels
    // per pixel, so it passes the rate limit and tests coordinates beyond the range of a 32-bit
    // int.
    int drawn;
  } shapes[] = {
      {"collinear", {{0, 0, 0, 0}, {10, 10, 5, 5}, {20, 20, 10, 10}}, 0},
      {"left of the surface", {{-30, 0, 0, 0}, {-1, 0, 16, 0}, {-1, 16, 16, 16}, {-30, 16, 0, 16}}, 0},
      {"below the surface", {{0, 40, 0, 0}, {16, 40, 16, 0}, {16, 56, 16, 16}, {0, 56, 0, 16}}, 0},
      {"over 1000 source pixels a pixel", {{0, 0, 0, 0}, {2, 0, 5000, 0}, {2, 4, 5000, 16}, {0, 4, 0, 16}}, 0},
      {"triangle", {{0, 0, 0, 0}, {16, 0, 16, 0}, {0, 16, 0, 16}}, 120},  // 15 + 14 + ... + 0
      {"not finite", {{0, 0, 0, 0}, {16, 0, NAN, 0}, {16, 16, 16, 16}}, 0},
      {"far source", {{0, 0, -1e15, 3e14}, {16, 0, -1e15 + 9000, 3e14}, {16, 16, -1e15 + 9000, 3e14 + 16}, {0, 16, -1e15, 3e14 + 16}}, 0},
  };
  for (const Shape& s : shapes) {
    ViewTexmapClear(view);
    CTexmapVertex c;
    for (const TTexmapVertex& v : s.corners) c.Add(v.x, v.y, v.u, v.v);
    // An outline with three or more corners that paints nothing still returns true; false is
    // expected above for too few corners or a null view.
    EXPECT_TRUE(Texmap(&info, &view, &src, nullptr, &c)) << s.name;
    EXPECT_EQ(drawnCount(view), s.drawn) << s.name;
  }
}

TEST(ViewTexmap, NearestWrapReadsTheFarSide) {
  const CImage32 src = ViewTexmapNoise(5, 4, 5);
  for (bool wrap : {true, false}) {
    CImageViewWin32 view(2, 2);
    ViewTexmapClear(view);
    // One destination pixel over source column -1 and row -1.
    CTexmapVertex c;
    // The pixel's centre maps to (-0.5, -0.5), which floors to (-1, -1). On the 5 x 4 source that
    // wraps to (4, 3); without wrap the pixel stays clear.
    c.Add(0, 0, -1, -1);
    c.Add(1, 0, 0, -1);
    c.Add(1, 1, 0, 0);
    c.Add(0, 1, -1, 0);
    const CTexmapInfo info = Filter(PGF_Nearest, wrap);
    ASSERT_TRUE(Texmap(&info, &view, &src, nullptr, &c));
    EXPECT_EQ(view.PixelGet(0, 0), wrap ? src.PixelGet(4, 3) : TBpp32{}) << wrap;
    EXPECT_EQ(view.PixelGet(1, 1), TBpp32{});
  }
}

// Placing a picture by one of its points, turned and scaled, against Qt's QTransform: the
// texel at each corner of the source lands where QTransform maps that texel's centre.
struct TexmapAtCase {
  // (x, y) is the destination point on which the source point (sx, sy) lands. The picture is
  // turned and scaled about it, and it may be a corner of the source, such as (20, 14).
  double x, y, rotDeg, zoom;
  bool mirror;
  double sx, sy;
};

TEST(TexmapAt, CornerTexelsLandWhereQTransformMapsThem) {
  const int W = 20, H = 14;
  const CImage32 src = ViewTexmapNoise(W, H, 7);
  const TexmapAtCase cases[] = {
      {100, 90, 0, 3, false, 0, 0},        {100, 90, 0, 3, false, W / 2.0, H / 2.0},
      {120, 100, 30, 3, false, 10, 7},     {120, 100, -75, 4, false, 3, 11},
      {120, 100, 30, 3, true, 10, 7},      {110, 100, 200, 2.5, true, 0, 0},
      {90, 110, 90, 3, false, 20, 14},     {100, 100, 0, 3, true, 10, 7},
  };
  for (const TexmapAtCase& c : cases) {
    CImageViewWin32 view(240, 220);
    view.Fill(TBpp32{});
    CTexmapInfo info;
    const double rot = c.rotDeg * std::numbers::pi / 180.0;
    ASSERT_TRUE(TexmapAt(&info, &view, c.x, c.y, rot, c.zoom, c.mirror, &src, c.sx, c.sy));
    // Destination = move to (x, y) · mirror · turn · scale · move (sx, sy) to the origin.
    QTransform t;
    // QTransform applies the call made last to a point first, so the calls stand in reverse order
    // of their effect.
    t.translate(c.x, c.y);
    if (c.mirror) t.scale(-1, 1);
    t.rotateRadians(rot);
    t.scale(c.zoom, c.zoom);
    t.translate(-c.sx, -c.sy);
    const int texels[][2] = {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {W / 2, H / 2}};
    for (const auto& tx : texels) {
      // A mirrored placement keeps the picture's own left and right: texel u sits at W - u.
      const double u = tx[0] + 0.5, v = tx[1] + 0.5;
      // For the unturned mirrored case, texel 0 has u = 0.5, entered as 19.5: (19.5 - 10) * 3 =
      // 28.5, flipped to -28.5, plus 100 is 71.5, so column 71 is read.
      const QPointF p = t.map(QPointF(c.mirror ? W - u : u, v));
      // The smallest zoom is 2.5, so a texel reaches at least 1.25 pixels from its centre in every
      // direction. The centre of the pixel containing p is at most about 0.71 away and so still
      // lies on the same texel.
      const TBpp32 got = view.PixelGet(int(std::floor(p.x())), int(std::floor(p.y())));
      EXPECT_EQ(got, src.PixelGet(tx[0], tx[1]))
          << "case at (" << c.x << ", " << c.y << ") rot " << c.rotDeg << " mirror " << c.mirror
          << " texel " << tx[0] << "," << tx[1];
    }
  }
}

TEST(TexmapAt, ZeroZoomOrMissingSourceDrawsNothing) {
  const CImage32 src = ViewTexmapNoise(8, 8, 3);
  CImageViewWin32 view(40, 40);
  view.Fill(TBpp32{});
  CTexmapInfo info;
  // The typed null pointer lets the template deduce the source type, which a plain nullptr would
  // not.
  const CImage32* none = nullptr;
  EXPECT_FALSE(TexmapAt(&info, &view, 20, 20, 0, 1, false, none, 0, 0));
  TexmapAt(&info, &view, 20, 20, 0.3, 0.0, false, &src, 4, 4);
  // ASSERT ends the test at the first painted pixel rather than reporting up to 1600 of them.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(view.PixelGet(x, y), TBpp32{}) << x << "," << y;
}

}  // namespace
}  // namespace kelm
