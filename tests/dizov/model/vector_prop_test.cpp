// The property block: defaults, capabilities per kind, comic presets and the paper table, the
// last against ISO 216 and JIS B computed here from their definitions.
#include <gtest/gtest.h>

#include <cmath>

#include "dizov/model/vector_prop.h"

namespace kelm {
namespace {

TEST(VectorProp, CapabilitiesPerKind) {
  // Columns: Vertex Rect FillRect Polygon Stroke LineWidth Size Fillable Roundable Movable
  // Rotable MovableVertexRect.
  const struct {
    int type;
    const char* flags;
  } kRows[] = {
      {0, "000000000100"},  {1, "011000111101"},  {2, "100100011110"},
      {3, "011000110101"},  {4, "000000010100"},  {5, "100101010110"},
      {6, "011001100101"},  {7, "010000000100"},  {8, "010000000100"},
      {9, "100011010110"},  {10, "100101010110"}, {11, "000000000000"},
      {12, "010000000101"}, {13, "000000000100"},
  };
  for (const auto& r : kRows) {
    // Only the type is set, so the answers in this table are those for a block with default values
    // otherwise.
    CDizovVectorProp p;
    p.type = TVectorType(r.type);
    // The calls have to stay in the order of the columns above, since got[i] is matched with
    // character i of the flags.
    const bool got[12] = {p.TypeVertex(),   p.TypeRect(),         p.TypeFillRect(),
                          p.TypePolygon(),  p.TypeStroke(),       p.LineWidthEnabled(),
                          p.SizeEnabled(),  p.Fillable(),         p.Roundable(),
                          p.Movable(),      p.Rotable(),          p.MovableVertexRect()};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], r.flags[i] == '1') << "type " << r.type << " col " << i;
  }
}

// Several fields are moved off their defaults first, so the checks show that Init restores them
// and not merely that a new block starts with them.
TEST(VectorProp, DefaultsAndInit) {
  CDizovVectorProp p;
  p.type = VECTOR_TEXT;
  p.name = L"x";
  p.color = TBpp32::FromValue(0xFF102030u);
  // A5 has an outer width of 14.8; Init must bring back 25.7, the same outer width that SetB4
  // gives.
  p.comic.SetA5();
  p.lineWidth = 9;
  p.Init();
  EXPECT_EQ(p.type, VECTOR_NONE);
  EXPECT_TRUE(p.name.empty());
  EXPECT_EQ(p.color.Value(), 0xFF000000u);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.lineWidth, 1);
  EXPECT_EQ(p.dpi, 600);
  EXPECT_TRUE(p.strokeFlag);
  EXPECT_EQ(p.comic.outerWidth, 25.7);
  EXPECT_EQ(p.repeatx, 1);
}

TEST(VectorProp, ComicPresetsResetSpread) {
  const struct {
    void (TComicTemplate::*set)();
    double iw, ih, ow, oh;
  } kPresets[] = {{&TComicTemplate::SetB4, 21.2, 30.0, 25.7, 36.4},
                  {&TComicTemplate::SetA4, 18.0, 26.8, 21.0, 29.7},
                  {&TComicTemplate::SetA5, 12.5, 18.0, 14.8, 21.0},
                  {&TComicTemplate::SetB5, 14.9, 21.9, 18.2, 25.7}};
  for (const auto& k : kPresets) {
    TComicTemplate t;
    // Spread, offset and cut size start at other values, so a preset that set only the four page
    // sizes would fail here.
    t.open = true;
    t.openOffset = 3;
    t.cutSize = 2;
    (t.*k.set)();
    EXPECT_EQ(t.innerWidth, k.iw);
    EXPECT_EQ(t.innerHeight, k.ih);
    EXPECT_EQ(t.outerWidth, k.ow);
    EXPECT_EQ(t.outerHeight, k.oh);
    EXPECT_EQ(t.cutSize, 0.5);
    EXPECT_FALSE(t.open);
    EXPECT_EQ(t.openOffset, 0);
  }
}

TEST(VectorProp, PaperSizesFollowIsoAndJis) {
  // Each series starts from its size 0 and halves the long side, truncated to whole mm.
  for (int series = 0; series < 2; ++series) {
    // The starting sizes in millimetres: A0 is 841 x 1189 and JIS B0 is 1030 x 1456.
    int shortMm = series == 0 ? 841 : 1030, longMm = series == 0 ? 1189 : 1456;
    for (int n = 0; n <= 8; ++n) {
      double w, h;
      // Nine sizes per series: indices 0 to 8 are the A sizes and 9 to 17 the B sizes. The result
      // is in centimetres.
      GetPaperSizeCm(w, h, TPaperSize(series * 9 + n));
      EXPECT_DOUBLE_EQ(w, shortMm / 10.0) << series << " " << n;
      EXPECT_DOUBLE_EQ(h, longMm / 10.0) << series << " " << n;
      // Taken before longMm is overwritten. The old short side becomes the new long one: 841 x
      // 1189 is followed by 594 x 841, with 1189 / 2 truncated.
      const int half = longMm / 2;
      longMm = shortMm;
      shortMm = half;
    }
  }
  // 18 is the first index past both series. The variables start at 0, so reading 10 proves that
  // the fallback was written.
  for (int bad : {18, -1, 1000}) {
    double w = 0, h = 0;
    GetPaperSizeCm(w, h, TPaperSize(bad));
    EXPECT_EQ(w, 10.0);
    EXPECT_EQ(h, 10.0);
  }
}

}  // namespace
}  // namespace kelm
