#include "app/dialogs/progress_gate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

#include "app/frame/main_form.h"
#include "dizov/command/filter_frame.h"
#include "platform/single_instance.h"

namespace {

// What waits for the end of the operation, in the order it came: messages to queue again (a
// null message: a widget to close again), and the parts of windows whose paint did not run.
struct TGateHeld {
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> events;
  std::vector<std::pair<QPointer<QWidget>, QRegion>> paints;
};

TGateHeld& GateHeld() {
  static TGateHeld held;
  return held;
}

// The progress window's control that took the last press, until its release.
QPointer<QWidget>& GatePressed() {
  static QPointer<QWidget> pressed;
  return pressed;
}

// The progress window itself, its controls, its window-system window and what they own.
bool GateOwnedByProgress(const QWidget* progress, const QObject* receiver) {
  if (receiver->isWindowType()) return receiver == progress->windowHandle();
  for (const QObject* o = receiver; o != nullptr; o = o->parent()) {
    if (o->isWidgetType()) return static_cast<const QWidget*>(o)->window() == progress;
  }
  return false;
}

// Messages that act for the user: they must wait. Other messages (queued calls, layout, the
// window system's own traffic) keep running, as they did before the operation held the input.
bool GateWaits(const QEvent* e) {
  if (e->isInputEvent()) return true;  // mouse, keys, wheel, pen, touch, hover, context menu
  switch (e->type()) {
    case QEvent::Shortcut:
    case QEvent::Expose:
    case QEvent::FileOpen:
    case QEvent::InputMethod:
    case QEvent::Quit:
      return true;
    default:
      return false;
  }
}

bool GateMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool GateKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Hands an input message to a control of the progress window, and a key its control leaves to
// the controls it lies in, as Qt's own delivery does, but past the application's other filters:
// the frame's hook hands keys and pens on to the canvas, whose input this thread holds.
void GateDeliver(QObject* receiver, QEvent* e) {
  const bool accepted = e->isAccepted();
  const QPointer<QObject> alive(receiver);
  for (QObject* o = receiver; o != nullptr;) {
    e->setAccepted(accepted);
    const bool taken = o->event(e);
    if (!GateKey(e->type()) || (taken && e->isAccepted()) || alive.isNull() || !o->isWidgetType()) return;
    const auto* w = static_cast<const QWidget*>(o);
    if (w->isWindow()) return;
    o = w->parentWidget();
  }
}

// Hands a mouse message of the progress window's own window to the control under it. Qt would
// give it to the widget that took the last press, and the operation began at a press in another
// window whose release now waits: the Cancel button would never hear its click, and the click
// would leave Qt without the press that release belongs to.
void GateRouteMouse(QWidget* progress, const QMouseEvent& e) {
  const QPoint at = e.position().toPoint();
  QWidget* target = progress->childAt(at);
  const bool press = e.type() == QEvent::MouseButtonPress || e.type() == QEvent::MouseButtonDblClick;
  if (press) {
    GatePressed() = target;
  } else if (!GatePressed().isNull() && (e.type() == QEvent::MouseButtonRelease || e.buttons() != Qt::NoButton)) {
    target = GatePressed().data();
  }
  if (e.type() == QEvent::MouseButtonRelease && e.buttons() == Qt::NoButton) GatePressed() = nullptr;
  if (target == nullptr) target = progress;
  QMouseEvent routed(e.type(), target->mapFrom(progress, e.position()), e.scenePosition(), e.globalPosition(),
                     e.button(), e.buttons(), e.modifiers(), e.pointingDevice());
  GateDeliver(target, &routed);
}

class CProgressGate : public QObject {
 public:
  explicit CProgressGate(QWidget* progress) : progress_(progress) { qApp->installEventFilter(this); }
  ~CProgressGate() override { qApp->removeEventFilter(this); }
  CProgressGate(const CProgressGate&) = delete;
  CProgressGate& operator=(const CProgressGate&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    return GateOwnedByProgress(progress_, receiver) ? Own(receiver, e) : Hold(receiver, e);
  }

