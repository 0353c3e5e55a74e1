// The floating selection: its parameters and their undo stack (worked values as tables), and
// lifting layers of every depth, masks and folders through empty, hard and soft selections,
// checked pixel by pixel against the keep and cut rules written out here, then restored exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/view/view_floating_record.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct FloatingDoc : engine_test::Doc {
  FloatingDoc(int w, int h) : engine_test::Doc(w, h) {}
  CDizovViewFloating& F() { return *view.floating; }
  CDizovView view{&engine};
};

// ---- Parameters ----

TEST(ViewFloatingState, ConstructionAndInit) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  EXPECT_TRUE(f.state.center);
  EXPECT_TRUE(f.state.perspective);
  EXPECT_EQ(f.state.meshW, 5);
  EXPECT_EQ(f.state.meshH, 5);
  EXPECT_EQ(f.state.mesh.size(), 25u);
  EXPECT_TRUE(f.rect.IsNull());
  EXPECT_FALSE(f.Transformed());

  // Init resets the rotate-zoom parameters and leaves centre, perspective, corners, mesh and
  // anchor alone.
  CDizovViewFloatingState s = f.state;
  s.type = 2, s.flipX = s.flipY = true, s.ofsX = 3, s.ofsY = 4, s.rot = 1, s.zoomX = 2;
  s.zoomY = 3, s.symmX = s.symmY = s.meshSymmX = s.meshSymmY = true, s.ofsTmpX = 5;
  s.ofsTmpY = 6, s.center = false, s.perspective = false, s.freeV[2] = {7, 8};
  s.mesh[3] = {9, 10};
  s.anchor = {{1, 2}};
  s.Init();
  EXPECT_EQ(s.type, 0);
  EXPECT_FALSE(s.flipX || s.flipY || s.symmX || s.symmY || s.meshSymmX || s.meshSymmY);
  EXPECT_EQ(s.ofsX + s.ofsY + s.rot + s.ofsTmpX + s.ofsTmpY, 0.0);
  EXPECT_EQ(s.zoomX, 1.0);
  EXPECT_EQ(s.zoomY, 1.0);
  EXPECT_FALSE(s.center);
  EXPECT_FALSE(s.perspective);
  EXPECT_EQ(s.freeV[2].x, 7.0);
  EXPECT_EQ(s.mesh[3].y, 10.0);
  EXPECT_EQ(s.anchor.size(), 1u);
}

TEST(ViewFloatingState, RotationWrapsIntoOneTurn) {
  FloatingDoc d(64, 64);
  const struct {
    double in, out;
  } cases[] = {{-0.5, kTwoPi - 0.5}, {7.0, 7.0 - kTwoPi}, {kTwoPi, kTwoPi}, {-kTwoPi, kTwoPi},
               {0.0, 0.0},           {1.25, 1.25},       {-13.0, -13.0 + 3 * kTwoPi},
               {20.0, 20.0 - 3 * kTwoPi}};
  for (const auto& c : cases) {
    d.F().SetTransformRot(c.in);
    EXPECT_NEAR(d.F().TransformRot(), c.out, 1e-12) << c.in;
    EXPECT_GE(d.F().TransformRot(), 0.0);
    EXPECT_LE(d.F().TransformRot(), kTwoPi);
  }
}

TEST(ViewFloatingState, OffsetAlignment) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  const struct {
    double zoomX, zoomY;
    bool center;
    double ofs, want;
  } cases[] = {
      {1.0, 1.0, false, 2.5, 3.0},  {1.0, 1.0, false, -2.5, -2.0}, {1.0, 1.0, true, 2.4, 2.0},
      {2.0, 2.0, false, 2.5, 2.5},  {2.0, 1.0, false, -2.7, -2.7}, {2.0, 2.0, true, 2.5, 3.0},
      {0.5, 1.0, true, -2.5, -2.0}, {1.0, 0.999, false, 1.2, 1.2},
  };
  for (const auto& c : cases) {
    f.SetTransformZoomX(c.zoomX);
    f.SetTransformZoomY(c.zoomY);
    f.SetTransformCenter(c.center);
    f.SetTransformOfsX(c.ofs);
    f.SetTransformOfsY(-c.ofs);
    EXPECT_EQ(f.TransformOfsX_Align(), c.want) << c.zoomX << " " << c.center << " " << c.ofs;
    const double other = (c.zoomX == 1.0 && c.zoomY == 1.0) || c.center ? std::floor(-c.ofs + 0.5) : -c.ofs;
    EXPECT_EQ(f.TransformOfsY_Align(), other);
  }
}

TEST(ViewFloatingState, CornerAndMeshIndexes) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  const struct {
    int in, symmX, symmY;
  } cases[] = {{-1, 1, 3}, {0, 1, 3}, {1, 0, 2}, {2, 3, 1}, {3, 2, 0}, {7, 2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(f.FreeIndexSymmX(c.in), c.symmX) << c.in;
    EXPECT_EQ(f.FreeIndexSymmY(c.in), c.symmY) << c.in;
  }
  // Mesh points clamp into the 5 x 5 grid; (-3, 99) is point (0, 4).
  EXPECT_EQ(f.Mesh(-3, 99), &f.state.mesh[20]);
  EXPECT_EQ(f.Mesh(9, -1), &f.state.mesh[4]);
  EXPECT_EQ(f.Mesh(2, 3), &f.state.mesh[17]);
}

