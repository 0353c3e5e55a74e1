// The view's side of the edit steps' interface until the update pipeline arrives: a changed
// canvas rectangle marks the cached display tiles dirty at the shown level, so the next redraw
// composites it again; the redraw requests themselves have nothing to draw into yet.
#include "dizov/engine/engine.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"

namespace kelm {

void CDizovView::AddDirty() { gpu->ClearDelay(); }

void CDizovView::AddDirty(int x, int y, int w, int h) {
  const CDizovViewInfo::TMipInfo mi = info->MipInfo();
  gpu->Dirt(NRECT(x, y, w, h), mi.scale);
}

void CDizovView::UpdateView() {}
void CDizovView::UpdateViewPart(int, int, int, int) {}
void CDizovView::UpdateViewPart(int, int, int, int, const CUpdateViewState&) {}

}  // namespace kelm
