/*
 * Shows the active document's layers as a scrollable list, with controls for blending, opacity and
 * flags above it and buttons for adding and deleting layers below. Mouse handlers shift the
 * pointer into list coordinates with ListTop and let List decide what was hit; the flags it
 * returns go to the main form, which refreshes what they name. List, bar_ and the icons are set up
 * in FormCreate, so the handlers and drawing methods test List first. PreviewLayer, LastButton,
 * LastPressTick and PopupRow carry state from one event to a later one.
 */
#include "app/windows/layer/form_layer.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QStatusBar>
#include <QGuiApplication>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>

#include "app/dialogs/dialog_controls.h"
#include "app/translation/translate_untabled.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_resource.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/translate_tools.h"
#include "dizov/command/layer_commands.h"
#include "dizov/command/select_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

namespace {

constexpr const char* kLayerSection = "LayerWindow";
// Added by FormMouseDown to the flags List returned, so it must not share a bit with them.
constexpr int kLayerFlagPreview = 0x80000;

TMDIChild* LayerActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }
TMDIChild* LayerReady() { return MainForm != nullptr ? MainForm->ACI() : nullptr; }
// Without a document this gives false, so handlers that pass the test still have to check for a
// null window.
bool LayerEditRefused() {
  TMDIChild* w = LayerActive();
  return w != nullptr && w->EditDisabled();
}

// The active document's memory summary; empty without a document window.
QString LayerUsedMemoryText(const TMDIChild* w) {
  if (w == nullptr || w->ac == nullptr) return QString();
  return QString::fromStdWString(w->ac->UsedMemoryString());
}

// The opacity bar takes presses in its own coordinates.
class LayerAlphaBox : public velmio::SurfaceWidget {
 public:
  explicit LayerAlphaBox(TFormLayer* form, QWidget* parent) : SurfaceWidget(parent), form_(form) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->PaintBoxAlphaMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  }
  // Moves are not filtered by button as presses and releases are, so the form's handler has to
  // know by itself whether a drag is going on.
  void mouseMoveEvent(QMouseEvent* e) override {
    form_->PaintBoxAlphaMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->PaintBoxAlphaMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
  }

 private:
  TFormLayer* form_;
};

// The opacity label opens its menu on a click.
class LayerAlphaLabel : public QLabel {
 public:
  explicit LayerAlphaLabel(TFormLayer* form, QWidget* parent) : QLabel(parent), form_(form) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts on the release and only inside the label, so a press can be called off by sliding away
    // before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) form_->ShowOpacityMenu();
  }

 private:
  TFormLayer* form_;
};

// The list's own icons, drawn here: coloured marks at the sizes the list lays out.
void LayerIcon(kelm::CImage32& icon, int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read; a picture should not be read
    // while a painter is still active on it.
    QPainter p(&picture);
    draw(p);
  }
  velmio::GetDCImage(picture, &icon);
}

}  // namespace

TFormLayer* FormLayer = nullptr;

