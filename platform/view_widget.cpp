/*
 * Paints a surface held in device pixels into a widget measured in logical ones, converting by the
 * device pixel ratio. Repaint drains the queue into update requests, and paintEvent later draws
 * the exposed part; both hold the view's mutex when one is set. A resize reports the new device
 * size to the handler, then asks for a full repaint.
 */
#include "platform/view_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QResizeEvent>
#include <cmath>
#include <vector>

namespace velmio {

ViewWidget::ViewWidget(QWidget* parent) : SurfaceWidget(parent) {
  // The surface covers the whole client area and is painted opaque.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void ViewWidget::SetQueue(kelm::CImageViewDirty* dirty, std::mutex* lock) {
  dirty_ = dirty;
  lock_ = lock;
}

int ViewWidget::DeviceWidth() const { return int(std::ceil(width() * devicePixelRatioF())); }

int ViewWidget::DeviceHeight() const { return int(std::ceil(height() * devicePixelRatioF())); }

QPointF ViewWidget::ToDevice(const QPointF& logical) const { return logical * devicePixelRatioF(); }

QRect ViewWidget::ToLogical(const kelm::NRECT& d) const {
  const double r = devicePixelRatioF();
  // Edges round outwards so that no device pixel is missed: at ratio 1.5, x 10 with width 6 spans
  // 6.67 to 10.67 and becomes 6 to 11.
  const int x0 = int(std::floor(d.x / r)), y0 = int(std::floor(d.y / r));
  const int x1 = int(std::ceil((double(d.x) + d.width) / r));
  const int y1 = int(std::ceil((double(d.y) + d.height) / r));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

void ViewWidget::Repaint() {
  kelm::CImageViewWin32* surface = Surface();
  if (dirty_ == nullptr || surface == nullptr) return;
  std::vector<kelm::NRECT> rects;
  {
    std::unique_lock<std::mutex> hold;
    if (lock_ != nullptr) hold = std::unique_lock<std::mutex>(*lock_);
    for (size_t i = 0; i < dirty_->Size(); ++i) {
      kelm::CImageViewDirty::Region* region = dirty_->GetRegion(i);
      if (region == nullptr || region->view != surface) continue;
      const std::vector<kelm::NRECT> part = region->dirty.GetRectsMinChunk();
      rects.insert(rects.end(), part.begin(), part.end());
    }
    // Clearing under the same hold as the reading means a rectangle queued by another thread that
    // takes this lock cannot be dropped unseen.
    dirty_->Clear(surface);
  }
  for (const kelm::NRECT& r : rects) update(ToLogical(r));
}

void ViewWidget::paintEvent(QPaintEvent* event) {
  kelm::CImageViewWin32* surface = Surface();
  if (surface == nullptr) return;
  std::unique_lock<std::mutex> hold;
  // Declared before the image and the painter, the lock is released after both are gone. The mutex
  // is not recursive, so a thread that holds it must not force a paint.
  if (lock_ != nullptr) hold = std::unique_lock<std::mutex>(*lock_);
  QImage image = SurfaceImage(*surface);
  if (image.isNull()) return;
  const double r = devicePixelRatioF();
  image.setDevicePixelRatio(r);
  QPainter painter(this);
  // The exposed widget area in device pixels, clipped to the surface, drawn 1:1.
  const QRect e = event->rect();
  // The extra pixel makes up for the floored origin: at ratio 1.25, x 3 and width 4 span 3.75 to
  // 8.75, and a width of 5 from pixel 3 would stop at 8.
  const QRect src =
      QRect(int(std::floor(e.x() * r)), int(std::floor(e.y() * r)), int(std::ceil(e.width() * r)) + 1,
            int(std::ceil(e.height() * r)) + 1) &
      image.rect();
  if (src.isEmpty()) return;
  painter.drawImage(QRectF(src.x() / r, src.y() / r, src.width() / r, src.height() / r), image,
                    QRectF(src));
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
  SurfaceWidget::resizeEvent(event);
  // Called without the lock, so the handler may take it.
  if (onResize_) onResize_(DeviceWidth(), DeviceHeight());
  update();
}

}  // namespace velmio
