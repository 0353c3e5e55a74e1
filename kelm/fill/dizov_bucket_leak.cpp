#include "kelm/fill/dizov_bucket_leak.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/diag/debug_image.h"
#include "kelm/base/run.h"
#include "kelm/base/str.h"
#include "kelm/fill/fill_bucket_leak.h"
#include "kelm/fill/fill_bucket_region.h"
#include "kelm/fill/fill_bucket_runs.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm {

namespace {

using T1 = CDizovBucketLeak::T1;
using T8 = CDizovBucketLeak::T8;
using T32 = CDizovBucketLeak::T32;

// Every uniform tile becomes flat, so the passes that follow step over it.
template <class Img>
void Optimise(Img& image) {
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
  }
}

// dst becomes a copy of src, size and cells.
template <class Img>
void CopyImage(Img& dst, const Img& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
  }
}

// dst = op(dst, src) at every pixel inside the image (sizes equal): the full-opacity blit of the
// whole image, cell by cell instead of through the row caches. op(d, 0) is d, so a cell where src
// is flat 0 is passed over; two flat cells stay flat.
template <class Op>
void CombineCells(T8& dst, const T8& src, Op op) {
  constexpr int N = T8::kTileSize;
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      const CImage8* st = src.Tile(c, r);
      const uint8_t sv = src.Color(c, r).v;
      if (st == nullptr && sv == 0) continue;
      if (st == nullptr && dst.Tile(c, r) == nullptr) {
        dst.SetTileColor(c, r, TBpp8{op(dst.Color(c, r).v, sv)});
        continue;
      }
      CImage8* dt = dst.TileAlloc(c, r);
      if (dt == nullptr) continue;
      const int rows = std::min(N, src.Height() - r * N);
      const int cols = std::min(N, src.Width() - c * N);
      for (int ty = 0; ty < rows; ++ty) {
        uint8_t* d = reinterpret_cast<uint8_t*>(dt->PixelAddress(0, ty));
        if (st != nullptr) {
          const uint8_t* s = reinterpret_cast<const uint8_t*>(st->PixelAddress(0, ty));
          for (int tx = 0; tx < cols; ++tx) d[tx] = op(d[tx], s[tx]);
        } else {
          for (int tx = 0; tx < cols; ++tx) d[tx] = op(d[tx], sv);
        }
      }
    }
  }
}

uint8_t OrOf(uint8_t d, uint8_t s) { return uint8_t(d | s); }
// What the subtracting blit gives at full opacity: max(0, d - s).
uint8_t SubOf(uint8_t d, uint8_t s) { return uint8_t(d > s ? d - s : 0); }

void Dump(bool debug, const T8& image, const std::wstring& label) {
  if (debug) CDizovDebugImage::Dump(image, label);
}

// The comparison of one depth: density tiles under stored source tiles get 255 pixel by pixel
// where the source breaks from the seed pixel; under flat source tiles the whole density tile
// becomes 255 when the flat value breaks, and is left alone when it does not.
template <class Img>
void Dif(const Img* src, T8& density, int x, int y, int tolerance) {
  using P = typename Img::PixelType;
  constexpr int N = T8::kTileSize;
  static_assert(Img::kTileSize == N, "source and density share one tile grid");
  if (src == nullptr) return;
  const CBucketRule<P> rule(src->PixelGet(x, y), tolerance);
  const int w = std::min(src->Width(), density.Width());
  const int h = std::min(src->Height(), density.Height());
  for (int r = 0; r < density.Rows(); ++r) {
    for (int c = 0; c < density.Columns(); ++c) {
      const auto* tile = src->Tile(c, r);
      if (tile == nullptr) {
        if (rule.Stops(src->Color(c, r))) density.SetTileColor(c, r, TBpp8{255});
        continue;
      }
      CImage8* out = density.TileAlloc(c, r);
      if (out == nullptr) continue;
      const int rows = std::min(N, h - r * N);
      const int cols = std::min(N, w - c * N);
      for (int ty = 0; ty < rows; ++ty) {
        TBpp8* d = out->PixelAddress(0, ty);
        if constexpr (std::is_same_v<P, TBpp1>) {
          for (int tx = 0; tx < cols; ++tx) {
            if (rule.Stops(tile->PixelGet(tx, ty))) d[tx].v = 255;
          }
        } else {
          // The rule's answers sixteen pixels at a time where it has a wide form.
          const P* p = tile->PixelAddress(0, ty);
          for (int tx = 0; tx < cols; tx += 16) {
            const int n = std::min(16, cols - tx);
            for (uint32_t stops = ~bucket_detail::PassBits(rule, p + tx, n) &
                                  bucket_detail::LowBits(n);
                 stops != 0; stops &= stops - 1)
              d[tx + __builtin_ctz(stops)].v = 255;
          }
        }
      }
    }
  }
}

}  // namespace

