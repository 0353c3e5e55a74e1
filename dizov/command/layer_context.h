// What the layer commands take from a command context, kept in one place.
#pragma once

#include "dizov/engine/engine.h"
#include "dizov/undo/edit_context.h"

namespace kelm::command {

inline CDizovEngine* EngineOf(CDizovEventBase* ev) {
  if (ev == nullptr || ev->View() == nullptr) return nullptr;
  return ev->View()->Core();
}

// Exactly one selection flag set: the single-layer form.
inline bool SingleForm(const CDizovEngine& e) { return e.SelectedCount() == 1; }

}  // namespace kelm::command
