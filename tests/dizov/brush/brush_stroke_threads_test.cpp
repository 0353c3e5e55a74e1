// Strokes with eight symmetry copies spread their dab fills and tiled blends over the job
// runner: the layer must not depend on the number of threads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

std::vector<uint64_t> Draw(int kind, TBrushType type, int threads) {
  testing_threads::ThreadLimit limit(threads);
  StrokeRig rig(900, 800, kind, 5, 3);
  rig.Type(type, 260);
  rig.update.opacity = 0.7;
  CDizovBrushSymmetry sym;
  sym.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  sym.RotateNum() = 4;
  sym.RotateMirror() = true;
  rig.brush.SetSymmetry(sym);
  rig.Line(500, 250, 700, 330, 5);
  rig.PointByPoint();
  rig.Whole();
  return rig.Layer();
}

TEST(DizovBrushStrokeThreads, EightCopiesIdenticalAtEveryThreadLimit) {
  for (int kind : {4, 5, 2}) {
    for (TBrushType type : {BRUSH_PEN, BRUSH_ERASE}) {
      const std::vector<uint64_t> one = Draw(kind, type, 1);
      for (int n : {2, 16}) {
        EXPECT_TRUE(one == Draw(kind, type, n)) << kind << " " << type << " " << n;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
