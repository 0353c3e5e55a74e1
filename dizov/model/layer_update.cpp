// The layer's refresh after a change: pyramids, halftone screen, bounds and thumbnails, for the
// whole layer, a rectangle, or the cheaper brush-time form; the coloured-area queries.
#include <algorithm>
#include <cstdint>

#include "dizov/diag/bench_counter.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/filter/histogram.h"
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

namespace {

// Every level rebuilt from the one above; nothing while the source is absent.
template <class Mip>
void RebuildAll(Mip& mip) {
  if (mip.source == nullptr) return;
  Mip::CreateMipmapFirst(mip.levels[1], mip.source);
  // Ascending order matters: level k is made from level k - 1, so a level built early would be
  // made from old pixels.
  for (int k = 2; k <= 10; ++k) Mip::CreateMipmap(mip.levels[k], mip.levels[k - 1]);
}

// Runs Optimize over the full source area. The size is read through the source pointer, hence the
// null test.
template <class Mip>
void OptimizeAll(Mip& mip) {
  if (mip.source != nullptr) mip.Optimize(0, 0, mip.source->Width(), mip.source->Height());
}

// The opposite of the test in ThumbLevelEmpty, for an image that is known to exist.
template <class Tiled>
bool AnyColored(const Tiled& image) {
  if (image.Count() <= 0) return false;
  const NRECT r = image.ColoredRect();
  return r.width > 0 && r.height > 0;
}

}  // namespace

// Refreshes everything derived from the layer's pixels. At most one of the type branches runs; the
// steps after them run for every type and decide themselves whether they apply: UpdateEffect
// returns when no effect is in use, UpdateHalftone when the layer is not 8-bit.
void CDizovLayer::OnUpdate(bool thumbs) {
  const TLayerType t = Type();
  if (t == LAYER_64BPP) {
    CMipmapBoost::UpdateMT(mip64);
    OptimizeAll(mip64);
  }
  if (t == LAYER_32BPP || t == LAYER_PEN) {
    CMipmapBoost::UpdateMT(mip32);
    OptimizeAll(mip32);
  }
  if (t == LAYER_16BPP) {
    RebuildAll(mip16);
    OptimizeAll(mip16);
  }
  if (t == LAYER_8BPP) {
    CMipmapBoost::UpdateMT(mip8);
    OptimizeAll(mip8);
  }
  if (t == LAYER_1BPP) {
    CMipmapBoost::Update(mip1);
    OptimizeAll(mip1);
  }
  if (t == LAYER_TEXT) {
    RebuildAll(mip32);
    OptimizeAll(mip32);
  }
  // This redraws img32 and rebuilds mip32 itself, so a vector layer has no pyramid branch of its
  // own here.
  if (t == LAYER_VECTOR) UpdateVectorBuffer();
  UpdateEffect(nullptr);
  UpdateHalftone();
  boundRect = ColoredRectLayer();
  if (thumbs) UpdateThumb();
}

// The rectangle is in the layer image's own pixels, without the canvas offset. Pyramid, effect and
// halftone work is limited to it, but a vector layer is still redrawn whole.
void CDizovLayer::OnUpdate(int x, int y, int w, int h, bool thumbs) {
  const TLayerType t = Type();
  if (t == LAYER_64BPP) {
    CMipmapBoost::UpdateMT(mip64, x, y, w, h);
    mip64.Optimize(x, y, w, h);
  }
  if (t == LAYER_32BPP || t == LAYER_PEN) {
    CMipmapBoost::UpdateMT(mip32, x, y, w, h);
    mip32.Optimize(x, y, w, h);
  }
  if (t == LAYER_16BPP) {
    mip16.Update(x, y, w, h, 10);
    mip16.Optimize(x, y, w, h);
  }
  if (t == LAYER_8BPP) {
    CMipmapBoost::UpdateMT(mip8, x, y, w, h);
    mip8.Optimize(x, y, w, h);
  }
  if (t == LAYER_1BPP) {
    mip1.Update(x, y, w, h, 10);
    mip1.Optimize(x, y, w, h);
  }
  if (t == LAYER_VECTOR) UpdateVectorBuffer();
  // A text layer's levels follow its pixels like any other 32-bit content.
  if (t == LAYER_TEXT) {
    mip32.Update(x, y, w, h, 10);
    mip32.Optimize(x, y, w, h);
  }
  const NRECT r(x, y, w, h);
  UpdateEffect(&r);
  if (t == LAYER_8BPP && prop.halftoneType != HALFTONE_NONE) UpdateHalftone(x, y, w, h);
  // Recomputed from the whole image, not merged with the rectangle, because erasing inside the
  // rectangle can shrink the bounds.
  boundRect = ColoredRectLayer();
  if (thumbs) UpdateThumb();
}

