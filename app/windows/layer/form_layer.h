// The layers window: the layer list panel of the active document below a top panel of opacity,
// blend and flag controls, a row of add and delete buttons and a status line. The window forwards
// paint, resize, mouse, wheel and keys to the panel and carries out the event record it returns;
// every change to a document goes through an undoable layer command.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "kelm/image/img_32.h"
#include "dizov/view/view_navigator.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/ui/track_bar.h"
#include "platform/hook_message.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;
class QToolButton;
class TMDIChild;

namespace kelm {
class CConfigFile;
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
  // Edits the properties of the layer at an absolute index in its dialog, as one undo step;
  // nothing while Ctrl or Alt is held or when the index names no layer.
  void PopupProp(int index);
  // A text layer's path of PopupProp, through the text window (form_layer_text.cpp).
  void PopupTextLayer(TMDIChild* w, kelm::CDizovLayer* layer, int index);
  // A new text layer at a canvas point through the text window, as one undo step.
  void AddLayerText(int x, int y);

  // ---- Layer commands (shells around the document commands) ----
  // kind is a kelm::TLayerAddType; Shift or Ctrl held adds below the active layer.
  void AddLayer(int kind);
  void AddLayer1();
  void AddLayer8();
  void AddLayer16();
  void AddLayer32();
  void AddLayer64();
  void AddLayerPen();
  void AddLayerVector();
  void AddLayerMask();
  void AddLayerStencil();
  void AddLayerFolder();
  void AfterAddLayer();
  void AddLayerLM();
  void RemoveLayerLM();
  void ApplyLayerLM();
  void EnableLayerLM();
  void RemoveLayer(bool ask);
  void OnDelete();
  void OnDuplicate();
  void OnMergeDown();
  void OnMergeFolder();
  void OnMergeSelected();
  void CombineFolder();
  void OnProtectAlpha();
  void OnClipping();
  void OnLock();
  void OnProp();
  void OnRasterize();
  void OnMask();
  void OnMaskInv();
  void OnFore2Layer();
  void PopupFore2LayerClick();
  void SetLayerColor(kelm::CDizovLayer* layer);
  void OnLayer2Fore();
  void PopupLayer2ForeClick();
  void PopupSelectImportClick();
  void PopupSelectImportAddClick();
  // A kelm::TLayerAA for the active layer, while the list has a row under the pointer or the
  // context menu opened over one is up.
  void SetAA(int aa);
  void AADefineItemClick();
  void AAOnItemClick();
  void AAOffItemClick();
  void LayerAddFileItemClick();
  void PopupHalftone(int index);
  // Adds the file as layers: a packed document's layers in one step, any other file through the
  // document window's image import.
  void AddLayerFile(const std::wstring& path);
  // Files dropped on the window, in drop order; whole paths.
  void WMDROPFILES(const std::vector<std::wstring>& paths);

  // ---- Edit and Convert menu commands ----
  void To1bpp();
  void To8bpp(bool applyColor);
  void To32bpp();
  void Convert1bppItemClick();
  void Convert8bppItemClick();
  void Convert32bppItemClick();
  void FixHalftone();
  void ConvertHalftoneItemClick();
  void ConvertAlphaItemClick();
  void ConvertBrightItemClick();
  void EditStretchItemClick();
  void EditRotateMirrorItemClick();
  void EditRotateUpsideItemClick();
  // 0 right, 1 left, 2 half turn.
  void EditRotateItemClick(int kind);
  void EditRotateRadItemClick();
  void EditMoveOffsetItemClick();
  // Positions 0..8, top left to bottom right.
  void MoveAlign(int position);
  void EditExpandItemClick();
  void EditContractItemClick();
  void EditHomogenItemClick();

  // ---- Custom layer presets ----
  struct TCustomLayerPreset {
    uint8_t kind = 0;   // 0 1-bit, 1 8-bit, 2 32-bit, 3 vector, 4 folder; others add nothing
    uint8_t blend = 0;  // position in the preset blend list
    uint8_t alpha = 255;
    kelm::TBpp32 color{0, 0, 0, 255};
    bool draft = false;
    bool halftone = false;
    int32_t halftoneLine = 60;
    int32_t mask = 0;  // 0 none, 1 mask, 2 stencil
    std::wstring name;  // empty: an unused slot
  };
  std::array<TCustomLayerPreset, 8> CustomLayers{};
  // The preset blend list both ways: a mode outside it stores 0, an index outside it is normal.
  static int PresetBlendIndex(kelm::TBlendMode mode);
  static kelm::TBlendMode PresetBlendMode(int index);
  void AddCustomLayer(int slot);
  void SpeedButtonAddCustomClick();
  void LayerAddCustomCurrentItemClick();
  // "&" + (i + 1) + " " + name, enabled; or "Undefined" + i, disabled.
  void SetCustomCaptions(const std::array<QAction*, 8>& items) const;
  void LoadCustomLayers(const kelm::CConfigFile& config);
  void SaveCustomLayers(kelm::CConfigFile& config) const;
  QMenu* PopupMenuCustom = nullptr;
  std::array<QAction*, 8> CustomItems{};

