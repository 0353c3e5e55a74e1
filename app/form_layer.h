// The layers window: the layer list panel of the active document below a top panel of opacity,
// blend and flag controls, a row of add and delete buttons and a status line. The window forwards
// paint, resize, mouse, wheel and keys to the panel and carries out the event record it returns;
// every change to a document goes through an undoable layer command.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "app/tool_form.h"
#include "kelm/image/img_32.h"
#include "dizov/view/view_navigator.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/ui/track_bar.h"
#include "platform/hook_message.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class TMDIChild;

namespace kelm {
class CDizovLayer;
class CDizovView;
class CDizovViewLayer;
class CDizovEvent;
class CDizovEventBase;
}  // namespace kelm

namespace velmio {
class ScrollBarQt;
class SurfaceWidget;
}  // namespace velmio

class TFormLayer : public TToolForm {
 public:
  explicit TFormLayer(QWidget* owner);
  ~TFormLayer() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormDestroy(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormDblClick(shim::TObject* Sender) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;

  void UpdateView();
  void UpdateControl();
  void UpdateStatus();
  void ShowActiveTop();
  void InitWindowPos() override;
  void SaveConfig();
  void AutoScroll();
  void ClearLayerPreview();
  bool LayerPreviewShowing() const { return PreviewLayer != -1; }
  bool CursorIsInsideView() const;
  void CheckCursorInside();
  void UpdateCursor();
  // Edits the properties of the layer at an absolute index; the property dialog is not built
  // yet, so only the hover preview goes.
  void PopupProp(int index);

  // ---- Top panel (opacity, blend and flags) ----
  // Blend list positions and modes both ways; folders list pass-through first.
  static int BlendMode2Index(const kelm::CDizovLayer* layer);
  static kelm::TBlendMode Index2BlendMode(int index, bool folder);
  static void SetBlendCombo(QComboBox* combo, const kelm::CDizovLayer* layer);
  // The opacity label: the rounded percentage and "%".
  static QString Per(int alpha);
  void SetLayerAlpha(int alpha);
  void PaintBoxAlphaMouseDown(int x, int y);
  void PaintBoxAlphaMouseMove(int x, int y);
  void PaintBoxAlphaMouseUp(int x, int y);
  // A click on the opacity label: the menu with the custom percentage.
  void ShowOpacityMenu();
  // The opacity menu's item i (0..9 the tenths, 10 the custom percentage, 11 the dialog).
  void OpacityItemClick(int item);
  void ComboBoxBlendSelect();
  void CheckBoxProtectMouseUp();
  void CheckBoxLockMouseUp();
  void CheckBoxClippingMouseUp();
  // The context menu's items enabled for the row under the pointer.
  void PreparePopup();
  void PopupCombineFolderClick();

  // The opacity dialog's text as a whole percentage clamped to 0..100; false (nothing to apply)
  // for anything that is not a whole number.
  static bool ParsePercent(const QString& text, int* percent);

  QFrame* Panel = nullptr;
  QLabel* LabelMode = nullptr;
  QComboBox* ComboBoxBlend = nullptr;
  QLabel* LabelAlpha = nullptr;
  velmio::SurfaceWidget* PaintBoxAlpha = nullptr;
  QLabel* LabelAlphaValue = nullptr;
  QCheckBox* CheckBoxProtect = nullptr;
  QCheckBox* CheckBoxLock = nullptr;
  QCheckBox* CheckBoxClipping = nullptr;
  // The layer list's vertical scroll bar.
  QScrollBar* ScrollBarV = nullptr;
  QFrame* PanelLayerOp = nullptr;
  QToolButton* SpeedButtonAdd1 = nullptr;
  QToolButton* SpeedButtonAdd8 = nullptr;
  QToolButton* SpeedButtonAdd32 = nullptr;
  QToolButton* SpeedButtonAddVector = nullptr;
  QToolButton* SpeedButtonAddCustom = nullptr;
  QToolButton* SpeedButtonAddFolder = nullptr;
  QToolButton* SpeedButtonRemove = nullptr;
  QLabel* StatusBar = nullptr;
  velmio::SurfaceWidget* View = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* PopupFore2Layer = nullptr;
  QAction* PopupLayer2Fore = nullptr;
  QAction* PopupCombineFolder = nullptr;
  QAction* PopupMergeSelected = nullptr;
  QAction* PopupSelectImport = nullptr;
  QAction* PopupSelectImportAdd = nullptr;
  QMenu* PopupMenuOpacity = nullptr;
  std::array<QAction*, 12> OpacityItems{};

  std::unique_ptr<kelm::CDizovViewLayer> List;
  kelm::CMultiTrackBar AlphaBar;
  kelm::TButtonType LastButton = kelm::BUTTON_LEFT;
  // Absolute index of the layer previewed on the canvas; -1 for none.
  int PreviewLayer = -1;
  uint64_t LastPressTick = 0;
  bool CursorInside = false;
  // Whether the context menu opens on a right release (tests prepare it without showing it).
  bool ShowPopups = true;

 protected:
  void Translate() override;

 private:
  int PanelHeight() const;
  void Redraw();
  void Layout();
  void ShowList(const kelm::CImageViewWin32& image, int x, int y);
  void FlagCommand(void (*command)(kelm::CDizovEventBase*), bool updateFrame);
  kelm::CDizovView* ActView() const;
  kelm::CDizovEvent* ActEvent() const;

  std::unique_ptr<velmio::ScrollBarQt> bar_;
  std::array<shim::CHookMessage, 4> hooks_;
  // Layer kinds, pins, draft, lock, clip, folder open and closed, gear.
  std::array<kelm::CImage32, 15> icons_;
};
extern TFormLayer* FormLayer;
