// The command context of one canvas: it receives every input of the canvas controller (tablet
// samples, mouse presses, moves and releases, double clicks, hover, timer ticks), keeps the
// state the tool handlers share (mode, key history and rules, captions, the polygon being
// clicked, the hovered object) and routes the work to its three handlers. Every editing command
// takes it as its context.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/input/event_records.h"
#include "dizov/undo/edit_context.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/stroke.h"
#include "kelm/win/key_sequence.h"

namespace kelm {

class CBrushInfo;
class CDizovControl;
class CDizovEngine;
class CDizovEventBrush;
class CDizovEventDisplay;
class CDizovEventMouse;
class CDizovKeyState;
class CDizovLayer;
class CDizovUndo;
class CDizovView;
class CDizovViewBase;
class CTablet;

// The canvas cursor kinds 0 to 61: 0 the default arrow, 1 no entry, 2 busy, the others the tool
// cursors the document window maps to its cursor shapes.
using TToolCursor = int32_t;

class CDizovEvent : public CDizovEventBase {
 public:
  enum TModeType : int32_t { MODE_EDIT = 0, MODE_FILTER = 1, MODE_VIEW = 2, MODE_WAIT = 3 };
  static constexpr double kStabilizeReach = 3.0;   // client pixels
  static constexpr double kStabilizeZoomMax = 2.0;
  static constexpr double kBrushSizeMouse = 500.0;  // brushes this large follow mouse events
  static constexpr double kCurveVertexReach = 8.0;  // client pixels
  static constexpr int kPenTimerFlags = 0x820;
  static constexpr int kPolygonFlags = 0x13;

  // Maps a client point of a window to the screen and answers the window under it (null when
  // none). The platform installs it; without it no window is ever found.
  using TWindowUnderPoint = void* (*)(void* window, int clientX, int clientY);
  static TWindowUnderPoint SetWindowUnderPoint(TWindowUnderPoint query);  // returns the one before

  CDizovEvent(CDizovView* view, CDizovUndo* undo, CDizovControl* control, CTablet* tablet);
  ~CDizovEvent() override;

  // The edit steps' view of the context.
  CDizovViewBase* View() override;
  CDizovUndo* Undo() override { return undo; }
  // The brush handler keeps the engine's edit copy.
  void SyncCopy(CDizovLayer* layer, const NRECT& r) override;
  CDizovEvent(const CDizovEvent&) = delete;
  CDizovEvent& operator=(const CDizovEvent&) = delete;

  // ---- State ----
  void InitStates(bool keys);
  void ClearStates(bool keys);
  void SetMode(TModeType m);
  TModeType GetMode() const { return mode; }
  bool ModeEdit() const { return mode == MODE_EDIT; }
  bool ModeFilter() const { return mode == MODE_FILTER; }
  bool ModeView() const { return mode == MODE_VIEW; }
  bool ModeWait() const { return mode == MODE_WAIT; }
  void SetModeFilterPreviewCallback(void (*callback)()) { filterPreview = callback; }
  void CallModeFilterPreview();
  void CallModeFilterOrigin();

  // ---- Tablet samples ----
  int OnStylus(CStrokePoint point, bool* closed);
  void CheckThroughTablet(double x, double y);
  bool UseMouseEvent() const;
  bool UseStylusEvent() const { return !UseMouseEvent(); }
  bool LowBrushLatency() const;
  bool HoveringWintab() const;