TEST(ViewFloatingState, TransformedIgnoresSymmetryOnly) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  const std::vector<std::pair<const char*, void (*)(CDizovViewFloating&)>> cases = {
      {"type", [](CDizovViewFloating& x) { x.SetTransformFree(); }},
      {"ofsX", [](CDizovViewFloating& x) { x.SetTransformOfsX(0.25); }},
      {"ofsY", [](CDizovViewFloating& x) { x.SetTransformOfsY(-1); }},
      {"rot", [](CDizovViewFloating& x) { x.SetTransformRot(0.1); }},
      {"zoomX", [](CDizovViewFloating& x) { x.SetTransformZoomX(0.5); }},
      {"zoomY", [](CDizovViewFloating& x) { x.SetTransformZoomY(2); }},
      {"flipX", [](CDizovViewFloating& x) { x.SetTransformFlipX(true); }},
      {"flipY", [](CDizovViewFloating& x) { x.SetTransformFlipY(true); }},
  };
  for (const auto& [name, change] : cases) {
    f.state.Init();
    f.SetTransformSymmX(true);
    f.SetTransformSymmY(true);
    f.SetMeshSymmX(true);
    EXPECT_FALSE(f.Transformed()) << "symmetry flags only";
    change(f);
    EXPECT_TRUE(f.Transformed()) << name;
  }
}

TEST(ViewFloatingState, CornersFromRotateZoom) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  f.rect = NRECT(10, 20, 40, 30);
  f.SetTransformZoomX(2.0);
  f.SetTransformZoomY(0.5);
  f.SetTransformRot(kTwoPi / 4);
  f.SetTransformOfsX(3);
  f.SetTransformOfsY(-4);
  f.SetTransformFlipX(true);  // flips never move the corners
  f.StoreVertexFree();
  // Centre (33, 31); top-left (-40, -7.5) turned a quarter: (7.5, -40).
  const double want[4][2] = {{40.5, -9}, {40.5, 71}, {25.5, 71}, {25.5, -9}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.FreeV(i)->x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(f.FreeV(i)->y, want[i][1], 1e-9) << i;
  }
  double cx = 0, cy = 0;
  f.FreeCenter(&cx, &cy);
  EXPECT_NEAR(cx, 33, 1e-9);
  EXPECT_NEAR(cy, 31, 1e-9);
  // Mean diagonal over trunc(sqrt(40^2 + 30^2)) = 50: both diagonals are sqrt(80^2 + 15^2).
  EXPECT_NEAR(f.FreeZoom(), std::hypot(80.0, 15.0) / 50, 1e-12);
  // Turned back a quarter: the unturned corner (33 - 40, 31 - 7.5).
  f.FreeRotate(33, 31, -kTwoPi / 4);
  EXPECT_NEAR(f.FreeV(0)->x, -7, 1e-9);
  EXPECT_NEAR(f.FreeV(0)->y, 23.5, 1e-9);
  std::vector<CVector2<double>> four{{1, 1}};
  f.GetTransformAnchor4(four);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[2].x, f.FreeV(2)->x);
  f.MoveOffset(1, 2);
  EXPECT_NEAR(f.FreeV(0)->x, -6, 1e-9);
  EXPECT_NEAR(f.FreeV(0)->y, 25.5, 1e-9);
  EXPECT_EQ(f.TransformOfsX(), 3.0) << "MoveOffset leaves the rotate-zoom offset";

  // Free zoom falls back to 1 for a 0 x 0 rectangle and for collapsed corners.
  f.rect = NRECT(5, 5, 0, 0);
  EXPECT_EQ(f.FreeZoom(), 1.0);
  f.rect = NRECT(5, 5, 3, 4);
  for (int i = 0; i < 4; ++i) *f.FreeV(i) = {7, 7};
  EXPECT_EQ(f.FreeZoom(), 1.0);
  // A 3 x 4 rectangle has diagonal 5; corners of a 6 x 8 rectangle zoom 2.
  const CVector2<double> big[4] = {{0, 0}, {6, 0}, {6, 8}, {0, 8}};
  for (int i = 0; i < 4; ++i) *f.FreeV(i) = big[i];
  EXPECT_DOUBLE_EQ(f.FreeZoom(), 2.0);
}

TEST(ViewFloatingState, MeshGridAndMoves) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  f.rect = NRECT(0, 0, 40, 20);
  f.SetTransformRot(0.3);
  f.SetTransformZoomX(1.5);
  f.MeshResize(2, 2);
  EXPECT_TRUE(f.TypeMesh());
  ASSERT_EQ(f.state.mesh.size(), 4u);
  const int corner[4] = {0, 1, 3, 2};  // mesh order (0,0), (1,0), (0,1), (1,1)
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.state.mesh[size_t(k)].x, f.FreeV(corner[k])->x);
    EXPECT_EQ(f.state.mesh[size_t(k)].y, f.FreeV(corner[k])->y);
  }
  f.MeshResize(3, 3);
  double fx = 0, fy = 0;
  f.FreeCenter(&fx, &fy);
  EXPECT_NEAR(f.Mesh(1, 1)->x, fx, 1e-9);
  EXPECT_NEAR(f.Mesh(1, 1)->y, fy, 1e-9);

  // A 4 x 3 grid is bilinear over the corners.
  f.MeshResize(4, 3);
  const CVector2<double>* v = f.state.freeV;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const double u = x / 3.0, t = y / 2.0;
      const double wx = (1 - t) * ((1 - u) * v[0].x + u * v[1].x) + t * ((1 - u) * v[3].x + u * v[2].x);
      const double wy = (1 - t) * ((1 - u) * v[0].y + u * v[1].y) + t * ((1 - u) * v[3].y + u * v[2].y);
      EXPECT_NEAR(f.Mesh(x, y)->x, wx, 1e-9) << x << "," << y;
      EXPECT_NEAR(f.Mesh(x, y)->y, wy, 1e-9) << x << "," << y;
    }
  double cx = 0, cy = 0;
  f.MeshCenter(&cx, &cy);
  EXPECT_NEAR(cx, fx, 1e-9);
  EXPECT_NEAR(cy, fy, 1e-9);
  const CVector2<double> before = *f.Mesh(3, 0);
  f.MeshMove(2, -1);
  EXPECT_NEAR(f.Mesh(3, 0)->x, before.x + 2, 1e-12);
  f.MeshRotate(cx + 2, cy - 1, kTwoPi / 2);
  EXPECT_NEAR(f.Mesh(3, 0)->x, 2 * (cx + 2) - (before.x + 2), 1e-9);
  EXPECT_NEAR(f.Mesh(3, 0)->y, 2 * (cy - 1) - (before.y - 1), 1e-9);
  EXPECT_EQ(f.MeshZoom(), 1.0);
  f.state.mesh.clear();
  f.MeshCenter(&cx, &cy);
  EXPECT_EQ(cx + cy, 0.0);
}

