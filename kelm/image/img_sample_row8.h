// The bilinear row sampler of plain 8-bit images (brush tips and particle masks turned and scaled
// a row at a time). Internal to kelm/image: PixelGetAARow<CImage8> calls it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage8;

namespace sample_detail {

// n samples at (x + i stepX, y + i stepY), i = 0 .. n - 1: the bits PixelGetAA<CImage8> gives
// (0 where it returns false). A straight walk meets the image once: the samples before and
// after it are 0 without a look; those whose blocks touch the image are read and weighted eight
// or sixteen lanes at a time where the CPU allows, edge blocks included, and otherwise one by
// one. widest caps the form, for tests: 0 one by one, 1 AVX2, 2 AVX-512.
void BilinearRow8(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                  int n, TBpp8* out, int widest = 2);

// rows such rows, row r from (x + r rowX, y + r rowY) into out + r pitch (pitch at least n):
// the bits of BilinearRow8 row by row. Where the eight-lane form is taken, the rows' spans are
// sampled together, packed end to end, so that a few samples a row do not cost whole steps.
void BilinearRows8(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                   int64_t rowX, int64_t rowY, int n, int rows, TBpp8* out, ptrdiff_t pitch,
                   int widest = 2);

}  // namespace sample_detail
}  // namespace kelm
