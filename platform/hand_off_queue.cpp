#include "platform/hand_off_queue.h"

#include <QApplication>
#include <QTimer>

#include <utility>

#include "platform/dialogs.h"

namespace shim {

HandOffQueue::HandOffQueue(Open open, std::function<bool()> held, QObject* parent)
    : QObject(parent), open_(std::move(open)), held_(std::move(held)), retry_(new QTimer(this)) {
  // Looked at again on a timer rather than at a window's close: a box closes inside its run, and
  // the code that asked goes on after it; a timer's event that comes while that run still ends is
  // turned away by Asking().
  retry_->setInterval(kRetryMs);
  QObject::connect(retry_, &QTimer::timeout, this, [this] { OpenWaiting(); });
}

HandOffQueue::~HandOffQueue() { End(); }

void HandOffQueue::End() {
  ending_ = true;
  retry_->stop();
  std::deque<Item> waiting;
  waiting.swap(waiting_);
  for (const Item& item : waiting) {
    if (item.reply) item.reply.Ending();
  }
}

bool HandOffQueue::Asking() const {
  return QApplication::activeModalWidget() != nullptr || Dialogs::Running() > 0 || (held_ && held_());
}

void HandOffQueue::Take(uint32_t tag, const QByteArray& payload, SingleInstance::Reply reply) {
  if (ending_) {
    if (reply) reply.Ending();
    return;
  }
  waiting_.push_back(Item{tag, payload, std::move(reply)});
  OpenWaiting();
}

void HandOffQueue::OpenWaiting() {
  // An open under way (its box, or a message pump inside it) finishes first.
  while (!opening_ && !ending_ && !waiting_.empty() && !Asking()) {
    Item item = std::move(waiting_.front());
    waiting_.pop_front();
    opening_ = true;
    if (open_) open_(item.tag, item.payload);
    opening_ = false;
    if (item.reply) item.reply();
  }
  if (waiting_.empty()) {
    retry_->stop();
  } else if (!retry_->isActive()) {
    retry_->start();
  }
}

}  // namespace shim