// The three scratch forms build the pyramid from another image of the same pixel type while the
// layer's own pixels stay as they are. Effect, halftone, bounds and thumbnails are not refreshed,
// and the levels show the scratch content until the next update.
void CDizovLayer::OnUpdate(CImageTile<CImage64, 128>* scratch) {
  mip64.source = scratch;
  CMipmapBoost::UpdateMT(mip64);
  // Pointing back at the layer's image is essential: later updates read through source and would
  // otherwise go on using the caller's scratch image.
  mip64.source = &img64;
}

void CDizovLayer::OnUpdate(CImageTile<CImage32, 128>* scratch) {
  mip32.source = scratch;
  CMipmapBoost::UpdateMT(mip32);
  mip32.source = &img32;
}

void CDizovLayer::OnUpdate(CImageTile<CImage8, 128>* scratch) {
  mip8.source = scratch;
  CMipmapBoost::UpdateMT(mip8);
  mip8.source = &img8;
}

// Empties the derived data instead of recomputing it. Without a mask the layer side is always
// cleared; with one, prop.op selects the layer or the mask.
void CDizovLayer::OnUpdateClear() {
  if (mask == nullptr || prop.op == CDizovLayerProp::OP_LAYER) {
    switch (Type()) {
      case LAYER_64BPP: mip64.Clear(); break;
      case LAYER_32BPP:
      case LAYER_PEN:
      // Vector and text layers keep their levels in the same pyramid.
      case LAYER_VECTOR:
      case LAYER_TEXT: mip32.Clear(); break;
      case LAYER_16BPP: mip16.Clear(); break;
      case LAYER_8BPP: mip8.Clear(); break;
      case LAYER_1BPP: mip1.Clear(); break;
      default: break;
    }
    if (UseEffect()) effect.Clear();
    ClearThumb();
    // On an 8-bit layer this draws the screen again from img8, so the pixels must already be
    // cleared when this method is called.
    UpdateHalftone();
    // prop.op may still say OP_MASK when there is no mask, and the block below would then go
    // through a null pointer.
    if (mask == nullptr) return;
  }
  if (prop.op == CDizovLayerProp::OP_MASK) {
    mask->mip.Clear();
    mask->ClearThumb();
  }
}

// Updates just the pyramid and the effect under the rectangle. Optimize, halftone, bounds and
// thumbnails are left out, so they stay out of date until one of the full OnUpdate forms runs.
// Vector and text layers get no pyramid work here.
void CDizovLayer::OnUpdateBrush(int x, int y, int w, int h) {
  switch (Type()) {
    case LAYER_64BPP: CMipmapBoost::UpdateMT(mip64, x, y, w, h); break;
    case LAYER_32BPP:
    case LAYER_PEN: CMipmapBoost::UpdateMT(mip32, x, y, w, h); break;
    case LAYER_8BPP: CMipmapBoost::UpdateMT(mip8, x, y, w, h); break;
    case LAYER_16BPP: mip16.Update(x, y, w, h, 10); break;
    case LAYER_1BPP: mip1.Update(x, y, w, h, 10); break;
    default: break;
  }
  const NRECT r(x, y, w, h);
  UpdateEffect(&r);
}

