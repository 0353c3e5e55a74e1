#include "kelm/fill/fill_grad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile_ops.h"

namespace kelm {
namespace {

using Tile8 = CImageTile<CImage8>;
using Tile16 = CImageTile<CImage16>;
using Tile32 = CImageTile<CImage32>;
using Tile64 = CImageTile<CImage64>;
using Tile1 = CImageTile<CImage1>;

constexpr TBpp32 kBlack32{0, 0, 0, 255};
constexpr TBpp32 kWhite32{255, 255, 255, 255};
constexpr TBpp64 kBlack64{0, 0, 0, 65535};
constexpr TBpp64 kWhite64{65535, 65535, 65535, 65535};

CGradParam Geometry(double x1, double y1, double x2, double y2, TGradType type,
                    TGradSpread spread, bool keepAlpha = false) {
  CGradParam g;
  g.Set(x1, y1, x2, y2, type, spread);
  g.keepAlpha = keepAlpha;
  return g;
}

// ---- A reference of the gradient formula in doubles, written from its description ----
//
// u is the position along the gradient in units of 1/N of its length (N = M + 1 for the linear
// kind, whose fixed point puts the end at N; M for the radial kind), tol how far the integer
// drawers may stray from it. Every spread is 1-Lipschitz in u (repeat on the circle of N), so
// a drawn t within tol + 1 of the folded reference is right.
struct RefPos {
  double u;
  double tol;
};

RefPos RefLinear(const CGradParam& g, int64_t m, int x, int y) {
  const double dx = g.x2 - g.x1, dy = g.y2 - g.y1;
  const double pos = ((x - g.x1) * dx + (y - g.y1) * dy) / (dx * dx + dy * dy);
  // Three coefficients truncated to 1/65536 each: the error grows with the coordinates.
  const double vTol = std::abs(x) + std::abs(y) + 2.0;
  const double scale = m == 255 ? 256.0 : 1.0;
  return {pos * 65536.0 / scale, vTol / scale + 1.0};
}

// The tile jobs measure from the truncated centre and divide their pad by the truncated F.
RefPos RefRadial(const CGradParam& g, bool tileJobs, int64_t m, TGradSpread spread, int x, int y) {
  const double cx = tileJobs ? std::trunc(g.x1) : g.x1;
  const double cy = tileJobs ? std::trunc(g.y1) : g.y1;
  const double dx = g.x2 - g.x1, dy = g.y2 - g.y1;
  const double d = std::hypot(x - cx, y - cy);
  if (spread == GRAD_PAD) {
    // The squared ratio of the distances.
    const double f = dx * dx + dy * dy;
    return {double(m) * d * d / (tileJobs ? std::trunc(f) : f), 1.0};
  }
  return {double(m) * d / std::hypot(dx, dy), 1.0};
}

// Distance of t from the folded reference position.
double RefError(int64_t t, const RefPos& r, int64_t m, TGradSpread spread) {
  const double n = double(m + 1);
  if (spread == GRAD_REPEAT) {
    double d = std::fmod(std::abs(t - r.u), n);
    return std::min(d, n - d);
  }
  if (spread == GRAD_REFLECT) {
    const double w = std::fmod(std::abs(r.u), 2 * n);
    return std::abs(t - (w < n ? w : 2 * n - w));
  }
  return std::abs(t - std::clamp(r.u, 0.0, double(m)));
}

// What the colour mode exposes of t with colours chosen for it (A black, B white for mode 0,
// A white fading for modes 1 and 2, a transparent destination): mode 0 leaves t in the red
// channel, mode 1 leaves M - t in alpha, mode 2 t in alpha.
int64_t ExposedT(TGradColor mode, int64_t m, int64_t red, int64_t alpha) {
  if (mode == GRADCOLOR_AB) return red;
  return mode == GRADCOLOR_A_OUT ? m - alpha : alpha;
}

struct FormulaCase {
  TGradType type;
  TGradSpread spread;
  TGradColor mode;
};

std::string CaseName(const FormulaCase& c) {
  const char* types[] = {"linear", "radial"};
  const char* spreads[] = {"pad", "repeat", "reflect"};
  return std::string(types[c.type]) + "/" + spreads[c.spread] + "/mode" + std::to_string(c.mode);
}

std::vector<FormulaCase> AllFormulaCases() {
  std::vector<FormulaCase> cases;
  for (TGradType t : {GRAD_LINEAR, GRAD_RADIAL})
    for (TGradSpread s : {GRAD_PAD, GRAD_REPEAT, GRAD_REFLECT})
      for (TGradColor m : {GRADCOLOR_AB, GRADCOLOR_A_OUT, GRADCOLOR_A_IN}) cases.push_back({t, s, m});
  return cases;
}

// The slanted geometry of the table: a non-integer start so that the row drawers' exact centre
// and the tile jobs' truncated one differ, and a length that repeats several times over the image.
CGradParam TableGeometry(const FormulaCase& c) {
  if (c.type == GRAD_LINEAR) return Geometry(30.5, 20.25, 70.75, 45.5, c.type, c.spread);
  return Geometry(60.75, 40.25, 85.5, 58.0, c.type, c.spread);
}

template <class Image>
void ExpectMatchesReference(const Image& img, const FormulaCase& c, const CGradParam& g,
                            int64_t m, bool tileJobs) {
  int bad = 0;
  double worst = 0;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      const int64_t t = ExposedT(c.mode, m, p.r, p.a);
      const RefPos r = c.type == GRAD_LINEAR ? RefLinear(g, m, x, y)
                                             : RefRadial(g, tileJobs, m, c.spread, x, y);
      const double e = RefError(t, r, m, c.spread);
      worst = std::max(worst, e - r.tol);
      if (e > r.tol + 1.0 && ++bad <= 3) {
        ADD_FAILURE() << CaseName(c) << " at (" << x << ", " << y << "): t " << t << ", reference "
                      << r.u << " +- " << r.tol;
      }
    }
  }
  EXPECT_EQ(bad, 0) << CaseName(c) << " worst excess " << worst;
}

