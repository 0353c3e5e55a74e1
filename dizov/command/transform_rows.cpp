// The rows of the layer transform commit, flip, rotation, move and alignment commands.
#include "dizov/command/command_install.h"
#include "dizov/command/layer_flip.h"
#include "dizov/command/layer_move.h"
#include "dizov/command/layer_transform.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/view/view.h"

namespace kelm {

// Fills the command slots with the functions of the same name in namespace command. The command::
// prefix inside each lambda matters: without it the name would mean the slot itself, not the
// function behind it.
void InstallTransformCommands() {
  EventLayerTransform.Install([](CDizovEvent* e, TPixelGetFilter filter, bool includeHidden, TProgressCallback cb) {
    // Floating() is read at each call, not at installation, so the command gets the view's current
    // value; an event without a view passes null. The event itself must not be null here.
    return command::EventLayerTransform(e, e->view != nullptr ? e->view->Floating() : nullptr, filter,
                                        includeHidden, cb);
  });
  EventLayerMirror.Install([](CDizovEvent* e) { return command::EventLayerMirror(e); });
  EventLayerUpsideDown.Install([](CDizovEvent* e) { return command::EventLayerUpsideDown(e); });
  CanEventLayerFlip.Install([](CDizovEvent* e) { return command::CanEventLayerFlip(e); });
  EventLayerRotateDeg.Install([](CDizovEvent* e, double degrees, bool antiAlias, TProgressCallback cb) {
    return command::EventLayerRotateDeg(e, degrees, antiAlias, cb);
  });
  EventLayerMove.Install([](CDizovEvent* e, bool snap) { return command::EventLayerMove(e, snap); });
  EventLayerMove_Moving.Install([](CDizovEvent* e, CVector2<double> delta, bool set) {
    command::EventLayerMove_Moving(e, delta, set);
  });
  EventLayerMoveAlign.Install([](CDizovEvent* e, int position) { command::EventLayerMoveAlign(e, position); });
  EventLayerMoveOffset.Install([](CDizovEvent* e, int dx, int dy) { command::EventLayerMoveOffset(e, dx, dy); });
  // Installed without a wrapper, so the function's own signature has to fit the slot.
  EventLayerMoveOffsetFloating.Install(command::EventLayerMoveOffsetFloating);
  EventLayerAlign.Install([](CDizovEvent* e, int pos, int base, int ref) {
    // The slot takes plain ints and these casts check no range, so the caller must pass values
    // that the three types define.
    return command::EventLayerAlign(e, CLayerAlignMisc::TPos(pos), CLayerAlignMisc::TBase(base),
                                    CLayerAlignMisc::TRef(ref));
  });
  CanLayerMoveAlign.Install([](CDizovEvent* e) { return command::CanLayerMoveAlign(e); });
  CanLayerMoveDetermine.Install(command::CanLayerMoveDetermine);
  CanLayerMove1px.Install(command::CanLayerMove1px);
}

}  // namespace kelm
