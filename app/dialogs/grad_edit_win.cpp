/*
 * Runs the gradient-map editor window and the small prompt that renames a map. FormCreate fills
 * Maps from the settings folder's grad.xml, or with the ready-made maps if nothing came of it, and
 * closing the window writes Maps back. List draws the rows and names the selected map through
 * Maker(); the handlers change that map in place and then call a refresh such as AfterEdit. A
 * refresh renders the surfaces first and then asks Qt to repaint the widgets that show them. While
 * UpdateControl copies a map into the controls, updating_ keeps the combo box handlers from
 * treating that as a user's edit.
 */
#include "app/dialogs/grad_edit_win.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/owner_drawn.h"
#include "app/windows/control/form_control.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "dizov/file/grad_list_file.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/sys.h"
#include "kelm/base/charcode.h"
#include "kelm/fill/grad_map_preset.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/control_events.h"
#include "platform/dialogs.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

// Both window pointers start as null, so code that reaches a window through them tests them first,
// as ButtonNameClick does before it runs the rename prompt.
TFormGradEdit* FormGradEdit = nullptr;
TFormGradEditName* FormGradEditName = nullptr;

namespace {

// Gives null as long as there is no application object. ForeColor and BackColor test for it and
// fall back to fixed colours; the refreshes hand the pointer on as it is.
kelm::CDizovControl* GradEditControl() { return kelm::AM() != nullptr ? kelm::AM()->control : nullptr; }

// The colour behind the edited strip. Without a system object it is an opaque light grey, 0xF0 in
// each channel, so the strip can be drawn at any time.
kelm::TBpp32 GradEditFormColor() {
  return kelm::AM() != nullptr && kelm::AM()->system != nullptr ? kelm::AM()->system->FormColor()
                                                                 : kelm::TBpp32::FromValue(0xFFF0F0F0u);
}

// Returns the pointer it was given, typed as the concrete widget, so that creating and naming a
// control fit in one expression.
template <class W>
W* GradEditNamed(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QPushButton* GradEditButton(QWidget* parent, const char* name, const char* text, int x, int y, int width) {
  auto* b = GradEditNamed(new QPushButton(QString::fromUtf8(text), parent), name);
  PlaceControl(b, x, y, width, 25);
  return b;
}

QLabel* GradEditLabel(QWidget* parent, const char* name, const char* text, int x, int y, int width) {
  QLabel* l = MakeLabel(parent, name, text);
  PlaceControl(l, x, y, width, 17);
  return l;
}

QComboBox* GradEditList(QWidget* parent, const char* name, int x, int y, int width) {
  QComboBox* c = MakeDropDownList(parent, name);
  c->setGeometry(x, y, width, 22);
  return c;
}

// The box only shows the surface it is pointed at. A change therefore takes two steps: UpdateView
// on the surface, then update() on the box, as in RepaintBars and UpdateViewEdit.
velmio::SurfaceWidget* GradEditBox(QWidget* parent, const char* name, kelm::CImageViewWin32* surface, int x, int y,
                                   int width, int height) {
  auto* box = GradEditNamed(new velmio::SurfaceWidget(parent), name);
  box->setGeometry(x, y, width, height);
  box->SetSurface(surface);
  return box;
}

// Carries the chosen icon's number from GradEditSpeed to FormShow, which turns it into a real
// icon.
constexpr const char* kStandardIconProperty = "velmioStandardIcon";

QToolButton* GradEditSpeed(QWidget* panel, const char* name, QStyle::StandardPixmap icon, const char* hint, int x) {
  auto* b = GradEditNamed(new QToolButton(panel), name);
  b->setAutoRaise(true);
  // The style's icons are looked up when the window is first shown: the first lookup of the
  // process reads the icon theme, which would otherwise cost every start.
  b->setProperty(kStandardIconProperty, int(icon));
  b->setToolTip(QString::fromUtf8(hint));
  b->setGeometry(x, 0, 23, TFormGradEdit::kPanelOpHeight);
  return b;
}

// The ready-made maps in list order: the builder and the name's text with its number suffix
// (0 for none).
using TGradPresetBuilder = kelm::CGradMapMaker (*)(const std::wstring&);
struct TGradPresetRow {
  TGradPresetBuilder build;
  int text;
  int suffix;
};
// InitGradMap appends these 17 rows, then the 5 three-colour maps, then the 14 rows of
// kGradPresetTail, so a fresh list has 36 maps in that order. Some texts occur twice (105 to 108
// serve both Stripe and StripeB), so a name does not identify a map; its index does.
constexpr TGradPresetRow kGradPresetRows[] = {
    {kelm::CGradMapPreset::ForeBG, 111, 0},         {kelm::CGradMapPreset::ForeBG2, 111, 2},
    {kelm::CGradMapPreset::BGFore, 112, 0},         {kelm::CGradMapPreset::BGFore2, 112, 2},
    {kelm::CGradMapPreset::ForeTrans, 113, 0},      {kelm::CGradMapPreset::BarberPole, 103, 0},
    {kelm::CGradMapPreset::BarberPole2, 104, 0},    {kelm::CGradMapPreset::Stripe, 105, 0},
    {kelm::CGradMapPreset::Stripe2, 106, 0},        {kelm::CGradMapPreset::Stripe3, 107, 0},
    {kelm::CGradMapPreset::Stripe4, 108, 0},        {kelm::CGradMapPreset::StripeB, 105, 0},
    {kelm::CGradMapPreset::StripeB2, 106, 0},       {kelm::CGradMapPreset::StripeB3, 107, 0},
    {kelm::CGradMapPreset::StripeB4, 108, 0},       {kelm::CGradMapPreset::Spectrum, 117, 0},
    {kelm::CGradMapPreset::Spectrum2, 117, 2},
};
// The three-colour maps, dark, middle and light as 0xRRGGBB.
struct TGradLinear3Row {
  int text;
  uint32_t dark, middle, light;
};
constexpr TGradLinear3Row kGradLinear3Rows[] = {
    {120, 0x492A05, 0x5EA98C, 0xCCFBF2}, {121, 0x1D0808, 0xB07B65, 0xF6E5DF}, {122, 0x202605, 0x23BC20, 0xE7EFCB},
    {123, 0x29191C, 0xF4940B, 0xF0D7BE}, {124, 0x310008, 0xDC4047, 0xFBEBE9},
};
constexpr TGradPresetRow kGradPresetTail[] = {
    {kelm::CGradMapPreset::TransForeTrans, 109, 0}, {kelm::CGradMapPreset::TransForeTrans2, 109, 2},
    {kelm::CGradMapPreset::Sky, 114, 0},            {kelm::CGradMapPreset::Sky2, 114, 2},
    {kelm::CGradMapPreset::Sky3, 114, 3},           {kelm::CGradMapPreset::Sky4, 114, 4},
    {kelm::CGradMapPreset::Sky5, 114, 5},           {kelm::CGradMapPreset::Sky6, 114, 6},
    {kelm::CGradMapPreset::Sky7, 114, 7},           {kelm::CGradMapPreset::PastelStripe, 115, 0},
    {kelm::CGradMapPreset::PastelStripe2, 115, 2},  {kelm::CGradMapPreset::PastelStripe3, 115, 3},
    {kelm::CGradMapPreset::PastelStripe4, 115, 4},  {kelm::CGradMapPreset::Random, 116, 0},
};

// Text 114 with suffix 3 gives that text followed by " 3"; suffix 0 gives the text alone, with no
// trailing space.
std::wstring GradPresetName(int text, int suffix) {
  std::wstring name = GradStr(text);
  if (suffix != 0) name += L" " + std::to_wstring(suffix);
  return name;
}

// Whether a rendering of the map holds any colour that is not a grey.
bool GradHasHue(const kelm::CGradMapMaker& map) {
  // The map is rendered with the current foreground and background colours, so the answer can
  // change with them: a map made only of those two has a hue when either one is coloured and none
  // when both are grey.
  kelm::CGradMap<kelm::TBpp32> table;
  map.Make(&table, TFormGradEdit::ForeColor(), TFormGradEdit::BackColor());
  for (const kelm::TBpp32& c : table.colors) {
    // A grey has three equal channels; the first entry that breaks this settles the answer. Alpha
    // plays no part.
    if (c.r != c.g || c.g != c.b) return true;
  }
  return false;
}

}  // namespace

// ---- The rename dialog ----

TFormGradEditName::TFormGradEditName(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("名前を編集"));
  EditName = GradEditNamed(new QLineEdit(this), "EditName");
  EditName->setMinimumWidth(225);
  ControlGrid()->addWidget(EditName, 0, 0);
  FitClient(this, 257, 85);
}

