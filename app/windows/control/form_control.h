// The tool options window: under a header band with the current tool's icon and name, the one
// panel of option controls that belongs to the current tool (a brush tool shows the shape and
// symmetry panel above its own), the window fitted to it. The controls hold the option values; a
// 250 ms timer copies them into the shared editing state, and the enabling rule greys out what
// does not apply. Its place and 39 of the options are kept in config.xml's "ControlWindow".
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/windows/tool_form.h"
#include "kelm/base/relaxed.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/ui/track_bar.h"
#include "kelm/win/unit_size.h"
#include "platform/hook_message.h"
#include "platform/unit_controls_qt.h"
#include "platform/up_down.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kelm {
class CDizovControl;
}
class QToolButton;

namespace velmio {
class SurfaceWidget;
}

class TFormControl : public TToolForm {
 public:
  static constexpr int kBrushSymmItems = 15;
  static constexpr int kFillSymmItems = 10;
  static constexpr int kHooks = 63;
  static constexpr int kHooked = 61;

  explicit TFormControl(QWidget* owner);
  ~TFormControl() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;

  // ---- Settings ----
  void InitWindowPos() override;
  void SaveConfig();
  // The line width shown, in pixels at the active document's resolution (600 without one).
  void SetFillWidth();
  static int FillWidthDpi();

  // ---- Updates, enabling, drawing ----
  // Copies every option control into the shared editing state.
  void UpdateTimer();
  // The timed update, then each control enabled exactly when it applies to the current tool.
  void EnableDisable();
  // Shows only the current tool's panel and fits the window to it.
  void UpdatePanel();
  // The current tool's slider bars and previews.
  void UpdateView();
  void DrawGradPreview();
  void UpdateToolView();
  void UpdateBrushType();
  void UpdateSymm(bool redraw);
  void ApplyWandTole();
  void ApplyBucketTole();
  void ApplyLiquify();
  void ApplyFillLassoTole();
  void UpdateDivControl();
  void UpdateGradControl();

  // ---- Control handlers: what acts the moment a control is touched ----
  void BindHandlers();
  // A percentage as the byte the editing state stores: p * 255 / 100, half away from zero.
  static int PercentToByte(double percent);
  void ComboBoxFillWidthSelect();
  void UpDownFillWidthClick(shim::TUDBtnType button);
  void TurnRoundingOn(QCheckBox* box);
  void ComboBoxSpoitTypeSelect();
  void PaintBoxGradMouseDown();
  void ComboBoxStampModeSelect();
  void PathModeClick(int mode);
  void MoveArrowClick(int dx, int dy);
  void LayerMove1px(int dx, int dy);
  void ButtonLayerDoneClick();

  // The panel the tool state shows (PanelBrushType above it for a brush tool).
  QFrame* CurrentPanel() const;

  static void InitLeakCombo(QComboBox* box);
  static std::wstring Str(int n);
  static QString NStr(int n) { return QString::fromStdWString(Str(n)); }

  // ---- Members ----
  std::array<kelm::CDizovBrushSymmetry, kBrushSymmItems> BrushSymm;
  std::array<kelm::CDizovBrushSymmetry, kFillSymmItems> FillSymm;
  kelm::CDizovBrushSymmetry NoSymm;
  kelm::CImageViewWin32 GearIcon{0, 0};
  kelm::CUnitSizeManager FillWidth;
  kelm::CMultiTrackBar BarFillAlpha, BarBucketTole, BarWandTole, BarLiquify, BarFillLassoTole,
      BarFillLassoDensity;
  kelm::CImageViewWin32 ImageStamp{0, 0}, ImageStamp2{0, 0}, ImageGrad{0, 0};
  // A copy of the toolbar's picture of the current tool, shown in the header.
  kelm::CImageViewWin32 ToolImage{0, 0};
  std::array<shim::CHookMessage, kHooks> Hooks;
  // The move buttons' arrows, 16 and 32 pixels: left, up, down, right.
  std::vector<QImage> ImageList100, ImageList200;

  QTimer* TimerUpdate = nullptr;
  velmio::SurfaceWidget* PaintBoxTool = nullptr;
  QLabel* LabelTool = nullptr;

  QFrame* PanelBrushType = nullptr;
  QCheckBox* CheckBoxBrushShape = nullptr;
  QComboBox* ComboBoxBrushType = nullptr;
  QCheckBox* CheckBoxBrushSymm = nullptr;
  QComboBox* ComboBoxBrushSymm = nullptr;

  QFrame* PanelBrush = nullptr;
  QLabel* LabelLatency = nullptr;
  QComboBox* ComboBoxBrushBuffer = nullptr;
  QCheckBox* CheckBoxBrushBezier = nullptr;
  QCheckBox* CheckBoxBrushPress = nullptr;
  QCheckBox* CheckBoxBrushAA = nullptr;
  QCheckBox* CheckBoxBrushDither = nullptr;

  QFrame* PanelErase = nullptr;
  QCheckBox* CheckBoxEraseDither = nullptr;

