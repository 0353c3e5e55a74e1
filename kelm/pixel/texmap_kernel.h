// The body of the texture-mapping template (kelm/pixel/texmap.h). Internal to kelm/pixel:
// include it only from the files that instantiate Texmap, each for one family of depths, so that
// no translation unit compiles every pair.
//
// One body serves every destination, source and mask: per scan line the floating-point work
// (crossings, steps, clipping, centring) is done once, then the span is walked with 16.16
// integer steps. The destination and the mask are walked one 128-pixel tile segment at a time
// through the segment's tile pointers (a flat destination cell goes through the image's own
// setter, which keeps it flat where the write cannot change it); nearest samples are read
// inline from the source's tile grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelm/image/img_sample.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/texmap.h"

namespace kelm::texmap_detail {

template <class I>
inline constexpr bool kTiled = requires { typename I::TileType; };

// More source pixels than this per destination pixel: the span is skipped.
constexpr double kMaxSourcePerPixel = 1000.0;
// Fixed-point positions are clamped to ±2^46 (±2^30 pixels), so that a position plus a whole
// row of steps (at most 1000 pixels each) stays far inside int64 where 32 bits would overflow.
constexpr double kFixLimit = 70368744177664.0;

// value × 65536 truncated toward zero.
inline int64_t Fix16(double v) {
  return static_cast<int64_t>(std::clamp(v * 65536.0, -kFixLimit, kFixLimit));
}

// The first pixel whose centre lies at or beyond v: (int)v + 1 when the fraction exceeds one
// half, else (int)v. v must lie in the int range.
inline int FirstCentre(double v) {
  const int i = static_cast<int>(v);
  return v - i > 0.5 ? i + 1 : i;
}

// The last row whose centre lies at or before v.
inline int LastCentre(double v) {
  const int i = static_cast<int>(v);
  return v - i < 0.5 ? i - 1 : i;
}

// Remainder into [0, n).
inline int64_t Wrap(int64_t v, int64_t n) {
  const int64_t r = v % n;
  return r < 0 ? r + n : r;
}

// ---- Source reads ----

// Pixel (x, y) of a plain tile-sized image known to hold it, without a range test.
template <class T>
inline typename T::Pixel TilePixel(const T* t, int x, int y) {
  if constexpr (std::is_same_v<typename T::Pixel, TBpp1>) {
    return t->PixelGet(x, y);
  } else {
    const auto* row = reinterpret_cast<const uint8_t*>(t->Pixels()) +
                      ptrdiff_t{y} * t->BytesPerRow();
    return reinterpret_cast<const typename T::Pixel*>(row)[x];
  }
}

// The source as one row's walk reads it: its size, the options' sampling, and for nearest reads
// of a tiled source the last cell read (neighbouring samples mostly share a cell, so the cell's
// tile or flat colour is looked up once per cell, not per pixel). A flat cell reads as its
// colour; positions outside read 0.
template <class Src>
struct Reader {
  using P = TSamplePixel<Src>;
  static constexpr bool kBits = std::is_same_v<P, TBpp1>;
  const Src* src;
  int64_t w, h;
  bool nearest, wrap, bicubic;
  int cell = -1;
  const void* tile = nullptr;
  P flat{};

  Reader(const CTexmapInfo& info, const Src* s)
      : src(s), w(s->Width()), h(s->Height()),
        // Bits never interpolate; a filter outside 0..2 reads the nearest pixel.
        nearest(kBits || (info.filter != PGF_Bilinear && info.filter != PGF_Bicubic)),
        // Bicubic never wraps.
        wrap(info.wrap && info.filter != PGF_Bicubic), bicubic(info.filter == PGF_Bicubic) {}

  P Nearest(int64_t x, int64_t y) {
    if (static_cast<uint64_t>(x) >= static_cast<uint64_t>(w) ||
        static_cast<uint64_t>(y) >= static_cast<uint64_t>(h)) {
      return {};
    }
    if constexpr (kTiled<Src>) {
      using T = typename Src::TileType;
      const int i = int(x >> 7) + int(y >> 7) * src->Columns();
      if (i != cell) {
        cell = i;
        tile = src->TileAt(i);
        if (tile == nullptr) flat = src->ColorAt(i);
      }
      return tile != nullptr ? TilePixel(static_cast<const T*>(tile), int(x & 127), int(y & 127))
                             : flat;
    } else {
      return src->PixelGet(int(x), int(y));
    }
  }

