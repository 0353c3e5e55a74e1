/*
 * Edits a brush through a private copy, brushInfo, so a caller's brush changes only when it asks
 * for that. GetBrushInfo copies a brush in and fills the controls, SetDefaultSetting may then load
 * a type's defaults, the handlers change the copy and redraw the preview, and SetBrushInfo writes
 * the result to a target after OK. That last step reads some values from the controls and others
 * from brushInfo, so a handler must keep the two in step. FormCreate has to fill the lists first,
 * since brush values are stored as positions in them.
 */
#include "app/windows/brush/form_brush_design.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/windows/control_names.h"
#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/owner_drawn.h"
#include "app/windows/brush/form_brush.h"
#include "app/translation/window_text.h"
#include "dizov/brush/brush_preview.h"
#include "dizov/file/brush_texture.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/text/text_render.h"
#include "kelm/ui/color_palette.h"
#include "kelm/win/color_dialog.h"
#include "kelm/win/file_enum.h"
#include "platform/control_events.h"
#include "platform/form_base.h"
#include "platform/number_text.h"
#include "platform/surface_widget.h"
#include "platform/up_down.h"

TFormBrushDesign* FormBrushDesign = nullptr;

namespace {

constexpr kelm::TBpp32 kDesignWhite{255, 255, 255, 255};
constexpr kelm::TBpp32 kDesignBlack{0, 0, 0, 255};
constexpr kelm::TBpp32 kDesignBlue{255, 0, 0, 255};  // b, g, r, a

// Bitmap-family entries in list order.
constexpr kelm::TBrushType kBitmapTypes[] = {kelm::BRUSH_BITMAP,      kelm::BRUSH_BITMAP_WC, kelm::BRUSH_SCATTER,
                                             kelm::BRUSH_SCATTER_WC,  kelm::BRUSH_SCATTER_MIX,
                                             kelm::BRUSH_PATTERN,     kelm::BRUSH_ROLLER};
// Runs parallel to kBitmapTypes and kBitmapSetters: entry 2 is BRUSH_SCATTER, text 9 and
// SetScatter. An entry added to or moved in one must change in all three, or the list would show
// one type and set another.
constexpr int kBitmapTexts[] = {8, 12, 9, 10, 16, 13, 14};
// Pen-family entries in list order and the calls that set them.
constexpr void (kelm::CBrushInfo::*kPenSetters[])() = {
    &kelm::CBrushInfo::SetPen,  &kelm::CBrushInfo::SetEraser, &kelm::CBrushInfo::SetWC,
    &kelm::CBrushInfo::SetAir,  &kelm::CBrushInfo::SetEdge,   &kelm::CBrushInfo::SetEdge2,
    &kelm::CBrushInfo::SetBlur, &kelm::CBrushInfo::SetFinger, &kelm::CBrushInfo::SetMix};
constexpr void (kelm::CBrushInfo::*kBitmapSetters[])() = {
    &kelm::CBrushInfo::SetBitmap,     &kelm::CBrushInfo::SetBitmapWC, &kelm::CBrushInfo::SetScatter,
    &kelm::CBrushInfo::SetScatterWC,  &kelm::CBrushInfo::SetScatterMix, &kelm::CBrushInfo::SetPattern,
    &kelm::CBrushInfo::SetRoller};
// Pen-family entry of types 0..9 (DotAA shows "Pen").
constexpr int kPenIndexOfType[] = {0, 3, 2, 1, 0, 4, 5, 6, 7, 8};
// Draw-colour entries: fore, background, specified, transparent.
constexpr kelm::CBrushUnifiedTip::TDrawColor kDrawColors[] = {
    kelm::CBrushUnifiedTip::COLOR_FORE, kelm::CBrushUnifiedTip::COLOR_BG, kelm::CBrushUnifiedTip::COLOR_SPEC,
    kelm::CBrushUnifiedTip::COLOR_TRANS};
constexpr const char* kWidthItems[] = {"0.5", "0.7", "1",   "1.5", "2",   "3",   "4",    "5",    "7",
                                       "10",  "12",  "15",  "20",  "30",  "40",  "50",   "70",   "100",
                                       "150", "200", "300", "400", "500", "700", "1000", "1500", "2000"};

bool BitmapFamily(kelm::TBrushType t) {
  // Relies on the enum's order: whatever lies between BRUSH_BITMAP and BRUSH_SCATTER_MIX counts as
  // a bitmap type, while pattern and roller are tested by name.
  return (t >= kelm::BRUSH_BITMAP && t <= kelm::BRUSH_SCATTER_MIX) || t == kelm::BRUSH_PATTERN ||
         t == kelm::BRUSH_ROLLER;
}

int BitmapIndexOfType(kelm::TBrushType t) {
  for (int i = 0; i < int(std::size(kBitmapTypes)); ++i) {
    if (kBitmapTypes[i] == t) return i;
  }
  // A type without an entry falls back to the first one.
  return 0;
}

bool EraserTool() { return kelm::AM()->tool != nullptr && kelm::AM()->tool->IsBrushEraser(); }

QString DesignText(const std::wstring& s) { return QString::fromStdWString(s); }

// The language prefix of texture names: the interface language's code and ':'.
std::wstring DesignLanguagePrefix() {
  // Locales other than English and Chinese get the Japanese names.
  const kelm::NLanguage lang = kelm::SLocale() == kelm::SLOCALE_ENGLISH   ? kelm::NLanguage::en
                               : kelm::SLocale() == kelm::SLOCALE_CHINESE ? kelm::NLanguage::zh_Hans
                                                                          : kelm::NLanguage::ja;
  const std::string code = kelm::NLanguageString(lang);
  // Widening character by character is enough because language codes are plain ASCII.
  return std::wstring(code.begin(), code.end()) + L":";
}

// A paint box that shows a surface and hands its mouse events on with their button and the held
// buttons and keys.
class DesignBox : public QWidget {
 public:
  // The surface belongs to the dialog, and the box only paints what it holds: a change shows after
  // update(). Tracking is on so that moves also arrive with no button held, which the sliders are
  // sent too.
  DesignBox(QWidget* parent, const char* name, kelm::CImageViewWin32* surface) : QWidget(parent), surface_(surface) {
    setObjectName(QString::fromLatin1(name));
    setMouseTracking(true);
  }
  std::function<void(shim::TMouseButton, shim::TShiftState, int, int)> down;
  std::function<void(shim::TShiftState, int, int)> move;
  std::function<void(shim::TMouseButton, int, int)> up;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (surface_ == nullptr) return;
    QPainter p(this);
    p.drawImage(0, 0, velmio::SurfaceImage(*surface_));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (down) down(Button(e), shim::ShiftStateOf(e->modifiers(), e->buttons()), Px(e), Py(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (move) move(shim::ShiftStateOf(e->modifiers(), e->buttons()), Px(e), Py(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (up) up(Button(e), Px(e), Py(e));
  }

 private:
  static shim::TMouseButton Button(const QMouseEvent* e) {
    return e->button() == Qt::RightButton ? shim::mbRight : e->button() == Qt::MiddleButton ? shim::mbMiddle : shim::mbLeft;
  }
  // Rounded down, not towards zero: -0.5 becomes -1 and fails the handlers' x < 0 test, where a
  // plain cast would make it 0 and count as inside.
  static int Px(const QMouseEvent* e) { return int(std::floor(e->position().x())); }
  static int Py(const QMouseEvent* e) { return int(std::floor(e->position().y())); }
  kelm::CImageViewWin32* surface_;
};

QLabel* DesignLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  QLabel* l = MakeLabel(parent, name, text);
  l->adjustSize();
  l->move(x, y);
  return l;
}

QCheckBox* DesignCheck(QWidget* parent, const char* name, const char* text, int x, int y) {
  QCheckBox* c = MakeCheckBox(parent, name, text, false);
  PlaceControl(c, x, y, 129, 17);
  return c;
}

QComboBox* DesignList(QWidget* parent, const char* name, int x, int y, int w, int rows) {
  QComboBox* c = MakeDropDownList(parent, name);
  c->setMaxVisibleItems(rows);
  c->setGeometry(x, y, w, 22);
  return c;
}

// A frame of half-black lines round the image's edge.
void DesignFrame(kelm::CImage32* image) {
  const int w = image->Width(), h = image->Height();
  const double r = w < 2 ? 1 : w - 1;
  const double b = h < 2 ? 1 : h - 1, b2 = h < 2 ? 0 : h - 2;
  // The horizontal lines take the corners and the vertical ones start a pixel in: for 76 x 76 they
  // run from 1 to 74. Overlapping half-transparent lines would make the corners darker.
  kelm::DrawLine(image, 0, 0, r, 0, kDesignBlack, 128);
  kelm::DrawLine(image, 0, b, r, b, kDesignBlack, 128);
  kelm::DrawLine(image, 0, 1, 0, b2, kDesignBlack, 128);
  kelm::DrawLine(image, r, 1, r, b2, kDesignBlack, 128);
}

}  // namespace

// Builds and connects the controls with English design texts. The lists, apart from the widths,
// stay empty until FormCreate, which also sizes the surfaces the boxes paint.
TFormBrushDesign::TFormBrushDesign(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QStringLiteral("Brush Property"));
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));
  f.setPixelSize(12);
  setFont(f);
  PaintHandler = true;

  PaintBoxPrev = new QWidget(this);
  PaintBoxPrev->setObjectName(QStringLiteral("PaintBoxPrev"));
  PaintBoxPrev->setGeometry(0, 0, 529, 120);
  // Never shown: it marks the place and size of the preview, which FormPaint draws straight onto
  // the form.
  PaintBoxPrev->hide();

  LabelName = DesignLabel(this, "LabelName", "Name", 8, 136);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setGeometry(64, 133, 152, 22);
  LabelStyle = DesignLabel(this, "LabelStyle", "Style", 8, 164);
  ComboBoxType = DesignList(this, "ComboBoxType", 64, 159, 152, 20);
  LabelSize = DesignLabel(this, "LabelSize", "Size", 8, 192);
  ComboBoxWidth = new QComboBox(this);
  ComboBoxWidth->setObjectName(QStringLiteral("ComboBoxWidth"));
  ComboBoxWidth->setEditable(true);
  // A typed size is neither added to the list nor completed to a listed one, so typing 1 is not
  // turned into 1.5 or 1000.
  ComboBoxWidth->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxWidth->setCompleter(nullptr);
  ComboBoxWidth->setMaxVisibleItems(40);
  ComboBoxWidth->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBoxWidth->setGeometry(64, 188, 57, 22);
  for (const char* s : kWidthItems) ComboBoxWidth->addItem(QString::fromLatin1(s));
  UpDownSize = new shim::TUpDown(this);
  UpDownSize->setObjectName(QStringLiteral("UpDownSize"));
  UpDownSize->SetRange(0, 10000);
  // Only the direction of a click is used, never the position. Starting in the middle of the range
  // leaves room both ways.
  UpDownSize->SetPosition(5000);
  UpDownSize->setGeometry(123, 188, 17, 20);
  LabelPixle = DesignLabel(this, "LabelPixle", "pixel", 146, 192);
  LabelMin = DesignLabel(this, "LabelMin", "Min", 8, 218);
  PaintBoxMin = new DesignBox(this, "PaintBoxMin", &trackMin);
  PaintBoxMin->setGeometry(64, 216, 100, 17);
  LabelMinValue = DesignLabel(this, "LabelMinValue", "---%", 170, 218);
  LabelAlpha = DesignLabel(this, "LabelAlpha", "Opacity", 8, 244);
  PaintBoxAlpha = new DesignBox(this, "PaintBoxAlpha", &trackAlpha);
  PaintBoxAlpha->setGeometry(64, 242, 100, 17);
  LabelAlphaValue = DesignLabel(this, "LabelAlphaValue", "---%", 170, 244);
  // These labels were sized to "---%", which is too narrow for "100 %".
  for (QLabel* l : {LabelMinValue, LabelAlphaValue}) l->setMinimumWidth(50);
  CheckBoxPressSize = DesignCheck(this, "CheckBoxPressSize", "Size by Pressure", 240, 132);
  CheckBoxPressTrans = DesignCheck(this, "CheckBoxPressTrans", "Opacity by Pressure", 240, 152);
  CheckBoxSoft = DesignCheck(this, "CheckBoxSoft", "Soft Edge", 240, 172);
  LabelAA = DesignLabel(this, "LabelAA", "Anti-aliasing", 387, 132);
  ComboBoxAA = DesignList(this, "ComboBoxAA", 387, 152, 134, 8);
  LabelBlend = DesignLabel(this, "LabelBlend", "Blend", 240, 218);
  ComboBoxBlend = DesignList(this, "ComboBoxBlend", 297, 215, 224, 30);
  LabelStabi = DesignLabel(this, "LabelStabi", "Stabilizer (Each Brush)", 240, 243);
  ComboBoxStabi = DesignList(this, "ComboBoxStabi", 376, 243, 145, 50);
  // The stabiliser's label may be wider than its design room in some fonts: the list moves.
  ComboBoxStabi->move(std::max(376, LabelStabi->x() + LabelStabi->width() + 4), 240);
  // Keeps the right edge at 521 wherever the list starts: from x 376 it is 145 wide, from x 400 it
  // is 121.
  ComboBoxStabi->resize(529 - 8 - ComboBoxStabi->x(), 22);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(0, 274, 529, 135);
  TabSheetPressure = new QWidget;
  TabSheetTexture = new QWidget;
  TabSheetColor = new QWidget;
  TabSheetPP = new QWidget;
  PageControl->addTab(TabSheetPressure, QStringLiteral("Pen Pressure"));
  PageControl->addTab(TabSheetTexture, QStringLiteral("Texture"));
  PageControl->addTab(TabSheetColor, QStringLiteral("Color"));
  PageControl->addTab(TabSheetPP, QStringLiteral("Post Processing"));
  LabelPressure = DesignLabel(TabSheetPressure, "LabelPressure", "Pressure Control", 8, 3);
  PaintBoxPress = new DesignBox(TabSheetPressure, "PaintBoxPress", &viewPress);
  PaintBoxPress->setGeometry(8, 23, 76, 76);
  PaintBoxPress->setCursor(Qt::CrossCursor);
  LabelTexture = DesignLabel(TabSheetTexture, "LabelTexture", "Brush Texture", 11, 8);
  ComboBoxTexture = DesignList(TabSheetTexture, "ComboBoxTexture", 103, 3, 137, 8);
  LabelTextureOp = DesignLabel(TabSheetTexture, "LabelTextureOp", "Texture Blend", 11, 36);
  ComboBoxTextureOp = DesignList(TabSheetTexture, "ComboBoxTextureOp", 103, 31, 137, 8);
  LabelTextureStr = DesignLabel(TabSheetTexture, "LabelTextureStr", "Texture Effect", 11, 65);
  PaintBoxTex = new DesignBox(TabSheetTexture, "PaintBoxTex", &trackTex);
  PaintBoxTex->setGeometry(103, 66, 100, 17);
  LabelTextureStrValue = DesignLabel(TabSheetTexture, "LabelTextureStrValue", "---%", 209, 69);
  LabelTextureStrValue->setMinimumWidth(50);
  ComboBoxDrawColor = DesignList(TabSheetColor, "ComboBoxDrawColor", 8, 8, 189, 8);
  LabelDrawColor = DesignLabel(TabSheetColor, "LabelDrawColor", "Draw Color (Click to specify)", 8, 40);
  PaintBoxSpecColor = new DesignBox(TabSheetColor, "PaintBoxSpecColor", &viewSpec);
  PaintBoxSpecColor->setCursor(Qt::PointingHandCursor);
  // The swatch follows its label when the label is wider than its design room.
  PaintBoxSpecColor->setGeometry(std::max(173, LabelDrawColor->x() + LabelDrawColor->width() + 4), 36, 24, 24);
  CheckBoxPP = DesignCheck(TabSheetPP, "CheckBoxPP", "Enable Post Processing", 7, 8);
  LabelPreset = DesignLabel(TabSheetPP, "LabelPreset", "Preset", 10, 32);
  ComboBoxPreset = DesignList(TabSheetPP, "ComboBoxPreset", 10, 52, 156, 8);

  BitBtnCancel->setText(QStringLiteral("Cancel"));
  NameControls({{TabSheetPressure, "TabSheetPressure"}, {TabSheetTexture, "TabSheetTexture"},
                {TabSheetColor, "TabSheetColor"}, {TabSheetPP, "TabSheetPP"}});
  BitBtnOk->setGeometry(131, 415, 128, 25);
  BitBtnCancel->setGeometry(265, 415, 128, 25);
  StatusBar = MakeStatusBar(this, "StatusBar");
  StatusBar->setGeometry(0, 464 - 19, 529, 19);
  setFixedSize(529, 464);

  static_cast<DesignBox*>(PaintBoxPress)->down = [this](shim::TMouseButton b, shim::TShiftState s, int x, int y) {
    PressMouseDown(b, s, x, y);
  };
  static_cast<DesignBox*>(PaintBoxPress)->move = [this](shim::TShiftState s, int x, int y) { PressMouseMove(s, x, y); };
  static_cast<DesignBox*>(PaintBoxPress)->up = [this](shim::TMouseButton, int, int) { PressMouseUp(); };
  const QWidget* boxes[3] = {PaintBoxMin, PaintBoxAlpha, PaintBoxTex};
  for (int k = 0; k < 3; ++k) {
    auto* box = const_cast<DesignBox*>(static_cast<const DesignBox*>(boxes[k]));
    // k is captured by value and is the index Slider() understands: 0 minimum, 1 opacity, 2
    // texture strength. The order of boxes has to agree with it.
    box->down = [this, k](shim::TMouseButton, shim::TShiftState, int x, int y) { SliderMouseDown(k, x, y); };
    box->move = [this, k](shim::TShiftState, int x, int y) { SliderMouseMove(k, x, y); };
    box->up = [this, k](shim::TMouseButton, int x, int y) { SliderMouseUp(k, x, y); };
  }
  static_cast<DesignBox*>(PaintBoxSpecColor)->down = [this](shim::TMouseButton, shim::TShiftState, int, int) {
    SpecColorMouseDown();
  };
  UpDownSize->OnClick = [this](shim::TUDBtnType b) { UpDownSizeClick(b == shim::btNext); };
  // Key releases and picks from the list both lead to UpdateWidth. Text set by code causes
  // neither, so filling the field in GetBrushInfo starts no redraw.
  shim::OnKeyUp(ComboBoxWidth->lineEdit(), [this](uint16_t) { UpdateWidth(); });
  QObject::connect(ComboBoxWidth, qOverload<int>(&QComboBox::activated), this, [this](int) { UpdateWidth(); });
  shim::OnKeyUp(EditName, [this](uint16_t) { EditNameKeyUp(); });
  for (QCheckBox* c : {CheckBoxPressSize, CheckBoxPressTrans, CheckBoxSoft, CheckBoxPP}) {
    shim::OnClick(c, [this, c] { CheckBoxClick(c); });
  }
  shim::OnSelect(ComboBoxType, [this] { ComboBoxTypeSelect(); });
  shim::OnSelect(ComboBoxBlend, [this] { ComboBoxBlendSelect(); });
  shim::OnSelect(ComboBoxTexture, [this] { ComboBoxTextureSelect(); });
  shim::OnSelect(ComboBoxTextureOp, [this] { ComboBoxTextureOpSelect(); });
  shim::OnSelect(ComboBoxDrawColor, [this] { ComboBoxDrawColorSelect(); });
  shim::OnSelect(ComboBoxPreset, [this] { ComboBoxPresetSelect(); });
  QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this](int) { UpdateView(); });
}

