/*
 * Builds the dialog that chooses what an empty page becomes, and decides when OK may be pressed.
 * The caller fills the lists, the folder, the project's settings and a suggested name before
 * showing it, then reads the controls and SizeManager after OK. Tab changes, list selections and
 * name edits lead to UpdateControl, which judges the input for the active tab. Size edits pass
 * through SizeManager, which FormCreate must have connected first. Both list tabs keep their own
 * thumbnail but are drawn on the one PreviewView, so only the active tab's box is refreshed.
 */
#include "app/windows/project/form_page_add.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string>

#include "app/frame/app_paths.h"
#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_new.h"
#include "dizov/file/vli_pack.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_stretch.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/file_enum.h"
#include "platform/unit_controls_qt.h"

// EditPage in the project window gives up on an empty page while this is null.
TFormPageAdd* FormPageAdd = nullptr;

namespace {

// The preview surface, the size of the paint boxes.
constexpr int kPageAddPreviewWidth = 154;
constexpr int kPageAddPreviewHeight = 187;

// These three texts have no other language.
const QString kPageAddBadName = QStringLiteral("無効なファイル名です");
const QString kPageAddTaken = QStringLiteral("ファイル名が重複しています");
const QString kPageAddFolderOnly = QStringLiteral("プロジェクトと同一フォルダのファイルのみ、追加できます");

// The label has exactly the size FormCreate gives PreviewView, so the pixmap fills it one pixel to
// one.
QLabel* PageAddPaintBox(QWidget* parent) {
  auto* box = new QLabel(parent);
  box->setFixedSize(kPageAddPreviewWidth, kPageAddPreviewHeight);
  return box;
}

// A tab of a file list with its caption above and the preview area beside it.
QWidget* PageAddListTab(QTabWidget* tabs, const QString& caption, const QString& listCaption,
                        QLabel** label, QListWidget** list, QLabel** paintBox) {
  // The label, list and preview are children of the tab, so Qt deletes them with it; the pointers
  // handed back through the parameters do not own them.
  auto* tab = new QWidget(tabs);
  auto* layout = new QGridLayout(tab);
  *label = new QLabel(listCaption, tab);
  *list = new QListWidget(tab);
  *paintBox = PageAddPaintBox(tab);
  layout->addWidget(*label, 0, 0);
  layout->addWidget(*list, 1, 0);
  layout->addWidget(*paintBox, 1, 1);
  tabs->addTab(tab, caption);
  return tab;
}

// The position of an entry is the unit number itself: GetSetting selects by the project's unitx
// and unity, and ComboBoxTypeSelect by UNIT_CM. Reordering the texts would show the wrong unit.
QComboBox* PageAddUnitBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems({QStringLiteral("pixel"), QStringLiteral("cm"), QStringLiteral("inch")});
  return box;
}

}  // namespace