  // Asks for the memory of the pixels at n positions from 16.16 (u, v) by (su, sv) ahead of
  // their reads (with `below`, also the source row under each): a turned walk meets a new source
  // row every pixel or two, and those reads, left to come one by one, bound the walk. Positions
  // are taken every so many pixels, as many as keep two taken in a row within a cache line's
  // pixels and one source row of each other, so no line between them is passed over; the last
  // position is always taken. The cell is looked up again only where the walk enters another.
  // Nothing for positions outside the source or over flat cells; never changes a result.
  void PrefetchRow(int64_t u, int64_t v, int64_t su, int64_t sv, int n, bool below) const {
    if constexpr (kTiled<Src> && !kBits) {
      if (n <= 0) return;
      const int columns = src->Columns();
      int cell = -1;
      const uint8_t* base = nullptr;
      ptrdiff_t pitch = 0;
      const auto ask = [&](int64_t pu, int64_t pv) {
        const int64_t x = pu >> 16, y = pv >> 16;
        if (static_cast<uint64_t>(x) >= static_cast<uint64_t>(w) ||
            static_cast<uint64_t>(y) >= static_cast<uint64_t>(h)) {
          return;
        }
        const int i = int(x >> 7) + int(y >> 7) * columns;
        if (i != cell) {
          cell = i;
          const auto* t = src->TileAt(i);
          base = t != nullptr ? reinterpret_cast<const uint8_t*>(t->Pixels()) : nullptr;
          pitch = t != nullptr ? ptrdiff_t(t->BytesPerRow()) : 0;
        }
        if (base == nullptr) return;
        const uint8_t* p = base + ptrdiff_t{y & 127} * pitch + (x & 127) * int64_t(sizeof(P));
        // The row under the cell's last one lies in another cell: left to the walk.
        const bool next = below && (y & 127) != 127;
#if defined(__x86_64__)
        // GCC drops a __builtin_prefetch in a loop that does nothing else.
        asm volatile("prefetcht0 %0" : : "m"(*p));
        if (next) asm volatile("prefetcht0 %0" : : "m"(p[pitch]));
#else
        __builtin_prefetch(p);
        if (next) __builtin_prefetch(p + pitch);
#endif
      };
      constexpr int64_t kLine = 64 / int64_t(sizeof(P));
      const int64_t au = su < 0 ? -su : su, av = sv < 0 ? -sv : sv;
      int64_t every = kLine;
      if (au > 0) every = std::min<int64_t>(every, (kLine << 16) / au);
      if (av > 0) every = std::min<int64_t>(every, (int64_t{1} << 16) / av);
      const int stride = int(std::max<int64_t>(every, 1));
      int k = 0;
      for (; k < n; k += stride) ask(u + int64_t{k} * su, v + int64_t{k} * sv);
      if (k - stride != n - 1) ask(u + int64_t{n - 1} * su, v + int64_t{n - 1} * sv);
    }
  }

  // The sample at 16.16 (u, v).
  P Sample(int64_t u, int64_t v) {
    if (w <= 0 || h <= 0) return {};
    if (nearest) {
      int64_t x = u >> 16, y = v >> 16;
      if (wrap) {
        x = Wrap(x, w);
        y = Wrap(y, h);
      }
      return Nearest(x, y);
    }
    P out{};
    if constexpr (!kBits) {
      if (bicubic) {
        PixelGetBC(src, u, v, out, false);
      } else if (wrap) {
        PixelGetAALoop(src, u, v, out);
      } else {
        PixelGetAA(src, u, v, out);
      }
    }
    return out;
  }

