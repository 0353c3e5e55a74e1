// Scene rasteriser: guides against the analytic vanishing points, line and grid pixels, shadows
// against Qt's painter, culling and labels, the horizon's bounds, depth order, fading, picking,
// and readers of the guides on another thread.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"
#include "scene3d_images.h"

namespace kelm {
namespace {

constexpr uint32_t kRasterWhite = 0xFFFFFFFFu;
constexpr double kRasterPi = std::numbers::pi;

using scene3d_test::CountOther;
using scene3d_test::Filled;

// Runs of coloured pixels along a row or a column.
int Runs(const CImage32& image, bool row, int at) {
  const int n = row ? image.Width() : image.Height();
  int runs = 0;
  bool in = false;
  for (int i = 0; i < n; ++i) {
    const bool c = (row ? image.PixelGet(i, at) : image.PixelGet(at, i)).Value() != kRasterWhite;
    runs += c && !in;
    in = c;
  }
  return runs;
}

struct SceneFixture {
  CObjects3DList list;
  CScene3D scene;
  SceneFixture() { scene.Initialize(&list); }
  CObject3D* Box(double w, double h, double d, uint32_t color) {
    CObject3D* o = list.Add();
    o->color = TBpp32::FromValue(color);
    o->SetBox(w, h, d);
    return o;
  }
  void Camera(double rx, double ry, double rz, double angle, double distance) {
    scene.rx = rx;
    scene.ry = ry;
    scene.rz = rz;
    scene.angle = angle;
    scene.distance = distance;
    scene.SetAim();
  }
};

// Where the camera-space direction d vanishes on the screen of the scene's projection.
CVector2<double> AnalyticVanishing(const CScene3D& s, const CVector3& d) {
  const double x = s.focal * d.x / d.z, y = s.focal * d.y / d.z;
  const double c = std::cos(s.rz), n = std::sin(s.rz);
  const double rx = x * c - y * n, ry = y * c + x * n;
  return {s.showRect.x + s.showRect.width * 0.5 + rx * s.scale,
          s.showRect.y + s.showRect.height * 0.5 - ry * s.scale};
}

TEST(Scene3DRaster, VanishingPointsAreTheAnalyticOnes) {
  const struct {
    double rx, ry, rz, angle, objX, objY;
  } kCameras[] = {{-0.5, 0.4, 0, 90, 0, 0.3},   {-0.3, -1.0, 0.2, 60, 0.1, -0.7},
                  {0.2, 2.5, -1.3, 30, 0, 1.1}, {-1.0, 0.7, kRasterPi / 2, 130, 0.4, 0.2},
                  {-0.6, -2.2, 0.9, 45, -0.3, 2.0}};
  for (const auto& cam : kCameras) {
    SceneFixture f;
    CObject3D* box = f.Box(120, 80, 60, 0xFF2040E0u);
    box->rotationX = cam.objX;
    box->rotationY = cam.objY;
    f.Camera(cam.rx, cam.ry, cam.rz, cam.angle, 500);
    CImage32 image = Filled(800, 600);
    const NRECT r(0, 0, 800, 600);
    f.scene.Rasterlize(&image, nullptr, &r);
    const TScene3DGuides g = f.scene.Guides();
    // Each of the six quads gives one guide per pair of opposite sides.
    EXPECT_EQ(g.vanishingPoints.size() + g.parallelAngles.size(), 12u);
    C44Matrix turn;
    f.scene.FaceNormalMatrix(box, &turn);
    std::vector<CVector2<double>> want;
    for (const CVector3& axis : {CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1)}) {
      CVector3 d;
      turn.RotTransform(&axis, &d);
      want.push_back(AnalyticVanishing(f.scene, d));
    }
    for (const CVector2<double>& p : g.vanishingPoints) {
      double best = std::numeric_limits<double>::max();
      for (const CVector2<double>& w : want) best = std::min(best, (p - w).Length());
      EXPECT_LT(best, 1e-6) << cam.rx << " " << cam.ry << " at " << p.x << ", " << p.y;
    }
  }
}

TEST(Scene3DRaster, EdgesSeenStraightGiveParallelDirections) {
  SceneFixture f;
  f.Box(100, 100, 100, 0xFF2040E0u);
  f.list.Get(0)->position.Set(0, -50, 0);  // centred on the line of sight
  f.Camera(0, 0, 0, 90, 400);
  CImage32 image = Filled(640, 480);
  const NRECT r(0, 0, 640, 480);
  f.scene.Rasterlize(&image, nullptr, &r);
  const TScene3DGuides g = f.scene.Guides();
  // Front and back faces: both pairs parallel. The four sides: one pair parallel, the edges
  // along the line of sight meeting at the centre.
  EXPECT_EQ(g.parallelAngles.size(), 8u);
  EXPECT_EQ(g.vanishingPoints.size(), 4u);
  for (double a : g.parallelAngles) {
    const double quarter = a / (kRasterPi / 2);
    EXPECT_NEAR(quarter, std::round(quarter), 1e-9) << a;
  }
  for (const CVector2<double>& p : g.vanishingPoints) {
    EXPECT_NEAR(p.x, 320, 1e-6);
    EXPECT_NEAR(p.y, 240, 1e-6);
  }
}

TEST(Scene3DRaster, BoxLinesAreItsProjectedSegments) {
  SceneFixture f;
  CObject3D* box = f.Box(150, 90, 70, 0xFF208040u);
  box->position.Set(20, 10, -30);
  box->rotationY = 0.6;
  box->rotationX = 0.2;
  f.list.SetActive(-1);
  f.Camera(-0.4, 0.3, 0.25, 70, 450);
  const NRECT r(0, 0, 500, 400);
  CImage32 got = Filled(500, 400), want = Filled(500, 400);
  f.scene.RasterlizeObject(&got, &r, box, false);
  // The reference: each corner placed, seen and projected, each edge drawn twice.
  C44Matrix place, view, m;
  place.SetRotorMatrix(&box->position, 0.2, 0.6, 0);
  f.scene.World2CameraMatrix(&view);
  m.GetMul(&place, &view);
  for (int i = 0; i < box->mesh.Num(); ++i) {
    const CFace3D& face = *box->mesh.Face(i);
    for (int k = 0; k < 4; ++k) {
      CVector3 a, b;
      m.Transform(&box->vertices.Vertex(face.Index(k))->position, &a);
      m.Transform(&box->vertices.Vertex(face.Index((k + 1) % 4))->position, &b);
      CVector2<double> p, q;
      f.scene.ToScreen(&a, &p);
      f.scene.ToScreen(&b, &q);
      const bool wide = std::fabs(p.x - q.x) > std::fabs(p.y - q.y);
      DrawLine(&want, p.x, p.y, q.x, q.y, box->color, 255);
      DrawLine(&want, p.x + !wide, p.y + wide, q.x + !wide, q.y + wide, box->color, 255);
    }
  }
  EXPECT_TRUE(got.IsSame(&want));
  EXPECT_GT(CountOther(got, kRasterWhite), 500);
}

TEST(Scene3DRaster, GridsCutLongSidesIntoDivlongAndSquaresByAxis) {
  const struct {
    const char* what;
    double w, d;
    int rowRuns, columnRuns;  // across the x lines, across the z lines
  } kRows[] = {
      // 100 x 50: the long sides into 4 cells (3 lines), the short ones into 2 (1 line).
      {"long along x", 100, 50, 2 + 3, 2 + 1},
      {"long along z", 50, 100, 2 + 1, 2 + 3},
      // A square face of a flat plane: divshort both ways.
      {"square", 80, 80, 2 + 1, 2 + 1},
  };
  for (const auto& row : kRows) {
    SceneFixture f;
    CObject3D* plane = f.list.Add();
    plane->color = TBpp32::FromValue(0xFF804020u);
    plane->SetPlaneXZ(row.w, row.d, 1, 1);
    plane->divlong = 4;
    plane->divshort = 2;
    f.list.SetActive(-1);
    f.Camera(-kRasterPi / 2, 0, 0, 90, 200);  // straight down, x to the right
    const NRECT r(0, 0, 400, 400);
    CImage32 image = Filled(400, 400);
    f.scene.RasterlizeObject(&image, &r, plane, false);
    // Off the middle lines: a quarter cell from the centre.
    EXPECT_EQ(Runs(image, true, 200 + 7), row.rowRuns) << row.what;
    EXPECT_EQ(Runs(image, false, 200 + 7), row.columnRuns) << row.what;
  }
}

TEST(Scene3DRaster, ShadowsCoverWhatQtFillsOfTheFlattenedFaces) {
  SceneFixture f;
  CObject3D* box = f.Box(120, 60, 80, 0xFF2040E0u);
  box->position.Set(30, 40, 20);
  box->rotationY = 0.5;
  box->rotationZ = 0.3;
  f.Camera(-0.7, 0.4, 0.1, 80, 400);
  const int w = 400, h = 300;
  const NRECT r(0, 0, w, h);
  CImage32 shadow = Filled(w, h, 0xFFFF0000u);
  f.scene.RasterlizeShadow(&shadow, &r, box, true);

  QImage q(w, h, QImage::Format_ARGB32);
  q.fill(Qt::white);
  QPainter painter(&q);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  C44Matrix place, drop, view, m;
  f.scene.Object2WorldMatrix(box, &place);
  drop.SetShadowMatrix();
  f.scene.World2CameraMatrix(&view);
  m.GetMul(&place, &drop);
  m.GetMul(&m, &view);
  for (int i = 0; i < box->mesh.Num(); ++i) {
    const CFace3D& face = *box->mesh.Face(i);
    QPolygonF poly;
    for (int k = 0; k < face.num; ++k) {
      CVector3 v;
      m.Transform(&box->vertices.Vertex(face.Index(k))->position, &v);
      CVector2<double> p;
      f.scene.ToScreen(&v, &p);
      poly << QPointF(p.x, p.y);
    }
    painter.drawPolygon(poly, Qt::OddEvenFill);
  }
  painter.end();
  auto ours = [&](int x, int y) { return shadow.PixelGet(x, y).Value() == 0xFF000000u; };
  auto qts = [&](int x, int y) { return qGray(q.pixel(x, y)) < 128; };
  int covered = 0, inner = 0;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      covered += ours(x, y);
      // Pixels on an edge of Qt's shape may go either way.
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) edge = edge || qts(x + dx, y + dy) != qts(x, y);
      }
      if (edge) continue;
      ++inner;
      EXPECT_EQ(ours(x, y), qts(x, y)) << x << ", " << y;
    }
  }
  EXPECT_GT(covered, 2000);
  EXPECT_GT(inner, covered);
  // Only black or the key: the shadow is one colour.
  EXPECT_EQ(CountOther(shadow, 0xFFFF0000u), covered);
}

