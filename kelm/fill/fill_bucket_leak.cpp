#include "kelm/fill/fill_bucket_leak.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "kelm/base/run_claim.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/fill_bucket_region.h"
#include "kelm/fill/fill_bucket_rows.h"
#include "kelm/fill/lasso_flood.h"

namespace kelm {

namespace {

using T1 = CImageTile<CImage1, 128>;
using T8 = CImageTile<CImage8, 128>;
using bucket_detail::CTileLine;
using bucket_detail::CTileLineWriter;

template <class TR, class TD>
bool Refused(const TR& ref, const TD& dst, int x, int y, TBpp8 value) {
  if (x < 0 || y < 0 || x >= ref.Width() || y >= ref.Height()) return true;
  return value.v == 0 || dst.Width() < ref.Width() || dst.Height() < ref.Height();
}

// Moves a scan on by one pixel in direction dir; at the frame (after x = 0, or when x reaches
// the width) it sets border, leaves c just beyond the frame (-1 or w) and returns false.
bool Step(int dir, int& c, int w, bool& border) {
  c += dir;
  if (c < 0 || c >= w) {
    border = true;
    return false;
  }
  return true;
}

// 128 bytes of every value: what a flat cell's row reads as.
const uint8_t* FlatRow(uint8_t v) {
  static const std::array<std::array<uint8_t, 128>, 256> rows = [] {
    std::array<std::array<uint8_t, 128>, 256> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i].fill(uint8_t(i));
    return r;
  }();
  return rows[v].data();
}

// How many of the 16 pixels from p on pass the first pass's tight-loop test (ref equal to the
// seed, closed open and unchanged above and below, no bank), counted from the lowest pixel up
// (dir > 0) or from the highest down: the pixels the loop would take one by one before stopping.
int RunOf16(const uint8_t* const rows[7], int p, uint8_t s, uint8_t lastUp, uint8_t lastDown,
            int dir) {
  auto at = [p](const uint8_t* row) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p));
  };
  const __m128i seed = _mm_set1_epi8(char(s)), zero = _mm_setzero_si128();
  __m128i ok = _mm_and_si128(_mm_cmpeq_epi8(at(rows[0]), seed), _mm_cmpeq_epi8(at(rows[1]), seed));
  ok = _mm_and_si128(ok, _mm_cmpeq_epi8(at(rows[2]), seed));
  ok = _mm_andnot_si128(_mm_cmpeq_epi8(at(rows[3]), zero), ok);
  ok = _mm_and_si128(ok, _mm_cmpeq_epi8(at(rows[4]), zero));
  ok = _mm_and_si128(ok, _mm_cmpeq_epi8(at(rows[5]), _mm_set1_epi8(char(lastUp))));
  ok = _mm_and_si128(ok, _mm_cmpeq_epi8(at(rows[6]), _mm_set1_epi8(char(lastDown))));
  const uint32_t bits = uint32_t(_mm_movemask_epi8(ok));
  return dir > 0 ? __builtin_ctz(~bits) : __builtin_clz(~(bits << 16));
}

// Row y of an 8-bit tiled image as the bytes of one tile column at a time, each pixel what the
// row reader's GetZ gives: the tile's row, a row of a flat cell's value, and 0 for a row
// outside the image and for columns past its width. The scan below then reads by index.
template <class Img>
class CRowBytes {
 public:
  static constexpr int N = Img::kTileSize;
  static_assert(N == 128 && sizeof(typename Img::PixelType) == 1, "8-bit rows of 128-pixel tiles");

  CRowBytes(const Img* img, int y) : img_(img), y_(y) {
    valid_ = img != nullptr && y >= 0 && y < img->Height();
  }
  const uint8_t* Load(int c) {
    if (!valid_ || c < 0 || int64_t(c) * N >= img_->Width()) return FlatRow(0);
    const auto* t = img_->Tile(c, y_ / N);
    const uint8_t* row = t != nullptr
                             ? reinterpret_cast<const uint8_t*>(t->PixelAddress(0, y_ & (N - 1)))
                             : FlatRow(img_->Color(c, y_ / N).v);
    const int inside = img_->Width() - c * N;
    if (inside >= N) return row;
    // The last, partial column: the pixels past the edge read 0.
    edge_.fill(0);
    std::copy_n(row, inside, edge_.data());
    return edge_.data();
  }

