// The bitmap and scatter renderers: one particle per dab, masked by the selection and put down
// in the foreground colour with colour and hue jitter (or in the tip's own colours).
#include <algorithm>
#include <cmath>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/random.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Null when the fragment carries no stroke; a stroke may also return no brush info, and
// DrawParticle then leaves without drawing.
CBrushInfo* ScatterInfoOf(const CDizovBrushFragment* f) {
  return f->stroke != nullptr ? f->stroke->Info() : nullptr;
}

// D is the layer's image type and P the particle's (mask or colour tip), so one body serves both.
// A missing image is skipped and doesn't count as a draw.
template <class D, class P>
void BlitParticle(CBltInfo<TImagePixel<D>>* rec, D* dst, int x, int y, const P* img) {
  if (dst == nullptr || img == nullptr) return;
  DizovBench()->Begin(BENCH_MBD_BLT);
  BltRectP2T_MT(rec, *dst, x, y, *img, 0, 0, img->Width(), img->Height());
  DizovBench()->End(BENCH_MBD_BLT);
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
}

// The renderer shared by Bitmap and Scatter; the jitter rows differ.
void DrawParticle(CDizovBrush* b, CDizovBrushFragment* f, bool& drew, int colorRow,
                  int hueRow) {
  CBrushInfo* bi = ScatterInfoOf(f);
  if (bi == nullptr) return;
  const bool aa = f->info != nullptr ? f->info->antiAlias : true;
  CDizovBrushDraw::CParticle p;
  // On failure drew keeps the value the caller gave it, so a dab without a particle doesn't reset
  // an earlier true.
  if (!CDizovBrushDraw::GetParticle(bi, f, b, bi->ApplyColor(), p, false, aa)) return;
  // The rectangle is handed over before the selection mask is applied, so it covers the whole
  // particle, masked or not.
  f->Update(p.leftInt, p.topInt, p.width, p.height);
  CDizovBrushDraw::ApplyMaskParticle(b->Buffer(), p);
  const auto& v = bi->property.value;
  CDizovBrushDraw::BltJitterOld(b, f, b->Buffer(), p, v[size_t(colorRow)], v[size_t(hueRow)]);
  drew = true;
}

}  // namespace

void CDizovBrushDraw::ApplyColorJitter(TBpp32& c, TBpp32 other, int percent) {
  if (percent <= 0) return;
  // The percent test above comes first so that a brush without jitter takes nothing from the
  // random sequence.
  ApplyColorJitter(c, other, percent, FRand());
}

void CDizovBrushDraw::ApplyColorJitter(TBpp32& c, TBpp32 other, int percent, double u) {
  if (percent <= 0) return;
  // The weight is out of 255 and truncated: percent 50 with u 0.5 gives 63.75, so 63, about a
  // quarter of the way to the other colour.
  PixelSet(&c, &other, static_cast<unsigned char>(int(percent * u * 255 / 100)));
}

// HSV in single precision; the hue moves by a random whole number of degrees within
// +-(percent x 3.6 / 2). The uniform number is drawn for every colour, so the sequence of draws
// does not depend on the colour.
void CDizovBrushDraw::ApplyHueJitter(TBpp32& c, int percent) {
  if (percent <= 0) return;
  ApplyHueJitter(c, percent, FRand());
}

// Converts RGB to HSV, turns only the hue, and converts back; saturation, value and alpha stay as
// they were.
void CDizovBrushDraw::ApplyHueJitter(TBpp32& c, int percent, double uniform) {
  if (percent <= 0) return;
  const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  const float v = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  float s = 0, h = 0;
  // Black (v 0) would divide by zero, and a grey (s 0) has no hue. Both keep h at 0 and skip the
  // turn below.
  if (v != 0) {
    s = (v - mn) / v;
    if (s != 0) {
      const float d = v - mn;
      if (r == v) {
        // The hue is first counted in sixths of the circle: red centres on 0, green on 2, blue on
        // 4. A red leaning to blue comes out negative and is wrapped after the scaling to degrees.
        h = (g - b) / d;
      } else if (g == v) {
        h = (b - r) / d + 2;
      } else {
        h = (r - g) / d + 4;
      }
      h *= 60;
      if (h < 0) h += 360;
    }
  }
  const float u = float(uniform);
  float rr = r, gg = g, bb = b;
  if (s != 0) {
    // Integer arithmetic: percent 50 gives a = 18000, a span of 180 and a half span of 90, so u
    // 0.25 turns the hue by 45 - 90 = -45 degrees. Percent 1 gives a span of 3 and a half span of
    // 1.
    const int a = percent * 360;
    h = h + float(int(u * float(a / 100))) - float(a / 200);
    // One turn back is enough for percent up to 100, where the shift stays within 180 degrees.
    // Exactly 360 becomes 0, so that h / 60 passed on stays below 6.
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    if (h == 360) h = 0;
    HSV2RGB_F(h / 60, s, v, &rr, &gg, &bb);
  }
  c.r = uint8_t(int(rr * 255));
  c.g = uint8_t(int(gg * 255));
  c.b = uint8_t(int(bb * 255));
}

