// Pen layer strokes: recording, selection, moves, transforms, hit tests and regions.
#include <gtest/gtest.h>

#include <vector>

#include "dizov/model/layer_pen.h"
#include "fake_pen_engine.h"

namespace {

using kelm::CBrushStroke;
using kelm::CDizovBrushUpdateInfo;
using kelm::CDizovLayerPen;
using kelm::CPenObject;
using kelm::CStrokePoint;
using kelm::NRECT;

CBrushStroke Stroke(std::initializer_list<std::pair<double, double>> pts) {
  CBrushStroke s;
  for (const auto& p : pts) {
    CStrokePoint q;
    q.x = p.first, q.y = p.second;
    s.points.push_back(q);
  }
  return s;
}

// Three strokes: a short line at the top left, a point in the middle, a line at the right.
void AddThree(CDizovLayerPen& pen) {
  pen.Add(Stroke({{10, 10}, {30, 10}}), nullptr, CDizovBrushUpdateInfo());
  pen.Add(Stroke({{100, 100}}), nullptr, CDizovBrushUpdateInfo());
  pen.Add(Stroke({{200, 50}, {200, 150}}), nullptr, CDizovBrushUpdateInfo());
}

TEST(PenObject, CopiesPointAtTheirOwnRecords) {
  CPenObject a;
  a.stroke = Stroke({{1, 2}, {3, 4}});
  a.stroke.SetInfo(&a.brushInfo);
  a.brushInfo.SetSize(12, true);
  a.seed = 99;
  a.rect = NRECT(1, 2, 3, 4);
  a.fragments.emplace_back(&a.stroke, &a.updateInfo);
  const CPenObject b(a);
  EXPECT_EQ(b.stroke.Info(), &b.brushInfo);
  EXPECT_EQ(b.fragments[0].stroke, &b.stroke);
  EXPECT_EQ(b.fragments[0].info, &b.updateInfo);
  EXPECT_EQ(b.seed, 99u);
  EXPECT_EQ(b.rect, a.rect);
  EXPECT_EQ(b.stroke.Num(), 2);
  CPenObject c;
  c = b;
  EXPECT_EQ(c.stroke.Info(), &c.brushInfo);
  EXPECT_EQ(c.brushInfo.Size(), 12);
  c.selected = c.needsUpdate = true;
  c.Clear();
  EXPECT_FALSE(c.selected || c.needsUpdate);
  EXPECT_EQ(c.stroke.Num(), 0);
  EXPECT_TRUE(c.rect.IsNull());
  EXPECT_EQ(c.seed, 0u);
}

TEST(DizovLayerPen, RecordsAndSelects) {
  CDizovLayerPen pen;
  EXPECT_EQ(pen.dpi, 600);
  EXPECT_TRUE(pen.NeedsRefresh());
  EXPECT_EQ(pen.SelectedIndex(), -1);
  pen.Select(0, 0, 10, 10, 0);  // nothing happens without objects
  EXPECT_EQ(pen.NearestIndex(5, 5), 0);
  AddThree(pen);
  EXPECT_TRUE(pen.objects[0].needsUpdate);
  EXPECT_EQ(pen.objects[1].stroke.Info(), &pen.objects[1].brushInfo);
  EXPECT_EQ(pen.SelectedIndex(), 2);  // none selected: the last

  const struct {
    int x, y, w, h, mode;
    std::vector<int> before, after;
  } cases[] = {
      {0, 0, 50, 50, 0, {}, {0}},
      {0, 0, 50, 50, 0, {1, 2}, {0}},
      {0, 0, 50, 50, 1, {2}, {0, 2}},
      {0, 0, 50, 50, 2, {0, 2}, {2}},
      {50, 50, -10, -10, 0, {}, {0}},  // tests (40, 40, 10, 10): empty, nearest to (40, 40) is (30, 10)
      {95, 95, 10, 10, 0, {0}, {1}},
      {300, 300, 5, 5, 2, {}, {2}},     // no point inside: the nearest is selected, also in mode 2
      {190, 40, 20, 20, 7, {1}, {1}},   // other modes change nothing
  };
  for (const auto& c : cases) {
    pen.ClearSelect();
    for (int i : c.before) pen.objects[size_t(i)].selected = true;
    pen.Select(c.x, c.y, c.w, c.h, c.mode);
    EXPECT_EQ(pen.SelectedIndexes(), c.after) << c.x << "," << c.y << " mode " << c.mode;
  }
  pen.SetSelected(1);
  EXPECT_EQ(pen.SelectedIndexes(), std::vector<int>{1});
  EXPECT_TRUE(pen.Selected(1));
  EXPECT_FALSE(pen.Selected(5));
  pen.SetSelected(7);
  EXPECT_EQ(pen.SelectedNum(), 0);
  EXPECT_TRUE(pen.SelectedRect().IsNull());
  pen.SetSelected(0);
  pen.objects[2].selected = true;
  EXPECT_EQ(pen.SelectedIndex(), 0);
  EXPECT_EQ(pen.SelectedNum(), 2);
  EXPECT_EQ(pen.SelectedRect(), NRECT(5, 5, 200, 150));  // (10, 10)-(200, 150) grown by 5
  pen.objects[0].rect = NRECT(0, 0, 5, 5);
  pen.objects[2].rect = NRECT(100, 100, 5, 5);
  EXPECT_EQ(pen.SelectedRectEx(), NRECT(0, 0, 105, 105));
  EXPECT_EQ(pen.NearestIndex(190, 60), 2);
}

TEST(DizovLayerPen, MovesAndTransformsChangeOnlyThePoints) {
  CDizovLayerPen pen;
  AddThree(pen);
  for (auto& o : pen.objects) o.needsUpdate = false;
  pen.Move(1, 0, 0);
  EXPECT_FALSE(pen.objects[1].needsUpdate);
  pen.Move(-1, 5, 5);
  pen.Move(3, 5, 5);
  pen.Move(1, 5, -2);
  EXPECT_EQ(pen.objects[1].stroke.points[0].x, 105);
  EXPECT_EQ(pen.objects[1].stroke.points[0].y, 98);
  EXPECT_FALSE(pen.objects[1].needsUpdate);  // the move bookkeeping rebuilt its dabs
  pen.SetSelected(2);
  pen.MoveSelected(1, 1);
  EXPECT_EQ(pen.objects[2].stroke.points[1].y, 151);
  EXPECT_EQ(pen.objects[0].stroke.points[0].x, 10);
  pen.MoveAll(-1, 0);
  EXPECT_EQ(pen.objects[0].stroke.points[0].x, 9);
  pen.Move(std::vector<int>{0, 0}, 1, 0);
  EXPECT_EQ(pen.objects[0].stroke.points[0].x, 11);

  // Turns of a 100 x 50 canvas, point (10, 20).
  const struct {
    int t;
    double x, y;
  } turns[] = {{0, 30, 10}, {1, 20, 90}, {2, 90, 20}, {3, 10, 30}, {4, 90, 30}, {9, 10, 20}};
  for (const auto& c : turns) {
    CDizovLayerPen p;
    p.Add(Stroke({{10, 20}}), nullptr, CDizovBrushUpdateInfo());
    p.objects[0].needsUpdate = false;
    p.Rotate(c.t, 100, 50);
    EXPECT_EQ(p.objects[0].stroke.points[0].x, c.x) << c.t;
    EXPECT_EQ(p.objects[0].stroke.points[0].y, c.y) << c.t;
    EXPECT_TRUE(p.objects[0].needsUpdate);
  }

  // Resample: points scale; the size through the clamped setter.
  CDizovLayerPen r;
  r.Add(Stroke({{10, 20}}), nullptr, CDizovBrushUpdateInfo());
  r.Add(Stroke({{1, 1}}), nullptr, CDizovBrushUpdateInfo());
  r.objects[0].brushInfo.SetSize(30, true);
  r.objects[1].brushInfo.SetSize(1500, true);
  r.Resample(2, 2, true);
  EXPECT_EQ(r.objects[0].stroke.points[0].x, 20);
  EXPECT_EQ(r.objects[0].stroke.points[0].y, 40);
  EXPECT_EQ(r.objects[0].brushInfo.Size(), 60);
  EXPECT_EQ(r.objects[1].brushInfo.Size(), kelm::CBrushInfo::kSizeMax);
  r.Resample(0.5, 0.5, false);
  EXPECT_EQ(r.objects[0].brushInfo.Size(), 60);
  EXPECT_EQ(r.objects[0].stroke.points[0].x, 10);

  // Rot-zoom: scale 2 doubles the size past the limit that Resample keeps; a quarter turn about
  // (10, 10) with an offset sends (20, 10) to (10 + 5, 10 + 20 + 7).
  CDizovLayerPen z;
  z.Add(Stroke({{20, 10}}), nullptr, CDizovBrushUpdateInfo());
  z.Add(Stroke({{20, 10}}), nullptr, CDizovBrushUpdateInfo());
  z.objects[0].brushInfo.SetSize(1500, true);
  z.objects[0].needsUpdate = z.objects[1].needsUpdate = false;
  z.SetSelected(0);
  kelm::CRotZoomParam<double> rz;
  rz.centerX = rz.centerY = 10;
  rz.zoomX = rz.zoomY = 2;
  rz.rot = 3.14159265358979323846 / 2;
  rz.offsetX = 5, rz.offsetY = 7;
  z.TransformRotZoom(rz, false);
  EXPECT_EQ(z.objects[0].brushInfo.Size(), 3000);
  EXPECT_NEAR(z.objects[0].stroke.points[0].x, 15, 1e-9);
  EXPECT_NEAR(z.objects[0].stroke.points[0].y, 37, 1e-9);
  EXPECT_TRUE(z.objects[0].needsUpdate);
  EXPECT_FALSE(z.objects[1].needsUpdate);
  rz.zoomX = -1, rz.zoomY = 0.5;
  z.TransformRotZoom(rz, true);
  EXPECT_EQ(z.objects[0].brushInfo.Size(), 2250);
  EXPECT_TRUE(z.objects[1].needsUpdate);

  // Free transform onto a quad twice the box: the points double about its corner.
  CDizovLayerPen f;
  f.Add(Stroke({{10, 10}, {20, 30}}), nullptr, CDizovBrushUpdateInfo());
  f.Add(Stroke({{15, 15}}), nullptr, CDizovBrushUpdateInfo());
  const std::vector<kelm::CVector2<double>> quad = {{10, 10}, {30, 10}, {30, 50}, {10, 50}};
  f.SetSelected(0);
  for (bool persp : {false, true}) {
    CDizovLayerPen g;
    g.Copy(f);
    g.TransformFree(NRECT(10, 10, 10, 20), quad, persp, false);
    EXPECT_NEAR(g.objects[0].stroke.points[1].x, 30, 1e-9) << persp;
    EXPECT_NEAR(g.objects[0].stroke.points[1].y, 50, 1e-9) << persp;
    EXPECT_EQ(g.objects[1].stroke.points[0].x, 15);  // not selected
  }
}

// Handle drags: each handle moves its sides from the start-of-drag copy.
TEST(DizovLayerPen, HandleDrag) {
  const NRECT box(100, 100, 200, 100);
  const struct {
    int k;
    double px, py, x, y;
  } cases[] = {
      {3, 50, 0, 175, 150},   // left edge to 50: x = 50 + 0.5 x 250
      {4, 400, 0, 250, 150},  // right edge to 400: x = 100 + 0.5 x 300
      {1, 0, 0, 200, 100},    // top edge to 0: y = 0 + 0.5 x 200
      {6, 0, 300, 200, 200},  // bottom edge to 300
      {7, 400, 300, 250, 200},
      {0, 50, 0, 175, 100},
      {8, 0, 0, 200, 150},  // no such handle
  };
  for (const auto& c : cases) {
    CDizovLayerPen pen;
    pen.Add(Stroke({{200, 150}}), nullptr, CDizovBrushUpdateInfo());
    pen.Add(Stroke({{100, 100}}), nullptr, CDizovBrushUpdateInfo());
    pen.SetSelected(0);
    const std::vector<CPenObject> start = pen.objects;
    pen.MoveCorner(start, box, c.k, c.px, c.py);
    EXPECT_EQ(pen.objects[0].stroke.points[0].x, c.x) << c.k;
    EXPECT_EQ(pen.objects[0].stroke.points[0].y, c.y) << c.k;
    EXPECT_EQ(pen.objects[1].stroke.points[0].x, 100);  // not selected
  }
  CDizovLayerPen pen;
  pen.Add(Stroke({{200, 150}}), nullptr, CDizovBrushUpdateInfo());
  pen.SetSelected(0);
  const std::vector<CPenObject> start = pen.objects;
  pen.MoveCorner(start, NRECT(100, 100, 0, 100), 3, 50, 0);  // no area
  pen.MoveCorner({}, box, 3, 50, 0);                         // lengths differ
  EXPECT_EQ(pen.objects[0].stroke.points[0].x, 200);
}

TEST(DizovLayerPen, HitTests) {
  CDizovLayerPen pen;
  AddThree(pen);
  const struct {
    double x, y, z;
    int want;
  } strokes[] = {
      {20, 16, 1, 0},      // 6 from the segment
      {20, 17, 1, -1},     // 7: not below 7
      {20, 13, 2, 0},      // 3 x 2 = 6
      {20, 14, 2, -1},     // 4 x 2 = 8
      {36, 10, 1, 0},      // 6 from the end point
      {40, 10, 1, -1},     // beyond the end: no projection onto the segment
      {103, 104, 1, 1},    // the point stroke
      {200, 100, 1, 2},
  };
  for (const auto& c : strokes) EXPECT_EQ(pen.AboveStroke(c.x, c.y, c.z), c.want) << c.x << "," << c.y;
  // Overlapping strokes: the later one wins.
  pen.Add(Stroke({{100, 100}}), nullptr, CDizovBrushUpdateInfo());
  EXPECT_EQ(pen.AboveStroke(100, 100, 1), 3);

  pen.SetSelected(1);  // box (95, 95, 10, 10)
  EXPECT_EQ(pen.SelectedRect(), NRECT(95, 95, 10, 10));
  const struct {
    double x, y;
    int want;
  } handles[] = {{95, 95, 0},   {100, 95, 1},  {105, 95, 2}, {95, 100, 3}, {105, 100, 4},
                 {95, 105, 5},  {100, 105, 6}, {105, 105, 7}, {102, 95, 1}, {92, 100, 3}};
  for (const auto& h : handles) EXPECT_EQ(pen.AboveTransform(h.x, h.y, 2), h.want) << h.x << "," << h.y;
  EXPECT_EQ(pen.AboveTransform(91, 100, 2), -1);  // 4 canvas pixels at zoom 2
  EXPECT_TRUE(pen.AboveRect(100, 100));
  EXPECT_FALSE(pen.AboveRect(106, 100));
}

}  // namespace
