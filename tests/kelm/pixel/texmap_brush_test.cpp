// Texture mapping of the brushes' plain strips into tiled buffers: an affine quad against
// QPainter through the same transform, wrap-around of the strip, and the per-depth writers.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>

#include "kelm/pixel/texmap.h"

namespace kelm {
namespace {

using T64 = CImageTile<CImage64>;
using T8 = CImageTile<CImage8>;
using T16 = CImageTile<CImage16>;
using M8 = CImageTile<CImage8>;

// A smooth opaque colour image (bilinear differences stay small).
CImage32 Strip(int w, int h) {
  CImage32 s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s.PixelSet(x, y, TBpp32{uint8_t(6 * x), uint8_t(10 * y), uint8_t(255 - 5 * x), 255});
    }
  }
  return s;
}

QImage ToQ(const CImage32& s) {
  QImage q(s.Width(), s.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) q.setPixel(x, y, s.PixelGet(x, y).Value());
  }
  return q;
}

TEST(TexmapBrush, AffineQuadAgainstQPainter) {
  const CImage32 src = Strip(40, 24);
  QTransform t;
  t.translate(37.3, 21.8);
  t.rotate(23);
  t.scale(1.7, 1.3);
  for (const bool bilinear : {false, true}) {
    CTexmapInfo info;
    info.filter = bilinear ? PGF_Bilinear : PGF_Nearest;
    CTexmapVertex quad;
    const double corners[4][2] = {{0, 0}, {40, 0}, {40, 24}, {0, 24}};
    for (const auto& c : corners) {
      const QPointF p = t.map(QPointF(c[0], c[1]));
      quad.Add(p.x(), p.y(), c[0], c[1]);
    }
    T64 dst;
    dst.Resize(128, 110);
    ASSERT_TRUE(Texmap(&info, &dst, &src, static_cast<const M8*>(nullptr), &quad));
    QImage out(128, 110, QImage::Format_ARGB32);
    out.fill(0);
    {
      QPainter p(&out);
      p.setRenderHint(QPainter::SmoothPixmapTransform, bilinear);
      p.setTransform(t);
      p.drawImage(0, 0, ToQ(src));
    }
    int compared = 0, off = 0;
    double sum = 0;
    for (int y = 0; y < 110; ++y) {
      for (int x = 0; x < 128; ++x) {
        const TBpp32 ours = Bpp32(dst.PixelGet(x, y));
        const QRgb q = out.pixel(x, y);
        // Inner pixels only: the two rasterisers anti-alias the outline differently.
        if (ours.a != 255 || qAlpha(q) != 255) continue;
        ++compared;
        const int d = std::max({std::abs(ours.r - qRed(q)), std::abs(ours.g - qGreen(q)),
                                std::abs(ours.b - qBlue(q))});
        sum += d;
        off += d > (bilinear ? 6 : 12);
      }
    }
    EXPECT_GT(compared, 1500) << bilinear;
    EXPECT_LT(sum / compared, bilinear ? 1.5 : 2.0) << bilinear;
    EXPECT_LT(off, compared / 50) << bilinear;
  }
}

// Nearest reads past the strip's width repeat it with wrap on and read nothing without.
TEST(TexmapBrush, StripWrapsOnlyWhenAsked) {
  CImage8 strip(4, 1);
  for (int x = 0; x < 4; ++x) strip.PixelSet(x, 0, TBpp8{uint8_t(50 * (x + 1))});
  for (const bool wrap : {false, true}) {
    CTexmapInfo info;
    info.wrap = wrap;
    CTexmapVertex quad;
    quad.Add(0, 0, 0, 0);
    quad.Add(12, 0, 12, 0);
    quad.Add(12, 1, 12, 1);
    quad.Add(0, 1, 0, 1);
    T8 dst;
    dst.Resize(16, 2);
    ASSERT_TRUE(Texmap(&info, &dst, &strip, static_cast<const M8*>(nullptr), &quad));
    for (int x = 0; x < 12; ++x) {
      const int want = x < 4 || wrap ? 50 * (x % 4 + 1) : 0;
      EXPECT_EQ(dst.PixelGet(x, 0).v, want) << wrap << " " << x;
    }
  }
}

// The writers of the brush instances with a mask value Q and the options' opacity, R being the
// rounded division by 255.
TEST(TexmapBrush, WritersPerDepth) {
  const auto R = [](uint32_t a) { return (a + ((a + 1) >> 8) + 1) >> 8; };
  CImage8 src(2, 2);
  src.Fill(TBpp8{200});
  CTexmapVertex quad;
  quad.Add(0, 0, 0, 0);
  quad.Add(2, 0, 2, 0);
  quad.Add(2, 2, 2, 2);
  quad.Add(0, 2, 0, 2);
  M8 mask;
  mask.Resize(2, 2);
  mask.PixelSet(0, 0, TBpp8{255});
  mask.PixelSet(1, 0, TBpp8{100});
  for (const int opacity : {255, 128}) {
    CTexmapInfo info;
    info.opacity = opacity;
    T8 d8;
    d8.Resize(2, 2);
    ASSERT_TRUE(Texmap(&info, &d8, &src, &mask, &quad));
    const uint32_t g = opacity == 255 ? 200 : R(200 * uint32_t(opacity));
    // Q = 255: value 255 at weight g; Q = 100: weight R(100 g); each over 0.
    EXPECT_EQ(d8.PixelGet(0, 0).v, R(255 * g)) << opacity;
    EXPECT_EQ(d8.PixelGet(1, 0).v, R(255 * R(100 * g))) << opacity;
    EXPECT_EQ(d8.PixelGet(0, 1).v, 0);  // mask 0
    // 16-bit, raising: Q x s, opacity not applied.
    info.above = true;
    T16 d16;
    d16.Resize(2, 2);
    d16.PixelSet(1, 0, TBpp16{60000});
    ASSERT_TRUE(Texmap(&info, &d16, &src, &mask, &quad));
    EXPECT_EQ(d16.PixelGet(0, 0).v, 255 * 200);
    EXPECT_EQ(d16.PixelGet(1, 0).v, 60000);
  }
}

}  // namespace
}  // namespace kelm