  // ---- Mouse input (client coordinates) ----
  int OnMouseDown(int button, double x, double y, double pressure);
  int OnMouseMove(int button, double x, double y, double pressure);
  int OnMouseUp(int button, double x, double y, double pressure);
  // The same with the whole pen sample: tilt, and the eraser end as a negative altitude.
  int OnMouseDown(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseMove(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseUp(int button, double x, double y, const CStylusParam& stylus);
  int OnMouseHover(double x, double y, bool inside);
  int OnMouseDouble(bool& handled);
  int OnMouseDouble();
  int OnMouseBrushDraw(int button, double x, double y, const CStylusParam& stylus);
  int OnBrushClose(const CStrokePoint& p);
  int OnBrushClose();
  int OnCancelDrag(bool& cancelled);
  void EndHandUpdate();
  int OnLayerMoveDone();
  int OnLayerMoveCancel();
  bool LayerMoving() const;
  double SelectMoveX() const;
  double SelectMoveY() const;
  bool ChangeActiveObject(int layer, int object);

  // ---- Timer ----
  int OnTimer(bool& holdDone, bool& redraw);
  bool DelayProcessing() const;

  // ---- Polygon, captions, brush edge ----
  int FinishPolygon();
  void SetCaptionTemporary();
  bool KeepEdgeBrush() const { return keepEdge; }
  void SetKeepEdgeBrush(bool on) { keepEdge = on; }
  void ClearDensityInBrush_Begin(CDizovEngine* engine, CBrushInfo* info);
  void ClearDensityInBrush_Close(CDizovEngine* engine, CBrushInfo* info);

  // ---- Keys and wheel (event_key.cpp) ----
  // Refresh flags: 0 or kKeyDownFlags, 0 or kKeyUpFlags.
  int OnKeyDown(uint16_t key);
  int OnKeyUp(uint16_t key);
  // Clears the held-key hint (captionSub) once none of the keys it names is held: a release that
  // another window took never reaches OnKeyUp. True when it cleared it.
  bool ForgetReleasedKeyHint();
  // One zoom step in (down) or out (up), or a raw wheel delta, at the given client position or
  // the mouse handler's; each returns kZoomFlags.
  int OnWheelDelta(int delta);
  int OnWheelDelta(double x, double y, int delta);
  int OnWheelUp();
  int OnWheelDown();
  int OnWheelUp(double x, double y);
  int OnWheelDown(double x, double y);

  // ---- Colour pick, layer pick and edit tests (event_pick.cpp) ----
  static constexpr int kSpoitFlags = 0x1000;
  static constexpr int kLayerPickFlags = 0x20202;
  // Image coordinates; shift swaps the canvas and the layer as the reference.
  bool CanSpoit(int x, int y, bool shift);
  bool CanSpoit(bool shift);
  TBpp32 SpoitColorCanvas(int x, int y);
  int DoSpoit(int x, int y, bool shift);
  int SetLayerActive(int x, int y, bool toggle);
  int SetLayerActive(bool toggle);
  std::vector<int> ExistsLayerIndex(int x, int y);
  unsigned char SelectPixelGet();
  bool SelectPixelExists();
  int SelectOp() const;
  bool Selectable() const;
  bool Editable() const;
  bool EditableText(bool useActive, int index);
  bool CanEditTextVector(int* layer, int* object, bool activate);
  bool CanEditTextLayer(int* layer) const;
  bool CanAddText(int x, int y) const;
  int InsideMaterial();
  bool CursorIsInsideCanvas() const;

  // ---- Curve ruler ----
  bool SetSnapCurveEllipse(bool checkSize);
  int OnSnapCurveVertex() const;
  bool RectEllipseEnabled() const;

  // ---- Keys, wheel, zoom, navigator and view rotation ----
  static constexpr int kKeyDownFlags = 0x40;
  static constexpr int kKeyUpFlags = 0x10;
  static constexpr int kZoomFlags = 0x40014;
  static constexpr int kRotateFlags = 0x10;
  static constexpr uint64_t kRotateResetTapMs = 199;  // a longer non-convert tap keeps the rotation
  // Recomputes keyMode from the key rules (later rules win) and follows it with the hand flags.
  void ChangeKeyState();
  void ClearKeyState();
  bool NoKeydown() const;
  bool SelectKeydown() const;
  bool EllipseKeyDown() const;
  int OnWheelDownCenter();
  int OnWheelUpCenter();
  int OnSetZoom(double zoom);
  int OnMulZoom(double factor);
  // Image point, client point and drag distance of the zoom-key drag.
  int OnDragZoom(int imageX, int imageY, int clientX, int clientY, int distance);
  void OnNaviMouseMove(int imageX, int imageY);
  void OnNaviMouseUp();
  void OnNaviZoom(int imageX, int imageY, int amount);
  // right: the rotate-right button; step in degrees.
  int OnViewRotate(bool right, int step);
  // The brush script's base cross at the mouse handler's client position.
  void DisplayBsBase();
  bool HeldKeyRedraw() const;

  // Status captions. The caption texts come with their own work: until then the main caption
  // shows the pointer's image position and the others stay as they are.
  void SetCaptionDefault();
  void SetCaptionRect();
  void SetCaptionRuler();
  void SetCaptionColor();
  void SetCaptionOffset();
  CAnchorInfo& Anchor() { return anchor; }
  // The cursor for the pointer as the handlers last saw it (event_cursor.cpp).
  TToolCursor Cursor();
  CTransformInfo& Transform() { return transform; }

  CDizovEngine* Engine() const;
  CDizovEventBrush* Brush() { return brush; }
  CDizovEventMouse* Mouse() { return mouse; }
  CDizovEventDisplay* Display() { return display; }
  CDizovKeyState* KeyState() { return keyState; }
  CKeySequence& Keys() { return keys; }

  CDizovView* view;
  CDizovUndo* undo;
  CDizovControl* control;
  CTablet* tablet;
  bool subPixelInput = false;
  // Device pixels per logical pixel of the canvas widget: client pixels are device pixels, so
  // handle reaches scale by it. The platform's input thread sets it, the stroke worker reads it.
  std::atomic<double> devicePixelRatio{1.0};
  // Cell 4 of the material bar (the view's palette over the selected material) calls this
  // when it is set.
  void (*materialCallback)(CDizovEvent*) = nullptr;
  // The document window's move-and-rotate lock of a mesh transform.
  bool meshMoveLock = false;
  bool forceMouse = false;
  bool busy = false;
  CDizovEventBrush* brush = nullptr;
  CDizovEventDisplay* display = nullptr;
  CDizovEventMouse* mouse = nullptr;
  TModeType mode = MODE_EDIT;
  void (*filterPreview)() = nullptr;
  void* strokeWindow = nullptr;
  void* window = nullptr;
  std::wstring captionMain, captionSub, captionTool;
  CKeySequence keys;
  CDizovKeyState* keyState = nullptr;
  uint32_t keyMode = 0;
  bool handUpdatePending = false;
  bool scriptBaseShown = false;
  bool keepEdge = false;
  std::vector<CVector2<double>> polygon;
  int activeObjectLayer = -1, activeObject = -1;
  bool layerPicked = false;

  // ---- Fields: mouse handler, hover and drag previews ----
  CAnchorInfo anchor;        // the last anchor or material hit and a running anchor drag
  CTransformInfo transform;  // the floating transform's handle hit and drag

 private:
  CImageTile<CImage32, 128> penScratch_;  // work image of the pen layers' timer redraw
};

}  // namespace kelm
