// The modal window in which the user builds and poses the scene of a 3D vector object: the
// interactive view on the left; on the right a strip of three tools (select, move, rotate), the
// tabs with the numbers of the active object, the object list and OK; a status line below. The
// window works on its own copies of the object list and the scene: its caller loads them
// (InitScene or GetStyle), shows the window, and on OK takes them back (SetStyle) and records the
// undo step. Nothing here touches the document but the overlay's sampling of its canvas.
#pragma once

#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"
#include "kelm/threed/scene3d_view.h"
#include "kelm/ui/object_list3d_view.h"
#include "platform/form_base.h"
#include "platform/hook_message.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace shim {
class TUpDown;
}
namespace velmio {
class ScrollBarQt;
}
namespace kelm {
class CDizovVector;
}

class TFormObject3D : public shim::FormBase<QWidget> {
 public:
  // Status kinds: what the status line shows while the pointer is over the 3D area.
  enum TStatusKind : int { kStatusCamera = 0, kStatusRotation = 1, kStatusRefused = 2 };
  static constexpr int kHookCount = 33;

  explicit TFormObject3D(QWidget* owner);
  ~TFormObject3D() override;

  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormCloseQuery(shim::TObject* Sender, bool& CanClose) override;
  void FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormDblClick(shim::TObject* Sender) override;

  // ---- The callers' side ----
  // A new scene: the stage alone and the initial camera. The caller sets CanvasRect first.
  void InitScene();
  // The window's copies from a 3D vector object, with the select tool and nothing edited.
  void GetStyle(const kelm::CDizovVector* vector);
  // The window's copies into the vector object; an active camera gives way to object 0.
  void SetStyle(kelm::CDizovVector* vector) const;
  // Whether the frame's application filter swallows a key-down of this virtual key: Space while
  // the window shows (the view still reads Space held from the key state).
  bool IgnoreKeyMessage(uint16_t vk) const;
  static std::wstring Str(int n);

  // ---- The window's own steps ----
  void UpdateView();
  void UpdateDisplay();
  void OnResize();
  void UpdateStatus();
  void UpdateCaption();
  void UpdateCursor();
  void Prop(int index);
  void BitBtnOkClick();

  // ---- The parameter tabs ----
  void UpdateControl();
  void UpdateCameraButton();
  void EffectBox();
  void EffectPlane();
  void EffectCamera();
  void EffectRoof(bool update);
  void EffectStairway();
  void EffectObj();
  // Steps the whole number shown in edit by delta within 1 .. 1024; other text stays.
  static void UpDownEdit(QLineEdit* edit, int delta);
  // The two other sizes of a mesh in proportion to its bounds, from one; an axis without
  // extent leaves them as they are.
  static void ObjSizeX(const kelm::CObject3D* obj, double w, double* h, double* d);
  static void ObjSizeY(const kelm::CObject3D* obj, double h, double* w, double* d);
  static void ObjSizeZ(const kelm::CObject3D* obj, double d, double* w, double* h);
  void ComboBoxPlaneTemplateSelect(int item);
  void ButtonCameraUpdateClick();

  // ---- Menus: enabling, then the commands ----
  void ObjectItemClick();
  void CameraItemClick();
  void SceneItemClick();
  void ObjectAddBoxItemClick();
  void ObjectAddPlaneItemClick();
  void ObjectAddRoofItemClick();
  void ObjectAddStairwayItemClick();
  void ObjectAddFileItemClick();
  // The import of one model file; false (with the message of text 3) when it is refused.
  bool AddModelFile(const std::wstring& path);
  void ObjectGroundItemClick();
  void ObjectBillboardItemClick();
  void ObjectDupItemClick();
  void ObjectConvertBoxItemClick();
  void ObjectConvertPlaneItemClick();
  void ObjectConvertRoofItemClick();
  void ObjectConvertNormalItemClick();
  void ObjectMirrorItemClick(int axis);
  void ObjectRotItemClick(int axis);
  void ObjectDeleteItemClick();
  void ObjectPropItemClick();
  void CameraAddItemClick();
  void CameraDefaultItemClick();
  void CameraActiveItemClick();
  void CameraInitItemClick();
  void SceneCullingItemClick();
  void SceneShadowingItemClick();
  void SceneOverlayItemClick();