// Builds the widgets, menus and connections. List and its scroll bar adapter stay empty until
// FormCreate, and the methods that may run earlier check for that.
TFormLayer::TFormLayer(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("レイヤー"));
  // The hover row and the preview follow the pointer without a button held.
  setMouseTracking(true);
  Panel = new QFrame(this);
  LabelMode = new QLabel(QStringLiteral("合成"), Panel);
  ComboBoxBlend = new QComboBox(Panel);
  ComboBoxBlend->setMaxVisibleItems(30);
  LabelAlpha = new QLabel(QStringLiteral("不透明度"), Panel);
  PaintBoxAlpha = new LayerAlphaBox(this, Panel);
  LabelAlphaValue = new LayerAlphaLabel(this, Panel);
  LabelAlphaValue->setText(QStringLiteral("255"));
  LabelAlphaValue->setCursor(Qt::PointingHandCursor);
  LabelAlphaValue->setTextFormat(Qt::PlainText);
  CheckBoxProtect = new QCheckBox(QStringLiteral("透明保護"), Panel);
  CheckBoxClipping = new QCheckBox(QStringLiteral("クリッピング"), Panel);
  CheckBoxLock = new QCheckBox(QStringLiteral("ロック"), Panel);
  ScrollBarV = new QScrollBar(Qt::Vertical, this);
  ScrollBarV->setEnabled(false);
  View = new velmio::SurfaceWidget(this);
  // Presses on the list pass through View to the form, whose handlers then work in the form's
  // coordinates.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  PanelLayerOp = new QFrame(this);
  // Buttons and hints are matched by position, so a new entry needs the same place in both arrays
  // and a larger count.
  QToolButton** buttons[7] = {&SpeedButtonAdd1,   &SpeedButtonAdd8,      &SpeedButtonAdd32,   &SpeedButtonAddVector,
                              &SpeedButtonAddCustom, &SpeedButtonAddFolder, &SpeedButtonRemove};
  const char* hints[7] = {"Add 1 bpp Layer",   "Add 8 bpp Layer",  "Add 32 bpp Layer", "Add Vector Layer",
                          "Add Custom Layer", "Add Layer Folder", "Delete Layer"};
  for (int i = 0; i < 7; ++i) {
    auto* b = new QToolButton(PanelLayerOp);
    b->setAutoRaise(true);
    b->setToolTip(QString::fromLatin1(hints[i]));
    *buttons[i] = b;
  }
  StatusBar = new QLabel(this);
  StatusBar->setTextFormat(Qt::PlainText);

  PopupMenu = new QMenu(this);
  PopupFore2Layer = PopupMenu->addAction(QStringLiteral("Fore Color to Layer Color"));
  PopupLayer2Fore = PopupMenu->addAction(QStringLiteral("Layer Color to Fore Color"));
  PopupCombineFolder = PopupMenu->addAction(QStringLiteral("Combine In Folder"));
  PopupMergeSelected = PopupMenu->addAction(QStringLiteral("Merge Selected"));
  PopupSelectImport = PopupMenu->addAction(QStringLiteral("Import As Selection"));
  PopupSelectImportAdd = PopupMenu->addAction(QStringLiteral("Import As Selection (Add)"));
  QObject::connect(PopupCombineFolder, &QAction::triggered, this, [this] { PopupCombineFolderClick(); });
  PopupMenu->addSeparator();
  PopupAAMenu = PopupMenu->addMenu(QStringLiteral("Anti-aliasing"));
  auto* aaGroup = new QActionGroup(PopupAAMenu);
  AADefineItem = PopupAAMenu->addAction(QStringLiteral("Each"));
  AAOnItem = PopupAAMenu->addAction(QStringLiteral("On"));
  AAOffItem = PopupAAMenu->addAction(QStringLiteral("Off"));
  // The group is exclusive, so ticking one of the three clears the others.
  for (QAction* a : {AADefineItem, AAOnItem, AAOffItem}) {
    a->setCheckable(true);
    aaGroup->addAction(a);
  }
  QObject::connect(AADefineItem, &QAction::triggered, this, [this] { AADefineItemClick(); });
  QObject::connect(AAOnItem, &QAction::triggered, this, [this] { AAOnItemClick(); });
  QObject::connect(AAOffItem, &QAction::triggered, this, [this] { AAOffItemClick(); });
  // An item is triggered after its menu hid: the row is forgotten once the event that chose it
  // has been handled.
  QObject::connect(PopupMenu, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] { PopupRow = -1; });
  });

  PopupMenuOpacity = new QMenu(this);
  for (int i = 0; i < 12; ++i) {
    if (i == 10) PopupMenuOpacity->addSeparator();
    // The first ten items run from "10 %" to "100 %". The two after the separator get no caption
    // here.
    OpacityItems[size_t(i)] = PopupMenuOpacity->addAction(i < 10 ? QString::number((i + 1) * 10) + " %" : QString());
    QObject::connect(OpacityItems[size_t(i)], &QAction::triggered, this, [this, i] { OpacityItemClick(i); });
  }

  // activated is sent for a choice by the user and not when code sets the index, so showing
  // another layer's mode does not write it back.
  QObject::connect(ComboBoxBlend, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxBlendSelect(); });
  // The boxes act once the release has toggled their tick.
  QObject::connect(CheckBoxProtect, &QCheckBox::clicked, this, [this] { CheckBoxProtectMouseUp(); });
  // clicked, unlike toggled, is not sent by setChecked, so updating the tick from a layer does not
  // start the command again.
  QObject::connect(CheckBoxLock, &QCheckBox::clicked, this, [this] { CheckBoxLockMouseUp(); });
  QObject::connect(CheckBoxClipping, &QCheckBox::clicked, this, [this] { CheckBoxClippingMouseUp(); });
  BuildMenus();
  setAcceptDrops(true);
}

TFormLayer::~TFormLayer() { FormDestroy(this); }

void TFormLayer::FormDestroy(shim::TObject*) {
  // Both widgets hold pointers to images owned by List or by this form, so they let go before
  // those are destroyed.
  View->SetSurface(nullptr);
  PaintBoxAlpha->SetSurface(nullptr);
  List.reset();
  // Released after List, which was given a pointer to it in Initialize.
  bar_.reset();
}

