// Compositing steps of their own: erasing through other layers, the unified
// brush with its sub-strokes, destinations and merges, liquify handed to the
// document, the blur brush's blend, the stamp and the pattern brush.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "dizov/brush/brush_composite_blit.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

using composite_detail::Blit;

// Truncating v / 255 for a product of two values in 0..255: 254 gives 255 >> 8 = 0, 255 gives 257
// >> 8 = 1, and 65025 gives 65280 >> 8 = 255. Larger products need a real division, as in
// GaussBlendT.
constexpr int Div255(int64_t v) { return int((v + ((v + 1) >> 8) + 1) >> 8); }

// Erase-through on one layer image: every cell the stroke reaches for the first
// time is saved into the layer's pre-stroke copy, the rectangle is restored
// from it and the density erased.
template <class I>
void EraseLayer(I &img, I &copy, CDirtyRect &copyDirty, const NRECT &layerRect,
                const NRECT &canvasRect,
                const CImageTile<CImage16, 128> *density, int ox, int oy,
                TBltType t, int opacity) {
  // The order matters: the newly reached cells are saved while img still holds their pre-stroke
  // pixels. Saving after the restore or the erase would put changed pixels into the copy.
  copyDirty.Add(&layerRect);
  // Kept per thread so that its storage is reused between calls, hence the clear before it is
  // filled.
  thread_local std::vector<NRECT> cells;
  cells.clear();
  copyDirty.GetRectsOnce(cells);
  const int unit = copyDirty.Unit();
  // The rectangles are in pixels and CopyTile takes a column and row: with a unit of 128, a cell
  // at x = 256 is column 2.
  for (const NRECT &c : cells)
    copy.CopyTile(c.x / unit, c.y / unit, img);
  // Each pass erases from the pre-stroke pixels. Without this, overlapping updates of one stroke
  // would subtract the density from the same pixels again.
  img.Copy(copy, &layerRect);
  CBltInfo<typename I::PixelType> rec;
  rec.type = t;
  // The opacity must already be in the range of this depth's channel, as the cast does not scale
  // it. The callers pass Opacity16 for 64-bit layers and Opacity8 for the others.
  rec.opacity = typename CBltInfo<typename I::PixelType>::TChannel(opacity);
  // Blit wants the destination rectangle and adds (ox, oy) itself to find the density. With an
  // offset of 40, canvas x = 300 becomes layer x = 260, and the density is read at 300 again.
  NRECT lr = canvasRect;
  lr.Move(-ox, -oy);
  Blit(&rec, &img, density, lr, ox, oy, true);
}

} // namespace

// ---- Erase-through ----

void CDizovBrush::UpdateBlt_EraseThrough(CBrushInfo *info,
                                         const NRECT &canvasRect,
                                         CImageTile<CImage16, 128> *density,
                                         CImageTile<CImage64, 128> *) {
  CDizovEngine *engine = buffer.engine;
  if (engine == nullptr || info == nullptr || density == nullptr)
    return;
  const CDizovLayer *active = engine->ActiveLayer();
  // The folder whose direct children may be erased: the active folder itself, or the parent of an
  // active layer, so that its siblings are reached.
  int scope = -1;
  if (active != nullptr)
    scope = active->IsFolder() ? active->ID() : active->ParentID();
  const int kind = info->unified.EraseThroughType();
  // For a brush that is neither unified nor an eraser, the loop below changes no pixels.
  const bool erases = info->IsUnified() || info->IsEraser();
  for (int i : engine->ThroughBrushIndex(
           &canvasRect, kind == CBrushUnified::ERASE_SELECTED, true)) {
    CDizovLayer *l = engine->LayerAt(i);
    if (l == nullptr)
      continue;
    // Only the direct parent is compared, so layers in a nested folder are passed over. Without an
    // active layer, folder mode erases nothing.
    if (kind == CBrushUnified::ERASE_FOLDER &&
        (active == nullptr || l->ParentID() != scope)) {
      continue;
    }
    // Layers have offsets of their own, so the canvas rectangle is converted afresh for each one.
    NRECT lr = canvasRect;
    lr.Move(-l->OfsX(), -l->OfsY());
    const int ox = l->OfsX(), oy = l->OfsY();
    // The colour depths lose alpha through BLT_SUB_ALPHA2, while the single-channel depths have
    // their value itself reduced through BLT_SUB. One copyDirty per layer serves whichever depth
    // it has.
    switch (l->Type()) {
    case LAYER_64BPP:
      if (erases) {
        EraseLayer(l->img64, l->copy64, l->copyDirty, lr, canvasRect, density,
                   ox, oy, BLT_SUB_ALPHA2, info->Opacity16());
      }
      break;
    case LAYER_32BPP:
      if (erases) {
        EraseLayer(l->img32, l->copy32, l->copyDirty, lr, canvasRect, density,
                   ox, oy, BLT_SUB_ALPHA2, info->Opacity8());
      }
      break;
    case LAYER_8BPP:
      if (erases) {
        EraseLayer(l->img8, l->copy8, l->copyDirty, lr, canvasRect, density, ox,
                   oy, BLT_SUB, info->Opacity8());
      }
      break;
    case LAYER_1BPP:
      // Unified brushes leave 1-bit layers as they are; only the eraser erases
      // them.
      if (info->IsEraser()) {
        EraseLayer(l->img1, l->copy1, l->copyDirty, lr, canvasRect, density, ox,
                   oy, BLT_SUB, info->Opacity8());
      }
      break;
    default:
      break;
    }
  }
}