  // Sample at n positions from (u, v) by (su, sv) into out, each as Sample gives it; reads
  // without wrap (and bilinear ones of a plain 32-bit source with it) go through the samplers'
  // row forms, which look a tiled source's cells up once per cell instead of once per source
  // pixel.
  void SampleRow(int64_t u, int64_t v, int64_t su, int64_t sv, int n, P* out) {
    if constexpr (kTiled<Src> && !kBits) {
      if (nearest && !wrap && w > 0 && h > 0) {
        PixelGetNearestRow(src, u, v, su, sv, n, out);
        return;
      }
    }
    if constexpr (std::is_same_v<Src, CImage32>) {
      if (!nearest && wrap && !bicubic && w > 0 && h > 0) {
        PixelGetAALoopRow(src, u, v, su, sv, n, out);
        return;
      }
    }
    if constexpr (!kBits) {
      if (!nearest && !wrap && w > 0 && h > 0) {
        if (bicubic) {
          PixelGetBCRow(src, u, v, su, sv, n, out);
        } else {
          PixelGetAARow(src, u, v, su, sv, n, out);
        }
        return;
      }
    }
    for (int i = 0; i < n; ++i, u += su, v += sv) out[i] = Sample(u, v);
  }
};

// ---- Coverage ----

// The paper texture applied to the mask value m (0 < m <= 255) at destination (x, y); R is the
// rounded Div255:
//   0 "mul"   s = R(m·t), a = R(s·d + m·(255 - d))
//   1 "sub"   k = 255 - t, R(k·d) unless d = 255; a = m - k where m > k, else 0
//   2 "mul2"  a = R(m·t), then R(a·d) unless d = 255
// with t the texture value (wrapping from the offsets) and d the strength.
inline uint32_t Textured(const CTexmapInfo& info, uint32_t m, int x, int y) {
  const CImage8* tex = info.texture;
  if (tex == nullptr || tex->Width() <= 0 || tex->Height() <= 0) return m;
  const int tx = int(Wrap(int64_t{x} + info.textureOffsetX, tex->Width()));
  const int ty = int(Wrap(int64_t{y} + info.textureOffsetY, tex->Height()));
  const uint32_t t = tex->PixelGet(tx, ty).v;
  const uint32_t d = uint32_t(std::clamp(info.textureEffect, 0, 255));
  switch (info.textureOp) {
    case 0:
      return Div255(Div255(m * t) * d + m * (255 - d));
    case 1: {
      uint32_t k = 255 - t;
      if (d != 255) k = Div255(k * d);
      return m > k ? m - k : 0;
    }
    case 2: {
      uint32_t a = Div255(m * t);
      if (d != 255) a = Div255(a * d);
      return a;
    }
    default:
      return m;
  }
}

// The mask over one 128-pixel segment of a row: its tile row, or its flat value; 0 beyond the
// mask's extent.
template <class Mask>
struct MaskRow {
  const uint8_t* row = nullptr;
  uint32_t flat = 255;
  int limit = 0;  // first x beyond the mask's width

  void Start(const Mask* mask, int x, int y) {
    if (mask == nullptr) {
      row = nullptr;
      flat = 255;
      limit = INT32_MAX;
      return;
    }
    limit = mask->Width();
    row = nullptr;
    flat = 0;
    if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(mask->Height()) || x >= limit) {
      limit = INT32_MIN;
      return;
    }
    const int i = (x >> 7) + (y >> 7) * mask->Columns();
    if (const auto* t = mask->TileAt(i)) {
      row = reinterpret_cast<const uint8_t*>(t->Pixels()) + ptrdiff_t{y & 127} * t->BytesPerRow();
    } else {
      flat = mask->ColorAt(i).v;
    }
  }
  uint32_t At(int x) const {
    if (x >= limit) return 0;
    return row != nullptr ? row[x & 127] : flat;
  }
};

// ---- Destination writes ----

// The destination row of one segment: a tiled destination hands its tile (local coordinates),
// a plain one itself; a flat cell writes through the tiled image's setter until it has a tile.
template <class I, bool = kTiled<I>>
struct TileOf {
  using type = I;
};
template <class I>
struct TileOf<I, true> {
  using type = typename I::TileType;
};

template <class Dst>
struct DestRow {
  Dst* dst = nullptr;
  int y = 0;
  int cell = -1;
  bool counted = false;
  typename TileOf<Dst>::type* tile = nullptr;

  void Start(Dst* d, int x, int yy) {
    dst = d;
    y = yy;
    if constexpr (kTiled<Dst>) {
      cell = d->CellIndex(x >> 7, yy >> 7);
      tile = d->TileAt(cell);
      counted = false;
    } else {
      tile = d;
    }
  }

