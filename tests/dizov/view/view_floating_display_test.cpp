// A layer lifted by the floating selection and shown through its transform, against Qt's
// QPainter drawing the same pixels through the equivalent QTransform: rotated and zoomed, free
// transformed by an affine quad; and a 2 x 2 mesh against the free transform of its corners.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm {
namespace {

constexpr int kSide = 128;
const NRECT kContent(24, 34, 80, 60);

struct Doc : engine_test::Doc {
  Doc() : engine_test::Doc(kSide, kSide) {
    engine.checkerBG = false;  // paper white
    Build({{LAYER_32BPP}});
    // A smooth opaque picture, so that sampling differences stay small inside it.
    for (int y = 0; y < kContent.height; ++y)
      for (int x = 0; x < kContent.width; ++x) {
        const uint32_t r = 10 + 3 * x, g = 10 + 4 * y, b = 128 + x - y;
        L(0)->img32.PixelSet(kContent.x + x, kContent.y + y, TBpp32::FromValue(0xFF000000u | r << 16 | g << 8 | b));
      }
    L(0)->OnUpdate();
    engine.SetActive(0);
    view.draw->texmapFilter = 1;
  }
  CDizovViewFloating& F() { return *view.floating; }
  CImage32 Shown() {
    view.draw->PrepareTransformCache(0);
    CImage32 t(kSide, kSide);
    view.draw->DrawCanvasMipmap(&t, NRECT(0, 0, kSide, kSide), 0, 1.0, -1);
    return t;
  }
  CDizovView view{&engine};
};

// The lifted pixels (the backup: transparent border and all) as a QImage.
QImage Lifted(const CDizovViewFloating& f) {
  const CImageTile32& b = *f.Entry(0)->backup32;
  QImage q(b.Width(), b.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) q.setPixel(x, y, b.PixelGet(x, y).Value());
  return q;
}

// White paper with the lifted image drawn through t (image pixel -> canvas pixel).
QImage Reference(const CDizovViewFloating& f, const QTransform& t) {
  QImage ref(kSide, kSide, QImage::Format_ARGB32);
  ref.fill(0xFFFFFFFFu);
  QPainter p(&ref);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setTransform(t);
  p.drawImage(0, 0, Lifted(f));
  p.end();
  return ref;
}

// Pixels of ours that differ from Qt's by more than tol in a channel, counting only pixels at
// least `margin` canvas pixels inside or outside the drawn outline (edges are antialiased
// differently); the first such pixel described in `first`.
int Mismatches(const CImage32& ours, const QImage& ref, const QPolygonF& outline, int tol, double margin,
               std::string* first) {
  int bad = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const QPointF c(x + 0.5, y + 0.5);
      double dist = 1e9;
      for (int i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        const QPointF ab = b - a, ac = c - a;
        const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
        const double t = std::clamp((ac.x() * ab.x() + ac.y() * ab.y()) / len2, 0.0, 1.0);
        const QPointF d = c - (a + t * ab);
        dist = std::min(dist, std::hypot(d.x(), d.y()));
      }
      if (dist < margin) continue;
      const TBpp32 p = ours.PixelGet(x, y);
      const QRgb q = ref.pixel(x, y);
      const int diff = std::max({std::abs(p.r - qRed(q)), std::abs(p.g - qGreen(q)), std::abs(p.b - qBlue(q))});
      if (diff > tol) {
        if (bad++ == 0 && first != nullptr) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "(%d, %d): ours %08X, Qt %08X", x, y, p.Value(), unsigned(q));
          *first = buf;
        }
      }
    }
  return bad;
}

// The content's corners on the canvas after t.
QPolygonF Outline(const CDizovViewFloating& f, const QTransform& t) {
  const double x0 = kContent.x - f.rect.x, y0 = kContent.y - f.rect.y;
  return t.map(QPolygonF(QRectF(x0, y0, kContent.width, kContent.height)));
}

