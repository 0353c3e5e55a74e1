/*
 * Runs the swatch palette window and its modal property dialog. The window keeps kGroups lists of
 * swatches, loaded from and saved to files; the combo box picks one, and PaletteView draws and
 * hit-tests it through a pointer to that list. Mouse events go to PaletteView, and FormUpdate
 * turns its answers into colour changes in the shared control. Code that changes the length of the
 * shown list must call BindGrid or update gridLength_. The frame enters through UpdateView and
 * UpdateControl, while the window's own refreshes use Redraw and Controls.
 */
#include "app/windows/form_palette.h"

#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_color.h"
#include "app/windows/control/form_control.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_config.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/file/palette_file.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/panel_frame.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

TFormPalette* FormPalette = nullptr;
TFormPaletteProp* FormPaletteProp = nullptr;

namespace {

constexpr const char* kPaletteSection = "PaletteWindow";
// Below this virtual-screen height the window goes beside the colour window, else under it.
constexpr int kPaletteShortScreen = 1000;

TMDIChild* PaletteActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

kelm::CDizovControl* PaletteControl() { return kelm::AM()->control; }

// Swatches are drawn as the active document shows its colours.
kelm::CDizovEngineCMS* PaletteCMS() {
  // Null as soon as one link is missing; Redraw passes that null on to the grid.
  TMDIChild* w = MainForm != nullptr ? MainForm->ACI() : nullptr;
  kelm::CDizovEngine* e = w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr;
  return e != nullptr ? e->CMS() : nullptr;
}

QString PaletteText(const std::wstring& s) { return QString::fromStdWString(s); }

// One channel's text as a whole number (blanks around it aside); false for anything else,
// without an exception or a message.
bool PaletteChannelText(const QString& text, int32_t* v) {
  // Trimmed first, so " 12 " reads as 12. Blanks alone become an empty text and fail without
  // reaching TryToInt.
  const std::string s = text.trimmed().toStdString();
  return !s.empty() && kelm::TryToInt(s, v);
}

}  // namespace

// ---- The property dialog ----

TFormPaletteProp::TFormPaletteProp(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("パレット情報"));
  auto* outer = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  LabelName = new QLabel(QStringLiteral("名前"), this);
  EditName = new QLineEdit(this);
  nameRow->addWidget(LabelName);
  nameRow->addWidget(EditName, 1);
  outer->addLayout(nameRow);
  auto* rgbRow = new QHBoxLayout;
  // Addresses of the members let one loop build the label and field pairs; GetSwatch reads the
  // fields in the same R, G, B order.
  QLabel** labels[3] = {&Label1, &Label2, &Label3};
  QLineEdit** edits[3] = {&EditR, &EditG, &EditB};
  const char* names[3] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    *labels[i] = new QLabel(QString::fromLatin1(names[i]), this);
    *edits[i] = new QLineEdit(QStringLiteral("255"), this);
    (*edits[i])->setMaximumWidth(48);
    rgbRow->addWidget(*labels[i]);
    rgbRow->addWidget(*edits[i]);
  }
  outer->addLayout(rgbRow);
  auto* buttons = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BitBtnOk->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  outer->addLayout(buttons);
  // The buttons only record a result. EditSwatch compares what ShowModal returns with mrOk and
  // reads the fields in that case alone.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  NameControls({{LabelName, "LabelName"}, {BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});
}

