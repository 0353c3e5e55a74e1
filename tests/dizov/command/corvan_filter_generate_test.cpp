// Pattern, generators, swirl, wave and median, layer alignment, motion and lens blur: the enable
// tests, one undo step per application that undo takes back, the seed from the tick, the tile
// counters, kinds outside the menu's, the alignment preview (vector layers drawn at the move)
// leaving nothing behind, a cancelled lens blur, and the same results at every thread limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "dizov/input/event.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo_act.h"
#include "kelm/base/sys.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/line_blur.h"
#include "tests/dizov/command/filter_canvas.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace filter_test;

// Builds eleven digits: Pattern, six Simple kinds, Swirl, Wave, Median and LayerAlign. Kinds -1
// and 4 lie just outside the range 0 to 3 and must answer 0, so "10111100001" reads as Pattern,
// the four generators and LayerAlign.
std::string GenerateEnabledRow(CorvanCanvas* c) {
  std::string row;
  auto put = [&](bool b) { row += b ? '1' : '0'; };
  put(CorvanFilter::Pattern_Enabled(c));
  for (int kind : {-1, 0, 1, 2, 3, 4}) put(CorvanFilter::Simple_Enabled(c, kind));
  put(CorvanFilter::Swirl_Enabled(c));
  put(CorvanFilter::Wave_Enabled(c));
  put(CorvanFilter::Median_Enabled(c));
  put(CorvanFilter::LayerAlign_Enabled(c));
  return row;
}

// The generators need a single filterable layer deeper than 1 bit, while Pattern also accepts a
// 1-bit layer or two layers. LayerAlign stays on in all rows, even with a mask as edit target or a
// hidden layer, and Swirl, Wave and Median stay off.
TEST(CorvanFilterGenerate, EnableTestsOverTheLayerSets) {
  struct Case {
    const char* name;
    Stack plan;
    std::function<void(FilterCanvas&)> setup;
    std::string want;  // Pattern, Simple -1 0 1 2 3 4, Swirl, Wave, Median, LayerAlign
  };
  auto none = [](FilterCanvas&) {};
  const Case cases[] = {
      {"only 32-bit", {{LAYER_32BPP}}, none, "10111100001"},
      {"only 8-bit", {{LAYER_8BPP}}, none, "10111100001"},
      {"only 1-bit", {{LAYER_1BPP}}, none, "10000000001"},
      {"two filterable layers", {{LAYER_32BPP}, {LAYER_8BPP}}, none, "10000000001"},
      {"mask as edit target", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.MaskTarget(0); }, "00000000001"},
      {"hidden", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.L(0)->SetVisible(false); }, "00000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(c.plan);
    c.setup(d);
    EXPECT_EQ(GenerateEnabledRow(&d.canvas), c.want);
  }
}

// Takes back one step and drops the reported kind. Callers compare digests afterwards, so a filter
// that recorded two steps would not get back to its starting state.
void UndoGenerate(FilterCanvas& d) {
  int kind = 0;
  CDizovUndoAct::Undo(d.e, d.canvas.View(), d.Undo(), &kind);
}

// FixedTick reads this at the time of the call, so a test may change the tick while a FixedClock
// is already in place.
uint64_t gFixedTick = 1000;
uint64_t FixedTick() { return gFixedTick; }