// The signals are connected only after all controls have been built and given their first values,
// so none of these steps can reach a handler before FormCreate has set up SizeManager.
TFormPageAdd::TFormPageAdd(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("ページの作成"));
  auto* outer = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);

  TabSheetNew = new QWidget(PageControl);
  auto* newLayout = new QVBoxLayout(TabSheetNew);
  CheckBoxProject = new QCheckBox(QStringLiteral("プロジェクト設定を使用"), TabSheetNew);
  CheckBoxProject->setChecked(true);
  newLayout->addWidget(CheckBoxProject);
  GroupBoxPage = new QGroupBox(QStringLiteral("用紙設定"), TabSheetNew);
  auto* grid = new QGridLayout(GroupBoxPage);
  LabelWidth = new QLabel(QStringLiteral("幅"), GroupBoxPage);
  EditWidth = new QLineEdit(GroupBoxPage);
  // The field takes a number, so the input method is kept from composing text in it.
  EditWidth->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBoxX = PageAddUnitBox(GroupBoxPage);
  LabelHeight = new QLabel(QStringLiteral("高さ"), GroupBoxPage);
  EditHeight = new QLineEdit(GroupBoxPage);
  EditHeight->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBoxY = PageAddUnitBox(GroupBoxPage);
  LabelType = new QLabel(QStringLiteral("定型"), GroupBoxPage);
  ComboBoxType = new QComboBox(GroupBoxPage);
  // Entries 2 and 3 name what the index makes: an 18.2 x 25.8 cm page and a 51.6 x 36.4 cm
  // spread.
  ComboBoxType->addItems({QStringLiteral("投稿漫画 ( 25.8 x 36.4 cm )"),
                          QStringLiteral("同人漫画 ( 21.0 x 29.8 cm )"),
                          QStringLiteral("同人漫画 ( 18.2 x 25.8 cm )"),
                          QStringLiteral("投稿漫画・見開き ( 51.6 x 36.4 cm )")});
  // No preset is selected until the user picks one; -1 also marks a size that was edited by hand.
  ComboBoxType->setCurrentIndex(-1);
  // The templates' names are long: the list is as wide as the longest needs.
  FitComboToEntries(ComboBoxType);
  LabelReso = new QLabel(QStringLiteral("解像度"), GroupBoxPage);
  ComboBoxDpi = new QComboBox(GroupBoxPage);
  // The box accepts values outside the list. Without the completer a typed "6" stays "6" instead
  // of being completed to a listed entry, and NoInsert keeps typed values from being added to the
  // list.
  ComboBoxDpi->setEditable(true);
  ComboBoxDpi->setCompleter(nullptr);
  ComboBoxDpi->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxDpi->addItems({"1200", "720", "600", "350", "300", "150", "96"});
  ComboBoxDpi->setCurrentText(QStringLiteral("600"));
  LabelDpi = new QLabel(QStringLiteral("dpi"), GroupBoxPage);
  LabelLayer = new QLabel(QStringLiteral("レイヤー"), GroupBoxPage);
  ComboBoxLayer = new QComboBox(GroupBoxPage);
  // EditPage uses the position of the chosen entry as an index into its array of layer kinds, so
  // the order here and there must stay the same.
  ComboBoxLayer->addItems({QStringLiteral("1bpp (モノクロ)"), QStringLiteral("8bpp (グレースケール)"),
                           QStringLiteral("32bpp (カラー)"), QStringLiteral("Vector")});
  grid->addWidget(LabelWidth, 0, 0);
  grid->addWidget(EditWidth, 0, 1);
  grid->addWidget(ComboBoxX, 0, 2);
  grid->addWidget(LabelHeight, 1, 0);
  grid->addWidget(EditHeight, 1, 1);
  grid->addWidget(ComboBoxY, 1, 2);
  grid->addWidget(LabelType, 2, 0);
  grid->addWidget(ComboBoxType, 2, 1, 1, 2);
  grid->addWidget(LabelReso, 3, 0);
  grid->addWidget(ComboBoxDpi, 3, 1);
  grid->addWidget(LabelDpi, 3, 2);
  grid->addWidget(LabelLayer, 4, 0);
  grid->addWidget(ComboBoxLayer, 4, 1, 1, 2);
  newLayout->addWidget(GroupBoxPage);
  PageControl->addTab(TabSheetNew, QStringLiteral("新規作成"));

  TabSheetTemplate = PageAddListTab(PageControl, QStringLiteral("テンプレートから新規作成"),
                                    QStringLiteral("テンプレート一覧"), &LabelTemplate,
                                    &ListBoxTemplate, &PaintBoxTemplate);
  TabSheetFile = PageAddListTab(PageControl, QStringLiteral("ファイルから作成"),
                                QStringLiteral("*.vlp形式ファイル一覧"), &LabelVlp, &ListBox, &PaintBox);
  // The tabs were added in the order of TTab, which lets ActiveTab return the bare tab index.
  PageControl->setCurrentIndex(kTabNew);
  outer->addWidget(PageControl);

  auto* nameRow = new QHBoxLayout;
  LabelFilename = new QLabel(QStringLiteral("ファイル名"), this);
  EditFilename = new QLineEdit(this);
  LabelExt = new QLabel(QStringLiteral(".vlp"), this);
  nameRow->addWidget(LabelFilename);
  nameRow->addWidget(EditFilename, 1);
  nameRow->addWidget(LabelExt);
  outer->addLayout(nameRow);
  auto* buttons = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  outer->addLayout(buttons);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  NameControls({{TabSheetNew, "TabSheetNew"}, {TabSheetTemplate, "TabSheetTemplate"}, {TabSheetFile, "TabSheetFile"},
                {CheckBoxProject, "CheckBoxProject"}, {GroupBoxPage, "GroupBoxPage"}, {LabelWidth, "LabelWidth"},
                {LabelHeight, "LabelHeight"}, {LabelType, "LabelType"}, {LabelReso, "LabelReso"},
                {LabelLayer, "LabelLayer"}, {LabelFilename, "LabelFilename"}, {LabelTemplate, "LabelTemplate"},
                {LabelVlp, "LabelVlp"}, {BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});
  outer->addWidget(StatusBar);
  FitClient(this, 327, 342);

  // The buttons only store a result; EditPage compares what ShowModal returns with mrOk.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  // A click by the user, never a change made here.
  QObject::connect(CheckBoxProject, &QCheckBox::clicked, this, [this] { CheckBoxProjectClick(); });
  // This signal follows the keyboard as well as the mouse, but it also fires when code changes the
  // row. UpdateList and FormActivate therefore block it while they work.
  QObject::connect(ListBox, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });
  QObject::connect(ListBoxTemplate, &QListWidget::currentRowChanged, this,
                   [this] { ListBoxTemplateClick(); });
  // textEdited comes from typing only, not from setText. A preset can thus write the size fields
  // without its own selection being cleared, and a caller that sets the name relies on a later
  // UpdateControl to judge it.
  QObject::connect(EditFilename, &QLineEdit::textEdited, this, [this] { EditFilenameKeyUp(); });
  // activated is sent for a choice by the user, not for setCurrentIndex, so GetSetting can fill
  // the boxes without starting a conversion.
  QObject::connect(ComboBoxX, &QComboBox::activated, this, [this] { ComboBoxXSelect(); });
  QObject::connect(ComboBoxY, &QComboBox::activated, this, [this] { ComboBoxYSelect(); });
  QObject::connect(EditWidth, &QLineEdit::textEdited, this, [this] { EditWidthKeyUp(); });
  QObject::connect(EditHeight, &QLineEdit::textEdited, this, [this] { EditHeightKeyUp(); });
  QObject::connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeSelect(); });
  QObject::connect(ComboBoxDpi, &QComboBox::activated, this, [this] { ComboBoxDpiSelect(); });
}

