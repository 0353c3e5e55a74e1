/*
 * Drives the navigator window: mouse input and button presses go to the active document, and that
 * document's picture, undo steps and frame timing come back. Navi does the drawing and dragging;
 * it gets this form as its host, and Display puts the finished image into a child widget. Handlers
 * look up the document through MainForm on every call and cope with there being none. ButtonState,
 * set on press and reset on release, carries the held button into moves and the cursor choice.
 * FormCreate has to hand Navi the toolbar height before the first layout.
 */
#include "app/windows/form_navi.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

#include "app/windows/form_resource.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_navi.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_mipmap.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "platform/cursors.h"
#include "platform/surface_widget.h"

namespace {

constexpr const char* kNaviSection = "NaviWindow";
constexpr uint16_t kNaviVkControl = 0x11;
constexpr uint16_t kNaviVkSpace = 0x20;
constexpr int kNaviZoomCursor = 15;

// Null both without a main form and when AC() gives none, so callers have one pointer to test.
TMDIChild* NaviActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }
TMDIChild* NaviReady() { return MainForm != nullptr ? MainForm->ACI() : nullptr; }

// The step's name after the arrows; nothing for a missing step or an empty name.
QString NaviStepText(const char* arrows, const kelm::CUndoData* step) {
  if (step == nullptr || step->name.empty()) return QString();
  // The arrows are plain ASCII, while the name is read as UTF-8. A step named Fill after "<< "
  // gives "<< Fill".
  return QString::fromLatin1(arrows) + QString::fromStdString(step->name);
}

}  // namespace

TFormNavi* FormNavi = nullptr;

// Creates the widgets without placing them; DoResize sets the bars' geometry and Display that of
// the picture.
TFormNavi::TFormNavi(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("ナビゲータ"));
  setCursor(Qt::PointingHandCursor);
  View = new velmio::SurfaceWidget(this);
  // Mouse events over the picture go to the form beneath, whose handlers drive the drag.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  ToolBar = new QToolBar(this);
  ToolBar->setMovable(false);
  // Addresses of the members, so that one loop can fill them. FormCreate hands out the icons in
  // this same order, so a change here has to be made there too.
  QToolButton** buttons[7] = {&ToolButtonZoomIn, &ToolButtonZoomOut, &ToolButtonZoomDefault, &ToolButtonLeft,
                              &ToolButtonRight,  &ToolButtonFlip,    &ToolButtonDefault};
  for (int i = 0; i < 7; ++i) {
    // Sets the three zoom buttons apart from the rotate, flip and default ones.
    if (i == 3) ToolBar->addSeparator();
    // No hint in the design: the first activation gives the buttons theirs, in every language.
    QToolButton* b = new QToolButton(ToolBar);
    ToolBar->addWidget(b);
    *buttons[i] = b;
    // Every button acts on the press.
    QObject::connect(b, &QToolButton::pressed, this, [this, b] { ButtonPress(b); });
  }
  // Stays hidden until UpdateToolbar finds an active document.
  ToolBar->hide();
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  // A reference to the pointer, so that the new label lands in the member array and not in a loop
  // copy.
  for (QLabel*& panel : StatusPanels) {
    panel = new QLabel(StatusBar);
    // Step names are data; plain text keeps a name with markup characters from being rendered as
    // rich text.
    panel->setTextFormat(Qt::PlainText);
    StatusBar->addWidget(panel);
  }
  StatusSimple = new QLabel(StatusBar);
  StatusSimple->setTextFormat(Qt::PlainText);
  // Stretch 1 gives the single text the spare width while it stands in for the two panels.
  StatusBar->addWidget(StatusSimple, 1);
  StatusSimple->hide();
}

// Takes back the image address Display gave to View: the widget is deleted later, by the QWidget
// base, when Navi and the other members are already gone.
TFormNavi::~TFormNavi() { View->SetSurface(nullptr); }

