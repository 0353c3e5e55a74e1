// The layer-stack rows of the input's command table.
#include "dizov/command/command_install.h"
#include "dizov/command/layer_commands.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"

namespace kelm::command {

// Binds the input table's layer-stack entries to this namespace's functions through small
// adapters. Insert hands its result flags back unchanged, and remove and merge give 1 or 0. Add
// and duplicate return 0 whatever happened, so their callers cannot detect a refusal.
void InstallLayerStackCommands() {
  kelm::EventLayerInsert.Install([](CDizovEvent* ev, int dst, int src, int parent, bool withUndo) {
    return EventLayerInsert(ev, dst, src, parent, withUndo);
  });
  kelm::EventLayerAdd.Install([](CDizovEvent* ev, int kind) {
    EventLayerAdd(ev, kind, false);
    return 0;
  });
  kelm::EventLayerDuplicate.Install([](CDizovEvent* ev) {
    EventLayerDuplicate(ev);
    return 0;
  });
  kelm::EventLayerRemove.Install([](CDizovEvent* ev) { return EventLayerRemove(ev) ? 1 : 0; });
  kelm::EventLayerMergeAll.Install([](CDizovEvent* ev) { return EventLayerMergeAll(ev) ? 1 : 0; });
}

}  // namespace kelm::command