// Defined here because the header only declares the adapter classes, and the unique_ptr members
// need the complete types to delete them.
TFormPageAdd::~TFormPageAdd() = default;

// SizeManager receives plain pointers to the adapters, which the form owns. This has to run before
// GetSetting or a size handler, since those work through SizeManager.
void TFormPageAdd::FormCreate(shim::TObject*) {
  widthEdit_ = std::make_unique<shim::CEditBoxQt>(EditWidth);
  heightEdit_ = std::make_unique<shim::CEditBoxQt>(EditHeight);
  widthUnit_ = std::make_unique<shim::CComboBoxQt>(ComboBoxX);
  heightUnit_ = std::make_unique<shim::CComboBoxQt>(ComboBoxY);
  SizeManager.Init(widthEdit_.get(), widthUnit_.get(), heightEdit_.get(), heightUnit_.get());
  // LoadPreview fits thumbnails to the size of this surface, so it must have its dimensions before
  // the first selection.
  PreviewView.Resize(kPageAddPreviewWidth, kPageAddPreviewHeight);
  PreviewView.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  // A template folder that was set beforehand is kept.
  if (TemplateFolder.empty()) TemplateFolder = AppPaths().templates;
}

// Starts with nothing selected in either list. The old thumbnails stay in memory, but with their
// flags cleared they are not drawn, and OK on the file tab stays off until a preview has been read
// again.
void TFormPageAdd::FormActivate(shim::TObject*) {
  {
    const QSignalBlocker a(ListBox), b(ListBoxTemplate);
    ListBox->setCurrentRow(-1);
    ListBoxTemplate->setCurrentRow(-1);
  }
  FileThumbLoaded = false;
  TemplateThumbLoaded = false;
  // setChecked sends no clicked signal, so CheckBoxProjectClick does not run; the page settings
  // shown are those from the caller's GetSetting, and UpdateControl has to be called here.
  CheckBoxProject->setChecked(true);
  UpdateControl();
}

