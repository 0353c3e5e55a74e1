// One view of one document in one document window: the images that make up what the window
// shows, the seven companions that draw into them, the display regions waiting for the window,
// and the mapping between window client coordinates and canvas (image) coordinates under zoom,
// rotation and mirroring. The mapping state lives in CDizovViewInfo.
//
// Client coordinates are window pixels from the top left; image coordinates canvas pixels. The
// zoom is window pixels per canvas pixel; the rotation turns about the window centre; the mirror
// is a factor -1 on the window's x axis. The mapping never rounds; callers needing whole pixels
// truncate toward zero.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dizov/undo/edit_context.h"
#include "dizov/view/view_info.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/img_view.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CDizovViewAux;
class CDizovViewFloating;
class CDizovViewDraw;
class CDizovViewFilter;
class CDizovViewEvent;
class CDizovViewGPU;
class IScrollBar;
class CBrushInfo;
class CBrushStroke;
class CTexmapVertex;
class CBltRotZoom32Rows;
struct TTexmapVertex;
enum TLayerType : int32_t;

class CDizovView : public CDizovViewBase {
 public:
  explicit CDizovView(CDizovEngine* engine);
  ~CDizovView() override;
  CDizovView(const CDizovView&) = delete;
  CDizovView& operator=(const CDizovView&) = delete;

  // The display, cache, canvas and overlay images, the overlay drawer and the tile cache take
  // the client size; the work image keeps its size until the next full update.
  void Resize(int width, int height);

  CDizovEngine* Core() override { return engine; }
  const CDizovEngine* Core() const { return engine; }
  // Nothing is rebuilt on replacement.
  void SetCore(CDizovEngine* e) { engine = e; }

  CDizovViewInfo* Info() { return info.get(); }
  const CDizovViewInfo* Info() const { return info.get(); }
  CDizovViewAux* Aux() { return aux.get(); }
  CDizovViewFloating* Floating() { return floating.get(); }
  const CDizovViewFloating* Floating() const { return floating.get(); }
  CDizovViewDraw* Draw() { return draw.get(); }
  CDizovViewFilter* Filter() { return filter.get(); }
  const CDizovViewFilter* Filter() const { return filter.get(); }
  CDizovViewEvent* Event() { return event.get(); }
  CDizovViewGPU* GPU() { return gpu.get(); }
  const CDizovViewGPU* GPU() const { return gpu.get(); }

  CImageViewWin32* View() { return displayImage.get(); }
  const CImageViewWin32* View() const { return displayImage.get(); }
  CImageViewWin32* ViewCache() { return cacheImage.get(); }
  const CImageViewWin32* ViewCache() const { return cacheImage.get(); }
  CImage32* ViewCanvas() { return canvasImage.get(); }
  const CImage32* ViewCanvas() const { return canvasImage.get(); }
  CImage32* ViewAux() { return overlayImage.get(); }
  const CImage32* ViewAux() const { return overlayImage.get(); }
  // The display image copied into the cache image.
  void UpdateViewCache();
  CImageViewDirty& Dirty() { return dirty; }
  std::mutex& DirtyLock() { return dirtyLock; }

  int ClientWidth() const { return clientWidth; }
  int ClientHeight() const { return clientHeight; }
  bool CursorInside() const { return cursorInside; }
  // Also forgets where the cursor was drawn.
  void SetCursorInside(bool on);
  const NRECT& BrushCursorRect() const { return cursorRect; }
  bool BrushCursorShowing() const { return cursorShowing; }
  CBrushInfo* CurrentBrush() const { return currentBrush; }
  void SetCurrentBrush(CBrushInfo* b) { currentBrush = b; }

  // Bytes of the view's images (height x row stride each) plus 16384 per allocated tile of the
  // filter preview's selection image.
  uint64_t SizeView() const;
  // Refreshes the raster caches of a vector layer's objects (-1: every layer).
  void UpdateVectorCache(int index) override;
  void UpdateVectorCache() { UpdateVectorCache(-1); }
  void UpdateVectorCacheAt(int index);