// Puts the cursor in the name field each time the prompt appears, so typing can start at once.
void TFormGradEditName::FormShow(shim::TObject*) { EditName->setFocus(); }

// ---- The editor ----

TFormGradEdit::TFormGradEdit(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // Without this Qt delivers no drag events to the window, and dragEnterEvent and dropEvent would
  // not run.
  setAcceptDrops(true);
  PaintHandler = true;
  constexpr int x0 = 204, x1 = 270;
  ScrollBar = GradEditNamed(new QScrollBar(Qt::Vertical, this), "ScrollBar");
  ScrollBar->setGeometry(kListWidth, 0, 17, kClientHeight - kPanelOpHeight);
  ScrollBar->setEnabled(false);
  scroll_ = std::make_unique<velmio::ScrollBarQt>(ScrollBar);
  // Moving the bar has to render the list again, since the rows are painted from a surface that
  // holds only the picture last drawn.
  scroll_->SetOnScroll([this] { UpdateViewList(); });

  LabelName = GradEditLabel(this, "LabelName", "名前", x0, 12, 60);
  EditName = GradEditNamed(new QLineEdit(QStringLiteral("EditName"), this), "EditName");
  EditName->setGeometry(x1, 9, 170, 22);
  // The field only displays the name. Typing happens in the rename prompt, whose result
  // ButtonNameClick copies here.
  EditName->setEnabled(false);
  ButtonName = GradEditButton(this, "ButtonName", "名前を編集", 446, 7, 96);
  LabelType = GradEditLabel(this, "LabelType", "形状", x0, 42, 60);
  ComboBoxType = GradEditList(this, "ComboBoxType", x1, 39, 140);
  LabelSpread = GradEditLabel(this, "LabelSpread", "広がり", x0, 70, 60);
  ComboBoxSpread = GradEditList(this, "ComboBoxSpread", x1, 67, 140);
  LabelHue = GradEditLabel(this, "LabelHue", "色相", x0, 101, 60);
  PaintBoxHue = GradEditBox(this, "PaintBoxHue", &HueBar, x1, 97, 160, 24);
  LabelHueValue = GradEditLabel(this, "LabelHueValue", "0", x1 + 166, 101, 40);
  LabelRepeat = GradEditLabel(this, "LabelRepeat", "繰り返し", x0, 131, 60);
  ComboBoxRepeat = GradEditList(this, "ComboBoxRepeat", x1, 128, 70);
  ComboBoxRepeat->setMaxVisibleItems(32);
  CheckBoxAA = MakeCheckBox(this, "CheckBoxAA", "アンチエイリアシング", true);
  PlaceControl(CheckBoxAA, x0, 158, 200, 20);

  PaintBox = GradEditBox(this, "PaintBox", &Edit, x0, 188, 321, 40);
  PaintBox->setMouseTracking(true);
  // The row's buttons share the room to the form's right margin as their captions need it.
  ButtonAddAnchor = GradEditButton(this, "ButtonAddAnchor", "制御点の追加 (右)", x0, 234, 130);
  // The offsets leave gaps of 3 pixels between the requested widths: 0 + 130 + 3 = 133 for this
  // button and 133 + 107 + 3 = 243 for the next. Widening one caption means moving the buttons
  // after it.
  ButtonRemoveAnchor = GradEditButton(this, "ButtonRemoveAnchor", "制御点の削除", x0 + 133, 234, 107);
  ButtonInvert = GradEditButton(this, "ButtonInvert", "頂点を左右反転", x0 + 243, 234, 96);
  LabelPosition = GradEditLabel(this, "LabelPosition", "LabelPosition", x0, 266, 240);

  GroupBox = GradEditNamed(new QGroupBox(QString::fromUtf8("制御点の色指定"), this), "GroupBox");
  GroupBox->setGeometry(x0, 288, 338, 172);
  RadioButtonFore = GradEditNamed(new QRadioButton(QString::fromUtf8("前景色"), GroupBox), "RadioButtonFore");
  PlaceControl(RadioButtonFore, 10, 22, 90, 20);
  RadioButtonBG = GradEditNamed(new QRadioButton(QString::fromUtf8("背景色"), GroupBox), "RadioButtonBG");
  PlaceControl(RadioButtonBG, 110, 22, 90, 20);
  RadioButtonSpec = GradEditNamed(new QRadioButton(QString::fromUtf8("指定色"), GroupBox), "RadioButtonSpec");
  PlaceControl(RadioButtonSpec, 210, 22, 90, 20);
  PaintBoxColor = GradEditBox(GroupBox, "PaintBoxColor", &ColorImage, 10, 50, 30, 30);
  PaintBoxColor->setMouseTracking(true);
  ButtonFore = GradEditButton(GroupBox, "ButtonFore", "前景色を指定", 50, 53, 126);
  LabelOpacity = GradEditLabel(GroupBox, "LabelOpacity", "不透明度", 10, 94, 60);
  PaintBoxOpacity = GradEditBox(GroupBox, "PaintBoxOpacity", &OpacityBar, 80, 92, 100, 21);
  LabelOpacityPer = GradEditLabel(GroupBox, "LabelOpacityPer", "100 %", 186, 94, 50);
  LabelNext = GradEditLabel(GroupBox, "LabelNext", "次 (右) の色への補完", 10, 120, 160);
  ComboBoxNext = GradEditList(GroupBox, "ComboBoxNext", 10, 140, 160);
  ButtonInterpAll = GradEditButton(GroupBox, "ButtonInterpAll", "全ての制御点に適用", 176, 139, 150);

  ButtonRevert = GradEditButton(this, "ButtonRevert", "設定を元に戻す", x0, 468, 120);
  ButtonDefault = GradEditButton(this, "ButtonDefault", "初期値として設定", x0 + 126, 468, 120);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, kClientWidth - 8, 498);
  // OK and Cancel belong to the filter role only: SetFilterMode shows them and FormHide hides them
  // again.
  BitBtnOk->hide();
  BitBtnCancel->hide();

  PanelOp = GradEditNamed(new QFrame(this), "PanelOp");
  PanelOp->setGeometry(0, kClientHeight - kPanelOpHeight, kClientWidth, kPanelOpHeight);
  SpeedButtonAdd = GradEditSpeed(PanelOp, "SpeedButtonAdd", QStyle::SP_FileIcon, "追加", 2);
  SpeedButtonRemove = GradEditSpeed(PanelOp, "SpeedButtonRemove", QStyle::SP_TrashIcon, "削除", 26);
  SpeedButtonDup = GradEditSpeed(PanelOp, "SpeedButtonDup", QStyle::SP_FileDialogNewFolder, "複製", 50);
  SpeedButtonExport = GradEditSpeed(PanelOp, "SpeedButtonExport", QStyle::SP_DialogSaveButton, "エクスポート", 74);
  SpeedButtonImport = GradEditSpeed(PanelOp, "SpeedButtonImport", QStyle::SP_DialogOpenButton, "インポート", 98);
  setFixedSize(kClientWidth, kClientHeight);

  // Qt emits clicked for a user's click but not for setChecked, so UpdateControl can set the check
  // box without running CheckBoxAAClick.
  const auto click = [](QAbstractButton* b, auto handler) { QObject::connect(b, &QAbstractButton::clicked, b, handler); };
  click(SpeedButtonAdd, [this] { SpeedButtonAddClick(); });
  click(SpeedButtonRemove, [this] { SpeedButtonRemoveClick(); });
  click(SpeedButtonDup, [this] { SpeedButtonDupClick(); });
  click(SpeedButtonExport, [this] { SpeedButtonExportClick(); });
  click(SpeedButtonImport, [this] { SpeedButtonImportClick(); });
  click(ButtonName, [this] { ButtonNameClick(); });
  click(CheckBoxAA, [this] { CheckBoxAAClick(); });
  click(ButtonRevert, [this] { ButtonRevertClick(); });
  click(ButtonDefault, [this] { ButtonDefaultClick(); });
  click(ButtonAddAnchor, [this] { ButtonAddAnchorClick(); });
  click(ButtonRemoveAnchor, [this] { ButtonRemoveAnchorClick(); });
  click(ButtonInvert, [this] { ButtonInvertClick(); });
  click(RadioButtonFore, [this] { RadioButtonForeClick(); });
  click(RadioButtonBG, [this] { RadioButtonBGClick(); });
  click(RadioButtonSpec, [this] { RadioButtonSpecClick(); });
  click(ButtonFore, [this] { ButtonForeClick(); });
  click(ButtonInterpAll, [this] { ButtonInterpAllClick(); });
  shim::OnSelect(ComboBoxType, [this] { ComboBoxTypeSelect(); });
  shim::OnSelect(ComboBoxSpread, [this] { ComboBoxSpreadSelect(); });
  shim::OnSelect(ComboBoxRepeat, [this] { ComboBoxRepeatSelect(); });
  shim::OnSelect(ComboBoxNext, [this] { ComboBoxNextSelect(); });
  // This is where a new name reaches the map: setText on EditName is enough. UpdateControl
  // triggers it too, but then it writes the map's own name back, which changes nothing. The
  // handler is connected after the field got its initial text, so that text is not taken for a
  // name.
  QObject::connect(EditName, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (kelm::CGradMapMaker* m = Maker()) m->SetName(text.toStdWString());
  });
  shim::OnMouse(PaintBox, {[this](int x, int y) { PaintBoxMouseDown(x, y); },
                           [this](int x, int y) { PaintBoxMouseMove(x, y); },
                           [this](int x, int y) { PaintBoxMouseUp(x, y); }});
  shim::OnMouse(PaintBoxHue, {[this](int x, int y) { PaintBoxHueMouseDown(x, y); },
                              [this](int x, int y) { PaintBoxHueMouseMove(x, y); },
                              [this](int x, int y) { PaintBoxHueMouseUp(x, y); }});
  shim::OnMouse(PaintBoxOpacity, {[this](int x, int y) { PaintBoxOpacityMouseDown(x, y); },
                                  [this](int x, int y) { PaintBoxOpacityMouseMove(x, y); },
                                  [this](int x, int y) { PaintBoxOpacityMouseUp(x, y); }});
  // The colour box has no release handler; pressing and moving are all it reacts to.
  shim::OnMouse(PaintBoxColor,
                {[this](int, int) { PaintBoxColorMouseDown(); }, [this](int, int) { PaintBoxColorMouseMove(); }, nullptr});
}

