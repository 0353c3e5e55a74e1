// The document window's canvas: shows a view's display image (a screen surface) and repaints the
// regions the view queues. The view draws in device pixels, so on a scaled screen the surface
// is the client size times the device pixel ratio and is painted 1:1 onto device pixels; pointer
// positions reach the view scaled the same way (ToDevice).
//
// The queue and its lock belong to the view; the widget only drains them, as the window side of
// the queue does: under the lock it turns each queued rectangle of its surface into a repaint
// request and empties the surface's part of the queue, and it paints under the lock too, since a
// stroke worker may be drawing into the surface meanwhile.
#pragma once

#include <QPointF>
#include <functional>
#include <mutex>

#include "kelm/base/rect.h"
#include "platform/surface_widget.h"

namespace velmio {

class ViewWidget : public SurfaceWidget {
 public:
  // Called with the new client size in device pixels; the view resizes and redraws there.
  using ResizeHandler = std::function<void(int width, int height)>;

  explicit ViewWidget(QWidget* parent = nullptr);

  // The view's display queue and its lock; not owned, may be null.
  void SetQueue(kelm::CImageViewDirty* dirty, std::mutex* lock);
  void SetResizeHandler(ResizeHandler handler) { onResize_ = std::move(handler); }

  // Repaint requests for the surface's queued regions; the queue forgets them.
  void Repaint();

  // The client size in device pixels.
  int DeviceWidth() const;
  int DeviceHeight() const;
  // A widget position in device pixels, as the view expects its client points.
  QPointF ToDevice(const QPointF& logical) const;
  // A device rectangle as the smallest widget rectangle that covers it.
  QRect ToLogical(const kelm::NRECT& device) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  kelm::CImageViewDirty* dirty_ = nullptr;
  std::mutex* lock_ = nullptr;
  ResizeHandler onResize_;
};

}  // namespace velmio