// NTick answers gFixedTick while alive.
struct FixedClock {
  // SetTickSource hands back the source it replaces, which the destructor puts back. Copying is
  // deleted because a second destructor would restore the old source while the first clock is
  // still meant to be in force.
  FixedClock() : old(SetTickSource(FixedTick)) {}
  ~FixedClock() { SetTickSource(old); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  TTickSource old;
};

// The 37 by 23 noise pattern is made on the first call and shared by the later ones, the zero
// width marking it as not yet filled. It is handed out by reference, so a test that changed it
// would change it for the tests after it.
T32& GeneratePattern() {
  static T32 pattern;
  if (pattern.Width() == 0) command_test::Noise(pattern, 37, 23, 41u);
  return pattern;
}

// The active (top) layer of the stack after each application; the others stay.
TEST(CorvanFilterGenerate, OneUndoStepPerApplication) {
  // The caption is what the undo list must show for the step. It does not identify the generator:
  // kinds 0 and 2 are both "Filter (Cloud)", and kinds 1 and 3 are both "Filter (Sand)".
  struct Case {
    const char* name;
    Stack plan;
    std::function<void(CorvanCanvas*)> apply;
    std::string caption;
  };
  const Case cases[] = {
      {"perlin cloud, 32-bit",
       {{LAYER_32BPP}},
       [](CorvanCanvas* c) { CorvanFilter::Simple(c, 0, nullptr); },
       "Filter (Cloud)"},
      {"perlin sand, 8-bit",
       {{LAYER_8BPP}},
       [](CorvanCanvas* c) { CorvanFilter::Simple(c, 1, nullptr); },
       "Filter (Sand)"},
      {"value cloud, 8-bit",
       {{LAYER_8BPP}},
       [](CorvanCanvas* c) { CorvanFilter::Simple(c, 2, nullptr); },
       "Filter (Cloud)"},
      {"value sand, 32-bit",
       {{LAYER_32BPP}},
       [](CorvanCanvas* c) { CorvanFilter::Simple(c, 3, nullptr); },
       "Filter (Sand)"},
      {"motion blur, 32-bit",
       {{LAYER_32BPP}},
       [](CorvanCanvas* c) { CorvanFilter::MotionBlur(c, 6.0, 0.3, nullptr); },
       "Filter (Motion Blur)"},
      {"motion blur, 8-bit",
       {{LAYER_8BPP}},
       [](CorvanCanvas* c) { CorvanFilter::MotionBlur(c, 6.0, 0.3, nullptr); },
       "Filter (Motion Blur)"},
      {"lens blur, 32-bit",
       {{LAYER_32BPP}},
       [](CorvanCanvas* c) { CorvanFilter::LensBlur(c, 3, 2.0, nullptr); },
       "Filter (Lens Blur)"},
      {"lens blur, 64-bit",
       {{LAYER_64BPP}},
       [](CorvanCanvas* c) { CorvanFilter::LensBlur(c, 3, 2.0, nullptr); },
       "Filter (Lens Blur)"},
      {"swirl, 8-bit", {{LAYER_8BPP}}, [](CorvanCanvas* c) { CorvanFilter::Swirl(c, 2.0); }, "Filter (Swirl)"},
      {"pattern, 32-bit",
       {{LAYER_32BPP}},
       [](CorvanCanvas* c) { EXPECT_TRUE(CorvanFilter::Pattern(c, GeneratePattern(), 0.0)); },
       "Fill (Texture)"},
      {"pattern, 8-bit",
       {{LAYER_8BPP}},
       [](CorvanCanvas* c) { EXPECT_TRUE(CorvanFilter::Pattern(c, GeneratePattern(), 0.5)); },
       "Fill (Texture)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(c.plan);
    // Digests and step count are taken before the application, so the checks can show three
    // things: exactly one step was added, the pixels really changed, and a single undo brings back
    // the same digests.
    const std::vector<std::string> before = d.Md5s();
    const int steps = d.Undo()->count;
    c.apply(&d.canvas);
    EXPECT_EQ(d.Undo()->count, steps + 1);
    EXPECT_EQ(d.NextCaption(), c.caption);
    EXPECT_NE(d.Md5s(), before);
    UndoGenerate(d);
    EXPECT_EQ(d.Md5s(), before) << "undo";
  }
}

// The mask is made the edit target, yet the pixels must change and the mask must not. This sets
// Swirl apart from a filter that follows the edit target.
TEST(CorvanFilterGenerate, SwirlFiltersThePixelsWhateverTheEditTarget) {
  FilterCanvas d(Stack{{LAYER_32BPP}});
  d.MaskTarget(0);
  const std::string pixels = ImageMd5(d.L(0)->img32), mask = ImageMd5(d.L(0)->Mask()->image);
  CorvanFilter::Swirl(&d.canvas, 1.5);
  EXPECT_NE(ImageMd5(d.L(0)->img32), pixels);
  EXPECT_EQ(ImageMd5(d.L(0)->Mask()->image), mask);
}

// Each call must leave the undo count, the layer digests and the number of preview work copies as
// they were. The last check catches a preview that changes no layer but still builds a work copy.
TEST(CorvanFilterGenerate, InertFiltersRecordNothing) {
  struct Case {
    const char* name;
    std::function<void(CorvanCanvas*)> call;
  };
  const Case cases[] = {
      {"wave", [](CorvanCanvas* c) { CorvanFilter::Wave(c); }},
      {"wave preview", [](CorvanCanvas* c) { CorvanFilter::Wave_Preview(c); }},
      {"median", [](CorvanCanvas* c) { CorvanFilter::Median(c); }},
      {"median preview", [](CorvanCanvas* c) { CorvanFilter::Median_Preview(c); }},
      {"swirl preview", [](CorvanCanvas* c) { CorvanFilter::Swirl_Preview(c, 2.0); }},
      // The menu never passes these kinds; they must not fall through to a generator.
      {"generator kind 4", [](CorvanCanvas* c) { CorvanFilter::Simple(c, 4, nullptr); }},
      {"generator kind -1", [](CorvanCanvas* c) { CorvanFilter::Simple(c, -1, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_8BPP}});
    // Activates the second of two layers, so the calls have a definite target and their lack of
    // effect does not come from an empty selection.
    d.e->SetActiveSelected({1});
    const std::vector<std::string> before = d.Md5s();
    const int steps = d.Undo()->count;
    c.call(&d.canvas);
    EXPECT_EQ(d.Undo()->count, steps);
    EXPECT_EQ(d.Md5s(), before);
    EXPECT_EQ(d.Work().WorkNum(), 0);
  }
}

// The seed is the tick at the call: the same tick gives the same cloud, another tick another.
// Every tile's counter ends one above the largest before.
TEST(CorvanFilterGenerate, GeneratorsSeedFromTheTickAndCountTiles) {
  // Kinds 0 and 2 are the two cloud generators, Perlin and value noise, so the seeding is checked
  // for both.
  for (int kind : {0, 2}) {
    SCOPED_TRACE(kind);
    std::vector<std::string> byTick;
    // The first two ticks are equal and the third differs, which gives one pair of runs that must
    // match and one that must not. Without the third run, a generator with a constant seed would
    // pass.
    for (uint64_t tick : {1000u, 1000u, 2345u}) {
      FixedClock clock;
      gFixedTick = tick;
      FilterCanvas d(300, 200, {{LAYER_32BPP}});
      // The counters start level and cell 4 is then put ahead, so adding one to each cell's own
      // count would leave them uneven. If 3 is the largest count, all six cells must end at 4.
      d.L(0)->SetTileEditCount(0);
      d.L(0)->img32.Tile(1, 0);
      d.L(0)->img32.Counter(4).count = 3;  // one cell ahead: the others must catch up with it
      // Has to be read before the generator runs, since the generator raises the counts this value
      // is compared with.
      const unsigned long long most = d.L(0)->MaxTileEditCount();
      CorvanFilter::Simple(&d.canvas, kind, nullptr);
      const std::vector<CellState> cells = LayerCells(*d.L(0));
      ASSERT_EQ(cells.size(), 6u);
      for (size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cells[k].count, most + 1) << k;
      byTick.push_back(d.Md5s()[0]);
    }
    EXPECT_EQ(byTick[0], byTick[1]);
    EXPECT_NE(byTick[0], byTick[2]);
  }
}

// Runs the preview twice: once closed with LayerAlign_Close, which must leave no trace, and once
// followed directly by the application, which must remove the anchor rectangle itself and add one
// undo step.
TEST(CorvanFilterGenerate, AlignmentPreviewLeavesNoMoveBehind) {
  // The top layer holds a small square away from the left edge: aligning left moves it.
  FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_32BPP}});
  // Leaves an opaque square covering x 50 to 69 and y 40 to 59 on an otherwise cleared layer, so
  // there is empty space on its left to move into. OnUpdate follows because the pixels were
  // written directly.
  T32& img = d.L(1)->img32;
  img.Clear();
  for (int y = 40; y < 60; ++y)
    for (int x = 50; x < 70; ++x) img.PixelSet(x, y, TBpp32::FromValue(0xFF336699u));
  d.L(1)->OnUpdate();
  const std::vector<std::string> before = d.Md5s();
  const int ofs[2] = {d.L(0)->OfsX(), d.L(1)->OfsX()};
  const int steps = d.Undo()->count;
  CorvanFilter::LayerAlign_Preview(&d.canvas, CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE,
                                   CLayerAlignMisc::REF_LAYERS);
  EXPECT_FALSE(d.canvas.View()->alignRect.IsNull()) << "the anchor rectangle shows";
  // The move must already be gone while the preview is still open: offsets and moving state are
  // back, and just the anchor rectangle stays until the close.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(d.L(i)->IsMoving()) << i;
    EXPECT_EQ(d.L(i)->MovingX(), 0.0) << i;
    EXPECT_EQ(d.L(i)->OfsX(), ofs[i]) << i;
  }
  CorvanFilter::LayerAlign_Close(&d.canvas);
  EXPECT_TRUE(d.canvas.View()->alignRect.IsNull());
  EXPECT_EQ(d.Md5s(), before);
  EXPECT_EQ(d.Undo()->count, steps);

  // This preview is left open on purpose, to check that applying an alignment also ends its
  // preview.
  CorvanFilter::LayerAlign_Preview(&d.canvas, CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE,
                                   CLayerAlignMisc::REF_LAYERS);
  CorvanFilter::LayerAlign(&d.canvas, CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE,
                           CLayerAlignMisc::REF_LAYERS);
  EXPECT_TRUE(d.canvas.View()->alignRect.IsNull());
  EXPECT_EQ(d.Undo()->count, steps + 1);
  // Accepts a move seen either in the pixels or in the layer offset, so the test does not depend
  // on which of the two carries it.
  EXPECT_TRUE(d.Md5s() != before || d.L(1)->OfsX() != ofs[1]) << "the square moved";
  UndoGenerate(d);
  EXPECT_EQ(d.Md5s(), before);
  EXPECT_EQ(d.L(1)->OfsX(), ofs[1]);
}

