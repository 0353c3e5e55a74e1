/*
 * Runs the dialog that asks for the size, resolution, layer kind, background and colour profiles
 * of a new image, or for a template file to start from. The size itself lives in Sizes.Size; the
 * edit, unit, paper, resolution and recent-size handlers pass their input to it, and the status
 * line and the preview read it back. One preview buffer serves both tab pages and is copied to the
 * label of the page in front. FormCreate must fill the lists before it loads the settings, because
 * stored indices are checked against the list lengths. The profile lists are filled at the first
 * show, and the template list is read again at each activation. Handlers that need a resolution
 * get it from DpiValue, which refuses half-typed text.
 */
#include "app/dialogs/new_win.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/dialog_run.h"
#include "app/dialogs/size_dialog_parts.h"
#include "app/windows/form_color_management.h"
#include "app/windows/form_new.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/file/vli_pack.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/vector_prop.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_stretch.h"
#include "kelm/ui/color_palette.h"
#include "kelm/win/color_dialog.h"
#include "kelm/win/file_enum.h"
#include "platform/control_events.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"

TFormNew* FormNew = nullptr;

namespace {

constexpr char kNewSection[] = "NewWindow";
constexpr wchar_t kNoProfileLabel[] = L"-----";
// The key code that ListBoxStyleKeyDown expects for Delete; eventFilter translates Qt's own key
// value to it.
constexpr uint16_t kNewDeleteKey = 46;

// A value in cm with one decimal, as the paper rows write it.
std::string OneDecimal(double v) {
  // std::to_chars ignores the locale, so the decimal mark is a point on every system. It writes no
  // terminating zero, which is why the string is cut at r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

// A size part of a recent size's line by its unit.
std::wstring StylePart(double value, int unit) {
  char buf[64];
  switch (unit) {
    case kelm::CUnitSizeManager::UNIT_PIXEL: {
      // The whole part of what may be any double read from style.xml.
      const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
      const auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
      return kelm::utf8_to_unicode(std::string(buf, r.ptr)) + L" pixel";
    }
    case kelm::CUnitSizeManager::UNIT_CM:
    case kelm::CUnitSizeManager::UNIT_INCH: {
      const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
      return kelm::utf8_to_unicode(std::string(buf, r.ptr)) +
             (unit == kelm::CUnitSizeManager::UNIT_CM ? L" cm" : L" inch");
    }
    // A unit outside the three yields an empty part, so the line keeps its separator with nothing
    // on that side.
    default: return std::wstring();
  }
}

// Pixels as the settings keep them: truncated, within int.
int32_t TruncatedPixels(double v) {
  // NaN has to go first: the clamp would let it through, and converting it to an integer is
  // undefined. The clamp then brings huge values into range, so 2480.9 becomes 2480 and 1e12
  // becomes INT_MAX.
  if (std::isnan(v)) return 0;
  return int32_t(std::trunc(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

// Stored units outside the three lists count as pixel.
int NewUnit(int32_t unit) { return unit >= 0 && unit <= 2 ? int(unit) : 0; }

// The QImage only borrows the view's memory. The copy gives the label pixels of its own, so the
// view can be refilled or resized afterwards without touching the picture on screen.
void ShowView(QLabel* box, const kelm::CImageViewWin32& view) {
  const QImage image(reinterpret_cast<const uchar*>(view.Pixels()), view.Width(), view.Height(), view.Pitch(),
                     QImage::Format_ARGB32);
  box->setPixmap(QPixmap::fromImage(image.copy()));
}

QLabel* NewPaintBox(QWidget* parent, const char* name, int width, int height) {
  auto* box = new QLabel(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFixedSize(width, height);
  return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QListWidget* NewList(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

// A preset of 21 cm by 29.8 cm at 600 dpi reads "21.00 cm * 29.80 cm (600 dpi)". Each side carries
// its own unit, so the two may differ, and a pixel side loses its fraction.
std::wstring StyleLine(const kelm::TDizovStyle& style) {
  return StylePart(style.width, style.widthUnit) + L" * " + StylePart(style.height, style.heightUnit) + L" (" +
         std::to_wstring(style.dpi) + L" dpi)";
}

std::wstring TFormNew::Str(int index) { return NewStr(index); }
QString TFormNew::NStr(int index) { return QString::fromStdWString(NewStr(index)); }

// Builds the controls and connects them, but leaves most lists empty: FormCreate adds the layer,
// background and paper rows, FormShow the profiles and FormActivate the templates.
TFormNew::TFormNew(QWidget* owner)
    : FormBase(owner, Qt::Dialog), PreviewView(kPreviewWidth, kPreviewHeight), SwatchView(29, 21), Sizes(this, false) {
  setObjectName(QStringLiteral("FormNew"));
  setWindowTitle(QString::fromUtf8("画像の新規作成"));
  // These four are second names for the controls made by Sizes, not further widgets; a change
  // through either name is the same change.
  EditWidth = Sizes.EditWidth;
  EditHeight = Sizes.EditHeight;
  ComboBoxX = Sizes.ComboBoxWidthUnit;
  ComboBoxY = Sizes.ComboBoxHeightUnit;
  auto* outer = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  TabSheetSize = new QWidget(PageControl);
  TabSheetSize->setObjectName(QStringLiteral("TabSheetSize"));
  auto* sizeRow = new QHBoxLayout(TabSheetSize);
  auto* grid = new QGridLayout;
  ComboBoxType = MakeDropDownList(TabSheetSize, "ComboBoxType");
  ComboBoxType->setMaxVisibleItems(25);
  ComboBoxDpi = new QComboBox(TabSheetSize);
  ComboBoxDpi->setObjectName(QStringLiteral("ComboBoxDpi"));
  ComboBoxDpi->setEditable(true);
  // Without this the combo box would complete a typed 60 to 600 from its list, and the key-up
  // handler would read a number the user has not typed.
  ComboBoxDpi->setCompleter(nullptr);
  ComboBoxDpi->addItems({"1200", "720", "600", "350", "300", "150", "96"});
  ComboBoxDpi->setCurrentText(QStringLiteral("600"));
  ComboBoxLayer = MakeDropDownList(TabSheetSize, "ComboBoxLayer");
  ComboBoxAlpha = MakeDropDownList(TabSheetSize, "ComboBoxAlpha");
  PaintBoxColor = NewPaintBox(TabSheetSize, "PaintBoxColor", 29, 21);
  PaintBoxColor->setToolTip(QString::fromUtf8("クリックで色指定"));
  AddSizeRows(grid, TabSheetSize, Sizes);
  grid->addWidget(MakeLabel(TabSheetSize, "LabelType", "定型"), 2, 0);
  grid->addWidget(ComboBoxType, 2, 1, 1, 2);
  grid->addWidget(MakeLabel(TabSheetSize, "LabelReso", "解像度"), 3, 0);
  grid->addWidget(ComboBoxDpi, 3, 1);
  grid->addWidget(MakeLabel(TabSheetSize, "Label4", "dpi"), 3, 2);
  grid->addWidget(MakeLabel(TabSheetSize, "LabelLayer", "レイヤー"), 4, 0);
  grid->addWidget(ComboBoxLayer, 4, 1, 1, 2);
  grid->addWidget(MakeLabel(TabSheetSize, "LabelBG", "背景色"), 5, 0);
  grid->addWidget(ComboBoxAlpha, 5, 1);
  grid->addWidget(PaintBoxColor, 5, 2);
  grid->addWidget(MakeLabel(TabSheetSize, "LabelStyle", "最近使ったスタイル"), 6, 0, 1, 3);
  ListBoxStyle = NewList(TabSheetSize, "ListBoxStyle");
  grid->addWidget(ListBoxStyle, 7, 0, 1, 3);
  ButtonDelete = NewButton(TabSheetSize, "ButtonDelete", QString::fromUtf8("スタイルの削除"));
  grid->addWidget(ButtonDelete, 8, 0, 1, 3);
  sizeRow->addLayout(grid, 1);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(MakeLabel(TabSheetSize, "LabelPreview", "プレビュー"));
  PaintBoxPreview = NewPaintBox(TabSheetSize, "PaintBoxPreview", kPreviewWidth, kPreviewHeight);
  previewColumn->addWidget(PaintBoxPreview);
  previewColumn->addStretch(1);
  sizeRow->addLayout(previewColumn);
  PageControl->addTab(TabSheetSize, QString::fromUtf8("サイズ指定"));

  TabSheetTemplate = new QWidget(PageControl);
  TabSheetTemplate->setObjectName(QStringLiteral("TabSheetTemplate"));
  auto* templateRow = new QHBoxLayout(TabSheetTemplate);
  auto* templateColumn = new QVBoxLayout;
  templateColumn->addWidget(MakeLabel(TabSheetTemplate, "LabelTemplateFile", "テンプレートファイル"));
  ListBoxTemplate = NewList(TabSheetTemplate, "ListBoxTemplate");
  templateColumn->addWidget(ListBoxTemplate, 1);
  ButtonTemplate = NewButton(TabSheetTemplate, "ButtonTemplate", QString::fromUtf8("テンプレートフォルダを開く"));
  templateColumn->addWidget(ButtonTemplate);
  templateRow->addLayout(templateColumn, 1);
  auto* preview2Column = new QVBoxLayout;
  preview2Column->addWidget(MakeLabel(TabSheetTemplate, "LabelPreview2", "プレビュー"));
  PaintBoxPreview2 = NewPaintBox(TabSheetTemplate, "PaintBoxPreview2", kPreviewWidth, kPreviewHeight);
  preview2Column->addWidget(PaintBoxPreview2);
  preview2Column->addStretch(1);
  templateRow->addLayout(preview2Column);
  PageControl->addTab(TabSheetTemplate, QString::fromUtf8("テンプレートから"));
  outer->addWidget(PageControl);

  // Builds one profile group and hands its label and combo box back through the two pointers, so
  // that the RGB and CMYK groups stay alike.
  const auto profileGroup = [this](const char* name, const char* title, const char* labelName, const char* boxName,
                                   QLabel** label, QComboBox** box) {
    auto* g = new QGroupBox(QString::fromUtf8(title), this);
    g->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(g);
    *label = MakeLabel(g, labelName, "-----");
    QFont f = (*label)->font();
    f.setBold(true);
    (*label)->setFont(f);
    *box = MakeDropDownList(g, boxName);
    (*box)->setMaxVisibleItems(30);
    l->addWidget(*label);
    l->addWidget(*box);
    return g;
  };
  GroupBoxRGB = profileGroup("GroupBoxRGB", "RGB プロファイル", "LabelProfileRGB", "ComboBoxProfileRGB",
                             &LabelProfileRGB, &ComboBoxProfileRGB);
  GroupBoxCMYK = profileGroup("GroupBoxCMYK", "CMYK プロファイル", "LabelProfileCMYK", "ComboBoxProfileCMYK",
                              &LabelProfileCMYK, &ComboBoxProfileCMYK);
  auto* profiles = new QHBoxLayout;
  profiles->addWidget(GroupBoxRGB);
  profiles->addWidget(GroupBoxCMYK);
  outer->addLayout(profiles);

  outer->addLayout(MakeOkCancelRow(this, &BitBtnOk, &BitBtnCancel));
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  outer->addWidget(StatusBar);

  // Connected after both pages were added, since QTabWidget already signals a change of page when
  // it gets its first tab. PageControlChange uses the OK button and the status bar, which did not
  // exist at that point.
  QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  shim::OnMouse(PaintBoxColor, {[this](int, int) { PaintBoxColorMouseDown(); }, nullptr, nullptr});
  // This signal also fires when code changes the index, which is why the places that set
  // ComboBoxAlpha during loading or colour picking block its signals.
  QObject::connect(ComboBoxAlpha, &QComboBox::currentIndexChanged, this, [this] { ComboBoxAlphaChange(); });
  shim::OnSelect(ComboBoxX, [this] { ComboBoxXSelect(); });
  shim::OnSelect(ComboBoxY, [this] { ComboBoxYSelect(); });
  shim::OnKeyUp(EditWidth, [this](uint16_t) { EditWidthKeyUp(); });
  shim::OnKeyUp(EditHeight, [this](uint16_t) { EditHeightKeyUp(); });
  shim::OnSelect(ComboBoxType, [this] { ComboBoxTypeSelect(); });
  shim::OnSelect(ComboBoxDpi, [this] { UpdateDpi(); });
  // Typing goes to the list's edit line.
  shim::OnKeyUp(ComboBoxDpi->lineEdit(), [this](uint16_t) { UpdateDpi(); });
  // A click on the row that is already current gives no row change, so this connection lets the
  // user apply the same preset again after editing the size.
  QObject::connect(ListBoxStyle, &QListWidget::itemClicked, this, [this] { ListBoxStyleClick(); });
  QObject::connect(ListBoxStyle, &QListWidget::currentRowChanged, this, [this](int row) {
    // Keys that move the selection pick the preset as a click does.
    if (row >= 0 && ListBoxStyle->hasFocus()) ListBoxStyleClick();
  });
  // Lets eventFilter see the Delete key before the list handles it.
  ListBoxStyle->installEventFilter(this);
  QObject::connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  QObject::connect(ButtonTemplate, &QPushButton::clicked, this, [this] { ButtonTemplateClick(); });
  QObject::connect(ListBoxTemplate, &QListWidget::currentRowChanged, this, [this] { ListBoxTemplateClick(); });
  QObject::connect(ListBoxTemplate, &QListWidget::itemDoubleClicked, this, [this] { ListBoxTemplateDblClick(); });
  shim::OnSelect(ComboBoxProfileRGB, [this] { ComboBoxProfileRGBSelect(); });
  shim::OnSelect(ComboBoxProfileCMYK, [this] { ComboBoxProfileCMYKSelect(); });
  FitClient(this, 597, 354);
}

TFormNew::~TFormNew() = default;

// Order matters here: lists first, then the stored settings that select rows in them, then the
// status text and the first drawing, which need the loaded size and colour.
void TFormNew::FormCreate(shim::TObject*) {
  TemplateWidth = TemplateHeight = 1;
  {
    // Adding the first row to an empty combo box selects it and signals a change, which would draw
    // the preview before the colour and size are loaded.
    const QSignalBlocker block(ComboBoxAlpha);
    for (int i = 0; i <= 3; ++i) ComboBoxLayer->addItem(NStr(i));
    ComboBoxLayer->setCurrentIndex(2);
    for (int i = 4; i <= 5; ++i) ComboBoxAlpha->addItem(NStr(i));
    ComboBoxAlpha->setCurrentIndex(0);
  }
  // These seven texts become rows 0 to 6 of the paper list. GetTemplateSize answers the same rows
  // from its own table, so the order here and there must stay the same.
  static constexpr int kCommentRows[7] = {10, 11, 12, 13, 14, 15, 19};
  for (int row : kCommentRows) ComboBoxType->addItem(NStr(row));
  // Papers 0 to 8 are labelled A0 to A8 and 9 to 17 B0 to B8, in rows 7 to 24. Paper 13, for
  // example, is labelled B4 because 13 % 9 is 4, and stands in row 20; GetTemplateSize gets back
  // to it with 20 - 7.
  for (int paper = 0; paper < 18; ++paper) {
    double w = 0, h = 0;
    kelm::GetPaperSizeCm(w, h, kelm::TPaperSize(paper));
    const std::string label = std::string(paper < 9 ? "A" : "B") + std::to_string(paper % 9) + " ( " +
                              OneDecimal(w) + " x " + OneDecimal(h) + " cm )";
    ComboBoxType->addItem(QString::fromStdString(label));
  }
  // No paper row is selected at the start, since the size about to be loaded need not match one.
  ComboBoxType->setCurrentIndex(-1);
  BackgroundColor = 0xFFFFFFFFu;
  SwatchView.Resize(PaintBoxColor->width(), PaintBoxColor->height());
  // Without a main form an empty configuration stands in, so LoadSettings runs the same way and
  // needs no null check.
  const kelm::CConfigFile empty;
  const kelm::CConfigFile* config = MainForm != nullptr ? &MainForm->MainConfig.config : &empty;
  const std::wstring styleFile = MainForm != nullptr && !MainForm->SettingFolder.empty()
                                     ? MainForm->SettingFolder + L"style.xml"
                                     : std::wstring();
  LoadSettings(*config, styleFile);
  PreviewView.Resize(kPreviewWidth, kPreviewHeight);
  UpdateStatusCaption();
  // The previews are pictures on labels: drawn once now, they stay until the next change.
  UpdateView();
}

// Width and height are stored in pixels whatever units the boxes show; the units are stored apart
// from them. Call it after the layer and background lists are filled, because an index is accepted
// only below the current row count.
void TFormNew::LoadSettings(const kelm::CConfigFile& config, const std::wstring& styleFile) {
  int32_t width = 2000, height = 2000, dpi = 600, layer = 2, alpha = 0, r = 255, g = 255, b = 255, ux = 0, uy = 0;
  kelm::ConfigGetNum(config, kNewSection, "Width", width);
  kelm::ConfigGetNum(config, kNewSection, "Height", height);
  kelm::ConfigGetNum(config, kNewSection, "Dpi", dpi);
  kelm::ConfigGetNum(config, kNewSection, "Layer", layer);
  kelm::ConfigGetNum(config, kNewSection, "Alpha", alpha);
  kelm::ConfigGetNum(config, kNewSection, "ColorR", r);
  kelm::ConfigGetNum(config, kNewSection, "ColorG", g);
  kelm::ConfigGetNum(config, kNewSection, "ColorB", b);
  kelm::ConfigGetStrW(config, kNewSection, "RGBProfile", RGBProfile);
  kelm::ConfigGetStrW(config, kNewSection, "CMYKProfile", CMYKProfile);
  kelm::ConfigGetNum(config, kNewSection, "UnitX", ux);
  kelm::ConfigGetNum(config, kNewSection, "UnitY", uy);
  // The stored number is shown as it is, even below 1. The conversion further down then works with
  // 600 instead, and DpiValue refuses the shown text until it is changed.
  ComboBoxDpi->setCurrentText(QString::number(dpi));
  {
    // A change of the background row would redraw the preview at once, before the colour and the
    // size below are in place.
    const QSignalBlocker block(ComboBoxAlpha);
    // An index outside a list leaves it without a selection.
    ComboBoxLayer->setCurrentIndex(layer >= 0 && layer < ComboBoxLayer->count() ? int(layer) : -1);
    ComboBoxAlpha->setCurrentIndex(alpha >= 0 && alpha < ComboBoxAlpha->count() ? int(alpha) : -1);
  }
  // Clamping keeps a stored value inside its own byte; a green of 256 would otherwise run over
  // into red. Red 255, green 128 and blue 0 give 0xFFFF8000, with the top byte fixed at FF for an
  // opaque colour.
  const auto channel = [](int32_t v) { return uint32_t(std::clamp<int32_t>(v, 0, 255)); };
  BackgroundColor = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
  // The pixel sizes at the stored resolution, then each box in its stored unit.
  const int conv = dpi >= 1 ? int(dpi) : 600;
  Sizes.Size.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, width, height, conv);
  Sizes.Size.SetUnitX(NewUnit(ux), conv);
  Sizes.Size.SetUnitY(NewUnit(uy), conv);
  // An empty name or a missing file skips the reading, so the recent sizes stay as they were.
  if (!styleFile.empty() && kelm::IsFileExists(styleFile)) Styles.Open(styleFile.c_str());
}

// Writes the keys that LoadSettings reads. The size goes out in pixels cut to whole numbers, next
// to the units, so it can be shown again in the same unit at the next start.
void TFormNew::SaveSettings(kelm::CConfigFile& config, const std::wstring& styleFile) const {
  kelm::ConfigSetNum(config, kNewSection, "UnitX", Sizes.Size.UnitX());
  kelm::ConfigSetNum(config, kNewSection, "UnitY", Sizes.Size.UnitY());
  kelm::ConfigSetNum(config, kNewSection, "Width", TruncatedPixels(Sizes.Size.Width()));
  kelm::ConfigSetNum(config, kNewSection, "Height", TruncatedPixels(Sizes.Size.Height()));
  int dpi = 0;
  // A resolution text that is not usable is not written, so the configuration keeps the value it
  // had.
  if (DpiValue(&dpi)) kelm::ConfigSetNum(config, kNewSection, "Dpi", dpi);
  // Without a selection the index is -1. LoadSettings turns that back into no selection, so the
  // state survives the round trip.
  kelm::ConfigSetNum(config, kNewSection, "Layer", ComboBoxLayer->currentIndex());
  kelm::ConfigSetNum(config, kNewSection, "Alpha", ComboBoxAlpha->currentIndex());
  // The shift binds tighter than the mask, so each line takes one byte of the colour. The top byte
  // is not stored because loading sets it to FF.
  kelm::ConfigSetNum(config, kNewSection, "ColorR", int32_t(BackgroundColor >> 16 & 0xFF));
  kelm::ConfigSetNum(config, kNewSection, "ColorG", int32_t(BackgroundColor >> 8 & 0xFF));
  kelm::ConfigSetNum(config, kNewSection, "ColorB", int32_t(BackgroundColor & 0xFF));
  kelm::ConfigSetStrW(config, kNewSection, "RGBProfile", RGBProfile);
  kelm::ConfigSetStrW(config, kNewSection, "CMYKProfile", CMYKProfile);
  if (!styleFile.empty()) Styles.Save(styleFile.c_str());
}

// Without a setting folder the values still go into the main configuration, but the empty file
// name keeps the recent sizes from being written.
void TFormNew::SaveConfig() {
  if (MainForm == nullptr) return;
  SaveSettings(MainForm->MainConfig.config,
               MainForm->SettingFolder.empty() ? std::wstring() : MainForm->SettingFolder + L"style.xml");
}

int TFormNew::Run() { return RunSizeDialog(this); }

// Reads the text anew at each call and leaves *dpi alone on failure, so callers must test the
// result. Values below 1 are refused because the resolution takes part in conversions between
// pixels and lengths.
bool TFormNew::DpiValue(int* dpi) const {
  int v = 0;
  if (!shim::TextToInt(ComboBoxDpi->currentText(), &v) || v < 1) return false;
  *dpi = v;
  return true;
}

// Compares the page widget rather than its index, so the order of the tabs does not matter here.
bool TFormNew::SizePageActive() const { return PageControl->currentWidget() == TabSheetSize; }

std::wstring TFormNew::StatusText() const { return StatusBar->currentMessage().toStdWString(); }

// The size page always allows OK. The template page allows it only with a row selected, so this
// must run after anything that clears the template selection.
void TFormNew::FocusSizeOrOk() {
  if (SizePageActive()) {
    EditWidth->setFocus();
    EditWidth->selectAll();
    BitBtnOk->setEnabled(true);
  } else {
    BitBtnOk->setEnabled(ListBoxTemplate->currentRow() >= 0);
  }
}

void TFormNew::FormShow(shim::TObject*) {
  // The lists are filled once; later shows keep the rows and the profiles chosen before.
  if (!FirstShow) return;
  FirstShow = false;
  const kelm::CColorProfiles* profiles = FormColorManagement != nullptr ? &FormColorManagement->Profiles : nullptr;
  // Row 0 is a heading, row 1 stands for no profile, and the names start at row 2. ChooseProfile
  // depends on this layout when it takes 2 off the row to find the path.
  const auto fill = [](QComboBox* box, const std::wstring& heading, const std::vector<std::string>* names) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString::fromStdWString(heading));
    box->addItem(NStr(20));
    if (names != nullptr)
      for (const std::string& n : *names) box->addItem(QString::fromStdString(n));
    box->setCurrentIndex(0);
  };
  // Without the colour management form, both boxes hold just the heading and the row for no
  // profile.
  fill(ComboBoxProfileRGB, ColorManagementStr(10), profiles != nullptr ? &profiles->rgbNames : nullptr);
  fill(ComboBoxProfileCMYK, ColorManagementStr(11), profiles != nullptr ? &profiles->cmykNames : nullptr);
  // The paths came from the settings, so this checks that they still lead to usable profiles and
  // puts their names on the labels.
  UpdateProfileLabel();
}

// The list is read first because that clears the template selection, on which the OK button, the
// status text and the preview depend. Files added to the folder meanwhile appear here.
void TFormNew::FormActivate(shim::TObject*) {
  UpdateTemplateList();
  FocusSizeOrOk();
  UpdateStatusCaption();
  UpdateView();
}

void TFormNew::PageControlChange() {
  FocusSizeOrOk();
  UpdateStatusCaption();
  // The profile controls work only with the size page; on the template page they are greyed out.
  const bool size = SizePageActive();
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxRGB, LabelProfileRGB, ComboBoxProfileRGB, GroupBoxCMYK,
                                                    LabelProfileCMYK, ComboBoxProfileCMYK})
    w->setEnabled(size);
  UpdateView();
}

// Shows the typed size on the size page and the size read with the thumbnail on the template page.
// With no template selected, a fixed text takes its place.
void TFormNew::UpdateStatusCaption() {
  if (SizePageActive()) {
    StatusBar->showMessage(QStringLiteral("%1 * %2 pixel")
                               .arg(RoundPixels(Sizes.Size.Width()))
                               .arg(RoundPixels(Sizes.Size.Height())));
  } else if (ListBoxTemplate->count() > 0 && ListBoxTemplate->currentRow() >= 0) {
    StatusBar->showMessage(QStringLiteral("%1 * %2 pixel").arg(TemplateWidth).arg(TemplateHeight));
  } else {
    StatusBar->showMessage(NStr(6));
  }
}

// The choice is written back only when the chooser is confirmed; a cancelled one leaves both the
// colour and the background row alone.
void TFormNew::PaintBoxColorMouseDown() {
  // The chooser speaks 0x00BBGGRR.
  const uint32_t c = BackgroundColor;
  // Swaps red and blue and drops the top byte: 0xFFFF8000 becomes 0x000080FF. The same swap on the
  // way back restores the order and sets the top byte to FF again.
  uint32_t bgr = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  if (kelm::ColorDialog(this, kelm::kColorDialogFullOpen | kelm::kColorDialogAnyColor, &bgr)) {
    BackgroundColor = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    // Picking a colour also switches the background from the checker to the colour. The signal is
    // blocked because the UpdateView below draws the result anyway.
    const QSignalBlocker block(ComboBoxAlpha);
    ComboBoxAlpha->setCurrentIndex(1);
  }
  UpdateView();
}

void TFormNew::ComboBoxAlphaChange() { UpdateView(); }

// Passes the new unit on together with the resolution, which a change between pixels and lengths
// needs.
void TFormNew::ComboBoxXSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnSelectUnitX(dpi);
}

void TFormNew::ComboBoxYSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnSelectUnitY(dpi);
}

// A typed width no longer belongs to a paper row, so that selection is cleared. The size manager
// takes the text first, because the preview and the status line read the size from it.
void TFormNew::EditWidthKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnWidthKeyUp(dpi);
  ComboBoxType->setCurrentIndex(-1);
  UpdateView();
  UpdateStatusCaption();
}