int TFormLayer::PanelHeight() const { return kelm::CDizov::MagInt(73); }

int TFormLayer::MenuHeight() const { return MainMenu != nullptr ? MainMenu->sizeHint().height() : 0; }

// First pixel row of the list in client coordinates. With a menu 22 high and a panel of 73 it is
// 95, so a press at Y = 100 reaches List as 5.
int TFormLayer::ListTop() const { return MenuHeight() + PanelHeight(); }

kelm::CDizovView* TFormLayer::ActView() const {
  TMDIChild* w = LayerActive();
  return w != nullptr && w->ac != nullptr ? w->ac->View() : nullptr;
}

kelm::CDizovEvent* TFormLayer::ActEvent() const {
  TMDIChild* w = LayerActive();
  return w != nullptr && w->ac != nullptr ? w->ac->Event() : nullptr;
}

void TFormLayer::FormCreate(shim::TObject*) {
  // -1 means that no layer preview is on show.
  PreviewLayer = -1;
  LastPressTick = 0;
  setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBoxBlend->setAttribute(Qt::WA_InputMethodEnabled, false);
  AlphaBar.InitPos(0, 0, kelm::CDizov::MagInt(100), kelm::CDizov::MagInt(17));
  AlphaBar.InitRange(0, 255, 255);
  AlphaBar.AddPos(255);
  List = std::make_unique<kelm::CDizovViewLayer>();
  // Has to exist before Initialize below, which takes a pointer to it.
  bar_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarV);
  bar_->SetOnScroll([this] {
    TMDIChild* w = LayerActive();
    // The position is stored with the document's engine, so it belongs to the document and not to
    // this window.
    if (w != nullptr && w->ac != nullptr) w->ac->Core()->layerScroll = bar_->Position();
    Redraw();
  });
  List->Initialize(bar_.get(), ListTop());
  // The place and the detail flag only when the section holds "Left".
  if (LoadToolFormPlace(this, kLayerSection, true, &ShownFlag)) {
    bool detail = false;
    // The list's setting is changed only when the key could be read, so the false above is never
    // applied by itself.
    if (const kelm::CConfigFile* config = ToolFormConfig();
        config != nullptr && kelm::ConfigGetBool(*config, kLayerSection, "DetailView", detail)) {
      List->SetDetailView(detail);
    }
  } else {
    List->SetDetailView(false);
    InitWindowPos();
  }
  // Done whether or not a stored place was found.
  if (const kelm::CConfigFile* config = ToolFormConfig(); config != nullptr) LoadCustomLayers(*config);

  // Layer kinds (colour, grey, mono, vector, mask, inverted mask, text), pins, draft, lock, clip,
  // folder open and closed.
  const QColor kinds[7] = {QColor(220, 60, 60), QColor(128, 128, 128), QColor(0, 0, 0), QColor(40, 90, 220),
                           QColor(60, 160, 60), QColor(200, 200, 200), QColor(160, 60, 160)};
  // Fixed slots in icons_: 0 to 6 are the layer kinds, 7 and 8 the pins, 9 draft, 10 lock, 11
  // clip, 12 and 13 the folders and 14 the gear. The list is handed their addresses, so the slots
  // must stay where they are while List lives.
  for (int i = 0; i < 7; ++i) {
    LayerIcon(icons_[size_t(i)], 11, 11, [&](QPainter& p) { p.fillRect(1, 1, 9, 9, kinds[i]); });
    List->SetLayerIcon(&icons_[size_t(i)], i);
  }
  for (int i = 0; i < 2; ++i) {
    LayerIcon(icons_[size_t(7 + i)], 16, 40, [&](QPainter& p) { p.fillRect(6, 4, 4, 32, i == 0 ? QColor(90, 90, 90) : QColor(200, 60, 60)); });
    List->SetPinIcon(&icons_[size_t(7 + i)], i);
  }
  LayerIcon(icons_[9], 12, 12, [](QPainter& p) { p.drawRect(1, 1, 9, 9); });
  LayerIcon(icons_[10], 9, 14, [](QPainter& p) {
    p.drawRect(1, 1, 6, 5);
    p.fillRect(0, 6, 9, 8, Qt::black);
  });
  LayerIcon(icons_[11], 9, 10, [](QPainter& p) {
    p.drawLine(1, 0, 1, 8);
    p.drawLine(1, 8, 8, 8);
  });
  List->SetDraftIcon(&icons_[9]);
  List->SetLockIcon(&icons_[10]);
  List->SetClipIcon(&icons_[11]);
  for (int i = 0; i < 2; ++i) {
    LayerIcon(icons_[size_t(12 + i)], 41, 41, [&](QPainter& p) {
      p.fillRect(4, 10, 33, 24, Qt::black);
      if (i == 0) p.fillRect(8, 14, 25, 16, Qt::white);
    });
    // The folder is drawn in black and white because the colours are turned into alpha here: white
    // ends with alpha 255 and black with alpha 0.
    TFormToolbar::MakeAlphaImage(icons_[size_t(12 + i)]);
    List->SetFolderIcon(&icons_[size_t(12 + i)], i);
  }
  if (FormResource != nullptr) velmio::GetDCImage(FormResource->ImageGear18, &icons_[14]);
  // Without a gear picture the slot has no width, and the list is given no gear icon.
  if (icons_[14].Width() > 0) {
    TFormToolbar::MakeAlphaImage(icons_[14]);
    kelm::CDizovViewLayer::ResizeIcon(icons_[14]);
    List->SetGearIcon(&icons_[14]);
  }
  // Covers just the kinds and pins, in the slots already registered. The gear was resized above,
  // and draft, lock, clip and folder icons keep the size they were drawn at.
  for (size_t i = 0; i < 9; ++i) kelm::CDizovViewLayer::ResizeIcon(icons_[i]);

  Layout();
  QWidget* hooked[4] = {ComboBoxBlend, CheckBoxProtect, CheckBoxLock, CheckBoxClipping};
  for (size_t i = 0; i < 4; ++i) {
    // The form asks for the wheel and key messages of these four controls, which would otherwise
    // go to whichever of them has the focus or the pointer.
    hooks_[i].Set(this, hooked[i], shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);
  }
  PaintHandler = true;
}

