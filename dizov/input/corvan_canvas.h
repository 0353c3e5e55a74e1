// The controller of one document view: binds a document of the manager to a fresh view and
// input dispatcher and is the single entry for everything the document window receives. It keeps
// the pointers that are down, decides which become mouse-button input and which form a
// two-finger gesture, and turns a second finger into a cancel of a stroke already begun.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dizov/model/layer_prop.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_fwd.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CDizovEngine;
class CDizovEvent;
class CDizovView;
class CorvanData;
class CorvanManager;

class CorvanCanvas {
 public:
  enum TouchType : int32_t {
    TOUCH_FINGER = 0,
    TOUCH_PEN = 1,
    TOUCH_PEN_ALT = 2,
    TOUCH_MOUSE_LEFT = 3,
    TOUCH_MOUSE_MIDDLE = 4,
    TOUCH_MOUSE_RIGHT = 5,
  };
  static bool IsMouse(TouchType t) { return t >= TOUCH_MOUSE_LEFT && t <= TOUCH_MOUSE_RIGHT; }
  static bool IsStylus(TouchType t) { return t == TOUCH_PEN || t == TOUCH_PEN_ALT; }
  static bool IsFinger(TouchType t) { return t == TOUCH_FINGER; }

  struct TouchEvent {
    double x = 0, y = 0;
    double pressure = 0;
    double firstX = 0, firstY = 0;
    double firstPressure = 0;
    uint64_t tick = 0;
    int32_t id = 0;
    TouchType type = TOUCH_FINGER;
  };

  static constexpr uint64_t kMouseGuardMs = 500;
  static constexpr uint64_t kTapMs = 199;
  static constexpr int kWheelStep = 120;

  // Reads a packed native document into an engine; installed by the layer that holds the
  // native file code (it lies above this one). Without it OpenFile reads nothing.
  using TPackedOpener = bool (*)(CDizovEngine* engine, const std::wstring& path);
  static TPackedOpener SetPackedOpener(TPackedOpener opener);  // returns the one before

  // Without a free document slot the canvas has no document: every entry then does nothing.
  explicit CorvanCanvas(CorvanManager* manager);
  CorvanCanvas(CorvanManager* manager, CorvanData* shared);
  ~CorvanCanvas();
  CorvanCanvas(const CorvanCanvas&) = delete;
  CorvanCanvas& operator=(const CorvanCanvas&) = delete;

  // ---- Document ----
  void Initialize(int width, int height, TLayerType type, int dpi);
  void Initialize(int width, int height, int dpi) { Initialize(width, height, LAYER_32BPP, dpi); }
  void SetCore(CDizovEngine* engine);
  bool CanOpenFile(const std::wstring& path) const;
  bool OpenFile(const std::wstring& path);
  uint64_t Size() const;
  bool UpdateSizeCache();
  uint64_t SizeCache() const { return sizeCache; }
  void HeapSecure();

  // ---- Pointers (refresh flags) ----
  int OnTouchPress(double x, double y, const CStylusParam& stylus, int id, TouchType type);
  int OnTouchMove(double x, double y, const CStylusParam& stylus, int id, TouchType type);
  int OnTouchRelease(double x, double y, const CStylusParam& stylus, int id, TouchType type);
  int OnTouchReleaseAll();
  int OnStylus(double x, double y, const CStylusParam& stylus, int id, TouchType type, bool* released);
  void OnPointerDown() { ++pointerCount; }
  void OnPointerLeave() { --pointerCount; }
  int GetPointerCount() const { return pointerCount; }

  int GetTouchCount() const { return int(touches.size()); }
  bool SingleTouching() const { return touches.size() == 1; }
  bool MultiTouching() const { return touches.size() > 1; }
  bool FingerTouching() const { return TouchExists(TOUCH_FINGER); }
  bool PenTouching() const { return TouchExists(TOUCH_PEN); }
  bool PenHovering() const { return penHovering; }
  int LastTouchId() const { return touches.empty() ? -1 : touches.back().id; }
  const TouchEvent* GetTouch(int index) const;
  TouchEvent* FindTouch(int id);
  TouchEvent* FindMouse();
  bool TouchExists(int id) const { return TouchIndex(id) >= 0; }
  bool TouchExists(TouchType type) const;
  int TouchIndex(int id) const;
  void TouchRemove(int id);
  int GetButtonType(int id) const;
  int MouseDownCount() const { return mouseDownCount; }
  int BrushCancelCount() const { return brushCancelCount; }
  int IgnoreMouseCount() const { return ignoreMouseCount; }
  bool Brushing() const;
  bool MouseDown() const;

