// Lookup tables applied to a tiled image inside the filter context's rectangle and through its
// selection mask. Cells are walked on the calling thread, row by row; per cell one of three paths:
// no mask (every pixel mapped, transparent ones too), a mask aligned to the cells (ofsX and ofsY
// multiples of 128: the whole mask tile, or its cell's flat value, weights the whole image tile)
// or a mask read pixel by pixel.
//
// 32 and 64 bits: an empty cell (no tile, flat 0) is skipped without making a tile. 8 and 16 bits:
// every cell of the range gets a tile (a table may map 0 to something else), and afterwards every
// cell of the image is folded back to a flat value where it is uniform. Progress reports after
// each tile; its answer is ignored.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// One tile whose origin lies at (x, y) of the layer, through the tiled mask read per pixel at
// (layer point + (ofsX, ofsY)): positions outside the mask and mask value 0 are skipped, and so
// are fully transparent colour pixels; the rest take the table value by the opacity-weighted
// write of CColorTable::Transform.
void TableTransform(CImage64* tile, int x, int y, const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY,
                    const uint16_t* r, const uint16_t* g, const uint16_t* b);
void TableTransform(CImage32* tile, int x, int y, const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY,
                    const uint8_t* r, const uint8_t* g, const uint8_t* b);
void TableTransform(CImage16* tile, int x, int y, const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY,
                    const uint16_t* t);
void TableTransform(CImage8* tile, int x, int y, const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY,
                    const uint8_t* t);

// Tables in the order R, G, B for colour images.
void FilterTable(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const uint16_t* r, const uint16_t* g,
                 const uint16_t* b);
void FilterTable(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const uint8_t* r, const uint8_t* g,
                 const uint8_t* b);
void FilterTable(const CFilterInfo* info, CImageTile<CImage16, 128>& image, const uint16_t* t);
void FilterTable(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const uint8_t* t);

// Tables of the image's channel width: 65,536 16-bit entries for 16- and 64-bit images, 256 bytes
// otherwise.
template <class I>
using TTableEntry = std::conditional_t<std::is_same_v<typename I::PixelType, TBpp16> ||
                                           std::is_same_v<typename I::PixelType, TBpp64>,
                                       uint16_t, uint8_t>;
template <class I>
constexpr int kTableEntries = std::is_same_v<TTableEntry<I>, uint16_t> ? 65536 : 256;

// One table, filled by make(table), for every channel.
template <class I, class Make>
void FilterWithTable(const CFilterInfo* info, I& image, Make make) {
  std::vector<TTableEntry<I>> t(kTableEntries<I>);
  make(t.data());
  if constexpr (std::is_same_v<typename I::PixelType, TBpp32> || std::is_same_v<typename I::PixelType, TBpp64>) {
    FilterTable(info, image, t.data(), t.data(), t.data());
  } else {
    FilterTable(info, image, t.data());
  }
}

// Three tables R, G, B, each filled by make(table, its parameter); null parameters do nothing.
template <class I, class A, class Make>
void FilterWithTables(const CFilterInfo* info, I& image, A r, A g, A b, Make make) {
  if constexpr (std::is_pointer_v<A>) {
    if (r == nullptr || g == nullptr || b == nullptr) return;
  }
  std::vector<TTableEntry<I>> tr(kTableEntries<I>), tg(kTableEntries<I>), tb(kTableEntries<I>);
  make(tr.data(), r);
  make(tg.data(), g);
  make(tb.data(), b);
  FilterTable(info, image, tr.data(), tg.data(), tb.data());
}

}  // namespace kelm
