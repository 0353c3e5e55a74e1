// The stretch kernels as templates, shared by the files that instantiate them per image family
// (img_stretch*.cpp) so that no one file compiles every image type. Included only by those files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample_kernel.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_stretch_rows.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"

namespace kelm::stretch_detail {

using sample_detail::Bicubic;
using sample_detail::Bilinear;
using sample_detail::Fraction;
using sample_detail::WeightsOf;

// The common frame of both images; false when there is nothing to write (no image, an empty
// one, or a rectangle off the destination).
template <class Dst, class Src>
bool MakeFrame(const Dst* dst, const Src* src, int x, int y, int w, int h, int kind, Frame* f) {
  return dst != nullptr && src != nullptr &&
         Frame::Make(dst->Width(), dst->Height(), src->Width(), src->Height(), x, y, w, h, kind,
                     f);
}

inline void Progress(TProgressCallback cb, const Frame& f, int y) {
  // The answer is not used: a stretch always runs to the end.
  (void)CallbackPercent(cb, y - f.y0, f.h);
}

template <class Dst, class Src>
void StretchNearest(Dst* dst, const Src* src, const Frame& f, int64_t stepX, int64_t stepY,
                    TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  std::vector<int64_t> column(size_t(f.w));
  for (int i = 0; i < f.w; ++i) column[size_t(i)] = (stepX / 2 + (int64_t{f.x0} + i) * stepX) >> 16;
  const int64_t first = column.front(), count = column.back() - first + 1;
  // A run much wider than the row it feeds is read pixel by pixel instead.
  const bool run = count <= int64_t{4} * f.w + 64;
  std::vector<P> buf(run ? size_t(count) : 0);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t sy = (int64_t{Y} * stepY + stepY / 2) >> 16;
    out.Row(Y);
    if (run) {
      const P* row = rows.Get(sy, first, count, buf.data());
      for (int i = 0; i < f.w; ++i) out.Put(f.x0 + i, row[column[size_t(i)] - first]);
    } else {
      for (int i = 0; i < f.w; ++i) out.Put(f.x0 + i, rows.At(column[size_t(i)], sy));
    }
    Progress(cb, f, Y);
  }
}

// Source columns lo .. hi of rows, clipped to the image; At(row, c) reads 0 outside them and
// for a missing (null) row.
template <class P>
struct ClippedRuns {
  int64_t lo = 0, hi = -1;
  P At(const P* row, int64_t c) const {
    return row != nullptr && c >= lo && c <= hi ? row[c - lo] : P{};
  }
};

#if defined(__SSE2__)
// Destination pixels out[0] and out[1] from columns i0 and i1 with packed weights: both at once
// where their source alphas agree, else each pixel on its own.
[[gnu::always_inline]] inline void TwoBilinear(const TBpp32* a, const TBpp32* b, int64_t i0,
                                               int64_t i1, uint64_t w0, uint64_t w1,
                                               TBpp32* out) {
  uint64_t two;
  if (!sample_detail::BilinearTwo(a, b, i0, i1, w0, w1, &two)) {
    const uint32_t v0 = sample_detail::BilinearPairPacked(a + i0, b + i0, w0);
    const uint32_t v1 = sample_detail::BilinearPairPacked(a + i1, b + i1, w1);
    two = uint64_t{v0} | uint64_t{v1} << 32;
  }
  std::memcpy(static_cast<void*>(out), &two, 8);
}
#endif

#if defined(__x86_64__)
// The AVX2 forms of a bilinear row of 32-bit pixels, null where the processor has none
// (img_stretch.cpp): four destination pixels a step (row) and sixteen (row16). Each returns how
// many pixels it wrote, a multiple of its step.
using TBilinearRowFn = int (*)(const TBpp32*, const TBpp32*, const int64_t*, const uint32_t*,
                               uint32_t, int, TBpp32*, const TBpp32*, const TBpp32*);
struct TBilinearForms {
  TBilinearRowFn row = nullptr;
  TBilinearRowFn row16 = nullptr;
};
TBilinearForms BilinearForms();
#endif