  QFrame* PanelDot = nullptr;
  QLineEdit* EditDot = nullptr;
  shim::TUpDown* UpDownDot = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* CheckBoxDotAA = nullptr;

  QFrame* PanelStamp = nullptr;
  QLabel* LabelStampMode = nullptr;
  QComboBox* ComboBoxStampMode = nullptr;
  QLabel* LabelStampType = nullptr;
  QComboBox* ComboBoxStampType = nullptr;
  velmio::SurfaceWidget* PaintBoxStamp = nullptr;
  velmio::SurfaceWidget* PaintBoxStamp2 = nullptr;

  QFrame* PanelLiquify = nullptr;
  QLabel* LabelLiquifyType = nullptr;
  QComboBox* ComboBoxLiquifyType = nullptr;
  QLabel* LabelLiquifyStrength = nullptr;
  velmio::SurfaceWidget* PaintBoxLiquifyStrength = nullptr;
  QLabel* LabelLiquifyStrengthValue = nullptr;

  QFrame* PanelFill = nullptr;
  QLabel* LabelFillOpacity = nullptr;
  velmio::SurfaceWidget* PaintBoxFillAlpha = nullptr;
  QLineEdit* EditFillAlpha = nullptr;
  shim::TUpDown* UpDownFillAlpha = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* CheckBoxFillAA = nullptr;
  QCheckBox* CheckBoxFillCenter = nullptr;
  QCheckBox* CheckBoxFillOddEven = nullptr;
  QCheckBox* CheckBoxFillAspect = nullptr;
  QCheckBox* CheckBoxFillRound = nullptr;
  QLabel* LabelFillRoundRate = nullptr;
  QComboBox* ComboBoxFillRound = nullptr;
  shim::TUpDown* UpDownFillRound = nullptr;
  QLabel* LabelFillRoundRatePercent = nullptr;
  QLabel* LabelFillWidth = nullptr;
  QLineEdit* EditFillWidth = nullptr;
  shim::TUpDown* UpDownFillWidth = nullptr;
  QComboBox* ComboBoxFillWidth = nullptr;
  QCheckBox* CheckBoxFillSymm = nullptr;
  QComboBox* ComboBoxFillSymm = nullptr;

  QFrame* PanelBucket = nullptr;
  QLabel* LabelRefBucket = nullptr;
  QComboBox* ComboBoxBucketType = nullptr;
  QLabel* LabelBucketExpand = nullptr;
  QLineEdit* EditBucketExtend = nullptr;
  shim::TUpDown* UpDownBucketExtend = nullptr;
  QLabel* Label3 = nullptr;
  QCheckBox* CheckBoxBucketAA = nullptr;
  QCheckBox* CheckBoxBucketProtect = nullptr;
  QCheckBox* CheckBoxBucketLeak = nullptr;
  QComboBox* ComboBoxBucketLeak = nullptr;
  QLabel* LabelBucketTole = nullptr;
  velmio::SurfaceWidget* PaintBoxBucketTole = nullptr;
  QLabel* LabelBucketToleValue = nullptr;

  QFrame* PanelFillLasso = nullptr;
  QCheckBox* CheckBoxClosed = nullptr;
  QComboBox* ComboBoxClosedType = nullptr;
  QLabel* LabelFillLassoRef = nullptr;
  QComboBox* ComboBoxFillLassoRef = nullptr;
  QLabel* LabelFillLassoTole = nullptr;
  velmio::SurfaceWidget* PaintBoxFillLassoTole = nullptr;
  QLabel* LabelFillLassoToleValue = nullptr;
  QCheckBox* CheckBoxFillLassoAA = nullptr;
  QLabel* LabelFillLassoExtend = nullptr;
  QLineEdit* EditFillLassoExtend = nullptr;
  shim::TUpDown* UpDownFillLassoExtend = nullptr;
  QLabel* LabelFillLassoExtendPx = nullptr;
  QLabel* LabelFillLassoDensity = nullptr;
  velmio::SurfaceWidget* PaintBoxFillLassoDensity = nullptr;
  QLineEdit* EditFillLassoDensity = nullptr;
  shim::TUpDown* UpDownFillLassoDensity = nullptr;
  QLabel* LabelFillLassoDensityPer = nullptr;
  QCheckBox* CheckBoxLassoLeak = nullptr;
  QComboBox* ComboBoxLassoLeak = nullptr;

  QFrame* PanelGrad = nullptr;
  QLabel* LabelGradColor = nullptr;
  QComboBox* ComboBoxGradColor = nullptr;
  QLabel* LabelGradType = nullptr;
  QComboBox* ComboBoxGradType = nullptr;
  QLabel* LabelGradSpread = nullptr;
  QComboBox* ComboBoxGradSpread = nullptr;
  velmio::SurfaceWidget* PaintBoxGrad = nullptr;