void TFormNew::EditHeightKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnHeightKeyUp(dpi);
  ComboBoxType->setCurrentIndex(-1);
  UpdateView();
  UpdateStatusCaption();
}

// Runs after each key, so typing 600 applies 6, then 60, then 600. An empty or unreadable text
// returns before anything changes and leaves the last picture standing.
void TFormNew::UpdateDpi() {
  int dpi = 0;
  if (!DpiValue(&dpi)) return;
  Sizes.Size.UpdateDpi(dpi);
  UpdateStatusCaption();
  UpdateView();
  ComboBoxType->setCurrentIndex(-1);
}

void TFormNew::GetTemplateSize(std::string& width, std::string& height, int row) {
  // The comic pages keep their own sizes (25.8, not the 25.7 of JIS B4), spreads two pages wide.
  static const char* const kComic[7][2] = {{"25.8", "36.4"}, {"21.0", "29.8"}, {"18.2", "25.8"}, {"51.6", "36.4"},
                                           {"42.0", "29.8"}, {"36.4", "25.8"}, {"10.0", "14.8"}};
  // Other rows leave both texts untouched, so the caller's starting values remain;
  // ComboBoxTypeSelect relies on that for a list without a selection.
  if (row < 0 || row >= kPaperRows) return;
  if (row < 7) {
    width = kComic[row][0];
    height = kComic[row][1];
    return;
  }
  // The rows after the seven comic pages follow the paper numbers, shifted by 7, so row 11 is
  // paper 4, labelled A4 in the list. The text has the same one decimal as the label.
  double w = 0, h = 0;
  kelm::GetPaperSizeCm(w, h, kelm::TPaperSize(row - 7));
  width = OneDecimal(w);
  height = OneDecimal(h);
}

