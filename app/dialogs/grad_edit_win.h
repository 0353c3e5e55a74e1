// The gradient-map editor: the program's one list of gradient maps (grad.xml in the settings
// folder, 36 ready-made maps when that file is missing), with the map-wide properties and the
// anchors of the selected map. It is the gradient tool's modeless editor (the tool options window
// previews the selected map through List) and, switched by SetFilterMode, the modal dialog of the
// gradient-map filter with OK, Cancel and a canvas preview at every edit's release. Closing the
// window saves the list in either role, so map edits stay even when the filter is cancelled.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/filter_dialog.h"
#include "app/dialogs/prompt_dialog.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/grad_panels.h"
#include "kelm/ui/track_bar.h"

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QToolButton;

namespace velmio {
class ScrollBarQt;
class SurfaceWidget;
}  // namespace velmio

// The map's name, edited apart so that the editor's own name field stays read-only.
class TFormGradEditName : public TPromptDialog {
 public:
  explicit TFormGradEditName(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;

  QLineEdit* EditName = nullptr;
};
extern TFormGradEditName* FormGradEditName;

class TFormGradEdit : public TFilterDialog {
 public:
  static constexpr int kClientWidth = 551, kClientHeight = 543;
  static constexpr int kListWidth = 180, kPanelOpHeight = 22;

  explicit TFormGradEdit(QWidget* owner);
  ~TFormGradEdit() override;

  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormHide(shim::TObject* Sender) override;
  void FormClose(shim::TObject* Sender, shim::TCloseAction& action) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState shift, int x, int y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  void FormDblClick(shim::TObject* Sender) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState shift, int x, int y, bool& handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState shift, int x, int y, bool& handled) override;

  // ---- Refreshes ----
  // After a change of the selected map: its list row, the anchor bar, the canvas preview (filter
  // role only), the tool options window and the controls.
  void AfterEdit();
  // The same for every row: the colours that maps may take changed.
  void AfterEditAll();
  // After the list's length changed: relayout, controls; no preview, no tool options refresh.
  void AfterAddRemove();
  void UpdateControl();
  void UpdateViewEdit();
  void UpdateView();
  void UpdateViewList();
  void UpdateViewList(int index);

  // The selected map; null when there is none.
  kelm::CGradMapMaker* Maker();
  bool FilterMode() const { return FilterModeOn; }

  // ---- The list file ----
  // Appends the 36 ready-made maps, named in the current language.
  void InitGradMap();
  // Reads grad.xml. A file that exists but is damaged is renamed aside (the user is told where);
  // the maps read whole before the damage stay.
  void OpenSettings();
  // False (the user told) when the file could not be written.
  bool SaveSettings();
  std::wstring GradFilePath() const;

  static int IndexToInterp(int index);
  static int InterpToIndex(int interp);
  static std::wstring Str(int index);
  static QString NStr(int index);
  // The editing state's foreground and background colours, which maps may take.
  static kelm::TBpp32 ForeColor();
  static kelm::TBpp32 BackColor();

  // ---- The filter role ----
  void SetFilterMode();
  void UpdateChild() override;
  void Filter() override;

  // ---- List buttons ----
  void SpeedButtonAddClick();
  void SpeedButtonRemoveClick();
  void SpeedButtonDupClick();
  void SpeedButtonExportClick();
  void SpeedButtonImportClick();
  // Imports each file at the selection of that moment; one message names the files that held no
  // gradient.
  void DropFiles(const std::vector<std::wstring>& paths);

  // ---- Map-wide properties ----
  void ButtonNameClick();
  void ComboBoxTypeSelect();
  void ComboBoxSpreadSelect();
  void ComboBoxRepeatSelect();
  void CheckBoxAAClick();
  void ButtonRevertClick();
  void ButtonDefaultClick();
  void PaintBoxHueMouseDown(int x, int y);
  void PaintBoxHueMouseMove(int x, int y);
  void PaintBoxHueMouseUp(int x, int y);