  // 32-bit colour into a 32-bit image: the row of the segment, written inline.
  static constexpr bool kRow32 = std::is_base_of_v<CImage32, typename TileOf<Dst>::type>;
  TBpp32* row = nullptr;
  // Colour into a 64-bit image: runs are written inline through the segment's row.
  static constexpr bool kRow64 = std::is_base_of_v<CImage64, typename TileOf<Dst>::type>;

  // Inlined into the walk: a call per pixel costs as much as the blend it makes.
  template <class P>
  [[gnu::always_inline]] void Put(const CTexmapInfo* info, int x, P texel, int coverage) {
    if constexpr (kRow32 && std::is_same_v<P, TBpp32>) {
      if (row == nullptr) {
        if constexpr (kTiled<Dst>) {
          if (tile == nullptr) {
            TexelSet(info, dst, x, y, texel, coverage);
            tile = dst->TileAt(cell);
            counted = tile != nullptr;
            if (tile != nullptr) row = tile->PixelAddress(0, y & 127);
            return;
          }
          if (!counted) {
            typename Dst::PixelType flat;
            (void)dst->PixelAddressTC(x, y, &flat);
            counted = true;
          }
          row = tile->PixelAddress(0, y & 127);
        } else {
          row = tile->PixelAddress(0, y);
        }
        if (row == nullptr) return;
      }
      const unsigned char o = TexelOpacity8(info, coverage);
      // A zero opacity writes nothing (TexelSet's rule).
      if (o != 0) PixelSetDAInline(row + (kTiled<Dst> ? (x & 127) : x), texel, o);
      return;
    }
    if constexpr (kTiled<Dst> && std::is_same_v<TSamplePixel<Dst>, TBpp1>) {
      // Bits are written through the image's setter: it counts the change and sets one bit.
      TexelSet(info, dst, x, y, texel, coverage);
    } else if constexpr (kTiled<Dst>) {
      if (tile == nullptr) {
        TexelSet(info, dst, x, y, texel, coverage);
        tile = dst->TileAt(cell);
        counted = tile != nullptr;  // the setter counted this write
        return;
      }
      if (!counted) {
        // One change per tile row segment: the write below bypasses the image's setters.
        typename Dst::PixelType flat;
        (void)dst->PixelAddressTC(x, y, &flat);
        counted = true;
      }
      TexelSet(info, tile, x & 127, y & 127, texel, coverage);
    } else {
      TexelSet(info, tile, x, y, texel, coverage);
    }
  }

  // Asks for the memory of columns [x0, x1) of this segment in the row below, which the next
  // row's walk mostly writes: a cell's rows are short, and the first read of each row's
  // destination would otherwise wait on memory. Nothing where the row below lies in another
  // tile or beyond the image; never changes a result.
  void PrefetchBelow(int x0, int x1) const {
    if constexpr (kRow32) {
      const auto* t = tile;
      if (t == nullptr || !t->HasPixels()) return;
      const int ly = kTiled<Dst> ? (y & 127) : y;
      if (ly + 1 >= t->Height()) return;
      const int lx0 = kTiled<Dst> ? (x0 & 127) : x0;
      const int64_t end = int64_t{lx0 + (x1 - x0)} * int64_t(sizeof(TBpp32));
      // The rows lie width pixels apart, as the image's own addressing has them.
      const auto* p =
          reinterpret_cast<const uint8_t*>(t->Pixels() + ptrdiff_t{ly + 1} * t->Width());
      for (int64_t b = (int64_t{lx0} * int64_t(sizeof(TBpp32))) & ~int64_t{63}; b < end; b += 64) {
#if defined(__x86_64__)
        asm volatile("prefetcht0 %0" : : "m"(p[b]));
#else
        __builtin_prefetch(p + b);
#endif
      }
    }
  }

  // Put(x + k, texels[k], 255) for k = 0 .. n - 1, all in this segment.
  template <class P>
  void PutRun(const CTexmapInfo* info, int x, const P* texels, int n);
};