TFormGradEdit::~TFormGradEdit() = default;

void TFormGradEdit::FormCreate(shim::TObject*) {
  // The window starts as the plain editor; UpdateChild previews nothing until SetFilterMode sets
  // this flag.
  FilterModeOn = false;
  ColorImage.Resize(PaintBoxColor->width(), PaintBoxColor->height());
  ColorImage.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  HueBar.InitPos(0, 0, PaintBoxHue->width(), PaintBoxHue->height());
  // The hue runs from 0 to 359 degrees; 360 would be the same hue as 0.
  HueBar.InitRange(0, 359, 359);
  HueBar.AddPos(0);
  OpacityBar.InitPos(0, 0, PaintBoxOpacity->width(), PaintBoxOpacity->height());
  OpacityBar.InitRange(0, 100, 100);
  OpacityBar.AddPos(100);
  const auto fill = [](QComboBox* box, int first, int last) {
    for (int i = first; i <= last; ++i) box->addItem(NStr(i));
    box->setCurrentIndex(0);
  };
  // The handlers cast the list index straight to the enumeration, and UpdateControl does the
  // reverse. The order of texts 10 to 12, and of 15 to 17 below, must therefore follow the
  // enumerators' values.
  fill(ComboBoxType, 10, 12);
  fill(ComboBoxSpread, 15, 17);
  // Texts 20 to 25 make six entries, indices 0 to 5, the same range that IndexToInterp and
  // InterpToIndex let through.
  fill(ComboBoxNext, 20, 25);
  // Entry i stands at index i - 1, so a repeat of 1 is index 0 and 32 is index 31. UpdateControl
  // subtracts the 1 and ComboBoxRepeatSelect adds it again.
  for (int i = 1; i <= 32; ++i) ComboBoxRepeat->addItem(QString::number(i));
  ComboBoxRepeat->setCurrentIndex(0);
  // List keeps working on this same Maps, so it is tied to it before the loading below fills it.
  List.Init(&Maps, scroll_.get());
  OpenSettings();
  // Covers a first start without a file as well as a file from which no whole map could be read.
  // The editor then still has a map to select.
  if (Maps.empty()) InitGradMap();
  ResizePanels();
  // Showing the window draws the list afresh (FormShow): drawing it now, hidden at start-up,
  // would be thrown away.
  if (isVisible()) {
    UpdateViewList();
    UpdateViewEdit();
  }
  UpdateControl();
  SetCaption(NStr(0));
}