  // ---- Menus: each recomputes its items when it opens ----
  QMenuBar* MainMenu = nullptr;
  int MenuHeight() const;
  // The list's top in window coordinates: below the menu bar and the top panel.
  int ListTop() const;
  void LayerItemClick();
  void MaskItemClick();
  void EditItemClick();
  void ConvertItemClick();
  QMenu* LayerMenu = nullptr;
  QMenu* MaskMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* ConvertMenu = nullptr;
  QAction *LayerAdd1Item = nullptr, *LayerAdd8Item = nullptr, *LayerAdd32Item = nullptr,
          *LayerAddVectorItem = nullptr, *LayerAddFolderItem = nullptr, *LayerAdd64Item = nullptr,
          *LayerAdd16Item = nullptr, *LayerAddPenItem = nullptr, *LayerAddMaskItem = nullptr,
          *LayerAddStencilItem = nullptr, *LayerAddCustomItem = nullptr, *LayerAddFileItem = nullptr,
          *LayerCopyItem = nullptr, *LayerRasterItem = nullptr, *LayerCombineFolderItem = nullptr,
          *LayerMaskItem = nullptr, *LayerMaskInverseItem = nullptr, *LayerPropertyItem = nullptr,
          *LayerDeleteItem = nullptr, *LayerAddCustomCurrentItem = nullptr;
  std::array<QAction*, 8> LayerAddCustomItems{};
  QAction *LayerAddLMItem = nullptr, *LayerRemoveLMItem = nullptr, *LayerApplyLMItem = nullptr,
          *LayerEnableLMItem = nullptr;
  QAction *EditMergeItem = nullptr, *EditMergeFolderItem = nullptr, *EditMergeSelectedItem = nullptr,
          *EditStretchItem = nullptr, *EditRotateItem = nullptr, *EditMoveItem = nullptr,
          *EditExpandItem = nullptr, *EditContractItem = nullptr, *EditHomogenItem = nullptr,
          *EditFore2LayerItem = nullptr, *EditLayer2ForeItem = nullptr, *EtcDetailViewItem = nullptr,
          *EditRotateMirrorItem = nullptr, *EditRotateUpsideItem = nullptr, *EditRotateRightItem = nullptr,
          *EditRotateLeftItem = nullptr, *EditRotate180Item = nullptr, *EditRotateRadItem = nullptr,
          *EditMoveOffsetItem = nullptr;
  std::array<QAction*, 9> EditMoveAlignItems{};
  QAction *Convert1bppItem = nullptr, *Convert8bppItem = nullptr, *Convert32bppItem = nullptr,
          *ConvertHalftoneItem = nullptr, *ConvertAlphaItem = nullptr, *ConvertBrightItem = nullptr;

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
  // A vector layer's anti-aliasing, offered only over a vector layer's row.
  QMenu* PopupAAMenu = nullptr;
  QAction* AADefineItem = nullptr;
  QAction* AAOnItem = nullptr;
  QAction* AAOffItem = nullptr;
  // The list row the context menu was opened over (-1 when none is up): the pointer is on the
  // menu, not on the row, when an item is chosen.
  int PopupRow = -1;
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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int PanelHeight() const;
  void Redraw();
  void Layout();

 public:
  // The flag boxes' row: each box as wide as its caption needs (at least its design width), in
  // the design's order from the left; the translation calls it after new captions.
  void PlaceFlagBoxes();
  void ShowList(const kelm::CImageViewWin32& image, int x, int y);
  void FlagCommand(void (*command)(kelm::CDizovEventBase*), bool updateFrame);
  kelm::CDizovView* ActView() const;
  kelm::CDizovEvent* ActEvent() const;
  // The four menus and their wiring to the commands.
  void BuildMenus();

  std::unique_ptr<velmio::ScrollBarQt> bar_;
  std::array<shim::CHookMessage, 4> hooks_;
  // Layer kinds, pins, draft, lock, clip, folder open and closed, gear.
  std::array<kelm::CImage32, 15> icons_;
};
extern TFormLayer* FormLayer;
