// Turned and scaled materials beside Qt's smooth image drawing on an offscreen QImage.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstdlib>

#include "dizov/model/layer_overlay.h"

namespace {

using kelm::CDizovLayerOverlay;
using kelm::CDizovLayerOverlayProp;
using kelm::CImage32;
using kelm::TBpp32;

// A smooth picture: the oracle's bilinear sampling and our mipmap levels differ only slightly.
CImage32 Gradient(int w, int h) {
  CImage32 p(w, h);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
      p.PixelSet(u, v, TBpp32{uint8_t(255 * u / w), uint8_t(255 * v / h), uint8_t(128 + v / 2), 255});
  return p;
}

QImage ToQt(const CImage32& p) {
  QImage q(p.Width(), p.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) q.setPixel(x, y, p.PixelGet(x, y).Value());
  return q;
}

// Colours where both are opaque within 3 per channel; covered pixels (Qt's counted from half
// coverage) disagree at no more than one pixel in ten along the outline. Measured here: at most 2
// per channel and 4 pixels.
TEST(DizovLayerOverlayQt, TurnedScaledMaterialsMatchQPainter) {
  const struct {
    double x, y, mx, my, rot;
  } cases[] = {
      {100.4, 90.7, 1.3, 0.8, 0.5}, {120, 110, 0.7, 0.7, -1.2}, {90, 100, 0.4, 0.45, 2.0},
      {100, 100, 2.5, 1.5, 3.0},
  };
  const int w = 220, h = 200;
  const CImage32 pic = Gradient(64, 48);
  for (const auto& c : cases) {
    CDizovLayerOverlay o;
    o.Resize(w, h);
    CDizovLayerOverlayProp p;
    p.SetImg(c.x, c.y, c.mx, c.my, c.rot);
    o.AddImg(pic, p, true);

    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(0);
    {
      QPainter painter(&out);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.translate(std::floor(c.x), std::floor(c.y));
      painter.rotate(c.rot * 180.0 / 3.14159265358979323846);
      painter.scale(c.mx, c.my);
      painter.drawImage(QPointF(-32, -24), ToQt(pic));
    }
    int coverageOff = 0, worst = 0, both = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const TBpp32 a = o.image.PixelGet(x, y);
        const QRgb b = out.pixel(x, y);
        if ((a.a != 0) != (qAlpha(b) >= 128)) ++coverageOff;
        if (a.a == 255 && qAlpha(b) == 255) {
          ++both;
          worst = std::max({worst, std::abs(a.r - qRed(b)), std::abs(a.g - qGreen(b)),
                            std::abs(a.b - qBlue(b))});
        }
      }
    }
    const double outline = 2 * (64 * std::abs(c.mx) + 48 * std::abs(c.my));
    EXPECT_GT(both, int(64 * 48 * c.mx * c.my * 0.8)) << c.rot;
    EXPECT_LE(worst, 3) << c.rot;
    EXPECT_LE(coverageOff, int(outline / 10)) << c.rot;
  }
}

}  // namespace
