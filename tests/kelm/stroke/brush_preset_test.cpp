// Built-in presets: the old-style and image presets of the brush list, and the unified presets
// with their shared tip set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_preset.h"
#include "kelm/stroke/stroke_material.h"
#include "kelm/stroke/unified_preset.h"

namespace {

using namespace kelm;
using BrushPresetP = CDizovBrushPreset;
using U = CUnifiedPreset;
// Index of the pressure input. The marker check further down treats 1 to 3 as the other inputs,
// which needs this to be 0.
constexpr int kP = CBrushInputControl::INPUT_PRESSURE;

// S0 and Tip0 return references into the brush, so they show its current state and must not
// outlive it. Tip0 expects sub-stroke 0 to have at least one tip.
const CBrushUnifiedStroke& S0(const CBrushInfo& b) { return b.unified.stroke[0]; }
const CBrushUnifiedTip& Tip0(const CBrushInfo& b) { return S0(b).tips[0]; }

// ---- Old-style presets ----

struct OldCase {
  const char* label;
  // Presets are plain functions that take the brush and its new name, so a table can hold pointers
  // to them.
  BrushPresetP::TPreset preset;
  TBrushType kind;
  double size;
  bool pressureSize, pressureOpacity;
  double sizeMin;
  double opacity;  // < 0: unchanged
  int softEdge;    // -1: untouched
  // An empty string means that the brush must have no texture file after the preset.
  const wchar_t* texture;
  double textureEffect;  // < 0: default
};

// Pen, PenFade and PenInkPool have equal rows because they differ in post-processing, which the
// test after the table covers. Pencil2 and Pencil3 differ only in their texture file, as do
// EraserCanvas and EraserSketch.
const OldCase kOld[] = {
    {"Pen", BrushPresetP::SetPen, BRUSH_PEN, 15, true, false, 0, 1.0, -1, L"", -1},
    {"PenFade", BrushPresetP::SetPenFade, BRUSH_PEN, 15, true, false, 0, 1.0, -1, L"", -1},
    {"PenInkPool", BrushPresetP::SetPenInkPool, BRUSH_PEN, 15, true, false, 0, 1.0, -1, L"", -1},
    {"Pencil", BrushPresetP::SetPencil, BRUSH_PEN, 10, true, true, 0.3, 1.0, -1, L"", -1},
    {"Pencil2", BrushPresetP::SetPencil2, BRUSH_AIR, 12, true, true, 0.1, 0.75, -1,
     L"preset_canvas.vlp", 0.25},
    {"Pencil3", BrushPresetP::SetPencil3, BRUSH_AIR, 12, true, true, 0.1, 0.75, -1,
     L"preset_sketch.vlp", 0.25},
    {"Eraser", BrushPresetP::SetEraser, BRUSH_ERASE, 8.5, true, true, 0.6, 1.0, 0, L"", -1},
    {"EraserCanvas", BrushPresetP::SetEraserCanvas, BRUSH_ERASE, 50, true, true, 0.6, -1, 1,
     L"preset_canvas.vlp", -1},
    {"EraserSketch", BrushPresetP::SetEraserSketch, BRUSH_ERASE, 50, true, true, 0.6, -1, 1,
     L"preset_sketch.vlp", -1},
    {"Edge", BrushPresetP::SetEdge, BRUSH_EDGE, 15, true, false, 0.2, 1.0, -1, L"", -1},
    {"Edge2", BrushPresetP::SetEdge2, BRUSH_EDGE2, 15, true, false, 0.2, 1.0, -1, L"", -1},
    {"Air", BrushPresetP::SetAir, BRUSH_AIR, 50, true, true, 0.8, 0.2, -1, L"", -1},
    {"Air2", BrushPresetP::SetAir2, BRUSH_AIR, 100, true, true, 0.8, 0.2, -1, L"", -1},
    {"Water", BrushPresetP::SetWater, BRUSH_WC, 80, true, true, 0.5, 0.7, 1, L"", -1},
    {"Water2", BrushPresetP::SetWater2, BRUSH_WC, 80, true, true, 0.5, 0.75, 1, L"preset_noise.vlp",
     0.25},
    {"Blur", BrushPresetP::SetBlur, BRUSH_BLUR, 80, true, true, 0.8, 1.0, -1, L"", -1},
    {"Finger", BrushPresetP::SetFinger, BRUSH_FINGER, 50, true, false, 0.6, -1, -1, L"", -1},
    {"Mix", BrushPresetP::SetMix, BRUSH_MIX, 100, true, true, 0.7, 0.3, 1, L"", -1},
    {"Mix2", BrushPresetP::SetMix2, BRUSH_MIX, 70, true, true, 0.7, 0.2, 0, L"", -1},
};

TEST(BrushPresetOld, TableOfValues) {
  for (const OldCase& c : kOld) {
    SCOPED_TRACE(c.label);
    // Each preset runs with the soft edge off and then on. A single pass could not tell a preset
    // that leaves the flag alone from one that sets it to the value it already had.
    for (int soft = 0; soft < 2; ++soft) {
      CBrushInfo b;
      // No row of the table has 0.4, so a preset that leaves the brush opacity alone, such as
      // Finger, can be recognised.
      b.opacity = 0.4;
      b.unified.stroke[0].tips[0].softEdge = soft == 1;
      c.preset(&b, L"name");
      EXPECT_EQ(b.type, c.kind);
      EXPECT_EQ(b.size, c.size);
      EXPECT_EQ(b.baseSize, c.size);
      EXPECT_EQ(b.sizeMin, c.sizeMin);
      EXPECT_EQ(b.PressureSize(), c.pressureSize);
      EXPECT_EQ(b.PressureOpacity(), c.pressureOpacity);
      EXPECT_EQ(b.opacity, c.opacity < 0 ? 0.4 : c.opacity);
      EXPECT_EQ(Tip0(b).softEdge, c.softEdge < 0 ? soft == 1 : c.softEdge == 1);
      EXPECT_EQ(S0(b).textureFile, c.texture);
      EXPECT_EQ(S0(b).TextureEffect(), c.textureEffect < 0 ? 0.5 : c.textureEffect);
      // Finger puts its 0.2 into the opacity of the sub-stroke, not of the brush. The label is
      // wrapped in std::string because comparing two char pointers would compare addresses.
      EXPECT_EQ(S0(b).opacity, std::string(c.label) == "Finger" ? 0.2 : 1.0);
      EXPECT_EQ(b.name, L"name");
    }
  }
}

TEST(BrushPresetOld, PostProcessing) {
  CBrushInfo fade;
  BrushPresetP::SetPenFade(&fade, L"f");
  EXPECT_TRUE(fade.postProcess.enabled);
  EXPECT_EQ(fade.postProcess.fadeInLen, 0.5);
  EXPECT_EQ(fade.postProcess.fadeOutLen, 0.5);
  EXPECT_EQ(fade.postProcess.fadeFunc, CStrokePP::FADE_SMOOTH);
  EXPECT_EQ(fade.postProcess.stylusMul, 1.0);
  EXPECT_EQ(fade.postProcess.fingerMul, 1.0);
  EXPECT_EQ(fade.postProcess.inkPoolInLen, 0);
  EXPECT_EQ(fade.postProcess.inkPoolOutAdd, 0);

  CBrushInfo ink;
  BrushPresetP::SetPenInkPool(&ink, L"i");
  // The expected ink pool numbers come from a separate CStrokePP, so the test follows
  // SetInkPoolPreset instead of repeating its constants.
  CStrokePP preset;
  preset.SetInkPoolPreset();
  EXPECT_TRUE(ink.postProcess.enabled);
  // A new brush starts with a fadeInLen of 0.5, so a 0 here means that the preset cleared the
  // fade.
  EXPECT_EQ(ink.postProcess.fadeInLen, 0);
  EXPECT_EQ(ink.postProcess.fadeOutLen, 0);
  EXPECT_EQ(ink.postProcess.inkPoolInLen, preset.inkPoolInLen);
  EXPECT_EQ(ink.postProcess.inkPoolOutAdd, preset.inkPoolOutAdd);
  EXPECT_EQ(ink.postProcess.stylusMul, preset.stylusMul);

  CBrushInfo plain;
  BrushPresetP::SetPen(&plain, L"");
  EXPECT_FALSE(plain.postProcess.enabled);
  EXPECT_EQ(plain.name, L"");  // stored even when empty
}

// ---- Image presets ----

struct ImageCase {
  const char* label;
  BrushPresetP::TPreset preset;
  TBrushType kind;
  double size;
  // Pairs of row and value that the preset must produce. A row that is not listed keeps the
  // default of its kind.
  std::vector<std::pair<int, int>> rows;
};

// Some pairs repeat a default. Hira lowers row 0 from 25 to 10, while its 1 in row 1 and 0 in row
// 3 are what BRUSH_BITMAP_WC starts with. The three Star entries have equal values and differ only
// in the function called.
const ImageCase kImage[] = {
    {"Hira", BrushPresetP::SetBitmapHira, BRUSH_BITMAP_WC, 80, {{0, 10}, {1, 1}, {3, 0}}},
    {"Leaf", BrushPresetP::SetBitmapLeaf, BRUSH_SCATTER_WC, 100, {{1, 30}, {2, 40}}},
    {"Leaf2", BrushPresetP::SetBitmapLeaf2, BRUSH_SCATTER_WC, 100, {{1, 30}, {2, 40}}},
    {"Flower", BrushPresetP::SetBitmapFlower, BRUSH_SCATTER, 150, {{2, 50}, {7, 30}}},
    {"Particle", BrushPresetP::SetBitmapParticle, BRUSH_SCATTER, 150, {{1, 20}, {2, 100}, {7, 40}}},
    {"Star", BrushPresetP::SetBitmapStar, BRUSH_SCATTER, 100, {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
    {"Star2",
     BrushPresetP::SetBitmapStar2,
     BRUSH_SCATTER,
     100,
     {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
    {"Star3",
     BrushPresetP::SetBitmapStar3,
     BRUSH_SCATTER,
     100,
     {{0, 15}, {1, 30}, {2, 70}, {7, 70}}},
    {"Stalk", BrushPresetP::SetBitmapStalk, BRUSH_ROLLER, 60, {}},
    {"Stalk2", BrushPresetP::SetBitmapStalk2, BRUSH_ROLLER, 60, {}},
    {"Stalk3", BrushPresetP::SetBitmapStalk3, BRUSH_ROLLER, 60, {}},
    {"Arrow", BrushPresetP::SetBitmapArrow, BRUSH_ROLLER, 30, {}},
    {"Ramen", BrushPresetP::SetBitmapRamen, BRUSH_ROLLER, 80, {}},
    {"Corvan", BrushPresetP::SetBitmapCorvan, BRUSH_BITMAP, 80, {{0, 60}, {4, 0}}},
    {"Corvan2", BrushPresetP::SetBitmapCorvan2, BRUSH_PATTERN, 80, {}},
    {"Corvan3", BrushPresetP::SetBitmapCorvan3, BRUSH_ROLLER, 80, {{0, 0}, {2, 100}}},
};

TEST(BrushPresetImage, TableOfValuesOverTheKindDefaults) {
  for (const ImageCase& c : kImage) {
    SCOPED_TRACE(c.label);
    // The reference brush supplies the defaults of the kind, so the table needs to list just the
    // rows a preset sets.
    CBrushInfo reference;
    reference.SetType(c.kind);
    CBrushInfo b;
    b.opacity = 0.3;
    b.unified.stroke[0].tips[0].file = L"tip.png";
    // Size 5 and minimum 0.1 must be replaced, while the two pressure switches must survive.
    // Pressure to opacity starts on because changing to one of the kinds 12 to 15 turns it on
    // anyway, and starting with it off would make the check below fail for them.
    b.SetStatus(5, false, true, 0.1);
    c.preset(&b, L"img");
    EXPECT_EQ(b.type, c.kind);
    EXPECT_EQ(b.size, c.size);
    EXPECT_EQ(b.baseSize, c.size);
    EXPECT_EQ(b.sizeMin, 0.8);
    // Untouched: opacity, pressure switches and the tip file.
    EXPECT_EQ(b.opacity, 0.3);
    EXPECT_FALSE(b.PressureSize());
    EXPECT_TRUE(b.PressureOpacity());
    EXPECT_EQ(Tip0(b).file, L"tip.png");
    // The row loop relies on both brushes having the same number of rows, so a mismatch ends the
    // test here.
    ASSERT_EQ(b.property.num, reference.property.num);
    for (int r = 0; r < b.property.num; ++r) {
      // Starts from the default of the kind and is replaced if the preset lists this row. Flower,
      // for example, expects 50 instead of 20 in row 2.
      int want = reference.property.value[size_t(r)];
      for (auto [row, v] : c.rows) {
        if (row == r) want = v;
      }
      EXPECT_EQ(b.property.value[size_t(r)], want) << "row " << r;
    }
    EXPECT_EQ(b.name, L"img");
  }
}

TEST(BrushPresetImage, SameKindKeepsOtherRowsNewKindInstallsDefaults) {
  CBrushInfo scatter;
  scatter.SetScatter();
  // Every row gets 3, a value that the Star preset does not write. Since the brush already is a
  // scatter brush, no defaults are installed, and the rows Star leaves out keep the 3.
  for (int r = 0; r < 9; ++r) scatter.property.value[size_t(r)] = 3;
  BrushPresetP::SetBitmapStar(&scatter, L"s");
  for (int r : {3, 4, 5, 6, 8}) EXPECT_EQ(scatter.property.value[size_t(r)], 3) << r;
  EXPECT_EQ(scatter.property.value[0], 15);

  CBrushInfo pen;
  // Coming from a pen, the kind changes first and brings in its defaults. Star then writes rows 0,
  // 1, 2 and 7 over them.
  BrushPresetP::SetBitmapStar(&pen, L"s");
  CBrushInfo fresh;
  fresh.SetScatter();
  EXPECT_EQ(pen.property.num, 9);
  for (int r : {3, 4, 5, 6, 8}) {
    EXPECT_EQ(pen.property.value[size_t(r)], fresh.property.value[size_t(r)]) << r;
  }
}

TEST(BrushPresetImage, SizesClampOnlyForImagePresets) {
  // The old-style path stores its size unclamped; SetSize clamps.
  CBrushInfo b;
  // Both numbers lie outside the range of the clamping setters, and SetStatus keeps them. SetSize
  // below cuts the same 5000 to 2000 and carries baseSize along.
  b.SetStatus(5000, true, true, 3);
  EXPECT_EQ(b.size, 5000);
  EXPECT_EQ(b.sizeMin, 3);
  b.SetSize(5000, true);
  EXPECT_EQ(b.size, 2000);
  EXPECT_EQ(b.baseSize, 2000);
}

TEST(BrushPresetList, DefaultOrder) {
  const BrushPresetP::TPreset old[] = {
      BrushPresetP::SetPen,     BrushPresetP::SetPenFade, BrushPresetP::SetPencil,
      BrushPresetP::SetPencil2, BrushPresetP::SetPencil3, BrushPresetP::SetEraser,
      BrushPresetP::SetAir,     BrushPresetP::SetWater,   BrushPresetP::SetWater2,
      BrushPresetP::SetEdge,    BrushPresetP::SetEdge2,   BrushPresetP::SetBlur,
      BrushPresetP::SetFinger,  BrushPresetP::SetMix,     BrushPresetP::SetMix2};
  // The list must have the same length before the loop indexes both arrays. It holds 15 of the 19
  // presets in kOld: PenInkPool, EraserCanvas, EraserSketch and Air2 are not in it.
  ASSERT_EQ(std::size(old), size_t(BrushPresetP::kDefaultListOld));
  for (int i = 0; i < BrushPresetP::kDefaultListOld; ++i)
    EXPECT_EQ(BrushPresetP::kDefaultOld[i], old[i]) << i;
  const BrushPresetP::TPreset image[] = {
      BrushPresetP::SetBitmapHira,   BrushPresetP::SetBitmapFlower,   BrushPresetP::SetBitmapLeaf,
      BrushPresetP::SetBitmapLeaf2,  BrushPresetP::SetBitmapParticle, BrushPresetP::SetBitmapArrow,
      BrushPresetP::SetBitmapRamen,  BrushPresetP::SetBitmapStalk,    BrushPresetP::SetBitmapStalk2,
      BrushPresetP::SetBitmapStalk3, BrushPresetP::SetBitmapStar,     BrushPresetP::SetBitmapStar2,
      BrushPresetP::SetBitmapStar3};
  // Here 13 of the 16 presets in kImage are listed, without the three Corvan ones.
  ASSERT_EQ(std::size(image), size_t(BrushPresetP::kDefaultListImage));
  for (int i = 0; i < BrushPresetP::kDefaultListImage; ++i) {
    EXPECT_EQ(BrushPresetP::kDefaultImage[i].preset, image[i]) << i;
  }
  // The image presets leave the tip file alone, so the list pairs each preset with a file name.
  // EXPECT_STREQ compares the characters of the first and last names, not the pointers.
  EXPECT_STREQ(BrushPresetP::kDefaultImage[0].tipFile, L"bb_hirafude_rnd.png");
  EXPECT_STREQ(BrushPresetP::kDefaultImage[12].tipFile, L"bb_star3.png");
}

// ---- Unified presets ----

TEST(UnifiedPreset, DefaultResetsABitmapBrush) {
  CBrushInfo b;
  // Starting from a bitmap brush with nine rows, a name, a size and a second sub-stroke gives
  // SetDefault something to undo in each of these places.
  b.SetBitmap();
  ASSERT_EQ(b.property.num, 9);
  b.name = L"old";
  b.size = 77;
  b.unified.stroke[1].SetEnabled(true);
  const int id = b.uniqueId;
  U::SetDefault(&b);
  EXPECT_EQ(b.type, BRUSH_UNIFIED);
  EXPECT_EQ(b.property.num, 0);
  EXPECT_EQ(b.name, L"NONAME");
  EXPECT_EQ(b.size, 10);
  EXPECT_EQ(b.baseSize, 10);
  // The reset brush counts as a new one and gets a new identity.
  EXPECT_NE(b.uniqueId, id);
  EXPECT_TRUE(S0(b).Enabled());
  EXPECT_FALSE(b.unified.stroke[1].Enabled());
  EXPECT_FALSE(b.unified.stroke[2].Enabled());
  // Textures are on even in the two sub-strokes that are off, unlike after SetType(BRUSH_UNIFIED).
  for (const auto& s : b.unified.stroke) EXPECT_TRUE(s.TextureEnabled());
  EXPECT_TRUE(S0(b).opacityControl.enabled[kP]);
  EXPECT_EQ(b.unified.dest, CBrushUnified::DEST_COLOR);
  EXPECT_EQ(S0(b).Interval(), 0.1);
  EXPECT_FALSE(b.postProcess.enabled);
}

// Members the unified table names; -1 (or NaN) where the preset leaves SetDefault's value.
struct UnifiedCase {
  const char* label;
  // Unlike the presets of the brush list, these take no name, and the brush ends up as NONAME.
  void (*preset)(CBrushInfo*);
  int dest;
  double interval;
  bool prioritizeAA;
  double control;
  double s0Opacity;
  int mix;
  double gammaSize, gammaOpacity, sizeMin, size;
  int softEdge;  // -1 off; else softEdgeType, hardness below
  // Compared only when softEdge is 0 or more, so the 1 in the other rows is a filler.
  double hardness;
  bool eraser;
};

// IriNuki and InkPool repeat the values of GPen and differ from it in post-processing, checked in
// SpecialMembers. Smudge2 and Blur differ only in mix, and so do Marker and MarkerMix.
const UnifiedCase kUnified[] = {
    {"GPen", U::SetGPen, 2, 0.025, true, 0.8, 1.0, 0, 1, 1, 0, 10, -1, 1, false},
    {"BrushHard", U::SetBrushHard, 2, 0.075, true, 1, 1.0, 0, 0.8, 0.2, 0.05, 10, -1, 1, false},
    {"BrushSoft", U::SetBrushSoft, 2, 0.075, false, 1, 1.0, 0, 1, 1, 0.7, 10, 0, 0.8, false},
    {"WaterColor", U::SetWaterColor, 2, 0.075, false, 1, 0.4, 1, 1, 1, 0.7, 10, -1, 1, false},
    {"WaterColorNew", U::SetWaterColorNew, 2, 0.03, false, 1, 1.0, 1, 1, 1, 0.7, 10, -1, 1, false},
    {"Smudge", U::SetSmudge, 2, 0.075, false, 1, 0.2, 1, 1, 1, 0.7, 10, -1, 1, false},
    {"Smudge2", U::SetSmudge2, 2, 0.025, false, 1, 1.0, 2, 1, 1, 0.7, 100, 1, 2.0, false},
    {"Blur", U::SetBlur, 2, 0.025, false, 1, 1.0, 3, 1, 1, 0.7, 100, 1, 2.0, false},
    {"EraserHard", U::SetEraserHard, 1, 0.075, true, 0.5, 1.0, 0, 1, 1, 0.7, 10, -1, 1, true},
    {"EraserSoft", U::SetEraserSoft, 2, 0.075, false, 1, 1.0, 0, 1, 1, 0.7, 10, 0, 0.8, true},
    {"IriNuki", U::SetIriNuki, 2, 0.025, true, 0.8, 1.0, 0, 1, 1, 0, 10, -1, 1, false},
    {"InkPool", U::SetInkPool, 2, 0.025, true, 0.8, 1.0, 0, 1, 1, 0, 10, -1, 1, false},
    {"OldBrushPen", U::SetOldBrushPen, 2, 0.05, true, 1, 1.0, 0, 1, 1, 0, 10, -1, 1, false},
    {"OldBrushAir", U::SetOldBrushAir, 1, 0.1, false, 1, 1.0, 0, 1, 1, 0, 10, -1, 1, false},
    {"Marker", U::SetMarker, 2, 0.03, true, 1, 1.0, 0, 1, 1, 0.55, 10, -1, 1, false},
    {"MarkerMix", U::SetMarkerMix, 2, 0.03, true, 1, 1.0, 1, 1, 1, 0.55, 10, -1, 1, false},
};

TEST(UnifiedPreset, TableOfValues) {
  for (const UnifiedCase& c : kUnified) {
    SCOPED_TRACE(c.label);
    CBrushInfo b;
    c.preset(&b);
    EXPECT_EQ(b.type, BRUSH_UNIFIED);
    EXPECT_EQ(int(b.unified.dest), c.dest);
    // The interval is compared with a tolerance of a few rounding steps, while the members below
    // must match exactly.
    EXPECT_DOUBLE_EQ(S0(b).Interval(), c.interval);
    EXPECT_EQ(S0(b).prioritizeAA, c.prioritizeAA);
    EXPECT_EQ(b.control, c.control);
    EXPECT_EQ(S0(b).opacity, c.s0Opacity);
    EXPECT_EQ(int(S0(b).mixColor), c.mix);
    EXPECT_EQ(b.gammaSize, c.gammaSize);
    EXPECT_EQ(b.gammaOpacity, c.gammaOpacity);
    EXPECT_EQ(b.sizeMin, c.sizeMin);
    EXPECT_EQ(b.size, c.size);
    EXPECT_EQ(b.baseSize, c.size);
    EXPECT_EQ(Tip0(b).softEdge, c.softEdge >= 0);
    // With the soft edge off, type and hardness are not checked.
    if (c.softEdge >= 0) {
      EXPECT_EQ(Tip0(b).softEdgeType, c.softEdge);
      EXPECT_EQ(Tip0(b).softEdgeHardness, c.hardness);
    }
    EXPECT_EQ(b.unified.eraser, c.eraser);
    EXPECT_EQ(b.name, L"NONAME");
  }
}

TEST(UnifiedPreset, SpecialMembers) {
  CBrushInfo wc;
  U::SetWaterColor(&wc);
  EXPECT_TRUE(S0(wc).opacityByInterval);
  EXPECT_TRUE(S0(wc).wcAroundEnabled);
  EXPECT_EQ(S0(wc).wcAround, 70);
  EXPECT_EQ(S0(wc).wcBrush, 30);

  CBrushInfo nw;
  U::SetWaterColorNew(&nw);
  EXPECT_EQ(S0(nw).wcMix, 50);
  EXPECT_EQ(S0(nw).wcWater, 20);
  EXPECT_EQ(S0(nw).wcExt, 0);

  CBrushInfo eraser;
  U::SetEraserHard(&eraser);
  // The hard eraser has pressure to opacity switched off and carries a pressure multiplier of 1.5.
  EXPECT_EQ(S0(eraser).pressureMul, 1.5);
  EXPECT_FALSE(S0(eraser).opacityControl.enabled[kP]);

  // Both have the table values of GPen, so post-processing tells them apart: IriNuki fades in over
  // 0.5, while InkPool has no fade and a positive ink pool length.
  CBrushInfo iri, ink;
  U::SetIriNuki(&iri);
  U::SetInkPool(&ink);
  EXPECT_TRUE(iri.postProcess.enabled);
  EXPECT_EQ(iri.postProcess.fadeInLen, 0.5);
  EXPECT_TRUE(ink.postProcess.enabled);
  EXPECT_EQ(ink.postProcess.fadeInLen, 0);
  EXPECT_GT(ink.postProcess.inkPoolInLen, 0);

  CBrushInfo marker;
  U::SetMarker(&marker);
  // Pressure is the one input that drives the marker's opacity. The middle control point at (0.5,
  // 0.2) bends the curve below a straight line, so half pressure stays faint.
  const CBrushInputControl& c = S0(marker).opacityControl;
  EXPECT_TRUE(c.enabled[kP]);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(c.enabled[size_t(i)]);
  const auto& pts = c.curve[kP].ControlPoints();
  // An ASSERT, because the next lines read the second point.
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1].x, 0.5);
  EXPECT_EQ(pts[1].y, 0.2);
  EXPECT_EQ(Tip0(marker).type, CBrushUnifiedTip::TYPE_CIRCLE);
}

TEST(UnifiedPreset, SampleEqualsDefault) {
  // Zero, a negative and a large argument lead to the same brush, so in these cases the argument
  // has no effect.
  for (int arg : {0, -7, 12345}) {
    CBrushInfo a, b;
    U::SetDefault(&a);
    U::SetSample(&b, arg);
    b.uniqueId = a.uniqueId;
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.unified.dest, a.unified.dest);
    EXPECT_EQ(S0(b).interval, S0(a).interval);
    EXPECT_EQ(b.size, a.size);
  }
}

// Source texture and two targets for the presets that take textures. Only t gets pixels here; t2
// and t2i stay empty until a preset prepares them. Brushes keep a pointer to t, so this must be
// declared before them and live longer.
struct Textures {
  CImage8 t, t2, t2i;
  Textures() {
    t.Resize(4, 4);
    t.Fill(TBpp8{200});
  }
};

// Builds a tip image of uniform density. Resize comes first, since Fill needs pixels to write to.
CImage8 Tip(int w, int h, uint8_t v) {
  CImage8 tip;
  tip.Resize(w, h);
  tip.Fill(TBpp8{v});
  return tip;
}

TEST(UnifiedPreset, PencilTextures) {
  struct Case {
    const char* label;
    // Serves as the expected textureOp and also selects the preset to call: 1 for hard, 2 for
    // soft.
    int op;
    double strength;
  } const cases[] = {{"Hard", 1, 0.5}, {"Soft", 2, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new set for each case, so t2 and t2i start empty and the checks below cannot pass on the
    // work of the previous preset.
    Textures tex;
    CBrushInfo b;
    if (c.op == 1) U::SetPencil_Hard(&b, &tex.t, &tex.t2, &tex.t2i);
    else U::SetPencil_Soft(&b, &tex.t, &tex.t2, &tex.t2i);
    EXPECT_EQ(S0(b).texture, &tex.t);
    EXPECT_EQ(tex.t2.Width(), 4);  // prepared
    // The inverted texture holds 255 minus the source value: 255 - 200 = 55.
    EXPECT_EQ(tex.t2i.PixelAddress(0, 0)->v, 55);
    EXPECT_EQ(S0(b).textureOp, c.op);
    EXPECT_EQ(S0(b).textureEffect, c.strength);
    EXPECT_EQ(S0(b).opacity, 0.5);
    EXPECT_EQ(b.sizeMin, 0.5);
    EXPECT_TRUE(Tip0(b).softEdge);
    EXPECT_EQ(Tip0(b).softEdgeHardness, 2.0);
    EXPECT_EQ(Tip0(b).softEdgeType, 0);
    EXPECT_EQ(b.gammaSize, 0.2);
    EXPECT_EQ(b.gammaOpacity, 0.5);
  }
}

TEST(UnifiedPreset, ImagePresetsShareTheLastTip) {
  Textures tex;
  // The two tips differ in size and density, which shows whose image is in the shared set
  // afterwards.
  const CImage8 first = Tip(5, 3, 255), second = Tip(7, 2, 128);
  CBrushInfo a, b;
  U::SetFeltPen(&a, &first, &tex.t, &tex.t2, &tex.t2i);
  U::SetOilPastel(&b, &second, &tex.t, &tex.t2, &tex.t2i);
  // Both brushes point to the one global material set, and each image preset replaces its content.
  // The set holds one image, the 7 by 2 tip of the second call, so brush a has lost its 5 by 3
  // tip. A brush that needs its own tip must have its preset applied last.
  EXPECT_EQ(S0(a).material, &gUnifiedMaterial);
  EXPECT_EQ(S0(b).material, &gUnifiedMaterial);
  EXPECT_EQ(gUnifiedMaterial.Num(), 1);
  const CStrokeMaterial* m = gUnifiedMaterial.SM(0);
  EXPECT_EQ(m->image.Width(), 7);
  EXPECT_EQ(m->image.Height(), 2);
  EXPECT_EQ(m->layerIndex, 0);
  // Density 128 as paint: alpha carries it.
  EXPECT_EQ(m->image.PixelAddress(0, 0)->a, 128);
}

TEST(UnifiedPreset, ImagePresetValues) {
  Textures tex;
  const CImage8 tip = Tip(3, 3, 255);
  CBrushInfo felt, oil, flat, flatOld, pencil;
  U::SetFeltPen(&felt, &tip, &tex.t, &tex.t2, &tex.t2i);
  EXPECT_EQ(felt.unified.dest, CBrushUnified::DEST_LAYER);
  EXPECT_EQ(Tip0(felt).type, CBrushUnifiedTip::TYPE_BMP);
  EXPECT_DOUBLE_EQ(S0(felt).interval, 0.1);
  EXPECT_EQ(Tip0(felt).rotType, CBrushUnifiedTip::ROT_NONE);
  EXPECT_EQ(S0(felt).textureOp, 1);
  EXPECT_EQ(S0(felt).textureEffect, 0.5);
  EXPECT_TRUE(S0(felt).prioritizeAA);
  EXPECT_EQ(felt.sizeMin, 1.0);
  EXPECT_EQ(felt.gammaOpacity, 0.1);
  // GammaSize gives 1 at each tested pressure, even at 0. Together with a minimum of 1.0, which
  // leaves no variable part, the pen keeps its full width however lightly it is pressed.
  felt.Activate(TBpp32{}, TBpp32{});
  for (double p : {0.0, 0.3, 1.0}) EXPECT_EQ(felt.GammaSize(p), 1.0) << p;

  U::SetOilPastel(&oil, &tip, &tex.t, &tex.t2, &tex.t2i);
  EXPECT_EQ(Tip0(oil).rotType, CBrushUnifiedTip::ROT_ALONG);
  EXPECT_EQ(Tip0(oil).rotDeg, -180);
  EXPECT_EQ(S0(oil).textureOp, 0);
  EXPECT_EQ(S0(oil).textureEffect, 0.8);
  EXPECT_EQ(oil.gammaOpacity, 0.05);

  // Without a source texture the brush gets no texture pointers at all, even though both targets
  // are passed in.
  U::SetOldFlat(&flat, &tip, nullptr, &tex.t2, &tex.t2i);
  EXPECT_EQ(S0(flat).texture, nullptr);
  EXPECT_EQ(S0(flat).texture2, nullptr);
  EXPECT_EQ(S0(flat).texture2Inv, nullptr);
  EXPECT_EQ(flat.unified.dest, CBrushUnified::DEST_COLOR);
  EXPECT_EQ(Tip0(flat).rotDeg, -54);
  EXPECT_DOUBLE_EQ(S0(flat).interval, 0.02);
  EXPECT_EQ(flat.sizeMin, 0.8);

  U::SetOldFlat_Old(&flatOld, &tip, &tex.t, &tex.t2, &tex.t2i);
  EXPECT_EQ(flatOld.type, BRUSH_BITMAP);
  // This preset makes a bitmap brush, so its settings live in property rows. Row 0, the drawing
  // interval, is at its minimum of 2, and the rotation angle in row 2 is 35 instead of the default
  // 50.
  const int rows[] = {2, 0, 35, 0, 1, 0, 0, 0};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(flatOld.property.value[size_t(r)], rows[r]) << r;
  EXPECT_EQ(S0(flatOld).texture, &tex.t);
  // The tip still comes from the shared set, although the brush is not a unified one.
  EXPECT_EQ(S0(flatOld).material, &gUnifiedMaterial);

  U::SetOldPencil(&pencil, &tip, &tex.t, &tex.t2, &tex.t2i);
  // Scattering is a switch of the sub-stroke here, so the brush remains unified instead of
  // becoming one of the scatter kinds.
  EXPECT_TRUE(S0(pencil).scatter);
  EXPECT_EQ(S0(pencil).scatterTimes, 7);
  EXPECT_EQ(S0(pencil).scatterSizePer, 160);
  EXPECT_EQ(S0(pencil).scatterSpread, 0.4);
  EXPECT_EQ(Tip0(pencil).rotRandomPer, 100);
  EXPECT_EQ(Tip0(pencil).colorJitter.alpha, 100);
  EXPECT_EQ(S0(pencil).texture, &tex.t);
  EXPECT_EQ(pencil.sizeMin, 0.5);
}

}  // namespace