template <class Dst>
template <class P>
[[gnu::always_inline]] inline void DestRow<Dst>::PutRun(const CTexmapInfo* info, int x,
                                                        const P* texels, int n) {
  int k = 0;
  if constexpr (kRow32 && std::is_same_v<P, TBpp32>) {
    for (; k < n && row == nullptr; ++k) Put(info, x + k, texels[k], 255);
    if (k == n) return;
    // The row is at hand, and the opacity is the same for every pixel of the run.
    const unsigned char o = TexelOpacity8(info, 255);
    if (o == 0) return;
    TBpp32* p = row + (kTiled<Dst> ? ((x + k) & 127) : (x + k));
#if defined(__SSE2__)
    if (o == 255) {
      // At full opacity a pixel with no alpha under it, or an opaque one, is copied
      // (PixelSetDAInline): four such pixels go in one store.
      const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u)), zero = _mm_setzero_si128();
      for (; k + 4 <= n; k += 4, p += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + k));
        const __m128i copied = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), zero),
                                            _mm_cmpeq_epi32(_mm_and_si128(c, alpha), alpha));
        if (_mm_movemask_epi8(copied) == 0xFFFF) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c);
        } else {
          for (int j = 0; j < 4; ++j) PixelSetDAInline(p + j, texels[k + j], o);
        }
      }
    }
#endif
    for (; k < n; ++k) PixelSetDAInline(p++, texels[k], o);
  } else if constexpr (kRow64 && (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>)) {
    // As Put writes them (TexelSet's Colour64): through the image's setter until the segment
    // has a tile, then the same blend straight into the tile's row, the opacity taken once.
    if constexpr (kTiled<Dst>) {
      for (; k < n && tile == nullptr; ++k) Put(info, x + k, texels[k], 255);
      if (k == n) return;
      if (!counted) {
        typename Dst::PixelType flat;
        (void)dst->PixelAddressTC(x + k, y, &flat);
        counted = true;
      }
    }
    TBpp64* r = tile->PixelAddress(0, kTiled<Dst> ? (y & 127) : y);
    if (r == nullptr) return;
    const unsigned short o = TexelOpacity16(info, 255);
    if (o == 0) return;
    TBpp64* p = r + (kTiled<Dst> ? ((x + k) & 127) : (x + k));
    for (; k < n; ++k, ++p) {
      TBpp64 c;
      if constexpr (std::is_same_v<P, TBpp32>) {
        c = Bpp64(texels[k]);
      } else {
        c = texels[k];
      }
      PixelSetDA(p, &c, o);
    }
  } else {
    for (; k < n; ++k) Put(info, x + k, texels[k], 255);
  }
}

struct Crossing {
  double x, u, v;
};

// One side of the outline as CTexmapSide::Intersection reads it, set up once per polygon
// instead of once per row: its upper end T, lower end D and their differences. Cross gives the
// crossing Intersection gives, from the same operations on the same values.
struct Side {
  bool flat = true;  // horizontal: never crossed
  double topY = 0, bottomY = 0;
  double x = 0, u = 0, v = 0;             // at T
  double dy = 0, dx = 0, du = 0, dv = 0;  // D - T

  void Set(const TTexmapVertex& a, const TTexmapVertex& b) {
    flat = a.y == b.y;
    const TTexmapVertex& t = a.y < b.y ? a : b;
    const TTexmapVertex& d = a.y < b.y ? b : a;
    topY = t.y;
    bottomY = d.y;
    x = t.x;
    u = t.u;
    v = t.v;
    dy = d.y - t.y;
    dx = d.x - t.x;
    du = d.u - t.u;
    dv = d.v - t.v;
  }
  // Where the line at y crosses the side, its upper end included and its lower end not.
  bool Cross(double y, Crossing& c) const {
    if (flat || !(y >= topY) || !(y < bottomY)) return false;
    if (y == topY) {
      c = {x, u, v};
      return true;
    }
    const double t = (y - topY) / dy;
    c = {x + dx * t, u + du * t, v + dv * t};
    return true;
  }
};

}  // namespace kelm::texmap_detail

