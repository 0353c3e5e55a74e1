/*
 * Owns the view's images and companions, keeps vector layers' raster caches current, and converts
 * between window and canvas coordinates. The conversions hand over to the info companion's older
 * routines unless UseRM() holds; otherwise they compute here, about the window centre, from the
 * zoom, rotation, mirror and offset that info stores. The functions that place the view are the
 * same equations solved for the offset, which is in zoomed pixels on the canvas side of the
 * rotation. Changing one conversion therefore means changing its inverse and the placing functions
 * too.
 */
#include "dizov/view/view.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

// The companions receive this view while the image pointers are still null, so their constructors
// must not touch the images. The engine pointer is already set by then.
CDizovView::CDizovView(CDizovEngine* engine) : engine(engine) {
  info = std::make_unique<CDizovViewInfo>(this);
  aux = std::make_unique<CDizovViewAux>(this);
  floating = std::make_unique<CDizovViewFloating>(this);
  draw = std::make_unique<CDizovViewDraw>(this);
  filter = std::make_unique<CDizovViewFilter>(this);
  event = std::make_unique<CDizovViewEvent>(this);
  gpu = std::make_unique<CDizovViewGPU>(this);
  displayImage = std::make_unique<CImageViewWin32>(0, 0);
  cacheImage = std::make_unique<CImageViewWin32>(0, 0);
  canvasImage = std::make_unique<CImage32>();
  overlayImage = std::make_unique<CImage32>();
  viewTmp = std::make_unique<CImage32>();
  lastStroke = std::make_unique<CBrushStroke>();
}

// The order is spelled out because automatic destruction runs against declaration order and would
// free the images before the companions that draw into them.
CDizovView::~CDizovView() {
  // Companions first, in the order they were made, then the images.
  info.reset();
  aux.reset();
  floating.reset();
  draw.reset();
  filter.reset();
  event.reset();
  gpu.reset();
  displayImage.reset();
  cacheImage.reset();
  canvasImage.reset();
  overlayImage.reset();
  viewTmp.reset();
}

void CDizovView::Resize(int width, int height) {
  displayImage->Resize(width, height);
  cacheImage->Resize(width, height);
  canvasImage->Resize(width, height);
  overlayImage->Resize(width, height);
  overlayImage->Fill(TBpp32{});  // a new overlay shows nothing until the overlays are drawn
  // clientWidth and clientHeight still hold the old size during these two calls, so both
  // companions have to rely on the arguments.
  aux->Resize(width, height);
  gpu->Resize(width, height);
  clientWidth = width;
  clientHeight = height;
}

void CDizovView::UpdateViewCache() { cacheImage->Copy(*displayImage); }

void CDizovView::SetCursorInside(bool on) {
  cursorInside = on;
  cursorRect.SetNull();
}

uint64_t CDizovView::SizeView() const {
  auto bytes = [](const CImage32* i) {
    // Both factors are widened before multiplying, so a large image cannot overflow 32 bits.
    return i == nullptr ? uint64_t(0) : uint64_t(i->Height()) * uint64_t(i->BytesPerRow());
  };
  uint64_t n = bytes(displayImage.get()) + bytes(cacheImage.get()) + bytes(overlayImage.get()) +
               bytes(canvasImage.get()) + bytes(viewTmp.get()) + bytes(&cursorImage);
  // A 128 x 128 tile of 8-bit pixels takes 16384 bytes; tiles never allocated cost nothing here.
  if (const CImageTile<CImage8, 128>* m = filter->selectMask)
    n += uint64_t(m->AllocatedTileRects().size()) * 16384;
  return n;
}

void CDizovView::UpdateVectorCache(int index) {
  if (engine == nullptr) return;
  if (index != -1) {
    UpdateVectorCacheAt(index);
    return;
  }
  for (int i = 0; i < engine->LayerNum(); ++i) UpdateVectorCacheAt(i);
}

void CDizovView::UpdateVectorCacheAt(int index) {
  if (engine == nullptr) return;
  CDizovLayer* layer = engine->LayerAt(index);
  if (layer == nullptr || !layer->IsVector()) return;
  CDizovLayerVector& vec = layer->Vector();
  // Comes before the visibility test, so the stamps of a hidden layer's objects are brought level
  // as well.
  for (int j = 0; j < vec.Num(); ++j) vec.Object(j)->cacheStamp = vec.Object(j)->changeStamp;
  if (!layer->Visible()) return;
  const bool multi = engine->SelectedCount() > 1;
  const CDizovLayer* active = engine->ActiveLayer();
  const bool inFolder =
      active != nullptr && active->IsFolder() && engine->BelongFolder(index, active->ID());
  for (int j = 0; j < vec.Num(); ++j) {
    CDizovVector* obj = vec.Object(j);
    if (!obj->prop.visible) continue;
    // While a move is in progress an object takes the layer's moving offset if it is selected
    // itself, if several layers are selected, or if the active layer is a folder holding this one.
    // Otherwise it is rasterised in place.
    const bool moved = vec.Selected(j) || multi || inFolder;
    CRenderVectorInfo r;
    r.originX = 0, r.originY = 0;
    r.scaleX = 1.0, r.scaleY = 1.0;
    r.offsetX = moved ? layer->MovingX_Int() : 0;
    r.offsetY = moved ? layer->MovingY_Int() : 0;
    r.aa = layer->AA();
    r.frameVertex = -1;
    obj->GetVectorCache(obj->cache, &r);
  }
}

