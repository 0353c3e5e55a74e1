#include "app/frame/frame_settings_qt.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

CFrameGeometryQt::CFrameGeometryQt(QWidget* window) : window_(window) {
  window_->installEventFilter(this);
}

int CFrameGeometryQt::Left() const { return window_->frameGeometry().x(); }
int CFrameGeometryQt::Top() const { return window_->frameGeometry().y(); }
int CFrameGeometryQt::Width() const { return window_->frameGeometry().width(); }
int CFrameGeometryQt::Height() const { return window_->frameGeometry().height(); }

// For a top-level window, move() places the outer frame.
void CFrameGeometryQt::SetLeft(int left) { window_->move(left, window_->frameGeometry().y()); }
void CFrameGeometryQt::SetTop(int top) { window_->move(window_->frameGeometry().x(), top); }

void CFrameGeometryQt::SetWidth(int width) {
  outerWidth_ = width;
  if (outerHeight_ < 0) outerHeight_ = Height();
  ApplyOuterSize();
}

void CFrameGeometryQt::SetHeight(int height) {
  outerHeight_ = height;
  if (outerWidth_ < 0) outerWidth_ = Width();
  ApplyOuterSize();
}

void CFrameGeometryQt::ApplyOuterSize() {
  const QRect frame = window_->frameGeometry();
  const QRect client = window_->geometry();
  const int dw = frame.width() - client.width();
  const int dh = frame.height() - client.height();
  window_->resize(std::max(1, outerWidth_ - dw), std::max(1, outerHeight_ - dh));
  // Once the decoration is known the size is right for good.
  if (dw != 0 || dh != 0) outerWidth_ = outerHeight_ = -1;
}

bool CFrameGeometryQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && outerWidth_ >= 0 &&
      (event->type() == QEvent::Show || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize)) {
    const QRect frame = window_->frameGeometry();
    if (frame.size() != window_->geometry().size()) ApplyOuterSize();
  }
  return false;
}

CFrameGeometry::TState CFrameGeometryQt::State() const {
  if (window_->isMinimized()) return kMinimized;
  if (window_->isMaximized()) return kMaximized;
  return kNormal;
}

void CFrameGeometryQt::SetState(TState state) {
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