void TFormNavi::FormCreate(shim::TObject*) {
  const int size = ButtonPictureSize(kelm::CDizov::UIMag());
  const std::vector<QImage> pictures = ButtonPictures("Navi", size);
  QToolButton* buttons[7] = {ToolButtonZoomIn, ToolButtonZoomOut, ToolButtonZoomDefault, ToolButtonLeft,
                             ToolButtonRight,  ToolButtonFlip,    ToolButtonDefault};
  // Stops at the shorter list: with fewer than seven pictures the last buttons go without an icon
  // instead of the loop reading past the end.
  for (size_t i = 0; i < 7 && i < pictures.size(); ++i) buttons[i]->setIcon(QIcon(QPixmap::fromImage(pictures[i])));
  ToolBar->setIconSize(QSize(size, size));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  FrameTimes.fill(0);
  FrameIndex = 0;
  const int top = ToolBar->sizeHint().height();
  // Comes before the first DoResize, which sizes the toolbar from Navi.top.
  Navi.Initialize(top);
  LoadPlace(kNaviSection, true);
  PaintHandler = true;
  // Follows LoadPlace, so the layout is made for the restored window size.
  DoResize(false);
}

void TFormNavi::Translate() { translation::TranslateNavi(); }

void TFormNavi::Display(const kelm::CImageViewWin32& image, int x, int y) {
  // SetSurface wants a mutable pointer, hence the cast. The widget gets the address of the
  // caller's image, which the destructor clears again.
  auto& surface = const_cast<kelm::CImageViewWin32&>(image);
  View->SetSurface(&surface);
  View->setGeometry(x, y, image.Width(), image.Height());
  View->update();
}

void TFormNavi::UpdateView() {
  if (!isVisible()) return;
  TMDIChild* w = NaviReady();
  // Navi is called even with no ready document, then with a null view.
  Navi.UpdateView(this, w != nullptr ? w->ac->View() : nullptr);
}

void TFormNavi::FormPaint(shim::TObject*) { UpdateView(); }

void TFormNavi::FormResize(shim::TObject*) { DoResize(false); }

bool TFormNavi::AlwaysHQ() const { return MainForm != nullptr && MainForm->MainConfig.naviHQ; }

void TFormNavi::DoResize(bool force) {
  const int width = ClientWidth();
  const int status = StatusBar->sizeHint().height();
  StatusBar->setGeometry(0, ClientHeight() - status, width, status);
  ToolBar->setGeometry(0, 0, width, Navi.top);
  // Only the status bar comes off here. With a client height of 200 and a status bar of 20 Navi
  // gets 180, toolbar strip included, as it knows that strip from Initialize.
  const int height = ClientHeight() - status;
  TMDIChild* w = NaviReady();
  if (w != nullptr) {
    Navi.OnResize(w->ac->View(), width, height, AlwaysHQ(), w->ac->Data()->Undo()->serial, force);
  } else {
    Navi.OnResize(nullptr, width, height, AlwaysHQ(), 0, force);
  }
  if (isVisible()) UpdateView();
  UpdateControl();
  // A fixed half for the undo step keeps the redo step in the same place however long the undo
  // name is.
  StatusPanels[0]->setFixedWidth(width / 2);
}

void TFormNavi::UpdateControl() {
  TMDIChild* w = NaviReady();
  // The early return empties the panels but leaves the buttons' enabled state as it was.
  if (w == nullptr) {
    StatusPanels[0]->clear();
    StatusPanels[1]->clear();
    return;
  }
  const kelm::CDizovViewInfo* info = w->ac->View()->Info();
  // An exact comparison: 1.0 is the very value ButtonPress passes to Zoom, while a zoom of 1.01
  // keeps the button enabled.
  ToolButtonZoomDefault->setEnabled(info->Zoom() != 1.0);
  ToolButtonDefault->setEnabled(info->UseRM());
  kelm::CDizovUndo* undo = w->ac->Data()->Undo();
  StatusPanels[0]->setText(NaviStepText("<< ", undo->NextUndo()));
  StatusPanels[1]->setText(NaviStepText(">> ", undo->NextRedo()));
}

