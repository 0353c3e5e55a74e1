// Brush information: kinds and their rows, sizes, activation, switches, files and the static
// conversions.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

// Both constants index the per-input arrays of an input control. Its table, curve and enabled
// members have one entry for each of four inputs.
constexpr int P = CBrushInputControl::INPUT_PRESSURE;
constexpr int V = CBrushInputControl::INPUT_SPEED;
// Two opaque colours for the calls to Activate, which takes a pair of them.
const TBpp32 kBlack = TBpp32::FromValue(0xFF000000), kWhite = TBpp32::FromValue(0xFFFFFFFF);

// One expected property row. needsRow holds the index of another row of the same kind, or -1 for
// none: rows 5 and 6 of kind 11 name row 4, the foreground colour switch. An offset of -50 occurs
// only on 0..100 rows with a default of 50.
struct Row {
  int kind, row;
  const wchar_t* label;
  int minimum, maximum, def, offset, needsRow;
  bool needsMaterials;
};

// Every row of every kind.
const Row kRows[] = {
    {2, 0, L"混ざりやすさ", 0, 100, 70, 0, -1, false},
    {2, 1, L"色補充", 0, 100, 30, 0, -1, false},
    {3, 0, L"貫通消し", 0, 1, 0, 0, -1, false},
    {5, 0, L"ふち幅 (%)", 5, 80, 25, 0, -1, false},
    {5, 1, L"色の入れ替え", 0, 1, 0, 0, -1, false},
    {6, 0, L"ふち幅 (px)", 1, 100, 2, 0, -1, false},
    {6, 1, L"色の入れ替え", 0, 1, 0, 0, -1, false},
    {7, 0, L"ぼかし量", 0, 100, 40, 0, -1, false},
    {8, 0, L"柔らかさ", 0, 100, 50, 0, -1, false},
    {11, 0, L"描画間隔", 2, 100, 50, 0, -1, false},
    {11, 1, L"沿って回転", 0, 1, 1, 0, -1, false},
    {11, 2, L"回転角", 0, 100, 50, -50, -1, false},
    {11, 3, L"ランダム回転", 0, 100, 0, 0, -1, false},
    {11, 4, L"前景色の適用", 0, 1, 1, 0, -1, false},
    {11, 5, L"色ジッター", 0, 100, 0, 0, 4, false},
    {11, 6, L"色相ジッター", 0, 100, 0, 0, 4, false},
    {11, 7, L"ランダム回転2", 0, 100, 0, 0, -1, false},
    {11, 8, L"ランダム素材", 0, 1, 0, 0, -1, true},
    {12, 0, L"描画間隔", 2, 100, 25, 0, -1, false},
    {12, 1, L"沿って回転", 0, 1, 1, 0, -1, false},
    {12, 2, L"回転角", 0, 100, 50, -50, -1, false},
    {12, 3, L"ランダム回転", 0, 100, 0, 0, -1, false},
    {12, 4, L"混ざりやすさ", 0, 100, 70, 0, -1, false},
    {12, 5, L"色補充", 0, 100, 30, 0, -1, false},
    {12, 6, L"ランダム回転2", 0, 100, 0, 0, -1, false},
    {12, 7, L"ランダム素材", 0, 1, 0, 0, -1, true},
    {13, 0, L"散布強さ", 1, 100, 20, 0, -1, false},
    {13, 1, L"粒子サイズ", 5, 100, 30, 0, -1, false},
    {13, 2, L"粒子ランダム", 0, 100, 20, 0, -1, false},
    {13, 3, L"沿って回転", 0, 1, 1, 0, -1, false},
    {13, 4, L"回転角", 0, 100, 50, -50, -1, false},
    {13, 5, L"ランダム回転", 0, 100, 100, 0, -1, false},
    {13, 6, L"前景色の適用", 0, 1, 1, 0, -1, false},
    {13, 7, L"色ジッター", 0, 100, 40, 0, 6, false},
    {13, 8, L"色相ジッター", 0, 100, 0, 0, 6, false},
    {14, 0, L"散布強さ", 1, 100, 80, 0, -1, false},
    {14, 1, L"粒子サイズ", 5, 100, 50, 0, -1, false},
    {14, 2, L"粒子ランダム", 0, 100, 20, 0, -1, false},
    {14, 3, L"沿って回転", 0, 1, 1, 0, -1, false},
    {14, 4, L"回転角", 0, 100, 50, -50, -1, false},
    {14, 5, L"ランダム回転", 0, 100, 100, 0, -1, false},
    {14, 6, L"混ざりやすさ", 0, 100, 70, 0, -1, false},
    {14, 7, L"色補充", 0, 100, 30, 0, -1, false},
    {15, 0, L"散布強さ", 1, 100, 80, 0, -1, false},
    {15, 1, L"粒子サイズ", 5, 100, 50, 0, -1, false},
    {15, 2, L"粒子ランダム", 0, 100, 20, 0, -1, false},
    {15, 3, L"沿って回転", 0, 1, 1, 0, -1, false},
    {15, 4, L"回転角", 0, 100, 50, -50, -1, false},
    {15, 5, L"ランダム回転", 0, 100, 100, 0, -1, false},
    {17, 0, L"前景色の適用", 0, 1, 0, 0, -1, false},
    {17, 1, L"トーン化する", 0, 1, 0, 0, -1, false},
    {18, 0, L"前景色の適用", 0, 1, 1, 0, -1, false},
    {18, 1, L"色相", 0, 100, 0, 0, -1, false},
    {18, 2, L"色相ジッター", 0, 100, 0, 0, -1, false},
    {18, 3, L"一巡だけ描画", 0, 1, 0, 0, -1, false},
    {18, 4, L"繰り返し描画", 0, 1, 1, 0, -1, true},
    {18, 5, L"ランダム描画", 0, 1, 0, 0, -1, true},
};

