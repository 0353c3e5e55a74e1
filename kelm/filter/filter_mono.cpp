/*
 * Turns pixels grey, or into black lines whose alpha carries the darkness, in place and without a
 * second image. The tile forms share ForEachFilterTile, which picks the cells from info->rect and
 * gives each tile with its origin to a per-pixel lambda. The lambda applies the selection and
 * tests the image's edge where it needs to. MonoPlain serves the plain images and also single
 * tiles when there is no mask. Pixel type and grey formula are template parameters, so the public
 * functions at the end just choose an instance.
 */
#include "kelm/filter/filter_mono.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/filter/color_tile_jobs.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

namespace {

template <bool Luma, class P>
auto MonoGrey(const P& p) {
  if constexpr (Luma) {
    return ARGB2Y(p);
  } else {
    return ARGB2Y2(p);
  }
}

template <bool Luma, class I>
void MonoPlain(I* image, const CImage8* mask) {
  using P = typename I::Pixel;
  using C = decltype(P{}.a);
  if (image == nullptr) return;
  for (int y = 0; y < image->Height(); ++y) {
    P* row = image->PixelAddress(0, y);
    for (int x = 0; x < image->Width(); ++x) {
      P& p = row[x];
      if (p.a == 0) continue;
      // Without a mask each visible pixel counts as fully selected and gets the plain grey.
      const uint32_t m = mask != nullptr ? mask->PixelGet(x, y).v : 255;
      if (m == 0) continue;
      // Taken before any channel is written, because the grey is computed from the old colour.
      const uint32_t g = MonoGrey<Luma>(p);
      if (m == 255) {
        p.r = p.g = p.b = C(g);
      } else {
        // Grey 100 over channel 200 at m = 128 gives (12800 + 25400) / 255 = 149. Alpha is left
        // out of the mix and stays as it was.
        p.r = C((uint64_t(g) * m + uint64_t(p.r) * (255 - m)) / 255);
        p.g = C((uint64_t(g) * m + uint64_t(p.g) * (255 - m)) / 255);
        p.b = C((uint64_t(g) * m + uint64_t(p.b) * (255 - m)) / 255);
      }
    }
  }
}

// Visits the tile-job cells on this thread, handing each tile and its cell to fn; with
// progress, a percentage of the cells counted so far (skipped ones included) before each.
template <class I, class F>
void ForEachFilterTile(const CFilterInfo* info, I& image, bool progress, F&& fn) {
  int c0 = 0, r0 = 0, columns = 0, rows = 0;
  GetFilterRange(&info->rect, c0, r0, columns, rows);
  if (columns <= 0 || rows <= 0) return;
  int count = 0;
  for (int r = r0; r < r0 + rows; ++r) {
    for (int c = c0; c < c0 + columns; ++c, ++count) {
      if (image.CellIndex(c, r) < 0) continue;
      // A cell without a tile still has a flat colour. Value 0 has nothing to filter, so no tile
      // is allocated for it; another flat colour becomes a real tile first, so that fn can write
      // single pixels.
      if (image.Tile(c, r) == nullptr && image.Color(c, r).Value() == 0) continue;
      auto* t = image.TileAlloc(c, r);
      if (t == nullptr) continue;
      // count is the number of cells before this one, so the reports stay below 100.
      if (progress) CallbackPercent(info->callback, double(count) / (double(columns) * rows) * 100.0);
      fn(t, c * 128, r * 128);
    }
  }
}

template <bool Luma, class I>
void MonoTiles(const CFilterInfo* info, I& image) {
  using P = typename I::PixelType;
  using C = decltype(P{}.a);
  if (info == nullptr) return;
  ForEachFilterTile(info, image, true, [&](auto* tile, int x0, int y0) {
    if (info->mask == nullptr) {
      MonoPlain<Luma>(tile, nullptr);
      return;
    }
    for (int i = 0; i < 128; ++i) {
      P* row = tile->PixelAddress(0, i);
      for (int j = 0; j < 128; ++j) {
        // x0 and y0 are the tile's origin in the image. Adding the offset gives mask coordinates,
        // where a place outside the mask reads as 0 and leaves the pixel alone.
        const uint32_t m = FilterMaskValue(info->mask, x0 + j + info->ofsX, y0 + i + info->ofsY);
        if (m == 0 || x0 + j >= image.Width() || y0 + i >= image.Height() || row[j].a == 0) continue;
        P& p = row[j];
        const uint32_t g = MonoGrey<Luma>(p);
        if (m == 255) {
          p.r = p.g = p.b = C(g);
        } else {
          p.r = C(Blend8(p.r, g, m));
          p.g = C(Blend8(p.g, g, m));
          p.b = C(Blend8(p.b, g, m));
        }
      }
    }
  });
}

template <class I>
void ExtractLines(const CFilterInfo* info, const CLevelTableInfo* level, I& image) {
  using P = typename I::PixelType;
  using C = decltype(P{}.a);
  constexpr bool kWide = std::is_same_v<P, TBpp64>;
  if (info == nullptr || level == nullptr) return;
  std::vector<C> table(kWide ? CColorTable::kSize16 : CColorTable::kSize8);
  // Built once before the tiles; the loop then looks up each channel value directly as an index.
  CColorTable::MakeLevel(table.data(), level);
  ForEachFilterTile(info, image, false, [&](auto* tile, int x0, int y0) {
    for (int i = 0; i < 128; ++i) {
      P* row = tile->PixelAddress(0, i);
      for (int j = 0; j < 128; ++j) {
        P& p = row[j];
        if (x0 + j >= image.Width() || y0 + i >= image.Height() || p.a == 0) continue;
        if (info->mask != nullptr && FilterMaskValue(info->mask, x0 + j + info->ofsX, y0 + i + info->ofsY) < 128)
          continue;
        // The levels act on a copy that serves to measure the luma. The levelled colour itself is
        // dropped, since the result is black.
        P levelled = p;
        levelled.r = table[p.r];
        levelled.g = table[p.g];
        levelled.b = table[p.b];
        const uint64_t y = ARGB2Y(levelled);
        if constexpr (kWide) {
          // Division by 65535 with shifts. The + 1 matters at the top: y = 0 with p.a = 65535
          // gives exactly 65535, but would give 65534 without it. White (y = 65535) leaves w = 1
          // and so alpha 0.
          const uint64_t w = (65535 - y) * p.a + 1;
          p = P{0, 0, 0, C((w + (w >> 16)) >> 16)};
        } else {
          // Luma 55 and alpha 128 give 128 * 200 / 255, so about 100; luma 0 keeps the alpha and
          // luma 255 clears it.
          p = P{0, 0, 0, C(Div255(uint32_t(p.a) * uint32_t(255 - y)))};
        }
      }
    }
  });
}

}  // namespace

