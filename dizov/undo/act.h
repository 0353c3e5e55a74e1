// The steps every document-changing command shares: ending a pending liquify edit (recorded as
// one undo step), filling a coverage mask into the active layer or its mask (recorded first,
// cut to the selection), and the after-edit steps that refresh the layer caches, the engine's
// edit copies, the bounds, the edited flag and the view's dirty regions. No state is kept.
//
// The fills and EndLiquify do nothing without an active layer and return an empty rectangle.
#pragma once

#include <string>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CDizovEventBase;
class CDizovLayer;
class CDizovSelect;
class CDizovUndo;
class CDizovVector;
class CDizovViewBase;

class CDizovAct {
 public:
  using Tile8 = CImageTile<CImage8, 128>;
  using Tile1 = CImageTile<CImage1, 128>;

  CDizovAct() = delete;

  // ---- Liquify end ----
  static void EndLiquify(CDizovEventBase* ev);
  static void EndLiquifyBeforeEdit(CDizovEventBase* ev);

  // ---- Fills: the changed rectangle in the changed image's coordinates ----
  // The selection cut lowers the caller's mask in place.
  static NRECT Fill64_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                       const std::string& name);
  static NRECT Fill32_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                       const std::string& name);
  static NRECT Fill8_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                      const std::string& name);
  static NRECT Fill1_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                      const std::string& name);
  static NRECT FillMask_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                         const std::string& name);
  // Through a round-dot screen of the ruling and resolution, aligned to the layer offset.
  static NRECT Fill1HT_(TBpp32 color, Tile8& mask, int lines, int dpi, CDizovEngine* e,
                        CDizovUndo* undo, const std::string& name);
  // canvasRect: the mask's exact content; layerRect: it in the edit target's coordinates, cut
  // to the selection's coloured cells when there is a selection.
  static void GetFillRect(CDizovLayer* layer, CDizovSelect* select, Tile8& mask,
                          NRECT& canvasRect, NRECT& layerRect);
  // The selection counts as empty without a tile table or with every cell flat 0.
  static bool SelectEmpty(const CDizovSelect* select);

  // ---- After-edit steps ----
  static void LayerEditFin(CDizovEngine* e, CDizovLayer* layer);
  // x, y, w, h in layer coordinates.
  static void LayerEdit(CDizovViewBase* view, CDizovLayer* layer, int x, int y, int w, int h);
  static void LayerEdit(CDizovViewBase* view, CDizovLayer* layer, const NRECT& r);
  static void LayerEdit(CDizovViewBase* view, CDizovLayer* layer);
  // The engine's copy is refreshed only with the flag.
  static void LayerEdit(CDizovViewBase* view, CDizovLayer* layer, bool updateCopy);
  static void LayerEditClear(CDizovViewBase* view, CDizovLayer* layer);
  // x, y, w, h in mask coordinates; nothing without a mask.
  static void LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer, int x, int y, int w,
                            int h);
  static void LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer, const NRECT& r);
  static void LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer);
  static void LayerMaskEditClear(CDizovViewBase* view, CDizovLayer* layer);
  static void SelectEdit(CDizovViewBase* view, CDizovSelect* s, int x, int y, int w, int h);
  static void SelectEdit(CDizovViewBase* view, CDizovSelect* s, const NRECT* r);
  static void SelectEdit(CDizovViewBase* view, CDizovSelect* s);
  static void SelectEditNew(CDizovViewBase* view, CDizovSelect* s, int x, int y, int w, int h);
  static void SelectEditNew(CDizovViewBase* view, CDizovSelect* s, NRECT* r);
  static void SelectEditClear(CDizovViewBase* view, CDizovSelect* s);
  static void SelectEditFill(CDizovViewBase* view, CDizovSelect* s);
  // obj may be null: then only the layer is refreshed.
  static void VectorEdit(CDizovEventBase* ev, CDizovLayer* layer, CDizovVector* obj);
  // x, y, w, h in canvas coordinates.
  static void VectorEdit(CDizovEventBase* ev, CDizovLayer* layer, CDizovVector* obj, int x,
                         int y, int w, int h);
  static void AfterEdit3D(CDizovEngine* e);

  // ---- Mask-gated merges: gate pixel (px + ox, py + oy) decides for pixel (px, py) ----
  // Copies where the gate is at least 128; 0 where the source has no pixel.
  static void ApplyWithMask1(NRECT& r, Tile1& src, Tile1& dst, Tile8& gate, int ox, int oy);
  // Writes the source value with the gate value as weight where the gate is not 0.
  static void ApplyWithMask8(NRECT& r, Tile8& src, Tile8& dst, Tile8& gate, int ox, int oy);
};

}  // namespace kelm