// Kinds with no entry in kRows, such as 0 and 10, must report a row count of 0. The others are
// compared field by field, with kind and row printed on a mismatch.
TEST(BrushInfo, EveryKindSetsUpItsRows) {
  int rowsSeen = 0;
  for (int kind = 0; kind < kBrushTypeNum; ++kind) {
    CBrushInfo b;
    b.SetStatus(10, false, false, 0);  // pressure to opacity off, to see who turns it on
    b.SetType(TBrushType(kind));
    if (kind == BRUSH_LIQUIFY) {
      EXPECT_EQ(b.Type(), BRUSH_PEN);  // not reachable through SetType
      b.SetLiquify();
      EXPECT_EQ(b.property.liquifyStrength, 10);
      EXPECT_EQ(b.property.liquifyMode, 0);
    }
    EXPECT_EQ(b.Type(), kind);
    // Only becoming a liquify brush makes its strokes one open edit.
    EXPECT_EQ(b.liquifyClearsLayerCopy, kind != BRUSH_LIQUIFY) << kind;
    // Counts the expected rows of this kind. Comparing it with property.num below catches a kind
    // that installs one row too many, which no table entry would reveal.
    int n = 0;
    for (const Row& r : kRows) {
      if (r.kind != kind) continue;
      ++n;
      const size_t i = size_t(r.row);
      EXPECT_EQ(b.property.label[i], r.label) << kind << " " << r.row;
      EXPECT_EQ(b.property.minimum[i], r.minimum) << kind << " " << r.row;
      EXPECT_EQ(b.property.maximum[i], r.maximum) << kind << " " << r.row;
      EXPECT_EQ(b.property.defaultValue[i], r.def) << kind << " " << r.row;
      EXPECT_EQ(b.property.value[i], r.def) << kind << " " << r.row;
      EXPECT_EQ(b.property.displayOffset[i], r.offset) << kind << " " << r.row;
      EXPECT_EQ(b.property.needsRow[i], r.needsRow) << kind << " " << r.row;
      EXPECT_EQ(b.property.needsMaterials[i], r.needsMaterials) << kind << " " << r.row;
    }
    EXPECT_EQ(b.property.num, n) << kind;
    rowsSeen += n;
    // Kinds 12 to 15 turn pressure to opacity on. The remaining kinds must leave it off, as
    // SetStatus set it above.
    const bool opacityOn = kind >= BRUSH_BITMAP_WC && kind <= BRUSH_SCATTER_MIX;
    EXPECT_EQ(b.PressureOpacity(), opacityOn) << kind;
    // A unified brush reached through SetType has its texture off in every sub-stroke, whereas
    // CUnifiedPreset::SetDefault leaves it on.
    for (const CBrushUnifiedStroke& s : b.unified.stroke) {
      EXPECT_EQ(s.TextureEnabled(), kind != BRUSH_UNIFIED) << kind;
    }
  }
  // This is the length of kRows. An entry with a kind number outside the loop would be skipped
  // silently by the continue above, and only this sum would show it.
  EXPECT_EQ(rowsSeen, 57);
  // The labels are stored as UTF-32 code points: one wide character per kana or kanji.
  CBrushInfo b;
  b.SetEdge();
  EXPECT_EQ(b.property.label[0].size(), 7u);
  EXPECT_EQ(b.property.label[0][0], L'\u3075');
}