TEST(ViewFloatingState, EightHandles) {
  FloatingDoc d(64, 64);
  CDizovViewFloating& f = d.F();
  f.rect = NRECT(10, 10, 20, 10);
  f.SetTransformOfsX(2.5);  // aligned to 3 at zoom 1
  std::vector<CVector2<double>> h;
  f.GetTransformAnchor8(h);
  const double flat[8][2] = {{13, 10}, {23, 10}, {33, 10}, {33, 15},
                             {33, 20}, {23, 20}, {13, 20}, {13, 15}};
  ASSERT_EQ(h.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(h[size_t(i)].x, flat[i][0], 1e-9) << i;
    EXPECT_NEAR(h[size_t(i)].y, flat[i][1], 1e-9) << i;
  }
  // Zoomed 2 x 3 and turned a quarter about the centre (23, 15).
  f.SetTransformZoomX(2);
  f.SetTransformZoomY(3);
  f.SetTransformCenter(false);  // raw offset 2.5 now
  f.SetTransformRot(kTwoPi / 4);
  f.GetTransformAnchor8(h);
  // Top-left (-20, -15) turned: (15, -20) about (22.5, 15).
  EXPECT_NEAR(h[0].x, 37.5, 1e-9);
  EXPECT_NEAR(h[0].y, -5, 1e-9);
  EXPECT_NEAR(h[3].x, 22.5, 1e-9);  // right midpoint (20, 0) turned: (0, 20)
  EXPECT_NEAR(h[3].y, 35, 1e-9);
}

// ---- Lifting and restoring ----

uint32_t Rand(std::mt19937& g) { return uint32_t(g()); }

// The selection cases: none, a hard rectangle, a soft ellipse.
enum TSel { SEL_NONE, SEL_HARD, SEL_SOFT };
const char* SelName(TSel s) { return s == SEL_NONE ? "none" : s == SEL_HARD ? "hard" : "soft"; }

void MakeSelection(CDizovEngine& e, TSel kind) {
  CDizovSelect* sel = e.CurrentSelect();
  ASSERT_NE(sel, nullptr);
  if (kind == SEL_NONE) return;
  for (int y = 0; y < e.Height(); ++y)
    for (int x = 0; x < e.Width(); ++x) {
      uint8_t v = 0;
      if (kind == SEL_HARD) {
        v = x >= 40 && x < 130 && y >= 30 && y < 100 ? 255 : 0;
      } else {
        const double dx = (x - 95) / 70.0, dy = (y - 70) / 45.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        v = r >= 1 ? 0 : r < 0.6 ? 255 : uint8_t(255 * (1 - r) / 0.4);
      }
      sel->mask.PixelSet(x, y, TBpp8{v});
    }
  sel->OnUpdate();
}

uint8_t SelAt(CDizovEngine& e, TSel kind, int x, int y) {
  if (kind == SEL_NONE) return 255;
  return e.CurrentSelect()->mask.PixelGet(x, y).v;
}

// The keep and cut rules, per depth: `keep` lowers coverage by 255 - m, `cut` by m.
TBpp32 Keep(TBpp32 p, uint8_t m) {
  const int b = 255 - m;
  if (b == 0) return p;
  if (b >= p.a) return TBpp32{};
  p.a = uint8_t(p.a - b);
  return p;
}
TBpp32 Cut(TBpp32 p, uint8_t m) {
  if (m == 0) return p;
  if (m >= p.a) return TBpp32{};
  p.a = uint8_t(p.a - m);
  return p;
}
TBpp64 Lower64(TBpp64 p, int b) {
  if (b == 0) return p;
  const int k = b == 255 ? 65535 : b * 256;
  p.a = uint16_t(p.a > k ? p.a - k : 0);
  return p;
}
TBpp64 Keep(TBpp64 p, uint8_t m) { return Lower64(p, 255 - m); }
TBpp64 Cut(TBpp64 p, uint8_t m) { return Lower64(p, m); }
TBpp8 Keep(TBpp8 p, uint8_t m) { return TBpp8{uint8_t(std::max(0, p.v - (255 - m)))}; }
TBpp8 Cut(TBpp8 p, uint8_t m) { return TBpp8{uint8_t(std::max(0, p.v - m))}; }
TBpp1 Keep(TBpp1 p, uint8_t m) { return m < 128 ? TBpp1{} : p; }
TBpp1 Cut(TBpp1 p, uint8_t m) { return m >= 128 ? TBpp1{} : p; }

TBpp32 RandPx(std::mt19937& g, TBpp32*) {
  const uint32_t k = Rand(g) % 3, a = k == 0 ? 0 : k == 1 ? 255 : Rand(g) % 256;
  return a == 0 ? TBpp32{} : TBpp32::FromValue((a << 24) | (Rand(g) & 0xFFFFFF));
}
TBpp64 RandPx(std::mt19937& g, TBpp64*) {
  TBpp64 p;
  p.b = uint16_t(Rand(g)), p.g = uint16_t(Rand(g)), p.r = uint16_t(Rand(g));
  const uint32_t k = Rand(g) % 3;
  p.a = uint16_t(k == 0 ? 65535 : k == 1 ? Rand(g) % 65536 : 300);
  return p;
}
TBpp8 RandPx(std::mt19937& g, TBpp8*) { return TBpp8{uint8_t(Rand(g) % 4 == 0 ? 255 : Rand(g))}; }
TBpp1 RandPx(std::mt19937& g, TBpp1*) { return TBpp1{uint8_t(Rand(g) & 1)}; }

