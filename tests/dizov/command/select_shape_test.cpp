// Selection shapes: the four combine operations against numpy, rectangles against numpy
// slicing, hard-edged ellipses and polygons against Pillow's ImageDraw, the fill rules of a
// self-crossing polygon, and the kinds, captions, undo steps and empty shapes of every command.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "dizov/command/command_install.h"
#include "dizov/input/command_table.h"
#include "dizov/model/dizov_tool.h"
#include "tests/dizov/command/select_doc.h"

namespace kelm {
namespace {

using namespace select_test;

// Runs selection commands on a fresh SelectDoc and judges them by the mask bytes, the selection
// kind, the caption and the number of undo steps. Where an outside reference exists, a test builds
// a Python script, hands it to SelOracle with its input masks, and slices the returned bytes by
// case index. The script and the checking loop must therefore walk the cases in the same order. If
// SelOracle returns false, the test ends there without comparing. The remaining tests use
// hand-worked pixels and counts, and the last one goes through the installed dispatcher hooks
// instead of calling the command namespace directly.
constexpr int kSelectShapeW = 300, kSelectShapeH = 200;

// The Python spelling of the library's x / 255.
constexpr const char* kShapeDiv255 = "def d255(x):\n    return (((x + 1) >> 8) + x + 1) >> 8\n";

// The ellipse's own coverage is taken from the command and fed to numpy as s, so this test checks
// only how coverage is combined with an old mask, not how the ellipse is drawn. With m = 200 and s
// = 128, add gives 200 + d255(55 * 128) = 227, subtract gives 72 and intersect gives d255(25600) =
// 100.
TEST(SelectShapeCombine, EveryOperationOnRandomMasksAgainstNumpy) {
  // The coverage of a soft ellipse, as a replace draws it.
  SelectDoc cover(kSelectShapeW, kSelectShapeH);
  // The fractional position and size put the outline between pixel borders. The same numbers must
  // be used in the checking loop below, or s no longer describes the shape being combined.
  command::EventSelectEllipse(cover.ev, 40.3, 30.6, 180.5, 120.2, 180.5, 120.2, SELECT_REPLACE);
  const TSelBytes s = SelBytes(cover.Mask());
  // Guards the input: with s only 0 or 255 the products divide evenly by 255, and the rounding of
  // the formulas would go untested.
  ASSERT_NE(std::count_if(s.begin(), s.end(), [](uint8_t v) { return v != 0 && v != 255; }), 0)
      << "anti-aliased edges give partial coverage";
  struct Case {
    int op;
    const char* formula;
    const char* caption;
  };
  const Case cases[] = {
      {SELECT_ADD, "m + d255((255 - m) * s)", "Select (+Ellipse)"},
      {SELECT_SUB, "np.maximum(0, m - s)", "Select (-Ellipse)"},
      {SELECT_AND, "d255(m * s)", "Select (&Ellipse)"},
  };
  // One oracle run for every case: the results in case order, seed within case.
  const uint32_t seeds[] = {1u, 2u};
  // Slot 0 is the coverage; the random masks follow in seed order, so seed k is the file in(k + 1)
  // in the script and inputs[k + 1] in the loop below.
  std::vector<TSelBytes> inputs = {s};
  std::string script = std::string("import numpy as np\n") + kShapeDiv255 +
                       "s = np.fromfile('in0', np.uint8).astype(np.int64)\n";
  for (const Case& c : cases) {
    for (size_t k = 0; k < std::size(seeds); ++k) {
      script += "m = np.fromfile('in" + std::to_string(k + 1) + "', np.uint8).astype(np.int64)\n";
      script += std::string("print((") + c.formula + ").astype(np.uint8).tobytes().hex())\n";
    }
  }
  for (uint32_t seed : seeds) inputs.push_back(SelRandom(kSelectShapeW, kSelectShapeH, seed));
  TSelBytes all;
  if (!SelOracle(script, inputs, &all)) return;
  const size_t n = s.size();
  ASSERT_EQ(all.size(), n * std::size(cases) * std::size(seeds));
  // Runs over cases first and seeds second, like the script. The subtract case with the second
  // seed is at = 3, which takes bytes 3n up to 4n.
  size_t at = 0;
  for (const Case& c : cases) {
    for (size_t k = 0; k < std::size(seeds); ++k, ++at) {
      SCOPED_TRACE(testing::Message() << "op " << c.op << " seed " << seeds[k]);
      SelectDoc d(kSelectShapeW, kSelectShapeH);
      const TSelBytes& m = inputs[k + 1];
      SelPut(d.Mask(), m);
      // Starts from a rectangle kind so that the change to TYPE_SHAPE is visible in the step
      // checked below.
      d.Sel()->type = CDizovSelect::TYPE_RECT;
      command::EventSelectEllipse(d.ev, 40.3, 30.6, 180.5, 120.2, 180.5, 120.2, c.op);
      const TSelBytes want(all.begin() + at * n, all.begin() + (at + 1) * n);
      EXPECT_EQ(SelBytes(d.Mask()), want);
      EXPECT_EQ(d.Steps(), 1);
      SelExpectStep(d, m, c.caption, CDizovSelect::TYPE_RECT, CDizovSelect::TYPE_SHAPE);
    }
  }
}

// Every case starts from the same random mask, so a replace must also discard the old pixels. Only
// the replacing cases end as TYPE_RECT; a rectangle combined with an old selection is a general
// shape.
TEST(SelectShapeRect, UnrotatedRectanglesAgainstNumpySlicing) {
  struct Case {
    double x, y, w, h;
    int op;
    int kind;  // after the command
  };
  const Case cases[] = {
      {10.7, 20.2, 50.9, 30.5, SELECT_REPLACE, CDizovSelect::TYPE_RECT},
      {60.5, 50.5, -40.2, -20.7, SELECT_REPLACE, CDizovSelect::TYPE_RECT},  // dragged backwards
      {250, 150, 100, 100, SELECT_REPLACE, CDizovSelect::TYPE_RECT},        // partly outside
      {-20, -30, 60, 50, SELECT_ADD, CDizovSelect::TYPE_SHAPE},
      {100, 0, 128, 200, SELECT_SUB, CDizovSelect::TYPE_SHAPE},
      {5, 5, 200, 150, SELECT_AND, CDizovSelect::TYPE_SHAPE},
  };
  const TSelBytes m = SelRandom(kSelectShapeW, kSelectShapeH, 7);
  // Normalised, truncated, then clipped by slicing; one oracle run for every case.
  std::ostringstream py;
  // The lower bounds are clamped to 0 because numpy reads a negative index as counting from the
  // end; ends past the array are clipped by slicing itself. The script picks its formula from the
  // numeric op, 0, 1, 2 or anything else, so it depends on the values of the SELECT_ constants.
  py << "import numpy as np\n"
     << "m = np.fromfile('in0', np.uint8).reshape(" << kSelectShapeH << ", " << kSelectShapeW << ")\n"
     << "def rect(x, y, w, h, op):\n"
     << "    r = np.zeros_like(m)\n"
     << "    r[max(y, 0):max(y + h, 0), max(x, 0):max(x + w, 0)] = 255\n"
     << "    out = r if op == 0 else np.maximum(m, r) if op == 1 else np.where(r == 255, 0, m) if op == 2 "
        "else np.where(r == 255, m, 0)\n"
     << "    print(out.astype(np.uint8).tobytes().hex())\n";
  for (const Case& c : cases) {
    double x = c.x, y = c.y, w = c.w, h = c.h;
    // The sign is resolved before truncation, and the order matters: y = 50.5 with h = -20.7
    // becomes 29.8 and 20.7, hence 29 and 20. Truncating first would put the top at 50 - 20 = 30.
    // The origin must also move before the size is negated.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    py << "rect(" << int(x) << ", " << int(y) << ", " << int(w) << ", " << int(h) << ", " << c.op << ")\n";
  }
  TSelBytes all;
  if (!SelOracle(py.str(), {m}, &all)) return;
  const size_t n = m.size();
  ASSERT_EQ(all.size(), n * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " op " << c.op);
    SelectDoc d(kSelectShapeW, kSelectShapeH);
    SelPut(d.Mask(), m);
    command::EventSelectRect(d.ev, c.x, c.y, c.w, c.h, c.w, c.h, c.op);
    EXPECT_EQ(SelBytes(d.Mask()), TSelBytes(all.begin() + i * n, all.begin() + (i + 1) * n));
    EXPECT_EQ(d.Sel()->type, c.kind);
    // A selection that is already a rectangle is expected to refuse the conversion; the combined
    // shapes are expected to offer it.
    EXPECT_EQ(d.Sel()->CanConvertRect(), c.kind != CDizovSelect::TYPE_RECT);
  }
}

// The hard-edged shape against Pillow's ImageDraw, which samples pixel centres at whole
// coordinates: ours at half ones. Only pixels the outline passes may differ.
TEST(SelectShapeOutline, HardEllipsesAndPolygonsAgainstPillow) {
  struct Case {
    bool ellipse;
    std::vector<CVector2<double>> points;  // polygon vertices, or the ellipse's x, y, w, h
    // For example, the 200 x 150 ellipse has an outline of about 553, against a bound of 560.
    int maxDiffer;  // about the outline's length
  };
  const Case cases[] = {
      {true, {{30.0, 20.0}, {200.0, 150.0}}, 560},
      {true, {{100.0, 10.0}, {61.0, 181.0}}, 400},
      {false, {{20.5, 10.5}, {280.2, 40.7}, {150.3, 190.1}, {30.9, 120.4}}, 720},
      {false, {{10, 10}, {290, 10}, {290, 190}, {150, 60}, {10, 190}}, 980},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ellipse ? "ellipse" : "polygon");
    SelectDoc d(kSelectShapeW, kSelectShapeH);
    // Pillow fills with 0 and 255 only, so the command has to produce a two-valued mask for the
    // comparison to mean anything.
    d.Control().selectAA = false;
    std::ostringstream py;
    py << "from PIL import Image, ImageDraw\nim = Image.new('L', (" << kSelectShapeW << ", " << kSelectShapeH
       << "), 0)\ndr = ImageDraw.Draw(im)\n";
    if (c.ellipse) {
      const auto [x, y] = c.points[0];
      const auto [w, h] = c.points[1];
      command::EventSelectEllipse(d.ev, x, y, w, h, w, h, SELECT_REPLACE);
      // Pillow's box includes its far corner, so the last pixel is x + w - 1: 30 and 200 give 229,
      // not 230.
      py << "dr.ellipse([" << x << ", " << y << ", " << x + w - 1 << ", " << y + h - 1 << "], fill=255)\n";
    } else {
      command::EventSelectPolygon(d.ev, c.points, SELECT_REPLACE, false);
      py << "dr.polygon([";
      // Moves our half-pixel centres onto Pillow's whole coordinates: the vertex (20.5, 10.5) is
      // passed as (20, 10).
      for (const auto& p : c.points) py << "(" << p.x - 0.5 << ", " << p.y - 0.5 << "),";
      py << "], fill=255)\n";
    }
    py << "print(im.tobytes().hex())\n";
    TSelBytes want;
    if (!SelOracle(py.str(), {}, &want)) return;
    const TSelBytes got = SelBytes(d.Mask());
    ASSERT_EQ(got.size(), want.size());
    // A pixel may differ only on Pillow's outline (its 3 x 3 neighbourhood holds both values),
    // and at most one per unit of outline length.
    auto at = [&](int x, int y) { return want[size_t(y) * kSelectShapeW + x]; };
    int differ = 0, inside = 0, offOutline = 0;
    for (int y = 0; y < kSelectShapeH; ++y) {
      for (int x = 0; x < kSelectShapeW; ++x) {
        const uint8_t g = got[size_t(y) * kSelectShapeW + x];
        EXPECT_TRUE(g == 0 || g == 255) << "without anti-aliasing only 0 and 255";
        inside += at(x, y) == 255;
        if (g == at(x, y)) continue;
        ++differ;
        // Looks for the opposite value around the pixel in Pillow's image, not in ours. Neighbours
        // beyond the canvas are ignored, so the canvas border does not count as an outline.
        bool mixed = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kSelectShapeW && ny < kSelectShapeH && at(nx, ny) != at(x, y)) mixed = true;
          }
        offOutline += !mixed;
      }
    }
    // Keeps the comparison from passing on a picture that is nearly empty on Pillow's side.
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(offOutline, 0) << "only outline pixels may differ";
    EXPECT_LE(differ, c.maxDiffer) << "the outline's length bounds the differences";
  }
}

