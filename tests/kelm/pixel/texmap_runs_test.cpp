// A span drawn at full coverage (no mask, no texture) is written a run at a time; a mask of 255
// everywhere draws the same span pixel by pixel. Both must leave the same destination, over
// sources and destinations whose alphas are 0, 255 or between, in blocks and in noise, at
// several opacities, for turned and zoomed quads that cross cell edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "tests/support/seeded_pixel.h"

namespace kelm {
namespace {

using Tile32 = CImageTile<CImage32, 128>;
using Tile8 = CImageTile<CImage8, 128>;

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
  Tile8 full;
  full.Resize(420, 380);
  for (int r = 0; r < full.Rows(); ++r)
    for (int c = 0; c < full.Columns(); ++c) full.SetTileColor(c, r, TBpp8{255});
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
    Tile32 runs, walk;
    TexmapRunsPaint(runs, 420, 380, 23);
    TexmapRunsPaint(walk, 420, 380, 23);
    ASSERT_TRUE((Texmap<Tile32, Tile32, Tile8>(&info, &runs, &src, nullptr, &quad)));
    ASSERT_TRUE((Texmap<Tile32, Tile32, Tile8>(&info, &walk, &src, &full, &quad)));
    int differ = 0;
    for (int y = 0; y < 380; ++y)
      for (int x = 0; x < 420; ++x) differ += runs.PixelGet(x, y) != walk.PixelGet(x, y);
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
}  // namespace kelm
