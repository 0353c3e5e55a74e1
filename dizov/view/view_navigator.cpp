/*
 * Composes the navigator picture from a background, the document thumbnail and an outline of the
 * visible canvas area, and turns drags on it into scroll and zoom requests. OnResize comes first:
 * the panel image starts at 0 x 0, and OnResize gives it a size and refreshes the two thumbnail
 * pictures that the engine owns. UpdateView then paints the panel image from the stretched
 * thumbnail and hands it to the host. A mouse press fixes the zoom anchor and runs the move
 * handler, which calls the controller first and UpdateView afterwards, so the outline shows the
 * view as the controller left it. Drawing and coordinate conversion share one centring formula and
 * must change together.
 */
#include "dizov/view/view_navigator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

namespace {

constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkSpace = 0x20;
const TBpp32 kRed = TBpp32::FromValue(0xFFFF0000u);
const TBpp32 kNavWhite = TBpp32::FromValue(0xFFFFFFFFu);

// Borrowed from the engine, which keeps ownership. A null view, a view without an engine and an
// engine without a preview all give null, so callers need one test.
const CImage32* Preview(const CDizovView* view) {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  return e != nullptr ? e->previewCache.get() : nullptr;
}

// A one-pixel outline covering x .. x + w - 1 and y .. y + h - 1: top and bottom edges over the
// full width, the sides between them.
void Outline(CImage32* img, int x, int y, int w, int h, TBpp32 c, unsigned char o) {
  // Nested outlines of a tiny view area can ask for a zero or negative size; these shrink to a
  // single pixel.
  w = std::max(w, 1);
  h = std::max(h, 1);
  const int r = x + w - 1, b = y + h - 1;
  DrawLine(img, x, y, r, y, c, o);
  if (b != y) DrawLine(img, x, b, r, b, c, o);
  // The sides leave out the corner rows, so a translucent colour is not blended twice there. A
  // height of 1 or 2 is already covered by the top and bottom edges.
  if (h > 2) {
    DrawLine(img, x, y + 1, x, b - 1, c, o);
    if (r != x) DrawLine(img, r, y + 1, r, b - 1, c, o);
  }
}

// A closed quad of antialiased lines two pixels thick: the second line one pixel lower for a
// mostly horizontal edge, one pixel to the right for a mostly vertical one.
void Quad(CImage32* img, const double (&px)[4], const double (&py)[4], double shift, TBpp32 c) {
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double x0 = px[i] + shift, y0 = py[i] + shift, x1 = px[j] + shift, y1 = py[j] + shift;
    DrawLineAA(img, x0, y0, 255, x1, y1, 255, c);
    // An edge from (0, 0) to (10, 3) counts as horizontal, so its second line runs from (0, 1) to
    // (10, 4).
    const bool horizontal = std::abs(x1 - x0) > std::abs(y1 - y0);
    const double dx = horizontal ? 0 : 1, dy = horizontal ? 1 : 0;
    DrawLineAA(img, x0 + dx, y0 + dy, 255, x1 + dx, y1 + dy, 255, c);
  }
}

}  // namespace

CDizovNavigator::CDizovNavigator()
    : image(std::make_unique<CImageViewWin32>(0, 0)), image2(std::make_unique<CImageViewWin32>(0, 0)) {}

// Defined here because the header only forward-declares CImageViewWin32, and unique_ptr needs the
// complete type to delete it.
CDizovNavigator::~CDizovNavigator() = default;

// Each half is an integer division of its own: a panel 200 wide with a preview 151 wide gives 100
// - 75 = 25. ClientToImage and ImageToClient repeat the same arithmetic, and a different rounding
// here would shift the picture against the clicks.
void CDizovNavigator::NaviImgPos(const CDizovView* view, int* x, int* y) const {
  *x = *y = 0;
  const CImage32* t = Preview(view);
  if (t == nullptr) return;
  *x = image->Width() / 2 - t->Width() / 2;
  *y = image->Height() / 2 - t->Height() / 2;
}

// Expects y measured from the top of the picture, with the toolbar height already subtracted. For
// a 400 wide document, a 100 wide preview and a 200 wide panel, x = 75 gives (75 - 100 + 50) /
// 0.25 = 100. Nothing is clamped, so a pixel beside the preview yields a point outside the canvas.
void CDizovNavigator::ClientToImage(const CDizovView* view, int x, int y, double* ix,
                                    double* iy) const {
  *ix = *iy = 0;
  const CImage32* t = Preview(view);
  // A picture of no width or height has no scale to divide by: the origin is the only answer.
  if (t == nullptr || t->Width() <= 0 || t->Height() <= 0) return;
  const CDizovEngine* e = view->Core();
  const double sx = double(t->Width()) / e->Width(), sy = double(t->Height()) / e->Height();
  *ix = (x - image->Width() / 2 + t->Width() / 2) / sx;
  *iy = (y - image->Height() / 2 + t->Height() / 2) / sy;
}

