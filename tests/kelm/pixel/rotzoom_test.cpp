// Rotate-and-zoom blits: the view's BltRotZoom32 and the plain and tiled BltRotZoom forms against
// plain per-pixel references written from the mapping rules (no run clipping, no packed
// arithmetic), pixman's transformed nearest composite as an outside oracle, a quarter turn
// against RotRightTile, and the banded forms bit-identical to the serial ones at every thread
// limit.
#include "kelm/pixel/blt_rotzoom.h"

#include <pixman.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_rotate.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/img_tile_blend.h"
#include "tests/support/memcheck.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

constexpr double kPi = 3.141592653589793;

// ---- Fixtures ----

// Random colours with flat patches (so that equal 2 x 2 blocks occur) and transparent pixels.
void RotzoomFillRandom(CImage32& img, int w, int h, uint32_t seed) {
  img.Resize(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = rng();
      if ((x / 5 + y / 7) % 3 == 0) v = 0xFF336699u;
      if ((x / 3 + y / 4) % 5 == 0) v &= 0x00FFFFFFu;
      img.PixelSet(x, y, TBpp32::FromValue(v));
    }
  }
}
void RotzoomFillRandom(CImage8& img, int w, int h, uint32_t seed) {
  img.Resize(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y, TBpp8{uint8_t((x / 6 + y / 5) % 3 == 0 ? 77 : rng())});
}
template <class Img>
void Clear(Img& img, int w, int h, uint32_t seed) {
  RotzoomFillRandom(img, w, h, seed);  // garbage that must survive where nothing is written
}

template <class Img>
::testing::AssertionResult Same(const Img& a, const Img& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

using kelm::testing_threads::ThreadLimit;

// ---- References, pixel by pixel from the mapping rules ----

// The view's blit: positions from the origin per row, halves of the steps, the filter's
// half-pixel shift; nearest leaves outside pixels, bilinear writes 0 there.
void RefRotZoom32(CImage32& d, const CImage32& s, double a, double zoom, bool filter,
                  const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy) {
  if (zoom == 0) return;
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  const double k = 1.0 / zoom, sx = scale ? scale->x : 1, sy = scale ? scale->y : 1;
  const double W = d.Width(), H = d.Height();
  const int64_t cX = int32_t(k * sx * std::cos(a) * 65536.0);
  const int64_t cY = int32_t(k * sx * std::sin(a) * 65536.0);
  const int64_t rX = int32_t(k * sy * std::cos(a + 1.5707963267948966) * 65536.0);
  const int64_t rY = int32_t(k * sy * std::sin(a + 1.5707963267948966) * 65536.0);
  const double o = -0.5 * W * sx * k, t = -0.5 * H * sy * k;
  const int64_t oX = int32_t(65536.0 * (cx + std::cos(a) * o - std::sin(a) * t));
  const int64_t oY = int32_t(65536.0 * (cy + std::sin(a) * o + std::cos(a) * t));
  for (int Y = std::max(y, 0); Y < std::min(y + h, d.Height()); ++Y) {
    const int X0 = std::max(x, 0);
    int64_t px = oX + X0 * cX + Y * rX + cX / 2 + rX / 2;
    int64_t py = oY + X0 * cY + Y * rY + cY / 2 + rY / 2;
    if (filter) px -= 32768, py -= 32768;
    for (int X = X0; X < std::min(x + w, d.Width()); ++X, px += cX, py += cY) {
      const int ix = int(px >> 16), iy = int(py >> 16);
      if (!filter) {
        if (ix >= 0 && iy >= 0 && ix < s.Width() && iy < s.Height())
          d.PixelSet(X, Y, s.PixelGet(ix, iy));
        continue;
      }
      if (ix < 0 || iy < 0 || ix > s.Width() - 2 || iy > s.Height() - 2) {
        d.PixelSet(X, Y, TBpp32{});
        continue;
      }
      const TBpp32 p[4] = {s.PixelGet(ix, iy), s.PixelGet(ix + 1, iy), s.PixelGet(ix, iy + 1),
                           s.PixelGet(ix + 1, iy + 1)};
      if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) {
        d.PixelSet(X, Y, p[0]);
        continue;
      }
      const int fx = int(px >> 8) & 255, fy = int(py >> 8) & 255;
      const int w00 = ((256 - fx) * (255 - fy)) >> 8, w01 = ((fx + 1) * (255 - fy)) >> 8;
      const int w10 = ((256 - fx) * fy) >> 8, w11 = 255 - w00 - w01 - w10;
      auto mix = [&](uint8_t TBpp32::*c) {
        return uint8_t((p[0].*c * w00 + p[1].*c * w01 + p[2].*c * w10 + p[3].*c * w11 + 510) >> 8);
      };
      d.PixelSet(X, Y, TBpp32{mix(&TBpp32::b), mix(&TBpp32::g), mix(&TBpp32::r), 255});
    }
  }
}

