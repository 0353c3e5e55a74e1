// Undoing and redoing a canvas resize brings back exactly the composites before and after it,
// whatever fresh image memory holds (tests/support/fresh_pattern.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "tests/dizov/engine/fresh_pattern_doc.h"
#include "tests/dizov/undo/edit_context_double.h"

namespace kelm {
namespace {

// Each case runs a lambda that builds a painted document, takes composites before and after the
// resize, undoes and redoes it through the same ring, and returns the composites seen after both.
// The checks inside compare a run with itself, while the returned list lets the helper compare
// runs with each other.
TEST(UndoFreshPattern, UndoAndRedoOfACanvasResize) {
  struct Case {
    int w, h, anchor;
    bool crop;
  };
  // 129 and 257 are one more than 128 and 2 * 128, so with 128-pixel tiles the last column and row
  // of tiles are one pixel deep.
  const Case cases[] = {{460, 330, 4, false}, {120, 90, 8, true}, {129, 257, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    fresh_pattern::SameUnderEveryPattern(
        [&] {
          // Document, ring and view are local to the lambda, so no call sees tiles or steps left
          // by an earlier one.
          engine_test::Doc d(engine_test::kFreshW, engine_test::kFreshH);
          engine_test::FreshPaintedDoc(d);
          CDizovUndo undo(&d.engine);
          act_test::CRecordingView view(&d.engine);
          const std::vector<uint64_t> before = engine_test::FreshComposites(d.engine);
          // The push has to come before the resize, because the step must hold the old canvas.
          EXPECT_TRUE(undo.PushUndoCore(d.engine, nullptr, "Canvas Size"));
          d.engine.Resize(c.w, c.h, c.anchor, c.crop, nullptr);
          const std::vector<uint64_t> resized = engine_test::FreshComposites(d.engine);
          int kind = 0;
          CDizovUndoAct::Undo(&d.engine, &view, &undo, &kind);
          EXPECT_EQ(kind, int(UNDO_ALL));
          EXPECT_EQ(d.engine.Width(), engine_test::kFreshW);
          const std::vector<uint64_t> undone = engine_test::FreshComposites(d.engine);
          EXPECT_TRUE(undone == before) << "undo gives back the canvas before the resize";
          CDizovUndoAct::Redo(&d.engine, &view, &undo, &kind);
          EXPECT_EQ(d.engine.Width(), c.w);
          const std::vector<uint64_t> redone = engine_test::FreshComposites(d.engine);
          EXPECT_TRUE(redone == resized) << "redo gives back the resized canvas";
          // A result that depends on fresh memory could still pass the equality checks above, so
          // both states are returned, undone first.
          std::vector<uint64_t> all = undone;
          all.insert(all.end(), redone.begin(), redone.end());
          return all;
        },
        "undo of a canvas resize");
  }
}

}  // namespace
}  // namespace kelm
