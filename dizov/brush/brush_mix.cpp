// Scatter-mix: scattered particles painted in the average colour found under each of them in
// the stroke's work image.
#include <algorithm>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_mix_util.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/math_circle_sample.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

using namespace brush_mixing;

// Needs the mask GetParticle makes when its applyColor is true; a particle without one paints
// nothing.
void CDizovBrushDraw::BltMixOld(CDizovBrush* b, CDizovBrushFragment* f, CDizovBrushBuffer& buf,
                                CParticle& p) {
  if (p.mask == nullptr) return;
  const CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const int bx = p.leftInt + b->LayerOfsX(), by = p.topInt + b->LayerOfsY();
  // Sample size for the average, half the particle's mean side: 41 by 21 gives 62 / 4 = 15, and
  // never less than 1.
  const int n = std::max(1, (p.width + p.height) / 4);
  const NRECT r(bx, by, p.width, p.height);
  const int cx = bx + p.width / 2, cy = by + p.height / 2;
  const int sub = std::clamp(f->sub, 0, 2);
  const uint16_t opacity = uint16_t(int(f->opacity * 65535));
  if (ColourKind(b->LayerType())) {
    CImageTile<CImage64, 128>* w = buf.densU64[0];
    if (w == nullptr) return;
    // Must precede the average: it brings the layer's pixels into the work image where the stroke
    // has not been yet, and GetCircleAverage reads them from there.
    Register(b, r);
    DizovBench()->Begin(BENCH_MB_AVE);
    const TBpp64 c = GetCircleAverage(*w, cx, cy, n);
    DizovBench()->End(BENCH_MB_AVE);
    // A fully transparent average has no colour to spread, so the dab is dropped; the grey branch
    // below has no such test.
    if (c.a == 0) return;
    CBltInfo<TBpp64> rec;
    rec.type = b->ProtectAlpha() ? BLT_MIX_PA : BLT_MIX;
    rec.color = c;
    rec.opacity = opacity;
    ApplyTextureTip(rec, bi, sub, b, false);
    DizovBench()->Begin(BENCH_MBD_BLT);
    BltRectP2T_MT(&rec, *w, bx, by, *p.mask, 0, 0, p.width, p.height);
    DizovBench()->End(BENCH_MBD_BLT);
    DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
  } else if (GreyKind(b->LayerType())) {
    CImageTile<CImage16, 128>* d = buf.densU16[0];
    if (d == nullptr) return;
    Register(b, r);
    DizovBench()->Begin(BENCH_MB_AVE);
    const TBpp16 c = GetCircleAverage(*d, cx, cy, n);
    DizovBench()->End(BENCH_MB_AVE);
    // Density 0 is put down too: the particle clears what lies under it.
    CBltInfo<TBpp16> rec;
    rec.type = BLT_MIX;
    rec.color = c;
    rec.opacity = opacity;
    ApplyTextureTip(rec, bi, sub, b, false);
    BltRectP2T_MT(&rec, *d, bx, by, *p.mask, 0, 0, p.width, p.height);
  }
}

void CDizovBrushDraw::DrawScatterMix(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const int kind = b->LayerType();
  if (bi == nullptr || !(ColourKind(kind) || GreyKind(kind))) return;
  CDizovBrushBuffer& buf = b->Buffer();
  // The grids start over before BltMixOld registers its first area, or cells marked earlier would
  // pass for saved ones.
  if (f->first) {
    if (ColourKind(kind) && buf.densU64[0] != nullptr) {
      ResetGrids(b, buf.densU64[0]->Width(), buf.densU64[0]->Height());
    } else if (GreyKind(kind) && buf.densU16[0] != nullptr) {
      ResetGrids(b, buf.densU16[0]->Width(), buf.densU16[0]->Height());
    }
  }
  CParticle p;
  // applyColor is true, so the particle is built as a mask from the tip's density; its colour
  // comes later from the average.
  if (!GetParticle(bi, f, b, true, p, false, f->info != nullptr ? f->info->antiAlias : true)) {
    return;
  }
  f->Update(p.leftInt, p.topInt, p.width, p.height);
  // Has to run before the blit, which reads the mask that the selection changes here.
  ApplyMaskParticle(buf, p);
  BltMixOld(b, f, buf, p);
  // Set once a particle was made, even when BltMixOld found only transparent pixels and painted
  // nothing.
  drew = true;
}

}  // namespace kelm