  // ---- Mapping ----
  void ClientToImage(double cx, double cy, double* ix, double* iy) const;
  void ImageToClient(double ix, double iy, double* cx, double* cy) const;
  void GetViewCenter(double* ix, double* iy) const;
  // The image point comes to the window centre.
  void SetViewCenter(double ix, double iy);
  // The canvas centre comes to the window centre.
  void SetViewCenter() override;
  // Image point (ix, iy) comes under client point (cx, cy).
  void SetViewAt(double ix, double iy, int cx, int cy);
  // The canvas rectangle the window shows, clipped at the top and left, sizes capped at the
  // canvas size.
  NRECT ShownCanvasRect() const;
  // Canvas point to a pixel position inside a display tile of rect drawn at scale.
  static void ImageToCanvasMipmap(double x, double y, double scale, const NRECT& rect, double* ox,
                                  double* oy) {
    *ox = x * scale - rect.x * scale;
    *oy = y * scale - rect.y * scale;
  }

  // ---- Update pipeline seam (the edit steps' view interface) ----
  void AddDirty() override;
  void AddDirty(int x, int y, int w, int h) override;
  void UpdateView() override;
  void UpdateViewPart(int x, int y, int w, int h) override;
  void UpdateViewPart(int x, int y, int w, int h, const CUpdateViewState& state) override;

  // ==== Update pipeline, display queue and view commands ====
  // Full updates. With no engine nothing happens; while the engine works only the whole display
  // image is queued again.
  void UpdateView(const CUpdateViewState& state);
  // The merged image and the tile cache are dropped first.
  void UpdateViewDirty();
  // As UpdateViewDirty, with the compositor's texture filter off for this update.
  void UpdateViewDraft();
  // For previews and transforms in progress: progressive when the system's delayUpdate is on.
  void UpdateViewOperating();
  // A progressive step; true when it rendered tiles. keep: go on with the last dirtying.
  bool UpdateViewDelay(bool keep);
  void UpdateViewRoting();
  // Partial updates of a canvas rectangle (null or all zero: the whole canvas).
  void UpdateViewPart(const NRECT* r, const CUpdateViewState& state);
  void UpdateViewPart(const NRECT* r);
  // The canvas image and the overlay image into the display and cache images, for a client
  // rectangle (the whole client area without one), queued when the state says so.
  void MergeView();
  void MergeView(const NRECT* rect, const CUpdateViewState& state);
  void UpdateViewSnapCurve();
  // MergeView of the image's rectangle, the image blended over it, that rectangle queued.
  void DisplayOverlay(int x, int y, CImage32* image);

  // The display queue. Every producer takes dirtyLock, whichever thread it runs on.
  void DisplayView();
  void DisplayView(const NRECT& r);
  void PushDisplay(CImageViewWin32* image);
  void PushDisplay(CImageViewWin32* image, const NRECT& r);
  void PushDisplay(CImageViewWin32* image, int x, int y, int w, int h);
  // Told after every non-empty push, on the pushing thread (the stroke worker's too) and under
  // dirtyLock, so that clearing the hook waits for a call in progress: the hook must neither take
  // that lock nor block. Null: nobody is told.
  using TDisplayQueued = void (*)(void* context);
  void SetDisplayQueued(TDisplayQueued hook, void* context);

  // Dirty marking without drawing.
  void AddDirty(const NRECT* r);
  void AddDirtyAfterStroke(int x, int y, int w, int h);
  void AddDirtyDelay();