void TFormNew::ComboBoxTypeSelect() {
  // While the dialog is not on screen a selection does not replace the size that was loaded from
  // the settings.
  if (!isVisible()) return;
  {
    // Both units change together here, and Set below passes them to the size manager, so the boxes
    // need not signal each step.
    const QSignalBlocker bx(ComboBoxX), by(ComboBoxY);
    ComboBoxX->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
    ComboBoxY->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
  }
  // These texts stand when GetTemplateSize has no answer for the row, which gives a square of 10
  // cm.
  std::string width = "10.0", height = "10.0";
  GetTemplateSize(width, height, ComboBoxType->currentIndex());
  EditWidth->setText(QString::fromStdString(width));
  EditHeight->setText(QString::fromStdString(height));
  double w = 0, h = 0;
  int dpi = 0;
  // Parses the very texts put into the boxes, so the stored size agrees with what is shown. Row 1
  // at 600 dpi is 21.0 / 2.54 * 600, about 4961 pixels wide.
  if (kelm::CUnitSizeManager::ParseNumber(kelm::utf8_to_unicode(width), &w) &&
      kelm::CUnitSizeManager::ParseNumber(kelm::utf8_to_unicode(height), &h) && DpiValue(&dpi)) {
    Sizes.Size.Set(kelm::CUnitSizeManager::UNIT_CM, kelm::CUnitSizeManager::UNIT_CM, w, h, dpi);
  }
  UpdateView();
  UpdateStatusCaption();
}

