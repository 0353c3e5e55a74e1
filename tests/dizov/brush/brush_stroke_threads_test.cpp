// Strokes with eight symmetry copies spread their dab fills and tiled blends over the job
// runner: the layer must not depend on the number of threads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

std::vector<uint64_t> StrokeThreadsDraw(int kind, TBrushType type, int threads) {
  testing_threads::ThreadLimit limit(threads);
  // Dabs of 520 px cover more than 16 tiles, so their fills and the blends fan out.
  StrokeRig rig(700, 600, kind, 5, 3);
  rig.Type(type, 520);
  rig.update.opacity = 0.7;
  CDizovBrushSymmetry sym;
  sym.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  sym.RotateNum() = 4;
  sym.RotateMirror() = true;
  rig.brush.SetSymmetry(sym);
  rig.Line(380, 200, 440, 230, 3);
  rig.PointByPoint();
  rig.Whole();
  return rig.Layer();
}

TEST(DizovBrushStrokeThreads, EightCopiesIdenticalAtEveryThreadLimit) {
  struct Case {
    int kind;
    TBrushType type;
  };
  // The pen blends on one thread and the eraser on the job runner; both fill dabs in parallel.
  for (const Case c : {Case{4, BRUSH_PEN}, Case{4, BRUSH_ERASE}, Case{5, BRUSH_PEN},
                       Case{2, BRUSH_ERASE}}) {
    const std::vector<uint64_t> one = StrokeThreadsDraw(c.kind, c.type, 1);
    for (int n : {2, 16}) {
      EXPECT_TRUE(one == StrokeThreadsDraw(c.kind, c.type, n))
          << c.kind << " " << c.type << " " << n;
    }
  }
}

}  // namespace
}  // namespace kelm
