// The accumulated stroke composited into the bound layer, per depth. Every update first restores
// the layer's rectangle from its pre-stroke copy and then blends the whole stroke buffer again,
// so compositing the same rectangle twice gives the same pixels and overlapping dabs never build
// up beyond what the buffer holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "dizov/brush/brush_composite_blit.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

using composite_detail::Blit;
using composite_detail::Rect;
using composite_detail::RestoreAndBlit;

// The background flag of the first unified stroke picks the colour; the colours themselves come
// from the update record, so the choice is made afresh on every call.
TBpp32 DrawColor32(const CBrushInfo* info, const CDizovBrushUpdateInfo* up) {
  return info->unified.Stroke(0).DrawColorBG() ? up->colorBG : up->colorFore;
}

TBpp64 DrawColor64(const CBrushInfo* info, const CDizovBrushUpdateInfo* up) {
  return info->unified.Stroke(0).DrawColorBG() ? up->ColorBG64() : up->ColorFore64();
}

// Starts a blend record with nothing but its type set. Callers add opacity, color or linear where
// their blend uses them; fields they leave alone keep what CBltInfo gives them.
template <class P>
CBltInfo<P> Rec(int type) {
  CBltInfo<P> r;
  r.type = TBltType(type);
  return r;
}

// Blur strength of the blur brush: sigma and the margin the blur reads beyond a rectangle.
void BlurSigma(const CBrushInfo* info, double* sigma, int* margin) {
  // The size is a diameter, so half of it is the radius the strength is scaled by.
  const double rad = info->Size() * 0.5;
  // The first property is a percentage that moves sigma from rad / 300 up to rad / 3. With size
  // 300 and p0 = 50, rad is 150 and sigma is 0.5 + 49.5 * 0.5 = 25.25, giving a margin of
  // int(77.75) = 77. Tiny brushes stop at sigma 0.5 and margin 3.
  const double p0 = info->property.value[0];
  *sigma = std::max(0.5, rad / 300 + (rad / 3 - rad / 300) * p0 / 100);
  *margin = int(3 * *sigma + 2);
}

// Blurs the rectangle e of image, whose ends act as the ends of the data.
template <class I>
void BlurInRect(I& image, const NRECT& e, double sigma) {
  // Since the data ends at the border of e, pixels near that border come out differently from a
  // blur of the whole image. The caller therefore passes a rectangle already grown by the margin
  // and uses only its inner part.
  CFilterInfo blur;
  blur.Set(image, nullptr);
  blur.SetRect(&e);
  GaussBlurBox(&blur, image, sigma);
}

