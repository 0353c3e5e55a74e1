// Filter applications over a stack of every depth: one undo step with the row's caption that undo
// takes back to the same pixels, only the depths the row filters change, every cell's counter ends
// at the old maximum + 1 where the row counts (changed cells count up in every row), a refused step stops or goes on with a warning, a mask as
// edit target, and a cancelled run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "dizov/undo/undo_act.h"
#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_balance.h"
#include "tests/dizov/command/filter_canvas.h"

namespace kelm {
namespace {

using namespace filter_test;

// Bottom to top: 64, 32, 16, 8 and 1 bits, all selected.
const std::vector<engine_test::LayerPlan> kEveryDepth = {
    {LAYER_64BPP}, {LAYER_32BPP}, {LAYER_16BPP}, {LAYER_8BPP}, {LAYER_1BPP}};

// Curves that change every value: 256 entries on the 8-bit scale, 65536 on the 16-bit one.
struct Curves {
  Curves() : c8(256), c16(65536) {
    for (int i = 0; i < 256; ++i) c8[i] = 255 - i;
    for (int i = 0; i < 65536; ++i) c16[i] = 65535 - i;
  }
  std::vector<double> c8, c16;
};

using TApplyFn = std::function<bool(CorvanCanvas*, TProgressCallback)>;

struct ApplyCase {
  const char* name;
  TApplyFn apply;
  std::string caption;
  bool stops;           // a refused step stops the filter; otherwise it goes on and warns
  bool counts;          // tile counters end at the old maximum + 1
  std::string changed;  // per layer of kEveryDepth: 1 where the filter changes it
};

std::vector<ApplyCase> ApplyCases() {
  static Curves curves;
  static TColorBalance balance = [] {
    TColorBalance b;
    b.red = 60;
    b.blue = 40;
    return b;
  }();
  // Levels that move every value: a raised black point and a gamma.
  static CLevelTableInfo levels = [] {
    CLevelTableInfo l;
    l.inLow = 0.2;
    l.outHigh = 0.9;
    l.gamma = 1.6;
    return l;
  }();
  double* c8 = curves.c8.data();
  double* c16 = curves.c16.data();
  return {
      {"gauss", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Gauss(c, 3.0, cb); }, "Filter (Gauss)",
       true, true, "11010"},
      {"unsharp mask", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::UnsharpMask(c, 3.0, 150, cb); },
       "Filter (UnsharpMask)", true, false, "11010"},
      {"mosaic", [](CorvanCanvas* c, TProgressCallback) { return CorvanFilter::Mosaic(c, 4, 4, 0); }, "Filter (Mosaic)",
       true, true, "11010"},
      {"chromatic aberration", [](CorvanCanvas* c, TProgressCallback) { return CorvanFilter::ChromaticAb(c, 5, 3); },
       "Filter (ChromaticAb)", true, false, "11000"},
      {"channel operation", [](CorvanCanvas* c, TProgressCallback) { return CorvanFilter::ChannelOp(c, 0, 3, 2, 1); },
       "", true, false, "11000"},
      {"colour balance: 64 bits pass the rule but have no kernel",
       [](CorvanCanvas* c, TProgressCallback cb) {
         CorvanFilter::Balance(c, balance, cb);
         return true;
       },
       "Filter (Balance)", false, false, "01000"},
      {"noise",
       [](CorvanCanvas* c, TProgressCallback) {
         CorvanFilter::Noise(c, 0.5, 0);
         return true;
       },
       "Filter (Noise)", false, true, "11011"},
      {"negative",
       [](CorvanCanvas* c, TProgressCallback cb) {
         CorvanFilter::NegaPosi(c, cb);
         return true;
       },
       "Filter (NegaPosi)", false, false, "11011"},
      {"tone curve",
       [=](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::ToneCurve(c, c8, c8, c8, c8, cb); }, "", true,
       false, "01010"},
      {"tone curve 16",
       [=](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::ToneCurve16(c, c16, c16, c16, c16, cb); }, "",
       true, false, "11010"},
      {"HLS", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::HLS(c, 30, 50, 120, cb); },
       "Filter (HLS)", true, false, "11000"},
      {"HLS2", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::HLS2(c, 30, 50, 120, cb); },
       "Filter (HLS2)", true, false, "11000"},
      {"HSV", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::HSV(c, 30, 50, 120, cb); },
       "Filter (HSV)", true, false, "11000"},
      {"HCL", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::HCL(c, 40.f, 0.3f, -0.2f, cb); },
       "Filter (HCL)", true, false, "11000"},
      {"posterise", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Poster(c, 3, cb); },
       "Filter (Poster)", true, false, "11010"},
      {"mono Y", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Mono(c, 0, cb); }, "Filter (Mono/Y)",
       true, false, "11000"},
      {"mono RGB", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Mono(c, 1, cb); },
       "Filter (Mono/RGB)", true, false, "11000"},
      {"levels", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Level(c, &levels, cb); },
       "Filter (Level)", true, false, "11010"},
      {"brightness", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Brightness(c, 40, 30, cb); },
       "Filter (Brightness/Contrast)", true, false, "11010"},
      {"line extraction", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::LineExt(c, &levels, cb); },
       "Filter (LineExt)", true, false, "11000"},
  };
}

