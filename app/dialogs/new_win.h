// The new-image dialog: a blank canvas of a size typed in pixel, cm or inch (or taken from a paper
// row or a recent size), its resolution, layer kind and background, with a preview page and its
// centimetre grid; or a copy of a packed document from the template folder; and the RGB and CMYK
// profiles a blank document receives. It creates nothing itself: the new-image command reads it
// back (TMainForm::ActionFileNewExecute).
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "app/document/canvas_dialogs.h"
#include "dizov/file/canvas_styles.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "platform/form_base.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;
class TMDIChild;

namespace kelm {
class CConfigFile;
}

class TFormNew : public shim::FormBase<QWidget> {
 public:
  static constexpr int kPaperRows = 25;
  static constexpr int kPreviewWidth = 121, kPreviewHeight = 153;
  // The template preview says so for a file whose thumbnail cannot be read.
  static constexpr uint32_t kPreviewGrey = 0xFF707070u;

  explicit TFormNew(QWidget* owner);
  ~TFormNew() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject*) override { UpdateView(); }

  // The modal run; a scripted run (tests) still passes the show and activation handlers.
  int Run();

  // Settings of section "NewWindow" and the recent sizes in style.xml of the settings folder.
  void LoadSettings(const kelm::CConfigFile& config, const std::wstring& styleFile);
  void SaveSettings(kelm::CConfigFile& config, const std::wstring& styleFile) const;
  // Into the frame's config.xml and settings folder, when the frame closes.
  void SaveConfig();

  void UpdateStyle();
  void UpdateTemplateList();
  void UpdateProfileLabel();
  void UpdateStatusCaption();
  void UpdateView();
  void UpdateDpi();
  // The full path of the selected template when its file exists, else empty.
  QString TemplateFilename() const;
  // The chosen profiles into the window's document; the window recomposes when one was loaded.
  void ApplyProfile(TMDIChild* child);
  // The width and height texts in cm of a paper row 0..24; other rows leave both texts.
  static void GetTemplateSize(std::string& width, std::string& height, int row);
  // The resolution text as a whole number of at least 1: a resolution of 0 or less would give a
  // grid without end and a document that divides by zero.
  bool DpiValue(int* dpi) const;

  double PixelWidth() const { return Sizes.Size.Width(); }
  double PixelHeight() const { return Sizes.Size.Height(); }
  bool SizePageActive() const;
  std::wstring StatusText() const;
  static std::wstring Str(int index);
  static QString NStr(int index);

  // The handlers, as the user reaches them.
  void PageControlChange();
  void PaintBoxColorMouseDown();
  void ComboBoxAlphaChange();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxTypeSelect();
  void ListBoxStyleClick();
  void ListBoxStyleKeyDown(uint16_t key);
  void ButtonDeleteClick();
  void ButtonTemplateClick();
  void ListBoxTemplateClick();
  void ListBoxTemplateDblClick();
  void ComboBoxProfileRGBSelect();
  void ComboBoxProfileCMYKSelect();

  // The background colour of the colour entry, 0xAARRGGBB, always opaque.
  uint32_t BackgroundColor = 0xFFFFFFFFu;
  kelm::CDizovStyles Styles;
  std::wstring RGBProfile, CMYKProfile;
  int TemplateWidth = 1, TemplateHeight = 1;
  kelm::CImage32 TemplateThumb;
  bool TemplateThumbShown = false;
  bool FirstShow = true;
  kelm::CImageViewWin32 PreviewView;
  kelm::CImageViewWin32 SwatchView;

  TSizeControls Sizes;
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetSize = nullptr;
  QWidget* TabSheetTemplate = nullptr;
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxX = nullptr;
  QComboBox* ComboBoxY = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QComboBox* ComboBoxDpi = nullptr;
  QComboBox* ComboBoxLayer = nullptr;
  QComboBox* ComboBoxAlpha = nullptr;
  QLabel* PaintBoxColor = nullptr;
  QLabel* PaintBoxPreview = nullptr;
  QListWidget* ListBoxStyle = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QLabel* PaintBoxPreview2 = nullptr;
  QListWidget* ListBoxTemplate = nullptr;
  QPushButton* ButtonTemplate = nullptr;
  QGroupBox* GroupBoxRGB = nullptr;
  QLabel* LabelProfileRGB = nullptr;
  QComboBox* ComboBoxProfileRGB = nullptr;
  QGroupBox* GroupBoxCMYK = nullptr;
  QLabel* LabelProfileCMYK = nullptr;
  QComboBox* ComboBoxProfileCMYK = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QStatusBar* StatusBar = nullptr;

 protected:
  // The Delete key of the recent sizes' list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusSizeOrOk();
  void DrawSizePreview();
  void DrawTemplatePreview();
  // A profile path kept only when its file is a profile of the wanted space; the label then
  // names it.
  void CheckProfile(std::wstring* path, QLabel* label, bool rgb);
  void ChooseProfile(QComboBox* box, std::wstring* path, QLabel* label, bool rgb);
  void RemoveStyle();
};

extern TFormNew* FormNew;

// The text of a recent size's line, "25.80 cm * 36.40 cm (600 dpi)".
std::wstring StyleLine(const kelm::TDizovStyle& style);
