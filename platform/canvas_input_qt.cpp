/*
 * Turns the Qt events of one widget into calls on a canvas controller, directly or through its
 * stroke worker, and brings the areas the controller redraws back to the widget. HandleEvent is
 * the entrance: it brings the held keys in line, then dispatches by event type, and positions are
 * scaled to device pixels before they go on. A routed operation usually ends with CheckRepaint,
 * then Refresh with the returned flags, then After. DisplayHook turns redrawn rectangles into
 * widget updates, and Paint draws them later. The input mutex is a plain std::mutex, so code that
 * holds it must not call a method here that takes it.
 */
#include "platform/canvas_input_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/base/frame_pacer.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/win/key_sequence.h"
#include "platform/frame_clock.h"
#include "platform/key_table.h"
#include "platform/surface_widget.h"
#include "platform/tablet_qt.h"

namespace velmio {

namespace {

using TT = kelm::CorvanCanvas::TouchType;
using TLock = std::lock_guard<std::mutex>;

// Mouse events Qt made up from a pen or a finger: the pen and touch roads deliver those.
bool Synthesized(const QMouseEvent& e) {
  // The source alone does not decide: an event marked as not synthesized is still refused when its
  // device is a pen or a touch screen. An event without a device counts as a real mouse event.
  if (e.source() != Qt::MouseEventNotSynthesized) return true;
  const QInputDevice* d = e.device();
  return d != nullptr && d->type() != QInputDevice::DeviceType::Mouse;
}

// Other buttons, and the missing button of a move, give 0. FormMouseDown treats 0 as the left
// button, while the release code compares with 1 and so treats 0 as not left.
int ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

}  // namespace

CanvasInputQt::CanvasInputQt(QWidget* widget, kelm::CorvanCanvas* canvas, kelm::CorvanCanvasThread* worker,
                             QObject* parent)
    : QObject(parent), widget_(widget), canvas_(canvas), worker_(worker) {
  // The adapter is built even without a canvas or a manager; its tablet is null then.
  kelm::CTablet* tablet = canvas_ != nullptr && canvas_->manager != nullptr ? canvas_->manager->tablet : nullptr;
  adapter_ = new TabletAdapter(tablet, nullptr, this);
  adapter_->SetTabletAPI(1);  // packets and proximity only; the pointer road is routed here
  // The hook is set on the class, not on one canvas, so routers share it. It finds its router
  // through the window argument, which is the this pointer handed to the controller's drawing
  // calls.
  kelm::CorvanCanvas::SetWindowDisplay(DisplayHook);
  clock_ = new FrameClock(widget_, [this] {
    Frame();
    return false;
  }, this);
  // The view keeps the clock's address, so the clock has to exist before this line, and the
  // destructor has to clear the hook again. FollowFrame below reads the clock's rate and needs it
  // as well.
  if (canvas_ != nullptr && canvas_->View() != nullptr) canvas_->View()->SetDisplayQueued(&FrameClock::Queued, clock_);
  FollowFrame();
  // The key table has let go of every key by then (it hears the same change first): what the
  // canvas still holds was let go in the window that had the keyboard, or cannot be known.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      // A null focus window means that the application has lost the keyboard; nothing is let go
      // then, but when this widget's own window gets it back.
      if (focus != nullptr && widget_ != nullptr && widget_->window()->windowHandle() == focus) {
        LetGoKeysReleasedElsewhere();
      }
    });
  }
}

// The clock is a child object, deleted by the QObject destructor after this body has run, so it
// still exists while the view's pointer to it is cleared.
CanvasInputQt::~CanvasInputQt() {
  Detach();
  // Under the queue's lock: a worker's push in progress finishes its call to the clock first.
  if (canvas_ != nullptr && canvas_->View() != nullptr) canvas_->View()->SetDisplayQueued(nullptr, nullptr);
}

// Turns the screen's rate into a frame length in milliseconds. The setter names no brush, so the
// interval is not kept per canvas; MouseDown sets it again before each press it passes on.
void CanvasInputQt::FollowFrame() {
  kelm::CFramePacer pacer;
  pacer.SetRate(clock_->Rate());
  kelm::CDizovEventBrush::SetRefreshFrameMs(pacer.RefreshMs());
}