void CDizovBucketLeak::LayerDif64(const T64* src, T8& density, int x, int y, int tolerance) {
  Dif(src, density, x, y, tolerance);
}
void CDizovBucketLeak::LayerDif32(const T32* src, T8& density, int x, int y, int tolerance) {
  Dif(src, density, x, y, tolerance);
}
void CDizovBucketLeak::LayerDif16(const T16* src, T8& density, int x, int y, int tolerance) {
  Dif(src, density, x, y, tolerance);
}
void CDizovBucketLeak::LayerDif8(const T8* src, T8& density, int x, int y, int tolerance) {
  Dif(src, density, x, y, tolerance);
}
void CDizovBucketLeak::LayerDif1(const T1* src, T8& density, int x, int y) {
  Dif(src, density, x, y, 0);
}

bool CDizovBucketLeak::NearRegion(const T8& region, int c, int r) {
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      const int i = region.CellIndex(c + dc, r + dr);
      if (i < 0) continue;
      if (region.TileAt(i) != nullptr || !(region.ColorAt(i) == region.ClearColor())) return true;
    }
  }
  return false;
}

void CDizovBucketLeak::ResetFarTiles(T8& image, const T8& region) {
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      if (!NearRegion(region, c, r)) image.ClearTile(c, r);
    }
  }
}

void CDizovBucketLeak::GetBank(T8& density, T8& region, T8& bank, int gap, bool debug) {
  DizovBench()->Begin(BENCH_BUCKET_BANK);
  CopyImage(bank, density);
  Dump(debug, bank, L"bankImg");
  ResetFarTiles(bank, region);
  Dump(debug, bank, L"bankImg (Optimize)");
  region.Clear();
  Optimise(bank);
  Extend(&bank, gap, nullptr);
  Dump(debug, bank, L"bankImg, Extend " + IntToStringN(gap));
  Optimise(bank);
  Shrink2(&bank, gap, nullptr);
  Dump(debug, bank, L"bankImg, Shrink " + IntToStringN(gap));
  CombineCells(bank, density, SubOf);
  Dump(debug, bank, L"bankImg Done (BltRect)");
  DizovBench()->End(BENCH_BUCKET_BANK);
}

void CDizovBucketLeak::Prepare(int x, int y, T8& density, T8& closed, T8& bank, int gap) {
  CopyImage(closed, density);
  DizovBench()->Begin(BENCH_BUCKET_EXT);
  Optimise(closed);
  Extend(&closed, gap, nullptr);
  DizovBench()->End(BENCH_BUCKET_EXT);
  DizovBench()->Begin(BENCH_BUCKET_SHR);
  Optimise(closed);
  Shrink2(&closed, gap - 1, nullptr);
  DizovBench()->End(BENCH_BUCKET_SHR);

  DizovBench()->Begin(BENCH_BUCKET_FLD);
  T8 region;
  region.Resize(closed.Width(), closed.Height());
  {
    CBucketFastWrapper<T8> rows(&closed);
    CFillBucketFast<CBucketFastWrapper<T8>, T8>::_FillBucket(rows, region, x, y, TBpp8{255}, 1,
                                                             false, nullptr, nullptr);
  }
  DizovBench()->End(BENCH_BUCKET_FLD);

  CombineCells(closed, region, OrOf);

  DizovBench()->Begin(BENCH_BUCKET_SHR2);
  Optimise(closed);
  Shrink2(&closed, 1, nullptr);
  DizovBench()->End(BENCH_BUCKET_SHR2);

  // The bank always closes gaps of 2, whatever the caller's gap size.
  GetBank(density, region, bank, 2, false);
}

