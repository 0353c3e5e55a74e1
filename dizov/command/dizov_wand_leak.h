// The magic wand's gap-closing sources: a density image from the composited canvas (exact
// colour match, the selection optionally counting as walls) or from a layer in the layer's own
// coordinates, followed by the gap-closing fill into the wand's region mask.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEngine;
class CDizovEventBase;
class CDizovLayer;

class CDizovWandLeak {
 public:
  using T8 = CImageTile<CImage8, 128>;

  CDizovWandLeak() = delete;

  // Always at tolerance 1 (exact match), whatever the wand tolerance. With selectionRef and a
  // non-empty selection, the selection mask is added (limited to 255): selected pixels become
  // walls, partly selected ones add their selection value.
  static void GetCanvasDensity(CDizovEngine* engine, T8& density, int x, int y,
                               bool selectionRef);
  // density is sized like the layer's image (the mask's while the mask is edited); x, y in
  // layer coordinates. A 64-bit layer is judged without its materials, a 32-bit one with them.
  static void GetLayerDensity(CDizovLayer* layer, T8& density, int x, int y, int tolerance);
  // True when the gap-closing fill succeeded (false when the wand's gap closing is off).
  static bool GetCanvas(CDizovEventBase* event, int x, int y, T8& region, bool selectionRef);
  static bool GetLayer(CDizovEventBase* event, int x, int y, CDizovLayer* layer, NRECT* clip,
                       T8& region);
};

}  // namespace kelm
