// The brush-stroke handler of one canvas: decides whether a stroke may begin, prepares the shared
// brush engine, turns each incoming point into target coordinates (with speed, smoothing and
// ruler snapping), draws only the new part of the stroke into the layer, its mask or the
// selection, refreshes layer and view by dirty cells, throttles passes while the stroke worker
// draws, and on release drains the smoothing window and records exactly one undo step.
//
// Points arrive in image coordinates; everything stored in the stroke is in target coordinates
// (image minus the layer's offset for a layer, minus the mask's offset for a mask).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/brush/brush_snap.h"
#include "kelm/base/rect.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CBrushInfo;
class CBrushStroke;
class CDirtyRect;
class CDizovBrush;
class CDizovControl;
class CDizovEngine;
class CDizovEvent;
class CDizovLayer;
class CDizovSystem;

class CDizovEventBrush {
 public:
  // Client pixels a redraw ruler's stroke must travel before its direction is decided.
  static constexpr double SNAP_DISTANCE = 15.0;
  static constexpr int kDirtyCell = 128;
  static constexpr uint64_t kSlowPassMs = 51;   // a pass this long turns throttling on
  static constexpr uint64_t kThrottleMs = 99;   // passes wait longer than this while throttled
  static constexpr int kSnapRedrawMargin = 8;
  static constexpr double kPointerPenFirstPressure = 0.35;
  static constexpr double kSpeedDivisor = 30.0;
  // Layer levels and the view follow the drawn dabs once per display frame, not after every
  // pass: with points arriving in a burst every point is a pass, and the refresh costs many
  // times the dabs. The stroke's end always refreshes. The frame is the window timer's 33 ms
  // until the window sets its screen's (SetRefreshFrameMs).
  static constexpr uint64_t kRefreshFrameMs = 33;
  // Process-wide, like the brush engine; 0 means kRefreshFrameMs.
  static void SetRefreshFrameMs(uint64_t ms);
  static uint64_t RefreshFrameMs();

  // Drawability codes.
  enum TDrawable : int32_t {
    DRAWABLE_OK = 0,
    DRAWABLE_HIDDEN = 1,
    DRAWABLE_LOCKED = 2,
    DRAWABLE_BUSY = 3,
    DRAWABLE_TYPE = 4,
  };

  explicit CDizovEventBrush(CDizovEvent* owner);
  ~CDizovEventBrush();
  CDizovEventBrush(const CDizovEventBrush&) = delete;
  CDizovEventBrush& operator=(const CDizovEventBrush&) = delete;

  // ---- Start and set-up ----
  void SetForceBrushFade(bool on) { forceBrushFade = on; }
  bool DelayUpdate() const { return delayUpdate; }
  // A stroke is in progress.
  bool Drawing() const { return brushing; }
  int DrawableType() const;
  bool Drawable() const { return DrawableType() == DRAWABLE_OK; }
  bool BrushTypeOK() const;
  bool DoSnap() const;
  // False when held keys block a stroke; their names go to the dispatcher's captionSub.
  bool ValidKeyState() const;
  // The names of the held keys that block a stroke, in square brackets ("[Shift]", "[A]");
  // empty when none is held.
  std::wstring HeldKeyHint() const;
  bool CanBeginBrush() const;
  // One brush engine serves every canvas: the handler whose stroke is open owns it, and no other
  // canvas may begin a stroke until it closes (null when no stroke is open).
  static const CDizovEventBrush* StrokeOwner();
  void SetBrushFeeling(CBrushStroke* stroke);
  bool SetDizovBrush(CDizovBrush& brush, bool eraser) const;
  // Must run after SetDizovBrush: it copies the engine's temporary-eraser state.
  void SetDizovBrushUpdateInfo(CDizovBrushUpdateInfo& update, const CBrushInfo* info,
                               const CDizovControl* control, const CDizovBrush* brush) const;

  // ---- Drawing points ----
  // p in image coordinates. The dispatcher passes force false and allowUpdate true.
  int Draw(CStrokePoint p, bool force, bool allowUpdate);
  // Points in target coordinates.
  void DrawPoints(std::vector<CStrokePoint>& points, bool allowUpdate);
  void DrawBuffer(const CDizovSystem* system, const CDizovLayer* layer, bool& toLayer,
                  bool& toSelectionPen, bool& toMask) const;
  void ApplyOffset(const CDizovSystem* system, const CDizovLayer* layer, CStrokePoint* p) const;
  void RevertOffset(const CDizovSystem* system, const CDizovLayer* layer, CStrokePoint* p) const;
  void SnapRedraw();
  // Refreshes layer levels, halftone and view over everything the passes drew since the last
  // refresh; with dueOnly only once a frame has passed since then. The window's timer and the
  // idle worker call it so a pen held still shows its last dabs. True when it refreshed.
  bool FlushRefresh(bool dueOnly);
  // Drawn but not yet refreshed; read without the input mutex by the idle worker.
  bool RefreshPending() const { return refreshPending_.load(std::memory_order_acquire); }
  // Refreshes made since the current (or last) stroke began.
  int RefreshCount() const { return refreshCount_; }

  // ---- Closing and cancelling ----
  // p in image coordinates; returns 0.
  int Close(CStrokePoint p);
  int Close();
  void CloseMany(CDizovLayer* layer, const NRECT& r);
  void CloseManyLiquify(CDizovLayer* layer, const NRECT& r);
  std::vector<int> RevertFromCopyMany(CDizovLayer* layer, const NRECT& r, NRECT& out);
  void SyncCopy(CDizovLayer* layer, const NRECT& r);
  // Abandons the stroke without an undo step; the drawn pixels stay and the copies follow them.
  void EndBrushing();
  void CancelDrag(bool& closed);