// ---- Rendered content ----

void CDizovLayer::UpdateVectorBuffer() { RenderVectorBuffer(true); }

void CDizovLayer::UpdateVectorBufferOld() { RenderVectorBuffer(false); }

void CDizovLayer::RenderVectorBuffer(bool bands) {
  if (!IsVector()) return;
  const TCursorHandle cursor = BeginWaitCursor();
  // Must come before the render: the banded form ORs its pixels onto the target, so old content
  // would mix with the new.
  img32.Clear();
  const int w = Width(), h = Height(), dx = MovingX_Int(), dy = MovingY_Int();
  if (bands) {
    vector.RenderObjects(w, h, &img32, prop.aa, dx, dy);
  } else {
    vector.RenderObjectsOld(w, h, &img32, prop.aa, dx, dy);
  }
  CMipmapBoost::UpdateMT(mip32);
  EndWaitCursor(cursor);
}

// Refreshes the objects only; the layer's pixels follow at the next UpdateVectorBuffer.
void CDizovLayer::Update3D() {
  if (!IsVector()) return;
  for (int i = 0; i < vector.Num(); ++i) vector.Object(i)->Update3D();
}

// Only starts the gradual drawing into img32; OnUpdatePenTimer carries it on in time slices.
// Without a core there is neither the shared work image nor a resolution, so nothing starts.
void CDizovLayer::OnUpdatePen() {
  if (core == nullptr) return;
  pen.BeginDrawGradually(&img32, &core->copy32, core->Dpi());
}

// Forces a complete redraw: every pen object is marked, drawing starts again, and the whole layer
// area is added to the pending dirty region. The marks are set even when there is no core to start
// the drawing.
void CDizovLayer::OnUpdatePenRefresh() {
  pen.SetNeedsRefresh(true);
  for (CPenObject& o : pen.objects) o.needsUpdate = true;
  if (core != nullptr) pen.BeginDrawGradually(&img32, &core->copy32, core->Dpi());
  pen.pendingDirty.Add(0, 0, Width(), Height());
}

// Draws one time slice and then refreshes the derived data for the area that slice touched. drawn
// is written only when something was drawn, so the caller must give it a value beforehand; done is
// always set.
void CDizovLayer::OnUpdatePenTimer(CImageTile<CImage32, 128>& scratch, unsigned long long budgetMs,
                                   NRECT& drawn, bool& done) {
  done = false;
  if (!pen.Drawing()) return;
  // The budget is clamped before narrowing to int: 5000000000 becomes 2147483647 instead of
  // wrapping.
  const int budget = static_cast<int>(std::min<unsigned long long>(budgetMs, INT32_MAX));
  DizovBench()->Begin(BENCH_PEN_DRAW);
  pen.DrawGradually(&img32, &scratch, &done, budget);
  DizovBench()->End(BENCH_PEN_DRAW);
  if (pen.drawnDirty.IsNull()) return;
  drawn = pen.drawnDirty.GetRectMin();
  DizovBench()->Begin(BENCH_PEN_MIPMAP);
  OnUpdate(&drawn, true);
  DizovBench()->End(BENCH_PEN_MIPMAP);
  // Cleared after the refresh, so the next slice reports only its own area.
  pen.drawnDirty.Clear();
}

// A null r stands for the whole image. The 8-bit and 1-bit images hold no colour of their own, so
// prop.color goes along with them. 16-bit and vector layers fall through to default and do
// nothing.
void CDizovLayer::UpdateEffect(const NRECT* r) {
  if (!UseEffect()) return;
  switch (Type()) {
    case LAYER_64BPP: effect.Update(&img64, r); break;
    case LAYER_32BPP:
    case LAYER_TEXT:
    case LAYER_PEN: effect.Update(&img32, r); break;
    case LAYER_8BPP: effect.Update(&img8, r, prop.color); break;
    case LAYER_1BPP: effect.Update(&img1, r, prop.color); break;
    default: break;
  }
}

