// The brush cursor: a circle the size of the brush, drawn once into the cursor image when the
// size changes and then blended into the cache image (never into the canvas or display image)
// wherever the pointer goes, so moving it only restores and queues a small area.
#include <cmath>

#include "dizov/model/dizov_system.h"
#include "dizov/engine/engine.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "kelm/fill/draw_line_ellipse.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

namespace {

// Draws the brush outline in two steps that share state: UpdateBrushCursor prepares cursorImage
// and cursorShowing, then the four-argument DisplayBrushSize restores the cache image from the
// display image, blends the cursor in and pushes the result. cursorRect carries the last placement
// from one call to the next. The one-argument DisplayBrushSize bypasses that image and draws a
// size preview straight into the middle of the cache.
constexpr int kCursorMin = 2, kCursorMax = 511;

void FillDisc(CImage32* image, int cx, int cy, double r, uint32_t argb) {
  CCircleInfo<TBpp32> info;
  info.color = TBpp32::FromValue(argb);
  info.alpha = 255;
  info.aa = true;
  info.sample = 5;
  info.destAlpha = true;
  FillCircle(&info, image, CCirclePos{double(cx), double(cy), r});
}

}  // namespace

void CDizovView::UpdateBrushCursor(int size, bool show) {
  if (size >= kCursorMin && size <= kCursorMax && show) {
    cursorShowing = true;
    // The width tells which size is already drawn. Hiding shrinks the image to 1, which no
    // accepted size + 2 (4 to 513) equals, so showing it again redraws.
    if (cursorImage.Width() == size + 2) return;
    cursorImage.Resize(size + 2, size + 2);
    cursorImage.Fill(TBpp32{});
    DrawBrushCursor(&cursorImage, int(size * 0.5), int(size * 0.5), size * 0.5);
    return;
  }
  cursorShowing = false;
  cursorImage.Resize(1, 1);
  cursorImage.Fill(TBpp32{});
}

void CDizovView::DrawBrushCursor(CImage32* image, int cx, int cy, double r) {
  if (image == nullptr) return;
  constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  if (r <= 4.0) {
    // A one-pixel dark ring around a light dot.
    FillDisc(image, cx, cy, r, kBlack);
    FillDisc(image, cx, cy, r - 1.0, kWhite);
    return;
  }
  // Both radii are truncated: r = 10.5 gives white at 9 and black at 10.
  const int inner = int(r - 1.0), outer = int(r);
  DrawLineEllipse(image, cx, cy, inner, inner, TBpp32::FromValue(kWhite), 255);
  DrawLineEllipse(image, cx, cy, outer, outer, TBpp32::FromValue(kBlack), 255);
}

void CDizovView::DisplayBrushSize(bool partial, bool second, int dx, int dy) {
  const int w = cursorImage.Width(), h = cursorImage.Height();
  const int px = event->MouseX() - w / 2, py = event->MouseY() - h / 2;
  const NRECT placed(px, py, w, h);
  // cursorRect still holds the previous placement here, so the union covers the circle to erase as
  // well as the one to draw.
  NRECT area = cursorRect;
  area.Add(&placed);
  area.Extend(2, 2);
  if (!cursorShowing || !cursorInside) return;

  // The second copy can land outside area, so it forces a full restore and push.
  const bool p = partial && !second;
  if (p && !cursorRect.IsNull()) {
    cacheImage->Blt(displayImage.get(), &area);
  } else {
    cacheImage->Copy(*displayImage);
  }
  // A transform hides the cursor, but the restore above and the push below still run, which
  // removes a circle drawn earlier.
  if (!floating->TransformMode()) {
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL;
    rec.opacity = 255;
    cacheImage->Blt(&rec, px, py, &cursorImage);
    if (second) {
      const double z = info->zoom;
      rec.opacity = 128;
      cacheImage->Blt(&rec, int(px + dx * z), int(py + dy * z), &cursorImage);
    }
  }
  cursorRect = placed;
  if (p) {
    PushDisplay(cacheImage.get(), area);
  } else {
    PushDisplay(cacheImage.get());
  }
}

void CDizovView::DisplayBrushSize(double size) {
  const CDizovSystem* system = engine != nullptr ? engine->system : nullptr;
  if (system != nullptr && !system->brushSizePreview) return;
  cacheImage->Copy(*displayImage);
  const double r = size * 0.5 * info->zoom;
  // Size 40 at zoom 0.5 gives r = 10. Below 2 the circle is left out, yet the restored cache is
  // still pushed.
  if (r >= 2.0) DrawBrushCursor(cacheImage.get(), cacheImage->Width() / 2, cacheImage->Height() / 2, r);
  PushDisplay(cacheImage.get());
}

}  // namespace kelm