std::wstring TFormGradEdit::Str(int index) { return GradStr(index); }
QString TFormGradEdit::NStr(int index) { return QString::fromStdWString(GradStr(index)); }

// Without a control the foreground is opaque black and the background, below, opaque white, so
// maps that use these two colours can still be rendered.
kelm::TBpp32 TFormGradEdit::ForeColor() {
  const kelm::CDizovControl* c = GradEditControl();
  return c != nullptr ? c->Color() : kelm::TBpp32::FromValue(0xFF000000u);
}

kelm::TBpp32 TFormGradEdit::BackColor() {
  const kelm::CDizovControl* c = GradEditControl();
  return c != nullptr ? c->ColorBG() : kelm::TBpp32::FromValue(0xFFFFFFFFu);
}

// Index and interpolation value are the same number from 0 to 5; anything else becomes 1. A combo
// box without a selection (-1) gives 1, and so does a value of 6.
int TFormGradEdit::IndexToInterp(int index) { return index >= 0 && index <= 5 ? index : 1; }
int TFormGradEdit::InterpToIndex(int interp) { return interp >= 0 && interp <= 5 ? interp : 1; }

// The result points to the map itself, so setters called on it change what SaveSettings later
// writes. Inserting into Maps or erasing from it can invalidate the pointer; fetch it again
// afterwards. The callers test it for null.
kelm::CGradMapMaker* TFormGradEdit::Maker() { return List.Maker(); }

