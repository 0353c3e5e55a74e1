#include "platform/app_event_filter.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QWidget>

namespace velmio {

namespace {

uint64_t Stamp(const QEvent* e) {
  // Input events keep their time stamp while they travel up the parents.
  if (e->isInputEvent()) return static_cast<const QInputEvent*>(e)->timestamp();
  return 0;
}

int KeyOf(const QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return static_cast<const QKeyEvent*>(e)->key();
    default:
      return 0;
  }
}

bool IsPointer(const QEvent* e) { return e->isPointerEvent(); }

bool SamePoints(const QEvent* e, const std::vector<QPointF>& points) {
  const QList<QEventPoint>& now = static_cast<const QPointerEvent*>(e)->points();
  if (size_t(now.size()) != points.size()) return false;
  for (qsizetype i = 0; i < now.size(); ++i) {
    if (now[i].globalPosition() != points[size_t(i)]) return false;
  }
  return true;
}

// Whether Qt may hand the event on to the parent of its receiver. Only these are tracked: an
// event sent to a widget while it handles one that climbs (a cursor or title change) must not
// hide the next step of that climb.
bool Climbs(const QEvent* e) {
  if (e->isInputEvent()) return true;
  switch (e->type()) {
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::QueryWhatsThis:
    case QEvent::StatusTip:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
      return true;
    default:
      return false;
  }
}

}  // namespace

AppEventFilter::AppEventFilter(THandler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

AppEventFilter::~AppEventFilter() { Remove(); }

void AppEventFilter::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (installed_ || app == nullptr) return;
  app->installEventFilter(this);
  installed_ = true;
}

void AppEventFilter::Remove() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!installed_) return;
  if (app != nullptr) app->removeEventFilter(this);
  installed_ = false;
}

bool AppEventFilter::PropagationStep(QObject* receiver, const QEvent* event) const {
  if (event->type() != lastType_ || Stamp(event) != lastStamp_) return false;
  if (IsPointer(event)) {
    if (!SamePoints(event, lastPoints_)) return false;
  } else if (event != lastEvent_ || KeyOf(event) != lastKey_) {
    return false;
  }
  // Qt propagates only from a widget to its parent widgets; a new event that happens to reuse
  // the address of the last one reaches its receiver directly.
  const auto* last = qobject_cast<const QWidget*>(lastReceiver_.data());
  const auto* now = qobject_cast<const QWidget*>(receiver);
  if (last == nullptr || now == nullptr || last == now) return false;
  for (const QWidget* w = last->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (w == now) return true;
  }
  return false;
}

bool AppEventFilter::eventFilter(QObject* watched, QEvent* event) {
  if (PropagationStep(watched, event)) {
    lastReceiver_ = watched;  // the next step starts from here
    return false;
  }
  if (Climbs(event)) {
    lastEvent_ = event;
    lastType_ = event->type();
    lastStamp_ = Stamp(event);
    lastKey_ = KeyOf(event);
    lastPoints_.clear();
    if (IsPointer(event)) {
      for (const QEventPoint& p : static_cast<const QPointerEvent*>(event)->points()) {
        lastPoints_.push_back(p.globalPosition());
      }
    }
    lastReceiver_ = watched;
  }
  if (event->isInputEvent()) ++calls_;
  return handler_ && handler_(watched, event);
}

}  // namespace velmio