 private:
  const Img* img_;
  int y_;
  bool valid_ = false;
  // Filled by Load where used: a reader is made for every row the fills look at.
  std::array<uint8_t, N> edge_;
};

}  // namespace

template <class TR, class TD, class TB, class TC>
bool FillBucketLeakScan(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y, TBpp8 value,
                        const NRECT* clip, CBucketResult& result) {
  if (Refused(ref, dst, x, y, value)) return false;
  const int w = ref.Width();
  const int h = ref.Height();
  const int64_t clipX0 = clip != nullptr ? int64_t{clip->x} : INT64_MIN;
  const int64_t clipX1 = clip != nullptr ? int64_t{clip->x} + clip->width : INT64_MAX;
  const int64_t clipY0 = clip != nullptr ? int64_t{clip->y} : INT64_MIN;
  const int64_t clipY1 = clip != nullptr ? int64_t{clip->y} + clip->height : INT64_MAX;
  const uint8_t s = ref.PixelGet(x, y).v;
  const bool emptyMask = bank.Width() == w && bank.Height() == h &&
                         bucket_detail::MaskEmpty(dst, w, h);
  bool border = false;
  bool leak = false;
  int64_t count = 0;
  // Seeds are taken oldest first; the queue keeps only those not yet taken.
  bucket_detail::CSeedQueue seeds;
  std::vector<NPOS> bankSeeds;
  seeds.Push(x, y);

  // First pass: equal pixels inside the closed area, up to the bank.
  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int sy = seed.y;
    if (dst.PixelGet(seed.x, sy).v != 0 || sy < clipY0 || sy >= clipY1) continue;
    const CTileLine<TR> refUp(&ref, sy - 1), refDown(&ref, sy + 1);
    CTileLineWriter<TD> dstCur(&dst, sy);
    // A seed on a pixel already written would be dropped when its turn came, so it is not
    // kept. Only row sy is written while this seed is scanned.
    const CTileLine<TD> dstUp(&dst, sy - 1), dstDown(&dst, sy + 1);
    // The rows the scans read, as bytes a tile column at a time (the rows of ref and dst only
    // inside the image, where they read as the readers' Get does).
    CRowBytes<TR> refUpBytes(&ref, sy - 1), refCurBytes(&ref, sy), refDownBytes(&ref, sy + 1);
    CRowBytes<TC> closedUpBytes(&closed, sy - 1), closedCurBytes(&closed, sy);
    CRowBytes<TC> closedDownBytes(&closed, sy + 1);
    CRowBytes<TB> bankCurBytes(&bank, sy);
    CRowBytes<TD> dstUpBytes(&dst, sy - 1), dstDownBytes(&dst, sy + 1);
    // Scans in direction dir; returns the last pixel written, or INT_MIN for none.
    auto scan = [&](int dir) {
      bool up = true;
      bool down = true;
      uint8_t lastUp = 0;
      uint8_t lastDown = 0;
      int written = INT_MIN;
      int c = seed.x;
      int column = -1;
      const uint8_t *rUp = nullptr, *rCur = nullptr, *rDown = nullptr;
      const uint8_t *cUp = nullptr, *cCur = nullptr, *cDown = nullptr;
      const uint8_t *bCur = nullptr, *dUp = nullptr, *dDown = nullptr;
      for (;;) {
        if (c < clipX0 || c >= clipX1) break;
        int tx = c & 127;
        if (c >> 7 != column) {
          // Rows of dst other than sy are not written during the scan: a tile made for row
          // sy holds their flat value, which the flat row read here gives too.
          column = c >> 7;
          rUp = refUpBytes.Load(column), rCur = refCurBytes.Load(column);
          rDown = refDownBytes.Load(column);
          cUp = closedUpBytes.Load(column), cCur = closedCurBytes.Load(column);
          cDown = closedDownBytes.Load(column);
          bCur = bankCurBytes.Load(column);
          dUp = dstUpBytes.Load(column), dDown = dstDownBytes.Load(column);
        }
        // Inside a run, with both seed flags down and the rows above and below open with
        // unchanged closed values, a pixel's only effect is its own write: such pixels are taken
        // in a tight loop. It ends on the first other pixel, or on the last this column and the
        // clip allow; the body below then takes that pixel, whose second pass changes nothing.
        if (!up && !down && sy > 0 && sy + 1 < h) {
          if (auto* d = dstCur.Direct(c)) {
            const int64_t base = int64_t(column) * 128;
            const int end = dir > 0
                                ? int(std::min<int64_t>({base + 127, clipX1 - 1, int64_t(w) - 1}) - base)
                                : int(std::max<int64_t>({base, clipX0, 0}) - base);
            // Sixteen pixels at a time while a whole block lies before `end`.
            const uint8_t* const rows[7] = {rCur, rUp, rDown, cCur, bCur, cUp, cDown};
            while (dir > 0 ? tx + 16 <= end : tx - 16 >= end) {
              const int lo = dir > 0 ? tx : tx - 15;
              const int take = RunOf16(rows, lo, s, lastUp, lastDown, dir);
              if (take == 16) {
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + lo));
                count += __builtin_popcount(
                    uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(old, _mm_setzero_si128()))));
                std::memset(static_cast<void*>(d + lo), value.v, 16);
              } else {
                const int from = dir > 0 ? tx : tx - take + 1;
                for (int i = from; i < from + take; ++i) count += d[i].v == 0 ? 1 : 0;
                std::memset(static_cast<void*>(d + from), value.v, size_t(take));
              }
              if (take > 0) written = int(base) + tx + dir * (take - 1);
              tx += dir * take;
              if (take < 16) break;
            }
            while (rCur[tx] == s && cCur[tx] != 0 && bCur[tx] == 0 && rUp[tx] == s &&
                   rDown[tx] == s && cUp[tx] == lastUp && cDown[tx] == lastDown) {
              if (d[tx].v == 0) ++count;
              d[tx] = value;
              written = int(base) + tx;
              if (tx == end) break;
              tx += dir;
            }
            c = int(base) + tx;
          }
        }
        if (rCur[tx] != s) break;
        if (cCur[tx] == 0) {
          leak = true;
          break;
        }
        if (bCur[tx] != 0) {
          BucketPushSeed(bankSeeds, c, sy);
          break;
        }
        if (dstCur.Get(c).v == 0) ++count;
        dstCur.Set(c, value);
        written = c;
        const uint8_t cu = cUp[tx];
        if (cu != lastUp) up = true;
        lastUp = cu;
        const uint8_t cd = cDown[tx];
        if (cd != lastDown) down = true;
        lastDown = cd;
        if (sy > 0) {
          if (rUp[tx] == s) {
            if (up) {
              if (dUp[tx] == 0) seeds.Push(c, sy - 1);
              up = false;
            }
          } else {
            up = true;
          }
        } else {
          border = true;
        }
        if (sy + 1 < h) {
          if (rDown[tx] == s) {
            if (down) {
              if (dDown[tx] == 0) seeds.Push(c, sy + 1);
              down = false;
            }
          } else {
            down = true;
          }
        } else {
          border = true;
        }
        if (!Step(dir, c, w, border)) break;
      }
      return written;
    };
    const int leftmost = scan(-1);
    const int rightmost = scan(+1);
    for (const int e : {leftmost, rightmost}) {
      if (e == INT_MIN) continue;
      if (sy > 0 && refUp.Get(e).v == s && dstUp.Get(e).v == 0) seeds.Push(e, sy - 1);
      if (sy + 1 < h && refDown.Get(e).v == s && dstDown.Get(e).v == 0) seeds.Push(e, sy + 1);
    }
  }

  // Second pass: the bank pixels of value 255 connected to those the first pass met. The first
  // pass wrote no bank pixel, so over a mask that started empty each seed's scans write whole
  // runs of 255 and the pass fills the regions of 255 around its seeds, whatever their order.
  if (emptyMask) {
    const CBucketRule<TBpp8> is255(TBpp8{255}, 0);
    bucket_detail::CTileRows<TB> rows{bank};
    // The bank's tile rows are plain, so the word-at-a-time fill may take the region.
    static_assert(bucket_detail::kPlainRows<bucket_detail::CTileRows<TB>>);
    CBucketResult second;
    bucket_detail::WordRegionFill(rows, dst, bankSeeds, value.v, is255,
                                  int(std::max<int64_t>(clipX0, 0)),
                                  int(std::min<int64_t>(clipX1, w)), clipY0, clipY1, &second);
    border = border || second.border;
    count += second.count;
    bankSeeds.clear();
  }
  for (const NPOS& b : bankSeeds) seeds.Push(b.x, b.y);
  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int by = seed.y;
    if (dst.PixelGet(seed.x, by).v != 0 || by < clipY0 || by >= clipY1) continue;
    const CTileLine<TB> bankUp(&bank, by - 1), bankCur(&bank, by), bankDown(&bank, by + 1);
    CTileLineWriter<TD> dstCur(&dst, by);
    const CTileLine<TD> dstUp(&dst, by - 1), dstDown(&dst, by + 1);
    auto check = [&](const CTileLine<TB>& line, const CTileLine<TD>& written, int c, int ny,
                     bool& flag) {
      if (line.GetZ(c).v == 255) {
        if (flag) {
          if (written.Get(c).v == 0) seeds.Push(c, ny);
          flag = false;
        }
      } else {
        flag = true;
      }
    };
    for (const int dir : {-1, +1}) {
      bool up = true;
      bool down = true;
      int c = seed.x;
      for (;;) {
        if (c < clipX0 || c >= clipX1 || bankCur.GetZ(c).v != 255) break;
        if (dstCur.Get(c).v == 0) ++count;
        dstCur.Set(c, value);
        if (by > 0) {
          check(bankUp, dstUp, c, by - 1, up);
        } else {
          border = true;
        }
        if (by + 1 < h) {
          check(bankDown, dstDown, c, by + 1, down);
        } else {
          border = true;
        }
        if (!Step(dir, c, w, border)) break;
      }
    }
  }
  result.border = result.border || border;
  result.leak = result.leak || leak;
  result.count = static_cast<int32_t>(result.count + count);
  return true;
}