void TFormLayer::Translate() {
  translation::TranslateLayer();
  translation::TranslateUntabled("FormLayer");
  // The menu bar takes the height its new captions need, or they move behind its overflow mark.
  Layout();
}

void TFormLayer::InitWindowPos() {
  ShowPlaced();
  if (MainForm == nullptr) return;
  const int width = kelm::CDizov::MagInt(230), height = kelm::CDizov::MagInt(390);
  // Lines the window up with the main form's lower edge: a form at 0 and 800 high with a 20 pixel
  // status bar gives 800 - 4 - 390 - 20 = 386 at normal scale, before MaxTop has its say.
  const int top = MainForm->Top() + MainForm->Height() - 4 - height - (MainForm->StatusBar != nullptr && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0);
  SetBounds(MainForm->Left() + MainForm->Width() - 2 - width, MainForm->MaxTop(top), width, height);
}

void TFormLayer::SaveConfig() {
  RecordStubCall("TFormLayer::SaveConfig");
  SavePlace(kLayerSection, true);
  // The detail setting lives in List, so without one the stored value is left alone.
  if (kelm::CConfigFile* config = ToolFormConfig(); config != nullptr && List) {
    kelm::ConfigSetBool(*config, kLayerSection, "DetailView", List->DetailView());
    SaveCustomLayers(*config);
  }
}

// ---- Drawing and layout ----

void TFormLayer::ShowList(const kelm::CImageViewWin32& image, int x, int y) {
  // The surface widget takes a non-const pointer, hence the cast. It is given the image's address,
  // so the image has to stay alive while it is shown.
  auto& surface = const_cast<kelm::CImageViewWin32&>(image);
  View->SetSurface(&surface);
  View->setGeometry(x, y, image.Width(), image.Height());
  View->update();
}

// The frame's refresh-order tests read the calls it makes of this window; the window's own
// redraws and layouts go through Redraw and Layout.
void TFormLayer::UpdateView() {
  RecordStubCall("TFormLayer::UpdateView");
  Redraw();
}

void TFormLayer::Redraw() {
  // A hidden window skips the work, which makes it cheap to call this after any change.
  if (!List || !isVisible()) return;
  // The list draws itself and hands the image to ShowList through this callback; the view may be
  // null when there is no document.
  List->UpdateView([this](const kelm::CImageViewWin32& image, int x, int y) { ShowList(image, x, y); }, ActView());
  AlphaBar.UpdateView(kelm::CDizov::UIMag());
  PaintBoxAlpha->SetSurface(&AlphaBar);
  PaintBoxAlpha->update();
}