struct Geo {
  double angle, zoom;
  TPixelGetFilter filter;
  const CVector2<double>* scale;
  int x, y, w, h;
  double cx, cy, ox, oy;
};

// The plain form: the first row's start from the origin and the rotated offset, then whole row
// steps; each pixel through the sampler of its filter.
template <class Img>
void RefRotZoom(Img& d, const Img& s, const Geo& g) {
  int x = g.x, y = g.y, w = g.w, h = g.h;
  if (g.zoom == 0 || g.filter > 2) return;
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, d.Width()), y1 = std::min(y + h, d.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const double iz = 1 / g.zoom, a = (g.scale ? g.scale->x : 1) * iz;
  const double b = (g.scale ? g.scale->y : 1) * iz;
  const double c = std::cos(g.angle), sn = std::sin(g.angle);
  const double bx = g.cx + 0.5 + (c * g.ox - sn * g.oy), by = g.cy + 0.5 + (sn * g.ox + c * g.oy);
  const int hw = d.Width() / 2, hh = d.Height() / 2;
  const double u = (x0 - hw) * a, v = (y0 - hh) * b;
  int64_t rowX = int32_t(65536.0 * bx) + int64_t(int32_t(65536.0 * (c * u - sn * v)));
  int64_t rowY = int32_t(65536.0 * by) + int64_t(int32_t(65536.0 * (sn * u + c * v)));
  const int64_t stepX = int32_t(65536.0 * a * c), stepY = int32_t(65536.0 * a * sn);
  for (int Y = y0; Y < y1; ++Y) {
    int64_t px = rowX, py = rowY;
    for (int X = x0; X < x1; ++X, px += stepX, py += stepY) {
      using P = typename Img::Pixel;
      P out{};
      if (g.filter == PGF_Bilinear) {
        PixelGetAA(&s, px, py, out);
      } else if (g.filter == PGF_Bicubic) {
        PixelGetBC(&s, px, py, out, false);
      } else {
        const int64_t ix = px >> 16, iy = py >> 16;
        if (ix < 0 || iy < 0 || ix >= s.Width() || iy >= s.Height()) continue;
        out = s.PixelGet(int(ix), int(iy));
      }
      d.PixelSet(X, Y, out);
    }
    rowX += int32_t(-65536.0 * b * sn);
    rowY += int32_t(65536.0 * b * c);
  }
}

// ---- The view's blit ----

TEST(RotZoom32, MatchesThePerPixelReference) {
  CImage32 src;
  RotzoomFillRandom(src, 61, 47, 1);
  const CVector2<double> mirrorX(-1, 1), mirrorY(1, -1), squash(1.5, 0.75);
  const CVector2<double>* scales[] = {nullptr, &mirrorX, &mirrorY, &squash};
  const double angles[] = {0, 0.3, -1.1, kPi / 2, kPi, 2.5};
  const double zooms[] = {1, 2, 0.37, 3.3};
  struct R {
    int x, y, w, h;
  };
  const R rects[] = {{0, 0, 90, 71}, {-5, 3, 40, -20}, {10, 60, 200, 30}};
  // Under valgrind every fifth case (5 shares no factor with the table's sides).
  const int step = kelm::testing_memcheck::MemcheckStep(576, 120);
  int k = 0;
  for (const auto* sc : scales)
    for (double a : angles)
      for (double z : zooms)
        for (bool f : {false, true})
          for (const R& r : rects) {
            const int kase = k++;
            if (kase % step != 0) continue;
            SCOPED_TRACE(::testing::Message() << "angle " << a << " zoom " << z << " filter "
                                              << f << " case " << kase);
            CImage32 got, want;
            Clear(got, 90, 71, 9);
            Clear(want, 90, 71, 9);
            BltRotZoom32(&got, &src, a, z, f, sc, r.x, r.y, r.w, r.h, 30, 23);
            RefRotZoom32(want, src, a, z, f, sc, r.x, r.y, r.w, r.h, 30, 23);
            ASSERT_TRUE(Same(got, want));
          }
}