TEST(FillGradFormula, PlainRowDrawerFollowsTheDoubleReference) {
  for (const FormulaCase& c : AllFormulaCases()) {
    CImage32 img;
    img.Resize(150, 110);
    img.Fill(TBpp32{});
    CGradParam g = TableGeometry(c);
    NRECT r(0, 0, img.Width(), img.Height());
    const TBpp32 a = c.mode == GRADCOLOR_AB ? kBlack32 : kWhite32;
    ASSERT_TRUE((DrawGrad<CImage32, CImage8>(img, nullptr, &r, 0, 0, &g, a, kWhite32, c.mode,
                                            nullptr)));
    ExpectMatchesReference(img, c, g, 255, false);
  }
}

TEST(FillGradFormula, SixteenBitRowAndTileDrawersFollowTheDoubleReference) {
  for (const FormulaCase& c : AllFormulaCases()) {
    for (bool tiled : {false, true}) {
      Tile64 img;
      ASSERT_TRUE(img.Resize(150, 110));
      CGradParam g = TableGeometry(c);
      NRECT r(0, 0, img.Width(), img.Height());
      const TBpp64 a = c.mode == GRADCOLOR_AB ? kBlack64 : kWhite64;
      const bool ok =
          tiled ? DrawGradTile<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, a, kWhite64, c.mode,
                                              nullptr)
                : DrawGrad<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, a, kWhite64, c.mode, nullptr);
      ASSERT_TRUE(ok);
      SCOPED_TRACE(tiled ? "DrawGradTile" : "DrawGrad");
      ExpectMatchesReference(img, c, g, 65535, tiled);
    }
  }
}

// ---- Worked values ----

// t of each pixel of row y, read through mode 2 on a transparent 32-bit image.
std::vector<int> RowT32(const CGradParam& g0, int width, int y) {
  CGradParam g = g0;
  CImage32 img;
  img.Resize(width, y + 1);
  img.Fill(TBpp32{});
  NRECT r(0, 0, width, y + 1);
  EXPECT_TRUE((DrawGrad<CImage32, CImage8>(img, nullptr, &r, 0, 0, &g, kWhite32, kWhite32,
                                          GRADCOLOR_A_IN, nullptr)));
  std::vector<int> t;
  for (int x = 0; x < width; ++x) t.push_back(img.PixelGet(x, y).a);
  return t;
}

TEST(FillGradFormula, LinearPadRampsOnePerPixelFromTheStart) {
  const auto t = RowT32(Geometry(100, 0, 356, 0, GRAD_LINEAR, GRAD_PAD), 420, 0);
  for (int x = 0; x < 420; ++x) {
    const int want = x < 100 ? 0 : (x >= 355 ? 255 : x - 100);
    ASSERT_EQ(t[size_t(x)], want) << "x " << x;
  }
}

TEST(FillGradFormula, LinearRepeatAndReflectPeriods) {
  const auto rep = RowT32(Geometry(100, 0, 356, 0, GRAD_LINEAR, GRAD_REPEAT), 900, 0);
  const auto refl = RowT32(Geometry(100, 0, 356, 0, GRAD_LINEAR, GRAD_REFLECT), 900, 0);
  for (int x = 0; x < 900; ++x) {
    const int u = x - 100;  // one step per pixel
    EXPECT_EQ(rep[size_t(x)], ((u % 256) + 256) % 256) << x;
    const int w = std::abs(u) % 512;
    EXPECT_EQ(refl[size_t(x)], w < 256 ? w : 511 - w) << x;
  }
}

TEST(FillGradFormula, RadialPadAtHalfTheLengthIsAQuarter) {
  // Centre (0, 0), length 200: the pixel at distance 100 gets trunc(255 / 4) = 63, not 127.
  const auto t = RowT32(Geometry(0, 0, 200, 0, GRAD_RADIAL, GRAD_PAD), 260, 0);
  EXPECT_EQ(t[100], 63);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[199], 252);  // 255 * 199² / 200² = 252.46
  EXPECT_EQ(t[200], 255);
  EXPECT_EQ(t[250], 255);
  // Repeat restarts every 256/255 of the length: at distance 201, 255·201/200 = 256.2 wraps to 0.
  const auto rep = RowT32(Geometry(0, 0, 200, 0, GRAD_RADIAL, GRAD_REPEAT), 260, 0);
  EXPECT_EQ(rep[100], 127);
  EXPECT_EQ(rep[200], 255);
  EXPECT_EQ(rep[201], 0);
}

// ---- Opacity: mask weight and the full range at 16 bits ----

