// STAND-INS for platform queries and view operations whose own subsystems are not built yet.
// Each has the real signature, does nothing, records its arguments for tests and answers 0 or
// false. The editing commands' stand-ins are the default rows of command_table.h, which record
// into the same list.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;

// One recorded call: the command's name and its numeric arguments in order.
struct TStandInCall {
  std::string name;
  const CDizovEvent* event = nullptr;
  std::vector<double> args;
};
std::vector<TStandInCall>& StandInCalls();


class CDizovView;
// The view filter's work area: rebuild over the visible area with a margin, over the whole
// layers, or end the preview. Recorded for the tests, then handed to the view.
void ViewFilterWorkUpdate(CDizovView* view, int margin);
void ViewFilterWorkUpdateFull(CDizovView* view);
void ViewFilterWorkClear(CDizovView* view);

}  // namespace kelm
