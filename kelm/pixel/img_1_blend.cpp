// The blits of the 1-bit image through the row kernels of 1-bit pixels.
#include "kelm/image/img_1.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

bool CImage1::Blt(const CBltInfo<TBpp1>* info, int dx, int dy, const CImage1* source, int sx,
                  int sy, int width, int height) {
  if (info == nullptr) return false;
  // Chosen once for all rows; the null pointer only carries the source pixel type to the overload.
  const auto fn = GetBltFunc(info, static_cast<const TBpp1*>(nullptr));
  return img1_detail::BltRows(*this, dx, dy, source, sx, sy, width, height,
                              [&](const TBpp1* s, int srcX, TBpp1* d, int dstX, int n) {
                                // Qualified because the member Blt hides the namespace function,
                                // which handles one run of n pixels.
                                kelm::Blt(info, fn, s, srcX, d, dstX, n);
                              });
}

bool CImage1::Blt(const CBltInfo<TBpp1>* info, int dx, int dy, const CImage1* source) {
  // Tested here because the call below reads the source's size.
  if (source == nullptr) return false;
  return Blt(info, dx, dy, source, 0, 0, source->width_, source->height_);
}

bool CImage1::Blt(const CBltInfo<TBpp1>* info, const CImage1* source, const NRECT* r) {
  if (r == nullptr) return false;
  // The rectangle's corner serves both sides, so pixels keep their coordinates: x 8 with width 16
  // takes columns 8 to 23 to columns 8 to 23.
  return Blt(info, r->x, r->y, source, r->x, r->y, r->width, r->height);
}

}  // namespace kelm
