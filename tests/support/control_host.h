// A stand-in for the tool window that shows one custom-drawn control: a SurfaceWidget that hands
// its mouse events, in its own client coordinates, to the control's handlers (button 1 left,
// 2 right, 0 none) and repaints the surface after each. Tests place it inside a window at an
// offset, so that the coordinates it forwards are really its own, and send it real QMouseEvents.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QPointingDevice>
#include <QWidget>
#include <functional>
#include <initializer_list>

#include "platform/surface_widget.h"

namespace velmio_test {

class ControlHost : public velmio::SurfaceWidget {
 public:
  using Handler = std::function<void(int x, int y, int button)>;

  explicit ControlHost(QWidget* parent = nullptr) : velmio::SurfaceWidget(parent) {
    setMouseTracking(true);
  }

  Handler onDown, onMove, onUp;
  // Runs after every handler, e.g. the control's redraw into its surface.
  std::function<void()> onAfter;
  int events = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override { Forward(onDown, e, ButtonCode(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { Forward(onMove, e, ButtonCode(e->buttons())); }
  void mouseReleaseEvent(QMouseEvent* e) override { Forward(onUp, e, ButtonCode(e->button())); }

 private:
  static int ButtonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton) ? 1 : (b & Qt::RightButton) ? 2 : 0;
  }
  void Forward(const Handler& h, QMouseEvent* e, int button) {
    ++events;
    const QPoint p = e->position().toPoint();
    if (h) h(p.x(), p.y(), button);
    if (onAfter) onAfter();
    update();
  }
};

// A real mouse event at a point of the widget, delivered as the window system's would be; the
// held buttons are given explicitly, as a drag's moves carry them.
inline void SendMouse(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button,
                      Qt::MouseButtons held) {
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier,
                QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(w, &e);
}

// Press at `from`, moves through `path`, release at the last point, with one button.
inline void DragMouse(QWidget* w, QPointF from, std::initializer_list<QPointF> path,
                      Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, from, button, button);
  QPointF last = from;
  for (QPointF p : path) {
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, button);
    last = p;
  }
  SendMouse(w, QEvent::MouseButtonRelease, last, button, Qt::NoButton);
}

}  // namespace velmio_test
