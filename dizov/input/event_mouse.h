// The mouse tool handler of one canvas: turns presses, drags, releases, double clicks and long
// holds into the work of every tool that is not a free-hand stroke (shapes, selections, bucket,
// wand, gradient, moves, hand pan and rotate, zoom clicks and drags, colour picks, ruler clicks,
// path edits), starts and ends free-hand strokes for the brush handler, keeps the pointer
// positions every handler reads and runs the hover step (rulers, symmetry centre, transform and
// anchor drags) on every move.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CDizovEvent;
class CPenObject;
struct CDizovLayerOverlayProp;

// Smooths pointer samples before they reach a brush: the current and the previous sample.
// The parallel ruler's angle from its origin to a point (image deltas), folded into
// (-90, 90] degrees, in radians; with steps set, whole degrees rounded to a multiple of 15.
double ParallelRulerAngle(double dx, double dy, bool steps);

// The path tool's pick transform: the points p of a stroke or line with vertex v dragged to t.
// An end point stretches the object along the line from the other end and turns it about that
// end; an inner point moves by the drag, its neighbours by sine weights down to the fixed ends.
std::vector<CVector2<double>> PickTransformPoints(const std::vector<CVector2<double>>& p, int v,
                                                  const CVector2<double>& t);

class CMouseStabilizer {
 public:
  void Init(double x, double y, double pressure);
  void Push(double x, double y, double pressure);
  // Each value v becomes (v + current) * 0.5, or (v + current + previous) / 3.0.
  void ApplyAve2(double& x, double& y, double& pressure) const;
  void ApplyAve3(double& x, double& y, double& pressure) const;
  // Distance from the current point; 0 when the squared distance is not positive.
  double LastDistance(double x, double y) const;
  double Distance(double x, double y) const { return LastDistance(x, y); }
  void Clear() { Init(0, 0, 0); }
  const CStrokePoint& Current() const { return current; }
  const CStrokePoint& Previous() const { return previous; }

  CStrokePoint current, previous;
};

class CDizovEventMouse {
 public:
  enum THandMode : int32_t { HAND_NONE = 0, HAND_MOVE = 1, HAND_ROT = 2 };
  static constexpr uint64_t kLongHoldMs = 500;
  static constexpr uint64_t kRotateResetGuardMs = 500;
  static constexpr double kSmoothReach = 3.0;   // client pixels
  static constexpr double kSmoothZoomMax = 2.0;
  static constexpr int kZoomStepFirst = 60, kZoomStepNext = 30;  // stepwise drag zoom
  static constexpr int kZoomDragFirst = 15, kZoomDragNext = 1;   // continuous drag zoom
  static constexpr double kSizeDragRate = 0.25;
  static constexpr double kSymmetrySnap = 7.0;  // before the interface scale

  explicit CDizovEventMouse(CDizovEvent* owner);
  ~CDizovEventMouse();
  CDizovEventMouse(const CDizovEventMouse&) = delete;
  CDizovEventMouse& operator=(const CDizovEventMouse&) = delete;

  // ---- State ----
  void InitStates();
  void ClearStates();
  void SetMouseDown(bool on) { mouseDown = on; }
  void SetMouseDown(bool on, double x, double y);
  // Press client, image, snapped image and snapped client positions.
  void SetMouseDownCoord(double x, double y);
  bool MouseDown() const { return mouseDown; }
  int MouseButton() const { return mouseButton; }
  uint64_t MouseDownTime() const { return pressTick; }
  bool StylusDown() const { return stylusDown; }
  void SetStylusDown(bool on);
  bool PenMoving() const { return penMoving; }
  int PenHover() const { return penHover; }
  int PenTransform() const { return penTransform; }
  void SetMultiTouch(bool on) { multiTouch = on; }
  bool MultiTouch() const { return multiTouch; }
  bool ObjectMoving() const;
  bool HandEnabled() const { return !selectMoving; }
  int HandMode() const;
  bool HandModeNone() const { return HandMode() == HAND_NONE; }
  bool HandModeMove() const { return HandMode() == HAND_MOVE; }
  bool HandModeRot() const { return HandMode() == HAND_ROT; }
  void InitLastZoom() { zoomOrigin = clientPos; }
  void AddAutoScroll(double dx, double dy) { autoScroll += CVector2<double>(dx, dy); }
  bool CanDisplayLine() const;

