// A stroke does not depend on how its points are cut into passes: the same points drawn as
// they arrive in one pass, in two, or one point per pass leave byte-identical layers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelm/base/random.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"
#include "tests/dizov/brush/brush_stroke_test_util.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

// The points of a curved stroke of changing pressure, some of them close together.
std::vector<CStrokePoint> PassesCurve() {
  std::vector<CStrokePoint> out;
  for (int i = 0; i < 23; ++i) {
    CStrokePoint p;
    p.x = 30 + 9.3 * i + 0.37 * (i % 3);
    p.y = 70 + 38 * std::sin(i * 0.31);
    p.pressure = 0.3 + 0.6 * std::fabs(std::sin(i * 0.17));
    out.push_back(p);
  }
  return out;
}

// The points fed as UpdateCurrent sees them: each pass adds points up to the next cut (one of
// `cuts`, then the end) and draws from the first point it added.
std::vector<uint64_t> PassesDraw(int kind, TBrushType type, bool catmull,
                                 const std::vector<int>& cuts, bool* drew) {
  static const auto tips = mixing_test::Tips({TBpp32{0, 0, 200, 255}, TBpp32{0, 160, 0, 255}}, 9, 7);
  StrokeRig rig(260, 150, kind, 3, 2);
  mixing_test::UseTips(rig.info, tips.get());
  rig.Type(type, 11);
  if (type == BRUSH_SCATTER) {
    rig.info.property.value[0] = 30;  // scatter strength
    rig.info.property.value[2] = 40;  // particle size random
  }
  NRandSeed(4242);
  rig.brush.SetSeed(77);
  rig.update.opacity = 0.8;
  rig.stroke.catmullRom = catmull;
  const std::vector<CStrokePoint> all = PassesCurve();
  std::vector<int> ends = cuts;
  ends.push_back(int(all.size()));
  *drew = false;
  int from = 0;
  for (int end : ends) {
    for (int i = from; i < end; ++i) rig.stroke.points.push_back(all[size_t(i)]);
    *drew |= rig.brush.UpdateCurrent(&rig.stroke, &rig.update, from, &rig.out, &rig.dirty);
    from = end;
  }
  return rig.Layer();
}

TEST(DizovBrushStrokePasses, CutsDoNotChangeTheLayer) {
  std::vector<int> single;
  for (int i = 1; i < int(PassesCurve().size()); ++i) single.push_back(i);
  const std::vector<std::vector<int>> splits = {{11}, {4, 5, 17}, single};
  // Scatter particles draw into the colour kinds only.
  const TBrushType types[] = {BRUSH_PEN, BRUSH_AIR, BRUSH_ERASE, BRUSH_SCATTER};
  for (int kind : {1, 2, 3, 4, 5}) {
    for (TBrushType type : types) {
      if (type == BRUSH_SCATTER && kind < 4) continue;
      for (bool catmull : {false, true}) {
        bool drew = false;
        const std::vector<uint64_t> one = PassesDraw(kind, type, catmull, {}, &drew);
        EXPECT_TRUE(drew) << kind << " " << type;
        for (const auto& cuts : splits) {
          bool drewSplit = false;
          const std::vector<uint64_t> split = PassesDraw(kind, type, catmull, cuts, &drewSplit);
          size_t differ = 0;
          for (size_t i = 0; i < one.size(); ++i) differ += one[i] != split[i];
          EXPECT_EQ(differ, 0u) << "kind " << kind << " type " << type << " catmull " << catmull
                                << " passes " << cuts.size() + 1;
          EXPECT_EQ(drew, drewSplit);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