  // ---- Regions, in client coordinates (below the menu bar) ----
  int AreaWidth() const;  // the 3D area: x below it
  QRect PageRect() const;
  QRect ListRect() const;
  int MenuHeight() const;

  kelm::CObjects3DList Objects;
  kelm::CScene3D Scene;
  std::unique_ptr<kelm::CScene3DView> View;
  kelm::CDizovViewList3D ListView;
  // Spare copies that the object window fills and puts back on Cancel; never read here.
  kelm::CObjects3DList BackupObjects;
  kelm::CScene3D BackupScene;
  kelm::NRECT CanvasRect = kelm::NRECT(0, 0, 0, 0);
  kelm::TBpp32 CurrentColor;
  kelm::CImageViewWin32 ToolImage;
  kelm::CImage32 OverlayImage;
  // Counts of overlay samplings, for the rule that a redraw never samples the canvas.
  int OverlaySamples = 0;
  std::array<kelm::CImage32, 3> AxisLabels;
  std::array<kelm::CImage32, 3> ToolIcons;
  kelm::CScene3DView::TButton LastButton = kelm::CScene3DView::BUTTON_LEFT;
  bool MouseIsDown = false;
  int LastX = 0, LastY = 0;
  int StatusKind = kStatusCamera;
  std::array<shim::CHookMessage, kHookCount> Hooks;

  QMenuBar* MainMenu = nullptr;
  QMenu* ObjectItem = nullptr;
  QMenu* ObjectConvertItem = nullptr;
  QMenu* CameraItem = nullptr;
  QMenu* SceneItem = nullptr;
  QAction *ObjectAddBoxItem = nullptr, *ObjectAddPlaneItem = nullptr, *ObjectAddRoofItem = nullptr,
          *ObjectAddStairwayItem = nullptr, *ObjectAddFileItem = nullptr, *ObjectGroundItem = nullptr,
          *ObjectBillboardItem = nullptr, *ObjectDupItem = nullptr, *ObjectConvertMenuItem = nullptr,
          *ObjectConvertBoxItem = nullptr, *ObjectConvertPlaneItem = nullptr, *ObjectConvertRoofItem = nullptr,
          *ObjectConvertNormalItem = nullptr, *ObjectConvertXItem = nullptr, *ObjectConvertYItem = nullptr,
          *ObjectConvertZItem = nullptr, *ObjectRotXItem = nullptr, *ObjectRotYItem = nullptr,
          *ObjectRotZItem = nullptr, *ObjectDeleteItem = nullptr, *ObjectPropItem = nullptr;
  QAction *CameraAddItem = nullptr, *CameraDefaultItem = nullptr, *CameraActiveItem = nullptr,
          *CameraInitItem = nullptr;
  QAction *SceneCullingItem = nullptr, *SceneShadowingItem = nullptr, *SceneOverlayItem = nullptr;

  QTabWidget* PageControl = nullptr;
  QWidget *TabSheetBox = nullptr, *TabSheetPlane = nullptr, *TabSheetCamera = nullptr, *TabSheetRoof = nullptr,
          *TabSheetStairway = nullptr, *TabSheetObj = nullptr;
  QScrollBar* ScrollBar = nullptr;
  QWidget* Panel = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusText = nullptr;
  QTimer* Timer = nullptr;

