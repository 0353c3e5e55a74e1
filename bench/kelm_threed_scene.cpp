// Drawing a 3D scene of perspective guides: a stage with 200 boxes (grids 4 x 2), 20 roofs and 10
// stairways, shadows on, into 1920 x 1080, beside Qt's painter (antialiasing off) drawing the
// same projected segments at the same widths and the same shadow polygons (odd-even) on a
// QImage; and the interactive view's whole frame at 1280 x 800 beside the painter drawing that
// frame's primitives (checkerboard, scene, tracks). One thread: every drag redraws.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"
#include "kelm/threed/scene3d_view.h"

namespace {

using kelm::C44Matrix;
using kelm::CFace3D;
using kelm::CObject3D;
using kelm::CScene3D;
using kelm::CVector3;

// `scene` keeps a pointer to `list`, so a copied or moved BenchScene would still draw the list of
// the original. Build it in place, as the benchmarks do.
struct BenchScene {
  kelm::CObjects3DList list;
  CScene3D scene;

  BenchScene() {
    CObject3D* stage = list.Add();
    stage->SetPlaneXZ(4000, 4000, 20, 20);
    stage->stage = true;
    for (int i = 0; i < 230; ++i) {
      CObject3D* o = list.Add();
      // The product wraps at 32 bits and the shift leaves 24, so the alpha byte stays 0xFF: i = 1
      // gives 0xFF9E3779, i = 0 plain black.
      o->color = kelm::TBpp32::FromValue(0xFF000000u | uint32_t(i * 2654435761u >> 8));
      if (i < 200) {
        o->SetBox(60 + i % 7 * 10, 80 + i % 5 * 20, 50 + i % 3 * 15);
        o->divlong = 4;
        o->divshort = 2;
      } else if (i < 220) {
        o->SetRoof(120, 60, 90, 0.5);
      } else {
        o->SetStairway(80, 20, 25, 8);
      }
      // Fifteen objects to a row, 220 apart: i = 229 is column 4, row 15, so x = -660 and z =
      // 1760. The growing rotation keeps neighbours from lying parallel.
      o->position.Set((i % 15 - 7) * 220.0, 0, (i / 15 - 7) * 220.0);
      o->rotationY = i * 0.37;
    }
    list.SelectOnly(1);
    scene.Initialize(&list);
    scene.distance = 2600;
    scene.rx = -0.45;
    scene.ry = 0.3;
    scene.SetAim();
  }
};

// The segments (with their widths) and the shadow polygons the scene draws, projected.
struct Primitives {
  // Width is 2 for a face's edges and 1 for its grid lines; Paint knows no other widths.
  struct Segment {
    QPointF a, b;
    QColor color;
    int width;
  };
  std::vector<Segment> segments;
  std::vector<QPolygonF> shadows;
};

QPointF Screen(const CScene3D& s, const CVector3& v) {
  kelm::CVector2<double> p;
  s.ToScreen(&v, &p);
  return {p.x, p.y};
}

// The ends are taken by value because NearClip works on them through pointers, while the caller
// goes on using its corners for the next edges and the grid. A segment that NearClip refuses is
// left out.
void AddSegment(const CScene3D& s, CVector3 a, CVector3 b, QColor c, int width, Primitives* out) {
  if (!s.NearClip(&a, &b)) return;
  out->segments.push_back({Screen(s, a), Screen(s, b), c, width});
}

// Runs before the timed loops, so the painter is charged for drawing alone, not for transforms or
// clipping. It sets the scene's show rectangle first, since the projected points depend on it.
Primitives Collect(CScene3D& s, const kelm::NRECT& r) {
  Primitives out;
  s.SetShowRect(&r);
  C44Matrix view;
  s.World2CameraMatrix(&view);
  for (int i = 0; i < s.list->Num(); ++i) {
    const CObject3D* o = s.list->Get(i);
    // `m` takes a corner from object to world to camera. `sm` puts the shadow matrix between the
    // two steps, because the flattening belongs in world space, after the object is placed and
    // before the camera turns it.
    C44Matrix place, m, drop, sm;
    s.Object2WorldMatrix(o, &place);
    m.GetMul(&place, &view);
    drop.SetShadowMatrix();
    sm.GetMul(&place, &drop);
    sm.GetMul(&sm, &view);
    const QColor c = QColor::fromRgba(o->color.Value());
    for (int f = 0; f < o->mesh.Num(); ++f) {
      const CFace3D& face = *o->mesh.Face(f);
      // Room for four corners, the largest face this loop can take.
      CVector3 q[4], sq[4];
      for (int k = 0; k < face.num; ++k) {
        m.Transform(&o->vertices.Vertex(face.Index(k))->position, &q[k]);
        sm.Transform(&o->vertices.Vertex(face.Index(k))->position, &sq[k]);
      }
      for (int k = 0; k < face.num; ++k) AddSegment(s, q[k], q[(k + 1) % face.num], c, 2, &out);
      if (face.num == 4) {
        const double l1 = q[0].Distance(&q[1]), l2 = q[1].Distance(&q[2]);
        // c1 divides the side q0-q1 and c2 the side q1-q2; the longer one gets divlong. With
        // counts 4 and 2, sides of 80 and 60 give c1 = 4 and c2 = 2. Sides within 0.1 of each
        // other both get divshort.
        int c1 = o->divshort, c2 = o->divshort;
        if (std::fabs(l1 - l2) >= 0.1) {
          c1 = l1 >= l2 ? o->divlong : o->divshort;
          c2 = l1 >= l2 ? o->divshort : o->divlong;
        }
        // Joins the point at t on a-b to the point at the same t on cc-d, so both sides must be
        // passed running the same way, or the lines would cross. A count of 4 gives three lines,
        // at 0.25, 0.5 and 0.75; a count of 1 gives none.
        auto grid = [&](const CVector3& a, const CVector3& b, const CVector3& cc,
                        const CVector3& d, int count) {
          for (int j = 1; j < count; ++j) {
            const double t = j * (1.0 / count);
            AddSegment(s,
                       CVector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                a.z + (b.z - a.z) * t),
                       CVector3(cc.x + (d.x - cc.x) * t, cc.y + (d.y - cc.y) * t,
                                cc.z + (d.z - cc.z) * t),
                       c, 1, &out);
          }
        };
        grid(q[0], q[1], q[3], q[2], c1);
        grid(q[1], q[2], q[0], q[3], c2);
      }
      // The stage has its lines collected above but casts no shadow.
      if (o->IsStage()) continue;
      bool near = false;
      QPolygonF poly;
      for (int k = 0; k < face.num; ++k) {
        near = near || sq[k].z < s.nearZ;
        poly << Screen(s, sq[k]);
      }
      // Unlike a segment, a shadow polygon is not clipped: one corner nearer than nearZ drops it
      // whole.
      if (!near) out.shadows.push_back(poly);
    }
  }
  return out;
}

