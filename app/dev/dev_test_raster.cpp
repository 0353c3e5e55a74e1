// The Dev Test window's raster and transform pictures: texture mapping, mipmaps, rotation, the
// 16-bit area-cover resample, the airbrush-falloff blit, and the tile optimisation timings.
#include <cmath>
#include <numbers>
#include <string>

#include "app/dev/dev_test_win.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/pixel/mipmap_plain.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/pixel/view_texmap.h"

using kelm::TBpp16;
using kelm::TBpp32;

namespace {

constexpr uint32_t kDevRasterWhite = 0xFFFFFFFFu;
constexpr uint32_t kDevRasterFaint = 0x0FFFFFFFu;

kelm::CBltInfo<TBpp32> DevRasterBlt(kelm::TBltType type) {
  kelm::CBltInfo<TBpp32> info;
  info.cacheSlot = -1;
  info.type = type;
  info.opacity = 255;
  return info;
}

// A destination <- source corner.
struct DevCorner {
  // x and y are pixels of the view, u and v pixels of the texture. They name edges, not pixel
  // centres: an 8 x 8 texture ends at u = 8, although its last column is 7.
  double x, y, u, v;
};

// Draws one textured quad at full opacity. The corners are handed on in list order, so callers
// must go round the outline; pairing the same outline with other u, v values turns or mirrors the
// texture. The callers pass filter 0, 1 and 2 to show the same shape under each one.
void DevQuad(kelm::CImageViewWin32& view, const kelm::CImage32& tex, int filter, std::initializer_list<DevCorner> cs) {
  kelm::CTexmapVertex corners;
  for (const DevCorner& c : cs) corners.Add(c.x, c.y, c.u, c.v);
  kelm::CTexmapInfo info;
  info.filter = static_cast<kelm::TPixelGetFilter>(filter);
  info.opacity = 255;
  kelm::Texmap<kelm::CImageViewWin32, kelm::CImage32>(&info, &view, &tex, nullptr, &corners);
}

// Works per tile through SetTileColor, so no pixel is written one by one. The tile counts come
// from the image, which must have been resized before.
void DevFlat32(kelm::CImageTile<kelm::CImage32, 128>& img, uint32_t colour) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, TBpp32::FromValue(colour));
}

void DevFlat16(kelm::CImageTile<kelm::CImage16, 128>& img, uint16_t value) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, TBpp16{value});
}

void DevOptimizeAll(kelm::CImageTile<kelm::CImage32, 128>& img) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.OptimizeTile(c, r, true);
}

}  // namespace

// Red grows by 31 per column and green by 31 per row, up to 7 * 31 = 217, so neither spills into
// the next channel. The two odd corners, teal at the origin and black at the far end, make a
// turned or mirrored copy easy to tell apart.
void DevTestTexture8(kelm::CImage32& t) {
  t.Resize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | (31u * x << 16) | (31u * y << 8)));
  t.PixelSet(0, 0, TBpp32::FromValue(0xFF008080u));
  t.PixelSet(7, 7, TBpp32::FromValue(0xFF000000u));
}

// The same pattern with an odd side; the step of 35 tops out at 6 * 35 = 210.
void DevTestTexture7(kelm::CImage32& t) {
  t.Resize(7, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) t.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | (35u * x << 16) | (35u * y << 8)));
  t.PixelSet(0, 0, TBpp32::FromValue(0xFF008080u));
  t.PixelSet(6, 6, TBpp32::FromValue(0xFF000000u));
}