  // Pipeline stages.
  // True when nothing is left to draw; all zero becomes the whole canvas with whole = true.
  bool Clipping(int& x, int& y, int& w, int& h, bool& whole);
  void InitViewTmp(const CImage32* view, double tmpZoom);
  void GetViewTmpSize(int w, int h, int& ow, int& oh, double tmpZoom) const;
  void PrepareCanvasMipmap(const NRECT& tmpRect, int x, int y, int w, int h, double mipScale,
                           double k, double r);
  // Draws the tiles where the canvas rectangle shown (all of them when null) shows them.
  void RasterCanvasMipmap(const CUpdateViewState& state, const std::vector<NRECT>& tiles,
                          double mipScale, int level, const NRECT& shown = NRECT());
  // Below the tile count worth a worker per tile: the tiles to draw, in bands of rows on the
  // workers; the number of clean hits.
  size_t RasterFewTiles(const CUpdateViewState& state, const std::vector<NRECT>& tiles,
                        double mipScale, int level, const NRECT& shown);
  // Stores drawScale and tmpZoom for the current zoom, then renders the current tile list.
  void RasterCanvasMipmap(const CUpdateViewState& state);
  void MergeCanvasMipmap(int x, int y, int w, int h, bool whole, const std::vector<NRECT>& rects,
                         const std::vector<NRECT>& dest, double k, const CUpdateViewState& state);
  // The two halves of MergeCanvasMipmap: the tiles (and the grid) into the work image, then the
  // work image rotated and zoomed into the canvas image (a whole update: every canvas pixel,
  // the background where the work image does not reach).
  // clearFirst: the work image is cleared to the background as the tiles are drawn into it.
  void DrawWorkImage(int x, int y, int w, int h, const std::vector<NRECT>& rects,
                     const std::vector<NRECT>& dest, double k, const CUpdateViewState& state,
                     bool clearFirst = false);
  void RotateWorkImage(int x, int y, int w, int h, bool whole, const CUpdateViewState& state);
  // Whether MergeView merges the client rectangle in bands of rows, and one such band.
  bool MergesInBands(const NRECT& rect) const;
  void MergeRows(const NRECT& r, int y0, int y1);
  // A whole update's rotate-zoom and merge, band by band (the overlay drawn beforehand).
  void RotateAndMerge(const CUpdateViewState& state);
  // The whole update's rotate-zoom into dst (the canvas, or an image of the canvas's size).
  CBltRotZoom32Rows WholeRotZoom(const CUpdateViewState& state, CImage32* dst);
  void DrawCanvasRows(const CBltRotZoom32Rows& blit, CImage32* dst, int y0, int y1, TBpp32 bg);
  // Client bounding rectangle of a canvas rectangle, with margin.
  void ImageToViewRect(int x, int y, int w, int h, NRECT* out) const;
  bool IsAA(double tmpZoom, double rot, const CUpdateViewState& state) const;
  bool RotAA(double rot) const;
  // (drawScale, tmpZoom) above zoom 1, else (cz, mz).
  static void GetCzMz(double cz, double mz, double zoom, double* drawScaleOut,
                      double* tmpZoomOut);
  static bool IsAll(int x, int y, int w, int h) { return x == 0 && y == 0 && w == 0 && h == 0; }
  CImage32* ViewTmp() { return viewTmp.get(); }
  const CImage32* ViewTmp() const { return viewTmp.get(); }
  // ==== End of the update pipeline ====

  // ==== Brush cursor, scroll bars, rulers, mipmap drawings and thumbnails ====
  // The cursor image for a cursor `size` window pixels across, (size + 2) square; hidden (1 x 1)
  // outside 2 .. 511 or when show is false. Redrawn only when the size changes.
  void UpdateBrushCursor(int size, bool show);
  // Radius up to 4: a black disc under a white one of radius r - 1; above: a white ring of
  // radius trunc(r - 1) inside a black one of radius trunc(r).
  void DrawBrushCursor(CImage32* image, int cx, int cy, double r);
  // The cursor at the pointer drawn into the cache image over the display image and queued;
  // `partial` restores and queues only around the old and new places; `second` adds a fainter
  // cursor at canvas offset (dx, dy).
  void DisplayBrushSize(bool partial, bool second, int dx, int dy);
  // A brush of diameter `size` canvas pixels shown at the window centre.
  void DisplayBrushSize(double size);

  // Attached, not owned. The scroll operations do nothing until both are attached.
  void SetScrollBar(IScrollBar* horizontal, IScrollBar* vertical);
  void InitScrollBar() {}
  // Range: the canvas at the zoom plus a client size on each side; page: the client size.
  void ResizeScrollBar();
  // The bars' positions from the view offset; a bar is written only when its position differs.
  void CorrectScrollBar();
  // The view offset from the bars' positions (the user moved a bar).
  void EffectScrollBar();

  bool ShowRuler() const;
  // The pointer marker redrawn and both strips copied into the cache and display images.
  void UpdateViewRuler();

  // Redraws the overlay image inside rect (client pixels), the whole client area, or the whole
  // client area with the default update state.
  void UpdateAux(const NRECT* rect, const CUpdateViewState& state);
  void UpdateAux(const CUpdateViewState& state);
  void UpdateAux();
  // ==== End of cursor, scroll bars and mipmap drawings ====