namespace {

// The threads for n cells of the first pass: a few of them (a small region's) take less time
// than waking workers would.
int Threads(size_t n) { return n < 64 ? 1 : 0; }

// The bits of the first pass over an empty mask: per row of a 128 x 128 cell, two words each of
// A (the reference equal to the seed's value), F (A, the closed image open, no bank and inside
// the clip's columns: the pixels a scan writes), K (the closed value differs from the pixel's
// left neighbour: where a scan re-arms its seed flags) and D (written), side by side in one cache
// line. A cell's rows are worked out all at once, row after row of each tile rather than a row
// across all tiles at a time; those of cells with stored tiles before the fill, on the job
// runner.
template <class TR, class TB, class TC>
class CLeakRows {
 public:
  static constexpr int N = 128;
  enum Plane { kA = 0, kF = 2, kK = 4, kD = 6 };
  static constexpr size_t kRowWords = 8, kCellWords = kRowWords * N;

  CLeakRows(const TR& ref, const TB& bank, const TC& closed, uint8_t s, int64_t clipX0,
            int64_t clipX1)
      : ref_(ref), bank_(bank), closed_(closed), s_(s), w_(ref.Width()),
        lo_(int(std::max<int64_t>(clipX0, 0))), hi_(int(std::min<int64_t>(clipX1, ref.Width()))),
        columns_((ref.Width() + N - 1) / N), rows_((ref.Height() + N - 1) / N) {
    // One block for the whole fill, kept by the thread for the next: a large fill does not pay
    // for fresh pages every time. Left unset: a small fill touches the pages of its cells only.
    static thread_local std::unique_ptr<uint64_t[]> store;
    static thread_local size_t stored = 0;
    const size_t words = size_t(columns_) * size_t(rows_) * kCellWords;
    if (stored < words) {
      store.reset(new uint64_t[words]);
      stored = words;
    }
    bits_ = store.get();
    ready_.assign(size_t(columns_) * size_t(rows_), 0);
    // Cells where an image holds a tile are read ahead on the job runner; flat ones, cheap,
    // when the fill first looks at them.
    std::vector<int> tiled;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        if (!Flat(c, r)) tiled.push_back(c + r * columns_);
      }
    }
    NRunClaimed(int64_t(tiled.size()), Threads(tiled.size()), nullptr, [&](int64_t i, int) {
      const int cell = tiled[size_t(i)];
      Cell(cell % columns_, cell / columns_);
      ready_[size_t(cell)] = 1;
    });
  }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const uint64_t* CellBits(size_t i) const { return bits_ + i * kCellWords; }
  // The eight words of row y in the cell of word k (see above).
  [[gnu::always_inline]] uint64_t* Row(int k, int y) {
    const size_t cell = size_t(k >> 1) + size_t(y / N) * size_t(columns_);
    if (ready_[cell] == 0) {
      Cell(k >> 1, y / N);
      ready_[cell] = 1;
    }
    return bits_ + cell * kCellWords + kRowWords * size_t(y & (N - 1));
  }
  [[gnu::always_inline]] uint64_t Word(int plane, int k, int y) {
    return Row(k, y)[plane + (k & 1)];
  }

 private:
  // Whether the three images are flat in cell (c, r), and the closed image left of it.
  bool Flat(int c, int r) const {
    return ref_.Tile(c, r) == nullptr && bank_.Tile(c, r) == nullptr &&
           closed_.Tile(c, r) == nullptr && (c == 0 || closed_.Tile(c - 1, r) == nullptr);
  }
  // The rows of cell (c, r), sixteen pixels at a time as the scan's tests read them. Where the
  // images are flat, every row is the first.
  void Cell(int c, int r) {
    uint64_t* out = bits_ + (size_t(c) + size_t(r) * size_t(columns_)) * kCellWords;
    const bool flat = Flat(c, r);
    const int rows = std::min(N, ref_.Height() - r * N);
    for (int ty = 0; ty < N; ++ty) {
      uint64_t* row = out + kRowWords * size_t(ty);
      if (ty >= rows) {
        std::fill(row, row + kRowWords, uint64_t{0});
      } else if (flat && ty > 0) {
        std::copy(out, out + kRowWords, row);
      } else {
        Piece(c, r * N + ty, row);
      }
    }
  }
  void Piece(int c, int y, uint64_t* row) {
    CRowBytes<TR> refRow(&ref_, y);
    CRowBytes<TC> closedRow(&closed_, y);
    CRowBytes<TB> bankRow(&bank_, y);
    // The closed value left of the piece, for K at its first pixel (0 left of the frame, which
    // no scan compares).
    const uint8_t before = c > 0 ? closedRow.Load(c - 1)[127] : 0;
    const uint8_t* r = refRow.Load(c);
    const uint8_t* b = bankRow.Load(c);
    const uint8_t* k = closedRow.Load(c);
    alignas(16) uint8_t shifted[144];
    shifted[15] = before;
    std::memcpy(shifted + 16, k, 128);
    const __m128i seed = _mm_set1_epi8(char(s_)), zero = _mm_setzero_si128();
    uint64_t a[2] = {0, 0}, f[2] = {0, 0}, ch[2] = {0, 0};
    for (int i = 0; i < 8; ++i) {
      const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16 * i));
      const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
      const __m128i kv = _mm_load_si128(reinterpret_cast<const __m128i*>(shifted + 16 + 16 * i));
      const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shifted + 15 + 16 * i));
      const __m128i av = _mm_cmpeq_epi8(rv, seed);
      const __m128i fv = _mm_andnot_si128(_mm_cmpeq_epi8(kv, zero),
                                          _mm_and_si128(av, _mm_cmpeq_epi8(bv, zero)));
      const int sh = 16 * (i & 3);
      a[i >> 2] |= uint64_t(uint32_t(_mm_movemask_epi8(av))) << sh;
      f[i >> 2] |= uint64_t(uint32_t(_mm_movemask_epi8(fv))) << sh;
      ch[i >> 2] |= uint64_t(uint32_t(~_mm_movemask_epi8(_mm_cmpeq_epi8(kv, pv)) & 0xFFFF)) << sh;
    }
    // Columns past the reference's width hold nothing; F also none outside the clip's columns.
    const int x0 = c * N;
    for (int q = 0; q < 2; ++q) {
      const int from = x0 + 64 * q;
      const uint64_t inside = Range(from, std::min(from + 64, w_), from);
      const uint64_t clipped = Range(std::max(from, lo_), std::min(from + 64, hi_), from);
      row[kA + q] = a[q] & inside;
      row[kF + q] = f[q] & clipped;
      row[kK + q] = ch[q];
      row[kD + q] = 0;
    }
  }
  // Bits [a - from, b - from) of a word that starts at column from.
  static uint64_t Range(int a, int b, int from) {
    if (a >= b) return 0;
    const int lo = a - from, hi = b - from;
    const uint64_t upto = hi >= 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1;
    return upto & (~uint64_t{0} << lo);
  }

  const TR& ref_;
  const TB& bank_;
  const TC& closed_;
  uint8_t s_;
  int w_, lo_, hi_;
  int columns_, rows_;
  uint64_t* bits_ = nullptr;
  std::vector<uint8_t> ready_;
};

