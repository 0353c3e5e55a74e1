// The commands that change the document's current selection: drawn shapes combined with it by
// one of four operations, the whole-selection commands of the Select menu, and the selections
// built from image content (magic wand, foreground colour, a layer's pixels). Each change is one
// undo step holding the mask inside its undo rectangle and the kind before the command; the
// commands refresh only the selection (tiles, levels, the document's copy) and mark its outline
// stale, and the caller repaints the view. Those that test the context's busy flag do nothing
// while it is set.
#pragma once

#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEvent;

// 0 replace, 1 add, 2 subtract, 3 intersect.
enum TSelectOp : int { SELECT_REPLACE = 0, SELECT_ADD = 1, SELECT_SUB = 2, SELECT_AND = 3 };

// The 8-bit blit kernel combining a shape into the selection: 8 (multiply) for intersect, 7
// (subtract) for subtract, 4 (normal) for anything else.
int _SelectBltType(int op);

// The commands live beside the command table's rows of the same names, which call them.
namespace command {

// ---- Shapes. (x, y, width, height) is the dragged rectangle in image pixels; viewWidth and
// viewHeight are its sides along the view's axes, which differ from it on a rotated view. ----
void EventSelectRect(CDizovEvent* ev, double x, double y, double width, double height,
                     double viewWidth, double viewHeight, int op);
void EventSelectEllipse(CDizovEvent* ev, double x, double y, double width, double height,
                        double viewWidth, double viewHeight, int op);
void EventSelectSuperEllipse(CDizovEvent* ev, double x, double y, double width, double height,
                             double viewWidth, double viewHeight, double roundness, int op);
// rounding: the polygon tool's true lets the rounding setting round the corners.
void EventSelectPolygon(CDizovEvent* ev, const std::vector<CVector2<double>>& points, int op,
                        bool rounding);
// The freehand points smoothed into a spline, then filled as an unrounded polygon.
void EventSelectLasso(CDizovEvent* ev, const std::vector<CVector2<double>>& points, int op);

// ---- The selection as a whole ----
void EventSelectAll(CDizovEvent* ev);
// Nothing, and no undo step, when the selection is already empty.
void EventSelectDeselect(CDizovEvent* ev);
void EventSelectInverse(CDizovEvent* ev);
// Grow and shrink by amount pixels, square or (rounding) round; blur by a Gaussian of the
// radius. A callback answering false stops the work: the mask then stays as it was (the undo
// step is still recorded).
void EventSelectExtend(CDizovEvent* ev, int amount, bool rounding, TProgressCallback callback);
void EventSelectShrink(CDizovEvent* ev, int amount, bool rounding, TProgressCallback callback);
void EventSelectGauss(CDizovEvent* ev, int radius, TProgressCallback callback);
// The bounding rectangle of the non-zero pixels, fully selected.
void EventSelectRectize(CDizovEvent* ev);
// Pixels moved past the canvas edge are lost.
void EventSelectMove(CDizovEvent* ev, int dx, int dy);

// ---- From image content ----
// A flood from (x, y) over the reference the wand setting names, grown or shrunk by amount and
// combined by op. Cancellable through the callback until the region is found.
void EventSelectWand(CDizovEvent* ev, int x, int y, int op, int amount,
                     TProgressCallback callback);
// Every opaque canvas pixel of exactly the foreground colour.
void EventSelectForeColor(CDizovEvent* ev);
// The layer's alpha (mode 0) or alpha weighted by darkness (mode 1) as the selection; add keeps
// the larger of the old and the new value.
void EventSelectImportLayer(CDizovEvent* ev, int index, int mode, bool add);
// Kept for the menu that calls it; selects nothing.
void EventSelectColorGamut(CDizovEvent* ev, int a, int b, int c);

}  // namespace command

// Writes a layer's tiled image into an 8-bit mask tile by tile, the source cell (c - tileX,
// r - tileY) going to the destination cell (c, r). Zero flat source cells leave the mask alone.
class CDizovSelectImport {
 public:
  using T8 = CImageTile<CImage8, 128>;

  CDizovSelectImport() = delete;

  static void Import(T8& dst, const CImageTile<CImage64, 128>& src, int tileX, int tileY, bool add,
                     int mode);
  static void Import(T8& dst, const CImageTile<CImage32, 128>& src, int tileX, int tileY, bool add,
                     int mode);
  static void Import(T8& dst, const CImageTile<CImage16, 128>& src, int tileX, int tileY, bool add);
  static void Import(T8& dst, const T8& src, int tileX, int tileY, bool add);
  static void Import(T8& dst, const CImageTile<CImage1, 128>& src, int tileX, int tileY, bool add);
};

}  // namespace kelm