void TFormPageAdd::UpdateList(const std::wstring& folder) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const auto fill = [](QListWidget* list, const std::wstring& from) {
    // Clearing a list that has a selected row could otherwise call the selection handler while the
    // list is being rebuilt.
    const QSignalBlocker block(list);
    list->clear();
    kelm::CFileEnum files;
    files.ExtractAdd(L".vlp");
    files.ListUp(from, false);
    // Only the bare name goes into the list. LoadPreview and EditPage put a folder in front of it
    // again or store it as the page's file name.
    for (const std::wstring& f : files.Files()) list->addItem(QString::fromStdWString(kelm::GetFileName(f)));
  };
  fill(ListBox, folder);
  fill(ListBoxTemplate, TemplateFolder);
  kelm::EndWaitCursor(cursor);
}

// Filling the controls from code starts no handler, so the same values are passed to SizeManager
// explicitly at the end; without that the fields and the size used on OK would differ. A null
// project leaves everything as it is.
void TFormPageAdd::GetSetting(const kelm::CDizovProjectView* project) {
  if (project == nullptr) return;
  ComboBoxX->setCurrentIndex(project->unitx);
  EditWidth->setText(QString::number(project->width));
  ComboBoxY->setCurrentIndex(project->unity);
  EditHeight->setText(QString::number(project->height));
  ComboBoxDpi->setCurrentText(QString::number(project->dpi));
  ComboBoxType->setCurrentIndex(project->type);
  ComboBoxLayer->setCurrentIndex(project->layer);
  SizeManager.Set(project->unitx, project->unity, project->width, project->height, project->dpi);
}

// Redraws the whole surface each time, because the other list tab may have used it last. The New
// tab has no preview and returns at once.
void TFormPageAdd::UpdateView() {
  const int tab = ActiveTab();
  if (tab != kTabFile && tab != kTabTemplate) return;
  const bool loaded = tab == kTabFile ? FileThumbLoaded : TemplateThumbLoaded;
  const kelm::CImage32& thumb = tab == kTabFile ? FileThumb : TemplateThumb;
  QLabel* box = tab == kTabFile ? PaintBox : PaintBoxTemplate;
  const kelm::TBpp32 white = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  const kelm::TBpp32 grey = kelm::TBpp32::FromValue(0xFFE0E0E0u);
  for (int y = 0; y < PreviewView.Height(); ++y) {
    for (int x = 0; x < PreviewView.Width(); ++x) {
      // Squares of 5 pixels: at (7, 2) the sum is 1 + 0, odd and so grey; at (7, 8) it is 1 + 1,
      // even and so white.
      PreviewView.PixelSetNC(x, y, ((x / 5 + y / 5) & 1) != 0 ? grey : white);
    }
  }
  if (loaded) {
    // Centres the thumbnail: one 100 pixels wide on the 154 wide surface starts at 77 - 50 = 27.
    PreviewView.Blt(PreviewView.Width() / 2 - thumb.Width() / 2,
                    PreviewView.Height() / 2 - thumb.Height() / 2, &thumb);
  }
  // This QImage only refers to the memory of PreviewView. The copy detaches the pixmap from it, so
  // the next redraw cannot change what a label already shows.
  const QImage image(reinterpret_cast<const uchar*>(PreviewView.Pixels()), PreviewView.Width(),
                     PreviewView.Height(), PreviewView.Pitch(), QImage::Format_ARGB32);
  box->setPixmap(QPixmap::fromImage(image.copy()));
}

