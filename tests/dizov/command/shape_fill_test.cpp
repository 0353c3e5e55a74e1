// The shape fills: the plain rectangle against numpy's blend of the layer kernels, anti-aliased
// and hard-edged outlines against cairo, the routing of each layer kind with its caption and an
// exact undo and redo, vector objects with their names, the point lists changed in place, rings
// and frames, and shape-symmetry copies.
#include "dizov/command/shape_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/math_shape.h"
#include "kelm/fill/fill_polygon.h"
#include "tests/dizov/command/area_fill_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace area_fill_test;
using engine_test::LayerPlan;
namespace cmd = command;
namespace py = velmio::testing_python;

constexpr int kShapeW = 96, kShapeH = 72;
const TBpp32 kShapeBlack = TBpp32::FromValue(0xFF000000u);

// The background the numpy oracle computes alike: channel k of pixel (x, y).
uint8_t ShapeBg(int x, int y, int k) { return uint8_t((x * (7 + 4 * k) + y * (13 - 3 * k)) & 255); }

std::string ShapeBgPython() {
  return "def bg(x, y, k):\n    return (x * (7 + 4 * k) + y * (13 - 3 * k)) & 255\n";
}

// The plain rectangle (unturned, one copy, unrounded) fills the truncated integer rectangle
// directly; the layer kernels blend the colour through it: 8-bit D = div255(v*w + D*(255-w))
// with v = 255 - mean(b, g, r), 32-bit onto opaque pixels D = div255(D*(255-w) + C*w).
TEST(ShapeFill, PlainRectangleMatchesTheKernelsBlendInNumpy) {
  struct Case {
    TLayerType kind;
    uint32_t colour;
    int opacity;
  };
  const Case cases[] = {{LAYER_8BPP, 0xFF1E3C5Bu, 200}, {LAYER_8BPP, 0xFF000000u, 255},
                        {LAYER_32BPP, 0xFF1E3C5Bu, 200}, {LAYER_32BPP, 0xFFF0A010u, 77}};
  std::string list;
  for (const Case& c : cases) {
    list += "(" + std::to_string(int(c.kind == LAYER_8BPP)) + ", " + std::to_string(c.colour) + ", " +
            std::to_string(c.opacity) + "),";
  }
  const std::string script =
      "import numpy as np\n" + ShapeBgPython() +
      "W, H = " + std::to_string(kShapeW) + ", " + std::to_string(kShapeH) + "\n"
      "y, x = np.mgrid[0:H, 0:W].astype(np.int64)\n"
      "res = []\n"
      "for grey, colour, w in [" + list + "]:\n"
      "    C = [(colour >> (8 * k)) & 255 for k in range(3)]\n"
      "    cov = np.zeros((H, W), np.int64)\n"
      "    cov[5:25, 10:40] = w\n"
      "    if grey:\n"
      "        v = 255 - sum(C) // 3\n"
      "        res += [(v * cov + bg(x, y, 0) * (255 - cov)) // 255]\n"
      "    else:\n"
      "        res += [(bg(x, y, k) * (255 - cov) + C[k] * cov) // 255 for k in range(3)]\n"
      "print(' '.join(str(int(t)) for o in res for t in o.ravel()))\n";
  std::string text;
  if (!py::RunPython(script, &text)) return;
  const std::vector<double> want = py::ParseNumbers(text);
  const size_t plane = size_t(kShapeW) * kShapeH;
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    AreaDoc d(kShapeW, kShapeH, {{c.kind}});
    CDizovLayer* l = d.Active();
    for (int y = 0; y < kShapeH; ++y) {
      for (int x = 0; x < kShapeW; ++x) {
        if (c.kind == LAYER_8BPP) {
          l->img8.PixelSet(x, y, TBpp8{ShapeBg(x, y, 0)});
        } else {
          l->img32.PixelSet(x, y, TBpp32{ShapeBg(x, y, 0), ShapeBg(x, y, 1), ShapeBg(x, y, 2), 255});
        }
      }
    }
    d.e->UpdateCopy();
    cmd::EventFillRect(d.ev, 10.7, 5.2, 30.9, 20.5, 30.9, 20.5, TBpp32::FromValue(c.colour),
                       c.opacity);
    const size_t planes = c.kind == LAYER_8BPP ? 1 : 3;
    ASSERT_GE(want.size(), at + planes * plane);
    int wrong = 0;
    for (int y = 0; y < kShapeH; ++y) {
      for (int x = 0; x < kShapeW; ++x) {
        const size_t i = at + size_t(y) * kShapeW + x;
        if (c.kind == LAYER_8BPP) {
          wrong += l->img8.PixelGet(x, y).v != want[i];
        } else {
          const TBpp32 p = l->img32.PixelGet(x, y);
          wrong += p.b != want[i] || p.g != want[plane + i] || p.r != want[2 * plane + i] || p.a != 255;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    at += planes * plane;
  }
  EXPECT_EQ(at, want.size());
}

// The coverage of a shape filled black at full opacity into an empty 8-bit layer: each pixel
// holds exactly its coverage.
// The cairo shapes are large enough that the ellipse polygon has 47 vertices.
constexpr int kCairoW = 160, kCairoH = 120;

std::vector<double> ShapeCoverage(AreaDoc& d) {
  std::vector<double> v;
  for (int y = 0; y < kCairoH; ++y) {
    for (int x = 0; x < kCairoW; ++x) v.push_back(d.Active()->img8.PixelGet(x, y).v);
  }
  return v;
}

Points ShapeStar() {
  Points star;
  for (int k = 0; k < 5; ++k) {
    const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star.emplace_back(80 + 50 * std::cos(a), 60 + 50 * std::sin(a));
  }
  return star;
}

// The pixels holding a corner of the star's outline: its points and the crossings of its edges.
std::set<size_t> ShapeStarCorners() {
  std::set<size_t> at;
  const Points outer = ShapeStar();
  // The edges cross on a pentagon of 0.382 times the radius, turned by a tenth of a turn.
  const double inner = 50 * std::cos(2 * std::numbers::pi / 5) / std::cos(std::numbers::pi / 5);
  for (int k = 0; k < 5; ++k) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi / 5 + k * 2 * std::numbers::pi / 5;
    for (const CVector2<double>& p :
         {outer[size_t(k)], CVector2<double>(80 + inner * std::cos(a), 60 + inner * std::sin(a))}) {
      at.insert(size_t(std::floor(p.y)) * kCairoW + size_t(std::floor(p.x)));
    }
  }
  return at;
}

// Ellipse and the self-crossing star under both fill rules against cairo's A8 rendering: the
// anti-aliased coverage agrees within 0.5 % in total and within a quarter of full per pixel
// away from the corners (four sample lines a row leave a corner's wedge up to a third off); a
// hard-edged fill differs from cairo's unantialiased one only on pixels cairo's anti-aliased
// rendering shows as partly covered.
TEST(ShapeFill, OutlinesAgreeWithCairo) {
  struct Case {
    const char* name;
    bool ellipse;
    bool evenOdd;
  };
  const Case cases[] = {{"ellipse", true, false}, {"star even-odd", false, true},
                        {"star non-zero", false, false}};
  std::string shapes;
  for (const CVector2<double>& p : ShapeStar()) {
    shapes += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + "),";
  }
  const std::string script =
      "import cairo\n"
      "W, H = " + std::to_string(kCairoW) + ", " + std::to_string(kCairoH) + "\n"
      "star = [" + shapes + "]\n"
      "def draw(ellipse, evenodd, aa):\n"
      "    s = cairo.ImageSurface(cairo.FORMAT_A8, W, H)\n"
      "    c = cairo.Context(s)\n"
      "    c.set_antialias(aa)\n"
      "    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if evenodd else cairo.FILL_RULE_WINDING)\n"
      "    if ellipse:\n"
      "        c.save(); c.translate(80.5, 59.75); c.scale(60.0, 40.0)\n"
      "        c.arc(0, 0, 1, 0, 6.283185307179586); c.restore()\n"
      "    else:\n"
      "        c.move_to(*star[0])\n"
      "        for p in star[1:]: c.line_to(*p)\n"
      "        c.close_path()\n"
      "    c.fill(); s.flush()\n"
      "    d, st = s.get_data(), s.get_stride()\n"
      "    return [d[y * st + x] for y in range(H) for x in range(W)]\n"
      "out = []\n"
      "for e, eo in ((1, 0), (0, 1), (0, 0)):\n"
      "    out += draw(e, eo, cairo.ANTIALIAS_GRAY) + draw(e, eo, cairo.ANTIALIAS_NONE)\n"
      "print(' '.join(map(str, out)))\n";
  std::string text;
  if (!py::RunPython(script, &text)) return;
  const std::vector<double> all = py::ParseNumbers(text);
  const size_t plane = size_t(kCairoW) * kCairoH;
  ASSERT_EQ(all.size(), 6 * plane);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const std::vector<double> cairoAA(all.begin() + long(2 * k * plane),
                                      all.begin() + long((2 * k + 1) * plane));
    const std::vector<double> cairoHard(all.begin() + long((2 * k + 1) * plane),
                                        all.begin() + long((2 * k + 2) * plane));
    const std::set<size_t> corners = c.ellipse ? std::set<size_t>() : ShapeStarCorners();
    for (const bool aa : {true, false}) {
      SCOPED_TRACE(aa ? "anti-aliased" : "hard");
      AreaDoc d(kCairoW, kCairoH, {{LAYER_8BPP}});
      d.Control().fillAA = aa;
      d.Control().fillOddEven = c.evenOdd;
      if (c.ellipse) {
        cmd::EventFillEllipse(d.ev, 20.5, 19.75, 120, 80, 120, 80, kShapeBlack, 255);
      } else {
        Points star = ShapeStar();
        cmd::EventFillPolygon(d.ev, star, kShapeBlack, 255);
      }
      const std::vector<double> ours = ShapeCoverage(d);
      if (aa) {
        double sumOurs = 0, sumCairo = 0, worst = 0;
        for (size_t i = 0; i < plane; ++i) {
          sumOurs += ours[i];
          sumCairo += cairoAA[i];
          if (!corners.count(i)) worst = std::max(worst, std::abs(ours[i] - cairoAA[i]));
        }
        EXPECT_NEAR(sumOurs / sumCairo, 1.0, 0.005);
        EXPECT_LE(worst, 64);
      } else {
        int offBoundary = 0, partial = 0, differ = 0;
        for (size_t i = 0; i < plane; ++i) {
          partial += ours[i] != 0 && ours[i] != 255;
          if (ours[i] == cairoHard[i]) continue;
          ++differ;
          offBoundary += cairoAA[i] == 0 || cairoAA[i] == 255;
        }
        EXPECT_EQ(partial, 0) << "hard edges";
        EXPECT_EQ(offBoundary, 0) << differ << " pixels differ";
      }
    }
  }
}