std::wstring TFormBrushDesign::Str(int index) const { return BrushDesignStr(index); }

void TFormBrushDesign::FormCreate(shim::TObject*) {
  pressDrag = false;
  ComboBoxAA->clear();
  // Three entries for the values 0 to 2, so the position is the stored anti-aliasing value itself.
  for (int t : {40, 41, 42}) ComboBoxAA->addItem(DesignText(Str(t)));
  ComboBoxAA->setCurrentIndex(0);
  ComboBoxPreset->clear();
  ComboBoxPreset->addItem(QStringLiteral("---"));
  for (int t : {50, 51, 52}) ComboBoxPreset->addItem(DesignText(Str(t)));
  ComboBoxPreset->setCurrentIndex(0);
  viewPress.Resize(PaintBoxPress->width(), PaintBoxPress->height());
  viewPrev.Resize(PaintBoxPrev->width(), PaintBoxPrev->height());
  viewSpec.Resize(PaintBoxSpecColor->width(), PaintBoxSpecColor->height());
  for (kelm::CMultiTrackBar* t : {&trackMin, &trackAlpha, &trackTex}) {
    t->InitPos(0, 0, 100, 17);
    t->InitRange(0, 100, 100);
    // Creates the single handle, number 0, that every later SetPos(0, ...) and Pos(0) of these
    // sliders needs.
    t->AddPos(100);
  }
  ComboBoxStabi->clear();
  // The dashes stand for a correction of -1, so the position is always the correction plus one: 0
  // sits at 1 and 40 at 41.
  ComboBoxStabi->addItem(QStringLiteral("----"));
  for (int i = 0; i <= 40; ++i) ComboBoxStabi->addItem(QString::number(i));
  ComboBoxStabi->setCurrentIndex(-1);
  ComboBoxBlend->clear();
  for (int m = 113; m <= 134; ++m) {
    // Skipping 117 leaves 21 entries and closes the gap, so 118 sits at position 4. The blend is
    // stored by converting this position with Index2BlendFA, so the order here must fit that
    // conversion.
    if (m != 117) ComboBoxBlend->addItem(DesignText(kelm::S(kelm::TDizovString(m))));
  }
  ComboBoxBlend->setCurrentIndex(-1);
  InitBrushTextureCombo();
  ComboBoxDrawColor->clear();
  // In the order of kDrawColors, not of the text numbers, because the position is used as an index
  // into that table.
  for (int t : {30, 33, 32, 31}) ComboBoxDrawColor->addItem(DesignText(Str(t)));
  UpdateControl();
}

