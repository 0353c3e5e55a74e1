// The gradient-map maker's tables: foreground to background, alpha of the anchors, the grey
// ramp of a list without two anchors.
#include <gtest/gtest.h>

#include "kelm/fill/grad_map_maker.h"
#include "kelm/fill/grad_map_preset.h"
#include "kelm/fill/grad_map_table.h"

namespace {

using namespace kelm;

TEST(GradMapMaker, ForeToBackgroundTables) {
  const CGradMapMaker m = CGradMapPreset::ForeBG(L"g");
  EXPECT_EQ(m.GetName(), L"g");
  const TBpp32 black = TBpp32::FromValue(0xFF000000), white = TBpp32::FromValue(0xFFFFFFFF);
  CGradMap<TBpp32> t8;
  CGradMap<TBpp64> t16;
  m.Make(&t8, black, white);
  m.Make(&t16, black, white);
  ASSERT_EQ(t8.colors.size(), 65536u);
  ASSERT_EQ(t16.colors.size(), 65536u);
  for (int i : {0, 1, 257, 32768, 40000, 65534}) {
    EXPECT_EQ(t8.colors[size_t(i)].r, int(255 * (i / 65535.0))) << i;
    EXPECT_EQ(t8.colors[size_t(i)].a, 255);
    EXPECT_NEAR(t16.colors[size_t(i)].g, i, 1) << i;
    EXPECT_EQ(t16.colors[size_t(i)].a, 65535);
  }
  // The end repeats the last entry written: level 254 (65534).
  EXPECT_EQ(t8.colors[65535].b, 254);
  EXPECT_EQ(t16.colors[65535].b, t16.colors[65534].b);

  // Foreground and background come from the call.
  m.Make(&t8, TBpp32::FromValue(0xFF102030), white);
  EXPECT_EQ(t8.colors[0].Value(), 0xFF102030u);

  // Anchor alpha: 0.5 gives 127 (and 32767 on 16 bits).
  CGradMapMaker half;
  half.AddAnchor(CGradMapMaker::fore, 0.5, CGradMapMaker::linear, 0);
  half.AddAnchor(CGradMapMaker::fore, 0.5, CGradMapMaker::linear, 1);
  half.Make(&t8, black, white);
  half.Make(&t16, black, white);
  EXPECT_EQ(t8.colors[100].a, 127);
  EXPECT_EQ(t16.colors[100].a, 32767);

  // Fewer than two anchors: the grey ramp.
  CGradMapMaker none;
  none.Make(&t8, black, white);
  none.Make(&t16, black, white);
  EXPECT_EQ(t8.colors[65535].r, 254);
  EXPECT_EQ(t8.colors[0].Value(), 0xFF000000u);
  EXPECT_EQ(t16.colors[65535].r, 65534);
  EXPECT_EQ(none.GetAnchor(0), nullptr);
}

}  // namespace
