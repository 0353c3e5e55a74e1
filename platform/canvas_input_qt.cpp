#include "platform/canvas_input_qt.h"

#include <QEvent>
#include <QWidget>

#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"

namespace velmio {

CanvasInputQt::CanvasInputQt(QWidget* widget, kelm::CorvanCanvas* canvas, kelm::CorvanCanvasThread* worker,
                             QObject* parent)
    : QObject(parent), widget_(widget), canvas_(canvas), worker_(worker) {}

CanvasInputQt::~CanvasInputQt() { Detach(); }

void CanvasInputQt::Attach() {
  if (attached_ || widget_ == nullptr) return;
  widget_->installEventFilter(this);
  attached_ = true;
}

void CanvasInputQt::Detach() {
  if (!attached_ || widget_ == nullptr) return;
  widget_->removeEventFilter(this);
  attached_ = false;
}

bool CanvasInputQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && HandleEvent(event)) return true;
  return QObject::eventFilter(watched, event);
}

bool CanvasInputQt::HandleEvent(QEvent*) { return false; }
kelm::NRECT CanvasInputQt::OnTimer() { return kelm::NRECT(); }
kelm::NRECT CanvasInputQt::CheckRepaint(uint64_t*, uint64_t*) { return kelm::NRECT(); }
void CanvasInputQt::Paint(QPainter&, const QRect&) {}
bool CanvasInputQt::MouseEvent(QMouseEvent*) { return false; }
bool CanvasInputQt::TabletEvent(QTabletEvent*) { return false; }
bool CanvasInputQt::TouchEvent(QTouchEvent*) { return false; }
bool CanvasInputQt::WheelEvent(QWheelEvent*) { return false; }
bool CanvasInputQt::KeyEvent(QKeyEvent*, bool) { return false; }
void CanvasInputQt::Refresh(int flags) {
  if (onRefresh && flags != 0) onRefresh(flags);
}

}  // namespace velmio