void TFormBrushDesign::InitBrushTextureCombo() {
  kelm::CFileEnum files;
  files.ExtractAdd(L".vlp");
  const std::wstring folder = FormBrush != nullptr ? FormBrush->BrushTextureFolder() : std::wstring();
  if (!folder.empty() && kelm::IsFolderExists(folder)) files.ListUp(folder, false);
  ComboBoxTexture->clear();
  ComboBoxTexture->addItem(QStringLiteral("---"));
  // Kept parallel to the list: position i names the file textureFiles[i]. Position 0, the dashes,
  // holds an empty name and means no texture.
  textureFiles.assign(1, std::wstring());
  const std::wstring prefix = DesignLanguagePrefix();
  for (const std::wstring& path : files.Files()) {
    textureFiles.push_back(kelm::GetFileName(path));
    ComboBoxTexture->addItem(DesignText(kelm::CDizovFileBrushTexture::GetName(path, prefix, L"en:")));
  }
  // With no texture files the operation list stays empty and its current index is -1, which
  // SetBrushInfo tests for before storing an operation.
  const bool any = files.Num() > 0;
  ComboBoxTexture->setEnabled(any);
  ComboBoxTexture->setCurrentIndex(0);
  ComboBoxTextureOp->clear();
  ComboBoxTextureOp->setEnabled(any);
  if (any) {
    ComboBoxTextureOp->addItem(DesignText(Str(20)));
    ComboBoxTextureOp->addItem(DesignText(Str(21)));
    ComboBoxTextureOp->addItem(DesignText(Str(20) + L"2"));
  }
  trackTex.SetEnabled(any);
}