// Each activation selects the whole name, so typing replaces it at once.
void TFormPaletteProp::FormActivate(shim::TObject*) {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormPaletteProp::SetSwatch(const kelm::CDizovPalette& swatch) {
  EditName->setText(PaletteText(swatch.name));
  EditR->setText(QString::number(swatch.color.r));
  EditG->setText(QString::number(swatch.color.g));
  EditB->setText(QString::number(swatch.color.b));
}

void TFormPaletteProp::GetSwatch(kelm::CDizovPalette& swatch) const {
  swatch.name = EditName->text().toStdWString();
  const QLineEdit* edits[3] = {EditR, EditG, EditB};
  uint8_t* channels[3] = {&swatch.color.r, &swatch.color.g, &swatch.color.b};
  for (int i = 0; i < 3; ++i) {
    int32_t v = 0;
    // Fields are taken in order and the first unreadable one ends the copy: with "10", "x" and
    // "30" the name and red are set, while green and blue keep their old values.
    if (!PaletteChannelText(edits[i]->text(), &v)) return;
    // The low byte, as the files keep it: 300 gives 44, -1 gives 255.
    *channels[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu);
  }
}

// ---- The window ----

TFormPalette::TFormPalette(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("パレット"));
  // The caption follows the swatch under the pointer without a button held.
  setMouseTracking(true);
  Panel = new QFrame(this);
  SpeedButtonAdd = new QToolButton(Panel);
  SpeedButtonAdd->setText(QStringLiteral("+"));
  SpeedButtonAdd->setAutoRaise(true);
  SpeedButtonAdd->setToolTip(QStringLiteral("現在の色をパレットに追加します"));
  SpeedButtonDelete = new QToolButton(Panel);
  SpeedButtonDelete->setText(QStringLiteral("-"));
  SpeedButtonDelete->setAutoRaise(true);
  SpeedButtonDelete->setToolTip(QStringLiteral("アクティブなパレットを削除します"));
  PaintBox = new velmio::SurfaceWidget(Panel);
  LabelName = new QLabel(QStringLiteral("NONAME"), Panel);
  // Swatch names are typed by the user or read from files, so they are shown as they are and not
  // as markup.
  LabelName->setTextFormat(Qt::PlainText);
  ComboBox = new QComboBox(Panel);
  // Focus by click only: neither Tab nor the wheel gives it to the combo box.
  ComboBox->setFocusPolicy(Qt::ClickFocus);
  ComboBox->setMaxVisibleItems(40);
  ScrollBar = new QScrollBar(Qt::Vertical, this);
  ScrollBar->setEnabled(false);
  View = new velmio::SurfaceWidget(this);
  // Lets the mouse through to the form, whose handlers pass form coordinates on to PaletteView.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The built-in labels for now; UpdateCombo puts in those from the main configuration.
  for (int i = 0; i < kGroups; ++i) ComboBox->addItem(PaletteText(CMainConfig::PaletteLabelDefault(i)));
  QObject::connect(SpeedButtonAdd, &QToolButton::clicked, this, [this] { SpeedButtonAddClick(); });
  QObject::connect(SpeedButtonDelete, &QToolButton::clicked, this, [this] { SpeedButtonDeleteClick(); });
  // activated fires for a user's choice only, so the setCurrentIndex calls in FormCreate and
  // UpdateCombo do not end up in ComboBoxSelect.
  QObject::connect(ComboBox, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxSelect(); });
}

TFormPalette::~TFormPalette() { FormDestroy(this); }

// Cuts the pointers between the parts before the members are destroyed: the widgets hold the
// addresses of the grid's image and of ColorBox, PaletteView those of bar_ and of a group. bar_
// goes last, once PaletteView has been given null in its place.
void TFormPalette::FormDestroy(shim::TObject*) {
  View->SetSurface(nullptr);
  PaintBox->SetSurface(nullptr);
  PaletteView.Initialize(nullptr, PaletteView.Top(), nullptr);
  bar_.reset();
}

// The scaled height of the strip above the grid. Layout, BindGrid and CheckCursorInside all take
// the grid's top from here, so drawing and hit-testing agree.
int TFormPalette::PanelHeight() const { return kelm::CDizov::MagInt(25); }

