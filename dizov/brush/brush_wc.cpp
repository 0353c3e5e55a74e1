// Watercolour: each symmetry copy carries a colour from dab to dab that drifts towards what lies
// under the brush (four samples round the dab) and is refilled towards the brush colour, then
// paints the dab. Colour targets paint into the 64-bit work image, 16/8-bit targets straight into
// the layer.
#include <algorithm>
#include <cmath>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_mix_util.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

// ---- The carried colour ----

void CDizovBrushWC::Initialize32(TBpp32 s, TBpp32 c, double p, double a) {
  // The start colour lies between the brush colour c and the sample s, by the sample's alpha times
  // p. With c.r 100, s.r 200, full alpha and p 0.5, red starts at 150; a sample of zero alpha
  // leaves it at 100.
  const double t = s.a / 255.0 * p;
  red = (s.r - c.r) * t + c.r;
  green = (s.g - c.g) * t + c.g;
  blue = (s.b - c.b) * t + c.b;
  baseColor32 = c;
  amount = a;
}

// The same start on the 16-bit channel range; the base goes to baseColor64, which is the one Mix64
// refills from, so each Initialize has to be paired with the Mix of its own depth.
void CDizovBrushWC::Initialize64(TBpp64 s, TBpp64 c, double p, double a) {
  const double t = s.a / 65535.0 * p;
  red = (s.r - c.r) * t + c.r;
  green = (s.g - c.g) * t + c.g;
  blue = (s.b - c.b) * t + c.b;
  baseColor64 = c;
  amount = a;
}

void CDizovBrushWC::Initialize16(TBpp64 s, TBpp64 c, double p, double a) {
  // Single-channel layers carry a density, the inverse of the colour's luminance, so black gives
  // 65535. Only red and the base's r are set, because Mix16 and Color16 use nothing else.
  const int base = 65535 - ARGB2Y(c);
  baseColor64.r = uint16_t(base);
  red = (s.r - base) * p + base;
  amount = a;
}

void CDizovBrushWC::Initialize8(TBpp32 s, TBpp32 c, double p, double a) {
  // The 8-bit twin of Initialize16: black gives a density of 255, and p alone weights the sample
  // because there is no alpha to take into account.
  const int base = 255 - ARGB2Y(c);
  baseColor32.r = uint8_t(base);
  red = (s.r - base) * p + base;
  amount = a;
}

namespace {

// One colour step: towards the alpha-weighted mean of the samples by (mean alpha / full) x mix,
// then towards the base by refill.
template <class P>
void MixColour(CDizovBrushWC& w, const P (&s)[4], double full, P base, double mix,
               double refill) {
  // Weighting by alpha keeps transparent samples from tinting the result. With two samples of red
  // 200 at alpha 255 and two at alpha 0, the mean is 200 and k is half of mix. At mix 0.2 a
  // carried red of 100 becomes 110, and a refill of 0.15 towards a base of 100 then brings it to
  // 108.5.
  double A = 0, r = 0, g = 0, b = 0;
  for (const P& p : s) {
    A += p.a;
    r += double(p.r) * p.a;
    g += double(p.g) * p.a;
    b += double(p.b) * p.a;
  }
  double k = 0;
  // With four fully transparent samples the division would be by zero; k stays 0 instead, so only
  // the refill moves the carried colour.
  if (0.25 * A != 0) {
    r /= A;
    g /= A;
    b /= A;
    k = 0.25 * A / full * mix;
  } else {
    r = g = b = 0;
  }
  w.red += (r - w.red) * k;
  w.green += (g - w.green) * k;
  w.blue += (b - w.blue) * k;
  // The refill comes second and works on the colour already pulled by the samples, so swapping the
  // two steps would change the result. A refill of 1 restores the base completely.
  w.red += (base.r - w.red) * refill;
  w.green += (base.g - w.green) * refill;
  w.blue += (base.b - w.blue) * refill;
}

}  // namespace

void CDizovBrushWC::Mix32(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double m, double f,
                          double w) {
  const TBpp32 s[4] = {s1, s2, s3, s4};
  MixColour(*this, s, 255.0, baseColor32, m, f);
  ApplyWater(w);
}

void CDizovBrushWC::Mix64(TBpp64 s1, TBpp64 s2, TBpp64 s3, TBpp64 s4, double m, double f,
                          double w) {
  const TBpp64 s[4] = {s1, s2, s3, s4};
  MixColour(*this, s, 65535.0, baseColor64, m, f);
  ApplyWater(w);
}

