/*
 * Converts an image to half its channel depth: each conversion first gives dst the source's size,
 * then runs the pixels through the Narrow overload that fits their type. The overloads at the end
 * only choose between ConvertPlain, which goes row by row, and ConvertTiled, which goes cell by
 * cell.
 */
#include "kelm/image/img_depth.h"


#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

namespace {

inline TBpp32 Narrow(const TBpp64& c) { return Bpp32(c); }
inline TBpp8 Narrow(const TBpp16& c) { return Bpp8(c); }

template <class DP, class SP>
void NarrowRow(DP* d, const SP* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = Narrow(s[i]);
}

template <class D, class S>
bool ConvertPlain(D& dst, const S& src) {
  const int w = src.Width(), h = src.Height();
  const bool sized = dst.Resize(w, h);
  if (!sized || w <= 0 || h <= 0) {
    // A source without pixels leaves a cleared 1 x 1 destination rather than stale memory.
    dst.Fill(typename D::Pixel{});
    // Returns sized rather than false: a source without pixels still counts as converted when
    // Resize succeeded.
    return sized;
  }
  for (int y = 0; y < h; ++y) NarrowRow(dst.PixelAddress(0, y), src.PixelAddress(0, y), w);
  return true;
}

template <class DT, class ST, int N>
bool ConvertTiled(CImageTile<DT, N>& dst, const CImageTile<ST, N>& src) {
  if (!dst.Resize(src.Width(), src.Height())) return false;
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      // Set for cells with a tile too; a cell without one is finished after this.
      dst.SetTileColor(c, r, Narrow(src.Color(c, r)));
      const ST* s = src.Tile(c, r);
      if (s == nullptr) continue;
      DT* d = dst.TileAlloc(c, r);
      if (d == nullptr) return false;
      // A tile's pixels lie in one block, so with N = 128 they go through as a single row of
      // 16384.
      NarrowRow(d->Pixels(), s->Pixels(), N * N);
    }
  }
  return true;
}

}  // namespace

bool ConvertDepth(CImage32& dst, const CImage64& src) { return ConvertPlain(dst, src); }
bool ConvertDepth(CImage8& dst, const CImage16& src) { return ConvertPlain(dst, src); }
bool ConvertDepth(CImageTile<CImage32, 128>& dst, const CImageTile<CImage64, 128>& src) {
  return ConvertTiled(dst, src);
}
bool ConvertDepth(CImageTile<CImage8, 128>& dst, const CImageTile<CImage16, 128>& src) {
  return ConvertTiled(dst, src);
}

}  // namespace kelm