  // ---- Snapping (image coordinates) ----
  void SnapXY(double x, double y, double* ox, double* oy) const;
  void SnapGrid(double x, double y, double* ox, double* oy) const;
  void SnapGuide(double x, double y, double* ox, double* oy) const;
  void SnapPara(double x, double y, double* ox, double* oy) const;
  void Snap3D(double x, double y, double* ox, double* oy) const;
  // Chooses the 3D object nearest the view's centre and, of its guides, the one the stroke
  // (direction dx, dy, last point last) follows best.
  void Decide3D(const CStrokePoint& last, double dx, double dy);
  void SnapXY(CBrushStroke* s);
  void SnapGrid(CBrushStroke* s);
  void SnapGuide(CBrushStroke* s);
  void SnapPara(CBrushStroke* s);
  void Snap3D(CBrushStroke* s);
  void Snap(CStrokePoint& p);
  static void ParaSnapAdjust(double dx, double dy, double& angle);
  int NearestSnapCurveSubdiv() const;

  // Read by tests and the captions.
  bool SnapRedrawn() const { return snapRedrawn; }
  int DrawnIndex() const { return drawnIndex; }
  uint64_t LastUpdateTick() const { return lastUpdateTick; }
  const CStrokePoint& LastPoint() const { return lastPoint; }
  const std::vector<CStrokePoint>& DrawnPoints() const { return drawnPoints; }
  const CDizovBrushUpdateInfo& UpdateInfo() const { return updateInfo; }
  double SnapDirectionX() const { return snapDirection[0]; }
  double SnapDirectionY() const { return snapDirection[1]; }
  // Follows every rectangle the handler refreshes in the view (image coordinates).
  using TDirtyObserver = void (*)(void* context, const NRECT& r);
  void SetDirtyObserver(TDirtyObserver observer, void* context) {
    dirtyObserver_ = observer;
    dirtyContext_ = context;
  }
  // Follows every drawing pass: the rectangle its dabs changed (target coordinates), at once,
  // before the refresh that shows them.
  void SetPassObserver(TDirtyObserver observer, void* context) {
    passObserver_ = observer;
    passContext_ = context;
  }
  // The input points of the current stroke as they came (image coordinates).
  const CStroke& RawInput() const { return rawInput; }

 private:
  enum TTarget : int32_t { TARGET_NONE = 0, TARGET_LAYER = 1, TARGET_SELECT = 2, TARGET_MASK = 3 };
  TTarget Target(const CDizovLayer* layer) const;
  // Binds the brush engine to the target (offsets and alpha protection only when asked); false
  // when the target has no drawable image.
  bool Bind(CDizovEngine* e, CDizovLayer* layer, TTarget target, int depth, bool withPlacement);
  void RefreshView(int x, int y, int w, int h);
  // The view part redrawn from display tiles already marked dirty.
  void ShowView(int x, int y, int w, int h);
  void ResetStroke(bool toView);
  void SnapStroke(CBrushStroke* s, void (CDizovEventBrush::*rule)(double, double, double*, double*) const);
  void DecideDirection();
  void PressPoint(double* px, double* py) const;
  void RefreshPass(CDizovEngine* e, CDizovLayer* l, TTarget target, int depth, NRECT r, bool eraseThrough,
                   CDirtyRect* dirty);
  // FlushRefresh with the clock already read.
  bool FlushRefreshAt(uint64_t now, bool dueOnly);
  // Marks the area that the refresh after a stroke covers.
  void AfterStroke(const NRECT& v);

  CDizovEvent* owner;  // not owned
  bool forceBrushFade = true;
  bool snapRedrawn = false;
  double snapDirection[2] = {0, 0};
  CDizovBrushUpdateInfo updateInfo;
  // Read by the window's repaint while the stroke worker draws.
  std::atomic<bool> brushing{false};
  int32_t drawnIndex = 0;
  uint64_t lastUpdateTick = 0;
  bool delayUpdate = false;
  CStrokePoint lastPoint;
  std::vector<CStrokePoint> drawnPoints;
  CStroke rawInput;
  int32_t perpendicular = 0;  // the parallel ruler snaps across its angle
  // The 3D ruler's choice (align's view3D says which): a vanishing point in image coordinates,
  // or a screen direction in radians.
  double snap3DX = 0, snap3DY = 0, snap3DAngle = 0;
  std::vector<CStrokePoint> segment_;  // the points drawn for the last input point
  CDizovBrushSnap snap;  // the circle, curve and custom-vertex rulers' path for this stroke
  std::unique_ptr<CDirtyRect> passDirty_;
  std::vector<NRECT> chunks_;
  TDirtyObserver dirtyObserver_ = nullptr;
  void* dirtyContext_ = nullptr;
  TDirtyObserver passObserver_ = nullptr;
  void* passContext_ = nullptr;
  // Drawn since the last refresh: bounding rectangle and cells (target coordinates) of the
  // layer refreshLayer_ (its ID; another active layer drops them).
  std::atomic<bool> refreshPending_{false};
  NRECT pendingRect_;
  std::unique_ptr<CDirtyRect> pendingDirty_;
  int refreshLayer_ = -1;
  uint64_t refreshTick_ = 0;  // the last refresh, or the stroke's first pass
  int refreshCount_ = 0;
};

}  // namespace kelm