// Only the page in front is drawn. The other one catches up when PageControlChange calls this
// after a switch.
void TFormNew::UpdateView() {
  if (SizePageActive()) {
    DrawSizePreview();
  } else {
    DrawTemplatePreview();
  }
}

// Draws the colour swatch, then the sheet scaled to fit the middle of the preview, then a
// centimetre grid over it. It reads the size from Sizes.Size, so handlers must update that before
// they call UpdateView.
void TFormNew::DrawSizePreview() {
  // Row 0 is the checkered background; any other row, and also no selection, shows the colour.
  const bool coloured = ComboBoxAlpha->currentIndex() != 0;
  const kelm::TBpp32 bg = kelm::TBpp32::FromValue(BackgroundColor);
  const double mag = kelm::CDizov::UIMag();
  if (coloured) {
    kelm::CColorPalette::DrawColor(&SwatchView, bg, mag);
  } else {
    kelm::CColorPalette::DrawChecker(&SwatchView, mag);
  }
  ShowView(PaintBoxColor, SwatchView);

  PreviewView.Fill(kelm::TBpp32::FromValue(kPreviewGrey));
  const double pw = Sizes.Size.Width(), ph = Sizes.Size.Height();
  const int wholeW = TruncatedPixels(pw), wholeH = TruncatedPixels(ph);
  const kelm::NRECT fit = kelm::FitRect(PreviewView.Width(), PreviewView.Height(), wholeW, wholeH);
  // The offsets centre the fitted sheet; the grid below starts from the same corner, so its first
  // lines lie on the sheet's edges.
  const int left = PreviewView.Width() / 2 - fit.width / 2, top = PreviewView.Height() / 2 - fit.height / 2;
  if (coloured) {
    // The loop limits are cut to the view, so no pixel outside the buffer is written, whatever
    // rectangle the fit returns.
    for (int y = std::max(top, 0); y < std::min(top + fit.height, PreviewView.Height()); ++y)
      for (int x = std::max(left, 0); x < std::min(left + fit.width, PreviewView.Width()); ++x) PreviewView.PixelSetNC(x, y, bg);
  } else {
    // A cell of at least 1 keeps the division below from failing at small scales. Squares are
    // counted from the sheet's corner: with a cell of 8, the pixel 10 right and 3 down gives 1 +
    // 0, which is odd and so grey.
    const int cell = std::max(1, kelm::CDizov::MagShift(8));
    const kelm::TBpp32 white = kelm::TBpp32::FromValue(0xFFFFFFFFu), grey = kelm::TBpp32::FromValue(0xFFE0E0E0u);
    for (int y = std::max(top, 0); y < std::min(top + fit.height, PreviewView.Height()); ++y)
      for (int x = std::max(left, 0); x < std::min(left + fit.width, PreviewView.Width()); ++x)
        PreviewView.PixelSetNC(x, y, (((x - left) / cell + (y - top) / cell) & 1) != 0 ? grey : white);
  }
  int dpi = 0;
  if (DpiValue(&dpi)) {
    // Preview pixels for one image pixel; a width of 0 takes 1.0 to avoid dividing by zero. A
    // sheet 2000 pixels wide drawn 200 wide at 600 dpi has a scale of 0.1 and a step of 0.1 * 600
    // / 2.54, about 23.6 preview pixels for a centimetre.
    const double scale = wholeW == 0 ? 1.0 : double(fit.width) / wholeW;
    const double step = scale * dpi / 2.54;
    // Lines closer than a preview pixel would only grey the page, and a huge canvas would draw
    // millions of them.
    if (step >= 1.0) {
      const kelm::TBpp32 blue = kelm::TBpp32::FromValue(0xFF0000FFu);
      const double cmW = kelm::Pixel2Cm(pw, dpi), cmH = kelm::Pixel2Cm(ph, dpi);
      const int columns = int(std::clamp(std::trunc(cmW), -1.0, double(PreviewView.Width())));
      const int rows = int(std::clamp(std::trunc(cmH), -1.0, double(PreviewView.Height())));
      for (int i = 0; i <= columns; ++i) {
        // Cutting to a whole number puts each line on a pixel position instead of between two.
        const double x = std::trunc(left + i * step);
        kelm::DrawLine(&PreviewView, x, double(top), x, double(top + fit.height), blue, 64);
      }
      for (int j = 0; j <= rows; ++j) {
        const double y = std::trunc(top + j * step);
        kelm::DrawLine(&PreviewView, double(left), y, double(left + fit.width), y, blue, 64);
      }
    }
  }
  ShowView(PaintBoxPreview, PreviewView);
}