void CDizovBrushWC::Mix16(TBpp64 s1, TBpp64 s2, TBpp64 s3, TBpp64 s4, double m, double f,
                          double w) {
  // A plain mean with no alpha weighting: a sample of 0 counts as much as the others and pulls the
  // density down. Values 40000, 40000, 0 and 0 average 20000.
  const double s = 0.25 * (double(s1.r) + s2.r + s3.r + s4.r);
  red += (s - red) * m;
  red += (baseColor64.r - red) * f;
  ApplyWater(w);
}

void CDizovBrushWC::Mix8(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double m, double f,
                         double w) {
  // Same step as Mix16 on the 0 to 255 range, refilling from the base that Initialize8 stored in
  // baseColor32.
  const double s = 0.25 * (double(s1.r) + s2.r + s3.r + s4.r);
  red += (s - red) * m;
  red += (baseColor32.r - red) * f;
  ApplyWater(w);
}

void CDizovBrushWC::ApplyWater(double water) {
  // The amount can only fall here and stops at 0; a negative water value is clamped and does not
  // raise it. The drawing methods below pass 0, so for them the amount stays as initialised.
  amount = std::max(0.0, amount - std::clamp(water, 0.0, 1.0));
}

// Truncated, low bits kept: a channel of 254.99 gives 254.
TBpp32 CDizovBrushWC::Color32() const {
  // The mask wraps and does not saturate: a channel of 256 would become 0. The carried values
  // therefore have to stay within 0 to 255 and the amount within 0 to 1, which mixing keeps true
  // as long as mix and refill are between 0 and 1. An amount of 0.5 gives alpha 127.
  return TBpp32::FromValue((uint32_t(int64_t(amount * 255)) & 0xFF) << 24 |
                           (uint32_t(int64_t(red)) & 0xFF) << 16 |
                           (uint32_t(int64_t(green)) & 0xFF) << 8 |
                           (uint32_t(int64_t(blue)) & 0xFF));
}

TBpp64 CDizovBrushWC::Color64() const {
  TBpp64 c;
  // The amount becomes the alpha and the channels are not multiplied by it, so the colour is
  // straight, not premultiplied; an amount of 0.5 gives 32767.
  c.a = uint16_t(int64_t(amount * 65535));
  c.r = uint16_t(int64_t(red));
  c.g = uint16_t(int64_t(green));
  c.b = uint16_t(int64_t(blue));
  return c;
}

// A single-channel layer has no alpha to hold the amount, so it scales the density itself: red
// 40000 at amount 0.5 gives 20000.
int CDizovBrushWC::Color16() const { return int(red * amount); }
int CDizovBrushWC::Color8() const { return int(red * amount); }

// ---- Sampling round the dab ----

namespace {

const CBrushInfo* WcInfoOf(const CDizovBrushFragment* f) {
  return f->stroke != nullptr ? f->stroke->Info() : nullptr;
}

// The four sample points, truncated toward zero, in layer coordinates.
void EdgePoints(const CDizovBrushFragment* f, double d, int (&px)[4], int (&py)[4]) {
  // The corners of a square of half-side d, clockwise from the top left. A dab at 10, 10 with d 3
  // is sampled at 7,7, then 13,7, then 13,13 and 7,13. Because of the truncation a coordinate of
  // -0.5 still reads column 0.
  const double xs[4] = {f->x - d, f->x + d, f->x + d, f->x - d};
  const double ys[4] = {f->y - d, f->y - d, f->y + d, f->y + d};
  for (int i = 0; i < 4; ++i) {
    px[i] = int(xs[i]);
    py[i] = int(ys[i]);
  }
}

template <class I>
auto ReadAt(const I* img, int x, int y) -> decltype(img->PixelGet(x, y)) {
  using P = decltype(img->PixelGet(x, y));
  // A missing image or a point outside it gives a value-initialised pixel, so a brush at the
  // border needs no special case. The null test must come first, since the bounds are read from
  // the image.
  if (img == nullptr || x < 0 || y < 0 || x >= img->Width() || y >= img->Height()) return P{};
  return img->PixelGet(x, y);
}

}  // namespace

