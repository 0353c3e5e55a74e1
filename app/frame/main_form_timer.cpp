// The frame's three timers (the 50 ms watch of the active document window, the 100 ms edge scroll
// of a drag that left the window, the 200 ms marching ants with autosave and the histogram
// catch-up) and the small operations of the frame on the active or on every document window.
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <mutex>
#include <string>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/image/view_draw.h"
#include "platform/view_widget.h"

namespace timers_detail {

// Active, initialised, not closing and still holding its controller.
TMDIChild* UsableChild(TMainForm* frame) {
  // A non-null result lets the timers use ac and Core() without another test; Event() and View()
  // are not covered and are tested where needed.
  TMDIChild* w = frame->ACI();
  return w != nullptr && w->ac != nullptr && w->ac->Core() != nullptr ? w : nullptr;
}

// Milliseconds since t0 on the frame's clock.
uint64_t Since(uint64_t t0) { return kelm::NTick() - t0; }

// The form may not exist yet, which counts as not showing. The ants, autosave and the histogram
// catch-up all wait while this is true.
bool ProgressShows() { return FormProgress != nullptr && FormProgress->isVisible(); }

// A stroke or drag runs on the window: resetting its input states now would cut it off.
bool InputBusy(TMDIChild* w) {
  kelm::CDizovEvent* e = w->ac->Event();
  // The worker is asked first because it can still be processing a stroke after the mouse is up. A
  // window without an event object can then only be busy through its worker.
  if (w->thread != nullptr && (w->thread->Processing() || w->thread->Brushing())) return true;
  if (e == nullptr) return false;
  return (e->Brush() != nullptr && e->Brush()->Drawing()) || (e->Mouse() != nullptr && e->Mouse()->MouseDown());
}

}  // namespace timers_detail

using timers_detail::UsableChild;

// Empties both panels, so the tablet text written while no document was active does not stay once
// a document takes over.
void TMainForm::ClearStatus() {
  for (int i : {0, 1}) StatusPanels[size_t(i)]->setText(QString());
}

// ---- Watch: 50 ms ----

void TMainForm::TimerWatchTimer(TObject* /*Sender*/) {
  TMDIChild* child = UsableChild(this);
  // A working engine skips the whole tick. LastActiveChild stays as it was, so a window change is
  // still noticed on a later tick.
  if (child != nullptr && child->ac->Core()->Working()) return;
  if (child == nullptr) {
    // The tablet's status line, set only when it changed: a label repaints on every setText.
    const QString text = QString::fromStdString(InfoText);
    if (StatusPanels[1]->text() != text) StatusPanels[1]->setText(text);
  }
  // Serves only for comparison with LastActiveChild. Null stands for no usable document, so losing
  // the last one also counts as a change and refreshes the tool windows.
  const void* seen = child;
  // A window activated by the press that starts a stroke is taken on after that stroke.
  if (seen != LastActiveChild && (child == nullptr || !timers_detail::InputBusy(child))) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    FormNavi->UpdateToolbar();
    FormNavi->DoResize(true);
    // Stays null when no document is left; the windows below are refreshed all the same, and only
    // the steps that need a document are left out.
    kelm::CDizovEngine* engine = child != nullptr ? child->ac->Core() : nullptr;
    if (child != nullptr) {
      child->lastActiveTick = kelm::NTick();
      if (child->ac->Event() != nullptr) {
        // InputMutex also guards the controller against the stroke worker, so the states are reset
        // under it. The lock ends with this block, before the resizing and the window updates.
        std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
        child->ac->Event()->InitStates(true);
      }
      child->DoResize(false);
      FormDither->DitherUpdate(engine, false);
    }
    FormUndo->UpdateControl();
    FormColor->UpdateView();
    FormPalette->UpdateView();
    FormLayer->FormResize(this);
    FormLayer->UpdateControl();
    FormLayer->UpdateStatus();
    // The layer list is one window shared by the documents, while the scroll position is kept in
    // each engine. On a switch the bar is moved to the new document's value.
    if (engine != nullptr && FormLayer->ScrollBarV->value() != engine->layerScroll) {
      FormLayer->ScrollBarV->setValue(engine->layerScroll);
      FormLayer->UpdateView();
    }
    FormObject->FormResize(this);
    FormToolbar->UpdateView();
    FormControl->EnableDisable();
    FormControl->UpdateView();
    FormControl->SetFillWidth();
    FormAlign->UpdateControl();
    FormBrush->UpdateView();
    FormBrushControl->UpdateView();
    FormBrushControl->UpdateCaption(0);
    // Without a document, panel 1 holds the InfoText set earlier in this same tick, and clearing
    // would wipe it.
    if (child != nullptr) ClearStatus();
    // Recorded only after the full refresh. A change put off because of a running stroke leaves
    // the old value here, so the next tick tries again.
    LastActiveChild = seen;
    kelm::EndWaitCursor(cursor);
  }
  if (child != nullptr && child->ac->Event() != nullptr) {
    // A key let go over another window (a dialog's field) leaves no hint behind.
    bool cleared = false;
    {
      // The lock covers just the change of the hint; the caption is updated after it is released.
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      cleared = child->ac->Event()->ForgetReleasedKeyHint();
    }
    if (cleared) child->UpdateCaption();
  }
  if (child != nullptr) {
    FormLayer->AutoScroll();
    FormObject->AutoScroll();
  }
  FormBrush->AutoScroll();
}