template <class Img>
std::string Hex(const Img& img, int x, int y) {
  char buf[64];
  const auto p = img.PixelGet(x, y);
  if constexpr (sizeof(p) == 8) {
    std::snprintf(buf, sizeof buf, "%04x%04x%04x%04x", p.a, p.r, p.g, p.b);
  } else if constexpr (sizeof(p) == 4) {
    std::snprintf(buf, sizeof buf, "%08x", p.Value());
  } else {
    std::snprintf(buf, sizeof buf, "%x", unsigned(p.v));
  }
  return buf;
}

// Fills the content area of the layer's image with random pixels and returns a copy of it.
template <class Img>
void FillContent(Img& img, std::mt19937& g, const NRECT& area) {
  using P = typename Img::PixelType;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) img.PixelSet(x, y, RandPx(g, static_cast<P*>(nullptr)));
}

template <class Img>
void Snapshot(const Img& img, Img& out) {
  out.Resize(img.Width(), img.Height());
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.PixelSet(x, y, img.PixelGet(x, y));
}

// The first pixel of a that differs from b, or "equal".
template <class Img>
std::string FirstDiff(const Img& a, const Img& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(a, x, y) + " vs " + Hex(b, x, y);
      }
  return "equal";
}

// Lifts one layer of the given depth through a selection with or without cut and checks the
// backup, the floating image, its pyramid and the layer against the rules, then restores.
template <class Img>
void LiftOne(TLayerType kind, Img CDizovLayer::*image,
             std::unique_ptr<Img> CDizovViewFloating::Data::*backup,
             std::unique_ptr<Img> CDizovViewFloating::Data::*floating, TSel selKind, bool cut) {
  SCOPED_TRACE(std::string("kind ") + std::to_string(int(kind)) + ", selection " + SelName(selKind) +
               (cut ? ", cut" : ", kept"));
  FloatingDoc d(200, 150);
  d.Build({{LAYER_32BPP}, {kind}});
  std::mt19937 g(int(kind) * 7 + int(selKind) * 3 + (cut ? 1 : 0));
  CDizovLayer* l = d.L(1);
  const NRECT content(30, 20, 140, 110);
  FillContent(l->*image, g, content);
  FillContent(d.L(0)->img32, g, NRECT(0, 0, 200, 150));  // unselected: must not move
  l->OnUpdate();
  MakeSelection(d.engine, selKind);
  Img before;
  Snapshot(l->*image, before);
  CImageTile32 under;
  Snapshot(d.L(0)->img32, under);

  CDizovViewFloating& f = d.F();
  f.BeginMovePart(cut);
  EXPECT_TRUE(f.TransformMode());
  EXPECT_TRUE(f.MovePart());
  ASSERT_EQ(f.Num(), 1);
  EXPECT_EQ(f.LayerIndex(0), 1);
  EXPECT_EQ(f.IndexByLayerIndex(1), 0);
  EXPECT_EQ(f.IndexByLayerIndex(0), -1);
  const NRECT r = f.rect;
  const NRECT want = selKind == SEL_NONE ? NRECT(29, 19, 142, 112)
                                         : selKind == SEL_HARD ? NRECT(39, 29, 92, 72)
                                                               : d.engine.TransformRect(true);
  EXPECT_EQ(r.x, want.x);
  EXPECT_EQ(r.y, want.y);
  EXPECT_EQ(r.width, want.width);
  EXPECT_EQ(r.height, want.height);
  const CDizovViewFloating::Data& e = *f.Entry(0);
  ASSERT_TRUE(e.*backup);
  ASSERT_TRUE(e.*floating);
  const Img& bk = *(e.*backup);
  const Img& fl = *(e.*floating);
  ASSERT_EQ(bk.Width(), r.width);
  ASSERT_EQ(fl.Height(), r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const auto p = before.PixelGet(r.x + x, r.y + y);
      ASSERT_TRUE(bk.PixelGet(x, y) == p) << "backup at " << x << ", " << y;
      ASSERT_TRUE(fl.PixelGet(x, y) == Keep(p, SelAt(d.engine, selKind, r.x + x, r.y + y)))
          << "floating at " << x << ", " << y << ": " << Hex(fl, x, y) << " from " << Hex(before, r.x + x, r.y + y);
    }
  // The layer: the selected part cut out (everything without a selection), or untouched.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const auto p = before.PixelGet(x, y);
      using P = decltype(p);
      const P expect = !cut ? p : selKind == SEL_NONE ? P{} : Cut(p, SelAt(d.engine, selKind, x, y));
      ASSERT_TRUE((l->*image).PixelGet(x, y) == expect) << "layer at " << x << ", " << y;
    }
  EXPECT_EQ(FirstDiff(d.L(0)->img32, under), "equal") << "unselected layer";
  EXPECT_FALSE(e.backupMask) << "no mask, no mask lifted";

  f.RestoreFloating();
  EXPECT_EQ(FirstDiff(l->*image, before), "equal") << "restored";
  EXPECT_EQ(f.Num(), 1) << "restore keeps the data";
  f.EndTransform();
  EXPECT_EQ(f.Num(), 0);
  EXPECT_FALSE(f.TransformMode());
  EXPECT_FALSE(f.MovePart());
  EXPECT_EQ(f.rect.width, r.width) << "the rectangle stays";
}

TEST(ViewFloatingLift, EveryDepthThroughEverySelection) {
  for (const TSel s : {SEL_NONE, SEL_HARD, SEL_SOFT})
    for (const bool cut : {false, true}) {
      LiftOne(LAYER_64BPP, &CDizovLayer::img64, &CDizovViewFloating::Data::backup64,
              &CDizovViewFloating::Data::floating64, s, cut);
      LiftOne(LAYER_32BPP, &CDizovLayer::img32, &CDizovViewFloating::Data::backup32,
              &CDizovViewFloating::Data::floating32, s, cut);
      LiftOne(LAYER_8BPP, &CDizovLayer::img8, &CDizovViewFloating::Data::backup8,
              &CDizovViewFloating::Data::floating8, s, cut);
      LiftOne(LAYER_1BPP, &CDizovLayer::img1, &CDizovViewFloating::Data::backup1,
              &CDizovViewFloating::Data::floating1, s, cut);
    }
}

