// The record of stand-in calls, and the view filter's work-area calls that input makes. The
// command table's rows (command_table.h) record into StandInCalls() until dizov/command installs
// their commands; the work-area calls below record theirs for the tests too, then hand the call
// to the view's filter.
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