void TFormNew::DrawTemplatePreview() {
  // Reuses the buffer of the size page, which works because ShowView gave that page's label its
  // own copy.
  PreviewView.Fill(kelm::TBpp32::FromValue(kPreviewGrey));
  // Without a selected row or a readable thumbnail the plain grey is all that is shown.
  if (ListBoxTemplate->count() > 0 && ListBoxTemplate->currentRow() >= 0 && TemplateThumbShown) {
    PreviewView.Blt(PreviewView.Width() / 2 - TemplateThumb.Width() / 2,
                    PreviewView.Height() / 2 - TemplateThumb.Height() / 2, &TemplateThumb);
  }
  ShowView(PaintBoxPreview2, PreviewView);
}

// ---- Recent sizes ----

void TFormNew::UpdateStyle() {
  // Clearing and refilling can move the current row, and while the list has the focus that would
  // apply a preset as if the user had picked it.
  const QSignalBlocker block(ListBoxStyle);
  ListBoxStyle->clear();
  // The rows follow the order of Styles, so a row number is also the index of its preset;
  // ListBoxStyleClick and RemoveStyle count on that.
  for (const kelm::TDizovStyle& s : Styles.Styles()) ListBoxStyle->addItem(QString::fromStdWString(StyleLine(s)));
  ListBoxStyle->setCurrentRow(-1);
}