void TFormLayer::FormPaint(shim::TObject*) {
  const int grey = kelm::CDizov::DarkMode() ? 220 : 128;
  // Chosen at each paint, so a switch of dark mode reaches the gear with the next one. SetRGB
  // leaves alpha alone, so the shape stays.
  if (icons_[14].Width() > 0) TFormToolbar::SetRGB(icons_[14], grey, grey, grey);
  Redraw();
}

void TFormLayer::FormResize(shim::TObject* Sender) {
  // Only the frame's calls: the window's own resize events are not part of its refresh order.
  if (Sender != this) RecordStubCall("TFormLayer::FormResize");
  Layout();
}

void TFormLayer::PlaceFlagBoxes() {
  auto m = [](int n) { return kelm::CDizov::MagInt(n); };
  // The design's places leave 74, 74 and 48 pixels, less than some captions need: each box is
  // as wide as its caption, and where the row passes the window's first width the margin and
  // gaps narrow, so the three stay whole in every language.
  QCheckBox* const boxes[3] = {CheckBoxProtect, CheckBoxClipping, CheckBoxLock};
  int sum = 0;
  for (QCheckBox* box : boxes) sum += CaptionWidth(box);
  int x = m(8), gap = m(3);
  // With a panel of 230 at normal scale, captions totalling 200 need 8 + 200 + 6 = 214 and fit. A
  // total of 222 needs 236, so the margin drops to 4 and the gap becomes (230 - 4 - 222) / 2 = 2.
  if (x + sum + 2 * gap > Panel->width()) {
    x = m(4);
    // The lower limit of 0 keeps the boxes from overlapping when the captions are wider than the
    // panel.
    gap = std::clamp((Panel->width() - x - sum) / 2, 0, m(3));
  }
  for (QCheckBox* box : boxes) {
    const int w = CaptionWidth(box);
    box->setGeometry(x, m(51), w, m(17));
    x += w + gap;
  }
}

void TFormLayer::Layout() {
  auto m = [](int n) { return kelm::CDizov::MagInt(n); };
  const int w = ClientWidth(), h = ClientHeight();
  MainMenu->setGeometry(0, 0, w, MenuHeight());
  Panel->setGeometry(0, MenuHeight(), w, PanelHeight());
  LabelMode->setGeometry(m(8), m(10), m(58), m(16));
  ComboBoxBlend->setGeometry(m(68), m(4), m(140), m(21));
  LabelAlpha->setGeometry(m(8), m(32), m(58), m(16));
  PaintBoxAlpha->setGeometry(m(68), m(28), m(100), m(17));
  LabelAlphaValue->setGeometry(m(174), m(32), m(40), m(16));
  PlaceFlagBoxes();
  const int status = m(19), op = m(22), bar = m(17);
  // The status line and the button row are placed from the bottom edge and the menu and panel from
  // the top; the list gets what is left between them.
  StatusBar->setGeometry(0, h - status, w, status);
  PanelLayerOp->setGeometry(0, h - status - op, w, op);
  const int xs[6] = {0, 20, 40, 60, 84, 110};
  QToolButton* left[6] = {SpeedButtonAdd1,   SpeedButtonAdd8,      SpeedButtonAdd32,
                          SpeedButtonAddVector, SpeedButtonAddCustom, SpeedButtonAddFolder};
  for (int i = 0; i < 6; ++i) left[i]->setGeometry(m(xs[i]), m(1), m(20), m(20));
  // Set against the right edge, away from the buttons that add layers, and it moves with the
  // window's width.
  SpeedButtonRemove->setGeometry(w - m(20), m(1), m(20), m(20));
  // At normal scale, 390 high with a 22 pixel menu, this gives 390 - 19 - 95 - 22 = 254. A window
  // too short for everything gives 0 and not a negative height.
  const int listH = std::max(0, h - status - ListTop() - op);
  ScrollBarV->setGeometry(w - bar, ListTop(), bar, listH);
  // The widgets are placed even while the window is hidden, but the list is measured and drawn
  // only when it can be seen.
  if (!List || !isVisible()) return;
  List->OnResize(ActView(), std::max(0, w - bar), listH);
  Redraw();
}

void TFormLayer::UpdateStatus() {
  RecordStubCall("TFormLayer::UpdateStatus");
  QString text;
  {
    // The sizes walk the document's tiles, which a stroke worker may be adding to: while one
    // replays, the figures shown stay until the next update.
    std::unique_lock<std::mutex> input(kelm::CorvanCanvas::InputMutex(), std::try_to_lock);
    if (!input.owns_lock()) return;
    text = LayerUsedMemoryText(LayerActive());
  }
  // Setting an equal text is skipped, which spares the label a needless update.
  if (StatusBar->text() != text) StatusBar->setText(text);
}

