// The band is handed to the texture-map kernel as a destination of its own whose rows start at the
// band's first row, the kernel's window origin: the kernel then sets each row up on the whole
// image and clips it to the band, while this view maps every cell, tile and setter call back to
// the image itself.
#include "kelm/pixel/band_texmap.h"

#include <algorithm>

#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

namespace {

using BandTiled32 = CImageTile<CImage32, 128>;

// Rows [y0, y0 + height) of a tiled image, y0 a multiple of 128.
struct CTexmapBandView {
  using TileType = CImage32;
  using PixelType = TBpp32;

  BandTiled32* image;
  int y0;
  int height;

  int Width() const { return image->Width(); }
  int Height() const { return height; }
  int CellIndex(int c, int r) const { return image->CellIndex(c, r + y0 / 128); }
  CImage32* TileAt(int i) { return image->TileAt(i); }
  TBpp32* PixelAddressTC(int x, int y, TBpp32* flat) { return image->PixelAddressTC(x, y + y0, flat); }
};

}  // namespace

// Found by the kernel for the view's flat cells (the image's own setter, as the whole draw uses).
void TexelSet(const CTexmapInfo* info, CTexmapBandView* dst, int x, int y, TBpp32 texel,
              int coverage) {
  TexelSet(info, dst->image, x, y + dst->y0, texel, coverage);
}

bool TexmapBand(const CTexmapInfo* info, BandTiled32* dst, const BandTiled32* src,
                const CTexmapVertex* corners, int cellRow0, int cellRow1) {
  if (dst == nullptr) return false;
  const int y0 = std::clamp(cellRow0, 0, dst->Rows()) * 128;
  const int y1 = std::min(std::clamp(cellRow1, 0, dst->Rows()) * 128, dst->Height());
  CTexmapBandView band{dst, y0, std::max(y1 - y0, 0)};
  return texmap_detail::Rows<CTexmapBandView, BandTiled32, CImageTile<CImage8>>(
      info, &band, src, nullptr, corners, 0, y0, dst->Width(), dst->Height());
}

}  // namespace kelm