namespace {

// The 4-connected region of the pixels equal to the seed pixel in bits, into filled; reached
// gets a byte per 128 x 128 cell, non-zero where the region has a pixel. On a two-level image
// this is what the region fill of the unpacked image fills (tolerance 1 passes equal pixels
// only). Pending items hold the bits of one word of one row that the region reaches; each
// takes the runs those bits lie in and hands on what they reach above, below and across the
// word's ends.
void RegionBits(const CMaskBits& image, int x, int y, CMaskBits& filled,
                std::vector<uint8_t>& reached) {
  constexpr int N = T8::kTileSize;
  const int h = image.Height();
  const size_t words = image.Words();
  const size_t columns = (size_t(image.Width()) + N - 1) / N;
  filled.Resize(image.Width(), h);
  reached.assign(columns * ((size_t(h) + N - 1) / N), 0);
  if (x < 0 || y < 0 || x >= image.Width() || y >= h) return;  // the fill refuses such a seed
  const uint64_t flip = image.Get(x, y) ? 0 : ~uint64_t{0};
  const uint64_t last = image.LastWordMask();
  auto pass = [&](size_t k, int yy) {
    const uint64_t v = image.Row(yy)[k] ^ flip;
    return k + 1 == words ? v & last : v;
  };
  struct Item {
    size_t k;
    int y;
    uint64_t m;
  };
  std::vector<Item> items{{size_t(x) >> 6, y, uint64_t{1} << (x & 63)}};
  // Takes the bits run of word k of row yy and queues what they reach above and below.
  auto take = [&](size_t k, int yy, uint64_t* f, uint64_t run) {
    *f |= run;
    reached[size_t(yy / N) * columns + k / 2] = 1;
    for (const int ny : {yy - 1, yy + 1}) {
      if (ny < 0 || ny >= h) continue;
      const uint64_t reach = run & pass(k, ny) & ~filled.Row(ny)[k];
      if (reach != 0) items.push_back({k, ny, reach});
    }
  };
  while (!items.empty()) {
    const Item it = items.back();
    items.pop_back();
    uint64_t* row = filled.Row(it.y);
    const uint64_t free = pass(it.k, it.y) & ~row[it.k];
    const uint64_t m = it.m & free;
    if (m == 0) continue;
    const uint64_t run = bucket_detail::RunsHolding(free, m);
    take(it.k, it.y, row + it.k, run);
    // Runs going on across the word's ends, followed along the row at once.
    for (size_t k = it.k + 1, edge = run >> 63; edge != 0 && k < words; ++k) {
      const uint64_t r = bucket_detail::LowRun(pass(k, it.y) & ~row[k]);
      if (r == 0) break;
      take(k, it.y, row + k, r);
      edge = r >> 63;
    }
    for (size_t k = it.k, edge = run & 1; edge != 0 && k-- > 0;) {
      const uint64_t r = bucket_detail::HighRun(pass(k, it.y) & ~row[k]);
      if (r == 0) break;
      take(k, it.y, row + k, r);
      edge = r & 1;
    }
  }
}

// Prepare from the density's bits; false, making nothing, when a plane of bits cannot be had.
// Every step keeps a mask two-level, and on such masks the bit passes give what the 8-bit ones
// give (a closing of 16 MB of bytes is one of 2 MB of bits, which stays in the caches).
bool PrepareFromWalls(int x, int y, const CMaskBits& walls, T8& closed, T8& bank, int gap) {
  CMaskBits a, b;
  DizovBench()->Begin(BENCH_BUCKET_EXT);
  bool ok = GrowBits(walls, a, gap);
  DizovBench()->End(BENCH_BUCKET_EXT);
  DizovBench()->Begin(BENCH_BUCKET_SHR);
  ok = ok && ShrinkBits2(a, b, gap - 1);
  DizovBench()->End(BENCH_BUCKET_SHR);
  if (!ok) return false;

  DizovBench()->Begin(BENCH_BUCKET_FLD);
  std::vector<uint8_t> reached;
  RegionBits(b, x, y, a, reached);
  DizovBench()->End(BENCH_BUCKET_FLD);
  // The region joins the shrunk walls.
  for (int yy = 0; yy < b.Height(); ++yy) {
    uint64_t* d = b.Row(yy);
    const uint64_t* s = a.Row(yy);
    for (size_t i = 0; i < b.Words(); ++i) d[i] |= s[i];
  }
  DizovBench()->Begin(BENCH_BUCKET_SHR2);
  ShrinkBits2(b, a, 1);  // a has b's size: nothing to allocate
  UnpackMask8(a, closed);
  DizovBench()->End(BENCH_BUCKET_SHR2);

  // GetBank with a gap of 2: the walls near the region closed, minus the walls. The region
  // fill's image has a tile exactly in the cells it reached, so a cell is near the region when
  // it or one of the cells around it was reached.
  DizovBench()->Begin(BENCH_BUCKET_BANK);
  constexpr int N = T8::kTileSize;
  const int columns = (walls.Width() + N - 1) / N, rows = (walls.Height() + N - 1) / N;
  auto wasReached = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < columns && r < rows &&
           reached[size_t(r) * size_t(columns) + size_t(c)] != 0;
  };
  b = walls;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      bool near = false;
      for (int dr = -1; dr <= 1 && !near; ++dr)
        for (int dc = -1; dc <= 1 && !near; ++dc) near = wasReached(c + dc, r + dr);
      if (near) continue;
      const int y1 = std::min(b.Height(), (r + 1) * N);
      for (int yy = r * N; yy < y1; ++yy) {
        uint64_t* d = b.Row(yy) + 2 * size_t(c);
        d[0] = 0;
        if (2 * size_t(c) + 1 < b.Words()) d[1] = 0;
      }
    }
  }
  GrowBits(b, a, 2);
  ShrinkBits2(a, b, 2);
  for (int yy = 0; yy < b.Height(); ++yy) {
    uint64_t* d = b.Row(yy);
    const uint64_t* s = walls.Row(yy);
    for (size_t i = 0; i < b.Words(); ++i) d[i] &= ~s[i];
  }
  UnpackMask8(b, bank);
  DizovBench()->End(BENCH_BUCKET_BANK);
  return true;
}