// Bilinear runs are drawn eight samples at a time with 32-bit pixel offsets: a source far wider
// than the table's, sampled near its far end, with run lengths that leave every remainder.
TEST(RotZoom32, BilinearOverAWideSourceMatchesThePerPixelReference) {
  CImage32 src;
  RotzoomFillRandom(src, 5003, 300, 3);
  const CVector2<double> mirrorX(-1, 1);
  const CVector2<double>* scales[] = {nullptr, &mirrorX};
  for (const auto* sc : scales)
    for (double a : {0.0, 0.52, -2.0, kPi / 2})
      for (double z : {1.0, 0.665, 1.7})
        for (int w : {181, 64, 7}) {
          SCOPED_TRACE(::testing::Message() << "angle " << a << " zoom " << z << " width " << w);
          CImage32 got, want;
          Clear(got, w, 37, 9);
          Clear(want, w, 37, 9);
          BltRotZoom32(&got, &src, a, z, true, sc, 4900, 150);
          RefRotZoom32(want, src, a, z, true, sc, 0, 0, w, 37, 4900, 150);
          ASSERT_TRUE(Same(got, want));
        }
}

TEST(RotZoom32, WorkedCases) {
  CImage32 src;
  RotzoomFillRandom(src, 16, 12, 2);
  // Zoom 1, angle 0, even sizes: (X, Y) takes source (cx + X - W / 2, cy + Y - H / 2).
  CImage32 d(10, 8);
  d.Fill(TBpp32::FromValue(0x12345678u));
  BltRotZoom32(&d, &src, 0, 1, false, nullptr, 6, 5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_TRUE(d.PixelGet(x, y) == src.PixelGet(1 + x, 1 + y));
  // Zoom 2: each source pixel covers two columns and two rows.
  BltRotZoom32(&d, &src, 0, 2, false, nullptr, 6, 5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_TRUE(d.PixelGet(x, y) == src.PixelGet(6 + (x - 5 + 10) / 2 - 5, 5 + (y - 4 + 8) / 2 - 4))
          << x << "," << y;
  // A scale of (-1, 1) mirrors about the destination's centre.
  CImage32 m(10, 8);
  const CVector2<double> flip(-1, 1);
  BltRotZoom32(&d, &src, 0, 1, false, nullptr, 6, 5);
  BltRotZoom32(&m, &src, 0, 1, false, &flip, 6, 5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_TRUE(m.PixelGet(x, y) == d.PixelGet(9 - x, y));
  // Nearest leaves outside pixels; bilinear writes 0 there and over the last row and column.
  d.Fill(TBpp32::FromValue(0xAABBCCDDu));
  BltRotZoom32(&d, &src, 0, 1, false, nullptr, 0, 0);
  EXPECT_TRUE(d.PixelGet(0, 0) == TBpp32::FromValue(0xAABBCCDDu));
  EXPECT_TRUE(d.PixelGet(5, 4) == src.PixelGet(0, 0));
  CImage32 full(16, 12);
  full.Fill(TBpp32::FromValue(0xAABBCCDDu));
  BltRotZoom32(&full, &src, 0, 1, true, nullptr, 8, 6);
  for (int y = 0; y < 11; ++y) {
    EXPECT_TRUE(full.PixelGet(15, y) == TBpp32{}) << y;
    EXPECT_FALSE(full.PixelGet(14, y) == TBpp32{}) << y;
  }
  for (int x = 0; x < 15; ++x) EXPECT_TRUE(full.PixelGet(x, 11) == TBpp32{}) << x;
  // Zero zoom, a rectangle outside: nothing changes.
  const TBpp32 keep = full.PixelGet(3, 3);
  BltRotZoom32(&full, &src, 0, 0, true, nullptr, 8, 6);
  BltRotZoom32(&full, &src, 0, 1, true, nullptr, 20, 0, 5, 5, 8, 6);
  BltRotZoom32(&full, &src, 0, 1, true, nullptr, 0, 0, -5, 5, 8, 6);
  EXPECT_TRUE(full.PixelGet(3, 3) == keep);
}

TEST(RotZoom32, BilinearAlphaRule) {
  // A transparent left half: where the four neighbours differ alpha is 255, where they are all
  // equal the pixel is copied with its own alpha.
  CImage32 src(8, 8);
  src.Fill(TBpp32::FromValue(0x00000000u));
  src.Fill(4, 0, 4, 8, TBpp32::FromValue(0x80FF0000u));
  CImage32 d(8, 8);
  BltRotZoom32(&d, &src, 0, 1, true, nullptr, 4, 4);
  // Destination column X samples source columns X .. X + 1 at fraction 0 (centres line up after
  // the half-pixel shift), so only column 3 straddles the edge.
  EXPECT_TRUE(d.PixelGet(1, 2) == TBpp32{});
  EXPECT_EQ(d.PixelGet(3, 2).a, 255);
  EXPECT_TRUE(d.PixelGet(5, 2) == TBpp32::FromValue(0x80FF0000u));
}

// pixman maps the destination pixel centre through the matrix and takes the pixel under it:
// the same mapping as ours, with its own fixed-point rounding. Zooms such as 1.7 put whole
// columns exactly on pixel borders (every 17th here), where pixman's rounded matrix and our
// truncated steps fall on different sides; the zooms below avoid that.
TEST(RotZoom32, NearestAgreesWithPixman) {
  CImage32 src;
  RotzoomFillRandom(src, 301, 203, 3);
  for (int y = 0; y < 203; ++y)  // no flat patches: every disagreement must show
    for (int x = 0; x < 301; ++x)
      src.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 1024 + y)));
  const int W = 320, H = 240, cx = 150, cy = 100;
  pixman_image_t* ps = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, src.Width(), src.Height(),
      reinterpret_cast<uint32_t*>(src.Pixels()), src.Width() * 4);
  for (double a : {0.0, 0.5236, 1.0, -2.0, 3.0}) {
    for (double z : {1.0, 1.7321, 0.6, 4.0}) {
      CImage32 d(W, H);
      d.Fill(TBpp32{});
      BltRotZoom32(&d, &src, a, z, false, nullptr, cx, cy);
      std::vector<uint32_t> p(size_t(W) * H, 0);
      pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, p.data(), W * 4);
      const double k = 1 / z, c = std::cos(a) * k, s = std::sin(a) * k;
      pixman_f_transform_t ft{};
      ft.m[0][0] = c, ft.m[0][1] = -s, ft.m[0][2] = cx - (c * W / 2 - s * H / 2);
      ft.m[1][0] = s, ft.m[1][1] = c, ft.m[1][2] = cy - (s * W / 2 + c * H / 2);
      ft.m[2][2] = 1;
      pixman_transform_t t;
      ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&t, &ft));
      pixman_image_set_transform(ps, &t);
      pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
      pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, W, H);
      pixman_image_unref(pd);
      int same = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) same += d.PixelGet(x, y).Value() == p[size_t(y) * W + x];
      EXPECT_GE(same, W * H * 99 / 100) << "angle " << a << " zoom " << z;
    }
  }
  pixman_image_unref(ps);
}