// Has two parts: the page settings are open only when the project's are not used, and the name and
// OK depend on the active tab. It reads the present state of the controls, so it can be called
// again at will.
void TFormPageAdd::UpdateControl() {
  const bool own = !CheckBoxProject->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{
           LabelWidth, LabelHeight, LabelType, LabelReso, LabelLayer, LabelDpi, EditWidth,
           EditHeight, ComboBoxX, ComboBoxY, ComboBoxType, ComboBoxDpi, ComboBoxLayer, GroupBoxPage}) {
    w->setEnabled(own);
  }
  const int tab = ActiveTab();
  // A file from the project's folder keeps its own name, so the name row counts only for the other
  // two tabs.
  const bool named = tab != kTabFile;
  LabelFilename->setEnabled(named);
  EditFilename->setEnabled(named);
  LabelExt->setEnabled(named);
  if (!named) {
    StatusBar->showMessage(kPageAddFolderOnly);
    // Here OK depends on a preview having been read since the last FormActivate, not on the name.
    BitBtnOk->setEnabled(FileThumbLoaded);
    return;
  }
  const std::wstring name = EditFilename->text().toStdWString();
  bool acceptable = false;
  // The form of the name is checked before it is built into a path. With the folder "/p/" a good
  // name "003" is then looked up as "/p/003.vlp", and an existing file turns OK off so it is not
  // overwritten.
  if (!kelm::IsGoodFilename(name)) {
    StatusBar->showMessage(kPageAddBadName);
  } else if (kelm::CDizovProjectView::PathExists(ProjectFolder + name + L".vlp")) {
    StatusBar->showMessage(kPageAddTaken);
  } else {
    StatusBar->clearMessage();
    acceptable = true;
  }
  // A good name is enough for a new page, but the template tab also needs a selected row; EditPage
  // makes nothing without one.
  BitBtnOk->setEnabled(acceptable && (tab == kTabNew || ListBoxTemplate->currentRow() >= 0));
}

