// Whole-selection commands: square and round grow and shrink against scipy's grey morphology,
// select all, deselect, invert, bounding rectangle, move and blur, each one undo step that
// records the kind before it; busy contexts and stopped work.
#include <gtest/gtest.h>

#include <sstream>

#include "kelm/filter/filter_info.h"
#include "kelm/filter/gauss_blur.h"
#include "tests/dizov/command/select_doc.h"

namespace kelm {
namespace {

using namespace select_test;

// Runs the whole-selection commands on a fresh document and compares the resulting mask with bytes
// worked out elsewhere: by scipy, by plain loops in the test, or by the blur filter run directly.
// Most cases fill the mask from a seeded random pattern, call one command, then look at the mask,
// the undo steps, the selection kind and the busy flag. The canvas size is no multiple of the
// 128-pixel cells: 260 = 2 * 128 + 4 and 190 = 128 + 62, so the right column and the bottom row
// are cut cells.
constexpr int kWholeW = 260, kWholeH = 190;

// Progress callback whose false answer tells the running command to stop.
bool WholeStop(CCallbackInfo) { return false; }

// One Python script computes all cases in a single run and prints a line of hex per case, in the
// order of the table, so the results are found again by position alone.
TEST(SelectWholeGrow, SquareAndRoundAgainstScipyMorphology) {
  struct Case {
    bool grow;
    bool round;
    int r;
  };
  const Case cases[] = {{true, false, 1}, {true, false, 6},  {true, true, 2},  {true, true, 9},
                        {false, false, 1}, {false, false, 5}, {false, true, 3}, {false, true, 8}};
  const TSelBytes m = SelRandom(kWholeW, kWholeH, 11);
  std::ostringstream py;
  // The footprint is the full square of side 2r + 1, or the points with x * x + y * y <= r * r.
  // With a constant border of 0 the outside counts as unselected, so a shrink also eats inward
  // from the canvas edges, and a grow gains nothing there.
  py << "import numpy as np\nfrom scipy import ndimage\n"
     << "m = np.fromfile('in0', np.uint8).reshape(" << kWholeH << ", " << kWholeW << ")\n"
     << "def fp(r, rnd):\n"
     << "    y, x = np.mgrid[-r:r + 1, -r:r + 1]\n"
     << "    return (x * x + y * y <= r * r) if rnd else np.ones((2 * r + 1, 2 * r + 1), bool)\n";
  for (const Case& c : cases) {
    py << "print(ndimage." << (c.grow ? "grey_dilation" : "grey_erosion") << "(m, footprint=fp(" << c.r
       << ", " << (c.round ? "True" : "False") << "), mode='constant', cval=0).tobytes().hex())\n";
  }
  TSelBytes all;
  // Without oracle output there is nothing to compare with, so the test ends here.
  if (!SelOracle(py.str(), {m}, &all)) return;
  const size_t n = m.size();
  // The slices below rely on this length: n is 260 * 190 = 49400 bytes, so case 2 takes bytes
  // 98800 up to 148200.
  ASSERT_EQ(all.size(), n * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << (c.grow ? "grow " : "shrink ") << (c.round ? "round " : "square ") << c.r);
    SelectDoc d(kWholeW, kWholeH);
    SelPut(d.Mask(), m);
    if (c.grow) command::EventSelectExtend(d.ev, c.r, c.round, nullptr);
    else command::EventSelectShrink(d.ev, c.r, c.round, nullptr);
    EXPECT_EQ(SelBytes(d.Mask()), TSelBytes(all.begin() + i * n, all.begin() + (i + 1) * n));
    EXPECT_EQ(d.LastCaption(), c.grow ? "Select (Extend)" : "Select (Shrink)");
    EXPECT_FALSE(d.ev->busy);
  }
}

// Radius 3 around (100, 100): the corner (103, 103) has 9 + 9 = 18 > 9, so only the square holds
// it; (103, 100) has exactly 9 and belongs to both; (104, 100) is a pixel too far for either.
TEST(SelectWholeGrow, OnePixelBecomesASquareOrADisc) {
  for (bool round : {false, true}) {
    SelectDoc d(kWholeW, kWholeH);
    d.Mask().PixelSet(100, 100, TBpp8{255});
    command::EventSelectExtend(d.ev, 3, round, nullptr);
    EXPECT_EQ(d.Mask().PixelGet(103, 103).v, round ? 0 : 255) << round;
    EXPECT_EQ(d.Mask().PixelGet(103, 100).v, 255);
    EXPECT_EQ(d.Mask().PixelGet(104, 100).v, 0);
  }
}

// The refresh after a grow covers what the grow added, also in cells that held nothing before:
// the document's copy of the selection and the first mipmap level follow the grown mask.
TEST(SelectWholeGrow, RefreshCoversTheGrownArea) {
  for (bool round : {false, true}) {
    SCOPED_TRACE(round);
    SelectDoc d(400, 300);
    for (int y = 125; y < 127; ++y) {
      for (int x = 125; x < 127; ++x) d.Mask().PixelSet(x, y, TBpp8{255});
    }
    // Brings the mipmap and the copy level with the small block first, so that whatever they hold
    // beyond it later must come from the refresh of the grow itself.
    d.Sel()->OnUpdate();
    d.e->UpdateCopySelect();
    command::EventSelectExtend(d.ev, 9, round, nullptr);
    // The grown square reaches into the three cells beside, below and diagonally.
    ASSERT_EQ(d.Mask().PixelGet(134, 134).v, round ? 0 : 255);
    // From the nearest set pixel (126, 126) this is 4 right and 4 down, 32 <= 81, so the disc
    // holds it as well; (134, 134) gives 128 > 81 and is in the square only.
    ASSERT_EQ(d.Mask().PixelGet(130, 130).v, 255);
    for (int y = 0; y < d.H(); ++y) {
      for (int x = 0; x < d.W(); ++x) {
        ASSERT_EQ(d.e->copySelect.PixelGet(x, y).v, d.Mask().PixelGet(x, y).v) << x << "," << y;
      }
    }
    const auto* level = d.Sel()->mipmap.Level(1);
    ASSERT_NE(level, nullptr);
    // Level 1 halves the coordinates: (65, 65) stands for pixels 130 to 131 in the diagonal cell,
    // (62, 66) lies in the cell below and (66, 62) in the one beside. All their source pixels are
    // inside even the disc, so the value is a full 255.
    for (const NPOS p : {NPOS{65, 65}, NPOS{62, 66}, NPOS{66, 62}}) {
      EXPECT_EQ(level->PixelGet(p.x, p.y).v, 255) << p.x << "," << p.y;
    }
    // Stands for pixels from 140 on, past the last grown one at 135.
    EXPECT_EQ(level->PixelGet(70, 70).v, 0);
  }
}

// Every command as one step holding the kind before it; undo and redo give both states back.
TEST(SelectWholeUndo, EveryCommandIsOneStepWithItsKind) {
  struct Case {
    const char* caption;
    void (*run)(CDizovEvent*);
    // The kind expected after the command.
    int kind;
  };
  const Case cases[] = {
      {"Select (All)", [](CDizovEvent* ev) { command::EventSelectAll(ev); }, CDizovSelect::TYPE_ALL},
      {"Select (Clear)", [](CDizovEvent* ev) { command::EventSelectDeselect(ev); }, CDizovSelect::TYPE_NONE},
      {"Select (Inverse)", [](CDizovEvent* ev) { command::EventSelectInverse(ev); }, CDizovSelect::TYPE_SHAPE},
      {"Select (Extend)", [](CDizovEvent* ev) { command::EventSelectExtend(ev, 4, true, nullptr); },
       CDizovSelect::TYPE_SHAPE},
      {"Select (Shrink)", [](CDizovEvent* ev) { command::EventSelectShrink(ev, 2, false, nullptr); },
       CDizovSelect::TYPE_SHAPE},
      {"Select (Gauss)", [](CDizovEvent* ev) { command::EventSelectGauss(ev, 5, nullptr); }, CDizovSelect::TYPE_SHAPE},
      {"Select (to Rect)", [](CDizovEvent* ev) { command::EventSelectRectize(ev); }, CDizovSelect::TYPE_RECT},
      {"Select (Move)", [](CDizovEvent* ev) { command::EventSelectMove(ev, 30, -20); }, CDizovSelect::TYPE_SHAPE},
  };
  const TSelBytes m = SelRandom(kWholeW, kWholeH, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SelectDoc d(kWholeW, kWholeH);
    SelPut(d.Mask(), m);
    // Set by hand, whatever the mask looks like, so that the kind before differs from the kind
    // after in all cases but the rectangle one, and an undo that forgot the kind would show.
    d.Sel()->type = CDizovSelect::TYPE_RECT;
    c.run(d.ev);
    ASSERT_EQ(d.Steps(), 1);
    SelExpectStep(d, m, c.caption, CDizovSelect::TYPE_RECT, c.kind);
  }
}

TEST(SelectWholeEdges, AllDeselectInvertRectizeAndMove) {
  {
    SelectDoc d(kWholeW, kWholeH);
    command::EventSelectAll(d.ev);
    command::EventSelectAll(d.ev);
    EXPECT_EQ(d.Steps(), 2) << "no test whether all is selected already";
    // A full selection is held as flat cell colours without tiles, and reading a pixel, even in
    // the cut corner cell, still gives 255.
    EXPECT_FALSE(HasAllocatedTile(d.Mask()));
    EXPECT_EQ(d.Mask().PixelGet(kWholeW - 1, kWholeH - 1).v, 255);
  }
  {
    // Empty, and tiles folded to flat 0: neither records a step; a tile held, even of zeros,
    // does.
    SelectDoc d(kWholeW, kWholeH);
    command::EventSelectDeselect(d.ev);
    d.Mask().TileAlloc(1, 1);
    d.Mask().Optimize(0, 0, kWholeW, kWholeH);
    command::EventSelectDeselect(d.ev);
    EXPECT_EQ(d.Steps(), 0);
    d.Mask().TileAlloc(1, 1);
    command::EventSelectDeselect(d.ev);
    EXPECT_EQ(d.Steps(), 1);
    EXPECT_FALSE(HasAllocatedTile(d.Mask()));
  }
  {
    SelectDoc d(kWholeW, kWholeH);
    const TSelBytes m = SelRandom(kWholeW, kWholeH, 9);
    SelPut(d.Mask(), m);
    command::EventSelectInverse(d.ev);
    TSelBytes inverted = m;
    // 255 - (255 - b) is b again, so a second inversion must restore soft values exactly too.
    for (uint8_t& b : inverted) b = uint8_t(255 - b);
    EXPECT_EQ(SelBytes(d.Mask()), inverted);
    command::EventSelectInverse(d.ev);
    EXPECT_EQ(SelBytes(d.Mask()), m);
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
  }
  {
    // A soft ring becomes the filled rectangle of its outer bounds.
    SelectDoc d(kWholeW, kWholeH);
    // The values run from 1 to 200, never 0 and never 255, so the bounds must count faintly
    // selected pixels. Columns 30 to 169 and rows 40 to 119 give the rectangle 140 wide and 80
    // high.
    for (int y = 40; y < 120; ++y)
      for (int x = 30; x < 170; ++x)
        if (x < 35 || x >= 165 || y < 45 || y >= 115) d.Mask().PixelSet(x, y, TBpp8{uint8_t(1 + (x * y) % 200)});
    command::EventSelectRectize(d.ev);
    EXPECT_EQ(d.Mask().ColoredRectDetail(), NRECT(30, 40, 140, 80));
    TSelBytes want(size_t(kWholeW) * kWholeH, 0);
    for (int y = 40; y < 120; ++y)
      for (int x = 30; x < 170; ++x) want[size_t(y) * kWholeW + x] = 255;
    EXPECT_EQ(SelBytes(d.Mask()), want);
    // Once the mask is a full rectangle there is nothing left to convert.
    EXPECT_FALSE(d.Sel()->CanConvertRect());
  }
  {
    // There and back loses what crossed the edge.
    SelectDoc d(kWholeW, kWholeH);
    const TSelBytes m = SelRandom(kWholeW, kWholeH, 3);
    SelPut(d.Mask(), m);
    command::EventSelectMove(d.ev, 70, -50);
    command::EventSelectMove(d.ev, -70, 50);
    TSelBytes want(m.size(), 0);
    // Pixel (189, 50) goes to (259, 0) and comes back; (190, 50) would land on column 260, off the
    // canvas, and is lost, as is everything above row 50.
    for (int y = 50; y < kWholeH; ++y)
      for (int x = 0; x < kWholeW - 70; ++x) want[size_t(y) * kWholeW + x] = m[size_t(y) * kWholeW + x];
    EXPECT_EQ(SelBytes(d.Mask()), want);
  }
  {
    // Shrunk away entirely: empty, yet of kind 3.
    SelectDoc d(kWholeW, kWholeH);
    // The block is 4 pixels wide while the disc of radius 3 spans 7, so no pixel has its whole
    // footprint selected.
    for (int y = 10; y < 14; ++y)
      for (int x = 10; x < 14; ++x) d.Mask().PixelSet(x, y, TBpp8{255});
    command::EventSelectShrink(d.ev, 3, true, nullptr);
    EXPECT_EQ(d.Mask().ColoredRectDetail(), NRECT());
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
  }
}

TEST(SelectWholeBusy, BusyContextsAndStoppedWork) {
  struct Case {
    const char* name;
    void (*run)(CDizovEvent*);
    // False for the command that runs and records its step even while the context is busy.
    bool testsBusy;
  };
  const Case cases[] = {
      {"all", [](CDizovEvent* ev) { command::EventSelectAll(ev); }, true},
      {"deselect", [](CDizovEvent* ev) { command::EventSelectDeselect(ev); }, true},
      {"inverse", [](CDizovEvent* ev) { command::EventSelectInverse(ev); }, true},
      {"extend", [](CDizovEvent* ev) { command::EventSelectExtend(ev, 2, false, nullptr); }, true},
      {"shrink", [](CDizovEvent* ev) { command::EventSelectShrink(ev, 2, false, nullptr); }, true},
      {"gauss", [](CDizovEvent* ev) { command::EventSelectGauss(ev, 2, nullptr); }, true},
      {"move", [](CDizovEvent* ev) { command::EventSelectMove(ev, 2, 2); }, true},
      {"to rect", [](CDizovEvent* ev) { command::EventSelectRectize(ev); }, false},
  };
  const TSelBytes m = SelRandom(kWholeW, kWholeH, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectDoc d(kWholeW, kWholeH);
    SelPut(d.Mask(), m);
    d.ev->busy = true;
    c.run(d.ev);
    EXPECT_EQ(d.Steps(), c.testsBusy ? 0 : 1);
    if (c.testsBusy) {
      EXPECT_EQ(SelBytes(d.Mask()), m);
    }
  }
  // A stopped grow, shrink or blur keeps the mask; the step and kind stay.
  struct Stop {
    const char* name;
    void (*run)(CDizovEvent*);
  };
  // The lambdas capture nothing, which lets them convert to plain function pointers; the stopping
  // callback is therefore a free function.
  const Stop stops[] = {
      {"extend square", [](CDizovEvent* ev) { command::EventSelectExtend(ev, 5, false, WholeStop); }},
      {"extend round", [](CDizovEvent* ev) { command::EventSelectExtend(ev, 5, true, WholeStop); }},
      {"shrink square", [](CDizovEvent* ev) { command::EventSelectShrink(ev, 5, false, WholeStop); }},
      {"shrink round", [](CDizovEvent* ev) { command::EventSelectShrink(ev, 5, true, WholeStop); }},
      {"gauss", [](CDizovEvent* ev) { command::EventSelectGauss(ev, 12, WholeStop); }},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    SelectDoc d(kWholeW, kWholeH);
    SelPut(d.Mask(), m);
    // This time is shared by all documents, so it is reset before each run; otherwise a report
    // from the case before could hold back the next one and the callback might not be asked in
    // time.
    CCallbackInfo::gLastCallbacked = 0;  // the report throttle lets the first report through
    s.run(d.ev);
    EXPECT_EQ(SelBytes(d.Mask()), m);
    EXPECT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
    // The stopped path must release the context too, or later commands that test the flag would do
    // nothing.
    EXPECT_FALSE(d.ev->busy);
  }
}

// The reference is a separate mask of the same size and bytes, blurred by the filter without any
// document, so a difference points to the command around the filter.
TEST(SelectWholeGauss, EqualsTheFilterOnTheSameMask) {
  const TSelBytes m = SelRandom(kWholeW, kWholeH, 21);
  for (int radius : {1, 4, 12}) {
    SCOPED_TRACE(radius);
    SelectDoc d(kWholeW, kWholeH);
    SelPut(d.Mask(), m);
    command::EventSelectGauss(d.ev, radius, nullptr);
    TSelMask want;
    want.Resize(kWholeW, kWholeH);
    SelPut(want, m);
    CFilterInfo info;
    info.Set(want, nullptr);
    GaussBlurBox(&info, want, double(radius));
    EXPECT_EQ(SelBytes(d.Mask()), SelBytes(want));
    // Guards the comparison above, which would also hold if neither side had blurred anything.
    EXPECT_NE(SelBytes(d.Mask()), m) << "the blur changes a soft mask";
  }
}

}  // namespace
}  // namespace kelm