TEST(Scene3DRaster, CullingSkipsTurnedFacesButKeepsTheirLabels) {
  CImage32 label[3];
  const uint32_t labelColour[3] = {0xFF00FF00u, 0xFFFF00FFu, 0xFF00FFFFu};
  for (int i = 0; i < 3; ++i) {
    label[i].Resize(2, 2);
    label[i].Fill(TBpp32::FromValue(labelColour[i]));
  }
  auto render = [&](bool culling) {
    SceneFixture f;
    f.Box(100, 100, 100, 0xFF404040u);
    f.list.Get(0)->position.Set(0, 50, 0);
    // From below and left: the top face (x and z labels) and the +x face (y label) turn away.
    f.Camera(0.5, 0.6, 0, 90, 400);
    f.scene.culling = culling;
    f.scene.labelX = &label[0];
    f.scene.labelY = &label[1];
    f.scene.labelZ = &label[2];
    CImage32 image = Filled(400, 400);
    const NRECT r(0, 0, 400, 400);
    f.scene.RasterlizeObject(&image, &r, f.list.Get(0), true);
    return image;
  };
  const CImage32 all = render(false), culled = render(true);
  int lines = 0, culledLines = 0, extra = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const bool a = all.PixelGet(x, y).Value() == 0xFF404040u;
      const bool c = culled.PixelGet(x, y).Value() == 0xFF404040u;
      lines += a;
      culledLines += c;
      extra += c && !a;
    }
  }
  EXPECT_EQ(extra, 0);
  EXPECT_LT(culledLines, lines);
  EXPECT_GT(culledLines, lines / 4);
  for (int i = 0; i < 3; ++i) {
    int seen = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) seen += culled.PixelGet(x, y).Value() == labelColour[i];
    }
    EXPECT_EQ(seen, 4) << "label " << i;
  }
}