void FilterMonoY(const CFilterInfo* info, CImageTile<CImage32, 128>& image) { MonoTiles<true>(info, image); }
void FilterMonoY(const CFilterInfo* info, CImageTile<CImage64, 128>& image) { MonoTiles<true>(info, image); }
void FilterMonoRGB(const CFilterInfo* info, CImageTile<CImage32, 128>& image) { MonoTiles<false>(info, image); }
void FilterMonoRGB(const CFilterInfo* info, CImageTile<CImage64, 128>& image) { MonoTiles<false>(info, image); }
void FilterMonoY(CImage32* image, const CImage8* mask) { MonoPlain<true>(image, mask); }
void FilterMonoY(CImage64* image, const CImage8* mask) { MonoPlain<true>(image, mask); }
void FilterMonoRGB(CImage32* image, const CImage8* mask) { MonoPlain<false>(image, mask); }
void FilterMonoRGB(CImage64* image, const CImage8* mask) { MonoPlain<false>(image, mask); }

void FilterExtractingLines(const CFilterInfo* info, const CLevelTableInfo* level, CImageTile<CImage32, 128>& image) {
  ExtractLines(info, level, image);
}
void FilterExtractingLines(const CFilterInfo* info, const CLevelTableInfo* level, CImageTile<CImage64, 128>& image) {
  ExtractLines(info, level, image);
}

}  // namespace kelm
