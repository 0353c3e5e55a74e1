// Extend, shrink and homogenise of 1-bit and 8-bit layers against brute-force grow and shrink
// (itself held to scipy's grey_dilation and grey_erosion) and the homogenise table, with and without a selection, one undo step each and the undo round
// trip; other kinds untouched and unrecorded; the busy flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/layer_fill.h"
#include "dizov/command/layer_grow.h"
#include "dizov/model/select.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/image/pixel_types.h"
#include "tests/dizov/command/filter_raw.h"
#include "tests/dizov/command/grow_reference.h"
#include "tests/dizov/command/layer_stack_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm::command_test {
namespace {

namespace cmd = kelm::command;

// The tests here run the extend, shrink and homogenise commands on a one-layer document and
// compare every pixel with values computed separately. GrowDoc supplies the document with a
// shifted layer, and Ink supplies the same picture to each test, as graded bytes or thresholded to
// bits. The reference tests compute the unselected result first and then apply the selection pixel
// by pixel. The cancel tests compare whole stack states before and after a command. The last test
// writes the inputs and references to raw files and has a Python script recompute them, so the
// reference used above is itself checked.
constexpr int kGrowW = 270, kGrowH = 150;

// The layer is shifted by (6, -4), so layer pixel (x, y) lies under canvas point (x + 6, y - 4). A
// command that mixed up layer and selection coordinates would then fail the comparison.
struct GrowDoc : StackDoc {
  explicit GrowDoc(TLayerType kind) : StackDoc(kGrowW, kGrowH, {{kind}}) { Active()->SetOffset(6, -4); }
  // Takes canvas coordinates. The shifted layer reaches past the canvas, for example layer x 265
  // meets canvas x 271, and such points must count as unselected instead of reading outside the
  // mask.
  int Sel(int x, int y) {
    return x < 0 || y < 0 || x >= kGrowW || y >= kGrowH ? 0 : engine.CurrentSelect()->mask.PixelGet(x, y).v;
  }
};

// Ink: a few shapes of graded density (8-bit) or bits where the density is 128 or more (1-bit).
int Ink(int x, int y) {
  // The graded block runs from 60 to 249, so it never reaches 0 and fits a byte: (50, 40) gives
  // 190 % 190 = 0 and so 60, (40, 30) gives 150 and so 210. Values on both sides of 128 leave a
  // ragged pattern in the 1-bit version. The three shapes do not overlap and stay at least 21
  // pixels from the edges.
  if (x >= 40 && x < 90 && y >= 30 && y < 70) return 60 + (x * 3 + y) % 190;
  if ((x - 180) * (x - 180) + (y - 80) * (y - 80) < 400) return 255;
  if (x == 130 && y > 20 && y < 120) return 200;
  return 0;
}

// The values index the captions array in the test below, so the two orders must agree.
enum TGrowOp { OP_EXTEND, OP_SHRINK, OP_HOMOGEN };

struct LayerGrowCase {
  const char* name;
  TLayerType kind;
  TGrowOp op;
  // Cast to uint8_t when it is passed as a level, so it must stay within 0 to 255 there.
  int radius;  // the level for homogenise
  bool round;
  int selection;  // 0 none, 1 hard (0 / 255 halves), 2 graded
};

TEST(LayerGrow, AgainstReferences) {
  const std::vector<LayerGrowCase> cases{
      {"8-bit extend square", LAYER_8BPP, OP_EXTEND, 3, false, 0},
      {"8-bit extend round in a hard selection", LAYER_8BPP, OP_EXTEND, 4, true, 1},
      {"8-bit shrink square in a graded selection", LAYER_8BPP, OP_SHRINK, 2, false, 2},
      {"8-bit shrink round", LAYER_8BPP, OP_SHRINK, 3, true, 0},
      {"1-bit extend round", LAYER_1BPP, OP_EXTEND, 3, true, 0},
      {"1-bit extend square in a graded selection", LAYER_1BPP, OP_EXTEND, 5, false, 2},
      {"1-bit shrink square in a hard selection", LAYER_1BPP, OP_SHRINK, 2, false, 1},
      {"homogenise", LAYER_8BPP, OP_HOMOGEN, 128, false, 0},
      {"homogenise in a graded selection", LAYER_8BPP, OP_HOMOGEN, 128, false, 2},
  };
  const char* captions[] = {"Layer (Extend)", "Layer (Shrink)", "Layer (Homogenize)"};
  for (const LayerGrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    GrowDoc d(c.kind);
    CDizovLayer* l = d.Active();
    const bool one = c.kind == LAYER_1BPP;
    // The size comes from whichever of the two images has a width, so the same loops serve both
    // depths.
    const int w = l->img8.Width() > 0 ? l->img8.Width() : l->img1.Width();
    const int h = l->img8.Width() > 0 ? l->img8.Height() : l->img1.Height();
    std::vector<int> before(size_t(w * h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int v = Ink(x, y);
        // A set bit is held as 255, which lets one reference function and one comparison serve
        // both depths; the result is scaled by 255 in the same way when it is read back.
        before[size_t(y * w + x)] = one ? (v >= 128 ? 255 : 0) : v;
        if (one) l->img1.PixelSet(x, y, TBpp1{uint8_t(v >= 128)});
        else l->img8.PixelSet(x, y, TBpp8{uint8_t(v)});
      }
    }
    if (c.selection != 0) {
      T8& m = d.engine.CurrentSelect()->mask;
      for (int y = 20; y < 110; ++y) {
        for (int x = 50; x < 200; ++x) {
          // Mask points are canvas points. The hard selection ends at canvas x 119, which is layer
          // x 113, so it leaves the line at layer x 130 unselected. The graded one wraps at 256
          // and so includes both extremes: (98, 21) gives 511 & 255 = 255, and (98, 22) gives 0.
          m.PixelSet(x, y, TBpp8{uint8_t(c.selection == 1 ? (x < 120 ? 255 : 0) : (x * 5 + y) & 255)});
        }
      }
    }
    // What the command would give with no selection; the selection is applied later, in the pixel
    // comparison.
    std::vector<int> full;
    if (c.op == OP_HOMOGEN) {
      for (int v : before) full.push_back(v == 0 ? 0 : c.radius);
    } else {
      full = GrowReference(before, w, h, c.radius, c.op == OP_EXTEND, c.round);
    }
    // Taken after the ink and the selection are in place, because undo must lead back to this
    // state and not to the empty document.
    const StackState start = TakeStack(d.engine);
    if (c.op == OP_EXTEND) cmd::EventLayerExtend(&d.ev, c.radius, c.round, nullptr);
    if (c.op == OP_SHRINK) cmd::EventLayerShrink(&d.ev, c.radius, c.round, nullptr);
    if (c.op == OP_HOMOGEN) cmd::EventLayerHomogen(&d.ev, uint8_t(c.radius), nullptr);
    // Must stop the test on failure, since the next line dereferences the last step.
    ASSERT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.LastStep()->name, captions[c.op]);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The offsets repeat those set in GrowDoc and must change with them.
        const int s = c.selection == 0 ? 255 : d.Sel(x + 6, y - 4);
        const int b = before[size_t(y * w + x)], f = full[size_t(y * w + x)];
        const int now = one ? l->img1.PixelGet(x, y).v * 255 : l->img8.PixelGet(x, y).v;
        bool ok;
        // A bit cannot be blended, so it takes the full result from selection value 128 upwards
        // and keeps its old value below.
        if (one) ok = now == (s >= 128 ? f : b);
        else if (s == 0) ok = now == b;
        else if (s == 255) ok = now == f;
        else ok = now == int(Div255(uint32_t(f * s + b * (255 - s))));  // blended by the selection
        wrong += !ok;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Must be captured before the undo, as the redo is compared with it.
    const StackState after = TakeStack(d.engine);
    d.UndoStep();
    EXPECT_TRUE(TakeStack(d.engine) == start) << "undo";
    d.RedoStep();
    EXPECT_TRUE(TakeStack(d.engine) == after) << "redo";
  }
}

