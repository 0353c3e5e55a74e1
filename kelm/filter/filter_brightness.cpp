/*
 * Adjusts brightness and contrast by table lookup, so the curve is computed once per call and not
 * for each pixel. The plain 8-bit form builds and applies its table directly, while the tiled
 * forms hand a table builder to FilterWithTable.
 */
#include "kelm/filter/filter_brightness.h"

#include <cstdint>

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_table.h"
#include "kelm/image/img_8.h"

namespace kelm {

namespace {

template <class I>
void ApplyBright(const CFilterInfo* info, I& image, int brightness, int contrast) {
  // The generic pointer parameter lets one lambda fill tables of either entry width; overload
  // resolution in MakeBright picks the matching curve.
  FilterWithTable(info, image, [=](auto* t) { CColorTable::MakeBright(t, brightness, contrast); });
}

}  // namespace

void FilterBrightness(CImage8* image, int brightness, int contrast) {
  uint8_t table[256];
  CColorTable::MakeBright(table, brightness, contrast);
  CColorTable::Transform(image, table);
}

void FilterBrightness(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int brightness, int contrast) {
  ApplyBright(info, image, brightness, contrast);
}
void FilterBrightness(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int brightness, int contrast) {
  ApplyBright(info, image, brightness, contrast);
}
void FilterBrightness(const CFilterInfo* info, CImageTile<CImage8, 128>& image, int brightness, int contrast) {
  ApplyBright(info, image, brightness, contrast);
}

}  // namespace kelm