namespace kelm {

namespace texmap_detail {

// One row's span of drawn pixel centres [s0, s1) in the window, and the 16.16 source position
// at s0 with its steps.
struct RowSpan {
  int j, s0, s1;
  int64_t u, v, stepU, stepV;
};

// The set-up of row j of a polygon of n sides on a destination of the given width, its span
// clipped to columns [winX0, winX1): false where the row draws nothing.
[[gnu::always_inline]] inline bool SetUpRow(const Side* side, int n, int j, int width, int winX0,
                                            int winX1, bool centred, RowSpan& out) {
  const double y = j + 0.5;
  Crossing hit[2];
  int found = 0;
  for (int i = 0; i < n && found < 2; ++i) {
    Crossing c;
    if (!side[i].Cross(y, c)) continue;
    if (found == 1 && c.x == hit[0].x) continue;  // the shared corner of two sides
    hit[found++] = c;
  }
  if (found < 2) return false;
  if (hit[0].x == hit[1].x || (hit[0].x <= 0 && hit[1].x <= 0) ||
      (hit[0].x >= width && hit[1].x >= width)) {
    return false;
  }
  Crossing L = hit[0], R = hit[1];
  if (R.x < L.x) std::swap(L, R);
  const double du = (R.u - L.u) / (R.x - L.x), dv = (R.v - L.v) / (R.x - L.x);
  if (!(std::abs(du) <= kMaxSourcePerPixel) || !(std::abs(dv) <= kMaxSourcePerPixel)) return false;
  if (L.x < 0) {
    L.u -= L.x * du;
    L.v -= L.x * dv;
    L.x = 0;
  }
  if (R.x > width) R.x = width;
  const int c0 = FirstCentre(L.x), c1 = FirstCentre(R.x);
  if (c0 >= c1) return false;
  // From the crossing to the centre of the first pixel.
  const double frac = L.x - static_cast<int>(L.x);
  const double a = frac > 0.5 ? 1.5 - frac : 0.5 - frac;
  L.u += du * a;
  L.v += dv * a;

  // 16.16 once per row; the error of the truncated steps grows along the row.
  int64_t u = Fix16(L.u), v = Fix16(L.v);
  const int64_t stepU = Fix16(du), stepV = Fix16(dv);
  // Filtered samples weigh the pixels whose centres surround the position.
  if (centred) {
    u -= 0x8000;
    v -= 0x8000;
  }
  const int s0 = std::max(c0, winX0), s1 = std::min(c1, winX1);
  if (s0 >= s1) return false;
  out = {j, s0, s1, u + int64_t{s0 - c0} * stepU, v + int64_t{s0 - c0} * stepV, stepU, stepV};
  return true;
}

// Rows whose centre lies in [minY, maxY]; per row the two crossings of the outline, the span of
// pixel centres between them, the source position at the first centre and its steps, then the
// walk (see texmap.h). Rows and spans are set up on a destination of fullW x fullH; dst holds
// its window at (ox, oy), and only pixels inside the window are drawn, each with the position
// its whole row gives it (U0 + k·dU), so a window draws exactly what the whole image would.
template <class Dst, class Src, class Mask>
bool Rows(const CTexmapInfo* info, Dst* dst, const Src* src, const Mask* mask,
          const CTexmapVertex* corners, int ox, int oy, int width, int height) {
  if (info == nullptr || dst == nullptr || src == nullptr || corners == nullptr) return false;
  const int n = corners->Num();
  if (n < 3) return false;
  if (width <= 0 || height <= 0) return true;

  double ymin = HUGE_VAL, ymax = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const TTexmapVertex* c = corners->Vertex(i);
    // A corner that is not a finite number has no position to draw.
    if (!std::isfinite(c->x) || !std::isfinite(c->y) || !std::isfinite(c->u) ||
        !std::isfinite(c->v)) {
      return true;
    }
    ymin = std::min(ymin, c->y);
    ymax = std::max(ymax, c->y);
  }
  // Clamped first so that the conversions stay in range.
  int first = std::max(FirstCentre(std::clamp(ymin, -2.0, height + 2.0)), 0);
  int last = std::min(LastCentre(std::clamp(ymax, -2.0, height + 2.0)), height - 1);
  // The window's rows.
  const int winX0 = ox, winX1 = int(std::min<int64_t>(int64_t{ox} + dst->Width(), width));
  first = std::max(first, oy);
  last = int(std::min<int64_t>(last, int64_t{oy} + dst->Height() - 1));

  Side side[CTexmapVertex::kMax];
  for (int i = 0; i < n; ++i) side[i].Set(*corners->Vertex(i), *corners->Vertex((i + 1) % n));
  if (first > last || winX0 >= winX1) return true;