void TFormNew::ListBoxStyleClick() {
  const int i = ListBoxStyle->currentRow();
  if (i < 0 || i >= int(Styles.Styles().size())) return;
  ButtonDelete->setEnabled(true);
  const kelm::TDizovStyle s = Styles.Styles()[size_t(i)];
  ComboBoxDpi->setCurrentText(QString::number(s.dpi));
  // A preset from a damaged style.xml may hold a resolution no document can have.
  if (s.dpi >= 1) Sizes.Size.Set(NewUnit(s.widthUnit), NewUnit(s.heightUnit), s.width, s.height, s.dpi);
  // The preset sets its own size, so a paper row selected earlier no longer applies.
  ComboBoxType->setCurrentIndex(-1);
  UpdateStatusCaption();
  UpdateView();
}

// The list is rebuilt from Styles after the removal to keep rows and indices in step. The rebuild
// leaves no row selected, so the button stays off until a preset is picked again.
void TFormNew::RemoveStyle() {
  Styles.Remove(ListBoxStyle->currentRow());
  UpdateStyle();
  ButtonDelete->setEnabled(false);
}

void TFormNew::ListBoxStyleKeyDown(uint16_t key) {
  if (key == kNewDeleteKey) RemoveStyle();
}

void TFormNew::ButtonDeleteClick() { RemoveStyle(); }

