/*
 * Prepares the context that filter kernels read: the callback, the working rectangle and, for
 * tiled layers, an optional selection mask with its offset. The public Set overloads differ in
 * image type and hand over to one of two templates, one that weighs a mask and one that takes the
 * whole image. SetRect can then narrow the rectangle, and GetFilterRange turns it into the tile
 * cells a kernel walks. Set overwrites the rectangle, so SetRect has to come after it.
 */
#include "kelm/filter/filter_info.h"

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

bool HasAnyTile(const CImageTile<CImage8, 128>& mask) {
  for (int r = 0; r < mask.Rows(); ++r) {
    for (int c = 0; c < mask.Columns(); ++c) {
      if (mask.Tile(c, r) != nullptr) return true;
    }
  }
  return false;
}

template <class I>
void SetWithMask(CFilterInfo& info, const I& image, int ofsX, int ofsY, CImageTile<CImage8, 128>& mask,
                 TProgressCallback callback) {
  info.callback = callback;
  info.ofsX = ofsX;
  info.ofsY = ofsY;
  // Stores the address alone, so the mask has to outlive the context.
  if (HasAnyTile(mask)) info.mask = &mask;
  info.rect = NRECT(0, 0, image.Width(), image.Height());
  if (info.mask != nullptr) {
    info.rect = mask.ColoredRect();
    // Mask coordinates are image coordinates plus the offset, so the way back subtracts it: a
    // coloured area that starts at mask x 300 with ofsX 100 starts at image x 200.
    info.rect.Move(-ofsX, -ofsY);
  }
}

template <class I>
void SetWhole(CFilterInfo& info, const I& image, TProgressCallback callback) {
  info.callback = callback;
  info.rect = NRECT(0, 0, image.Width(), image.Height());
}

}  // namespace

void CFilterInfo::Set(const CImageTile<CImage64, 128>& image, int x, int y, CImageTile<CImage8, 128>& m,
                      TProgressCallback cb) {
  SetWithMask(*this, image, x, y, m, cb);
}
void CFilterInfo::Set(const CImageTile<CImage32, 128>& image, int x, int y, CImageTile<CImage8, 128>& m,
                      TProgressCallback cb) {
  SetWithMask(*this, image, x, y, m, cb);
}
void CFilterInfo::Set(const CImageTile<CImage16, 128>& image, int x, int y, CImageTile<CImage8, 128>& m,
                      TProgressCallback cb) {
  SetWithMask(*this, image, x, y, m, cb);
}
void CFilterInfo::Set(const CImageTile<CImage8, 128>& image, int x, int y, CImageTile<CImage8, 128>& m,
                      TProgressCallback cb) {
  SetWithMask(*this, image, x, y, m, cb);
}
void CFilterInfo::Set(const CImageTile<CImage1, 128>& image, int x, int y, CImageTile<CImage8, 128>& m,
                      TProgressCallback cb) {
  SetWithMask(*this, image, x, y, m, cb);
}

void CFilterInfo::Set(const CImageTile<CImage64, 128>& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImageTile<CImage32, 128>& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImageTile<CImage16, 128>& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImageTile<CImage8, 128>& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImageTile<CImage1, 128>& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImage32& image, TProgressCallback cb) { SetWhole(*this, image, cb); }
void CFilterInfo::Set(const CImage8& image, TProgressCallback cb) { SetWhole(*this, image, cb); }

void CFilterInfo::SetRect(const NRECT* r) {
  if (r != nullptr) rect.GetAnd(&rect, r);
}

void GetFilterRange(const NRECT* rect, int& column, int& row, int& columns, int& rows) {
  // x = 100 and width = 100 give column 0 and 227 / 128 + 2 = 3 columns, while pixels 100..199 lie
  // in cells 0 and 1. The added cells cover a rectangle that starts late in a cell: x = 127 and
  // width = 2 already touch two cells.
  column = rect->x / 128;
  row = rect->y / 128;
  // In 64 bits: a width near INT_MAX must not wrap to a negative count.
  columns = int((int64_t{rect->width} + 127) / 128 + 2);
  rows = int((int64_t{rect->height} + 127) / 128 + 2);
}

}  // namespace kelm
