// The per-tile kernels of the tiled circle fill: one call fills one dab into one existing
// 128 x 128 tile. Dabs below radius 50 are sub-sampled at their edge with a corner test in
// eighths of a pixel (and an optional soft edge); larger ones use an integer squared-distance
// test with a linear ramp. The kernels keep no state and allocate nothing, so the tiles of one
// dab may be filled on several threads at once.
#pragma once

#include <cstdint>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_circle_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"

namespace kelm {

struct CSmallDabShape;
struct CAirWords;

// What one tile of a dab needs; built by the caller, read only by the kernels.
struct CFillCircleTiledParam {
  int32_t tileX = 0;   // image x of the tile's left column
  int32_t tileY = 0;   // image y of the tile's top row
  double x = 0.0, y = 0.0, r = 0.0;  // the circle in image coordinates
  NRECT clip;          // the part of the tile to visit, tile-local
  int32_t whole = 0;   // non-zero: the dab covers the tile; fill it flat
  const uint64_t* airTable = nullptr;  // falloff entries in the pixel type's full scale
  const CImage8* maskTile = nullptr;   // mask tile at the same cell, or null
  uint8_t maskFlat = 255;              // the mask cell's flat value when maskTile is null
  const CImage8* texture = nullptr;
  int32_t textureOfsX = 0;
  int32_t textureOfsY = 0;
  int32_t textureOp = 1;       // 0 "mul", 1 "sub", 2 "mul2"
  int32_t textureEffect = 255; // 0..255
  // Small dabs: the row geometry of the whole dab in image coordinates, shared by its tiles
  // (SmallDabShape), or null to work it out per tile. A shape whose geometry differs from the
  // tile's own is not used.
  const CSmallDabShape* shape = nullptr;
  // The table's weights at the dab's opacity as words (CAirWords), or null; made where the
  // table is kept, so a dab's tiles share them.
  const CAirWords* airWords = nullptr;
  // The table's entries themselves as words (kEntry), or null; for the rim pixels, whose
  // opacities differ.
  const CAirWords* airEntries = nullptr;
};

// The 64-bit row writes of the mixing and source dabs: m pixels at p, those whose live flag is
// set written at opacity vs[i] by the mixing rule (PixelSetMix64, the alpha left under
// keepAlpha) or, with source, the source rule (PixelSetSource64), the colour src[i] or, with src
// null, colour. Level 1 is the generic lanes (their AVX-512 clone where the processor has it), 2
// the AVX2 ones; the fills take the fastest the processor has. False, with nothing written,
// where the processor lacks the level.
bool MixRow64At(int level, TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                const uint8_t* live, int m, bool source, bool keepAlpha);

// The pass of a 64-bit small dab's gathered row pieces: count pieces, rowLen[i] pixels at
// rowAt[i] (apart from each other, 256 pixels at most in all), their pixels in order at opacities
// vs and live flags live, blended by the plain rule in an opaque colour (PixelSetFastDA) through
// the block kernel. Level 0 the baseline form, 2 the AVX2 one. False, with nothing written, where the
// processor lacks the level or the pieces hold too many pixels.
bool BlendPieces64At(int level, TBpp64* const* rowAt, const int* rowLen, int count,
                     const uint32_t* vs, const uint8_t* live, TBpp64 colour);

class CFillCircleTiledUtil {
 public:
  // One dab into one tile: flat when `whole`, else FillLarge from radius 50, FillSmall below.
  // 1-bit tiles are never changed.
  template <class Tile>
  static void Fill(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                   const CFillCircleTiledParam& param);
  template <class Tile>
  static void FillSmall(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                        const CFillCircleTiledParam& param);
  template <class Tile>
  static void FillLarge(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                        const CFillCircleTiledParam& param);
  // The n tiles of one small dab (the records as FillCircleTiled makes them) in one walk down
  // the dab's rows: a row's span, rim coverage and falloff weights are worked out once across
  // the tiles, and each tile gets its piece of the row. A dab cut at a tile edge otherwise pays
  // every row's set-up once per tile. Only 64-bit tiles in an opaque colour by the plain rule,
  // without mask tiles, take it; for any other dab it returns false and changes nothing (fill
  // tile by tile then). The same pixels as FillSmall tile by tile.
  static bool FillSmallRows(const CCircleInfo<TBpp64>* info, CImage64* const* tiles,
                            const CFillCircleTiledParam* const* params, int n);
  // The same on 16-bit tiles (the stroke density of 16- and 64-bit layers) for the usual soft
  // brush: a falloff with its entries as words, a grid of up to 5 x 5 without steps, anti-aliased,
  // no soft edge, texture or mask tile, any plain rule.
  static bool FillSmallRows(const CCircleInfo<TBpp16>* info, CImage16* const* tiles,
                            const CFillCircleTiledParam* const* params, int n);
  // The n tiles of one small dab on 8- and 16-bit tiles (the stroke density) whose sub-sample
  // counts come from a block (SmallCounted: radius 3 or less), or a hard anti-aliased one above
  // radius 3 with the dab's shape, one after another, with the set-up that is the same for all
  // of them made once: such a dab's tiles hold a few rows each, and the set-up cost about as
  // much as they did. Dabs without soft edge, texture or mask tile, one flat mask value for all
  // tiles; for any other dab it returns false and changes nothing. The same pixels as FillSmall
  // tile by tile.
  static bool FillSmallCountedRows(const CCircleInfo<TBpp8>* info, CImage8* const* tiles,
                                   const CFillCircleTiledParam* const* params, int n);
  static bool FillSmallCountedRows(const CCircleInfo<TBpp16>* info, CImage16* const* tiles,
                                   const CFillCircleTiledParam* const* params, int n);
  // The same walk for the mixing and source rules on 64-bit tiles (the mix and finger dabs): the
  // rows' opacities in one pass, each row piece's whole blocks written where they lie and its last
  // few pixels, with their source pixels, gathered with the other pieces' for whole blocks of the
  // row kernel. Anti-aliased dabs from radius 3 without soft edge,
  // mask tiles or texture, hard or with falloff runs, whose source holds none of the dab's tiles;
  // for any other dab it returns false and changes nothing. The same pixels as FillSmall tile by
  // tile.
  static bool FillSmallMixRows(const CCircleInfo<TBpp64>* info, CImage64* const* tiles,
                               const CFillCircleTiledParam* const* params, int n);