void TFormGradEdit::ResizePanels() {
  // The list fills the area left of the scroll bar and above the button panel. The bar's x is
  // therefore the list's width, and the mouse handlers use the same x as their limit.
  List.OnResize(ScrollBar->x(), ClientHeight() - kPanelOpHeight);
  Edit.OnResize(PaintBox->width(), PaintBox->height());
}

void TFormGradEdit::FormResize(shim::TObject*) { ResizePanels(); }

// ---- The list file ----

std::wstring TFormGradEdit::GradFilePath() const {
  const std::wstring folder = MainForm != nullptr ? MainForm->SettingFolder : std::wstring();
  // The file name is appended directly, so SettingFolder has to end with its separator. An empty
  // result means there is nowhere to store the list, and both loading and saving then do nothing.
  return folder.empty() ? std::wstring() : folder + L"grad.xml";
}

void TFormGradEdit::InitGradMap() {
  for (const TGradPresetRow& r : kGradPresetRows) Maps.push_back(r.build(GradPresetName(r.text, r.suffix)));
  // The table holds colours without alpha; setting the top byte makes them opaque: 0x492A05
  // becomes 0xFF492A05.
  const auto colour = [](uint32_t rgb) { return kelm::TBpp32::FromValue(0xFF000000u | rgb); };
  for (const TGradLinear3Row& r : kGradLinear3Rows) {
    Maps.push_back(kelm::CGradMapPreset::Linear3(GradStr(r.text), colour(r.dark), colour(r.middle), colour(r.light)));
  }
  for (const TGradPresetRow& r : kGradPresetTail) Maps.push_back(r.build(GradPresetName(r.text, r.suffix)));
}

void TFormGradEdit::OpenSettings() {
  const std::wstring path = GradFilePath();
  // A missing file is no error: Maps stays empty without a message and FormCreate puts in the
  // ready-made maps.
  if (path.empty() || !kelm::IsFileExists(path)) return;
  std::string error;
  // The outcome is judged by the error text, not by the number of maps, because a damaged file can
  // still have yielded some.
  kelm::CDizovFileGrad::OpenList(path, Maps, &error);
  if (error.empty()) return;
  // Only the maps read whole stay: the damaged one is as far as it was read.
  if (!Maps.empty()) Maps.pop_back();
  // The next close writes what was read (or the ready-made maps) over it: the user's file goes
  // aside first, under a name no earlier failure took.
  std::wstring aside;
  std::error_code ec;
  // The names tried are grad.xml.unreadable, then grad.xml.unreadable2, grad.xml.unreadable3 and
  // so on, stopping at the first that does not exist.
  for (int n = 1; n < 1000; ++n) {
    aside = path + L".unreadable" + (n > 1 ? std::to_wstring(n) : std::wstring());
    if (!kelm::IsFileExists(aside)) break;
  }
  std::filesystem::rename(std::filesystem::path(kelm::unicode_to_utf8(path)),
                          std::filesystem::path(kelm::unicode_to_utf8(aside)), ec);
  // The message names the place where the file is now: the new name if the move worked, the old
  // one if it failed. With ec passed in, a failed rename reports there instead of throwing, so
  // start-up goes on.
  Say(30, ec ? path : aside);
}