TEST(RotZoom32Threads, BandsEqualTheSerialBlit) {
  CImage32 src;
  RotzoomFillRandom(src, 200, 150, 4);
  struct R {
    int x, y, w, h;
  };
  for (const R r : {R{0, 0, 257, 301}, R{10, 290, 200, -250}, R{3, 7, 50, 10}}) {
    for (bool f : {false, true}) {
      CImage32 want;
      Clear(want, 257, 301, 5);
      BltRotZoom32(&want, &src, 0.7, 1.3, f, nullptr, r.x, r.y, r.w, r.h, 100, 75);
      for (int limit : {1, 2, 16}) {
        ThreadLimit t(limit);
        CImage32 got;
        Clear(got, 257, 301, 5);
        BltRotZoom32MT(&got, &src, 0.7, 1.3, f, nullptr, r.x, r.y, r.w, r.h, 100, 75);
        EXPECT_TRUE(Same(got, want)) << "limit " << limit << " filter " << f << " h " << r.h;
      }
      // The screen surface as destination, as the view passes it.
      ThreadLimit t(4);
      CImageViewWin32 view(257, 301);
      CImage32 fill;
      Clear(fill, 257, 301, 5);
      view.Blt(0, 0, &fill);
      BltRotZoom32MT(&view, &src, 0.7, 1.3, f, nullptr, r.x, r.y, r.w, r.h, 100, 75);
      EXPECT_TRUE(Same<CImage32>(view, want)) << "view, filter " << f << " h " << r.h;
    }
  }
}

