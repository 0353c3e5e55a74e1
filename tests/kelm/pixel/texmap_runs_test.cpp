// A span drawn at full coverage (no mask, no texture) is written a run at a time; a mask of 255
// everywhere draws the same span pixel by pixel. Both must leave the same destination, over
// sources and destinations whose alphas are 0, 255 or between, in blocks and in noise, at
// several opacities, for turned and zoomed quads that cross cell edges; the same for plain
// repeating sources and 64-bit destinations, whose runs have their own row forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "tests/support/seeded_pixel.h"

namespace kelm {
namespace {

using Tile32 = CImageTile<CImage32, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile64 = CImageTile<CImage64, 128>;

// Alpha per 8 x 8 block: 0, 255 or the noise's own; colours from the noise.
void TexmapRunsPaint(Tile32& img, int w, int h, uint32_t seed) {
  img.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TBpp32 p = velmio_test::SeededPixel<TBpp32>(seed + uint32_t(y * 4096 + x));
      const uint32_t block = velmio_test::SeededHash(seed ^ uint32_t((y / 8) * 512 + x / 8)) % 3;
      if (block == 0) p.a = 0;
      if (block == 1) p.a = 255;
      img.PixelSet(x, y, p);
    }
  }
}

// Draws the quad once a run at a time and once through a mask of 255 (pixel by pixel) onto two
// destinations painted alike: the same pixels and the same cells allocated.
template <class Dst, class Src, class Paint>
void ExpectRunsEqualMaskedWalk(const CTexmapInfo& info, const Src& src, const CTexmapVertex& quad,
                               int w, int h, Paint paint) {
  Tile8 full;
  full.Resize(w, h);
  for (int r = 0; r < full.Rows(); ++r)
    for (int c = 0; c < full.Columns(); ++c) full.SetTileColor(c, r, TBpp8{255});
  Dst runs, walk;
  paint(runs);
  paint(walk);
  ASSERT_TRUE((Texmap<Dst, Src, Tile8>(&info, &runs, &src, nullptr, &quad)));
  ASSERT_TRUE((Texmap<Dst, Src, Tile8>(&info, &walk, &src, &full, &quad)));
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += runs.PixelGet(x, y) != walk.PixelGet(x, y);
  EXPECT_EQ(differ, 0);
  if constexpr (requires { typename Dst::TileType; }) {
    EXPECT_EQ(runs.AllocatedTileRects().size(), walk.AllocatedTileRects().size());
  }
}

TEST(TexmapRuns, FullCoverageRunsEqualTheMaskedWalk) {
  const struct {
    double turn, zoom;
    int opacity;
    TPixelGetFilter filter;
  } cases[] = {
      {0.0, 1.0, 255, PGF_Nearest}, {0.52, 0.7, 255, PGF_Bilinear}, {-1.1, 1.6, 255, PGF_Bilinear},
      {0.3, 0.9, 128, PGF_Bilinear}, {2.0, 1.2, 255, PGF_Bicubic},  {0.8, 0.5, 1, PGF_Nearest},
  };
  Tile32 src;
  TexmapRunsPaint(src, 300, 260, 11);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.turn);
    CTexmapInfo info;
    info.filter = k.filter;
    info.opacity = k.opacity;
    CTexmapVertex quad;
    const double cx = 210, cy = 190, co = std::cos(k.turn) * k.zoom, si = std::sin(k.turn) * k.zoom;
    const double us[4] = {0, 300, 300, 0}, vs[4] = {0, 0, 260, 260};
    for (int i = 0; i < 4; ++i) {
      const double dx = us[i] - 150, dy = vs[i] - 130;
      quad.Add(cx + co * dx - si * dy, cy + si * dx + co * dy, us[i], vs[i]);
    }
    ExpectRunsEqualMaskedWalk<Tile32>(info, src, quad, 420, 380,
                                      [](Tile32& img) { TexmapRunsPaint(img, 420, 380, 23); });
  }
}