// A vector layer among the aligned layers: the preview shows it rendered at its moved place
// (the picture is the one the applied alignment shows), then renders it back and leaves no move;
// the application moves its objects by the same amount in one undo step, and undo restores.
TEST(CorvanFilterGenerate, AlignmentPreviewRebuildsVectorLayersAtTheMove) {
  // The vector layer sits on top at index 2, the index looked up in the move list below.
  FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_VECTOR}});
  T32& img = d.L(1)->img32;
  img.Clear();
  for (int y = 40; y < 60; ++y)
    for (int x = 50; x < 70; ++x) img.PixelSet(x, y, TBpp32::FromValue(0xFF336699u));
  d.L(1)->OnUpdate();
  CDizovLayer* v = d.L(2);
  CDizovVector* box = d.e->AddVector(v, v->Vector().AddIndex());
  ASSERT_TRUE(box != nullptr);
  box->SetRect(30, 20, 24, 16);
  // The object has to be rendered into the layer's image before the view is refreshed. Otherwise
  // the digest and the coloured rectangle taken below would describe a layer without the box.
  v->UpdateVectorBuffer();
  v->OnUpdate();
  d.canvas.OnUpdateViewDirty();
  // Digests the composed view rather than a layer, since the preview is visible there while the
  // layers themselves are put back.
  auto shown = [&] { return ImageMd5(*d.canvas.View()->ViewCanvas()); };
  const std::string shownBefore = shown();
  const std::vector<std::string> before = d.Md5s();
  // A copy, not a reference: the layer image is rendered again by the preview and by the
  // application, and both results are compared with this state.
  const T32 vectorBefore(&v->img32);
  const NRECT colouredBefore = v->img32.ColoredRectDetail();  // the rendered objects
  const int ofs[3] = {d.L(0)->OfsX(), d.L(1)->OfsX(), d.L(2)->OfsX()};
  NRECT base;
  // Asks for the same alignment as the preview and the application below, so the expected shift is
  // computed rather than written into the test. It also fills base, the rectangle the view must
  // show.
  const std::vector<int> moves = CLayerAlignMisc::GetMoveList(d.canvas.Event(), CLayerAlignMisc::POS_LEFT,
                                                             CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_LAYERS, base);
  int dx = 0, dy = 0;
  // The list is flat, three numbers per layer: index, dx, dy. From a list such as 1, -50, 0, 2,
  // -5, 0 the loop takes dx = -5 and dy = 0 for layer 2. Testing i + 2 against the size skips an
  // incomplete triple and also copes with an empty list.
  for (size_t i = 0; i + 2 < moves.size(); i += 3) {
    if (moves[i] == 2) dx = moves[i + 1], dy = moves[i + 2];
  }
  // These three checks guard the comparisons below. Without a horizontal shift the preview could
  // not be told from the original, and a box pushed past the left edge would be cut, so its
  // coloured rectangle would no longer have the old size.
  ASSERT_NE(dx, 0) << "the vector layer is among the moved layers";
  ASSERT_FALSE(colouredBefore.IsNull());
  ASSERT_GE(colouredBefore.x + dx, 0) << "drawn whole at the moved place";
  const int steps = d.Undo()->count;

  CorvanFilter::LayerAlign_Preview(&d.canvas, CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE,
                                   CLayerAlignMisc::REF_LAYERS);
  // Kept for the comparison after the application, where the view must show exactly this picture.
  const std::string shownPreview = shown();
  EXPECT_NE(shownPreview, shownBefore);
  EXPECT_EQ(d.canvas.View()->alignRect, base);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(d.L(i)->IsMoving()) << i;
    EXPECT_EQ(d.L(i)->OfsX(), ofs[i]) << i;
  }
  // The layer image is already back in place here although the view still shows the moved picture,
  // so a later reader of the layer never meets the preview's rendering.
  EXPECT_TRUE(command_test::SamePixels(v->img32, vectorBefore)) << "rendered back in place";
  EXPECT_EQ(d.Md5s(), before);
  CorvanFilter::LayerAlign_Close(&d.canvas);
  EXPECT_TRUE(d.canvas.View()->alignRect.IsNull());
  EXPECT_EQ(shown(), shownBefore);
  EXPECT_EQ(d.Md5s(), before);
  EXPECT_EQ(d.Undo()->count, steps);

  CorvanFilter::LayerAlign(&d.canvas, CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE,
                           CLayerAlignMisc::REF_LAYERS);
  EXPECT_TRUE(d.canvas.View()->alignRect.IsNull());
  EXPECT_EQ(d.Undo()->count, steps + 1);
  EXPECT_EQ(shown(), shownPreview) << "the preview showed the applied alignment";
  // Looked up again after the application, so the checks read the layer that is now at index 2.
  v = d.L(2);
  // The shift must be found in the object's own rectangle, not just in the rendered pixels, or the
  // next rendering would put the box back.
  EXPECT_EQ(v->Vector().Object(0)->rect, NRECT(30 + dx, 20 + dy, 24, 16));
  const NRECT coloured = v->img32.ColoredRectDetail();
  EXPECT_EQ(coloured, NRECT(colouredBefore.x + dx, colouredBefore.y + dy, colouredBefore.width, colouredBefore.height));
  // Compares each pixel of the old coloured rectangle with the one dx, dy away in the new image.
  // With dx = -5 and dy = 0, old pixel (30, 20) is held against new pixel (25, 20). Counting the
  // differences gives one failure message instead of one per pixel.
  int differ = 0;
  for (int y = colouredBefore.y; y < colouredBefore.y + colouredBefore.height; ++y)
    for (int x = colouredBefore.x; x < colouredBefore.x + colouredBefore.width; ++x)
      differ += v->img32.PixelGet(x + dx, y + dy).Value() != vectorBefore.PixelGet(x, y).Value();
  EXPECT_EQ(differ, 0) << "the objects rendered at the moved place";

  UndoGenerate(d);
  EXPECT_EQ(d.Md5s(), before);
  EXPECT_EQ(d.L(2)->Vector().Object(0)->rect, NRECT(30, 20, 24, 16));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.L(i)->OfsX(), ofs[i]) << i;
}