// The colour depends on x + y, so it repeats along diagonals: (2, 0), (1, 1) and (0, 2) all have
// sum 2 and are blue, and (1, 2) wraps round to red.
void DevTestTexture3(kelm::CImage32& t) {
  constexpr uint32_t kRgb[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  t.Resize(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) t.PixelSet(x, y, TBpp32::FromValue(kRgb[(x + y) % 3]));
}

// Every group repeats one quad for the three filters, side by side. The top row keeps the 8 x 8
// size and shows the texture upright, mirrored left to right, turned by half and turned a quarter
// clockwise, which is set only by which corner receives (0, 0) and in which direction u runs.
void TFormDevTest::ButtonTexmapClick() {
  View.Fill(TBpp32::FromValue(kDevRasterWhite));
  kelm::CImage32 t8, t7;
  DevTestTexture8(t8);
  DevTestTexture7(t7);
  for (int f = 0; f < 3; ++f) {
    double x = 1 + 10 * f;
    DevQuad(View, t8, f, {{x, 1, 0, 0}, {x + 8, 1, 8, 0}, {x + 8, 9, 8, 8}, {x, 9, 0, 8}});
    x = 40 + 10 * f;
    DevQuad(View, t8, f, {{x + 8, 1, 0, 0}, {x, 1, 8, 0}, {x, 9, 8, 8}, {x + 8, 9, 0, 8}});
    x = 80 + 10 * f;
    DevQuad(View, t8, f, {{x + 8, 9, 0, 0}, {x, 9, 8, 0}, {x, 1, 8, 8}, {x + 8, 1, 0, 8}});
    x = 120 + 10 * f;
    DevQuad(View, t8, f, {{x + 8, 1, 0, 0}, {x + 8, 9, 8, 0}, {x, 9, 8, 8}, {x, 1, 0, 8}});
  }
  for (int f = 0; f < 3; ++f) {
    double x = 1 + 10 * f;
    DevQuad(View, t7, f, {{x, 20, 0, 0}, {x + 7, 20, 7, 0}, {x + 7, 27, 7, 7}, {x, 27, 0, 7}});
    x = 40 + 10 * f;
    DevQuad(View, t7, f, {{x + 7, 20, 0, 0}, {x, 20, 7, 0}, {x, 27, 7, 7}, {x + 7, 27, 0, 7}});
  }
  // The texture is enlarged here by a whole factor: 24 / 8 = 3 in this row and 32 / 8 = 4 in the
  // next.
  for (int f = 0; f < 3; ++f) {
    const double x = 1 + 30 * f;
    DevQuad(View, t8, f, {{x, 40, 0, 0}, {x + 24, 40, 8, 0}, {x + 24, 64, 8, 8}, {x, 64, 0, 8}});
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 1 + 50 * f;
    DevQuad(View, t8, f, {{x, 80, 0, 0}, {x + 32, 80, 8, 0}, {x + 32, 112, 8, 8}, {x, 112, 0, 8}});
  }
  UpdateView();
}

void TFormDevTest::ButtonTexmap2Click() {
  // Seeding from the tick count makes the random strips differ from one click to another.
  kelm::NRandSeed(kelm::NTick());
  View.Fill(TBpp32::FromValue(kDevRasterWhite));
  kelm::CImage32 t8, t3;
  DevTestTexture8(t8);
  DevTestTexture3(t3);
  double tx[7], ty[7], bx[7], by[7];
  // The corners use indices 1 to 6, so 100 * i places them directly. With a non-negative NRand
  // result each one lies between 9 below and 10 above its grid point.
  for (int i = 1; i <= 6; ++i) {
    tx[i] = 100 * i + 10 - kelm::NRand() % 20;
    ty[i] = 100 + 10 - kelm::NRand() % 20;
    bx[i] = 100 * i + 10 - kelm::NRand() % 20;
    by[i] = 200 + 10 - kelm::NRand() % 20;
  }
  for (int f = 0; f < 3; ++f) {
    const double dy = 150.0 * f;
    // Neighbouring quads share two corners: quad i ends at tx[i + 1], bx[i + 1] and quad i + 1
    // begins there. Gaps or double cover along the common edge would therefore show. Each filter
    // gets the same strip, 150 lines lower.
    for (int i = 1; i <= 5; ++i) {
      DevQuad(View, t8, f,
              {{tx[i], ty[i] + dy, 0, 0}, {tx[i + 1], ty[i + 1] + dy, 8, 0}, {bx[i + 1], by[i + 1] + dy, 8, 8},
               {bx[i], by[i] + dy, 0, 8}});
    }
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 10 + 10 * f;
    // A trapezoid, 6 pixels wide at the top and 8 at the bottom, while the texture keeps its full
    // width at both ends.
    DevQuad(View, t8, f, {{x + 1, 200, 0, 0}, {x + 7, 200, 8, 0}, {x + 8, 208, 8, 8}, {x, 208, 0, 8}});
  }
  // The same trapezoids as plain black polygons, beside the textured ones, so the pixels covered
  // by FillPolygon and by Texmap can be compared.
  const kelm::CPolygonInfo solid;
  for (int f = 0; f < 3; ++f) {
    const double x = 40 + 10 * f;
    const kelm::TPolygon shape = {{x + 1, 200}, {x + 7, 200}, {x + 8, 208}, {x, 208}};
    kelm::FillPolygon(&solid, &View, shape, TBpp32::FromValue(0xFF000000u), 255);
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 10 + 10 * f;
    DevQuad(View, t8, f, {{x, 250, 0, 0}, {x + 8, 250, 8, 0}, {x + 8, 258, 8, 8}, {x, 258, 0, 8}});
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 10 + 10 * f;
    DevQuad(View, t8, f, {{x + 8, 300, 0, 0}, {x + 8, 308, 8, 0}, {x, 308, 8, 8}, {x, 300, 0, 8}});
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 10 + 10 * f;
    DevQuad(View, t8, f, {{x + 8, 358, 0, 0}, {x, 358, 8, 0}, {x, 350, 8, 8}, {x + 8, 350, 0, 8}});
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 10 + 10 * f;
    DevQuad(View, t3, f, {{x, 400, 0, 0}, {x + 3, 400, 3, 0}, {x + 3, 403, 3, 3}, {x, 403, 0, 3}});
  }
  for (int f = 0; f < 3; ++f) {
    const double x = 50 + 50 * f;
    DevQuad(View, t3, f, {{x, 450, 0, 0}, {x + 30, 450, 3, 0}, {x + 30, 480, 3, 3}, {x, 480, 0, 3}});
  }
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 20; ++k) {
      // Each step adds a tenth of a pixel to the pitch of 10, on both axes, so the unscaled
      // texture is seen at every tenth of a pixel offset: k = 3 lands at x = 40.3 and k = 10 at
      // 111.0.
      const double x = 10 + 10 * k + 0.1 * k;
      const double y = 550 + 10 * f + 0.1 * k;
      DevQuad(View, t3, f, {{x, y, 0, 0}, {x + 3, y, 3, 0}, {x + 3, y + 3, 3, 3}, {x, y + 3, 0, 3}});
    }
  }
  UpdateView();
}

