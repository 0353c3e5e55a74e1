// The brush-shape stroke: the taper tables, a round pen along a polyline against cairo's
// stroke of it, the two-point and closed paths, a script's final drawing inside the undo step,
// the refusals, and the density buffers opened only when a depth applies.
#include "dizov/command/brush_shape_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "tests/dizov/command/area_fill_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

using namespace area_fill_test;
namespace cmd = command;
namespace py = velmio::testing_python;

constexpr int kShapeStrokeW = 160, kShapeStrokeH = 120;

TEST(BrushShapeTaper, PressureTables) {
  struct Case {
    int m;
    bool taper;
    std::vector<double> want;
  };
  const Case cases[] = {
      {10, true, {0, 0.25, 0.5, 0.75, 1, 1, 0.75, 0.5, 0.25, 0}},
      {3, true, {0, 1, 0}},
      {5, true, {0, 0.5, 1, 0.5, 0}},
      {2, true, {1, 1}},           // t = 0: no taper
      {10, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    const std::vector<double> got = cmd::BrushShapePressures(c.m, c.taper);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.want[i]) << i;
  }
}

// A canvas with a round pen brush of the given size as the current brush.
struct ShapeStrokeDoc : AreaDoc {
  explicit ShapeStrokeDoc(TLayerType kind, double size = 9) : AreaDoc(kShapeStrokeW, kShapeStrokeH, {{kind}}) {
    brush.SetSize(size, true);
    Control().SetBrushInfo(&brush);
    e->tool->kind = CDizovTool::KIND_BRUSH;
  }
  ~ShapeStrokeDoc() { Control().SetBrushInfo(nullptr); }
  CBrushInfo brush;
};