// Every pixel of levels 1..10 of a pyramid against a fresh build over its source's pixels as they
// are now; the first difference, or "equal". A layer's levels are cleaned (a pixel of alpha 0
// stored as 0), a fresh build is not: pixels of alpha 0 compare equal.
template <class Mip>
std::string LevelsAsRebuilt(Mip& mip) {
  Mip fresh;
  fresh.source = mip.source;
  fresh.ResizeLevels();
  CMipmapBoost::UpdateMT(fresh);
  for (int k = 1; k <= 10; ++k) {
    const auto& a = *mip.Level(k);
    const auto& b = *fresh.Level(k);
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "level " + std::to_string(k) + ": sizes";
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const auto pa = a.PixelGet(x, y), pb = b.PixelGet(x, y);
        bool same = pa == pb;
        if constexpr (requires { pa.a; }) same = same || (pa.a == 0 && pb.a == 0);
        if (!same) {
          return "level " + std::to_string(k) + " (" + std::to_string(x) + ", " + std::to_string(y) +
                 "): " + Hex(a, x, y) + " vs " + Hex(b, x, y);
        }
      }
  }
  return "equal";
}

// The layer's pyramid after the cut and after the restore, and the floating image's, are what a
// fresh build over the same pixels gives. The cut tells the layer's pyramid which cells it left
// all transparent, so that it need not read them, and the restore makes level 1 as it copies;
// these selections cover whole cells of the layer (its offset puts them off the canvas grid),
// cells in part, and end on soft edges.
template <class Img, class Mip>
void PyramidsAfterCut(TLayerType kind, Img CDizovLayer::*image, Mip CDizovLayer::*mip,
                      std::unique_ptr<Mip> CDizovViewFloating::Data::*floatingMip) {
  struct Case {
    const char* name;
    int ofsX, ofsY;
    uint8_t (*coverage)(int x, int y);
  };
  const Case cases[] = {
      {"everything", 0, 0, [](int, int) -> uint8_t { return 255; }},
      {"hard, offset", -7, 5,
       [](int x, int y) -> uint8_t { return x >= 30 && x < 460 && y >= 20 && y < 330 ? 255 : 0; }},
      {"soft, offset", 131, -3,
       [](int x, int y) -> uint8_t {
         const double dx = (x - 260) / 250.0, dy = (y - 200) / 190.0, r = std::sqrt(dx * dx + dy * dy);
         return r >= 1 ? 0 : r < 0.8 ? 255 : uint8_t(255 * (1 - r) / 0.2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kind ") + std::to_string(int(kind)) + ", " + c.name);
    FloatingDoc d(520, 400);
    d.Build({{kind}});
    CDizovLayer* l = d.L(0);
    l->SetOffset(c.ofsX, c.ofsY);
    std::mt19937 g(uint32_t(int(kind) + c.ofsX));
    FillContent(l->*image, g, NRECT(0, 0, 520, 400));
    l->OnUpdate();
    CDizovSelect* sel = d.engine.CurrentSelect();
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 520; ++x) sel->mask.PixelSet(x, y, TBpp8{c.coverage(x, y)});
    sel->OnUpdate();
    Img before;
    Snapshot(l->*image, before);

    CDizovViewFloating& f = d.F();
    f.BeginMovePart(true);
    ASSERT_EQ(f.Num(), 1);
    EXPECT_EQ(LevelsAsRebuilt(l->*mip), "equal") << "layer after the cut";
    EXPECT_EQ(LevelsAsRebuilt(*(f.Entry(0)->*floatingMip)), "equal") << "floating";
    f.RestoreFloating();
    EXPECT_EQ(FirstDiff(l->*image, before), "equal") << "restored";
    EXPECT_EQ(LevelsAsRebuilt(l->*mip), "equal") << "layer after the restore";
    f.EndTransform();
  }
}

TEST(ViewFloatingLift, PyramidsAfterCutAndRestoreAreRebuilds) {
  PyramidsAfterCut(LAYER_32BPP, &CDizovLayer::img32, &CDizovLayer::mip32, &CDizovViewFloating::Data::mip32);
  PyramidsAfterCut(LAYER_64BPP, &CDizovLayer::img64, &CDizovLayer::mip64, &CDizovViewFloating::Data::mip64);
  PyramidsAfterCut(LAYER_8BPP, &CDizovLayer::img8, &CDizovLayer::mip8, &CDizovViewFloating::Data::mip8);
}

// Levels 1..10 of a pyramid cell by cell (RecordCells).
template <class Mip>
std::vector<uint8_t> LevelRecord(Mip& mip) {
  std::vector<uint8_t> out;
  for (int k = 1; k <= 10; ++k) floating_test::RecordCells(*mip.Level(k), out);
  return out;
}

// The floating pyramid's level 1 is made while the floating copy is, each group kept through the
// selection first: full coverage in flat cells (kept as whole blocks) and the same coverage with
// one cell held as a tile (kept row by row) give the same floating pyramid, cell for cell,
// counters included, and each is what a fresh build over the floating pixels gives.
template <class Img, class Mip>
void FloatingPyramidMadeAsCopied(TLayerType kind, Img CDizovLayer::*image,
                                 std::unique_ptr<Mip> CDizovViewFloating::Data::*floatingMip) {
  SCOPED_TRACE("kind " + std::to_string(int(kind)));
  auto lift = [&](bool oneTile) {
    FloatingDoc d(520, 400);
    d.Build({{kind}});
    CDizovLayer* l = d.L(0);
    l->SetOffset(-7, 5);
    std::mt19937 g{uint32_t(kind)};
    FillContent(l->*image, g, NRECT(0, 0, 520, 400));
    l->OnUpdate();
    CImageTile8& m = d.engine.CurrentSelect()->mask;
    for (int r = 0; r < m.Rows(); ++r)
      for (int c = 0; c < m.Columns(); ++c) m.SetTileColor(c, r, TBpp8{255});
    d.engine.CurrentSelect()->OnUpdate();
    if (oneTile) m.TileAlloc(1, 1);  // a tile of the flat colour
    EXPECT_EQ(m.Tile(1, 1) != nullptr, oneTile);
    d.F().BeginMovePart(true);
    std::vector<uint8_t> out = LevelRecord(*(d.F().Entry(0)->*floatingMip));
    EXPECT_EQ(LevelsAsRebuilt(*(d.F().Entry(0)->*floatingMip)), "equal");
    d.F().EndTransform();
    return out;
  };
  const std::vector<uint8_t> made = lift(false);
  EXPECT_TRUE(made == lift(true));
}

TEST(ViewFloatingLift, FloatingPyramidMadeAsCopiedIsTheSame) {
  FloatingPyramidMadeAsCopied(LAYER_32BPP, &CDizovLayer::img32, &CDizovViewFloating::Data::mip32);
  FloatingPyramidMadeAsCopied(LAYER_64BPP, &CDizovLayer::img64, &CDizovViewFloating::Data::mip64);
  FloatingPyramidMadeAsCopied(LAYER_8BPP, &CDizovLayer::img8, &CDizovViewFloating::Data::mip8);
}

// The pyramid over the floating image has the level sizes of the rule and averages its base.
TEST(ViewFloatingLift, PyramidOverTheFloatingImage) {
  FloatingDoc d(300, 200);
  d.Build({{LAYER_32BPP}});
  std::mt19937 g(5);
  FillContent(d.L(0)->img32, g, NRECT(10, 10, 258, 130));  // rect 260 x 132 once grown
  d.L(0)->OnUpdate();
  d.F().BeginTransform();
  const CDizovViewFloating::Data& e = *d.F().Entry(0);
  ASSERT_TRUE(e.mip32);
  EXPECT_EQ(e.mip32->source, e.floating32.get());
  EXPECT_EQ(d.F().rect.width, 260);
  EXPECT_EQ(d.F().rect.height, 132);
  // Level j: trunc(side * 0.5^j), odd raised to even, at least 1.
  const int wantW[] = {260, 130, 66, 32, 16, 8, 4, 2, 2, 1, 1};
  const int wantH[] = {132, 66, 34, 16, 8, 4, 2, 2, 1, 1, 1};
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(e.mip32->Level(k)->Width(), wantW[k]) << k;
    EXPECT_EQ(e.mip32->Level(k)->Height(), wantH[k]) << k;
  }
  // Level 1 pixel (3, 2) is the average of its 2 x 2 block (straight mean for opaque blocks).
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const TBpp32 a = e.floating32->PixelGet(2 * x, 2 * y), b = e.floating32->PixelGet(2 * x + 1, 2 * y);
      const TBpp32 c = e.floating32->PixelGet(2 * x, 2 * y + 1), q = e.floating32->PixelGet(2 * x + 1, 2 * y + 1);
      if (a.a != 255 || b.a != 255 || c.a != 255 || q.a != 255) continue;
      const TBpp32 m = e.mip32->Level(1)->PixelGet(x, y);
      EXPECT_NEAR(m.r, (a.r + b.r + c.r + q.r) / 4.0, 1.0) << x << "," << y;
    }
  // A 1-bit lift gets 8-bit levels.
  FloatingDoc b(100, 100);
  b.Build({{LAYER_1BPP}});
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 50; ++x) b.L(0)->img1.PixelSet(x, y, TBpp1{1});
  b.L(0)->OnUpdate();
  b.F().BeginTransform();
  const CDizovViewFloating::Data& one = *b.F().Entry(0);
  ASSERT_TRUE(one.mip1);
  EXPECT_EQ(one.mip1->Level(1)->Width(), 22) << "42 / 2 = 21, raised to even";
  EXPECT_EQ(one.mip1->Level(1)->PixelGet(5, 5).v, 255);
  EXPECT_EQ(one.mip1->Level(1)->PixelGet(0, 0).v, 64) << "one set pixel of four";
}

