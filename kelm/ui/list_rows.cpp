/*
 * Turns panel pixels into object indices for lists whose last object is on top, and composes their
 * rows. At adds the scroll offset, divides by the row height and flips the row into an index; Drop
 * builds on it for row drags. The blit steps go through ListBlit, and ListPutGhost needs an
 * earlier ListPutRow that kept the ghost.
 */
#include "kelm/ui/list_rows.h"

#include <cstdlib>

#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/text/text_render.h"

namespace kelm {

namespace {

// Plain pixels, whatever the interface scale.
constexpr int kListRowsShift = 10;
constexpr int kListRowsGhostX = 50;

}  // namespace

int CListRows::At(int y) const {
  if (y < 0 || y >= height) return -1;
  // With rh 40, pos 30 and n 5, y 95 gives row 125 / 40 = 3, so object 1.
  const int row = (y + pos) / rh;
  return row < n ? n - 1 - row : -1;
}

int CListRows::Drop(int y, int y0, int source) const {
  if (At(y) == source) return -1;
  if (std::abs(y - y0) < rh / 2) return -1;
  if (y < 0 || y >= height) return -1;
  // The result can be the source itself, so callers compare. With rh 40, n 5, pos 0 and y0 20
  // (object 4), y 50 gives f 30 and object 4 again, while y 60 gives f 40 and object 3.
  int f = y + pos;
  if (y < y0) f += rh / 2;
  if (y > y0) f -= rh / 2;
  const int row = f / rh;
  return row >= 0 && row < n ? n - 1 - row : -1;
}

int CListRows::Shift(int k, int source, int drop) {
  if (source < drop && k >= source && k <= drop) return kListRowsShift;
  if (drop < source && k >= drop && k <= source) return -kListRowsShift;
  return 0;
}

void ListText(CImage32& image, const std::wstring& text, int x, int y, int size, bool bold,
              TBpp32 colour) {
  CTextRender render;
  render.SetAA(true);
  render.SetBold(bold);
  render.SetCharSize(CDizov::MagInt(size));
  render.SetColor(colour);
  NRECT box;
  render.DrawString(&image, text, x, y, &box, true);
}

void ListBlit(CImage32& dst, int x, int y, const CImage32& src, TBltType type, int opacity) {
  CBltInfo<TBpp32> info;
  info.type = type;
  info.opacity = static_cast<uint8_t>(opacity);
  BltRect(&info, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

void ListPutRow(CImage32& panel, const CImage32& row, int y, int opacity, CImage32* ghost) {
  if (ghost != nullptr) {
    ghost->Resize(row.Width(), row.Height());
    ListBlit(*ghost, 0, 0, row, BLT_COPY, 255);
  }
  ListBlit(panel, 0, y, row, opacity < 255 ? BLT_NORMAL : BLT_COPY, opacity);
}

void ListPutGhost(CImage32& panel, const CImage32& ghost, int dx, int pointerY, int rh) {
  if (ghost.Width() != panel.Width()) return;
  ListBlit(panel, dx + kListRowsGhostX, pointerY - rh / 2, ghost, BLT_COPY, 255);
}

}  // namespace kelm
