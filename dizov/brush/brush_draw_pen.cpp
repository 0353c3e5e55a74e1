// The pen family of renderers: pen, eraser, airbrush, anti-aliased dot, the two edge brushes,
// stamp, pattern and blur. They lay down coverage only (colour and blend mode come at
// compositing): into the 8-bit density for 1-, 8- and 32-bit layers, the 16-bit one for 16- and
// 64-bit layers, and for a few pairs straight into the layer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

const CBrushInfo* InfoOf(const CDizovBrushFragment* f) {
  return f->stroke != nullptr ? f->stroke->Info() : nullptr;
}

// The soft-edge flag of sub-stroke 0's first tip.
bool PenSoftFlag(const CBrushInfo* bi) {
  if (bi == nullptr) return false;
  const auto& tips = bi->unified.Stroke(0).tips;
  return !tips.empty() && tips[0].softEdge;
}

bool DitherFlag(const CBrushInfo* bi) { return bi != nullptr && bi->property.dither; }
int FirstProperty(const CBrushInfo* bi) { return bi != nullptr ? bi->property.value[0] : 0; }

bool Kind(int kind, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

template <class P>
constexpr P FullColor() {
  if constexpr (std::is_same_v<P, TBpp1>) {
    return P{1};
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    return P{65535};
  } else {
    return P{255};
  }
}

// The request every renderer starts from: full colour (the density is coverage), the dab's
// opacity and sampling, the update's anti-aliasing and the brush's dither flag.
template <class P>
CCircleInfo<P> Request(const CDizovBrushFragment* f, const CBrushInfo* bi) {
  CCircleInfo<P> c;
  c.color = FullColor<P>();
  c.alpha = TCircleAlpha<P>(CircleFull<P>() == 65535 ? f->Opacity16() : f->Opacity8());
  c.aa = f->info != nullptr ? f->info->antiAlias : true;
  c.softEdge = 0;
  c.sample = f->samples;
  c.sampleStepX = f->samplesX;
  c.sampleStepY = f->samplesY;
  c.destAlpha = true;
  c.air = false;
  c.airType = 0;
  c.airPower = 1.0;
  c.dither = DitherFlag(bi);
  c.above = false;
  return c;
}

template <class P>
void SetGrid(CCircleInfo<P>& c, int n) {
  c.sample = n;
  c.sampleStepX = 1;
  c.sampleStepY = 1;
}

// The dab centre in canvas coordinates (the density buffers are canvas-sized).
CCirclePos CanvasPos(const CDizovBrush* b, const CDizovBrushFragment* f) {
  return CCirclePos{f->x + b->LayerOfsX(), f->y + b->LayerOfsY(), f->radius};
}

CTiledImage8* Dens8(CDizovBrush* b) {
  CDizovBrushDensity* d = b->Buffer().density;
  return d != nullptr ? &d->dens8 : nullptr;
}

CMaskTexture8 PlainMask(CDizovBrush* b) {
  CMaskTexture8 mt;
  mt.mask = b->Buffer().select;
  return mt;
}

// No statistics: the renderers do not read them, and their three clock readings cost a small
// dab about a tenth of its time.
template <class I>
void Tiled(CCircleInfo<TCirclePixel<I>>* c, I* image, const CCirclePos& pos,
           const CMaskTexture8& mt) {
  FillCircleTiled(c, image, pos, mt);
}

}  // namespace

CMaskTexture8 CDizovBrushDraw::GetPenMaskTexture(const CBrushInfo* info, CTiledImage8* mask,
                                                 const CDizovBrush* brush) {
  if (info != nullptr && info->unified.Stroke(0).Texture2_Tip(false) != nullptr) {
    return GetCircleMaskTexture(info, 0, false, mask, brush);
  }
  CMaskTexture8 mt;
  mt.mask = mask;
  return mt;
}

void CDizovBrushDraw::DrawPen(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  const CBrushInfo* bi = InfoOf(f);
  const CMaskTexture8 mt = GetPenMaskTexture(bi, b->Buffer().select, b);
  if (Kind(kind, {LAYER_KIND_16, LAYER_KIND_64})) {
    CCircleInfo<TBpp16> c = Request<TBpp16>(f, bi);
    c.alpha = uint16_t(f->PressAlpha16());
    c.above = true;
    Tiled(&c, b->Buffer().densU16[0], CanvasPos(b, f), mt);
  } else if (Kind(kind, {LAYER_KIND_1, LAYER_KIND_8, LAYER_KIND_32})) {
    CCircleInfo<TBpp8> c = Request<TBpp8>(f, bi);
    c.alpha = uint8_t(f->PressAlpha8());
    if (kind == LAYER_KIND_1) c.aa = false;
    c.above = true;
    Tiled(&c, Dens8(b), CanvasPos(b, f), mt);
  } else {
    return;
  }
  drew = true;
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
}

