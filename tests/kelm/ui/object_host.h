// Shared by the object list tests: a widget host that forwards real Qt mouse events in its client
// coordinates as the object windows will (a move at the press point before each press, a second
// press after a double click, as the window system delivers it) and shows what the panel hands
// to Display; and the held modifier keys the panels read.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <functional>

#include "dizov/view/view_navigator.h"
#include "kelm/base/sys.h"
#include "platform/surface_widget.h"

namespace kelm::object_test {

class PanelHost : public velmio::SurfaceWidget, public INaviHost {
 public:
  using Handler = std::function<void(int x, int y)>;
  Handler onDown, onMove, onUp;
  std::function<void()> onDouble;
  int displays = 0;
  int shownX = -1, shownY = -1;

  PanelHost() { setMouseTracking(true); }
  void Display(const CImageViewWin32& image, int x, int y) override {
    SetSurface(const_cast<CImageViewWin32*>(&image));
    shownX = x;
    shownY = y;
    ++displays;
    update();
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (onMove) onMove(p.x(), p.y());
    if (onDown) onDown(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (onMove) onMove(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (onUp) onUp(p.x(), p.y());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (onDouble) onDouble();
    if (onDown) onDown(p.x(), p.y());
  }
};

inline void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
  const QPointF local(x, y);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier,
                QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, int x, int y) { Mouse(w, QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
inline void MoveTo(QWidget* w, int x, int y, bool held) {
  Mouse(w, QEvent::MouseMove, x, y, held ? Qt::LeftButton : Qt::NoButton);
}
inline void Release(QWidget* w, int x, int y) {
  Mouse(w, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
}
// A click: press and release at one point.
inline void Click(QWidget* w, int x, int y) {
  Press(w, x, y);
  Release(w, x, y);
}
// Press, release, double click and release, as the window system sends a double click.
inline void DoubleClick(QWidget* w, int x, int y) {
  Click(w, x, y);
  Mouse(w, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
  Release(w, x, y);
}
// Drag from one point through others, the button held.
inline void Drag(QWidget* w, int x, int y, std::initializer_list<std::pair<int, int>> path) {
  Press(w, x, y);
  int lx = x, ly = y;
  for (auto [px, py] : path) {
    MoveTo(w, px, py, true);
    lx = px;
    ly = py;
  }
  Release(w, lx, ly);
}

// Shift and Ctrl as held for one scope, through the base library's key hook.
struct HeldKeys {
  static inline bool shift = false;
  static inline bool ctrl = false;
  static bool IsDown(uint16_t key) {
    return (key == MODIFIER_SHIFT && shift) || (key == MODIFIER_CONTROL && ctrl);
  }
  TSysHooks old = GetSysHooks();
  HeldKeys(bool s, bool c) {
    shift = s;
    ctrl = c;
    TSysHooks h = old;
    h.isKeyDown = &IsDown;
    SetSysHooks(h);
  }
  ~HeldKeys() {
    SetSysHooks(old);
    shift = ctrl = false;
  }
};

}  // namespace kelm::object_test
