#include "platform/control_events.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

#include "platform/key_table.h"

namespace shim {

namespace {

// Lives as a child of its control, so it goes with it.
class KeyUpFilter : public QObject {
 public:
  KeyUpFilter(QWidget* control, std::function<void(uint16_t)> handler)
      : QObject(control), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) handler_(velmio::QtKeyToVK(*static_cast<QKeyEvent*>(event)));
    return false;
  }

 private:
  std::function<void(uint16_t)> handler_;
};

}  // namespace

void OnClick(QAbstractButton* button, std::function<void()> handler) {
  QObject::connect(button, &QAbstractButton::toggled, button, [h = std::move(handler)](bool) { h(); });
}

void OnSelect(QComboBox* box, std::function<void()> handler) {
  QObject::connect(box, &QComboBox::activated, box, [h = std::move(handler)](int) { h(); });
}

void OnKeyUp(QWidget* control, std::function<void(uint16_t)> handler) {
  control->installEventFilter(new KeyUpFilter(control, std::move(handler)));
}

}  // namespace shim