void TFormLayer::ShowActiveTop() {
  RecordStubCall("TFormLayer::ShowActiveTop");
  TMDIChild* w = LayerActive();
  if (w == nullptr || w->ac == nullptr || !List) return;
  if (bar_->Enabled()) {
    const kelm::CDizovEngine* e = w->ac->Core();
    // The engine's layer index and the row on screen are numbered differently, so it is converted;
    // without an active layer the row stays -1 and nothing scrolls.
    const int row = e->ActiveIndex() >= 0 ? e->LayerIndexUI(e->ActiveIndex()) : -1;
    // Rows have equal height, so row 5 starts at five times H().
    if (row != -1) kelm::ForceSetScrollBar(bar_.get(), row * kelm::CDizovViewLayer::H());
  }
  Redraw();
}

// ---- The list ----

void TFormLayer::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // Taken before any refusal, so even a press that is turned away restarts the waiting time for
  // the preview in FormMouseMove.
  LastPressTick = kelm::NTick();
  // EndFloating acts as well as answers, so its place in the chain matters: it runs only with a
  // list and a main form, and a refusal drops the press.
  if (!List || MainForm == nullptr || !MainForm->EndFloating() || LayerEditRefused()) return;
  // Kept for FormMouseUp, which chooses between menu and properties by it. Buttons other than
  // middle and right count as left.
  LastButton = Button == shim::mbMiddle ? kelm::BUTTON_MIDDLE : Button == shim::mbRight ? kelm::BUTTON_RIGHT
                                                                                        : kelm::BUTTON_LEFT;
  TMDIChild* w = LayerActive();
  kelm::CDizovView* view = ActView();
  kelm::CDizovViewLayerEvent out;
  // The panel hit-tests at the last move: a press needs no move before it in Qt.
  List->OnMouseMove(view, X, Y - ListTop());
  if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
  int flags = List->OnMouseDown([this](const kelm::CImageViewWin32& image, int x, int y) { ShowList(image, x, y); },
                                ActEvent(), X, Y - ListTop(), LastButton, &out);
  if (FormDebugLog != nullptr) FormDebugLog->EndProc("Layer Mouse Down: ");
  // Tells the frame that the press was on the body of a row while a preview was showing and no key
  // was held.
  if (w != nullptr && w->ac != nullptr && kelm::AM()->system->layerPreview && PreviewLayer != -1 &&
      (flags & kelm::CDizovViewLayer::kFlagDocView) != 0 && List->CurrentRegion(view) == kelm::CDizovViewLayer::REGION_BODY &&
      ActEvent()->NoKeydown()) {
    flags |= kLayerFlagPreview;
  }
  if (w != nullptr && w->ac != nullptr && out.index != -1) {
    kelm::CDizovEngine* e = w->ac->Core();
    const int anchor = e->ActiveIndex();
    if (out.kind == kelm::CDizovViewLayerEvent::kToggleSelect) {
      // The active layer is left out, so toggling cannot take it out of the selection.
      if (out.index < e->layers.sel.num && out.index != anchor) {
        *e->layers.sel.items[out.index] = !*e->layers.sel.items[out.index];
      }
    } else if (out.kind == kelm::CDizovViewLayerEvent::kRangeSelect) {
      // Runs between the active layer and the clicked one in either direction, both included: 5
      // and 2 select 2 to 5. It only adds, and the bounds test drops an anchor of -1.
      for (int i = std::min(anchor, out.index); i <= std::max(anchor, out.index); ++i) {
        if (i >= 0 && i < e->layers.sel.num) *e->layers.sel.items[i] = true;
      }
    }
  }
  if (w != nullptr && w->ac != nullptr && out.index2 != -1 &&
      (out.kind == kelm::CDizovViewLayerEvent::kPickSelect || out.kind == kelm::CDizovViewLayerEvent::kPickSelectAdd)) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    // Turns the clicked layer into a selection, added to the present one for kPickSelectAdd. It
    // may take long, so the wait cursor is set before and put back after.
    kelm::command::EventSelectImportLayer(ActEvent(), out.index2, 0, out.kind == kelm::CDizovViewLayerEvent::kPickSelectAdd);
    kelm::EndWaitCursor(cursor);
  }
  // Comes last, so that the refresh sees the changed selection.
  MainForm->FormUpdate(flags);
}

