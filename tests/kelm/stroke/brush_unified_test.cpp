// The unified brush: sub-strokes, tips, keywords, textures and the design window's queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_unified.h"
#include "kelm/stroke/stroke_material.h"

namespace {

using namespace kelm;
using S = CBrushUnifiedStroke;

// Used below as the index of the pressure entry in a control's enabled array.
constexpr int BrushUnifiedP = CBrushInputControl::INPUT_PRESSURE;

// Tips told apart by their weight.
std::vector<int> Weights(const S& s) {
  std::vector<int> w;
  for (const CBrushUnifiedTip& t : s.tips) w.push_back(t.weight);
  return w;
}

// Clears the list first because a new sub-stroke already holds one default tip of weight 10;
// without that, Tips({1, 2}) would read back as 10, 1, 2.
S Tips(std::initializer_list<int> weights) {
  S s;
  s.tips.clear();
  for (int w : weights) s.TipAdd()->weight = w;
  return s;
}

TEST(BrushUnified, Defaults) {
  const CBrushUnified u;
  EXPECT_EQ(u.dest, CBrushUnified::DEST_COLOR);
  EXPECT_EQ(u.StrokeNum(), 1);
  EXPECT_TRUE(u.triLinear);
  EXPECT_EQ(u.updateDeltaMinPx, 0.01);
  const S& s = u.stroke[0];
  EXPECT_TRUE(s.Enabled());
  EXPECT_FALSE(u.stroke[1].Enabled());
  EXPECT_EQ(s.TipNum(), 1);
  EXPECT_TRUE(s.tips[0].TypeCircle());
  EXPECT_EQ(s.Interval(), 0.1);
  EXPECT_EQ(s.opacity, 1.0);
  EXPECT_TRUE(s.sizeControl.enabled[BrushUnifiedP]);
  EXPECT_TRUE(s.opacityControl.enabled[BrushUnifiedP]);
  EXPECT_TRUE(s.gradControl.enabled[BrushUnifiedP]);
  EXPECT_TRUE(s.tipIndexControl.enabled[BrushUnifiedP]);
  // The offset control is the odd one out in this group: pressure drives size, opacity, gradient
  // and tip index from the start, but not the offset.
  EXPECT_FALSE(s.ofsControl.enabled[BrushUnifiedP]);
  EXPECT_TRUE(s.TextureEnabled());
  EXPECT_EQ(s.Blend(), BLEND_NORMAL);
  EXPECT_EQ(s.strokeColorSpec, UIColorHighlight());
  // The watercolour and effect curves fall from 1 to 0.
  EXPECT_EQ(s.wcMixControl.curve[2].ControlPoints().front().y, 1.0);
  EXPECT_EQ(s.effectControl.curve[0].ControlPoints().back().y, 0.0);
  // The gradient runs from the foreground to the background.
  ASSERT_EQ(s.grad.AnchorNum(), 2);
  EXPECT_EQ(s.grad.GetAnchor(0)->colorType, CGradMapMaker::fore);
  EXPECT_EQ(s.grad.GetAnchor(1)->colorType, CGradMapMaker::bg);
  EXPECT_EQ(s.grad.GetName(), L"");
  const CBrushUnifiedTip& t = s.tips[0];
  EXPECT_EQ(t.opacity, 100);
  EXPECT_EQ(t.weight, 10);
  EXPECT_TRUE(t.RotAlong());
  EXPECT_EQ(t.softEdgeType, 1);
  EXPECT_EQ(t.path.SVGPath(), CStrokePath::PathDefault());
}

// Each field is moved off its default before Clear, so a kept value can be told from a reset one.
// The input switches, the sub-stroke's own switch, the shuffle order and the colour offset
// survive; the scatter flag and the jitter amounts do not.
TEST(BrushUnified, ClearKeepsWhatItShould) {
  S s;
  s.sizeControl.enabled[CBrushInputControl::INPUT_SPEED] = true;
  s.SetEnabled(true);
  s.tipShuffle = {1, 0};
  s.colorJitter.colorSpace = 1;
  s.colorJitter.hue = 30;
  s.colorOfs.light = 20;
  s.TipAdd();
  s.tips[0].colorJitter.colorSpace = 1;
  s.tips[0].path.Set(CStrokePath::PathRect());
  s.tips[0].opacity = 5;
  s.scatter = true;
  s.textureFile = L"t.vlp";
  s.Clear();
  EXPECT_TRUE(s.sizeControl.enabled[CBrushInputControl::INPUT_SPEED]);
  EXPECT_TRUE(s.Enabled());
  EXPECT_EQ(s.tipShuffle.size(), 2u);
  // Jitter is cleared field by field: the hue amount returns to 0 while the chosen colour space
  // stays.
  EXPECT_EQ(s.colorJitter.colorSpace, 1);
  EXPECT_EQ(s.colorJitter.hue, 0);
  EXPECT_EQ(s.colorOfs.light, 20);
  // The added tip is dropped and the first one is reset but not replaced by a new one: its opacity
  // returns to 100, while its colour space and its path are kept.
  EXPECT_EQ(s.TipNum(), 1);
  EXPECT_EQ(s.tips[0].opacity, 100);
  EXPECT_EQ(s.tips[0].colorJitter.colorSpace, 1);
  EXPECT_EQ(s.tips[0].path.SVGPath(), CStrokePath::PathRect());
  EXPECT_FALSE(s.scatter);
  EXPECT_EQ(s.textureFile, L"");
}

TEST(BrushUnified, TipList) {
  S one = Tips({1});
  // Removing the sole tip does nothing, which keeps the list from becoming empty.
  one.TipRemove(0);
  EXPECT_EQ(Weights(one), (std::vector<int>{1}));
  S two = Tips({1, 2});
  two.TipRemove(0);
  EXPECT_EQ(Weights(two), (std::vector<int>{2}));
  // Indices outside the list, on either side, are ignored.
  two.TipRemove(-1);
  two.TipRemove(5);
  EXPECT_EQ(two.TipNum(), 1);

  S abc = Tips({1, 2, 3});
  // The second argument is the total number wanted, source included: 3 turns the one tip of weight
  // 3 into three, and a count of 1 below adds nothing.
  abc.TipExpand(2, 3);
  EXPECT_EQ(Weights(abc), (std::vector<int>{1, 2, 3, 3, 3}));
  abc.TipExpand(0, 1);
  EXPECT_EQ(abc.TipNum(), 5);
  S ab = Tips({1, 2});
  // The copy goes next to its source, not to the end of the list.
  ab.TipDuplicate(0);
  EXPECT_EQ(Weights(ab), (std::vector<int>{1, 1, 2}));
  // With an index, TipAdd inserts at that position and shifts the later tips along; without one,
  // it appends, which the Tips helper relies on for its order.
  ab.TipAdd(1)->weight = 9;
  EXPECT_EQ(Weights(ab), (std::vector<int>{1, 9, 1, 2}));

  // TipAlloc grows with default tips, and refuses indices a file could blow up with.
  S s;
  // Index 3 must become valid, so a list of one tip grows to four. An index that already exists
  // returns that tip and adds nothing.
  ASSERT_NE(s.TipAlloc(3), nullptr);
  EXPECT_EQ(s.TipNum(), 4);
  EXPECT_EQ(s.TipAlloc(1), &s.tips[1]);
  EXPECT_NE(s.TipAlloc(S::kMaxTips - 1), nullptr);
  EXPECT_EQ(s.TipNum(), S::kMaxTips);
  // kMaxTips - 1 is the last index accepted. A refusal returns null and leaves the list as it was,
  // so callers have to test the pointer.
  EXPECT_EQ(s.TipAlloc(S::kMaxTips), nullptr);
  EXPECT_EQ(s.TipAlloc(2000000000), nullptr);
  EXPECT_EQ(s.TipAlloc(-1), nullptr);
  EXPECT_EQ(s.TipNum(), S::kMaxTips);

  // Shuffle: a permutation of all tips.
  S sh = Tips({1, 2, 3, 4, 5});
  sh.UpdateTipShuffleIndex();
  // Sorting a copy makes the check independent of the random order: each index from 0 to 4 has to
  // occur exactly once.
  std::vector<int32_t> sorted = sh.tipShuffle;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4}));

  // Path tips are parsed on demand.
  S p;
  // Setting the type does not parse the path; it stays disabled until TipSetPath runs.
  p.tips[0].SetType(CBrushUnifiedTip::TYPE_PATH);
  EXPECT_FALSE(p.tips[0].path.Enabled());
  p.TipSetPath();
  EXPECT_TRUE(p.tips[0].path.Enabled());
}

