// The path tool's edits: the pick transform's geometry, anchor insertion and removal on a real
// vector layer with their undo steps, the pressure drag of a stroke point, and pen-object moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/input/mouse_canvas_fixture.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke.h"

namespace kelm {
namespace {

using PathV = CVector2<double>;

TEST(PickTransform, Geometry) {
  const double s3 = std::sin(std::acos(-1.0) / 3), s4 = std::sin(std::acos(-1.0) / 4);
  struct Case {
    const char* what;
    std::vector<PathV> p;
    int v;
    PathV t;
    std::vector<PathV> expected;
  };
  const Case cases[] = {
      // Twice as far along the same line: distances along it double, offsets across it stay.
      {"stretch", {{0, 0}, {5, 2}, {10, 0}}, 2, {20, 0}, {{0, 0}, {10, 2}, {20, 0}}},
      {"stretch from the first end", {{0, 0}, {5, 2}, {10, 0}}, 0, {-10, 0}, {{-10, 0}, {0, 2}, {10, 0}}},
      // A quarter turn about the fixed end at the same length.
      {"turn", {{0, 0}, {5, 2}, {10, 0}}, 2, {0, 10}, {{0, 0}, {-2, 5}, {0, 10}}},
      // No length to scale by: the scale is 0, so only the offsets across the old line stay,
      // turned by the angle of the drag.
      {"saved length 0", {{3, 3}, {4, 5}, {3, 3}}, 2, {9, 9}, {{3, 3}, {3 - 2 * s4, 3 + 2 * s4}, {3, 3}}},
      // The middle of five: sin(pi/4) before it, sin(pi/3) after it (n - V in the fall-off).
      {"inner", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, 2, {20, 10},
       {{0, 0}, {10, 10 * s4}, {20, 10}, {30, 10 * s3}, {40, 0}}},
      {"out of range", {{0, 0}, {10, 0}}, 5, {3, 3}, {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<PathV> got = PickTransformPoints(c.p, c.v, c.t);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9) << c.what << " #" << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9) << c.what << " #" << i;
    }
  }
}

class MousePathTest : public mouse_test::MouseCanvasFixture {
 protected:
  void SetUp() override {
    MouseCanvasFixture::SetUp();
    int index = -1;
    layer = e->AddLayerVector(&index, false, false);
    ASSERT_NE(layer, nullptr);
  }
  void Hover(PathV at) {
    const PathV c = Client(at);
    ev->OnMouseHover(c.x, c.y, false);
  }
  // The only object of the layer, selected and current.
  CDizovVector* Only(TVectorType type) {
    CDizovLayerVector& vl = layer->Vector();
    vl.List().clear();
    CDizovVector* o = vl.List().add(-1);
    o->prop.type = type;
    o->prop.visible = true;
    vl.Select({0});
    vl.List().index = 0;
    return o;
  }