// Distances below 1 blur by 1: against the kernel on a copy with the layer's record.
TEST(CorvanFilterGenerate, MotionBlurRaisesShortDistances) {
  struct Case {
    double distance, kernel;
  };
  // The first two distances are raised to 1, the zero included. The third is above the limit and
  // must reach the kernel as 3.5, which rules out rounding.
  for (const Case& c : {Case{0.4, 1.0}, Case{0.0, 1.0}, Case{3.5, 3.5}}) {
    SCOPED_TRACE(c.distance);
    FilterCanvas d(Stack{{LAYER_32BPP}});
    // The copy is taken before the application changes the layer. The kernel then runs on it with
    // the record SetFilterInfo fills for that layer, so the distance is the one thing that can
    // make the results differ.
    T32 expected(&d.L(0)->img32);
    CFilterInfo info;
    CorvanFilter::SetFilterInfo(&d.canvas, info, d.L(0), nullptr);
    MotionBlur(&info, expected, c.kernel, 0.4);
    CorvanFilter::MotionBlur(&d.canvas, c.distance, 0.4, nullptr);
    EXPECT_TRUE(command_test::SamePixels(d.L(0)->img32, expected));
  }
}

int gLensReports = 0;
int gLensStopAfter = 0;
// Answers true for the first gLensStopAfter reports and false from then on: with 20, report 21 is
// the one that cancels. Both globals must be set before a run, because the callback is a plain
// function and cannot carry state.
bool LensStopAfter(CCallbackInfo) {
  CCallbackInfo::gLastCallbacked.store(0);  // the next report is due at once
  return ++gLensReports <= gLensStopAfter;
}