TEST(FillGradOpacity, MaskWeightsEveryColourMode) {
  CImage8 mask;
  mask.Resize(4, 1);
  mask.Fill(TBpp8{128});
  mask.PixelSet(3, 0, TBpp8{0});
  struct Case {
    TGradColor mode;
    int alpha32;
    int alpha64;
  } cases[] = {
      {GRADCOLOR_AB, 128, 128 * 257},        // the mask's value is the opacity
      {GRADCOLOR_A_OUT, 128, 128 * 257},     // t = 0 at the start: full fade weight
      {GRADCOLOR_A_IN, 0, 0},                // t = 0: transparent
  };
  for (const Case& c : cases) {
    CGradParam g = Geometry(0, 0, 1000, 0, GRAD_LINEAR, GRAD_PAD);
    NRECT r(0, 0, 4, 1);
    CImage32 img;
    img.Resize(4, 1);
    img.Fill(TBpp32{});
    ASSERT_TRUE((DrawGrad<CImage32, CImage8>(img, &mask, &r, 0, 0, &g, kWhite32, kWhite32, c.mode,
                                            nullptr)));
    EXPECT_EQ(img.PixelGet(0, 0).a, c.alpha32) << c.mode;
    EXPECT_EQ(img.PixelGet(3, 0).Value(), 0u) << "mask 0 leaves the pixel";

    Tile64 img64;
    Tile8 mask8;
    ASSERT_TRUE(img64.Resize(4, 1));
    ASSERT_TRUE(mask8.Resize(4, 1));
    mask8.Copy(&mask);
    ASSERT_TRUE((DrawGradTile<Tile64, Tile8>(img64, &mask8, &r, 0, 0, &g, kWhite64, kWhite64,
                                            c.mode, nullptr)));
    EXPECT_EQ(img64.PixelGet(0, 0).a, c.alpha64) << c.mode;
    EXPECT_EQ(img64.PixelGet(3, 0).Value(), 0u);
  }
}

TEST(FillGradOpacity, SixteenBitDrawersReachFullOpacity) {
  // Full mask weight is opacity 65535 (an exact division by 255), so an opaque colour on a
  // transparent layer ends opaque, not at 65534.
  for (TGradColor mode : {GRADCOLOR_AB, GRADCOLOR_A_OUT}) {
    for (bool tiled : {false, true}) {
      Tile64 img;
      ASSERT_TRUE(img.Resize(200, 130));
      CGradParam g = Geometry(0, 0, 5000, 0, GRAD_LINEAR, GRAD_PAD);
      NRECT r(0, 0, 200, 130);
      const bool ok = tiled ? DrawGradTile<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite64,
                                                          kBlack64, mode, nullptr)
                            : DrawGrad<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite64,
                                                      kBlack64, mode, nullptr);
      ASSERT_TRUE(ok);
      EXPECT_EQ(img.PixelGet(0, 0).a, 65535) << mode << tiled;
      if (mode == GRADCOLOR_AB) {
        EXPECT_EQ(img.PixelGet(199, 129).a, 65535);
      }
    }
    // The 16-bit density image: a full-strength write of 65535 over 0 lands on 65535.
    Tile16 d;
    ASSERT_TRUE(d.Resize(10, 10));
    CGradParam g = Geometry(0, 0, 5000, 0, GRAD_LINEAR, GRAD_PAD);
    NRECT r(0, 0, 10, 10);
    ASSERT_TRUE((DrawGradTile<Tile16, Tile8>(d, nullptr, &r, 0, 0, &g, TBpp16{65535},
                                            TBpp16{65535}, mode, nullptr)));
    EXPECT_EQ(d.PixelGet(0, 0).v, 65535);
  }
}

// ---- The 64-bit destination-alpha write against the blend kernel ----

TEST(FillGradKernel, FastDestinationAlphaWriteEqualsTheKernel) {
  std::mt19937 rng(14);
  const uint16_t edges[] = {0, 1, 2, 255, 256, 32768, 65279, 65534, 65535};
  auto pick = [&](int k) { return k < 3 ? edges[rng() % 9] : uint16_t(rng()); };
  int checked = 0;
  for (int i = 0; i < 400000; ++i) {
    const int k = int(rng() % 6);
    TBpp64 d{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), pick(k)};
    TBpp64 s{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), pick(k + 1)};
    if (rng() % 8 == 0) s.g = d.g;  // equal channels take the kernel's shortcut
    const uint16_t op = pick(k + 2);
    TBpp64 want = d, got = d;
    PixelSetDA(&want, &s, op);
    grad_detail::PixelSetDA64(&got, s, op);
    ASSERT_EQ(got, want) << "d " << d.Value() << " s " << s.Value() << " op " << op;
    ++checked;
  }
  EXPECT_EQ(checked, 400000);
}

// ---- Row drawer against tile drawer, every depth ----

// Coloured cells (a flat grey cell, tiles of varying alpha) and empty cells, so that the
// destination-alpha writes and keepAlpha's coloured area both matter.
template <class Tile, class P>
void Furnish(Tile& img, P flat, P a, P b) {
  ASSERT_TRUE(img.Resize(200, 140));
  img.SetTileColor(1, 0, flat);
  for (int y = 128; y < 140; ++y) {
    for (int x = 0; x < 128; ++x) img.PixelSet(x, y, ((x * 7 + y * 3) % 5) < 2 ? a : b);
  }
}

