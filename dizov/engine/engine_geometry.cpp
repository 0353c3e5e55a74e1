// Whole-document geometry: the anchored canvas resize, the crop or extension to a rectangle, the
// rescale, and the quarter turns and flips. Each keeps the layer order, IDs, tree, active layer
// and selected flags, and ends in OnResize so that the engine's own buffers take the new size.
#include <utility>

#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_turn.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

using engine_turn::TurnImage;

namespace {

// The anchor's offset of a w x h canvas inside a W x H one; each half truncates on its own.
bool AnchorOffset(int oldW, int oldH, int w, int h, int anchor, int* x, int* y) {
  if (anchor < 0 || anchor > 8) return false;
  const int col = anchor % 3, row = anchor / 3;
  *x = col == 0 ? 0 : col == 1 ? oldW / 2 - w / 2 : oldW - w;
  *y = row == 0 ? 0 : row == 1 ? oldH / 2 - h / 2 : oldH - h;
  return true;
}

// Where the turned image's top left corner belongs, for an image (dw, dh) larger than the canvas
// by (dx, dy) at offset (ox, oy).
std::pair<int, int> TurnedOffset(TRotateType kind, int dx, int dy, int ox, int oy) {
  switch (kind) {
    case ROTATE_RIGHT: return {-(dy + oy), ox};
    case ROTATE_LEFT: return {oy, -(dx + ox)};
    case ROTATE_MIRROR: return {-(dx + ox), oy};
    case ROTATE_UPSIDE_DOWN: return {ox, -(dy + oy)};
    case ROTATE_180: return {-(dx + ox), -(dy + oy)};
  }
  return {ox, oy};
}

bool QuarterTurn(TRotateType kind) { return kind == ROTATE_RIGHT || kind == ROTATE_LEFT; }

struct TurnScratch {
  CImageTile<CImage64, 128> s64;
  CImageTile<CImage32, 128> s32;
  CImageTile<CImage16, 128> s16;
  CImageTile<CImage8, 128> s8;
  CImageTile<CImage1, 128> s1;
};

void TurnVectorObjects(CDizovLayer* layer, TRotateType kind) {
  CDizovLayerVector& v = layer->Vector();
  for (int j = 0; j < v.Num(); ++j) {
    CDizovVector* o = v.Object(j);
    if (o == nullptr) continue;
    switch (kind) {
      case ROTATE_RIGHT: o->RotRight(); break;
      case ROTATE_LEFT: o->RotLeft(); break;
      case ROTATE_MIRROR: o->Mirror(); break;
      case ROTATE_UPSIDE_DOWN: o->UpsideDown(); break;
      case ROTATE_180: o->Rot180(); break;
    }
  }
}

}  // namespace

void CDizovEngine::TrimOffset(int w, int h, int anchor, int* x, int* y) const {
  int ox = 0, oy = 0;
  if (!AnchorOffset(Width(), Height(), w, h, anchor, &ox, &oy)) return;
  if (x != nullptr) *x = ox;
  if (y != nullptr) *y = oy;
}

bool CDizovEngine::Resize(int w, int h, int anchor, bool crop, TProgressCallback progress) {
  int ox = 0, oy = 0;
  if (!AnchorOffset(Width(), Height(), w, h, anchor, &ox, &oy)) {
    AnchorOffset(Width(), Height(), w, h, 0, &ox, &oy);
  }
  const NRECT r(ox, oy, w, h);
  return Trim(&r, crop, progress);
}

bool CDizovEngine::Trim(const NRECT* rect, bool crop, TProgressCallback progress) {
  if (rect == nullptr) return true;
  NRECT r = *rect;
  // Layers are cut to the same clamped size as the canvas.
  CDizov::ForceResolution(r.width, r.height);
  working = true;
  OnResize(r.width, r.height);
  const std::vector<int> saved = GetActiveSelected();
  const int n = layers.num, m = selects.num;
  for (int i = 0; i < n; ++i) {
    layers.items[i]->Trim(&r, crop);
    CallbackStep(progress, i, n + m);
  }
  for (int j = 0; j < m; ++j) {
    selects.items[j]->Trim(&r);
    CallbackStep(progress, n + j, n + m);
  }
  for (CDizovGuideData& g : guides) {
    if (g.dir == 0) g.pos -= r.x;
    if (g.dir == 1) g.pos -= r.y;
  }
  for (CSnapData& s : snaps) s.Move(-r.x, -r.y);
  if (align != nullptr) align->Move(-r.x, -r.y);
  SetActiveSelected(saved);
  working = false;
  return true;
}

bool CDizovEngine::Resample(int w, int h, TResampleType, TProgressCallback progress) {
  CDizov::ForceResolution(w, h);
  working = true;
  const double sx = double(w) / Width(), sy = double(h) / Height();
  OnResize(w, h);
  const std::vector<int> saved = GetActiveSelected();
  const int n = layers.num, m = selects.num;
  for (int i = 0; i < n; ++i) {
    CCallbackInfo::SetPhase(i, n + m);
    layers.items[i]->Resample(sx, sy, true, progress);
  }
  for (int j = 0; j < m; ++j) {
    CCallbackInfo::SetPhase(n + j, n + m);
    selects.items[j]->Resample(Width(), Height(), progress);
  }
  CCallbackInfo::InitPhase();
  for (CDizovGuideData& g : guides) {
    if (g.dir == 0) g.pos *= sx;
    if (g.dir == 1) g.pos *= sy;
  }
  for (CSnapData& s : snaps) s.Mul(sx, sy);
  if (align != nullptr) align->Mul(sx, sy);
  SetActiveSelected(saved);
  working = false;
  return true;
}

