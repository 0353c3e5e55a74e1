// Plays one step of a document's undo history backwards or forwards: takes the next undo (or
// redo) record from the ring, applies it to the document, refreshes the engine's caches and the
// view, and returns the main-window refresh flags (refresh_flags.h) for the shell.
//
// For kinds that store a state, undo and redo are the same operation (the ring packed the
// present state into the redo record before handing out the undo record); kinds that store an
// operation (moves, turns, insertions, additions, deletions) branch on the direction.
#pragma once

namespace kelm {

class CDizovEngine;
class CDizovUndo;
class CDizovViewBase;
class CUndoData;

class CDizovUndoAct {
 public:
  CDizovUndoAct() = delete;

  // kind receives the applied record's kind, or -1 when none was applied.
  static int Undo(CDizovEngine* e, CDizovViewBase* view, CDizovUndo* undo, int* kind);
  static int Redo(CDizovEngine* e, CDizovViewBase* view, CDizovUndo* undo, int* kind);
  // direction 0 undo, 1 redo; any other value takes no record.
  static int UndoRedo(int direction, CDizovEngine* e, CDizovViewBase* view, CDizovUndo* undo,
                      int* kind);
  // A new layer at the stack index, unpacked from the record's layer and marked edited.
  static void LayerReviveByUndoRedo(CDizovEngine* e, CUndoData* u, int index);
};

}  // namespace kelm