  // ---- Anchors ----
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y);
  void PaintBoxMouseUp(int x, int y);
  void ButtonAddAnchorClick();
  void ButtonRemoveAnchorClick();
  void ButtonInvertClick();
  void RadioButtonForeClick();
  void RadioButtonBGClick();
  void RadioButtonSpecClick();
  void PaintBoxColorMouseDown();
  void PaintBoxColorMouseMove();
  void ButtonForeClick();
  void PaintBoxOpacityMouseDown(int x, int y);
  void PaintBoxOpacityMouseMove(int x, int y);
  void PaintBoxOpacityMouseUp(int x, int y);
  void ComboBoxNextSelect();
  void ButtonInterpAllClick();
  void UpdatePosLabel();
  void UpdateCursor(int x, int y);
  void UpdateLabelOpacityPer();
  // The anchor controls of the display step, inside UpdateControl.
  void UpdateAnchorControl();

  std::vector<kelm::CGradMapMaker> Maps;
  kelm::CDizovGradList List;
  kelm::CDizovGradEdit Edit;
  kelm::CDizovGradCurve Curve;
  kelm::CImageViewWin32 ColorImage;
  kelm::CMultiTrackBar OpacityBar;
  kelm::CMultiTrackBar HueBar;
  int LastDownX = 0;
  bool FilterModeOn = false;

  QScrollBar* ScrollBar = nullptr;
  QLabel* LabelName = nullptr;
  QLineEdit* EditName = nullptr;
  QPushButton* ButtonName = nullptr;
  QLabel* LabelType = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QLabel* LabelSpread = nullptr;
  QComboBox* ComboBoxSpread = nullptr;
  QLabel* LabelHue = nullptr;
  velmio::SurfaceWidget* PaintBoxHue = nullptr;
  QLabel* LabelHueValue = nullptr;
  QLabel* LabelRepeat = nullptr;
  QComboBox* ComboBoxRepeat = nullptr;
  QCheckBox* CheckBoxAA = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
  QPushButton* ButtonAddAnchor = nullptr;
  QPushButton* ButtonRemoveAnchor = nullptr;
  QPushButton* ButtonInvert = nullptr;
  QLabel* LabelPosition = nullptr;
  QGroupBox* GroupBox = nullptr;
  QRadioButton* RadioButtonFore = nullptr;
  QRadioButton* RadioButtonBG = nullptr;
  QRadioButton* RadioButtonSpec = nullptr;
  velmio::SurfaceWidget* PaintBoxColor = nullptr;
  QPushButton* ButtonFore = nullptr;
  QLabel* LabelOpacity = nullptr;
  velmio::SurfaceWidget* PaintBoxOpacity = nullptr;
  QLabel* LabelOpacityPer = nullptr;
  QLabel* LabelNext = nullptr;
  QComboBox* ComboBoxNext = nullptr;
  QPushButton* ButtonInterpAll = nullptr;
  QPushButton* ButtonRevert = nullptr;
  QPushButton* ButtonDefault = nullptr;
  QFrame* PanelOp = nullptr;
  QToolButton* SpeedButtonAdd = nullptr;
  QToolButton* SpeedButtonRemove = nullptr;
  QToolButton* SpeedButtonDup = nullptr;
  QToolButton* SpeedButtonExport = nullptr;
  QToolButton* SpeedButtonImport = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The selected anchor of the selected map; null when either is missing.
  kelm::CGradMapMaker::Anchor* SelectedAnchor();
  void SetColorType(kelm::CGradMapMaker::ColorType type);
  void PaintSwatch(kelm::TBpp32 colour);
  void RepaintBars();
  void ResizePanels();
  void Say(int text, const std::wstring& path);

  std::unique_ptr<velmio::ScrollBarQt> scroll_;
};
extern TFormGradEdit* FormGradEdit;

// The Filter menu's gradient map: the editor as the modal dialog, then one undo step over the
// selected 32-bit colour layers.
void FilterGradmapExecute();

// The label texts of the anchor controls: a position as a percentage rounded half away from zero,
// an opacity truncated.
std::wstring GradPositionText(double position);
std::wstring GradOpacityText(double alpha);