bool KeepGoing(CCallbackInfo) { return true; }

std::string ChangedLayers(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::string s;
  for (size_t i = 0; i < before.size(); ++i) s += before[i] != after[i] ? '1' : '0';
  return s;
}

void UndoOnce(FilterCanvas& d) {
  int kind = 0;
  CDizovUndoAct::Undo(d.e, d.canvas.View(), d.Undo(), &kind);
}

TEST(CorvanFilterApply, OneUndoStepPerApplicationOverEveryDepth) {
  for (const ApplyCase& c : ApplyCases()) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(kEveryDepth);
    // The first cell of each layer counts ahead of the others, so that the largest counter
    // alone says nothing about the rest.
    for (int i = 0; i < d.e->LayerNum(); ++i) WithOwnImage(*d.L(i), [](auto& img) { img.Counter(0).count += 5; });
    const std::vector<std::string> before = d.Md5s();
    std::vector<unsigned long long> counters;
    std::vector<std::vector<CellState>> cellsBefore;
    for (int i = 0; i < d.e->LayerNum(); ++i) {
      counters.push_back(d.L(i)->MaxTileEditCount());
      cellsBefore.push_back(LayerCells(*d.L(i)));
    }
    const int steps = d.Undo()->count;
    EXPECT_TRUE(c.apply(&d.canvas, KeepGoing));
    EXPECT_EQ(d.Undo()->count, steps + 1);
    EXPECT_EQ(d.NextCaption(), c.caption);
    EXPECT_EQ(ChangedLayers(before, d.Md5s()), c.changed) << "the depths the row leaves out stay as they were";
    if (c.counts) {
      // Also for the 16- and 1-bit layers, which have no kernel here. The after-step's rebuild
      // of a 1-bit layer's pyramid reads its tiles through the writable access, which counts one
      // change more.
      for (int i = 0; i < d.e->LayerNum(); ++i) {
        const unsigned long long pyramidRead = d.L(i)->Is1Bpp() ? 1 : 0;
        EXPECT_EQ(d.L(i)->MaxTileEditCount(), counters[i] + 1 + pyramidRead) << i;
        const std::vector<CellState> cells = LayerCells(*d.L(i));
        for (size_t k = 0; k < cells.size(); ++k)
          EXPECT_EQ(cells[k].count, counters[i] + 1 + pyramidRead) << "layer " << i << " cell " << k;
      }
    }
    // Whatever the row: a cell whose pixels changed counts above its own old counter (undo and
    // fast save find changed cells by their counters); where the row does not count, a cell
    // the filter left alone keeps its counter (but for the 1-bit pyramid read).
    for (int i = 0; i < d.e->LayerNum(); ++i) {
      const unsigned long long pyramidRead = d.L(i)->Is1Bpp() ? 1 : 0;
      const std::vector<CellState> cells = LayerCells(*d.L(i));
      ASSERT_EQ(cells.size(), cellsBefore[i].size());
      for (size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].md5 != cellsBefore[i][k].md5) {
          EXPECT_GT(cells[k].count, cellsBefore[i][k].count) << "layer " << i << " cell " << k;
        } else if (!c.counts) {
          EXPECT_EQ(cells[k].count, cellsBefore[i][k].count + pyramidRead) << "layer " << i << " cell " << k;
        }
      }
    }
    UndoOnce(d);
    EXPECT_EQ(d.Md5s(), before) << "undo";
  }
}