// Brings the preview caches up to date with the merged image, but only when its dirty rectangle
// says something changed.
void TFormNavi::CheckDirty() {
  TMDIChild* w = NaviActive();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovView* view = w->ac->View();
  const kelm::CDizovViewFloating* floating = view != nullptr ? view->Floating() : nullptr;
  kelm::CDizovEngineMerged* merged = e->Merged();
  // While the engine works or a floating part is being transformed, the dirty rectangle is left
  // set, so a later call picks the change up.
  if (e->Working() || (floating != nullptr && floating->TransformMode())) return;
  if (merged == nullptr || merged->DirtyRect().IsNull()) return;
  kelm::CDizovViewMisc::MipmapParam param;
  // The paper colour, white behind a transparent paper.
  param.bgColor = e->checkerBG ? kelm::TBpp32::FromValue(0xFFFFFFFFu) : e->bgColor;
  param.showSelection = false;
  // The order counts: this fills the small cache, from which the next call draws the other one.
  kelm::CDizovViewMisc::DrawMipmap(view, e->previewCacheSmall.get(), e->previewScale, param);
  kelm::CDizovNavigator::Draw(e->previewCache.get(), e->previewCacheSmall.get(), AlwaysHQ());
  // Cleared once both caches are drawn; until something marks it again, further calls return
  // early.
  merged->DirtyRect() = kelm::NRECT();
  if (isVisible()) Navi.UpdateView(this, view);
  UpdateControl();
}

QString TFormNavi::TimingText(int64_t average, int cacheMB, int maxCacheMB, int hitPercent) {
  if (average == 0) return QString();
  // Whole-number division: 16 ms reads "16 [ms] 62 [fps] ", and above 1000 ms the rate is 0. The
  // test above keeps a zero average from dividing.
  QString text = QStringLiteral("%1 [ms] %2 [fps] ").arg(average).arg(1000 / average);
  if (cacheMB != 0) text += QStringLiteral(" G %1/%2 MB (%3%)").arg(cacheMB).arg(maxCacheMB).arg(hitPercent);
  return text;
}

void TFormNavi::FpsCaption(uint64_t ms) {
  TMDIChild* w = NaviActive();
  if (w == nullptr) return;
  // The index moves before the write, so slot 0 follows slot 7 and the oldest time is overwritten.
  FrameIndex = (FrameIndex + 1) % 8;
  FrameTimes[size_t(FrameIndex)] = static_cast<int64_t>(ms);
  int64_t sum = 0;
  for (int64_t t : FrameTimes) sum += t;
  // Divides by 8 even while slots still hold the zeros from FormCreate: a first move of 40 ms
  // counts as 5. A sum below 8 gives 0 and leaves the status bar alone.
  const int64_t average = sum / 8;
  if (average == 0) return;
  int cache = 0, maxCache = 0, hit = 0;
  // Without a GPU view the figures stay 0, and TimingText then drops the cache part.
  if (w->ac != nullptr && w->ac->View() != nullptr && w->ac->View()->GPU() != nullptr) {
    const kelm::CDizovViewGPU* gpu = w->ac->View()->GPU();
    cache = static_cast<int>(gpu->CacheMB());
    maxCache = static_cast<int>(gpu->MaxCacheMB());
    hit = gpu->hitPercent;
  }
  const QString text = TimingText(average, cache, maxCache, hit);
  // SimpleText is empty in two-panel mode, so the first timing of a drag always differs and
  // switches the bar over. A repeated text costs no label update.
  if (text != SimpleText()) SetSimpleText(text);
}

void TFormNavi::SetSimpleText(const QString& text) {
  StatusPanels[0]->hide();
  StatusPanels[1]->hide();
  StatusSimple->setText(text);
  StatusSimple->show();
}