  const bool centred = info->filter == PGF_Bilinear || info->filter == PGF_Bicubic;
  const bool textured = info->texture != nullptr;
  Reader<Src> reader(*info, src);
  // The previous row's position at its first drawn pixel, for the row-to-row step that places
  // the next row's reads (prefetched while this row is walked).
  int prevRow = INT32_MIN, prevS0 = 0;
  int64_t prevU = 0, prevV = 0;
  // The rows' set-ups come a batch ahead of their walks: each is a chain of divisions that
  // waits on the one before, and set up one per walk the processor could not overlap them.
  constexpr int kBatch = 8;
  for (int j0 = first; j0 <= last;) {
    const int j1 = std::min(last, j0 + kBatch - 1);
    RowSpan spans[kBatch];
    int count = 0;
    for (int j = j0; j <= j1; ++j) {
      count += SetUpRow(side, n, j, width, winX0, winX1, centred, spans[count]);
    }
    j0 = j1 + 1;
    for (int k = 0; k < count; ++k) {
      const int j = spans[k].j, s0 = spans[k].s0, s1 = spans[k].s1;
      const int64_t stepU = spans[k].stepU, stepV = spans[k].stepV;
      int64_t u = spans[k].u, v = spans[k].v;
      if constexpr (kTiled<Src>) {
        if (prevRow == j - 1) {
          // Where this row's walk would stand at the previous row's first pixel, against where
          // that row stood: the step to the next row.
          const int64_t rowU = u - int64_t{s0 - prevS0} * stepU - prevU;
          const int64_t rowV = v - int64_t{s0 - prevS0} * stepV - prevV;
          // A filtered sample reads source rows y and y + 1; the next row shares one of them with
          // this one when it moves down by at most a row (its lower row is the new one) or up by
          // at most a row (its upper row), and neither beyond.
          int64_t nextV = v + rowV;
          bool below = false;
          if (centred) {
            if (rowV > 0 && rowV <= 0x10000) nextV += 0x10000;
            else if (rowV > 0x10000 || rowV < -0x10000) below = true;
          }
          reader.PrefetchRow(u + rowU, nextV, stepU, stepV, s1 - s0, below);
        }
        prevRow = j;
        prevS0 = s0;
        prevU = u;
        prevV = v;
      }
      for (int x0 = s0; x0 < s1;) {
        const int x1 = std::min(s1, (x0 | 127) + 1);
        MaskRow<Mask> m;
        m.Start(mask, x0, j);
        DestRow<Dst> d;
        d.Start(dst, x0 - ox, j - oy);
        if (j < last) d.PrefetchBelow(x0 - ox, x1 - ox);
        if (mask == nullptr && !textured) {
          // Every pixel of the segment is drawn at full coverage: its samples are taken at once
          // (into storage left unset: the row writes every one it hands on).
          alignas(16) unsigned char raw[128 * sizeof(TSamplePixel<Src>)];
          auto* samples = reinterpret_cast<TSamplePixel<Src>*>(raw);
          reader.SampleRow(u, v, stepU, stepV, x1 - x0, samples);
          d.PutRun(info, x0 - ox, samples, x1 - x0);
          u += int64_t{x1 - x0} * stepU;
          v += int64_t{x1 - x0} * stepV;
          x0 = x1;
          continue;
        }
        for (int x = x0; x < x1; ++x, u += stepU, v += stepV) {
          uint32_t q = m.At(x);
          if (q == 0) continue;
          if (textured) {
            q = Textured(*info, q, x, j);
            if (q == 0) continue;
          }
          d.Put(info, x - ox, reader.Sample(u, v), int(q));
        }
        x0 = x1;
      }
    }
  }
  return true;
}

}  // namespace texmap_detail

template <class Dst, class Src, class Mask>
bool Texmap(const CTexmapInfo* info, Dst* dst, const Src* src,
            const std::type_identity_t<Mask>* mask, const CTexmapVertex* corners) {
  if (dst == nullptr) return false;
  return texmap_detail::Rows<Dst, Src, Mask>(info, dst, src, mask, corners, 0, 0, dst->Width(),
                                             dst->Height());
}

template <class Dst, class Src>
bool TexmapTile(const CTexmapInfo* info, Dst* tile, const Src* src, const CTexmapVertex* corners,
                int ox, int oy, int width, int height) {
  if (tile == nullptr) return false;
  return texmap_detail::Rows<Dst, Src, CImageTile<CImage8>>(info, tile, src, nullptr, corners, ox,
                                                           oy, width, height);
}

}  // namespace kelm
