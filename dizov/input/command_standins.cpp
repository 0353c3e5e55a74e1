/*
 * Keeps one process-wide list of recorded calls and forwards the work-area calls to the view's
 * filter. Each forwarder records first, so a call with a null view, or a view without a filter,
 * still leaves its entry and then does nothing more.
 */
#include "dizov/input/command_standins.h"

#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"

namespace kelm {

namespace {

int Record(const char* name, const CDizovEvent* event, std::vector<double> args) {
  StandInCalls().push_back({name, event, std::move(args)});
  return 0;
}

}  // namespace

std::vector<TStandInCall>& StandInCalls() {
  // Built on the first call, so code that runs during static initialisation can record too.
  static std::vector<TStandInCall> calls;
  return calls;
}

void ViewFilterWorkUpdate(CDizovView* view, int margin) {
  Record("ViewFilterWorkUpdate", nullptr, {double(margin)});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkUpdate(margin);
}
void ViewFilterWorkUpdateFull(CDizovView* view) {
  Record("ViewFilterWorkUpdateFull", nullptr, {});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkUpdateFull();
}
void ViewFilterWorkClear(CDizovView* view) {
  Record("ViewFilterWorkClear", nullptr, {});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkClear();
}

}  // namespace kelm