TEST(ViewFloatingDisplay, RotateZoomMatchesQPainter) {
  Doc d;
  CDizovViewFloating& f = d.F();
  f.BeginTransform();
  ASSERT_EQ(f.Num(), 1);
  const double angle = 30.0;
  f.SetTransformRot(angle * 3.141592653589793 / 180);
  f.SetTransformZoomX(0.7);
  f.SetTransformZoomY(0.7);
  f.SetTransformOfsX(6);
  f.SetTransformOfsY(-3);
  const CImage32 ours = d.Shown();
  // About the rectangle's centre moved by the aligned offset.
  const double cx = f.rect.width * 0.5, cy = f.rect.height * 0.5;
  QTransform t;
  t.translate(f.rect.x + cx + f.TransformOfsX_Align(), f.rect.y + cy + f.TransformOfsY_Align());
  t.rotate(angle);
  t.scale(0.7, 0.7);
  t.translate(-cx, -cy);
  std::string first;
  const QPolygonF outline = Outline(f, t);
  EXPECT_EQ(Mismatches(ours, Reference(f, t), outline, 2, 1.5, &first), 0) << first;
  // The cut left the layer: with the transform off, nothing shows where the content was.
  EXPECT_EQ(ours.PixelGet(kContent.x + 1, kContent.y + 1).Value(), 0xFFFFFFFFu) << "outside the turned picture";
  // Inside the turned picture, its colours.
  const QPointF mid = t.map(QPointF(kContent.x - f.rect.x + 40.0, kContent.y - f.rect.y + 30.0));
  EXPECT_NE(ours.PixelGet(int(mid.x()), int(mid.y())).Value(), 0xFFFFFFFFu);
}

TEST(ViewFloatingDisplay, FreeAffineQuadMatchesQPainter) {
  for (const bool perspective : {true, false}) {
    SCOPED_TRACE(perspective ? "perspective" : "bilinear");
    Doc d;
    CDizovViewFloating& f = d.F();
    f.SetPerspective(perspective);
    f.BeginTransformFree();
    // A sheared, scaled parallelogram: an affine map of the rectangle.
    const QTransform t(0.9, 0.25, -0.35, 0.8, 30.0, 12.0);
    const double w = f.rect.width, h = f.rect.height;
    const QPointF src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
      const QPointF p = t.map(src[i]);
      *f.FreeV(i) = {p.x(), p.y()};
    }
    const CImage32 ours = d.Shown();
    std::string first;
    EXPECT_EQ(Mismatches(ours, Reference(f, t), Outline(f, t), 2, 1.5, &first), 0) << first;
  }
}

TEST(ViewFloatingDisplay, TwoByTwoMeshEqualsFreeTransform) {
  Doc d;
  CDizovViewFloating& f = d.F();
  f.SetPerspective(false);
  f.BeginTransformFree();
  const CVector2<double> quad[4] = {{20, 10}, {110, 25}, {100, 115}, {15, 90}};
  for (int i = 0; i < 4; ++i) *f.FreeV(i) = quad[i];
  const CImage32 free = d.Shown();
  f.state.meshW = f.state.meshH = 2;
  f.state.mesh = {quad[0], quad[1], quad[3], quad[2]};
  f.SetTransformMesh();
  const CImage32 mesh = d.Shown();
  int bad = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const TBpp32 a = free.PixelGet(x, y), b = mesh.PixelGet(x, y);
      if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 6) ++bad;
    }
  // Both draw the same bilinear cell; only their subdivision differs along the edges.
  EXPECT_LE(bad, 2 * (90 + 90 + 85 + 85)) << "edge pixels at most";
  EXPECT_NE(mesh.PixelGet(60, 60).Value(), 0xFFFFFFFFu);
  const TBpp32 a = free.PixelGet(60, 60), b = mesh.PixelGet(60, 60);
  EXPECT_LE(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}), 2);
}

}  // namespace
}  // namespace kelm