// Seeded pixels of any image, alpha per 8 x 8 block as above; in a tiled image the cells with
// (column + row) % 3 == 0 are left flat, one of them in a colour.
template <class Image>
void TexmapRunsPaintAny(Image& img, int w, int h, uint32_t seed) {
  using P = std::remove_cvref_t<decltype(img.PixelGet(0, 0))>;
  constexpr bool kTiled = requires { typename Image::TileType; };
  img.Resize(w, h);
  if constexpr (kTiled) img.SetTileColor(0, 0, velmio_test::SeededPixel<P>(seed));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (kTiled && (x / 128 + y / 128) % 3 == 0) continue;
      P p = velmio_test::SeededPixel<P>(seed + uint32_t(y * 4096 + x));
      const uint32_t block = velmio_test::SeededHash(seed ^ uint32_t((y / 8) * 512 + x / 8)) % 3;
      if (block == 0) p.a = 0;
      if (block == 1) p.a = decltype(p.a)(~decltype(p.a){0});
      img.PixelSet(x, y, p);
    }
  }
}

// Runs against the masked walk for one destination and source pair; the source is w x h, the
// quad maps (u0, v0) .. (u0 + w * reach, v0 + h * reach) of it, so with wrap it repeats.
template <class Dst, class Src>
void ExpectRunsEqualWalk(const Src& src, int w, int h, bool wrap, double turn, double zoom,
                         double reach, int opacity) {
  SCOPED_TRACE(testing::Message() << "wrap " << wrap << " turn " << turn << " zoom " << zoom
                                  << " reach " << reach << " opacity " << opacity);
  CTexmapInfo info;
  info.filter = PGF_Bilinear;
  info.wrap = wrap;
  info.opacity = opacity;
  CTexmapVertex quad;
  const double cx = 150.3, cy = 130.6, co = std::cos(turn) * zoom, si = std::sin(turn) * zoom;
  const double u0 = -w * (reach - 1) / 2, v0 = -h * (reach - 1) / 3;
  const double us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const double dx = (us[i] - 0.5) * w, dy = (vs[i] - 0.5) * h;
    quad.Add(cx + co * dx - si * dy, cy + si * dx + co * dy, u0 + us[i] * w * reach,
             v0 + vs[i] * h * reach);
  }
  ExpectRunsEqualMaskedWalk<Dst>(info, src, quad, 300, 260,
                                 [](Dst& img) { TexmapRunsPaintAny(img, 300, 260, 23); });
}

// The plain 32-bit source read repeating (blocks inside it four at a time, those across its
// edges wrapped one by one, transparent blocks of one colour read as nothing) into 32- and
// 64-bit tiled layers, and 64-bit runs written straight into tile rows and plain images.
TEST(TexmapRuns, RepeatingAndSixteenBitRunsEqualTheMaskedWalk) {
  const struct {
    double turn, zoom, reach;
    int opacity;
  } cases[] = {
      {0.0, 1.0, 1.0, 255}, {0.4, 1.0, 1.0, 255}, {-1.1, 1.6, 2.5, 255},
      {0.3, 0.9, 3.0, 128}, {2.0, 1.2, 0.5, 1},   {3.1, 1.3, 1.7, 0},
  };
  CImage32 plain;
  TexmapRunsPaintAny(plain, 150, 97, 5);
  // Transparent blocks of one colour, which the repeating sampler reads as 0.
  for (int y = 40; y < 56; ++y)
    for (int x = 60; x < 84; ++x) plain.PixelSet(x, y, TBpp32{9, 80, 200, 0});
  Tile64 deep;
  TexmapRunsPaintAny(deep, 200, 180, 7);
  for (const auto& k : cases) {
    ExpectRunsEqualWalk<Tile32>(plain, 150, 97, true, k.turn, k.zoom, k.reach, k.opacity);
    for (bool wrap : {false, true}) {
      ExpectRunsEqualWalk<Tile64>(plain, 150, 97, wrap, k.turn, k.zoom, k.reach, k.opacity);
    }
    ExpectRunsEqualWalk<Tile64>(deep, 200, 180, false, k.turn, k.zoom, k.reach, k.opacity);
    ExpectRunsEqualWalk<CImage64>(deep, 200, 180, false, k.turn, k.zoom, k.reach, k.opacity);
  }
}

}  // namespace
}  // namespace kelm