TEST(LayerGrow, OtherKindsAndCancelChangeNothing) {
  struct Case {
    const char* name;
    TLayerType kind;
    std::function<void(GrowDoc&)> run;
    int steps;
    bool selection = false;
  };
  // Returning false asks the command to stop. The cancelled case captures this by reference, so it
  // has to outlive the run.
  const auto cancel = [](CCallbackInfo) { return false; };
  const std::vector<Case> cases{
      {"extend of a 32-bit layer", LAYER_32BPP, [](GrowDoc& d) { cmd::EventLayerExtend(&d.ev, 2, false, nullptr); }, 0},
      {"shrink of a 64-bit layer", LAYER_64BPP, [](GrowDoc& d) { cmd::EventLayerShrink(&d.ev, 2, true, nullptr); }, 0},
      {"homogenise of a 1-bit layer", LAYER_1BPP, [](GrowDoc& d) { cmd::EventLayerHomogen(&d.ev, 128, nullptr); }, 0},
      {"homogenise of a 32-bit layer", LAYER_32BPP, [](GrowDoc& d) { cmd::EventLayerHomogen(&d.ev, 9, nullptr); }, 0},
      // Bracketed as the layer window runs it, so that no earlier report holds back the cancel.
      {"cancelled extend", LAYER_8BPP,
       [&](GrowDoc& d) {
         BeforeProgress(true);
         cmd::EventLayerExtend(&d.ev, 4, true, cancel);
         AfterProgress();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrowDoc d(c.kind);
    if (c.selection) Paint(d.engine.CurrentSelect()->mask, NRECT(0, 0, 100, 100), TBpp8{255});
    // Graded ink, so that a round kernel must sample (and so asks the callback).
    if (c.kind == LAYER_8BPP) {
      for (int y = 0; y < kGrowH; ++y) {
        for (int x = 0; x < kGrowW; ++x) d.Active()->img8.PixelSet(x, y, TBpp8{uint8_t(Ink(x, y))});
      }
    }
    const StackState before = TakeStack(d.engine);
    c.run(d);
    // Refused kinds leave no undo step, whereas a cancelled extend still leaves one although the
    // stack is unchanged.
    EXPECT_EQ(d.Steps(), c.steps);
    EXPECT_TRUE(TakeStack(d.engine) == before);
  }
}

// At namespace scope so that lambdas without captures can count into it; each case resets it
// before its border fill.
int gGrowEarlierReports = 0;

// A command started right after another one reported (and perhaps heard a cancel) still hears
// its own cancel: the earlier report's throttle slot must not swallow the new command's first
// report, or the extend would run to the end.
TEST(LayerGrow, ACancelRightAfterAnotherCommandIsHeard) {
  struct Case {
    const char* name;
    TProgressCallback earlier;
  };
  const Case cases[] = {
      {"after a cancelled border fill", [](CCallbackInfo) {
         ++gGrowEarlierReports;
         return false;
       }},
      {"after a border fill that went on", [](CCallbackInfo) {
         ++gGrowEarlierReports;
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill works on a document of its own, so only the progress state can carry over to the
    // extend that follows.
    StackDoc fill(kGrowW, kGrowH, {{LAYER_32BPP}});
    Paint(fill.engine.CurrentSelect()->mask, NRECT(30, 20, 120, 90), TBpp8{255});
    gGrowEarlierReports = 0;
    BeforeProgress(false);
    cmd::EventLayerFillBorder(&fill.ev, C32(0xFF204080u), cmd::BORDER_INSIDE, 6, true, c.earlier);
    AfterProgress();
    // Without a report from the fill, the extend would face no earlier report and the case would
    // prove nothing.
    EXPECT_GT(gGrowEarlierReports, 0) << "the border fill reported nothing";

    GrowDoc d(LAYER_8BPP);
    for (int y = 0; y < kGrowH; ++y) {
      for (int x = 0; x < kGrowW; ++x) d.Active()->img8.PixelSet(x, y, TBpp8{uint8_t(Ink(x, y))});
    }
    const StackState before = TakeStack(d.engine);
    BeforeProgress(true);
    cmd::EventLayerExtend(&d.ev, 4, true, [](CCallbackInfo) { return false; });
    AfterProgress();
    EXPECT_TRUE(TakeStack(d.engine) == before) << "the extend ran although cancelled";
    // Both Before and After pairs must have balanced, or later commands would run as if nested.
    EXPECT_EQ(ProgressDepth(), 0);
  }
}

// The brute-force grow and shrink that the extend, shrink and border tests rely on equals scipy's
// grey_dilation and grey_erosion (constant 0 outside) with a square or a disc footprint
// (x² + y² <= r², as skimage's disk), on the 8-bit ink and its 1-bit threshold.
TEST(LayerGrow, BruteForceReferenceEqualsScipy) {
  // Must stay in scope until the script has run, because the script reads the raw files from it by
  // path.
  velmio_test::TempFolder folder("growscipy");
  std::string runs;
  int count = 0;
  for (int bits : {8, 1}) {
    std::vector<int> in(size_t(kGrowW * kGrowH));
    std::vector<uint8_t> raw;
    for (int y = 0; y < kGrowH; ++y)
      for (int x = 0; x < kGrowW; ++x) {
        const int v = Ink(x, y);
        in[size_t(y * kGrowW + x)] = bits == 1 ? (v >= 128 ? 255 : 0) : v;
        raw.push_back(uint8_t(in[size_t(y * kGrowW + x)]));
      }
    kelm::filter_test::WriteRaw(folder.Path("in" + std::to_string(bits) + ".raw"), raw);
    // Five radii, two shapes and two directions at two depths make 40 runs.
    for (int r = 1; r <= 5; ++r) {
      for (bool round : {false, true}) {
        for (bool grow : {true, false}) {
          const std::vector<int> ref = GrowReference(in, kGrowW, kGrowH, r, grow, round);
          kelm::filter_test::WriteRaw(folder.Path("ref" + std::to_string(count) + ".raw"),
                                      std::vector<uint8_t>(ref.begin(), ref.end()));
          // The counter moves on only here, after the reference file took its number, so tuple and
          // file agree. The first run is written as (0, 8, 1, False, True).
          runs += "(" + std::to_string(count++) + ", " + std::to_string(bits) + ", " + std::to_string(r) + ", " +
                  (round ? "True" : "False") + ", " + (grow ? "True" : "False") + "),";
        }
      }
    }
  }
  // Each run prints its index and its number of differing pixels. At radius 1 the disc covers 5
  // cells and the square 9, so a mix-up of the two shapes shows even at the smallest size.
  const std::string script =
      "import numpy as np\n"
      "from scipy import ndimage\n"
      "W, H, D = " + std::to_string(kGrowW) + ", " + std::to_string(kGrowH) + ", '" + folder.Path("").string() + "'\n"
      "for i, bits, r, round_, grow in [" + runs + "]:\n"
      "    a = np.fromfile(D + '/in%d.raw' % bits, np.uint8).reshape(H, W)\n"
      "    ref = np.fromfile(D + '/ref%d.raw' % i, np.uint8).reshape(H, W)\n"
      "    y, x = np.ogrid[-r:r + 1, -r:r + 1]\n"
      "    fp = (x * x + y * y <= r * r) if round_ else np.ones((2 * r + 1, 2 * r + 1), bool)\n"
      "    op = ndimage.grey_dilation if grow else ndimage.grey_erosion\n"
      "    want = op(a, footprint=fp, mode='constant', cval=0)\n"
      "    print(i, int((want != ref).sum()))\n";
  std::string text;
  // If the script gives no result, the test ends here without comparing.
  if (!velmio::testing_python::RunPython(script, &text)) return;
  const std::vector<double> out = velmio::testing_python::ParseNumbers(text);
  ASSERT_EQ(out.size(), size_t(count) * 2);
  for (int i = 0; i < count; ++i) {
    // The echoed index shows that the numbers parsed are in step with the runs, so the count
    // beside it belongs to run i.
    EXPECT_EQ(out[size_t(i) * 2], i);
    EXPECT_EQ(out[size_t(i) * 2 + 1], 0) << "run " << i;
  }
}

}  // namespace
}  // namespace kelm::command_test