void CDizovBrush::UpdateBlt_EraseThroughOne(CBrushInfo *info,
                                            const NRECT &canvasRect) {
  // The rectangle stays in canvas coordinates, and the density is that of sub-stroke 0.
  UpdateBlt_EraseThrough(info, canvasRect, buffer.densU16[0], nullptr);
}

// ---- Liquify ----

void CDizovBrush::UpdateBlt_Liquify(CBrushInfo *info, const NRECT &r) {
  CDizovEngine *engine = buffer.engine;
  if (engine == nullptr)
    return;
  const CDizovLayer *active = engine->ActiveLayer();
  if (active == nullptr)
    return;
  // r is in the active layer's coordinates, while the engine is given canvas coordinates, so the
  // layer's offset is added here.
  NRECT moved = r;
  moved.Move(active->OfsX(), active->OfsY());
  engine->ApplyLiquify(info, &moved, true, false);
}

// ---- Unified ----

namespace {

// One depth of the unified compositing: the layer, its pre-stroke copy and the
// work image.
template <class I> struct UnifiedTarget {
  // The pointers are borrowed from the brush buffer and may be null. layer and copy are in layer
  // coordinates, work is in canvas coordinates. Mixing the two up shifts the result by the layer
  // offset.
  I *layer;
  I *copy;
  I *work;
};

template <class P> using RecOf = CBltInfo<P>;

template <class P>
constexpr bool kColour = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

// The blit type of one depth from the 1/8/16 and the 32/64-bit choice.
template <class P>
TBltType DepthType(TBltType t1, TBltType t8, TBltType t16, TBltType t32) {
  // P is fixed at compile time, so one of these returns applies to each depth. Both 32- and 64-bit
  // fall through to t32.
  if constexpr (std::is_same_v<P, TBpp1>)
    return t1;
  if constexpr (std::is_same_v<P, TBpp8>)
    return t8;
  if constexpr (std::is_same_v<P, TBpp16>)
    return t16;
  return t32;
}

template <class P>
typename RecOf<P>::TChannel BrushOpacity(const CBrushInfo *info) {
  // The 16- and 64-bit depths have 16-bit channels and take the 16-bit opacity. The others, 1-bit
  // included, take the 8-bit one.
  if constexpr (std::is_same_v<P, TBpp16> || std::is_same_v<P, TBpp64>) {
    return uint16_t(info->Opacity16());
  } else {
    return uint8_t(info->Opacity8());
  }
}

template <class P>
P MonoColour(const CBrushUnifiedStroke &s, const CDizovBrushUpdateInfo *up) {
  // The sub-stroke's special colour wins over the background choice, which wins over the
  // foreground. Depths of one channel cannot hold that special colour and take their full value
  // instead: 1, 255 or 65535.
  const bool bg = s.DrawColorBG();
  if constexpr (std::is_same_v<P, TBpp1>) {
    return TBpp1{uint8_t(
        s.DrawColorSpec() ? 1 : (bg ? up->ColorBG1() : up->ColorFore1()))};
  } else if constexpr (std::is_same_v<P, TBpp8>) {
    return TBpp8{uint8_t(
        s.DrawColorSpec() ? 255 : (bg ? up->ColorBG8() : up->ColorFore8()))};
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    return TBpp16{uint16_t(s.DrawColorSpec()
                               ? 65535
                               : (bg ? up->ColorBG16() : up->ColorFore16()))};
  } else if constexpr (std::is_same_v<P, TBpp32>) {
    return s.DrawColorSpec() ? s.strokeColorSpec
                             : (bg ? up->colorBG : up->colorFore);
  } else {
    return s.DrawColorSpec() ? Bpp64(s.strokeColorSpec)
                             : (bg ? up->ColorBG64() : up->ColorFore64());
  }
}

} // namespace

