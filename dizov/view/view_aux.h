// The overlay drawer of a canvas view: the state the overlays keep between redraws (material
// palette rectangle, ruler strips, overlay buttons, the ruler label cache). The drawing itself
// arrives with the overlay composition; until then Resize keeps the ruler strips sized.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"

namespace kelm {

class CDizovView;
class CImageViewWin32;
class CTextRenderCache;

struct CDizovViewOverlayButton {
  void (*callback)() = nullptr;
  void (*dataCallback)(void*) = nullptr;
  void* userData = nullptr;
  CImage32 image;
  NRECT rect;  // client rectangle
  bool visible = false;
  int32_t tag = 0;
};

// The overlay buttons in insertion order; the list owns the buttons and their images.
struct CDizovViewOverlayButtonList {
  std::vector<std::unique_ptr<CDizovViewOverlayButton>> items;
};

class CDizovViewAux {
 public:
  static constexpr int kOpIcons = 5;
  static constexpr int kTextCacheMax = 200;

  explicit CDizovViewAux(CDizovView* view);
  ~CDizovViewAux();
  CDizovViewAux(const CDizovViewAux&) = delete;
  CDizovViewAux& operator=(const CDizovViewAux&) = delete;

  // Follows the view's client size.
  void Resize(int w, int h);
  void SetRulerPos(int x, int y) { rulerPos[0] = x, rulerPos[1] = y; }

  // ==== Overlay composition (UpdateAux and its steps) ====
  // ==== End of overlay composition ====

  // ==== Editing aids: anchors, grids, guides, rulers, comic frame, symmetry, pen layers ====
  // ==== End of editing aids ====

  CDizovView* view;  // not owned
  NRECT paletteRect;
  bool vectorAnchorsShown = true;
  CImage32 opIcons[kOpIcons];
  std::unique_ptr<CImageViewWin32> rulerH, rulerV, rulerH2, rulerV2;
  int32_t rulerPos[2] = {0, 0};
  CDizovViewOverlayButtonList buttons;
  std::unique_ptr<CTextRenderCache> textCache;
  NRECT comicRect;

  // ==== Fields of overlay composition ====
  // ==== End of overlay composition's fields ====

  // ==== Fields of the editing aids ====
  // ==== End of the editing aids' fields ====
};

}  // namespace kelm
