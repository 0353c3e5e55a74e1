// Seeded random sequences of moves, duplicates, removals, combines and dissolves over nested
// folders: after every step the tree is sound (contents contiguous below their folder, no cycle,
// unique ids, a valid active index); undoing a round of steps restores its start, redoing them its
// end. VELMIO_LAYER_SEQUENCE_STEPS sets a longer run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "tests/dizov/command/layer_stack_doc.h"

namespace kelm {
namespace {

using namespace command_test;

int SequenceSteps() {
  const char* v = std::getenv("VELMIO_LAYER_SEQUENCE_STEPS");
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : 1000;
}

// No layer is its own ancestor.
bool SequenceAcyclic(const CDizovEngine& e) {
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayer* l = e.LayerAt(i);
    int steps = 0;
    for (int p = l->ParentID(); p != -1; p = e.FindLayerByID(p)->ParentID()) {
      if (p == l->ID() || ++steps > e.LayerNum() || e.FindLayerByID(p) == nullptr) return false;
    }
  }
  return true;
}

void SequenceSelect(StackDoc& d, std::mt19937& rng) {
  const int n = d.engine.LayerNum();
  std::vector<int> others;
  if (rng() % 2 == 0) {
    for (int k = int(rng() % 3); k >= 0; --k) others.push_back(int(rng() % uint32_t(n)));
  }
  d.Select(int(rng() % uint32_t(n)), others);
}

TEST(LayerStackSequence, RandomStepsKeepTheTreeAndUndoToTheStart) {
  // A, B in F1, C in F2, F2 in F1, F1, D, E in F3, F3.
  StackDoc d(40, 30,
             {{LAYER_32BPP}, {LAYER_8BPP, 4}, {LAYER_32BPP, 3}, {LAYER_FOLDER, 4}, {LAYER_FOLDER}, {LAYER_1BPP},
              {LAYER_32BPP, 7}, {LAYER_FOLDER}});
  std::mt19937 rng(20261216);
  const int total = SequenceSteps();
  constexpr int kRound = 50;  // well inside the ring's 128 steps
  int applied = 0, recorded = 0;
  while (applied < total) {
    d.undo.Clear();
    const StackState start = TakeStack(d.engine);
    for (int k = 0; k < kRound && applied < total; ++k, ++applied) {
      SequenceSelect(d, rng);
      const int n = d.engine.LayerNum();
      const uint32_t op = n > 30 ? 2 : rng() % 6;
      std::string what;
      switch (op) {
        case 0:
        case 1: {
          const int dst = int(rng() % uint32_t(n + 1));
          what = "insert to " + std::to_string(dst);
          command::EventLayerInsert(&d.ev, dst, d.engine.ActiveIndex(), -1);
          break;
        }
        case 2:
          what = "remove";
          command::EventLayerRemove(&d.ev);
          break;
        case 3:
          what = "duplicate";
          command::EventLayerDuplicate(&d.ev);
          break;
        case 4:
          what = "combine";
          command::EventLayerCombineInFolder(&d.ev);
          break;
        default:
          what = "cancel folder";
          command::EventLayerCancelFolder(&d.ev);
          break;
      }
      SCOPED_TRACE("step " + std::to_string(applied) + ": " + what);
      engine_test::ExpectSound(d.engine, false);
      ASSERT_TRUE(d.engine.CheckLayerRelation());
      ASSERT_TRUE(SequenceAcyclic(d.engine));
      ASSERT_GT(d.engine.LayerNum(), 0);
      ASSERT_GE(d.engine.ActiveIndex(), 0);
      ASSERT_LT(d.engine.ActiveIndex(), d.engine.LayerNum());
    }
    const int steps = d.Steps();
    recorded += steps;
    const StackState end = TakeStack(d.engine);
    for (int k = 0; k < steps; ++k) d.UndoStep();
    ASSERT_TRUE(TakeStack(d.engine) == start) << "after " << applied << " steps\n" << start.Describe() << "got\n"
                                              << TakeStack(d.engine).Describe();
    for (int k = 0; k < steps; ++k) d.RedoStep();
    ASSERT_TRUE(TakeStack(d.engine) == end) << "after " << applied << " steps";
  }
  // Most steps change the document: the sequence is not a run of refusals.
  EXPECT_GT(recorded, total / 3);
}

}  // namespace
}  // namespace kelm
