// The display picture of one canvas rectangle: background, layer stack or merged image, the
// document's overlay images and the display options over it, and the canvas edge of a tile.
#include <algorithm>
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "kelm/pixel/texmap.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_snap.h"
#include "dizov/view/view_draw_layer.h"
#include "dizov/view/view_draw_pos.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_filter.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

// Composes the picture of a canvas rectangle into a caller's image, with DrawCanvasMipmap as the
// common path. GetMipmapTile adds the colour outside the canvas for display, while RasterizeTile
// and Rasterize use the same path at level 0 and scale 1 without it. The steps share one origin,
// the display position of canvas (0, 0) relative to rect, and hand the caller's slot on to their
// blits. The order of the steps matters, since later ones work on the pixels that earlier ones
// left in dst.
CDizovViewDraw::CDizovViewDraw(CDizovView* view_) : view(view_) {}

CDizovViewDraw::~CDizovViewDraw() = default;

void CDizovViewDraw::GetMipmapTile(CImage32* dst, const NRECT& rect, int level, double scale,
                                   int slot) {
  // This fills all of dst first, so the outside colour has to come second or it would be painted
  // over.
  DrawCanvasMipmap(dst, rect, level, scale, slot);
  FillCanvasOuter(dst, rect, scale);
}

void CDizovViewDraw::DrawCanvasMipmap(CImage32* dst, const NRECT& rect, int level, double scale,
                                      int slot) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  // With the checkerboard on, dst starts from the empty pixel and the pattern is merged in near
  // the end. Otherwise the background colour goes in now and passes through the colour transform
  // and the grey filter with the artwork.
  dst->Fill(e->checkerBG ? TBpp32{} : e->bgColor);

  const int ox = view_draw::DisplayPos(0, rect.x, scale);
  const int oy = view_draw::DisplayPos(0, rect.y, scale);
  CDizovEngineMerged* merged = e->Merged();
  // A ready merged image replaces the whole layer pass. If it has no image at this level, nothing
  // is drawn in its place; the layers are not a fallback.
  if (merged != nullptr && merged->MergedReady()) {
    if (CImageTile32* img = merged->mipmap.Level(level)) {
      CBltInfo<TBpp32> rec;
      rec.cacheSlot = slot;
      rec.type = BLT_NORMAL_DA;
      BltRect(&rec, *dst, ox, oy, *img, 0, 0, img->Width(), img->Height());
    }
  } else {
    DrawLayers(dst, rect, level, scale, slot);
  }
  DrawOverlay(dst, rect, level, scale, slot);
  if (CDizovEngineCMS* cms = e->CMS()) cms->TransformAuto(dst);

  const CDizovSystem* system = e->system;
  // Grey display is applied before the checkerboard and the selection colour, so both of those
  // keep their own colours.
  if (e->grayDisplay) dst->Filter(FILTER_GREY, TBpp32{});
  if (e->checkerBG) {
    const bool dark = e->checkerDark;
    const int cell = CDizov::MagShift(system != nullptr ? int(system->checkerSize) : 16);
    const TBpp32 c1 = system == nullptr ? TBpp32::FromValue(dark ? 0xFF404040u : 0xFFF8F8F8u)
                      : dark            ? TBpp32(system->checkerDark1)
                                        : TBpp32(system->checkerLight1);
    const TBpp32 c2 = system == nullptr ? TBpp32::FromValue(dark ? 0xFF202020u : 0xFFE8E8E8u)
                      : dark            ? TBpp32(system->checkerDark2)
                                        : TBpp32(system->checkerLight2);
    // ox and oy tie the pattern to the canvas origin instead of the corner of dst.
    dst->MergeChecker(c1, c2, cell, ox, oy);
  }

  // The selection in colour, while no transform hides it.
  if (system == nullptr || !ShowSelectRegion(view->floating.get())) return;
  view_draw::DrawSelectionColor(e, dst, level, ox, oy, slot);
}

void view_draw::DrawSelectionColor(CDizovEngine* e, CImage32* dst, int level, int x, int y,
                                   int slot) {
  const CDizovSystem* system = e != nullptr ? e->system : nullptr;
  if (system == nullptr || dst == nullptr) return;
  const int show = system->selectShow;
  // Pen mode takes precedence: it switches colorOn off whatever selectShow holds, so at most one
  // of the two flags is set.
  const bool colorOn = (show == 2 || show == 3) && !system->selectPenMode;
  const bool quickMask = system->selectPenMode;
  if (!colorOn && !quickMask) return;
  // Only then the scan of the mask's cells, which every display tile would pay.
  const CDizovSelect* select = e->CurrentSelect();
  if (select == nullptr || select->mask.ColoredRect().IsNull()) return;
  CBltInfo<TBpp32> rec;
  rec.cacheSlot = slot;
  SetMaskBltInfo(rec, system, colorOn, quickMask);
  auto* mip = const_cast<CDizovSelect*>(select)->mipmap.Level(level);
  // Level 0 is the mask itself; the mipmap supplies only the reduced levels.
  CImageTile8* img = level == 0 ? const_cast<CImageTile8*>(&select->mask) : mip;
  if (img != nullptr) BltRect(&rec, *dst, x, y, *img, 0, 0, img->Width(), img->Height());
}

