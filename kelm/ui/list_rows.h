// What the object lists share: rows of one height listing n objects with the last one on top,
// scrolled by a pixel offset, with the drop index of a row drag and the way rows between source
// and drop make room; and the text and blit steps their rows are drawn with.
#pragma once

#include <string>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

class CImage32;

// The plain colours the lists draw with.
inline constexpr TBpp32 kListBlack = TBpp32::FromValue(0xFF000000u);
inline constexpr TBpp32 kListWhite = TBpp32::FromValue(0xFFFFFFFFu);
inline constexpr TBpp32 kListRed = TBpp32::FromValue(0xFFFF0000u);
inline constexpr TBpp32 kListGrey = TBpp32::FromValue(0xFF808080u);

struct CListRows {
  int rh = 1;      // row height
  int n = 0;       // objects
  int pos = 0;     // scroll position in pixels
  int height = 0;  // of the panel

  // The object of the row under panel y; -1 outside the panel or below the last row.
  int At(int y) const;
  // Where a drag from y0 to y drops `source`: -1 over its own row, for less than half a row of
  // travel or outside the panel; else the object of the row under y moved half a row back
  // toward the press.
  int Drop(int y, int y0, int source) const;
  // Rows from source to drop (both inclusive) make room: 10 pixels down when the source moves
  // up the indices, up when it moves down; others 0.
  static int Shift(int k, int source, int drop);
};

// Anti-aliased text at (x, y) of a character size in design pixels.
void ListText(CImage32& image, const std::wstring& text, int x, int y, int size, bool bold,
              TBpp32 colour);
// The whole of src at (x, y) through the kernel at the opacity.
void ListBlit(CImage32& dst, int x, int y, const CImage32& src, TBltType type, int opacity);
// A composed row into the panel at (0, y): copied, or blended in the normal mode below opacity
// 255; with a ghost, the row is first kept there as the drag ghost.
void ListPutRow(CImage32& panel, const CImage32& row, int y, int opacity, CImage32* ghost);
// The drag ghost trailing the pointer: opaque, 50 plain pixels right of where the pointer moved
// from the press, centred on the pointer's row; nothing unless it is a row of the panel.
void ListPutGhost(CImage32& panel, const CImage32& ghost, int dx, int pointerY, int rh);

}  // namespace kelm
