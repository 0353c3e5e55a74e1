// Large dabs spread their tiles over the job runner: the buffers must not depend on the number
// of threads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/kelm/fill/circle_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using brush_test::Rig;

struct Dumps {
  std::vector<uint64_t> d16, d8, e0, e1;
};

// A few large dabs of the types that fill tile by tile, on one layer kind.
Dumps Render(int kind, int threads) {
  testing_threads::ThreadLimit limit(threads);
  Rig rig(1100, 900, kind, 13, -7);
  CImageTile<CImage8, 128> sel;
  sel.Resize(1100, 900);
  for (int y = 0; y < 900; y += 7) sel.PixelSet((y * 37) % 1100, y, TBpp8{90});
  rig.Bind(kind, &sel);
  rig.info.unified.Stroke(0).tips[0].softEdge = true;
  rig.info.property.value[0] = 30;
  struct Step {
    TBrushType type;
    double x, y, r, opacity;
  };
  const Step steps[] = {{BRUSH_PEN, 400.3, 420.8, 380, 1.0}, {BRUSH_ERASE, 700.5, 400.1, 330, 0.6},
                        {BRUSH_AIR, 500.2, 500.7, 300, 0.8}, {BRUSH_EDGE, 520.9, 430.4, 400, 1.0},
                        {BRUSH_BLUR, 610.1, 380.6, 290, 0.9}};
  for (const Step& s : steps) {
    auto f = rig.Dab(s.x, s.y, s.r);
    f.pressAlpha = 0.8;
    f.opacity = s.opacity;
    rig.Draw(s.type, f);
  }
  return {circle_test::Dump(rig.density.densU16[0]), circle_test::Dump(rig.density.dens8),
          circle_test::Dump(rig.density.edge[0]), circle_test::Dump(rig.density.edge[1])};
}

TEST(DizovBrushDrawThreads, LargeDabsIdenticalAtEveryThreadLimit) {
  for (int kind : {4, 5}) {
    const Dumps one = Render(kind, 1);
    for (int n : {2, 16}) {
      const Dumps many = Render(kind, n);
      EXPECT_TRUE(one.d16 == many.d16) << kind << " " << n;
      EXPECT_TRUE(one.d8 == many.d8) << kind << " " << n;
      EXPECT_TRUE(one.e0 == many.e0) << kind << " " << n;
      EXPECT_TRUE(one.e1 == many.e1) << kind << " " << n;
    }
  }
}

}  // namespace
}  // namespace kelm