void FurnishMask(Tile8& mask) {
  ASSERT_TRUE(mask.Resize(310, 260));
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 310; ++x) mask.PixelSet(x, y, TBpp8{uint8_t((x * 13 + y * 5) % 256)});
}

template <class Tile, class P>
void ExpectTileEqualsRow(P flat, P a, P b, P c1, P c2) {
  Tile8 mask;
  FurnishMask(mask);
  int cases = 0;
  for (TGradType type : {GRAD_LINEAR, GRAD_RADIAL}) {
    for (TGradSpread spread : {GRAD_PAD, GRAD_REPEAT, GRAD_REFLECT}) {
      for (TGradColor mode : {GRADCOLOR_AB, GRADCOLOR_A_OUT, GRADCOLOR_A_IN}) {
        for (int flags = 0; flags < 3; ++flags) {
          {
            const bool keep = flags == 2, useMask = flags != 0;
            // The tile jobs measure from the truncated centre and divide pad in integers; with
            // integer points both drawers compute the same t.
            CGradParam g = type == GRAD_LINEAR
                               ? Geometry(40.25, 30.5, 190.75, 120.0, type, spread, keep)
                               : Geometry(130, 90, 170, 120, type, spread, keep);
            Tile row, tile;
            Furnish(row, flat, a, b);
            Furnish(tile, flat, a, b);
            NRECT r(5, 10, 190, 125);  // DrawGrad needs the aligned rectangle to match
            NRECT aligned(0, 0, 256, 256);
            Tile8* m = useMask ? &mask : nullptr;
            ASSERT_TRUE((DrawGrad<Tile, Tile8>(row, m, &aligned, 7, -3, &g, c1, c2, mode, nullptr)));
            ASSERT_TRUE((DrawGradTile<Tile, Tile8>(tile, m, &r, 7, -3, &g, c1, c2, mode, nullptr)));
            int diff = 0;
            for (int y = 0; y < row.Height(); ++y)
              for (int x = 0; x < row.Width(); ++x)
                if (!(row.PixelGet(x, y) == tile.PixelGet(x, y)) && ++diff == 1)
                  ADD_FAILURE() << "type " << type << " spread " << spread << " mode " << mode
                                << " keep " << keep << " mask " << useMask << " at (" << x << ", "
                                << y << ")";
            EXPECT_EQ(diff, 0);
            ++cases;
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 54);
}

TEST(FillGradTile, EqualsTheRowDrawerAtEveryDepth) {
  ExpectTileEqualsRow<Tile64, TBpp64>(TBpp64{1000, 20000, 40000, 65535}, TBpp64{0, 0, 65535, 30000},
                                      TBpp64{5000, 60000, 100, 65535}, TBpp64{65535, 0, 0, 65535},
                                      TBpp64{0, 30000, 65535, 40000});
  ExpectTileEqualsRow<Tile32, TBpp32>(TBpp32{10, 80, 160, 255}, TBpp32{0, 0, 255, 120},
                                      TBpp32{20, 230, 1, 255}, TBpp32{255, 0, 0, 255},
                                      TBpp32{0, 120, 255, 160});
  ExpectTileEqualsRow<Tile16, TBpp16>(TBpp16{30000}, TBpp16{100}, TBpp16{65000}, TBpp16{65535},
                                      TBpp16{12345});
  ExpectTileEqualsRow<Tile8, TBpp8>(TBpp8{90}, TBpp8{3}, TBpp8{250}, TBpp8{255}, TBpp8{40});
}

// The row drawer on a plain image paints what it paints on the tiled image of the same depth
// (every spread, with and without a mask).
template <class Plain, class Tile, class P>
void ExpectPlainEqualsTiled(P base, P c1, P c2) {
  Tile8 mask;
  FurnishMask(mask);
  for (TGradType type : {GRAD_LINEAR, GRAD_RADIAL}) {
    for (TGradColor mode : {GRADCOLOR_AB, GRADCOLOR_A_OUT, GRADCOLOR_A_IN}) {
      for (TGradSpread spread : {GRAD_PAD, GRAD_REPEAT, GRAD_REFLECT}) {
        for (Tile8* m : {&mask, static_cast<Tile8*>(nullptr)}) {
          CGradParam g = Geometry(20.5, 10.25, 90.75, 60.5, type, spread);
          Plain plain;
          plain.Resize(150, 100);
          plain.Fill(base);
          Tile tiled;
          ASSERT_TRUE(tiled.Resize(150, 100));
          tiled.SetTileColor(0, 0, base);
          tiled.SetTileColor(1, 0, base);
          NRECT r(3, 4, 140, 90);
          ASSERT_TRUE((DrawGrad<Plain, Tile8>(plain, m, &r, 2, 1, &g, c1, c2, mode, nullptr)));
          ASSERT_TRUE((DrawGrad<Tile, Tile8>(tiled, m, &r, 2, 1, &g, c1, c2, mode, nullptr)));
          int diff = 0;
          for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x) diff += !(plain.PixelGet(x, y) == tiled.PixelGet(x, y));
          EXPECT_EQ(diff, 0) << "type " << type << " mode " << mode << " spread " << spread
                             << " mask " << (m != nullptr);
        }
      }
    }
  }
}

TEST(FillGradRow, PlainImagesOfEveryDepthMatchTheTiledOnes) {
  ExpectPlainEqualsTiled<CImage64, Tile64, TBpp64>(TBpp64{100, 200, 300, 30000},
                                                   TBpp64{65535, 0, 9, 65535}, TBpp64{0, 7, 65535, 50000});
  ExpectPlainEqualsTiled<CImage32, Tile32, TBpp32>(TBpp32{1, 2, 3, 120}, TBpp32{255, 0, 9, 255},
                                                   TBpp32{0, 7, 255, 200});
  ExpectPlainEqualsTiled<CImage16, Tile16, TBpp16>(TBpp16{3000}, TBpp16{65535}, TBpp16{100});
  ExpectPlainEqualsTiled<CImage8, Tile8, TBpp8>(TBpp8{30}, TBpp8{255}, TBpp8{1});
}

TEST(FillGradTile, PaintsWholeTilesAndOnlyThose) {
  Tile32 img;
  ASSERT_TRUE(img.Resize(400, 300));
  CGradParam g = Geometry(0, 0, 50, 50, GRAD_LINEAR, GRAD_PAD);
  NRECT r(0, 0, 10, 10);
  ASSERT_TRUE((DrawGradTile<Tile32, Tile8>(img, nullptr, &r, 0, 0, &g, kBlack32, kWhite32,
                                          GRADCOLOR_AB, nullptr)));
  EXPECT_NE(img.Tile(0, 0), nullptr);
  EXPECT_EQ(img.PixelGet(127, 127), kWhite32);  // far past the 10 x 10 rectangle
  EXPECT_EQ(img.PixelGet(0, 0), kBlack32);
  EXPECT_EQ(img.Tile(1, 0), nullptr);
  EXPECT_EQ(img.Tile(0, 1), nullptr);
  EXPECT_EQ(img.PixelGet(128, 0).Value(), 0u);
}

TEST(FillGradTile, KeepAlphaKeepsAlphaAndStaysInTheColouredCells) {
  for (bool tiled : {false, true}) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(400, 300));
    for (int y = 130; y < 250; ++y)
      for (int x = 140; x < 250; ++x) img.PixelSet(x, y, TBpp32{9, 9, 9, uint8_t(x + y)});
    CGradParam g = Geometry(0, 0, 400, 300, GRAD_LINEAR, GRAD_REFLECT, true);
    NRECT r(0, 0, 400, 300);
    const bool ok = tiled ? DrawGradTile<Tile32, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite32,
                                                        kBlack32, GRADCOLOR_AB, nullptr)
                          : DrawGrad<Tile32, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite32,
                                                    kBlack32, GRADCOLOR_AB, nullptr);
    ASSERT_TRUE(ok);
    for (int row = 0; row < img.Rows(); ++row)
      for (int col = 0; col < img.Columns(); ++col)
        if (!(col == 1 && row == 1)) {
          EXPECT_EQ(img.Tile(col, row), nullptr) << col << "," << row;
        }
    for (int y = 128; y < 256; ++y)
      for (int x = 128; x < 256; ++x) {
        const bool inside = x >= 140 && x < 250 && y >= 130 && y < 250;
        ASSERT_EQ(img.PixelGet(x, y).a, inside ? uint8_t(x + y) : 0) << x << "," << y;
      }
    EXPECT_NE(img.PixelGet(200, 200).b, 9);  // the colour did change
  }
}