void CDizovBrushDraw::MixWC64(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushWC* wc,
                              double d, double m, double r, double w) {
  int px[4], py[4];
  EdgePoints(f, d, px, py);
  const CDizovBrushBuffer& buf = b->Buffer();
  TBpp64 s[4];
  for (int i = 0; i < 4; ++i) {
    // Each sample is the layer pixel with the work image laid over it. Paint from earlier dabs is
    // in the work image and not yet in the layer, so reading the layer alone would make the brush
    // miss its own fresh paint.
    s[i] = ReadAt(buf.layer64, px[i], py[i]);
    // The work image is canvas-sized: read it where the layer pixel lies on the canvas.
    const TBpp64 over =
        ReadAt(buf.densU64[0], px[i] + b->LayerOfsX(), py[i] + b->LayerOfsY());
    PixelSetDA(&s[i], &over, uint16_t(65535));
  }
  wc->Mix64(s[0], s[1], s[2], s[3], m, r, w);
}

void CDizovBrushDraw::MixWC32(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushWC* wc,
                              double d, double m, double r, double w) {
  int px[4], py[4];
  EdgePoints(f, d, px, py);
  const CDizovBrushBuffer& buf = b->Buffer();
  TBpp32 s[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = ReadAt(buf.layer32, px[i], py[i]);
    // The 64-bit work pixel is brought down to 32 bits first, so that both pixels given to
    // PixelSetDA have the layer's depth.
    const TBpp32 over =
        Bpp32(ReadAt(buf.densU64[0], px[i] + b->LayerOfsX(), py[i] + b->LayerOfsY()));
    PixelSetDA(&s[i], &over, static_cast<unsigned char>(255));
  }
  wc->Mix32(s[0], s[1], s[2], s[3], m, r, w);
}

void CDizovBrushDraw::MixWC16(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushWC* wc,
                              double d, double m, double r, double w) {
  int px[4], py[4];
  EdgePoints(f, d, px, py);
  TBpp64 s[4]{};
  // No work image is laid over here: dabs at this depth go straight into the layer, so its pixels
  // already include the earlier ones. Only r is filled, the one channel Mix16 reads.
  for (int i = 0; i < 4; ++i) s[i].r = ReadAt(b->Buffer().layer16, px[i], py[i]).v;
  wc->Mix16(s[0], s[1], s[2], s[3], m, r, w);
}

void CDizovBrushDraw::MixWC8(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushWC* wc,
                             double d, double m, double r, double w) {
  int px[4], py[4];
  EdgePoints(f, d, px, py);
  TBpp32 s[4]{};
  // As in MixWC16, the single value travels in r and the other channels stay zero.
  for (int i = 0; i < 4; ++i) s[i].r = ReadAt(b->Buffer().layer8, px[i], py[i]).v;
  wc->Mix8(s[0], s[1], s[2], s[3], m, r, w);
}

void CDizovBrushDraw::GetOldWC(double& mix, double& refill, double& water, int p0, int p1,
                               int p2) {
  // Turns percentage settings into small steps applied at each dab: 100 gives a mix of 0.2 and a
  // refill of 0.15, and 50 gives 0.1 and 0.075. Kept this low, the colour drifts over many dabs
  // and does not jump at one.
  mix = p0 / 100.0 * 0.2;
  refill = p1 / 100.0 * 0.15;
  water = p2 / 100.0 * 0.15;
}

// ---- Renderers ----