// ---- Edge scroll: 100 ms ----

void TMainForm::EdgeScroll(int x, int y, int w, int h, int* dx, int* dy) {
  *dx = x < 3 ? 40 : x >= w - 2 ? -40 : 0;
  *dy = y < 3 ? 40 : y >= h - 2 ? -40 : 0;
}

void TMainForm::TimerScrollTimer(TObject* /*Sender*/) {
  TMDIChild* child = UsableChild(this);
  if (child == nullptr) return;
  // Called ahead of the cursorInside test below, so that the test works on the present cursor
  // position.
  child->CheckCursorInside();
  kelm::CorvanCanvas* canvas = child->ac;
  kelm::CDizovEvent* event = canvas->Event();
  kelm::CDizovView* view = canvas->View();
  if (event == nullptr || view == nullptr) return;
  const kelm::CDizovTool* tool = canvas->Core()->tool;
  const bool down = event->Mouse() != nullptr && event->Mouse()->MouseDown();
  // The rectangle, ruler and gradient tools scroll only while the button is down. A polygon needs
  // no held button, since it stays open between clicks: having points already is enough.
  const bool wanted = (tool->UIRect() && down && event->KeyState()->OnSelectable(tool)) ||
                      (tool->UIPolygon(canvas->Core()->control) && event->NoKeydown() && !event->polygon.empty()) ||
                      (tool->IsViewRuler() && down) || (tool->IsGrad() && down);
  const kelm::CDizovViewFloating* floating = view->Floating();
  if (!wanted || (floating != nullptr && floating->TransformMode()) || child->cursorInside) return;
  const QPointF p = child->Canvas->ToDevice(child->Canvas->mapFromGlobal(QCursor::pos()));
  int dx = 0, dy = 0;
  // In a view 800 wide, x = 2 gives dx 40, x = 798 gives -40 and x = 797 gives 0. Both axes are
  // independent, so a corner scrolls diagonally.
  EdgeScroll(int(p.x()), int(p.y()), view->ClientWidth(), view->ClientHeight(), &dx, &dy);
  {
    // Moving the view and rebuilding it form one step under the input lock; repainting and the
    // navigator follow once it is released.
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    view->Info()->AddViewOnWindow(dx, dy);
    view->UpdateView();
  }
  child->CheckRepaint();
  FormNavi->UpdateView();
}

// ---- Marching ants, autosave and the histogram check: 200 ms at start ----

int TMainForm::AntInterval(uint64_t elapsed) {
  if (elapsed <= 100) return 200;
  if (elapsed <= 200) return 500;
  if (elapsed <= 300) return 1000;
  return 1500;
}

void TMainForm::TimerAntTimer(TObject* /*Sender*/) {
  TMDIChild* child = UsableChild(this);
  if (child == nullptr) return;
  if (!timers_detail::ProgressShows()) {
    // Timing starts before the ants step and ends after its drawing, so the next interval reflects
    // the full cost of both. AutoSave comes later and is not counted.
    const uint64_t t0 = kelm::NTick();
    kelm::CorvanCanvas* canvas = child->ac;
    bool changed = false;
    {
      // The stroke worker may be replaying on this controller: a busy controller skips the step.
      std::unique_lock<std::mutex> input(kelm::CorvanCanvas::InputMutex(), std::try_to_lock);
      if (input.owns_lock()) changed = canvas->OnAnts() != 0;
    }
    if (changed) {
      child->CheckRepaint();
      kelm::ViewDrawCommandPop();
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      canvas->Win32DrawLines(child->Canvas, false);
    }
    // A step of 150 ms sets the interval to 500, one of 250 ms to 1000. When steps become quick
    // again it drops back to 200.
    const int interval = AntInterval(timers_detail::Since(t0));
    // Setting the interval of a running QTimer restarts its countdown, so an unchanged value is
    // not set again.
    if (TimerAnt->interval() != interval) TimerAnt->setInterval(interval);
    AutoSave();
  }
  CheckLayerUpdate(child);
  if (FormDebugLog->isVisible()) {
    FormDebugLog->LabelEditID->setText(
        QString::fromStdString("Edit ID: " + std::to_string(child->ac->Core()->EditID())));
  }
}

