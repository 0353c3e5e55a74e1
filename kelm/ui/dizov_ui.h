// The theme colours of the custom-drawn panels, each in a light and a dark variant. Every call
// reads the dark switch (CDizov::DarkMode) afresh, so a theme change shows at the next repaint.
// A static class: nothing to construct, no state of its own.
#pragma once

#include "kelm/fill/fill_grad_param.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/pixel_types.h"

namespace kelm {
class CImage32;
}  // namespace kelm

namespace kelm {

class CGradMapMaker;
class CImage32;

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

  // Row fills of the lists: the highlight colour over the rectangle, stronger with focus; the
  // hovered row a faint highlight (light theme) or a faint white (dark theme).
  static void ListFillActive(CImage32* image, int x, int y, int width, int height, bool focused);
  static void ListFillHover(CImage32* image, int x, int y, int width, int height);

  // The whole image becomes the tool options' preview of a gradient over a checkerboard. For a
  // gradient map (colour mode 3) type, spread and anti-aliasing come from the maker, which also
  // makes map32 and map64 with fore and back; the other modes draw the two-colour gradient,
  // linear and radial only (a conic one leaves the checkerboard).
  static void DrawGradPreview(CImage32& image, TGradColor colourMode, TGradType type,
                              TGradSpread spread, TBpp32 fore, TBpp32 back, CGradMapMaker& maker,
                              CGradMap<TBpp32>& map32, CGradMap<TBpp64>& map64);

  // The brush latency sliders: positions 0..40 are the values 0..40, then steps of 10. The local
  // slider has one position more in front, for -1 (no latency of its own).
  static int BrushLatencyIndexToValue_Global(int index);
  static int BrushLatencyValueToIndex_Global(int value);
  static int BrushLatencyIndexToValue_Local(int index);
  static int BrushLatencyValueToIndex_Local(int value);

  // Hands the brush previews these colours (they sit below this library and cannot ask).
  static void InstallPreviewTheme();

  // The outline of (x, y, width, height), moved outward by grow rings (inward when negative), as
  // many one-pixel rings thick as the whole interface magnification (at least one). A side is
  // never drawn shorter than 2 pixels.
  static void DrawBox(CImage32* image, int x, int y, int width, int height, int grow, TBpp32 colour,
                      int opacity);
};

}  // namespace kelm