// The pre-stroke layer under r, blurred with the margin around it, into the depth's Gauss
// buffer at r (the blend reads it at layer positions).
template <class I>
void BlurredCopy(const CBrushInfo* info, const I* copy, I* gauss, const NRECT& r) {
  // Leaves before the counter is started, so Begin and End stay paired.
  if (copy == nullptr || gauss == nullptr) return;
  double sigma = 0;
  int m = 0;
  BlurSigma(info, &sigma, &m);
  DizovBench()->Begin(BENCH_MB_BLT_BLUR);
  // The blur works on r plus the margin, so that the pixels of r itself see their real neighbours
  // and not an artificial edge.
  NRECT e = r;
  e.Extend(m, m);
  auto rec = Rec<typename I::PixelType>(BLT_COPY);
  // Decided at compile time because the two branches use different pixel types: grey needs a
  // detour through 32 bits, while the other depths are blurred in their own format.
  if constexpr (std::is_same_v<I, CImageTile<CImage8, 128>>) {
    // Grey levels blurred as the colour of an opaque 32-bit image: with alpha 255 everywhere the
    // colour blur is the plain blur of the values.
    CImageTile<CImage32, 128> tmp;
    // The temporary has the full size of the copy, so layer coordinates can be used in it without
    // any shift.
    tmp.Resize(copy->Width(), copy->Height());
    const NRECT whole(0, 0, copy->Width(), copy->Height());
    // The loops touch single pixels, so the grown rectangle is cut to the image first; next to a
    // layer edge the margin reaches outside it.
    const NRECT ec = NRECT::And(&e, &whole);
    for (int y = ec.y; y < ec.Bottom(); ++y) {
      for (int x = ec.x; x < ec.Right(); ++x) {
        const uint8_t v = copy->PixelGet(x, y).v;
        tmp.PixelSet(x, y, TBpp32{v, v, v, 255});
      }
    }
    BlurInRect(tmp, e, sigma);
    // Only r is written back and the margin is dropped. The three colour channels were filled with
    // the same value, so reading b alone is enough.
    const NRECT rc = NRECT::And(&r, &whole);
    for (int y = rc.y; y < rc.Bottom(); ++y) {
      for (int x = rc.x; x < rc.Right(); ++x) gauss->PixelSet(x, y, TBpp8{tmp.PixelGet(x, y).b});
    }
  } else {
    I tmp;
    tmp.Resize(copy->Width(), copy->Height());
    // Only the grown rectangle is filled; the rest of the temporary is not read, because both the
    // blur and the copy back stay inside e.
    tmp.Copy(*copy, &e);
    BlurInRect(tmp, e, sigma);
    // Source and destination positions are the same, which keeps the Gauss buffer aligned with the
    // layer for the blend that follows.
    BltRect(&rec, *gauss, r.x, r.y, tmp, r.x, r.y, r.width, r.height);
  }
  DizovBench()->End(BENCH_MB_BLT_BLUR);
}

}  // namespace

// ---- 64 bits ----

