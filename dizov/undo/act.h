// The steps every document-changing command shares: ending a pending liquify edit (recorded as
// one undo step), filling a coverage mask into the active layer or its mask (recorded first,
// cut to the selection), and the after-edit steps that refresh the layer caches, the engine's
// edit copies, the bounds, the edited flag and the view's dirty regions. No state is kept.
//
// The fills and EndLiquify do nothing without an active layer and return an empty rectangle.
#pragma once

#include <string>
#include <vector>

#include "kelm/base/progress.h"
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
// ---- Transform drivers: declarations ----
class CDizovViewFloating;
class CTexmapVertex;
struct CTexmapInfo;
struct TTexmapVertex;
// ---- end of the transform drivers' declarations ----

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

  // ---- Transform drivers (defined with the document commands, dizov/command) ----
  // The transform of a floating selection applied to one tiled image: the source (the lifted
  // content) drawn into the destination of the same depth. With multithreading on the cells go
  // through one tile-parallel pipeline with the progress callback; otherwise the transform
  // draws itself on the calling thread without it. Both give the same pixels.
  using Tile16 = CImageTile<CImage16, 128>;
  using Tile32 = CImageTile<CImage32, 128>;
  using Tile64 = CImageTile<CImage64, 128>;

  // The quad of the free corners 0..3 carrying the source corners (0, 0), (w, 0), (w, h),
  // (0, h), flipped in x before y. quad must be empty.
  static void GetFreeVertex(CTexmapVertex& quad, const CDizovViewFloating* floating, int w,
                            int h);
  // Row i, point j: the mesh point (j, i) with the source (j * (w / (columns - 1)),
  // i * (h / (rows - 1))). A mesh of fewer than two points either way gives an empty grid.
  static void GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& grid,
                            const CDizovViewFloating* floating, int w, int h);
  // The mesh at the given division per cell (the command passes 40); an empty grid draws
  // nothing.
  static void Mesh64(const CTexmapInfo& info, Tile64& dst, const Tile64& src,
                     const CDizovViewFloating* floating, int division, TProgressCallback callback);
  static void Mesh32(const CTexmapInfo& info, Tile32& dst, const Tile32& src,
                     const CDizovViewFloating* floating, int division, TProgressCallback callback);
  static void Mesh16(const CTexmapInfo& info, Tile16& dst, const Tile16& src,
                     const CDizovViewFloating* floating, int division, TProgressCallback callback);
  static void Mesh8(const CTexmapInfo& info, Tile8& dst, const Tile8& src,
                    const CDizovViewFloating* floating, int division, TProgressCallback callback);
  static void Mesh1(const CTexmapInfo& info, Tile1& dst, const Tile1& src,
                    const CDizovViewFloating* floating, int division, TProgressCallback callback);
  // Perspective cells (depth 6) while the floating selection's switch is on, the free cells
  // (10 per side, one per 64 pixels of the longer side from 704 on) where the quad refuses
  // them or the switch is off.
  static void FreeTransform64(const CTexmapInfo& info, Tile64& dst, const Tile64& src,
                              const CDizovViewFloating* floating, TProgressCallback callback);
  static void FreeTransform32(const CTexmapInfo& info, Tile32& dst, const Tile32& src,
                              const CDizovViewFloating* floating, TProgressCallback callback);
  static void FreeTransform16(const CTexmapInfo& info, Tile16& dst, const Tile16& src,
                              const CDizovViewFloating* floating, TProgressCallback callback);
  static void FreeTransform8(const CTexmapInfo& info, Tile8& dst, const Tile8& src,
                             const CDizovViewFloating* floating, TProgressCallback callback);
  static void FreeTransform1(const CTexmapInfo& info, Tile1& dst, const Tile1& src,
                             const CDizovViewFloating* floating, TProgressCallback callback);
  // The source rectangle turned by angle (radians, clockwise on screen) and zoomed about its
  // centre, placed with that centre on (centerX, centerY).
  static void RotZoom64(const CTexmapInfo& info, Tile64& dst, const Tile64& src, double centerX,
                        double centerY, double angle, double zoomX, double zoomY, bool flipX,
                        bool flipY, TProgressCallback callback);
  static void RotZoom32(const CTexmapInfo& info, Tile32& dst, const Tile32& src, double centerX,
                        double centerY, double angle, double zoomX, double zoomY, bool flipX,
                        bool flipY, TProgressCallback callback);
  static void RotZoom16(const CTexmapInfo& info, Tile16& dst, const Tile16& src, double centerX,
                        double centerY, double angle, double zoomX, double zoomY, bool flipX,
                        bool flipY, TProgressCallback callback);
  static void RotZoom8(const CTexmapInfo& info, Tile8& dst, const Tile8& src, double centerX,
                       double centerY, double angle, double zoomX, double zoomY, bool flipX,
                       bool flipY, TProgressCallback callback);
  static void RotZoom1(const CTexmapInfo& info, Tile1& dst, const Tile1& src, double centerX,
                       double centerY, double angle, double zoomX, double zoomY, bool flipX,
                       bool flipY, TProgressCallback callback);
  // ---- end of the transform drivers ----
};

}  // namespace kelm
