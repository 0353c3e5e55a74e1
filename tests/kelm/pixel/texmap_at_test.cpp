// Placing a picture by one of its points, turned and scaled, checked against Qt's QTransform:
// the texel at each corner of the source must land where QTransform maps that texel's centre.
#include <gtest/gtest.h>

#include <QPointF>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "kelm/pixel/view_texmap.h"

namespace kelm {
namespace {

CImage32 TexmapAtNoise(int w, int h, uint32_t seed) {
  CImage32 img;
  img.Resize(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y, TBpp32{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255});
  return img;
}

struct TexmapAtCase {
  double x, y, rotDeg, zoom;
  bool mirror;
  double sx, sy;
};

TEST(TexmapAt, CornerTexelsLandWhereQTransformMapsThem) {
  const int W = 20, H = 14;
  const CImage32 src = TexmapAtNoise(W, H, 7);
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
    t.translate(c.x, c.y);
    if (c.mirror) t.scale(-1, 1);
    t.rotateRadians(rot);
    t.scale(c.zoom, c.zoom);
    t.translate(-c.sx, -c.sy);
    const int texels[][2] = {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {W / 2, H / 2}};
    for (const auto& tx : texels) {
      // A mirrored placement keeps the picture's own left and right: texel u sits at W - u.
      const double u = tx[0] + 0.5, v = tx[1] + 0.5;
      const QPointF p = t.map(QPointF(c.mirror ? W - u : u, v));
      const TBpp32 got = view.PixelGet(int(std::floor(p.x())), int(std::floor(p.y())));
      EXPECT_EQ(got, src.PixelGet(tx[0], tx[1]))
          << "case at (" << c.x << ", " << c.y << ") rot " << c.rotDeg << " mirror " << c.mirror
          << " texel " << tx[0] << "," << tx[1];
    }
  }
}

TEST(TexmapAt, ZeroZoomOrMissingSourceDrawsNothing) {
  const CImage32 src = TexmapAtNoise(8, 8, 3);
  CImageViewWin32 view(40, 40);
  view.Fill(TBpp32{});
  CTexmapInfo info;
  const CImage32* none = nullptr;
  EXPECT_FALSE(TexmapAt(&info, &view, 20, 20, 0, 1, false, none, 0, 0));
  TexmapAt(&info, &view, 20, 20, 0.3, 0.0, false, &src, 4, 4);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(view.PixelGet(x, y), TBpp32{}) << x << "," << y;
}

}  // namespace
}  // namespace kelm
