// Placeholder for the display compositor until its own files land: every tile shows the
// document's background, so the tile cache can be driven and tested. Delete this file when the
// compositor's bodies arrive.
#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_prop.h"
#include "dizov/view/view.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// The view must be non-null before a tile is asked for: DrawCanvasMipmap and FillCanvasOuter call
// view->Core() without testing the pointer.
CDizovViewDraw::CDizovViewDraw(CDizovView* view) : view(view) {}
CDizovViewDraw::~CDizovViewDraw() = default;

void CDizovViewDraw::GetMipmapTile(CImage32* dst, const NRECT& rect, int level, double scale,
                                   int slot) {
  // The background covers the whole tile first and FillCanvasOuter then paints over it past the
  // canvas's right and bottom edges; in the other order the background would wipe out the outside
  // colour.
  DrawCanvasMipmap(dst, rect, level, scale, slot);
  FillCanvasOuter(dst, rect, scale);
}

void CDizovViewDraw::DrawCanvasMipmap(CImage32* dst, const NRECT&, int, double, int) {
  if (dst == nullptr) return;
  const CDizovEngine* e = view->Core();
  // Without an engine, or while checkerBG is set, the tile is filled with a value-initialised
  // pixel instead of bgColor.
  dst->Fill(e == nullptr || e->checkerBG ? TBpp32{} : e->bgColor);
}

void CDizovViewDraw::DrawLayers(CImage32*, const NRECT&, int, double, int) {}
void CDizovViewDraw::DrawOnion(CImage32*, const NRECT&, int, double, int) {}
void CDizovViewDraw::DrawOverlay(CImage32*, const NRECT&, int, double, int) {}

void CDizovViewDraw::FillCanvasOuter(CImage32* dst, const NRECT& rect, double scale) {
  const CDizovEngine* e = view->Core();
  if (dst == nullptr || e == nullptr) return;
  const TBpp32 outer =
      e->system != nullptr ? TBpp32(e->system->canvasOutside) : TBpp32::FromValue(0xFF707070u);
  const int w = e->Width(), h = e->Height();
  // The sum is taken in 64 bits, so a rectangle near the top of the int range cannot overflow and
  // pass for one inside the canvas.
  if (int64_t(rect.x) + rect.width > w) dst->Fill(int(w * scale) % 128, 0, 128, 128, outer);
  if (int64_t(rect.y) + rect.height > h) dst->Fill(0, int(h * scale) % 128, 128, 128, outer);
}

void CDizovViewDraw::RasterizeTile(CImage32* dst, int tx, int ty) {
  // Tile indices become canvas pixels: tx 2 and ty 1 give a rectangle at 256, 128. Only the
  // background is drawn on this path; the outside colour is added by GetMipmapTile alone.
  DrawCanvasMipmap(dst, NRECT(tx * 128, ty * 128, 128, 128), 0, 1.0, -1);
}

void CDizovViewDraw::Rasterize(CImageTile<CImage32, 128>*) {}
void CDizovViewDraw::PrepareTransformCache(int) {}

bool CDizovViewDraw::Transforming(const CDizovEngine*, const CDizovViewFloating*, int) {
  return false;
}

// Leaves the caller's vertices as they were.
void CDizovViewDraw::GetFreeVertex(CTexmapVertex&, const CDizovViewFloating*, int, int, double,
                                   const NRECT&) {}
void CDizovViewDraw::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>&,
                                   const CDizovViewFloating*, int, int) {}
void CDizovViewDraw::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>&,
                                   const CDizovViewFloating*, int, int, double, const NRECT&) {}

bool CDizovViewDraw::Trans64(TLayerType t) { return t == LAYER_64BPP; }
bool CDizovViewDraw::Trans32(TLayerType t) {
  return t == LAYER_32BPP || t == LAYER_FOLDER || t == LAYER_PEN;
}
bool CDizovViewDraw::Trans8(TLayerType t) { return t == LAYER_8BPP; }
bool CDizovViewDraw::Trans1(TLayerType t) { return t == LAYER_1BPP; }

}  // namespace kelm