// Brings a layer's histogram up to date once editing has paused, then refreshes the windows that
// depend on it. Each early return just leaves the work to a later tick, as NeedHistUpdate()
// remains set.
void TMainForm::CheckLayerUpdate(TMDIChild* window) {
  if (window == nullptr || window->ac == nullptr || window->ac->Core() == nullptr) return;
  kelm::CDizovEvent* event = window->ac->Event();
  if (event == nullptr || event->busy) return;
  if (event->Mouse() != nullptr && event->Mouse()->MouseDown()) return;
  if (timers_detail::ProgressShows()) return;
  kelm::CDizovEngine* engine = window->ac->Core();
  const int index = engine->ActiveIndex();
  kelm::CDizovLayer* layer = index >= 0 && index < engine->LayerNum() ? engine->LayerAt(index) : nullptr;
  if (layer == nullptr || !layer->NeedHistUpdate()) return;
  // At least a second must have passed since the layer's edit time: with an edit at 5000, a tick
  // at 6000 still waits and one at 6200 goes on.
  if (kelm::NTick() - layer->EditTime() <= 1000) return;

  FormNavi->CheckDirty();
  // The same variable is restarted for each of the three spans, so the log shows separate times
  // and not running totals.
  uint64_t t = kelm::NTick();
  layer->UpdateHistogram();
  const uint64_t histMs = timers_detail::Since(t);
  t = kelm::NTick();
  FormLayer->UpdateStatus();
  FormLayer->UpdateView();
  FormObject->UpdateView();
  const uint64_t windowsMs = timers_detail::Since(t);
  t = kelm::NTick();
  UpdateOtherView(window);
  const uint64_t otherMs = timers_detail::Since(t);
  FormDebugLog->PushStringCR("Hist: " + std::to_string(histMs) + "[ms] " + "   Layer/Object: " +
                             std::to_string(windowsMs) + "[ms] " + "   OtherView: " + std::to_string(otherMs) +
                             "[ms] ");
}

// ---- Operations on the active document and on every document window ----

void TMainForm::UpdateOtherView(TMDIChild* window) {
  if (window == nullptr || window->ac == nullptr) return;
  const kelm::CorvanData* data = window->ac->Data();
  for (TMDIChild* w : ChildList()) {
    // Windows with the same Data() pointer show the same document. The given window is left out,
    // and the others are marked for an update.
    if (w != window && w->ac != nullptr && w->ac->Data() == data) w->UpdateViewDirty();
  }
}

namespace timers_detail {

// Runs one editing command on the active document under the wait cursor; its flags to FormUpdate.
void RunLayerCommand(TMainForm* frame, int (*command)(kelm::CDizovEvent*), kelm::CDizovEvent* event) {
  // A command that is not set, or a window without an event object, makes this do nothing;
  // FormUpdate is then not called either.
  if (command == nullptr || event == nullptr) return;
  frame->FormUpdate(command(event));
}

// Gives null for a missing engine or an active index outside 0 to LayerNum() - 1, so callers need
// only one test.
kelm::CDizovLayer* ActiveLayerOf(TMDIChild* w) {
  kelm::CDizovEngine* e = w->ac != nullptr ? w->ac->Core() : nullptr;
  if (e == nullptr) return nullptr;
  const int i = e->ActiveIndex();
  return i >= 0 && i < e->LayerNum() ? e->LayerAt(i) : nullptr;
}

}  // namespace timers_detail

void TMainForm::LayerFill(int mode) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Mode 0 fills at once, mode 1 opens the texture popup instead, and other values change nothing.
  if (mode == 0) {
    timers_detail::RunLayerCommand(this, LayerCommands.fill, w->ac->Event());
  } else if (mode == 1) {
    FormBrush->PropPopupTexture();
  }
  kelm::EndWaitCursor(cursor);
}

void TMainForm::LayerClear() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const kelm::CDizovLayer* layer = timers_detail::ActiveLayerOf(w);
  // On a vector layer the clearing goes through the object window's delete handler. Every other
  // case, a missing layer included, runs the clear command.
  if (layer != nullptr && layer->Type() == kelm::LAYER_VECTOR) {
    FormObject->ObjectDeleteItemClick(this);
  } else {
    timers_detail::RunLayerCommand(this, LayerCommands.clear, w->ac->Event());
  }
  kelm::EndWaitCursor(cursor);
}

void TMainForm::LayerClearThrough() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const kelm::CDizovLayer* layer = timers_detail::ActiveLayerOf(w);
  // Unlike LayerClear, this does nothing when there is no active layer or it is not a bitmap type.
  if (layer != nullptr && layer->TypeBitmap()) {
    timers_detail::RunLayerCommand(this, LayerCommands.clearThrough, w->ac->Event());
  }
  // Pairs with BeginWaitCursor above. A return added between the two would leave the wait cursor
  // showing.
  kelm::EndWaitCursor(cursor);
}

// Passes the call to every document window, not just the active one.
void TMainForm::HeapSecure() {
  for (TMDIChild* w : ChildList()) w->HeapSecure();
}