// Colour layers (64, 32) collect the dab in the density buffer densU64[0]; the 16, 8 and 1 bit
// kinds are drawn straight into their layer image. The jitter uses the random numbers stored in
// the fragment, so drawing the same fragment again gives the same colour.
void CDizovBrushDraw::BltJitterOld(CDizovBrush* b, CDizovBrushFragment* f,
                                   CDizovBrushBuffer& buf, CParticle& p, int colorJitter,
                                   int hueJitter) {
  const CBrushInfo* bi = ScatterInfoOf(f);
  const double o = f->opacity;
  // Without update info the dab is black, with white as the jitter partner.
  const TBpp32 fore = f->info != nullptr ? f->info->colorFore : TBpp32::FromValue(0xFF000000u);
  const TBpp32 back = f->info != nullptr ? f->info->colorBG : TBpp32::FromValue(0xFFFFFFFFu);
  const int sub = std::clamp(f->sub, 0, 2);
  const bool eraser = b->TmpEraser();
  switch (b->LayerType()) {
    case LAYER_KIND_64:
    case LAYER_KIND_32: {
      CBltInfo<TBpp64> rec;
      rec.type = BLT_NORMAL_DA;
      rec.opacity = uint16_t(int(o * 65535));
      ApplyTextureTip(rec, bi, sub, b, false);
      // The particle is placed in layer coordinates, while the density buffer is addressed with
      // the layer offset added. The 16, 8 and 1 bit cases below use the position unshifted.
      const int x = p.leftInt + b->LayerOfsX(), y = p.topInt + b->LayerOfsY();
      if (p.mask != nullptr) {
        TBpp32 c = fore;
        ApplyColorJitter(c, back, colorJitter, f->dabRand[0]);
        ApplyHueJitter(c, hueJitter, f->dabRand[1]);
        rec.color = Bpp64(c);
        BlitParticle(&rec, buf.densU64[0], x, y, p.mask.get());
      }
      if (p.color != nullptr) BlitParticle(&rec, buf.densU64[0], x, y, p.color.get());
      break;
    }
    case LAYER_KIND_16:
    case LAYER_KIND_8: {
      const bool is16 = b->LayerType() == LAYER_KIND_16;
      const TBltType k = eraser ? BLT_SUB : BLT_NORMAL;
      TBpp32 c = fore;
      // Only the mix with the background colour applies here; these layers keep a single value, so
      // the hue jitter is not used.
      if (p.mask != nullptr) ApplyColorJitter(c, back, colorJitter, f->dabRand[0]);
      if (is16) {
        CBltInfo<TBpp16> rec;
        rec.type = k;
        rec.opacity = uint16_t(int(o * 65535));
        ApplyTextureTip(rec, bi, sub, b, false);
        // Copied before the colour is set: a colour tip brings its own pixels and must not take
        // the foreground value.
        CBltInfo<TBpp16> rec2 = rec;
        // The layer value is inverted luminance: white (Y 255) gives 65535 - 257 * 255 = 0 and
        // black gives 65535.
        rec.color = TBpp16{uint16_t(65535 - 257 * ARGB2Y(c))};
        if (p.mask != nullptr) BlitParticle(&rec, buf.layer16, p.leftInt, p.topInt, p.mask.get());
        if (p.color != nullptr) {
          BlitParticle(&rec2, buf.layer16, p.leftInt, p.topInt, p.color.get());
        }
      } else {
        CBltInfo<TBpp8> rec;
        rec.type = k;
        rec.opacity = uint8_t(int(o * 255));
        ApplyTextureTip(rec, bi, sub, b, false);
        CBltInfo<TBpp8> rec2 = rec;
        // Same inversion in 8 bits: white gives 0, black 255.
        rec.color = TBpp8{uint8_t(255 - ARGB2Y(c))};
        if (p.mask != nullptr) BlitParticle(&rec, buf.layer8, p.leftInt, p.topInt, p.mask.get());
        if (p.color != nullptr) {
          BlitParticle(&rec2, buf.layer8, p.leftInt, p.topInt, p.color.get());
        }
      }
      break;
    }
    case LAYER_KIND_1: {
      if (buf.layer1 == nullptr) break;
      CBltInfo<TBpp1> rec;
      rec.opacity = uint8_t(int(o * 255));
      // A light colour on a 1-bit layer takes pixels away.
      rec.type = eraser || ARGB2Y(fore) >= 128 ? BLT_SUB : BLT_OR;
      // The colour tip ignores how light the foreground is; only the eraser turns it into a
      // subtraction.
      CBltInfo<TBpp1> rec2 = rec;
      rec2.type = eraser ? BLT_SUB : BLT_NORMAL;
      if (p.mask != nullptr) {
        // Called directly rather than through BlitParticle, so the draw is counted but not timed,
        // and the particle's own width and height set the extent.
        BltRectP2T(&rec, *buf.layer1, p.leftInt, p.topInt, *p.mask, 0, 0, p.width, p.height);
        DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
      }
      if (p.color != nullptr) {
        BltRectP2T(&rec2, *buf.layer1, p.leftInt, p.topInt, *p.color, 0, 0, p.width, p.height);
        DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
      }
      break;
    }
    default: break;
  }
}

// For this brush type, property rows 5 and 6 hold the colour and hue jitter.
void CDizovBrushDraw::DrawBitmap(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  DrawParticle(b, f, drew, 5, 6);
}

// Same renderer with the jitter read from rows 7 and 8.
void CDizovBrushDraw::DrawScatter(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  DrawParticle(b, f, drew, 7, 8);
}

}  // namespace kelm