// What each kind of target gets from one rectangle: the caption of its single undo step (none:
// nothing recorded) and whether any pixel changes; undo gives the layer back exactly and redo
// the fill.
TEST(ShapeFill, EachTargetTakesItsPathAndUndoRoundTrips) {
  struct Case {
    const char* name;
    TLayerType kind;
    void (*prepare)(CDizovLayer*);
    const char* caption;
  };
  const auto maskEdited = [](CDizovLayer* l) { l->CreateMask(); };
  const Case cases[] = {
      {"1-bit", LAYER_1BPP, nullptr, "Fill Shape (Layer)"},
      {"8-bit", LAYER_8BPP, nullptr, "Fill Shape (Layer)"},
      {"32-bit", LAYER_32BPP, nullptr, "Fill Shape (Layer)"},
      {"64-bit", LAYER_64BPP, nullptr, "Fill Shape (Layer)"},
      {"32-bit mask", LAYER_32BPP, maskEdited, "Fill Shape (Mask)"},
      {"vector mask", LAYER_VECTOR, maskEdited, "Fill Shape (Mask)"},
      {"vector", LAYER_VECTOR, nullptr, "Add (Rect)"},
      {"16-bit", LAYER_16BPP, nullptr, nullptr},
      {"hidden", LAYER_32BPP, [](CDizovLayer* l) { l->SetVisible(false); }, nullptr},
      {"locked", LAYER_32BPP, [](CDizovLayer* l) { l->SetLocked(true); }, nullptr},
      {"folder", LAYER_FOLDER, nullptr, nullptr},
      {"text", LAYER_TEXT, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaDoc d(kShapeW, kShapeH, {{c.kind}});
    if (c.prepare != nullptr) c.prepare(d.Active());
    const std::vector<uint64_t> before = d.LayerState();
    const int objects = d.Active()->Vector().List().num;
    cmd::EventFillRect(d.ev, 10, 10, 30, 20, 30, 20, kShapeBlack, 255);
    if (!d.OneStep(c.caption, before)) continue;
    const bool object = c.kind == LAYER_VECTOR && d.Active()->Mask() == nullptr;
    EXPECT_EQ(d.Active()->Vector().List().num, objects + (object ? 1 : 0));
    d.UndoRedoRoundTrip(before);
    EXPECT_EQ(d.Active()->Vector().List().num, objects + (object ? 1 : 0)) << "redone";
  }
}

// The capability test says yes even where the fills themselves refuse to draw.
TEST(ShapeFill, CanFillAnswersYesInEveryContext) {
  EXPECT_TRUE(cmd::_CanEventFill(nullptr));
  AreaDoc d(64, 64, {{LAYER_32BPP}});
  EXPECT_TRUE(cmd::_CanEventFill(d.ev));
  d.ev->busy = true;
  d.Active()->SetLocked(true);
  EXPECT_TRUE(cmd::_CanEventFill(d.ev));
}

TEST(ShapeFill, TransparentColourErasesThroughTheCoverage) {
  AreaDoc d(kShapeW, kShapeH, {{LAYER_32BPP}});
  Paint(d.Active()->img32, NRECT(0, 0, kShapeW, kShapeH), TBpp32::FromValue(0xFF336699u));
  d.e->UpdateCopy();
  cmd::EventFillRect(d.ev, 10, 10, 30, 20, 30, 20, TBpp32{}, 255);
  EXPECT_EQ(d.Active()->img32.PixelGet(20, 15).a, 0);
  EXPECT_EQ(d.Active()->img32.PixelGet(5, 5).Value(), 0xFF336699u);
}

// Every shape on one vector layer: its kind, caption and a name numbered by the layer's shared
// counter; the zero-area box adds nothing but the frame rectangle, and the super ellipse has no
// object.
TEST(ShapeFill, VectorObjectsAreNamedByOneCounter) {
  AreaDoc d(kShapeW, kShapeH, {{LAYER_VECTOR}});
  d.Control().fillWidth = 4.6;
  CDizovLayer* l = d.Active();
  struct Case {
    const char* caption;  // null: nothing added
    const wchar_t* name;
    int kind;
    void (*run)(CDizovEvent*);
  };
  const Case cases[] = {
      {"Add (Rect)", L"1 Rect", 1,
       [](CDizovEvent* ev) { cmd::EventFillRect(ev, 5.9, 6.2, 20.7, 10.1, 20.7, 10.1, kShapeBlack, 200); }},
      {"Add (Ellipse)", L"2 Ellipse", 3,
       [](CDizovEvent* ev) { cmd::EventFillEllipse(ev, 5, 6, 20, 10, 20, 10, kShapeBlack, 200); }},
      {"Add (Ellipse)", L"3 Ellipse", 3,
       [](CDizovEvent* ev) { cmd::EventFillFrameEllipse(ev, 5, 6, 20, 10, 20, 10, kShapeBlack, 200); }},
      {nullptr, nullptr, 0,
       [](CDizovEvent* ev) { cmd::EventFillSuperEllipse(ev, 5, 6, 20, 10, 20, 10, kShapeBlack, 200, 3); }},
      {nullptr, nullptr, 0,
       [](CDizovEvent* ev) { cmd::EventFillRect(ev, 5, 6, 0, 10, 0, 10, kShapeBlack, 200); }},
      {"Add (RectFrame)", L"4 Frame Rect", 6,
       [](CDizovEvent* ev) { cmd::EventFillFrameRect(ev, 5, 6, 0, 10, 0, 10, kShapeBlack, 200); }},
      {"Add (Polygon)", L"5 Polygon", 2,
       [](CDizovEvent* ev) {
         Points p{{1, 1}, {30, 2}, {20, 30}, {1, 1}};
         cmd::EventFillPolygon(ev, p, kShapeBlack, 200, true);
       }},
      {"Add (Line)", L"6 Line", 10,
       [](CDizovEvent* ev) {
         Points p{{1, 1}, {30, 2}};
         cmd::EventFillLine(ev, p, kShapeBlack, 200);
       }},
      {"Add (Frame)", L"7 Frame", 5,
       [](CDizovEvent* ev) {
         Points p{{1, 1}, {30, 2}, {20, 30}};
         cmd::EventFillFrame(ev, p, kShapeBlack, 200);
       }},
  };
  int steps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption != nullptr ? c.caption : "none");
    const int before = l->Vector().List().num;
    c.run(d.ev);
    if (c.caption == nullptr) {
      EXPECT_EQ(l->Vector().List().num, before);
      EXPECT_EQ(d.Undo()->count, steps);
      continue;
    }
    ++steps;
    ASSERT_EQ(l->Vector().List().num, before + 1);
    EXPECT_EQ(d.Undo()->NextUndo()->name, c.caption);
    // The newest object sits above the current one.
    const CDizovVector* obj = nullptr;
    for (int i = 0; i < l->Vector().List().num; ++i) {
      if (l->Vector().List().items[i]->prop.name == c.name) obj = l->Vector().List().items[i];
    }
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(int(obj->prop.type), c.kind);
    EXPECT_EQ(obj->prop.alpha, 200);
  }
  // The first rectangle keeps its box truncated toward zero; the polygon has no closing point.
  for (int i = 0; i < l->Vector().List().num; ++i) {
    const CDizovVector* obj = l->Vector().List().items[i];
    if (obj->prop.name == L"1 Rect") {
      EXPECT_EQ(obj->RegionRect(), NRECT(5, 6, 20, 10));
    }
    if (obj->prop.name == L"5 Polygon") {
      EXPECT_EQ(obj->points.size(), 3u);
    }
    if (obj->prop.name == L"7 Frame") {
      EXPECT_EQ(obj->prop.lineWidth, 4);
    }
  }
}

