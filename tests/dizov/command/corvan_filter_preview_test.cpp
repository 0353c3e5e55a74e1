// Filter previews on the view's work copies: the document and its history stay untouched, only
// the depths a row lists change, a second preview replaces the first, sizes follow the work scale
// of the shown level (checked against the kernels called on a copy), and the full-size, modeless,
// gradient-map and reduced-level 1-bit cases.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/view/view_snap.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/filter/color_table.h"
#include "kelm/filter/dither.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/filter_hsv.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/filter_mosaic.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/filter/line_blur.h"
#include "kelm/filter/texture_fill.h"
#include "kelm/filter/unsharp_mask.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/dizov/command/filter_canvas.h"

namespace kelm {
namespace {

using namespace filter_test;

// A layer's position here is its index on the canvas and its digit in PreviewCase::changed.
// "11010" means the 64-, 32- and 8-bit copies differ after the preview while the 16- and 1-bit
// entries stay as they were. Reordering this list means rewriting those strings.
const std::vector<engine_test::LayerPlan> kPreviewStack = {
    {LAYER_64BPP}, {LAYER_32BPP}, {LAYER_16BPP}, {LAYER_8BPP}, {LAYER_1BPP}};

// MD5 of whatever work images a layer's record holds, "-" without a record.
std::string WorkMd5(FilterCanvas& d, int layer) {
  // A missing record gives "-" and a record without images gives an empty string. The two stay
  // distinct, so a test can tell a layer left out of the preview from one listed with nothing to
  // draw.
  const CDizovViewFilter::Data* w = d.WorkOf(layer);
  if (w == nullptr) return "-";
  std::string s;
  if (w->work64) s += ImageMd5(*w->work64);
  if (w->work32) s += ImageMd5(*w->work32);
  if (w->work8) s += ImageMd5(*w->work8);
  if (w->work1) s += ImageMd5(*w->work1);
  if (w->workMask) s += "+" + ImageMd5(*w->workMask);
  return s;
}

// Entry i belongs to layer i, so two results can be compared position by position.
std::vector<std::string> WorkMd5s(FilterCanvas& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.e->LayerNum(); ++i) out.push_back(WorkMd5(d, i));
  return out;
}

// The unfiltered work copies of the filter list.
std::vector<std::string> OriginalWork(FilterCanvas& d) {
  // The layer list and margin have to match what the previews use. A '0' digit in
  // PreviewCase::changed holds only when the preview leaves copies equal to these.
  d.Work().WorkUpdate(d.e->SelectedIndexFilter(), CorvanFilter::kPreviewMargin);
  return WorkMd5s(d);
}

// One row of the table: a preview call with two parameter sets, and the layers whose work copy it
// must alter.
struct PreviewCase {
  const char* name;
  // variant 0 and 1 give different parameters.
  std::function<void(CorvanCanvas*, int variant)> preview;
  std::string changed;  // per layer of kPreviewStack
};

std::vector<PreviewCase> PreviewCases() {
  // The lambdas below use these tables without capturing them and run after this function has
  // returned, so the tables need static storage.
  static std::vector<double> c8a(256), c8b(256), c16a(65536), c16b(65536);
  // Table a inverts (0 becomes 255) and table b halves with integer division (255 becomes 127).
  // Neither is the identity, and they differ from each other, so both variants leave a visible
  // change.
  for (int i = 0; i < 256; ++i) c8a[i] = 255 - i, c8b[i] = i / 2;
  // The same two shapes over 65536 entries for the 16-bit curve: 65535 - i, and i / 2 with a top
  // value of 32767.
  for (int i = 0; i < 65536; ++i) c16a[i] = 65535 - i, c16b[i] = i / 2;
  return {
      {"gauss", [](CorvanCanvas* c, int v) { CorvanFilter::Gauss_Preview(c, v ? 5.0 : 2.0); }, "11010"},
      {"unsharp mask", [](CorvanCanvas* c, int v) { CorvanFilter::UnsharpMask_Preview(c, 3.0, v ? 200 : 80); },
       "11010"},
      {"mosaic", [](CorvanCanvas* c, int v) { CorvanFilter::Mosaic_Preview(c, v ? 6 : 3, 4, 0); }, "11010"},
      {"chromatic aberration", [](CorvanCanvas* c, int v) { CorvanFilter::ChromaticAb_Preview(c, v ? -4 : 7, 2); },
       "11000"},
      {"channel operation", [](CorvanCanvas* c, int v) { CorvanFilter::ChannelOp_Preview(c, 0, 3, v ? 1 : 3, 1); },
       "11000"},
      {"colour balance",
       [](CorvanCanvas* c, int v) {
         // Just red is set; the other members keep the values TColorBalance starts with.
         TColorBalance b;
         b.red = v ? 70 : 20;
         CorvanFilter::Balance_Preview(c, b);
       },
       "01000"},
      {"noise", [](CorvanCanvas* c, int v) { CorvanFilter::Noise_Preview(c, v ? 0.8 : 0.3, v); }, "11011"},
      {"tone curve",
       [](CorvanCanvas* c, int v) {
         // One table serves for the four curve arguments. With 256 entries the 64-bit copy is left
         // alone, hence "01010"; the 65536-entry case below also changes that copy and expects
         // "11010".
         double* k = v ? c8b.data() : c8a.data();
         CorvanFilter::ToneCurve_Preview(c, k, k, k, k);
       },
       "01010"},
      {"tone curve 16",
       [](CorvanCanvas* c, int v) {
         double* k = v ? c16b.data() : c16a.data();
         CorvanFilter::ToneCurve16_Preview(c, k, k, k, k);
       },
       "11010"},
      {"HLS", [](CorvanCanvas* c, int v) { CorvanFilter::HLS_Preview(c, v ? 90 : 30, 50, 120); }, "11000"},
      {"HLS2", [](CorvanCanvas* c, int v) { CorvanFilter::HLS2_Preview(c, v ? 90 : 30, 50, 120); }, "11000"},
      {"HSV", [](CorvanCanvas* c, int v) { CorvanFilter::HSV_Preview(c, v ? 90 : 30, 50, 120); }, "11000"},
      {"HCL", [](CorvanCanvas* c, int v) { CorvanFilter::HCL_Preview(c, v ? 90.f : 30.f, 0.2f, 0.1f); }, "11000"},
      {"posterise", [](CorvanCanvas* c, int v) { CorvanFilter::Poster_Preview(c, v ? 5 : 2); }, "11010"},
      {"mono", [](CorvanCanvas* c, int v) { CorvanFilter::Mono_Preview(c, v); }, "11000"},
      {"levels",
       [](CorvanCanvas* c, int v) {
         // The preview takes a pointer, so the two records are static and v picks one. They differ
         // in several members, which keeps the two variants apart.
         static CLevelTableInfo level[2] = {{0.1, 0.5, 0.9, 0.0, 1.0, 1.0}, {0.3, 0.5, 1.0, 0.1, 0.8, 2.0}};
         CorvanFilter::Level_Preview(c, &level[v]);
       },
       "11010"},
      {"brightness", [](CorvanCanvas* c, int v) { CorvanFilter::Brightness_Preview(c, v ? 40 : -20, 10); }, "11010"},
      {"line extraction",
       [](CorvanCanvas* c, int v) {
         // The same two records as in the levels case, yet the expected digits differ: line
         // extraction leaves the 8-bit copy unchanged, where levels alters it.
         static CLevelTableInfo level[2] = {{0.1, 0.5, 0.9, 0.0, 1.0, 1.0}, {0.3, 0.5, 1.0, 0.1, 0.8, 2.0}};
         CorvanFilter::LineExt_Preview(c, &level[v]);
       },
       "11000"},
  };
}

// Variant 1 is previewed on fresh copies and its digests kept, then variant 0 and variant 1 run
// again. Were a preview to start from already filtered copies, brightness would add up to 40 - 20
// + 40 = 60 and the last digests would not match the first ones.
TEST(CorvanFilterPreview, FiltersWorkCopiesOnlyAndNeverAccumulates) {
  for (const PreviewCase& c : PreviewCases()) {
    SCOPED_TRACE(c.name);
    // A new canvas per case, so no work record or history step carries over from the filter before
    // it.
    FilterCanvas d(kPreviewStack);
    // Taken before any work copy exists, as the reference for the document itself; the step count
    // on the next line does the same for the history.
    const std::vector<std::string> layers = d.Md5s();
    const int steps = d.Undo()->count;
    // Has to come before the first preview, which writes its result into the work images that are
    // digested here.
    const std::vector<std::string> original = OriginalWork(d);
    c.preview(&d.canvas, 1);
    const std::vector<std::string> second = WorkMd5s(d);
    std::string changed;
    // Builds the digit string from the digests, so a case fails both when a listed depth stays the
    // same and when an unlisted one changes.
    for (size_t i = 0; i < second.size(); ++i) changed += second[i] != original[i] ? '1' : '0';
    EXPECT_EQ(changed, c.changed);
    // An empty digest, not "-": the layer is part of the preview's list although it has no image
    // to filter.
    EXPECT_EQ(second[2], "") << "a 16-bit layer has a record but no work image";
    c.preview(&d.canvas, 0);
    c.preview(&d.canvas, 1);
    EXPECT_EQ(WorkMd5s(d), second) << "two previews show only the second";
    EXPECT_EQ(d.Md5s(), layers);
    EXPECT_EQ(d.Undo()->count, steps);
    // Ends the preview by dropping the records; after it the work holds no layer and is no longer
    // active.
    CorvanFilter::AfterFilter(&d.canvas);
    EXPECT_EQ(d.Work().WorkNum(), 0);
    EXPECT_FALSE(d.Work().Active());
  }
}

TEST(CorvanFilterPreview, MaskTargetsAndReducedLevels) {
  // Gauss and the negative run their 16-bit kernel on the mask's work copy.
  FilterCanvas masked(Stack{{LAYER_32BPP}});
  // Makes the layer's mask the edit target before the copies are made, because the target decides
  // which image gets a copy: workMask here instead of work32.
  masked.MaskTarget(0);
  const std::vector<std::string> original = OriginalWork(masked);
  CorvanFilter::NegaPosi_Preview(&masked.canvas);
  EXPECT_NE(WorkMd5s(masked), original);
  EXPECT_EQ(masked.WorkOf(0)->work32, nullptr) << "no copy of the pixels for a mask target";

  // A 1-bit layer shown at a reduced level has an 8-bit work copy, which no 1-bit kernel takes.
  FilterCanvas bits(Stack{{LAYER_1BPP}});
  bits.SetZoom(0.5);
  const std::vector<std::string> reduced = OriginalWork(bits);
  // Keeps the equality below meaningful. With no image in the record both digests would be empty
  // and would match without testing anything.
  ASSERT_NE(bits.WorkOf(0)->work8, nullptr);
  CorvanFilter::NegaPosi_Preview(&bits.canvas);
  EXPECT_EQ(WorkMd5s(bits), reduced);
  // Back at full size the record has to be rebuilt, since the digests taken at 0.5 describe a
  // reduced image and cannot be compared with it. At this level the negative does change the copy.
  bits.SetZoom(1.0);
  const std::vector<std::string> full = OriginalWork(bits);
  CorvanFilter::NegaPosi_Preview(&bits.canvas);
  EXPECT_NE(WorkMd5s(bits), full);
}

// A 45 x 30 pattern of noise, made once.
T32& PreviewPattern() {
  // Filled on the first call and then shared. The preview and the expected result must read the
  // same pattern, so callers must not modify the reference they get.
  static T32 pattern;
  if (pattern.Width() == 0) command_test::Noise(pattern, 45, 30, 21u);
  return pattern;
}

// The preview at a reduced level against the kernel called on an unfiltered copy of the same work
// image with the same record; applications pass sizes unchanged.
TEST(CorvanFilterPreview, SizesFollowTheWorkScale) {
  // Each row pairs a preview given document sizes with a kernel given the sizes worked out by hand
  // for that level. The kernel filters img in place, with the rectangle and mask of the same
  // record.
  struct Case {
    const char* name;
    double zoom;
    std::function<void(CorvanCanvas*)> preview;
    std::function<void(const CFilterInfo*, T32&)> kernel;
  };
  // Sizes are multiplied by the scale of the shown level: a Gauss radius of 8 at 0.25 becomes 2.
  // Motion length has a lower bound of 1, so 2 at 0.25 gives 0.5 and is raised to 1, while 8 gives
  // 2 and passes unchanged.
  const Case cases[] = {
      {"gauss at 0.25 blurs by a quarter of the radius", 0.25,
       [](CorvanCanvas* c) { CorvanFilter::Gauss_Preview(c, 8.0); },
       [](const CFilterInfo* info, T32& img) { GaussBlurBox(info, img, 2.0); }},
      {"mosaic 2 x 2 at 0.25 uses 1 x 1 cells", 0.25, [](CorvanCanvas* c) { CorvanFilter::Mosaic_Preview(c, 2, 2, 1); },
       [](const CFilterInfo* info, T32& img) {
         // The kernel reads one image and writes another, so the unfiltered pixels are copied
         // first. The cell size is 2 * 0.25 = 0.5, which truncates to 0 and is raised to 1.
         const T32 src(&img);
         FilterMosaic(info, src, img, 1, 1, 1);
       }},
      {"mosaic 9 x 6 at 0.5 uses 4 x 3 cells", 0.5, [](CorvanCanvas* c) { CorvanFilter::Mosaic_Preview(c, 9, 6, 0); },
       [](const CFilterInfo* info, T32& img) {
         // 9 * 0.5 = 4.5 is truncated to 4 and 6 * 0.5 is exactly 3, so width and height are
         // scaled separately.
         const T32 src(&img);
         FilterMosaic(info, src, img, 4, 3, 0);
       }},
      {"aberration (5, 0) at 0.125 shifts by (0, 0)", 0.125,
       [](CorvanCanvas* c) { CorvanFilter::ChromaticAb_Preview(c, 5, 0); },
       [](const CFilterInfo* info, T32& img) {
         // 5 * 0.125 = 0.625 truncates to 0. Unlike a mosaic cell, a shift of 0 is valid and is
         // not raised to 1.
         const T32 src(&img);
         FilterChromaticAberration(info, img, src, 0, 0);
       }},
      {"aberration (-7, 6) at 0.25 shifts by (-1, 1), truncated toward zero", 0.25,
       [](CorvanCanvas* c) { CorvanFilter::ChromaticAb_Preview(c, -7, 6); },
       [](const CFilterInfo* info, T32& img) {
         // -7 * 0.25 = -1.75 becomes -1, where rounding down would give -2; 6 * 0.25 = 1.5 becomes
         // 1. The negative value is what tells the two conversions apart.
         const T32 src(&img);
         FilterChromaticAberration(info, img, src, -1, 1);
       }},
      {"unsharp at 1 keeps the radius", 1.0, [](CorvanCanvas* c) { CorvanFilter::UnsharpMask_Preview(c, 3.0, 120); },
       [](const CFilterInfo* info, T32& img) { FilterUnsharpMask(info, img, 3.0, 120); }},
      {"motion 8 at 0.25 blurs by 2", 0.25, [](CorvanCanvas* c) { CorvanFilter::MotionBlur_Preview(c, 8.0, 0.7); },
       [](const CFilterInfo* info, T32& img) { MotionBlur(info, img, 2.0, 0.7); }},
      {"motion 2 at 0.25 is raised to 1", 0.25, [](CorvanCanvas* c) { CorvanFilter::MotionBlur_Preview(c, 2.0, 0.7); },
       [](const CFilterInfo* info, T32& img) { MotionBlur(info, img, 1.0, 0.7); }},
      {"pattern at 0.3 draws mipmap level 1 at half the pattern's size", 0.3,
       [](CorvanCanvas* c) { CorvanFilter::Pattern_Preview(c, PreviewPattern(), 0.0); },
       [](const CFilterInfo* info, T32& img) {
         // Repeats the reduction by hand. Level 1 is computed from level 0, so the source must be
         // set and the chain sized before CreateMipmap runs.
         CMipmapTileLoop32 chain;
         chain.source = &PreviewPattern();
         chain.Resize();
         CMipmapTileLoop32::CreateMipmap(chain.Level(1), chain.Level(0));
         const CFilterTextureInfo texture;
         // The drawn size is half of 45 x 30, that is 22.5 x 15. It is passed as a fraction and
         // not rounded to whole pixels.
         FilterTexture32(&img, nullptr, nullptr, info->rect, info->mask, chain.Level(1), 45.0 * 0.5, 30.0 * 0.5,
                         &texture, CDither());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(700, 500, {{LAYER_32BPP}});
    d.SetZoom(c.zoom);
    // Called for its effect, not its result: it creates the unfiltered record that the next lines
    // copy and describe.
    OriginalWork(d);
    // A copy of the pixels, taken before the preview filters the record's own image. Taken later,
    // the kernel would run on filtered input.
    T32 expected(d.WorkOf(0)->work32.get());
    CFilterInfo info;
    // Takes the rectangle and mask for the shown level from the view, so the kernel covers the
    // same area as the preview.
    SetFilterInfoPreview(d.canvas.View(), d.L(0), &info);
    c.kernel(&info, expected);
    c.preview(&d.canvas);
    EXPECT_TRUE(command_test::SamePixels(*d.WorkOf(0)->work32, expected));
  }
}

TEST(CorvanFilterPreview, GradientMapReadsTheColoursOfEachCall) {
  CGradMapMaker ramp;
  // The anchors name the fore and background colours instead of holding fixed ones, so one ramp
  // can give different results as the control's colours change.
  ramp.AddAnchor(CGradMapMaker::fore, 1.0, CGradMapMaker::linear, 0.0);
  ramp.AddAnchor(CGradMapMaker::bg, 1.0, CGradMapMaker::linear, 1.0);
  FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_32BPP}});
  d.e->control->SetColor(TBpp32::FromValue(0xFF102030u));
  d.e->control->SetColorBG(TBpp32::FromValue(0xFFF0E0D0u));
  CorvanFilter::GradMap_Preview(&d.canvas, &ramp);
  EXPECT_EQ(d.Work().WorkNum(), 1) << "the active layer alone";
  EXPECT_EQ(d.Work().LayerIndex(0), d.e->ActiveIndex());
  const std::string first = WorkMd5(d, d.e->ActiveIndex());
  // Just the fore colour changes and the ramp is not rebuilt. A preview that kept the colours of
  // the first call would give the same digest again.
  d.e->control->SetColor(TBpp32::FromValue(0xFF00FF00u));
  CorvanFilter::GradMap_Preview(&d.canvas, &ramp);
  EXPECT_NE(WorkMd5(d, d.e->ActiveIndex()), first);

