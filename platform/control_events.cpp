/*
 * Hangs std::function handlers on Qt controls, through signals for clicks and combo box choices
 * and through event filters for key releases and the mouse. Each connection or filter is tied to
 * its control and ends with it, so the caller has nothing to remove. A key handler leaves the
 * event to the control, while the mouse filter consumes the events it handles.
 */
#include "platform/control_events.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
    // False passes the release on, so the control still handles it itself.
    return false;
  }

 private:
  std::function<void(uint16_t)> handler_;
};

class MouseFilter : public QObject {
 public:
  MouseFilter(QWidget* box, MouseHandlers handlers) : QObject(box), handlers_(std::move(handlers)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const std::function<void(int, int)>* handler = nullptr;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      // Qt sends a double click in place of the second press, so without this case that press
      // would be lost.
      case QEvent::MouseButtonDblClick:
        handler = &handlers_.down;
        break;
      case QEvent::MouseMove:
        handler = &handlers_.move;
        break;
      case QEvent::MouseButtonRelease:
        handler = &handlers_.up;
        break;
      default:
        return false;
    }
    // An empty handler is skipped, but the event is consumed all the same.
    if (*handler) {
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      (*handler)(p.x(), p.y());
    }
    return true;
  }

 private:
  MouseHandlers handlers_;
};

}  // namespace

void OnClick(QAbstractButton* button, std::function<void()> handler) {
  // Follows changes of state: clicking a radio button that is already checked calls nothing.
  QObject::connect(button, &QAbstractButton::toggled, button, [h = std::move(handler)](bool) { h(); });
}

void OnSelect(QComboBox* box, std::function<void()> handler) {
  QObject::connect(box, &QComboBox::activated, box, [h = std::move(handler)](int) { h(); });
}

void OnKeyUp(QWidget* control, std::function<void(uint16_t)> handler) {
  control->installEventFilter(new KeyUpFilter(control, std::move(handler)));
}

void OnMouse(QWidget* box, MouseHandlers handlers) {
  box->installEventFilter(new MouseFilter(box, std::move(handlers)));
}

}  // namespace shim