// ---- Nothing drawn, refusals and far-out input ----

TEST(FillGradEdges, CoincidentPointsConicAndUnknownModeChangeNothing) {
  struct Case {
    CGradParam g;
    TGradColor mode;
    bool result;
  } cases[] = {
      {Geometry(50, 50, 50, 50, GRAD_LINEAR, GRAD_PAD), GRADCOLOR_AB, false},
      {Geometry(50, 50, 50, 50, GRAD_RADIAL, GRAD_PAD), GRADCOLOR_AB, false},
      {Geometry(0, 0, 50, 50, GRAD_CONIC, GRAD_PAD), GRADCOLOR_AB, true},
      {Geometry(0, 0, 50, 50, TGradType(7), GRAD_PAD), GRADCOLOR_AB, true},
      {Geometry(0, 0, 50, 50, GRAD_LINEAR, GRAD_PAD), GRADCOLOR_MAP, true},
      {Geometry(0, 0, 50, 50, GRAD_RADIAL, GRAD_REPEAT), TGradColor(-1), true},
      {Geometry(NAN, 0, 50, 50, GRAD_LINEAR, GRAD_PAD), GRADCOLOR_AB, false},
  };
  for (auto& c : cases) {
    NRECT r(0, 0, 200, 200);
    Tile32 a, b;
    ASSERT_TRUE(a.Resize(200, 200));
    ASSERT_TRUE(b.Resize(200, 200));
    CImage32 p;
    p.Resize(200, 200);
    p.Fill(TBpp32{});
    Tile1 one;
    ASSERT_TRUE(one.Resize(200, 200));
    struct Always {
      bool Exists(int, int, unsigned char) const { return true; }
    } dither;
    EXPECT_EQ((DrawGrad<Tile32, Tile8>(a, nullptr, &r, 0, 0, &c.g, kWhite32, kBlack32, c.mode,
                                       nullptr)),
              c.result);
    EXPECT_EQ((DrawGradTile<Tile32, Tile8>(b, nullptr, &r, 0, 0, &c.g, kWhite32, kBlack32,
                                           c.mode, nullptr)),
              c.result);
    EXPECT_EQ((DrawGrad<CImage32, CImage8>(p, nullptr, &r, 0, 0, &c.g, kWhite32, kBlack32, c.mode,
                                           nullptr)),
              c.result);
    if (c.mode == GRADCOLOR_AB) {
      EXPECT_EQ((DrawGrad1<Tile1, Tile8>(one, nullptr, &r, 0, 0, &c.g, 255, 255, c.mode, &dither,
                                         nullptr)),
                c.result);
      EXPECT_EQ(one.ColoredRect().width, 0);
    }
    EXPECT_EQ(a.ColoredRectDetail().width, 0);
    EXPECT_EQ(b.ColoredRectDetail().width, 0);
    EXPECT_EQ(p.PixelGet(100, 100).Value(), 0u);
  }
}