TEST(Scene3DRaster, HorizonOnlyWithinTwiceTheHeight) {
  // 1000 x 100: the horizon is drawn when -200 <= Yh < 200. Rolled a quarter turn it becomes a
  // column at x = 500 + Yh - 50, so lines beyond the image's rows still show.
  const struct {
    double yh;
    bool drawn;
  } kRows[] = {{-199, true}, {-201, false}, {30, true}, {199, true}, {200.5, false}};
  for (const auto& row : kRows) {
    SceneFixture f;
    const NRECT r(0, 0, 1000, 100);
    f.scene.SetShowRect(&r);
    // The far ground point lies straight ahead; the pitch puts it at yh.
    f.Camera(-std::atan((50 - row.yh) / f.scene.scale), -kRasterPi / 4, kRasterPi / 2, 90, 600);
    CImage32 image = Filled(1000, 100);
    f.scene.Rasterlize(&image, nullptr, &r);
    EXPECT_EQ(CountOther(image, kRasterWhite), row.drawn ? 200 : 0) << row.yh;
    if (row.drawn) {
      const int x = int(500 + row.yh - 50 + 0.5);
      const TBpp32 black = TBpp32::FromValue(0xFF000000u);
      TBpp32 want = TBpp32::FromValue(kRasterWhite);
      PixelSet(&want, &black, 96);
      EXPECT_EQ(image.PixelGet(x, 50).Value(), want.Value()) << row.yh;
      EXPECT_EQ(image.PixelGet(x + 1, 50).Value(), want.Value()) << row.yh;
    }
  }
}

