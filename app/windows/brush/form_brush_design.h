// The "Brush Property" dialog: one brush set up on a working copy of its own, with a live
// preview, the pressure curve and three sliders. The brush window loads a brush with
// GetBrushInfo, shows the dialog and, after OK only, writes the settings into its brush with
// SetBrushInfo; the caller's brushes are never touched while the dialog is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/modal_dialog.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/ui/track_bar.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;

namespace shim {
class TUpDown;
}

class TFormBrushDesign : public TModalDialog {
 public:
  explicit TFormBrushDesign(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;

  // ---- Exchange with a brush ----
  // Loads the brush (only read) into the working brush and every control.
  void GetBrushInfo(const kelm::CBrushInfo* brush);
  // The controls' settings written into the target.
  void SetBrushInfo(kelm::CBrushInfo* brush);
  // The defaults of a type for a new brush or a changed type.
  void SetDefaultSetting(kelm::TBrushType type);
  // The type of the selected ComboBoxType entry, within the brush's present family.
  void SetBrushType(kelm::CBrushInfo* brush);
  void UpdateBrushTypeCombo(kelm::TBrushType type);
  int BrushTypeIndex(kelm::TBrushType type) const;
  // 0 pen family, 1 script, 2 bitmap family, 3 the eraser tool.
  int GetBrushGroup(kelm::TBrushType type) const;
  // A script given by full path copied into the script folder under a free name, which the
  // brush then names.
  void CopyBrushScript(kelm::CBrushInfo* brush);
  void InitBrushTextureCombo();
  // The enabling rule of the controls that depend on others.
  void UpdateControl();

  // ---- Drawing ----
  void UpdatePreview();
  void UpdateView();

  // ---- Handlers ----
  void UpDownSizeClick(bool up);
  void UpdateWidth();
  void PressMouseDown(shim::TMouseButton button, shim::TShiftState shift, int x, int y);
  void PressMouseMove(shim::TShiftState shift, int x, int y);
  void PressMouseUp();
  // Slider k: 0 minimum width, 1 opacity, 2 texture effect.
  void SliderMouseDown(int k, int x, int y);
  void SliderMouseMove(int k, int x, int y);
  void SliderMouseUp(int k, int x, int y);
  void SpecColorMouseDown();
  void ComboBoxTypeSelect();
  void ComboBoxBlendSelect();
  void ComboBoxTextureSelect();
  void ComboBoxTextureOpSelect();
  void ComboBoxDrawColorSelect();
  void ComboBoxPresetSelect();
  void CheckBoxClick(QCheckBox* box);
  void EditNameKeyUp();

  std::wstring Str(int index) const;
  // The pressure control value a pressure-graph column gives.
  double PressureAt(int x) const;
  // The size after one step of the up-down from s (d +1 up, -1 down), clamped.
  static double StepSize(double s, int d);
  // The 0..100 slider value of a 0..1 brush value.
  static int SliderValue(double v);

  kelm::CBrushInfo brushInfo;
  std::vector<std::wstring> textureFiles;
  kelm::CMultiTrackBar trackMin, trackAlpha, trackTex;
  kelm::CImageViewWin32 viewPress, viewPrev, viewSpec;
  int32_t previewSeed = 0;
  bool pressDrag = false;
  // Preview renders since creation, for tests that check that a change redraws it or not.
  int previewCount = 0;

  QWidget* PaintBoxPrev = nullptr;
  QLabel* LabelName = nullptr;
  QLineEdit* EditName = nullptr;
  QLabel* LabelStyle = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QLabel* LabelSize = nullptr;
  QComboBox* ComboBoxWidth = nullptr;
  shim::TUpDown* UpDownSize = nullptr;
  QLabel* LabelPixle = nullptr;
  QLabel* LabelMin = nullptr;
  QWidget* PaintBoxMin = nullptr;
  QLabel* LabelMinValue = nullptr;
  QLabel* LabelAlpha = nullptr;
  QWidget* PaintBoxAlpha = nullptr;
  QLabel* LabelAlphaValue = nullptr;
  QCheckBox* CheckBoxPressSize = nullptr;
  QCheckBox* CheckBoxPressTrans = nullptr;
  QCheckBox* CheckBoxSoft = nullptr;
  QLabel* LabelAA = nullptr;
  QComboBox* ComboBoxAA = nullptr;
  QLabel* LabelBlend = nullptr;
  QComboBox* ComboBoxBlend = nullptr;
  QLabel* LabelStabi = nullptr;
  QComboBox* ComboBoxStabi = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetPressure = nullptr;
  QLabel* LabelPressure = nullptr;
  QWidget* PaintBoxPress = nullptr;
  QWidget* TabSheetTexture = nullptr;
  QLabel* LabelTexture = nullptr;
  QComboBox* ComboBoxTexture = nullptr;
  QLabel* LabelTextureOp = nullptr;
  QComboBox* ComboBoxTextureOp = nullptr;
  QLabel* LabelTextureStr = nullptr;
  QWidget* PaintBoxTex = nullptr;
  QLabel* LabelTextureStrValue = nullptr;
  QWidget* TabSheetColor = nullptr;
  QComboBox* ComboBoxDrawColor = nullptr;
  QLabel* LabelDrawColor = nullptr;
  QWidget* PaintBoxSpecColor = nullptr;
  QWidget* TabSheetPP = nullptr;
  QCheckBox* CheckBoxPP = nullptr;
  QLabel* LabelPreset = nullptr;
  QComboBox* ComboBoxPreset = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  kelm::CMultiTrackBar& Slider(int k);
  // Shows the working brush's file as found, or the missing-file message; false when missing.
  bool LookUpFile(const std::wstring& stored, const std::wstring& folder);

  // The user chose a type entry in this use.
  bool typeChosen_ = false;
  // The loaded draw colour is one the list offers, or the user chose one.
  bool drawColorMatched_ = false;
};
extern TFormBrushDesign* FormBrushDesign;