// The blit drawn band by band by its caller: each band as the whole blit gives its rows, and
// with an outside colour, nearest sampling writes it exactly where the blit leaves the
// destination alone (a fill of the rectangle before the blit); bilinear ignores it.
TEST(RotZoom32Rows, BandsGiveTheBlitOverAFill) {
  CImage32 src;
  RotzoomFillRandom(src, 61, 47, 6);
  const TBpp32 outside = TBpp32::FromValue(0xFF0A0B0Cu);
  const CVector2<double> mirrorX(-1, 1);
  struct R {
    int x, y, w, h;
  };
  struct Case {
    double angle, zoom;
    const CVector2<double>* scale;
  };
  const Case cases[] = {{0, 1, nullptr}, {0, 1, &mirrorX}, {0.4, 1, nullptr},
                        {kPi / 2, 1.7, nullptr}, {-2.2, 0.6, &mirrorX}};
  for (const Case& c : cases)
    for (bool f : {false, true})
      for (const R r : {R{0, 0, 90, 71}, R{-7, 60, 120, -45}, R{12, 5, 30, 20}}) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " zoom " << c.zoom
                                          << " filter " << f << " rect " << r.x << "," << r.y);
        CImage32 plain, filled, bands, banded;
        Clear(plain, 90, 71, 8);
        BltRotZoom32(&plain, &src, c.angle, c.zoom, f, c.scale, r.x, r.y, r.w, r.h, 30, 23);
        Clear(filled, 90, 71, 8);
        filled.Fill(r.x + std::min(r.w, 0), r.y + std::min(r.h, 0), std::abs(r.w), std::abs(r.h),
                    outside);
        BltRotZoom32(&filled, &src, c.angle, c.zoom, f, c.scale, r.x, r.y, r.w, r.h, 30, 23);
        Clear(bands, 90, 71, 8);
        Clear(banded, 90, 71, 8);
        const CBltRotZoom32Rows blit(&bands, &src, c.angle, c.zoom, f, c.scale, r.x, r.y, r.w,
                                     r.h, 30, 23);
        const CBltRotZoom32Rows blitOut(&banded, &src, c.angle, c.zoom, f, c.scale, r.x, r.y,
                                        r.w, r.h, 30, 23);
        ASSERT_TRUE(blit.Drawing());
        for (int y = -3; y < 75; y += 7) {  // bands past both ends are clipped
          blit.Draw(y, y + 7);
          blitOut.Draw(y, y + 7, &outside);
        }
        EXPECT_TRUE(Same(bands, plain));
        EXPECT_TRUE(Same(banded, filled));
      }
  // Nothing to draw: no band writes.
  CImage32 got, want;
  Clear(got, 20, 20, 9);
  Clear(want, 20, 20, 9);
  const CBltRotZoom32Rows none(&got, &src, 0.3, 0.0, false, nullptr, 0, 0, 20, 20, 5, 5);
  EXPECT_FALSE(none.Drawing());
  none.Draw(0, 20, &outside);
  EXPECT_TRUE(Same(got, want));
}

// ---- Plain BltRotZoom ----

template <class Img>
class RotZoomPlain : public ::testing::Test {};
using PlainKinds = ::testing::Types<CImage8, CImage32>;
TYPED_TEST_SUITE(RotZoomPlain, PlainKinds);

TYPED_TEST(RotZoomPlain, MatchesThePerPixelReference) {
  TypeParam src;
  RotzoomFillRandom(src, 53, 41, 6);
  const CVector2<double> squash(-1.25, 0.8);
  // Under valgrind every fifth case (5 shares no factor with the table's sides).
  const int step = kelm::testing_memcheck::MemcheckStep(96, 20);
  int k = 0;
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic, TPixelGetFilter(3)})
    for (double a : {0.0, 0.4, -2.2, kPi / 2})
      for (double z : {1.0, 0.45, 2.6})
        for (const CVector2<double>* sc : {static_cast<const CVector2<double>*>(nullptr), &squash}) {
          const int kase = k++;
          if (kase % step != 0) continue;
          const Geo g{a, z, f, sc, -4, 5, 70, 60, 26.5, 20.25, 3.5, -2};
          SCOPED_TRACE(::testing::Message() << "case " << kase);
          TypeParam got, want;
          Clear(got, 65, 57, 7);
          Clear(want, 65, 57, 7);
          BltRotZoom(&got, &src, g.angle, g.zoom, g.filter, g.scale, g.x, g.y, g.w, g.h, g.cx,
                     g.cy, g.ox, g.oy);
          RefRotZoom(want, src, g);
          ASSERT_TRUE(Same(got, want));
        }
}