void CDizovBrushDraw::DrawErase(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  if (kind < LAYER_KIND_1 || kind > LAYER_KIND_64) return;
  const CBrushInfo* bi = InfoOf(f);
  CCircleInfo<TBpp16> c = Request<TBpp16>(f, bi);
  c.air = PenSoftFlag(bi);
  // Soft dabs blend, so overlapping ones build up; hard ones keep the larger value.
  c.above = !c.air;
  if (kind == LAYER_KIND_1) c.aa = false;
  CImageTile<CImage16, 128>* dst = b->Buffer().densU16[0];
  if (Kind(kind, {LAYER_KIND_1, LAYER_KIND_8, LAYER_KIND_32}) && c.dither) {
    CMaskTexture8 mt = PlainMask(b);
    FillCircle_Auto(&c, dst, CanvasPos(b, f), mt);
  } else {
    Tiled(&c, dst, CanvasPos(b, f), GetPenMaskTexture(bi, b->Buffer().select, b));
  }
  drew = true;
}

void CDizovBrushDraw::DrawAir(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  const CBrushInfo* bi = InfoOf(f);
  if (Kind(kind, {LAYER_KIND_8, LAYER_KIND_16, LAYER_KIND_32, LAYER_KIND_64})) {
    CCircleInfo<TBpp16> c = Request<TBpp16>(f, bi);
    c.air = true;
    c.above = false;
    SetGrid(c, 5);
    Tiled(&c, b->Buffer().densU16[0], CanvasPos(b, f),
          GetPenMaskTexture(bi, b->Buffer().select, b));
  } else if (kind == LAYER_KIND_1) {
    // Straight into the 1-bit layer: layer coordinates, the offset goes to the mask.
    CCircleInfo<TBpp1> c = Request<TBpp1>(f, bi);
    const bool ink = f->info != nullptr && CBrushInfo::Color1(f->info->colorFore);
    c.color = TBpp1{uint8_t(ink && !b->TmpEraser() ? 1 : 0)};
    c.alpha = uint8_t(f->Opacity8());
    c.aa = true;
    c.dither = true;
    c.air = true;
    c.above = false;
    SetGrid(c, 5);
    CMaskTexture8 mt = GetCircleMaskTexture(bi, 0, false, b->Buffer().select, b->LayerOfsX(),
                                            b->LayerOfsY(), b);
    FillCircle_Auto(&c, b->Buffer().layer1, CCirclePos{f->x, f->y, f->radius}, mt);
  } else {
    return;
  }
  drew = true;
}

namespace {

// The outer disc into the first edge image, the inner one (if any) into the second.
void DrawEdgePair(CDizovBrush* b, CDizovBrushFragment* f, double inner) {
  const CBrushInfo* bi = InfoOf(f);
  CCircleInfo<TBpp8> c = Request<TBpp8>(f, bi);
  c.above = true;
  const CMaskTexture8 mt = PlainMask(b);
  const CCirclePos outer = CanvasPos(b, f);
  Tiled(&c, b->Buffer().edge0, outer, mt);
  if (inner != 0.0) Tiled(&c, b->Buffer().edge1, CCirclePos{outer.x, outer.y, inner}, mt);
}

}  // namespace

void CDizovBrushDraw::DrawEdge(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  if (kind < LAYER_KIND_1 || kind > LAYER_KIND_64) return;
  // Edge width in percent of the radius.
  const double p = FirstProperty(InfoOf(f));
  DrawEdgePair(b, f, f->radius * (1.0 - p / 100.0));
  drew = true;
}

void CDizovBrushDraw::DrawEdge2(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  if (kind < LAYER_KIND_1 || kind > LAYER_KIND_64) return;
  // Edge width in pixels.
  const double p = FirstProperty(InfoOf(f));
  DrawEdgePair(b, f, std::max(0.0, f->radius - p));
  drew = true;
}

namespace {

// The clone stamp straight into an 8- or 1-bit layer.
template <class I>
void StampLayer(I* layer, const CDizovBrushFragment* f, const CBrushInfo* bi,
                const CCirclePos& pos, const CMaskTexture8& mt, int ofsX, int ofsY) {
  using P = TCirclePixel<I>;
  CCircleInfo<P> c = Request<P>(f, bi);
  c.color = P{0};
  SetGrid(c, 4);
  c.air = PenSoftFlag(bi);
  FillCircleStamp(&c, layer, pos, mt, ofsX, ofsY);
}

}  // namespace

