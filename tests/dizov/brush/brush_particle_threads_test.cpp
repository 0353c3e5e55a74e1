// Whole particle and roller strokes with large tips: the particle rotate-zoom and the particle
// blits run in bands and tiles on the job runner; the layer must not depend on the thread limit
// for a fixed generator seed.
#include <gtest/gtest.h>

#include <vector>

#include "kelm/base/random.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"
#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

std::vector<uint64_t> Draw(int kind, TBrushType type, int threads) {
  testing_threads::ThreadLimit limit(threads);
  static const auto tips = mixing_test::Tips(
      {TBpp32{0, 0, 200, 255}, TBpp32{0, 160, 0, 255}, TBpp32{90, 20, 20, 255}}, 96, 80);
  StrokeRig rig(640, 480, kind, 5, 3);
  mixing_test::UseTips(rig.info, tips.get());
  rig.Type(type, 300);
  rig.update.opacity = 0.8;
  auto& v = rig.info.property.value;
  if (type == BRUSH_SCATTER || type == BRUSH_SCATTER_MIX) {
    v[0] = 30;   // scatter strength
    v[2] = 40;   // particle size random
    v[5] = 50;   // random rotation
  }
  if (type == BRUSH_SCATTER) {
    v[6] = 1;
    v[7] = 40;  // colour jitter
    v[8] = 30;  // hue jitter
  }
  if (type == BRUSH_BITMAP) {
    v[3] = 30;
    v[5] = 30;
    v[6] = 20;
  }
  if (type == BRUSH_ROLLER) v[2] = 50;
  NRandSeed(4242);
  rig.brush.SetSeed(77);
  rig.Line(150, 200, 470, 260, 4);
  rig.PointByPoint();
  rig.Whole();
  return rig.Layer();
}

TEST(DizovBrushParticleThreads, StrokesIdenticalAtEveryThreadLimit) {
  struct Case {
    int kind;
    TBrushType type;
  };
  for (const Case c : {Case{4, BRUSH_BITMAP}, Case{5, BRUSH_SCATTER}, Case{4, BRUSH_SCATTER_MIX},
                       Case{2, BRUSH_SCATTER_MIX}, Case{5, BRUSH_ROLLER}, Case{3, BRUSH_BITMAP}}) {
    const std::vector<uint64_t> one = Draw(c.kind, c.type, 1);
    const StrokeRig blank(640, 480, c.kind, 5, 3);
    EXPECT_NE(one, blank.Layer()) << c.type << " drew nothing";
    for (const int n : {2, 16}) EXPECT_EQ(Draw(c.kind, c.type, n), one) << c.type << " " << n;
  }
}

}  // namespace
}  // namespace kelm