// Composites the enabled sub-strokes into one layer; r is in layer coordinates. A single stroke
// that does not go below is blended straight onto the layer. Otherwise the sub-strokes are first
// combined in the work image, which is then merged as one. Returns false when the layer, or a work
// image that is needed, is null, and true otherwise.
template <class I>
static bool UnifiedDepth(CDizovBrush &b, CBrushInfo *info,
                         CDizovBrushUpdateInfo *up, const NRECT &r, int kind,
                         UnifiedTarget<I> t) {
  using P = typename I::PixelType;
  CDizovBrushBuffer &buf = b.Buffer();
  CBrushUnified &u = info->unified;
  const bool erasing = b.TmpEraser() || u.Eraser();
  // Without an engine there are no other layers to reach and UpdateBlt_EraseThrough would return
  // at once, so the erasing then goes to this layer alone.
  const bool eraseThrough =
      erasing && u.EraseThrough() && buf.engine != nullptr;
  // Erasing needs coverage and no colour, and 1- and 16-bit layers hold no colour, so these cases
  // use the 16-bit density whatever destination the brush asks for.
  const bool mono =
      u.DestMono() || erasing || kind == LAYER_KIND_1 || kind == LAYER_KIND_16;
  const bool plain =
      !erasing &&
      (kind == LAYER_KIND_8 || kind == LAYER_KIND_32 || kind == LAYER_KIND_64);
  const bool colourDest = u.DestColor() && plain;
  const bool above = u.OrderAbove(), below = u.OrderBelow();
  const bool belowDraw = below && !u.Eraser();
  const int strokes = u.StrokeNum();
  // The direct way saves the clearing and merging of the work image. It is closed to the below
  // order, which needs the stroke apart from the old pixels.
  const bool direct = strokes == 1 && !belowDraw;
  const int ox = b.LayerOfsX(), oy = b.LayerOfsY();
  // The same area in the coordinates of the density and work buffers: with an offset of 128, layer
  // x = 10 is canvas x = 138.
  NRECT canvas = r;
  canvas.Move(ox, oy);
  if (t.layer == nullptr)
    return false;

  // Colour images reach only 8-, 32- and 64-bit layers.
  constexpr bool kTakesColour =
      !std::is_same_v<P, TBpp1> && !std::is_same_v<P, TBpp16>;
  if constexpr (kTakesColour) {
    // Here the colour buffer holds the finished pixels, so they replace the layer's instead of
    // being blended as sub-strokes, and the function ends without reaching the loop below.
    if (u.DestLayer() && plain) {
      b.AddDirtyDensityU(&canvas, 0, kind);
      const CBrushUnifiedStroke &s0 = u.Stroke(0);
      RecOf<P> cp;
      cp.type = BLT_COPY;
      // At full opacity buffer 0 goes into the layer as it is, and so it does for smudge and blur
      // mixing whatever the opacity.
      if (info->opacity == 1.0 || s0.MixColorSmudge() || s0.MixColorBlur()) {
        Blit(&cp, t.layer, buf.densU64[0], r, ox, oy, true);
      } else if (buf.densU64[1] != nullptr) {
        // Buffer 1 serves as scratch: it takes the pre-stroke pixels, buffer 0 is mixed in by the
        // opacity, and the outcome is copied to the layer. Mixing from the copy keeps repeated
        // passes from adding up.
        RecOf<TBpp64> c64;
        c64.type = BLT_COPY;
        // The offsets are negated because this blit runs from layer to canvas coordinates: with an
        // offset of 128, canvas x = 138 reads the copy at 10 and is written at 138.
        Blit(&c64, buf.densU64[1], t.copy, canvas, -ox, -oy, true);
        RecOf<TBpp64> mix;
        mix.type = BLT_MIX;
        mix.opacity = uint16_t(info->Opacity16());
        Blit(&mix, buf.densU64[1], buf.densU64[0], canvas, 0, 0, true, true);
        Blit(&cp, t.layer, buf.densU64[1], r, ox, oy, true);
      }
      return true;
    }
  }

  // The destination of the sub-strokes: the layer itself, or the work image of
  // its depth.
  I *dst = direct ? t.layer : t.work;
  if (dst == nullptr)
    return false;
  // The work image shares the canvas coordinates of the density, so it needs no offset; the layer
  // does.
  const int dox = direct ? ox : 0, doy = direct ? oy : 0;
  const bool sameSpace = !direct;
  // The work image still holds the previous pass. It is set to zero in this area so that only the
  // current sub-strokes are merged.
  if (!direct) {
    RecOf<P> clear;
    clear.type = BLT_COPY;
    clear.color = P{};
    dst->Fill(&clear, canvas.x, canvas.y, canvas.width, canvas.height);
  }
  // The density covers the stroke so far, not just the newest dab, so the layer goes back to its
  // pre-stroke pixels before it is blended again.
  const bool restored = above || u.Eraser();
  if (restored && t.copy != nullptr)
    t.layer->Copy(*t.copy, &r);
  // The layer is emptied here because the stroke goes in first and the pre-stroke copy is laid
  // over it at the end.
  if (belowDraw) {
    RecOf<P> clear;
    clear.type = BLT_COPY;
    clear.color = P{};
    t.layer->Fill(&clear, r.x, r.y, r.width, r.height);
  }
  const bool gamma = CDizov::DrawGamma();
  // Marks the first enabled sub-stroke, which need not be number 0. Nothing lies under it yet, so
  // its clipping, mask and stencil settings are ignored.
  bool first = true;
  for (int k = 0; k < 3; ++k) {
    const CBrushUnifiedStroke &s = u.Stroke(k);
    if (!s.Enabled())
      continue;
    bool j = first ? false : s.MergeClipping();
    // With protected alpha, a direct stroke always gets j, as it paints on the layer itself. In
    // the work image j follows the sub-stroke's own clipping setting.
    j = b.ProtectAlpha() ? (j || direct) : (j && (belowDraw || strokes > 1));
    // A direct stroke has no later merge, so it must use the brush's blend now. Otherwise the
    // sub-strokes use their own blends among themselves and the brush's comes in mergeWork.
    const TBlendMode mode = direct ? info->blend : s.Blend();
    TBltType type =
        DepthType<P>(BLT_OR, BLT_NORMAL, BLT_NORMAL, GetBltType(mode, j));
    // Mask and stencil cut into what the earlier sub-strokes left in the work image instead of
    // painting. If both are set, the stencil wins because it is tested last.
    if (!first) {
      if (s.MergeMask())
        type = DepthType<P>(BLT_SUB, BLT_SUB, BLT_SUB, BLT_SUB_ALPHA2);
      if (s.MergeStencil())
        type = DepthType<P>(BLT_SUB_I, BLT_SUB_I, BLT_SUB_I, BLT_SUB_ALPHA2_I);
    }
    // This overrides every blend chosen above. In the work image an erasing stroke is still drawn
    // as coverage, and the subtraction is left to mergeWork.
    if (direct && erasing)
      type = DepthType<P>(BLT_SUB, BLT_SUB2, BLT_SUB, BLT_SUB_ALPHA2);
    first = false;
    RecOf<P> rec;
    rec.type = type;
    rec.linear = gamma;
    // The brush opacity is given here only over restored pixels. Strokes bound for the work image
    // leave it to mergeWork, or it would be applied twice.
    if (direct && restored)
      rec.opacity = BrushOpacity<P>(info);
    rec.texture = s.Texture2_Stroke(erasing && s.TextureInvertErasing());
    rec.textureMode = s.TextureOp();
    rec.textureDensity = s.TextureEffect8();
    rec.textureX = b.TextureOfsX(k);
    rec.textureY = b.TextureOfsY(k);
    // UpdateBlt_EraseThrough takes the canvas rectangle and does its own saving, restoring and
    // subtracting on each layer, so rec is not used on this path.
    if (eraseThrough && strokes == 1) {
      b.UpdateBlt_EraseThrough(info, canvas, buf.densU16[0], nullptr);
    } else if (mono) {
      // The 16-bit density gives only coverage; the colour comes from the record. The rectangle
      // must be in the coordinates of dst, hence the choice between r and canvas.
      rec.color = MonoColour<P>(s, up);
      const NRECT where = direct ? r : canvas;
      Blit(&rec, dst, buf.densU16[k], where, dox, doy, true, sameSpace);
    }
    if constexpr (kTakesColour) {
      // These buffers carry a colour per pixel, so this blit draws on the 64-bit image and not on
      // one stroke colour.
      if (colourDest) {
        const NRECT where = direct ? r : canvas;
        Blit(&rec, dst, buf.densU64[k], where, dox, doy, true, sameSpace);
      }
    }
  }
  // The work image into the layer, with the brush's opacity and blend.
  const auto mergeWork = [&] {
    RecOf<P> rec;
    rec.linear = gamma;
    rec.opacity = BrushOpacity<P>(info);
    // When erasing, the work image is coverage to take away, so the brush's blend is not
    // consulted.
    rec.type =
        erasing ? DepthType<P>(BLT_SUB, BLT_SUB, BLT_SUB, BLT_SUB_ALPHA2)
                : DepthType<P>(BLT_OR, BLT_NORMAL, BLT_NORMAL, b.BltType(info));
    if constexpr (std::is_same_v<P, TBpp1>) {
      composite_detail::Rect(&rec, t.layer, t.work, r, ox, oy);
    } else {
      Blit(&rec, t.layer, t.work, r, ox, oy, true);
    }
  };
  if (!direct && restored && !eraseThrough)
    mergeWork();
  if (!belowDraw || eraseThrough)
    return true;
  // Below: the stroke under what was there before it.
  mergeWork();
  // The old pixels go over the stroke, which therefore shows where they are absent or translucent.
  // Layer and copy share coordinates, so r serves both; a 1-bit layer just joins the set bits.
  if (t.copy != nullptr) {
    RecOf<P> over;
    over.type = DepthType<P>(BLT_OR, BLT_NORMAL, BLT_NORMAL, BLT_NORMAL_DA);
    over.linear = gamma;
    t.layer->Blt(&over, r.x, r.y, *t.copy, r.x, r.y, r.width, r.height);
  }
  return true;
}

