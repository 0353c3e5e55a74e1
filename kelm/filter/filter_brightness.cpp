#include "kelm/filter/filter_brightness.h"

#include <cstdint>

#include "kelm/filter/color_table.h"
#include "kelm/image/img_8.h"

namespace kelm {

void FilterBrightness(CImage8* image, int brightness, int contrast) {
  if (image == nullptr || !image->HasPixels()) return;
  uint8_t table[256];
  CColorTable::MakeBright(table, brightness, contrast);
  TBpp8* p = image->Pixels();
  const ptrdiff_t n = image->PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) p[i].v = table[p[i].v];
}

}  // namespace kelm
