// The overlay update: which editing aids are drawn into the overlay image, in which order and
// under which switches.
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"

namespace kelm {

void CDizovView::UpdateAux(const NRECT*, const CUpdateViewState&) {}
void CDizovView::UpdateAux(const CUpdateViewState&) {}
void CDizovView::UpdateAux() {}

}  // namespace kelm