void CDizovNavigator::ImageToClient(const CDizovView* view, int a, int b, int* x, int* y) const {
  *x = *y = 0;
  const CImage32* t = Preview(view);
  if (t == nullptr) return;
  const CDizovEngine* e = view->Core();
  // Dividing by the zoom turns the zoomed position back into a canvas one. With the numbers of
  // ClientToImage and zoom 2, a = 200 gives 50 + 200 * 0.125 = 75.
  const double zoom = view->Info()->Zoom();
  *x = image->Width() / 2 - t->Width() / 2 + int(std::trunc(a * (double(t->Width()) / e->Width() / zoom)));
  *y = image->Height() / 2 - t->Height() / 2 + int(std::trunc(b * (double(t->Height()) / e->Height() / zoom)));
}

void CDizovNavigator::Draw(CImage32* dst, const CImage32* src, bool smooth) {
  if (dst == nullptr || src == nullptr) return;
  // The product is taken in 64 bits so large sizes cannot overflow. A 320 x 320 target is exactly
  // at the limit and still averaged; 321 x 320 is not unless smooth is set.
  if (int64_t(dst->Width()) * dst->Height() > kSmoothPixels && !smooth) {
    dst->BltStr(src);
  } else {
    Stretch(dst, src, 0, 0, dst->Width(), dst->Height(), STRETCH_AREA_COVER, nullptr);
  }
}

void CDizovNavigator::OnResize(CDizovView* view, int w, int h, bool smooth, uint64_t stamp,
                               bool force) {
  if (view != nullptr) h -= top;
  // The toolbar can be taller than the panel: the picture keeps one pixel.
  image->Resize(std::max(w, 1), std::max(h, 1));
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  const NRECT fit = FitRect(image->Width(), image->Height(), e->Width(), e->Height());
  // Measured before ResizePreview, since the comparison below needs the old size. Both preview
  // pictures must already exist here.
  const int sourceW = e->previewCacheSmall->Width(), sourceH = e->previewCacheSmall->Height();
  e->ResizePreview(fit.width, fit.height);
  // Read after the resize, so the key is compared with the scale now in force.
  const double s = e->previewScale;
  // A source picture of a new size was cleared by the resize: it is drawn again whatever the key.
  const bool cleared = e->previewCacheSmall->Width() != sourceW || e->previewCacheSmall->Height() != sourceH;
  // cacheView starts as null, so the first call that gets here draws the source whatever the stamp
  // is.
  if (view != cacheView || s != cacheScale || stamp != cacheStamp || force || cleared) {
    CDizovViewMisc::MipmapParam param;
    param.SetHandCache(view);
    param.showSelection = false;
    param.showDraft = true;
    param.followMirror = true;
    CDizovViewMisc::DrawMipmap(view, e->previewCacheSmall.get(), s, param);
    ++sourceDraws;
    cacheView = view;
    cacheScale = s;
    cacheStamp = stamp;
  }
  // Runs on a cache hit too, because the preview may have just changed size while its source
  // stayed the same.
  Draw(e->previewCache.get(), e->previewCacheSmall.get(), smooth);
  if (CDizovEngineMerged* merged = e->Merged()) merged->DirtyRect() = NRECT();
}

void CDizovNavigator::UpdateView(INaviHost* host, CDizovView* view) {
  CBltInfo<TBpp32> fill;
  fill.type = BLT_COPY;
  fill.color = listOutside;
  // Wipes the previous thumbnail and outline; the preview seldom covers the whole panel and the
  // outline can reach past it.
  image->Fill(&fill, 0, 0, image->Width(), image->Height());
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  int showY = 0;
  if (e != nullptr) {
    // The host is not called while the engine is working, so the panel gets its next picture from
    // a later UpdateView.
    if (e->Working()) return;
    showY = top;
    int ox = 0, oy = 0;
    NaviImgPos(view, &ox, &oy);
    const CImage32* t = e->previewCache.get();
    if (t != nullptr) {
      image->Blt(ox, oy, t);
      DrawViewArea(view, ox, oy, t->Width(), t->Height());
    }
    // Applied after the drawing, so background, thumbnail and outline go through the same
    // transform.
    if (CDizovEngineCMS* cms = e->CMS()) cms->TransformAuto(image.get());
  }
  if (host != nullptr) host->Display(*image, 0, showY);
}