TEST(BrushUnified, IntervalAndSwitches) {
  S s;
  // Percentages become fractions held within 0.01 to 10: 35 gives 0.35, 0 and -7 end at the lower
  // limit and 2000 at the upper.
  const struct {
    int per;
    double interval;
  } cases[] = {{0, 0.01}, {2000, 10}, {-7, 0.01}, {35, 0.35}};
  for (const auto& c : cases) {
    s.SetIntervalPer(c.per);
    EXPECT_EQ(s.Interval(), c.interval) << c.per;
  }
  s.SetInterval(0.125);
  // 0.125 is 12.5 percent, which reads back rounded up to 13.
  EXPECT_EQ(s.IntervalPer(), 13);
  s.SetInterval(0.005);
  EXPECT_EQ(s.Interval(), 0.01);

  s.aa = S::AA_OFF;
  // The argument is the tool's own setting; AA_OFF and AA_ON override it, and AA_TOOL passes it
  // through.
  EXPECT_FALSE(s.GetAA(true));
  s.aa = S::AA_ON;
  EXPECT_TRUE(s.GetAA(false));
  s.aa = S::AA_TOOL;
  EXPECT_TRUE(s.GetAA(true));
  EXPECT_FALSE(s.GetAA(false));

  EXPECT_FALSE(s.IsSimpleRoller());
  s.tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
  EXPECT_TRUE(s.IsSimpleRoller());
  EXPECT_TRUE(s.NeedsDir());  // an image tip turning along the stroke
  s.tips[0].rotType = CBrushUnifiedTip::ROT_NONE;
  EXPECT_FALSE(s.NeedsDir());
  s.SetDraw(S::DRAW_ROLLER);
  // The roller needs the stroke direction even though the tip's own rotation was just turned off.
  EXPECT_TRUE(s.NeedsDir());
  s.SetDraw(S::DRAW_NORMAL);
  s.scatter = true;
  EXPECT_TRUE(s.DrawNormalScatter());
}