void TFormLayer::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  if (!List || LayerEditRefused()) return;
  kelm::CDizovView* view = ActView();
  const int flags = List->OnMouseMove(view, X, Y - ListTop());
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  Redraw();
  UpdateCursor();
  TMDIChild* w = LayerActive();
  if (w != nullptr && w->ac != nullptr && kelm::AM()->system->layerPreview) {
    const int region = List->CurrentRegion(view);
    const int pos = List->CurrentPos(view);
    // A position counts rows on screen and is turned into a layer index here; -1 stands for no
    // row.
    const int abs = pos >= 0 ? kelm::CDizovViewLayer::AbsIndex(view, pos) : -1;
    const bool overOther = List->Dragging() && abs != List->DragSource();
    // The preview goes when the pointer is on the eye column, when a drag is over another row, or
    // when it is on no row at all.
    if ((region == kelm::CDizovViewLayer::REGION_EYE && PreviewLayer != -1) || (overOther && PreviewLayer != -1) ||
        pos < 0) {
      ClearLayerPreview();
    } else if ((region == kelm::CDizovViewLayer::REGION_FOLDER || region == kelm::CDizovViewLayer::REGION_BODY) &&
               abs >= 0 && abs < w->ac->Core()->LayerNum() && !List->Pressed() &&
               kelm::NTick() - LastPressTick >= 400 && !List->Dragging() && abs != PreviewLayer) {
      // MainForm needs no test here, since the window w was reached through it.
      kelm::CDizovViewMisc::DisplayLayerPreview(view, abs, MainForm->MainConfig.layerPreviewPos,
                                               MainForm->MainConfig.layerPreviewPercent);
      w->CheckRepaint();
      PreviewLayer = abs;
    }
  }
  CursorInside = true;
}

void TFormLayer::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  if (!List || LayerEditRefused()) return;
  kelm::CDizovViewLayerEvent out;
  // As on the press, the hit test is brought up to the release point first, because the release
  // may come without a move before it.
  List->OnMouseMove(ActView(), X, Y - ListTop());
  const int flags = List->OnMouseUp(ActEvent(), X, Y - ListTop(), LastButton, &out);
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (out.kind == kelm::CDizovViewLayerEvent::kDropped && FormDebugLog != nullptr) {
    const auto& drop = List->LastDrop();
    FormDebugLog->PushString("InsertSrc: " + std::to_string(drop[0]));
    FormDebugLog->PushString("InsertDest: " + std::to_string(drop[1]));
    FormDebugLog->PushString("InsertParent: " + std::to_string(drop[3]));
  }
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  UpdateControl();
  if (ActView() != nullptr) {
    if (LastButton == kelm::BUTTON_RIGHT) {
      // Runs even when ShowPopups is off, so the items' states and PopupRow are set although no
      // menu appears.
      PreparePopup();
      if (ShowPopups) PopupMenu->popup(QCursor::pos());
    } else if (LastButton == kelm::BUTTON_LEFT && out.kind == kelm::CDizovViewLayerEvent::kGear && out.index >= 0) {
      PopupProp(out.index);
    }
  }
  UpdateStatus();
}

void TFormLayer::PreparePopup() {
  kelm::CDizovView* view = ActView();
  TMDIChild* w = LayerActive();
  if (view == nullptr || w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const int pos = List->CurrentPos(view);
  const kelm::CDizovLayer* row = pos >= 0 ? e->LayerAt(kelm::CDizovViewLayer::AbsIndex(view, pos)) : nullptr;
  // The two colour items apply to rows of 1 or 8 bits per pixel; on other rows, or on none, they
  // are greyed out.
  const bool grey = row != nullptr && (row->Is1Bpp() || row->Is8Bpp());
  PopupFore2Layer->setEnabled(grey);
  PopupLayer2Fore->setEnabled(grey);
  // This item and the three after it depend on what the engine can do now and not on the row under
  // the pointer.
  PopupCombineFolder->setEnabled(e->CanCombineInFolder());
  PopupMergeSelected->setEnabled(e->CanMergeSelected());
  PopupSelectImport->setEnabled(e->CanLayerToSelect());
  PopupSelectImportAdd->setEnabled(e->CanLayerToSelect());
  const bool vector = row != nullptr && row->IsVector();
  // Hidden and not just greyed when the row is no vector layer, so the ticks below are set only
  // when they can be seen.
  PopupAAMenu->menuAction()->setVisible(vector);
  if (vector) {
    const kelm::TLayerAA aa = row->AA();
    AADefineItem->setChecked(aa == kelm::LAYER_AA_OBJECT);
    AAOnItem->setChecked(aa == kelm::LAYER_AA_ON);
    AAOffItem->setChecked(aa == kelm::LAYER_AA_OFF);
  }
  // Remembered because the pointer leaves the row while the menu is used. It is a position on
  // screen, not a layer index.
  PopupRow = pos;
}

void TFormLayer::PopupCombineFolderClick() { CombineFolder(); }

void TFormLayer::FormDblClick(shim::TObject*) {
  if (!List || LayerEditRefused()) return;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  // With Shift, Alt or Ctrl held, two quick clicks stay two clicks and do not open the properties.
  if ((mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) != 0) return;
  const int index = List->OnDoubleClick(ActEvent());
  if (index != -1) PopupProp(index);
}

void TFormLayer::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int, int, bool& Handled) {
  // Reported as handled even when there is nothing to scroll.
  Handled = true;
  if (LayerActive() == nullptr || !List || !bar_->Enabled()) return;
  // One step is half a row, held at the bar's maximum here and at 0 in the opposite direction.
  bar_->SetPosition(std::min(bar_->Position() + kelm::CDizovViewLayer::H() / 2, bar_->Max()));
  kelm::ForceScrollBar(bar_.get());
  Redraw();
}