// Rows are installed when the kind changes, not each time SetType is called, so 77 survives a
// second BRUSH_BITMAP although the default is 50.
TEST(BrushInfo, KindChangesKeepOrReplaceRows) {
  CBrushInfo b;
  b.SetType(BRUSH_BITMAP);
  b.property.value[0] = 77;
  b.SetType(BRUSH_BITMAP);
  EXPECT_EQ(b.property.value[0], 77);
  // Changing to a pen, which has no rows, sets the count to 0 without clearing the arrays. Code
  // that walks the rows must therefore stop at num.
  b.SetType(BRUSH_PEN);
  EXPECT_EQ(b.property.num, 0);
  EXPECT_EQ(b.property.value[0], 77);  // stale, beyond the count
  // SetType ignores both numbers: 20 is the liquify kind, which has its own setter, and -3 is no
  // kind at all.
  b.SetType(TBrushType(20));
  b.SetType(TBrushType(-3));
  EXPECT_EQ(b.Type(), BRUSH_PEN);
  // Row templates ignore rows outside 0..9.
  b.SetDefaultPropRot(8, 9, 10, true);
  // The second argument places the rotation angle, so it lands in row 9, the last valid one, while
  // row 10 is dropped.
  EXPECT_EQ(b.property.label[9], L"回転角");
  // needsRow is derived as the first jitter row minus one: 5 gives 4 for kind 11, 7 gives 6 for
  // kind 13, and -1 gives -2 here. Row -1 itself is not written, but row 0 still is.
  b.SetDefaultPropJitter(-1, 0, true);
  EXPECT_EQ(b.property.needsRow[0], -2);
}

TEST(BrushInfo, KeywordsOfTheKinds) {
  const char* words[] = {"pen",      "air",     "wc",        "erase",      "pen",     "edge",
                         "edge2",    "blur",    "finger",    "mix",        "program", "bitmap",
                         "bitmapwc", "scatter", "scatterwc", "scattermix", "pen",     "pattern",
                         "roller",   "unified", "pen"};
  for (int k = 0; k < kBrushTypeNum; ++k) {
    EXPECT_EQ(BrushType2Str(TBrushType(k)), words[k]);
    // Kinds 4, 16 and 20 share the word "pen" with kind 0, so the way back from them ends at
    // BRUSH_PEN instead of the starting kind.
    const TBrushType back = Str2BrushType(words[k]);
    EXPECT_EQ(back, k == 4 || k == 16 || k == 20 ? BRUSH_PEN : TBrushType(k));
  }
  // Matching is case-sensitive. An unknown word becomes a pen, just as an unknown kind is written
  // as "pen".
  EXPECT_EQ(Str2BrushType("Bitmap"), BRUSH_PEN);
  EXPECT_EQ(BrushType2Str(TBrushType(99)), "pen");
}

TEST(BrushInfo, DefaultsInitializeAndCopy) {
  CBrushInfo b;
  EXPECT_EQ(b.Type(), BRUSH_PEN);
  EXPECT_EQ(b.name, L"NONAME");
  EXPECT_EQ(b.group, -1);
  EXPECT_EQ(b.blend, BLEND_NORMAL);
  EXPECT_EQ(b.Size(), 10);
  EXPECT_EQ(b.baseSize, 10);
  EXPECT_EQ(b.sizeMin, 0);
  EXPECT_EQ(b.opacity, 1);
  EXPECT_EQ(b.correction, -1);
  EXPECT_EQ(b.property.num, 0);
  EXPECT_EQ(b.unified.StrokeNum(), 1);
  EXPECT_FALSE(b.activated);
  EXPECT_FALSE(b.postProcess.enabled);
  EXPECT_EQ(b.postProcess.fadeInLen, 0.5);
  EXPECT_EQ(b.Opacity8(), 255);

  // Identities are handed out in turn; copies share theirs.
  CBrushInfo c;
  // The numbers are consecutive because no other brush is built between b and c. PeekUniqueID
  // reports the number the next brush would get.
  EXPECT_EQ(c.uniqueId, b.uniqueId + 1);
  EXPECT_EQ(CBrushInfo::PeekUniqueID(), c.uniqueId + 1);
  CImage8 tex;
  // The brush holds a pointer to tex and Copy hands on the same pointer, so the image must outlive
  // both brushes.
  b.unified.stroke[0].texture = &tex;
  b.SetBitmap();
  b.name = L"x";
  // Activating before the Copy shows that built tables are copied too, here the 65536 entries for
  // pressure to size.
  b.Activate(kBlack, kWhite);
  c.Copy(&b);
  EXPECT_EQ(c.uniqueId, b.uniqueId);
  EXPECT_TRUE(c.activated);
  EXPECT_EQ(c.unified.stroke[0].texture, &tex);
  EXPECT_EQ(c.unified.stroke[0].sizeControl.table[P].size(), 65536u);
  EXPECT_EQ(c.property.num, 9);
  const CBrushInfo d(c);
  EXPECT_EQ(d.name, L"x");

  // After the Copy, c carries the number of b. Noting it first shows that Initialize gives c an
  // identity of its own again.
  const int before = c.uniqueId;
  c.opacity = 0.5;
  c.postProcess.enabled = true;
  c.property.value[0] = 3;
  c.Initialize();
  EXPECT_NE(c.uniqueId, before);
  EXPECT_EQ(c.Type(), BRUSH_PEN);
  EXPECT_EQ(c.opacity, 1);
  EXPECT_FALSE(c.activated);
  EXPECT_FALSE(c.postProcess.enabled);
  EXPECT_EQ(c.property.num, 0);
  EXPECT_EQ(c.property.value[0], 3);
}

