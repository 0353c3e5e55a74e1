// Which filters the filter menu offers for a layer selection: every enable test over layer sets of
// each depth, a mask as edit target, locked and hidden layers, two filterable layers and a
// selection with marching ants; and the frame's small queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "tests/dizov/command/filter_canvas.h"

namespace kelm {
namespace {

using namespace filter_test;

// One row of the table: the canvas is built from plan, setup then changes it, and the enable tests
// are asked last. The string in want holds one digit per test, in the order in which EnabledRow
// calls them.
struct EnableFixture {
  const char* name;
  Stack plan;
  std::function<void(FilterCanvas&)> setup;
  // Gauss, UnsharpMask, Mosaic, ChromaticAb, ChannelOp, GradMap, Balance, Noise, NegaPosi,
  // ToneCurve, ToneCurve16, HLS, HLS2, HCL, as 0 and 1.
  std::string want;
};

// Position k of the row is the answer of tests[k], so a new test must be added at the same place
// here and in each want string. In "11100001111000" the first three and the eighth to eleventh
// pass: Gauss, UnsharpMask, Mosaic, then Noise, NegaPosi, ToneCurve and ToneCurve16.
std::string EnabledRow(CorvanCanvas* c) {
  bool (*const tests[])(CorvanCanvas*) = {
      CorvanFilter::Gauss_Enabled,       CorvanFilter::UnsharpMask_Enabled, CorvanFilter::Mosaic_Enabled,
      CorvanFilter::ChromaticAb_Enabled, CorvanFilter::ChannelOp_Enabled,   CorvanFilter::GradMap_Enabled,
      CorvanFilter::Balance_Enabled,     CorvanFilter::Noise_Enabled,       CorvanFilter::NegaPosi_Enabled,
      CorvanFilter::ToneCurve_Enabled,   CorvanFilter::ToneCurve16_Enabled, CorvanFilter::HLS_Enabled,
      CorvanFilter::HLS2_Enabled,        CorvanFilter::HCL_Enabled};
  std::string row;
  for (auto* test : tests) row += test(c) ? '1' : '0';
  return row;
}

// Fills the current selection's mask with noise from a fixed seed, then calls OnUpdate because the
// mask was written directly.
void PaintSelection(FilterCanvas& d) {
  CDizovSelect* sel = d.e->CurrentSelect();
  command_test::Noise(sel->mask, d.e->Width(), d.e->Height(), 3u);
  sel->OnUpdate();
}

// The last two rows differ from the all-ones row by a single digit: a second filterable layer
// turns off GradMap, and marching ants turn off ChannelOp. A locked 32-bit layer beside an 8-bit
// one gives the same row as the 8-bit layer alone.
TEST(CorvanFilterEnable, EveryTestOverTheLayerSets) {
  auto none = [](FilterCanvas&) {};
  const EnableFixture fixtures[] = {
      // 16 bits count as 8: the 8-bit rules pass, the 32-bit ones fail.
      {"only 16-bit", {{LAYER_16BPP}}, none, "11100001111000"},
      {"only 64-bit", {{LAYER_64BPP}}, none, "11111111111111"},
      {"only 32-bit", {{LAYER_32BPP}}, none, "11111111111111"},
      {"only 8-bit", {{LAYER_8BPP}}, none, "11100001111000"},
      {"only 1-bit", {{LAYER_1BPP}}, none, "00000001100000"},
      {"mask as edit target", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.MaskTarget(0); }, "10100001100000"},
      {"locked", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.L(0)->SetLocked(true); }, "00000000000000"},
      {"hidden", {{LAYER_64BPP}}, [](FilterCanvas& d) { d.L(0)->SetVisible(false); }, "00000000000000"},
      {"locked 32-bit beside an 8-bit",
       {{LAYER_8BPP}, {LAYER_32BPP}},
       [](FilterCanvas& d) { d.L(1)->SetLocked(true); },
       "11100001111000"},
      {"two filterable layers", {{LAYER_32BPP}, {LAYER_8BPP}}, none, "11111011111111"},
      {"marching ants", {{LAYER_32BPP}}, PaintSelection, "11110111111111"},
  };
  for (const EnableFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    // A new canvas per row keeps one row's locks, mask target or selection out of the next.
    FilterCanvas d(f.plan);
    f.setup(d);
    EXPECT_EQ(EnabledRow(&d.canvas), f.want);
  }
}

TEST(CorvanFilterEnable, FrameQueries) {
  FilterCanvas d(Stack{{LAYER_16BPP}, {LAYER_64BPP}, {LAYER_1BPP}});
  EXPECT_EQ(CorvanFilter::MaxBpp(&d.canvas), 32) << "a 64-bit layer counts as 32";
  EXPECT_TRUE(CorvanFilter::ManyLayerSelected(&d.canvas));
  EXPECT_FALSE(CorvanFilter::MFG_Enabled(&d.canvas)) << "the 16- and 1-bit layers";
  EXPECT_FALSE(CorvanFilter::OpMask(&d.canvas));
  EXPECT_FALSE(CorvanFilter::HasAnts(&d.canvas));
  // The locks add up: without the 64-bit layer the 16-bit one is the deepest, and after the next
  // lock the 1-bit layer alone remains.
  d.L(1)->SetLocked(true);
  EXPECT_EQ(CorvanFilter::MaxBpp(&d.canvas), 8) << "16 bits count as 8";
  d.L(0)->SetLocked(true);
  EXPECT_EQ(CorvanFilter::MaxBpp(&d.canvas), 1);
  EXPECT_FALSE(CorvanFilter::ManyLayerSelected(&d.canvas));

  FilterCanvas colour(Stack{{LAYER_32BPP}, {LAYER_64BPP}});
  EXPECT_TRUE(CorvanFilter::MFG_Enabled(&colour.canvas));
  colour.MaskTarget(1);
  EXPECT_TRUE(CorvanFilter::OpMask(&colour.canvas));
  EXPECT_FALSE(CorvanFilter::MFG_Enabled(&colour.canvas));
  PaintSelection(colour);
  EXPECT_TRUE(CorvanFilter::HasAnts(&colour.canvas));
  // With both layers locked the colour test has nothing left to reject, so it passes again
  // although the mask is still the edit target.
  colour.L(0)->SetLocked(true);
  colour.L(1)->SetLocked(true);
  EXPECT_TRUE(CorvanFilter::MFG_Enabled(&colour.canvas)) << "an empty filter list";
}

}  // namespace
}  // namespace kelm