namespace {

template <class P>
CCircleInfo<P> WcCircle(const CDizovBrushFragment* f, const CBrushInfo* bi, P color, int alpha) {
  CCircleInfo<P> c;
  c.color = color;
  // The dab's opacity goes here, already scaled to the pixel's range by the caller, apart from any
  // alpha inside the colour.
  c.alpha = TCircleAlpha<P>(alpha);
  c.aa = f->info != nullptr ? f->info->antiAlias : true;
  c.sample = 5;
  c.sampleStepX = 1;
  c.sampleStepY = 1;
  c.destAlpha = true;
  c.air = brush_mixing::SoftFlag(bi);
  c.airType = 0;
  c.airPower = 1.0;
  c.dither = bi != nullptr && bi->property.dither;
  c.above = false;
  return c;
}

template <class I>
void Fill(CCircleInfo<TCirclePixel<I>>* c, I* img, const CCirclePos& pos,
          const CMaskTexture8& mt) {
  // Callers may pass a buffer that does not exist for the current target. The fill's result is
  // dropped, as DrawWC has already updated the fragment from the dab's circle.
  if (img == nullptr) return;
  CFillCircleTiledResult result;
  FillCircleTiled(c, img, pos, mt, result);
}

// The mixing and refill rows of a watercolour type.
void WcRows(const CBrushInfo* bi, TBrushType t, double& mix, double& refill) {
  const auto& v = bi->property.value;
  // Each type keeps its two settings in neighbouring entries: 4 and 5 for the bitmap type, 6 and 7
  // for scatter, 0 and 1 for the rest. There is no water setting, so a 0 is passed and the output
  // dropped.
  const int row = t == BRUSH_BITMAP_WC ? 4 : t == BRUSH_SCATTER_WC ? 6 : 0;
  double water = 0;
  CDizovBrushDraw::GetOldWC(mix, refill, water, v[size_t(row)], v[size_t(row + 1)], 0);
}

// Particle watercolour; 16-bit layers keep the carried density as started (no mixing there).
void DrawParticleWC(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  if (bi == nullptr) return;
  // A dab drawn outside a started stroke has no carried colour.
  if (f->symmIndex < 0 || f->symmIndex >= b->WCNum()) return;
  CDizovBrushWC* wc = &b->WC(f->symmIndex);
  double mix = 0, refill = 0;
  WcRows(bi, b->Type(), mix, refill);
  const double d = f->radius / b->ExtendScale();
  CDizovBrushDraw::CParticle p;
  // Built before the mixing step, so a dab that yields no particle leaves the carried colour as it
  // was.
  if (!CDizovBrushDraw::GetParticle(bi, f, b, true, p, false,
                                    f->info != nullptr ? f->info->antiAlias : true)) {
    return;
  }
  // Mixing has to precede the blit, or the samples would include the dab's own paint.
  switch (b->LayerType()) {
    case LAYER_KIND_64: CDizovBrushDraw::MixWC64(b, f, wc, d, mix, refill, 0); break;
    case LAYER_KIND_32: CDizovBrushDraw::MixWC32(b, f, wc, d, mix, refill, 0); break;
    case LAYER_KIND_8: CDizovBrushDraw::MixWC8(b, f, wc, d, mix, refill, 0); break;
    default: break;
  }
  f->Update(p.leftInt, p.topInt, p.width, p.height);
  // The particle is masked before BltWcOld reads it; the other way round the masking would not
  // affect the painted dab.
  CDizovBrushDraw::ApplyMaskParticle(b->Buffer(), p);
  CDizovBrushDraw::BltWcOld(b, f, b->Buffer(), p, wc);
  drew = true;
}

}  // namespace

void CDizovBrushDraw::DrawWC(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  // Runs before the tests below, so the fragment is updated even when the dab is then skipped.
  f->Update(f->x, f->y, f->radius);
  const CBrushInfo* bi = WcInfoOf(f);
  if (bi == nullptr || f->symmIndex < 0 || f->symmIndex >= b->WCNum()) return;
  CDizovBrushWC* wc = &b->WC(f->symmIndex);
  double mix = 0, refill = 0;
  WcRows(bi, BRUSH_WC, mix, refill);
  const double d = f->radius / b->ExtendScale();
  CDizovBrushBuffer& buf = b->Buffer();
  const double o = f->opacity;
  // The work image is addressed on the canvas and the layer in its own pixels: with a layer offset
  // of 50, a dab at x 10 is filled at 60 in the work image but at 10 in the layer.
  const CCirclePos canvas{f->x + b->LayerOfsX(), f->y + b->LayerOfsY(), f->radius};
  const CCirclePos layer{f->x, f->y, f->radius};
  switch (b->LayerType()) {
    case LAYER_KIND_64:
    case LAYER_KIND_32: {
      // The colour is taken after this dab's mixing step, so the dab already shows what it picked
      // up. A 32-bit layer mixes at 8 bits a channel and is widened only for the 64-bit work
      // image.
      TBpp64 color;
      if (b->LayerType() == LAYER_KIND_64) {
        MixWC64(b, f, wc, d, mix, refill, 0);
        color = wc->Color64();
      } else {
        MixWC32(b, f, wc, d, mix, refill, 0);
        color = Bpp64(wc->Color32());
      }
      // Two strengths stay separate here: the carried amount is the colour's alpha, the dab's
      // opacity is the circle's.
      CCircleInfo<TBpp64> c = WcCircle(f, bi, color, int(o * 65535));
      Fill(&c, buf.densU64[0], canvas, GetCircleMaskTexture(bi, 0, false, buf.select, b));
      break;
    }
    case LAYER_KIND_16: {
      MixWC16(b, f, wc, d, mix, refill, 0);
      // The temporary eraser paints density 0, but the mixing step above still runs, so the
      // carried density keeps changing while erasing.
      const int v = b->TmpEraser() ? 0 : wc->Color16();
      CCircleInfo<TBpp16> c = WcCircle(f, bi, TBpp16{uint16_t(v)}, int(o * 65535));
      Fill(&c, buf.layer16, layer, GetCircleMaskTexture(bi, 0, false, buf.select, b));
      break;
    }
    case LAYER_KIND_8: {
      MixWC8(b, f, wc, d, mix, refill, 0);
      const int v = b->TmpEraser() ? 0 : wc->Color8();
      CCircleInfo<TBpp8> c = WcCircle(f, bi, TBpp8{uint8_t(v)}, int(o * 255));
      Fill(&c, buf.layer8, layer,
           GetCircleMaskTexture(bi, 0, false, buf.select, b->LayerOfsX(), b->LayerOfsY(), b));
      break;
    }
    // Leaves without setting drew, so the caller is not told of a dab on a layer kind that has no
    // case here.
    default: return;
  }
  drew = true;
}

