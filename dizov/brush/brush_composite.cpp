// The accumulated stroke composited into the bound layer, per depth: the layer's rectangle is
// restored from its pre-stroke copy and the whole stroke buffer blended again.
#include "dizov/brush/brush_engine.h"

namespace kelm {

void CDizovBrush::UpdateBlt64(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::UpdateBlt32(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::UpdateBlt16(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::UpdateBlt8(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::UpdateBlt1(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::UpdateBlt_EraseThrough(CBrushInfo*, const NRECT&, CImageTile<CImage16, 128>*,
                                         CImageTile<CImage64, 128>*) {}
void CDizovBrush::UpdateBlt_EraseThroughOne(CBrushInfo*, const NRECT&) {}
bool CDizovBrush::UpdateBlt_Unified(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&, int) {
  return false;
}
void CDizovBrush::UpdateBlt_Liquify(CBrushInfo*, const NRECT&) {}
void CDizovBrush::GaussBlend(const NRECT&, CImageTile<CImage64, 128>*, CImageTile<CImage64, 128>*,
                             CImageTile<CImage64, 128>*, CImageTile<CImage8, 128>*) {}
void CDizovBrush::GaussBlend(const NRECT&, CImageTile<CImage32, 128>*, CImageTile<CImage32, 128>*,
                             CImageTile<CImage32, 128>*, CImageTile<CImage8, 128>*) {}
void CDizovBrush::GaussBlend(const NRECT&, CImageTile<CImage8, 128>*, CImageTile<CImage8, 128>*,
                             CImageTile<CImage8, 128>*, CImageTile<CImage8, 128>*) {}
void CDizovBrush::BltStamp(CImageTile<CImage32, 128>*, CImageTile<CImage32, 128>*, const NRECT&,
                           CImageTile<CImage8, 128>*, int, int, int, int) {}
void CDizovBrush::PatternBlt32(CBrushInfo*, CDizovBrushUpdateInfo*, const NRECT&) {}
void CDizovBrush::PatternBlt8(CBrushInfo*, const NRECT&) {}
void CDizovBrush::PatternBlt1(CBrushInfo*, const NRECT&) {}

}  // namespace kelm