// Whether Bucket fills at all: the seed inside the density and a mask that covers it.
bool Fillable(int x, int y, const T8& density, const T8& mask) {
  const bool inside = x >= 0 && y >= 0 && x < density.Width() && y < density.Height();
  return inside && mask.Width() >= density.Width() && mask.Height() >= density.Height();
}

// The leak fill over the prepared images, closed and bank made from walls when given.
bool LeakFill(int x, int y, NRECT* clip, T8& density, const CMaskBits* walls, T8& mask, int gap) {
  T8 closed;
  T8 bank;
  if (walls == nullptr || !PrepareFromWalls(x, y, *walls, closed, bank, gap))
    CDizovBucketLeak::Prepare(x, y, density, closed, bank, gap);
  DizovBench()->Begin(BENCH_BUCKET_FLD2);
  CBucketResult result;
  const bool ok = FillBucketLeak(density, mask, bank, closed, x, y, TBpp8{255}, clip, result);
  DizovBench()->End(BENCH_BUCKET_FLD2);
  return ok;
}

// The density of a 32-bit source as bits, set where a pixel breaks from the seed pixel: one
// job per row of cells, sixteen pixels at a time as Dif takes them.
struct DifBitsParam {
  const T32* src;
  const CBucketRule<TBpp32>* rule;
  CMaskBits* bits;
  int r;
};

void DifBitsFunc(void* job) {
  int i = 0, n = 0, code = 0;
  const DifBitsParam& p = *static_cast<DifBitsParam*>(GetParallelFuncParam(job, i, n, code));
  constexpr int N = T8::kTileSize;
  const T32& src = *p.src;
  CMaskBits& bits = *p.bits;
  const int rows = std::min(N, src.Height() - p.r * N);
  for (int c = 0; c < src.Columns(); ++c) {
    const int cols = std::min(N, src.Width() - c * N);
    const size_t k = 2 * size_t(c);
    const bool two = k + 1 < bits.Words();
    const auto* tile = src.Tile(c, p.r);
    if (tile == nullptr) {
      if (!p.rule->Stops(src.Color(c, p.r))) continue;
      uint64_t m0, m1;
      CMaskBits::CellWordMasks(cols, m0, m1);
      for (int ty = 0; ty < rows; ++ty) {
        uint64_t* o = bits.Row(p.r * N + ty) + k;
        o[0] = m0;
        if (two) o[1] = m1;
      }
      continue;
    }
    for (int ty = 0; ty < rows; ++ty) {
      const TBpp32* px = tile->PixelAddress(0, ty);
      uint64_t word[2] = {0, 0};
      for (int tx = 0; tx < cols; tx += 16) {
        const int m = std::min(16, cols - tx);
        const uint32_t stops = ~bucket_detail::PassBits(*p.rule, px + tx, m) & bucket_detail::LowBits(m);
        word[tx >> 6] |= uint64_t{stops} << (tx & 63);
      }
      uint64_t* o = bits.Row(p.r * N + ty) + k;
      o[0] = word[0];
      if (two) o[1] = word[1];
    }
  }
}