  const std::vector<std::string> before = d.Md5s();
  // The same ramp applied for real. Now the document changes and a captioned step appears, but
  // again on the active layer alone, index 1.
  CorvanFilter::GradMap(&d.canvas, &ramp, nullptr);
  EXPECT_EQ(d.NextCaption(), "Filter (GradMap)");
  const std::vector<std::string> after = d.Md5s();
  EXPECT_EQ(after[0], before[0]) << "only the active layer";
  EXPECT_NE(after[1], before[1]);
}

TEST(CorvanFilterPreview, FullSizePreviewShowsThroughMipmapsUntilCleared) {
  FilterCanvas d(Stack{{LAYER_32BPP}});
  CDizovLayer* l = d.L(0);
  // References for the layer's pixels and its first reduced level. The preview may alter what the
  // mipmaps show but never img32.
  const std::string pixels = ImageMd5(l->img32);
  const std::string level1 = ImageMd5(*l->mip32.Level(1));
  CorvanFilter::MFG_PreviewInit(&d.canvas);
  ASSERT_EQ(d.Work().WorkNum(), 1);
  EXPECT_TRUE(d.Work().Full());
  // Filters a copy, as a caller with its own full-size result would; the layer's image is just the
  // source.
  T32 filtered(&l->img32);
  CFilterInfo info;
  info.Set(filtered, nullptr);
  GaussBlurBox(&info, filtered, 4.0);
  T32 wrongSize;
  // 10 x 10 does not match the canvas, so the call after it must be ignored without disturbing the
  // mipmaps.
  wrongSize.Resize(10, 10);
  CorvanFilter::MFG_Preview(&d.canvas, 0, nullptr, &wrongSize);
  EXPECT_EQ(ImageMd5(*l->mip32.Level(1)), level1) << "sizes differ: nothing shown";
  CorvanFilter::MFG_Preview(&d.canvas, 0, nullptr, &filtered);
  // Finishing the drawing does not end the preview: level 1 still differs from the original after
  // this call and returns to it at AfterFilter.
  CorvanFilter::MFG_PreviewDone(&d.canvas);
  EXPECT_NE(ImageMd5(*l->mip32.Level(1)), level1);
  EXPECT_EQ(ImageMd5(l->img32), pixels);
  CorvanFilter::AfterFilter(&d.canvas);
  EXPECT_EQ(ImageMd5(*l->mip32.Level(1)), level1) << "the layer's own mipmaps again";
}

