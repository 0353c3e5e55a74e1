// The colour management dialog of the active document: colour-managed display on or off, the RGB
// working and CMYK profiles chosen from those found on the system and in the settings folder's
// "icc_profile" (or imported from any file), CMYK soft proof, rendering intent, black-point
// compensation and the monitor's own profile. Every change acts at once on the document's colour
// management object; the caller keeps a copy and puts it back on Cancel.
#pragma once

#include <QString>

#include <string>

#include "dizov/model/dizov_control.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kelm {
class CDizovEngineCMS;
}

class TFormColorManagement : public shim::FormBase<QWidget> {
 public:
  explicit TFormColorManagement(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;

  // Every control from the object.
  void SetControl(kelm::CDizovEngineCMS* cms);
  // The RGB and CMYK profiles of one folder (not its subfolders) into the lists.
  void AddProfiles(const std::wstring& folder);
  static std::wstring Str(int index);
  static QString NStr(int index);

  void ComboBoxRGBSelect(int index);
  void ComboBoxCMYKSelect(int index);
  void ButtonRGBClick();
  void ButtonCMYKClick();
  void ComboBoxIntentSelect(int index);
  void CheckBoxBlackPointClick();
  void CheckBoxColorProfileClick();
  void CheckBoxCMYKClick();
  void CheckBoxMonitorClick();

  std::wstring ICCFolder;  // the system's profile folder, empty when it has none
  kelm::CColorProfiles Profiles;

  QCheckBox* CheckBoxColorProfile = nullptr;
  QCheckBox* CheckBoxCMYK = nullptr;
  QGroupBox* GroupBoxRGB = nullptr;
  QLabel* LabelRGB = nullptr;
  QComboBox* ComboBoxRGB = nullptr;
  QPushButton* ButtonRGB = nullptr;
  QGroupBox* GroupBoxCMYK = nullptr;
  QLabel* LabelCMYK = nullptr;
  QComboBox* ComboBoxCMYK = nullptr;
  QPushButton* ButtonCMYK = nullptr;
  QGroupBox* GroupBoxDisplay = nullptr;
  QLabel* LabelDisplay = nullptr;
  QCheckBox* CheckBoxMonitor = nullptr;
  QLabel* LabelIntent = nullptr;
  QComboBox* ComboBoxIntent = nullptr;
  QCheckBox* CheckBoxBlackPoint = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  // The active document's object; null without one.
  static kelm::CDizovEngineCMS* ActiveCMS();
  // Transforms rebuilt, the document redrawn whole, the colour window redrawn.
  static void Refresh(kelm::CDizovEngineCMS* cms);
  // A chosen list entry (index in the RGB or CMYK path list) loaded into its slot.
  void SelectProfile(bool rgb, int index);
  void ImportProfile(bool rgb);
  // Controls are filled by SetControl: their signals must not act meanwhile.
  bool filling_ = false;
};
extern TFormColorManagement* FormColorManagement;
