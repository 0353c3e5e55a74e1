// The span fill's region on bit rows, for a fill into an empty mask with no area limit: the
// 4-connected region of pixels that pass the rule inside the clip, found on pass bits worked out
// once per 128 pixels of a row (the rule's own answers, sixteen at a time) and a bit per filled
// pixel, so that a short span costs a few word operations instead of row fetches and tile
// look-ups. The mask is written from the filled bits at the end, cell by cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket_runs.h"
#include "kelm/image/pixel_types.h"

namespace kelm::bucket_detail {

// Pass and filled bits of the cells a fill touches, one block per 128 x 128 cell, made at the
// first look. The blocks live in chunks kept by each thread, so that a large fill does not pay
// for fresh pages every time; a block does not move once made.
class CRegionBits {
 public:
  static constexpr int N = 128;
  // Per block: pass bits (2 words a row), filled bits (2 words a row), rows worked out (2 words).
  static constexpr size_t kPass = 0, kFilled = 2 * N, kDone = 4 * N, kWords = 4 * N + 2;
  static constexpr size_t kChunk = 64;  // blocks per chunk

  CRegionBits(int w, int h) : columns_((w + N - 1) / N) {
    cells_.assign(size_t(columns_) * size_t((h + N - 1) / N), nullptr);
  }
  int Columns() const { return columns_; }
  // The block of cell i, or null when it was never looked at.
  uint64_t* Cell(size_t i) const { return cells_[i]; }

  // The block of the cell holding word k of row y, made when absent.
  [[gnu::always_inline]] uint64_t* Block(int k, int y) {
    uint64_t*& b = cells_[size_t(k >> 1) + size_t(y / N) * size_t(columns_)];
    if (b == nullptr) b = Make();
    return b;
  }

