/*
 * Supplies the panels' theme colours, draws the shared list fills, outlines and gradient previews,
 * and converts brush latency slider positions to values and back. The colour functions each pass a
 * light and a dark value to Pick, which reads the dark switch at that moment, so no colour is
 * cached. Brush previews obtain their colours through PreviewTheme, which they can call only once
 * InstallPreviewTheme has registered it. The drawing routines paint straight into the caller's
 * image.
 */
#include "kelm/ui/dizov_ui.h"

#include <algorithm>
#include <cstdint>

#include "dizov/brush/brush_preview.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/fill/grad_map.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_convert.h"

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

// Registers the function rather than a set of colours, so a call made after a theme change returns
// the new ones.
void CDizovUI::InstallPreviewTheme() { CBrushPreview::SetThemeHook(&PreviewTheme); }

void CDizovUI::DrawBox(CImage32* image, int x, int y, int width, int height, int grow, TBpp32 colour,
                       int opacity) {
  if (image == nullptr) return;
  // The magnification is truncated, so 1.5 still draws one ring and 2.5 draws two.
  const int rings = std::max(1, static_cast<int>(CDizov::UIMag()));
  // One grow step is a whole line thickness. With x 20, width 10, grow 1 and two rings, k is 2:
  // the first ring spans 18 to 31 and the second 19 to 30, just enclosing the rectangle's 20 to
  // 29.
  const int k = grow * rings;
  int w = width + 2 * k;
  int h = height + 2 * k;
  // Only the low eight bits count, so an opacity of 256 would become 0.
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

namespace kelm {

void CDizovUI::ListFillActive(CImage32* image, int x, int y, int width, int height, bool focused) {
  if (image == nullptr) return;
  // The fill is translucent, so whatever the row already holds shows through tinted; text meant to
  // keep its own colour goes on afterwards.
  image->Fill(x, y, width, height, UIColorHighlight(), focused ? 196 : 148);
}

void CDizovUI::ListFillHover(CImage32* image, int x, int y, int width, int height) {
  if (image == nullptr) return;
  if (CDizov::DarkMode()) {
    image->Fill(x, y, width, height, TBpp32::FromValue(0xFFFFFFFFu), 12);
  } else {
    image->Fill(x, y, width, height, UIColorHighlight(), 24);
  }
}

void CDizovUI::DrawGradPreview(CImage32& image, TGradColor colourMode, TGradType type,
                               TGradSpread spread, TBpp32 fore, TBpp32 back,
                               CGradMapMaker& maker, CGradMap<TBpp32>& map32,
                               CGradMap<TBpp64>& map64) {
  // Cells of MagShift(8) pixels: a checker period of two cells.
  image.FillChecker(TBpp32::FromValue(0xFFFFFFFFu), TBpp32::FromValue(0xFFD0D0D0u),
                    2 * CDizov::MagShift(8));
  const bool isMap = colourMode == GRADCOLOR_MAP;
  // The maker's type and spread have to replace the arguments before the end points are chosen,
  // because the geometry below depends on both.
  if (isMap) {
    type = maker.GetType();
    spread = maker.GetSpread();
  }
  const int w = image.Width(), h = image.Height();
  // A padded line spans the width; a repeating one the middle, so that both ends show it.
  double x1, y1, x2, y2;
  // For an image of 200 by 40, a padded line runs from (0, 20) to (200, 20), a repeating one from
  // (40, 20) to (160, 20), and the other types from (40, 8) to (120, 32).
  if (type == GRAD_LINEAR && spread == GRAD_PAD) {
    x1 = 0, y1 = int(0.5 * h), x2 = w, y2 = int(0.5 * h);
  } else if (type == GRAD_LINEAR) {
    x1 = int(0.2 * w), y1 = int(0.5 * h), x2 = int(0.8 * w), y2 = int(0.5 * h);
  } else {
    x1 = int(0.2 * w), y1 = int(0.2 * h), x2 = int(0.6 * w), y2 = int(0.8 * h);
  }
  CGradParam param;
  param.Set(x1, y1, x2, y2, type, spread);
  NRECT all(0, 0, w, h);
  CImageTile<CImage8>* const noMask = nullptr;
  if (isMap) {
    maker.Make(&map32, fore, back);
    // Only the 32-bit table is drawn here; this one is filled for the caller, so that both match
    // the same two colours.
    maker.Make(&map64, fore, back);
    // The tool draws the 32-bit table with the geometry it was made for.
    map32.type = type;
    map32.spread = spread;
    map32.antiAlias = maker.GetAA();
    param.antiAlias = maker.GetAA();
    DrawGradMap(image, noMask, &all, 0, 0, &param, &map32, nullptr);
  } else {
    DrawGrad(image, noMask, &all, 0, 0, &param, fore, back, colourMode, nullptr);
  }
}

int CDizovUI::BrushLatencyIndexToValue_Global(int index) {
  // The two branches meet at 40: index 40 is 40, index 41 is 410 - 360 = 50.
  return index <= 40 ? index : 10 * index - 360;
}
int CDizovUI::BrushLatencyValueToIndex_Global(int value) {
  // Values between two steps fall to the lower position: 45 gives 40, and 50 gives 41.
  return value <= 40 ? value : (value - 40) / 10 + 40;
}
int CDizovUI::BrushLatencyIndexToValue_Local(int index) {
  // Shifted by one against the global slider: index 0 is -1, index 41 is 40 and index 42 is 420 -
  // 370 = 50.
  return index <= 41 ? index - 1 : 10 * index - 370;
}
int CDizovUI::BrushLatencyValueToIndex_Local(int value) {
  return value <= 40 ? value + 1 : (value - 40) / 10 + 41;
}

}  // namespace kelm