void CDizovBrushDraw::DrawStamp(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const int kind = b->LayerType();
  const CBrushInfo* bi = InfoOf(f);
  const int ofsX = bi != nullptr ? bi->property.stampX : 0;
  const int ofsY = bi != nullptr ? bi->property.stampY : 0;
  const CCirclePos layerPos{f->x, f->y, f->radius};
  if (kind == LAYER_KIND_32) {
    CCircleInfo<TBpp8> c = Request<TBpp8>(f, bi);
    c.air = PenSoftFlag(bi);
    CMaskTexture8 mt = PlainMask(b);
    FillCircleTile(&c, Dens8(b), CanvasPos(b, f), mt);
  } else if (kind == LAYER_KIND_8 || kind == LAYER_KIND_1) {
    // The layer copies itself from the offset; layer coordinates, the offset goes to the mask.
    CMaskTexture8 mt = PlainMask(b);
    mt.maskOfsX = b->LayerOfsX();
    mt.maskOfsY = b->LayerOfsY();
    if (kind == LAYER_KIND_8) {
      StampLayer(b->Buffer().layer8, f, bi, layerPos, mt, ofsX, ofsY);
    } else {
      StampLayer(b->Buffer().layer1, f, bi, layerPos, mt, ofsX, ofsY);
    }
  } else {
    return;
  }
  drew = true;
}

void CDizovBrushDraw::DrawPattern(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  if (!Kind(b->LayerType(), {LAYER_KIND_1, LAYER_KIND_8, LAYER_KIND_32})) return;
  const CBrushInfo* bi = InfoOf(f);
  CCircleInfo<TBpp8> c = Request<TBpp8>(f, bi);
  c.air = PenSoftFlag(bi);
  c.above = true;
  CMaskTexture8 mt = PlainMask(b);
  FillCircle_Auto(&c, Dens8(b), CanvasPos(b, f), mt);
  drew = true;
}

void CDizovBrushDraw::DrawBlur(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  if (!Kind(b->LayerType(), {LAYER_KIND_8, LAYER_KIND_32, LAYER_KIND_64})) return;
  CCircleInfo<TBpp8> c = Request<TBpp8>(f, InfoOf(f));
  SetGrid(c, 3);
  c.air = true;
  c.above = false;
  c.dither = false;
  Tiled(&c, Dens8(b), CanvasPos(b, f), PlainMask(b));
  drew = true;
}

void CDizovBrushDraw::DrawDotAA(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const CBrushInfo* bi = InfoOf(f);
  const int64_t n = bi != nullptr ? bi->property.dotSize : 1;
  double px = f->x + b->LayerOfsX(), py = f->y + b->LayerOfsY();
  // A single stroke moves in steps of 1/17 pixel; symmetric copies would not line up with it.
  const bool snap = f->symmNum == 1;
  if (snap) {
    px = std::trunc(px * 17) / 17 + 1.0 / 34;
    py = std::trunc(py * 17) / 17 + 1.0 / 34;
  }
  px -= double(n) * 0.5;
  py -= double(n) * 0.5;
  const double bx = std::floor(px), by = std::floor(py);
  double fx = px - bx, fy = py - by;
  if (snap) {
    fx = std::trunc(fx * 17) / 17;
    fy = std::trunc(fy * 17) / 17;
  }
  if (!Kind(b->LayerType(), {LAYER_KIND_1, LAYER_KIND_8, LAYER_KIND_32, LAYER_KIND_64})) return;
  if (n < 0) {
    drew = true;
    return;
  }
  CTiledImage8* dens = Dens8(b);
  const CTiledImage8* select = b->Buffer().select;
  if (dens == nullptr || !(std::fabs(bx) < 1e15 && std::fabs(by) < 1e15)) {
    drew = true;
    return;
  }
  // Only the part of the (n + 1) x (n + 1) block inside the image is visited: a brush file may
  // ask for a huge dot.
  const int64_t x0 = int64_t(bx), y0 = int64_t(by);
  const int64_t i0 = std::max<int64_t>(0, -x0), i1 = std::min<int64_t>(n, dens->Width() - 1 - x0);
  const int64_t j0 = std::max<int64_t>(0, -y0), j1 = std::min<int64_t>(n, dens->Height() - 1 - y0);
  // The last row and column rule wins over the first when n is 0.
  auto weight = [n](int64_t k, double frac) {
    return k == n ? frac : (k == 0 ? 1.0 - frac : 1.0);
  };
  for (int64_t j = j0; j <= j1; ++j) {
    const double wy = weight(j, fy);
    const int y = int(y0 + j);
    for (int64_t i = i0; i <= i1; ++i) {
      uint32_t v = uint32_t(weight(i, fx) * wy * 256);
      const int x = int(x0 + i);
      if (select != nullptr) {
        const uint32_t vm = v * select->PixelGet(x, y).v;
        v = (vm + ((vm + 1) >> 8) + 1) >> 8;
      }
      v = std::min<uint32_t>(v, 255);
      // A zero keeps the larger value as it is; skipping it keeps flat tiles flat.
      if (v != 0) dens->PixelSetAbove(x, y, TBpp8{uint8_t(v)});
    }
  }
  drew = true;
}

}  // namespace kelm