// Draws three rows of shrinking levels on red, so that anything a level leaves uncovered shows:
// the tiled pyramid at y = 10, then the plain one at 84 with BLT_NORMAL and at 158 with BLT_COPY.
void TFormDevTest::ButtonMipmapClick() {
  View.Fill(TBpp32::FromValue(0xFFFF0000u));
  kelm::CImageTile<kelm::CImage32, 128> base;
  base.Resize(64, 64);
  DevFlat32(base, 0xFF00FF00u);
  kelm::CMipmapTile32 tiled;
  tiled.source = &base;
  tiled.ResizeLevels();
  // Level 1 is built from the base image and each later level from the one before it, so the
  // levels have to be made in rising order.
  kelm::CMipmapTile32::CreateMipmapFirst(tiled.levels[1], &base);
  for (int k = 2; k <= 10; ++k) kelm::CMipmapTile32::CreateMipmap(tiled.levels[k], tiled.levels[k - 1]);
  kelm::CBltInfo<TBpp32> normal = DevRasterBlt(kelm::BLT_NORMAL);
  int x = 10;
  for (int k = 0; k <= 9; ++k) {
    auto& level = k == 0 ? base : *tiled.levels[k];
    kelm::BltRect(&normal, View, x, 10, level, 0, 0, level.Width(), level.Height());
    x += level.Width() + 10;
  }

  kelm::CImage32 plain(64, 64);
  plain.Fill(TBpp32::FromValue(0xFF64B726u));
  kelm::CMipmap32 pyramid;
  // The pyramid only borrows this local image as its level 0. The pointer is set back to null at
  // the end, before the pyramid is destroyed.
  pyramid.levels[0] = &plain;
  for (int k = 1; k <= 10; ++k) {
    // Halves the side and rounds up, with 1 as the floor: 32, 16, 8, 4, 2, 1 for k = 1 to 6, and 1
    // from there on. Each level gets its size before the next loop fills it from its larger
    // neighbour.
    const int side = std::max(1, static_cast<int>(std::ceil(64 * std::pow(0.5, k))));
    pyramid.levels[k]->Resize(side, side);
    pyramid.levels[k]->Fill(TBpp32{});
  }
  for (int k = 1; k <= 10; ++k) kelm::CMipmap32::CreateMipmap(pyramid.levels[k], pyramid.levels[k - 1]);
  kelm::CBltInfo<TBpp32> copy = DevRasterBlt(kelm::BLT_COPY);
  for (const int y : {84, 158}) {
    kelm::CBltInfo<TBpp32>& info = y == 84 ? normal : copy;
    x = 10;
    for (int k = 0; k <= 9; ++k) {
      kelm::CImage32& level = *pyramid.levels[k];
      kelm::BltRect(&info, View, x, y, level, 0, 0, level.Width(), level.Height());
      x += level.Width() + 10;
    }
  }
  pyramid.levels[0] = nullptr;
  UpdateView();
}

