/*
 * Reads and changes a top-level window's place, size and state, with the outer rectangle,
 * decoration included, as the measure. Getters ask for that rectangle afresh, and setters read it,
 * change one value and hand the whole back, so nothing is cached between calls.
 */
#include "app/frame/frame_settings_qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/window_place.h"

CFrameGeometryQt::CFrameGeometryQt(QWidget* window) : window_(window) {}

int CFrameGeometryQt::Left() const { return shim::OuterGeometry(window_).x(); }
int CFrameGeometryQt::Top() const { return shim::OuterGeometry(window_).y(); }
int CFrameGeometryQt::Width() const { return shim::OuterGeometry(window_).width(); }
int CFrameGeometryQt::Height() const { return shim::OuterGeometry(window_).height(); }

void CFrameGeometryQt::SetLeft(int left) {
  QRect r = shim::OuterGeometry(window_);
  // moveLeft shifts the right edge too and keeps the width; setLeft would stretch the rectangle
  // instead.
  r.moveLeft(left);
  shim::SetOuterGeometry(window_, r);
}

void CFrameGeometryQt::SetTop(int top) {
  QRect r = shim::OuterGeometry(window_);
  r.moveTop(top);
  shim::SetOuterGeometry(window_, r);
}

void CFrameGeometryQt::SetWidth(int width) {
  QRect r = shim::OuterGeometry(window_);
  // The left edge stays and the right one moves. A width of 0 or -20 becomes 1, so the rectangle
  // is never empty.
  r.setWidth(std::max(1, width));
  shim::SetOuterGeometry(window_, r);
}

void CFrameGeometryQt::SetHeight(int height) {
  QRect r = shim::OuterGeometry(window_);
  r.setHeight(std::max(1, height));
  shim::SetOuterGeometry(window_, r);
}

CFrameGeometry::TState CFrameGeometryQt::State() const {
  // Tested first because Qt can report a minimized window as maximized too.
  if (window_->isMinimized()) return kMinimized;
  if (window_->isMaximized()) return kMaximized;
  return kNormal;
}

void CFrameGeometryQt::SetState(TState state) {
  // Both bits are cleared before one is set, so kNormal needs no branch; other bits, such as full
  // screen, survive.
  Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == kMaximized) s |= Qt::WindowMaximized;
  if (state == kMinimized) s |= Qt::WindowMinimized;
  window_->setWindowState(s);
}

void CFrameGeometryQt::FullScreenSize(int* width, int* height) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
  *width = size.width();
  *height = size.height();
}

void CFrameGeometryQt::FullScreenOrigin(int* left, int* top) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Not always (0, 0): a panel at the top or left edge pushes the available area inwards.
  const QPoint corner = screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
  *left = corner.x();
  *top = corner.y();
}