template <class Dst, class Src>
void StretchBilinear(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  const int64_t stepX = f.cornerX, stepY = f.cornerY;
  ClippedRuns<P> runs;
  runs.lo = std::max<int64_t>((int64_t{f.x0} * stepX) >> 16, 0);
  runs.hi = std::min<int64_t>((((int64_t{f.x0} + f.w - 1) * stepX) >> 16) + 1, f.srcW - 1);
  const int64_t count = runs.hi - runs.lo + 1;
  // Column and fraction of every destination column, once per call. Columns at or past the
  // source width are refused (the pixel is left as it was); a column whose right neighbour is
  // past the last source pixel reads 0 there.
  std::vector<int64_t> column(size_t(f.w));
  std::vector<uint32_t> fraction(size_t(f.w));
  int refusedFrom = f.w, plainTo = 0;
  for (int i = 0; i < f.w; ++i) {
    const int64_t px = (int64_t{f.x0} + i) * stepX;
    column[size_t(i)] = px >> 16;
    fraction[size_t(i)] = uint32_t((px >> 8) & 255);
    if (column[size_t(i)] >= f.srcW) refusedFrom = std::min(refusedFrom, i);
    if (column[size_t(i)] + 1 <= runs.hi) plainTo = i + 1;
  }
  plainTo = std::min(plainTo, refusedFrom);
  std::vector<P> buf0(size_t(std::max<int64_t>(count, 1))), buf1(buf0.size()), scratch;
  std::vector<uint64_t> packed(std::is_same_v<P, TBpp32> ? size_t(f.w) : 0);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t py = int64_t{Y} * stepY;
    const int64_t iy = py >> 16;
    // Rows past the source: every sample is refused and the row is left as it was.
    if (iy >= -1 && iy < f.srcH && count > 0) {
      const P* r0 = iy >= 0 ? rows.Get(iy, runs.lo, count, buf0.data()) : nullptr;
      const P* r1 = iy + 1 < f.srcH ? rows.Get(iy + 1, runs.lo, count, buf1.data()) : nullptr;
      const uint32_t fy = uint32_t((py >> 8) & 255);
      out.Row(Y);
      int i = 0;
      if (r0 != nullptr && r1 != nullptr && plainTo > 0) {
        // Both rows and both columns inside: no tests per pixel. Plain pointers in locals: the
        // byte-wise pixel stores could otherwise alias the tables and force reloads.
        const P* const a = r0 - runs.lo;
        const P* const b = r1 - runs.lo;
        const int64_t* const col = column.data();
        const uint32_t* const frac = fraction.data();
        P* const line = out.Line(f.x0, plainTo, scratch);
        const int n = plainTo;
        if constexpr (std::is_same_v<P, TBpp32>) {
#if defined(__SSE2__)
          // The next destination row's source rows are fetched while this one is computed: the
          // rows are far apart in memory, and the hardware only follows each one after a start.
          const int64_t ny = (int64_t{Y} + 1) * stepY >> 16;
          const P* na = rows.Peek(ny);
          const P* nb = rows.Peek(ny + 1);
          if (na == nullptr) na = a;
          if (nb == nullptr) nb = b;
#if defined(__x86_64__)
          static const TBilinearForms wide = BilinearForms();
          if (wide.row16 != nullptr) i = wide.row16(a, b, col, frac, fy, n, line, na, nb);
          if (wide.row != nullptr && i < n) i += wide.row(a, b, col + i, frac + i, fy, n - i, line + i, na, nb);
#endif
#endif
          // The row's weights first, in a loop without branches that the compiler vectorises.
          uint64_t* const wt = packed.data();
          for (int k = i; k < n; ++k) wt[k] = sample_detail::PackWeights(WeightsOf(frac[k], fy));
#if defined(__SSE2__)
          for (; i + 1 < n; i += 2) {
            _mm_prefetch(reinterpret_cast<const char*>(na + col[i]), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(nb + col[i]), _MM_HINT_T0);
            TwoBilinear(a, b, col[i], col[i + 1], wt[i], wt[i + 1], line + i);
          }
#endif
          for (; i < n; ++i) {
            const int64_t ix = col[i];
            const uint32_t v = sample_detail::BilinearPairPacked(a + ix, b + ix, wt[i]);
            std::memcpy(static_cast<void*>(line + i), &v, 4);
          }
        } else {
          for (; i < n; ++i) {
            const int64_t ix = col[i];
            line[i] = Bilinear(a[ix], a[ix + 1], b[ix], b[ix + 1], WeightsOf(frac[i], fy));
          }
        }
        out.Flush(f.x0, plainTo, line);
      }
      for (; i < refusedFrom; ++i) {
        const int64_t ix = column[size_t(i)];
        out.Put(f.x0 + i, Bilinear(runs.At(r0, ix), runs.At(r0, ix + 1), runs.At(r1, ix),
                                   runs.At(r1, ix + 1), WeightsOf(fraction[size_t(i)], fy)));
      }
    }
    Progress(cb, f, Y);
  }
}

