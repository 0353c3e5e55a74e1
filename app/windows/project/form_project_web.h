// The options of a project's web-image export: the size box the pages are fitted into, depth and
// file format, the page range, trimming at the finished frame, page numbers and the rasterize
// choices. The box's two sizes and the proportion check survive a restart ("ProjectWebWindow").
#pragma once

#include <QString>

#include <string>

#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kelm {
class CConfigFile;
}

class TFormProjectWeb : public shim::FormBase<QWidget> {
 public:
  static constexpr const char* kSection = "ProjectWebWindow";
  // The size box's largest side; a larger typed value is replaced by it at once.
  static constexpr int kLimitMax = 5000;
  // The items of ComboBoxBpp and ComboBoxFormat.
  enum : int { kBppColor = 0, kBppGrey = 1 };
  enum : int { kFormatPng = 0, kFormatJpeg = 1 };

  explicit TFormProjectWeb(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;

  // Reads the three keys; an absent key leaves its control as it is.
  void LoadConfig(const kelm::CConfigFile& config);
  // Both sizes are written only when both are integers; the proportion check always.
  void SaveConfig(kelm::CConfigFile& config) const;
  // Into the main window's settings (at shutdown).
  void SaveConfig();

  void WidthChanged();
  void HeightChanged();
  void CheckBoxAspectClick();
  void ComboBoxFormatSelect();
  void UpdateControl();

  static std::wstring Str(int n);
  static QString NStr(int n);

  QLabel* LabelWidth = nullptr;
  QComboBox* ComboBoxWidth = nullptr;
  QLabel* LabelWidth2 = nullptr;
  QLabel* LabelHeight = nullptr;
  QComboBox* ComboBoxHeight = nullptr;
  QLabel* LabelHeight2 = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
  QLabel* LabelDepth = nullptr;
  QComboBox* ComboBoxBpp = nullptr;
  QLabel* LabelFormat = nullptr;
  QComboBox* ComboBoxFormat = nullptr;
  QGroupBox* GroupBoxRange = nullptr;
  QSpinBox* UpDownBegin = nullptr;  // the edit and its up-down are one spin box
  QLabel* LabelKara = nullptr;
  QSpinBox* UpDownTo = nullptr;
  QCheckBox* CheckBoxCut = nullptr;
  QCheckBox* CheckBoxNombre = nullptr;
  QCheckBox* CheckBoxIgnoreHalftone = nullptr;
  QCheckBox* CheckBoxIgnoreLayercolor = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  // A size box's rule: a typed value above the maximum becomes the maximum, and with the
  // proportion check the other box follows.
  void SizeChanged(QComboBox* box, QComboBox* other);
};
extern TFormProjectWeb* FormProjectWeb;