void TFormPalette::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBox->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBox->setCurrentIndex(0);
  // Has to exist before PaletteView.Initialize takes its pointer.
  bar_ = std::make_unique<velmio::ScrollBarQt>(ScrollBar);
  bar_->SetOnScroll([this] { Redraw(); });
  // Group 0 matches the combo index set above. LoadPalette binds again once the files are read.
  PaletteView.Initialize(bar_.get(), PanelHeight(), &Groups[0]);
  const int box = kelm::CDizov::MagInt(18);
  ColorBox.Resize(box, box);
  PaintBox->SetSurface(&ColorBox);
  // When no saved place is found, the window goes to its default position and the Locked and Large
  // settings are not looked at.
  if (LoadToolFormPlace(this, kPaletteSection, true, &ShownFlag)) {
    const kelm::CConfigFile* config = ToolFormConfig();
    bool locked = false, large = false;
    if (config != nullptr && kelm::ConfigGetBool(*config, kPaletteSection, "Locked", locked)) {
      PaletteView.SetLocked(locked);
    }
    // Stored as a plain yes or no: SaveConfig writes true for a ShowMul above 1.0, and true comes
    // back as 1.5.
    if (config != nullptr && kelm::ConfigGetBool(*config, kPaletteSection, "Large", large) && large) {
      PaletteView.SetShowMul(1.5);
    }
  } else {
    InitWindowPos();
  }
  // One level only: the settings folder exists by now.
  if (const std::wstring folder = PaletteFolder(); !folder.empty()) QDir().mkdir(PaletteText(folder));
  LoadPalette();
  // Comes after the load, so this first full layout already draws the swatches from the files.
  Layout();
  Controls();
  hook_.Set(this, ComboBox, shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);
  PaintHandler = true;
}

void TFormPalette::Translate() { translation::TranslatePalette(); }

// ---- Files ----

std::wstring TFormPalette::PaletteFolder() {
  if (MainForm == nullptr || MainForm->SettingFolder.empty()) return std::wstring();
  // Joined without a separator, so SettingFolder has to end in one. An empty result means there is
  // no folder, which callers test before they touch the disk.
  return MainForm->SettingFolder + L"palette/";
}

std::wstring TFormPalette::PalettePath(int group) {
  // A group out of range falls back to the first.
  if (group < 0 || group >= kGroups) group = 0;
  // The file is named after the built-in label, not the one set in paletteLabel, so relabelling a
  // group does not part it from its file.
  return PaletteFolder() + CMainConfig::PaletteLabelDefault(group) + L".xml";
}

void TFormPalette::LoadPalette() {
  // Without a settings folder there is nowhere to look (and no relative path is tried).
  if (PaletteFolder().empty()) return;
  for (int i = 0; i < kGroups; ++i) kelm::OpenPalette(PalettePath(i), Groups[size_t(i)]);
  // The lists were refilled behind the grid's back, so it is bound anew.
  BindGrid();
}

// An empty combo box reports -1, which the clamp turns into group 0; this is so for a moment
// inside UpdateCombo, between clear and the first addItem.
int TFormPalette::ActiveGroup() const { return std::clamp(ComboBox->currentIndex(), 0, kGroups - 1); }

std::vector<kelm::CDizovPalette>& TFormPalette::ActivePalette() { return Groups[size_t(ActiveGroup())]; }

void TFormPalette::UpdateCombo() {
  RecordStubCall("TFormPalette::UpdateCombo");
  // clear drops the selection, so the index is kept and set again at the end. The shown group
  // stays the same and needs no new binding.
  const int selected = ComboBox->currentIndex();
  ComboBox->clear();
  for (int i = 0; i < kGroups; ++i) {
    std::wstring name = MainForm != nullptr ? MainForm->MainConfig.paletteLabel[size_t(i)] : std::wstring();
    // A group without a label of its own shows the built-in one.
    if (name.empty()) name = CMainConfig::PaletteLabelDefault(i);
    ComboBox->addItem(PaletteText(name));
  }
  ComboBox->setCurrentIndex(selected);
}

void TFormPalette::SaveConfig() {
  RecordStubCall("TFormPalette::SaveConfig");
  SavePlace(kPaletteSection, true);
  if (kelm::CConfigFile* config = ToolFormConfig(); config != nullptr) {
    kelm::ConfigSetBool(*config, kPaletteSection, "Locked", PaletteView.Locked());
    kelm::ConfigSetBool(*config, kPaletteSection, "Large", PaletteView.ShowMul() > 1.0);
  }
  // Without a settings folder only the place and the two flags are stored.
  if (PaletteFolder().empty()) return;
  for (int i = 0; i < kGroups; ++i) {
    const std::wstring path = PalettePath(i);
    if (!Groups[size_t(i)].empty()) {
      kelm::SavePalette(path, Groups[size_t(i)]);
    } else {
      // An emptied group must lose its file too, or the deleted swatches would return at the next
      // LoadPalette.
      QFile::remove(PaletteText(path));
    }
  }
}