  QLineEdit *EditBoxX = nullptr, *EditBoxY = nullptr, *EditBoxZ = nullptr, *EditBoxDivLong = nullptr,
            *EditBoxDivShort = nullptr;
  QLabel *LabelBoxLong = nullptr, *LabelBoxShort = nullptr;
  shim::TUpDown *UpDownBoxDivLong = nullptr, *UpDownBoxDivShort = nullptr;
  QLineEdit *EditPlaneX = nullptr, *EditPlaneZ = nullptr, *EditPlaneDivLong = nullptr, *EditPlaneDivShort = nullptr;
  QLabel *LabelPlaneLong = nullptr, *LabelPlaneShort = nullptr, *LabelPlaneTemplate = nullptr,
         *LabelPlaneLongValue = nullptr, *LabelPlaneShortValue = nullptr;
  shim::TUpDown *UpDownPlaneDivLong = nullptr, *UpDownPlaneDivShort = nullptr;
  QComboBox* ComboBoxPlaneTemplate = nullptr;
  QSlider *TrackBarCameraAngle = nullptr, *TrackBarCameraRot = nullptr;
  QLabel *LabelCameraAngle = nullptr, *LabelCameraRot = nullptr, *LabelCameraAngleValue = nullptr,
         *LabelCameraRotValue = nullptr;
  QCheckBox* CheckBoxDefaultCamera = nullptr;
  QPushButton* ButtonCameraUpdate = nullptr;
  QLineEdit *EditRoofX = nullptr, *EditRoofY = nullptr, *EditRoofZ = nullptr, *EditRoofDivLong = nullptr,
            *EditRoofDivShort = nullptr;
  QLabel *LabelRoofLong = nullptr, *LabelRoofShort = nullptr, *LabelRoofCenter = nullptr,
         *LabelRoofCenterValue = nullptr;
  shim::TUpDown *UpDownRoofDivLong = nullptr, *UpDownRoofDivShort = nullptr;
  QSlider* TrackBarRoofCenter = nullptr;
  QLineEdit *EditStairwayX = nullptr, *EditStairwayY = nullptr, *EditStairwayZ = nullptr,
            *EditStairwayDivLong = nullptr, *EditStairwayDivShort = nullptr, *EditStairwayStep = nullptr;
  QLabel *LabelStairwayLong = nullptr, *LabelStairwayShort = nullptr, *LabelStairwayStep = nullptr;
  shim::TUpDown *UpDownStairwayDivLong = nullptr, *UpDownStairwayDivShort = nullptr,
                *UpDownStairwayStep = nullptr;
  QLineEdit *EditObjX = nullptr, *EditObjY = nullptr, *EditObjZ = nullptr;
  QCheckBox* CheckBoxObjAspect = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildTabs();
  void BuildTools();
  void InstallHooks();
  void LayOut();
  // The key-up rule of the tab edits: which operation a released key in edit runs.
  void EditKeyUp(QLineEdit* edit, uint16_t vk);
  void ObjAspectStep(QLineEdit* edit);
  void ShowOnlyTab(QWidget* page);
  // Adds a primitive in the current colour, named by its kind's counter (text + count).
  void AddPrimitive(kelm::CObject3D* (*add)(kelm::CObjects3DList*, kelm::TBpp32), int32_t* counter, int text);
  // The wheel's two directions: a zoom step of the view, then the status and the camera button.
  void WheelStep(bool down);
  kelm::CObject3D* ActiveObject() const { return Objects.Get(Objects.Active()); }
  void DrawToolStrip();
  // Runs a shortcut's menu enabling, then its item when that is enabled.
  void RunShortcut(QMenu* menu, QAction* item);
  QPoint ClientPoint(int x, int y) const { return QPoint(x, y - MenuHeight()); }
  int CursorKind_ = -1;
  std::unique_ptr<velmio::ScrollBarQt> scrollAdapter_;
};
extern TFormObject3D* FormObject3D;

// A size or position typed into the window or its dialog: false for text that is no number, not
// finite or beyond 1e7 cm either way.
bool Object3DNumber(const QString& text, double* v);
// A typed count (divisions, steps): false for text that is no whole number; kept within 1 .. 1024.
bool Object3DCount(const QString& text, int32_t* v);
