// Stretch: resamples the whole source onto the whole destination and computes only the pixels of
// the given destination rectangle, by nearest neighbour, bilinear, bicubic or area cover
// (kelm/image/img_sample.h). The rectangle never changes the mapping: destination pixel (X, Y)
// samples at (X x step x, Y x step y) wherever the rectangle starts.
//
// - Steps are 16.16: nearest and area cover use source / destination size ("ratio"), bilinear
//   and bicubic (source - 1) / (destination - 1), 0 for a destination below 2 pixels ("corner").
// - A destination that is a whole multiple of the source on both axes (equal sizes included)
//   always samples nearest, so integer magnification replicates pixels exactly.
// - A kind outside 0..3 (after that switch) writes nothing. Bilinear leaves a destination pixel
//   alone where its sample lies off the source.
// - Progress is reported after every row and cannot cancel. Every function returns true; an
//   empty source or destination writes nothing.
// - Positions are 64-bit, so sources of 32768 pixels and more resample correctly.
//
// Stretch8Tile .. Stretch64Tile run area cover as one job per destination tile on the job
// runner (every tile allocated first, on the calling thread); their result is bit-identical to
// Stretch. Their other kinds sample nearest on the calling thread.
#pragma once

#include "kelm/base/progress.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/img_sample.h"

namespace kelm {

// Instances: CImage32 from CImage32, CImageViewWin32 or the 32-bit tiled image; CImage8 from
// CImage8 or the 8-bit tiled image; CImage16 from CImage16 or the 16-bit tiled image; CImage64
// from CImage64 or the 64-bit tiled image; each tiled image of 8, 16, 32 and 64 bits onto its
// own type.
template <class Dst, class Src>
bool Stretch(Dst* dst, const Src* src, int x, int y, int w, int h, TStretchType kind,
             TProgressCallback callback);

// Tile-parallel area cover; other kinds nearest (ratio steps for kind 0, corner steps else).
bool Stretch8Tile(CImageTile<CImage8, 128>* dst, const CImageTile<CImage8, 128>* src, int x,
                  int y, int w, int h, TStretchType kind, TProgressCallback callback);
bool Stretch16Tile(CImageTile<CImage16, 128>* dst, const CImageTile<CImage16, 128>* src, int x,
                   int y, int w, int h, TStretchType kind, TProgressCallback callback);
bool Stretch32Tile(CImageTile<CImage32, 128>* dst, const CImageTile<CImage32, 128>* src, int x,
                   int y, int w, int h, TStretchType kind, TProgressCallback callback);
bool Stretch64Tile(CImageTile<CImage64, 128>* dst, const CImageTile<CImage64, 128>* src, int x,
                   int y, int w, int h, TStretchType kind, TProgressCallback callback);

// 1-bit tiled onto 1-bit tiled, nearest with the ratio steps.
bool Stretch1(CImageTile<CImage1, 128>* dst, const CImageTile<CImage1, 128>* src, int x, int y,
              int w, int h, TProgressCallback callback);

// Bits to grey levels: kind 3 writes CoveredPixel1; any other kind nearest (ratio steps for
// kind 0, corner steps else) with 255 for a set bit and 0 for a clear one.
bool Stretch1to8(CImage8* dst, const CImage1* src, int x, int y, int w, int h,
                 TStretchType kind, TProgressCallback callback);
bool Stretch1to8(CImage8* dst, const CImageTile<CImage1, 128>* src, int x, int y, int w, int h,
                 TStretchType kind, TProgressCallback callback);

}  // namespace kelm
