// Coverage of anti-aliased discs: the total against the disc's area, and a hard dab beside Qt's
// anti-aliased ellipse as an outside sanity check.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "circle_test_util.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"

namespace kelm {
namespace {

using circle_test::Dab;
using circle_test::Sum;

// With the usual grid of 5 the radius is truncated to fifths of a pixel, which alone costs up to
// 15% of a radius-2 disc. A grid of 16 on radii and centres that are whole sixteenths leaves only
// what the method itself contributes: counting sub-sample points inside the circle.
constexpr double kRadii[] = {2.0,    2.5,  3.0,   3.75, 5.0,   8.25,  17.0,  32.5,
                             49.875, 64.0, 100.3125, 128.0, 199.5, 256.0, 300.0};
constexpr double kCentre = 0.3125;

double CoverageExpected(double r) { return std::numbers::pi * r * r * 255.0; }

template <class P>
CCircleInfo<P> FineDab(P color, uint32_t alpha) {
  auto dab = Dab(color, alpha);
  dab.sample = 16;
  return dab;
}

TEST(CircleCoverage, PlainImageTotalsMatchDiscArea) {
  for (double r : kRadii) {
    const int side = int(2 * r) + 8;
    CImage8 img(side, side);
    img.Fill(TBpp8{0});
    auto dab = FineDab(TBpp8{255}, 255);
    ASSERT_TRUE(FillCircle(&dab, &img, CCirclePos{side / 2 + kCentre, side / 2 - kCentre, r}));
    uint64_t sum = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) sum += img.PixelGet(x, y).v;
    }
    EXPECT_NEAR(double(sum) / CoverageExpected(r), 1.0, 0.01) << "radius " << r;
  }
}

TEST(CircleCoverage, SpanFillTotalsMatchDiscArea) {
  for (double r : kRadii) {
    const int side = int(2 * r) + 8;
    CImageTile<CImage8, 128> img;
    ASSERT_TRUE(img.Resize(side, side));
    auto dab = FineDab(TBpp8{255}, 255);
    CMaskTexture8 mt;
    ASSERT_TRUE(
        FillCircleTile(&dab, &img, CCirclePos{side / 2 + kCentre, side / 2 - kCentre, r}, mt));
    EXPECT_NEAR(double(Sum(img)) / CoverageExpected(r), 1.0, 0.01) << "radius " << r;
  }
}

// The per-tile kernels: below radius 50 sub-sampled as above. From 50 on the kernel measures
// whole pixels from the floored centre with the truncated radius R and ramps the last pixel
// linearly, which by design paints a disc of radius R - 1/2: that is the reference there.
TEST(CircleCoverage, TiledFillTotalsMatchDiscArea) {
  for (double r : kRadii) {
    const int side = int(2 * r) + 8;
    CImageTile<CImage16, 128> img;
    ASSERT_TRUE(img.Resize(side, side));
    auto dab = FineDab(TBpp16{65535}, 65535);
    CFillCircleTiledResult res;
    ASSERT_TRUE(FillCircleTiled(&dab, &img, CCirclePos{side / 2 + kCentre, side / 2 - kCentre, r},
                                CMaskTexture8{}, res));
    const double painted = r >= 50.0 ? std::floor(r) - 0.5 : r;
    // Flat cells count with their colour.
    EXPECT_NEAR(double(Sum(img)) / (std::numbers::pi * painted * painted * 65535.0), 1.0, 0.01)
        << "radius " << r;
  }
}

// A hard anti-aliased white dab on a transparent surface beside QPainter's anti-aliased
// ellipse. Qt samples differently (its own coverage rasteriser), and the corner test leaves alone
// a pixel whose four corners are all outside even where the rim cuts through it (near the four
// extreme points, up to about 0.3 of a pixel), so this is a sanity check with a stated
// tolerance: no pixel differs by more than 80 of 255 and the mean difference over the pixels
// either touches stays below 12 (measured: worst 74, mean 10 at radius 4, about 1 from 40 up).
TEST(CircleCoverage, HardDabBesideQtEllipse) {
  struct Case {
    double x, y, r;
  };
  const Case cases[] = {{20.0, 20.0, 4.0}, {31.3, 29.6, 9.5}, {64.0, 64.0, 40.0},
                        {70.25, 66.5, 55.75}};
  for (const Case& c : cases) {
    const int side = 140;
    CImage32 ours(side, side);
    ours.Fill(TBpp32{});
    auto dab = Dab(TBpp32::FromValue(0xFFFFFFFFu), 255);
    ASSERT_TRUE(FillCircle(&dab, &ours, CCirclePos{c.x, c.y, c.r}));

    QImage qt(side, side, QImage::Format_ARGB32);
    qt.fill(Qt::transparent);
    {
      QPainter p(&qt);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(c.x, c.y), c.r, c.r);
    }
    int worst = 0;
    int64_t total = 0, touched = 0;
    for (int y = 0; y < side; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(qt.constScanLine(y));
      for (int x = 0; x < side; ++x) {
        const int a = ours.PixelGet(x, y).a, b = qAlpha(row[x]);
        if (a == 0 && b == 0) continue;
        const int d = std::abs(a - b);
        worst = std::max(worst, d);
        total += d;
        ++touched;
      }
    }
    EXPECT_LE(worst, 80) << "r " << c.r;
    EXPECT_LT(double(total) / double(touched), 12.0) << "r " << c.r;
  }
}

}  // namespace
}  // namespace kelm
