/*
 * Wraps a surface's pixel block as a QImage and paints it from the widget's origin, and copies Qt
 * pictures the other way into a kelm image. SetSurface stores a bare pointer that UpdateDirty and
 * paintEvent share; while it is null both do nothing. UpdateDirty only posts update requests,
 * which Qt answers later through paintEvent, and that wraps the block afresh each time.
 */
#include "platform/surface_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRect>

#include <vector>

namespace velmio {

QImage SurfaceImage(kelm::CImageViewWin32& surface) {
  if (!surface.HasPixels() || surface.Width() <= 0 || surface.Height() <= 0) return QImage();
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "B, G, R, A bytes are ARGB32 words only here");
  return QImage(reinterpret_cast<uchar*>(surface.Pixels()), surface.Width(), surface.Height(),
                surface.Pitch(), QImage::Format_ARGB32);
}

void GetDCImage(const QImage& picture, kelm::CImage32* image) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  // A null picture or a failed Resize ends here, before any pixel is written.
  if (argb.isNull() || !image->Resize(argb.width(), argb.height())) return;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) image->PixelSetNC(x, y, kelm::TBpp32::FromValue(row[x]));
  }
}

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
  // Every pixel the surface covers is painted anew; Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SurfaceWidget::SetSurface(kelm::CImageViewWin32* surface) {
  surface_ = surface;
  update();
}

void SurfaceWidget::UpdateDirty(kelm::CImageViewDirty& dirty) {
  if (surface_ == nullptr) return;
  for (size_t i = 0; i < dirty.Size(); ++i) {
    kelm::CImageViewDirty::Region* region = dirty.GetRegion(i);
    if (region == nullptr || region->view != surface_) continue;
    std::vector<kelm::NRECT> rects;
    region->dirty.GetRectsMinChunk(rects);
    for (const kelm::NRECT& r : rects) update(QRect(r.x, r.y, r.width, r.height));
  }
  dirty.Clear(surface_);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  if (surface_ == nullptr) return;
  const QImage image = SurfaceImage(*surface_);
  if (image.isNull()) return;
  QPainter painter(this);
  // One rectangle is both target and source, so surface pixel (x, y) lands on widget point (x, y).
  // A 300-wide exposure of a 200-wide surface draws 200.
  const QRect area = event->rect() & image.rect();
  painter.drawImage(area.topLeft(), image, area);
}

}  // namespace velmio
