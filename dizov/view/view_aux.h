// The overlay drawer of a canvas view: the state the overlays keep between redraws (material
// palette rectangle, ruler strips, overlay buttons, the ruler label cache). The drawing itself
// arrives with the overlay composition; until then Resize keeps the ruler strips sized.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"

namespace kelm {

class CDizovView;
class CImageViewWin32;
class CTextRender;
class CTextRenderCache;

struct CDizovViewOverlayButton {
  bool HasCallback() const { return callback != nullptr || dataCallback != nullptr; }
  // The plain callback when set, else the data callback with the user data.
  void DoCallback() const;
  // Copies the image and centres the rectangle on (cx, cy) (halves truncated).
  void SetImageWithRect(int cx, int cy, const CImage32& img);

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
  // The first visible button, in list order, whose rectangle holds the point; null when none.
  CDizovViewOverlayButton* Inside(int x, int y) const;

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
  // The steps of CDizovView::UpdateAux in their order, as its diagnostics trace numbers them.
  enum TAuxStep : int {
    AUX_CLEAR = 0,
    AUX_VECTOR_ANCHORS,
    AUX_TRANSFORM_HANDLES,
    AUX_MATERIAL,
    AUX_COMIC,
    AUX_PEN,
    AUX_SYMMETRY,
    AUX_SNAP_CURVE,
    AUX_GUIDE,
    AUX_FRAGMENT,
    AUX_STROKE,
    AUX_ALIGN_RECT,
    AUX_BUTTONS,
    AUX_RULERS,
  };

  // The ruler colours.
  static constexpr uint32_t RulerBGLight = 0xFFFFFFFFu;
  static constexpr uint32_t RulerBGDark = 0xFF404040u;
  static constexpr uint32_t RulerBGInvert = 0xFF202020u;  // top ruler while mirrored
  static constexpr uint32_t RulerMemoryLight = 0xFF000000u;
  static constexpr uint32_t RulerMemoryDark = 0xFFE0E0E0u;
  static constexpr uint32_t RulerMarker = 0xFFFF0000u;

  // Icons 0 .. 4; other indexes are ignored.
  void SetMaterialOpIcon(int index, const CImage32& image);
  void SetComicTemplateRect(const NRECT* r) { comicRect = r != nullptr ? *r : NRECT(); }
  // An image point replaced by its client point.
  void ImageToClientAnchor(CDizovView* v, double* x, double* y) const;
  // Every visible button, in list order, blended at its rectangle's corner.
  void DrawOverlayButton(CImage32* image) const;

  // The view-edge rulers: strips redrawn for the current mapping, then the pointer marker.
  void UpdateRuler() {
    UpdateRulerMemory();
    UpdateRulerCurrent();
  }
  void UpdateRulerMemory();
  void UpdateRulerCurrent();
  // The text's coverage from the cache, blended at (x, y) in the colour.
  void DrawRulerString(CImageViewWin32* image, CTextRender& text, int x, int y, TBpp32 c,
                       const std::wstring& s);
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