// The bitmap and scatter types share one path. The setting pair is chosen from b->Type(), not from
// which of the two methods was called.
void CDizovBrushDraw::DrawBitmapWC(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  DrawParticleWC(b, f, drew);
}

void CDizovBrushDraw::DrawScatterWC(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  DrawParticleWC(b, f, drew);
}

void CDizovBrushDraw::BltWcOld(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushBuffer& buf,
                               CParticle& p, CDizovBrushWC* wc) {
  // Tested before the benchmark begins. From there on the cases leave with break, not return, so
  // that each Begin reaches its End.
  if (p.mask == nullptr) return;
  const CBrushInfo* bi = WcInfoOf(f);
  const int sub = std::clamp(f->sub, 0, 2);
  const double o = f->opacity;
  DizovBench()->Begin(BENCH_MBD_BLT);
  switch (b->LayerType()) {
    case LAYER_KIND_64:
    case LAYER_KIND_32: {
      if (buf.densU64[0] == nullptr) break;
      CBltInfo<TBpp64> rec;
      rec.type = BLT_NORMAL_DA;
      ApplyTextureTip(rec, bi, sub, b, false);
      // Set after ApplyTextureTip, so the carried colour and the opacity below hold whatever that
      // call wrote to the record.
      rec.color = b->LayerType() == LAYER_KIND_64 ? wc->Color64() : Bpp64(wc->Color32());
      // The opacity has to be within 0 to 1, as the cast to 16 bits wraps and does not clamp; 0.5
      // gives 32767.
      rec.opacity = uint16_t(int(o * 65535));
      BltRectP2T(&rec, *buf.densU64[0], p.leftInt + b->LayerOfsX(), p.topInt + b->LayerOfsY(),
                 *p.mask, 0, 0, p.width, p.height);
      break;
    }
    case LAYER_KIND_16: {
      if (buf.layer16 == nullptr) break;
      CBltInfo<TBpp16> rec;
      rec.type = BLT_NORMAL;
      ApplyTextureTip(rec, bi, sub, b, false);
      rec.color = TBpp16{uint16_t(wc->Color16())};
      rec.opacity = uint16_t(int(o * 65535));
      // No layer offset is added, unlike the work-image case, because the particle's position is
      // already in layer pixels.
      BltRectP2T(&rec, *buf.layer16, p.leftInt, p.topInt, *p.mask, 0, 0, p.width, p.height);
      break;
    }
    case LAYER_KIND_8: {
      if (buf.layer8 == nullptr) break;
      CBltInfo<TBpp8> rec;
      rec.type = BLT_NORMAL;
      ApplyTextureTip(rec, bi, sub, b, false);
      rec.color = TBpp8{uint8_t(wc->Color8())};
      rec.opacity = uint8_t(int(o * 255));
      BltRectP2T(&rec, *buf.layer8, p.leftInt, p.topInt, *p.mask, 0, 0, p.width, p.height);
      break;
    }
    default: break;
  }
  DizovBench()->End(BENCH_MBD_BLT);
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
}

}  // namespace kelm