// isVisibleTo tells whether the label would show if the bar did, so the answer also holds while
// the window is hidden.
QString TFormNavi::SimpleText() const { return StatusSimple->isVisibleTo(StatusBar) ? StatusSimple->text() : QString(); }

QString TFormNavi::PanelText(int i) const { return i == 0 || i == 1 ? StatusPanels[i]->text() : QString(); }

// The reverse of SetSimpleText. The two panels kept their texts while hidden.
void TFormNavi::ClearCaption() {
  StatusSimple->clear();
  StatusSimple->hide();
  StatusPanels[0]->show();
  StatusPanels[1]->show();
}

void TFormNavi::UpdateCursor() {
  // The keys are read live, the button from ButtonState; FormMouseUp therefore resets that state
  // before it calls this.
  const bool zoom = (kelm::IsKeydown(kNaviVkControl) && kelm::IsKeydown(kNaviVkSpace)) ||
                    ButtonState == kelm::BUTTON_RIGHT;
  const QCursor wanted = zoom ? kelm::ScreenCursor(kNaviZoomCursor) : QCursor(Qt::PointingHandCursor);
  // Two bitmap cursors have the same shape value, so their pixmaps' cache keys are compared as
  // well.
  const bool same = cursor().shape() == wanted.shape() &&
                    (wanted.shape() != Qt::BitmapCursor || cursor().pixmap().cacheKey() == wanted.pixmap().cacheKey());
  if (!same) setCursor(wanted);
}

void TFormNavi::UpdateToolbar() {
  ToolBar->setVisible(NaviActive() != nullptr);
  UpdateControl();
}

void TFormNavi::AddHandLog() {
  TMDIChild* w = NaviActive();
  if (w == nullptr || w->ac == nullptr) return;
  if (FormDebugLog != nullptr && FormDebugLog->isVisible()) {
    for (const std::wstring& line : kelm::CorvanCanvas::GetViewBenchResult()) {
      FormDebugLog->PushString(QString::fromStdWString(line).toStdString());
    }
    FormDebugLog->PushString(std::string());
  }
  // Runs with the log window closed too, so results nobody reads are dropped rather than kept.
  w->ac->ClearViewBenchResult();
}

void TFormNavi::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // Recorded before the disabled check, since moves read it later. Any button but middle and right
  // counts as left.
  ButtonState = Button == shim::mbMiddle  ? kelm::BUTTON_MIDDLE
                : Button == shim::mbRight ? kelm::BUTTON_RIGHT
                                          : kelm::BUTTON_LEFT;
  TMDIChild* w = NaviActive();
  if (w != nullptr && w->UIDisabled()) return;
  if (w != nullptr) UpdateCursor();
  if (w != nullptr && w->ac != nullptr && w->ac->Event() != nullptr) {
    kelm::CDizovEventNavi event(w->ac->Event());
    Navi.OnMouseDown(this, &event, X, Y, ButtonState);
  } else {
    Navi.OnMouseDown(this, nullptr, X, Y, ButtonState);
  }
}

void TFormNavi::FormMouseMove(shim::TObject*, shim::TShiftState Shift, int X, int Y) {
  TMDIChild* w = NaviActive();
  if (w != nullptr && w->UIDisabled()) return;
  // The clock covers both the handling of the move and the repaint, which together make the time
  // shown.
  const uint64_t t0 = kelm::NTick();
  if (w == nullptr || w->ac == nullptr || w->ac->Event() == nullptr) {
    Navi.OnMouseMove(this, nullptr, X, Y, ButtonState);
    return;
  }
  kelm::CDizovEventNavi event(w->ac->Event());
  Navi.OnMouseMove(this, &event, X, Y, ButtonState);
  w->CheckRepaint();
  // A left drag shows its drawing time, a right drag refreshes the document's caption; with both
  // buttons held both happen.
  if (Shift & shim::ssLeft) FpsCaption(kelm::NTick() - t0);
  if (Shift & shim::ssRight) w->UpdateCaption();
}

