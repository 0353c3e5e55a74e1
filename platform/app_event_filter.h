// The one application-wide event filter of the frame. Qt shows an application filter the same
// event again at every propagation step (a key or pointer event that a child leaves unaccepted
// goes on to its parent widget); the handler here is called once per event, at its first
// receiver. A true result of the handler swallows the event.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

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
  // receiver: a propagation step, not a new event.
  bool PropagationStep(QObject* receiver, const QEvent* event) const;
  // Events handed to the handler.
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
  QPointer<QObject> lastReceiver_;
};

}  // namespace velmio
