// The one-pixel rectangle outlines the panels draw around rows, boxes and previews.
#pragma once

#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage32;

// The outline of (x, y, w, h) in colour at opacity, onto destination alpha; every pixel of it is
// painted once (the sides stop short of the corners the top and bottom lines take). Nothing for
// an empty rectangle.
void DrawPanelFrame(CImage32& image, int x, int y, int w, int h, TBpp32 colour, int opacity = 255);

}  // namespace kelm
