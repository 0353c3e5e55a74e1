/*
 * Paints one pixel row of a circular dab into an image stored as 128 x 128 tiles, for 1-, 8-, 16-,
 * 32- and 64-bit pixels. Init turns the centre and radius into fixed-point values once per dab,
 * and the entry points at the end run one shared row painter with them for a given y. A pixel's
 * opacity starts from the air table or the flat alpha; mask, edge coverage, dither and texture
 * then act on it in that order before the blend. The span offsets in the line info are read but
 * not set here, so the caller has to set them for each row after Init.
 */
#include "kelm/fill/fill_line_tile.h"

#include <type_traits>

#include "kelm/fill/dither_table.h"
#include "kelm/fill/fill_circle_pixel.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

using circle_detail::R16;
using circle_detail::R8;
using circle_detail::SampleGrid;
using circle_detail::TruncFix;

// The circle and box pointers are kept and read again for every row, so both must outlive the
// drawing. Colour, radius terms and air table are worked out here, and a change to them needs
// another Init.
template <class T>
void CFillLineInfo<T>::Init(const CCircleInfo<T>* circle, const TClipFillInfo* box, double cx,
                            double cy, double radius) {
  info = circle;
  clip = box;
  x = cx;
  y = cy;
  r = radius;
  small = 3.0 >= radius;
  // Units are eighths of a pixel. The centre is floored so that it shifts the same way on both
  // sides of zero: -0.3 becomes -2.4, then -3.
  cx8 = circle_detail::FloorFix(cx * 8.0);
  cy8 = circle_detail::FloorFix(cy * 8.0);
  const int64_t r8 = TruncFix(radius * 8.0);
  rr8 = r8 * r8;
  r4 = int32_t(TruncFix(4.0 * radius));
  // A pixel whose top-left corner lies within radius - 2 is wholly inside, since its diagonal is
  // shorter than 2. Radius 10 gives inner8 = 64² = 4096 against rr8 = 80² = 6400.
  if (radius - 2.0 > 0.0) {
    const int64_t i8 = TruncFix((radius - 2.0) * 8.0);
    inner8 = i8 * i8;
  } else {
    inner8 = 0;
  }
  sample = SampleGrid(circle->sample);
  sampleStepX = circle_detail::AtLeast1(circle->sampleStepX);
  sampleStepY = circle_detail::AtLeast1(circle->sampleStepY);
  above = circle->above;
  // The colour is folded into the opacity: colour 200 at alpha 128 gives 25600 / 255 = 100.
  if constexpr (std::is_same_v<T, TBpp8>) {
    peak = int32_t(uint32_t(circle->color.v) * circle->alpha / 255u);
  } else {
    peak = 0;
  }
  const double g = double(sample);
  rN = TruncFix(g * radius);
  rrN = rN * rN;
  xN = circle_detail::FloorFix(cx * g);
  yN = circle_detail::FloorFix(cy * g);
  color = circle->color;
  if (circle->air) airTable.Create(radius, int(circle->alpha), circle->airType, circle->airPower);
}

template struct CFillLineInfo<TBpp1>;
template struct CFillLineInfo<TBpp8>;
template struct CFillLineInfo<TBpp16>;
template struct CFillLineInfo<TBpp32>;
template struct CFillLineInfo<TBpp64>;

