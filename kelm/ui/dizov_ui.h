// The theme colours of the custom-drawn panels, each in a light and a dark variant. Every call
// reads the dark switch (CDizov::DarkMode) afresh, so a theme change shows at the next repaint.
// A static class: nothing to construct, no state of its own.
#pragma once

#include "kelm/image/pixel_types.h"

namespace kelm {
class CImage32;
}  // namespace kelm

namespace kelm {

class CDizovUI {
 public:
  CDizovUI() = delete;

  static TBpp32 ListBG();
  static TBpp32 ListText();
  static TBpp32 ListText2();          // secondary text of the project panel
  static TBpp32 ListOutside();        // a whole list panel before its items
  static TBpp32 CanvasOutside();
  static TBpp32 BrushSizeBG();
  static TBpp32 BrushSizeMax();
  static TBpp32 BrushSizeMin();
  static TBpp32 BrushSizeAsterisk();
  static TBpp32 BrushColorFore();     // stroke colour of brush previews (dark theme)
  static TBpp32 BrushColorBG();       // background of brush previews (dark theme)
  static TBpp32 Checker0();           // checkerboard behind transparent previews
  static TBpp32 Checker1();

  // Hands the brush previews these colours (they sit below this library and cannot ask).
  static void InstallPreviewTheme();

  // The outline of (x, y, width, height), moved outward by grow rings (inward when negative), as
  // many one-pixel rings thick as the whole interface magnification (at least one). A side is
  // never drawn shorter than 2 pixels.
  static void DrawBox(CImage32* image, int x, int y, int width, int height, int grow, TBpp32 colour,
                      int opacity);
};

}  // namespace kelm