TEST(Scene3DRaster, NearerObjectsDrawOverFartherAndTheStageUnderAll) {
  SceneFixture f;
  CObject3D* near = f.Box(100, 100, 100, 0xFF0000FFu);
  CObject3D* far = f.Box(100, 100, 100, 0xFF00FF00u);
  CObject3D* stage = f.list.Add();
  stage->color = TBpp32::FromValue(0xFFC0C0C0u);
  stage->SetPlaneXZ(1000, 1000, 10, 10);
  stage->stage = true;
  near->position.Set(-20, 0, -40);
  far->position.Set(20, 30, 60);
  f.list.SetActive(-1);
  f.Camera(-0.4, 0.2, 0, 90, 500);
  const NRECT r(0, 0, 500, 400);
  CImage32 all = Filled(500, 400), onlyNear = Filled(500, 400);
  f.scene.shadowing = false;
  f.scene.Rasterlize(&all, nullptr, &r);
  f.scene.RasterlizeObject(&onlyNear, &r, near, false);
  int overlap = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 500; ++x) {
      if (onlyNear.PixelGet(x, y).Value() != 0xFF0000FFu) continue;
      ++overlap;
      EXPECT_EQ(all.PixelGet(x, y).Value(), 0xFF0000FFu) << x << ", " << y;
    }
  }
  EXPECT_GT(overlap, 100);
}

TEST(Scene3DRaster, FadedInactiveObjectsAndShadows) {
  const TBpp32 white = TBpp32::FromValue(kRasterWhite);
  for (const bool fade : {false, true}) {
    SceneFixture f;
    CObject3D* a = f.Box(60, 60, 60, 0xFF0000FFu);
    CObject3D* b = f.Box(60, 60, 60, 0xFFFF0000u);
    a->position.Set(-100, 40, 0);
    b->position.Set(100, 40, 0);
    f.list.SetActive(0);
    f.scene.fadeInactive = fade;
    const NRECT r(0, 0, 600, 400);
    CImage32 image = Filled(600, 400), shadow = Filled(600, 400, 0xFFFF0000u);
    f.scene.Rasterlize(&image, &shadow, &r);
    TBpp32 line = b->color, grey = TBpp32::FromValue(0xFF000000u);
    if (fade) {
      PixelSet(&line, &white, 196);
      PixelSet(&grey, &white, 128);
    }
    int active = 0, inactive = 0, black = 0, faded = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 600; ++x) {
        active += image.PixelGet(x, y).Value() == 0xFF0000FFu;
        inactive += image.PixelGet(x, y).Value() == line.Value();
        black += shadow.PixelGet(x, y).Value() == 0xFF000000u;
        faded += shadow.PixelGet(x, y).Value() == grey.Value();
      }
    }
    EXPECT_GT(active, 100) << fade;
    EXPECT_GT(inactive, 100) << fade;
    // The active object's shadow stays black; the other's turns grey when faded.
    EXPECT_GT(black, 100) << fade;
    EXPECT_GT(faded, 100) << fade;
  }
}

TEST(Scene3DRaster, ImportedMeshesDrawThinWithTheirBoxGuides) {
  SceneFixture f;
  CVertices3D v;
  CMesh3D m;
  v.SetBound(-1, 1, 0, 2, -1, 1, TBpp32::FromValue(0xFF000000u));
  m.SetBox4();
  CObject3D* mesh = f.list.Add();
  mesh->color = TBpp32::FromValue(0x80408020u);
  mesh->type = PRIMITIVE3D_OBJ;
  mesh->SetObj(&v, &m, 100, 100, 100);
  mesh->type = PRIMITIVE3D_OBJ;
  mesh->divlong = mesh->divshort = 8;  // no grid on a mesh
  f.Camera(-0.5, 0.4, 0, 90, 500);
  const NRECT r(0, 0, 400, 300);
  f.scene.shadowing = false;
  CImage32 activeImage = Filled(400, 300), inactiveImage = Filled(400, 300);
  f.scene.Rasterlize(&activeImage, nullptr, &r);
  EXPECT_EQ(f.scene.Guides().vanishingPoints.size() + f.scene.Guides().parallelAngles.size(),
            12u);  // from the bounding box
  f.list.SetActive(-1);
  f.scene.Rasterlize(&inactiveImage, nullptr, &r);
  EXPECT_TRUE(f.scene.Guides().vanishingPoints.empty());
  EXPECT_TRUE(f.scene.Guides().parallelAngles.empty());
  // Inactive: the mesh alone, one pixel wide; active: its box adds the second pixel.
  EXPECT_LT(CountOther(inactiveImage, kRasterWhite), CountOther(activeImage, kRasterWhite));
}