// ---- Drawing and layout ----

void TFormPalette::BindGrid() {
  // A group of another length needs other rows and another scroll range: a grid kept from before
  // would hit-test swatches where none are drawn.
  PaletteView.Initialize(bar_.get(), PanelHeight(), &ActivePalette());
  // The length the grid was bound with; UpdateView compares it to notice a change made from
  // outside.
  gridLength_ = ActivePalette().size();
}

void TFormPalette::Layout() {
  auto m = [](int n) { return kelm::CDizov::MagInt(n); };
  const int w = ClientWidth(), h = ClientHeight(), top = PanelHeight();
  Panel->setGeometry(0, 0, w, top);
  SpeedButtonAdd->setGeometry(m(2), m(2), m(21), m(21));
  SpeedButtonDelete->setGeometry(m(24), m(2), m(21), m(21));
  PaintBox->setGeometry(m(50), m(3), ColorBox.Width(), ColorBox.Height());
  const int combo = m(48);
  // Aligned to the right edge, so the box follows the window's width while the buttons stay at the
  // left.
  ComboBox->setGeometry(w - combo - m(2), m(2), combo, m(21));
  // The name gets the space between the colour box and the combo box. Unscaled, with a width of
  // 212, that is 212 - 48 - 78 = 86, from 74 to 160, with the combo box starting at 162. The max
  // keeps a narrow window from giving a negative width.
  LabelName->setGeometry(m(74), m(5), std::max(0, w - combo - m(78)), m(16));
  const int bar = m(17);
  ScrollBar->setGeometry(w - bar, top, bar, std::max(0, h - top));
  // The grid gets what the scroll bar and the panel leave. Redraw follows because it places View
  // by the size of the grid's surface.
  PaletteView.OnResize(std::max(0, w - bar), std::max(0, h - top));
  Redraw();
}

void TFormPalette::FormResize(shim::TObject*) { Layout(); }

void TFormPalette::FormPaint(shim::TObject*) { Redraw(); }

// The frame's refresh-order tests read the calls it makes of this window; the window's own
// redraws go through Redraw and Controls.
void TFormPalette::UpdateView() {
  RecordStubCall("TFormPalette::UpdateView");
  // The frame's palette import refills the shown group in place.
  if (gridLength_ != ActivePalette().size()) BindGrid();
  Redraw();
}

void TFormPalette::Redraw() {
  // Runs before Surface is read, so View gets the image and size this update produced.
  PaletteView.UpdateView(PaletteCMS());
  kelm::CImageViewWin32& grid = PaletteView.Surface();
  View->SetSurface(&grid);
  View->setGeometry(0, PaletteView.Top(), grid.Width(), grid.Height());
  View->update();
  ColorBox.Fill(PaletteControl()->Color());
  // Converted between fill and frame: the swatch shows the colour as the document does, while the
  // black border is drawn unconverted.
  if (MainForm != nullptr) MainForm->ApplyCMS(&ColorBox);
  kelm::DrawPanelFrame(ColorBox, 0, 0, ColorBox.Width(), ColorBox.Height(), kelm::TBpp32::FromValue(0xFF000000u));
  PaintBox->update();
}

void TFormPalette::UpdateControl() {
  RecordStubCall("TFormPalette::UpdateControl");
  Controls();
}

void TFormPalette::Controls() {
  SpeedButtonDelete->setEnabled(PaletteView.DeleteEnabled());
  // DeleteEnabled also guards the pointer: ActivePalette is followed only when a swatch can be
  // deleted, otherwise the label is empty.
  LabelName->setText(PaletteView.DeleteEnabled() ? PaletteText(PaletteView.ActivePalette()->name) : QString());
  const std::vector<kelm::CDizovPalette>& group = ActivePalette();
  const int hover = PaletteView.HoverIndex();
  // The hover index is checked against the group now shown; with no swatch under the pointer the
  // window's own title returns.
  if (hover >= 0 && hover < static_cast<int>(group.size())) {
    setWindowTitle(PaletteText(group[size_t(hover)].name));
  } else {
    setWindowTitle(PaletteText(PaletteStr(0)));
  }
}

