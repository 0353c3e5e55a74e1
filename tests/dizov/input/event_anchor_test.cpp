// Hit tests of handles on a real canvas: vector-object anchors, outlines and bodies, material
// handles and the floating transform's handles, inside and outside. Reach is strict: a handle
// exactly at the anchor radius is missed.
#include "dizov/input/event_anchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_records.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"

namespace kelm {
namespace {

using AnchorV = mouse_test::Pt;

// The fixture pins the two things the tables rest on: an anchor radius of 7, and a canvas where
// image and client distances agree. A handle offset of 6 is then a hit and 7 a miss. With another
// radius or zoom, the expected columns no longer apply.
class AnchorHitTest : public mouse_test::MouseCanvasFixture {
 protected:
  void SetUp() override {
    MouseCanvasFixture::SetUp();
    e->system->anchorSize = 7.0;
    // The tests below place pointers at whole client pixels from their handles.
    const AnchorV origin = Client({0, 0});
    ASSERT_EQ(origin.x, std::floor(origin.x));
    ASSERT_EQ(origin.y, std::floor(origin.y));
    // At scale 1, a distance between image points can be read as client pixels. The material row
    // at (25, 37) needs this: it lies 7 image units below the edge middle (25, 30) and must count
    // as exactly at the radius.
    ASSERT_EQ(Client({10, 0}).x - origin.x, 10.0);
  }
  // The client pixel at (dx, dy) from image point p.
  int PX(AnchorV p, double dx) const { return int(std::lround(Client(p).x + dx)); }
  // The offset is added before rounding, and rounding rather than truncating keeps a mapped
  // coordinate such as 31.9999 from landing one pixel short, which would turn a miss at 7 into a
  // hit at 6.
  int PY(AnchorV p, double dy) const { return int(std::lround(Client(p).y + dy)); }
};

TEST_F(AnchorHitTest, VectorObjects) {
  // Off a vector layer nothing is found and the record is cleared.
  CAnchorInfo& a = ev->anchor;
  // Stale values are planted first, so the checks after the call fail unless it overwrites each of
  // these fields.
  a.hitAnchor = a.hitBody = a.hitOutline = a.hitMidpoint = true;
  a.layer = a.object = 3;
  EXPECT_FALSE(CDizovEventAnchor::OnVector(ev, 50, 50, a));
  EXPECT_FALSE(a.hitAnchor || a.hitBody || a.hitOutline || a.hitMidpoint);
  EXPECT_EQ(a.layer, -1);
  EXPECT_EQ(a.object, -1);

  int index = -1;
  CDizovLayer* layer = e->AddLayerVector(&index, false, false);
  ASSERT_NE(layer, nullptr);
  // The rows compare a.layer with index, so the new layer has to be the active one before any
  // object is tested.
  ASSERT_EQ(e->ActiveIndex(), index);
  CDizovLayerVector& vl = layer->Vector();
  CDizovVector* rect = vl.List().add(-1);  // 0: handles every 15 px around (2, 2)-(32, 32)
  rect->prop.type = VECTOR_RECT;
  rect->rect = NRECT(2, 2, 30, 30);
  // The frame's four points take indices 0 to 3 and its edge midpoints follow, so the midpoint of
  // edge 0, (50, 4), is expected as index 4 with segment 0.
  CDizovVector* frame = vl.List().add(-1);  // 1: midpoints (50, 4), (60, 24), (50, 44), (40, 24)
  frame->prop.type = VECTOR_FRAME;
  frame->points = {{40, 4}, {60, 4}, {60, 44}, {40, 44}};
  CDizovVector* stroke = vl.List().add(-1);  // 2
  stroke->prop.type = VECTOR_STROKE;
  stroke->strokePoints = {{5, 40, 0.2}, {15, 44, 0.4}, {25, 40, 0.6}};
  CDizovVector* text = vl.List().add(-1);  // 3: handles of (70, 0)-(90, 16)
  text->prop.type = VECTOR_TEXT;
  text->rect = NRECT(70, 0, 20, 16);
  // The square spans (8, 8)-(16, 16). The pointer at (12, 12) is inside both it and the rectangle,
  // while (12, 24) is inside the rectangle alone. Both are more than 7 away from every rectangle
  // handle, so these rows test bodies and not anchors.
  CDizovVector* cover = vl.List().add(-1);  // 4: a square over the rectangle's inside
  cover->prop.type = VECTOR_POLYGON;
  cover->points = {{8, 8}, {16, 8}, {16, 16}, {8, 16}};
  for (int i = 0; i < vl.Num(); ++i) vl.Object(i)->prop.visible = true;

  // at is an image point and dx, dy a client pixel offset from it. An object of -1 also means that
  // a.layer must be -1. An outline hit sets its flag but still returns false, and a plain body hit
  // returns true without naming an object.
  struct Case {
    const char* what;
    std::vector<int> selected;
    int current;
    bool coverVisible;
    double ratio;
    AnchorV at;
    double dx, dy;
    bool result, anchor, outline, body, midpoint;
    int object, index, segment;
  };
  // In the tie row, (36, 3) is about 4.12 from both the rectangle's handle (32, 2) and the frame's
  // point (40, 4), and the frame is expected. That row and the text row report hitBody instead of
  // hitAnchor, yet still give object and index. In the device pixel row, 13 is beyond 7 but within
  // 7 * 2 = 14.
  const Case cases[] = {
      {"rect handle 4", {0}, 0, false, 1, {32, 32}, 3, 0, true, true, false, false, false, 0, 4, -1},
      {"at the radius", {0}, 0, false, 1, {32, 32}, 7, 0, false, false, false, false, false, -1, -1, -1},
      {"just inside", {0}, 0, false, 1, {32, 32}, 6, 0, true, true, false, false, false, 0, 4, -1},
      {"device pixels", {0}, 0, false, 2, {32, 32}, 13, 0, true, true, false, false, false, 0, 4, -1},
      {"unselected", {1}, 0, false, 1, {32, 32}, 3, 0, false, false, false, false, false, -1, -1, -1},
      {"tie, two selected", {0, 1}, 1, false, 1, {36, 3}, 0, 0, true, false, false, true, false, 1, 0, -1},
      {"frame midpoint", {1}, 1, false, 1, {50, 4}, 0, 2, true, true, false, false, true, 1, 4, 0},
      {"frame outline", {1}, 1, false, 1, {60, 14}, 2, 0, false, false, true, false, false, -1, -1, 1},
      {"outline of other", {1}, 0, false, 1, {60, 14}, 2, 0, false, false, false, false, false, -1, -1, -1},
      {"stroke point", {2}, 2, false, 1, {15, 44}, 0, -3, true, true, false, false, false, 2, 1, 1},
      {"text handle", {3}, 3, false, 1, {90, 8}, -2, 0, true, false, false, true, false, 3, 3, -1},
      {"body", {0}, 0, false, 1, {12, 24}, 0, 0, true, false, false, true, false, -1, -1, -1},
      {"body under cover", {0}, 0, true, 1, {12, 12}, 0, 0, false, false, false, false, false, -1, -1, -1},
  };
  for (const Case& c : cases) {
    vl.Select(c.selected);
    // The current object is set apart from the selection, because the outline rows depend on it:
    // with the frame selected but object 0 current, the frame's outline is not reported.
    vl.List().index = c.current;
    cover->prop.visible = c.coverVisible;
    ev->devicePixelRatio = c.ratio;
    // Both are reset by hand so that an index left by the previous row can neither satisfy nor
    // spoil this one.
    a.anchor = -1;
    a.segment = -1;
    const bool r = CDizovEventAnchor::OnVector(ev, PX(c.at, c.dx), PY(c.at, c.dy), a);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(a.hitAnchor, c.anchor) << c.what;
    EXPECT_EQ(a.hitOutline, c.outline) << c.what;
    EXPECT_EQ(a.hitBody, c.body) << c.what;
    EXPECT_EQ(a.hitMidpoint, c.midpoint) << c.what;
    EXPECT_EQ(a.object, c.object) << c.what;
    EXPECT_EQ(a.layer, c.object >= 0 ? index : -1) << c.what;
    EXPECT_EQ(a.anchor, c.index) << c.what;
    EXPECT_EQ(a.segment, c.segment) << c.what;  // kept when an anchor wins over the outline
    // The outline row's pointer is (62, 14), two pixels to the right of edge 1, and its nearest
    // point on that edge is (60, 14), which is at itself. A new outline row must also offset the
    // pointer at right angles to the edge.
    if (c.outline) {
      EXPECT_NEAR(a.nearestX, c.at.x, 1e-9) << c.what;
      EXPECT_NEAR(a.nearestY, c.at.y, 1e-9) << c.what;
    }
  }
  ev->devicePixelRatio = 1.0;
}

TEST_F(AnchorHitTest, MaterialHandles) {
  CDizovLayer* layer = e->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  CDizovLayerOverlay& o = layer->Overlay();
  // No material: nothing, whatever the position.
  EXPECT_EQ(CDizovEventAnchor::OnMaterial(ev, PX({10, 10}, 0), PY({10, 10}, 0)), -1);
  CDizovLayerOverlayProp p;
  p.SetFrameRect(10, 10, 40, 30, 1);
  o.AddFrame(p, true, false);
  CDizovLayerOverlayProp tiny;
  // This frame has no height and is 2 wide, so all its handles crowd around (41, 10), well within
  // one radius.
  tiny.SetFrameRect(40, 10, 42, 10, 1);
  o.AddFrame(tiny, true, false);
  CDizovLayerOverlayProp poly;
  poly.SetFramePoly({{10, 30}, {40, 30}, {25, 46}}, 1);
  o.AddFrame(poly, false, false);
  struct Case {
    int material;
    AnchorV at;
    double dx, dy;
    int expected;
  };
  // For the tiny frame the pointer sits right on the top middle, handle 1, yet 0 is expected: the
  // lowest index within reach wins, not the nearest handle. For the polygon, N is 3, so edge
  // middles start at index 3.
  const Case cases[] = {
      {0, {25, 30}, 0, 3, 5},    // bottom middle
      {0, {40, 20}, -6, 0, 3},   // right middle, just inside
      {0, {40, 20}, -7, 0, -1},  // at the radius
      {1, {41, 10}, 0, 0, 0},    // every handle within reach: the first in index order
      {2, {25, 46}, 0, -2, 2},   // a point
      {2, {25, 30}, 0, 1, 3},    // the middle of edge 0 is N + 0
      {2, {25, 37}, 0, 0, -1},   // inside; the middle of edge 0 exactly at the radius
  };
  for (const Case& c : cases) {
    // The point (25, 30) is a handle of both material 0 and material 2, but gives 5 for one and 3
    // for the other, since the current material decides.
    o.materials.index = c.material;
    EXPECT_EQ(CDizovEventAnchor::OnMaterial(ev, PX(c.at, c.dx), PY(c.at, c.dy)), c.expected)
        << c.material << " " << c.at.x << "," << c.at.y;
  }
  // Three materials exist, so index 7 selects none. The pointer is the one that found handle 5 in
  // the first row.
  o.materials.index = 7;  // no current material
  EXPECT_EQ(CDizovEventAnchor::OnMaterial(ev, PX({25, 30}, 0), PY({25, 30}, 3)), -1);
}

TEST_F(AnchorHitTest, TransformHandles) {
  CDizovViewFloating* f = ev->view->Floating();
  ASSERT_NE(f, nullptr);
  f->transformMode = true;
  CTransformInfo& t = ev->transform;
  enum Kind { ROTZOOM, MOVE_PART, FREE, MESH1, MESH2, TINY, CTRL };
  // A result of 0 is a handle, 1 the inside and 2 the outside; anchor is -1 unless a handle was
  // hit.
  struct Case {
    const char* what;
    Kind kind;
    AnchorV at;
    double dx, dy;
    int result, anchor;
  };
  // The rotate-zoom area is (0, 0)-(40, 30); the free corners and the 2 x 2 mesh the same
  // rectangle; the one-row mesh runs along its top.
  const Case cases[] = {
      {"handle 3", ROTZOOM, {40, 15}, 2, 0, 0, 3},
      {"at the radius", ROTZOOM, {40, 15}, 7, 0, 2, -1},
      {"inside", ROTZOOM, {20, 15}, 0, 0, 1, -1},
      {"outside", ROTZOOM, {50, 15}, 0, 0, 2, -1},
      {"several: the last", TINY, {2, 2}, 0, 0, 0, 7},
      {"moved part", MOVE_PART, {40, 15}, 0, 0, 1, -1},
      {"ctrl: corners", CTRL, {40, 30}, 0, 0, 0, 2},
      {"free corner", FREE, {40, 30}, -1, 0, 0, 2},
      {"free midpoint", FREE, {40, 15}, 0, 0, 0, 5},
      {"free inside", FREE, {20, 15}, 0, 0, 1, -1},
      {"free outside", FREE, {55, 15}, 0, 0, 2, -1},
      {"mesh point", MESH2, {40, 30}, 0, -3, 0, 3},
      {"mesh inside", MESH2, {20, 15}, 0, 0, 1, -1},
      {"mesh outside", MESH2, {55, 15}, 0, 0, 2, -1},
      {"one row", MESH1, {20, 15}, 0, 0, 2, -1},
  };
  for (const Case& c : cases) {
    mouse_test::HeldKeys().clear();
    // Each row starts from a default state, so the free or mesh setup of one row does not carry
    // over into the next.
    f->state = CDizovViewFloatingState();
    f->movePart = c.kind == MOVE_PART;
    f->rect = c.kind == TINY ? NRECT(0, 0, 4, 4) : NRECT(0, 0, 40, 30);
    if (c.kind == CTRL) mouse_test::HeldKeys() = {CDizovKeyState::kCtrl};
    f->StoreVertexFree();
    if (c.kind == FREE) f->SetTransformFree();
    if (c.kind == MESH1 || c.kind == MESH2) {
      f->state.type = 2;
      f->state.meshW = 2;
      f->state.meshH = c.kind == MESH1 ? 1 : 2;
      // The mesh holds meshW * meshH points: two for the single row, which encloses no area and so
      // has no inside, and four once the second row is appended.
      f->state.mesh = {{0, 0}, {40, 0}};
      if (c.kind == MESH2) f->state.mesh.insert(f->state.mesh.end(), {{0, 30}, {40, 30}});
    }
    // The value -5 marks the grab point as untouched. The check at the end of the loop expects it
    // to be replaced by the pointer's x on a rotate-zoom handle hit, and to survive free and mesh
    // handle hits and all misses.
    t.grabX = t.grabY = -5;
    const int x = PX(c.at, c.dx), y = PY(c.at, c.dy);
    const int r = CDizovEventAnchor::OnTransform(ev, x, y, t, false);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(t.hit, c.result) << c.what;
    EXPECT_EQ(t.anchor, c.anchor) << c.what;
    const bool rotZoom = c.kind == ROTZOOM || c.kind == TINY || c.kind == CTRL;
    EXPECT_EQ(t.grabX, rotZoom && c.result == 0 ? x : -5) << c.what;
  }
  mouse_test::HeldKeys().clear();
}

// The last argument of OnTransform separates a plain hit test from a press. Both clear inside the
// area and return 1, but the press alone adds an undo entry.
TEST_F(AnchorHitTest, TransformPressRecordsAnchorsAndUndo) {
  CDizovViewFloating* f = ev->view->Floating();
  f->transformMode = true;
  f->rect = NRECT(0, 0, 40, 30);
  f->undoStack.clear();
  CTransformInfo& t = ev->transform;
  t.dragMove = t.dragRotate = t.dragAnchor = true;
  EXPECT_EQ(CDizovEventAnchor::OnTransform(ev, PX({20, 15}, 0), PY({20, 15}, 0), t, false), 1);
  EXPECT_FALSE(t.dragMove || t.dragRotate || t.dragAnchor);
  EXPECT_TRUE(f->undoStack.empty());
  // Emptying the list first proves that the eight handles checked below were recorded by the press
  // itself.
  f->TransformAnchor().clear();
  EXPECT_EQ(CDizovEventAnchor::OnTransform(ev, PX({20, 15}, 0), PY({20, 15}, 0), t, true), 1);
  ASSERT_EQ(f->undoStack.size(), 1u);
  // Handles run clockwise from the top left, corners and edge middles alternating, which is why
  // (40, 15) is handle 3 in the table of the previous test.
  const std::vector<AnchorV> handles = {{0, 0}, {20, 0}, {40, 0}, {40, 15}, {40, 30}, {20, 30}, {0, 30}, {0, 15}};
  ASSERT_EQ(f->TransformAnchor().size(), handles.size());
  for (size_t k = 0; k < handles.size(); ++k) {
    EXPECT_NEAR(f->TransformAnchor()[k].x, handles[k].x, 1e-9) << k;
    EXPECT_NEAR(f->TransformAnchor()[k].y, handles[k].y, 1e-9) << k;
  }
}

}  // namespace
}  // namespace kelm