bool CDizovEngine::Rotate(TRotateType kind, TProgressCallback progress) {
  if (kind < ROTATE_RIGHT || kind > ROTATE_180) return true;
  working = true;
  const std::vector<int> saved = GetActiveSelected();
  const int n = layers.num, m = selects.num;
  const int cw = Width(), ch = Height();
  TurnScratch scratch;
  for (int i = 0; i < n; ++i) {
    CDizovLayer* layer = layers.items[i];
    const int w0 = layer->Width(), h0 = layer->Height();
    CallbackStep(progress, i, n + m);
    const int dx = w0 - cw, dy = h0 - ch;
    CDizovLayerMask* mask = layer->Mask();
    const int mdx = mask != nullptr ? mask->Width() - cw : 0;
    const int mdy = mask != nullptr ? mask->Height() - ch : 0;
    const unsigned long long maxCount = layer->MaxTileEditCount();

    if (layer->TypeBitmap()) {
      const auto [x, y] = TurnedOffset(kind, dx, dy, layer->OfsX(), layer->OfsY());
      layer->SetOffset(x, y);
    }
    if (mask != nullptr) {
      const auto [x, y] = TurnedOffset(kind, mdx, mdy, mask->OfsX(), mask->OfsY());
      mask->SetOffset(x, y);
    }

    switch (layer->Type()) {
      case LAYER_64BPP: TurnImage(kind, layer->img64, scratch.s64); break;
      case LAYER_32BPP:
      case LAYER_PEN: TurnImage(kind, layer->img32, scratch.s32); break;
      case LAYER_16BPP: TurnImage(kind, layer->img16, scratch.s16); break;
      case LAYER_8BPP: TurnImage(kind, layer->img8, scratch.s8); break;
      case LAYER_1BPP: TurnImage(kind, layer->img1, scratch.s1); break;
      case LAYER_VECTOR:
        TurnVectorObjects(layer, kind);
        if (QuarterTurn(kind)) TurnImage(kind, layer->img32, scratch.s32);
        break;
      default: break;
    }
    if (mask != nullptr) TurnImage(kind, mask->image, scratch.s16);

    // The turned image keeps exactly the turned layout (no re-lay to the canvas): two opposite
    // turns then give every layer back its size and offset, which older undo steps packed
    // against.
    if (layer->IsPen()) layer->Pen().Rotate(kind, cw, ch);
    if (QuarterTurn(kind)) {
      layer->AfterResize(h0, w0);
    } else {
      layer->AfterResize(w0, h0);
    }
    // The layer and every folder above it; each ancestor is looked up from the bottom.
    layer->Edit();
    for (int id = layer->ParentID(); id != -1;) {
      CDizovLayer* parent = FindLayerByID(id);
      if (parent == nullptr) break;
      parent->Edit();
      id = parent->ParentID();
    }
    layer->SetTileEditCount(maxCount + 1);
  }
  for (int j = 0; j < m; ++j) {
    CDizovSelect* s = selects.items[j];
    CallbackStep(progress, n + j, n + m);
    TurnImage(kind, s->mask, scratch.s8);
    for (int r = 0; r < s->mask.Rows(); ++r) {
      for (int c = 0; c < s->mask.Columns(); ++c) s->mask.OptimizeTile(c, r, true);
    }
    s->ants.GetRegion(&s->mask);
    s->mipmap.source = &s->mask;
    s->ResizeMipmap();
    s->OnUpdate();
  }
  int w = cw, h = ch;
  if (QuarterTurn(kind)) {
    std::swap(w, h);
    CDizovComicGuide& g = comicGuide;
    if (g.visible && !g.spread) {
      // Each size keeps its own unit.
      std::swap(g.outerWidth, g.outerHeight);
      std::swap(g.outerWidthUnit, g.outerHeightUnit);
      std::swap(g.innerWidth, g.innerHeight);
      std::swap(g.innerWidthUnit, g.innerHeightUnit);
    }
  }
  OnResize(w, h);
  SetActiveSelected(saved);
  working = false;
  return true;
}

void CDizovEngine::OnLayerResize(CDizovLayer* layer) {
  density.ResizeDensity(Width(), Height());
  if (layer == nullptr) return;
  switch (layer->Type()) {
    case LAYER_64BPP: layer->mip64.ResizeLevels(); break;
    case LAYER_32BPP: layer->mip32.ResizeLevels(); break;
    case LAYER_16BPP: layer->mip16.ResizeLevels(); break;
    case LAYER_8BPP: layer->mip8.ResizeLevels(); break;
    case LAYER_1BPP: layer->mip1.ResizeLevels(); break;
    default: break;
  }
}

void CDizovEngine::ResizeLayerThumb() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->UpdateThumb();
}

}  // namespace kelm