// The refresh must not wait for the mutex, or a display frame would stall the window. If the try
// fails, the refresh stays pending and CheckRepaint asks the clock for another frame. The lock is
// dropped before CheckRepaint runs.
void CanvasInputQt::Frame() {
  kelm::CDizovEventBrush* brush = canvas_->Event() != nullptr ? canvas_->Event()->Brush() : nullptr;
  if (brush != nullptr && brush->RefreshPending() && !worker_->Processing()) {
    std::unique_lock<std::mutex> input(canvas_->InputMutex(), std::try_to_lock);
    if (input.owns_lock()) brush->FlushRefresh(true);
  }
  CheckRepaint();
}

void CanvasInputQt::Attach() {
  if (attached_ || widget_ == nullptr) return;
  widget_->installEventFilter(this);
  // frameRoutesPen_ is read here and not again until the next Attach, so SetFrameRoutesPen has to
  // come before Attach to keep the adapter off the application.
  if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && !frameRoutesPen_) {
    app->installEventFilter(adapter_);
  }
  attached_ = true;
}

void CanvasInputQt::Detach() {
  if (!attached_ || widget_ == nullptr) return;
  widget_->removeEventFilter(this);
  // Done whatever frameRoutesPen_ says now, since it may have changed after Attach. Qt ignores the
  // removal of a filter that is not installed.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(adapter_);
  attached_ = false;
}

bool CanvasInputQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && HandleEvent(event)) return true;
  return QObject::eventFilter(watched, event);
}