// Every keyword reads back as its value; another spelling changes nothing.
template <class Get, class SetWord>
void RoundTrip(const std::vector<std::string>& words, Get get, SetWord set) {
  for (const std::string& w : words) {
    set(w);
    EXPECT_EQ(get(), w);
  }
  // The loop above leaves the last word set, so that is the value a rejected word must not
  // disturb.
  const std::string last = words.back();
  for (std::string bad : words) {
    // Capitalising the first letter, as in "Circle", shows that keywords are matched by case.
    bad[0] = char(std::toupper(bad[0]));
    set(bad);
    EXPECT_EQ(get(), last) << bad;
  }
  set("");
  EXPECT_EQ(get(), last);
}

TEST(BrushUnified, KeywordsRoundTrip) {
  CBrushUnified u;
  S& s = u.stroke[0];
  CBrushUnifiedTip& t = s.tips[0];
  RoundTrip({"empty", "circle", "bmp", "path"}, [&] { return t.TypeString(); },
            [&](const std::string& w) { t.SetType(w); });
  RoundTrip({"normal", "clipping", "mask", "stencil"}, [&] { return s.MergeString(); },
            [&](const std::string& w) { s.SetMerge(w); });
  RoundTrip({"roller", "normal"}, [&] { return s.DrawString(); },
            [&](const std::string& w) { s.SetDraw(w); });
  RoundTrip({"repeat", "pad", "reflect", "random", "shuffle", "input"},
            [&] { return s.TipIndexString(); }, [&](const std::string& w) { s.SetTipIndex(w); });
  RoundTrip({"descend", "ascend"}, [&] { return s.TipOrderString(); },
            [&](const std::string& w) { s.SetTipOrder(w); });
  RoundTrip({"mono", "layer", "color"}, [&] { return u.DestString(); },
            [&](const std::string& w) { u.SetDest(w); });
  RoundTrip({"below", "above"}, [&] { return u.OrderString(); },
            [&](const std::string& w) { u.SetOrder(w); });
  // Casts put values from outside the keyword lists into the fields, so the getters also meet a
  // value that has no word.
  t.SetType(CBrushUnifiedTip::TType(9));
  EXPECT_EQ(t.TypeString(), "");
  s.SetMerge(S::TMerge(-1));
  EXPECT_EQ(s.MergeString(), "");
}