// A cancel ends the loop: the rows computed so far replace the layer, the rest stays, and one
// undo restores all.
TEST(CorvanFilterGenerate, CancelledLensBlurKeepsThePartialResult) {
  // The same blur run to its end on an equal canvas, as the reference for what finished rows look
  // like.
  FilterCanvas whole(300, 400, {{LAYER_32BPP}});
  CorvanFilter::LensBlur(&whole.canvas, 4, 2.0, nullptr);
  FilterCanvas d(300, 400, {{LAYER_32BPP}});
  const std::vector<std::string> before = d.Md5s();
  const T32 source(&d.L(0)->img32);
  const int steps = d.Undo()->count;
  gLensReports = 0;
  gLensStopAfter = 20;
  // Makes the first report due at once as well; the callback does the same for the ones after it.
  CCallbackInfo::gLastCallbacked.store(0);
  CorvanFilter::LensBlur(&d.canvas, 4, 2.0, LensStopAfter);
  // More reports than the limit means the callback did answer false, so the blur was really
  // cancelled and did not finish first.
  EXPECT_GT(gLensReports, gLensStopAfter);
  EXPECT_NE(d.Md5s(), before) << "the rows before the cancel are blurred";
  EXPECT_NE(d.Md5s(), whole.Md5s()) << "the rows after it are not";
  // A pixel of the top row, computed before the cancel, must already have its final value.
  EXPECT_EQ(d.L(0)->img32.PixelGet(5, 0), whole.L(0)->img32.PixelGet(5, 0));
  const auto lastRow = [](const T32& img) {
    std::vector<uint32_t> row;
    for (int x = 0; x < img.Width(); ++x) row.push_back(img.PixelGet(x, img.Height() - 1).Value());
    return row;
  };
  EXPECT_EQ(lastRow(d.L(0)->img32), lastRow(source)) << "a row the cancel left keeps the source";
  // Shows that a complete blur does change the last row. Without this, the match with the source
  // above would prove nothing.
  EXPECT_NE(lastRow(whole.L(0)->img32), lastRow(source));
  EXPECT_EQ(d.Undo()->count, steps + 1);
  UndoGenerate(d);
  EXPECT_EQ(d.Md5s(), before);
}

