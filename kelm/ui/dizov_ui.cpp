#include "kelm/ui/dizov_ui.h"

#include <cstdint>

#include "dizov/brush/brush_preview.h"
#include "kelm/base/dizov_globals.h"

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

}  // namespace kelm
