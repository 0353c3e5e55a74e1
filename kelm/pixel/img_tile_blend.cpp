/*
 * Explicitly instantiates the header's member templates for tiles of 128, supplying the
 * definitions that its extern template declarations leave to the linker.
 */
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

// The kernel-running members of every depth, compiled once here.
#define KELM_TILE_BLEND_MEMBERS(Image, Pixel, Opacity)                                          \
  template bool CImageTile<Image, 128>::DrawXLine(int, int, int, Pixel, Opacity);               \
  template bool CImageTile<Image, 128>::DrawXLineAA(double, double, int, Pixel, Opacity);       \
  template bool CImageTile<Image, 128>::Fill(const CBltInfo<Pixel>*, int, int, int, int);       \
  template bool CImageTile<Image, 128>::Blt(const CBltInfo<Pixel>*, int, int,                   \
                                            const CImageTile<Image, 128>&, int, int, int, int); \
  template void CImageTile<Image, 128>::Expand(int, int, int, int);

// Keep this list in step with the header's extern one: a member declared there but not
// instantiated here can fail at link time.
KELM_TILE_BLEND_MEMBERS(CImage1, TBpp1, uint8_t)
KELM_TILE_BLEND_MEMBERS(CImage8, TBpp8, uint8_t)
KELM_TILE_BLEND_MEMBERS(CImage16, TBpp16, uint16_t)
KELM_TILE_BLEND_MEMBERS(CImage32, TBpp32, uint8_t)
KELM_TILE_BLEND_MEMBERS(CImage64, TBpp64, uint16_t)
#undef KELM_TILE_BLEND_MEMBERS

template bool CImageTile<CImage16, 128>::DrawXLineAbove(int, int, int, TBpp16, uint16_t);
// Filter requires 8 bits per pixel and DrawXLineAbove 16, so neither fits the macro, which is
// expanded for other depths too.
template bool CImageTile<CImage8, 128>::Filter(TFilterType, TBpp8);

}  // namespace kelm
