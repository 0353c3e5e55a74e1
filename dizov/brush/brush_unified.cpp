// The unified brush renderer: one dab of one sub-stroke into that sub-stroke's own buffers, the
// 16-bit coverage ("mono") buffer or the 64-bit colour buffer, with circle, path or bitmap tips,
// as a roller strip, and, when the brush paints straight onto the layer, with watercolour,
// smudge or blur mixing of the layer's own pixels.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_tip_blit.h"
#include "dizov/brush/brush_unified_util.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/random.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/image/math_circle_sample.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_blend_row.h"
#include "kelm/pixel/texmap.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

using unified_detail::D16;

namespace {

using Tile16 = CImageTile<CImage16, 128>;
using Tile64 = CImageTile<CImage64, 128>;
using Polys = std::vector<std::vector<CVector2<double>>>;

// Roller tips are shrunk to the strip height by area cover.
constexpr TStretchType kRollerStretch = STRETCH_AREA_COVER;

// Everything one dab works out before it draws.
struct Dab {
  CBrushInfo* bi = nullptr;
  CBrushUnifiedStroke* st = nullptr;
  const CBrushUnifiedTip* tip = nullptr;
  // Index of the sub-stroke, clamped to 0..2 by DrawUnified; it picks the buffers densU16[s] and
  // densU64[s], so every step must use the same value.
  int s = 0;
  // r serves circles, soft edges, the roller and the rectangles; rx and ry are the half extents
  // that scale a path tip's outline.
  double r = 0, rx = 0, ry = 0;
  double ox = 0, oy = 0;  // offset of step 3, layer pixels
  double cx = 0, cy = 0;  // centre in buffer (canvas) pixels
  bool aa = true;
  bool above = false;
  int alpha = 0;          // 0..65535
  bool invert = false;    // texture inverted while erasing
  // Stays true for smudge and blur even though they also set toMono: the first says where the
  // result ends up, the second where the tip itself is drawn.
  bool layerMode = false;
  // The tip goes to the 16-bit coverage buffer instead of the colour buffer.
  bool toMono = false;
  // True only when WatercolourMix works out the colour; the "around" form of watercolour is
  // finished inside BaseColor and leaves this off.
  bool wcActive = false;
  NRECT work;             // buffer coordinates
  TBpp64 color{};
  Polys polys;            // path tip outline, buffer coordinates
};

// Shapes and rollers take selection and texture together from here. d.invert must be settled
// first, so this may only be called after DrawUnified has decided whether the dab erases.
CMaskTexture8 MaskOf(const Dab& d, CDizovBrush* b) {
  return CDizovBrushDraw::GetCircleMaskTexture(d.bi, d.s, d.invert, b->Buffer().select, b);
}

// The circle request shared by the two targets (step 14.3 and 15.2).
template <class P>
CCircleInfo<P> CircleRequest(const Dab& d, const CDizovBrushFragment* f, P color) {
  // Copies d.alpha and the colour as they are now, so a later change to the Dab does not reach the
  // request. DrawNormal therefore weighs the alpha before calling this.
  CCircleInfo<P> c;
  c.color = color;
  c.alpha = uint16_t(d.alpha);
  c.aa = d.aa;
  c.softEdge = d.st->aaSoftness;
  c.sample = f->samples;
  c.sampleStepX = f->samplesX;
  c.sampleStepY = f->samplesY;
  c.destAlpha = true;
  c.above = d.above;
  c.dither = false;
  // A soft edge replaces the fragment's own sample pattern with a fixed one, since the radial
  // falloff now shapes the rim.
  if (d.tip->softEdge) {
    c.sample = 5;
    c.sampleStepX = c.sampleStepY = 1;
    c.air = true;
    c.airType = d.tip->softEdgeType;
    c.airPower = d.tip->softEdgeHardness;
  }
  return c;
}

// The result points into the caller's table when the tip has a soft edge, so the table must
// outlive the fill that uses the request. Without a soft edge the table is left uncreated and
// airBrush keeps its default.
CPolygonInfo PolygonRequest(const Dab& d, CDizovBrush* b, CAirBrushTable& table) {
  CPolygonInfo pi(d.aa);
  pi.rule = d.tip->path.Rule();
  pi.above = d.above;
  if (d.tip->softEdge) {
    table.Create(d.r, 255, d.tip->softEdgeType, d.tip->softEdgeHardness);
    // The outline and the falloff share the buffer coordinates of the dab's centre; layer
    // coordinates here would shift the falloff by the layer offset.
    table.SetCenter(d.cx, d.cy);
    pi.airBrush = &table;
  }
  const CMaskTexture8 mt = MaskOf(d, b);
  pi.mask = mt.mask;
  pi.texture = mt.texture;
  pi.textureOp = mt.textureMode;
  pi.textureEffect = mt.textureStrength;
  pi.textureOfsX = mt.textureOfsX;
  pi.textureOfsY = mt.textureOfsY;
  return pi;
}

// Step 2 to 5: size, position, anti-aliasing and opacity.
void Measure(Dab& d, CDizovBrush* b, const CDizovBrushFragment* f) {
  const CBrushUnifiedStroke& st = *d.st;
  d.r = f->radius;
  d.rx = d.ry = d.r;
  // The size factors are full sizes, hence the halving; they replace the fragment's radius only
  // for normal scattering.
  if (st.DrawNormalScatter()) {
    d.r = f->sizeFactor[0] / 2;
    d.rx = f->sizeFactor[1] / 2;
    d.ry = f->sizeFactor[2] / 2;
  }
  // Tip settings are percentages: a radius of 20 with mul 50 becomes 10, and transformX 80 then
  // gives rx 8. A roller skips this and keeps its radius, because one strip can hold several tips.
  if (!st.DrawRoller()) {
    d.r = d.r * d.tip->mul / 100;
    d.rx = d.tip->transformX * d.r / 100;
    d.ry = d.tip->transformY * d.r / 100;
  }
  // The offset is a percentage of the brush size after the control has scaled it, so it grows with
  // the size: 25 percent of a size of 40 moves the dab by 10 pixels. The control reads the input
  // stored by SetInput.
  const double g = st.ofsControl.Get(st.inputPressure, st.inputSpeed);
  const double S = d.bi->SizeU(d.s) * g;
  d.ox = st.ofsXPer * S / 100;
  d.oy = st.ofsYPer * S / 100;
  // Fragment positions are in layer pixels; adding the layer offset turns them into buffer pixels.
  // The offset has to be taken off again wherever a rectangle is reported through f->Update.
  d.cx = f->x + d.ox + b->LayerOfsX();
  d.cy = f->y + d.oy + b->LayerOfsY();
  d.aa = st.GetAA(f->info != nullptr ? f->info->antiAlias : true);
  d.above = st.prioritizeAA;
  double q = d.tip->opacity * st.opacity / 100;
  // The correction applies only to normal dabs spaced closer than 1.0, and not when anti-aliasing
  // has priority.
  if (!st.prioritizeAA && st.opacityByInterval && st.DrawNormal() && st.Interval() < 1.0) {
    // Overlapping dabs then add up to about q.
    CDizovBrushDraw::ApplyIntervalAlpha(q, st.Interval());
  }
  // The fragment's opacity is cut to a whole 16-bit step before the factor is applied. Both
  // jitters work on the plain int and the clamp comes after them, so the later casts to uint16_t
  // cannot wrap.
  int alpha = int(int(f->opacity * 65535) * q);
  st.colorJitter.ApplyAlpha(alpha, b->SubRand(d.s));
  d.tip->colorJitter.ApplyAlpha(alpha, f->dabRand[3]);
  d.alpha = std::clamp(alpha, 0, 65535);
}

// The gradient table is built on first use and kept in the stroke; a size of 65536 entries marks
// it as built. The two end colours are read only while building, and a full table is used as it
// stands. If building fails, the result is a transparent colour.
TBpp64 GradEntry(CBrushUnifiedStroke& st, const CDizovBrushFragment* f) {
  if (st.gradMap16.colors.size() != 65536) {
    const TBpp32 fore = f->info != nullptr ? f->info->colorFore : TBpp32::FromValue(0xFF000000u);
    const TBpp32 back = f->info != nullptr ? f->info->colorBG : TBpp32::FromValue(0xFFFFFFFFu);
    st.grad.Make(&st.gradMap16, fore, back);
  }
  if (st.gradMap16.colors.size() != 65536) return TBpp64{};
  const double v = std::clamp(st.gradControl.Get(st.inputPressure, st.inputSpeed), 0.0, 1.0);
  // The clamp keeps the index within 0..65535: a control value of 0.5 reads entry 32767, and 1.0
  // the last one.
  return st.gradMap16.colors[size_t(int(v * 65535))];
}

// Step 12: the dab colour before watercolour mixing.
void BaseColor(Dab& d, CDizovBrush* b, CDizovBrushFragment* f) {
  // Colours are chosen in layers, the later one winning: the stroke's colour, the stroke's
  // gradient, the tip's own colour, then the watercolour "around" mix. A tip colour that needs
  // f->info keeps the earlier colour when info is null.
  CBrushUnifiedStroke& st = *d.st;
  TBpp64 c = b->StrokeColor(d.s);
  if (st.DrawColorGrad()) {
    c = GradEntry(st, f);
    st.colorOfs.Apply(c);
    // The three numbers are drawn in separate statements because C++ leaves the evaluation order
    // of function arguments open; this keeps the sequence of random draws the same everywhere.
    const double r1 = FRand(), r2 = FRand(), r3 = FRand();
    st.colorJitter.Apply(c, r1, r2, r3);
  }
  if (!d.tip->drawColorStroke) {
    switch (d.tip->drawColor) {
      case CBrushUnifiedTip::COLOR_FORE:
        if (f->info != nullptr) c = f->info->ColorFore64();
        break;
      case CBrushUnifiedTip::COLOR_BG:
        if (f->info != nullptr) c = f->info->ColorBG64();
        break;
      case CBrushUnifiedTip::COLOR_SPEC: c = Bpp64(d.tip->colorSpec); break;
      case CBrushUnifiedTip::COLOR_GRAD: c = GradEntry(st, f); break;
      default: break;
    }
    const double r1 = FRand(), r2 = FRand(), r3 = FRand();
    d.tip->colorJitter.Apply(c, r1, r2, r3);
  }
  // Each symmetry copy has its own mixing state, so an index outside the available ones skips the
  // mix and keeps the colour chosen so far. d.layerMode must already be set when this runs.
  if (st.wcAroundEnabled && st.MixColorWC() && d.layerMode && f->symmIndex >= 0 &&
      f->symmIndex < b->WCNum()) {
    CDizovBrushWC& wc = b->WC(f->symmIndex);
    const double amount = f->radius / b->ExtendScale();
    // The percentages are scaled down to small shares per dab: wcAround 100 gives a mix of 0.2 and
    // wcBrush 100 a refill of 0.15.
    const double mix = st.wcAround / 100.0 * 0.2, refill = st.wcBrush / 100.0 * 0.15;
    if (b->LayerType() == LAYER_KIND_64) {
      CDizovBrushDraw::MixWC64(b, f, &wc, amount, mix, refill, 0);
      c = wc.Color64();
    } else {
      CDizovBrushDraw::MixWC32(b, f, &wc, amount, mix, refill, 0);
      c = Bpp64(wc.Color32());
    }
  }
  d.color = c;
}

// Step 13: the colour mixed with the paint already in the colour buffer; false when nothing
// is left to lay down.
bool WatercolourMix(Dab& d, CDizovBrushFragment* f, Tile64* buffer) {
  CBrushUnifiedStroke& st = *d.st;
  // A water setting of 0 counts as 1, which leaves w at 0 for priority anti-aliasing alone; w = 0
  // skips the opacity step below and keeps the alpha that PixelMix returned.
  double w = st.wcWater == 0 ? 1 : st.wcWater;
  if (st.prioritizeAA) w = 0;
  // The average reaches a tenth beyond the dab's radius and covers at least one pixel of radius,
  // so a tiny dab still picks up paint.
  const int R = std::max(1, int(1.1 * d.r));
  DizovBench()->Begin(BENCH_MBD_AVE);
  const TBpp64 avg = GetCircleAverage(*buffer, int(d.cx), int(d.cy), R);
  DizovBench()->End(BENCH_MBD_AVE);
  // The first dab picks up the paint under it as the carried colour. Later dabs keep that colour
  // and only lower its amount, so the first dab must pass through here before the others.
  if (f->first) {
    st.wcCarriedColor = avg;
    st.wcCarriedAmount = st.wcExt != 0 ? 1.0 : 0.0;
  }
  if (st.wcExt != 0) {
    const double e = st.wcExtControl.Get(st.inputPressure, st.inputSpeed);
    // The carried amount falls by e / (5 wcExt) per dab, starting with the first: with wcExt 10
    // and the control at 1 that is 0.02, so the picked-up colour is gone after about 50 dabs. The
    // clamp stops it at 0.
    st.wcCarriedAmount = std::clamp(st.wcCarriedAmount + e * (-1.0 / st.wcExt / 5), 0.0, 1.0);
  }
  float m = float(st.wcMix / 100.0);
  // At full mixing the dab keeps one percent of its own colour unless w is exactly 100.
  if (st.wcMix == 100 && w != 100) m = 0.99f;
  const double k = m * st.wcMixControl.Get(st.inputPressure, st.inputSpeed);
  TBpp64 a = avg, c = d.color;
  // The shares are put into the alphas before mixing. With k = 0.25 and both colours opaque, the
  // existing paint enters with alpha 16383 and the brush colour with 49151.
  a.a = uint16_t(std::clamp(int(a.a * k), 0, 65535));
  c.a = uint16_t(std::clamp(int(c.a * (1 - k)), 0, 65535));
  TBpp64 mixed = PixelMix(&a, &c);
  if (w > 0) {
    // More water pulls the dab's opacity from full towards that of the paint below. With w 50, the
    // control at 1 and an average alpha of 20000, t is 32767 and the new alpha about 42767; with w
    // 100 it equals the average's alpha. This replaces the alpha that came out of PixelMix.
    const float water = 1.0f - float(w) / 100.0f * float(st.wcWaterControl.Get(st.inputPressure,
                                                                                  st.inputSpeed));
    const uint64_t t = uint64_t(std::clamp(int64_t(water * 65535.0f), int64_t{0}, int64_t{65535}));
    mixed.a = uint16_t(D16(t * 65535 + (65535 - t) * avg.a));
  }
  if (st.wcCarriedAmount > 0) {
    const uint32_t cm = uint32_t(st.wcCarriedAmount * 65535);
    // A fully transparent mix has no colour worth covering, so the carried colour takes its place
    // with its alpha scaled by the carried amount; otherwise it is laid over the mix.
    if (mixed.a == 0) {
      mixed = st.wcCarriedColor;
      if (cm != 65535) mixed.a = uint16_t(D16(uint64_t{st.wcCarriedColor.a} * cm));
    } else {
      CDizovBrushDraw::CoverOver64(mixed, st.wcCarriedColor, cm);
    }
  }
  d.color = mixed;
  // An alpha of 0 makes DrawUnified stop before drawing, but the carried colour and amount have
  // already been updated for the next dab.
  return mixed.a != 0;
}

// The rotated blits of a small bitmap tip (level choice of the tip pyramid by its size).
template <class Tip>
struct Levels {
  // The pyramid level to sample, or null when that level does not exist; the blit helpers then
  // draw nothing.
  const Tip* one = nullptr;
  // The next smaller level to blend in; null means that one level is enough.
  const Tip* next = nullptr;
  // scale is relative to the chosen level, not to the full tip; weight is the share of the smaller
  // level.
  double scale = 0, weight = 0;
};

// Each level halves the tip, so level k needs the scale s * 2^k: s = 0.375 at level 1 is drawn at
// 0.75. The smaller level's weight rises from 0 at scale 1 to 1 at scale 0.5, here 0.5, which lets
// sizes pass from level to level without a jump. Level 0 is the image itself, and k < 10 keeps the
// read of level k + 1 at index 10 or below.
template <class Tip, class Pyramid>
Levels<Tip> ChooseLevels(const Tip& level0, const Pyramid& pyramid, double s) {
  Levels<Tip> out;
  const int k = CDizovBrushDraw::ParticleLevel(s);
  out.one = k == 0 ? &level0 : pyramid.levels[size_t(k)];
  out.scale = std::ldexp(s, k);
  if (out.scale <= 1.0 && k < 10) {
    out.next = pyramid.levels[size_t(k + 1)];
    out.weight = (1 - out.scale) * 2;
  }
  return out;
}

// Draws a coverage tip in the record's colour, into either buffer. A missing smaller level selects
// the single-level blit.
template <class D, class Tip>
void RotBlitC(CBltInfo<TImagePixel<D>>* rec, D* dst, const Dab& d, const CDizovBrushFragment* f,
              const Levels<Tip>& lv, CImageTile<CImage8, 128>* sel,
              TTipWriter<TImagePixel<D>> writer) {
  if (lv.one == nullptr) return;
  // The blit flips the tip first and turns it afterwards. Turning the flipped tip the opposite way
  // gives the exact mirror image of the unmirrored dab, for both mirror directions.
  const double angle = f->mirror != 0 ? -f->angle : f->angle;
  if (lv.next == nullptr) {
    // The mask offsets are 0 because selection and destination are addressed by the same buffer
    // coordinates.
    BltRectRotAAC(rec, dst, d.cx, d.cy, lv.scale, angle, *lv.one, f->mirror, sel, 0, 0, writer);
  } else {
    BltRectRotTriC(rec, dst, d.cx, d.cy, lv.scale, angle, *lv.one, *lv.next, lv.weight, f->mirror,
                   sel, 0, 0, writer);
  }
}

// Paints with the tip's own sampled colours, so the record's colour plays no part in the pixels;
// angle and level choice follow RotBlitC.
void RotBlitColour(CBltInfo<TBpp64>* rec, Tile64* dst, const Dab& d, const CDizovBrushFragment* f,
                   const Levels<CImage32>& lv, CImageTile<CImage8, 128>* sel,
                   TTipWriter<TBpp64> writer) {
  if (lv.one == nullptr) return;
  const double angle = f->mirror != 0 ? -f->angle : f->angle;
  if (lv.next == nullptr) {
    BltRectRotAA(rec, dst, d.cx, d.cy, lv.scale, angle, *lv.one, f->mirror, sel, 0, 0, writer);
  } else {
    BltRectRotTri(rec, dst, d.cx, d.cy, lv.scale, angle, *lv.one, *lv.next, lv.weight, f->mirror,
                  sel, 0, 0, writer);
  }
}

// The scale of the material tip drawn at the dab's particle size; null without a material.
CStrokeMaterial* SmallTip(const Dab& d, const CDizovBrushFragment* f, double& s) {
  double factor = 1;
  CStrokeMaterial* m = d.st->SM_Unified(f->tipIndex, &factor);
  if (m == nullptr) return nullptr;
  const int side = std::max(m->density.Width(), m->density.Height());
  if (side <= 0) return nullptr;
  // The longer side of the coverage image is fitted to the particle size: a 120 x 80 tip at size
  // 30 with factor 1 gets the scale 0.25. The same scale is used for the colour image. s is left
  // untouched when null is returned.
  s = f->sizeFactor[0] / side * factor;
  return m;
}

// TipWriterOf needs one function with an exact signature as its template argument; these four
// wrappers supply it for each pixel type and mode.
void PixelSetAbove16(TBpp16* dd, const TBpp16* c, uint16_t o) { PixelSetAbove(dd, c, o); }
void PixelSet16(TBpp16* dd, const TBpp16* c, uint16_t o) { PixelSet(dd, c, o); }
void PixelSetAbove64(TBpp64* dd, const TBpp64* c, uint16_t o) { PixelSetAbove(dd, c, o); }
void PixelSet64(TBpp64* dd, const TBpp64* c, uint16_t o) { PixelSet(dd, c, o); }

// Step 14.5 and 15.4: a bitmap tip; false when no material or particle could be had.
bool DrawBitmapTip(Dab& d, CDizovBrush* b, CDizovBrushFragment* f, bool mono) {
  CDizovBrushBuffer& buf = b->Buffer();
  const CBrushUnifiedStroke& st = *d.st;
  // The tip's colour source comes either from the stroke or from the tip itself, as ApplyColorTip
  // decides; RollerTip makes the same choice.
  const bool material = CDizovBrushDraw::ApplyColorTip(st, *d.tip)
                            ? st.DrawColorMat()
                            : d.tip->DrawColorMat();
  // The coverage buffer holds no colour, so there a coloured material is used by its coverage
  // alone.
  const bool applyColor = mono || !material;
  CDizovBrushDraw::CParticle p;
  // The particle is placed at the offset centre for the duration of the call.
  const double keepX = f->x, keepY = f->y;
  // The shift is undone right after the call and before the failure return, so the caller's
  // fragment keeps its position on both paths.
  f->x += d.ox;
  f->y += d.oy;
  const bool ok = CDizovBrushDraw::GetParticle(d.bi, f, b, applyColor, p, false, d.aa);
  f->x = keepX;
  f->y = keepY;
  if (!ok) return false;
  // Reported in layer pixels, before the offset is added for drawing. The particle's rectangle is
  // used for this even when the rotated blit below draws the tip instead.
  f->Update(p.leftInt, p.topInt, p.width, p.height);
  CDizovBrushDraw::ApplyMaskParticle(buf, p);
  // Declared outside the branches because the blit records keep its address until the drawing is
  // done.
  CAirBrushTable table;
  if (d.tip->softEdge) {
    table.Create(d.r, 65535, d.tip->softEdgeType, d.tip->softEdgeHardness);
    table.SetCenter(d.cx, d.cy);
  }
  const int x = p.leftInt + b->LayerOfsX(), y = p.topInt + b->LayerOfsY();
  // Chooses between sampling the material's pyramid at the dab's exact position and angle, and
  // copying the prepared particle to whole pixels.
  const bool small = CDizovBrushDraw::UseBltRectAA(d.bi, f->sizeFactor[0]);
  DizovBench()->Begin(BENCH_MBD_BLT);
  if (mono) {
    CBltInfo<TBpp16> rec;
    rec.type = BLT_NORMAL;
    rec.color = TBpp16{65535};
    rec.opacity = uint16_t(d.alpha);
    TTipWriter<TBpp16> writer = &TipWriterOf<TBpp16, PixelSet16>;
    // In this mode the dab's alpha becomes the value to write and the opacity is full, so the
    // weights carry only coverage, texture and falloff. The colour branch below keeps its colour
    // and leaves the alpha in the opacity.
    if (d.above) {
      rec.type = BLT_ABOVE;
      rec.color = TBpp16{uint16_t(d.alpha)};
      rec.opacity = 65535;
      writer = &TipWriterOf<TBpp16, PixelSetAbove16>;
    }
    CDizovBrushDraw::ApplyTextureTip(rec, d.bi, d.s, b, d.invert);
    rec.textureFirst = d.bi->unified.OldTextureApply();
    if (table.table != nullptr) rec.falloff = &table;
    Tile16* dst = buf.densU16[d.s];
    double s = 0;
    if (small) {
      if (CStrokeMaterial* m = SmallTip(d, f, s)) {
        RotBlitC(&rec, dst, d, f, ChooseLevels(m->density, m->densityMipmap, s), buf.select,
                 writer);
      }
    } else if (p.mask != nullptr && dst != nullptr) {
      BltRectP2T_MT(&rec, *dst, x, y, *p.mask, 0, 0, p.mask->Width(), p.mask->Height());
    }
  } else {
    CBltInfo<TBpp64> rec;
    // Alpha protection matters only when painting straight onto the layer; a stroke buffer of its
    // own has no layer alpha to keep.
    const bool protect = d.layerMode && b->ProtectAlpha();
    rec.type = GetBltType(st.Blend(), protect);
    TTipWriter<TBpp64> writer = protect ? &TipWriterOf<TBpp64, PixelSet64> : &PixelSetDARow;
    // The order of these choices matters: watercolour replaces the stroke's blend type, and the
    // above mode, tested last, replaces both the type and the writer.
    if (d.wcActive) rec.type = protect ? BLT_MIX_PA : BLT_MIX;
    if (d.above) {
      rec.type = BLT_ABOVE;
      writer = &TipWriterOf<TBpp64, PixelSetAbove64>;
    }
    rec.color = d.color;
    rec.opacity = uint16_t(d.alpha);
    CDizovBrushDraw::ApplyTextureTip(rec, d.bi, d.s, b, d.invert);
    rec.textureFirst = d.bi->unified.OldTextureApply();
    if (table.table != nullptr) rec.falloff = &table;
    Tile64* dst = buf.densU64[d.s];
    double s = 0;
    if (small) {
      if (CStrokeMaterial* m = SmallTip(d, f, s)) {
        if (applyColor) {
          RotBlitC(&rec, dst, d, f, ChooseLevels(m->density, m->densityMipmap, s), buf.select,
                   writer);
        } else {
          RotBlitColour(&rec, dst, d, f, ChooseLevels(m->image, m->imageMipmap, s), buf.select,
                        writer);
        }
      }
    } else if (dst != nullptr) {
      // A prepared particle has either a mask, drawn in the record's colour, or its own colours;
      // the mask is tried first.
      if (p.mask != nullptr) {
        BltRectP2T_MT(&rec, *dst, x, y, *p.mask, 0, 0, p.mask->Width(), p.mask->Height());
      } else if (p.color != nullptr) {
        BltRectP2T_MT(&rec, *dst, x, y, *p.color, 0, 0, p.color->Width(), p.color->Height());
      }
    }
  }
  DizovBench()->End(BENCH_MBD_BLT);
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
  return true;
}

// Steps 14.3-14.4 and 15.2-15.3: a circle or path tip into either buffer; the circle request
// carries the target's colour.
template <class I>
bool DrawShape(Dab& d, CDizovBrush* b, CDizovBrushFragment* f, I* dst,
               CCircleInfo<TCirclePixel<I>>& c) {
  if (d.tip->TypeCircle()) {
    DizovBench()->Begin(BENCH_MBD_CIRCLE);
    CFillCircleTiledResult res;
    FillCircleTiled(&c, dst, CCirclePos{d.cx, d.cy, d.r}, MaskOf(d, b), res);
    DizovBench()->End(BENCH_MBD_CIRCLE);
  } else if (d.tip->TypePath() && !d.polys.empty()) {
    // Reports the real outline, converted back to layer pixels, in addition to the rectangle that
    // DrawUnified derived from the radius.
    f->UpdatePoints(d.polys, -b->LayerOfsX(), -b->LayerOfsY());
    DizovBench()->Begin(BENCH_MBD_POLY);
    // Must stay alive until FillPolygon returns, since the request may point to it.
    CAirBrushTable table;
    const CPolygonInfo pi = PolygonRequest(d, b, table);
    FillPolygon(&pi, dst, d.polys, c.color, d.alpha);
    DizovBench()->End(BENCH_MBD_POLY);
  } else {
    // Reached for a path tip without an outline, among others; the caller then skips smudge and
    // blur and does not mark anything as drawn.
    return false;
  }
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
  return true;
}

// Steps 14 and 15 for normal dabs: circle, path or bitmap tip into the chosen buffer.
bool DrawNormal(Dab& d, CDizovBrush* b, CDizovBrushFragment* f) {
  CDizovBrushBuffer& buf = b->Buffer();
  const CBrushUnifiedStroke& st = *d.st;
  const int pointR = int(d.r * st.scatterPointDensityPer / 100);
  if (d.toMono) {
    Tile16* dst = buf.densU16[d.s];
    if (dst == nullptr) return false;
    TBpp32 weighBy{};
    // Coverage alone cannot show a tip's colour, so its darkness scales the alpha instead. The
    // foreground colour and unlisted values leave the alpha unchanged.
    bool weigh = true;
    switch (d.tip->drawColor) {
      case CBrushUnifiedTip::COLOR_BG:
        weighBy = f->info != nullptr ? f->info->colorBG : TBpp32::FromValue(0xFFFFFFFFu);
        break;
      case CBrushUnifiedTip::COLOR_SPEC: weighBy = d.tip->colorSpec; break;
      case CBrushUnifiedTip::COLOR_MAT:
      case CBrushUnifiedTip::COLOR_GRAD: weighBy = Bpp32(d.color); break;
      default: weigh = false; break;
    }
    // Black keeps the full alpha and white gives 0; a lightness of 51 turns 65535 into 52428. This
    // has to happen before CircleRequest copies the alpha.
    if (weigh) d.alpha = (255 - ARGB2Y(weighBy)) * d.alpha / 255;
    // Point scattering drops a dab when the buffer already has paint within pointR of its centre,
    // which keeps the points apart. A dropped dab counts as not drawn.
    if (st.scatterPoint && GetCircleExists(*dst, int(d.cx), int(d.cy), pointR)) return false;
    CCircleInfo<TBpp16> c = CircleRequest(d, f, TBpp16{65535});
    return d.tip->TypeBmp() ? DrawBitmapTip(d, b, f, true) : DrawShape(d, b, f, dst, c);
  }
  const int kind = b->LayerType();
  // Only these layer kinds have a colour target; kinds 1 and 16 were sent to the coverage buffer
  // by DrawUnified.
  if (kind != LAYER_KIND_8 && kind != LAYER_KIND_32 && kind != LAYER_KIND_64) return false;
  Tile64* dst = buf.densU64[d.s];
  if (dst == nullptr) return false;
  if (st.scatterPoint && GetCircleExists(*dst, int(d.cx), int(d.cy), pointR)) return false;
  CCircleInfo<TBpp64> c = CircleRequest(d, f, d.color);
  c.gamma = CDizov::DrawGamma();
  c.lockAlpha = d.layerMode && b->ProtectAlpha();
  c.mix = d.wcActive;
  if (!d.tip->TypeBmp()) return DrawShape(d, b, f, dst, c);
  return DrawBitmapTip(d, b, f, false);
}

// Step 16.3: tip `index` of the roller strip at (x, 1); returns the width it took. Bitmap tips
// come from the mipmap level for the roller's width.
template <class Strip>
int RollerTip(Strip& strip, int x, int h, const Dab& d, const CDizovBrushFragment* f,
              const CBrushUnifiedTip& tip, int index, bool simple) {
  constexpr bool kColour = std::is_same_v<Strip, CImage32>;
  // Brings the 16-bit alpha down to 8 bits, 65535 becoming 255.
  const int alpha8 = d.alpha >> 8;
  const TBpp32 fore = f->info != nullptr ? f->info->colorFore : TBpp32::FromValue(0xFF000000u);
  if (tip.TypeCircle() || tip.TypePath()) {
    if constexpr (kColour) {
      CImage32 img;
      if (tip.TypeCircle()) {
        CDizovBrushDraw::GetRollerTipCircle(img, f->radius, fore, alpha8, d.aa);
      } else {
        TBpp32 c = fore;
        // The path helper takes no separate opacity in its colour form, so the dab's alpha is
        // multiplied into the colour here; the circle helper gets it as an argument.
        c.a = uint8_t(Div255(uint32_t(c.a) * uint32_t(alpha8)));
        CDizovBrushDraw::GetRollerTipPath(img, tip.path, f->radius, c, d.aa);
      }
      strip.Blt(x, 1, &img);
    } else {
      CImage8 img;
      if (tip.TypeCircle()) {
        CDizovBrushDraw::GetRollerTipCircle(img, f->radius, alpha8, d.aa);
      } else {
        CDizovBrushDraw::GetRollerTipPath(img, tip.path, f->radius, alpha8, d.aa);
      }
      strip.Blt(x, 1, &img);
    }
    // A width of 0 tells the caller to keep its default step, as circle and path tips are made for
    // the full tip width.
    return 0;
  }
  if (!tip.TypeBmp()) return 0;
  double factor = 1;
  CStrokeMaterial* m = d.st->SM_Unified(index, &factor);
  // The coverage level is required even for a coloured tip, because it is the fallback when there
  // is no colour level.
  const CImage8* cov = CDizovBrushRoller::Level8(m, 2 * d.r, d.aa);
  if (cov == nullptr || cov->Height() <= 0) return 0;
  const bool material = CDizovBrushDraw::ApplyColorTip(*d.st, tip) ? d.st->DrawColorMat()
                                                                  : tip.DrawColorMat();
  const CImage32* colour =
      kColour && material ? CDizovBrushRoller::Level32(m, 2 * d.r, d.aa) : nullptr;
  if (colour != nullptr && colour->Height() <= 0) return 0;
  // The level image unscaled for a simple roller, else stretched to the strip's height.
  const int iw = colour != nullptr ? colour->Width() : cov->Width();
  const int ih = colour != nullptr ? colour->Height() : cov->Height();
  // Keeps the proportions at the strip's height: a 200 x 100 level at height 42 becomes 84 x 42.
  // The product is taken in 64 bits so it cannot overflow, and a very narrow tip still gets one
  // column.
  const int sw = simple ? iw : std::max(1, int(int64_t{iw} * h / ih));
  const int sh = simple ? ih : std::max(1, int(int64_t{ih} * h / ih));
  DizovBench()->Begin(BENCH_MBD_STRETCH);
  if constexpr (kColour) {
    CImage32 piece(sw, sh);
    if (colour != nullptr) {
      Stretch(&piece, colour, 0, 0, sw, sh, kRollerStretch, nullptr);
    } else {
      CImage8 c8(sw, sh);
      Stretch(&c8, cov, 0, 0, sw, sh, kRollerStretch, nullptr);
      const TBpp32 col = Bpp32(d.color);
      for (int yy = 0; yy < sh; ++yy) {
        for (int xx = 0; xx < sw; ++xx) {
          TBpp32 p = col;
          // Without a colour level the dab's colour fills the piece and the coverage scales its
          // alpha.
          p.a = uint8_t(Div255(uint32_t(col.a) * c8.PixelGet(xx, yy).v));
          piece.PixelSet(xx, yy, p);
        }
      }
    }
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL_DA;
    BltRect(&rec, strip, x, 1, piece, 0, 0, sw, sh);
  } else {
    CImage8 piece(sw, sh);
    Stretch(&piece, cov, 0, 0, sw, sh, kRollerStretch, nullptr);
    strip.Blt(x, 1, &piece);
  }
  DizovBench()->End(BENCH_MBD_STRETCH);
  return sw;
}

// Step 16: the roller strip texture-mapped along the quadrilateral the roller moved over.
bool DrawRollerStrip(Dab& d, CDizovBrush* b, CDizovBrushFragment* f,
                     const std::vector<CVector2<double>>& quad, double run, CDizovBrushRoller& roller) {
  CBrushUnifiedStroke& st = *d.st;
  // Whole number of tips rolled so far; the fraction left in roller.total places the start of the
  // quadrilateral within the current tip.
  const int n = int(roller.total);
  const int tips = st.TipNum();
  if (tips <= 0) return false;
  // The limit counts full rounds of all tips: with tipDrawCount 2 and 3 tips, the roller stops
  // once 6 tips have passed. A count below 1 means no limit.
  if (st.tipDrawCount >= 1 && int64_t{n} >= int64_t{st.tipDrawCount} * tips) return false;
  if (st.Material() == nullptr) return false;
  const int side = int(std::ceil(2 * d.r)) + 2;
  int w = side, h = side;
  const bool simple = st.IsSimpleRoller();
  const CDizovBrushDraw::CInputData input{st.inputPressure, st.inputSpeed};
  // A simple roller uses the tip level unscaled, so the strip takes its size from that image
  // instead of from the radius.
  if (simple) {
    const CImage8* tipImage = CDizovBrushRoller::Mipmap8(n, input, st, b->Seed(), 2 * d.r, d.aa);
    if (tipImage == nullptr || tipImage->Width() <= 0 || tipImage->Height() <= 0) return false;
    w = tipImage->Width();
    h = tipImage->Height();
  }
  const auto fill = [&](auto& strip) {
    // The strip holds the current tip and what follows it, since a movement can start inside one
    // tip and end in the next. The extra two rows stay clear above and below the tips, which gives
    // the strip soft long edges when it is filtered.
    strip.Resize(2 * w, h + 2);
    strip.Fill(typename std::remove_reference_t<decltype(strip)>::Pixel{});
    int step = w;
    bool first = true;
    for (int x = 0, number = n; x < 2 * w; x += step, ++number) {
      const int k = CDizovBrushDraw::UnifiedTipIndex(number, input, 0, st);
      const CBrushUnifiedTip* tip = st.Tip(k);
      if (tip == nullptr) break;
      const int used = RollerTip(strip, x, h, d, f, *tip, k, simple);
      // The first bitmap tip's width sets the spacing for the whole strip; narrower tips therefore
      // take more than two rounds of the loop to fill it.
      if (first && used > 0 && !simple) step = used;
      first = false;
      if (step <= 0) break;
    }
  };
  CImage8 strip8;
  CImage32 strip32;
  if (d.toMono) {
    fill(strip8);
  } else {
    fill(strip32);
  }
  const double before = roller.total;
  // run is measured in strip heights, while the total counts tips. A run of 0.25 with h 42 and w
  // 84 covers 10.5 strip pixels and adds 0.125 tips. The old total is saved first because the
  // texture start depends on it, and the count advances even when there is no quadrilateral to
  // draw.
  roller.total += run * h / w;
  if (quad.size() >= 4) {
    CTexmapInfo ti;
    ti.color = TBpp32::FromValue(0xFF000000u);
    ti.filter = AA2PGF_BL(d.aa);
    ti.wrap = true;
    ti.above = true;
    ti.opacity = d.alpha >> 8;
    const CMaskTexture8 mt = MaskOf(d, b);
    ti.texture = mt.texture;
    ti.textureOp = mt.textureMode;
    ti.textureEffect = mt.textureStrength;
    ti.textureOffsetX = mt.textureOfsX;
    ti.textureOffsetY = mt.textureOfsY;
    // The start is the rolled fraction of the current tip: a total of 3.25 with w 84 gives 21 +
    // 0.5. Wrapping is switched on because a long run can pass the strip's end.
    const double u0 = (before - n) * w + 0.5, u1 = u0 + run * h;
    double vNear = 0, vFar = d.toMono ? strip8.Height() : strip32.Height();
    // Swapping the two edges flips the strip across its direction of travel, which mirrors it
    // without touching the corners.
    if (f->mirror != 0) std::swap(vNear, vFar);
    CTexmapVertex corners;
    // Corners 0 and 1 form one long edge and 3 and 2 the other; 0 and 3 lie at the start of the
    // movement, 1 and 2 at its end. The u and v values rely on this order from AddPos.
    corners.Add(quad[0].x, quad[0].y, u0, vNear);
    corners.Add(quad[1].x, quad[1].y, u1, vNear);
    corners.Add(quad[2].x, quad[2].y, u1, vFar);
    corners.Add(quad[3].x, quad[3].y, u0, vFar);
    CDizovBrushBuffer& buf = b->Buffer();
    DizovBench()->Begin(BENCH_MBD_TEX);
    if (d.toMono) {
      if (buf.densU16[d.s] != nullptr) Texmap(&ti, buf.densU16[d.s], &strip8, buf.select, &corners);
    } else if (buf.densU64[d.s] != nullptr) {
      Texmap(&ti, buf.densU64[d.s], &strip32, buf.select, &corners);
    }
    DizovBench()->End(BENCH_MBD_TEX);
    DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
  }
  return true;
}

// Step 17: smudge. Each covered pixel takes the colour that lay at (px - mx, py - my) before
// the dab, laid over by its coverage; the mono buffer is emptied afterwards.
void Smudge(const Dab& d, CDizovBrush* b, const CDizovBrushFragment* f) {
  CDizovBrushBuffer& buf = b->Buffer();
  Tile64* colour = buf.densU64[d.s];
  Tile16* mono = buf.densU16[d.s];
  const NRECT& rc = d.work;
  if (colour == nullptr || mono == nullptr || rc.width <= 0 || rc.height <= 0) return;
  // The movement is a difference of two positions in the same system, so it needs no layer offset
  // even though the pixels below are in buffer coordinates.
  const double mx = f->x - f->prevX, my = f->y - f->prevY;
  const int imx = int(mx), imy = int(my);
  // The source pixels are copied first because the loop below overwrites the same buffer; reading
  // it directly would smear colours already changed by this dab.
  Tile64 scratch;
  if (!scratch.Resize(rc.width, rc.height)) return;
  for (int j = 0; j < rc.height; ++j) {
    for (int i = 0; i < rc.width; ++i) {
      const int sx = rc.x + i - imx, sy = rc.y + j - imy;
      if (sx < 0 || sy < 0 || sx >= colour->Width() || sy >= colour->Height()) continue;
      scratch.PixelSet(i, j, colour->PixelGet(sx, sy));
    }
  }
  // The copy has taken care of the whole pixels, and only the fraction is left for the bilinear
  // sample. For mx = 2.25 the copy shifts by 2 and fx is -16383, about a quarter pixel back, so
  // the sample lies at px - 2.25.
  const int64_t fx = int64_t((-mx - std::trunc(-mx)) * 65535);
  const int64_t fy = int64_t((-my - std::trunc(-my)) * 65535);
  const bool protect = b->ProtectAlpha();
  for (int py = rc.y; py < rc.Bottom(); ++py) {
    if (py < 0 || py >= colour->Height()) continue;
    for (int px = rc.x; px < rc.Right(); ++px) {
      if (px < 0 || px >= colour->Width()) continue;
      const uint32_t m = mono->PixelGet(px, py).v;
      if (m == 0) continue;
      const int i = std::clamp(px - rc.x, 0, rc.width - 1);
      const int j = std::clamp(py - rc.y, 0, rc.height - 1);
      TBpp64 sample{};
      PixelGetAA(&scratch, int64_t{i} * 65536 + fx, int64_t{j} * 65536 + fy, sample);
      TBpp64 q = colour->PixelGet(px, py);
      // Kept so that a layer with protected alpha changes its colour but not its opacity.
      const uint16_t keep = q.a;
      CDizovBrushDraw::CoverOver64(q, sample, m);
      if (protect) q.a = keep;
      colour->PixelSet(px, py, q);
    }
  }
  // The coverage belongs to this dab alone. Left in place, it would make the next dab smudge the
  // old area again wherever the work rectangles overlap.
  for (int py = std::max(rc.y, 0); py < std::min(rc.Bottom(), mono->Height()); ++py) {
    for (int px = std::max(rc.x, 0); px < std::min(rc.Right(), mono->Width()); ++px) {
      if (mono->PixelGet(px, py).v != 0) mono->PixelSet(px, py, TBpp16{0});
    }
  }
}

// Step 18: blur. The blurred copy of the layer laid over the colour buffer by the coverage.
void Blur(const Dab& d, CDizovBrush* b) {
  CDizovBrushBuffer& buf = b->Buffer();
  Tile64* colour = buf.densU64[d.s];
  Tile16* mono = buf.densU16[d.s];
  // Filled for this dab's work rectangle by AddDirtyDensityUG in DrawUnified, which must run
  // before the tip is drawn.
  Tile64* blurred = buf.densUG;
  const NRECT& rc = d.work;
  if (colour == nullptr || mono == nullptr || blurred == nullptr) return;
  const bool protect = b->ProtectAlpha();
  for (int py = rc.y; py < rc.Bottom(); ++py) {
    if (py < 0 || py >= colour->Height()) continue;
    for (int px = rc.x; px < rc.Right(); ++px) {
      if (px < 0 || px >= colour->Width()) continue;
      const uint32_t m = mono->PixelGet(px, py).v;
      // Pixels the tip did not cover keep their value, so the blur follows the tip's shape and
      // opacity and not the whole rectangle.
      if (m == 0) continue;
      TBpp64 q = colour->PixelGet(px, py);
      const uint16_t keep = q.a;
      CDizovBrushDraw::CoverOver64(q, blurred->PixelGet(px, py), m);
      if (protect) q.a = keep;
      colour->PixelSet(px, py, q);
    }
  }
}

}  // namespace