// The sources of "Rot": 0 the 30 x 30 black square with a red 8 x 8 one, 1 the 4 x 4 black one
// with a red 2 x 2, 2 the 4 x 4 ramp with the red 2 x 2.
void DevTestRotSource(int kind, kelm::CImage32& src) {
  // The red square is centred in each source: 11 + 8 / 2 = 15 is the middle of 30, and 1 + 2 / 2 =
  // 2 the middle of 4.
  if (kind == 0) {
    src.Resize(30, 30);
    src.Fill(TBpp32::FromValue(0xFF000000u));
    src.Fill(11, 11, 8, 8, TBpp32::FromValue(0xFFFF0000u));
    return;
  }
  src.Resize(4, 4);
  src.Fill(TBpp32::FromValue(0xFF000000u));
  if (kind == 2) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) src.PixelSet(x, y, TBpp32::FromValue(0xFF200000u + 0x4000u * x + 0x40u * y));
  }
  // Comes after the ramp, so the ramp survives only in the 12 border pixels. Its largest value is
  // 0xFF20C0C0 at (3, 3), with no carry between channels.
  src.Fill(1, 1, 2, 2, TBpp32::FromValue(0xFFFF0000u));
}

void TFormDevTest::ButtonRotClick() {
  View.Fill(TBpp32::FromValue(kDevRasterFaint));
  constexpr double kPi = std::numbers::pi;
  // Rows come in pairs, without and with aa. The 4 x 4 sources are turned only by quarter and half
  // turns, where whole pixels map onto whole pixels.
  struct RotRow {
    int source, side, y;
    bool aa;
    std::vector<double> angles;
  };
  const RotRow rows[] = {
      {0, 20, 1, false, {0, kPi / 8, kPi / 4, kPi / 2, kPi}}, {0, 20, 31, true, {0, kPi / 8, kPi / 4, kPi / 2, kPi}},
      {1, 4, 101, false, {0, kPi / 2, kPi}},                  {1, 4, 131, true, {0, kPi / 2, kPi}},
      {2, 4, 201, false, {0, kPi / 2, kPi}},                  {2, 4, 231, true, {0, kPi / 2, kPi}},
  };
  for (const RotRow& row : rows) {
    kelm::CImage32 src;
    DevTestRotSource(row.source, src);
    for (size_t i = 0; i < row.angles.size(); ++i) {
      // Each angle gets a fresh green target, so green marks the pixels that the turned source did
      // not cover.
      kelm::CImage32 target(row.side, row.side);
      target.Fill(TBpp32::FromValue(0xFF00FF00u));
      kelm::BltRotZoom32(&target, &src, row.angles[i], 1.0, row.aa, nullptr, src.Width() / 2, src.Height() / 2);
      View.Blt(1 + 30 * static_cast<int>(i), row.y, &target);
    }
  }
  UpdateView();
}

void TFormDevTest::ButtonBltRot32Click() {
  View.Fill(TBpp32::FromValue(kDevRasterFaint));
  const int w = View.Width(), h = View.Height();
  kelm::CImage32 src(2 * w, 2 * h);
  src.Fill(TBpp32::FromValue(kDevRasterFaint));
  // The red rectangle covers half the view's width and height, and its middle is (w / 2, h / 2),
  // which is also the pivot passed below. The angle is at most 0.3 radians, about 17 degrees.
  src.Fill(w / 4, h / 4, w / 2, h / 2, TBpp32::FromValue(0xFFFF0000u));
  const double angle = kelm::FRand(0, 0.3);
  kelm::BltRotZoom32MT(&View, &src, angle, 1.0, true, nullptr, w / 2, h / 2);
  UpdateView();
}