// Returning true ends the handling of Delete here, so the list does not see it; other keys and
// events go on to the base class.
bool TFormNew::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBoxStyle && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    ListBoxStyleKeyDown(kNewDeleteKey);
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// ---- Templates ----

void TFormNew::UpdateTemplateList() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Refilling the list would otherwise run ListBoxTemplateClick on changes of the current row that
  // the user did not make.
  const QSignalBlocker block(ListBoxTemplate);
  ListBoxTemplate->clear();
  const std::wstring folder = MainForm != nullptr ? MainForm->TemplateFolder : std::wstring();
  if (!folder.empty()) {
    kelm::CFileEnum files;
    files.ExtractAdd(L".vlp");
    files.ListUp(folder, false);
    // The rows hold just the file names; TemplateFilename puts the folder in front again when a
    // path is needed.
    for (const std::wstring& f : files.Files()) ListBoxTemplate->addItem(QString::fromStdWString(kelm::GetFileName(f)));
  }
  // Selection and thumbnail are dropped together, so the preview cannot show a picture for a row
  // that is no longer selected.
  ListBoxTemplate->setCurrentRow(-1);
  TemplateThumbShown = false;
  kelm::EndWaitCursor(cursor);
}

// Gives an empty string without a main form or a selected row, and also when the file has gone
// since the list was read.
QString TFormNew::TemplateFilename() const {
  if (MainForm == nullptr || ListBoxTemplate->currentRow() < 0 || ListBoxTemplate->currentItem() == nullptr)
    return QString();
  // The two parts are joined as they are, so TemplateFolder has to end with a separator.
  const std::wstring path = MainForm->TemplateFolder + ListBoxTemplate->currentItem()->text().toStdWString();
  return kelm::IsFileExists(path) ? QString::fromStdWString(path) : QString();
}