// Shadows go first so that the lines stay visible over them. The black brush is still set on
// return.
void Paint(QPainter& p, const Primitives& prim) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (const QPolygonF& poly : prim.shadows) p.drawPolygon(poly, Qt::OddEvenFill);
  for (const auto& s : prim.segments) {
    p.setPen(QPen(s.color, 0));  // cosmetic one-pixel pen: the painter's fastest line path
    p.drawLine(s.a, s.b);
    if (s.width == 2) {
      // The second line of a wide segment is shifted across its direction: (0,0)-(10,3) is mostly
      // horizontal, so its copy lies one pixel lower; a steep or exactly diagonal one gets its
      // copy to the right.
      const bool wide = std::fabs(s.a.x() - s.b.x()) > std::fabs(s.a.y() - s.b.y());
      const QPointF d(wide ? 0 : 1, wide ? 1 : 0);
      p.drawLine(s.a + d, s.b + d);
    }
  }
}

void BM_SceneRasterlize(benchmark::State& state) {
  BenchScene b;
  kelm::CImage32 image, shadow;
  image.Resize(1920, 1080);
  shadow.Resize(1920, 1080);
  const kelm::NRECT r(0, 0, 1920, 1080);
  for (auto _ : state) {
    // Both images are refilled inside the timing, as every frame starts from fresh ones; the
    // painter's loop likewise refills its single image.
    image.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
    shadow.Fill(kelm::TBpp32::FromValue(0xFFFF0000u));
    b.scene.Rasterlize(&image, &shadow, &r);
    benchmark::DoNotOptimize(image.PixelGet(0, 0));
  }
}
BENCHMARK(BM_SceneRasterlize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneQPainterPeer(benchmark::State& state) {
  BenchScene b;
  const Primitives prim = Collect(b.scene, kelm::NRECT(0, 0, 1920, 1080));
  QImage image(1920, 1080, QImage::Format_ARGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    Paint(p, prim);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["segments"] = double(prim.segments.size());
}
BENCHMARK(BM_SceneQPainterPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneViewUpdate(benchmark::State& state) {
  BenchScene b;
  kelm::CScene3DView view(&b.scene, 1.0);
  view.toolMode = kelm::CScene3DView::TOOL_ROTATE;
  view.OnResize(1280, 800);
  for (auto _ : state) {
    view.UpdateView();
    benchmark::DoNotOptimize(view.surface->PixelGet(0, 0));
  }
}
BENCHMARK(BM_SceneViewUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneViewQPainterPeer(benchmark::State& state) {
  BenchScene b;
  kelm::CScene3DView view(&b.scene, 1.0);
  view.OnResize(1280, 800);
  // The view is made here only for the size of its picture after OnResize, so that both benchmarks
  // project into the same area.
  const int iw = view.image->Width(), ih = view.image->Height();
  const Primitives prim = Collect(b.scene, kelm::NRECT(0, 0, iw, ih));
  QImage surface(1280, 800, QImage::Format_ARGB32);
  QImage checker(16, 16, QImage::Format_ARGB32);
  checker.fill(QColor::fromRgba(0xFFD0D0D0u));
  {
    QPainter c(&checker);
    c.fillRect(8, 0, 8, 8, QColor::fromRgba(0xFFE8E8E8u));
    c.fillRect(0, 8, 8, 8, QColor::fromRgba(0xFFE8E8E8u));
  }
  const QRect tracks[3] = {QRect(1280 - 210, 10, 180, 20), QRect(1280 - 30, 30, 20, 180),
                           QRect(10, 800 - 30, 180, 20)};
  for (auto _ : state) {
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(surface.rect(), QBrush(checker));
    // The primitives are in the picture's own coordinates, so the painter is moved to the centred
    // picture for them and reset before the frame and tracks, which are placed on the surface.
    const int ox = 640 - iw / 2, oy = 400 - ih / 2;
    p.fillRect(ox, oy, iw, ih, Qt::white);
    p.translate(ox, oy);
    Paint(p, prim);
    p.resetTransform();
    p.setPen(QColor(0, 0, 0, 128));
    // Without this the brush left by Paint would fill the frame's rectangle black over the scene,
    // and the tracks after it.
    p.setBrush(Qt::NoBrush);
    p.drawRect(ox, oy, iw - 1, ih - 1);
    for (const QRect& t : tracks) {
      p.fillRect(t, Qt::white);
      p.setPen(Qt::black);
      // A one-pixel outline covers one pixel more than the rectangle's size each way, so 179 x 19
      // fills out exactly the 180 x 20 track.
      p.drawRect(t.adjusted(0, 0, -1, -1));
      p.setPen(Qt::red);
      p.drawLine(t.center().x(), t.top(), t.center().x(), t.bottom());
    }
    p.end();
    benchmark::DoNotOptimize(surface.constBits());
  }
}
BENCHMARK(BM_SceneViewQPainterPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