TEST(BrushUnified, TexturePreparationAndTargets) {
  CImage8 loaded(4, 2), prepared, inverse;
  for (int x = 0; x < 4; ++x) {
    loaded.PixelSet(x, 0, TBpp8{uint8_t(x * 60)});
    loaded.PixelSet(x, 1, TBpp8{uint8_t(200)});
  }
  S s;
  s.textureBrightness = 10;  // negated: an 8-bit texture holds density
  // The sub-stroke keeps these pointers, as the address checks further down show, so the images
  // must outlive its use of them.
  s.SetTexture(&loaded, &prepared, &inverse);
  EXPECT_EQ(prepared.Width(), 4);
  // 60 less the brightness of 10 gives 50, while the 0 beside it stays at 0 and does not wrap
  // round. The inverse holds the complement, 255 - 50 = 205.
  EXPECT_EQ(prepared.PixelGet(1, 0).v, 50);
  EXPECT_EQ(prepared.PixelGet(0, 0).v, 0);
  EXPECT_EQ(inverse.PixelGet(1, 0).v, 205);
  s.textureInvert = true;
  s.textureSizeMul = 0.5;
  // Rebuilds both results from the image pointers already set, taking in the changed fields: 4 x 2
  // at 0.5 becomes 2 x 1.
  s.UpdateTexture();
  EXPECT_EQ(prepared.Width(), 2);
  EXPECT_EQ(prepared.Height(), 1);
  EXPECT_EQ(int(prepared.PixelGet(0, 0).v) + inverse.PixelGet(0, 0).v, 255);

  // Missing images: nothing is prepared.
  CImage8 untouched(3, 3);
  S none;
  // One null target is enough to skip the work: the valid target keeps its width of 3 and is not
  // resized to 4.
  none.SetTexture(&loaded, &untouched, nullptr);
  EXPECT_EQ(untouched.Width(), 3);

  // Target 0 serves the tips, 1 the whole stroke and 2 both; the accessor for a use that is not
  // targeted returns null.
  s.textureTarget = 0;
  EXPECT_EQ(s.Texture2_Tip(), &prepared);
  EXPECT_EQ(s.Texture2_Tip(true), &inverse);
  EXPECT_EQ(s.Texture2_Stroke(), nullptr);
  s.textureTarget = 1;
  EXPECT_EQ(s.Texture2_Tip(), nullptr);
  EXPECT_EQ(s.Texture2Inv_Stroke(), &inverse);
  s.textureTarget = 2;
  EXPECT_EQ(s.Texture2_Tip(), &prepared);
  EXPECT_EQ(s.Texture2_Stroke(), &prepared);

  // False resets the settings but keeps the images; true drops the image pointers as well.
  s.ResetTexture(false);
  EXPECT_EQ(s.Texture(), &loaded);
  EXPECT_EQ(s.textureTarget, 0);
  s.ResetTexture(true);
  EXPECT_EQ(s.Texture(), nullptr);
  EXPECT_EQ(s.Texture2(), nullptr);
}

TEST(BrushUnified, MaterialsThroughTheSubStroke) {
  S s;
  double z = 7;
  EXPECT_EQ(s.SM(0), nullptr);
  EXPECT_EQ(s.SM_Unified(0, &z), nullptr);
  // With no material set, the lookup returns null and leaves the caller's zoom variable unwritten.
  EXPECT_EQ(z, 7);
  EXPECT_EQ(s.MaterialNum(), 0);
  CStrokeMaterialMulti set;
  CImage32 big(10, 10), small(5, 5);
  big.Fill(TBpp32{});  // the materials' pyramids read every pixel
  small.Fill(TBpp32{});
  set.Set(&big, 0, 0);
  set.Set(&small, 1, 0);
  s.SetMaterial(&set);
  // Two more tips make three against two materials, so wrapping by tip count and by material count
  // give different answers.
  s.TipAdd();
  s.TipAdd();
  EXPECT_EQ(s.MaterialNum(), 2);
  EXPECT_EQ(s.SM_Unified(4, &z), set.SM(1));  // 4 mod 3 tips
  EXPECT_EQ(z, 0.5);
  EXPECT_EQ(s.SM_Unified(5, &z), set.SM(0));  // slot 2 is empty
  // The old lookup wraps by the number of materials: 3 mod 2 is 1, where wrapping by the three
  // tips would give 0.
  EXPECT_EQ(s.SM_Old(3, &z), set.SM(1));
}

