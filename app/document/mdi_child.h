// The document window: one canvas of an open document inside the frame's multiple-document
// area. It owns the canvas controller and its stroke worker, shows the view's display image in
// device pixels, keeps its caption, status bar and tool cursor up to date, runs the 33 ms window
// timer and asks before an unsaved document is closed.
//
// The controller is created by InitData and freed by FreeAC, the worker always first: its thread
// replays events on the controller, so it must be joined before the controller goes.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dizov/file/autosave.h"
#include "dizov/input/corvan_lapse.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_fwd.h"
#include "platform/form_base.h"
#include "platform/hook_message.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTabletEvent;
class QTimer;
class QToolButton;

namespace kelm {
class CDizovEngine;
class CorvanCanvas;
class CorvanCanvasThread;
class CorvanData;
}  // namespace kelm

namespace velmio {
class CanvasInputQt;
class ScrollBarQt;
class ViewWidget;
}  // namespace velmio

// Text n (0..44) of the document window's table in the message language; empty outside.
std::wstring ChildStr(int n);

// The screen-cursor slot of a tool cursor value; 0 (the arrow) for values without one,
// negative for the stock cursors (-18 no, -11 hourglass, -4 text beam).
int ToolCursorSlot(int toolCursor);

// The JPEG thumbnail of every PSD the program writes (quality 90).
bool SaveJpegCallback(const kelm::CImage32* image, unsigned char** block, int* length);

// One point of the stroke diagnostics: "3:  X 120.50  Y 64.25  P 0.5000  [16 ms]".
namespace kelm {
struct CStrokePoint;
}
std::string StrokeLogStr(int index, const kelm::CStrokePoint* point, uint64_t start);

// The zoom that fits a docW x docH canvas, turned by rot radians, into a client area with room
// for the rulers; fits false (and 0) when the area is under 10 pixels either way.
double FitZoom(int clientW, int clientH, bool rulers, int docW, int docH, double rot, bool* fits);

class TMDIChild : public shim::FormBase<QWidget> {
 public:
  static constexpr int kTimerActMs = 33;
  static constexpr int kStatusWidths[5] = {80, 110, 110, 60, 50};
  static constexpr int kScrollBarXHeight = 18;
  static constexpr int kScrollBarYWidth = 19;
  static constexpr int kPanelHeight = 64;

  // The owner is the frame's area (or null in tests); the window is not shown yet. FormCreate
  // runs at the end, so the window is placed.
  explicit TMDIChild(QWidget* owner);
  ~TMDIChild() override;
  TMDIChild(const TMDIChild&) = delete;
  TMDIChild& operator=(const TMDIChild&) = delete;

  // ---- Lifecycle ----
  void FormCreate(shim::TObject* sender) override;
  // data null: a fresh document stamped with the time of creation.
  void InitData(kelm::CorvanData* data);
  void SetCore(kelm::CDizovEngine* engine);
  void UpdateDisplayProfile();
  std::string AutoSaveID() const;
  void FormCloseQuery(shim::TObject* sender, bool& canClose) override;
  void FormClose(shim::TObject* sender, shim::TCloseAction& action) override;
  void FormDestroy(shim::TObject* sender) override;
  void FreeAC();
  bool SaveCanvas();
  bool SaveCanvas(const wchar_t* path, bool* cancelled, bool addRecent);
  // A plain save asks for a name: the document has none yet, or came from a file its reader
  // could not finish, which it must not overwrite unasked (until a save-as has named it).
  bool SaveNeedsName() const;
  // The save-as chooser started in folder (or the last saved file's folder).
  bool SaveCanvasFolder(const std::wstring& folder);
  // Every save: ext is the path's lower-case extension; normalWriter keeps the fast packed
  // writer out. False with *cancelled set when a question was declined or a failure already
  // shown; false with it clear when a writer failed silently (the caller says so).
  bool SaveCanvasExt(const std::wstring& path, const std::wstring& ext, bool* cancelled, bool addRecent,
                     bool normalWriter);
  bool ProjectManaged() const;
  bool UIDisabled() const;
  bool EditDisabled() const;
  // A decoded picture file as a new layer at (0, 0) with its undo step; nothing for a file no
  // decoder reads.
  void AddImage(const std::wstring& path);
  // Decodes by the lower-case extension into one of the three images; *depth 1, 8, 24 or 32
  // tells which holds the pixels.
  static bool OpenImage(const std::wstring& path, kelm::CImage32* i32, kelm::CImage8* i8, kelm::CImage1* i1,
                        int* depth);
  // Files dropped on this window: each becomes layers of this document, in the order given, after
  // a pending layer move and a floating selection end; nothing when the selection cannot end.
  void WMDROPFILES(const std::vector<std::wstring>& paths);
  std::wstring Str(int n) const { return ChildStr(n); }
  QString NStr(int n) const { return QString::fromStdWString(ChildStr(n)); }