// Picks the layer, copy and work image of the given depth; r is in layer coordinates. The result
// is false for an unknown kind and whenever UnifiedDepth had nothing to draw on.
bool CDizovBrush::UpdateBlt_Unified(CBrushInfo *info, CDizovBrushUpdateInfo *up,
                                    const NRECT &r, int layerKind) {
  if (info == nullptr || up == nullptr)
    return false;
  switch (layerKind) {
  case LAYER_KIND_64:
    return UnifiedDepth(*this, info, up, r, layerKind,
                        UnifiedTarget<CImageTile<CImage64, 128>>{
                            buffer.layer64, buffer.copy64, buffer.uni64});
  case LAYER_KIND_32:
    return UnifiedDepth(*this, info, up, r, layerKind,
                        UnifiedTarget<CImageTile<CImage32, 128>>{
                            buffer.layer32, buffer.copy32, buffer.uni32});
  case LAYER_KIND_16:
    return UnifiedDepth(*this, info, up, r, layerKind,
                        UnifiedTarget<CImageTile<CImage16, 128>>{
                            buffer.layer16, buffer.copy16, buffer.uni16});
  case LAYER_KIND_8:
    return UnifiedDepth(*this, info, up, r, layerKind,
                        UnifiedTarget<CImageTile<CImage8, 128>>{
                            buffer.layer8, buffer.copy8, buffer.uni8});
  case LAYER_KIND_1:
    return UnifiedDepth(*this, info, up, r, layerKind,
                        UnifiedTarget<CImageTile<CImage1, 128>>{
                            buffer.layer1, buffer.copy1, buffer.uni1});
  default:
    return false;
  }
}

