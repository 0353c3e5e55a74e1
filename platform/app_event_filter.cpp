#include "platform/app_event_filter.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QWidget>

namespace velmio {

namespace {

uint64_t Stamp(const QEvent* e) {
  // Input events keep their time stamp while they travel up the parents.
  if (e->isInputEvent()) return static_cast<const QInputEvent*>(e)->timestamp();
  return 0;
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
  if (event != lastEvent_ || event->type() != lastType_ || Stamp(event) != lastStamp_) return false;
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
  lastEvent_ = event;
  lastType_ = event->type();
  lastStamp_ = Stamp(event);
  lastReceiver_ = watched;
  ++calls_;
  return handler_ && handler_(watched, event);
}

}  // namespace velmio