bool CanvasInputQt::HandleEvent(QEvent* event) {
  if (canvas_ == nullptr || canvas_->Event() == nullptr) return false;
  // The ratio is renewed with every event because the window may have moved to another screen.
  // Relaxed order is enough for a single value that publishes no other data.
  canvas_->Event()->devicePixelRatio.store(widget_->devicePixelRatioF(), std::memory_order_relaxed);
  // Has to run before the dispatch: a key released in a dialog would otherwise still count as held
  // when the next click reaches the canvas, and the click would act as if it were combined with
  // that key.
  BeforeInput(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return MouseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      // Returning true without a call into the canvas keeps one pen sample from driving it twice,
      // once from the frame and once from the widget.
      if (frameRoutesPen_) {
        event->accept();  // routed by the frame's hook already; no mouse copy
        return true;
      }
      return TabletEvent(static_cast<QTabletEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      if (frameRoutesPen_) {
        event->accept();
        return true;
      }
      return TouchEvent(static_cast<QTouchEvent*>(event));
    case QEvent::Wheel:
      return WheelEvent(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
      return KeyEvent(static_cast<QKeyEvent*>(event), true);
    case QEvent::KeyRelease:
      return KeyEvent(static_cast<QKeyEvent*>(event), false);
    default:
      return false;
  }
}

void CanvasInputQt::Refresh(int flags) {
  // Zero flags stop here, so callers can pass on a result without testing it.
  if (onRefresh && flags != 0) onRefresh(flags);
}

// Call this without the input mutex: FollowCursor ends in a try_lock of it, which is undefined
// behaviour on a thread that already owns it.
void CanvasInputQt::After() {
  if (onAfterPointer) onAfterPointer();
  FollowCursor();
}

bool CanvasInputQt::ToolCursor(int* value) {
  if (canvas_ == nullptr || canvas_->Event() == nullptr) return false;
  std::unique_lock<std::mutex> input(canvas_->InputMutex(), std::try_to_lock);
  if (!input.owns_lock()) return false;
  *value = int(canvas_->Event()->Cursor());
  return true;
}

void CanvasInputQt::FollowCursor() {
  int cursor = 0;
  if (onCursor && ToolCursor(&cursor)) onCursor(cursor);
}

// ---- Rules of the mouse events ----

bool CanvasInputQt::UseMouseEvent() const {
  // Without the stroke worker, mouse events pass. With it, they are held off while a pen draws, or
  // one gesture would enter the canvas twice. A pen that merely hovers on the Wintab road does not
  // hold them off here: Drawing has to be true too.
  const kelm::CDizovEngine* e = canvas_->Core();
  if (e == nullptr || !e->system->brushThread) return true;
  const kelm::CDizovEvent* ev = canvas_->Event();
  const bool wintabStroke = e->system->WintabEnabled() && ev->HoveringWintab() && ev->brush->Drawing();
  // While the frame routes the pen, HandleEvent does not get as far as TabletEvent, so penContact_
  // would not follow the pen; the shared state is the one to read then.
  const kelm::StylusState& contact = penContactShared_ != nullptr ? *penContactShared_ : penContact_;
  const bool pointerPen = e->system->TabletPCEnabled() && contact.Touching();
  return !(wintabStroke || pointerPen);
}

bool CanvasInputQt::IgnoreMouseEvent() const {
  // A hovering pen silences the mouse, except while a floating view is in transform mode, where
  // mouse events are still taken.
  const kelm::CDizovViewFloating* f = canvas_->View()->Floating();
  return canvas_->PenHovering() && !(f != nullptr && f->TransformMode());
}

double CanvasInputQt::MousePressure() const {
  const kelm::CDizovEngine* e = canvas_->Core();
  const kelm::CDizovEvent* ev = canvas_->Event();
  // With a Wintab pen over the canvas, the mouse event is taken as the pen's own and gets the
  // pressure of the tablet state; a plain mouse presses with the full 1.0.
  if (e != nullptr && e->system->WintabEnabled() && ev->HoveringWintab()) return ev->tablet->Pressure();
  return 1.0;
}

// ---- Pointer operations ----

int CanvasInputQt::MouseDown(double x, double y, double pressure, int id, int kind) {
  // The other fields of the sample keep the defaults of CStylusParam; a caller that has tilt or
  // the eraser end must use the overload that takes the whole sample.
  return MouseDown(x, y, kelm::CStylusParam(pressure), id, kind);
}

int CanvasInputQt::MouseMove(double x, double y, double pressure, int id, int kind) {
  return MouseMove(x, y, kelm::CStylusParam(pressure), id, kind);
}

int CanvasInputQt::MouseUp(double x, double y, double pressure, int id, int kind) {
  return MouseUp(x, y, kelm::CStylusParam(pressure), id, kind);
}

int CanvasInputQt::MouseDown(double x, double y, const kelm::CStylusParam& stylus, int id, int kind) {
  const kelm::CDizovEngine* e = canvas_->Core();
  // Comes before onBeforePress, so a refused press has no side effects. The 0 returned then looks
  // the same as a press that raised no flags.
  if (e != nullptr && e->Working()) return 0;
  if (onBeforePress) onBeforePress();
  FollowFrame();  // the window may have moved to a screen of another rate
  const int flags = worker_->OnTouchPress(x, y, stylus, id, TT(kind));
  CheckRepaint();
  Refresh(flags);
  return flags;
}

int CanvasInputQt::MouseMove(double x, double y, const kelm::CStylusParam& stylus, int id, int kind) {
  const int flags = worker_->OnTouchMove(x, y, stylus, id, TT(kind));
  CheckRepaint();
  Refresh(flags);
  // Comes after the worker call, since that call may have queued the lines. When the mutex is busy
  // they are left for a later call.
  DrawLines(false);
  return flags;
}

// Unlike MouseMove, this does not draw the queued lines; callers that need them drawn call
// DrawLines afterwards.
int CanvasInputQt::MouseUp(double x, double y, const kelm::CStylusParam& stylus, int id, int kind) {
  const int flags = worker_->OnTouchRelease(x, y, stylus, id, TT(kind));
  CheckRepaint();
  Refresh(flags);
  return flags;
}

void CanvasInputQt::DrawLines(bool force) {
  // The mouse handler queues the commands while it replays on the worker: draw them only when
  // the controller is free, the next move or tick draws what is left.
  std::unique_lock<std::mutex> input(canvas_->InputMutex(), std::defer_lock);
  // A forced draw waits for the mutex, so it can block until the worker gives it up, and deadlocks
  // if the caller holds it.
  if (force) {
    input.lock();
  } else if (!input.try_lock()) {
    return;
  }
  canvas_->Win32DrawLines(this, force);
}

bool CanvasInputQt::PointerCountCancels(const char* line) {
  if (canvas_->GetPointerCount() <= 0) return false;
  if (onPointerCanceled) onPointerCanceled(line);
  return true;
}

bool CanvasInputQt::FormMouseDown(int button, double x, double y) {
  // Tested before everything else, so the swallowed press changes no state and reports no cancel.
  if (ignoreNextPress_) {  // the press that belongs to a double click
    ignoreNextPress_ = false;
    return true;
  }
  // The pointer count is asked first, so the drop is reported even when a hovering pen would have
  // dropped the press too. True tells Qt that the event was consumed.
  if (PointerCountCancels("PointerCount Canceled (Down)") || IgnoreMouseEvent()) return true;
  // Set before UseMouseEvent can end the method: during a pen stroke the right press is not passed
  // on, yet Wintab has to see it to turn the samples into erasing ones.
  rightDown_ = button == 2;
  if (!UseMouseEvent()) return true;
  MouseDown(x, y, MousePressure(), -1, button == 2   ? TT::TOUCH_MOUSE_RIGHT
                                       : button == 4 ? TT::TOUCH_MOUSE_MIDDLE
                                                     : TT::TOUCH_MOUSE_LEFT);
  DrawLines(true);
  After();
  return true;
}

bool CanvasInputQt::MouseEvent(QMouseEvent* e) {
  if (Synthesized(*e)) {
    // Consumed rather than passed on, so the widget's own mouse handlers do not see the copy
    // either.
    ++droppedSynthesized_;
    return true;
  }
  const QPointF p = ToClient(e->position());
  const int button = ButtonNumber(e->button());
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      return FormMouseDown(button, p.x(), p.y());
    case QEvent::MouseButtonDblClick: {
      // Qt gives the double click in place of the second press; the press after it, which the
      // double click swallows, is made here so that the next real press is not lost.
      ++doubleClicks_;
      // FormMouseDown below clears this flag and does nothing else. With the mouse in use, the Qt
      // sequence press, release, double click, release thus gives MouseDown, MouseUp,
      // OnDoubleClick, MouseUp.
      ignoreNextPress_ = true;
      const kelm::CDizovEngine* core = canvas_->Core();
      if (core == nullptr || !core->Working()) {
        int flags = 0;
        {
          // The lock covers the controller call alone. The repaint, the callbacks and After come
          // once it is free, since After tries the same mutex.
          TLock input(canvas_->InputMutex());
          bool handled = false;
          flags = canvas_->OnDoubleClick(handled);
        }
        CheckRepaint();
        Refresh(flags);
        if (onDoubleClick) onDoubleClick();
      }
      FormMouseDown(button, p.x(), p.y());
      After();
      return true;
    }
    case QEvent::MouseMove:
      if (PointerCountCancels("PointerCount Canceled (Move)") || IgnoreMouseEvent()) return true;
      // The kind is the left one whatever button is held: a move event carries no button of its
      // own.
      if (UseMouseEvent()) MouseMove(p.x(), p.y(), MousePressure(), -1, TT::TOUCH_MOUSE_LEFT);
      After();
      return true;
    case QEvent::MouseButtonRelease:
      if (PointerCountCancels("PointerCount Canceled (Up)")) return true;
      // While a pen stroke holds the mouse off, a left release is not passed on, but a right or
      // middle one is. onRelease below runs in both cases.
      if (UseMouseEvent() || button != 1) {
        MouseUp(p.x(), p.y(), MousePressure(), -1, TT::TOUCH_MOUSE_LEFT);
        DrawLines(false);
      }
      if (onRelease) onRelease(button, int(p.x()), int(p.y()));
      // The release of any button ends the erasing that Wintab takes from rightDown_, not just
      // that of the right one.
      rightDown_ = false;
      After();
      return true;
    default:
      return false;
  }
}

// ---- Pen ----

void CanvasInputQt::StylusThread(double x, double y, double pressure, int id, int kind,
                                 double altitude, double azimuth) {
  const kelm::CDizovControl* c = canvas_->manager->control;
  // Without a control object the pen's pressure counts, as it does with brushPress set. Otherwise
  // moves and the release carry 1.0.
  const bool applyPressure = c == nullptr || c->brushPress;
  // The whole sample travels, not only its pressure: the eraser end starts an erasing stroke
  // and tilt reaches the dabs, as on the road without the worker.
  const auto sample = [&](double p) {
    kelm::CStylusParam s(p);
    s.altitude = altitude;
    s.azimuth = azimuth;
    return s;
  };
  // Pressures 0, 0.4, 0.7, 0 give a hover move, a press, a move with 0.7 and a release.
  // workerPenDown_ is the memory between samples that tells a press from a move.
  if (!workerPenDown_) {
    if (pressure > 0) {
      workerPenDown_ = true;
      // The press carries pressure 0 whatever the pen reports; the first real pressure reaches the
      // stroke with the next move.
      MouseDown(x, y, sample(0.0), id, kind);
    } else {
      MouseMove(x, y, sample(applyPressure ? pressure : 1.0), id, kind);
    }
  } else if (pressure == 0) {
    // The comparison with 0 is exact. It holds because TabletEvent sends 0.0 for a release instead
    // of the pressure Qt reports.
    workerPenDown_ = false;
    MouseUp(x, y, sample(applyPressure ? 0.0 : 1.0), id, kind);
  } else {
    MouseMove(x, y, sample(applyPressure ? pressure : 1.0), id, kind);
  }
}

void CanvasInputQt::Wintab(double x, double y, double pressure, double altitude, double azimuth) {
  // The side switch the driver maps to the right button erases.
  const double alt = rightDown_ ? -1.0 : altitude;
  // On the worker's road this runs just for the sample that starts a stroke. The direct road does
  // not set workerPenDown_, so there it runs for every sample with pressure.
  if (pressure > 0 && !workerPenDown_) worker_->CanBeginBrushUpdate();
  // A refusal drops the whole sample, before either road and before onStylusSample.
  if (!worker_->CanBeginBrush()) return;
  if (worker_->Enabled()) {
    StylusThread(x, y, pressure, -1, TT::TOUCH_MOUSE_LEFT, std::clamp(alt, -1.0, 1.0), azimuth);
    return;
  }
  const uint64_t now = clock ? clock() : kelm::NTick();
  // Out-of-range values are cut off here: a pressure of 1.2 becomes 1.0. Altitude keeps its sign,
  // because a negative one means the eraser end.
  kelm::CStrokePoint point(x, y, std::clamp(pressure, 0.0, 1.0), std::clamp(alt, -1.0, 1.0), now);
  point.azimuth = azimuth;
  if (onStylusSample) onStylusSample(point);
  int flags = 0;
  bool closed = false;
  {
    // closed is filled under the lock, but onStrokeClosed is called after it is dropped and after
    // the repaint, so the handler may use the controller.
    TLock input(canvas_->InputMutex());
    flags = canvas_->Event()->OnStylus(point, &closed);
  }
  if (flags != 0) {
    CheckRepaint();
    Refresh(flags);
  }
  if (closed && onStrokeClosed) onStrokeClosed();
}

bool CanvasInputQt::TabletEvent(QTabletEvent* e) {
  const kelm::CDizovEngine* core = canvas_->Core();
  if (core == nullptr) return false;
  e->accept();  // an accepted pen event is not turned into a mouse event
  const QPointF p = ToClient(e->position());
  const bool release = e->type() == QEvent::TabletRelease;
  // A release counts as pressure 0 even if Qt still reports some; otherwise neither road would see
  // the pen leave the surface.
  const double pressure = release ? 0.0 : std::clamp(double(e->pressure()), 0.0, 1.0);
  const int api = core->system->tabletAPI;
  if (api == 2) {
    // The pointer road: the pen by pressure, as a pen kind with its own identifier.
    const int id = e->pointingDevice() != nullptr ? int(e->pointingDevice()->uniqueId().numericId()) : 0;
    penContact_.SetPressure(pressure);
    kelm::CDizovEventMouse* mouse = canvas_->Event()->mouse;
    // The contact state compares this pressure with what went before. Press and release have their
    // own cases; hovering and drawing both end as moves.
    switch (penContact_.State()) {
      case kelm::StylusState::kPress:
        MouseDown(p.x(), p.y(), pressure, id, TT::TOUCH_PEN);
        mouse->SetStylusDown(true);
        break;
      case kelm::StylusState::kRelease:
        MouseUp(p.x(), p.y(), pressure, id, TT::TOUCH_PEN);
        mouse->SetStylusDown(false);
        break;
      default:
        MouseMove(p.x(), p.y(), pressure, id, TT::TOUCH_PEN);
        break;
    }
    {
      TLock input(canvas_->InputMutex());
      // onRefresh is called with the input mutex held here, so its handler must not take the mutex
      // again.
      Refresh(canvas_->OnLongHoldCheck());
    }
    After();
    return true;
  }
  // The tablet road (also for "both": one Qt source must drive the canvas once): the tablet
  // state takes the packet, then the sample goes to the worker's pen stream or the dispatcher.
  adapter_->HandleTablet(*e);
  double azimuth = 0, altitude = 1;
  kelm::CDizov::TiltToAzimuthAltitudeQt(int(std::lround(e->xTilt())), int(std::lround(e->yTilt())), azimuth,
                                        altitude);
  // The sign carries the eraser end and the size keeps the tilt: 0.6 becomes -0.6. The lower bound
  // is needed for altitude 0, which would stay 0 and pass for the tip; it becomes -0.001.
  if (e->pointerType() == QPointingDevice::PointerType::Eraser) altitude = -std::max(std::abs(altitude), 1e-3);
  TabletRoad(*e, p.x(), p.y(), pressure, altitude, azimuth);
  return true;
}

void CanvasInputQt::TabletRoad(const QTabletEvent& e, double x, double y, double pressure, double altitude,
                               double azimuth) {
  const kelm::CDizovEngine* core = canvas_->Core();
  if (core == nullptr) return;
  const bool release = e.type() == QEvent::TabletRelease;
  if (!core->system->brushThread) {
    // Without the worker the driver's own mouse press and release reach the controller beside
    // the samples (Qt sends no mouse events for an accepted pen event).
    if (e.type() == QEvent::TabletPress && !tabletPressed_) {
      tabletPressed_ = true;
      MouseDown(x, y, pressure, -1, TT::TOUCH_MOUSE_LEFT);
    }
    // The sample stands between the two mouse calls: on a press it follows MouseDown, and on a
    // release it comes before MouseUp, so the controller gets the last sample while the button is
    // still down.
    Wintab(x, y, pressure, altitude, azimuth);
    if (release && tabletPressed_) {
      tabletPressed_ = false;
      MouseUp(x, y, 0.0, -1, TT::TOUCH_MOUSE_LEFT);
    }
  } else {
    Wintab(x, y, pressure, altitude, azimuth);
  }
  After();
}

void CanvasInputQt::PenAsMouse(const QTabletEvent& e) {
  // Move and release repeat the rules of MouseEvent in a second copy, so a change to one has to be
  // made in the other. The pressure comes from MousePressure, not from the pen event.
  const QPointF p = ToClient(e.position());
  switch (e.type()) {
    case QEvent::TabletPress:
      FormMouseDown(ButtonNumber(e.button()), p.x(), p.y());
      break;
    case QEvent::TabletMove:
      if (PointerCountCancels("PointerCount Canceled (Move)") || IgnoreMouseEvent()) break;
      if (UseMouseEvent()) MouseMove(p.x(), p.y(), MousePressure(), -1, TT::TOUCH_MOUSE_LEFT);
      After();
      break;
    case QEvent::TabletRelease: {
      if (PointerCountCancels("PointerCount Canceled (Up)")) break;
      const int button = ButtonNumber(e.button());
      if (UseMouseEvent() || button != 1) {
        MouseUp(p.x(), p.y(), MousePressure(), -1, TT::TOUCH_MOUSE_LEFT);
        DrawLines(false);
      }
      if (onRelease) onRelease(button, int(p.x()), int(p.y()));
      rightDown_ = false;
      After();
      break;
    }
    default:
      break;
  }
}

int CanvasInputQt::Touch(int message, double x, double y, int id) {
  // Fingers report no pressure here: they press with the full 1.0.
  const kelm::CStylusParam finger(1.0);
  int flags = 0;
  {
    TLock input(canvas_->InputMutex());
    switch (message) {
      case 0: flags = canvas_->OnTouchPress(x, y, finger, id, TT::TOUCH_FINGER); break;
      case 1: flags = canvas_->OnTouchMove(x, y, finger, id, TT::TOUCH_FINGER); break;
      // Any message other than 0 and 1 is a release.
      default: flags = canvas_->OnTouchRelease(x, y, finger, id, TT::TOUCH_FINGER); break;
    }
  }
  // Has to stay outside the block above: DrawLines tries the mutex that the block holds.
  if (message == 1) DrawLines(false);
  CheckRepaint();
  Refresh(flags);
  return flags;
}

int CanvasInputQt::TouchReleaseAll() {
  int flags = 0;
  {
    TLock input(canvas_->InputMutex());
    flags = canvas_->OnTouchReleaseAll();
  }
  CheckRepaint();
  Refresh(flags);
  return flags;
}

int CanvasInputQt::LongHoldCheck() {
  TLock input(canvas_->InputMutex());
  return canvas_->OnLongHoldCheck();
}

int CanvasInputQt::Key(uint16_t vk, bool press) {
  // Just returns the flags. Unlike RoutedKey it neither repaints nor calls onRefresh, so both are
  // left to the caller.
  TLock input(canvas_->InputMutex());
  return press ? canvas_->OnKeyDown(vk) : canvas_->OnKeyUp(vk);
}

// ---- Touch, wheel, keys ----

bool CanvasInputQt::TouchEvent(QTouchEvent* e) {
  if (e->type() == QEvent::TouchCancel) {
    TouchReleaseAll();
    return true;
  }
  // One event carries all the points. A finger that rests while another moves is stationary and
  // causes no call.
  for (const QEventPoint& point : e->points()) {
    const QPointF p = ToClient(point.position());
    switch (point.state()) {
      case QEventPoint::Pressed: Touch(0, p.x(), p.y(), point.id()); break;
      case QEventPoint::Updated: Touch(1, p.x(), p.y(), point.id()); break;
      case QEventPoint::Released: Touch(2, p.x(), p.y(), point.id()); break;
      default: break;
    }
  }
  e->accept();
  return true;
}

bool CanvasInputQt::WheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  // A purely horizontal turn is not consumed and stays with the widget.
  if (dy == 0) return false;
  const QPointF p = ToClient(e->position());
  if (onWheel && onWheel(dy, p.x(), p.y())) return true;
  const kelm::CDizovEngine* core = canvas_->Core();
  // A busy canvas swallows the turn, so the view does not zoom under a running stroke. This is
  // tested before the lock is taken, which could mean waiting for the worker.
  if (core == nullptr || core->Working() || worker_->Brushing()) return true;
  int flags = 0;
  {
    TLock input(canvas_->InputMutex());
    if (canvas_->Brushing() || canvas_->MouseDown()) return true;
    // Away from the user zooms out (+120), toward the user in (-120), unless inverted.
    int step = dy > 0 ? 120 : -120;
    // Just the sign of the delta counts: 30 and 240 both give one step of 120, or -120 when
    // inverted.
    if (core->system->wheelInvert) step = -step;
    flags = canvas_->OnMouseWheel(p.x(), p.y(), step);
  }
  CheckRepaint();
  Refresh(flags);
  After();
  return true;
}

