// The one application-wide event filter of the frame. Qt shows an application filter the same
// event again at every propagation step (a key or pointer event that a child leaves unaccepted
// goes on to its parent widget); the handler here is called once per event, at its first
// receiver. A true result of the handler swallows the event.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

namespace velmio {

class AppEventFilter : public QObject {
 public:
  using THandler = std::function<bool(QObject* receiver, QEvent* event)>;

  explicit AppEventFilter(THandler handler, QObject* parent = nullptr);
  ~AppEventFilter() override;
  AppEventFilter(const AppEventFilter&) = delete;
  AppEventFilter& operator=(const AppEventFilter&) = delete;

  // Installs on (removes from) the application object; both may be called more than once.
  void Install();
  void Remove();
  bool Installed() const { return installed_; }

  // True when the event is the one handed to the handler last, reaching a parent of its last
  // receiver: a propagation step, not a new event. Qt passes a key event itself up the parents
  // but a copy of a pointer event (position made relative to each parent), so a step is known by
  // the receiver being a parent of the last one and the event being the same: type, time stamp,
  // and the key or the screen positions of the points.
  bool PropagationStep(QObject* receiver, const QEvent* event) const;
  // Input events handed to the handler (it gets every other event too, uncounted).
  uint64_t Calls() const { return calls_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  THandler handler_;
  bool installed_ = false;
  uint64_t calls_ = 0;
  const QEvent* lastEvent_ = nullptr;
  QEvent::Type lastType_ = QEvent::None;
  uint64_t lastStamp_ = 0;
  int lastKey_ = 0;
  std::vector<QPointF> lastPoints_;  // screen positions of a pointer event's points
  QPointer<QObject> lastReceiver_;
};

}  // namespace velmio