// ---- Gauss blend ----

namespace {

// Fades from base to blur by an 8-bit weight: 0 keeps the base value, 255 takes the blur. With
// base 100, blur 200 and weight 128, the result is (25600 + 12700) / 255 = 150. The images share
// layer coordinates, while the weight is read in canvas coordinates, at (x + ox, y + oy).
template <class I>
void GaussBlendT(const NRECT &r, I *dst, const I *blur, const I *base,
                 const CImageTile<CImage8, 128> *weight, int ox, int oy,
                 bool protectAlpha) {
  if (dst == nullptr || base == nullptr || weight == nullptr)
    return;
  using P = typename I::PixelType;
  const NRECT whole(0, 0, dst->Width(), dst->Height());
  const NRECT rc = NRECT::And(&r, &whole);
  for (int y = rc.y; y < rc.Bottom(); ++y) {
    for (int x = rc.x; x < rc.Right(); ++x) {
      const P e = base->PixelGet(x, y);
      // A missing blur image counts as zero pixels, so the base then fades towards nothing.
      const P f = blur != nullptr ? blur->PixelGet(x, y) : P{};
      const int h = weight->PixelGet(x + ox, y + oy).v;
      // Truncating v / 255. The shift form (v + ((v + 1) >> 8) + 1) >> 8 equals it only up to
      // 255 x 255: with 16-bit channels it loses one, so weight 0 would not keep the base.
      const auto mix = [h](int64_t fv, int64_t ev) { return (fv * h + ev * (255 - h)) / 255; };
      P out;
      if constexpr (std::is_same_v<P, TBpp8>) {
        out.v = uint8_t(mix(f.v, e.v));
      } else {
        using C = decltype(out.r);
        // The colour stored under zero alpha is not visible, and mixing it in would tint the edge
        // of the blur. The blur's colour is taken whole, and at weight 0 the alpha stays 0, so
        // nothing shows.
        if (e.a == 0) {
          out.r = f.r, out.g = f.g, out.b = f.b;
        } else {
          out.r = C(mix(f.r, e.r));
          out.g = C(mix(f.g, e.g));
          out.b = C(mix(f.b, e.b));
        }
        out.a = protectAlpha ? e.a : C(mix(f.a, e.a));
      }
      // The weight is already in the mixed value, so the pixel is replaced and not blended a
      // second time.
      dst->PixelSet(x, y, out);
    }
  }
}

} // namespace