  // ---- Caption, status bar, cursor ----
  void UpdateCaption();
  void UpdateCursor(int toolCursor);
  // The dispatcher's tool cursor shown on the canvas (kept while the stroke worker holds it).
  void UpdateToolCursor();
  void UpdateBrushThreadCaption();
  // The caption UpdateCaption would set now, and the text of panel i.
  QString CaptionText() const;
  QString PanelText(int i) const;

  // ---- Repaint, zoom, scrolling ----
  void CheckRepaint();
  void UpdateView();
  void UpdateViewDirty();
  // Parallel snapping on, its direction to be set by the next drag from the image point (x, y)
  // (or from the last press); and snapping off, the setting ended.
  void StartRulerDirection(int x, int y);
  void StartRulerDirection();
  void StartRulerNone();
  void UpdateDisplay();
  void FormPaint(shim::TObject* sender) override;
  void FormResize(shim::TObject* sender) override;
  void DoResize(bool notify);
  // The default document-window rectangle into the frame's settings.
  static void InitWindowPos(int frameWidth, int frameHeight, int toolbarWidth);
  void ZoomInOut(bool center, int delta);
  void Zoom(double zoom);
  void FitWindow();
  void BeginViewBench();
  void EndViewBench();
  void ScrollBarXScroll();
  void ScrollBarYScroll();
  // "[n] Repaint ( x, y, w, h ) [r view, t tiles]".
  static std::string RepaintLine(uint32_t counter, const kelm::NRECT& r, uint64_t views,
                                 uint64_t tiles);
  static uint32_t RepaintCounter();

  // ---- Window timer and time-lapse ----
  void TimerActTimer();
  // The stroke worker finished a stroke: refresh the other windows, carry out a deferred resize.
  void WorkerDone(int flags);
  void OnTimelapseBegin();
  void OnTimelapseEnd();
  void HeapSecure();
  bool CanUndo() const;
  bool CanRedo() const;

  // ---- Pointer input ----
  // Presses, moves, releases, double clicks, pen and touch reach the controller and its worker
  // through the canvas router (velmio::CanvasInputQt); the window keeps the wheel zoom and the
  // cursor-inside state.
  void FormMouseWheelDown(shim::TObject* sender, shim::TShiftState shift, int x, int y,
                          bool& handled) override;
  void FormMouseWheelUp(shim::TObject* sender, shim::TShiftState shift, int x, int y,
                        bool& handled) override;
  // The wheel's refusals: engine working, a stroke or a button down, progress shown.
  bool WheelRefused() const;
  void CheckCursorInside();
  velmio::CanvasInputQt* Router() const { return router_.get(); }

