/*
 * Hands each navigator call on unchanged through event_, so the dispatcher must exist for as long
 * as the panel uses this object.
 */
#include "dizov/input/event_navi.h"

#include "dizov/input/event.h"

namespace kelm {

CDizovView* CDizovEventNavi::NaviView() { return event_->view; }
void CDizovEventNavi::OnNaviMouseMove(int x, int y) { event_->OnNaviMouseMove(x, y); }
void CDizovEventNavi::OnNaviZoom(int cx, int cy, int d) { event_->OnNaviZoom(cx, cy, d); }
void CDizovEventNavi::OnNaviMouseUp() { event_->OnNaviMouseUp(); }

}  // namespace kelm
