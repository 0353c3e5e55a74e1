/*
 * An event filter on the control sends the events chosen by the mask to the form and stops them
 * there. Set and the destructor both go through Release, so one hook filters at most one control.
 */
#include "platform/hook_message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace shim {

CHookMessage::~CHookMessage() { Release(); }

void CHookMessage::Release() {
  if (!control_.isNull()) control_->removeEventFilter(this);
  control_ = nullptr;
  form_ = nullptr;
  mask_ = 0;
}

void CHookMessage::Set(QWidget* form, QWidget* control, unsigned mask) {
  Release();
  if (form == nullptr || control == nullptr) return;
  form_ = form;
  control_ = control;
  mask_ = mask;
  control->installEventFilter(this);
}

bool CHookMessage::eventFilter(QObject* watched, QEvent* event) {
  // Once the form is deleted, the control gets its own events back.
  if (watched != control_.data() || form_.isNull()) return false;
  unsigned bit = 0;
  switch (event->type()) {
    case QEvent::Wheel: bit = kWheel; break;
    case QEvent::KeyPress: bit = kKeyDown; break;
    case QEvent::KeyRelease: bit = kKeyUp; break;
    default: return false;
  }
  if ((mask_ & bit) == 0) return false;
  // The control never sees it, as when its window procedure was replaced.
  QCoreApplication::sendEvent(form_.data(), event);
  // True even if the form ignored the event, so it never falls back to the control.
  return true;
}

}  // namespace shim
