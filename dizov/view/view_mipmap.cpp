#include "dizov/view/view_mipmap.h"

#include "dizov/view/view.h"

namespace kelm {

void CDizovViewMisc::MipmapParam::SetHandCache(const CDizovView*) {}
int CDizovViewMisc::MipmapLevel(double, double* residual) {
  *residual = 1.0;
  return 0;
}
double CDizovViewMisc::GetSuitableMipmapZoom(const CDizovView*, int, int) { return 1.0; }
void CDizovViewMisc::DrawMipmap(CDizovView*, CImage32*, double, const MipmapParam&, int, int) {}
void CDizovViewMisc::DrawMipmapViewCacheMT(CDizovView*, CImage32*, double, const MipmapParam&) {}
void CDizovViewMisc::DrawThumbnail(CDizovEngine*, CImage32*) {}
void CDizovViewMisc::DrawMipmapLayer(CDizovView*, CImage32*, int, double, TBpp32) {}
void CDizovViewMisc::DrawMipmapLayer(CDizovView*, CImage32*, int) {}
void CDizovViewMisc::GetLayerPropertyThumb(CDizovView*, CDizovLayer*, CImage32&) {}
void CDizovViewMisc::GetViewCache(CDizovView*, CImage32&, int, int, const MipmapParam&, double*) {}
void CDizovViewMisc::GetViewCache(CDizovView*, CImage32&, int, int, double*) {}
void CDizovViewMisc::DisplayLayerPreview(CDizovView*, int, int, int) {}
void CDrawMipmapTread::Func(void*) {}

}  // namespace kelm