// Brushes are built on the stroke worker as well as the UI thread: no two may share an
// identity.
TEST(BrushInfoThreads, IdentitiesStayUnique) {
  // Each thread appends to its own list, so the lists need no lock. The captured references stay
  // valid because ids is a fixed array that outlives the joined threads.
  std::vector<int32_t> ids[4];
  std::vector<std::thread> threads;
  for (auto& list : ids) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 50; ++i) list.push_back(CBrushInfo().uniqueId);
    });
  }
  // Joining must come before the lists are read: it ends the writers and makes their entries
  // visible here.
  for (std::thread& t : threads) t.join();
  // A set drops repeats. Four threads with 50 brushes each give 200 numbers, and a single clash
  // would leave 199.
  std::set<int32_t> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), 200u);
}

TEST(BrushInfo, SizesAndCurves) {
  CBrushInfo b;
  // SetSize clamps to 0.1..2000, and its flag decides whether baseSize follows. Below, 5000 with
  // false moves size to 2000 while baseSize stays at 0.1.
  b.SetSize(0.05, true);
  EXPECT_EQ(b.size, 0.1);
  EXPECT_EQ(b.baseSize, 0.1);
  b.SetSize(5000, false);
  EXPECT_EQ(b.size, 2000);
  EXPECT_EQ(b.baseSize, 0.1);
  b.SetSizeTemp(-4);
  EXPECT_EQ(b.size, 0.1);
  b.SetSizeMin(3);
  EXPECT_EQ(b.sizeMin, 1);
  // SetStatus stores 9000 and 2 as given, past the limits that SetSize and SetSizeMin apply.
  // ForceSize then brings size back into range and sets baseSize to match.
  b.SetStatus(9000, false, true, 2);
  EXPECT_EQ(b.size, 9000);
  EXPECT_EQ(b.sizeMin, 2);
  EXPECT_TRUE(b.PressureOpacity());
  EXPECT_FALSE(b.PressureSize());
  b.ForceSize();
  EXPECT_EQ(b.size, 2000);
  EXPECT_EQ(b.baseSize, 2000);

  // Size with a bent pressure curve and a speed input taken at its middle.
  CBrushInfo s;
  // The size splits into a fixed part m = 10 * 0.2 and the rest r = 10 - 2. Input factors scale r
  // alone, so the brush never gets thinner than m.
  s.SetStatus(10, true, false, 0.2);  // m = 2, r = 8
  CBrushInputControl& c = s.unified.stroke[0].sizeControl;
  c.curve[P].Clear({{0, 0}, {1, 0.5}});
  c.enabled[V] = true;
  // Before activation neither the bent curve nor the speed input counts, which leaves 8 * 0.5 + 2
  // = 6.
  EXPECT_EQ(s.Size(0.5), 8 * 0.5 + 2);  // tables not built: raw pressure
  EXPECT_EQ(s.SizeU(0), 10);
  s.Activate(kBlack, kWhite);
  // Reads the built pressure table at index int(0.5 * 65535) = 32767 and scales the entry back to
  // 0..1. The further 0.5 in the next expectation is the speed input, for which Size has no
  // argument.
  const double f = c.table[P][size_t(int(0.5 * 65535))] / 65535;
  EXPECT_EQ(s.Size(0.5), 8 * f * 0.5 + 2);
  // With size 20 the parts are 4 and 16. Pressure drops out, and the speed's 0.5 gives 16 * 0.5 +
  // 4 = 12.
  EXPECT_EQ(s.Size(20, 1.5), 16 * 0.5 + 4);  // pressure outside 0..1: factor 1
  EXPECT_EQ(s.SizeU(0, 10, 0.5, 0.25), 8 * (f * 0.25) + 2);
  EXPECT_EQ(s.SizeU(0, 10, 0.5, 1.5), 8 * f + 2);  // speed outside 0..1: not applied
  EXPECT_EQ(s.SizeU(0), 8 * (c.table[P][65535] / 65535 * 0.5) + 2);
  // With size 30 the parts are 6 and 24, giving 18. The bent curve and the speed switch belong to
  // sub-stroke 0, so the last argument has no effect here.
  EXPECT_EQ(s.SizeU(1, 30, 0.5, 0.5), 24 * 0.5 + 6);  // sub-stroke 1: pressure on, identity
  // Dropping the tables brings back the result 6, although the curve itself is still bent.
  s.Deactivate();
  EXPECT_EQ(s.Size(0.5), 8 * 0.5 + 2);

  CBrushInfo g;
  // The three settings act as exponents: 0.5 squared is 0.25, the square root of 0.25 is 0.5, and
  // 0.5 cubed is 0.125. A negative input gives 0, where a plain cube of -1 would give -1.
  g.control = 2;
  g.gammaSize = 0.5;
  g.gammaOpacity = 3;
  EXPECT_EQ(g.Control(0.5), 0.25);
  EXPECT_EQ(g.GammaSize(0.25), 0.5);
  EXPECT_EQ(g.GammaOpacity(0.5), 0.125);
  EXPECT_EQ(g.GammaOpacity(-1), 0);
  g.opacity = 0.5;
  // Both conversions cut the fraction off instead of rounding: 0.5 * 255 = 127.5 becomes 127, and
  // 32767.5 becomes 32767.
  EXPECT_EQ(g.Opacity8(), 127);
  EXPECT_EQ(g.Opacity16(), 32767);
}