void CDizovBrush::UpdateBlt64(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r) {
  // The rectangle r is in layer coordinates. The stroke buffers are shifted against the layer by
  // layerOfsX and layerOfsY: with an offset of 100, layer column 20 is buffer column 120. The
  // branches below are tested in order and the first match wins, so a brush type and the Bs tests
  // must keep their sequence.
  auto* layer = buffer.layer64;
  auto* copy = buffer.copy64;
  // Liquify and unified brushes have their own compositing and leave here, ahead of the null
  // checks and of the restore step.
  if (type == BRUSH_LIQUIFY) return UpdateBlt_Liquify(info, r);
  if (type == BRUSH_UNIFIED) {
    UpdateBlt_Unified(info, up, r, LAYER_KIND_64);
    return;
  }
  if (layer == nullptr || info == nullptr || up == nullptr) return;
  const int ox = layerOfsX, oy = layerOfsY;
  const bool gamma = CDizov::DrawGamma();
  const TBltType blend = BltType(info);
  // Puts the pre-stroke pixels back inside r. A branch that blends the accumulated buffer has to
  // call this first, or each update would add the same stroke on top of the last one. Without a
  // copy the layer keeps its present pixels.
  const auto restore = [&] {
    if (copy != nullptr) layer->Copy(*copy, &r);
  };
  // The density holds only coverage, so opacity and the single stroke colour are applied here, at
  // blend time.
  if (type == BRUSH_PEN || BsPen()) {
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA : blend);
    rec.opacity = uint16_t(up->Alpha16());
    rec.color = DrawColor64(info, up);
    rec.linear = gamma;
    // The plain pen accumulates in the 16-bit density and the other pen-like brushes in the 8-bit
    // one. RestoreAndBlit is handed the copy itself, which is why only the second path calls
    // restore().
    if (type == BRUSH_PEN) {
      RestoreAndBlit(&rec, layer, copy, buffer.densU16[0], r, ox, oy, false);
    } else {
      restore();
      Blit(&rec, layer, &buffer.density->dens8, r, ox, oy, false);
    }
  } else if (type == BRUSH_ERASE || BsEraser()) {
    // Erasing through is passed on before the restore. It expects the rectangle in buffer
    // coordinates, so a shifted copy of r is made.
    if (type == BRUSH_ERASE && info->TypeEraseThrough()) {
      NRECT s = r;
      s.Move(ox, oy);
      return UpdateBlt_EraseThrough(info, s, buffer.densU16[0], nullptr);
    }
    restore();
    auto rec = Rec<TBpp64>(BLT_SUB_ALPHA2);
    if (type == BRUSH_ERASE) {
      Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
    } else {
      Blit(&rec, layer, &buffer.density->dens8, r, ox, oy, true);
    }
  } else if (BsColorDensity()) {
    // The buffer already carries colour per pixel, so no rec.color is set.
    restore();
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.linear = gamma;
    Blit(&rec, layer, buffer.densU64[0], r, ox, oy, true);
  } else if (type == BRUSH_DOT_AA) {
    restore();
    // With antialiasing the dots blend like other strokes. Without it the hard dot types are used:
    // the temporary eraser comes first, then BLT_DOT if alpha is protected, otherwise BLT_DOT_DA.
    TBltType t = up->antiAlias ? (tmpEraser ? BLT_SUB_ALPHA2 : blend)
                               : (tmpEraser ? BLT_DOT_ERASE : (protectAlpha ? BLT_DOT : BLT_DOT_DA));
    auto rec = Rec<TBpp64>(t);
    rec.opacity = uint16_t(up->Alpha16());
    rec.color = DrawColor64(info, up);
    Rect(&rec, layer, &buffer.density->dens8, r, ox, oy);
  } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
    // The two edge masks are first coloured into one buffer, foreground and then background, so
    // the second lies over the first where they meet. Only the finished mix is blended into the
    // layer, which lets the blend mode act once on the pair.
    restore();
    auto* cb = buffer.densU64[0];
    if (cb == nullptr) return;
    auto a = Rec<TBpp64>(BLT_NORMAL_DA);
    a.color = up->ColorFore64();
    Blit(&a, cb, buffer.edge0, r, ox, oy, true, true);
    a.color = up->ColorBG64();
    Blit(&a, cb, buffer.edge1, r, ox, oy, true, true);
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA : blend);
    rec.linear = gamma;
    Blit(&rec, layer, cb, r, ox, oy, true);
    // The masks are coloured again on the next update, so the mix must start empty or the old
    // colours would remain beneath the new ones.
    cb->Clear();
  } else if (type == BRUSH_AIR) {
    restore();
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.color = DrawColor64(info, up);
    rec.linear = gamma;
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_WC || type == BRUSH_BITMAP || type == BRUSH_BITMAP_WC ||
             type == BRUSH_SCATTER || type == BRUSH_SCATTER_WC) {
    restore();
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.linear = gamma;
    Blit(&rec, layer, buffer.densU64[0], r, ox, oy, true);
  } else if (type == BRUSH_FINGER || type == BRUSH_MIX || type == BRUSH_SCATTER_MIX) {
    // No restore here: the buffer holds finished pixels and BLT_COPY replaces what is in r. The
    // dirty area is registered in buffer coordinates on a copy, because the Blit still needs r in
    // layer coordinates.
    NRECT s = r;
    s.Move(ox, oy);
    AddDirtyDensity64(&s);
    auto rec = Rec<TBpp64>(BLT_COPY);
    Blit(&rec, layer, buffer.densU64[0], r, ox, oy, true);
  } else if (type == BRUSH_BLUR) {
    // The blur is taken from the pre-stroke copy and not from the layer, so repeated updates of
    // the same rectangle do not blur an already blurred result.
    BlurredCopy(info, copy, buffer.gauss64, r);
    GaussBlend(r, layer, buffer.gauss64, copy, &buffer.density->dens8);
  } else if (type == BRUSH_ROLLER) {
    restore();
    auto rec = Rec<TBpp64>(tmpEraser ? BLT_SUB_ALPHA : blend);
    // Opacity 1.0 becomes 65535 and the fraction is cut off: 0.5 gives 32767.
    rec.opacity = uint16_t(up->opacity * 65535);
    if (buffer.densU64[0] != nullptr) {
      // The layer position is r as it stands, and the offset is added only on the buffer side.
      layer->Blt(&rec, r.x, r.y, *buffer.densU64[0], r.x + ox, r.y + oy, r.width, r.height);
    }
  }
}