  // ---- Other input ----
  int OnKeyDown(unsigned short key);
  int OnKeyUp(unsigned short key);
  int OnDoubleClick();
  int OnDoubleClick(bool& handled);
  int OnTimer(bool& longHold, bool& repaint);
  int OnLongHoldCheck();
  int OnOverlayButton(double x, double y, double r);
  int OnMouseWheel(int delta);
  int OnMouseWheel(double x, double y, int delta);
  int OnMouseWheelCenter(int delta);
  void OnActivate();
  void OnDeactivate();
  void OnResize(int width, int height);

  // ---- Editing ----
  int OnUndo();
  int OnUndo(int* kind);
  int OnRedo();
  int OnRedo(int* kind);
  bool CanUndo() const;
  bool CanRedo() const;
  bool CanTransformUndo() const;
  int EndFloating();
  int EndFloating(bool endLiquify);
  void EndLiquify();
  void EndLiquifyBeforeEdit();
  bool CanBeginTransformLayer() const;
  void BeginFilterMode(void (*callback)());
  void BeginFilterModeFull(void (*callback)());
  void EndFilterMode();
  void OnReceiveLayer(int layerId, CImage32& image, int x, int y);

  // ---- View ----
  // The view's conversions, seeing a two-finger gesture in progress as if it were committed.
  void ImageToClient(double ix, double iy, double* cx, double* cy) const;
  void ClientToImage(double cx, double cy, double* ix, double* iy) const;

  // ---- Two-finger gestures (client pixels; the first two records count) ----
  void GetPinchCenterFirst(double* x, double* y) const;
  void GetPinchCenterCurrent(double* x, double* y) const;
  void GetPinchOffset(double* x, double* y) const;
  // Finger distance now over at the start (1 when either is 0) and the turn between the two
  // finger lines (0 with multi-touch rotate off, sign flipped on a mirrored view).
  void GetPinchZoomRot(double* zoom, double* rot) const;
  // The view state the gesture stands for: zoom and wrapped, snapped rotation; the image point
  // under the start centre and the client point it is to come under.
  void GetMtApply(double& zoom, double& rot, double& imageX, double& imageY, double& clientX,
                  double& clientY) const;
  void MtApply(double zoom, double rot, double imageX, double imageY, double clientX,
               double clientY) const;
  // Wraps into [0, 2π] and, with the system's rotation snap on, snaps within 3° of 0 to 0.
  void SnapRot(double& rot) const;
  void InitMtPos();
  // Redraws during a move: the whole view recomposited at the gesture's state (the view keeps
  // its own), or in the mipmap test modes the view cache texture-mapped into the window.
  void DrawMultiTouchMoveCPU();
  void DrawMultiTouchMoveMipmap();

  // ---- View cache: the whole document at a power-of-two reduction ----
  // Rendered again unless reuse is asked and neither the edit id nor the selection display
  // changed since the last render.
  CImage32* GetViewCache(int width, int height, const CDizovViewMisc::MipmapParam& param, bool reuse);
  CImage32* GetViewCache(int width, int height, bool reuse);
  CImage32* GetViewCache(int width, int height) { return GetViewCache(width, height, true); }
  CImage32* GetViewCache() { return &viewCache; }
  CImage32* GetViewCacheClient();
  uint64_t GetViewCacheMs() const { return viewCacheMs; }
  double GetViewCacheZoom() const { return pinchZoom; }
  double GetViewCacheRot() const { return pinchRot; }
  void GetViewCacheMatrix(double* scale, double* x, double* y) const;
  void GetViewCacheMatrix2(double* scale, double* pivotX, double* pivotY, double* centreX,
                           double* centreY, double* rot) const;
  void GetViewCacheMatrix3(double* scale, double* rot, double* x, double* y) const;
  void GetViewCacheMatrix4(double* scale, double* rot, double* x, double* y) const;
  void OnUpdateView();
  void OnUpdateViewDirty();
  void OnDisplay();

  // Held by whoever calls into a controller's input: a stroke worker per replayed event and the
  // window around every direct call; the window's timer work only try_locks it and skips a tick
  // when it is busy. Always taken before the view's dirty-list lock. One for every controller of
  // the process: they share the manager's editing state (tool, rulers, brush engine), which
  // every replayed event reads and writes.
  static std::mutex& InputMutex();

  // Shows the rectangle r of a surface in a window (client coordinates = surface coordinates).
  // The platform installs it; without it repaints blit nothing but still report their area.
  using TWindowDisplay = void (*)(void* window, CImageViewWin32* image, const NRECT& r);
  static TWindowDisplay SetWindowDisplay(TWindowDisplay display);  // returns the one before