// Only the inputs that are on get a table; after Deactivate every evaluation falls back.
TEST(BrushInfo, ActivateBuildsOnlyInputsThatAreOn) {
  CBrushInfo b;
  b.SetUnified();
  // The switch has to be set before Activate, which builds tables for the inputs that are on at
  // that moment.
  b.unified.stroke[1].ofsControl.enabled[V] = true;
  b.Deactivate();  // not activated: nothing
  b.Activate(TBpp32::FromValue(0xFF102030), kWhite);
  int built = 0;
  for (CBrushUnifiedStroke& s : b.unified.stroke) {
    for (CBrushInputControl* c : s.Controls()) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->Built(i), c->enabled[size_t(i)]);
        built += c->Built(i);
      }
    }
    // An ASSERT, because the next line reads entry 0, which does not exist if the map was not
    // built.
    ASSERT_EQ(s.gradMap8.colors.size(), 65536u);
    EXPECT_EQ(s.gradMap8.colors[0].Value(), 0xFF102030u);
    EXPECT_EQ(s.gradMap16.colors.size(), 65536u);
  }
  // Sub-strokes that are off count as well: sub-stroke 2 is off after SetUnified and still gets
  // its four pressure tables.
  EXPECT_EQ(built, 3 * 4 + 1);  // size, opacity, grad and tip-index pressure, and one speed
  EXPECT_TRUE(b.activated);

  CBrushUnifiedStroke& s0 = b.unified.stroke[0];
  // Switched on after Activate, so the effect is evaluated without a table: the default effect 0.5
  // times the pressure 0.25 from SetInput times 255 is 31.875, cut to 31.
  s0.effectControl.enabled[P] = true;
  s0.textureTarget = 0;
  s0.SetInput(0.25, 0);
  b.Deactivate();
  EXPECT_FALSE(b.activated);
  for (CBrushUnifiedStroke& s : b.unified.stroke) {
    for (CBrushInputControl* c : s.Controls()) {
      for (int i = 0; i < 4; ++i) EXPECT_FALSE(c->Built(i));
    }
    EXPECT_TRUE(s.gradMap8.colors.empty());
  }
  EXPECT_EQ(b.Size(0.25), 10 * 0.25);
  // Without a table the raw pressure comes back, and the speed of 0.9 plays no part.
  EXPECT_EQ(s0.opacityControl.Get(0.25, 0.9), 0.25);
  EXPECT_EQ(s0.TextureEffect8(), int(0.5 * 0.25 * 255));
}