bool CanvasInputQt::KeyEvent(QKeyEvent* e, bool press) {
  const uint16_t vk = QtKeyToVK(*e);
  // 0 means that the key has no code for the canvas; the event is left to Qt.
  if (vk == 0) return false;
  RoutedKey(vk, press);
  return true;
}

void CanvasInputQt::RoutedKey(uint16_t vk, bool press) {
  int flags = 0;
  {
    TLock input(canvas_->InputMutex());
    flags = press ? canvas_->OnKeyDown(vk) : canvas_->OnKeyUp(vk);
  }
  CheckRepaint();
  Refresh(flags);
  After();
}

void CanvasInputQt::BeforeInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<const QKeyEvent*>(event);
      // A repeat says nothing new; the key table takes none.
      if (key->isAutoRepeat()) return;
      // A key being released is already up in the key table, so without the exception it would be
      // let go here and then again by KeyEvent. A press needs no exception.
      LetGoKeysReleasedElsewhere(event->type() == QEvent::KeyRelease ? QtKeyToVK(*key) : 0);
      return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
      LetGoKeysReleasedElsewhere();
      return;
    default:
      return;
  }
}

void CanvasInputQt::LetGoKeysReleasedElsewhere(uint16_t except) {
  if (canvas_ == nullptr || canvas_->Event() == nullptr || !KeyStateFilter::Watching()) return;
  // Inside an operation that holds the input on this thread (a fill's progress window runs the
  // messages), the input is not the canvas's to change: it looks again afterwards.
  if (kelm::ProgressDepth() > 0) return;
  // Collected first and let go after the lock, because RoutedKey takes the same mutex. If the
  // canvas holds the keys 65 and 66 and the table has just 66 down, gone becomes {65}.
  std::vector<uint16_t> gone;
  {
    std::unique_lock<std::mutex> input(canvas_->InputMutex(), std::try_to_lock);
    if (!input.owns_lock()) return;  // the worker replays a gesture
    for (const uint16_t vk : canvas_->Event()->keys.KeyState(0)) {
      if (vk != except && !KeyStateFilter::IsDown(vk)) gone.push_back(vk);
    }
  }
  for (const uint16_t vk : gone) {
    if (keyUp) {
      keyUp(vk);
    } else {
      RoutedKey(vk, false);
    }
  }
}

