/*
 * Shifts colours toward up to six fixed hues, most strongly in the midtones, and then restores the
 * luma. ColorBalance does the work on one pixel; the tile kernel and the plain loop both run it on
 * a copy and then apply the result through the mask. Its result depends on nothing but the pixel
 * and the strengths, which lets the plain loop reuse it for runs of equal pixels.
 */
#include "kelm/filter/filter_balance.h"

#include <cstdint>
#include <cstdlib>

#include "kelm/filter/color_tile_jobs.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm {

void ColorBalance(TBpp32& pixel, const TColorBalance& balance) {
  const int l = ARGB2L(pixel);
  if (l < 2 || l > 253) return;
  // The weight peaks at 128 for lightness 128 and falls toward both ends. Strength 200 gives
  // opacity 200 * 128 >> 9 = 50 there, but only 10 at lightness 28.
  const int64_t w = 128 - std::abs(l - 128);
  float h = 0, c = 0, y = 0;
  RGB2HCL(pixel, &h, &c, &y);
  const struct {
    int32_t strength;
    TBpp32 colour;
  } pulls[] = {{balance.red, {0, 0, 255, 255}},    {balance.yellow, {0, 255, 255, 255}},
               {balance.green, {0, 255, 0, 255}},  {balance.cyan, {255, 255, 0, 255}},
               {balance.blue, {255, 0, 0, 255}},   {balance.magenta, {255, 0, 255, 255}}};
  // Each pull blends into the result of the one before, so the order of the table affects the
  // outcome when several strengths act.
  for (const auto& pull : pulls) {
    if (pull.strength <= 0) continue;
    PixelSet(&pixel, &pull.colour, static_cast<unsigned char>((pull.strength * w) >> 9));
  }
  float h2 = 0, c2 = 0, y2 = 0;
  RGB2HCL(pixel, &h2, &c2, &y2);
  // Hue and chroma come from the blended pixel, y from the reading taken before the pulls; that
  // reading must stay ahead of the loop.
  HCL2RGB(h2, c2, y, pixel);
}

namespace {

struct BalanceTileKernel {
  using Params = const TColorBalance*;
  static void Pixel(TBpp32& px, uint32_t m, const TColorBalance* balance, int, int) {
    if (px.a == 0) return;
    TBpp32 n = px;
    ColorBalance(n, *balance);
    PixelSet(&px, &n, static_cast<unsigned char>(m));
  }
};

void BalancePlain(CImage32* image, const CImage8* mask, const TColorBalance& balance) {
  if (image == nullptr) return;
  TBpp32 last{}, lastOut{};
  bool have = false;
  for (int y = 0; y < image->Height(); ++y) {
    TBpp32* row = image->PixelAddress(0, y);
    for (int x = 0; x < image->Width(); ++x) {
      const uint32_t m = mask != nullptr ? mask->PixelGet(x, y).v : 255;
      if (m == 0 || row[x].a == 0) continue;
      if (!have || !(row[x] == last)) {
        // The source value is kept before the row is overwritten, since the next pixel is compared
        // with the source and not with the result.
        last = row[x];
        lastOut = last;
        ColorBalance(lastOut, balance);
        have = true;
      }
      if (mask == nullptr) {
        row[x] = lastOut;
      } else {
        PixelSet(&row[x], &lastOut, static_cast<unsigned char>(m));
      }
    }
  }
}

}  // namespace

void FilterBalance(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TColorBalance balance) {
  // The kernel gets a pointer to this function's own copy of the strengths, which is valid only
  // while the call runs.
  RunColorTiles<BalanceTileKernel>(info, image, &balance);
}
void FilterBalance(CImage32* image, TColorBalance balance) { BalancePlain(image, nullptr, balance); }
void FilterBalance(CImage32* image, const CImage8* mask, TColorBalance balance) {
  // A null mask means no change here, not a full selection.
  if (mask != nullptr) BalancePlain(image, mask, balance);
}

}  // namespace kelm