TEST(BrushInfo, KindSwitches) {
  // Kinds for which each switch holds, the brush otherwise in its default state.
  const struct {
    const char* name;
    // Pointers to member functions let one loop call every switch. A kind missing from the set is
    // expected to give false. The set of TypeEraseThrough is empty because the eraser's row 0
    // starts at 0.
    bool (CBrushInfo::*test)() const;
    std::set<int> kinds;
  } cases[] = {
      {"SoftEdgeEnabled", &CBrushInfo::SoftEdgeEnabled, {2, 3, 9, 17, 19}},
      {"DitherEnabled", &CBrushInfo::DitherEnabled, {0, 1, 2, 3, 4, 5, 6, 9, 16, 19, 20}},
      {"TypeEdge", &CBrushInfo::TypeEdge, {5, 6}},
      {"CanKeepEdge", &CBrushInfo::CanKeepEdge, {5, 6}},
      {"UseBitmapFile", &CBrushInfo::UseBitmapFile, {11, 12, 13, 14, 15, 17, 18, 19}},
      {"UseTextureFile", &CBrushInfo::UseTextureFile, {0, 1, 2, 3, 11, 12, 13, 14, 19}},
      {"UseWC", &CBrushInfo::UseWC, {2, 12, 14, 19}},
      {"Fading", &CBrushInfo::Fading, {1, 2}},
      {"BlendEnabled", &CBrushInfo::BlendEnabled,
       {0, 1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20}},
      {"ApplyColor", &CBrushInfo::ApplyColor, {11, 13, 18}},
      {"TypeBitmap", &CBrushInfo::TypeBitmap, {11, 12}},
      {"TypeScatter", &CBrushInfo::TypeScatter, {13, 14, 15}},
      {"TypeEraseThrough", &CBrushInfo::TypeEraseThrough, {}},
      {"DrawRoller", &CBrushInfo::DrawRoller, {18}},
      {"RedrawEnabled", &CBrushInfo::RedrawEnabled,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
  };
  for (int kind = 0; kind < kBrushTypeNum; ++kind) {
    CBrushInfo b;
    if (kind == BRUSH_LIQUIFY) {
      b.SetLiquify();
    } else {
      b.SetType(TBrushType(kind));
    }
    // Pressure to opacity off, for the keep-edge test of the edge kinds.
    b.unified.stroke[0].opacityControl.enabled[P] = false;
    for (const auto& c : cases) {
      EXPECT_EQ((b.*c.test)(), c.kinds.count(kind) == 1) << c.name << " " << kind;
    }
    // ExtendType and DrawScatter take a sub-stroke number, so they do not fit the pointer type of
    // the table and are checked separately.
    EXPECT_EQ(b.ExtendType(0), kind == 1 || kind == 7 || kind == 8 || kind == 20) << kind;
    EXPECT_EQ(b.DrawScatter(0), kind >= 13 && kind <= 15) << kind;
  }

  CBrushInfo e;
  e.SetEdge();
  // Keeping the edge needs full opacity and pressure to opacity off. Opacity returns to 1.0 before
  // the pressure is switched on, so each condition is seen failing alone.
  e.opacity = 0.99;
  EXPECT_FALSE(e.CanKeepEdge());
  e.opacity = 1.0;
  e.unified.stroke[0].opacityControl.enabled[P] = true;
  EXPECT_FALSE(e.CanKeepEdge());

  // The soft edge of the first tip.
  for (int kind : {2, 3, 17, 19}) {
    CBrushInfo b;
    b.SetType(TBrushType(kind));
    // For kinds 2, 3 and 17 a soft edge is enough to extend the sub-stroke, while a unified brush
    // (19) also needs softEdgeType 0. Fading looks at sub-stroke 0, so the soft edge is set there
    // separately.
    b.unified.stroke[1].tips[0].softEdge = true;
    EXPECT_EQ(b.ExtendType(1), kind != 19) << kind;
    b.unified.stroke[1].tips[0].softEdgeType = 0;
    EXPECT_TRUE(b.ExtendType(1)) << kind;
    b.unified.stroke[0].tips[0].softEdge = true;
    EXPECT_EQ(b.Fading(), kind == 2 || kind == 3 || kind == 19) << kind;
  }
  CBrushInfo r;
  r.SetEraser();
  // Row 0 of the eraser is its erase-through switch. The soft edge set below raises the eraser's
  // step from 0.1 to 0.15.
  r.property.value[0] = 1;
  EXPECT_TRUE(r.TypeEraseThrough());
  r.unified.stroke[0].tips[0].softEdge = true;
  EXPECT_EQ(CBrushInfo::GetUpdateStep(&r, BRUSH_ERASE, 0), 0.15);

  CBrushInfo u;
  u.SetUnified();
  // A unified brush has no rows, so erase-through comes from a flag of its own. Being an eraser
  // does not imply it.
  u.unified.SetEraser(true);
  EXPECT_FALSE(u.TypeEraseThrough());
  u.unified.SetEraseThrough(true);
  EXPECT_TRUE(u.TypeEraseThrough());
  u.unified.SetDest(CBrushUnified::DEST_LAYER);
  EXPECT_FALSE(u.BlendEnabled());
  u.unified.stroke[2].SetDraw(CBrushUnifiedStroke::DRAW_ROLLER);
  EXPECT_FALSE(u.DrawRoller());  // sub-stroke 2 is off
  u.unified.stroke[2].SetEnabled(true);
  EXPECT_TRUE(u.DrawRoller());
  EXPECT_EQ(CBrushInfo::GetUpdateStep(&u, BRUSH_UNIFIED, 2), 0.1);
  u.unified.stroke[1].scatter = true;
  EXPECT_TRUE(u.DrawScatter(1));
  EXPECT_EQ(CBrushInfo::GetUpdateStep(&u, BRUSH_UNIFIED, 1), 0.02);
}

TEST(BrushInfo, UpdateSteps) {
  const double steps[kBrushTypeNum] = {0.1,  0.15, 0.15, 0.1,  0.1,  0.1,  0.1,
                                       0.2,  0.05, 0.1,  0.01, 1.0,  1.0,  0.02,
                                       0.02, 0.1,  0.15, 0.15, 0.15, 0.2,  0.05};
  // The brush stays a pen throughout, since GetUpdateStep goes by the kind passed to it. For the
  // bitmap kinds 11 and 12 the step is row 0 times 0.02: 50 gives 1.0 and 2 gives 0.04.
  CBrushInfo b;
  b.property.value[0] = 50;
  for (int k = 0; k < kBrushTypeNum; ++k) {
    EXPECT_EQ(CBrushInfo::GetUpdateStep(&b, TBrushType(k), 0), steps[k]) << k;
  }
  EXPECT_EQ(CBrushInfo::GetUpdateStep(&b, TBrushType(21), 0), 0.1);
  b.property.value[0] = 2;
  EXPECT_EQ(CBrushInfo::GetUpdateStep(&b, BRUSH_BITMAP_WC, 0), 0.04);
}

TEST(BrushInfo, ColoursAndBlendList) {
  const struct {
    // Color8 is 255 minus the mean of red, green and blue. Color16 is 256 times that, except for
    // black, which gives -1. Color1 is true from 128 up: grey 0x80 gives 127 and false, grey 0x7F
    // gives 128 and true.
    uint32_t argb;
    int c16, c8;
    bool c1;
  } colours[] = {{0xFF000000, -1, 255, true},
                 {0x00FFFFFF, 0, 0, false},
                 {0xFF808080, 127 * 256, 127, false},
                 {0xFF7F7F7F, 128 * 256, 128, true},
                 {0xFF030000, 254 * 256, 254, true}};  // (0 + 0 + 3) / 3 = 1
  for (const auto& c : colours) {
    EXPECT_EQ(CBrushInfo::Color16(TBpp32::FromValue(c.argb)), c.c16);
    EXPECT_EQ(CBrushInfo::Color8(TBpp32::FromValue(c.argb)), c.c8);
    EXPECT_EQ(CBrushInfo::Color1(TBpp32::FromValue(c.argb)), c.c1);
  }

  const int list[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24};
  // Modes 6 and 16 have no place in the list. With the flag set, index 0 belongs to mode 0 and the
  // others move by one: mode 5 has index 4 without it and 5 with it.
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(CBrushInfo::ListIndexToBlend(i, false), list[i]);
    EXPECT_EQ(CBrushInfo::ListIndexToBlend(i + 1, true), list[i]);
    EXPECT_EQ(CBrushInfo::BlendToListIndex(TBlendMode(list[i]), false), i);
    EXPECT_EQ(CBrushInfo::BlendToListIndex(TBlendMode(list[i]), true), i + 1);
  }
  for (int outside : {-1, 22, 100}) {
    EXPECT_EQ(CBrushInfo::ListIndexToBlend(outside, false), BLEND_NORMAL);
  }
  EXPECT_EQ(CBrushInfo::ListIndexToBlend(23, true), BLEND_NORMAL);
  EXPECT_EQ(CBrushInfo::BlendToListIndex(TBlendMode(0), true), 0);
  // A mode outside the list is shown as Normal, which sits at 0, or at 1 when the flag has shifted
  // the list.
  EXPECT_EQ(CBrushInfo::BlendToListIndex(TBlendMode(16), false), 0);
  EXPECT_EQ(CBrushInfo::BlendToListIndex(TBlendMode(16), true), 1);
}