  // ---- Pointer flows (refresh flags) ----
  int OnMouseDown(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseMove(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseUp(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseDouble(bool& handled);
  int OnMouseDouble();
  int OnMouseLongHoldCheck();
  void CancelDrag();
  // Hover step of every move (and of the press, with primaryDown true).
  int OnMouseHover(double x, double y, bool primaryDown);
  void TransformOp(double x, double y, double dx, double dy);
  void VectorOp();
  // Click on the snapping ruler: adds its refresh flags to result, consumed when it took the
  // press.
  void CheckMouseDownSnap(int button, int& result, bool& consumed);
  // Chooses and draws the drag preview.
  void DisplayLines(int button);
  bool OnOverlayButton(double x, double y);
  int OnOverlayButton(double x, double y, double) { return OnOverlayButton(x, y) ? 1 : 0; }

  // ---- Tool actions and hit tests (event_mouse_tools.cpp) ----
  // The box of the drag from the press to the current snapped image point: (x, y, w, h) in image
  // pixels and (sw, sh) its sides along the screen; aspect squares it as the screen shows it,
  // centre doubles it about the press point.
  void GetDragRect(double& x, double& y, double& w, double& h, double& sw, double& sh, bool aspect,
                   bool centre) const;
  int DoFillSelectRect(int button, bool editable, bool selectable);
  int DoFillSelectEllipse(int button, bool editable, bool selectable);
  int DoDivide();
  int DoStrokeLine();
  int DoStrokeRect();
  int DoStrokeEllipse();
  int DoWand(int button);
  int DoSelectMove();
  int DoGrad();
  int DoBucket(int button, int phase);
  int DoLayerMove();
  int DoMaterialMove();
  int DoMaterialStretch();
  int DoClickZoom(int button);
  int Spoit(int button, int x, int y);
  int DoRightSpoit(int button);
  int OnLayerMoveDone();
  int OnLayerMoveCancel();
  // Press and drag steps of the move, material, path and pen tools.
  int MovePress();
  int MaterialPress();
  int PathPress();
  int PenPress();
  int PolygonPress(int button);
  int PathDrag();
  int PenDrag();
  int MaterialDrag();
  int LayerMoveDrag(const CVector2<double>& imageDelta);
  int LassoDrag();
  int PathRelease();
  int PenRelease();
  // The transform handle under a client point (0 handle, 1 inside, 2 outside, -1 none).
  int HitTransform(int x, int y, bool press);
  bool HitVector(int x, int y);

  // Diagnostics: when set, every entry (press, move, release, hover, double click)
  // appends its name, button, client position and stylus data before it runs.
  struct TCall {
    std::string name;
    int button;
    double x, y;
    CStylusParam stylus;
  };
  std::vector<TCall>* trace = nullptr;

  // ---- Fields ----
  CDizovEvent* owner;  // not owned
  bool layerMoving = false;
  CMouseStabilizer stabilizer;
  bool pressed = false;
  bool mouseDown = false;
  int mouseButton = 1;
  bool stylusDown = false;
  bool polygonAtPress = false;
  bool spaceAtPress = false;
  bool multiTouch = false;
  uint64_t pressTick = 0;
  uint64_t holdTick = 0;
  bool longHoldDone = false;
  uint64_t rotationResetTick = 0;
  bool rotationResetDone = false;  // a reset happened at all (a tick of 0 is a valid time in tests)
  uint64_t lastHandTick = 0;
  bool dragZoomStarted = false;
  bool bucketDragging = false;
  uint32_t bucketColor = 0;
  std::unique_ptr<CImageTile<CImage8, 128>> bucketMask;  // the areas a bucket drag filled
  CVector2<double> lastBrushPoint;
  CVector2<double> vectorCenter;
  bool materialMoving = false, materialRotating = false;
  std::unique_ptr<CDizovLayerOverlayProp> materialStart;
  bool penMoving = false;
  CVector2<double> penMoveTotal;
  int penHover = -1, lastPenHover = -1;
  int penTransform = -1;
  NRECT penStartRect;
  std::vector<CPenObject*> penStartObjects;  // owned
  bool brushSizeDrag = false, brushSizeChanged = false;
  int brushSizeLastX = 0;
  bool selectMoving = false;
  bool handMoveKey = false, handRotateKey = false;
  bool stampSourceSet = false, stampPending = false;
  int stampSourceX = 0, stampSourceY = 0, stampTargetX = 0, stampTargetY = 0;
  bool textMoveStarted = false;
  // The symmetry step's "centre sits on the canvas centre" flag.
  bool symmetryCentred = false;

  CVector2<double> pressClientPos, pressImagePos, pressSnapImagePos, pressSnapClientPos;
  CVector2<double> clientPos, imagePos, snapImagePos, snapClientPos;
  CVector2<double> prevClientPos, clientDelta;
  CVector2<double> handPos;
  CVector2<double> zoomOrigin;
  CVector2<double> autoScroll;

 private:
  void Trace(const char* name, int button, double x, double y, const CStylusParam& s) {
    if (trace != nullptr) trace->push_back({name, button, x, y, s});
  }
  void FreePenObjects();
  bool SelectsAtRelease(bool selectable) const;
  void CurveDrag();
  void SymmetryStep();
  bool ThreeDPick();
  bool CurveDragFlag() const;
};

}  // namespace kelm