// The caller's point list: the closing duplicate dropped, emptied after a run, kept (less the
// duplicate) on a locked layer, untouched while busy; a closed triangle keeps two points and so
// neither draws nor adds an object.
TEST(ShapeFill, PointListsChangeInPlace) {
  struct Case {
    const char* name;
    TLayerType kind;
    Points points;
    bool busy, locked;
    size_t left;  // points left in the caller's list
    bool records;
  };
  const Points triangle{{10, 10}, {60, 12}, {30, 50}};
  Points closed = triangle;
  closed.push_back(triangle.front());
  const Case cases[] = {
      {"closed polygon", LAYER_32BPP, closed, false, false, 0, true},
      {"closed polygon object", LAYER_VECTOR, closed, false, false, 0, true},
      {"two points", LAYER_32BPP, {{10, 10}, {60, 12}}, false, false, 0, false},
      {"closed two-point polygon", LAYER_32BPP, {{10, 10}, {60, 12}, {10, 10}}, false, false, 0, false},
      {"closed two-point polygon object", LAYER_VECTOR, {{10, 10}, {60, 12}, {10, 10}}, false, false, 0,
       false},
      {"locked", LAYER_32BPP, closed, false, true, 3, false},
      {"busy", LAYER_32BPP, closed, true, false, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaDoc d(kShapeW, kShapeH, {{c.kind}});
    d.ev->busy = c.busy;
    d.Active()->SetLocked(c.locked);
    Points p = c.points;
    cmd::EventFillPolygon(d.ev, p, kShapeBlack, 255, true);
    EXPECT_EQ(p.size(), c.left);
    EXPECT_EQ(d.Undo()->count, c.records ? 1 : 0);
    if (c.kind == LAYER_VECTOR && c.records) {
      EXPECT_EQ(d.Active()->Vector().List().items[0]->points.size(), 3u);
    }
  }
  // A line of two points is a thick segment.
  AreaDoc d(kShapeW, kShapeH, {{LAYER_8BPP}});
  d.Control().fillWidth = 6;
  Points line{{10, 30}, {80, 30}};
  cmd::EventFillLine(d.ev, line, kShapeBlack, 255);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(d.Active()->img8.PixelGet(45, 30).v, 255);
  EXPECT_EQ(d.Active()->img8.PixelGet(45, 36).v, 0);
}

// The frame ellipse is a ring of the frame width, or the whole ellipse once half a side is not
// more than the width; the frame rectangle a band inside its box.
TEST(ShapeFill, RingsAndFramesLeaveTheirInside) {
  struct Case {
    const char* name;
    bool ellipse;
    double width;
    bool centreFilled;
  };
  const Case cases[] = {{"ring", true, 6, false},
                        {"ring closes at half the height", true, 15, true},
                        {"ring just open", true, 13, false},
                        {"rectangular frame", false, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaDoc d(kShapeW, kShapeH, {{LAYER_8BPP}});
    d.Control().fillWidth = c.width;
    if (c.ellipse) {
      cmd::EventFillFrameEllipse(d.ev, 10, 20, 60, 30, 60, 30, kShapeBlack, 255);
    } else {
      cmd::EventFillFrameRect(d.ev, 10, 20, 60, 30, 60, 30, kShapeBlack, 255);
    }
    const T8& img = d.Active()->img8;
    EXPECT_EQ(img.PixelGet(40, 35).v != 0, c.centreFilled);
    EXPECT_EQ(img.PixelGet(40, 22).v, 255) << "the band along the top";
    EXPECT_EQ(img.PixelGet(5, 35).v, 0) << "outside";
    EXPECT_EQ(d.Undo()->count, 1);
  }
}

// Four rotation copies of a rectangle over the canvas centre: one undo step, four copies, and
// where they overlap the coverage never rises above the opacity. A polygon takes copies only
// from the polygon tool; tile copies move the whole shape by whole cells.
TEST(ShapeFill, SymmetryCopiesBlendInTurn) {
  {
    AreaDoc d(kShapeW, kShapeH, {{LAYER_8BPP}});
    CDizovControl::g_symmShape.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
    CDizovControl::g_symmShape.RotateNum() = 4;
    d.Control().fillAA = true;
    cmd::EventFillRect(d.ev, 40, 30, 30, 8, 30, 8, kShapeBlack, 128);
    EXPECT_EQ(d.Undo()->count, 1);
    const T8& img = d.Active()->img8;
    int most = 0;
    for (int y = 0; y < kShapeH; ++y) {
      for (int x = 0; x < kShapeW; ++x) most = std::max<int>(most, img.PixelGet(x, y).v);
    }
    EXPECT_EQ(most, 128);
    // The copy turned by a half turn lies left of the centre.
    EXPECT_EQ(img.PixelGet(65, 34).v, 128);
    EXPECT_EQ(img.PixelGet(30, 37).v, 128);
  }
  for (const bool polygonTool : {true, false}) {
    SCOPED_TRACE(polygonTool);
    AreaDoc d(kShapeW, kShapeH, {{LAYER_8BPP}});
    CDizovControl::g_symmShape.SetType(CDizovBrushSymmetry::TYPE_LINE);
    CDizovControl::g_symmShape.LineType() = 0;
    d.e->tool->kind = CDizovTool::KIND_FILL;
    d.e->tool->fillMode = polygonTool ? 3 : 0;
    Points p{{5, 5}, {20, 5}, {20, 20}, {5, 20}};
    cmd::EventFillPolygon(d.ev, p, kShapeBlack, 255, false);
    EXPECT_EQ(d.Active()->img8.PixelGet(kShapeW - 12, 12).v, polygonTool ? 255 : 0);
  }
}

// Whole cells of one coverage value are stored flat: at every depth and into a mask, the ellipse
// leaves the pixels (and the undo) that the same coverage held wholly in tiles leaves. The
// ellipse has cells fully covered, cells on its edge, and empty cells, cut ones among them, at
// the canvas' right and bottom edges; half the layer holds pixels already.
TEST(ShapeFill, FlatCellsFillAsTiles) {
  constexpr int kFlatW = 700, kFlatH = 600;
  constexpr uint8_t kFlatOpacity = 200;
  const TBpp32 colour = C32(0xFF2080C0u);
  // The ellipse's coverage with every coloured cell a tile; counts the kinds of cells.
  int full = 0, edge = 0, empty = 0;
  const auto tiled = [&](T8& tiles) {
    full = edge = empty = 0;
    CShape s;
    s.Ellipse(300, 250.25, 520, 440, 0);
    if (!tiles.Resize(kFlatW, kFlatH)) return;
    CPolygonInfo info(true);
    FillPolygon(&info, &tiles, Points(s.vertices), TBpp8{kFlatOpacity}, 255);
    for (int r = 0; r < tiles.Rows(); ++r) {
      for (int c = 0; c < tiles.Columns(); ++c) {
        if (tiles.Tile(c, r) == nullptr && tiles.Color(c, r).v == 0) {
          ++empty;
          continue;
        }
        const CImage8* t = tiles.TileAlloc(c, r);
        bool uniform = t != nullptr;
        for (int y = 0; y < 128 && uniform; ++y) {
          for (int x = 0; x < 128 && uniform; ++x) uniform = t->PixelGet(x, y).v == kFlatOpacity;
        }
        ++(uniform ? full : edge);
      }
    }
  };
  const auto background = [](CDizovLayer* l) {
    const NRECT half(0, 0, kFlatW, kFlatH / 2);
    if (l->Is1Bpp()) Paint(l->img1, half, TBpp1{1});
    if (l->Is8Bpp()) Paint(l->img8, half, TBpp8{90});
    if (l->Is32Bpp()) Paint(l->img32, half, C32(0x80336699u));
    if (l->Is64Bpp()) Paint(l->img64, half, TBpp64::FromValue(0x8000'3300'6600'9900u));
  };
  struct Case {
    const char* name;
    TLayerType kind;
    bool mask;
  };
  const Case cases[] = {{"1-bit", LAYER_1BPP, false},
                        {"8-bit", LAYER_8BPP, false},
                        {"32-bit", LAYER_32BPP, false},
                        {"64-bit", LAYER_64BPP, false},
                        {"32-bit mask", LAYER_32BPP, true}};
  // At two threads the coverage's four bands run in two rounds: the second must run too.
  for (const int threads : {2, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(threads));
      testing_threads::ThreadLimit limit(threads);
      AreaDoc want(kFlatW, kFlatH, {{c.kind}}), got(kFlatW, kFlatH, {{c.kind}});
      for (AreaDoc* d : {&want, &got}) {
        background(d->Active());
        if (c.mask) d->Active()->CreateMask();
        d->e->UpdateCopy();
        d->Control().fillAA = true;
      }
      const std::vector<uint64_t> before = got.LayerState();
      T8 coverage;
      tiled(coverage);
      ASSERT_GT(full, 0);
      ASSERT_GT(edge, 0);
      ASSERT_GT(empty, 0);
      cmd::FillThroughCoverage(want.ev, want.Active(), coverage, colour);
      cmd::EventFillEllipse(got.ev, 40, 30.25, 520, 440, 520, 440, colour, kFlatOpacity);
      EXPECT_EQ(got.LayerState(), want.LayerState());
      got.UndoRedoRoundTrip(before);
    }
  }
}

// The coverage is drawn in bands of 128 rows on the job runner; at every thread limit it is the
// serial fill of the whole outline into the canvas-sized coverage, copy after copy, pixel for
// pixel: ellipses and turned rectangles anti-aliased or hard, a ring of two contours, a
// self-crossing star under both rules, with three rotation copies.
TEST(ShapeFillThreads, BandsAreTheSerialFill) {
  constexpr int kBandW = 300, kBandH = 420;
  struct Case {
    const char* name;
    int shape;  // 0 ellipse, 1 turned rectangle, 2 ring, 3 star
    bool aa, evenOdd;
  };
  const Case cases[] = {{"ellipse", 0, true, false},    {"hard ellipse", 0, false, false},
                        {"turned rectangle", 1, true, false}, {"ring", 2, true, false},
                        {"star even-odd", 3, true, true}, {"star non-zero", 3, true, false}};
  for (const Case& c : cases) {
    // The serial reference: each copy's outline mapped and filled into the tiled coverage.
    CShape s;
    std::vector<Points> outline;
    const double angle = c.shape == 1 ? 0.4 : 0;
    if (c.shape == 0 || c.shape == 2) s.Ellipse(150.5, 140.25, 201, 251, 0);
    if (c.shape == 1) s.Rect(150.5, 140.25, 180, 90, angle);
    if (c.shape == 3) {
      for (int k = 0; k < 5; ++k) {
        const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        s.vertices.emplace_back(150 + 130 * std::cos(a), 140 + 130 * std::sin(a));
      }
    }
    outline = {s.vertices};
    if (c.shape == 2) {
      CShape2 ring;
      ring.Frame(s.vertices, 17, true);
      outline = ring.contours;
    }
    CDizovBrushSymmetry symmetry;
    symmetry.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
    symmetry.RotateNum() = 3;
    T8 want;
    want.Resize(kBandW, kBandH);
    CPolygonInfo info(true);
    info.binarize = !c.aa;
    if (!c.evenOdd && c.shape == 3) info.SetNonZero();
    for (int i = 0; i < symmetry.StrokeNum(); ++i) {
      std::vector<Points> copy = outline;
      symmetry.Apply(copy, i, kBandW, kBandH, outline[0][0]);
      FillPolygon(&info, &want, copy, TBpp8{200}, 255);
    }
    for (const int threads : {1, 2, 16}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(threads));
      testing_threads::ThreadLimit limit(threads);
      AreaDoc d(kBandW, kBandH, {{LAYER_8BPP}});
      CDizovControl::g_symmShape = symmetry;
      d.Control().fillAA = c.aa;
      d.Control().fillOddEven = c.evenOdd;
      d.Control().fillWidth = 17;
      d.ev->view->Info()->SetRot(angle);
      if (c.shape == 0) cmd::EventFillEllipse(d.ev, 50, 14.75, 201, 251, 201, 251, kShapeBlack, 200);
      if (c.shape == 1) cmd::EventFillRect(d.ev, 60.5, 95.25, 180, 90, 180, 90, kShapeBlack, 200);
      if (c.shape == 2) cmd::EventFillFrameEllipse(d.ev, 50, 14.75, 201, 251, 201, 251, kShapeBlack, 200);
      if (c.shape == 3) {
        d.e->tool->SetFillPolygon();  // copies only for the polygon tool
        Points star = outline[0];
        cmd::EventFillPolygon(d.ev, star, kShapeBlack, 200, true);
      }
      // Black at full opacity leaves each pixel of the 8-bit layer at its coverage.
      EXPECT_EQ(pixel_dump::Values(d.Active()->img8), pixel_dump::Values(want));
    }
  }
}

}  // namespace
}  // namespace kelm