// ---- Families and types ----

int TFormBrushDesign::GetBrushGroup(kelm::TBrushType type) const {
  // The eraser tool outranks the brush's type: 3 is the eraser's list, 1 script, 2 bitmap, and 0
  // the pen family along with any type not recognised.
  if (EraserTool()) return 3;
  if (type == kelm::BRUSH_PROGRAM) return 1;
  return BitmapFamily(type) ? 2 : 0;
}

int TFormBrushDesign::BrushTypeIndex(kelm::TBrushType type) const {
  // Types outside 1 to 9 show the first entry, which also keeps the table index in range. Type 1
  // gives entry 3, type 5 gives 4.
  if (EraserTool() || type < 1 || type > 9) return 0;
  return kPenIndexOfType[type];
}

void TFormBrushDesign::UpdateBrushTypeCombo(kelm::TBrushType type) {
  ComboBoxType->clear();
  switch (GetBrushGroup(type)) {
    case 3: ComboBoxType->addItem(DesignText(Str(1))); break;
    case 2:
      for (int t : kBitmapTexts) ComboBoxType->addItem(DesignText(Str(t)));
      break;
    case 1: ComboBoxType->addItem(DesignText(Str(7))); break;
    default:
      // Nine entries in the order of kPenSetters: five texts, the second edge entry made by adding
      // "2" to text 4, then three more. SetBrushType uses the position as the setter's index.
      for (int t : {0, 1, 2, 3, 4}) ComboBoxType->addItem(DesignText(Str(t)));
      ComboBoxType->addItem(DesignText(Str(4) + L"2"));
      for (int t : {5, 6, 15}) ComboBoxType->addItem(DesignText(Str(t)));
      break;
  }
}

// Applies the chosen style to a brush, which may be the caller's or brushInfo itself. The brush's
// present type selects the family and the list position the member within it, so a style change
// never crosses from one family to another.
void TFormBrushDesign::SetBrushType(kelm::CBrushInfo* brush) {
  const int i = ComboBoxType->currentIndex();
  if (EraserTool()) {
    brush->SetEraser();
  } else if (BitmapFamily(brush->Type())) {
    if (i >= 0 && i < int(std::size(kBitmapSetters))) (brush->*kBitmapSetters[i])();
    // The tip name comes from the dialog's copy because a brush newly made by NewBrushDialog has
    // been given just a type and a property before it gets here.
    brush->unified.stroke[0].tips[0].SetFile(brushInfo.unified.stroke[0].tips[0].File());
    brush->unified.stroke[0].SetMaterial(&kelm::AM()->control->brushResource.materials[0]);
  } else if (brush->IsProgram()) {
    brush->SetProgram();
    CopyBrushScript(brush);
  } else if (i >= 0 && i < int(std::size(kPenSetters))) {
    // A type the list has no entry of (DotAA, stamp, unified, liquify) shows "Pen": it stays
    // what it is unless the user chose an entry.
    const bool listed = brush->Type() >= 0 && brush->Type() <= 9 && brush->Type() != kelm::BRUSH_DOT_AA;
    if (listed || typeChosen_) (brush->*kPenSetters[i])();
  }
  trackMin.SetMinOp(0);
}

