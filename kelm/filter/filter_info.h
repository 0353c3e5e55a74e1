// The context a filter kernel works in: the working rectangle in image coordinates, the
// selection mask (not owned; null filters everything) with the offset of the image's origin in
// mask coordinates, and the progress callback.
//
// Mask rule of every kernel: pixel (x, y) is governed by the mask value at (x + ofsX, y + ofsY);
// outside the mask or at 0 the pixel stays, at 255 it takes the filtered value, between the two
// the kernel blends.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CFilterInfo {
 public:
  CFilterInfo() = default;

  // For a fresh context: callback and offsets stored; the mask kept only when one of its cells
  // holds a tile (a uniform mask, whatever its flat values, filters the whole image). rect is the
  // image, or with a mask the mask's coloured rectangle moved by (-ofsX, -ofsY), deliberately not
  // clipped to the image: every kernel clamps to its image itself.
  void Set(const CImageTile<CImage64, 128>& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
           TProgressCallback callback);
  void Set(const CImageTile<CImage32, 128>& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
           TProgressCallback callback);
  void Set(const CImageTile<CImage16, 128>& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
           TProgressCallback callback);
  void Set(const CImageTile<CImage8, 128>& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
           TProgressCallback callback);
  void Set(const CImageTile<CImage1, 128>& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
           TProgressCallback callback);

  // The callback, and rect = the whole image; mask and offsets keep their values.
  void Set(const CImageTile<CImage64, 128>& image, TProgressCallback callback);
  void Set(const CImageTile<CImage32, 128>& image, TProgressCallback callback);
  void Set(const CImageTile<CImage16, 128>& image, TProgressCallback callback);
  void Set(const CImageTile<CImage8, 128>& image, TProgressCallback callback);
  void Set(const CImageTile<CImage1, 128>& image, TProgressCallback callback);
  void Set(const CImage32& image, TProgressCallback callback);
  void Set(const CImage8& image, TProgressCallback callback);

  // rect narrowed to its intersection with r (all zero when they do not meet); null keeps it.
  void SetRect(const NRECT* r);

  TProgressCallback callback = nullptr;
  CImageTile<CImage8, 128>* mask = nullptr;
  int32_t ofsX = 0, ofsY = 0;
  NRECT rect;
};

// The 128 x 128 cells covering rect with a margin: first column x / 128 and row y / 128
// (truncating toward zero), (width + 127) / 128 + 2 columns and (height + 127) / 128 + 2 rows.
// Callers skip the cells outside their image's grid.
void GetFilterRange(const NRECT* rect, int& column, int& row, int& columns, int& rows);

}  // namespace kelm
