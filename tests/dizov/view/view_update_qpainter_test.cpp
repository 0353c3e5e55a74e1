// The whole display image against Qt drawing the compositor's full picture through the view's
// own mapping (QPainter::drawImage under a QTransform, smooth): rotation, zoom and mirror are
// checked by a rasteriser we did not write. Pixels next to the canvas edge and to the colour
// edges inside are left out, where the two resamplers may legitimately differ.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dizov/model/dizov_system.h"
#include "tests/dizov/view/view_update_fixture.h"

namespace kelm::view_test {
namespace {

constexpr double kUpdateQpainterDeg = M_PI / 180.0;

TEST(ViewUpdateQPainter, DisplayMatchesQtTransform) {
  struct Case {
    double zoom, rotDeg, mirror;
  };
  const Case cases[] = {{1.0, 0, 1},    {1.0, 30, 1},   {1.0, 90, -1},   {3.0, 0, 1},
                        {3.0, 200, -1}, {1.5, 45, 1},   {0.665, 0, 1},   {0.665, 30, -1},
                        {0.3325, 120, 1}, {0.125, 10, 1}, {12.0, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.rotDeg << " " << c.mirror);
    UpdateDoc d(600, 400, 320, 240);
    d.Info().SetZoom(c.zoom);
    d.Info().SetRot(c.rotDeg * kUpdateQpainterDeg);
    d.Info().mirrorX = c.mirror;
    d.Info().SetView(-7 * c.zoom, 11 * c.zoom);
    d.view.UpdateView();
    const CImage32 comp = d.Composite();
    QImage src(reinterpret_cast<const uchar*>(comp.PixelAddress(0, 0)), comp.Width(),
               comp.Height(), comp.BytesPerRow(), QImage::Format_ARGB32);
    const double W = 600, H = 400;
    const QTransform t = QTransform::fromTranslate(-W / 2, -H / 2) *
                         QTransform::fromScale(c.zoom, c.zoom) *
                         QTransform::fromTranslate(d.Info().ViewX(), d.Info().ViewY()) *
                         QTransform().rotateRadians(-c.rotDeg * kUpdateQpainterDeg) *
                         QTransform::fromScale(c.mirror, 1) * QTransform::fromTranslate(160, 120);
    QImage want(320, 240, QImage::Format_ARGB32);
    want.fill(QColor::fromRgba(TBpp32(d.param.system.viewBackground).Value()));
    {
      QPainter p(&want);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.setTransform(t);
      p.drawImage(0, 0, src);
    }
    // A pixel counts when the canvas around it, 2 display pixels plus a canvas pixel wide, is
    // all inside the canvas or all outside, and holds one colour.
    const double reach = 2.0 / c.zoom + 1.0;
    int64_t counted = 0, off = 0;
    int worst = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        double ix = 0, iy = 0;
        d.view.ClientToImage(x + 0.5, y + 0.5, &ix, &iy);
        const int x0 = int(std::floor(ix - reach)), x1 = int(std::floor(ix + reach));
        const int y0 = int(std::floor(iy - reach)), y1 = int(std::floor(iy + reach));
        const bool allIn = x0 >= 0 && y0 >= 0 && x1 < 600 && y1 < 400;
        const bool allOut = x1 < 0 || y1 < 0 || x0 >= 600 || y0 >= 400;
        if (!allIn && !allOut) continue;
        if (allIn) {
          const TBpp32 first = comp.PixelGet(x0, y0);
          bool flat = true;
          for (int yy = y0; yy <= y1 && flat; yy += std::max(1, (y1 - y0) / 4))
            for (int xx = x0; xx <= x1 && flat; xx += std::max(1, (x1 - x0) / 4))
              flat = comp.PixelGet(xx, yy) == first && comp.PixelGet(x1, yy) == first &&
                     comp.PixelGet(xx, y1) == first;
          if (!flat) continue;
        }
        ++counted;
        const TBpp32 a = d.view.View()->PixelGet(x, y);
        const QRgb b = want.pixel(x, y);
        const int diff = std::max({std::abs(a.r - qRed(b)), std::abs(a.g - qGreen(b)),
                                   std::abs(a.b - qBlue(b))});
        worst = std::max(worst, diff);
        off += diff > 2;
      }
    EXPECT_GT(counted, 320 * 240 / 2);
    EXPECT_EQ(off, 0) << "worst " << worst << " of " << counted;
  }
}

}  // namespace
}  // namespace kelm::view_test
