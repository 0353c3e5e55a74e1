// The texture map sets its rows up several at a time before walking them. A window of one row
// sets up that row alone, as a plain row-by-row loop would, so a destination drawn whole must
// equal one drawn a row at a time through one-row windows, and one drawn through windows whose
// edges fall inside the batches; over outlines whose rows start and stop inside a batch (a
// triangle's apex, a sliver too thin for some rows' centres, sides past the destination's edges,
// a row too steep to draw) and every filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "tests/support/seeded_pixel.h"

namespace kelm {
namespace {

using BatchTile32 = CImageTile<CImage32, 128>;
using BatchTile8 = CImageTile<CImage8, 128>;

constexpr int kBatchW = 170, kBatchH = 150;

uint32_t BatchDestSeed(int x, int y) { return 7u + uint32_t(y * 4096 + x); }

// Rows [y0, y0 + h) of the destination's starting pixels.
void BatchPaintRows(CImage32& img, int y0, int h) {
  img.Resize(kBatchW, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < kBatchW; ++x)
      img.PixelSet(x, y, velmio_test::SeededPixel<TBpp32>(BatchDestSeed(x, y0 + y)));
}

struct BatchCase {
  const char* name;
  std::vector<TTexmapVertex> corners;
};

TEST(TexmapBatches, WholeEqualsRowByRowAndWindowed) {
  const BatchCase cases[] = {
      // Corners off every side, turned: rows clipped left and right.
      {"turned past the edges", {{-30.2, 10.7, 0, 0}, {150.5, -20.3, 290, 0}, {200.1, 120.9, 290, 250}, {10.4, 160.6, 0, 250}}},
      // An apex and a base inside one batch of rows.
      {"triangle", {{60.3, 3.2, 40, 10}, {130.7, 29.9, 260, 60}, {20.6, 41.1, 30, 230}}},
      // Under a pixel wide: most rows hold no pixel centre.
      {"sliver", {{80.2, 2.5, 0, 0}, {80.9, 2.5, 10, 0}, {81.1, 140.5, 10, 250}, {80.4, 140.5, 0, 250}}},
      // A wide source over few columns near the top: those rows step past the limit and are skipped.
      {"steep top", {{40.5, 5.1, 0, 0}, {40.6, 5.1, 280, 0}, {120.3, 90.4, 280, 250}, {30.8, 90.4, 0, 250}}},
      // A perspective cell: a short quad whose rows start at an odd line.
      {"cell", {{33.4, 17.6, 50.5, 40.25}, {97.1, 19.2, 112.7, 41.5}, {95.8, 66.9, 111.9, 88.75}, {34.9, 64.3, 51.2, 87.5}}},
  };
  const TPixelGetFilter filters[] = {PGF_Nearest, PGF_Bilinear, PGF_Bicubic};
  BatchTile32 src;
  src.Resize(300, 260);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x)
      src.PixelSet(x, y, velmio_test::SeededPixel<TBpp32>(uint32_t(0x9e3779b9u ^ uint32_t(y * 512 + x))));
  for (const BatchCase& c : cases) {
    CTexmapVertex quad;
    for (const TTexmapVertex& v : c.corners) quad.Add(v.x, v.y, v.u, v.v);
    for (const TPixelGetFilter filter : filters) {
      SCOPED_TRACE(testing::Message() << c.name << ", filter " << int(filter));
      CTexmapInfo info;
      info.filter = filter;
      info.opacity = 200;
      CImage32 whole;
      BatchPaintRows(whole, 0, kBatchH);
      ASSERT_TRUE((Texmap<CImage32, BatchTile32, BatchTile8>(&info, &whole, &src, nullptr, &quad)));
      // Windows of one row, then of 13 rows, so that window edges cut batches of rows.
      for (const int rows : {1, 13}) {
        int differ = 0, drawn = 0;
        for (int y0 = 0; y0 < kBatchH; y0 += rows) {
          const int h = std::min(rows, kBatchH - y0);
          CImage32 window;
          BatchPaintRows(window, y0, h);
          ASSERT_TRUE((TexmapTile<CImage32, BatchTile32>(&info, &window, &src, &quad, 0, y0,
                                                          kBatchW, kBatchH)));
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < kBatchW; ++x) {
              const TBpp32 p = window.PixelGet(x, y);
              differ += p != whole.PixelGet(x, y0 + y);
              drawn += p != velmio_test::SeededPixel<TBpp32>(BatchDestSeed(x, y0 + y));
            }
          }
        }
        EXPECT_EQ(differ, 0) << "windows of " << rows << " rows";
        EXPECT_GT(drawn, 0) << "windows of " << rows << " rows";
      }
    }
  }
}

}  // namespace
}  // namespace kelm