namespace {

// One row of the dab. kCount: tiles are made and counted as the row enters them and mask reads
// count (the serial fills); otherwise tiles must exist and nothing is counted (threaded jobs).
template <class P, bool kCount, bool kMix, class Dst, class Mask>
void Span(Dst* dst, Mask* mask, const CImage8* texture, CFillLineInfo<P>& f, int y) {
  constexpr bool k1 = std::is_same_v<P, TBpp1>;
  constexpr bool k8 = std::is_same_v<P, TBpp8>;
  constexpr bool k16 = std::is_same_v<P, TBpp16>;
  constexpr bool k32 = std::is_same_v<P, TBpp32>;
  constexpr bool k64 = std::is_same_v<P, TBpp64>;
  constexpr uint32_t kMax = CircleFull<P>();
  const CCircleInfo<P>& c = *f.info;
  const TClipFillInfo& box = *f.clip;
  if (box.width <= 0 || y < 0) return;

  const uint32_t b = (k8 && f.above) ? uint32_t(f.peak) : uint32_t(c.alpha);
  const uint64_t* table = c.air ? f.airTable.table : nullptr;
  // Large dabs drop 8 bits from both squares to keep the index product small. The divisor stays
  // nonzero there: a radius just over 3 gives 576 >> 8 = 2.
  const int64_t divisor = f.small ? f.rr8 : (f.rr8 >> 8);
  const bool useTexture =
      (k8 || k16 || k64) && texture != nullptr && texture->Pixels() != nullptr;
  const uint8_t* dither = (c.dither && !kMix) ? CDitherTable::Table() : nullptr;
  const int N = f.sample, stepX = f.sampleStepX, stepY = f.sampleStepY;
  const P color = f.color;

  const int x0 = box.x;
  const int x1 = box.x + box.width;
  P* px = nullptr;
  const TBpp8* mp = nullptr;
  uint32_t mflat = 255;
  const int ty = y >> 7;
  // Both addresses advance at the top of the loop, before the first continue. A skip placed ahead
  // of them would leave px or mp one pixel behind for the rest of the tile.
  for (int x = x0; x < x1; ++x) {
    // Addresses are looked up at tile boundaries only and advanced in between.
    if (x == x0 || (x & 127) == 0) {
      typename Dst::TileType* t;
      if constexpr (kCount) {
        t = dst->TileAlloc(x >> 7, ty);
      } else {
        t = dst->Tile(x >> 7, ty);
      }
      // A null tile ends the row: what was drawn to its left stays, and nothing to its right is
      // tried.
      if (t == nullptr) return;
      px = t->PixelAddress(x & 127, y & 127);
      if (px == nullptr) return;
    } else if constexpr (k1) {
      if ((x & 7) == 0) ++px;
    } else {
      ++px;
    }
    uint32_t m = 255;
    if (mask != nullptr) {
      // The mask has its own offset, so its tile boundaries need not fall on those of dst and are
      // tested separately. After a null address, mflat stands for every pixel up to the next
      // lookup.
      const int mx = f.spanMaskX + (x - x0);
      if (x == x0 || (mx & 127) == 0) {
        TBpp8 flat;
        mp = mask->PixelAddressTC(mx, f.spanMaskY, &flat);
        mflat = flat.v;
      } else if (mp != nullptr) {
        ++mp;
      }
      m = mp != nullptr ? mp->v : mflat;
      if (mp == nullptr && mflat == 0) continue;
    }
    if constexpr (k8) {
      if (f.above && uint32_t(f.peak) <= px->v) continue;
    }

    // Opacity v and the count k of corners inside (4: no sub-sampling).
    uint32_t v;
    int k;
    if (table != nullptr) {
      // The 4 moves the sample point to the pixel centre, half of 8 units.
      const int64_t d8 = f.cx8 - (int64_t{x} * 8 + 4);
      const int64_t e8 = f.cy8 - (int64_t{y} * 8 + 4);
      const int64_t dsq = d8 * d8 + e8 * e8;
      if (dsq >= f.rr8) continue;
      int64_t index = 0;
      // The index grows with the squared distance. At radius 10, 5 pixels out, dsq is 1600 and the
      // index (1600 >> 8) * 40 / 25 = 9.
      if (divisor != 0) index = f.small ? dsq * f.r4 / f.rr8 : ((dsq >> 8) * f.r4) / divisor;
      if (index < 0) continue;
      v = uint32_t(table[index]);
      if (v == 0) continue;
      // Small dabs are sub-sampled at every pixel, even with an air table, while large ones rely
      // on the table alone for their edge.
      k = f.small ? 1 : 4;
    } else {
      v = b;
      k = 1;
      if (!f.small) {
        const int64_t dx8 = f.spanDX8 + int64_t{x - x0} * 8;
        const int64_t dy8 = f.spanDY8;
        if (dx8 * dx8 + dy8 * dy8 < f.inner8) {
          k = 4;
        } else {
          // The four corners are 8 units apart. One to three inside marks an edge pixel, which
          // goes on to sub-sampling.
          const int64_t ax = dx8 * dx8, bx = (dx8 + 8) * (dx8 + 8);
          const int64_t ay = dy8 * dy8, by = (dy8 + 8) * (dy8 + 8);
          k = int(ax + ay < f.rr8) + int(bx + ay < f.rr8) + int(ax + by < f.rr8) +
              int(bx + by < f.rr8);
          if (k == 0) continue;
        }
      }
    }
    if (mask != nullptr) {
      if constexpr (k1) {
        if (m < 128) continue;
      } else {
        if (m == 0) continue;
        if (m != 255) v = R8(v * m);
      }
    }
    if (k != 4) {
      int inside, count;
      circle_detail::CountSubSamples(int64_t{x} * N - f.xN, int64_t{y} * N - f.yN, N, stepX, stepY,
                                     uint64_t(f.rrN), inside, count);
      // With 16 samples, 9 inside give 143 and 8 give 127, so without smoothing a pixel needs more
      // than half its samples inside.
      uint32_t u = uint32_t(inside) * 255u / uint32_t(count);
      if constexpr (k1) {
        if (u < 128) continue;
      } else {
        if (!c.aa) {
          if (u < 128) continue;
          u = 255;
        }
        v = R8(u * v);
      }
    }
    if (dither != nullptr) {
      // The threshold depends on image coordinates, not on the dab, so overlapping dabs share one
      // dot pattern. Surviving pixels become fully opaque, and only the texture can weaken them
      // afterwards.
      const uint32_t t = dither[(y & 511) * 512 + (x & 511)];
      if constexpr (k16 || k64) {
        if ((v >> 8) < t) continue;
      } else {
        if (v < t) continue;
      }
      v = kMax;
    }
    if (useTexture) v = R8(v * texture->PixelGetLoop(x, y).v);

    if constexpr (k1) {
      // The lowest bit is the leftmost pixel: x = 13 is bit 5 of its byte.
      const uint8_t bit = uint8_t(1u << (x & 7));
      if (color.v & 1) {
        px->v = uint8_t(px->v | bit);
      } else {
        px->v = uint8_t(px->v & ~bit);
      }
    } else if constexpr (k8) {
      const uint32_t p = px->v;
      if (f.above) {
        if (v > p) px->v = uint8_t(v);
      } else if (v == 255) {
        px->v = color.v;
      } else if (c.accumulate) {
        // Accumulating adds the weighted colour and subtracts the overlap, so repeated dabs build
        // up. With p = 100, colour 100 and v = 128, u is 50, t is 33301 and the result 130, where
        // the plain mix below stays at 100.
        const uint32_t u = R8(v * color.v);
        const uint32_t t = v * color.v + 255 * p + 1 - p * u;
        px->v = uint8_t(((t >> 8) + t) >> 8);
      } else {
        px->v = uint8_t(R8(v * color.v + p * (255 - v)));
      }
    } else if constexpr (k16) {
      const uint64_t p = px->v;
      if (f.above) {
        if (v > p) px->v = uint16_t(v);
      } else if (v == 65535) {
        px->v = color.v;
      } else if (c.accumulate) {
        const uint64_t u = R16(uint64_t{v} * color.v);
        // The sum can pass 32 bits, hence the 64-bit operands.
        const uint64_t t = uint64_t{v} * color.v + 65535 * p + 1 - p * u;
        px->v = uint16_t(((t >> 16) + t) >> 16);
      } else {
        // The + 1 makes the shifts divide exactly by 65535. Without it, mixing 65535 over 65535
        // would give 65534.
        const uint64_t t = p * (65535 - v) + uint64_t{v} * color.v + 1;
        px->v = uint16_t(((t >> 16) + t) >> 16);
      }
    } else if constexpr (k32) {
      if (c.destAlpha) {
        PixelSetFastDA_Inline(px, color, int(v));
      } else {
        PixelSet(px, &color, static_cast<unsigned char>(v));
      }
    } else if constexpr (k64) {
      // The mix variant ignores destAlpha, just as it ignores the dither setting above.
      if constexpr (kMix) {
        PixelSetMix64(px, color, v);
      } else if (c.destAlpha) {
        PixelSetFastDA_Inline(px, color, uint64_t{v});
      } else {
        PixelSet(px, &color, static_cast<unsigned short>(v));
      }
    }
  }
}

}  // namespace

