#include "kelm/ui/dizov_ui.h"

#include <algorithm>
#include <cstdint>

#include "dizov/brush/brush_preview.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

TBpp32 Pick(uint32_t light, uint32_t dark) {
  return TBpp32::FromValue(CDizov::DarkMode() ? dark : light);
}

CBrushPreviewTheme PreviewTheme() {
  CBrushPreviewTheme t;
  t.dark = CDizov::DarkMode();
  t.brushFore = CDizovUI::BrushColorFore();
  t.brushBG = CDizovUI::BrushColorBG();
  t.checker0 = CDizovUI::Checker0();
  t.checker1 = CDizovUI::Checker1();
  return t;
}

}  // namespace

TBpp32 CDizovUI::ListBG() { return Pick(0xFFFFFFFFu, 0xFF5C5C5Cu); }
TBpp32 CDizovUI::ListText() { return Pick(0xFF000000u, 0xFFFFFFFFu); }
TBpp32 CDizovUI::ListText2() { return Pick(0xFF606060u, 0xFFC0C0C0u); }
TBpp32 CDizovUI::ListOutside() { return Pick(0xFF808080u, 0xFF4A4747u); }
TBpp32 CDizovUI::CanvasOutside() { return Pick(0xFF707070u, 0xFF383838u); }
TBpp32 CDizovUI::BrushSizeBG() { return Pick(0xFFFFFFFFu, 0xFF505050u); }
TBpp32 CDizovUI::BrushSizeMax() { return Pick(0xFF808080u, 0xFFA0A0A0u); }
TBpp32 CDizovUI::BrushSizeMin() { return Pick(0xFF000000u, 0xFF707070u); }
TBpp32 CDizovUI::BrushSizeAsterisk() { return Pick(0xFF404040u, 0xFFC0C0C0u); }
TBpp32 CDizovUI::BrushColorFore() { return Pick(0xFF000000u, 0xFFC0C0C0u); }
TBpp32 CDizovUI::BrushColorBG() { return Pick(0xFFFFFFFFu, 0xFF202020u); }
TBpp32 CDizovUI::Checker0() { return Pick(0xFFFFFFFFu, 0xFF585858u); }
TBpp32 CDizovUI::Checker1() { return Pick(0xFFE8E8E8u, 0xFF404040u); }

void CDizovUI::InstallPreviewTheme() { CBrushPreview::SetThemeHook(&PreviewTheme); }

void CDizovUI::DrawBox(CImage32* image, int x, int y, int width, int height, int grow, TBpp32 colour,
                       int opacity) {
  if (image == nullptr) return;
  const int rings = std::max(1, static_cast<int>(CDizov::UIMag()));
  const int k = grow * rings;
  int w = width + 2 * k;
  int h = height + 2 * k;
  const auto o = static_cast<unsigned char>(opacity & 0xFF);
  for (int i = 0; i < rings; ++i) {
    const int x0 = x - k + i, y0 = y - k + i;
    const int x1 = x0 + std::max(2, w) - 1, y1 = y0 + std::max(2, h) - 1;
    DrawLine(image, x0, y0, x1, y0, colour, o);
    DrawLine(image, x0, y1, x1, y1, colour, o);
    DrawLine(image, x0, y0 + 1, x0, y1 - 1, colour, o);
    DrawLine(image, x1, y0 + 1, x1, y1 - 1, colour, o);
    w -= 2;
    h -= 2;
  }
}

}  // namespace kelm