// ---- 32 bits ----

void CDizovBrush::UpdateBlt32(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r) {
  auto* layer = buffer.layer32;
  auto* copy = buffer.copy32;
  if (type == BRUSH_LIQUIFY) return UpdateBlt_Liquify(info, r);
  if (type == BRUSH_UNIFIED) {
    UpdateBlt_Unified(info, up, r, LAYER_KIND_32);
    return;
  }
  if (layer == nullptr || info == nullptr || up == nullptr) return;
  const int ox = layerOfsX, oy = layerOfsY;
  const bool gamma = CDizov::DrawGamma();
  const TBltType blend = BltType(info);
  const auto restore = [&] {
    if (copy != nullptr) layer->Copy(*copy, &r);
  };
  // The address is formed for every brush type that gets this far, so buffer.density has to exist
  // even for those that never read it.
  auto* dens8 = &buffer.density->dens8;
  if (type == BRUSH_PEN || BsPen()) {
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA : blend);
    rec.opacity = uint8_t(up->Alpha8());
    rec.color = DrawColor32(info, up);
    rec.linear = gamma;
    // At this depth both kinds of pen read the 8-bit density, so one combined restore and blend
    // serves them.
    RestoreAndBlit(&rec, layer, copy, dens8, r, ox, oy, false);
  } else if (type == BRUSH_ERASE || BsEraser()) {
    if (type == BRUSH_ERASE && info->TypeEraseThrough()) {
      NRECT s = r;
      s.Move(ox, oy);
      return UpdateBlt_EraseThrough(info, s, buffer.densU16[0], nullptr);
    }
    restore();
    auto rec = Rec<TBpp32>(BLT_SUB_ALPHA2);
    if (type == BRUSH_ERASE) {
      Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
    } else {
      Blit(&rec, layer, dens8, r, ox, oy, true);
    }
  } else if (BsColorDensity()) {
    restore();
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.linear = gamma;
    Blit(&rec, layer, buffer.dens32, r, ox, oy, true);
  } else if (type == BRUSH_DOT_AA) {
    restore();
    TBltType t = up->antiAlias ? (tmpEraser ? BLT_SUB_ALPHA2 : blend)
                               : (tmpEraser ? BLT_DOT_ERASE : (protectAlpha ? BLT_DOT : BLT_DOT_DA));
    auto rec = Rec<TBpp32>(t);
    rec.opacity = uint8_t(up->Alpha8());
    rec.color = DrawColor32(info, up);
    Rect(&rec, layer, dens8, r, ox, oy);
  } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
    restore();
    auto* cb = buffer.dens32;
    if (cb == nullptr) return;
    // A second property of 1 exchanges the colours of the two edges. The order of drawing stays
    // the same, so edge1 still ends up on top.
    const bool swap = info->property.value[1] == 1;
    auto a = Rec<TBpp32>(BLT_NORMAL_DA);
    a.color = swap ? up->colorBG : up->colorFore;
    Blit(&a, cb, buffer.edge0, r, ox, oy, true, true);
    a.color = swap ? up->colorFore : up->colorBG;
    Blit(&a, cb, buffer.edge1, r, ox, oy, true, true);
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA : blend);
    rec.linear = gamma;
    Blit(&rec, layer, cb, r, ox, oy, true);
    cb->Clear();
  } else if (type == BRUSH_AIR) {
    restore();
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.color = DrawColor32(info, up);
    rec.linear = gamma;
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_WC || type == BRUSH_BITMAP || type == BRUSH_BITMAP_WC ||
             type == BRUSH_SCATTER || type == BRUSH_SCATTER_WC) {
    restore();
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA2 : blend);
    rec.linear = gamma;
    // These brushes accumulate in the 64-bit colour buffer even for a 32-bit layer; the reduction
    // to 8 bits per channel happens in this last blend.
    Blit(&rec, layer, buffer.densU64[0], r, ox, oy, true);
  } else if (type == BRUSH_STAMP) {
    restore();
    // The stamp receives the pre-stroke copy as well as the restored layer, together with the
    // stamp position kept in the brush properties.
    BltStamp(layer, copy, r, dens8, info->property.stampX, info->property.stampY, ox, oy);
  } else if (type == BRUSH_FINGER || type == BRUSH_MIX || type == BRUSH_SCATTER_MIX) {
    NRECT s = r;
    s.Move(ox, oy);
    AddDirtyDensity32(&s);
    auto rec = Rec<TBpp32>(BLT_COPY);
    Blit(&rec, layer, buffer.densU64[0], r, ox, oy, true);
  } else if (type == BRUSH_BLUR) {
    BlurredCopy(info, copy, buffer.gauss32, r);
    GaussBlend(r, layer, buffer.gauss32, copy, dens8);
  } else if (type == BRUSH_PATTERN) {
    restore();
    PatternBlt32(info, up, r);
  } else if (type == BRUSH_ROLLER) {
    restore();
    auto rec = Rec<TBpp32>(tmpEraser ? BLT_SUB_ALPHA : blend);
    // The same scaling as at 64 bits but to 255, so 0.5 gives 127.
    rec.opacity = uint8_t(up->opacity * 255);
    if (buffer.dens32 != nullptr) {
      layer->Blt(&rec, r.x, r.y, *buffer.dens32, r.x + ox, r.y + oy, r.width, r.height);
    }
  }
}