// Draws one dab in a fixed order: measure, rectangles, target, layer pixels, colour, tip, then
// smudge or blur. Later steps read what earlier ones store in the Dab and the stroke. The early
// returns leave drew untouched.
void CDizovBrushDraw::DrawUnified(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  if (bi == nullptr) return;
  Dab d;
  d.bi = bi;
  d.s = std::clamp(f->sub, 0, 2);
  d.st = &bi->unified.Stroke(d.s);
  CBrushUnifiedStroke& st = *d.st;
  // A sub-stroke without tips (a broken brush file) has nothing to draw with.
  if (st.TipNum() == 0) return;
  const bool roller = st.DrawRoller();
  d.tip = st.Tip(f->tipIndex);
  // A roller picks the tips of its strip by itself, so the first tip is enough for the general
  // settings when the fragment's index has none.
  if (d.tip == nullptr && roller) d.tip = st.Tip(0);
  if (d.tip == nullptr) return;
  // Must come before Measure: the size, colour and watercolour controls all read the pressure and
  // speed stored here.
  st.SetInput(f->stylus.pressure, f->speed);
  Measure(d, b, f);
  CDizovBrushBuffer& buf = b->Buffer();

  std::vector<CVector2<double>> quad;
  double run = 0;
  bool ready = true;
  CDizovBrushRoller* rs = nullptr;
  if (roller) {
    if (f->symmIndex < 0 || f->symmIndex >= b->RollerNum(d.s)) return;
    rs = &b->Roller(d.s, f->symmIndex);
    // The position is recorded before any later step can return, so the roller's track has no
    // gaps. A false result is acted on only after the colour steps.
    ready = rs->AddPos(d.cx, d.cy, f->radius, quad, run);
  }
  // Step 7: the dab's update and work rectangles.
  if (!roller) {
    const int e = int(d.r + 2.0);
    NRECT u(int(f->x + d.ox), int(f->y + d.oy), 1, 1);
    u.Extend(e, e);
    // The fragment gets its rectangle in layer pixels; the work rectangle is a wider copy moved
    // into buffer pixels, and it bounds what is fetched from the layer, smudged or blurred.
    f->Update(&u);
    d.work = u;
    d.work.Extend(e, e);
    d.work.Move(b->LayerOfsX(), b->LayerOfsY());
  } else if (!quad.empty()) {
    f->UpdatePoints(quad, -b->LayerOfsX(), -b->LayerOfsY());
    double x0 = quad[0].x, y0 = quad[0].y, x1 = x0, y1 = y0;
    for (const auto& q : quad) {
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // The quadrilateral is already in buffer pixels, as it was built from cx and cy. Two spare
    // pixels are kept on each side: corners from 10.4 to 20.9 give a start of 8 and a width of 15,
    // ending at pixel 22.
    d.work = NRECT(int(x0) - 2, int(y0) - 2, int(x1) - int(x0) + 5, int(y1) - int(y0) + 5);
  }
  // Step 8: the path tip's outline.
  if (!roller && d.tip->TypePath() && d.tip->path.Enabled()) {
    CBezierPath path = d.tip->path.BezierPath();
    // Scaling comes first, so the tip is squeezed along its own axes, then it is turned about the
    // origin and only then moved to the centre; another order would skew or displace it.
    path.Mul(2 * d.rx, 2 * d.ry);
    path.Rotate(-GetUnifiedRotate(bi, f, d.s, b->Seed()));
    path.Move(d.cx, d.cy);
    path.ExportVertex(d.polys);
  }
  // Steps 9 and 10: erasing and the target.
  const bool erasing = bi->unified.Eraser() || b->TmpEraser();
  d.invert = erasing && st.TextureInvertErasing();
  const int kind = b->LayerType();
  d.toMono = erasing || bi->unified.DestMono() || kind == LAYER_KIND_1 || kind == LAYER_KIND_16;
  // Erasing and coverage strokes are excluded here, so alpha protection, smudge, blur and
  // watercolour mixing cannot apply to them.
  d.layerMode = bi->unified.DestLayer() && !d.toMono;
  const bool smudge = d.layerMode && st.MixColorSmudge();
  const bool blur = d.layerMode && st.MixColorBlur();
  // Set after layerMode has been worked out from the same flag. The tip then goes to the coverage
  // buffer, and Smudge or Blur uses it to change the colour buffer.
  if (smudge || blur) d.toMono = true;
  // Step 11: painting straight onto the layer starts from the layer's own pixels.
  if (d.layerMode) {
    // Only the first sub-stroke can paint straight onto the layer.
    if (d.s != 0) return;
    CImageTile<CImage64, 128>* colour = buf.densU64[d.s];
    // The first dab resizes the map of fetched areas to the buffer's size, so that a new stroke
    // does not take over the marks of an earlier one.
    if (f->first && colour != nullptr) {
      b->DirtyDensity(1 + d.s).Resize(colour->Width(), colour->Height(), 128, true);
    }
    // The layer's pixels have to be in the buffer before the colour steps, because WatercolourMix
    // averages them and smudge and blur read them.
    if (kind == LAYER_KIND_8 || kind == LAYER_KIND_32 || kind == LAYER_KIND_64) {
      if (blur) {
        b->AddDirtyDensityUG(&d.work, d.s, 20.0, kind);
      } else {
        b->AddDirtyDensityU(&d.work, d.s, kind);
      }
    }
  }
  // Steps 12 and 13: the colour.
  BaseColor(d, b, f);
  d.wcActive = d.layerMode && st.MixColorWC() && !st.wcAroundEnabled;
  if (d.wcActive && buf.densU64[d.s] != nullptr) {
    if (!WatercolourMix(d, f, buf.densU64[d.s])) return;
  }
  // Tested only now, so the random draws and the carried watercolour advance for a roller position
  // that draws nothing yet.
  if (!ready) return;
  // Step 14 on: the tip's colour jitter, then draw.
  d.tip->colorJitter.Apply(d.color, f->dabRand[0], f->dabRand[1], f->dabRand[2]);
  bool ran = false;
  if (roller) {
    ran = DrawRollerStrip(d, b, f, quad, run, *rs);
  } else {
    ran = DrawNormal(d, b, f);
  }
  if (ran && smudge) Smudge(d, b, f);
  if (ran && blur) Blur(d, b);
  // Only ever raised to true here, so one flag can collect the result of several calls.
  if (ran) drew = true;
}

}  // namespace kelm