TEST(CorvanFilterApply, ARefusedStepStopsOrGoesOnWithAWarning) {
  for (const ApplyCase& c : ApplyCases()) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(kEveryDepth);
    const std::vector<std::string> before = d.Md5s();
    ShownMessages shown;
    bool result;
    {
      UndoStoreFails fails;
      result = c.apply(&d.canvas, KeepGoing);
    }
    if (c.stops) {
      EXPECT_FALSE(result);
      EXPECT_EQ(d.Md5s(), before);
      EXPECT_TRUE(ShownMessages::Texts().empty());
    } else {
      EXPECT_EQ(ChangedLayers(before, d.Md5s()), c.changed);
      ASSERT_EQ(ShownMessages::Texts().size(), 1u);
      EXPECT_EQ(ShownMessages::Texts()[0],
                L"The filter was applied, but not enough memory was left to record its undo step.");
      EXPECT_TRUE(ShownMessages::InputFree()[0]) << "the box is shown after the input mutex is released";
    }
  }
}

// The kernels run on the mask for the rows that have a mask kernel; chromatic aberration, the
// channel operation, the colour balance, the tone curves, the hue filters, monochrome and line
// extraction filter the pixels whatever the edit target; the unsharp mask and brightness leave
// both.
TEST(CorvanFilterApply, MaskAsEditTarget) {
  struct Case {
    const char* name;
    bool pixels, mask;
  };
  const Case cases[] = {
      {"gauss", false, true},
      {"unsharp mask", false, false},
      {"mosaic", false, true},
      {"chromatic aberration", true, false},
      {"channel operation", true, false},
      {"colour balance: 64 bits pass the rule but have no kernel", true, false},
      {"noise", false, true},
      {"negative", false, true},
      {"tone curve", true, false},
      {"tone curve 16", true, false},
      {"HLS", true, false},
      {"HCL", true, false},
      {"posterise", false, true},
      {"levels", false, true},
      {"brightness", false, false},
      {"mono Y", true, false},
      {"line extraction", true, false},
  };
  const std::vector<ApplyCase> rows = ApplyCases();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApplyCase* row = nullptr;
    for (const ApplyCase& r : rows)
      if (std::string(r.name) == c.name) row = &r;
    ASSERT_NE(row, nullptr);
    FilterCanvas d(Stack{{LAYER_32BPP}});
    d.MaskTarget(0);
    const std::string pixels = ImageMd5(d.L(0)->img32), mask = ImageMd5(d.L(0)->Mask()->image);
    const std::vector<std::string> before = d.Md5s();
    row->apply(&d.canvas, KeepGoing);
    EXPECT_EQ(ImageMd5(d.L(0)->img32) != pixels, c.pixels);
    EXPECT_EQ(ImageMd5(d.L(0)->Mask()->image) != mask, c.mask);
    UndoOnce(d);
    EXPECT_EQ(d.Md5s(), before) << "undo";
  }
}

// A callback that answers false: the front end does not test for it, so the application still
// ends with its after-step and reports success, the layers keep what the kernels wrote before
// they stopped (the Gaussian blur's passes cannot be stopped), and one undo takes it all back.
int gProgressCalls = 0;
bool AnswerStop(CCallbackInfo) {
  ++gProgressCalls;
  CCallbackInfo::gLastCallbacked.store(0);  // the next report is due at once
  return false;
}