  CDizovLayer* layer = nullptr;
};

TEST_F(MousePathTest, RemoveAndInsertAnchors) {
  struct Case {
    const char* what;
    TVectorType type;
    int pathMode;  // 2 add, 3 delete
    int points;
    PathV at;      // a press on point 1 (removal) or on the middle of segment 0 (insertion)
    int after;
    const char* caption;
  };
  const Case cases[] = {
      {"polygon removal", VECTOR_POLYGON, 3, 4, {30, 10}, 3, "Remove Vertex"},
      {"polygon at its minimum", VECTOR_POLYGON, 3, 3, {30, 10}, 3, nullptr},
      {"line removal", VECTOR_LINE, 3, 3, {30, 10}, 2, "Remove Vertex"},
      {"line at its minimum", VECTOR_LINE, 3, 2, {30, 10}, 2, nullptr},
      {"stroke removal", VECTOR_STROKE, 3, 3, {30, 10}, 2, "Remove Vertex"},
      {"stroke at its minimum", VECTOR_STROKE, 3, 2, {30, 10}, 2, nullptr},
      {"polygon insertion", VECTOR_POLYGON, 2, 3, {20, 10}, 4, "Anchor (Add)"},
      {"stroke insertion", VECTOR_STROKE, 2, 3, {20, 10}, 4, "Anchor (Add)"},
  };
  const std::vector<PathV> corners = {{10, 10}, {30, 10}, {30, 40}, {10, 40}};
  for (const Case& c : cases) {
    e->tool->SetPath();
    e->tool->SetMode(c.pathMode);
    CDizovVector* o = Only(c.type);
    if (c.type == VECTOR_STROKE) {
      for (int i = 0; i < c.points; ++i) o->strokePoints.push_back({corners[size_t(i)].x, corners[size_t(i)].y, 0.2 + 0.4 * i});
    } else {
      o->points.assign(corners.begin(), corners.begin() + c.points);
    }
    const int before = Steps();
    Hover(c.at);
    Drag(c.at, c.at);
    const size_t n = c.type == VECTOR_STROKE ? o->strokePoints.size() : o->points.size();
    EXPECT_EQ(int(n), c.after) << c.what;
    EXPECT_EQ(Steps(), before + (c.caption != nullptr ? 1 : 0)) << c.what;
    if (c.caption != nullptr) {
      EXPECT_EQ(LastCaption(), c.caption) << c.what;
    }
    if (c.type == VECTOR_STROKE && c.pathMode == 2) {
      // The new point takes the mean pressure of its neighbours.
      EXPECT_NEAR(o->strokePoints[1].p, (0.2 + 0.6) * 0.5, 1e-12) << c.what;
      EXPECT_NEAR(o->strokePoints[1].x, 20, 1e-9) << c.what;
    }
  }
}

TEST_F(MousePathTest, PickTransformAndPressureDrags) {
  e->tool->SetPath();
  e->tool->SetMode(4);
  CDizovVector* line = Only(VECTOR_LINE);
  line->points = {{10, 10}, {20, 14}, {30, 10}};
  const int before = Steps();
  Hover({30, 10});
  Drag({30, 10}, {50, 10});
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(LastCaption(), "Transform (Line)");
  ASSERT_EQ(line->points.size(), 3u);
  EXPECT_NEAR(line->points[1].x, 30, 1e-9);
  EXPECT_NEAR(line->points[1].y, 14, 1e-9);
  EXPECT_NEAR(line->points[2].x, 50, 1e-9);

  // The pressure of a stroke point follows the pointer's x by 1/100 per client pixel, within 0..1.
  CDizovVector* stroke = Only(VECTOR_STROKE);
  stroke->strokePoints = {{10, 10, 0.5}, {20, 10, 0.5}, {30, 10, 0.5}};
  CAnchorInfo& a = ev->anchor;
  struct Case {
    double dx, p;
  };
  const Case cases[] = {{20, 0.7}, {-30, 0.2}, {-50, 0.0}, {250, 1.0}};
  for (const Case& c : cases) {
    stroke->strokePoints[1].p = 0.5;
    a.layer = e->ActiveIndex(), a.object = 0, a.anchor = 1;
    a.pressureDrag = true;
    ev->mouse->clientDelta = {c.dx, 0};
    ev->mouse->PathDrag();
    a.pressureDrag = false;
    EXPECT_NEAR(stroke->strokePoints[1].p, c.p, 1e-12) << c.dx;
  }
  // An object gone since the press is left alone.
  a.object = 7;
  a.pickTransform = true;
  EXPECT_EQ(ev->mouse->PathDrag(), 0);
  a.pickTransform = false;
}

// The selected strokes of a pen layer follow a drag that starts inside their rectangle: one
// "Move Pen" step that undo takes back; a drag that comes back to its start records nothing.
TEST_F(MousePathTest, PenObjectDrags) {
  int index = -1;
  CDizovLayer* penLayer = e->AddLayerPen(&index, false, false);
  ASSERT_NE(penLayer, nullptr);
  ASSERT_EQ(e->ActiveLayer(), penLayer);
  CDizovLayerPen& pen = penLayer->Pen();
  // Wide enough that the press in the middle is on no transform handle.
  for (const auto& [from, to] : {std::pair<PathV, PathV>{{8, 8}, {32, 28}}, {{44, 36}, {52, 40}}}) {
    CBrushStroke s;
    for (const PathV& p : {from, to}) {
      CStrokePoint q;
      q.x = p.x, q.y = p.y;
      s.points.push_back(q);
    }
    pen.Add(s, nullptr, CDizovBrushUpdateInfo());
  }
  pen.SetSelected(0);
  e->tool->SetPathVertex();
  const auto first = [&pen] { return PathV{pen.objects[0].stroke.points[0].x, pen.objects[0].stroke.points[0].y}; };
  struct Case {
    const char* what;
    std::vector<PathV> path;  // press, moves, release
    PathV moved;              // of the selected stroke
    int steps;
  };
  const Case cases[] = {
      {"drag", {{20, 18}, {23, 20}, {25, 21}}, {5, 3}, 1},
      {"back to the start", {{25, 21}, {33, 26}, {25, 21}}, {0, 0}, 0},
      {"outside the selection", {{50, 44}, {55, 46}}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    const int before = Steps();
    const PathV start = first();
    const PathV other{pen.objects[1].stroke.points[0].x, pen.objects[1].stroke.points[0].y};
    Press(c.path.front());
    for (size_t i = 1; i + 1 < c.path.size(); ++i) MoveTo(c.path[i]);
    Release(c.path.back());
    EXPECT_EQ(first().x, start.x + c.moved.x) << c.what;
    EXPECT_EQ(first().y, start.y + c.moved.y) << c.what;
    EXPECT_EQ(pen.objects[1].stroke.points[0].x, other.x) << c.what << ": not selected";
    EXPECT_EQ(pen.objects[1].stroke.points[0].y, other.y) << c.what << ": not selected";
    ASSERT_EQ(Steps(), before + c.steps) << c.what;
    if (c.steps == 0) continue;
    EXPECT_EQ(LastCaption(), "Move Pen") << c.what;
    canvas->OnUndo();
    EXPECT_EQ(first().x, start.x) << c.what;
    EXPECT_EQ(first().y, start.y) << c.what;
    canvas->OnRedo();
    EXPECT_EQ(first().x, start.x + c.moved.x) << c.what;
  }
}

}  // namespace
}  // namespace kelm
