/*
 * Runs a transform that lives in the view's floating selection; the class itself keeps no state.
 * The Begin calls enter a transform mode and store the resampling filter on the view's draw
 * object, where Execute reads it back. Execute hands over to EventLayerTransform, or to Cancel
 * when nothing was changed. A null canvas or one without a view turns every call into a no-op, but
 * the Begin calls don't ask CanBegin, so that is left to the caller.
 */
#include "dizov/input/corvan_transform.h"

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"

namespace kelm {

namespace {

void StoreFilter(CorvanCanvas* canvas, TPixelGetFilter filter) {
  // The single home of the filter, so a SetFilter call during the transform also decides how
  // Execute resamples.
  canvas->View()->Draw()->texmapFilter = filter;
}

}  // namespace

bool CorvanTransform::CanTransform(CorvanCanvas* canvas) {
  if (canvas == nullptr || canvas->View() == nullptr) return false;
  return !canvas->Brushing() && !canvas->Core()->Working() && !canvas->View()->Filter()->Active();
}

bool CorvanTransform::CanBegin(CorvanCanvas* canvas) {
  return CanTransform(canvas) && canvas->CanBeginTransformLayer();
}

bool CorvanTransform::CanExecute(CorvanCanvas* canvas) {
  return canvas != nullptr && canvas->View() != nullptr && canvas->View()->Floating()->TransformMode();
}

void CorvanTransform::Begin(CorvanCanvas* canvas, TPixelGetFilter filter) {
  if (canvas == nullptr || canvas->View() == nullptr) return;
  CDizovViewFloating* floating = canvas->View()->Floating();
  floating->BeginTransform();
  floating->SetTransformCenter(false);
  StoreFilter(canvas, filter);
  canvas->OnUpdateViewDirty();
}

void CorvanTransform::BeginFree(CorvanCanvas* canvas, TPixelGetFilter filter) {
  if (canvas == nullptr || canvas->View() == nullptr) return;
  canvas->View()->Floating()->BeginTransformFree();
  StoreFilter(canvas, filter);
  canvas->OnUpdateViewDirty();
}

void CorvanTransform::BeginMesh(CorvanCanvas* canvas, TPixelGetFilter filter, int divisionsX,
                                int divisionsY) {
  if (canvas == nullptr || canvas->View() == nullptr || divisionsX <= 0 || divisionsY <= 0) return;
  CDizovViewFloating* floating = canvas->View()->Floating();
  floating->BeginTransformMesh();
  // Counts points and not cells: 4 by 3 divisions need a grid of 5 by 4 points.
  floating->MeshResize(divisionsX + 1, divisionsY + 1);
  StoreFilter(canvas, filter);
  canvas->OnUpdateViewDirty();
}

void CorvanTransform::SetFilter(CorvanCanvas* canvas, TPixelGetFilter filter) {
  if (canvas != nullptr && canvas->View() != nullptr) StoreFilter(canvas, filter);
}

void CorvanTransform::SetMeshDiv(CorvanCanvas* canvas, int divisionsX, int divisionsY) {
  if (canvas == nullptr || canvas->View() == nullptr || divisionsX <= 0 || divisionsY <= 0) return;
  canvas->View()->Floating()->MeshResize(divisionsX + 1, divisionsY + 1);
}

int CorvanTransform::Execute(CorvanCanvas* canvas, bool flag, TProgressCallback progress) {
  if (!CanExecute(canvas)) return 0;
  // An untouched transform is cancelled, which spares the layers a needless resampling and the
  // undo ring an empty step.
  if (!canvas->View()->Floating()->Transformed()) {
    Cancel(canvas);
    return 0;
  }
  int flags = 0;
  {
    // Scoped so that the wait cursor ends before the view is refreshed.
    CWaitCursor wait;
    const auto filter = TPixelGetFilter(canvas->View()->Draw()->texmapFilter);
    flags = EventLayerTransform(canvas->Event(), filter, flag, progress);
  }
  canvas->OnUpdateViewDirty();
  return flags;
}

void CorvanTransform::Cancel(CorvanCanvas* canvas) {
  if (canvas == nullptr || canvas->View() == nullptr) return;
  CDizovViewFloating* floating = canvas->View()->Floating();
  floating->RestoreFloating();
  floating->EndTransform();
  canvas->OnUpdateViewDirty();
}

}  // namespace kelm
