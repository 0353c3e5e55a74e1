// Finger: smudges the stroke's work image along the stroke, taking for each dab pixel the pixel
// at the same offset from the previous dab centre. The work image holds the layer under the
// stroke (saved cell by cell as the stroke reaches it) and what earlier dabs moved; compositing
// copies it back into the layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_mix_util.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/math_circle_sample.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace brush_mixing {

// The dab's work rectangle: the pixel at (px, py) grown by trunc(radius + 2), on the canvas.
NRECT WorkRect(const CDizovBrush* b, double px, double py, double radius) {
  NRECT r(int(px), int(py), 1, 1);
  const int g = int(radius + 2);
  r.Extend(g, g);
  r.x += b->LayerOfsX();
  r.y += b->LayerOfsY();
  return r;
}

// The first two save grids start over, sized to the work image, with 128-pixel cells.
void ResetGrids(CDizovBrush* b, int width, int height) {
  for (int i = 0; i < 2; ++i) b->DirtyDensity(i).Resize(width, height, 128, true);
}

// The work image of a layer kind: 64-bit for colour layers, 16-bit for 8/16-bit ones.
bool ColourKind(int kind) { return kind == LAYER_KIND_64 || kind == LAYER_KIND_32; }
bool GreyKind(int kind) { return kind == LAYER_KIND_16 || kind == LAYER_KIND_8; }

void Register(CDizovBrush* b, const NRECT& r) {
  switch (b->LayerType()) {
    case LAYER_KIND_64: b->AddDirtyDensity64(&r); break;
    case LAYER_KIND_32: b->AddDirtyDensity32(&r); break;
    case LAYER_KIND_16: b->AddDirtyDensity16(&r); break;
    case LAYER_KIND_8: b->AddDirtyDensity8(&r); break;
    default: break;
  }
}

bool SoftFlag(const CBrushInfo* bi) {
  if (bi == nullptr) return false;
  const auto& tips = bi->unified.Stroke(0).tips;
  return !tips.empty() && tips[0].softEdge;
}

template <class P>
void FingerCircle(CCircleInfo<P>& c, const CDizovBrushFragment* f, double softness) {
  c.color = P{};
  c.alpha = TCircleAlpha<P>(std::min(int(f->opacity * 255), 250) * 256);
  c.aa = f->info != nullptr ? f->info->antiAlias : true;
  c.sample = 3;
  c.sampleStepX = 1;
  c.sampleStepY = 1;
  c.destAlpha = true;
  c.air = true;
  c.airType = 0;
  c.airPower = softness;
}
template void FingerCircle(CCircleInfo<TBpp64>&, const CDizovBrushFragment*, double);
template void FingerCircle(CCircleInfo<TBpp16>&, const CDizovBrushFragment*, double);

}  // namespace brush_mixing

