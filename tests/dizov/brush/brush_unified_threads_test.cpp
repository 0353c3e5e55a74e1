// Unified strokes with three sub-strokes of large dabs fill tile by tile on the job runner: the
// sub-strokes' buffers and the layer must not depend on the number of threads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

// Everything one run leaves behind, dumped to plain values so that runs with different thread
// limits can be compared after their rigs are gone.
struct Result {
  std::vector<uint64_t> layer;
  // Entries 0 to 2 hold the 16-bit buffers of sub-strokes 0 to 2, entries 3 to 5 their 64-bit
  // colour buffers.
  std::vector<uint64_t> bufs[6];
};

Result UnifiedThreadsDraw(int kind, CBrushUnified::TDest dest, int threads) {
  // A named local, so it stays in scope through the drawing and the dumps until the function
  // returns.
  testing_threads::ThreadLimit limit(threads);
  StrokeRig rig(700, 600, kind, 5, 3);
  rig.Type(BRUSH_UNIFIED, 480);
  rig.info.unified.SetDest(dest);
  for (int k = 0; k < 3; ++k) {
    CBrushUnifiedStroke& s = rig.info.unified.Stroke(k);
    s.SetEnabled(true);
    // Gives size factors 1.0, 0.8 and 0.6, so the three sub-strokes cover different areas; only
    // the middle one has a soft edge.
    s.sizeMul = 1.0 - 0.2 * k;
    s.tips[0].softEdge = k == 1;
  }
  rig.info.unified.Stroke(2).ofsXPer = 10;
  if (dest == CBrushUnified::DEST_LAYER) {
    rig.info.unified.Stroke(0).SetMixColor(CBrushUnifiedStroke::MIX_SMUDGE);
  }
  rig.update.opacity = 0.8;
  rig.Line(300, 250, 420, 300, 4);
  rig.Whole();
  Result r{rig.Layer(), {}};
  for (int k = 0; k < 3; ++k) {
    r.bufs[k] = circle_test::Dump(rig.density.densU16[k]);
    r.bufs[3 + k] = circle_test::Dump(rig.density.densU64[k]);
  }
  return r;
}

TEST(DizovBrushUnifiedThreads, StrokesIdenticalAtEveryThreadLimit) {
  struct Case {
    int kind;
    CBrushUnified::TDest dest;
  };
  for (const Case c : {Case{4, CBrushUnified::DEST_COLOR}, Case{5, CBrushUnified::DEST_MONO},
                       Case{4, CBrushUnified::DEST_LAYER}}) {
    const Result one = UnifiedThreadsDraw(c.kind, c.dest, 1);
    // Counts nonzero values over all six buffers of the one-thread run; without this check, runs
    // that drew nothing would compare equal and pass.
    uint64_t painted = 0;
    for (const auto& b : one.bufs) {
      for (uint64_t v : b) painted += v != 0;
    }
    EXPECT_GT(painted, 1000u) << c.kind;
    for (int n : {2, 16}) {
      const Result many = UnifiedThreadsDraw(c.kind, c.dest, n);
      EXPECT_TRUE(one.layer == many.layer) << c.kind << " " << n;
      for (int k = 0; k < 6; ++k) EXPECT_TRUE(one.bufs[k] == many.bufs[k]) << c.kind << " " << k;
    }
  }
}

}  // namespace
}  // namespace kelm
