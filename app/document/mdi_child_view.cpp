// What the document window shows: caption and status texts, the tool cursor, the repaint of the
// view's dirty regions, zoom, fit and scrolling, and the 33 ms window timer.
#include <QCursor>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "platform/canvas_input_qt.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/view_widget.h"

namespace {

// Shared by every document window: CheckRepaint and TimerActTimer both draw numbers from it, so
// the numbers in the repaint label run on across windows rather than per window.
std::atomic<uint32_t> gRepaintCounter{0};
// Only WorkerDone advances this; TimerActTimer merely reads it. The progress lines of a stroke
// therefore carry the same number as the "Done" line that closes it, for example several "[3] ACT
// Timer -> ..." and then "[3] ACT Timer Done".
std::atomic<uint32_t> gTimerLogCounter{0};

// std::to_chars takes no notice of the locale, so the decimal sign stays a point: 21.0 gives
// "21.00" whatever the user's language.
std::string Fixed2(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// Writes a label only when its text changed: the caption runs on every pointer move.
void SetIfChanged(QLabel* label, const QString& text) {
  if (label != nullptr && label->text() != text) label->setText(text);
}

kelm::CDizovSystem* System() { return kelm::AM()->system; }

// The zoom of a two-finger gesture not yet applied to the view; 1 outside one.
double PinchZoom(const kelm::CorvanCanvas* c) { return c->pinching ? c->pinchZoom : 1.0; }

}  // namespace

// ---- Caption, status bar, cursor ----

QString TMDIChild::CaptionText() const {
  // Without a document the current title is handed back, so the comparison in UpdateCaption finds
  // no difference and leaves the window alone.
  if (ac == nullptr || ac->Core() == nullptr || ac->View() == nullptr) return windowTitle();
  kelm::CDizovEngine* e = ac->Core();
  // The pinch factor is multiplied in so that the figure follows the fingers before the view's own
  // zoom changes: zoom 0.5 with a pinch of 1.5 shows 75. The cast drops the fraction instead of
  // rounding. PanelText(0) repeats this formula; keep the two alike.
  const int z = int(ac->View()->Info()->Zoom() * PinchZoom(ac) * 100.0);
  std::wstring name = e->FileName();
  // An unnamed document keeps its placeholder name. Otherwise the file name comes first even when
  // the full path is wanted, so it stays readable when a narrow title is cut off at the end.
  if (name != L"Untitled") {
    const bool full = MainForm != nullptr && MainForm->Config().displayFullPath;
    name = full ? kelm::GetFileName(name) + L" - " + name : kelm::GetFileName(name);
  }
  std::wstring caption = name + L" ( " + std::to_wstring(z) + L"% )";
  kelm::CDizovEngineCMS* cms = e->CMS();
  // The profile is named only while it affects the display. The CMYK profile takes the place of
  // the RGB one when soft proofing is on and its transform is available.
  if (cms != nullptr && cms->Enabled() && cms->CanTransformDisp()) {
    std::string profile = cms->ProfileNameRGB();
    if (cms->CMYKSoftProof() && cms->CanTransformCMYK()) profile = cms->ProfileNameCMYK();
    caption += L" [ " + QString::fromStdString(profile).toStdWString() + L" ]";
  }
  // Windows sharing one document are told apart by a number. It counts the windows ahead of this
  // one in the child list that show the same data: with two of them ahead, this one gets " #3". A
  // document with a single reference gets no number.
  if (ac->Data() != nullptr && kelm::AM()->ReferenceCount(ac->Data()) >= 2 && MainForm != nullptr) {
    int k = 1;
    for (TMDIChild* w : MainForm->ChildList()) {
      if (w == this || w->ac == nullptr) break;
      if (w->ac->Data() == ac->Data()) ++k;
    }
    caption += L" #" + std::to_wstring(k);
  }
  return QString::fromStdWString(caption);
}

// One text for each status label, indices 0 to 4, matching the loop in UpdateCaption. Without a
// document every text is empty, which clears a label instead of leaving old figures in it.
QString TMDIChild::PanelText(int i) const {
  if (ac == nullptr || ac->Core() == nullptr || ac->View() == nullptr) return {};
  kelm::CDizovEngine* e = ac->Core();
  switch (i) {
    case 0: {
      const int z = int(ac->View()->Info()->Zoom() * PinchZoom(ac) * 100.0);
      std::wstring t = std::to_wstring(z) + L"%";
      if (ac->View()->Info()->UseMirror()) t += Str(6);
      return QString::fromStdWString(t);
    }
    case 1:
      return QString::fromStdString(std::to_string(e->Width()) + " * " + std::to_string(e->Height()) +
                                    " pixel");
    case 2:
      return QString::fromStdString(Fixed2(kelm::Pixel2Cm(e->Width(), e->Dpi())) + " * " +
                                    Fixed2(kelm::Pixel2Cm(e->Height(), e->Dpi())) + " cm");
    case 3: return QString::fromStdString(std::to_string(e->Dpi()) + "dpi");
    case 4: return ac->Event() != nullptr ? QString::fromStdWString(ac->Event()->captionMain) : QString();
    default: return {};
  }
}

// The repaint and zoom paths end here, so it runs very often; the title and the labels are
// therefore compared before they are set. The texts are rebuilt from the engine, view and event
// each time and need no invalidation.
void TMDIChild::UpdateCaption() {
  if (ac == nullptr || ac->Core() == nullptr) return;
  const QString caption = CaptionText();
  if (windowTitle() != caption) setWindowTitle(caption);
  for (int i = 0; i < 5; ++i) SetIfChanged(StatusPanel[i], PanelText(i));
  if (MainForm != nullptr && ac->Event() != nullptr) {
    // The detour through QString turns the wide text into UTF-8, which is what toStdString
    // returns.
    MainForm->SetInfoStatus(QString::fromStdWString(ac->Event()->captionSub).toStdString());
    MainForm->SetHintStatus(QString::fromStdWString(ac->Event()->captionTool).toStdString());
  }
}

int ToolCursorSlot(int toolCursor) {
  // Tool cursor value → screen cursor slot; negative slots are the stock cursors.
  static constexpr int kSlots[60] = {
      0,  -18, -11, 0,  6,  52, 53, -4, 29, 11,  //  0..9
      17, 18,  27,  29, 5,  30, 26, 24, 57, 58,  // 10..19
      15, 16,  8,   25, 9,  10, 67, 12, 13, 14,  // 20..29
      68, 34,  35,  36, 69, 37, 38, 39, 70, 40,  // 30..39
      41, 42,  71,  19, 20, 56, 66, 31, 32, 43,  // 40..49
      44, 45,  46,  47, 54, 55, 49, 50, 51, 33,  // 50..59
  };
  // Values outside the table fall back to slot 0, the slot that values 0 and 3 also have. Value 7
  // gives -4, which UpdateCursor turns into the text beam, and value 10 gives screen slot 17. A
  // new tool cursor needs both a table entry and the larger bound here.
  return toolCursor >= 0 && toolCursor < 60 ? kSlots[toolCursor] : 0;
}

void TMDIChild::UpdateCursor(int toolCursor) {
  const int slot = ToolCursorSlot(toolCursor);
  // The remembered slot alone is not enough: if the canvas has lost its own cursor through
  // unsetCursor, Qt clears WA_SetCursor, and the same slot has to be set again.
  if (slot == cursorShown_ && Canvas->testAttribute(Qt::WA_SetCursor)) return;
  cursorShown_ = slot;
  switch (slot) {
    case -18: Canvas->setCursor(Qt::ForbiddenCursor); break;
    case -11: Canvas->setCursor(Qt::WaitCursor); break;
    case -4: Canvas->setCursor(Qt::IBeamCursor); break;
    default: Canvas->setCursor(kelm::ScreenCursor(slot)); break;
  }
}

// The router's answer decides: on false the cursor already shown stays, and the 0 in the local
// variable is not applied.
void TMDIChild::UpdateToolCursor() {
  int cursor = 0;
  if (router_ != nullptr && router_->ToolCursor(&cursor)) UpdateCursor(cursor);
}

// Diagnostic text for label 2 of the debug log; label 0 belongs to the repaint line. It is built
// only while the stroke thread is enabled, and a missing brush counts as one that cannot begin.
void TMDIChild::UpdateBrushThreadCaption() {
  if (thread == nullptr || !thread->Enabled() || ac == nullptr || ac->Event() == nullptr) return;
  kelm::CDizovEvent* e = ac->Event();
  const bool canBegin = e->Brush() != nullptr && e->Brush()->CanBeginBrush();
  std::string line = "CanBegBrs: " + std::to_string(canBegin ? 1 : 0) +
                     "  Proc: " + std::to_string(thread->Processing() ? 1 : 0) +
                     "  Que: " + std::to_string(thread->QueueIndex()) + "/" +
                     std::to_string(thread->QueueSize()) + "  Cnt: " + std::to_string(thread->Count()) +
                     "  MD: " + std::to_string(thread->MouseDown() ? 1 : 0);
  if (e->Brush() != nullptr && e->Brush()->DelayUpdate()) line += " [DelayUpdate]";
  if (FormDebugLog != nullptr) FormDebugLog->UpdateLabel(2, line);
}

// ---- Repaint ----

std::string TMDIChild::RepaintLine(uint32_t counter, const kelm::NRECT& r, uint64_t views,
                                   uint64_t tiles) {
  // Appended piece by piece: GCC 12 misreads `"literal" + std::string&&` as an overlapping copy.
  std::string line = "[";
  // The finished line reads, for example, "[12] Repaint ( 0, 0, 640, 480 ) [1 view, 20 tiles]".
  line += std::to_string(counter) + "] Repaint ( " + std::to_string(r.x) + ", ";
  line += std::to_string(r.y) + ", " + std::to_string(r.width) + ", " + std::to_string(r.height);
  line += " ) [";
  line += std::to_string(views) + " view, " + std::to_string(tiles) + " tiles]";
  return line;
}

uint32_t TMDIChild::RepaintCounter() { return gRepaintCounter.load(); }

// The common last step after something has changed the view: the router reports the rectangle it
// repainted along with the view and tile counts. An empty rectangle uses up no number, so the
// counter counts actual repaints.
void TMDIChild::CheckRepaint() {
  if (ac == nullptr || router_ == nullptr) return;
  uint64_t views = 0, tiles = 0;
  const kelm::NRECT r = router_->CheckRepaint(&views, &tiles);
  if (r.width <= 0 || r.height <= 0) return;
  const uint32_t n = gRepaintCounter.fetch_add(1);
  if (FormDebugLog != nullptr) FormDebugLog->UpdateLabel(0, RepaintLine(n, r, views, tiles));
}

// The canvas is told first, then the dirty regions are repainted, then the texts are refreshed,
// because the caption reads the zoom that the first step may have changed. Nothing happens while
// the engine is working. UpdateViewDirty follows the same order with the canvas's dirty variant.
void TMDIChild::UpdateView() {
  if (ac == nullptr || ac->Core() == nullptr || ac->Core()->Working()) return;
  ac->OnUpdateView();
  CheckRepaint();
  UpdateCaption();
}

void TMDIChild::UpdateViewDirty() {
  if (ac == nullptr || ac->Core() == nullptr || ac->Core()->Working()) return;
  ac->OnUpdateViewDirty();
  CheckRepaint();
  UpdateCaption();
}

// Unlike UpdateView, this does not ask whether the engine is working; FormPaint makes its own
// check of the stroke thread before coming here.
void TMDIChild::UpdateDisplay() {
  if (ac == nullptr) return;
  ac->OnDisplay();
  CheckRepaint();
  UpdateCaption();
}

void TMDIChild::FormPaint(shim::TObject*) {
  // While the worker is processing a stroke, a paint request is dropped here; the repaint then
  // comes from the router step in TimerActTimer.
  if (thread != nullptr && thread->Processing()) return;
  UpdateDisplay();
}

void TMDIChild::FormResize(shim::TObject*) { DoResize(true); }

void TMDIChild::DoResize(bool notify) {
  if (!initialized || closing || ac == nullptr) return;
  // The canvas must not change size under a running stroke, so the request is only noted and
  // WorkerDone carries it out. Several resizes during one stroke collapse into one, since the size
  // is read from the canvas at the time it is applied.
  if (thread != nullptr && thread->Processing()) {
    resizePending = true;
    return;
  }
  // The canvas widget is the client area less the scroll bars and status bar, in device pixels.
  ac->OnResize(Canvas->DeviceWidth(), Canvas->DeviceHeight());
  CheckRepaint();
  if (notify && MainForm != nullptr) MainForm->FormUpdate(0x10);
}

// Only fills in the configuration's child rectangle; no window is moved here. If MagInt left its
// values unscaled, a 1600 x 900 frame with a 40 wide toolbar would give 1600 - 230 - 212 - 40 - 50
// = 1068 by 900 - 125 = 775. Neither side drops below the scaled 200.
void TMDIChild::InitWindowPos(int frameWidth, int frameHeight, int toolbarWidth) {
  if (MainForm == nullptr) return;
  CMainConfig& c = MainForm->Config();
  using kelm::CDizov;
  c.childLeft = 0;
  c.childTop = 0;
  c.childWidth = std::max(CDizov::MagInt(200), frameWidth - CDizov::MagInt(230) - CDizov::MagInt(212) -
                                                    toolbarWidth - CDizov::MagInt(50));
  c.childHeight = std::max(CDizov::MagInt(200), frameHeight - CDizov::MagInt(125));
}

// ---- Zoom and scrolling ----

// The view's benchmark lines of one refresh: cleared before it, written to the log after it.
void TMDIChild::BeginViewBench() { kelm::CorvanCanvas::ClearViewBenchResult(); }

// Pairs with BeginViewBench. The lines are collected statically in CorvanCanvas, not per window,
// so whatever was not cleared beforehand would appear here as well. The empty string closes the
// block in the log.
void TMDIChild::EndViewBench() {
  if (FormDebugLog == nullptr || !FormDebugLog->isVisible()) return;
  for (const std::wstring& line : kelm::CorvanCanvas::GetViewBenchResult()) {
    FormDebugLog->PushString(kelm::unicode_to_utf8(line));
  }
  FormDebugLog->PushString("");
}

// The canvas's wheel handler does the zooming and returns flags that say what the main form has to
// refresh. The measured time covers the handler and the repaint; the log, caption and navigator
// come after the second tick and are not in it.
void TMDIChild::ZoomInOut(bool center, int delta) {
  if (ac == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  BeginViewBench();
  const uint64_t t0 = kelm::NTick();
  const int flags = center ? ac->OnMouseWheelCenter(delta) : ac->OnMouseWheel(delta);
  CheckRepaint();
  const uint64_t t1 = kelm::NTick();
  if (FormDebugLog != nullptr) {
    FormDebugLog->PushStringCR("ZoomInOut: " + std::to_string(t1 - t0) + " [ms]");
  }
  EndViewBench();
  UpdateCaption();
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (FormNavi != nullptr) FormNavi->UpdateControl();
  kelm::EndWaitCursor(cursor);
}

// Sets an absolute zoom through the event object, where ZoomInOut steps by a wheel delta. The
// order is the same: change, repaint, caption, then the other forms, with the wait cursor handed
// back last.
void TMDIChild::Zoom(double zoom) {
  if (ac == nullptr || ac->Event() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const int flags = ac->Event()->OnSetZoom(zoom);
  CheckRepaint();
  UpdateCaption();
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (FormNavi != nullptr) FormNavi->UpdateControl();
  kelm::EndWaitCursor(cursor);
}

// Pure arithmetic, with no window needed. With rulers, unscaled for the example, a 1035 x 820
// client leaves 1000 x 800; a 2000 x 1000 document then gives min(0.5, 0.8) * 0.99 = 0.495. Below
// 10 pixels either way it sets *fits to false and returns 0, which must not be used as a zoom.
double FitZoom(int clientW, int clientH, bool rulers, int docW, int docH, double rot, bool* fits) {
  using kelm::CDizov;
  int w = clientW, h = clientH;
  if (rulers) {
    w -= CDizov::MagInt(35);
    h -= CDizov::MagInt(20);
  }
  *fits = !(h < 10 || w < 10);
  if (!*fits) return 0;
  double W = docW, H = docH;
  // A turned document needs the box around its rotated outline. Adding 1 before the cast keeps the
  // fraction from being lost: 1414.2 becomes 1415, so the corners stay inside.
  if (rot != 0) {
    const kelm::NRECT r(0, 0, docW, docH);
    double rw = 0, rh = 0;
    kelm::MinRotRect(&r, rot, &rw, &rh);
    W = int(rw + 1.0);
    H = int(rh + 1.0);
  }
  // The smaller ratio lets both sides fit, and the factor leaves one percent of air around the
  // picture.
  return std::min(w / W, h / H) * 0.99;
}

void TMDIChild::FitWindow() {
  if (ac == nullptr || ac->Core() == nullptr || ac->View() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CDizovView* v = ac->View();
  // Read once, so that the room taken off in FitZoom and the shift further down agree about the
  // rulers.
  const bool rulers = System()->rulerShow;
  bool fits = false;
  const double z = FitZoom(v->ClientWidth(), v->ClientHeight(), rulers, ac->Core()->Width(),
                           ac->Core()->Height(), v->Info()->Rot(), &fits);
  if (!fits) {
    kelm::EndWaitCursor(cursor);
    return;
  }
  v->Info()->SetZoom(z);
  v->SetViewCenter();
  // Half of the strip that FitZoom took off for the rulers is added on top of the centred
  // position, so this has to follow SetViewCenter.
  if (rulers) v->Info()->AddView(kelm::CDizov::MagInt(35) / 2, kelm::CDizov::MagInt(20) / 2);
  DoResize(true);
  if (FormNavi != nullptr) FormNavi->UpdateView();
  kelm::EndWaitCursor(cursor);
}

// Both scroll bars end here. The bar positions are taken into the view first and the canvas is
// redrawn from them afterwards; if the engine is working, the position is still taken and only the
// redraw is left out. A stroke in progress blocks both. The elapsed ticks go to the navigator's
// caption.
static void Scrolled(TMDIChild* w) {
  if (w->ac == nullptr || w->ac->View() == nullptr) return;
  if (w->thread != nullptr && w->thread->Processing()) return;
  const uint64_t t0 = kelm::NTick();
  w->ac->View()->EffectScrollBar();
  if (w->ac->Core() != nullptr && !w->ac->Core()->Working()) {
    w->ac->OnUpdateView();
    w->CheckRepaint();
    w->UpdateCaption();
  }
  if (FormNavi != nullptr) {
    FormNavi->UpdateView();
    FormNavi->FpsCaption(kelm::NTick() - t0);
  }
}

void TMDIChild::ScrollBarXScroll() { Scrolled(this); }
void TMDIChild::ScrollBarYScroll() { Scrolled(this); }

// ---- Window timer ----

void TMDIChild::TimerActTimer() {
  if (router_ == nullptr || closing) return;
  // The controller's timer step, the worker's finished stroke (WorkerDone) and the repaint they
  // ask for run in the router; a busy controller skips the tick there.
  const kelm::NRECT r = router_->OnTimer();
  if (r.width > 0 && r.height > 0) {
    const uint32_t n = gRepaintCounter.fetch_add(1);
    if (FormDebugLog != nullptr) FormDebugLog->UpdateLabel(0, RepaintLine(n, r, 0, 0));
  }
  // Fed after the router step, so the recording sees this tick's result, and ahead of the thread
  // test, so it also runs when the stroke thread is disabled.
  if (lapse.Recording()) lapse.Add(ac);
  if (thread == nullptr || !thread->Enabled()) return;
  // Logged only while a stroke is under way and its queue still holds entries that have not been
  // worked off.
  if (!thread->Done() && thread->Brushing() && thread->QueueIndex() != thread->QueueSize() &&
      FormDebugLog != nullptr) {
    std::string line = "[";
    line += std::to_string(gTimerLogCounter.load()) + "] ACT Timer -> ";
    line += std::to_string(thread->QueueIndex()) + "/" + std::to_string(thread->QueueSize());
    FormDebugLog->PushString(line);
  }
  UpdateBrushThreadCaption();
  if (FormDebugLog != nullptr) FormDebugLog->UpdateTouchLabel();
}

// Reached from the router's timer step once the worker has finished a stroke. The put-off resize
// comes last and passes false, because the main form has just been updated with the stroke's own
// flags.
void TMDIChild::WorkerDone(int flags) {
  const uint32_t n = gTimerLogCounter.fetch_add(1);
  if (FormDebugLog != nullptr) {
    std::string line = "[";
    line += std::to_string(n) + "] ACT Timer Done";
    FormDebugLog->PushString(line);
    FormDebugLog->PushString("");
  }
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  if (resizePending) {
    DoResize(false);
    resizePending = false;
  }
}

void TMDIChild::OnTimelapseBegin() {
  if (ac == nullptr || ac->Core() == nullptr) return;
  int filterIndex = 1;
  // The suggested name is the document's file name without its extension, and the chooser opens in
  // the folder of the last save. Cancelling leaves the recorder untouched.
  QString path = QString::fromStdWString(kelm::GetFileName(kelm::ChangeFileExt(ac->Core()->FileName(), L"")));
  const QString folder =
      MainForm != nullptr ? QString::fromStdWString(kelm::GetFileFolder(MainForm->Config().lastSaveFile)) : QString();
  if (!shim::Dialogs::SaveFile(this, NStr(8), shim::QtFilterFromBars(QStringLiteral("APNG (*.apng)|*.apng")),
                               &filterIndex, folder, &path, QStringLiteral("apng"), true))
    return;
  // At most 720 x 720 at 15 frames a second.
  lapse.Begin(path.toStdWString(), 720, 720, 15, false, true, true);
}

void TMDIChild::OnTimelapseEnd() { lapse.End(); }

void TMDIChild::HeapSecure() {
  if (ac != nullptr) ac->HeapSecure();
}

// Undo is offered only between actions: in edit mode, with history available, no polygon begun and
// no mouse button held. An event without a mouse object counts as not pressed. CanRedo applies the
// same conditions and has to change along with this one.
bool TMDIChild::CanUndo() const {
  if (ac == nullptr || ac->Event() == nullptr || !ac->Event()->ModeEdit()) return false;
  if (!ac->CanUndo() || !ac->Event()->polygon.empty()) return false;
  return ac->Event()->Mouse() == nullptr || !ac->Event()->Mouse()->MouseDown();
}

bool TMDIChild::CanRedo() const {
  if (ac == nullptr || ac->Event() == nullptr || !ac->Event()->ModeEdit()) return false;
  if (!ac->CanRedo() || !ac->Event()->polygon.empty()) return false;
  return ac->Event()->Mouse() == nullptr || !ac->Event()->Mouse()->MouseDown();
}
