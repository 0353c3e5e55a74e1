// What the selection commands share: the current selection of a command context, the caption
// with its operation mark, and the undo record over a rectangle holding the kind before the
// command.
#pragma once

#include <string>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/rect.h"

namespace kelm::select_frame {

struct CSelectTarget {
  CDizovEngine* engine = nullptr;
  CDizovSelect* select = nullptr;
  int index = -1;
};

// Null select when the document has no current selection (the commands then do nothing).
inline CSelectTarget Target(CDizovEvent* ev) {
  CSelectTarget t;
  t.engine = ev != nullptr ? ev->Engine() : nullptr;
  if (t.engine == nullptr) return t;
  t.select = t.engine->CurrentSelect();
  t.index = t.engine->selects.index;
  return t;
}

// The start every selection command shares: a pending liquify edit ends, even when the command
// then stops; with testBusy a busy context stops it (null select).
inline CSelectTarget Begin(CDizovEvent* ev, bool testBusy) {
  if (ev == nullptr) return {};
  CDizovAct::EndLiquify(ev);
  if (testBusy && ev->busy) return {};
  return Target(ev);
}

inline NRECT Whole(const CDizovSelect* s) { return NRECT(0, 0, s->mask.Width(), s->mask.Height()); }

inline NRECT Union(NRECT a, const NRECT& b) {
  a.Add(&b);
  return a;
}

// "Select (Rect)", "Select (+Rect)", "Select (-Rect)", "Select (&Rect)".
inline std::string Caption(const char* shape, int op) {
  static const char* const kMark[] = {"", "+", "-", "&"};
  const char* mark = op >= 1 && op <= 3 ? kMark[op] : "";
  return std::string("Select (") + mark + shape + ")";
}

inline void Record(CDizovEvent* ev, const CSelectTarget& t, const NRECT& r,
                   const std::string& caption) {
  ev->Undo()->PushUndoSelectRect(t.select->mask, r, t.index, t.select->type, caption);
}

}  // namespace kelm::select_frame