// Lens blur previews the active 32-bit layer's work copy; the layer stays.
TEST(CorvanFilterGenerate, LensBlurPreviewFiltersTheWorkCopyOnly) {
  FilterCanvas d(Stack{{LAYER_32BPP}});
  const std::vector<std::string> layers = d.Md5s();
  // Builds the work copy with the margin the previews use, so the digest below is that of the
  // unfiltered copy.
  d.Work().WorkUpdate(CorvanFilter::kPreviewMargin);
  const std::string original = ImageMd5(*d.WorkOf(0)->work32);
  CorvanFilter::LensBlur_Preview(&d.canvas, 3, 2.0);
  ASSERT_NE(d.WorkOf(0), nullptr);
  EXPECT_NE(ImageMd5(*d.WorkOf(0)->work32), original);
  EXPECT_EQ(d.Md5s(), layers);
}

// At or below 1/1024 the view keeps no work copy and the pattern preview only redraws; at a
// shown level it draws into the work copy of the layer's own depth.
TEST(CorvanFilterGenerate, PatternPreviewDrawsIntoTheShownDepthOnly) {
  // Takes one zoom below the limit and one exactly on it, since 1/1024 itself still counts as too
  // small.
  for (double zoom : {0.0005, 1.0 / 1024}) {
    SCOPED_TRACE(zoom);
    FilterCanvas d(Stack{{LAYER_32BPP}});
    d.canvas.View()->Info()->zoom = zoom;  // below the zoom steps' smallest
    const std::vector<std::string> layers = d.Md5s();
    CorvanFilter::Pattern_Preview(&d.canvas, GeneratePattern(), 0.0);
    const CDizovViewFilter::Data* w = d.WorkOf(0);
    // Both outcomes are accepted: no entry for the layer, or an entry without a 32-bit copy.
    EXPECT_TRUE(w == nullptr || w->work32 == nullptr);
    EXPECT_EQ(d.Md5s(), layers);
  }
  FilterCanvas d(Stack{{LAYER_8BPP}});
  d.Work().WorkUpdate(CorvanFilter::kPreviewMargin);
  const std::string original = ImageMd5(*d.WorkOf(0)->work8);
  CorvanFilter::Pattern_Preview(&d.canvas, GeneratePattern(), 0.0);
  EXPECT_NE(ImageMd5(*d.WorkOf(0)->work8), original) << "an 8-bit layer's own work depth";
  // Drawing an 8-bit layer's preview must not create a 32-bit copy beside the 8-bit one.
  EXPECT_EQ(d.WorkOf(0)->work32, nullptr);
}