// ---- 16 bits ----

void CDizovBrush::UpdateBlt16(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r) {
  auto* layer = buffer.layer16;
  auto* copy = buffer.copy16;
  if (type == BRUSH_LIQUIFY) return UpdateBlt_Liquify(info, r);
  if (type == BRUSH_UNIFIED) {
    UpdateBlt_Unified(info, up, r, LAYER_KIND_16);
    return;
  }
  if (layer == nullptr || info == nullptr || up == nullptr) return;
  const int ox = layerOfsX, oy = layerOfsY;
  const auto restore = [&] {
    if (copy != nullptr) layer->Copy(*copy, &r);
  };
  // The layer has one channel, so both colours are reduced to a single value. This must follow the
  // null check, since it reads the update record.
  const TBpp16 fore{uint16_t(CBrushInfo::Color16(up->colorFore))};
  const TBpp16 back{uint16_t(CBrushInfo::Color16(up->colorBG))};
  // The temporary eraser is made by swapping the blend type, so the branches using this value need
  // no eraser case of their own.
  const TBltType normal = tmpEraser ? BLT_SUB : BLT_NORMAL;
  if (type == BRUSH_PEN || BsPen()) {
    // Pens of either kind read the 16-bit density here, which matches the depth of the layer.
    restore();
    auto rec = Rec<TBpp16>(normal);
    rec.opacity = uint16_t(up->Alpha16());
    rec.color = fore;
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, false);
  } else if (type == BRUSH_ERASE || BsEraser()) {
    if (type == BRUSH_ERASE && info->TypeEraseThrough()) {
      NRECT s = r;
      s.Move(ox, oy);
      return UpdateBlt_EraseThrough(info, s, buffer.densU16[0], nullptr);
    }
    restore();
    auto rec = Rec<TBpp16>(BLT_SUB);
    if (type == BRUSH_ERASE) {
      Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
    } else {
      Blit(&rec, layer, &buffer.density->dens8, r, ox, oy, true);
    }
  } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
    restore();
    // With a single channel the masks go straight into the layer without a colour buffer between
    // them. The background edge is blended second and covers the foreground edge where they
    // overlap.
    auto rec = Rec<TBpp16>(normal);
    rec.color = fore;
    Blit(&rec, layer, buffer.edge0, r, ox, oy, true);
    rec.color = back;
    Blit(&rec, layer, buffer.edge1, r, ox, oy, true);
  } else if (type == BRUSH_AIR) {
    restore();
    auto rec = Rec<TBpp16>(BLT_NORMAL_DA);
    // The airbrush keeps its blend type when erasing and paints the value 0 instead.
    rec.color = tmpEraser ? TBpp16{0} : fore;
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_FINGER || type == BRUSH_MIX || type == BRUSH_SCATTER_MIX) {
    NRECT s = r;
    s.Move(ox, oy);
    AddDirtyDensity16(&s);
    auto rec = Rec<TBpp16>(BLT_COPY);
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_ROLLER) {
    restore();
    auto rec = Rec<TBpp16>(normal);
    rec.color = fore;
    // If no branch matches the brush type, the layer is left exactly as it was, without even a
    // restore.
    Rect(&rec, layer, buffer.densU16[0], r, ox, oy);
  }
}