// ---- Mapping ----

void CDizovView::ClientToImage(double cx, double cy, double* ix, double* iy) const {
  if (!info->UseRM()) {
    info->ClientToImageOld(cx, cy, ix, iy);
    return;
  }
  const double w = engine->Width(), h = engine->Height();
  const double vw = displayImage->Width(), vh = displayImage->Height();
  // Mirroring comes before the rotation because it acts on the window's axes; ImageToClient
  // applies it last. Both directions multiply by the factors, which undoes them only for 1 and -1.
  // With an 800 x 600 window, a 1000 x 1000 canvas, zoom 2 and no rotation or offset, client (500,
  // 300) gives dx = 100 and image (550, 500); mirrored, dx = -100 and x = 450.
  const double dx = (cx - vw * 0.5) * info->mirrorX, dy = (cy - vh * 0.5) * info->scaleY;
  const double c = std::cos(info->rot), s = std::sin(info->rot);
  const double rx = dx * c - dy * s, ry = dy * c + dx * s;
  *ix = (rx - info->viewX) / info->zoom + w * 0.5;
  *iy = (ry - info->viewY) / info->zoom + h * 0.5;
}

void CDizovView::ImageToClient(double ix, double iy, double* cx, double* cy) const {
  if (!info->UseRM()) {
    info->ImageToClientOld(ix, iy, cx, cy);
    return;
  }
  const double w = engine->Width(), h = engine->Height();
  const double vw = displayImage->Width(), vh = displayImage->Height();
  const double gx = (ix - w * 0.5) * info->zoom + info->viewX;
  const double gy = (iy - h * 0.5) * info->zoom + info->viewY;
  // The negated angle undoes the turn made in ClientToImage.
  const double c = std::cos(-info->rot), s = std::sin(-info->rot);
  *cx = vw * 0.5 + (gx * c - gy * s) * info->mirrorX;
  *cy = vh * 0.5 + (gx * s + gy * c) * info->scaleY;
}

void CDizovView::GetViewCenter(double* ix, double* iy) const {
  ClientToImage(clientWidth * 0.5, clientHeight * 0.5, ix, iy);
}

// The window centre is the fixed point of rotation and mirror, so neither enters. On a canvas 1000
// wide at zoom 2, ix = 700 gives viewX = (500 - 700) x 2 = -400, and ClientToImage returns 400 / 2
// + 500 = 700.
void CDizovView::SetViewCenter(double ix, double iy) {
  info->viewX = (engine->Width() * 0.5 - ix) * info->zoom;
  info->viewY = (engine->Height() * 0.5 - iy) * info->zoom;
}

void CDizovView::SetViewCenter() { info->SetView(0, 0); }

// Brings the image point to the window centre first, then shifts it by the client point's distance
// from that centre.
void CDizovView::SetViewAt(double ix, double iy, int cx, int cy) {
  info->SetView(0, 0);
  info->AddView((engine->Width() * 0.5 - ix) * info->zoom,
                (engine->Height() * 0.5 - iy) * info->zoom);
  // Reflects the client point about the window's middle: at width 800, cx = 500 becomes 300 and dx
  // is -100 instead of 100.
  const double px = info->UseMirror() ? double(clientWidth - cx) : double(cx);
  const double dx = px - clientWidth * 0.5, dy = cy - clientHeight * 0.5;
  const double c = std::cos(info->rot), s = std::sin(info->rot);
  // The distance is measured in the window, but the offset applies before the view's rotation, so
  // it has to be turned first.
  info->AddView(dx * c - dy * s, dx * s + dy * c);
}

NRECT CDizovView::ShownCanvasRect() const {
  double x0, y0;
  info->ClientToImageOld(0, 0, &x0, &y0);
  const double inv = 1.0 / info->zoom;
  NRECT r(int(x0), int(y0), int(displayImage->Width() * inv), int(displayImage->Height() * inv));
  // The rectangle so far ignores rotation; the size from MinRotRect replaces it about the same
  // centre.
  if (info->rot != 0) {
    double w, h;
    MinRotRect(&r, info->rot, &w, &h);
    r = NRECT(int(r.x + r.width * 0.5 - w * 0.5), int(r.y + r.height * 0.5 - h * 0.5), int(w),
              int(h));
  }
  // The width loses the overhang before x is zeroed: x = -50 with width 400 becomes x = 0 with
  // width 350.
  if (r.x < 0) r.width += r.x, r.x = 0;
  if (r.y < 0) r.height += r.y, r.y = 0;
  // Only the size is capped, so x + width may still pass the canvas edge: on a canvas 1000 wide, x
  // = 300 with width 900 stays as it is and ends at 1200.
  if (r.width > engine->Width()) r.width = engine->Width();
  if (r.height > engine->Height()) r.height = engine->Height();
  return r;
}

}  // namespace kelm