namespace {

using namespace brush_mixing;

// k pixels copied inline: a small dab's rows are a few tens of bytes a cell, for which the
// library's copy call cost more than the copy.
template <class P>
inline void CopyPartRow(P* d, const P* s, int k) {
  constexpr int kBlock = 32 / int(sizeof(P));
  int i = 0;
  for (; i + kBlock <= k; i += kBlock) std::memcpy(static_cast<void*>(d + i), s + i, 32);
  for (; i < k; ++i) d[i] = s[i];
}

// The part r of the work image in the smudge source, an image of the work image's size, moved by
// (ox, oy). The fill reads the source only within r (each dab pixel's source lies within
// radius + 1 of the previous centre, and r is that centre grown by radius + 2), so the source is
// kept between the dabs of a stroke and only r is copied each time: its tiles are made once, not
// per dab. The copy goes cell by cell straight between the tiles: through the row caches a small
// dab moved three whole tile rows per row of r.
template <class I>
void CopyPart(I& out, const I& work, const NRECT& r, bool restart, int ox, int oy) {
  if (out.Width() != work.Width() || out.Height() != work.Height()) {
    out.Resize(work.Width(), work.Height());
  } else if (restart) {
    out.Clear();
  }
  const NRECT image(0, 0, work.Width(), work.Height());
  const NRECT part = NRECT::And(&r, &image);
  if (part.width <= 0 || part.height <= 0) return;
  // The cells' pieces of the moved part, as Copy takes them: a whole flat cell onto a flat one
  // stays flat, anything else is written into a tile of out, row by row, from the pieces of the
  // work image's cells under it.
  constexpr int kCell = I::kTileSize;
  const int px = part.x + ox, py = part.y + oy;
  for (int row = py / kCell; row <= (py + part.height - 1) / kCell; ++row) {
    for (int c = px / kCell; c <= (px + part.width - 1) / kCell; ++c) {
      const int x0 = std::max(px, c * kCell), x1 = std::min(px + part.width, (c + 1) * kCell);
      const int y0 = std::max(py, row * kCell), y1 = std::min(py + part.height, (row + 1) * kCell);
      if (ox == 0 && oy == 0 && work.Tile(c, row) == nullptr && out.Tile(c, row) == nullptr &&
          x1 - x0 == kCell && y1 - y0 == kCell) {
        out.SetTileColor(c, row, work.Color(c, row));
        continue;
      }
      auto* t = out.TileAlloc(c, row);
      if (t == nullptr) continue;
      // The work image's cells under the piece, each piece of theirs at once.
      for (int sy0 = y0 - oy; sy0 < y1 - oy;) {
        const int sr = sy0 / kCell, sy1 = std::min(y1 - oy, (sr + 1) * kCell);
        for (int sx0 = x0 - ox; sx0 < x1 - ox;) {
          const int sc = sx0 / kCell, sx1 = std::min(x1 - ox, (sc + 1) * kCell);
          const int k = sx1 - sx0;
          // Tiles are kCell pixels a row.
          auto* d = t->Pixels() + ptrdiff_t{sy0 + oy - row * kCell} * kCell + (sx0 + ox - c * kCell);
          if (const auto* s = work.Tile(sc, sr); s != nullptr) {
            const auto* from = s->Pixels() + ptrdiff_t{sy0 - sr * kCell} * kCell + (sx0 - sc * kCell);
            for (int sy = sy0; sy < sy1; ++sy, d += kCell, from += kCell) CopyPartRow(d, from, k);
          } else {
            const auto flat = work.Color(sc, sr);
            for (int sy = sy0; sy < sy1; ++sy, d += kCell) std::fill_n(d, k, flat);
          }
          sx0 = sx1;
        }
        sy0 = sy1;
      }
    }
  }
}

// Where the part r of the work image goes in the source: where it lies inside the image and
// within a cell's size, moved to a cell's corner, so that the fill reads each source row from
// one tile, where it lies (r spans up to four cells of the work image); else where it is (a
// source row past the image's edge is clamped there, which a moved copy would not reproduce).
void SourceShift(const NRECT& r, int width, int height, int kCell, int& ox, int& oy) {
  ox = oy = 0;
  if (r.x < 0 || r.y < 0 || int64_t{r.x} + r.width > width || int64_t{r.y} + r.height > height ||
      r.width > kCell || r.height > kCell) {
    return;
  }
  ox = -(r.x % kCell);
  oy = -(r.y % kCell);
}

}  // namespace