void TFormBrushDesign::CopyBrushScript(kelm::CBrushInfo* brush) {
  const std::wstring& script = brushInfo.property.scriptFile;
  // A separator marks a script picked from elsewhere. A bare name already refers to the script
  // folder, so editing an existing script brush makes no second copy.
  if (script.find_first_of(L"/\\") == std::wstring::npos) return;
  const std::wstring folder = FormBrush != nullptr ? FormBrush->BrushScriptFolder() : std::wstring();
  const std::wstring target = kelm::NoDuplicatePath(folder + kelm::GetFileName(script));
  if (folder.empty() || target.empty()) return;
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(script), std::filesystem::path(target),
                             std::filesystem::copy_options::overwrite_existing, ec);
  // The target's name is stored, not the source's: the two differ when NoDuplicatePath had to
  // choose another.
  brush->property.scriptFile = kelm::GetFileName(target);
}

// ---- Exchange ----

bool TFormBrushDesign::LookUpFile(const std::wstring& stored, const std::wstring& folder) {
  StatusBar->showMessage(DesignText(stored));
  // A bare name is looked for in the given folder, and a name with a separator is taken as a path.
  // The result only reports; whether a missing file's name is kept is the caller's choice.
  const std::wstring path = stored.find_first_of(L"/\\") == std::wstring::npos ? folder + stored : stored;
  if (kelm::IsFileExists(path)) return true;
  StatusBar->showMessage(DesignText(Str(11) + L" [" + stored + L"]"));
  return false;
}

// Loads a brush into the dialog. The caller's brush is const and is only read, so cancelling needs
// no undo.
void TFormBrushDesign::GetBrushInfo(const kelm::CBrushInfo* brush) {
  brushInfo.Copy(brush);
  // Cleared at every load, or a choice made for the previous brush would let SetBrushType turn an
  // unlisted type into a pen.
  typeChosen_ = false;
  const kelm::CBrushUnifiedStroke& s = brushInfo.unified.stroke[0];
  CheckBoxPressTrans->setEnabled(brushInfo.Type() != kelm::BRUSH_PROGRAM);
  // Set without the click handlers, which would redraw for every box.
  for (QCheckBox* c : {CheckBoxPressSize, CheckBoxPressTrans, CheckBoxPP, CheckBoxSoft}) c->blockSignals(true);
  CheckBoxPressSize->setChecked(brushInfo.PressureSize());
  CheckBoxPressTrans->setChecked(brushInfo.PressureOpacity());
  CheckBoxPP->setEnabled(brushInfo.RedrawEnabled());
  CheckBoxPP->setChecked(brushInfo.postProcess.enabled);
  CheckBoxSoft->setChecked(s.tips[0].softEdge);
  for (QCheckBox* c : {CheckBoxPressSize, CheckBoxPressTrans, CheckBoxPP, CheckBoxSoft}) c->blockSignals(false);
  ComboBoxTexture->setEnabled(brushInfo.UseTextureFile());
  EditName->setText(DesignText(brushInfo.name));
  // OK follows the name of this brush, not the one of the last use.
  BitBtnOk->setEnabled(!EditName->text().isEmpty());
  UpdateBrushTypeCombo(brushInfo.Type());
  // Stays false when no entry matches the brush's colour source. The list then still shows an old
  // entry, and this flag stops SetBrushInfo from storing it.
  drawColorMatched_ = false;
  for (int i = 0; i < int(std::size(kDrawColors)); ++i) {
    if (kDrawColors[i] == s.drawColor) {
      ComboBoxDrawColor->setCurrentIndex(i);
      drawColorMatched_ = true;
    }
  }
  if (s.aa >= 0 && s.aa <= 2) ComboBoxAA->setCurrentIndex(s.aa);
  StatusBar->clearMessage();
  int typeIndex = BrushTypeIndex(brushInfo.Type());
  if (brushInfo.IsProgram() && !brushInfo.property.scriptFile.empty()) {
    const std::wstring folder = FormBrush != nullptr ? FormBrush->BrushScriptFolder() : std::wstring();
    // Cleared in the dialog's copy alone, which leaves CopyBrushScript nothing to copy.
    if (!LookUpFile(brushInfo.property.scriptFile, folder)) brushInfo.property.scriptFile.clear();
  }
  if (brushInfo.UseBitmapFile()) {
    brushInfo.unified.stroke[0].tips[0].SetFile(brush->unified.stroke[0].tips[0].File());
    // The bitmap family has a list of its own, so the position found for the pen list is replaced;
    // the unified type keeps that earlier position.
    if (brushInfo.Type() != kelm::BRUSH_UNIFIED) typeIndex = BitmapIndexOfType(brushInfo.Type());
    const std::wstring tip = brushInfo.unified.stroke[0].tips[0].File();
    // A missing tip keeps its name: the brush works again once the file is back.
    if (!tip.empty()) LookUpFile(tip, FormBrush != nullptr ? FormBrush->BrushBitmapFolder() : std::wstring());
  }
  // The dashes are the fallback for a brush that uses no texture or names a file that is not in
  // the folder.
  ComboBoxTexture->setCurrentIndex(0);
  if (brushInfo.UseTextureFile()) {
    for (size_t i = 1; i < textureFiles.size(); ++i) {
      if (textureFiles[i] == s.textureFile) {
        ComboBoxTexture->setCurrentIndex(int(i));
        break;
      }
    }
  }
  ComboBoxTextureOp->setCurrentIndex(s.textureOp);
  trackTex.SetPos(0, SliderValue(s.textureEffect));
  ComboBoxType->setCurrentIndex(typeIndex);
  ComboBoxBlend->setCurrentIndex(kelm::CBrushInfo::Blend2IndexFA(brushInfo.blend, false));
  trackMin.SetMinOp(0);
  trackMin.SetPos(0, SliderValue(brushInfo.sizeMin));
  trackAlpha.SetPos(0, SliderValue(brushInfo.opacity));
  ComboBoxWidth->setEditText(QString::fromStdString(kelm::DoubleToString(brushInfo.size, 1)));
  // Held to the list's range before the shift by one: -1 gives 0, 12 gives 13, and 60 is cut to 40
  // and gives 41.
  ComboBoxStabi->setCurrentIndex(std::clamp(brushInfo.correction, -1, 40) + 1);
  // Runs last because it reads the texture position and the post-processing box filled in above.
  UpdateControl();
}