// ---- Timer and repaint ----

kelm::NRECT CanvasInputQt::OnTimer() {
  {
    std::unique_lock<std::mutex> input(canvas_->InputMutex(), std::try_to_lock);
    if (input.owns_lock()) {
      bool longHold = false, repaint = false;
      // As on the pointer road, onRefresh runs under the input mutex here.
      Refresh(canvas_->OnTimer(longHold, repaint));
    }
  }
  // The results are read before the done flag is cleared, and the flag is cleared before the
  // callback, so a handler that runs the timer again does not get the same gesture twice.
  if (worker_->Done()) {
    const int flags = worker_->DizovUpdate();
    const bool stroked = worker_->Stroked();
    worker_->SetDone(false);
    if (onWorkerDone) onWorkerDone(flags, stroked);
    Refresh(flags);
    FollowCursor();
  }
  return CheckRepaint();
}

// ---- Device pixels of the document window ----
QPointF CanvasInputQt::ToClient(const QPointF& logical) const { return logical * widget_->devicePixelRatioF(); }

// Rounds outward, so no partly covered device pixel is lost. At ratio 1.5, x 1 with width 3 spans
// 1.5 to 6 and becomes x 1 with width 5.
QRect CanvasInputQt::ToDevice(const QRect& logical) const {
  const double r = widget_->devicePixelRatioF();
  const int x0 = int(std::floor(logical.x() * r)), y0 = int(std::floor(logical.y() * r));
  const int x1 = int(std::ceil((logical.x() + logical.width()) * r));
  const int y1 = int(std::ceil((logical.y() + logical.height()) * r));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Outward again, for the same reason: at ratio 1.5, device x 1 with width 5 becomes logical 0 to
// 4. Rounding to the nearest could leave a stale edge in the update.
QRect CanvasInputQt::ToLogical(const QRect& device) const {
  const double r = widget_->devicePixelRatioF();
  const int x0 = int(std::floor(device.x() / r)), y0 = int(std::floor(device.y() / r));
  const int x1 = int(std::ceil((double(device.x()) + device.width()) / r));
  const int y1 = int(std::ceil((double(device.y()) + device.height()) / r));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

kelm::NRECT CanvasInputQt::CheckRepaint(uint64_t* regions, uint64_t* rects) {
  const kelm::NRECT r = canvas_->Win32CheckRepaint(this, regions, rects);
  // Dabs drawn on this thread but held back until their frame is due: that frame must come even
  // if nothing else is queued.
  kelm::CDizovEvent* ev = canvas_->Event();
  // Not asked for while the worker is processing: Frame does not flush then, so the request would
  // just repeat itself frame after frame.
  if (ev != nullptr && ev->Brush() != nullptr && ev->Brush()->RefreshPending() && !worker_->Processing())
    clock_->Request();
  return r;
}

void CanvasInputQt::DisplayHook(void* window, kelm::CImageViewWin32* image, const kelm::NRECT& r) {
  auto* self = static_cast<CanvasInputQt*>(window);
  if (self == nullptr || self->widget_ == nullptr) return;
  // Paint redraws the view's own window image from the exposed area, so that needs no entry.
  // Another surface is remembered by pointer and has to live until the next Paint.
  if (image != self->canvas_->View()->View()) self->pending_.push_back({image, r});
  self->widget_->update(self->ToLogical(QRect(r.x, r.y, r.width, r.height)));
}

void CanvasInputQt::Paint(QPainter& painter, const QRect& exposed) {
  // The worker writes these pixels while it replays: wait for the event it is on.
  TLock input(canvas_->InputMutex());
  kelm::CImageViewWin32* view = canvas_->View()->View();
  // The surfaces hold device pixels: each is drawn 1:1 onto the device pixels of the exposed area.
  const double r = widget_->devicePixelRatioF();
  // The painter works in logical units and the images in device pixels, so draw divides the target
  // by the ratio and leaves the source as it is: at ratio 2, device area 10,10 20x20 lands on 5,5
  // 10x10.
  const QRect device = ToDevice(exposed);
  const auto draw = [&](const QImage& image, const QRect& area) {
    painter.drawImage(QRectF(area.x() / r, area.y() / r, area.width() / r, area.height() / r), image,
                      QRectF(area));
  };
  if (view != nullptr) {
    const QImage image = SurfaceImage(*view);
    if (!image.isNull()) {
      const QRect area = device & image.rect();
      if (!area.isEmpty()) draw(image, area);
    }
  }
  // Drawn after the window image and in the order of arrival, so a later part covers an earlier
  // one.
  for (const TPending& p : pending_) {
    const QImage image = SurfaceImage(*p.image);
    // Cut to the exposed area and to the image, so the source rectangle does not reach outside the
    // surface.
    const QRect area = QRect(p.r.x, p.r.y, p.r.width, p.r.height) & device & image.rect();
    if (!image.isNull() && !area.isEmpty()) draw(image, area);
  }
  pending_.clear();
}

}  // namespace velmio