TEST(FillGradEdges, ExtremeGeometryStaysDefined) {
  // Run under the undefined-behaviour sanitizer: huge or tiny lengths and far-away points must
  // clamp, not overflow.
  const CGradParam geoms[] = {
      Geometry(0, 0, 1e-7, 0, GRAD_LINEAR, GRAD_REPEAT),
      Geometry(0, 0, 1e-7, 1e-7, GRAD_RADIAL, GRAD_REFLECT),
      Geometry(0.2, 0.2, 0.5, 0.5, GRAD_RADIAL, GRAD_PAD),  // F < 1: every pixel at the end
      Geometry(-1e300, 0, 1e300, 1, GRAD_LINEAR, GRAD_PAD),  // F overflows: refused
      Geometry(-3e12, 5e12, 4e12, -1e12, GRAD_LINEAR, GRAD_REFLECT),
      Geometry(-3e12, 5e12, 4e12, -1e12, GRAD_RADIAL, GRAD_PAD),
      Geometry(-3e12, 5e12, 4e12, -1e12, GRAD_RADIAL, GRAD_REPEAT),
      Geometry(2e9, -2e9, 2e9 + 1, -2e9, GRAD_RADIAL, GRAD_PAD),
  };
  for (const CGradParam& g0 : geoms) {
    for (bool tiled : {false, true}) {
      CGradParam g = g0;
      Tile64 img;
      ASSERT_TRUE(img.Resize(140, 140));
      NRECT r(0, 0, 140, 140);
      const bool ok = tiled ? DrawGradTile<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite64,
                                                          kWhite64, GRADCOLOR_A_IN, nullptr)
                            : DrawGrad<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite64,
                                                      kWhite64, GRADCOLOR_A_IN, nullptr);
      EXPECT_EQ(ok, std::isfinite((g.x2 - g.x1) * (g.x2 - g.x1)));
    }
  }
  // A gradient shorter than one pixel: the integer pad of the tile jobs sets every pixel to M.
  CGradParam g = Geometry(0.2, 0.2, 0.5, 0.5, GRAD_RADIAL, GRAD_PAD);
  Tile64 img;
  ASSERT_TRUE(img.Resize(10, 10));
  NRECT r(0, 0, 10, 10);
  ASSERT_TRUE((DrawGradTile<Tile64, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite64, kWhite64,
                                          GRADCOLOR_A_IN, nullptr)));
  EXPECT_EQ(img.PixelGet(0, 0).a, 65535);
  EXPECT_EQ(img.PixelGet(9, 9).a, 65535);
}

TEST(FillGradEdges, FarRectanglesAndMaskOffsetsAreHarmless) {
  CGradParam g = Geometry(0, 0, 100, 0, GRAD_LINEAR, GRAD_PAD);
  Tile32 img;
  ASSERT_TRUE(img.Resize(200, 100));
  Tile8 mask;
  ASSERT_TRUE(mask.Resize(200, 100));
  mask.SetTileColor(0, 0, TBpp8{255});
  mask.SetTileColor(1, 0, TBpp8{255});
  NRECT huge(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX);
  // Mask offsets that leave int32 read outside the mask: nothing is drawn.
  ASSERT_TRUE((DrawGrad<Tile32, Tile8>(img, &mask, &huge, INT32_MAX, 0, &g, kWhite32, kWhite32,
                                      GRADCOLOR_AB, nullptr)));
  ASSERT_TRUE((DrawGradTile<Tile32, Tile8>(img, &mask, &huge, 0, INT32_MIN, &g, kWhite32,
                                          kWhite32, GRADCOLOR_AB, nullptr)));
  EXPECT_EQ(img.ColoredRectDetail().width, 0);
  Tile32 fresh;
  ASSERT_TRUE(fresh.Resize(200, 100));
  NRECT away(1 << 30, 1 << 30, 500, 500);
  ASSERT_TRUE((DrawGradTile<Tile32, Tile8>(fresh, nullptr, &away, 0, 0, &g, kWhite32, kWhite32,
                                          GRADCOLOR_AB, nullptr)));
  EXPECT_EQ(fresh.ColoredRect().width, 0);
  EXPECT_FALSE((DrawGrad<Tile32, Tile8>(img, nullptr, nullptr, 0, 0, &g, kWhite32, kWhite32,
                                        GRADCOLOR_AB, nullptr)));
}

// ---- Progress ----

int gCalls = 0;
bool StopAtOnce(CCallbackInfo) {
  ++gCalls;
  return false;
}