void CDizovBrushDraw::DrawFinger(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const int kind = b->LayerType();
  if (bi == nullptr || !(ColourKind(kind) || GreyKind(kind))) return;
  const double g = bi->property.value[0] / 100.0 * 2 + 1;
  const NRECT r = WorkRect(b, f->prevX, f->prevY, f->radius);
  CDizovBrushBuffer& buf = b->Buffer();
  CMaskTexture8 mt;
  mt.mask = buf.select;
  const CCirclePos pos{f->x + b->LayerOfsX(), f->y + b->LayerOfsY(), f->radius};
  const int sx = int(f->prevX) + b->LayerOfsX(), sy = int(f->prevY) + b->LayerOfsY();
  if (ColourKind(kind)) {
    CImageTile<CImage64, 128>* w = buf.densU64[0];
    if (w == nullptr) return;
    const bool restart = f->first && b->IsFirstSymm();
    if (restart) ResetGrids(b, w->Width(), w->Height());
    Register(b, r);
    thread_local CImageTile<CImage64, 128> t;
    int ox, oy;
    SourceShift(r, w->Width(), w->Height(), CImageTile<CImage64, 128>::kTileSize, ox, oy);
    CopyPart(t, *w, r, restart, ox, oy);
    CCircleInfo<TBpp64> c;
    FingerCircle(c, f, g);
    c.source = &t;
    c.sourceX = sx + ox;
    c.sourceY = sy + oy;
    c.keepAlpha = b->ProtectAlpha();
    // Untimed: nothing reads the step times, and a small dab costs a few clock readings.
    FillCircleTiled(&c, w, pos, mt);
  } else {
    CImageTile<CImage16, 128>* d = buf.densU16[0];
    if (d == nullptr) return;
    const bool restart = f->first && b->IsFirstSymm();
    if (restart) ResetGrids(b, d->Width(), d->Height());
    Register(b, r);
    thread_local CImageTile<CImage16, 128> t;
    CopyPart(t, *d, r, restart, 0, 0);
    CCircleInfo<TBpp16> c;
    FingerCircle(c, f, g);
    FillCircleFinger(&c, d, pos, mt, &t, sx, sy);
  }
  drew = true;
}

void CDizovBrushDraw::DrawMix(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  const CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const int kind = b->LayerType();
  if (bi == nullptr || !(ColourKind(kind) || GreyKind(kind))) return;
  const NRECT r = WorkRect(b, f->x, f->y, f->radius);
  CDizovBrushBuffer& buf = b->Buffer();
  CMaskTexture8 mt;
  mt.mask = buf.select;
  const CCirclePos pos{f->x + b->LayerOfsX(), f->y + b->LayerOfsY(), f->radius};
  const int n = std::max(1, int(f->radius / b->ExtendScale() + 0.5));
  const int cx = int(f->x + b->LayerOfsX()), cy = int(f->y + b->LayerOfsY());
  const bool aa = f->info != nullptr ? f->info->antiAlias : true;
  if (ColourKind(kind)) {
    CImageTile<CImage64, 128>* w = buf.densU64[0];
    if (w == nullptr) return;
    if (f->first) ResetGrids(b, w->Width(), w->Height());
    Register(b, r);
    DizovBench()->Begin(BENCH_MB_AVE);
    const TBpp64 avg = GetCircleAverage(*w, cx, cy, n);
    DizovBench()->End(BENCH_MB_AVE);
    if (avg.a != 0) {
      CCircleInfo<TBpp64> c;
      c.color = avg;
      c.alpha = uint16_t(int(f->opacity * 65535));
      c.aa = aa;
      c.sample = 3;
      c.destAlpha = true;
      c.lockAlpha = b->ProtectAlpha();
      c.air = SoftFlag(bi);
      c.airPower = 1.0;
      c.mix = true;
      CFillCircleTiledResult result;
      FillCircleTiled(&c, w, pos, mt, result);
    }
  } else {
    CImageTile<CImage16, 128>* d = buf.densU16[0];
    if (d == nullptr) return;
    if (f->first) ResetGrids(b, d->Width(), d->Height());
    Register(b, r);
    DizovBench()->Begin(BENCH_MB_AVE);
    const TBpp16 avg = GetCircleAverage(*d, cx, cy, n);
    DizovBench()->End(BENCH_MB_AVE);
    if (avg.v != 0) {
      CCircleInfo<TBpp16> c;
      c.color = avg;
      c.alpha = uint16_t(int(f->opacity * 65535));
      c.aa = aa;
      c.sample = 3;
      c.destAlpha = true;
      c.air = SoftFlag(bi);
      c.airPower = 1.0;
      FillCircle_Auto(&c, d, pos, mt);
    }
  }
  drew = true;
}

}  // namespace kelm
