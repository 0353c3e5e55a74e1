// Span fill into tiles: the second way of drawing a dab into a tiled image, row by row. The
// caller sets up one `CFillLineInfo` per dab with Init, then for each row of the clipped box sets
// the four per-row fields (SetRow) and calls FillLineTile, which walks the row across tile
// boundaries, making tiles as it goes. All depths, 1-bit included; dither and the "accumulate"
// union write live only here.
//
// Fixed point: positions in eighths of a pixel, centres floored, radii truncated. Positions and squared
// distances are held in 64 bits, so no radius overflows; wherever 32 bits suffice the results
// are the same.
#pragma once

#include <cstdint>

#include "kelm/base/airbrush_table.h"
#include "kelm/fill/fill_circle_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"

namespace kelm {

// Per-dab span state. Made by Init; the four span fields change per row. Owns its falloff table.
template <class T>
struct CFillLineInfo {
  double x = 0.0, y = 0.0, r = 0.0;
  int64_t cx8 = 0, cy8 = 0;
  int64_t spanDX8 = 0;    // per row: 8 x first column - cx8
  int64_t spanDY8 = 0;    // per row: 8 x row - cy8
  int32_t spanMaskX = 0;  // per row: first column + mask offset x
  int32_t spanMaskY = 0;  // per row: row + mask offset y
  int64_t rr8 = 0;        // (trunc(8r))^2
  int64_t inner8 = 0;     // (trunc(8(r - 2)))^2 when r > 2: corners closer are wholly inside
  int32_t sample = 1, sampleStepX = 1, sampleStepY = 1;
  int64_t rN = 0;
  int64_t rrN = 0;
  int64_t xN = 0, yN = 0;
  bool above = false;
  int32_t peak = 0;       // 8-bit above: color x alpha / 255
  bool small = false;     // r <= 3: every pixel sub-sampled
  T color{};
  CAirBrushTable airTable;
  int32_t r4 = 0;         // trunc(4r): falloff steps from centre to rim
  const CCircleInfo<T>* info = nullptr;
  const TClipFillInfo* clip = nullptr;

  // Everything but the per-row fields. The falloff table is built (scaled to the dab's
  // opacity) only when the dab asks for airbrush falloff.
  void Init(const CCircleInfo<T>* circle, const TClipFillInfo* box, double cx, double cy,
            double radius);
  // The per-row fields for row `row` of the clipped box.
  void SetRow(int row, int maskOfsX, int maskOfsY) {
    spanDX8 = int64_t{clip->x} * 8 - cx8;
    spanDY8 = int64_t{row} * 8 - cy8;
    spanMaskX = clip->x + maskOfsX;
    spanMaskY = row + maskOfsY;
  }
};

// Fills row y of the clipped box of the dab that f describes. Tiles are made with TileAlloc as
// the row enters them (each look-up counts a change); mask tiles are read through the counting
// PixelAddressTC. The 32-bit and 1-bit spans ignore the texture.
void FillLineTile(CImageTile<CImage1, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp1>& f, int y);
void FillLineTile(CTiledImage8* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp8>& f, int y);
void FillLineTile(CImageTile<CImage16, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp16>& f, int y);
void FillLineTile(CImageTile<CImage32, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp32>& f, int y);
void FillLineTile(CImageTile<CImage64, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp64>& f, int y);
// 64-bit span with the mixing write (colour and alpha move together) and no dither.
void FillLineTileMix(CImageTile<CImage64, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                     CFillLineInfo<TBpp64>& f, int y);

// The forms the threaded fills run from their jobs: the tiles exist already and are only looked
// up; neither destination nor mask change counters are touched (the caller counts each tile
// once on its own thread).
void FillLineTileNC(CImageTile<CImage1, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp1>& f, int y);
void FillLineTileNC(CTiledImage8* dst, const CTiledImage8* mask, const CImage8* texture,
                    CFillLineInfo<TBpp8>& f, int y);
void FillLineTileNC(CImageTile<CImage16, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp16>& f, int y);
void FillLineTileNC(CImageTile<CImage32, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp32>& f, int y);
void FillLineTileNC(CImageTile<CImage64, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp64>& f, int y);
void FillLineTileMixNC(CImageTile<CImage64, 128>* dst, const CTiledImage8* mask,
                       const CImage8* texture, CFillLineInfo<TBpp64>& f, int y);

}  // namespace kelm