void CDizovBrush::GaussBlend(const NRECT &r, CImageTile<CImage64, 128> *dst,
                             CImageTile<CImage64, 128> *blur,
                             CImageTile<CImage64, 128> *base,
                             CImageTile<CImage8, 128> *weight) {
  GaussBlendT(r, dst, blur, base, weight, layerOfsX, layerOfsY, protectAlpha);
}

void CDizovBrush::GaussBlend(const NRECT &r, CImageTile<CImage32, 128> *dst,
                             CImageTile<CImage32, 128> *blur,
                             CImageTile<CImage32, 128> *base,
                             CImageTile<CImage8, 128> *weight) {
  GaussBlendT(r, dst, blur, base, weight, layerOfsX, layerOfsY, protectAlpha);
}

// An 8-bit layer has no separate alpha, so protectAlpha has no effect here: the single value is
// mixed by the weight.
void CDizovBrush::GaussBlend(const NRECT &r, CImageTile<CImage8, 128> *dst,
                             CImageTile<CImage8, 128> *blur,
                             CImageTile<CImage8, 128> *base,
                             CImageTile<CImage8, 128> *weight) {
  GaussBlendT(r, dst, blur, base, weight, layerOfsX, layerOfsY, protectAlpha);
}

// ---- Stamp ----

void CDizovBrush::BltStamp(CImageTile<CImage32, 128> *dst,
                           CImageTile<CImage32, 128> *src, const NRECT &r,
                           CImageTile<CImage8, 128> *mask, int srcDx, int srcDy,
                           int maskDx, int maskDy) {
  // The source may be null, in which case an all-zero colour is drawn through the mask. The
  // rectangle is in dst coordinates, and the two offset pairs lead from there to source and mask.
  if (dst == nullptr || mask == nullptr)
    return;
  const NRECT whole(0, 0, dst->Width(), dst->Height());
  const NRECT rc = NRECT::And(&r, &whole);
  for (int y = rc.y; y < rc.Bottom(); ++y) {
    for (int x = rc.x; x < rc.Right(); ++x) {
      const int mx = x + maskDx, my = y + maskDy;
      // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails the test
      // against the width.
      if (unsigned(mx) >= unsigned(mask->Width()) ||
          unsigned(my) >= unsigned(mask->Height())) {
        continue;
      }
      const uint8_t m = mask->PixelGet(mx, my).v;
      if (m == 0)
        continue;
      const TBpp32 c =
          src != nullptr ? src->PixelGet(x + srcDx, y + srcDy) : TBpp32{};
      dst->PixelSetDA(x, y, c, m);
    }
  }
}

// ---- Pattern ----

namespace {

// Where a pattern pixel comes from. Images without pixels count as absent: the
// pattern is read with wrap-around, which has no answer for a width or height
// of 0.
struct PatternSource {
  // FindPattern sets at most one of the three pointers. If none is set there is no pattern, and
  // the PatternBlt methods return without drawing.
  const CImage32 *c32 = nullptr;
  const CImage8 *c8 = nullptr;
  const CImage1 *c1 = nullptr;
  // Set for a sub-stroke's material, whose 32-bit pixels are read by other rules than those of a
  // stamp image.
  bool material = false;
};

template <class I> bool HasPixels(const I *img) {
  return img != nullptr && img->Width() > 0 && img->Height() > 0;
}

// Lays the colour over opaque white, so a fully transparent pixel becomes white whatever colour it
// stores. A channel of 100 at alpha 128 gives (12800 + 32385) / 255 = 177.
TBpp32 OverWhite(TBpp32 c) {
  const auto ch = [&](int v) {
    return uint8_t((v * c.a + 255 * (255 - c.a)) / 255);
  };
  return TBpp32{ch(c.b), ch(c.g), ch(c.r), 255};
}

// The plain mean of the channels, without weights: pure red gives 85.
int Grey(TBpp32 c) { return (c.r + c.g + c.b) / 3; }

} // namespace