TEST(BrushInfo, DesignDialogBlendListLeavesOutInvert) {
  // Normal, Multiply, Add/Emission, Subtract, then Divide on: the layer list without Invert (6).
  const int list[] = {1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24};
  // Unlike the 22-entry list of the previous test, this one has no mode 4, so later modes sit one
  // place earlier: mode 5 has index 3 here and 4 there.
  ASSERT_EQ(std::size(list), 21u);
  for (int i = 0; i < 21; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CBrushInfo::Index2BlendFA(i, false), list[i]);
    EXPECT_EQ(CBrushInfo::Index2BlendFA(i + 1, true), list[i]);
    EXPECT_EQ(CBrushInfo::Blend2IndexFA(TBlendMode(list[i]), false), i);
    EXPECT_EQ(CBrushInfo::Blend2IndexFA(TBlendMode(list[i]), true), i + 1);
  }
  // Unlisted modes get the index of Normal, 0 or 1. Mode 0 has an entry of its own only with
  // pass-through, so its 0 means something different in the two cases.
  const struct {
    int mode;
    bool passThrough;
    int index;
  } modes[] = {{6, false, 0}, {4, false, 0}, {16, false, 0}, {0, false, 0}, {0, true, 0}, {6, true, 1}, {99, false, 0}};
  for (const auto& m : modes) {
    EXPECT_EQ(CBrushInfo::Blend2IndexFA(TBlendMode(m.mode), m.passThrough), m.index) << m.mode;
  }
  for (int outside : {-1, 21, 100}) EXPECT_EQ(CBrushInfo::Index2BlendFA(outside, false), BLEND_NORMAL);
  EXPECT_EQ(CBrushInfo::Index2BlendFA(0, true), TBlendMode(0));
  EXPECT_EQ(CBrushInfo::Index2BlendFA(22, true), BLEND_NORMAL);
}