bool DifBits32(const T32& src, CMaskBits& bits, int x, int y, int tolerance) {
  if (!bits.Resize(src.Width(), src.Height())) return false;
  const CBucketRule<TBpp32> rule(src.PixelGet(x, y), tolerance);
  std::vector<DifBitsParam> params;
  for (int r = 0; r < src.Rows(); ++r) params.push_back({&src, &rule, &bits, r});
  std::vector<void*> list;
  for (DifBitsParam& p : params) list.push_back(&p);
  NRunInfo info(&DifBitsFunc);
  NRun(&info, list);
  return true;
}

}  // namespace

bool CDizovBucketLeak::PrepareBits(int x, int y, const T8& density, T8& closed, T8& bank, int gap) {
  CMaskBits walls;
  return PackMask8(density, walls) && PrepareFromWalls(x, y, walls, closed, bank, gap);
}

bool CDizovBucketLeak::Bucket(int x, int y, NRECT* clip, T8& density, T8& mask, int gap) {
  if (gap <= 0 || gap > kGapMax) return false;
  bool ok = false;
  if (Fillable(x, y, density, mask)) {
    // The density is cleared below anyway: its uniform tiles made flat once here are neither
    // copied into the closed and the bank image nor scanned again there.
    Optimise(density);
    CMaskBits walls;
    const bool twoLevel = PackMask8(density, walls);
    ok = LeakFill(x, y, clip, density, twoLevel ? &walls : nullptr, mask, gap);
  }
  density.Clear();
  return ok;
}

bool CDizovBucketLeak::PrepareLasso(T1& walls, T1& bank, int gap) {
  if (gap > kGapMax) return false;
  CopyImage(bank, walls);
  DizovBench()->Begin(BENCH_BUCKET_EXT);
  Optimise(bank);
  Extend(&bank, gap, nullptr);
  DizovBench()->End(BENCH_BUCKET_EXT);
  DizovBench()->Begin(BENCH_BUCKET_SHR);
  Optimise(bank);
  Shrink2(&bank, gap, nullptr);
  DizovBench()->End(BENCH_BUCKET_SHR);
  CBltInfo<TBpp1> info;
  info.type = BLT_SUB;
  return bank.Blt(&info, 0, 0, walls, 0, 0, walls.Width(), walls.Height());
}

bool CDizovBucketLeak::BucketLasso(int x, int y, NRECT* clip, T8& density, T8& closed, T8& bank,
                                   T8& mask, CBucketResult& result) {
  return FillBucketLeak(density, mask, bank, closed, x, y, TBpp8{255}, clip, result);
}

bool CDizovBucketLeak::Get32(T32* src, int x, int y, T8& mask, int tolerance, int gap) {
  if (src == nullptr || gap <= 0 || gap > kGapMax) return false;
  // The density is this call's own: made as bits first, and as bytes from them with uniform
  // cells flat, it holds LayerDif32's pixels and is never scanned for uniform cells.
  T8 density;
  CMaskBits walls;
  if (!density.Resize(src->Width(), src->Height())) return false;
  if (!Fillable(x, y, density, mask)) return false;
  if (!DifBits32(*src, walls, x, y, tolerance)) {
    LayerDif32(src, density, x, y, tolerance);
    return Bucket(x, y, nullptr, density, mask, gap);
  }
  UnpackMask8(walls, density);
  return LeakFill(x, y, nullptr, density, &walls, mask, gap);
}

bool CDizovBucketLeak::Get1(T1* src, int x, int y, T8& mask, int gap) {
  if (src == nullptr || gap <= 0 || gap > kGapMax) return false;
  T8 density;
  if (!density.Resize(src->Width(), src->Height())) return false;
  LayerDif1(src, density, x, y);
  return Bucket(x, y, nullptr, density, mask, gap);
}

}  // namespace kelm