void TFormDevTest::Button16bppClick() {
  kelm::CImageTile<kelm::CImage16, 128> tiled;
  tiled.Resize(32, 32);
  DevFlat16(tiled, 0x8000);
  // The second flat value replaces the first in every tile, so the image is 0xFFFF before the zero
  // square is filled in.
  DevFlat16(tiled, 0xFFFF);
  kelm::CBltInfo<TBpp16> fill;
  fill.cacheSlot = -1;
  fill.type = kelm::BLT_COPY;
  fill.opacity = 255;
  fill.color = TBpp16{0};
  tiled.Fill(&fill, 2, 2, 10, 10);
  kelm::CMipmapTile16 mipmap;
  mipmap.source = &tiled;
  mipmap.ResizeLevels();
  kelm::CMipmapTile16::CreateMipmapFirst(mipmap.levels[1], &tiled);
  for (int k = 2; k <= 10; ++k) kelm::CMipmapTile16::CreateMipmap(mipmap.levels[k], mipmap.levels[k - 1]);
  kelm::CImage16 small(14, 14);
  // 32 / 14 is about 2.29, so target pixels take in fractions of source pixels and the edges of
  // the square come out as in-between values.
  kelm::Stretch(&small, &tiled, 0, 0, 14, 14, kelm::STRETCH_AREA_COVER, nullptr);
  View.Fill(TBpp32::FromValue(kDevRasterWhite));
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 14; ++x) {
      const uint32_t v = small.PixelGet(x, y).v;
      // The high byte of the 16-bit value becomes the red channel: 0xFFFF shows as full red,
      // 0x8000 as red 128 and 0 as black.
      View.PixelSet(x + 10, y + 10, TBpp32::FromValue(0xFF000000u | ((v & 0xFF00u) << 8)));
    }
  }
  UpdateView();
}

void TFormDevTest::ButtonBltGaussClick() {
  View.Fill(TBpp32::FromValue(kDevRasterWhite));
  kelm::CImage32 red(200, 200);
  red.Fill(TBpp32::FromValue(0xFFFF0000u));
  kelm::CAirBrushTable table;
  table.Create(150.0, 255, 0, 1.0);
  // The falloff is centred on the middle of the 200 x 200 image. The blit record holds only a
  // pointer to the table, so the table has to live until Blt returns.
  table.SetCenter(100.0, 100.0);
  kelm::CBltInfo<TBpp32> info = DevRasterBlt(kelm::BLT_NORMAL);
  info.falloff = &table;
  View.Blt(&info, 0, 0, &red);
  UpdateView();
}

void TFormDevTest::ButtonOptimizeClick() {
  {
    kelm::CImageTile<kelm::CImage32, 128> one;
    one.Resize(128, 128);
    // White with alpha 0: the four printed numbers show whether the colour under a zero alpha
    // outlasts the optimisation.
    one.PixelSet(0, 0, TBpp32::FromValue(0x00FFFFFFu));
    DevOptimizeAll(one);
    // After optimising, the tile may have no pixel block; its single colour is then read from
    // Color instead.
    const kelm::CImage32* tile = one.Tile(0, 0);
    const TBpp32 p = tile != nullptr ? tile->PixelGet(0, 0) : one.Color(0, 0);
    AddLine("Pixel");
    for (const int channel : {p.a, p.r, p.g, p.b}) AddLine(std::to_string(channel));
  }
  const int side = DevTestConfig().optimizeSide;
  kelm::CImageTile<kelm::CImage32, 128> big;
  big.Resize(side, side);
  // Every pass rewrites all pixels of the shared image first, so nothing from the pass before
  // remains. The clock starts after that, and only the optimisation is timed.
  const auto pass = [&](const char* label, auto colourAt) {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) big.PixelSet(x, y, colourAt(x, y));
    const uint64_t t0 = kelm::NTick();
    DevOptimizeAll(big);
    AddLine(label + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(kelm::NTick() - t0))));
  };
  // Within a 128 x 128 tile each pixel has its own x, y pair and so its own colour. The two passes
  // after it use one colour throughout, first opaque and then with alpha 0.
  pass("No Optimize: ", [](int x, int y) { return TBpp32::FromValue(uint32_t(x % 256) << 16 | uint32_t(y % 256) << 8); });
  pass("Optimize: ", [](int, int) { return TBpp32::FromValue(0xFF001122u); });
  pass("Optimize Clean: ", [](int, int) { return TBpp32::FromValue(0x00112233u); });
}