// Writes the dialog's state into a target brush. Callers run it after OK, with brushInfo and the
// controls still as the user left them.
void TFormBrushDesign::SetBrushInfo(kelm::CBrushInfo* brush) {
  // The type goes first, so that the values written below have the last word over anything a type
  // setter does to them.
  SetBrushType(brush);
  if (!brush->IsProgram()) brush->property.scriptFile.clear();
  kelm::CBrushUnifiedStroke& s = brush->unified.stroke[0];
  s.sizeControl.enabled[kelm::CBrushInputControl::INPUT_PRESSURE] = CheckBoxPressSize->isChecked();
  s.opacityControl.enabled[kelm::CBrushInputControl::INPUT_PRESSURE] = CheckBoxPressTrans->isChecked();
  // A greyed box says nothing about this brush, so the brush keeps its own soft edge.
  if (CheckBoxSoft->isEnabled()) s.tips[0].softEdge = CheckBoxSoft->isChecked();
  if (CheckBoxPP->isEnabled()) {
    // The whole block is taken from the copy, because presets are applied there and have no
    // control that shows their values. The box then decides whether it is on.
    brush->postProcess = brushInfo.postProcess;
    brush->postProcess.enabled = CheckBoxPP->isChecked();
  }
  brush->name = kelm::ConvertStr(EditName->text().toStdWString());
  // The sliders run from 0 to 100 and the brush stores fractions, so 70 becomes 0.7.
  brush->sizeMin = trackMin.Pos(0) / 100.0;
  brush->opacity = trackAlpha.Pos(0) / 100.0;
  brush->control = brushInfo.control;
  // Undoes the shift of GetBrushInfo: the dashes at 0 give -1, position 13 gives 12.
  brush->correction = ComboBoxStabi->currentIndex() - 1;
  brush->blend = kelm::CBrushInfo::Index2BlendFA(ComboBoxBlend->currentIndex(), false);
  // Emptied first, so a disabled list or the dashes leave the brush without a texture.
  s.textureFile.clear();
  const int tex = ComboBoxTexture->currentIndex();
  if (ComboBoxTexture->isEnabled() && tex > 0 && tex < int(textureFiles.size())) s.textureFile = textureFiles[size_t(tex)];
  // Without texture files the operation list is empty: the brush keeps its operation.
  if (ComboBoxTextureOp->currentIndex() >= 0) s.SetTextureOp(ComboBoxTextureOp->currentIndex());
  s.SetTextureEffect(trackTex.Pos(0) / 100.0);
  const int color = ComboBoxDrawColor->currentIndex();
  // A material or gradient colour, which the list does not offer, stays unless one was chosen.
  if (drawColorMatched_ && color >= 0 && color < int(std::size(kDrawColors))) {
    s.drawColor = kDrawColors[color];
    if (s.drawColor == kelm::CBrushUnifiedTip::COLOR_SPEC) s.strokeColorSpec = brushInfo.unified.stroke[0].strokeColorSpec;
  }
  const int aa = ComboBoxAA->currentIndex();
  if (aa >= 0 && aa <= 2) s.aa = aa;
  double size = 0;
  // Text that is not a number leaves the brush's size alone. Otherwise both sizes are set, so the
  // brush control window doesn't take the new size for a temporary one that could be reset.
  if (shim::TextToDouble(ComboBoxWidth->currentText(), &size)) {
    size = std::clamp(size, kelm::CBrushInfo::kSizeMin, kelm::CBrushInfo::kSizeMax);
    brush->size = size;
    brush->baseSize = size;
  }
}

// Puts a type's starting values into the controls and into brushInfo side by side: SetBrushInfo
// stores from the controls, while the preview draws from the copy. Type 9 gets opacity by
// pressure, size 50, minimum 70 % and opacity 30 %.
void TFormBrushDesign::SetDefaultSetting(kelm::TBrushType type) {
  const int t = int(type);
  const bool pressTrans = t == 1 || t == 2 || t == 8 || t == 9 || (t >= 12 && t <= 15);
  // Blocked so that setting the box doesn't run CheckBoxClick and redraw the preview halfway
  // through the defaults.
  CheckBoxPressTrans->blockSignals(true);
  CheckBoxPressTrans->setChecked(pressTrans);
  CheckBoxPressTrans->blockSignals(false);
  brushInfo.unified.stroke[0].opacityControl.enabled[kelm::CBrushInputControl::INPUT_PRESSURE] = pressTrans;
  // A script brush keeps the size, minimum and opacity it came with.
  if (type == kelm::BRUSH_PROGRAM) return;
  // Types 0 and 3 start at 10 pixels, the other non-script types at 50.
  const int size = t == 0 || t == 3 ? 10 : 50;
  ComboBoxWidth->setEditText(QString::number(size));
  brushInfo.SetSize(size, true);
  const int minimum = t == 1 || t == 2 || t == 8 || t == 9                          ? 70
                      : t == 7 || (t >= 11 && t <= 15) || t == 17                   ? 50
                      : t == 18                                                     ? 80
                                                                                    : 0;
  trackMin.SetPos(0, minimum);
  brushInfo.sizeMin = minimum / 100.0;
  const int opacity = t == 9 ? 30 : 100;
  trackAlpha.SetPos(0, opacity);
  brushInfo.opacity = opacity / 100.0;
  trackTex.SetPos(0, 50);
  // Position 6 is a stabiliser of 5, as position 0 stands for none of its own.
  ComboBoxStabi->setCurrentIndex(t == 18 ? 6 : 0);
  if (type == kelm::BRUSH_UNIFIED) {
    brushInfo.unified.SetDest(kelm::CBrushUnified::DEST_MONO);
    brushInfo.unified.stroke[0].SetInterval(0.01);
    brushInfo.unified.stroke[0].SetDraw(kelm::CBrushUnifiedStroke::DRAW_NORMAL);
    brushInfo.unified.stroke[0].tips[0].SetType(kelm::CBrushUnifiedTip::TYPE_CIRCLE);
    brushInfo.name = L"Unified";
    brushInfo.opacity = 0.3;
  }
}

void TFormBrushDesign::UpdateControl() {
  CheckBoxSoft->setEnabled(brushInfo.SoftEdgeEnabled());
  ComboBoxBlend->setEnabled(brushInfo.BlendEnabled());
  // The operation and strength can be used only while a texture is chosen, not merely when texture
  // files exist.
  const bool texture = ComboBoxTexture->currentIndex() > 0;
  ComboBoxTextureOp->setEnabled(texture);
  trackTex.SetEnabled(texture);
  LabelPreset->setEnabled(CheckBoxPP->isChecked());
  ComboBoxPreset->setEnabled(CheckBoxPP->isChecked());
}

// ---- Showing and drawing ----

void TFormBrushDesign::FormShow(shim::TObject*) {
  UpDownSize->SetPosition(5000);
  // Taken once per showing and passed to every preview, so a redraw keeps the same random pattern
  // and a visible change comes from the setting just edited.
  previewSeed = int32_t(kelm::NTick());
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  UpdatePreview();
  UpdateView();
  kelm::EndWaitCursor(cursor);
}

void TFormBrushDesign::FormActivate(shim::TObject*) {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormBrushDesign::FormPaint(shim::TObject*) {
  QPainter p(this);
  p.drawImage(PaintBoxPrev->pos(), velmio::SurfaceImage(viewPrev));
}

void TFormBrushDesign::UpdatePreview() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CBrushInfo temp;
  // A copy is drawn so that the limit of 100 pixels and the textures applied for the preview never
  // reach the edited brush.
  temp.Copy(&brushInfo);
  if (temp.size > 100) temp.size = 100;
  kelm::CDizovBrushResource& res = kelm::AM()->control->brushResource;
  const std::wstring folder = FormBrush != nullptr ? FormBrush->BrushTextureFolder() : std::wstring();
  for (int k = 0; k < 3; ++k) {
    // Fills the three texture slots of the resource shared with the rest of the program, not
    // private ones. That is why the brush window sets its current brush again after the dialog,
    // whichever way it closed.
    kelm::CDizovFileBrushTexture::Apply(&temp, k, &res.texture[size_t(k)], &res.texture2[size_t(k)],
                                        &res.texture2Inv[size_t(k)], folder);
  }
  viewPrev.Fill(kDesignWhite);
  kelm::CBrushPreview::Draw(&temp, viewPrev, previewSeed);
  DesignFrame(&viewPrev);
  ++previewCount;
  // Only schedules the repaint; FormPaint then draws viewPrev.
  update();
  kelm::EndWaitCursor(cursor);
}