// Text that ToInt rejects by throwing is reported as false, like zero and negative numbers. On
// failure the caller's variable is not touched.
bool TFormPageAdd::DpiValue(int* dpi) const {
  try {
    const int v = kelm::ToInt(kelm::unicode_to_utf8(ComboBoxDpi->currentText().toStdWString()));
    // Only a positive count of dots is a resolution.
    if (v < 1) return false;
    *dpi = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Zero and negative entries fall back to 600 too, so the result is always positive.
int TFormPageAdd::Dpi() const {
  int dpi = 600;
  return DpiValue(&dpi) ? dpi : 600;
}

// An unreadable resolution changes nothing. A readable one also drops the preset, which was
// applied at the earlier resolution.
void TFormPageAdd::UpdateDpi() {
  int dpi = 0;
  if (!DpiValue(&dpi)) return;
  SizeManager.SetDpi(dpi);
  ComboBoxType->setCurrentIndex(-1);
}

// Each side is parsed on its own, so an unreadable width still lets the height through. The
// resolution turns centimetres into pixels: 25.8 cm at 600 dpi is 25.8 / 2.54 * 600, about 6094.
void TFormPageAdd::UpdateUSM(const std::wstring& width, const std::wstring& height) {
  int dpi = 0;
  double w = 0, h = 0;
  if (!DpiValue(&dpi)) return;
  if (kelm::CUnitSizeManager::ParseNumber(width, &w)) SizeManager.SetX(kelm::CUnitSizeManager::UNIT_CM, w, dpi);
  if (kelm::CUnitSizeManager::ParseNumber(height, &h)) SizeManager.SetY(kelm::CUnitSizeManager::UNIT_CM, h, dpi);
}

// A thumbnail loaded earlier on the tab is drawn again from memory without reading its file.
void TFormPageAdd::PageControlChange() {
  UpdateControl();
  UpdateView();
}

// Unchecking only unlocks the controls, so the project's values remain as a starting point for the
// user's own.
void TFormPageAdd::CheckBoxProjectClick() {
  UpdateControl();
  // Checking it again brings the project's settings back.
  if (CheckBoxProject->isChecked()) {
    GetSetting(Project);
    UpdateControl();
  }
}

// Serves both lists; the caller passes the matching folder, thumbnail and flag. Without a row, or
// when the file has gone since it was listed, it returns before changing anything.
void TFormPageAdd::LoadPreview(QListWidget* list, const std::wstring& folder, kelm::CImage32* thumb,
                               bool* loaded) {
  if (list->count() == 0 || list->currentRow() < 0) return;
  const std::wstring path = folder + list->currentItem()->text().toStdWString();
  if (!kelm::CDizovProjectView::PathExists(path)) return;
  kelm::CImage32 image;
  int w = 0, h = 0;
  if (kelm::CDizovFileVLP::OpenThumb(&image, path, &w, &h)) {
    const kelm::NRECT fit = kelm::FitRect(PreviewView.Width(), PreviewView.Height(), image.Width(),
                                          image.Height());
    // Keeps at least one pixel each way, so Stretch has a target even if the fit comes out as zero
    // on one side.
    thumb->Resize(std::max(fit.width, 1), std::max(fit.height, 1));
    kelm::Stretch(thumb, &image, 0, 0, thumb->Width(), thumb->Height(), kelm::STRETCH_AREA_COVER,
                  nullptr);
    *loaded = true;
    // The flag has to be set before this, since UpdateView draws the thumbnail only when it is
    // true.
    UpdateView();
  }
  // Runs last because OK depends on the flag or the selected row, both settled by now.
  UpdateControl();
}

void TFormPageAdd::ListBoxClick() { LoadPreview(ListBox, ProjectFolder, &FileThumb, &FileThumbLoaded); }

void TFormPageAdd::ListBoxTemplateClick() {
  LoadPreview(ListBoxTemplate, TemplateFolder, &TemplateThumb, &TemplateThumbLoaded);
}

// Without a readable resolution SizeManager is not told of the new unit.
void TFormPageAdd::ComboBoxXSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) SizeManager.OnSelectUnitX(dpi);
}

void TFormPageAdd::ComboBoxYSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) SizeManager.OnSelectUnitY(dpi);
}

// The preset is dropped even when the resolution cannot be read, because the typed width need no
// longer be the preset's.
void TFormPageAdd::EditWidthKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) SizeManager.OnWidthKeyUp(dpi);
  ComboBoxType->setCurrentIndex(-1);
}

void TFormPageAdd::EditHeightKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) SizeManager.OnHeightKeyUp(dpi);
  ComboBoxType->setCurrentIndex(-1);
}

// An empty width means the index has no template, and the fields are left alone. The unit boxes go
// to centimetres first, as the template sizes are in that unit. The fields are written last so
// they show the template's own text, whatever SizeManager put there.
void TFormPageAdd::ComboBoxTypeSelect() {
  if (!isVisible()) return;
  std::string width, height;
  TFormNew::GetTemplateSize(width, height, ComboBoxType->currentIndex());
  if (width.empty()) return;
  ComboBoxX->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
  ComboBoxY->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
  UpdateUSM(kelm::utf8_to_unicode(width), kelm::utf8_to_unicode(height));
  EditWidth->setText(QString::fromStdString(width));
  EditHeight->setText(QString::fromStdString(height));
}

int TFormPageAdd::ActiveTab() const { return PageControl->currentIndex(); }

std::wstring TFormPageAdd::StatusText() const { return StatusBar->currentMessage().toStdWString(); }

bool TFormPageAdd::OkEnabled() const { return BitBtnOk->isEnabled(); }
