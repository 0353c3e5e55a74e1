// The pen layer's redraw of a stored unified stroke, one 128-pixel tile of its raster at a time:
// the tile is cleared, every dab touching it is filled into the matching tile of the first
// coverage buffer, and that coverage is blended into the layer in the foreground colour.
#include <algorithm>
#include <cmath>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Must match the 128 in the CImageTile arguments below, since a tile's column and row come from
// dividing its pixel origin by it: x 256 is column 2.
constexpr int kTile = 128;

bool Scatters(const CBrushInfo* bi, const CDizovBrushFragment* f) {
  return bi != nullptr && bi->IsUnified() &&
         bi->unified.Stroke(std::clamp(f->sub, 0, 2)).DrawNormalScatter();
}

}  // namespace

NRECT CDizovBrushDraw::FragmentRect(CDizovBrush* b, CDizovBrushFragment* f, int sub) {
  CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  if (bi != nullptr && bi->IsUnified() && bi->unified.Stroke(std::clamp(sub, 0, 2)).DrawNormalScatter()) {
    CParticle p;
    if (GetParticle(bi, f, b, true, p, true, f->info != nullptr ? f->info->antiAlias : true)) {
      NRECT r(p.leftInt, p.topInt, p.width, p.height);
      r.Extend(2, 2);
      return r;
    }
  }
  // Truncating the centre and halving d as an integer can shift the box: radius 3.5 at x 10.9
  // gives d 7 and columns 7 to 13, though the circle reaches 14.4. The extension by 2 makes up for
  // that. A scattering dab whose particle could not be built also ends up here.
  const int d = int(std::ceil(2 * f->radius));
  NRECT r(int(f->x) - d / 2, int(f->y) - d / 2, d, d);
  r.Extend(2, 2);
  return r;
}

void CDizovBrushDraw::ClearUnifiedTile(CDizovBrush* b, const NRECT& tile) {
  CImageTile<CImage32, 128>* layer = b->Buffer().layer32;
  // Division truncates toward zero, so without the sign tests an origin between -127 and -1 would
  // pick column or row 0.
  if (layer == nullptr || tile.x < 0 || tile.y < 0) return;
  layer->ClearTile(tile.x / kTile, tile.y / kTile);
}

void CDizovBrushDraw::DrawUnifiedTile(CDizovBrush* b, const CDizovBrushFragment* f,
                                      const NRECT& tile) {
  CImageTile<CImage16, 128>* dens = b->Buffer().densU16[0];
  if (dens == nullptr || tile.x < 0 || tile.y < 0) return;
  CImage16* t = dens->TileAlloc(tile.x / kTile, tile.y / kTile);
  if (t == nullptr) return;
  const CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const bool scatter = Scatters(bi, f);
  CCircleInfo<TBpp16> c;
  // The buffer gathers coverage only, so the dab is filled at full value and its strength goes
  // into alpha; MergeUnifiedTile brings in the real colour.
  c.color = TBpp16{65535};
  int alpha = int(f->opacity * 65535);
  // Opacity 0.5 gives 32767, and a dabRand[3] of 0.25 then lowers it to 24575.
  if (scatter) alpha = int(alpha * (1 - f->dabRand[3]));
  c.alpha = uint16_t(std::clamp(alpha, 0, 65535));
  c.aa = f->info != nullptr ? f->info->antiAlias : true;
  c.sample = f->samples;
  c.sampleStepX = f->samplesX;
  c.sampleStepY = f->samplesY;
  c.destAlpha = true;
  c.above = true;
  // For a scattering dab sizeFactor[0] is used as a diameter, hence the halving.
  const double r = scatter ? f->sizeFactor[0] / 2 : f->radius;
  FillCircle16(&c, t,
               CCirclePos{f->x - tile.x + b->LayerOfsX(), f->y - tile.y + b->LayerOfsY(), r});
}

void CDizovBrushDraw::MergeUnifiedTile(CDizovBrush* b, const CDizovBrushFragment* f,
                                       const NRECT& tile) {
  CImageTile<CImage16, 128>* dens = b->Buffer().densU16[0];
  CImageTile<CImage32, 128>* layer = b->Buffer().layer32;
  if (dens == nullptr || layer == nullptr || tile.x < 0 || tile.y < 0) return;
  const int col = tile.x / kTile, row = tile.y / kTile;
  CImage16* src = dens->Tile(col, row);
  // Without a coverage tile there is nothing to blend, so the layer tile is not allocated either.
  if (src == nullptr) return;
  if (CImage32* dst = layer->TileAlloc(col, row)) {
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL_DA;
    rec.opacity = 255;
    rec.color = f->info != nullptr ? f->info->colorFore : TBpp32::FromValue(0xFF000000u);
    BltRect(&rec, *dst, 0, 0, *src, 0, 0, src->Width(), src->Height());
  }
  // Emptied even when the layer tile could not be allocated, so that this coverage is not blended
  // again by a later merge of the same tile.
  dens->ClearTile(col, row);
}

}  // namespace kelm