// ---- Swatches ----

void TFormPalette::SetActive(int i) {
  const std::vector<kelm::CDizovPalette>& group = ActivePalette();
  // An index outside the shown group is ignored, and the current colour stays.
  if (i < 0 || i >= static_cast<int>(group.size())) return;
  // Set before the other windows are told, so their refresh finds the new colour. The grid is not
  // redrawn here; the mouse handlers and SpeedButtonAddClick do that afterwards.
  PaletteControl()->SetColor(group[size_t(i)].color);
  if (FormColor != nullptr) FormColor->OnSpoit2(false);
  if (FormControl != nullptr) FormControl->UpdateView();
  PaletteView.SetActiveIndex(i);
  Controls();
}

// Acts on two kinds and ignores the rest, so the mouse handlers can pass on every answer from
// PaletteView unchecked. A selection reads index, a background change index2.
void TFormPalette::FormUpdate(const kelm::CPaletteUpdate& update) {
  if (update.kind == kelm::CPaletteUpdate::KIND_SELECT) {
    SetActive(update.index);
  } else if (update.kind == kelm::CPaletteUpdate::KIND_BACKGROUND) {
    const std::vector<kelm::CDizovPalette>& group = ActivePalette();
    if (update.index2 < 0 || update.index2 >= static_cast<int>(group.size())) return;
    PaletteControl()->SetColorBG(group[size_t(update.index2)].color);
    if (FormColor != nullptr) FormColor->UpdateView();
    if (FormControl != nullptr) FormControl->UpdateView();
    Redraw();
  }
}

// False without the dialog or on any result but OK, and the swatch is then as it was.
bool TFormPalette::EditSwatch(kelm::CDizovPalette& swatch) {
  if (FormPaletteProp == nullptr) return false;
  FormPaletteProp->SetSwatch(swatch);
  if (FormPaletteProp->ShowModal() != shim::mrOk) return false;
  FormPaletteProp->GetSwatch(swatch);
  return true;
}

void TFormPalette::SpeedButtonAddClick() {
  kelm::CDizovPalette swatch;
  swatch.color = PaletteControl()->Color();
  swatch.name = L"NONAME";
  if (!EditSwatch(swatch)) return;
  std::vector<kelm::CDizovPalette>& group = ActivePalette();
  group.push_back(swatch);
  // The longer list needs its grid rows before the new swatch can be made active. With five
  // swatches before, the size is now 6 and SetActive gets 5.
  BindGrid();
  SetActive(static_cast<int>(group.size()) - 1);
  Redraw();
}

void TFormPalette::SpeedButtonDeleteClick() {
  PaletteView.EraseActive();
  // EraseActive changed the list through the grid's own pointer, so the length is only noted here.
  // Otherwise the next UpdateView would take it for an outside change and bind again.
  gridLength_ = ActivePalette().size();
  Redraw();
  Controls();
}

void TFormPalette::ComboBoxSelect() {
  // The combo box already has its new index, so BindGrid picks up the group just chosen.
  BindGrid();
  if (FormColor != nullptr) {
    FormColor->OnSpoit();
  } else {
    Redraw();
  }
}

// ---- Mouse ----

void TFormPalette::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // Any button but the right counts as the left one. The moves and the release that follow pass
  // this same value on.
  ButtonState = Button == shim::mbRight ? kelm::BUTTON_RIGHT : kelm::BUTTON_LEFT;
  // The grid hit-tests where the press is: Qt can deliver a press without a move before it.
  PaletteView.OnMouseMove(X, Y, ButtonState);
  // The answer to the move above is dropped; only that of the press is acted on.
  FormUpdate(PaletteView.OnMouseDown(X, Y, ButtonState));
  Redraw();
}

