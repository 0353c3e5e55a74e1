// One command, one undo step: the document after undoing it equals the document before, and
// after redoing it the document after. The step's caption and record kind are checked too.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/undo/undo_snapshot.h"

namespace kelm::command_test {

// apply returns the command's result, which is handed back. origin: the document undo must
// give back, when it is not the one apply starts from (a lifted floating selection has taken
// pixels out of the layers that the command puts back first).
template <class F>
int ExpectOneStep(CommandDoc& d, const std::string& caption, TUndoType kind, F&& apply,
                  const undo_snapshot::Snap* origin = nullptr) {
  const CUndoData* earlier = d.undo.NextUndo();
  const undo_snapshot::Snap before = origin != nullptr ? *origin : undo_snapshot::Take(d.engine);
  const int result = apply();
  const undo_snapshot::Snap after = undo_snapshot::Take(d.engine);
  const CUndoData* step = d.undo.NextUndo();
  EXPECT_NE(step, earlier) << "no undo step";
  if (step == nullptr || step == earlier) return result;
  EXPECT_EQ(step->name, caption);
  if (kind != UNDO_NONE) {
    EXPECT_EQ(step->type, kind);
  }
  int undoKind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &undoKind);
  EXPECT_EQ(d.undo.NextUndo(), earlier) << "more than one step";
  EXPECT_EQ(undo_snapshot::Take(d.engine), before) << "undo: " << undo_snapshot::Take(d.engine).Describe()
                                                  << "\nbefore: " << before.Describe();
  CDizovUndoAct::Redo(&d.engine, &d.view, &d.undo, &undoKind);
  EXPECT_EQ(undo_snapshot::Take(d.engine), after) << "redo: " << undo_snapshot::Take(d.engine).Describe()
                                                 << "\nafter: " << after.Describe();
  return result;
}

}  // namespace kelm::command_test
