// The content of a pen layer: every stroke painted on it kept as an object that can be selected,
// moved, stretched and transformed, and the layer's pixels rebuilt from those objects by an
// engine of its own without blocking the user.
//
// Redrawing runs on the interface thread from the document timer, one budgeted step a tick.
// Two strategies (engine setting penRedrawMode): stroke by stroke, each stroke in slices of at
// most 50 ms, replayed in order; or tile by tile, only the 128-pixel tiles that need it, in
// parallel batches of at most 64 tiles. Both draw into penBuffer32 and hand its pixels to the
// target (the layer's image) and the scratch image (the picture before the current stroke).
// Only the tile jobs run on other threads; the pen layer holds no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/model/brush_engine_link.h"
#include "dizov/model/pen_object.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/run.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/transform_rotzoom.h"
#include "kelm/stroke/brush_density.h"

namespace kelm {

class CDizovCore;
class CDizovLayer;
class CDizovLayerPen;

// The worker of the parallel tile redraw: one job per tile.
struct CDrawPenThread {
  struct Param {
    CDizovLayerPen* pen = nullptr;
    NRECT rect;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static void Func(void* job);
  static void FuncOnce(void* job);
};

class CDizovLayerPen {
 public:
  using Tile32 = CImageTile<CImage32, 128>;
  using Tile64 = CImageTile<CImage64, 128>;
  static constexpr int kInitialDpi = 600;
  static constexpr int kSliceMs = 50;       // longest slice of one stroke
  static constexpr int kBatchTiles = 64;    // tiles between two budget checks
  static constexpr int kDrawOnceBudgetMs = 1000000;

  CDizovLayerPen() = default;
  CDizovLayerPen(const CDizovLayerPen&) = delete;
  CDizovLayerPen& operator=(const CDizovLayerPen&) = delete;

  void SetParent(CDizovLayer* layer) { parent = layer; }
  // The document core whose engine settings choose the strategy and whose editing state holds
  // the brush resource cache; without one the redraw goes tile by tile and loads no files.
  void SetCore(CDizovCore* c) { core = c; }

  // ---- Recording ----
  // Appends a stroke as painted with brush (its type and symmetry) and info; rect and dirty are
  // the painted bounds and cells.
  void Add(const CBrushStroke& s, CDizovBrush* brush, const CDizovBrushUpdateInfo& info,
           const NRECT& rect, const CDirtyRect& dirty);
  void Add(const CBrushStroke& s, CDizovBrush* brush, const CDizovBrushUpdateInfo& info);
  // The object list only.
  void Copy(const CDizovLayerPen& other) { objects = other.objects; }

  // ---- Selection ----
  // Mode 0 selects the strokes with a point in the rectangle (others deselected), 1 adds them,
  // 2 removes them; with no stroke inside, the one nearest the top-left corner is selected.
  void Select(int x, int y, int w, int h, int mode);
  int NearestIndex(double x, double y) const;
  void ClearSelect();
  void SetSelected(int i);
  bool Selected(int i) const;
  // The first selected; with none the last index; -1 without objects.
  int SelectedIndex() const;
  std::vector<int> SelectedIndexes() const;
  int SelectedNum() const;
  // Bounds of the selected strokes' points grown by 5; null when none is selected.
  NRECT SelectedRect() const;
  NRECT SelectedRectEx() const;

  // ---- Regions ----
  CDirtyRect MergedDirtyRect(int w, int h) const;
  CDirtyRect MergedDirtyRectSelected(int w, int h) const;
  std::vector<NRECT> MergedDirtyRects(int w, int h) const;
  void UpdateMoveDirty(int i);
  void SetNeedsRefresh(bool flag) {
    needsRefresh = flag;
    if (flag) drawing = true;
  }
  bool NeedsRefresh() const { return needsRefresh; }

  // ---- Moves and transforms ----
  void Move(int i, double dx, double dy);
  void Move(const std::vector<int>& list, double dx, double dy);
  void MoveAll(double dx, double dy);
  void MoveSelected(double dx, double dy);
  // Handle k (0..7, clockwise from the top left) of box r dragged to (px, py); start holds the
  // objects as they were when the drag began.
  void MoveCorner(const std::vector<CPenObject>& start, const NRECT& r, int k, double px,
                  double py);
  void MoveAnchor() {}
  void TransformMesh() {}
  void Resample(double sx, double sy, bool scaleSize);
  // t 0 a quarter turn clockwise, 1 counter-clockwise, 2 mirror left-right, 3 top-bottom, 4 a
  // half turn; w and h are the canvas size before the turn.
  void Rotate(int t, int w, int h);
  // The selected strokes (all): points rotate-zoomed about the centre and shifted; the brush
  // size scales by the mean zoom without the size limit.
  void TransformRotZoom(const CRotZoomParam<double>& p, bool all);
  // Each point of the selected strokes (all) normalised to r and mapped onto the four corners.
  void TransformFree(const NRECT& r, const std::vector<CVector2<double>>& corners, bool persp,
                     bool all);

  // ---- Hit tests (z: view scale; the tolerance is 7 screen pixels) ----
  int AboveStroke(double x, double y, double z) const;
  int AboveTransform(double x, double y, double z) const;
  bool AboveRect(double x, double y) const;

  // ---- Redrawing ----
  void BeginDrawGradually(Tile32* target, Tile32* scratch, int dpiValue);
  void DrawGradually(Tile32* target, Tile32* scratch, bool* done, int budgetMs);
  void DrawGraduallyStroke(Tile32* target, Tile32* scratch, bool* done, int budgetMs);
  void DrawGraduallyStroke(Tile32* target, Tile32* scratch, bool* done);
  uint64_t DrawOnce(Tile32* target, Tile32* scratch, int dpiValue);
  bool Drawing() const { return drawing; }
  uint64_t DrawMs() const { return drawMs; }
  static void DrawTile(CDizovLayerPen* pen, const NRECT& tile) { pen->DrawTile(tile); }
  void DrawTile(const NRECT& tile);
  void DrawOnceTile(Tile32* target, Tile32* scratch, bool* done);
  void DrawGraduallyTile(Tile32* target, Tile32* scratch, bool* done, int budgetMs);
  // Rebuilds the dabs of every stroke flagged needsUpdate.
  void UpdateFragments();

  CDizovLayer* parent = nullptr;
  std::vector<CPenObject> objects;
  uint64_t drawMs = 0;
  Tile32 penBuffer32;
  Tile64 penBuffer64;
  NRECT canvasRect;
  int dpi = kInitialDpi;
  bool needsRefresh = true;
  CDizovBrushPtr brush;
  CDizovBrushDensity density;
  CDirtyRect drawnDirty;
  CDirtyRect moveDirty;
  CDirtyRect prevMoveDirty;
  CDirtyRect pendingDirty;
  std::wstring lastBrushFile;
  bool drawing = false;
  int nextIndex = 0;
  int resumeIndex = 0;

 private:
  void InitDraw(Tile32* target, Tile32* scratch);
  bool DrawObject(Tile32* target, Tile32* scratch, CPenObject& obj);
  void FinishDraw(bool* done);
  void RunTiles(std::vector<CDrawPenThread::Param>& jobs);
  IDizovBrushEngine* Engine() const { return brush ? brush.engine() : nullptr; }

  CDizovCore* core = nullptr;
  bool tileMode = true;
};

}  // namespace kelm