TYPED_TEST(RotZoomPlain, IdentityAndOddWidth) {
  using P = typename TypeParam::Pixel;
  TypeParam src;
  RotzoomFillRandom(src, 12, 10, 8);
  TypeParam d;
  // Even sides, centre at half the source: nearest reproduces the source, bilinear samples half
  // a pixel in (fraction 128 toward the right and lower neighbours).
  d.Resize(12, 10);
  BltRotZoom(&d, &src, 0, 1, PGF_Nearest, nullptr, 0, 0, 12, 10, 6, 5, 0, 0);
  EXPECT_TRUE(Same(d, src));
  BltRotZoom(&d, &src, 0, 1, PGF_Bilinear, nullptr, 0, 0, 12, 10, 6, 5, 0, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      P want{};
      PixelGetAA(&src, int64_t{x} * 65536 + 32768, int64_t{y} * 65536 + 32768, want);
      ASSERT_TRUE(d.PixelGet(x, y) == want) << x << "," << y;
    }
  // Odd sides: the halves truncate while the centre keeps its .5, so (X, Y) samples source
  // (X + 1, Y + 1) at fraction 0, for nearest and bilinear alike.
  TypeParam odd;
  odd.Resize(11, 9);
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear}) {
    odd.Fill(P{});
    BltRotZoom(&odd, &src, 0, 1, f, nullptr, 0, 0, 11, 9, 5.5, 4.5, 0, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        P want = src.PixelGet(x + 1, y + 1);
        if (f == PGF_Bilinear) PixelGetAA(&src, int64_t{x + 1} << 16, int64_t{y + 1} << 16, want);
        ASSERT_TRUE(odd.PixelGet(x, y) == want) << x << "," << y;
      }
  }
  // Width -10 at x 20 fills columns 10 .. 19.
  TypeParam wide;
  RotzoomFillRandom(wide, 30, 4, 9);
  TypeParam before;
  before.Copy(wide);
  BltRotZoom(&wide, &src, 0, 1, PGF_Bilinear, nullptr, 20, 0, -10, 4, 3, 2, 0, 0);
  for (int x = 0; x < 30; ++x)
    EXPECT_EQ(wide.PixelGet(x, 1) == before.PixelGet(x, 1), x < 10 || x >= 20) << x;
}

TEST(RotZoomBands, OnePer128RowsUpToTheThreadLimit) {
  struct C {
    int limit, rows, bands;
  };
  for (const C c : {C{16, 300, 2}, C{7, 1000, 7}, C{16, 255, 1}, C{16, 0, 1}, C{1, 5000, 1}}) {
    ThreadLimit t(c.limit);
    EXPECT_EQ(BltRotZoomBandCount(c.rows), c.bands) << c.rows;
  }
}

template <class Img>
class RotZoomPlainThreads : public ::testing::Test {};
TYPED_TEST_SUITE(RotZoomPlainThreads, PlainKinds);

TYPED_TEST(RotZoomPlainThreads, BandsEqualTheSerialBlit) {
  TypeParam src;
  RotzoomFillRandom(src, 90, 80, 10);
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    for (int h : {1000, -700}) {
      TypeParam want;
      Clear(want, 40, 1000, 11);
      BltRotZoom(&want, &src, 0.9, 0.37, f, nullptr, 2, h > 0 ? 0 : 900, 35, h, 45, 40, 1.5, 0);
      for (int limit : {1, 2, 16}) {
        ThreadLimit t(limit);
        TypeParam got;
        Clear(got, 40, 1000, 11);
        BltRotZoomMT(&got, &src, 0.9, 0.37, f, nullptr, 2, h > 0 ? 0 : 900, 35, h, 45, 40, 1.5,
                     0);
        EXPECT_TRUE(Same(got, want)) << "filter " << f << " limit " << limit << " h " << h;
      }
    }
  }
}

// ---- Tiled ----