// Bits [a, b] of a word, 0 <= a <= b < 64.
inline uint64_t RunBits(int a, int b) { return (~uint64_t{0} >> (63 - b)) & (~uint64_t{0} << a); }

}  // namespace

// The first pass's scans, seed by seed in the scan's order, on the bits: a seed's scans write
// the whole run of F around it and stop on its end pixels, so the run, the flags and the seeds
// they push follow from the bits of its row and of the rows above and below. Each row's writes
// count as the scan's row writer counts them: one change per cell column a scan enters (the
// right scan not again in the seed's column when the left scan ended there), one more where a
// cell's tile is made.
template <class TR, class TD, class TB, class TC>
bool FillBucketLeak(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y, TBpp8 value,
                    const NRECT* clip, CBucketResult& result) {
  if (Refused(ref, dst, x, y, value)) return false;
  const int w = ref.Width();
  const int h = ref.Height();
  // The bank's pass below fills whole regions only over an empty mask; otherwise the scan.
  if (bank.Width() != w || bank.Height() != h || !bucket_detail::MaskEmpty(dst, w, h))
    return FillBucketLeakScan(ref, dst, bank, closed, x, y, value, clip, result);
  constexpr int N = CLeakRows<TR, TB, TC>::N;
  const int64_t clipX0 = clip != nullptr ? int64_t{clip->x} : INT64_MIN;
  const int64_t clipX1 = clip != nullptr ? int64_t{clip->x} + clip->width : INT64_MAX;
  const int64_t clipY0 = clip != nullptr ? int64_t{clip->y} : INT64_MIN;
  const int64_t clipY1 = clip != nullptr ? int64_t{clip->y} + clip->height : INT64_MAX;
  const uint8_t s = ref.PixelGet(x, y).v;
  using Rows = CLeakRows<TR, TB, TC>;
  Rows rows(ref, bank, closed, s, clipX0, clipX1);
  const int words = (w + 63) / 64;
  std::vector<int64_t> entered(size_t(rows.Columns()) * size_t(rows.Rows()), 0);
  bool border = false;
  bool leak = false;
  int64_t count = 0;
  bucket_detail::CSeedQueue seeds;
  std::vector<NPOS> bankSeeds;
  seeds.Push(x, y);
  auto bit = [&](int plane, int c, int yy) {
    return (rows.Word(plane, c >> 6, yy) >> (c & 63) & 1) != 0;
  };
  // What a scan does on a pixel it does not write: nothing, a leak or a bank seed.
  auto stop = [&](int c, int yy) {
    if (c < clipX0 || c >= clipX1 || !bit(Rows::kA, c, yy)) return;
    if (closed.PixelGet(c, yy).v == 0) {
      leak = true;
    } else if (bank.PixelGet(c, yy).v != 0) {
      BucketPushSeed(bankSeeds, c, yy);
    }
  };
  // The seeds of one scan over [a, b] from p (p = b scanning left, p = a scanning right) into
  // the rows above and below, in the scan's order: a pixel of A starts a seed where the scan
  // meets it first after a pixel outside A or a change of the closed value, and at p.
  auto push = [&](int a, int b, int p, int sy, int dir) {
    const bool up = sy > 0, down = sy + 1 < h;
    const int k0 = a >> 6, k1 = b >> 6;
    for (int n = 0; n <= k1 - k0; ++n) {
      const int k = dir < 0 ? k1 - n : k0 + n;
      const uint64_t span = RunBits(k == k0 ? a & 63 : 0, k == k1 ? b & 63 : 63);
      uint64_t m[2] = {0, 0};
      for (int side = 0; side < 2; ++side) {
        if (side == 0 ? !up : !down) continue;
        const int ny = sy + 2 * side - 1;
        const uint64_t* r = rows.Row(k, ny);
        const uint64_t av = r[Rows::kA + (k & 1)], kv = r[Rows::kK + (k & 1)];
        uint64_t starts;
        if (dir < 0) {
          // Passing on to c from c + 1: A at c + 1 with the closed value unchanged.
          uint64_t goes = av & ~kv;
          const uint64_t next = k + 1 < words ? rows.Word(Rows::kA, k + 1, ny) &
                                                     ~rows.Word(Rows::kK, k + 1, ny)
                                               : 0;
          goes = (goes >> 1) | (next << 63);
          starts = av & ~goes;
        } else {
          const uint64_t prev = k > 0 ? rows.Word(Rows::kA, k - 1, ny) >> 63 : 0;
          starts = av & ~(((av << 1) | prev) & ~kv);
        }
        if (k == p >> 6) starts |= av & (uint64_t{1} << (p & 63));
        m[side] = starts & span & ~r[Rows::kD + (k & 1)];
      }
      for (uint64_t any = m[0] | m[1]; any != 0;) {
        const int i = dir < 0 ? 63 - __builtin_clzll(any) : __builtin_ctzll(any);
        any &= ~(uint64_t{1} << i);
        if (m[0] >> i & 1) seeds.Push(k * 64 + i, sy - 1);
        if (m[1] >> i & 1) seeds.Push(k * 64 + i, sy + 1);
      }
    }
  };

  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int sy = seed.y, px = seed.x;
    if (sy < clipY0 || sy >= clipY1 || bit(Rows::kD, px, sy)) continue;
    if (!bit(Rows::kF, px, sy)) {
      // Both scans stop on the seed itself.
      stop(px, sy);
      stop(px, sy);
      continue;
    }
    // The run of F around the seed: [l, r].
    int k = px >> 6;
    uint64_t end = ~rows.Word(Rows::kF, k, sy) & (~uint64_t{0} << (px & 63));
    while (end == 0 && k + 1 < words) end = ~rows.Word(Rows::kF, ++k, sy);
    const int r = std::min(w, k * 64 + (end == 0 ? 64 : __builtin_ctzll(end))) - 1;
    k = px >> 6;
    end = ~rows.Word(Rows::kF, k, sy) & (~uint64_t{0} >> (63 - (px & 63)));
    while (end == 0 && k > 0) end = ~rows.Word(Rows::kF, --k, sy);
    const int l = end == 0 ? 0 : k * 64 + 64 - __builtin_clzll(end);
    // The left scan: its writes, its end, its seeds; then the right scan's.
    push(l, px, px, sy, -1);
    if (l > 0) stop(l - 1, sy);
    push(px, r, px, sy, +1);
    if (r + 1 < w) stop(r + 1, sy);
    for (const int e : {l, r}) {
      if (sy > 0 && bit(Rows::kA, e, sy - 1) && !bit(Rows::kD, e, sy - 1))
        seeds.Push(e, sy - 1);
      if (sy + 1 < h && bit(Rows::kA, e, sy + 1) && !bit(Rows::kD, e, sy + 1))
        seeds.Push(e, sy + 1);
    }
    for (int q = l >> 6; q <= r >> 6; ++q) {
      rows.Row(q, sy)[Rows::kD + (q & 1)] |=
          RunBits(q == l >> 6 ? l & 63 : 0, q == r >> 6 ? r & 63 : 63);
    }
    count += r - l + 1;
    if (l == 0 || r == w - 1 || sy == 0 || sy == h - 1) border = true;
    int64_t* cells = entered.data() + size_t(sy / N) * size_t(rows.Columns());
    for (int c = l / N; c <= px / N; ++c) ++cells[c];
    for (int c = px / N + (l / N == px / N ? 1 : 0); c <= r / N; ++c) ++cells[c];
  }

  // The written bits into the mask, cell by cell on the job runner (each cell its own tile and
  // counter), with the counts the scan's writes make.
  std::vector<int> written;
  for (size_t i = 0; i < entered.size(); ++i) {
    if (entered[i] != 0) written.push_back(int(i));
  }
  const bool counting = !dst.NoCount();
  NRunClaimed(int64_t(written.size()), Threads(written.size()), nullptr, [&](int64_t n, int) {
    const size_t i = size_t(written[size_t(n)]);
    const uint64_t* b = rows.CellBits(i);
    const int c = int(i % size_t(rows.Columns())), rr = int(i / size_t(rows.Columns()));
    const bool made = dst.Tile(c, rr) == nullptr;
    auto* tile = dst.TileAlloc(c, rr);
    if (tile == nullptr) return;
    if (counting) dst.Counter(dst.CellIndex(c, rr)).count += entered[i] - (made ? 0 : 1);
    for (int ty = 0; ty < N; ++ty) {
      const uint64_t* f = b + Rows::kRowWords * size_t(ty) + Rows::kD;
      if ((f[0] | f[1]) == 0) continue;
      auto* row = reinterpret_cast<uint8_t*>(tile->PixelAddress(0, ty));
      for (int q = 0; q < 2; ++q) {
        // Each run of written pixels as one memset.
        for (uint64_t m = f[q]; m != 0;) {
          const int a = __builtin_ctzll(m);
          const uint64_t from = m >> a;
          const int len = from == ~uint64_t{0} >> a ? 64 - a : __builtin_ctzll(~from);
          std::memset(row + 64 * q + a, value.v, size_t(len));
          m = a + len >= 64 ? 0 : m & (~uint64_t{0} << (a + len));
        }
      }
    }
  });

  // Second pass: the bank pixels of value 255 connected to those the first pass met, whole
  // regions of them (see FillBucketLeakScan).
  const CBucketRule<TBpp8> is255(TBpp8{255}, 0);
  bucket_detail::CTileRows<TB> bankRows{bank};
  static_assert(bucket_detail::kPlainRows<bucket_detail::CTileRows<TB>>);
  CBucketResult second;
  bucket_detail::WordRegionFill(bankRows, dst, bankSeeds, value.v, is255,
                                int(std::max<int64_t>(clipX0, 0)),
                                int(std::min<int64_t>(clipX1, w)), clipY0, clipY1, &second);
  border = border || second.border;
  count += second.count;
  result.border = result.border || border;
  result.leak = result.leak || leak;
  result.count = static_cast<int32_t>(result.count + count);
  return true;
}