// False means nothing was stored. Only a failed write is reported to the user; a missing settings
// folder is passed over silently.
bool TFormGradEdit::SaveSettings() {
  const std::wstring path = GradFilePath();
  if (path.empty()) return false;
  if (kelm::CDizovFileGrad::SaveList(path, Maps)) return true;
  Say(32, path);
  return false;
}

void TFormGradEdit::Say(int text, const std::wstring& path) {
  kelm::NDialog::Show(this, Str(text) + L"\n" + path, kelm::NDialog::TYPE_WARNING);
}

// ---- Refreshes ----

void TFormGradEdit::UpdateViewList() {
  List.UpdateView(GradEditControl());
  // Only the list's rectangle is repainted; the controls to its right are not touched. FormPaint
  // then copies the freshly rendered surface.
  update(0, 0, ScrollBar->x(), ClientHeight() - kPanelOpHeight);
}

// Drops the stored picture of one row, so that a change to a single map does not make the others
// render again.
void TFormGradEdit::UpdateViewList(int index) {
  List.ClearCache((unsigned long long)index);
  UpdateViewList();
}

void TFormGradEdit::UpdateViewEdit() {
  Edit.UpdateView(GradEditControl(), Maker(), GradEditFormColor());
  PaintBox->update();
}

void TFormGradEdit::UpdateView() {
  UpdateViewList();
  UpdateViewEdit();
}

namespace {

void GradEditToolOptions() {
  // The tool options are refreshed along with the editor, provided that window exists.
  if (FormControl != nullptr) FormControl->UpdateView();
}

}  // namespace

// The refresh after a change to the selected map: its row, the strip, the filter preview, the tool
// options and lastly the controls, which read the map's new values. The wait cursor lasts until
// the function returns.
void TFormGradEdit::AfterEdit() {
  kelm::CWaitCursor wait;
  UpdateViewList(List.GetIndex());
  UpdateViewEdit();
  UpdateChild();
  GradEditToolOptions();
  UpdateControl();
}

// Like AfterEdit, but for changes that can touch more than the selected row: the pictures of all
// rows are dropped.
void TFormGradEdit::AfterEditAll() {
  kelm::CWaitCursor wait;
  List.ClearCache();
  UpdateViewList();
  UpdateViewEdit();
  UpdateChild();
  GradEditToolOptions();
  UpdateControl();
}

// For a changed number of maps: the list is laid out again before it is drawn, and the strip and
// controls then follow whichever map is selected now.
void TFormGradEdit::AfterAddRemove() {
  kelm::CWaitCursor wait;
  ResizePanels();
  UpdateViewList();
  UpdateViewEdit();
  UpdateControl();
}

void TFormGradEdit::UpdateControl() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  {
    // Setting a combo box's index could run its select handler, which would write to the map and
    // start AfterEdit, and that ends in UpdateControl again. The handlers return while this guard
    // lives; the inner braces end it before the bars are repainted.
    TUpdating hold(updating_);
    EditName->setText(QString::fromStdWString(m->GetName()));
    ComboBoxType->setCurrentIndex(int(m->GetType()));
    ComboBoxSpread->setCurrentIndex(int(m->GetSpread()));
    // A conic gradient makes no use of the spread setting here, so its box is greyed out; the
    // stored value stays and shows again with another type.
    ComboBoxSpread->setEnabled(m->GetType() != kelm::GRAD_CONIC);
    CheckBoxAA->setChecked(m->GetAA());
    ButtonRevert->setEnabled(m->RevertButtonEnabled());
    ButtonDefault->setEnabled(m->DefaultButtonEnabled());
    LabelHueValue->setText(QString::number(m->GetHue()));
    HueBar.SetPosForce(0, m->GetHue());
    // Turning the hue does nothing to greys, so the bar is disabled for a map whose rendering has
    // none but greys.
    HueBar.SetEnabled(GradHasHue(*m));
    ComboBoxRepeat->setCurrentIndex(m->GetRepeat() - 1);
    UpdateAnchorControl();
  }
  RepaintBars();
}

// The bars have to be rendered before their boxes are updated, or the boxes would show the
// previous positions.
void TFormGradEdit::RepaintBars() {
  const double mag = kelm::CDizov::UIMag();
  OpacityBar.UpdateView(mag);
  HueBar.UpdateView(mag);
  PaintBoxOpacity->update();
  PaintBoxHue->update();
  PaintBoxColor->update();
  update();
}