// Pen layers lift and cut as their whole rectangle; 16-bit raster layers lift nothing but their
// mask; unselected, non-transformable and folder members are not lifted on their own.
TEST(ViewFloatingLift, WhichLayersLift) {
  FloatingDoc d(160, 120);
  d.Build({{LAYER_32BPP}, {LAYER_PEN}, {LAYER_16BPP}, {LAYER_VECTOR}, {LAYER_32BPP}});
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      d.L(1)->img32.PixelSet(x, y, TBpp32::FromValue(0xFF102030u));
      d.L(0)->img32.PixelSet(x, y, TBpp32::FromValue(0xFF405060u));
    }
  d.engine.SetActiveSelected({1, 2, 3});
  MakeSelection(d.engine, SEL_SOFT);
  d.F().BeginTransform();
  ASSERT_EQ(d.F().Num(), 2) << "the pen and the 16-bit layer; vector layers do not transform";
  EXPECT_EQ(d.F().LayerIndex(0), 1);
  EXPECT_EQ(d.F().LayerIndex(1), 2);
  const CDizovViewFloating::Data& pen = *d.F().Entry(0);
  const NRECT r = d.F().rect;
  ASSERT_TRUE(pen.floating32);
  EXPECT_EQ(pen.floating32->PixelGet(1, 1).Value(), 0xFF102030u) << "kept whole, soft edge or not";
  EXPECT_EQ(d.L(1)->img32.PixelGet(r.x + 1, r.y + 1).Value(), 0u) << "cut whole";
  EXPECT_EQ(d.L(1)->img32.PixelGet(r.x - 1, r.y).Value(), 0xFF102030u) << "outside the rectangle";
  const CDizovViewFloating::Data& grey = *d.F().Entry(1);
  EXPECT_FALSE(grey.floating64 || grey.floating32 || grey.floating8 || grey.floating1 || grey.floatingMask);
  EXPECT_EQ(d.L(0)->img32.PixelGet(80, 60).Value(), 0xFF405060u);
  d.F().CancelMovePart();
  EXPECT_EQ(d.L(1)->img32.PixelGet(r.x + 1, r.y + 1).Value(), 0xFF102030u);
  EXPECT_EQ(d.F().Num(), 0);
}

