// The path tool's picks: which objects end up selected and active after a drag or a click in each
// mode, and which layers a rectangle over their painted pixels selects. Neither records a step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/command/panel_commands.h"
#include "tests/dizov/command/panel_doc.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
namespace cmd = command;

// One object of the pick tests: a filled rectangle, or a polygon when points are given.
struct PickObject {
  int x = 0, y = 0, w = 0, h = 0;
  bool selected = false;
  std::vector<CVector2<double>> polygon = {};
  bool visible = true;
};

struct PickCase {
  std::string what;
  std::vector<PickObject> objects;  // bottom to top
  int active;                       // the active object before the pick
  int x, y, w, h, mode;
  std::vector<int> selected;  // flags after the pick
  int activeAfter;
};

void RunPickCase(const PickCase& c) {
  SCOPED_TRACE(c.what);
  PanelDoc d(300, 300, {{LAYER_VECTOR}});
  for (const PickObject& o : c.objects) {
    CDizovVector* v = d.e->AddVector(d.Active(), -1);
    if (o.polygon.empty()) {
      v->SetRect(o.x, o.y, o.w, o.h);
    } else {
      v->SetPolygon(o.polygon, false, 0);
    }
    v->prop.visible = o.visible;
  }
  auto& list = d.Objects();
  for (size_t i = 0; i < c.objects.size(); ++i) *list.sel.items[i] = c.objects[i].selected;
  list.index = c.active;
  const int steps = d.Steps();
  cmd::EventPathVertex(d.ev, c.x, c.y, c.w, c.h, c.mode);
  std::vector<int> flags;
  for (int i = 0; i < list.num; ++i) flags.push_back(*list.sel.items[i] ? 1 : 0);
  EXPECT_EQ(flags, c.selected);
  EXPECT_EQ(list.index, c.activeAfter);
  EXPECT_EQ(d.Steps(), steps);
}

TEST(PathSelect, Objects) {
  // A lower object around (60, 60) and an upper one at the origin.
  const PickObject low{60, 60, 10, 10}, high{0, 0, 20, 20};
  const PickObject lowSel{60, 60, 10, 10, true}, highSel{0, 0, 20, 20, true};
  const PickCase cases[] = {
      {"a drag up and left covers (50, 50, 50, 50)", {low, high}, 1, 100, 100, -50, -50, 0, {1, 0}, 0},
      {"replace drops the earlier selection", {low, highSel}, 1, 55, 55, 30, 30, 0, {1, 0}, 0},
      {"add keeps it", {low, highSel}, 1, 55, 55, 30, 30, 1, {1, 1}, 0},
      {"toggle deselects without moving the active object", {lowSel, highSel}, 1, 55, 55, 30, 30, 2, {0, 1}, 1},
      {"toggle selects an unselected one and makes it active", {low, highSel}, 1, 55, 55, 30, 30, 2, {1, 1}, 0},
      {"a drag over both selects both, the lower one ends active", {low, high}, 1, -5, -5, 100, 100, 0, {1, 1}, 0},
      {"a click inside a filled rectangle", {low, high}, 0, 5, 5, 0, 0, 0, {0, 1}, 1},
      // Corners (20, 20) and (60, 60) lie equally far from (40, 40): the upper object wins.
      {"a tie of nearest anchors keeps the upper object", {low, high}, 0, 40, 40, 0, 0, 0, {0, 1}, 1},
      {"a click near the lower object", {low, high}, 1, 45, 45, 0, 0, 0, {1, 0}, 0},
      {"a click inside a polygon", {low, {0, 0, 0, 0, false, {{100, 100}, {200, 100}, {150, 200}}}}, 0, 150, 130, 0,
       0, 0, {0, 1}, 1},
      // The anchor (-0.5, 5) truncates to (0, 5), inside (0, 0, 10, 10); the rectangle's anchor
      // (10, 5) is nearer the centre but outside.
      {"anchors are tested on truncated coordinates",
       {{0, 0, 0, 0, false, {{-0.5, 5}, {-10, 5}, {-10, 6}}}, {10, 4, 3, 2}}, 1, 0, 0, 10, 10, 0, {1, 0}, 0},
      {"replace with every object hidden changes nothing",
       {{60, 60, 10, 10, false, {}, false}, {0, 0, 20, 20, true, {}, false}}, 1, 55, 55, 30, 30, 0, {0, 1}, 1},
      {"a drag over nothing in add mode keeps the selection", {low, highSel}, 1, 150, 150, 30, 30, 1, {0, 1}, 1},
  };
  for (const PickCase& c : cases) RunPickCase(c);
}