TEST(BrushUnified, ExchangeAndWindowQueries) {
  CBrushUnified u;
  u.stroke[2].SetEnabled(true);
  u.stroke[0].opacity = 0.25;
  u.stroke[2].opacity = 0.75;
  // Index 5 ends up at sub-stroke 2, whose opacity changes places with that of 0.
  u.ExchangeStroke(0, 5);
  EXPECT_EQ(u.stroke[0].opacity, 0.75);
  EXPECT_EQ(u.stroke[2].opacity, 0.25);
  u.stroke[2].SetEnabled(false);
  // Sub-stroke 2 is now off, so the exchange is refused and the opacities stay put.
  u.ExchangeStroke(0, 2);
  EXPECT_EQ(u.stroke[0].opacity, 0.75);

  u.stroke[1].SetEnabled(true);
  u.stroke[1].SetMerge(S::MERGE_MASK);
  EXPECT_TRUE(u.MergeEnabled(1));
  // The first sub-stroke offers no merge mode, and Sanitize below accordingly turns a stencil set
  // there back to normal.
  EXPECT_FALSE(u.MergeEnabled(0));
  EXPECT_FALSE(u.BlendEnabled(1));
  u.stroke[1].SetMerge(S::MERGE_CLIPPING);
  EXPECT_TRUE(u.BlendEnabled(1));
  u.stroke[0].SetMerge(S::MERGE_STENCIL);
  u.Sanitize();
  EXPECT_TRUE(u.stroke[0].MergeNormal());

  u.SetDest(CBrushUnified::DEST_LAYER);
  EXPECT_TRUE(u.MixEnabled());
  EXPECT_FALSE(u.StrokeEnabled(1));
  EXPECT_FALSE(u.OrderEnabled());
  EXPECT_FALSE(u.WcMixEnabled(0));
  u.stroke[0].SetMixColor(S::MIX_WC);
  // Watercolour mixing depends on the mix mode too: the same query was false before MIX_WC was
  // set.
  EXPECT_TRUE(u.WcMixEnabled(0));
  EXPECT_TRUE(u.WcWaterEnabled(0));
  u.stroke[0].prioritizeAA = true;
  EXPECT_FALSE(u.WcWaterEnabled(0));
  EXPECT_FALSE(u.AutoOpacityEnabled(0));
  u.SetEraser(true);
  EXPECT_FALSE(u.DestEnabled());

  EXPECT_TRUE(u.AASoftnessEnabled(0));
  // A soft-edged tip rules out the separate antialiasing softness.
  u.stroke[0].tips[0].softEdge = true;
  EXPECT_FALSE(u.AASoftnessEnabled(0));
  EXPECT_FALSE(u.TipRotateEnabled(0, 0));
  EXPECT_FALSE(u.TipSoftEdgeEnabled(0, 1));  // no such tip
  u.stroke[0].tips[0].SetType(CBrushUnifiedTip::TYPE_PATH);
  EXPECT_TRUE(u.TipRotateEnabled(0, 0));
  EXPECT_TRUE(u.TipPathEnabled(0, 0));
  EXPECT_FALSE(u.TipMaterialEnabled(0, 0));
  // A path tip has no colour choice of its own while it draws in the stroke's colour; switching
  // that off below opens it.
  EXPECT_FALSE(u.TipColorEnabled(0, 0));
  u.stroke[0].tips[0].SetDrawColorStroke(false);
  u.stroke[0].tips[0].SetDrawColor(CBrushUnifiedTip::COLOR_SPEC);
  EXPECT_TRUE(u.TipColorEnabled(0, 0));
  EXPECT_TRUE(u.TipColorSpecEnabled(0, 0));
  EXPECT_FALSE(u.TipIndexOrderEnabled(0));
  u.stroke[0].TipAdd();
  // The order of tips becomes a choice once there is a second tip.
  EXPECT_TRUE(u.TipIndexOrderEnabled(0));
  u.stroke[0].SetTipIndex("random");
  EXPECT_TRUE(u.TipRandWeightEnabled(0));
  EXPECT_FALSE(u.OfsEnabled(0));
  // Sub-stroke 2 answers true although it was switched off above, so this query does not depend on
  // the switch.
  EXPECT_TRUE(u.OfsEnabled(2));
}

}  // namespace
