// The windows' way into a transform of the selected layers on a canvas: start a rotate-and-zoom,
// four-corner or mesh transform in the view's floating selection, change its resampling filter
// or mesh, carry it out into the layers (one undo step) or put the layers back.
#pragma once

#include "kelm/base/progress.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

class CorvanCanvas;

class CorvanTransform {
 public:
  CorvanTransform() = delete;

  // No stroke drawing, the engine idle and no filter preview running.
  static bool CanTransform(CorvanCanvas* canvas);
  static bool CanBegin(CorvanCanvas* canvas);
  static bool CanExecute(CorvanCanvas* canvas);
  static void Begin(CorvanCanvas* canvas, TPixelGetFilter filter);
  static void BeginFree(CorvanCanvas* canvas, TPixelGetFilter filter);
  // Nothing starts unless both divisions are above 0; the grid has one point more each way.
  static void BeginMesh(CorvanCanvas* canvas, TPixelGetFilter filter, int divisionsX, int divisionsY);
  static void SetFilter(CorvanCanvas* canvas, TPixelGetFilter filter);
  static void SetMeshDiv(CorvanCanvas* canvas, int divisionsX, int divisionsY);
  // Resamples the layers when the transform changed anything (refresh flags), else cancels it
  // (0). The flag goes to the command as it is.
  static int Execute(CorvanCanvas* canvas, bool flag, TProgressCallback progress);
  static int Execute(CorvanCanvas* canvas, TProgressCallback progress) { return Execute(canvas, true, progress); }
  static void Cancel(CorvanCanvas* canvas);
};

}  // namespace kelm