uint32_t Hash(int x, int y) {
  uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  v ^= v >> 13;
  return v * 0x9E3779B1u;
}
TBpp1 Make(TBpp1*, uint32_t v) { return TBpp1{uint8_t((v >> 9) & 1)}; }
TBpp8 Make(TBpp8*, uint32_t v) { return TBpp8{uint8_t((v >> 20) & 3 ? v >> 8 : 0)}; }
TBpp16 Make(TBpp16*, uint32_t v) { return TBpp16{uint16_t((v >> 20) & 3 ? v >> 4 : 0)}; }
TBpp32 Make(TBpp32*, uint32_t v) {
  return (v >> 20) & 3 ? TBpp32::FromValue(v | 0xFF000000u) : TBpp32{};
}
TBpp64 Make(TBpp64*, uint32_t v) {
  return (v >> 20) & 3 ? TBpp64::FromValue(uint64_t(v) * 0x10001ull | 0xFFFF000000000000ull)
                       : TBpp64{};
}

template <class Tile>
void FillTile(Tile& t, int w, int h, int salt) {
  using P = typename Tile::PixelType;
  t.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x / 128 + y / 128) % 3 != 1) t.PixelSet(x, y, Make((P*)nullptr, Hash(x + salt, y)));
  t.SetTileColor(1, 0, Make((P*)nullptr, 0x00F0A5C3u));  // a flat non-zero cell
}

template <class Tile>
class RotZoomTiled : public ::testing::Test {};
using TileKinds = ::testing::Types<CImageTile<CImage1, 128>, CImageTile<CImage8, 128>,
                                   CImageTile<CImage16, 128>, CImageTile<CImage32, 128>,
                                   CImageTile<CImage64, 128>>;
TYPED_TEST_SUITE(RotZoomTiled, TileKinds);

// Per pixel: the start of every row from the double-precision mapping, the sample of the
// filter, zero samples skipped, the rest composited at full opacity.
template <class Tile>
void RefTiled(Tile& d, const Tile& s, const Geo& g) {
  using P = typename Tile::PixelType;
  int x = g.x, y = g.y, w = g.w, h = g.h;
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  const double iz = 1 / g.zoom, a = (g.scale ? g.scale->x : 1) * iz;
  const double b = (g.scale ? g.scale->y : 1) * iz;
  const double c = std::cos(g.angle), sn = std::sin(g.angle);
  const double bx = g.cx + 0.5 + (c * g.ox - sn * g.oy), by = g.cy + 0.5 + (sn * g.ox + c * g.oy);
  const int hw = d.Width() / 2, hh = d.Height() / 2;
  const int64_t stepX = int32_t(65536.0 * a * c), stepY = int32_t(65536.0 * a * sn);
  const int x0 = std::max(x, 0), x1 = std::min(x + w, d.Width());
  const auto full = typename Tile::Opacity(sizeof(typename Tile::Opacity) == 2 ? 65535 : 255);
  for (int Y = std::max(y, 0); Y < std::min(y + h, d.Height()); ++Y) {
    const double u = (x0 - hw) * a, v = (Y - hh) * b;
    int64_t px = int32_t(65536.0 * (bx + (c * u - sn * v)));
    int64_t py = int32_t(65536.0 * (by + (sn * u + c * v)));
    for (int X = x0; X < x1; ++X, px += stepX, py += stepY) {
      P out{};
      if constexpr (Tile::kBitsPerPixel != 1) {
        if (g.filter == PGF_Bilinear) PixelGetAA(&s, px, py, out);
        if (g.filter == PGF_Bicubic) PixelGetBC(&s, px, py, out, false);
      }
      if (Tile::kBitsPerPixel == 1 || g.filter == PGF_Nearest) out = s.PixelGet(int(px >> 16), int(py >> 16));
      if (tile_detail::Value(out) != 0) d.PixelSetDA(X, Y, out, full);
    }
  }
}

template <class Tile>
::testing::AssertionResult SameTiles(const Tile& a, const Tile& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

TYPED_TEST(RotZoomTiled, MatchesThePerPixelReference) {
  TypeParam src;
  FillTile(src, 300, 200, 0);
  const CVector2<double> flip(1, -1);
  // Under valgrind every fifth case, which still meets each filter, angle, zoom and flip.
  const int step = kelm::testing_memcheck::MemcheckStep(18, 4);
  int k = 0;
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic})
    for (double a : {0.0, 0.6, -2.5})
      for (double z : {0.7, 1.9}) {
        const int kase = k++;
        if (kase % step != 0) continue;
        const Geo g{a, z, f, kase % 2 ? &flip : nullptr, 190, -10, -180, 170, 150, 100, 0.5, 3};
        SCOPED_TRACE(::testing::Message() << "case " << kase);
        TypeParam got, want;
        FillTile(got, 200, 150, 7);
        FillTile(want, 200, 150, 7);
        BltRotZoomTiled(&got, &src, g.angle, g.zoom, g.filter, g.scale, g.x, g.y, g.w, g.h,
                        g.cx, g.cy, g.ox, g.oy, nullptr);
        RefTiled(want, src, g);
        ASSERT_TRUE(SameTiles(got, want));
      }
}