  // ---- Controls ----
  velmio::ViewWidget* Canvas = nullptr;  // the client area left of ScrollBarY, above ScrollBarX
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanel[5] = {};
  QScrollBar* ScrollBarX = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QFrame* PanelTransform = nullptr;
  QLabel* LabelTransform = nullptr;
  QCheckBox* CheckBoxPersp = nullptr;
  QComboBox* ComboBoxFilter = nullptr;
  QComboBox* ComboBoxAnchor = nullptr;
  QCheckBox* CheckBoxFreeSymmX = nullptr;
  QCheckBox* CheckBoxFreeSymmY = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QToolButton* SpeedButtonLeft = nullptr;
  QToolButton* SpeedButtonRight = nullptr;
  QToolButton* SpeedButtonFlip = nullptr;
  QFrame* PanelMesh = nullptr;
  QLabel* LabelMeshX = nullptr;
  QLabel* LabelMeshY = nullptr;
  QComboBox* ComboBoxMeshX = nullptr;
  QComboBox* ComboBoxMeshY = nullptr;
  QCheckBox* CheckBoxLock = nullptr;
  QCheckBox* CheckBoxMeshSymmX = nullptr;
  QCheckBox* CheckBoxMeshSymmY = nullptr;
  QComboBox* ComboBoxFilter2 = nullptr;
  QPushButton* BitBtnOk2 = nullptr;
  QPushButton* BitBtnCancel2 = nullptr;
  QTimer* TimerAct = nullptr;

  // ---- Members, in the order they are made ----
  kelm::CorvanLapse lapse;
  shim::CHookMessage hooks[9];
  kelm::CDizovAutoSave autoSave;
  kelm::CorvanCanvas* ac = nullptr;
  kelm::CorvanCanvasThread* thread = nullptr;

  // ---- Flags ----
  bool initialized = false;
  bool closing = false;
  uint64_t lastActiveTick = 0;
  bool resizePending = false;
  bool changedOutsideUndo = false;
  uint64_t lastKeyTick = 0;
  bool cursorInside = false;

  // A network folder (path beginning "//") must take a probe file; any other path passes.
  static bool CheckDriveAlive(const std::wstring& path);
  // The export settings: the output size (the canvas, clamped) and, when there is anything to
  // ask, the alpha choice and JPEG quality. False when the question is declined.
  bool ExportDialog(int* width, int* height, bool alphaAllowed, bool* alpha, int* jpegQuality);
  // The export settings, then the flattened document in the image.
  bool RenderImage(kelm::CImageTile<kelm::CImage32, 128>* image, bool alphaAllowed, bool* alpha, int* jpegQuality);
  // The writer chosen by the extension; true when the file was written.
  bool WriteDocument(const std::wstring& path, const std::wstring& ext, bool* cancelled, bool normalWriter);

  // The pointer operations the frame's pen routing calls (client coordinates in device pixels;
  // kind 1 pen, 3 mouse left); each returns the refresh flags.
  int OnMouseDown(double x, double y, double pressure, int id, int kind);
  int OnMouseMove(double x, double y, double pressure, int id, int kind);
  int OnMouseUp(double x, double y, double pressure, int id, int kind);
  // One tablet packet of a Qt pen event (the driver's press and release beside it without the
  // worker).
  void OnWintab(const QTabletEvent& event, double x, double y, double pressure, double altitude,
                double azimuth);