void TFormLayer::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int, int, bool& Handled) {
  Handled = true;
  if (LayerActive() == nullptr || !List || !bar_->Enabled()) return;
  bar_->SetPosition(std::max(bar_->Position() - kelm::CDizovViewLayer::H() / 2, 0));
  kelm::ForceScrollBar(bar_.get());
  Redraw();
}

void TFormLayer::FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) {
  TToolForm::FormKeyDown(Sender, Key, Shift);
  if (List) List->OnKeyDown(ActView());
  Redraw();
  UpdateCursor();
}

void TFormLayer::FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) {
  TToolForm::FormKeyUp(Sender, Key, Shift);
  if (List) List->OnKeyUp();
  Redraw();
  UpdateCursor();
}

void TFormLayer::UpdateCursor() {
  const Qt::CursorShape shape = LayerReady() != nullptr && List && List->Dragging() ? Qt::DragMoveCursor : Qt::ArrowCursor;
  // Called on every move, so the cursor is set only when its shape changes.
  if (cursor().shape() != shape) setCursor(shape);
}

bool TFormLayer::CursorIsInsideView() const {
  if (!List) return false;
  const QPoint p = mapFromGlobal(QCursor::pos());
  // The right and lower edges are exclusive, and the scroll bar is outside the tested width, so
  // resting on it counts as having left the list.
  return p.x() >= 0 && p.x() < List->Surface().Width() && p.y() >= ListTop() &&
         p.y() < ListTop() + List->Surface().Height();
}

void TFormLayer::CheckCursorInside() {
  // While a button is down the pointer may leave the list without ending the hover state, so a
  // drag can go past the edge and come back.
  if (!List || List->Pressed()) return;
  UpdateCursor();
  const bool inside = CursorIsInsideView();
  if (!inside && CursorInside) {
    // A point outside the list makes it forget the hovered row, which the redraw then shows.
    List->OnMouseMove(ActView(), -1, -1);
    Redraw();
    if (LayerActive() != nullptr && PreviewLayer != -1) ClearLayerPreview();
  }
  CursorInside = inside;
}

void TFormLayer::AutoScroll() {
  RecordStubCall("TFormLayer::AutoScroll");
  // Works only during a drag on a bar that can scroll. Each call moves one step, so continued
  // scrolling needs repeated calls.
  if (!isVisible() || !List || !List->Pressed() || !List->Dragging() || !bar_->Enabled()) return;
  // The pointer is asked for directly because no move events arrive while it rests beyond the
  // edge.
  const int y = mapFromGlobal(QCursor::pos()).y();
  const int half = kelm::CDizovViewLayer::H() / 2;
  if (y < ListTop()) {
    kelm::ForceSetScrollBar(bar_.get(), bar_->Position() - half);
    Redraw();
  } else if (y > ListTop() + List->Surface().Height()) {
    kelm::ForceSetScrollBar(bar_.get(), bar_->Position() + half);
    Redraw();
  }
}

void TFormLayer::ClearLayerPreview() {
  RecordStubCall("TFormLayer::ClearLayerPreview");
  TMDIChild* w = LayerActive();
  // Without a document PreviewLayer keeps its value, as there is nothing to repaint.
  if (PreviewLayer == -1 || w == nullptr) return;
  // The document's own redraw replaces the preview; the index is cleared afterwards, so later
  // calls return at once.
  w->UpdateView();
  PreviewLayer = -1;
}