void FillLineTile(CImageTile<CImage1, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp1>& f, int y) {
  Span<TBpp1, true, false>(dst, mask, texture, f, y);
}
void FillLineTile(CTiledImage8* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp8>& f, int y) {
  Span<TBpp8, true, false>(dst, mask, texture, f, y);
}
void FillLineTile(CImageTile<CImage16, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp16>& f, int y) {
  Span<TBpp16, true, false>(dst, mask, texture, f, y);
}
void FillLineTile(CImageTile<CImage32, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp32>& f, int y) {
  Span<TBpp32, true, false>(dst, mask, texture, f, y);
}
void FillLineTile(CImageTile<CImage64, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                  CFillLineInfo<TBpp64>& f, int y) {
  Span<TBpp64, true, false>(dst, mask, texture, f, y);
}
void FillLineTileMix(CImageTile<CImage64, 128>* dst, CTiledImage8* mask, const CImage8* texture,
                     CFillLineInfo<TBpp64>& f, int y) {
  Span<TBpp64, true, true>(dst, mask, texture, f, y);
}

// The NC entry points look tiles up without allocating, so the tiles under the box must exist
// beforehand. Rows drawn at the same time each need their own line info, because the span offsets
// belong to one row.
void FillLineTileNC(CImageTile<CImage1, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp1>& f, int y) {
  Span<TBpp1, false, false>(dst, mask, texture, f, y);
}
void FillLineTileNC(CTiledImage8* dst, const CTiledImage8* mask, const CImage8* texture,
                    CFillLineInfo<TBpp8>& f, int y) {
  Span<TBpp8, false, false>(dst, mask, texture, f, y);
}
void FillLineTileNC(CImageTile<CImage16, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp16>& f, int y) {
  Span<TBpp16, false, false>(dst, mask, texture, f, y);
}
void FillLineTileNC(CImageTile<CImage32, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp32>& f, int y) {
  Span<TBpp32, false, false>(dst, mask, texture, f, y);
}
void FillLineTileNC(CImageTile<CImage64, 128>* dst, const CTiledImage8* mask,
                    const CImage8* texture, CFillLineInfo<TBpp64>& f, int y) {
  Span<TBpp64, false, false>(dst, mask, texture, f, y);
}
void FillLineTileMixNC(CImageTile<CImage64, 128>* dst, const CTiledImage8* mask,
                       const CImage8* texture, CFillLineInfo<TBpp64>& f, int y) {
  Span<TBpp64, false, true>(dst, mask, texture, f, y);
}

}  // namespace kelm