  // ---- Canvas context menus, snap items and frame division (app/document/mdi_child_context_menu.cpp) ----
  // A release at (x, y) in client pixels: the menu of the tool opens for an unmoved right click
  // or a short middle click.
  void DoPopup(int button, int x, int y);
  // The text tool's click released at (x, y), client pixels: a text object on a vector layer,
  // else a text layer (mdi_child_text_tool.cpp).
  void DoAddText(int x, int y);
  // A double click on a text object of the active vector layer opens its text window.
  void DoEditTextVector();
  void DivFrameRect(bool rows);
  void DivFrameRectN();
  // Brush snapping kind (0 off .. 7 3D) and shape snapping kind (0 off .. 3 mm).
  void SetBrushSnap(int kind);
  void SetShapeSnap(int kind);
  void ItemSnapCenterClick();
  void ItemCurveSnapCenterClick();
  void ItemCurveSnapCenterEndClick();
  void ItemCurveSnapFixedClick();
  QMenu* PopupMenuBrush = nullptr;
  QMenu* PopupMenuShape = nullptr;
  QMenu* PopupMenuDiv = nullptr;
  QAction *ItemSnapNone = nullptr, *ItemSnapPara = nullptr, *ItemSnapXY = nullptr, *ItemSnapFour = nullptr,
          *ItemSnapRad = nullptr, *ItemSnapCircle = nullptr, *ItemSnapCurve = nullptr, *ItemSnap3D = nullptr,
          *ItemSnapCenter = nullptr, *ItemSnapWay = nullptr, *ItemCurveSnapCenter = nullptr,
          *ItemCurveSnapCenterEnd = nullptr, *ItemCurveSnapFixed = nullptr;
  QAction *ItemShapeNone = nullptr, *ItemShapeGrid = nullptr, *ItemShapeRuler = nullptr, *ItemShapeRuler2 = nullptr;
  QAction *RowDivItem = nullptr, *ColumnDivItem = nullptr, *KomaDivItem = nullptr, *RowDivItem2 = nullptr,
          *ColumnDivItem2 = nullptr, *KomaDivItem2 = nullptr, *RowDivItem3 = nullptr, *ColumnDivItem3 = nullptr,
          *KomaDivItem3 = nullptr;
  // The window's own record of the last press (client pixels) and of the last middle press.
  int pressX = 0, pressY = 0;
  uint64_t middlePressTick = 0;
  // The millisecond clock that times a middle click; NTick when empty.
  std::function<uint64_t()> middleClickClock;
  uint64_t MiddleClickTick() const { return middleClickClock ? middleClickClock() : kelm::NTick(); }

  // ---- Transform and mesh panels (app/document/transform_panel.cpp) ----
  // Shows the mesh panel (mesh true) or the transform panel, the other hidden.
  void ShowTransformPanel(bool mesh);
  void ApplyTransform();
  void CancelTransform();
  // Hides both panels, leaving the transform as it is.
  void HideTransformPanel();
  // Turns the transform by 15 degrees: right true for the right button.
  void TransformRot(bool right);
  // The visible panel's interpolation into the view.
  void UpdateDrawFilter();
  void ResizeMesh();
  void SpeedButtonFlipClick();
  void CheckBoxPerspClick();
  void ComboBoxFilterSelect();
  void ComboBoxMeshXSelect();
  void ComboBoxMeshYSelect();
  void CheckBoxLockClick();
  void ComboBoxAnchorSelect();
  void CheckBoxMeshSymmXClick();
  void CheckBoxMeshSymmYClick();
  void CheckBoxFreeSymmXClick();
  void CheckBoxFreeSymmYClick();

  // The canvas's keys; dropped while the canvas cannot take them. A key the canvas took comes
  // back as 0, so that Qt does not pass it on to the frame (which would forward it again).
  void FormKeyDown(shim::TObject* sender, uint16_t& key, shim::TShiftState shift) override;
  void FormKeyUp(shim::TObject* sender, uint16_t& key, shim::TShiftState shift) override;
  // Whether a key must be dropped now: engine working, a stroke or a button down, progress
  // shown, the worker brushing, the layer preview showing.
  bool KeyRefused() const;
  // The timings of the last stroke and view updates, and with the developer switches its points
  // and dabs, into the diagnostic log while it shows (write true); the controller's timing lines
  // are cleared in every case.
  void StrokeDebugLog(bool write);
  // The display-tile cache line on the diagnostic log's third label while it shows.
  void ScrollDebugLog(bool show);
  // Sends the canvas widget's key events through FormKeyDown and FormKeyUp, ahead of the
  // pointer router.
  void RouteKeys();


 protected:
  // The view is resized from the canvas's own resize; the window's would do it twice.
  void resizeEvent(QResizeEvent* event) override { QWidget::resizeEvent(event); }
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void ArmScrollBars();
  // The resource window's five material operation icons into the view's overlay.
  void SetMaterialIcons();
  void RouteInput();
  // The panels' controls to their handlers, on the user's changes only.
  void ConnectTransformPanel();
  void BuildPopupMenus();

  std::unique_ptr<velmio::ScrollBarQt> scrollX_, scrollY_;
  std::unique_ptr<velmio::CanvasInputQt> router_;
  int cursorShown_ = 0;
  int wheelSum_ = 0;
};