TEST(FillGradProgress, CancelStopsAfterTheFirstRow) {
  CCallbackInfo::gLastCallbacked = NTick() - 1000;  // the next report is due
  gCalls = 0;
  CGradParam g = Geometry(0, 0, 100, 0, GRAD_LINEAR, GRAD_PAD);
  CImage32 img;
  img.Resize(50, 20);
  img.Fill(TBpp32{});
  NRECT r(0, 0, 50, 20);
  EXPECT_FALSE((DrawGrad<CImage32, CImage8>(img, nullptr, &r, 0, 0, &g, kWhite32, kWhite32,
                                            GRADCOLOR_AB, &StopAtOnce)));
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(img.PixelGet(10, 0), kWhite32);
  EXPECT_EQ(img.PixelGet(10, 1).Value(), 0u);

  CCallbackInfo::gLastCallbacked = NTick() - 1000;  // the next report is due
  Tile32 tiled;
  ASSERT_TRUE(tiled.Resize(512, 128));
  NRECT all(0, 0, 512, 128);
  const bool wasAuto = NMaxThreadAuto();
  const int before = NMaxThread();
  NSetMaxThread(1);
  EXPECT_FALSE((DrawGradTile<Tile32, Tile8>(tiled, nullptr, &all, 0, 0, &g, kWhite32, kWhite32,
                                            GRADCOLOR_AB, &StopAtOnce)));
  NSetMaxThread(wasAuto ? 0 : before);
  EXPECT_NE(tiled.Tile(0, 0), nullptr);
  EXPECT_EQ(tiled.PixelGet(300, 5).Value(), 0u) << "later tiles were allocated but not painted";
}

// ---- Threads: bit-identical to the serial run ----

template <class Tile, class P>
void ExpectThreadsMatchSerial(P c1, P c2) {
  Tile8 mask;
  FurnishMask(mask);
  for (TGradType type : {GRAD_LINEAR, GRAD_RADIAL}) {
    {
      const TGradSpread spread = type == GRAD_LINEAR ? GRAD_PAD : GRAD_REFLECT;
      CGradParam g = Geometry(120.5, 90.25, 400.75, 333.5, type, spread);
      NRECT r(0, 0, 520, 400);
      auto draw = [&](Tile& img) {
        ASSERT_TRUE(img.Resize(520, 400));
        img.SetTileColor(2, 2, c2);
        ASSERT_TRUE((DrawGradTile<Tile, Tile8>(img, &mask, &r, -20, 11, &g, c1, c2,
                                               GRADCOLOR_A_OUT, nullptr)));
      };
      Tile serial;
      NSetMultiThread(false);
      draw(serial);
      NSetMultiThread(true);
      // Every batch handed out, whatever earlier runs measured, so the tiles are shared out.
      const int64_t serialBelow = NSetRunSerialBelowNs(0);
      for (int limit : {1, 2, 3, 8, 16}) {
        NSetMaxThread(limit);
        Tile par;
        draw(par);
        bool same = true;
        for (int row = 0; row < serial.Rows() && same; ++row)
          for (int col = 0; col < serial.Columns() && same; ++col) {
            const auto* a = serial.Tile(col, row);
            const auto* b = par.Tile(col, row);
            ASSERT_TRUE(a != nullptr && b != nullptr);
            same = std::memcmp(a->Pixels(), b->Pixels(), size_t(a->BytesPerRow()) * a->Height()) == 0;
          }
        EXPECT_TRUE(same) << "limit " << limit << " type " << type << " spread " << spread;
      }
      NSetRunSerialBelowNs(serialBelow);
      NSetMaxThread(0);
    }
  }
}

TEST(FillGradThreads, TileJobsMatchTheSerialRun) {
  ExpectThreadsMatchSerial<Tile64, TBpp64>(TBpp64{65535, 100, 0, 65535}, TBpp64{0, 9000, 3, 40000});
  ExpectThreadsMatchSerial<Tile32, TBpp32>(TBpp32{255, 1, 0, 255}, TBpp32{0, 90, 3, 140});
}

// Called on the drawing thread before each worker starts: counts the tiles that exist then.
const Tile32* gWatched = nullptr;
int gFewestTilesAtStart = 1 << 30;
bool CountTilesAtStart(int) {
  int n = 0;
  for (int row = 0; row < gWatched->Rows(); ++row)
    for (int col = 0; col < gWatched->Columns(); ++col) n += gWatched->Tile(col, row) != nullptr;
  gFewestTilesAtStart = std::min(gFewestTilesAtStart, n);
  return true;
}