  QFrame* PanelSelect = nullptr;
  QCheckBox* CheckBoxSelectAA = nullptr;
  QCheckBox* CheckBoxSelectCenter = nullptr;
  QCheckBox* CheckBoxSelectOddEven = nullptr;
  QCheckBox* CheckBoxSelectAspect = nullptr;
  QCheckBox* CheckBoxSelectRound = nullptr;
  QLabel* LabelSelectRoundRatio = nullptr;
  QComboBox* ComboBoxSelectRound = nullptr;
  shim::TUpDown* UpDownSelectRound = nullptr;
  QLabel* Label4 = nullptr;

  QFrame* PanelWand = nullptr;
  QLabel* LabelRefWand = nullptr;
  QComboBox* ComboBoxWandType = nullptr;
  QLabel* LabelWandExpand = nullptr;
  QLineEdit* EditWandExtend = nullptr;
  shim::TUpDown* UpDownWandExtend = nullptr;
  QLabel* Label6 = nullptr;
  QCheckBox* CheckBoxWandAA = nullptr;
  QCheckBox* CheckBoxWandRef = nullptr;
  QCheckBox* CheckBoxWandLeak = nullptr;
  QComboBox* ComboBoxWandLeak = nullptr;
  QLabel* LabelWandTole = nullptr;
  velmio::SurfaceWidget* PaintBoxWandTole = nullptr;
  QLabel* LabelWandToleValue = nullptr;

  QFrame* PanelSelectPen = nullptr;
  QRadioButton* RadioButtonSelectPen = nullptr;
  QRadioButton* RadioButtonSelectErase = nullptr;
  QCheckBox* CheckBoxSelectPenAA = nullptr;

  QFrame* PanelPath = nullptr;
  QRadioButton* RadioButtonVertex = nullptr;
  QRadioButton* RadioButtonVertexAdd = nullptr;
  QRadioButton* RadioButtonVertexDelete = nullptr;
  QRadioButton* RadioButtonVertexPick = nullptr;

  QFrame* PanelSpoit = nullptr;
  QLabel* LabelRefSpoit = nullptr;
  QComboBox* ComboBoxSpoitType = nullptr;
  QCheckBox* CheckBoxSpoitIgnore = nullptr;
  QCheckBox* CheckBoxSpoitDraft = nullptr;
  QCheckBox* CheckBoxSpoitTrans = nullptr;
  QLabel* LabelSpoitAve = nullptr;
  QComboBox* ComboBoxSpoitAve = nullptr;
  QLabel* LabelSpoit = nullptr;

  QFrame* PanelMove = nullptr;
  QCheckBox* CheckBoxMoveActive = nullptr;
  QCheckBox* CheckBoxMoveUndo = nullptr;
  QPushButton* ButtonLayerDone = nullptr;
  QLabel* LabelMove = nullptr;
  QToolButton* SpeedButtonMoveLeft = nullptr;
  QToolButton* SpeedButtonMoveUp = nullptr;
  QToolButton* SpeedButtonMoveDown = nullptr;
  QToolButton* SpeedButtonMoveRight = nullptr;

  QFrame* PanelDiv = nullptr;
  QCheckBox* CheckBoxEnvDiv = nullptr;
  QLabel* LabelDivWidth = nullptr;
  QLineEdit* EditDivWidth = nullptr;
  shim::TUpDown* UpDownDivWidth = nullptr;
  QComboBox* ComboBoxDivWidthUnit = nullptr;
  QLabel* LabelDivHeight = nullptr;
  QLineEdit* EditDivHeight = nullptr;
  shim::TUpDown* UpDownDivHeight = nullptr;
  QComboBox* ComboBoxDivHeightUnit = nullptr;

  QFrame* PanelText = nullptr;
  QCheckBox* CheckBoxTextAA = nullptr;

  QFrame* PanelNone = nullptr;
  QLabel* LabelNoToolOption = nullptr;

  // Every panel in the order the panel switch turns them off.
  std::vector<QFrame*> Panels() const;
  // The controls the hooks take the wheel and keys of, in hook order.
  std::vector<QWidget*> HookedControls() const;

 protected:
  void Translate() override;

 private:
  void BuildPanels();
  void InitSymmetry();
  void InitLists();
  void ReadConfig();
  void PlacePanels();
  void ShowSlider(kelm::CMultiTrackBar& bar, velmio::SurfaceWidget* box);
  void DrawStampPreviews();
  void WriteBrushParameters();
  // A percentage bar with the up-down and edit that mirror it and the byte field it feeds.
  struct PercentBar {
    kelm::CMultiTrackBar* bar;
    velmio::SurfaceWidget* box;
    shim::TUpDown* upDown;
    QLineEdit* edit;
    kelm::CRelaxed<int32_t> kelm::CDizovControl::*field;
  };
  void BindSlider(kelm::CMultiTrackBar& bar, velmio::SurfaceWidget* box, void (TFormControl::*apply)());
  void BindPercent(const PercentBar& p);
  void PercentBarReleased(const PercentBar& p);
  void PercentFromUpDown(const PercentBar& p);

  std::unique_ptr<shim::CEditBoxQt> fillWidthEdit_;
  std::unique_ptr<shim::CComboBoxQt> fillWidthUnit_;
};
extern TFormControl* FormControl;
