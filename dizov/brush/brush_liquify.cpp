// The liquify renderer: a dab moves the offsets of the displacement map under a soft circle.
// Each dab reads from a snapshot of the map taken just before it, so that its own writes never
// feed back into the same dab.
#include <cmath>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "kelm/fill/fill_liquify.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

void CDizovBrushDraw::DrawLiquify(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  f->UpdateNormal();
  CImageTile<CImage64, 128>* field = b->Buffer().liquify;
  const CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  const CCirclePos pos{f->x + b->LayerOfsX(), f->y + b->LayerOfsY(), f->radius};
  if (field != nullptr && bi != nullptr) {
    // The snapshot holds the cells the dab's box touches: sample points outside them read
    // offset 0.
    const double l = std::floor(pos.x - pos.r), t = std::floor(pos.y - pos.r);
    const double w = std::ceil(pos.x + pos.r) - l, h = std::ceil(pos.y + pos.r) - t;
    const NRECT image(0, 0, field->Width(), field->Height());
    // Boxes far outside the map are held at its edge before they become ints.
    auto clampD = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const double x0 = clampD(l, -1, image.width + 1), y0 = clampD(t, -1, image.height + 1);
    const double x1 = clampD(l + w, -1, image.width + 1), y1 = clampD(t + h, -1, image.height + 1);
    const NRECT raw(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    const NRECT box = NRECT::And(&raw, &image);
    if (!box.IsNull()) {
      CCircleInfo<TBpp64> c;
      c.color = Bpp64(TBpp32::FromValue(0xFF000000u));
      c.alpha = uint16_t(int(f->opacity * 65535));
      c.gamma = false;
      c.aa = f->info != nullptr ? f->info->antiAlias : true;
      c.softEdge = 0;
      c.sample = 5;
      c.sampleStepX = 1;
      c.sampleStepY = 1;
      c.destAlpha = true;
      c.air = true;
      c.airType = 0;
      c.airPower = 1.0;
      c.dither = bi->property.dither;
      c.above = false;
      c.liquifyType = TLiquifyType(bi->property.liquifyMode);
      c.liquifyStrength = bi->property.liquifyStrength;
      c.dirX = f->x - f->prevX;
      c.dirY = f->y - f->prevY;
      const CMaskTexture8 mt = GetCircleMaskTexture(bi, 0, false, b->Buffer().select, b);
      FillLiquifyDab(&c, field, pos, box, mt);
    }
  }
  drew = true;
}

}  // namespace kelm