TEST(SelectShapePolygon, SelfCrossingStarByFillRule) {
  // A pentagram: its centre pentagon is wound twice.
  std::vector<CVector2<double>> star;
  // Each step turns 144 degrees, joining every second corner of a pentagon, which makes the edges
  // cross. The first corner is at -90 degrees, which is (150, 10), so the pixel (150, 20) tested
  // below lies inside that tip.
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    star.push_back({150 + 90 * std::cos(a), 100 + 90 * std::sin(a)});
  }
  struct Case {
    bool evenOdd;
    int centre;
  };
  // At a winding of two, even-odd counts the centre as outside and gives 0, while the other rule
  // fills it with 255. The tip is selected under both.
  for (const Case& c : {Case{true, 0}, Case{false, 255}}) {
    SCOPED_TRACE(c.evenOdd);
    SelectDoc d(kSelectShapeW, kSelectShapeH);
    d.Control().selectOddEven = c.evenOdd;
    command::EventSelectPolygon(d.ev, star, SELECT_REPLACE, true);
    EXPECT_EQ(d.Mask().PixelGet(150, 100).v, c.centre);
    EXPECT_EQ(d.Mask().PixelGet(150, 20).v, 255) << "a tip is wound once";
    EXPECT_EQ(d.LastCaption(), "Select (Polygon)");
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
  }
}

