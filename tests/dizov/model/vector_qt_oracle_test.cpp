// Texture-mapped pictures beside Qt's smooth drawImage: a sanity check of placement and
// filtering inside the picture, not an oracle of exact values (Qt's bilinear filter differs
// from ours in rounding and in its sample grid).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstdlib>

#include "dizov/model/vector_object.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_rotzoom.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using QtOracleDoc = testing_vector::Doc;
using Tile32 = CImageTile<CImage32, 128>;

// At this size the colour ramps of QtPicture stay below 256: 63 x 4 = 252, 47 x 5 = 235 and (63 +
// 47) x 2 = 220. A larger picture would wrap around and add hard edges, where filters differ most.
constexpr int kW = 64, kH = 48;
constexpr int kTolerance = 3;  // per channel, inside the picture (2 seen)

QImage QtPicture() {
  QImage q(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) q.setPixel(x, y, qRgba(x * 4, y * 5, (x + y) * 2, 255));
  return q;
}

// The pixels are taken from the Qt picture so that both sides filter identical input.
void OurPicture(CImage32* img) {
  img->Resize(kW, kH);
  const QImage q = QtPicture();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img->PixelSet(x, y, TBpp32::FromValue(q.pixel(x, y)));
}

// Largest channel difference over the pixels that are opaque, with every pixel within two of
// them opaque, in both images; the count of such pixels goes to *compared.
int MaxDiffInside(const Tile32& ours, const QImage& qt, int* compared) {
  // Points outside the target count as not opaque, so pixels within two of its border are left
  // out.
  auto opaque = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= qt.width() || y >= qt.height()) return false;
    return ours.PixelGet(x, y).a == 255 && qAlpha(qt.pixel(x, y)) == 255;
  };
  int worst = 0;
  *compared = 0;
  for (int y = 0; y < qt.height(); ++y)
    for (int x = 0; x < qt.width(); ++x) {
      bool inside = true;
      for (int dy = -2; dy <= 2 && inside; ++dy)
        for (int dx = -2; dx <= 2 && inside; ++dx) inside = opaque(x + dx, y + dy);
      if (!inside) continue;
      ++*compared;
      const TBpp32 p = ours.PixelGet(x, y);
      const QRgb q = qt.pixel(x, y);
      worst = std::max({worst, std::abs(p.r - qRed(q)), std::abs(p.g - qGreen(q)),
                        std::abs(p.b - qBlue(q))});
    }
  // This is 0 when no pixel qualified, so callers also have to check the count before trusting a
  // small difference.
  return worst;
}

// Qt applies the last transform to the points first: the picture is centred on the origin, scaled,
// rotated and then moved to (cx, cy).
QImage QtDraw(double cx, double cy, double zoom, double angle) {
  QImage target(260, 220, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  QTransform t;
  t.translate(cx, cy);
  t.rotateRadians(angle);
  t.scale(zoom, zoom);
  t.translate(-kW / 2.0, -kH / 2.0);
  p.setTransform(t);
  p.drawImage(QPointF(0, 0), QtPicture());
  p.end();
  // Painting used premultiplied colours; the comparison needs plain ones.
  return target.convertToFormat(QImage::Format_ARGB32);
}

TEST(VectorQtOracle, ScaledImageObjectMatchesDrawImage) {
  QtOracleDoc doc(400, 400, 600);
  auto v = doc.Make();
  CImage32 pic;
  OurPicture(&pic);
  v->SetImg32(&pic, VECTOR_IMAGE);
  v->SetOffset(20, 30);
  for (double zoom : {1.75, 2.5, 0.8}) {
    v->prop.zoomx = v->prop.zoomy = zoom;
    CRenderVectorInfo info;
    Tile32 ours;
    ours.Resize(260, 220);
    v->RenderObject(&ours, &info, 0);
    // The drawn size is truncated to whole pixels, so Qt gets the same rectangle: at 0.8 that is
    // 51 x 38 instead of 51.2 x 38.4.
    const double side = std::floor(zoom * kW), high = std::floor(zoom * kH);
    QImage target(260, 220, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
      // The enclosing braces end the painter before the target is converted and read.
      QPainter p(&target);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(QRectF(20, 30, side, high), QtPicture());
    }
    int compared = 0;
    const int worst = MaxDiffInside(ours, target.convertToFormat(QImage::Format_ARGB32), &compared);
    // Guards against a nearly empty comparison: at least half of the drawn area has to qualify.
    EXPECT_GT(compared, int(side * high) / 2) << zoom;
    EXPECT_LE(worst, kTolerance) << zoom;
  }
}

TEST(VectorQtOracle, RotatedQuadMatchesDrawImage) {
  CImage32 pic;
  OurPicture(&pic);
  Tile32 src;
  src.Copy(&pic);
  for (const double angle : {0.3, -1.1, 2.0}) {
    CRotZoomTransform<Tile32, Tile32> rz;
    rz.centerX = 130;
    rz.centerY = 110;
    rz.rot = angle;
    rz.zoomX = rz.zoomY = 1.6;
    CTexmapVertex quad;
    // Turns the picture's rectangle into the four turned and enlarged corners around (130, 110).
    // Half the diagonal is 40 x 1.6 = 64, so the quad fits the target at any angle.
    rz.Export(0, 0, kW, kH, quad);
    CTexmapInfo info;
    info.filter = PGF_Bilinear;
    Tile32 ours;
    ours.Resize(260, 220);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    ASSERT_TRUE((Texmap<Tile32, Tile32>(&info, &ours, &src, nullptr, &quad)));
    int compared = 0;
    const int worst = MaxDiffInside(ours, QtDraw(130, 110, 1.6, angle), &compared);
    EXPECT_GT(compared, 3000) << angle;
    EXPECT_LE(worst, kTolerance) << angle;
  }
}

}  // namespace
}  // namespace kelm