TEST(CorvanFilterApply, ACallbackAnsweringStopStillEndsInOneUndoableStep) {
  struct Case {
    const char* name;
    std::function<bool(CorvanCanvas*, TProgressCallback)> apply;
    bool stops;  // the 32-bit kernel stops at the answer
  };
  const Case cases[] = {
      {"gauss", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::Gauss(c, 6.0, cb); }, false},
      {"unsharp mask",
       [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::UnsharpMask(c, 3.0, 90, cb); }, true},
      {"HSV", [](CorvanCanvas* c, TProgressCallback cb) { return CorvanFilter::HSV(c, 20, 80, 90, cb); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas whole(640, 512, {{LAYER_32BPP}, {LAYER_8BPP}});
    ASSERT_TRUE(c.apply(&whole.canvas, KeepGoing));
    FilterCanvas d(640, 512, {{LAYER_32BPP}, {LAYER_8BPP}});
    const std::vector<std::string> before = d.Md5s();
    const int steps = d.Undo()->count;
    gProgressCalls = 0;
    // The throttle counts from the last report of any operation, which the full run may just
    // have made: the first report of this run must be due at once.
    CCallbackInfo::gLastCallbacked.store(0);
    EXPECT_TRUE(c.apply(&d.canvas, AnswerStop));
    EXPECT_GT(gProgressCalls, 0);
    const std::vector<std::string> stopped = d.Md5s();
    if (c.stops) {
      EXPECT_NE(stopped[0], whole.Md5s()[0]) << "stopped early";
      EXPECT_NE(stopped[0], before[0]) << "what ran before the stop stays";
    } else {
      EXPECT_EQ(stopped, whole.Md5s());
    }
    EXPECT_EQ(d.Undo()->count, steps + 1);
    UndoOnce(d);
    EXPECT_EQ(d.Md5s(), before);
  }
}

TEST(CorvanFilterApply, EachNegativeIsAStepOfItsOwn) {
  FilterCanvas d(Stack{{LAYER_1BPP}});
  const std::vector<std::string> before = d.Md5s();
  const int steps = d.Undo()->count;
  CorvanFilter::NegaPosi(&d.canvas, KeepGoing);
  const std::vector<std::string> once = d.Md5s();
  CorvanFilter::NegaPosi(&d.canvas, KeepGoing);
  EXPECT_EQ(d.Undo()->count, steps + 2);
  EXPECT_EQ(d.Md5s(), before) << "inverted twice";
  UndoOnce(d);
  EXPECT_EQ(d.NextCaption(), "Filter (NegaPosi)");
  EXPECT_EQ(d.Md5s(), once);
}

TEST(CorvanFilterApply, NoiseKindReachesOnlyTheColourKernels) {
  std::vector<std::string> byKind[2];
  for (int kind : {0, 1}) {
    FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_8BPP}});
    CorvanFilter::Noise(&d.canvas, 0.5, kind);
    byKind[kind] = d.Md5s();
  }
  EXPECT_NE(byKind[0][0], byKind[1][0]) << "32 bits: colour or grey noise";
  EXPECT_EQ(byKind[0][1], byKind[1][1]) << "8 bits: the kind is not passed";
}

// The identity on the 16-bit scale reduces to the identity on the 8-bit one.
TEST(CorvanFilterApply, IdentityToneCurve16ChangesNothing) {
  std::vector<double> identity(65536);
  for (int i = 0; i < 65536; ++i) identity[i] = i;
  FilterCanvas d(Stack{{LAYER_64BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  const std::vector<std::string> before = d.Md5s();
  double* c = identity.data();
  EXPECT_TRUE(CorvanFilter::ToneCurve16(&d.canvas, c, c, c, c, nullptr));
  EXPECT_EQ(d.Md5s(), before);
  EXPECT_EQ(d.NextCaption(), "");
}

// A missing curve reaches the kernels as missing, at the full and the reduced scale alike: the
// colour layers keep their pixels while the 8-bit layer takes its curve.
TEST(CorvanFilterApply, MissingToneCurvesLeaveTheirLayers) {
  std::vector<double> inverse(65536);
  for (int i = 0; i < 65536; ++i) inverse[i] = 65535 - i;
  FilterCanvas d(Stack{{LAYER_64BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  const std::vector<std::string> before = d.Md5s();
  EXPECT_TRUE(CorvanFilter::ToneCurve16(&d.canvas, inverse.data(), nullptr, nullptr, nullptr, nullptr));
  const std::vector<std::string> after = d.Md5s();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);
}

}  // namespace
}  // namespace kelm