// ---- 8 bits ----

void CDizovBrush::UpdateBlt8(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r) {
  auto* layer = buffer.layer8;
  auto* copy = buffer.copy8;
  if (type == BRUSH_LIQUIFY) return UpdateBlt_Liquify(info, r);
  if (type == BRUSH_UNIFIED) {
    UpdateBlt_Unified(info, up, r, LAYER_KIND_8);
    return;
  }
  if (layer == nullptr || info == nullptr || up == nullptr) return;
  const int ox = layerOfsX, oy = layerOfsY;
  const auto restore = [&] {
    if (copy != nullptr) layer->Copy(*copy, &r);
  };
  auto* dens8 = &buffer.density->dens8;
  // Single-channel values again, this time cut to 8 bits.
  const TBpp8 fore{uint8_t(CBrushInfo::Color8(up->colorFore))};
  const TBpp8 back{uint8_t(CBrushInfo::Color8(up->colorBG))};
  const TBltType normal = tmpEraser ? BLT_SUB : BLT_NORMAL;
  if (type == BRUSH_PEN || BsPen()) {
    auto rec = Rec<TBpp8>(normal);
    rec.opacity = uint8_t(up->Alpha8());
    rec.color = fore;
    RestoreAndBlit(&rec, layer, copy, dens8, r, ox, oy, false);
  } else if (type == BRUSH_ERASE || BsEraser()) {
    if (type == BRUSH_ERASE && info->TypeEraseThrough()) {
      NRECT s = r;
      s.Move(ox, oy);
      return UpdateBlt_EraseThrough(info, s, buffer.densU16[0], nullptr);
    }
    restore();
    auto rec = Rec<TBpp8>(BLT_SUB2);
    if (type == BRUSH_ERASE) {
      Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
    } else {
      Blit(&rec, layer, dens8, r, ox, oy, true);
    }
  } else if (type == BRUSH_DOT_AA) {
    restore();
    // Hard dots need only two types here, as there is no alpha to protect or to build up.
    const TBltType t = up->antiAlias ? normal : (tmpEraser ? BLT_DOT_ERASE : BLT_DOT);
    auto rec = Rec<TBpp8>(t);
    rec.opacity = uint8_t(up->Alpha8());
    rec.color = fore;
    Blit(&rec, layer, dens8, r, ox, oy, true);
  } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
    restore();
    auto rec = Rec<TBpp8>(normal);
    rec.color = fore;
    Blit(&rec, layer, buffer.edge0, r, ox, oy, true);
    rec.color = back;
    Blit(&rec, layer, buffer.edge1, r, ox, oy, true);
  } else if (type == BRUSH_AIR) {
    restore();
    auto rec = Rec<TBpp8>(BLT_NORMAL);
    // Erasing is painting with 0, as in the 16-bit airbrush.
    rec.color = tmpEraser ? TBpp8{0} : fore;
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_FINGER || type == BRUSH_MIX || type == BRUSH_SCATTER_MIX) {
    NRECT s = r;
    s.Move(ox, oy);
    AddDirtyDensity8(&s);
    auto rec = Rec<TBpp8>(BLT_COPY);
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_BLUR) {
    BlurredCopy(info, copy, buffer.gauss8, r);
    // GaussBlend is given the blurred buffer, the untouched copy and the density as mask, so it
    // needs no restore() before it.
    GaussBlend(r, layer, buffer.gauss8, copy, dens8);
  } else if (type == BRUSH_PATTERN) {
    restore();
    PatternBlt8(info, r);
  } else if (type == BRUSH_ROLLER) {
    restore();
    auto rec = Rec<TBpp8>(normal);
    rec.color = fore;
    Rect(&rec, layer, dens8, r, ox, oy);
  }
}