TEST(PathSelect, ObjectPickRefusals) {
  PanelDoc d(200, 200, {{LAYER_32BPP}, {LAYER_VECTOR}});
  EXPECT_TRUE(cmd::CanEventPathVertex(d.ev));
  d.e->AddVector(d.Active(), -1)->SetRect(0, 0, 20, 20);
  d.e->AddVector(d.Active(), -1)->SetRect(50, 50, 20, 20);
  d.ev->busy = true;
  cmd::EventPathVertex(d.ev, 0, 0, 30, 30, 0);
  EXPECT_EQ(d.Objects().index, 1);
  d.ev->busy = false;
  d.e->SetActive(0);
  EXPECT_FALSE(cmd::CanEventPathVertex(d.ev));
  cmd::EventPathVertex(d.ev, 0, 0, 30, 30, 0);
  EXPECT_EQ(d.e->LayerAt(1)->Vector().List().index, 1);
}

// ---- Layers ----

struct LayerPickCase {
  std::string what;
  int active;
  std::vector<int> selectedBefore;
  int x, y, w, h, mode;
  std::vector<int> flags;  // per layer after the pick
  int activeAfter;
  bool picked;
  bool byRect = true;
};

// Layers bottom to top: 32-bit painted at (10, 10, 20, 20); 8-bit at (100, 10, 20, 20); a hidden
// 32-bit at (10, 100, 20, 20); a folder; a vector layer with an object at (100, 100, 20, 20); an
// adjustment layer; a 1-bit layer painted at (200, 200, 1, 1).
void RunLayerPickCase(const LayerPickCase& c) {
  SCOPED_TRACE(c.what);
  PanelDoc d(300, 300, {{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP}, {LAYER_FOLDER}, {LAYER_VECTOR}, {LAYER_ADJUST},
                        {LAYER_1BPP}});
  auto paint32 = [](CDizovLayer* l, int x0, int y0) {
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 20; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF204060u));
  };
  paint32(d.e->LayerAt(0), 10, 10);
  for (int y = 10; y < 30; ++y)
    for (int x = 100; x < 120; ++x) d.e->LayerAt(1)->img8.PixelSet(x, y, TBpp8{200});
  paint32(d.e->LayerAt(2), 10, 100);
  d.e->LayerAt(2)->SetVisible(false);
  d.e->AddVector(d.e->LayerAt(4), -1)->SetRect(100, 100, 20, 20);
  d.e->LayerAt(6)->img1.PixelSet(200, 200, TBpp1{1});
  for (int i = 0; i < d.e->LayerNum(); ++i) d.e->LayerAt(i)->OnUpdate();
  d.Control().pathLayerRect = c.byRect;
  d.e->SetActive(c.active);
  d.e->AddSelected(c.selectedBefore);
  d.ev->layerPicked = !c.picked;
  const int steps = d.Steps();
  EXPECT_EQ(cmd::EventPathLayerSelect(d.ev, c.x, c.y, c.w, c.h, c.mode), 1);
  std::vector<int> flags;
  for (int i = 0; i < d.e->LayerNum(); ++i) flags.push_back(d.e->Flag(i) ? 1 : 0);
  EXPECT_EQ(flags, c.flags);
  EXPECT_EQ(d.e->ActiveIndex(), c.activeAfter);
  EXPECT_EQ(d.ev->layerPicked, c.picked);
  EXPECT_EQ(d.Steps(), steps);
}

TEST(PathSelect, Layers) {
  const LayerPickCase cases[] = {
      // The first layer met takes over from the deselected active one and stays active.
      {"a rectangle over the painted layers", 5, {}, 0, 0, 150, 150, 0, {1, 1, 0, 0, 0, 0, 0}, 0, true},
      {"drawn from the far corner", 5, {}, 150, 150, -150, -150, 0, {1, 1, 0, 0, 0, 0, 0}, 0, true},
      {"add keeps the selected layers", 5, {3}, 0, 0, 40, 40, 1, {1, 0, 0, 1, 0, 1, 0}, 5, true},
      {"remove clears the met layers", 1, {0}, 90, 0, 40, 40, 2, {1, 0, 0, 0, 0, 0, 0}, 0, true},
      {"an empty area leaves the flags", 5, {0}, 200, 10, 50, 50, 0, {1, 0, 0, 0, 0, 1, 0}, 5, false},
      {"hidden, folder, vector and adjustment layers are never met", 5, {}, 0, 90, 140, 140, 0,
       {0, 0, 0, 0, 0, 1, 0}, 5, false},
      {"a line of zero width meets a single pixel", 0, {}, 200, 190, 0, 20, 0, {0, 0, 0, 0, 0, 0, 1}, 6, true},
      {"a click picks the layer under the point", 5, {}, 105, 15, 0, 0, 0, {0, 1, 0, 0, 0, 0, 0}, 1, true},
      {"with rectangle picking off the end point is picked", 5, {}, 0, 0, 15, 15, 0, {1, 0, 0, 0, 0, 0, 0}, 0, true,
       false},
  };
  for (const LayerPickCase& c : cases) RunLayerPickCase(c);
}

}  // namespace
}  // namespace kelm
