// The page dialog of the project window: makes the document of an empty page as a new blank
// document (the project's page settings or a size, unit, preset, resolution and layer kind of its
// own), as a copy of a template, or from a ".vlp" file already in the project's folder. The
// dialog only collects the choice: the project window fills it, runs it and acts on OK.
#pragma once

#include <memory>
#include <string>

#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/win/unit_size.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace kelm {
class CDizovProjectView;
}
namespace shim {
class CComboBoxQt;
class CEditBoxQt;
}  // namespace shim

class TFormPageAdd : public shim::FormBase<QWidget> {
 public:
  // The tabs, in their order.
  enum TTab { kTabNew = 0, kTabTemplate = 1, kTabFile = 2 };

  explicit TFormPageAdd(QWidget* owner = nullptr);
  ~TFormPageAdd() override;

  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject*) override { UpdateView(); }

  // Fills the file list from the folder (ending with "/") and the template list from
  // TemplateFolder, ".vlp" files only, in the order the system lists them.
  void UpdateList(const std::wstring& folder);
  // Shows the project's page settings on the New tab.
  void GetSetting(const kelm::CDizovProjectView* project);
  // Draws the selected file's or template's preview on their tabs.
  void UpdateView();
  // Enables the controls, judges the page name and enables OK.
  void UpdateControl();
  // A new resolution from the resolution box: the page keeps its pixels.
  void UpdateDpi();
  // A size in centimetres at the typed resolution.
  void UpdateUSM(const std::wstring& width, const std::wstring& height);

  // The handlers of the controls, as the user reaches them.
  void PageControlChange();
  void CheckBoxProjectClick();
  void ListBoxClick();
  void ListBoxTemplateClick();
  void EditFilenameKeyUp() { UpdateControl(); }
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxTypeSelect();
  void ComboBoxDpiSelect() { UpdateDpi(); }

  // What the project window reads after OK.
  int ActiveTab() const;
  // The resolution typed or chosen; 600 when it is not a whole number.
  int Dpi() const;
  // The resolution box's text as a whole number.
  bool DpiValue(int* dpi) const;
  std::wstring StatusText() const;
  bool OkEnabled() const;

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetNew = nullptr;
  QCheckBox* CheckBoxProject = nullptr;
  QGroupBox* GroupBoxPage = nullptr;
  QLabel* LabelWidth = nullptr;
  QLineEdit* EditWidth = nullptr;
  QComboBox* ComboBoxX = nullptr;
  QLabel* LabelHeight = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxY = nullptr;
  QLabel* LabelType = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QLabel* LabelReso = nullptr;
  QComboBox* ComboBoxDpi = nullptr;
  QLabel* LabelDpi = nullptr;
  QLabel* LabelLayer = nullptr;
  QComboBox* ComboBoxLayer = nullptr;
  QWidget* TabSheetTemplate = nullptr;
  QLabel* LabelTemplate = nullptr;
  QListWidget* ListBoxTemplate = nullptr;
  QLabel* PaintBoxTemplate = nullptr;
  QWidget* TabSheetFile = nullptr;
  QLabel* LabelVlp = nullptr;
  QListWidget* ListBox = nullptr;
  QLabel* PaintBox = nullptr;
  QLabel* LabelFilename = nullptr;
  QLineEdit* EditFilename = nullptr;
  QLabel* LabelExt = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QStatusBar* StatusBar = nullptr;

  kelm::CUnitSizeManager SizeManager;
  bool FileThumbLoaded = false;
  bool TemplateThumbLoaded = false;
  std::wstring ProjectFolder;   // ends with "/"; set before each showing
  std::wstring TemplateFolder;  // the settings folder's "template/"
  kelm::CImageViewWin32 PreviewView;
  kelm::CImage32 FileThumb;
  kelm::CImage32 TemplateThumb;
  // The project window's project, for reloading its settings (not owned).
  kelm::CDizovProjectView* Project = nullptr;

 private:
  void LoadPreview(QListWidget* list, const std::wstring& folder, kelm::CImage32* thumb,
                   bool* loaded);

  std::unique_ptr<shim::CEditBoxQt> widthEdit_, heightEdit_;
  std::unique_ptr<shim::CComboBoxQt> widthUnit_, heightUnit_;
};

extern TFormPageAdd* FormPageAdd;
