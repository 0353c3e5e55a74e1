#include "kelm/fill/fill_bucket_leak.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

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
  std::array<uint8_t, N> edge_{};
};

}  // namespace

template <class TR, class TD, class TB, class TC>
bool FillBucketLeak(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y, TBpp8 value,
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
template bool FillBucketLasso(int, int, T1&, T8&, const T8&, TBpp8, int, CBucketResult&);
template bool FillBucketLassoLeak2(int, int, T1&, T8&, const T8&, T1&, TBpp8, int,
                                   CBucketResult&);

}  // namespace kelm