// A quarter turn through the rotate-zoom blit lands every pixel where RotRightTile puts it.
TYPED_TEST(RotZoomTiled, QuarterTurnEqualsRotRightTile) {
  const int w = 300, h = 170;
  TypeParam src, turned, scratch, blit;
  FillTile(src, w, h, 3);
  FillTile(turned, w, h, 3);
  RotRightTile(turned, scratch, nullptr);
  blit.Resize(h, w);
  // Destination (X, Y) samples (cx + 0.5 + (Y - hh), cy + 0.5 - (X - hw)) at angle -pi/2.
  const int hw = h / 2, hh = w / 2;
  BltRotZoomTiled(&blit, &src, -kPi / 2, 1, PGF_Nearest, nullptr, 0, 0, h, w, double(hh),
                  double(h - 1 - hw), 0, 0, nullptr);
  ASSERT_EQ(turned.Width(), blit.Width());
  EXPECT_TRUE(SameTiles(blit, turned));
}

// 40000 pixels across: positions pass 2^31 in 16.16 and must not wrap.
TEST(RotZoomWide, PositionsPast32768PixelsDoNotWrap) {
  const int w = 40000, h = 3;
  CImage32 src32;
  RotzoomFillRandom(src32, w, h, 12);
  CImage32 d32(w, h);
  d32.Fill(TBpp32{});
  BltRotZoom32(&d32, &src32, 0, 1, false, nullptr, w / 2, 1);
  EXPECT_TRUE(Same(d32, src32));
  CImage8 src8, d8(w, h);
  RotzoomFillRandom(src8, w, h, 13);
  d8.Fill(TBpp8{});
  BltRotZoom(&d8, &src8, 0, 1, PGF_Nearest, nullptr, 0, 0, w, h, w / 2, 1, 0, 0);
  EXPECT_TRUE(Same(d8, src8));
  CImageTile<CImage8, 128> t8, dt8;
  FillTile(t8, w, h, 4);
  dt8.Resize(w, h);
  BltRotZoomTiled(&dt8, &t8, 0, 1, PGF_Nearest, nullptr, 0, 0, w, h, w / 2, 1, 0, 0, nullptr);
  EXPECT_TRUE(SameTiles(dt8, t8));
}

TEST(RotZoomTiledEdges, ZeroSamplesAndBitsOnlyAdd) {
  // An all-zero source changes nothing; a 1-bit destination only gains set bits.
  CImageTile<CImage32, 128> zero, d32;
  zero.Resize(50, 50);
  FillTile(d32, 60, 60, 1);
  CImageTile<CImage32, 128> before(&d32);
  BltRotZoomTiled(&d32, &zero, 0.3, 1.2, PGF_Bilinear, nullptr, 0, 0, 60, 60, 25, 25, 0, 0,
                  nullptr);
  EXPECT_TRUE(SameTiles(d32, before));
  CImageTile<CImage1, 128> bits, d1;
  FillTile(bits, 60, 60, 2);
  FillTile(d1, 60, 60, 5);
  CImageTile<CImage1, 128> old(&d1);
  BltRotZoomTiled(&d1, &bits, 1.0, 0.8, PGF_Bicubic, nullptr, 0, 0, 60, 60, 30, 30, 0, 0,
                  nullptr);
  int gained = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      ASSERT_GE(d1.PixelGet(x, y).v, old.PixelGet(x, y).v);
      gained += d1.PixelGet(x, y).v != old.PixelGet(x, y).v;
    }
  EXPECT_GT(gained, 0);
  // Filter 3 and zoom 0 write nothing.
  CImageTile<CImage1, 128> again(&d1);
  BltRotZoomTiled(&d1, &bits, 0.5, 1, TPixelGetFilter(3), nullptr, 0, 0, 60, 60, 30, 30, 0, 0,
                  nullptr);
  BltRotZoomTiled(&d1, &bits, 0.5, 0, PGF_Nearest, nullptr, 0, 0, 60, 60, 30, 30, 0, 0, nullptr);
  EXPECT_TRUE(SameTiles(d1, again));
}

}  // namespace
}  // namespace kelm