// The list is no widget of its own but is painted on the window at 0, 0. Its mouse events
// therefore arrive at the form, which has to check x itself.
void TFormGradEdit::FormPaint(shim::TObject*) {
  QPainter painter(this);
  PaintSurface(painter, List.Surface(), 0, 0);
}

// ---- Life of the window ----

void TFormGradEdit::FormShow(shim::TObject*) {
  for (QToolButton* b : PanelOp->findChildren<QToolButton*>()) {
    const QVariant icon = b->property(kStandardIconProperty);
    // Buttons that already have their icon are skipped, so the lookup happens on the first showing
    // only.
    if (!icon.isValid() || !b->icon().isNull()) continue;
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon.toInt())));
  }
  // The foreground and background colours may have changed while the window was hidden, and row
  // pictures of maps that use them would be out of date.
  List.ClearCache();
  UpdateView();
  // Has an effect only in the filter role; in the editor role UpdateChild returns at once.
  UpdateChild();
}

void TFormGradEdit::FormHide(shim::TObject*) {
  SetCaption(NStr(0));
  // Hiding always leads back to the editor role, so SetFilterMode is needed again before each run
  // as a filter.
  FilterModeOn = false;
  BitBtnOk->hide();
  BitBtnCancel->hide();
}

void TFormGradEdit::FormClose(shim::TObject*, shim::TCloseAction&) { SaveSettings(); }

// ---- The list ----

void TFormGradEdit::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  // Kept for FormDblClick, which is given no position. It is stored before the range check, so a
  // press beside the list replaces an older x inside it.
  LastDownX = x;
  if (x >= ScrollBar->x()) return;
  kelm::CWaitCursor wait;
  List.OnMouseDown(x, y);
  // The selected control point is an index into the map shown before; the newly chosen map may
  // have fewer points, so the selection returns to the first.
  Edit.SetSelected(0);
  UpdateView();
  GradEditToolOptions();
  UpdateControl();
  UpdateChild();
}

void TFormGradEdit::FormMouseMove(shim::TObject*, shim::TShiftState, int x, int y) {
  // A drag that began in the list goes on when the pointer leaves it to the right; without the
  // Dragging test the drag would freeze at the edge. The release below follows the same rule, so
  // such a drag also gets its end.
  if (x >= ScrollBar->x() && !List.Dragging()) return;
  List.OnMouseMove(x, y);
  UpdateView();
}

void TFormGradEdit::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  if (x >= ScrollBar->x() && !List.Dragging()) return;
  kelm::CWaitCursor wait;
  List.OnMouseUp(x, y);
  UpdateView();
}

void TFormGradEdit::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int x, int, bool& handled) {
  if (x >= ScrollBar->x()) return;
  // One wheel step is 30 units, scaled to the interface's magnification. Beside the list, handled
  // stays as it was, so the event can be dealt with elsewhere.
  kelm::ForceSetScrollBar(scroll_.get(), scroll_->Position() + kelm::CDizov::MagInt(30));
  UpdateViewList();
  handled = true;
}

void TFormGradEdit::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int x, int, bool& handled) {
  if (x >= ScrollBar->x()) return;
  kelm::ForceSetScrollBar(scroll_.get(), scroll_->Position() - kelm::CDizov::MagInt(30));
  UpdateViewList();
  handled = true;
}

void TFormGradEdit::FormDblClick(shim::TObject*) {
  // A modal run ended by the close box counts as Cancel.
  if (LastDownX < ScrollBar->x()) close();
}

// ---- List buttons ----

void TFormGradEdit::SpeedButtonAddClick() {
  kelm::CGradMapMaker m;
  m.Init(Str(2), kelm::GRAD_LINEAR, kelm::GRAD_PAD);
  m.SetHasDefault(false);
  // A new map runs from the foreground colour at 0.0 to the background colour at 1.0, so it
  // follows the colours chosen in the application.
  m.AddAnchor(kelm::CGradMapMaker::fore, 1.0, kelm::CGradMapMaker::linear, 0.0);
  m.AddAnchor(kelm::CGradMapMaker::bg, 1.0, kelm::CGradMapMaker::linear, 1.0);
  m.Close(m.Anchors(), true);
  const int index = List.GetIndex();
  // The new map goes right after the selected one and becomes the selection: with index 3 selected
  // it lands at 4. In an empty list it goes to 0.
  const size_t at = Maps.empty() ? 0 : size_t(index) + 1;
  Maps.insert(Maps.begin() + std::ptrdiff_t(at), std::move(m));
  // An insertion shifts the index of every later row, so pictures stored by index would belong to
  // the wrong maps.
  List.ClearCache();
  List.SetIndex(int(at));
  AfterAddRemove();
}

void TFormGradEdit::SpeedButtonRemoveClick() {
  kelm::CGradMapMaker* m = Maker();
  // The last remaining map cannot be deleted; the editor keeps at least one to select.
  if (Maps.size() <= 1 || m == nullptr) return;
  const std::wstring text = Str(5) + L"\n\n" + m->GetName();
  if (kelm::NDialog::Show(this, text, kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK_CANCEL) !=
      kelm::NDialog::RESULT_OK) {
    return;
  }
  const int index = List.GetIndex();
  Maps.erase(Maps.begin() + index);
  // Any deletion but the first map's selects the map before it; the first map's successor takes
  // its place at 0.
  List.SetIndex(index - 1);
  List.ClearCache();
  AfterAddRemove();
}