TEST(CorvanFilterGenerate, ApplicationsAreTheSameAtEveryThreadLimit) {
  struct Case {
    const char* name;
    std::function<void(CorvanCanvas*)> apply;
  };
  const Case cases[] = {
      {"value cloud", [](CorvanCanvas* c) { CorvanFilter::Simple(c, 2, nullptr); }},
      {"perlin sand", [](CorvanCanvas* c) { CorvanFilter::Simple(c, 1, nullptr); }},
      {"swirl", [](CorvanCanvas* c) { CorvanFilter::Swirl(c, 1.2); }},
      {"motion blur", [](CorvanCanvas* c) { CorvanFilter::MotionBlur(c, 9.0, 0.6, nullptr); }},
      {"lens blur", [](CorvanCanvas* c) { CorvanFilter::LensBlur(c, 3, 3.0, nullptr); }},
  };
  // Held over all runs: the generators seed from the tick, so with a running clock the clouds
  // would differ between limits for a reason unrelated to threads.
  FixedClock clock;
  gFixedTick = 777;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> first;
    // The result at limit 1 becomes the reference and those at 2 and 16 are compared with it. A
    // new canvas per limit gives all three the same input.
    for (int limit : {1, 2, 16}) {
      testing_threads::ThreadLimit threads(limit);
      FilterCanvas d(420, 300, {{LAYER_32BPP}});
      c.apply(&d.canvas);
      if (first.empty()) {
        first = d.Md5s();
      } else {
        EXPECT_EQ(d.Md5s(), first) << "limit " << limit;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
