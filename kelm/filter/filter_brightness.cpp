#include "kelm/filter/filter_brightness.h"

#include <cstdint>
#include <vector>

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_table.h"
#include "kelm/image/img_8.h"

namespace kelm {

void FilterBrightness(CImage8* image, int brightness, int contrast) {
  uint8_t table[256];
  CColorTable::MakeBright(table, brightness, contrast);
  CColorTable::Transform(image, table);
}

void FilterBrightness(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int brightness, int contrast) {
  std::vector<uint16_t> table(CColorTable::kSize16);
  CColorTable::MakeBright(table.data(), brightness, contrast);
  FilterTable(info, image, table.data(), table.data(), table.data());
}

void FilterBrightness(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int brightness, int contrast) {
  uint8_t table[256];
  CColorTable::MakeBright(table, brightness, contrast);
  FilterTable(info, image, table, table, table);
}

void FilterBrightness(const CFilterInfo* info, CImageTile<CImage8, 128>& image, int brightness, int contrast) {
  uint8_t table[256];
  CColorTable::MakeBright(table, brightness, contrast);
  FilterTable(info, image, table);
}

}  // namespace kelm