namespace {

// One flood of a lasso kernel on bit rows over the whole frame, its spans written into dst.
bool LassoFill(int x, int y, const T1& src, T8& dst, const T8& lasso, const T1* bank,
               TBpp8 value, CBucketResult& result) {
  CLassoFlood flood;
  if (!flood.Load(src, lasso, bank, NRECT(0, 0, src.Width(), src.Height()))) return false;
  flood.Flood(x, y, bank != nullptr, result);
  for (const CLassoFlood::Span& s : flood.Spans()) dst.DrawXLine(s.x0, s.x1 - 1, s.y, value, 255);
  return true;
}

}  // namespace

template <class TS, class TD, class TL>
bool FillBucketLasso(int x, int y, TS& src, TD& dst, TL& lasso, TBpp8 value, int /*tolerance*/,
                     CBucketResult& result) {
  if (Refused(src, dst, x, y, value)) return false;
  return LassoFill(x, y, src, dst, lasso, nullptr, value, result);
}

template <class TS, class TD, class TL, class TB>
bool FillBucketLassoLeak2(int x, int y, TS& src, TD& dst, TL& lasso, TB& bank, TBpp8 value,
                          int /*tolerance*/, CBucketResult& result) {
  if (Refused(src, dst, x, y, value)) return false;
  return LassoFill(x, y, src, dst, lasso, &bank, value, result);
}

template bool FillBucketLeak(T8&, T8&, T8&, T8&, int, int, TBpp8, const NRECT*, CBucketResult&);
template bool FillBucketLeakScan(T8&, T8&, T8&, T8&, int, int, TBpp8, const NRECT*,
                                 CBucketResult&);
template bool FillBucketLasso(int, int, T1&, T8&, const T8&, TBpp8, int, CBucketResult&);
template bool FillBucketLassoLeak2(int, int, T1&, T8&, const T8&, T1&, TBpp8, int,
                                   CBucketResult&);

}  // namespace kelm