// Renders the text into a temporary image at the core's resolution, or the default one without a
// core, and copies it into img32.
void CDizovLayer::UpdateText() {
  CImage32 rendered;
  text.TB().UpdateImage(&rendered, core != nullptr ? core->Dpi() : CDizovCore::kDpiDefault);
  img32.Copy(&rendered);
  mip32.source = &img32;
  // The new text may have another size, so the levels are resized to the source before RebuildAll
  // fills them.
  mip32.ResizeLevels();
  RebuildAll(mip32);
  boundRect = ColoredRectLayer();
  UpdateThumb();
  edited = true;
  isNew = false;
}

// Stores the settings and prepares the screen data, but draws nothing; UpdateHalftone does that.
// Line counts below 5 are raised, so 3 is stored as 5.
void CDizovLayer::SetHalftone(THalftoneType type, int lines, bool resizeImage) {
  if (!Is8Bpp()) return;
  prop.halftoneType = type;
  prop.halftoneLine = std::max(lines, 5);
  if (type == HALFTONE_NONE) {
    halftoneData.Clear();
    return;
  }
  halftoneData.Create(type, prop.halftoneLine, core != nullptr ? core->Dpi() : CDizovCore::kDpiDefault);
  if (resizeImage) {
    // The screen is drawn pixel for pixel from img8 into img1, so both need the same size, and
    // mip1 must follow.
    img1.Resize(img8.Width(), img8.Height());
    mip1.source = &img1;
    mip1.ResizeLevels();
  }
}

// Redraws the entire screen of an 8-bit layer into img1 and mip1. Both are cleared before the type
// is tested, so switching to HALFTONE_NONE also removes the old screen.
void CDizovLayer::UpdateHalftone() {
  if (!Is8Bpp()) return;
  img1.Clear();
  mip1.Clear();
  const NRECT r = img8.ColoredRect();
  if (prop.halftoneType == HALFTONE_NONE) return;
  kelm::UpdateHalftone(halftoneData, img1, img8, r.x, r.y, r.width, r.height, prop.ofsx,
                       prop.ofsy);
  mip1.Update(r.x, r.y, r.width, r.height, 10);
}

// Unlike the full form it clears nothing, so with HALFTONE_NONE img1 and mip1 are left as they
// are.
void CDizovLayer::UpdateHalftone(int x, int y, int w, int h) {
  if (!Is8Bpp() || prop.halftoneType == HALFTONE_NONE) return;
  kelm::UpdateHalftone(halftoneData, img1, img8, x, y, w, h, prop.ofsx, prop.ofsy);
  mip1.Update(x, y, w, h, 10);
}

void CDizovLayer::UpdateHistogram() {
  needHistUpdate = false;
  // All four tables get 256 zeroed bins before the type is looked at, so types without a histogram
  // here still leave valid, empty tables.
  for (auto* h : {&histValue, &histR, &histG, &histB}) h->assign(256, 0);
  auto pick = [](auto& image, auto& mip) {
    const int n = CMipmapStatic<10>::FitLevel(image.Width(), image.Height(), kHistogramSide,
                                              kHistogramSide);
    // Counting on a reduced level saves time, but the bins then count that level's pixels, not the
    // image's, and the pyramid must be up to date. Level 0 is the image itself.
    return n <= 0 ? &image : mip.levels[n];
  };
  switch (Type()) {
    case LAYER_64BPP: {
      const auto* level = pick(img64, mip64);
      GetHistBuf(histValue.data(), level);
      GetHistBuf(histR.data(), histG.data(), histB.data(), level);
      break;
    }
    case LAYER_32BPP: {
      const auto* level = pick(img32, mip32);
      GetHistBuf(histValue.data(), level);
      GetHistBuf(histR.data(), histG.data(), histB.data(), level);
      break;
    }
    case LAYER_8BPP: GetHistBuf(histValue.data(), pick(img8, mip8)); break;
    default: break;
  }
}

