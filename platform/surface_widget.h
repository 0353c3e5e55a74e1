// Shows a screen surface (kelm::CImageViewWin32) in a Qt widget. The surface's block is a
// little-endian QImage::Format_ARGB32 image already, so it is wrapped, never copied; the widget
// repaints only what the surface's dirty regions name.
#pragma once

#include <QImage>
#include <QWidget>

#include "kelm/image/img_view.h"

namespace velmio {

// The surface's pixels as a QImage that shares its block: valid while the surface keeps that
// block (until its next Resize or Free). A null image when the surface has no pixels.
QImage SurfaceImage(kelm::CImageViewWin32& surface);

// Copies a picture of any format into image, pixel for pixel, as 32-bit colour with alpha.
void GetDCImage(const QImage& picture, kelm::CImage32* image);

class SurfaceWidget : public QWidget {
 public:
  explicit SurfaceWidget(QWidget* parent = nullptr);

  // The surface drawn at the widget's top-left corner; not owned, may be null.
  void SetSurface(kelm::CImageViewWin32* surface);
  kelm::CImageViewWin32* Surface() const { return surface_; }

  // Schedules a repaint of this surface's dirty regions and removes them from the list.
  void UpdateDirty(kelm::CImageViewDirty& dirty);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kelm::CImageViewWin32* surface_ = nullptr;
};

}  // namespace velmio