void TFormNew::ListBoxTemplateClick() {
  if (ListBoxTemplate->count() == 0 || ListBoxTemplate->currentRow() < 0) return;
  const QString path = TemplateFilename();
  if (path.isEmpty()) return;
  kelm::CImage32 image;
  int w = 0, h = 0;
  // A file whose thumbnail cannot be read shows the grey page alone and keeps the last size.
  TemplateThumbShown = false;
  // The image is tested only after the read succeeds, and an empty one counts as unreadable, so
  // the fit and the scaling below get sizes of at least 1.
  if (kelm::CDizovFileVLP::OpenThumb(&image, path.toStdWString(), &w, &h) && image.Width() > 0 &&
      image.Height() > 0) {
    TemplateWidth = w;
    TemplateHeight = h;
    const kelm::NRECT fit = kelm::FitRect(PreviewView.Width(), PreviewView.Height(), image.Width(), image.Height());
    // A very long, thin thumbnail could shrink to 0 on its short side; the lower limit keeps at
    // least one row or column to draw.
    TemplateThumb.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
    // The thumbnail is scaled once at selection, so later redraws only copy it into the preview.
    kelm::Stretch(&TemplateThumb, &image, 0, 0, TemplateThumb.Width(), TemplateThumb.Height(),
                  kelm::STRETCH_AREA_COVER, nullptr);
    TemplateThumbShown = true;
  }
  UpdateView();
  BitBtnOk->setEnabled(SizePageActive() || ListBoxTemplate->currentRow() >= 0);
  UpdateStatusCaption();
}

void TFormNew::ListBoxTemplateDblClick() {
  // Sets the OK result directly, so a double click both selects the template and accepts the
  // dialog.
  if (ListBoxTemplate->currentRow() >= 0) ModalResult = shim::mrOk;
}

void TFormNew::ButtonTemplateClick() {
  // Without a main form there is no template folder to open.
  if (MainForm == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(MainForm->TemplateFolder)));
  kelm::EndWaitCursor(cursor);
}

// ---- Colour profiles ----

void TFormNew::CheckProfile(std::wstring* path, QLabel* label, bool rgb) {
  // Three outcomes are possible. A readable profile of the wanted colour mode puts its name on the
  // label, an unsuitable one clears the path and shows the dashes, and a path already empty leaves
  // the label alone.
  std::vector<uint8_t> bytes;
  kelm::CDizovEngineCMS::ColorMode mode = kelm::CDizovEngineCMS::COLOR_RGB;
  std::string name;
  const kelm::CDizovEngineCMS::ColorMode want = rgb ? kelm::CDizovEngineCMS::COLOR_RGB : kelm::CDizovEngineCMS::COLOR_CMYK;
  // The order of the tests matters: the bytes exist only after the read, and the mode and name
  // count only once CheckICCProfile has accepted them. A CMYK profile offered for RGB fails at the
  // last test.
  if (!path->empty() && kelm::CColorProfiles::ReadProfile(*path, &bytes) &&
      kelm::CDizovEngineCMS::CheckICCProfile(bytes.data(), bytes.size(), &mode, &name) && mode == want) {
    label->setText(QString::fromStdString(name));
  } else if (!path->empty()) {
    // A cleared path must not leave the label naming a profile that will not be applied.
    path->clear();
    label->setText(QString::fromWCharArray(kNoProfileLabel));
  }
}

// Checks both paths, so choosing one profile also reads the other again and clears it if its file
// is no longer usable.
void TFormNew::UpdateProfileLabel() {
  CheckProfile(&RGBProfile, LabelProfileRGB, true);
  CheckProfile(&CMYKProfile, LabelProfileCMYK, false);
}

void TFormNew::ChooseProfile(QComboBox* box, std::wstring* path, QLabel* label, bool rgb) {
  const int i = box->currentIndex();
  // The heading in row 0 and an empty selection change nothing.
  if (i <= 0) return;
  // Row 1 removes the profile. The label is set here because CheckProfile leaves it alone when the
  // path is empty.
  if (i == 1) {
    path->clear();
    label->setText(QString::fromWCharArray(kNoProfileLabel));
    return;
  }
  const kelm::CColorProfiles* profiles = FormColorManagement != nullptr ? &FormColorManagement->Profiles : nullptr;
  const std::vector<std::wstring>* paths = profiles == nullptr ? nullptr : rgb ? &profiles->rgbPaths : &profiles->cmykPaths;
  // Names start at row 2, so row 4 takes path 2. The rows were filled at the first show, and this
  // test covers a path list that is shorter than the rows.
  if (paths == nullptr || size_t(i - 2) >= paths->size()) return;
  *path = (*paths)[size_t(i - 2)];
  // Puts the name of the new profile on the label, or clears the path again if the file turns out
  // unsuitable.
  UpdateProfileLabel();
}

void TFormNew::ComboBoxProfileRGBSelect() { ChooseProfile(ComboBoxProfileRGB, &RGBProfile, LabelProfileRGB, true); }
void TFormNew::ComboBoxProfileCMYKSelect() {
  ChooseProfile(ComboBoxProfileCMYK, &CMYKProfile, LabelProfileCMYK, false);
}

// Loads the chosen profiles into the colour management of a document window. It does nothing if
// the window, its canvas, the core or the colour management is missing.
void TFormNew::ApplyProfile(TMDIChild* child) {
  if (child == nullptr || child->ac == nullptr || child->ac->Core() == nullptr) return;
  kelm::CDizovEngineCMS* cms = child->ac->Core()->CMS();
  if (cms == nullptr) return;
  bool loaded = false;
  std::vector<uint8_t> bytes;
  // An empty path or an unreadable file skips the call, so no RGB profile is passed to the
  // document.
  if (!RGBProfile.empty() && kelm::CColorProfiles::ReadProfile(RGBProfile, &bytes))
    loaded = cms->OpenProfileRGB(bytes.data(), bytes.size()) || loaded;
  // The call stands before the flag in the expression on purpose: with the flag first, a loaded
  // RGB profile would short-circuit it and the CMYK profile would not be opened.
  if (!CMYKProfile.empty() && kelm::CColorProfiles::ReadProfile(CMYKProfile, &bytes))
    loaded = cms->OpenProfileCMYK(bytes.data(), bytes.size()) || loaded;
  // One profile that loaded is enough to need a redraw; with none the view is left as it is.
  if (loaded) child->UpdateViewDirty();
}