void TFormPalette::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  // A move can bring an update as well, so its answer takes the same path as that of a press.
  FormUpdate(PaletteView.OnMouseMove(X, Y, ButtonState));
  Redraw();
  Controls();
  // Tells CheckCursorInside that there may be a hover to clear when the pointer goes.
  CursorInside = true;
}

void TFormPalette::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  // Puts the hover on the point of release first, as FormMouseDown does for the press; its answer
  // is dropped here too.
  PaletteView.OnMouseMove(X, Y, ButtonState);
  FormUpdate(PaletteView.OnMouseUp(X, Y, ButtonState));
  Redraw();
  Controls();
}

void TFormPalette::FormDblClick(shim::TObject*) {
  PaletteView.OnDoubleClick();
  std::vector<kelm::CDizovPalette>& group = ActivePalette();
  const int hover = PaletteView.HoverIndex();
  if (hover >= 0 && hover < static_cast<int>(group.size())) {
    // The dialog works on a copy, so cancelling leaves the group alone. Only name and colour go
    // back, so other fields of the entry keep their values, and with the count unchanged the grid
    // stays bound.
    kelm::CDizovPalette swatch = group[size_t(hover)];
    if (EditSwatch(swatch)) {
      group[size_t(hover)].name = swatch.name;
      group[size_t(hover)].color = swatch.color;
      Controls();
    }
  }
  Redraw();
}

void TFormPalette::FormMouseWheelDown(shim::TObject*, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  // The document is passed as its own Sender, with X and Y unchanged; without one Handled is not
  // touched.
  if (TMDIChild* w = PaletteActive()) w->FormMouseWheelDown(w, Shift, X, Y, Handled);
}

void TFormPalette::FormMouseWheelUp(shim::TObject*, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  if (TMDIChild* w = PaletteActive()) w->FormMouseWheelUp(w, Shift, X, Y, Handled);
}

void TFormPalette::CheckCursorInside() {
  // Asked of the system, because a leave event carries no position.
  const QPoint p = mapFromGlobal(QCursor::pos());
  const kelm::CImageViewWin32& grid = PaletteView.Surface();
  // The grid's picture alone counts as inside, not the panel or the scroll bar. With a panel of 25
  // and a grid 75 high, rows 25 to 99 are in.
  const bool inside = p.x() >= 0 && p.x() < grid.Width() && p.y() >= PanelHeight() &&
                      p.y() < PanelHeight() + grid.Height();
  // Acts only on the step from inside to outside, so further calls with the pointer elsewhere cost
  // no redraw.
  if (!inside && CursorInside) {
    PaletteView.ClearIndex();
    Redraw();
    Controls();
  }
  CursorInside = inside;
}

void TFormPalette::enterEvent(QEnterEvent* event) {
  TToolForm::enterEvent(event);
  // Checked on entry too, since the pointer can come in over the panel, where no swatch is
  // hovered.
  CheckCursorInside();
}

void TFormPalette::leaveEvent(QEvent* event) {
  TToolForm::leaveEvent(event);
  CheckCursorInside();
}

void TFormPalette::InitWindowPos() {
  ShowPlaced();
  const int width = kelm::CDizov::MagInt(212), height = kelm::CDizov::MagInt(100);
  // The place is reckoned from the colour window and the main form; if either is missing, only the
  // size is set.
  if (FormColor == nullptr || MainForm == nullptr) {
    resize(width, height);
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen the height counts as 0, which leads to the placement beside the colour window.
  const int virtualHeight = screen != nullptr ? screen->virtualGeometry().height() : 0;
  if (virtualHeight < kPaletteShortScreen) {
    const int status = MainForm->StatusBar != nullptr && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
    // Left of the colour window and aligned to the main form's bottom. With the form at 0, 900
    // high, a panel of 100 and a status bar of 20, the top is 900 - 4 - 100 - 20 = 776 before
    // MaxTop has its say. A hidden status bar counts as 0.
    SetBounds(FormColor->Left() - width, MainForm->MaxTop(MainForm->Top() + MainForm->Height() - 4 - height - status),
              width, height);
  } else {
    SetBounds(FormColor->Left(), FormColor->Top() + FormColor->Height(), width, height);
  }
}
