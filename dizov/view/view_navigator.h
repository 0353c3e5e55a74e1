// The model behind the navigator panel: a small picture of the whole document with the part the
// canvas view shows outlined on it (a rectangle, or the turned quad of a rotated view), and the
// drags on it that scroll or zoom the view.
//
// The document thumbnail lives in the engine: a source picture P drawn from the mipmaps at a
// power-of-two preview scale, and the preview T, P stretched to fit the panel. P is redrawn only
// when the view, the preview scale or the caller's change stamp differs from the last drawing
// (or when forced); a resize otherwise only re-stretches P into T.
//
// The core draws no window: the panel's widget implements INaviHost and shows the picture, and
// the canvas controller's event object implements INaviEvent. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovView;
class CImage32;
class CImageViewWin32;

// Mouse buttons of a navigator drag.
enum TButtonType : int32_t { BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2 };

// The hosting widget: shows image with its top-left at (x, y) of the panel.
class INaviHost {
 public:
  virtual ~INaviHost() = default;
  virtual void Display(const CImageViewWin32& image, int x, int y) = 0;
};

// What the navigator asks of the canvas controller.
class INaviEvent {
 public:
  virtual ~INaviEvent() = default;
  virtual CDizovView* NaviView() = 0;
  // Centres the view on canvas point (x, y).
  virtual void OnNaviMouseMove(int x, int y) = 0;
  // Zooms the view by drag amount d about canvas point (cx, cy).
  virtual void OnNaviZoom(int cx, int cy, int d) = 0;
  // Aligns and redraws the view.
  virtual void OnNaviMouseUp() = 0;
};

class CDizovNavigator {
 public:
  // Thumbnails up to this many pixels always get the smooth stretch.
  static constexpr int64_t kSmoothPixels = 102400;

  CDizovNavigator();
  ~CDizovNavigator();
  CDizovNavigator(const CDizovNavigator&) = delete;
  CDizovNavigator& operator=(const CDizovNavigator&) = delete;

  // The height of the panel area above the picture (its toolbar).
  void Initialize(int topHeight) { top = topHeight; }

  // Where the preview sits, centred in the panel image; (0, 0) without a view.
  void NaviImgPos(const CDizovView* view, int* x, int* y) const;
  // Panel pixel to canvas point; (0, 0) without a view or without a preview picture.
  void ClientToImage(const CDizovView* view, int x, int y, double* ix, double* iy) const;
  // Zoomed-canvas position (canvas times the view zoom) to panel pixel.
  void ImageToClient(const CDizovView* view, int a, int b, int* x, int* y) const;

  // Redraws the panel image and hands it to the host.
  void UpdateView(INaviHost* host, CDizovView* view);
  // The panel image becomes w x (h - top) (at least 1 x 1); the preview is resized to fit and
  // re-stretched, the source picture redrawn when its key changed or force is set.
  void OnResize(CDizovView* view, int w, int h, bool smooth, uint64_t stamp, bool force);
  // src over the whole of dst: area averaging up to kSmoothPixels or when smooth, else nearest.
  static void Draw(CImage32* dst, const CImage32* src, bool smooth);

  void OnMouseDown(INaviHost* host, INaviEvent* event, int x, int y, TButtonType button);
  void OnMouseMove(INaviHost* host, INaviEvent* event, int x, int y, TButtonType button);
  void OnMouseUp(INaviHost* host, INaviEvent* event, int x, int y, TButtonType button);

  CImageViewWin32* Image() { return image.get(); }
  const CImageViewWin32* Image() const { return image.get(); }

  int top = 0;
  std::unique_ptr<CImageViewWin32> image;
  std::unique_ptr<CImageViewWin32> image2;  // released with the object; nothing draws into it
  int anchorX = 0, anchorY = 0;  // canvas point at the view's centre when the drag began
  int dragX = 0, dragY = 0;      // mouse position of the last zoom step
  int mouseX = 0, mouseY = 0;
  bool dragging = false;
  const CDizovView* cacheView = nullptr;
  double cacheScale = 0.9;
  uint64_t cacheStamp = 0;
  // Times the source picture was drawn from the document (the cache's misses).
  int sourceDraws = 0;
  // The panel's background: the interface theme's list-outside colour, set by the owner.
  TBpp32 listOutside = TBpp32::FromValue(0xFF808080u);

 private:
  void DrawViewArea(CDizovView* view, int ox, int oy, int tw, int th);
};

}  // namespace kelm
