// The window is handed to the texture-map kernel as a destination of its own whose pixels start at
// the window's top left, the kernel's window origin: the kernel then sets each row up on the whole
// image and clips it to the window, while this view maps every cell, tile and setter call back to
// the image itself.
#include "kelm/pixel/cells_texmap.h"

#include <algorithm>

#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

namespace {

using CellsTiled32 = CImageTile<CImage32, 128>;

// Pixels [x0, x0 + width) x [y0, y0 + height) of a tiled image, x0 and y0 multiples of 128.
struct CTexmapCellsView {
  using TileType = CImage32;
  using PixelType = TBpp32;

  CellsTiled32* image;
  int x0, y0;
  int width, height;

  int Width() const { return width; }
  int Height() const { return height; }
  int CellIndex(int c, int r) const { return image->CellIndex(c + x0 / 128, r + y0 / 128); }
  CImage32* TileAt(int i) { return image->TileAt(i); }
  TBpp32* PixelAddressTC(int x, int y, TBpp32* flat) {
    return image->PixelAddressTC(x + x0, y + y0, flat);
  }
};

}  // namespace

// Found by the kernel for the view's flat cells (the image's own setter, as the whole draw uses).
void TexelSet(const CTexmapInfo* info, CTexmapCellsView* dst, int x, int y, TBpp32 texel,
              int coverage) {
  TexelSet(info, dst->image, x + dst->x0, y + dst->y0, texel, coverage);
}

bool TexmapCells(const CTexmapInfo* info, CellsTiled32* dst, const CellsTiled32* src,
                 const CTexmapVertex* corners, int c0, int c1, int r0, int r1) {
  if (dst == nullptr) return false;
  const int x0 = std::clamp(c0, 0, dst->Columns()) * 128;
  const int x1 = std::min(std::clamp(c1, 0, dst->Columns()) * 128, dst->Width());
  const int y0 = std::clamp(r0, 0, dst->Rows()) * 128;
  const int y1 = std::min(std::clamp(r1, 0, dst->Rows()) * 128, dst->Height());
  CTexmapCellsView view{dst, x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  return texmap_detail::Rows<CTexmapCellsView, CellsTiled32, CImageTile<CImage8>>(
      info, &view, src, nullptr, corners, x0, y0, dst->Width(), dst->Height());
}

}  // namespace kelm