// The material of sub-stroke 0 for dab 0, else the engine's stamp images (a
// later one set wins).
static PatternSource FindPattern(const CBrushInfo *info, const CImage32 *s32,
                                 const CImage8 *s8, const CImage1 *s1,
                                 bool want8For32, bool colourLayer) {
  PatternSource p;
  double z = 1;
  const CStrokeMaterial *m = info->unified.Stroke(0).SM_Old(0, &z);
  // A material with pixels ends the search here, before the stamp images are looked at.
  if (m != nullptr && HasPixels(&m->image)) {
    p.material = true;
    // The material counts as in colour when its picture is more than a density:
    // the nearest built flag is whether it carries alpha.
    const bool use8 = colourLayer ? want8For32 : !m->hasAlpha;
    // A material without density pixels falls back to its image, even where the density was
    // preferred.
    if (use8 && HasPixels(&m->density)) {
      p.c8 = &m->density;
    } else {
      p.c32 = &m->image;
    }
    return p;
  }
  // The later assignments replace the whole struct, which clears the pointer set before. With all
  // three images present, only the 1-bit one remains.
  if (HasPixels(s32))
    p.c32 = s32;
  if (HasPixels(s8))
    p = PatternSource{nullptr, s8, nullptr, false};
  if (HasPixels(s1))
    p = PatternSource{nullptr, nullptr, s1, false};
  return p;
}

void CDizovBrush::PatternBlt32(CBrushInfo *info, CDizovBrushUpdateInfo *up,
                               const NRECT &r) {
  auto *layer = buffer.layer32;
  if (layer == nullptr || info == nullptr || buffer.density == nullptr)
    return;
  const bool applyColour = info->property.value[0] == 1;
  const bool tone = info->property.value[1] == 1;
  const PatternSource src = FindPattern(info, stampPattern32, stampPattern8,
                                        stampPattern1, applyColour, true);
  if (src.c32 == nullptr && src.c8 == nullptr && src.c1 == nullptr)
    return;
  const auto &dens = buffer.density->dens8;
  const NRECT whole(0, 0, layer->Width(), layer->Height());
  const NRECT rc = NRECT::And(&r, &whole);
  // The colour for patterns that give only coverage: their value replaces the alpha below. It is
  // opaque black when no colour is applied or there is no update info.
  const TBpp32 base =
      applyColour && up != nullptr ? up->colorFore : TBpp32{0, 0, 0, 255};
  for (int y = rc.y; y < rc.Bottom(); ++y) {
    for (int x = rc.x; x < rc.Right(); ++x) {
      // The density is in canvas coordinates, the pattern is read in layer coordinates. The
      // repeats therefore stay fixed to the layer, and neighbouring dabs join without a seam.
      const int m = dens.PixelGet(x + layerOfsX, y + layerOfsY).v;
      if (m == 0)
        continue;
      TBpp32 c = base;
      if (src.c32 != nullptr) {
        const TBpp32 v = src.c32->PixelGetLoop(x, y);
        // A stamp image used with the brush colour acts as a stencil, where dark means opaque:
        // black gives alpha 255, and white or fully transparent gives 0.
        if (!src.material && applyColour) {
          c.a = uint8_t(255 - Grey(OverWhite(v)));
        } else {
          c = v;
        }
      } else if (src.c8 != nullptr) {
        c.a = src.c8->PixelGetLoop(x, y).v;
      } else {
        c.a = (src.c1->PixelGetLoop(x, y).v & 1) != 0 ? 255 : 0;
      }
      // Turns the colour into black whose alpha follows its darkness: alpha 255 at a luminance of
      // 55 gives 200, and white gives 0.
      if (tone)
        c = TBpp32{0, 0, 0, uint8_t(Div255(int64_t{c.a} * (255 - ARGB2Y(c))))};
      if (tmpEraser) {
        // Below 255 the truncated amount is 0, so the write would change nothing. Otherwise only
        // alpha falls, and the colour stays: alpha 200 under pattern alpha 255 and density 128
        // becomes 72.
        if (c.a * m >= 255) {
          TBpp32 l = layer->PixelGet(x, y);
          l.a = uint8_t(std::max(0, l.a - c.a * m / 255));
          layer->PixelSet(x, y, l);
        }
      } else if (protectAlpha) {
        layer->PixelSet(x, y, c, uint8_t(m));
      } else {
        layer->PixelSetDA(x, y, c, uint8_t(m));
      }
    }
  }
}