// Redraws the pressure curve, the sliders, the colour swatch and the percent labels, but not the
// stroke preview. That makes it cheap enough to run on every mouse move of a drag.
void TFormBrushDesign::UpdateView() {
  const int w = viewPress.Width(), h = viewPress.Height();
  viewPress.Fill(kDesignWhite);
  DesignFrame(&viewPress);
  kelm::DrawLine(&viewPress, w / 2, 0, w / 2, h, kDesignBlue, 64);
  kelm::DrawLine(&viewPress, 0, h / 2, w, h / 2, kDesignBlue, 64);
  // The curve starts in the bottom left corner. The width also serves as the height here, which
  // holds because the pressure box is square.
  double x0 = 0, y0 = w;
  for (int j = 0;; ++j) {
    const double x1 = 4.0 * j + 4;
    // Input pressure runs to the right and the result upwards: in a box 76 wide a result of 0.5 is
    // drawn at y 38.
    const double y1 = w - brushInfo.Control(x1 / w) * w;
    kelm::DrawLineAA(&viewPress, x0 + 0.5, y0 + 0.5, 255, x1 + 0.5, y1 + 0.5, 255, kDesignBlack);
    x0 = x1;
    y0 = y1;
    // Tested after drawing, so the last segment passes the right edge. With width 76 the ends are
    // 4, 8 and so on to 80, 20 segments in all, and no gap is left at the border.
    if (x1 > w) break;
  }
  kelm::CTextRender text;
  text.DrawString(&viewPress, kelm::DoubleToStringN(brushInfo.control, 2), 3, 3, nullptr, true);
  PaintBoxPress->update();
  for (kelm::CMultiTrackBar* t : {&trackMin, &trackAlpha, &trackTex}) t->UpdateView(kelm::CDizov::UIMag());
  for (QWidget* box : {PaintBoxMin, PaintBoxAlpha, PaintBoxTex}) box->update();
  update();
  const kelm::CBrushUnifiedStroke& s = brushInfo.unified.stroke[0];
  switch (s.drawColor) {
    case kelm::CBrushUnifiedTip::COLOR_FORE:
      kelm::CColorPalette::DrawColor(&viewSpec, kelm::AM()->control->Color(), kelm::CDizov::UIMag());
      break;
    case kelm::CBrushUnifiedTip::COLOR_BG:
      kelm::CColorPalette::DrawColor(&viewSpec, kelm::AM()->control->ColorBG(), kelm::CDizov::UIMag());
      break;
    case kelm::CBrushUnifiedTip::COLOR_SPEC:
      kelm::CColorPalette::DrawColor(&viewSpec, s.strokeColorSpec, kelm::CDizov::UIMag());
      break;
    case kelm::CBrushUnifiedTip::COLOR_TRANS: kelm::CColorPalette::DrawChecker(&viewSpec, kelm::CDizov::UIMag()); break;
    // Colour sources without a list entry leave the swatch as it was.
    default: break;
  }
  PaintBoxSpecColor->update();
  // Cut rather than rounded, so a handle at 69.9 reads 69 %.
  const auto percent = [](const kelm::CMultiTrackBar& t) { return QString::number(int(std::trunc(t.Pos(0)))) + QStringLiteral(" %"); };
  LabelMinValue->setText(percent(trackMin));
  LabelAlphaValue->setText(percent(trackAlpha));
  LabelTextureStrValue->setText(ComboBoxTexture->isEnabled() ? percent(trackTex) : QStringLiteral("---"));
}

// ---- Handlers ----

int TFormBrushDesign::SliderValue(double v) { return int(std::lround(v * 100)); }

// Steps by 0.5 below 10, 1 below 30, 2 below 100, 5 below 200 and 10 above. The size before the
// step picks the band, so 100 goes up to 105 and 200 down to 190. Odd values snap to a multiple of
// the step: 31 goes up to 32, 103 down to 95. The clamp stops a step down from 0.5 at kSizeMin.
double TFormBrushDesign::StepSize(double s, int d) {
  double n = 0;
  if (s < 10) {
    n = s + 0.5 * d;
  } else if (s < 30) {
    n = std::trunc(s + d);
  } else if (s < 100) {
    n = std::trunc(std::trunc(s + 2 * d) / 2) * 2;
  } else if (s < 200) {
    n = std::trunc(std::trunc(s + 5 * d) / 5) * 5;
  } else {
    n = std::trunc(std::trunc(s + 10 * d) / 10) * 10;
  }
  return std::clamp(n, kelm::CBrushInfo::kSizeMin, kelm::CBrushInfo::kSizeMax);
}

