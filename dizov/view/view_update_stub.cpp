// The view's side of the edit steps' interface until the update pipeline arrives. Marking dirty
// already does what the pipeline's marking does (the merged image and the display-tile cache);
// the redraw requests have nothing to draw into yet.
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"

namespace kelm {

void CDizovView::AddDirty() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  gpu->Clear();
}

void CDizovView::AddDirty(int x, int y, int w, int h) {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty(x, y, w, h);
  gpu->Dirt(NRECT(x, y, w, h), info->MipInfo().scale);
}

void CDizovView::UpdateView() {}
void CDizovView::UpdateViewPart(int, int, int, int) {}
void CDizovView::UpdateViewPart(int, int, int, int, const CUpdateViewState&) {}

}  // namespace kelm