TEST(CorvanFilterPreview, OriginalPreviewShowsTheActiveLayerUnfiltered) {
  FilterCanvas d(Stack{{LAYER_32BPP}, {LAYER_32BPP}});
  // Makes unfiltered copies with the margin the previews use, so that the digest can be compared
  // with the one after Original_Preview.
  d.Work().WorkUpdate(CorvanFilter::kPreviewMargin);
  const std::string unfiltered = WorkMd5(d, 1);
  CorvanFilter::Gauss_Preview(&d.canvas, 4.0);
  EXPECT_EQ(d.Work().WorkNum(), 2);
  EXPECT_NE(WorkMd5(d, 1), unfiltered);
  // Replaces the two blurred records with a single fresh one. The digest must equal the unfiltered
  // one, which shows that nothing of the blur remains.
  CorvanFilter::Original_Preview(&d.canvas);
  ASSERT_EQ(d.Work().WorkNum(), 1) << "the active layer alone";
  EXPECT_EQ(d.Work().LayerIndex(0), d.e->ActiveIndex());
  EXPECT_EQ(WorkMd5(d, 1), unfiltered);
}

int gModelessCalls = 0;
// The callback is a plain function without arguments, so its canvas and call count live in
// globals. The pointer refers to the running test's local canvas, so a test has to set it before
// it begins a preview.
CorvanCanvas* gModelessCanvas = nullptr;
void ModelessPreviewCallback() {
  ++gModelessCalls;
  CorvanFilter::Gauss_Preview(gModelessCanvas, 2.0);
}

TEST(CorvanFilterPreview, ModelessPreviewRunsItsCallbackInFilterMode) {
  FilterCanvas d(Stack{{LAYER_32BPP}});
  gModelessCalls = 0;
  gModelessCanvas = &d.canvas;
  CDizovEvent* ev = d.canvas.Event();
  // Enters filter mode and makes the work record without calling the callback: the count is still
  // 1 after the one explicit call below.
  CorvanFilter::BeginModelessPreview(&d.canvas, ModelessPreviewCallback);
  EXPECT_TRUE(ev->ModeFilter());
  EXPECT_EQ(d.Work().WorkNum(), 1);
  {
    // The controller runs the callback inside its input, holding the input mutex.
    std::lock_guard<std::mutex> input(CorvanCanvas::InputMutex());
    ev->CallModeFilterPreview();
  }
  EXPECT_EQ(gModelessCalls, 1);
  CorvanFilter::EndModelessPreview(&d.canvas);
  EXPECT_TRUE(ev->ModeEdit());
  EXPECT_EQ(d.Work().WorkNum(), 0);
  ev->CallModeFilterPreview();
  EXPECT_EQ(gModelessCalls, 1) << "no callback after the end";
}

}  // namespace
}  // namespace kelm