template <class Dst, class Src>
void StretchBicubic(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  const int64_t stepX = f.cornerX, stepY = f.cornerY;
  ClippedRuns<P> runs;
  runs.lo = std::max<int64_t>(((int64_t{f.x0} * stepX) >> 16) - 1, 0);
  runs.hi = std::min<int64_t>((((int64_t{f.x0} + f.w - 1) * stepX) >> 16) + 2, f.srcW - 1);
  const int64_t count = runs.hi - runs.lo + 1;
  std::vector<P> buf(size_t(std::max<int64_t>(count, 1)) * 4);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t py = int64_t{Y} * stepY;
    const int64_t iy = py >> 16;
    const P* r[4];
    for (int j = 0; j < 4; ++j) {
      const int64_t sy = iy - 1 + j;
      r[j] = count > 0 && sy >= 0 && sy < f.srcH
                 ? rows.Get(sy, runs.lo, count, buf.data() + size_t(j) * size_t(count))
                 : nullptr;
    }
    const float ty = Fraction(py);
    out.Row(Y);
    for (int i = 0; i < f.w; ++i) {
      const int64_t px = (int64_t{f.x0} + i) * stepX;
      const int64_t ix = px >> 16;
      P q[16];
      for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) q[j * 4 + k] = runs.At(r[j], ix - 1 + k);
      }
      out.Put(f.x0 + i, Bicubic(q, Fraction(px), ty));
    }
    Progress(cb, f, Y);
  }
}

template <class Dst, class Src>
void StretchCover(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  CoverLine<Src> line(rows, f.ratioX, f.ratioY, f.x0, f.w);
  Writer<Dst> out(dst);
  std::vector<P> scratch;
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    out.Row(Y);
    P* p = out.Line(f.x0, f.w, scratch);
    line.Run(Y, p);
    out.Flush(f.x0, f.w, p);
    Progress(cb, f, Y);
  }
}

// One job per destination tile: each writes only its own tile's pixel block.
template <class TileImage>
struct CStretchCoverThread {
  using Tile = typename TileImage::TileType;
  struct Param {
    Tile* tile;
    int tileX, tileY;
    const TileImage* source;
    int x, y, width, height;
    int64_t stepX, stepY;
  };

  static void Func(void* job) {
    int index = 0, count = 0, code = 0;
    Band(*static_cast<Param*>(GetParallelFuncParam(job, index, count, code)), 0, TileImage::kTileSize);
  }

  // Rows from .. to - 1 of the tile (counted from its top) that the rectangle covers.
  static void Band(const Param& p, int from, int to) {
    constexpr int N = TileImage::kTileSize;
    const NRECT square(p.tileX, p.tileY + from, N, to - from);
    const NRECT rect(p.x, p.y, p.width, p.height);
    const NRECT r = NRECT::And(&square, &rect);
    if (r.IsNull() || r.width <= 0 || r.height <= 0) return;
    const Rows<TileImage> rows(p.source);
    CoverLine<TileImage> line(rows, p.stepX, p.stepY, r.x, r.width);
    for (int Y = r.y; Y < r.y + r.height; ++Y) {
      auto* row = p.tile->Pixels() + ptrdiff_t{Y - p.tileY} * N + (r.x - p.tileX);
      line.Run(Y, row);
    }
  }
  // Rows of a tile claimed at a time by a thread: a thread that loses its processor for a while
  // holds up the others by a sixteenth of a tile at most, and a destination of one tile (a
  // large image shrunk to an icon) still spreads over the threads.
  static constexpr int kBandRows = 8;
};