void CDizovNavigator::DrawViewArea(CDizovView* view, int ox, int oy, int tw, int th) {
  // Without a picture there is no scale: no area to outline.
  if (tw <= 0 || th <= 0) return;
  const CDizovEngine* e = view->Core();
  const double z = view->Info()->Zoom();
  const double sx = double(tw) / e->Width(), sy = double(th) / e->Height();
  const int cw = view->ClientWidth(), ch = view->ClientHeight();
  double icx = 0, icy = 0;
  view->ClientToImage(cw / 2, ch / 2, &icx, &icy);
  const double r = view->Info()->Rot();
  CImage32* img = image.get();
  if (r == 0) {
    // With a client width of 800, zoom 2, centre icx = 500 and sx = 0.1, the left edge is (500 -
    // 200) * 0.1 = 30 and the width 800 / 2 * 0.1 = 40 preview pixels.
    const int L = int(std::trunc((icx - cw / 2 / z) * sx)), U = int(std::trunc((icy - ch / 2 / z) * sy));
    const int W = int(std::trunc(cw / z * sx)), H = int(std::trunc(ch / z * sy));
    const int X = ox + L, Y = oy + U;
    // Each ring starts one pixel further in and is two pixels smaller: two solid red rings, then a
    // faint white one inside them.
    Outline(img, X, Y, W - 1, H - 1, kRed, 255);
    Outline(img, X + 1, Y + 1, W - 3, H - 3, kRed, 255);
    Outline(img, X + 2, Y + 2, W - 5, H - 5, kNavWhite, 96);
    return;
  }
  const double hw = cw / 2 / z, hh = ch / 2 / z;
  // The corners are listed going round the rectangle, because Quad joins each one to the next.
  const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
  const double c = std::cos(r), s = std::sin(r);
  double px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    // Turned about the view centre in canvas units first and scaled afterwards. At a quarter turn
    // the corner (-200, -150) becomes (150, -200) relative to the centre.
    const double x = cx[i] * c - cy[i] * s + icx, y = cx[i] * s + cy[i] * c + icy;
    px[i] = x * sx + ox;
    py[i] = y * sy + oy;
  }
  // The white quad lies one pixel down and to the right and must come first, so that red wins
  // where the two overlap.
  Quad(img, px, py, 1, kNavWhite);
  Quad(img, px, py, 0, kRed);
}

void CDizovNavigator::OnMouseDown(INaviHost* host, INaviEvent* event, int x, int y,
                                  TButtonType button) {
  dragging = true;
  if (event != nullptr) {
    if (CDizovView* view = event->NaviView()) {
      const CImageViewWin32* shown = view->View();
      double ix = 0, iy = 0;
      view->ClientToImage(shown != nullptr ? shown->Width() / 2 : 0, shown != nullptr ? shown->Height() / 2 : 0,
                          &ix, &iy);
      // Fixed for the whole drag, so successive zoom steps keep the same centre.
      anchorX = int(std::trunc(ix));
      anchorY = int(std::trunc(iy));
    }
    // Set before the move handler runs, so a press that starts a zoom reports a distance of 0.
    dragX = x;
    dragY = y;
  }
  // A plain left click therefore centres the view at once, without waiting for the mouse to move.
  OnMouseMove(host, event, x, y, button);
}

void CDizovNavigator::OnMouseMove(INaviHost* host, INaviEvent* event, int x, int y,
                                  TButtonType button) {
  mouseX = x;
  mouseY = y;
  if (event == nullptr || !dragging) return;
  CDizovView* view = event->NaviView();
  // Tested again on each move, so pressing or releasing the keys during a left drag switches
  // between scrolling and zooming.
  const bool zoom = button != BUTTON_LEFT || (IsKeydown(kVkControl) && IsKeydown(kVkSpace));
  if (!zoom) {
    double ix = 0, iy = 0;
    ClientToImage(view, x, y - top, &ix, &iy);
    event->OnNaviMouseMove(int(std::trunc(ix)), int(std::trunc(iy)));
  } else {
    const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
    const bool horizontal = e != nullptr && e->system != nullptr && e->system->dragZoomDir != 0;
    // Positive when the mouse goes left or up: from y = 100 to y = 90 gives 10.
    const int d = horizontal ? dragX - x : dragY - y;
    event->OnNaviZoom(anchorX, anchorY, d);
  }
  if (view != nullptr) view->CorrectScrollBar();
  UpdateView(host, view);
  // Makes the distance relative to the last step: moving from 100 to 90 to 85 sends 10, then 5.
  // Without this the earlier movement would be counted again.
  if (zoom) {
    dragX = x;
    dragY = y;
  }
}

void CDizovNavigator::OnMouseUp(INaviHost*, INaviEvent* event, int, int, TButtonType) {
  // Cleared before the controller is told, so a mouse move arriving during that call is ignored.
  dragging = false;
  if (event != nullptr) event->OnNaviMouseUp();
}

}  // namespace kelm