TEST(Scene3DRaster, PickingTakesTheNearestFaceElseTheStage) {
  SceneFixture f;
  CObject3D* back = f.Box(200, 200, 200, 0xFF00FF00u);
  CObject3D* front = f.Box(50, 50, 50, 0xFF0000FFu);
  back->position.Set(0, -100, 300);    // z 200 .. 400
  front->position.Set(0, -25, -125);  // z -150 .. -100, y -25 .. 25
  f.Camera(0, 0, 0, 90, 400);  // eye at z -400 looking along +z at the origin
  // 300 x 400 gives scale 500: the front face's top edge, 250 ahead, lands on row 150 exactly.
  const NRECT r(0, 0, 300, 400);
  const struct {
    const char* what;
    int x, y;
    bool stage, hideFront;
    int want;
  } kRows[] = {
      {"both under the pixel: the nearer", 150, 200, false, false, 1},
      {"only the back box", 230, 200, false, false, 0},
      {"empty sky without a stage", 5, 5, false, false, -1},
      {"an exact edge is outside", 150, 150, false, false, 0},
      {"hidden front box is not picked", 150, 200, false, true, 0},
      {"empty sky: the stage", 5, 5, true, false, 2},
  };
  for (const auto& row : kRows) {
    front->visible = !row.hideFront;
    if (row.stage && f.list.StageIndex() < 0) {
      CObject3D* stage = f.list.Add();
      stage->SetPlaneXZ(100, 100, 1, 1);
      stage->stage = true;
      stage->position.Set(0, -1000, 0);
    }
    EXPECT_EQ(f.scene.ObjectIndex(&r, row.x, row.y), row.want) << row.what;
  }
  // The eye one unit inside the front box's back face: every face of it is nearer than nearZ
  // on average, so the pixel picks the box behind.
  front->visible = true;
  f.scene.aim.Set(0, 0, 299);
  f.scene.SetAim();
  EXPECT_EQ(f.scene.ObjectIndex(&r, 150, 200), 0);
  f.scene.aim.Set(0, 0, 300);  // on the face itself, depth 0: still not picked
  f.scene.SetAim();
  EXPECT_EQ(f.scene.ObjectIndex(&r, 150, 200), 0);
  f.scene.Initialize(nullptr);
  EXPECT_EQ(f.scene.ObjectIndex(&r, 150, 200), -1);
}

TEST(Scene3DRasterThreads, GuidesReadOnAnotherThreadWhileDrawing) {
  SceneFixture f;
  f.Box(120, 80, 60, 0xFF2040E0u);
  f.Camera(-0.5, 0.4, 0, 90, 500);
  const NRECT r(0, 0, 320, 240);
  CImage32 image = Filled(320, 240), shadow = Filled(320, 240, 0xFFFF0000u);
  f.scene.Rasterlize(&image, &shadow, &r);
  const size_t want = f.scene.Guides().vanishingPoints.size();
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const TScene3DGuides g = f.scene.Guides();
      if (g.vanishingPoints.size() != want) torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 30; ++i) f.scene.Rasterlize(&image, &shadow, &r);
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(Scene3DRaster, UnboundedValuesDrawNothingWrong) {
  const double kBad[] = {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), 1e300};
  for (const double bad : kBad) {
    SceneFixture f;
    CObject3D* box = f.Box(100, 100, 100, 0xFF0000FFu);
    box->position.Set(bad, 0, 0);
    box->divlong = box->divshort = 1 << 30;
    const NRECT r(0, 0, 200, 200);
    CImage32 image = Filled(200, 200), shadow = Filled(200, 200, 0xFFFF0000u);
    f.scene.Rasterlize(&image, &shadow, &r);
    int boxPixels = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) boxPixels += image.PixelGet(x, y).Value() == 0xFF0000FFu;
    }
    EXPECT_EQ(boxPixels, 0) << bad;
    EXPECT_EQ(f.scene.ObjectIndex(&r, 100, 100), -1) << bad;
  }
}

}  // namespace
}  // namespace kelm