// A linked mask lifts with its layer and is never cut; a mask edited alone lifts without its
// layer. Restore returns both exactly.
TEST(ViewFloatingLift, MasksLiftButAreNeverCut) {
  for (const int mode : {0, 1}) {  // 0 linked, 1 mask alone
    SCOPED_TRACE(mode == 0 ? "linked" : "mask alone");
    FloatingDoc d(180, 140);
    d.Build({{LAYER_32BPP}});
    CDizovLayer* l = d.L(0);
    std::mt19937 g(11 + mode);
    FillContent(l->img32, g, NRECT(20, 20, 120, 90));
    CDizovLayerMask* m = l->CreateMask(180, 140, mode == 0 ? CDizovLayerProp::OP_LAYER : CDizovLayerProp::OP_MASK);
    ASSERT_NE(m, nullptr);
    l->Prop().maskLinked = mode == 0;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 180; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(Rand(g))});
    m->OnUpdate();
    l->OnUpdate();
    MakeSelection(d.engine, SEL_SOFT);
    CImageTile32 pixels;
    CImageTile16 maskBefore;
    Snapshot(l->img32, pixels);
    Snapshot(m->image, maskBefore);
    d.F().BeginTransform();
    ASSERT_EQ(d.F().Num(), 1);
    const CDizovViewFloating::Data& e = *d.F().Entry(0);
    const NRECT r = d.F().rect;
    ASSERT_TRUE(e.backupMask);
    ASSERT_TRUE(e.floatingMask);
    ASSERT_TRUE(e.mipMask);
    EXPECT_EQ(bool(e.floating32), mode == 0);
    EXPECT_EQ(FirstDiff(m->image, maskBefore), "equal") << "the mask is never cut";
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        ASSERT_EQ(e.backupMask->PixelGet(x, y).v, maskBefore.PixelGet(r.x + x, r.y + y).v);
        const uint8_t s = SelAt(d.engine, SEL_SOFT, r.x + x, r.y + y);
        if (s == 255) {
          ASSERT_EQ(e.floatingMask->PixelGet(x, y).v, e.backupMask->PixelGet(x, y).v);
        } else if (s == 0) {
          ASSERT_EQ(e.floatingMask->PixelGet(x, y).v, 0) << x << "," << y;
        }
      }
    if (mode == 0) {
      EXPECT_EQ(l->img32.PixelGet(95, 70).Value(), 0u) << "the centre of the selection left the layer";
    } else {
      EXPECT_EQ(FirstDiff(l->img32, pixels), "equal") << "a mask-only lift leaves the pixels";
    }
    d.F().RestoreFloating();
    EXPECT_EQ(FirstDiff(l->img32, pixels), "equal");
    EXPECT_EQ(FirstDiff(m->image, maskBefore), "equal");
    d.F().EndTransform();
  }
}

// A selected folder lifts one merged image plus copies of its members and itself; its members
// are not lifted again, pen members are copied but not cut, and restore puts every member back.
TEST(ViewFloatingLift, FolderLiftsMergedImageAndMemberCopies) {
  for (const TSel s : {SEL_NONE, SEL_HARD}) {
    SCOPED_TRACE(SelName(s));
    FloatingDoc d(200, 150);
    // 0: outside; 1: pen member; 2: 8-bit member; 3: 32-bit member; 4: the folder.
    d.Build({{LAYER_32BPP}, {LAYER_PEN, 4}, {LAYER_8BPP, 4}, {LAYER_32BPP, 4}, {LAYER_FOLDER}});
    std::mt19937 g(21);
    FillContent(d.L(2)->img8, g, NRECT(30, 20, 120, 100));
    for (int y = 40; y < 90; ++y)
      for (int x = 50; x < 150; ++x) d.L(3)->img32.PixelSet(x, y, TBpp32::FromValue(0xFF3366CCu));
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) d.L(1)->img32.PixelSet(x, y, TBpp32::FromValue(0x80FF0000u));
    for (const int i : {0, 2, 3, 4}) d.L(i)->OnUpdate();
    d.engine.SetActive(4);
    MakeSelection(d.engine, s);
    CImageTile8 m8;
    CImageTile32 m32, pen;
    Snapshot(d.L(2)->img8, m8);
    Snapshot(d.L(3)->img32, m32);
    Snapshot(d.L(1)->img32, pen);

    d.F().BeginTransform();
    ASSERT_EQ(d.F().Num(), 1) << "members go with their folder";
    const CDizovViewFloating::Data& e = *d.F().Entry(0);
    EXPECT_EQ(e.layerIndex, 4);
    ASSERT_TRUE(e.floating32);
    ASSERT_TRUE(e.mip32);
    ASSERT_TRUE(e.backup32);
    EXPECT_EQ(e.backup32->Width(), 0) << "the folder's backup stays empty";
    ASSERT_EQ(e.children.size(), 4u);
    const int ids[] = {11, 12, 13, 14};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e.children[size_t(k)]->ID(), ids[k]);
    EXPECT_EQ(e.children[3]->Type(), LAYER_FOLDER);
    EXPECT_EQ(e.children[0]->Type(), LAYER_PEN);
    EXPECT_EQ(FirstDiff(e.children[1]->img8, m8), "equal");
    EXPECT_EQ(FirstDiff(e.children[2]->img32, m32), "equal");
    EXPECT_EQ(FirstDiff(e.children[0]->img32, pen), "equal");
    // The merged image: the opaque 32-bit member over the others inside the lift.
    const NRECT r = d.F().rect;
    EXPECT_EQ(e.floating32->PixelGet(100 - r.x, 60 - r.y).Value(), 0xFF3366CCu);
    // Cut: the 8- and 32-bit members lose the selected part; the pen member keeps it.
    EXPECT_EQ(d.L(3)->img32.PixelGet(100, 60).Value(), 0u);
    EXPECT_EQ(d.L(2)->img8.PixelGet(60, 50).v, 0);
    EXPECT_EQ(FirstDiff(d.L(1)->img32, pen), "equal") << "pen members are not cut";
    d.F().RestoreFloating();
    EXPECT_EQ(FirstDiff(d.L(2)->img8, m8), "equal");
    EXPECT_EQ(FirstDiff(d.L(3)->img32, m32), "equal");
    // A member gone from the document is skipped.
    d.engine.LayerAt(3)->SetID(99);
    d.L(3)->img32.Clear();
    d.F().RestoreFloating();
    EXPECT_EQ(d.L(3)->img32.PixelGet(100, 60).Value(), 0u);
    d.F().EndTransform();
  }
}