  // Plain per-pixel forms of the two kernels (every pixel's corners tested, sub-samples counted
  // point by point): the reference the tests hold the kernels above to, bit for bit.
  template <class Tile>
  static void FillSmallReference(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                                 const CFillCircleTiledParam& param);
  template <class Tile>
  static void FillLargeReference(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                                 const CFillCircleTiledParam& param);

  // The flat colour a fully covered tile takes: the colour's alpha (single channels: the value)
  // multiplied by the dab's opacity.
  static void ApplyAlpha(TBpp1&, const CCircleInfo<TBpp1>*) {}
  static void ApplyAlpha(TBpp8& c, const CCircleInfo<TBpp8>* info);
  static void ApplyAlpha(TBpp16& c, const CCircleInfo<TBpp16>* info);
  static void ApplyAlpha(TBpp32& c, const CCircleInfo<TBpp32>* info);
  static void ApplyAlpha(TBpp64& c, const CCircleInfo<TBpp64>* info);

  // Small dabs evaluate the falloff per pixel instead of from a table.
  static bool UseFloat(double r) { return r <= 3.0; }
  // Dabs whose every pixel's sub-sample count comes from a block shared by the dabs of a size:
  // radius 3 or less on the grids of the brushes (up to 25 a side, at most 255 sub-samples a
  // pixel). FillSmall then needs no shape.
  static bool SmallCounted(double r, int N, int stepX, int stepY) {
    return r <= 3.0 && N <= 25 && ((N + stepX - 1) / stepX) * ((N + stepY - 1) / stepY) <= 255;
  }
};

}  // namespace kelm