void TFormNavi::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  // Reset first: UpdateCursor reads it to bring the hand back, and Navi.OnMouseUp gets BUTTON_LEFT
  // whichever button was released.
  ButtonState = kelm::BUTTON_LEFT;
  TMDIChild* w = NaviActive();
  if (w != nullptr && w->UIDisabled()) {
    // The panel's drag ends all the same; the busy document hears nothing of it.
    Navi.dragging = false;
    return;
  }
  if (w != nullptr && w->ac != nullptr && w->ac->Event() != nullptr) {
    UpdateCursor();
    kelm::CDizovEventNavi event(w->ac->Event());
    Navi.OnMouseUp(this, &event, X, Y, ButtonState);
    w->CheckRepaint();
  } else {
    Navi.OnMouseUp(this, nullptr, X, Y, ButtonState);
  }
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The brush windows are refreshed once per release, as FormMouseMove leaves them alone.
  if (FormBrush != nullptr) FormBrush->UpdateView();
  if (FormBrushControl != nullptr) FormBrushControl->UpdateView();
  // Swaps the timing text for the two panels, which UpdateControl then refills.
  ClearCaption();
  UpdateControl();
  kelm::EndWaitCursor(cursor);
  AddHandLog();
}

void TFormNavi::FormDblClick(shim::TObject*) {
  // The same view reset as ToolButtonDefault, and likewise ignored while the event thread is
  // processing.
  if (MainForm != nullptr && !MainForm->EventThreadProcessing() && NaviActive() != nullptr) MainForm->SetView(2);
}

void TFormNavi::FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  // The document gets X and Y just as this window received them; with no document Handled stays
  // untouched.
  if (TMDIChild* w = NaviActive()) w->FormMouseWheelDown(Sender, Shift, X, Y, Handled);
}

void TFormNavi::FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  if (TMDIChild* w = NaviActive()) w->FormMouseWheelUp(Sender, Shift, X, Y, Handled);
}

void TFormNavi::ButtonPress(QToolButton* button) {
  // A press during event processing is dropped, not queued.
  if (MainForm == nullptr || MainForm->EventThreadProcessing()) return;
  TMDIChild* w = NaviActive();
  if (w == nullptr || w->ac == nullptr) return;
  if (button == ToolButtonZoomIn || button == ToolButtonZoomOut) {
    // The sign gives the direction, negative for the zoom-in button.
    w->ZoomInOut(true, button == ToolButtonZoomIn ? -120 : 120);
    UpdateControl();
  } else if (button == ToolButtonZoomDefault) {
    w->Zoom(1.0);
    UpdateControl();
  } else if (button == ToolButtonLeft || button == ToolButtonRight) {
    const int flags = w->ac->Event()->OnViewRotate(button == ToolButtonRight, kelm::AM()->system->viewRotDeg);
    w->CheckRepaint();
    // The flags OnViewRotate returned are passed on to the frame, after the repaint check.
    MainForm->FormUpdate(flags);
    UpdateControl();
  } else if (button == ToolButtonFlip) {
    MainForm->SetView(0);
  } else if (button == ToolButtonDefault) {
    MainForm->SetView(2);
  }
}

void TFormNavi::InitWindowPos() {
  ShowPlaced();
  if (MainForm != nullptr) {
    const int width = kelm::CDizov::MagInt(230), height = kelm::CDizov::MagInt(200);
    // The right edge lies 2 pixels inside the main form's: with the form at 100, 1000 wide, and a
    // panel 230 wide, left is 100 + 1000 - 2 - 230 = 868.
    SetBounds(MainForm->Left() + MainForm->Width() - 2 - width, MainForm->MaxTop(MainForm->Top()), width, height);
  }
}

// Must use the same section and flag as LoadPlace in FormCreate, or the saved place is not found
// again.
void TFormNavi::SaveConfig() { SavePlace(kNaviSection, true); }