// DrawLayers calls this before its layer loop, so the onion frames lie beneath the layers.
void CDizovViewDraw::DrawOnion(CImage32* dst, const NRECT& rect, int level, double scale,
                               int slot) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  CDizovEngineAnimation* anim = e->Animation();
  if (anim == nullptr || !anim->Enabled() || !anim->showNextPrev) return;
  const CDizovSystem* system = e->system;
  const int opacity = system != nullptr ? int(system->onionAlpha) : 64;
  const TBpp32 prevColor = system != nullptr ? TBpp32(system->onionPrevColor) : TBpp32::FromValue(0xFFFF0000u);
  const TBpp32 nextColor = system != nullptr ? TBpp32(system->onionNextColor) : TBpp32::FromValue(0xFF00FF00u);
  const int ox = view_draw::DisplayPos(0, rect.x, scale);
  const int oy = view_draw::DisplayPos(0, rect.y, scale);
  CBltInfo<TBpp32> rec;
  rec.cacheSlot = slot;
  rec.type = BLT_NORMAL_DA;
  // The nearest frame of a side at the full onion opacity, each further one at 0.55 of the one
  // before; previous frames first.
  for (int side = 0; side < 2; ++side) {
    rec.color = side == 0 ? prevColor : nextColor;
    int a = opacity;
    for (int i = 0; i < anim->OnionNum(); ++i) {
      // Only the value written to the record is clamped, while a goes on decaying unclamped: a
      // setting of 300 draws at 255, then at 165.
      rec.opacity = uint8_t(std::clamp(a, 0, 255));
      CMipmapTile8* mm = side == 0 ? anim->PrevMM(i) : anim->NextMM(i);
      if (CImageTile8* img = mm != nullptr ? mm->Level(level) : nullptr) {
        BltRect(&rec, *dst, ox, oy, *img, 0, 0, img->Width(), img->Height());
      }
      // The product is truncated at each step, so 64 runs 64, 35, 19, 10. The step is outside the
      // image test, so a frame without an image still uses up its place in the fade.
      a = int(a * 0.55);
    }
  }
}

void CDizovViewDraw::DrawOverlay(CImage32* dst, const NRECT& rect, int level, double scale,
                                 int slot) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr || e->Overlay() == nullptr) return;
  CDizovEngineOverlay& overlays = *e->Overlay();
  CBltInfo<TBpp32> rec;
  rec.cacheSlot = slot;
  rec.type = BLT_NORMAL_DA;
  for (int k = 0; k < overlays.OverlayNum(); ++k) {
    COverlayImage* ov = overlays.Overlay(k);
    if (ov == nullptr) continue;
    CImageTile32* img = ov->mipmap.Level(level);
    if (img == nullptr) continue;
    // Each overlay is placed by its own canvas offset, and a later one covers those before it.
    BltRect(&rec, *dst, view_draw::DisplayPos(ov->ofsX, rect.x, scale),
            view_draw::DisplayPos(ov->ofsY, rect.y, scale), *img, 0, 0, img->Width(), img->Height());
  }
}

// Expects dst to be a 128-pixel tile on the display grid whose rect starts inside the canvas. The
// remainder then locates the canvas edge within the tile; for a tile wholly outside it would still
// leave the part before that remainder unpainted.
void CDizovViewDraw::FillCanvasOuter(CImage32* dst, const NRECT& rect, double scale) {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (dst == nullptr || e == nullptr) return;
  const TBpp32 outer =
      e->system != nullptr ? TBpp32(e->system->canvasOutside) : TBpp32::FromValue(0xFF707070u);
  constexpr int kTile = 128;
  // The sum is taken in 64 bits so that a large rect cannot overflow int.
  if (int64_t{rect.x} + rect.width > e->Width()) {
    // At width 1000 and scale 1 the last tile starts at 896 and the fill at column 1000 % 128 =
    // 104. At width 1024 the last tile ends exactly on the edge, the test fails and nothing is
    // filled.
    dst->Fill(int(e->Width() * scale) % kTile, 0, kTile, kTile, outer);
  }
  if (int64_t{rect.y} + rect.height > e->Height()) {
    dst->Fill(0, int(e->Height() * scale) % kTile, kTile, kTile, outer);
  }
}

void CDizovViewDraw::RasterizeTile(CImage32* dst, int tx, int ty) {
  // Tile (2, 1) covers canvas pixels from (256, 128). Slot -1 makes DrawLayers use the folder and
  // clipping buffers of slot 0, so this must not run alongside another draw in that slot.
  DrawCanvasMipmap(dst, NRECT(tx * 128, ty * 128, 128, 128), 0, 1.0, -1);
}

void CDizovViewDraw::Rasterize(CImageTile<CImage32, 128>* out) {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (out == nullptr || e == nullptr) return;
  NRECT grid(0, 0, e->Width(), e->Height());
  // From here grid counts tiles instead of pixels, which is why the loop multiplies by 128 again.
  grid.AlignDiv(128);
  for (int r = grid.y; r < grid.y + grid.height; ++r) {
    for (int c = grid.x; c < grid.x + grid.width; ++c) {
      CImage32* tile = out->TileAlloc(c, r);
      if (tile == nullptr) continue;
      // Slot -1 shares the buffers of slot 0 here too. The tile is filled to its full size, so on
      // an edge tile the background also covers the part past the canvas.
      DrawCanvasMipmap(tile, NRECT(c * 128, r * 128, 128, 128), 0, 1.0, -1);
      // A tile left wholly at the empty pixel is cleared from the output again; the test has to
      // follow the drawing, as the tile is allocated before its content is known.
      if (tile->IsFlat(TBpp32{})) out->ClearTile(c, r);
    }
  }
}

}  // namespace kelm