TEST(BrushInfo, OldLayoutConverters) {
  // The rows start as 10 to 19, so each result tells which row it came from. For bitmaps, old row
  // 2 goes to row 3 times 100 (12 becomes 1200), row 2 gets 50, and old rows 3 to 5 move on by
  // one. An old 1 thus becomes 100, the maximum of row 3 in kRows.
  const struct {
    void (*convert)(CBrushProperty*);
    int after[10];
  } cases[] = {
      {ConvertBrushPropBitmap, {10, 11, 50, 1200, 13, 14, 15, 17, 18, 19}},
      {ConvertBrushPropBitmapWc, {10, 11, 50, 1200, 13, 14, 16, 17, 18, 19}},
      {ConvertBrushPropScatter, {10, 11, 12, 0, 50, 1300, 14, 15, 16, 19}},
      {ConvertBrushPropScatterWc, {10, 11, 12, 0, 50, 1300, 14, 15, 18, 19}},
  };
  // The scatter converters insert two rows, 0 in row 3 and 50 in row 4. Old row 3 lands in row 5
  // times 100, and the rows after it move by two until the tail that stays in place.
  for (const auto& c : cases) {
    CBrushProperty p;
    // Label and maximum are marked to show that a converter changes values alone.
    p.label[3] = L"kept";
    p.maximum[3] = 7;
    for (int i = 0; i < 10; ++i) p.value[size_t(i)] = 10 + i;
    c.convert(&p);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.value[size_t(i)], c.after[i]) << i;
    EXPECT_EQ(p.label[3], L"kept");
    EXPECT_EQ(p.maximum[3], 7);
  }
  CBrushProperty huge;
  // Times 100 this no longer fits into 32 bits, so the result stops at the largest value instead
  // of wrapping.
  huge.value[2] = 2000000000;
  ConvertBrushPropBitmap(&huge);
  EXPECT_EQ(huge.value[3], INT32_MAX);
  ConvertBrushPropBitmap(nullptr);
}

TEST(BrushInfo, FilesOfTheBrush) {
  CBrushInfo b;
  // An old-style brush lists its tip file even when the name is empty, while an empty texture name
  // is left out.
  EXPECT_EQ(b.MaterialFiles(), (std::vector<std::wstring>{L""}));
  EXPECT_TRUE(b.TextureFiles().empty());
  b.unified.stroke[0].tips[0].SetFile(L"tip.png");
  b.unified.stroke[0].textureFile = L"paper.vlp";
  b.property.scriptFile = L"s.bs";
  // The names are joined as tip, texture and script without a separator, so they cannot be split
  // apart again.
  EXPECT_EQ(b.FileNameString(), L"tip.pngpaper.vlps.bs");
  EXPECT_TRUE(b.MaterialUsing(L"tip.png"));
  EXPECT_FALSE(b.MaterialUsing(L"Tip.png"));
  EXPECT_TRUE(b.TextureUsing(L"paper.vlp"));
  EXPECT_TRUE(b.ScriptUsing(L"s.bs"));
  EXPECT_FALSE(b.ScriptUsing(L"s.b"));

  // Unified: only image tips, over the first StrokeNum sub-strokes.
  CBrushInfo u;
  u.SetUnified();
  // Tip 0 is still a circle, so its file name is stored but not reported. The image tip made by
  // TipAdd follows at index 1.
  u.unified.stroke[0].tips[0].SetFile(L"circle-keeps-a-stale-name.png");
  u.unified.stroke[0].TipAdd()->SetType(CBrushUnifiedTip::TYPE_BMP);
  u.unified.stroke[0].tips[1].SetFile(L"a.png");
  u.unified.stroke[1].SetEnabled(true);
  u.unified.stroke[1].tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
  u.unified.stroke[1].tips[0].SetFile(L"b.png");
  u.unified.stroke[1].textureFile = L"t1.vlp";
  u.unified.stroke[2].tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
  u.unified.stroke[2].tips[0].SetFile(L"c.png");
  EXPECT_EQ(u.MaterialFiles(), (std::vector<std::wstring>{L"a.png", L"b.png"}));
  EXPECT_EQ(u.TextureFiles(), (std::vector<std::wstring>{L"t1.vlp"}));
  EXPECT_FALSE(u.MaterialUsing(L"c.png"));
}

TEST(BrushStroke, HoldsItsBrush) {
  CBrushInfo b;
  CBrushStroke s;
  EXPECT_EQ(s.Info(), nullptr);
  // The stroke keeps the pointer it is given, so the brush must outlive it. Declaring b first
  // ensures that here.
  s.SetInfo(&b);
  s.Add(CStrokePoint(1, 2, 0.5));
  const CBrushStroke& cs = s;
  EXPECT_EQ(cs.Info(), &b);
  EXPECT_EQ(cs.Num(), 1);
}

}  // namespace