  // Marching ants: advances the process-wide phase and draws when the conditions allow.
  int OnAnts();
  int OnAnts(int phase);
  // Client positions of a floating transform's handles; false when no such transform runs.
  bool GetTransformAnchorRotate(std::vector<CVector2<double>>& points) const;
  bool GetTransformAnchorFree(std::vector<CVector2<double>>& points) const;
  bool GetTransformAnchorMesh(std::vector<CVector2<double>>& points) const;
  // The bounding rectangle of the view's dirty list; clear also empties the list.
  bool NeedRepaint(NRECT* rect);
  bool NeedRepaint(NRECT* rect, bool clear);
  // Blits the dirty regions to the window: minimal rectangles per region while a stroke draws
  // with dirty updates on, else the bounding rectangle once. Returns the area blitted.
  NRECT Win32Repaint(void* window, uint64_t* regions, uint64_t* rects);
  // Win32Repaint, then empties the dirty list.
  NRECT Win32CheckRepaint(void* window, uint64_t* regions, uint64_t* rects);
  // Draws the queued overlay commands into the view's auxiliary image; the number queued.
  int Win32DrawLines(void* window, bool force);
  // The stroke report: the counters of the last stroke (brush handler, brush engine, dab
  // renderers, watercolour edge), the canvas's stroke and dabs, then the lines the brush script
  // logged, which it empties: UI thread only, never while a stroke draws. The clear zeroes those
  // counters.
  static std::vector<std::wstring> GetStrokeBenchResult(CorvanCanvas* canvas);
  static void ClearStrokeBenchResult();
  // The canvas reports: a few lines of labelled counters each (the view's with the per-thread
  // layer drawing columns); each clear zeroes its report's counters.
  static std::vector<std::wstring> GetViewBenchResult();
  static void ClearViewBenchResult();
  static std::vector<std::wstring> GetBucketBenchResult();
  static void ClearBucketBenchResult();
  static std::vector<std::wstring> GetLassoBenchResult();
  static void ClearLassoBenchResult();
  static std::vector<std::wstring> GetTransBenchResult();
  static void ClearTransBenchResult();
  static std::vector<std::wstring> GetFillBenchResult();
  static void ClearFillBenchResult();
  static std::vector<std::wstring> GetLayerActiveBenchResult();
  static void ClearLayerActiveBenchResult();

  // The memory report: byte counts in decimal units (1 KB = 1000 bytes), the one-line summary
  // the layers window shows (document, view buffers, display cache, undo ring) and the long form,
  // every layer then every held undo step, newest first. Without a document every figure is 0.
  static std::wstring MemoryString(uint64_t bytes);
  std::wstring UsedMemoryString() const;
  std::vector<std::wstring> UsedMemoryStrings() const;

  CorvanData* Data() const { return data; }
  CDizovEvent* Event() const { return event; }
  CDizovView* View() const { return view; }
  CDizovEngine* Core() const;
  int Serial() const { return serial; }
  // The image points of the pointers down in the current gesture (the view shows them).
  const std::vector<CVector2<double>>& TouchPoints() const { return touchPoints; }

  CorvanManager* manager;
  CorvanData* data;
  CDizovEvent* event = nullptr;
  CDizovView* view = nullptr;
  int32_t serial;
  uint64_t sizeCache = 0;
  int32_t sizeCacheStamp = -1;
  std::vector<TouchEvent> touches;
  bool pinching = false;
  uint64_t lastMultiTouchDraw = 0;
  bool penHovering = false;
  int32_t pointerCount = 0;
  uint64_t lastFingerRelease = 0;
  uint64_t lastPenRelease = 0;
  uint64_t mouseGuard = kMouseGuardMs;
  uint64_t firstTouchTick = 0;
  uint64_t secondTouchTick = 0, thirdTouchTick = 0;
  int32_t maxTouches = 0;
  int32_t mouseDownCount = 0;
  int32_t brushCancelCount = 0;
  int32_t ignoreMouseCount = 0;
  int32_t wheelRemainder = 0;
  CImage32 viewCache;
  CImage32 viewSnapshot;
  uint64_t viewCacheMs = 0;
  int64_t viewCacheEditId = -1;
  bool viewCacheSelect = true;
  double viewCacheScale = 1.0;
  double pinchOffsetX = 0, pinchOffsetY = 0, pinchZoom = 1.0, pinchRot = 0;
  double pinchCentreX = 0, pinchCentreY = 0;


 private:
  void InitViewEvent();
  void BeginPinch();
  void UpdatePinch();
  void CommitPinch();
  // The view moved to the gesture's state (GetMtApply then MtApply).
  void ApplyGestureToView() const;
  int Press(const TouchEvent& record, int button);
  int WheelSteps(int delta, bool atPoint, double x, double y);
  std::vector<CVector2<double>> touchPoints;
};

}  // namespace kelm