TEST(FillGradThreads, EveryTileExistsBeforeTheFirstJobStarts) {
  Tile32 img;
  ASSERT_TRUE(img.Resize(600, 300));  // 5 x 3 tiles, all flat
  CGradParam g = Geometry(10, 10, 500, 200, GRAD_RADIAL, GRAD_REPEAT);
  NRECT r(0, 0, 600, 300);
  gWatched = &img;
  gFewestTilesAtStart = 1 << 30;
  NSetMultiThread(true);
  NSetMaxThread(4);
  NSetThreadStartHook(&CountTilesAtStart);
  const bool ok = DrawGradTile<Tile32, Tile8>(img, nullptr, &r, 0, 0, &g, kWhite32, kBlack32,
                                              GRADCOLOR_AB, nullptr);
  NSetThreadStartHook(nullptr);
  NSetMaxThread(0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(gFewestTilesAtStart, 15);
}

// ---- 1-bit drawing through a dither ----

// A 16 x 16 ordered matrix with thresholds 0..255: at a flat density d exactly d of every 256
// pixels of an aligned block carry a dot.
struct Bayer16 {
  static int Threshold(int x, int y) {
    int v = 0;
    for (int bit = 0; bit < 4; ++bit) {
      const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
      v |= ((xb ^ yb) << (7 - 2 * bit)) | (yb << (6 - 2 * bit));
    }
    return v;
  }
  bool Exists(int x, int y, unsigned char density) const {
    return Threshold(x & 15, y & 15) < density;
  }
};

// Records the density asked for at each pixel.
struct Probe {
  int width = 0;
  std::vector<int> asked;
  bool Exists(int x, int y, unsigned char density) {
    asked[size_t(y * width + x)] = density;
    return true;
  }
};

TEST(FillGrad1, BayerMatrixHasEveryThresholdOnce) {
  std::vector<int> seen(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ++seen[size_t(Bayer16::Threshold(x, y))];
  for (int v : seen) ASSERT_EQ(v, 1);
}

TEST(FillGrad1, DensitiesFollowTheGradient) {
  // Mode 0 from A = 200 down to B = 10: density A + trunc(t·(B - A) / 255), toward zero.
  Tile1 img;
  ASSERT_TRUE(img.Resize(400, 2));
  Probe probe;
  probe.width = 400;
  probe.asked.assign(800, -1);
  CGradParam g = Geometry(100, 0, 356, 0, GRAD_LINEAR, GRAD_PAD);
  NRECT r(0, 0, 400, 2);
  ASSERT_TRUE((DrawGrad1<Tile1, Tile8>(img, nullptr, &r, 0, 0, &g, 200, 10, GRADCOLOR_AB, &probe,
                                       nullptr)));
  for (int x = 0; x < 400; ++x) {
    const int t = std::clamp(x - 100, 0, 255);
    ASSERT_EQ(probe.asked[size_t(x)], 200 + t * (10 - 200) / 255) << x;
  }
  EXPECT_EQ(probe.asked[101], 200);  // trunc(-190/255) is 0, not -1
  // Modes 1 and 2: trunc((255 - a)·A / 255).
  probe.asked.assign(800, -1);
  Tile1 fresh;
  ASSERT_TRUE(fresh.Resize(400, 2));
  ASSERT_TRUE((DrawGrad1<Tile1, Tile8>(fresh, nullptr, &r, 0, 0, &g, 200, 10, GRADCOLOR_A_IN,
                                       &probe, nullptr)));
  for (int x = 0; x < 400; ++x) {
    const int t = std::clamp(x - 100, 0, 255);
    ASSERT_EQ(probe.asked[size_t(x)], t * 200 / 255) << x;
  }
}

TEST(FillGrad1, DotDensityMatchesTheGradientOnAverage) {
  Tile1 img;
  ASSERT_TRUE(img.Resize(512, 64));
  Bayer16 dither;
  CGradParam g = Geometry(0, 0, 512, 0, GRAD_LINEAR, GRAD_PAD);
  NRECT r(0, 0, 512, 64);
  ASSERT_TRUE((DrawGrad1<Tile1, Tile8>(img, nullptr, &r, 0, 0, &g, 0, 255, GRADCOLOR_AB, &dither,
                                       nullptr)));
  // Per 16 x 16 block: dots = the mean density of its columns, within the matrix's spread.
  for (int bx = 0; bx < 512; bx += 16) {
    for (int by = 0; by < 64; by += 16) {
      int dots = 0;
      double want = 0;
      for (int y = by; y < by + 16; ++y)
        for (int x = bx; x < bx + 16; ++x) {
          dots += img.PixelGet(x, y).v & 1;
          want += (x >> 1) / 256.0;  // t = x / 2 for a 512-pixel ramp; density = t
        }
      EXPECT_NEAR(dots, want, 6.0) << bx << "," << by;
    }
  }
}

TEST(FillGrad1, FadingModesOnlyAddDotsAndTheMaskGates) {
  Tile1 img;
  ASSERT_TRUE(img.Resize(256, 32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 256; ++x)
      if ((x + y) % 3 == 0) img.PixelSet(x, y, TBpp1{1});
  Tile8 mask;
  ASSERT_TRUE(mask.Resize(256, 32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 256; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(y < 16 ? 127 : 128)});
  Bayer16 dither;
  CGradParam g = Geometry(0, 0, 256, 0, GRAD_LINEAR, GRAD_PAD);
  NRECT r(0, 0, 256, 32);
  ASSERT_TRUE((DrawGrad1<Tile1, Tile8>(img, &mask, &r, 0, 0, &g, 255, 0, GRADCOLOR_A_OUT, &dither,
                                       nullptr)));
  int added = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool was = (x + y) % 3 == 0;
      const bool now = img.PixelGet(x, y).v & 1;
      if (was) {
        ASSERT_TRUE(now) << x << "," << y;
      }
      if (y < 16) {
        ASSERT_EQ(now, was) << "mask below 128 leaves the pixel";
      }
      added += now && !was;
    }
  EXPECT_GT(added, 500);
}

}  // namespace
}  // namespace kelm