// Begins, undo states and cancel.
TEST(ViewFloatingLift, BeginsAndUndo) {
  FloatingDoc d(120, 100);
  d.Build({{LAYER_32BPP}});
  for (int y = 10; y < 50; ++y)
    for (int x = 20; x < 80; ++x) d.L(0)->img32.PixelSet(x, y, TBpp32::FromValue(0xFF00FF00u));
  d.L(0)->OnUpdate();
  CDizovViewFloating& f = d.F();
  f.state.flipX = true;
  f.BeginTransformFree();
  EXPECT_TRUE(f.TypeFree());
  EXPECT_FALSE(f.TransformFlipX()) << "the lift resets the parameters";
  ASSERT_EQ(f.undoStack.size(), 1u);
  EXPECT_EQ(f.undoStack[0].type, 0) << "the bottom entry keeps type 0";
  EXPECT_EQ(f.FreeV(2)->x, 81.0);
  EXPECT_EQ(f.FreeV(2)->y, 51.0);
  const CVector2<double> corner = *f.FreeV(1);
  bool nothing = false;
  f.Undo(nothing);
  EXPECT_TRUE(nothing);
  EXPECT_EQ(f.FreeV(1)->x, corner.x) << "undo right after the begin changes nothing";
  EXPECT_TRUE(f.TypeFree());
  // Two pushed states pop newest first and the bottom stays.
  f.PushUndo();
  f.MoveOffset(5, 0);
  f.PushUndo();
  f.FreeRotate(0, 0, 1);
  f.Undo(nothing);
  EXPECT_FALSE(nothing);
  EXPECT_EQ(f.FreeV(1)->x, corner.x + 5);
  f.Undo(nothing);
  EXPECT_EQ(f.FreeV(1)->x, corner.x);
  f.Undo(nothing);
  EXPECT_TRUE(nothing);
  EXPECT_EQ(f.undoStack.size(), 1u);
  f.RestoreFloating();
  f.EndTransform();
  EXPECT_EQ(f.undoStack.size(), 1u) << "emptied only at the next begin";

  f.BeginTransformMesh();
  EXPECT_TRUE(f.TypeMesh());
  EXPECT_EQ(f.Mesh(4, 4)->x, 81.0);
  EXPECT_EQ(f.Mesh(2, 2)->x, 50.0);
  EXPECT_FALSE(f.MovePart());
  EXPECT_EQ(d.L(0)->img32.PixelGet(30, 20).Value(), 0u) << "a transform cuts";
  f.CancelMovePart();
  EXPECT_EQ(d.L(0)->img32.PixelGet(30, 20).Value(), 0xFF00FF00u);
  EXPECT_FALSE(f.TransformMode());

  // A document without layers leaves the reset state and the rectangle.
  FloatingDoc empty(50, 50);
  empty.F().state.zoomX = 3;
  empty.F().BeginTransform();
  EXPECT_EQ(empty.F().Num(), 0);
  EXPECT_EQ(empty.F().TransformZoomX(), 1.0);
  EXPECT_TRUE(empty.F().TransformMode());
}

// The pyramids built inside a lift are the same at every thread limit.
TEST(ViewFloatingThreads, LiftIsIdenticalAtEveryThreadLimit) {
  auto lift = [](int threads, std::vector<uint32_t>& out) {
    testing_threads::ThreadLimit limit(threads);
    FloatingDoc d(700, 600);
    d.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_64BPP}});
    std::mt19937 g(99);
    FillContent(d.L(0)->img32, g, NRECT(5, 7, 680, 580));
    FillContent(d.L(1)->img8, g, NRECT(5, 7, 680, 580));
    FillContent(d.L(2)->img64, g, NRECT(5, 7, 680, 580));
    for (int i = 0; i < 3; ++i) d.L(i)->OnUpdate();
    d.engine.SetActiveSelected({0, 1, 2});
    MakeSelection(d.engine, SEL_SOFT);
    d.F().BeginTransform();
    out.clear();
    for (int i = 0; i < d.F().Num(); ++i) {
      const CDizovViewFloating::Data& e = *d.F().Entry(i);
      for (int k = 1; k <= 10; ++k) {
        if (e.mip32) {
          const CImageTile32& lv = *e.mip32->Level(k);
          for (int y = 0; y < lv.Height(); ++y)
            for (int x = 0; x < lv.Width(); ++x) out.push_back(lv.PixelGet(x, y).Value());
        }
        if (e.mip8) {
          const CImageTile8& lv = *e.mip8->Level(k);
          for (int y = 0; y < lv.Height(); ++y)
            for (int x = 0; x < lv.Width(); ++x) out.push_back(lv.PixelGet(x, y).v);
        }
        if (e.mip64) {
          const CImageTile64& lv = *e.mip64->Level(k);
          for (int y = 0; y < lv.Height(); ++y)
            for (int x = 0; x < lv.Width(); ++x) {
              const TBpp64 p = lv.PixelGet(x, y);
              out.push_back(uint32_t(p.a) << 16 | p.r);
            }
        }
      }
    }
  };
  std::vector<uint32_t> one, two, many;
  lift(1, one);
  lift(2, two);
  lift(16, many);
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(one == two);
  EXPECT_TRUE(one == many);
}

}  // namespace
}  // namespace kelm