template <class TileImage>
bool StretchTileParallel(TileImage* dst, const TileImage* src, int x, int y, int w, int h,
                         TStretchType kind, TProgressCallback cb) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  if (f.kind != STRETCH_AREA_COVER) {
    const bool ratio = f.kind == STRETCH_NEAREST;
    StretchNearest(dst, src, f, ratio ? f.ratioX : f.cornerX, ratio ? f.ratioY : f.cornerY, cb);
    return true;
  }
  using Job = CStretchCoverThread<TileImage>;
  constexpr int N = TileImage::kTileSize;
  NRECT cells(f.x0, f.y0, f.w, f.h);
  cells.AlignDiv(N);
  std::vector<typename Job::Param> params;
  for (int r = cells.y; r < cells.y + cells.height; ++r) {
    for (int c = cells.x; c < cells.x + cells.width; ++c) {
      // A tile that cannot be had (no memory) is skipped; the others are still written.
      auto* tile = dst->TileAlloc(c, r);
      if (tile == nullptr) continue;
      params.push_back({tile, c * N, r * N, src, f.x0, f.y0, f.w, f.h, f.ratioX, f.ratioY});
    }
  }
  if (cb == nullptr) {
    // Bands claimed one at a time instead of batches of a tile per thread, each batch waiting
    // for its slowest tile: on a busy machine a second thread gained nothing that way.
    static_assert(N % Job::kBandRows == 0);
    constexpr int64_t bands = N / Job::kBandRows;
    NRunClaimed(int64_t(params.size()) * bands, 0, nullptr, [&](int64_t k, int) {
      const int from = int(k % bands) * Job::kBandRows;
      Job::Band(params[size_t(k / bands)], from, from + Job::kBandRows);
    });
    return true;
  }
  // With a callback, one job per tile as before: its progress (and a cancel) come per batch.
  std::vector<void*> list;
  list.reserve(params.size());
  for (auto& p : params) list.push_back(&p);
  NRunInfo info(&Job::Func, cb);
  NRun(&info, list);
  return true;
}

template <class Src>
bool StretchBits(CImage8* dst, const Src* src, int x, int y, int w, int h, TStretchType kind,
                 TProgressCallback cb) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  const bool ratio = f.kind == STRETCH_NEAREST;
  const int64_t sx = ratio ? f.ratioX : f.cornerX, sy = ratio ? f.ratioY : f.cornerY;
  const Rows<Src> rows(src);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    for (int X = f.x0; X < f.x0 + f.w; ++X) {
      TBpp8 v;
      if (f.kind == STRETCH_AREA_COVER) {
        CoveredPixel1(src, f.ratioX, f.ratioY, X, Y, v);
      } else {
        const TBpp1 bit = rows.At((sx / 2 + X * sx) >> 16, (int64_t{Y} * sy + sy / 2) >> 16);
        v.v = (bit.v & 1) != 0 ? 255 : 0;
      }
      dst->PixelSet(X, Y, v);
    }
    Progress(cb, f, Y);
  }
  return true;
}


using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

}  // namespace kelm::stretch_detail

namespace kelm {

template <class Dst, class Src>
bool Stretch(Dst* dst, const Src* src, int x, int y, int w, int h, TStretchType kind,
             TProgressCallback callback) {
  using namespace stretch_detail;
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  switch (f.kind) {
    case STRETCH_NEAREST:
      StretchNearest(dst, src, f, f.ratioX, f.ratioY, callback);
      break;
    case STRETCH_BILINEAR:
      StretchBilinear(dst, src, f, callback);
      break;
    case STRETCH_BICUBIC:
      StretchBicubic(dst, src, f, callback);
      break;
    case STRETCH_AREA_COVER:
      StretchCover(dst, src, f, callback);
      break;
    default:
      break;  // unknown kinds write nothing
  }
  return true;
}

#define KELM_STRETCH_INSTANCE(Dst, Src)                                                       \
  template bool Stretch<Dst, Src>(Dst*, const Src*, int, int, int, int, TStretchType, \
                                  TProgressCallback);

}  // namespace kelm