// The pen's dabs along the polyline against cairo stroking it with width s, round caps and
// joins: every pixel cairo covers fully is painted at least half, every pixel cairo leaves
// empty stays below half, and the total coverage agrees within 3 %.
TEST(BrushShapeStroke, RoundPenAlongAPolylineMatchesCairo) {
  const Points path{{20, 20}, {130, 30}, {70, 100}, {140, 100}};
  ShapeStrokeDoc d(LAYER_32BPP, 9);
  Points copy = path;
  cmd::EventFillBrush(d.ev, copy, false, false);
  ASSERT_EQ(d.Undo()->count, 1);
  EXPECT_EQ(d.Undo()->NextUndo()->name, "Brush (Shape)");
  std::string pts;
  for (const CVector2<double>& p : path) pts += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + "),";
  const std::string script =
      "import cairo\n"
      "W, H = " + std::to_string(kShapeStrokeW) + ", " + std::to_string(kShapeStrokeH) + "\n"
      "s = cairo.ImageSurface(cairo.FORMAT_A8, W, H)\n"
      "c = cairo.Context(s)\n"
      "c.set_line_width(9)\n"
      "c.set_line_cap(cairo.LINE_CAP_ROUND)\n"
      "c.set_line_join(cairo.LINE_JOIN_ROUND)\n"
      "pts = [" + pts + "]\n"
      "c.move_to(*pts[0])\n"
      "for p in pts[1:]: c.line_to(*p)\n"
      "c.stroke(); s.flush()\n"
      "d, st = s.get_data(), s.get_stride()\n"
      "print(' '.join(str(d[y * st + x]) for y in range(H) for x in range(W)))\n";
  std::string text;
  if (!py::RunPython(script, &text)) return;
  const std::vector<double> want = py::ParseNumbers(text);
  ASSERT_EQ(want.size(), size_t(kShapeStrokeW) * kShapeStrokeH);
  double ours = 0, theirs = 0;
  int missing = 0, extra = 0;
  for (int y = 0; y < kShapeStrokeH; ++y) {
    for (int x = 0; x < kShapeStrokeW; ++x) {
      const double a = d.Active()->img32.PixelGet(x, y).a;
      const double w = want[size_t(y) * kShapeStrokeW + x];
      ours += a;
      theirs += w;
      missing += w == 255 && a < 128;
      extra += w == 0 && a >= 128;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
  EXPECT_NEAR(ours / theirs, 1.0, 0.03);
}

// Paths of two points and closed ones, each with what it paints; every depth takes one step
// that undo and redo reverse exactly.
TEST(BrushShapeStroke, PathsAndDepthsWithUndo) {
  struct Case {
    const char* name;
    TLayerType kind;
    Points path;
    bool smoothing;
    NRECT painted;  // a pixel inside the stroke, and one that must stay clear
    NPOS clear;
  };
  const Case cases[] = {
      {"one dab for two equal points", LAYER_32BPP, {{50, 50}, {50, 50}}, true, NRECT(50, 50, 1, 1), {50, 60}},
      {"straight segment", LAYER_32BPP, {{20, 60}, {140, 60}}, true, NRECT(80, 60, 1, 1), {80, 70}},
      {"closed rectangle keeps its corners", LAYER_32BPP,
       {{30, 30}, {130, 30}, {130, 90}, {30, 90}, {30, 30}}, false, NRECT(30, 30, 1, 1), {80, 60}},
      {"64-bit", LAYER_64BPP, {{20, 60}, {80, 20}, {140, 60}}, true, NRECT(80, 21, 1, 1), {80, 100}},
      {"8-bit", LAYER_8BPP, {{20, 60}, {80, 20}, {140, 60}}, true, NRECT(80, 21, 1, 1), {80, 100}},
      {"1-bit", LAYER_1BPP, {{20, 60}, {80, 20}, {140, 60}}, true, NRECT(80, 21, 1, 1), {80, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeStrokeDoc d(c.kind);
    const std::vector<uint64_t> before = d.LayerState();
    cmd::EventFillBrush(d.ev, c.path, false, c.smoothing);
    if (!d.OneStep("Brush (Shape)", before)) continue;
    const CDizovLayer* l = d.Active();
    const auto inked = [&](int x, int y) {
      switch (c.kind) {
        case LAYER_64BPP: return l->img64.PixelGet(x, y).a != 0;
        case LAYER_8BPP: return l->img8.PixelGet(x, y).v != 0;
        case LAYER_1BPP: return l->img1.PixelGet(x, y).v != 0;
        default: return l->img32.PixelGet(x, y).a != 0;
      }
    };
    EXPECT_TRUE(inked(c.painted.x, c.painted.y));
    EXPECT_FALSE(inked(c.clear.x, c.clear.y));
    EXPECT_EQ(d.Control().Brush().Num(), 0) << "the stroke is cleared afterwards";
    ASSERT_NE(d.ev->view->lastStroke, nullptr);
    if (c.path.size() == 2) {
      EXPECT_EQ(d.ev->view->lastStroke->Num(), c.path[0] == c.path[1] ? 1 : 2) << "the view keeps the stroke";
    }
    d.UndoRedoRoundTrip(before);
  }
}

// Nothing is drawn on a locked, hidden or non-raster layer, nor while busy or with one point;
// a locked layer leaves the brush stroke's points as they were.
TEST(BrushShapeStroke, Refusals) {
  struct Case {
    const char* name;
    TLayerType kind;
    void (*prepare)(ShapeStrokeDoc&);
    size_t points;
  };
  const Case cases[] = {
      {"locked", LAYER_32BPP, [](ShapeStrokeDoc& d) { d.Active()->SetLocked(true); }, 2},
      {"hidden", LAYER_32BPP, [](ShapeStrokeDoc& d) { d.Active()->SetVisible(false); }, 2},
      {"busy", LAYER_32BPP, [](ShapeStrokeDoc& d) { d.ev->busy = true; }, 2},
      {"one point", LAYER_32BPP, nullptr, 1},
      {"vector", LAYER_VECTOR, nullptr, 2},
      {"folder", LAYER_FOLDER, nullptr, 2},
      {"16-bit", LAYER_16BPP, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeStrokeDoc d(c.kind);
    if (c.prepare != nullptr) c.prepare(d);
    d.Control().Brush().Add(CStrokePoint(1, 2, 0.5));
    const std::vector<uint64_t> before = d.LayerState();
    Points path{{20, 60}, {140, 60}};
    path.resize(c.points);
    cmd::EventFillBrush(d.ev, path, true, true);
    EXPECT_EQ(d.Undo()->count, 0);
    EXPECT_EQ(d.LayerState(), before);
    if (c.kind == LAYER_32BPP) {
      EXPECT_EQ(d.Control().Brush().Num(), 1) << "the previous points stay";
    }
  }
}

// The developer plot: the smoothed path's points opaque black in a 32-bit layer, at canvas
// coordinates whatever the layer's offset, and no undo step; other kinds only get the after-edit
// step; busy or a single point does nothing.
TEST(BrushShapeStroke, DebugPlotSetsThePathsPointsBlack) {
  struct Case {
    const char* name;
    TLayerType kind;
    bool busy;
    Points path;
    bool edited, plotted;
  };
  const Case cases[] = {
      {"32-bit", LAYER_32BPP, false, {{20.7, 60.2}, {140, 60.9}}, true, true},
      // Points past the layer are dropped, the ones on it are plotted.
      {"past the layer", LAYER_32BPP, false, {{-400, 60.5}, {600, 60.5}}, true, true},
      {"8-bit", LAYER_8BPP, false, {{20.7, 60.2}, {140, 60.9}}, true, false},
      {"busy", LAYER_32BPP, true, {{20.7, 60.2}, {140, 60.9}}, false, false},
      {"one point", LAYER_32BPP, false, {{20.7, 60.2}}, false, false},
  };
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeStrokeDoc d(c.kind);
    CDizovLayer* l = d.Active();
    l->SetOffset(10, 5);
    d.e->edit = false;
    d.ev->busy = c.busy;
    const std::vector<uint64_t> before = d.LayerState();
    cmd::EventFillBrush_Debug(d.ev, c.path);
    EXPECT_EQ(d.Undo()->count, 0);
    EXPECT_EQ(d.e->IsEdit(), c.edited);
    if (!c.plotted) {
      EXPECT_EQ(d.LayerState(), before);
      continue;
    }
    // Truncated toward zero and not moved by the offset: every plotted pixel on row 60 between
    // the ends, and ends on the layer plotted themselves.
    const int from = std::max(int(c.path[0].x), 0), to = std::min(int(c.path[1].x), kShapeStrokeW - 1);
    if (c.path[0].x >= 0) {
      EXPECT_EQ(l->img32.PixelGet(from, 60), black);
    }
    if (c.path[1].x < kShapeStrokeW) {
      EXPECT_EQ(l->img32.PixelGet(to, 60), black);
    }
    int plotted = 0;
    for (int y = 0; y < kShapeStrokeH; ++y) {
      for (int x = 0; x < kShapeStrokeW; ++x) {
        if (l->img32.PixelGet(x, y) != black) continue;
        ++plotted;
        EXPECT_TRUE(y == 60 && x >= from && x <= to) << x << "," << y;
      }
    }
    EXPECT_GT(plotted, 2);
  }
}

// With the transparent colour the brush configuration turns the engine into an eraser, also
// after a stroke that left it off.
TEST(BrushShapeStroke, TransparentColourErases) {
  ShapeStrokeDoc d(LAYER_32BPP);
  Paint(d.Active()->img32, NRECT(0, 0, kShapeStrokeW, kShapeStrokeH), TBpp32::FromValue(0xFF4080C0u));
  d.e->UpdateCopy();
  // A stroke before leaves the engine's eraser state off.
  cmd::EventFillBrush(d.ev, {{10, 10}, {20, 10}}, false, false);
  d.Control().colorTrans = true;
  cmd::EventFillBrush(d.ev, {{20, 60}, {140, 60}}, false, false);
  EXPECT_LT(d.Active()->img32.PixelGet(80, 60).a, 128);
  EXPECT_EQ(d.Active()->img32.PixelGet(80, 100).a, 255);
}

std::set<uint16_t> gShapeHeld;
bool ShapeStrokeKeys(uint16_t vk) { return gShapeHeld.count(vk) != 0; }

// The density buffers are opened only when a depth applies, so every opening is closed: with
// Ctrl held, a refused stroke leaves the edge-keeping state as it was.
TEST(BrushShapeStroke, DensityBuffersOpenOnlyWhenDrawing) {
  const TSysHooks saved = GetSysHooks();
  TSysHooks h = saved;
  h.isKeyDown = ShapeStrokeKeys;
  SetSysHooks(h);
  gShapeHeld = {MODIFIER_CONTROL};
  for (const TLayerType kind : {LAYER_VECTOR, LAYER_16BPP}) {
    SCOPED_TRACE(int(kind));
    ShapeStrokeDoc d(kind);
    d.brush.SetType(BRUSH_EDGE);
    d.brush.SetStatus(9, true, false, 0);
    ASSERT_TRUE(d.brush.CanKeepEdge());
    d.ev->SetKeepEdgeBrush(false);
    cmd::EventFillBrush(d.ev, {{20, 60}, {140, 60}}, false, false);
    EXPECT_FALSE(d.ev->KeepEdgeBrush());
  }
  SetSysHooks(saved);
}

// A script's final call draws beyond the last dab; that drawing is part of the undo step.
TEST(BrushShapeStroke, ScriptFinalDrawingIsInsideTheUndoStep) {
  ShapeStrokeDoc d(LAYER_32BPP);
  velmio_test::TempFolder folder("shapescript");
  const std::string text =
      "function main(x, y, p)\n  return 1\nend\n"
      "function last(x, y, p)\n  bs_rect(x + 10, y + 10, 12, 8, 200, 10, 10, 255)\n  return 1\nend\n";
  d.brush.SetType(BRUSH_PROGRAM);
  d.brush.property.scriptFile =
      folder.Write("final.bs", velmio_test::TempFolder::Bytes(text.begin(), text.end()));
  d.e->tool->brushMode = 0;
  const std::vector<uint64_t> before = d.LayerState();
  cmd::EventFillBrush(d.ev, {{20, 60}, {100, 60}}, false, false);
  ASSERT_EQ(d.Undo()->count, 1);
  EXPECT_EQ(d.Active()->img32.PixelGet(115, 73).Value(), 0xFFC80A0Au) << "the final call's rectangle";
  d.UndoOnce();
  EXPECT_EQ(d.LayerState(), before);
}

}  // namespace
}  // namespace kelm