 private:
  // A message of the progress window: its input goes to its controls alone.
  bool Own(QObject* receiver, QEvent* e) {
    if (!e->isInputEvent()) return false;
    if (!receiver->isWindowType()) {
      GateDeliver(receiver, e);
      return true;
    }
    if (GateMouse(e->type())) {
      GateRouteMouse(progress_, *static_cast<QMouseEvent*>(e));
      return true;
    }
    if (dynamic_cast<QTabletEvent*>(e) != nullptr || dynamic_cast<QTouchEvent*>(e) != nullptr) {
      // Left untaken, so that Qt sends it again as the mouse, which is routed above: the pen's
      // own delivery would go to the widget the canvas's pen press left as its target.
      e->ignore();
      return true;
    }
    return false;  // keys and the wheel reach the focus control through Qt, then come here
  }

  // A message of any other window or object.
  bool Hold(QObject* receiver, QEvent* e) {
    TGateHeld& held = GateHeld();
    switch (e->type()) {
      case QEvent::SockAct:
      case QEvent::SockClose:
        // A document handed over by a later start is taken now, so that the start hears it was
        // received and waits for its open, which the hand-off queue holds back until the
        // operation has ended.
        if (shim::SingleInstance::InChannel(receiver)) return false;
        [[fallthrough]];
      case QEvent::Timer:
        // Dropped, not lost: a timer whose event did not arrive fires again at its next
        // interval, a socket notifier again while its data waits (a termination request).
        return true;
      case QEvent::Paint:
      case QEvent::UpdateLater:
        // Asked again at the end; the later update carries its region in a private type.
        if (auto* w = qobject_cast<QWidget*>(receiver)) {
          held.paints.emplace_back(w, e->type() == QEvent::Paint ? static_cast<QPaintEvent*>(e)->region()
                                                                   : QRegion(w->rect()));
        }
        return true;
      case QEvent::UpdateRequest:
        // The sender counts on this request until it arrives: it asks for no other meanwhile.
        held.events.emplace_back(receiver, std::make_unique<QEvent>(QEvent::UpdateRequest));
        return true;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        // Refused: a drag's data lasts only while the drag runs, the user drops again.
        e->ignore();
        return true;
      case QEvent::Close:
        // Refused now and asked again at the end. A widget's close event let through would run
        // its close query inside the operation; one swallowed would close it without asking.
        if (receiver->isWindowType()) {
          held.events.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
        } else if (receiver->isWidgetType()) {
          held.events.emplace_back(receiver, nullptr);
        }
        e->ignore();
        return true;
      default:
        break;
    }
    if (!GateWaits(e)) return false;
    held.events.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
    return true;
  }

  QWidget* progress_;
};

}  // namespace

void ProcessProgressMessages(QWidget* progress) {
  if (!kelm::filter_frame::InputHeldHere()) {
    // Held back by an operation that ended without closing its progress bracket.
    ReleaseProgressMessages();
    ProcessMessages();
    return;
  }
  CProgressGate gate(progress);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ReleaseProgressMessages() {
  TGateHeld held = std::move(GateHeld());
  GateHeld() = TGateHeld();
  // A press on a control of the progress window whose release came after the operation: the
  // window is gone, the control must not stay down.
  if (auto* button = qobject_cast<QAbstractButton*>(GatePressed().data())) button->setDown(false);
  GatePressed() = nullptr;
  for (auto& [receiver, event] : held.events) {
    if (receiver.isNull()) continue;
    if (event == nullptr) {
      auto* widget = static_cast<QWidget*>(receiver.data());
      QMetaObject::invokeMethod(widget, [widget] { widget->close(); }, Qt::QueuedConnection);
      continue;
    }
    const bool update = event->type() == QEvent::UpdateRequest;
    QCoreApplication::postEvent(receiver.data(), event.release(),
                                update ? Qt::LowEventPriority : Qt::NormalEventPriority);
  }
  for (auto& [widget, region] : held.paints) {
    if (!widget.isNull()) widget->update(region);
  }
}