void TFormBrushDesign::UpDownSizeClick(bool up) {
  double s = 0;
  // Steps from the text in the field, so a size just typed counts. Unreadable text changes nothing
  // but still redraws.
  if (shim::TextToDouble(ComboBoxWidth->currentText(), &s)) {
    const double n = StepSize(s, up ? 1 : -1);
    brushInfo.size = n;
    brushInfo.baseSize = n;
    ComboBoxWidth->setEditText(QString::fromStdString(kelm::DoubleToString(n, 1)));
  }
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::UpdateWidth() {
  double s = 0;
  if (shim::TextToDouble(ComboBoxWidth->currentText(), &s)) {
    // The clamped size goes to the copy alone and the field is not rewritten, which would disturb
    // the user between two key strokes.
    s = std::clamp(s, kelm::CBrushInfo::kSizeMin, kelm::CBrushInfo::kSizeMax);
    brushInfo.size = s;
    brushInfo.baseSize = s;
  }
  UpdatePreview();
  UpdateView();
}

// The left half covers 0 to 1 and the right half 1 to almost 4, so the middle is neutral. At width
// 76, x 19 gives 0.5, 38 gives 1 and 57 gives 2.5. The leftmost column gives 0.01, as the control
// value must not become 0.
double TFormBrushDesign::PressureAt(int x) const {
  const int half = viewPress.Width() / 2;
  if (half <= 0) return 1.0;
  if (x < half) {
    const double v = double(x) / half;
    return v > 0 ? v : 0.01;
  }
  return double(x - half) / half * 3 + 1;
}

void TFormBrushDesign::PressMouseDown(shim::TMouseButton button, shim::TShiftState shift, int x, int y) {
  pressDrag = false;
  if (x < 0 || x >= viewPress.Width() || y < 0 || y >= viewPress.Height()) return;
  // Any button but the left puts the curve back to neutral, and no drag starts.
  if (button != shim::mbLeft) {
    brushInfo.control = 1.0;
    UpdatePreview();
    UpdateView();
    return;
  }
  // Remembers that the press began inside the box, so a left drag that started elsewhere cannot
  // change the curve on its way across.
  pressDrag = true;
  if ((shift & shim::ssLeft) != 0) {
    brushInfo.control = PressureAt(x);
    UpdateView();
  }
}

void TFormBrushDesign::PressMouseMove(shim::TShiftState shift, int x, int) {
  // Outside the box's width the last value stands and the drag goes on, taking effect again when
  // the pointer returns.
  if (x < 0 || x >= viewPress.Width() || (shift & shim::ssLeft) == 0 || !pressDrag) return;
  brushInfo.control = PressureAt(x);
  UpdateView();
}

void TFormBrushDesign::PressMouseUp() {
  if (pressDrag) {
    // The stroke preview waits for the release; during the drag just the curve and its number
    // follow.
    UpdatePreview();
    UpdateView();
  }
  pressDrag = false;
}

kelm::CMultiTrackBar& TFormBrushDesign::Slider(int k) { return k == 0 ? trackMin : k == 1 ? trackAlpha : trackTex; }

void TFormBrushDesign::SliderMouseDown(int k, int x, int y) {
  kelm::CMultiTrackBar& t = Slider(k);
  t.OnMouseDown(x, y);
  t.OnMouseMove(x, y);
  if (t.Dragging()) UpdateView();
}

void TFormBrushDesign::SliderMouseMove(int k, int x, int y) {
  kelm::CMultiTrackBar& t = Slider(k);
  t.OnMouseMove(x, y);
  // While the handle moves, only the slider and its label are redrawn. brushInfo gets the value in
  // SliderMouseUp.
  if (t.Dragging()) UpdateView();
}

void TFormBrushDesign::SliderMouseUp(int k, int x, int y) {
  kelm::CMultiTrackBar& t = Slider(k);
  t.OnMouseUp(x, y);
  // Read after the release has been handled, so it is the handle's final position, turned from
  // percent into a fraction.
  const double v = t.Pos(0) / 100.0;
  if (k == 0) brushInfo.sizeMin = v;
  if (k == 1) brushInfo.opacity = v;
  if (k == 2) brushInfo.unified.stroke[0].SetTextureEffect(v);
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::SpecColorMouseDown() {
  kelm::CBrushUnifiedStroke& s = brushInfo.unified.stroke[0];
  uint32_t c = s.strokeColorSpec.Value();
  // The dialog keeps red and blue in the other order, so they are swapped on the way in and again
  // on the way out. c is a local copy, so cancelling leaves the brush's colour alone.
  kelm::RGB2BGR(&c);
  if (!kelm::ColorDialog(this, kelm::kColorDialogFullOpen | kelm::kColorDialogAnyColor, &c)) return;
  kelm::RGB2BGR(&c);
  // The alpha byte is forced to 255, making the chosen colour opaque whatever the dialog left
  // there.
  s.strokeColorSpec = kelm::TBpp32::FromValue(c | 0xFF000000u);
  s.drawColor = kelm::CBrushUnifiedTip::COLOR_SPEC;
  // Position 2 is the specified colour in kDrawColors. Setting it by code doesn't go through a
  // user's choice, so the source and the flag are set here as well.
  ComboBoxDrawColor->setCurrentIndex(2);
  drawColorMatched_ = true;
  UpdatePreview();
  UpdateView();
  UpdateControl();
}

void TFormBrushDesign::CheckBoxClick(QCheckBox* box) {
  kelm::CBrushUnifiedStroke& s = brushInfo.unified.stroke[0];
  if (box == CheckBoxPressSize) s.sizeControl.enabled[kelm::CBrushInputControl::INPUT_PRESSURE] = box->isChecked();
  if (box == CheckBoxPressTrans) {
    s.opacityControl.enabled[kelm::CBrushInputControl::INPUT_PRESSURE] = box->isChecked();
  }
  if (box == CheckBoxSoft) s.tips[0].softEdge = box->isChecked();
  // The preview follows the post-processing box too; storing takes the box either way.
  if (box == CheckBoxPP) brushInfo.postProcess.enabled = box->isChecked();
  // The preset list is usable only while the box is ticked.
  if (box == CheckBoxPP) UpdateControl();
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::ComboBoxTypeSelect() {
  // Set before SetBrushType, which would otherwise leave an unlisted type such as DotAA as it is
  // in spite of the choice.
  typeChosen_ = true;
  SetBrushType(&brushInfo);
  // Choosing a style replaces the size, minimum, opacity and stabiliser with the new type's
  // defaults, except for a script brush.
  SetDefaultSetting(brushInfo.Type());
  UpdateControl();
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::ComboBoxBlendSelect() {
  brushInfo.blend = kelm::CBrushInfo::Index2BlendFA(ComboBoxBlend->currentIndex(), false);
}

void TFormBrushDesign::ComboBoxTextureSelect() {
  kelm::CBrushUnifiedStroke& s = brushInfo.unified.stroke[0];
  // Cleared first, so choosing the dashes removes the texture.
  s.textureFile.clear();
  const int i = ComboBoxTexture->currentIndex();
  if (i > 0 && i < int(textureFiles.size())) s.textureFile = textureFiles[size_t(i)];
  UpdateControl();
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::ComboBoxTextureOpSelect() {
  brushInfo.unified.stroke[0].SetTextureOp(ComboBoxTextureOp->currentIndex());
  UpdatePreview();
  UpdateView();
}

void TFormBrushDesign::ComboBoxDrawColorSelect() {
  const int i = ComboBoxDrawColor->currentIndex();
  if (i >= 0 && i < int(std::size(kDrawColors))) {
    brushInfo.unified.stroke[0].drawColor = kDrawColors[i];
    // From here on the list's entry is a real choice and SetBrushInfo may store it, even for a
    // brush that came with a colour source the list lacks.
    drawColorMatched_ = true;
  }
  UpdatePreview();
  UpdateView();
  UpdateControl();
}

// Presets fill the copy's post-processing values; SetBrushInfo carries them over if the box is
// enabled. Going back to the dashes undoes nothing.
void TFormBrushDesign::ComboBoxPresetSelect() {
  switch (ComboBoxPreset->currentIndex()) {
    case 1: brushInfo.postProcess.SetFadeInOutPreset(); break;
    case 2: brushInfo.postProcess.SetInkPoolPreset(); break;
    case 3: brushInfo.postProcess.SetDrawingLetterPreset(); break;
    default: break;
  }
  UpdatePreview();
  UpdateView();
}

// The same rule as in GetBrushInfo: a brush can't be confirmed without a name.
void TFormBrushDesign::EditNameKeyUp() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }
