/*
 * Composes an outline from up to four one-pixel fills; the size tests drop sides that would
 * coincide, so translucent colour is not blended twice.
 */
#include "kelm/ui/panel_frame.h"

#include "kelm/image/img_32.h"

namespace kelm {

void DrawPanelFrame(CImage32& image, int x, int y, int w, int h, TBpp32 colour, int opacity) {
  if (w <= 0 || h <= 0) return;
  const auto o = static_cast<unsigned char>(opacity & 0xFF);
  image.Fill(x, y, w, 1, colour, o);
  if (h > 1) image.Fill(x, y + h - 1, w, 1, colour, o);
  if (h > 2) {
    image.Fill(x, y + 1, 1, h - 2, colour, o);
    if (w > 1) image.Fill(x + w - 1, y + 1, 1, h - 2, colour, o);
  }
}

}  // namespace kelm