void TFormGradEdit::SpeedButtonDupClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  const int index = List.GetIndex();
  const kelm::CGradMapMaker copy = *m;
  // The copy takes the selected index and pushes the original one place down. Duplicating map 4
  // leaves the copy at 4 and the original at 5, and as the selection stays at 4, it is the copy
  // that gets edited next.
  Maps.insert(Maps.begin() + index, copy);
  List.ClearCache();
  AfterAddRemove();
}

void TFormGradEdit::SpeedButtonExportClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  const QString filter = shim::QtFilterFromBars(NStr(7));
  int filterIndex = 1;
  // The save dialog opens with a file name proposed by the map itself; vlg is the extension handed
  // over as the default.
  QString file = QString::fromStdWString(m->ExportFileName());
  if (!shim::Dialogs::SaveFile(this, QString(), filter, &filterIndex, QString(), &file, QStringLiteral("vlg"), true)) {
    return;
  }
  const std::wstring path = file.toStdWString();
  if (!kelm::CDizovFileGrad::ExportVLG(path, *m)) Say(32, path);
}

void TFormGradEdit::SpeedButtonImportClick() {
  const QString filter = shim::QtFilterFromBars(NStr(7));
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), filter, &filterIndex, QString(), &file)) return;
  const std::wstring path = file.toStdWString();
  if (!kelm::CDizovFileGrad::ImportVLG(path, Maps, List.GetIndex())) Say(31, path);
  AfterAddRemove();
}

void TFormGradEdit::DropFiles(const std::vector<std::wstring>& paths) {
  std::wstring failed;
  for (const std::wstring& path : paths) {
    // A file that fails does not stop the rest. The failed paths are gathered one per line and
    // reported in a single message after the list has been refreshed.
    if (!kelm::CDizovFileGrad::ImportVLG(path, Maps, List.GetIndex())) failed += (failed.empty() ? L"" : L"\n") + path;
  }
  AfterAddRemove();
  if (!failed.empty()) Say(31, failed);
}

void TFormGradEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Any kind of URL is accepted here; the sorting out happens at the drop, where only local files
  // are taken and a drop without one is ignored.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormGradEdit::dropEvent(QDropEvent* event) {
  std::vector<std::wstring> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  DropFiles(paths);
}

// ---- Map-wide properties ----

void TFormGradEdit::ButtonNameClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || FormGradEditName == nullptr) return;
  FormGradEditName->EditName->setText(QString::fromStdWString(m->GetName()));
  // Anything but OK leaves the map's name as it was.
  if (FormGradEditName->Run() != shim::mrOk) return;
  // Changing the field's text runs its textChanged handler, which stores the name in the map. The
  // row is redrawn only after that, or it would show the old name.
  EditName->setText(FormGradEditName->EditName->text());
  // The row shows the name too.
  UpdateViewList(List.GetIndex());
}

void TFormGradEdit::ComboBoxTypeSelect() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || updating_) return;
  m->SetType(kelm::TGradType(ComboBoxType->currentIndex()));
  AfterEdit();
}

void TFormGradEdit::ComboBoxSpreadSelect() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || updating_) return;
  m->SetSpread(kelm::TGradSpread(ComboBoxSpread->currentIndex()));
  UpdateControl();
  UpdateView();
  GradEditToolOptions();
}

void TFormGradEdit::ComboBoxRepeatSelect() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || updating_) return;
  m->SetRepeat(ComboBoxRepeat->currentIndex() + 1);
  AfterEdit();
}

void TFormGradEdit::CheckBoxAAClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || updating_) return;
  m->SetAA(CheckBoxAA->isChecked());
  AfterEdit();
}

void TFormGradEdit::ButtonRevertClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  // AfterEdit must follow, since the controls still show the values from before the revert.
  m->Revert();
  AfterEdit();
}

void TFormGradEdit::ButtonDefaultClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  m->SetAsDefault();
  AfterEdit();
}

void TFormGradEdit::PaintBoxHueMouseDown(int x, int y) {
  HueBar.OnMouseDown(x, y);
  RepaintBars();
}

void TFormGradEdit::PaintBoxHueMouseMove(int x, int y) {
  HueBar.OnMouseMove(x, y);
  // Moving the pointer over the bar without a drag changes nothing that needs redrawing.
  if (!HueBar.Dragging()) return;
  RepaintBars();
  // During a drag only the bar and this number follow the pointer. The map keeps its old hue until
  // the release, so the list, the strip and the filter preview are rendered once and not at every
  // move.
  LabelHueValue->setText(QString::number(int(HueBar.Pos(0))));
}

void TFormGradEdit::PaintBoxHueMouseUp(int x, int y) {
  HueBar.OnMouseUp(x, y);
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  // The bar's position is cut to a whole degree, just as in the label, so the map gets the number
  // the user saw.
  m->SetHue(int(HueBar.Pos(0)));
  AfterEdit();
}
