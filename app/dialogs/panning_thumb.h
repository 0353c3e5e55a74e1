// The thumbnails of the blur and noise dialogs: a paint box that shows a screen surface and tells
// its mouse handlers whether the left button is held, the checkerboard and frame every thumbnail
// draws on, and the panning thumbnail: a window onto the active layer at full resolution, dragged
// by the mouse, which shows the dialog's filter applied to just the pixels in view.
#pragma once

#include <functional>

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_view.h"
#include "platform/surface_widget.h"

class QMouseEvent;

namespace kelm {
class CDizovLayer;
}

class TThumbBox : public velmio::SurfaceWidget {
 public:
  // A fixed-size box with the hand cursor, showing the surface (not owned).
  TThumbBox(QWidget* parent, const char* name, kelm::CImageViewWin32* surface, int width, int height);

  std::function<void(int x, int y, bool left)> OnDown, OnMove, OnUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Opaque white and light grey in 5-pixel squares from (0, 0).
void DrawThumbChecker(kelm::CImageViewWin32& view);
// A one-pixel black frame at opacity 128, every pixel drawn once (the corners too).
void DrawThumbFrame(kelm::CImageViewWin32& view);
// Draws the image onto the view with its top-left pixel at (x, y): 32-bit pixels blended
// normally, 8- and 1-bit pixels as black ink of their coverage.
void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage32, 128>& image);
void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage8, 128>& image);
void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage1, 128>& image);

// A dialog's kernel on the thumbnail's copy of the layer: filters `image` (a kernel that needs a
// separate source writes into `spare`) and answers the image that holds the result.
template <class I>
using TThumbKernel = std::function<I&(const kelm::CFilterInfo* info, I& image, I& spare)>;

class TPanningThumb {
 public:
  // The layer kinds a dialog draws are those it gives a kernel for.
  struct Kernels {
    TThumbKernel<kelm::CImageTile<kelm::CImage32, 128>> k32;
    TThumbKernel<kelm::CImageTile<kelm::CImage8, 128>> k8;
    TThumbKernel<kelm::CImageTile<kelm::CImage1, 128>> k1;
  };

  TPanningThumb(QWidget* parent, Kernels kernels);
  TPanningThumb(const TPanningThumb&) = delete;
  TPanningThumb& operator=(const TPanningThumb&) = delete;

  // Sizes the image to the box; it shows the empty framed checker until the next drawing.
  void Resize();
  // Centres the thumbnail on the first used tile of the active layer, or on the selection's
  // middle: once per opening, before the dialog shows.
  void Initialize();
  // Draws the layer at the offset, through the kernel when filtered; nothing without a document.
  void UpdateView(bool filtered);

  kelm::CImageViewWin32 Image;
  TThumbBox* PaintBox = nullptr;
  // The thumbnail position of layer pixel (0, 0).
  int OfsX = 10, OfsY = 10;

 private:
  void Resize(int w, int h);
  template <class I>
  void DrawLayer(I& layer, const TThumbKernel<I>& kernel, bool filtered);

  Kernels kernels_;
  int lastX_ = 0, lastY_ = 0;
};