// ---- 1 bit ----

void CDizovBrush::UpdateBlt1(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r) {
  auto* layer = buffer.layer1;
  auto* copy = buffer.copy1;
  if (type == BRUSH_LIQUIFY) return UpdateBlt_Liquify(info, r);
  if (type == BRUSH_UNIFIED) {
    UpdateBlt_Unified(info, up, r, LAYER_KIND_1);
    return;
  }
  if (layer == nullptr || info == nullptr || up == nullptr) return;
  const int ox = layerOfsX, oy = layerOfsY;
  const auto restore = [&] {
    if (copy != nullptr) layer->Copy(*copy, &r);
  };
  auto* dens8 = &buffer.density->dens8;
  // Dark colours set pixels, light ones clear them; the temporary eraser always clears.
  const auto penType = [&](TBpp32 c) {
    // One bit has no colour to blend, so the colour decides the operation: a dark colour gives
    // BLT_OR, or BLT_SUB under the temporary eraser, and a light one gives BLT_SUB either way.
    return CBrushInfo::Color1(c) ? (tmpEraser ? BLT_SUB : BLT_OR) : BLT_SUB;
  };
  if (type == BRUSH_PEN) {
    restore();
    auto rec = Rec<TBpp1>(penType(up->colorFore));
    Blit(&rec, layer, dens8, r, ox, oy, false);
  } else if (type == BRUSH_ERASE) {
    if (info->TypeEraseThrough()) {
      NRECT s = r;
      s.Move(ox, oy);
      return UpdateBlt_EraseThrough(info, s, buffer.densU16[0], nullptr);
    }
    restore();
    auto rec = Rec<TBpp1>(BLT_SUB);
    Blit(&rec, layer, buffer.densU16[0], r, ox, oy, true);
  } else if (type == BRUSH_DOT_AA) {
    restore();
    // The same decision as penType, expressed in the hard dot types.
    const TBltType t =
        CBrushInfo::Color1(up->colorFore) ? (tmpEraser ? BLT_DOT_ERASE : BLT_DOT) : BLT_DOT_ERASE;
    auto rec = Rec<TBpp1>(t);
    Rect(&rec, layer, dens8, r, ox, oy);
  } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
    restore();
    auto rec = Rec<TBpp1>(penType(up->colorFore));
    Rect(&rec, layer, buffer.edge0, r, ox, oy);
    // The record is rebuilt between the edges because the colour lives in its type. With a dark
    // foreground and a light background, edge0 sets pixels and edge1 then clears them, also where
    // the two overlap.
    rec = Rec<TBpp1>(penType(up->colorBG));
    Rect(&rec, layer, buffer.edge1, r, ox, oy);
  } else if (type == BRUSH_PATTERN) {
    restore();
    PatternBlt1(info, r);
  } else if (type == BRUSH_ROLLER) {
    restore();
    // The roller uses only the foreground colour, which here means choosing between setting and
    // clearing the pixels its density covers.
    auto rec = Rec<TBpp1>(penType(up->colorFore));
    Rect(&rec, layer, dens8, r, ox, oy);
  }
}

}  // namespace kelm