// ---- Coloured area ----

NRECT CDizovLayer::ColoredRectLayer() const {
  // The result is in layer pixels. Types without a case, such as vector layers, report the whole
  // canvas.
  switch (Type()) {
    case LAYER_1BPP: return img1.ColoredRect();
    case LAYER_8BPP: return img8.ColoredRect();
    case LAYER_16BPP: return img16.ColoredRect();
    case LAYER_32BPP:
    case LAYER_PEN: return img32.ColoredRect();
    case LAYER_64BPP: return img64.ColoredRect();
    case LAYER_TEXT: return text.Rect(img32);
    default: return NRECT(0, 0, CanvasW(), CanvasH());
  }
}

// Moves the layer rectangle by the layer offset for bitmap types: a left edge at 10 with ofsx 5
// lands at 15, and the size is unchanged.
NRECT CDizovLayer::ColoredRectCanvas() const {
  NRECT r = ColoredRectLayer();
  if (TypeBitmap()) r.Move(prop.ofsx, prop.ofsy);
  return r;
}

NRECT CDizovLayer::ColoredRectLayerDetail() const {
  switch (Type()) {
    case LAYER_1BPP: return img1.ColoredRectDetail();
    case LAYER_8BPP: return img8.ColoredRectDetail();
    case LAYER_16BPP: return img16.ColoredRectDetail();
    case LAYER_32BPP:
    case LAYER_PEN: return img32.ColoredRectDetail();
    case LAYER_64BPP: return img64.ColoredRectDetail();
    default: return ColoredRectLayer();
  }
}

NRECT CDizovLayer::ColoredRectCanvasDetail() const {
  NRECT r = ColoredRectLayerDetail();
  if (TypeBitmap()) r.Move(prop.ofsx, prop.ofsy);
  return r;
}

void CDizovLayer::UpdateColoredRectDetail() {
  switch (Type()) {
    case LAYER_TEXT: coloredRectDetail = text.Rect(img32); break;
    case LAYER_VECTOR:
      // Reset first, because Add only extends the rectangle and the previous bounds would remain.
      // Hidden objects count too, since visibility is not tested.
      coloredRectDetail = NRECT();
      for (int i = 0; i < vector.Num(); ++i) {
        const NRECT r = vector.Object(i)->RegionRect();
        coloredRectDetail.Add(&r);
      }
      break;
    case LAYER_FOLDER:
    case LAYER_ADJUST: coloredRectDetail = NRECT(); break;
    default: coloredRectDetail = ColoredRectLayerDetail(); break;
  }
}

// Text and vector layers answer false even when they show something, so false does not prove that
// such a layer is blank.
bool CDizovLayer::SomeTileColored() const {
  switch (Type()) {
    case LAYER_1BPP: return AnyColored(img1);
    case LAYER_8BPP: return AnyColored(img8);
    case LAYER_16BPP: return AnyColored(img16);
    case LAYER_32BPP:
    case LAYER_PEN: return AnyColored(img32);
    case LAYER_64BPP: return AnyColored(img64);
    default: return false;
  }
}

// r is in layer pixels, so a canvas rectangle must have the layer offset taken off first.
bool CDizovLayer::IsTileColored(const NRECT& r) const {
  switch (Type()) {
    case LAYER_1BPP: return img1.IsTileColored(r);
    case LAYER_8BPP: return img8.IsTileColored(r);
    case LAYER_16BPP: return img16.IsTileColored(r);
    // A pen layer's pixels are its 32-bit image, as for its bounds.
    case LAYER_32BPP:
    case LAYER_PEN: return img32.IsTileColored(r);
    case LAYER_64BPP: return img64.IsTileColored(r);
    default: return false;
  }
}

}  // namespace kelm
