// The settings of a multi-page project: page count, first page number, binding side, page
// numbers, and the page format (size in pixel, cm or inch with the paper rows, resolution, layer
// kind). It reads and writes only the project view it is given; the new-project and
// project-settings commands save the project and make the pages.
#pragma once

#include <string>

#include "app/document/canvas_dialogs.h"
#include "app/dialogs/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace kelm {
class CDizovProjectView;
}

class TFormNewProject : public TModalDialog {
 public:
  // The paper rows the list offers (B4, A4, A5); the lookup knows their spreads as 3 to 5.
  static constexpr int kPaperRows = 3, kKnownPaperRows = 6;

  explicit TFormNewProject(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;

  // The page format of a new project: B4 in cm.
  void InitTemplate();
  // The view's format, binding and page-number switch into the controls.
  void GetSetting(const kelm::CDizovProjectView* view);
  // The controls into the view, the page count only with pages. A text that is no number skips
  // the rest of its step; the fields written before it keep their new values.
  void SetSetting(bool pages, kelm::CDizovProjectView* view);
  // The texts in cm of paper row 0 to 5; other rows leave both texts.
  static void GetTemplateSize(std::string& width, std::string& height, int row);
  // The two texts as cm at the resolution shown, into the size manager; stops at the first
  // text that is no number, the resolution read first.
  void UpdateUSM(const std::string& width, const std::string& height);
  void UpdateStatusCaption();
  void UpdateDpi();
  // The resolution text as a whole number of at least 1.
  bool DpiValue(int* dpi) const;
  std::wstring StatusText() const;
  static std::wstring Str(int index);
  static QString NStr(int index);

  void ComboBoxTypeSelect();
  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();

  TSizeControls Sizes;
  QGroupBox* GroupBoxProject = nullptr;
  QLabel* LabelPageNum = nullptr;
  QComboBox* ComboBoxPageNum = nullptr;  // editable
  QLabel* LabelPageBegin = nullptr;
  QComboBox* ComboBoxPageBegin = nullptr;  // editable
  QComboBox* ComboBoxFeed = nullptr;       // 0 right-bound, 1 left-bound
  QCheckBox* CheckBoxNombre = nullptr;
  QGroupBox* GroupBoxPage = nullptr;
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxX = nullptr;  // pixel, cm, inch
  QComboBox* ComboBoxY = nullptr;
  QLabel* LabelType = nullptr;
  QComboBox* ComboBoxType = nullptr;  // paper row, -1 for a typed size
  QLabel* LabelReso = nullptr;
  QComboBox* ComboBoxDpi = nullptr;  // editable
  QLabel* LabelLayer = nullptr;
  QComboBox* ComboBoxLayer = nullptr;  // 1-bit, 8-bit, 32-bit, vector
  QStatusBar* StatusBar = nullptr;

 private:
  // Steps 1 to 4 of the template: both units cm, the row's texts into the manager and the boxes.
  void ApplyTemplate(int row);
};
extern TFormNewProject* FormNewProject;