  // ---- Fields ----
  double drawScale = 1.0;
  double tmpZoom = 1.0;
  int32_t canvasOfsX = 0, canvasOfsY = 0;
  NRECT shownCanvas;  // the canvas pixels the work image shows, set with the tile list
  CDizovEngine* engine;  // not owned
  std::unique_ptr<CDizovViewInfo> info;
  std::unique_ptr<CDizovViewAux> aux;
  std::unique_ptr<CDizovViewFloating> floating;
  std::unique_ptr<CDizovViewDraw> draw;
  std::unique_ptr<CDizovViewFilter> filter;
  std::unique_ptr<CDizovViewEvent> event;
  std::unique_ptr<CDizovViewGPU> gpu;
  IScrollBar* hScrollBar = nullptr;  // not owned
  IScrollBar* vScrollBar = nullptr;  // not owned
  CImageViewDirty dirty;
  std::mutex dirtyLock;  // guards dirty between the window thread and the stroke worker
  TDisplayQueued displayQueued = nullptr;  // guarded by dirtyLock, with its context
  void* displayQueuedContext = nullptr;
  CBrushInfo* currentBrush = nullptr;  // not owned
  std::unique_ptr<CImageViewWin32> displayImage;
  std::unique_ptr<CImageViewWin32> cacheImage;
  std::unique_ptr<CImage32> viewTmp;  // the work image
  std::unique_ptr<CImage32> canvasImage;
  std::unique_ptr<CImage32> overlayImage;
  NRECT alignRect;
  int32_t clientWidth = 1, clientHeight = 1;
  CImage32 cursorImage;
  bool cursorInside = true;
  NRECT cursorRect;
  bool cursorShowing = false;
  std::unique_ptr<CBrushStroke> lastStroke;

  // ==== Fields of the update pipeline and view commands ====
  int32_t mipLevel = 0;    // mipmap level of the last update
  double mipScale = 1.0;   // its scale
  // ==== End of the update pipeline's fields ====

  // ==== Fields of the cursor, scroll bars and mipmap drawings ====
  // Diagnostics: when set, every overlay step that runs appends its TAuxStep number.
  std::vector<int>* auxTrace = nullptr;
  // ==== End of the cursor's fields ====
};

// ==== Display compositor: the bodies live in view_draw*.cpp ====
// Turns the layer stack into the 32-bit picture of one canvas rectangle at one mipmap level.
// dst pixel (0, 0) shows canvas point (rect.x, rect.y); level 0 is the full-size image, 1..10 the
// halved ones; scale is display pixels per canvas pixel; slot 0..15 is the worker slot that picks
// the engine's folder and clipping scratch buffers, -1 the single caller outside the workers
// (sharing slot 0's buffers). Only reads the document.
class CDizovViewDraw {
 public:
  explicit CDizovViewDraw(CDizovView* view);
  ~CDizovViewDraw();
  CDizovViewDraw(const CDizovViewDraw&) = delete;
  CDizovViewDraw& operator=(const CDizovViewDraw&) = delete;

  // DrawCanvasMipmap, then FillCanvasOuter: the tile cache's entry.
  void GetMipmapTile(CImage32* dst, const NRECT& rect, int level, double scale, int slot);
  void DrawCanvasMipmap(CImage32* dst, const NRECT& rect, int level, double scale, int slot);
  void DrawLayers(CImage32* dst, const NRECT& rect, int level, double scale, int slot);
  void DrawOnion(CImage32* dst, const NRECT& rect, int level, double scale, int slot);
  void DrawOverlay(CImage32* dst, const NRECT& rect, int level, double scale, int slot);
  // Paints the part of a 128 x 128 display tile beyond the canvas in the outer colour.
  void FillCanvasOuter(CImage32* dst, const NRECT& rect, double scale);
  // Full-size picture of canvas tile (tx, ty), slot -1.
  void RasterizeTile(CImage32* dst, int tx, int ty);
  // Full-size picture of the whole canvas; transparent tiles stay flat.
  void Rasterize(CImageTile<CImage32, 128>* out);
  void PrepareTransformCache(int level);
  static bool Transforming(const CDizovEngine* engine, const CDizovViewFloating* floating,
                           int index);
  static void GetFreeVertex(CTexmapVertex& out, const CDizovViewFloating* floating, int w, int h,
                            double scale, const NRECT& rect);
  static void GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out,
                            const CDizovViewFloating* floating, int w, int h);
  static void GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out,
                            const CDizovViewFloating* floating, int w, int h, double scale,
                            const NRECT& rect);
  static bool Trans64(TLayerType t);
  static bool Trans32(TLayerType t);
  static bool Trans8(TLayerType t);
  static bool Trans1(TLayerType t);

  CDizovView* view;  // not owned
  int texmapFilter = 0;
  std::vector<CTexmapVertex> layerMeshCache;
  std::vector<CTexmapVertex> maskMeshCache;
};
// ==== End of the display compositor ====

}  // namespace kelm