 private:
  uint64_t* Make() {
    auto& chunks = Chunks();
    if (used_ == chunks.size() * kChunk) chunks.emplace_back(new uint64_t[kChunk * kWords]);
    uint64_t* p = chunks[used_ / kChunk].get() + (used_ % kChunk) * kWords;
    ++used_;
    std::fill(p + kFilled, p + kWords, uint64_t{0});
    return p;
  }
  static std::vector<std::unique_ptr<uint64_t[]>>& Chunks() {
    static thread_local std::vector<std::unique_ptr<uint64_t[]>> chunks;
    return chunks;
  }
  int columns_;
  std::vector<uint64_t*> cells_;
  size_t used_ = 0;
};

// Writes value into the mask pixels of every filled bit: the mask is 0 over every cell the fill
// touched, so a tile gets the value where a span would have drawn it.
template <class T8>
void WriteRegion(const CRegionBits& bits, T8& dst, int h, uint8_t value) {
  constexpr int N = CRegionBits::N;
  const uint64_t fill = uint64_t{value} * 0x0101010101010101u;
  for (size_t i = 0; i < size_t(bits.Columns()) * size_t((h + N - 1) / N); ++i) {
    const uint64_t* b = bits.Cell(i);
    if (b == nullptr) continue;
    const int c = int(i % size_t(bits.Columns())), r = int(i / size_t(bits.Columns()));
    auto* tile = static_cast<decltype(dst.Tile(0, 0))>(nullptr);
    for (int ty = 0; ty < N; ++ty) {
      const uint64_t* f = b + CRegionBits::kFilled + size_t(2 * ty);
      if ((f[0] | f[1]) == 0) continue;
      if (tile == nullptr) tile = dst.TileAlloc(c, r);
      if (tile == nullptr) return;
      auto* row = reinterpret_cast<uint8_t*>(tile->PixelAddress(0, ty));
      for (int q = 0; q < N / 8; ++q) {
        const unsigned byte = unsigned(f[q >> 3] >> ((q & 7) * 8)) & 0xFF;
        if (byte == 0) continue;
        // Byte j of the spread is 0xFF where bit j of the byte is set: bit j kept in byte j,
        // then every non-zero byte carried up to its top bit.
        const uint64_t x = (uint64_t{byte} * 0x0101010101010101u) & 0x8040201008040201u;
        const uint64_t top =
            (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x) & 0x8080808080808080u;
        const uint64_t spread = (top >> 7) * 0xFF;
        uint64_t v;
        std::memcpy(&v, row + 8 * q, 8);
        v = (v & ~spread) | (fill & spread);
        std::memcpy(row + 8 * q, &v, 8);
      }
    }
  }
}

// Bits [a, b] of a word, 0 <= a <= b < 64.
inline uint64_t WordRange(int a, int b) {
  return (~uint64_t{0} >> (63 - b)) & (~uint64_t{0} << a);
}

// The regions of the seeds (see SpanFill); lo and hi are the columns a scan may pass, clipY0 and
// clipY1 the rows a seed may lie on. Every filled pixel must be 0 in the mask beforehand: the
// mask is empty over the reference, or the pixels written since pass no rule of this fill. A
// seed whose pixel stops the fill adds nothing.
template <class Rows, class Rule, class T8>
void RegionFillFrom(Rows& rows, T8& dst, std::vector<NPOS> seeds, uint8_t value, const Rule& rule,
                    int lo, int hi, int64_t clipY0, int64_t clipY1, CBucketResult* result) {
  constexpr int N = CRegionBits::N;
  const int w = rows.Width();
  const int h = rows.Height();
  const int words = (w + 63) / 64;
  CRegionBits bits(w, h);
  // Word k of row y's pass bits, its piece of 128 worked out at the first look.
  auto pass = [&](int k, int yy) -> uint64_t {
    uint64_t* b = bits.Block(k, yy);
    const int ty = yy & (N - 1);
    uint64_t& done = b[CRegionBits::kDone + size_t(ty >> 6)];
    uint64_t* row = b + CRegionBits::kPass + size_t(2 * ty);
    if ((done >> (ty & 63) & 1) == 0) {
      done |= uint64_t{1} << (ty & 63);
      row[0] = row[1] = 0;
      const int x0 = (k >> 1) * N;
      const int a0 = std::max(x0, lo);
      const int a1 = std::min(x0 + N, hi);
      if (a0 < a1 && yy >= clipY0 && yy < clipY1) {
        const auto line = rows.Fetch(yy);
        if (line.Valid()) {
          for (int a = a0; a < a1; a += 16) {
            const int n = std::min(16, a1 - a);
            const uint64_t got = LineBits(line, rule, a, n);
            const int at = a - x0;
            row[at >> 6] |= got << (at & 63);
            // A piece of 16 from an unaligned start can reach into the next word.
            if ((at & 63) + n > 64) row[1] |= got >> (64 - (at & 63));
          }
        }
      }
    }
    return row[k & 1];
  };
  auto filled = [&](int k, int yy) -> uint64_t& {
    return bits.Block(k, yy)[CRegionBits::kFilled + size_t(2 * (yy & (N - 1)) + (k & 1))];
  };

  bool border = false;
  int64_t count = 0;
  while (!seeds.empty()) {
    const NPOS s = seeds.back();
    seeds.pop_back();
    const int sy = s.y;
    if ((((pass(s.x >> 6, sy) & ~filled(s.x >> 6, sy)) >> (s.x & 63)) & 1) == 0) continue;
    // The run holding s.x: l and r are the first stopping columns left and right of it.
    int k = s.x >> 6;
    uint64_t stop = ~pass(k, sy) & (~uint64_t{0} << (s.x & 63));
    while (stop == 0 && k + 1 < words) stop = ~pass(++k, sy);
    const int r = stop == 0 ? w : k * 64 + __builtin_ctzll(stop);
    k = s.x >> 6;
    stop = ~pass(k, sy) & (~uint64_t{0} >> (63 - (s.x & 63)));
    while (stop == 0 && k > 0) stop = ~pass(--k, sy);
    const int l = stop == 0 ? -1 : k * 64 + 63 - __builtin_clzll(stop);
    const int a = l + 1, b = r - 1;
    for (int q = a >> 6; q <= b >> 6; ++q)
      filled(q, sy) |= WordRange(q == a >> 6 ? a & 63 : 0, q == b >> 6 ? b & 63 : 63);
    count += b - a + 1;
    // The row source is asked for rows sy, sy - 1 and sy + 1 before each of the scan's two
    // directions, as the scan asks for them.
    bool frame = false;
    for (int twice = 0; twice < 2; ++twice) {
      rows.Fetch(sy);
      frame = !rows.Fetch(sy - 1).Valid();
      frame = !rows.Fetch(sy + 1).Valid() || frame;
    }
    if (result != nullptr && (frame || a == 0 || b == w - 1)) border = true;
    // One seed per run of unfilled passing pixels above and below the span, at its first
    // column within the span.
    for (const int ny : {sy + 1, sy - 1}) {
      if (ny < 0 || ny >= h) continue;
      uint64_t carry = 0;
      for (int q = a >> 6; q <= b >> 6; ++q) {
        const uint64_t m = pass(q, ny) & ~filled(q, ny) &
                           WordRange(q == a >> 6 ? a & 63 : 0, q == b >> 6 ? b & 63 : 63);
        for (uint64_t starts = m & ~((m << 1) | carry); starts != 0; starts &= starts - 1)
          seeds.push_back(NPOS{q * 64 + __builtin_ctzll(starts), ny});
        carry = m >> 63;
      }
    }
  }
  WriteRegion(bits, dst, h, value);
  if (result != nullptr) {
    result->border = result->border || border;
    result->count = static_cast<int32_t>(result->count + count);
  }
}

// The fill of one seed (x, y) inside the reference; true.
template <class Rows, class Rule, class T8>
bool RegionFill(Rows& rows, T8& dst, int x, int y, uint8_t value, const Rule& rule, int lo,
                int hi, int64_t clipY0, int64_t clipY1, CBucketResult* result) {
  RegionFillFrom(rows, dst, {NPOS{x, y}}, value, rule, lo, hi, clipY0, clipY1, result);
  return true;
}

}  // namespace kelm::bucket_detail