// The empty shapes and the kinds of the unusual forms.
TEST(SelectShapeEdges, EmptyShapesKindsAndCaptions) {
  enum TPre { PRE_EMPTY, PRE_SOME };
  struct Case {
    const char* name;
    TPre pre;
    void (*run)(CDizovEvent*);
    int steps;
    const char* caption;
    // A shape without area, or a rectangle wholly off the canvas, clears the selection to
    // TYPE_NONE whatever the operation. A subtract or intersect that merely leaves no pixels keeps
    // TYPE_SHAPE, and so does the two-point polygon.
    int kind;
    // A value of -1 asks for more than 500 full pixels instead of an exact count; the super
    // ellipses use it, within a box of 40 x 40 = 1600.
    int selected;  // pixels left selected (value 255)
  };
  const Case cases[] = {
      {"click without drag clears", PRE_SOME,
       [](CDizovEvent* ev) { command::EventSelectRect(ev, 50, 50, 0, 0, 0, 0, SELECT_ADD); }, 1,
       "Select (Clear)", CDizovSelect::TYPE_NONE, 0},
      {"click on an empty selection", PRE_EMPTY,
       [](CDizovEvent* ev) { command::EventSelectRect(ev, 50, 50, 0, 0, 0, 0, SELECT_REPLACE); }, 0, "",
       CDizovSelect::TYPE_NONE, 0},
      {"rectangle wholly outside", PRE_SOME,
       [](CDizovEvent* ev) { command::EventSelectRect(ev, 400, 10, 30, 30, 30, 30, SELECT_REPLACE); }, 1,
       "Select (Clear)", CDizovSelect::TYPE_NONE, 0},
      {"zero ellipse", PRE_SOME,
       [](CDizovEvent* ev) { command::EventSelectEllipse(ev, 5, 5, 0, 10, 0, 10, SELECT_AND); }, 1,
       "Select (Clear)", CDizovSelect::TYPE_NONE, 0},
      {"two-point polygon", PRE_SOME,
       [](CDizovEvent* ev) { command::EventSelectPolygon(ev, {{1, 1}, {50, 50}}, SELECT_REPLACE, true); }, 1,
       "Select (Polygon)", CDizovSelect::TYPE_SHAPE, 0},
      {"subtract from nothing", PRE_EMPTY,
       [](CDizovEvent* ev) { command::EventSelectRect(ev, 10, 10, 20, 20, 20, 20, SELECT_SUB); }, 1,
       "Select (-Rect)", CDizovSelect::TYPE_SHAPE, 0},
      {"intersect missing the selection", PRE_SOME,
       [](CDizovEvent* ev) { command::EventSelectRect(ev, 200, 150, 20, 20, 20, 20, SELECT_AND); }, 1,
       "Select (&Rect)", CDizovSelect::TYPE_SHAPE, 0},
      {"super ellipse replaces as an ellipse", PRE_EMPTY,
       [](CDizovEvent* ev) { command::EventSelectSuperEllipse(ev, 10, 10, 40, 40, 40, 40, 4.0, SELECT_REPLACE); },
       1, "Select (Ellipse)", CDizovSelect::TYPE_SHAPE, -1},
      {"super ellipse adds under its name", PRE_EMPTY,
       [](CDizovEvent* ev) { command::EventSelectSuperEllipse(ev, 10, 10, 40, 40, 40, 40, 4.0, SELECT_ADD); },
       1, "Select (+SuperEllipse)", CDizovSelect::TYPE_SHAPE, -1},
      {"lasso", PRE_EMPTY,
       [](CDizovEvent* ev) { command::EventSelectLasso(ev, {{10, 10}, {100, 12}, {90, 80}, {12, 70}}, SELECT_AND); },
       1, "Select (&Polygon)", CDizovSelect::TYPE_SHAPE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectDoc d(kSelectShapeW, kSelectShapeH);
    if (c.pre == PRE_SOME) {
      // Covers x 20 to 59 and y 20 to 49, so the intersect case at (200, 150) has no pixel in
      // common with it.
      command::EventSelectRect(d.ev, 20, 20, 40, 30, 40, 30, SELECT_REPLACE);
      ASSERT_EQ(d.Steps(), 1);
    }
    // Taken after the setup, which records a step of its own; only the difference belongs to the
    // command under test.
    const int before = d.Steps();
    const TSelBytes old = SelBytes(d.Mask());
    c.run(d.ev);
    EXPECT_EQ(d.Steps() - before, c.steps);
    if (c.steps > 0) {
      EXPECT_EQ(d.LastCaption(), c.caption);
    }
    EXPECT_EQ(d.Sel()->type, c.kind);
    const TSelBytes now = SelBytes(d.Mask());
    if (c.selected >= 0) {
      EXPECT_EQ(std::count(now.begin(), now.end(), 255), c.selected);
    }
    else EXPECT_GT(std::count(now.begin(), now.end(), 255), 500);
    // Undo is tried only when the command recorded a step. Otherwise it would have nothing of this
    // command to take back.
    if (c.steps > 0) {
      d.canvas->OnUndo();
      EXPECT_EQ(SelBytes(d.Mask()), old) << "the step restores the selection";
    }
  }
}

// A rectangle keeps TYPE_RECT only when the view is unrotated and rounding is off. Anti-aliasing
// alone does not soften it, since its edges lie on whole pixels; the third row shows that a
// rotated one without anti-aliasing stays hard but is still a shape.
TEST(SelectShapeRect, RotatedRoundedAndBusyForms) {
  struct Case {
    double rot;
    bool rounding;
    bool aa;
    int kind;
    bool soft;  // partial values along the edge
  };
  const Case cases[] = {
      {0.0, false, true, CDizovSelect::TYPE_RECT, false},
      {0.5, false, true, CDizovSelect::TYPE_SHAPE, true},
      {0.5, false, false, CDizovSelect::TYPE_SHAPE, false},
      {0.0, true, true, CDizovSelect::TYPE_SHAPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rot << " " << c.rounding << " " << c.aa);
    SelectDoc d(kSelectShapeW, kSelectShapeH);
    // The rotation is read from the view rather than passed to the command, so it must be set
    // before the call.
    d.ev->view->Info()->SetRot(c.rot);
    d.Control().selectRound = c.rounding;
    d.Control().selectRoundRatio = 0.6;
    d.Control().selectAA = c.aa;
    command::EventSelectRect(d.ev, 100, 60, 80, 50, 80, 50, SELECT_REPLACE);
    EXPECT_EQ(d.Sel()->type, c.kind);
    const TSelBytes v = SelBytes(d.Mask());
    const bool soft = std::any_of(v.begin(), v.end(), [](uint8_t b) { return b != 0 && b != 255; });
    EXPECT_EQ(soft, c.soft);
    // The middle of the unrotated rectangle, 100 + 80 / 2 and 60 + 50 / 2, must be selected in
    // every row.
    EXPECT_EQ(d.Mask().PixelGet(140, 85).v, 255) << "the centre";
    if (c.rounding) {
      EXPECT_EQ(d.Mask().PixelGet(100, 60).v, 0) << "a rounded corner";
    }
  }
  SelectDoc d(kSelectShapeW, kSelectShapeH);
  // With the event already busy, both commands must return without a step and leave the mask
  // empty, whichever operation is asked for.
  d.ev->busy = true;
  command::EventSelectRect(d.ev, 10, 10, 50, 50, 50, 50, SELECT_REPLACE);
  command::EventSelectPolygon(d.ev, {{1, 1}, {50, 2}, {20, 40}}, SELECT_ADD, true);
  EXPECT_EQ(d.Steps(), 0);
  EXPECT_EQ(d.Mask().ColoredRect(), NRECT());
}

// The dispatcher's selection rows reach the commands once they are installed.
TEST(SelectShapeRows, InstalledRowsChangeTheSelection) {
  InstallDizovCommands();
  EXPECT_TRUE(EventSelectPolygon.Installed());
  EXPECT_TRUE(EventSelectLasso.Installed());
  EXPECT_TRUE(EventSelectDeselect.Installed());
  SelectDoc d(kSelectShapeW, kSelectShapeH);
  d.manager.tool->SetSelectPolygon();
  d.ev->polygon = {{10, 10}, {120, 15}, {60, 90}};
  // Takes the route of the tool: the polygon tool is selected and the points are stored on the
  // event first, and finishing then has to reach the hook. The lasso and deselect hooks below are
  // called directly.
  d.ev->FinishPolygon();
  EXPECT_EQ(d.LastCaption(), "Select (Polygon)");
  EXPECT_EQ(d.Mask().PixelGet(60, 40).v, 255);
  EXPECT_EQ(EventSelectLasso(d.ev, {{200, 100}, {250, 110}, {220, 180}}, SELECT_ADD), 0);
  EXPECT_EQ(d.LastCaption(), "Select (+Polygon)");
  EXPECT_EQ(EventSelectDeselect(d.ev), 0);
  EXPECT_EQ(d.LastCaption(), "Select (Clear)");
  // One step each for the polygon, the added lasso and the deselect.
  EXPECT_EQ(d.Steps(), 3);
  // The hooks are not part of the SelectDoc, so they are reset explicitly rather than left to its
  // destruction.
  EventSelectDeselect.Reset();
  EventSelectPolygon.Reset();
  EventSelectLasso.Reset();
}

}  // namespace
}  // namespace kelm