// The pattern becomes one value g, where dark means high, and the density m says how strongly it
// replaces the layer's value. Translucent pattern pixels lower m, so the layer shows through them.
void CDizovBrush::PatternBlt8(CBrushInfo *info, const NRECT &r) {
  auto *layer = buffer.layer8;
  if (layer == nullptr || info == nullptr || buffer.density == nullptr)
    return;
  const bool tone = info->property.value[1] == 1;
  const PatternSource src = FindPattern(info, stampPattern32, stampPattern8,
                                        stampPattern1, false, false);
  if (src.c32 == nullptr && src.c8 == nullptr && src.c1 == nullptr)
    return;
  const auto &dens = buffer.density->dens8;
  const NRECT whole(0, 0, layer->Width(), layer->Height());
  const NRECT rc = NRECT::And(&r, &whole);
  for (int y = rc.y; y < rc.Bottom(); ++y) {
    for (int x = rc.x; x < rc.Right(); ++x) {
      int m = dens.PixelGet(x + layerOfsX, y + layerOfsY).v;
      if (m == 0)
        continue;
      int g = 0;
      if (src.c32 != nullptr) {
        const TBpp32 p = src.c32->PixelGetLoop(x, y);
        if (src.material) {
          g = 255 - Grey(p);
          if (p.a < 255)
            m = p.a * m / 255;
        } else {
          if (p.a == 0)
            continue;
          if (p.a == 255) {
            g = 255 - Grey(p);
          } else {
            // Both the value and the weight depend on alpha here: black at alpha 128 over white is
            // 127, so g = 128, and a density of 255 drops to 128.
            g = 255 - Grey(OverWhite(p));
            m = p.a * m / 255;
          }
        }
      } else if (src.c8 != nullptr) {
        g = src.c8->PixelGetLoop(x, y).v;
      } else {
        g = (src.c1->PixelGetLoop(x, y).v & 1) != 0 ? 255 : 0;
      }
      // Read before any write, because both the tone formula and the eraser start from the old
      // value.
      const int v = layer->PixelGet(x, y).v;
      // Screens the pattern with the layer, so the result is not below either of them: 100 on 100
      // gives 255 - 94 = 161.
      if (tone)
        g = 255 - Div255(int64_t{255 - g} * (255 - v));
      if (tmpEraser) {
        // As in PatternBlt32, products below 255 would subtract 0, and the result is held at 0
        // from below.
        if (m * g >= 255)
          layer->PixelSet(x, y, TBpp8{uint8_t(std::max(0, v - m * g / 255))});
      } else {
        layer->PixelSet(x, y, TBpp8{uint8_t(g)}, uint8_t(m));
      }
    }
  }
}

// A 1-bit layer has no partial coverage, so the pattern is cut to a bit by thresholds. Painting
// happens at any non-zero density, while erasing needs at least 128.
void CDizovBrush::PatternBlt1(CBrushInfo *info, const NRECT &r) {
  auto *layer = buffer.layer1;
  if (layer == nullptr || info == nullptr || buffer.density == nullptr)
    return;
  const bool tone = info->property.value[1] == 1;
  const PatternSource src = FindPattern(info, stampPattern32, stampPattern8,
                                        stampPattern1, false, false);
  if (src.c32 == nullptr && src.c8 == nullptr && src.c1 == nullptr)
    return;
  const auto &dens = buffer.density->dens8;
  const NRECT whole(0, 0, layer->Width(), layer->Height());
  const NRECT rc = NRECT::And(&r, &whole);
  for (int y = rc.y; y < rc.Bottom(); ++y) {
    for (int x = rc.x; x < rc.Right(); ++x) {
      const int m = dens.PixelGet(x + layerOfsX, y + layerOfsY).v;
      if (m == 0)
        continue;
      bool bit = false;
      if (src.c32 != nullptr) {
        // A pixel skipped below leaves the layer's bit alone, unlike a pattern bit of 0, which
        // clears it when painting without tone.
        const TBpp32 p = src.c32->PixelGetLoop(x, y);
        if (src.material ? p.a < 128
                         : (p.a == 0 && p.r == 0 && p.g == 0 && p.b < 128))
          continue;
        // A mean below 128 without the division: three channels of 127 sum to 381 and set the bit,
        // three of 128 sum to 384 and do not.
        bit = p.r + p.g + p.b < 384;
      } else if (src.c8 != nullptr) {
        bit = src.c8->PixelGetLoop(x, y).v >= 128;
      } else {
        bit = (src.c1->PixelGetLoop(x, y).v & 1) != 0;
      }
      // With tone, clear pattern bits are left out, so painting can only add set bits. Without it,
      // the light parts of the pattern clear the layer.
      if (tone && !bit)
        continue;
      if (tmpEraser) {
        if (m >= 128 && bit)
          layer->PixelSet(x, y, TBpp1{0});
      } else {
        layer->PixelSet(x, y, TBpp1{uint8_t(bit ? 1 : 0)});
      }
    }
  }
}

} // namespace kelm
