// The overlay drawer of a canvas view: the state the overlays keep between redraws (material
// palette rectangle, ruler strips, overlay buttons, the ruler label cache). The drawing itself
// arrives with the overlay composition; until then Resize keeps the ruler strips sized.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovView;
class CDizovViewFloating;
class CImageViewWin32;
class CTextRender;
class CTextRenderCache;
class CDizovLayer;
class CDizovVector;
class CDizovBrushSymmetry;
class CDizovBrush;
class CBrushStroke;
class CLine;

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

  // The handles of a floating transform in image coordinates: outline segments, anchor curves
  // (mesh rows, then columns) and squares, in drawing order.
  struct CTransformHandles {
    std::vector<std::pair<CVector2<double>, CVector2<double>>> lines;
    std::vector<std::vector<CVector2<double>>> curves;
    std::vector<CVector2<double>> squares;
  };
  static void GetTransformHandles(const CDizovViewFloating& floating, CTransformHandles& out);
  // The handles drawn with black anchor lines at opacity 128 and unselected squares.
  void DrawTransformHandles(CImage32* image);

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
  // Everything below draws into the given image: the overlay image in client pixels, except
  // DrawShapeGrid and DrawBrushSnap, which draw into the work image (the unrotated canvas at the
  // draw scale) so that they turn and scale with the canvas. Points are image coordinates.

  // -- Anchors, vector objects, materials (view_overlay_anchor.cpp, view_overlay_material.cpp)
  void DrawAnchorRect(CImage32* img, double x, double y, bool selected);
  void DrawAnchorCircle(CImage32* img, double x, double y);
  void DrawAnchorCircle(CImage32* img, double x, double y, TBpp32 outer, TBpp32 inner,
                        double scale);
  void DrawAnchorLineColor(CImage32* img, double x1, double y1, double x2, double y2, TBpp32 c,
                           int opacity);
  void DrawAnchorLine(CImage32* img, double x1, double y1, double x2, double y2);
  void DrawAnchorLineA(CImage32* img, double x1, double y1, double x2, double y2, int opacity);
  void DrawAnchorLineCatA(CImage32* img, std::vector<CVector2<double>>& points, int opacity);
  void DrawAnchorLineCat(CImage32* img, std::vector<CVector2<double>>& points);
  void DrawAnchorLineRect(CImage32* img, const NRECT& r, TBpp32 c);
  void DrawAnchorLineRect(CImage32* img, const NRECT& r);
  void DrawAnchorVector(CImage32* img, CDizovLayer* layer);
  void DrawAnchorVector(CImage32* img, CDizovVector* object, bool severalSelected);
  void DrawAnchorMaterial(CImage32* img, CDizovLayer* layer);
  // The square anchor's outer and inner sides for an anchor size (both even).
  static void AnchorRectSides(double anchorSize, int* outer, int* inner);

  // -- Grids, ruler lattice, curve-ruler editor, guides (view_overlay_grid.cpp,
  //    view_overlay_ruler.cpp, view_overlay_curve.cpp)
  void DrawShapeGrid(CImage32* img, const NRECT* clip);
  void DrawBrushSnap(CImage32* img, const NRECT* clip);
  void DrawGrid_Pixel(CImage32* img, const NRECT* clip, bool shapeGrid);
  void DrawGrid_Cm(CImage32* img, const NRECT* clip, bool shapeGrid);
  void DrawGrid_Mm(CImage32* img, const NRECT* clip, bool shapeGrid);
  void DrawGrid_Div(CImage32* img, const NRECT* clip, bool shapeGrid);
  static TBpp32 GridColor(bool shapeGrid);
  static int NGridAlpha(int base, int unit, int index, bool pixelMode);
  static int CmAlpha(int base, int index);
  static void DrawGrid_XLine(CImage32* img, int x1, int x2, int y, TBpp32 c, int opacity,
                             const NRECT* clip);
  static void DrawGrid_YLine(CImage32* img, int x, int y1, int y2, TBpp32 c, int opacity,
                             const NRECT* clip);
  void DrawBrushSnapCurve(CImage32* img, const NRECT* clip);
  void DrawGuide(CImage32* img, const NRECT* clip);
  // The four title-bar icons of the curve editor (flip, mirror, rotate, close), scaled by the
  // interface magnification by whoever sets them; blank until then.
  void SetCurveIcon(int index, const CImage32& icon);

  // -- Comic frame, crop marks, centre box (view_overlay_comic.cpp)
  void DrawComicTemplate(CImage32* img);
  void DrawTombo(CImage32* img);
  void DrawCenterBox(CImage32* img, double w, double h);
  void DrawCenterBox(CImage32* img, double cx, double cy, double w, double h);
  void DrawRotLine(CImage32* img, double x1, double y1, double x2, double y2, TBpp32 c,
                   int opacity, bool doubleWidth);
  void GetCenter(double* x, double* y) const;
  TBpp32 ComicColor() const;
  int ComicAlpha() const { return 196; }

  // -- Symmetry, pen layers, diagnostics (view_overlay_symmetry.cpp, view_overlay_pen.cpp,
  //    view_overlay_debug.cpp)
  void DrawSymmetry(CImage32* img, const NRECT* rect, const CDizovBrushSymmetry& sym);
  void DrawSymmetryLine(CImage32* img, double x1, double y1, double x2, double y2, int opacity);
  void DrawSymmetryLine(CImage32* img, double x1, double y1, double x2, double y2);
  void DrawSymmetryLine(CImage32* img, const CLine& line);
  void DrawSymmetryCross(CImage32* img, const CVector2<double>& p);
  int GetSymmetryLineAlpha() const { return 160; }
  void DrawPenLine(CImage32* img, const CDizovBrushSymmetry& sym);
  void DrawPenLineHover(CImage32* img, const CDizovBrushSymmetry& sym, int index);
  void DrawPenAnchor(CImage32* img, const CDizovBrushSymmetry& sym, int index);
  void DrawPenAnchor(CImage32* img, const CDizovBrushSymmetry& sym);
  void DrawPenRegion(CImage32* img, const CDizovBrushSymmetry& sym);
  void DrawPenTileRemain(CImage32* img);
  void FillPenDirty(CImage32* img, std::vector<NRECT>& rects, TBpp32 c);
  void DrawPenDirty(CImage32* img, int mode);
  void DrawPenDirtyMerged(CImage32* img);
  void DrawPenDirtyMove(CImage32* img);
  void DrawTouch(CImage32* img, const std::vector<CVector2<double>>& points);
  void DrawFragment(CImage32* img, const CDizovBrush* brush);
  void DrawStroke(CImage32* img, const CBrushStroke* stroke);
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
  CImage32 curveIcons[4];
  // Scratch point lists reused by every redraw, so drawing allocates only while they grow.
  std::vector<CVector2<double>> aidPoints, aidPolyline;
  // ==== End of the editing aids' fields ====
};

}  // namespace kelm
