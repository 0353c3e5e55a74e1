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
#include "kelm/fill/fill_bucket_result.h"
#include "kelm/fill/fill_bucket_runs.h"
#include "kelm/image/pixel_types.h"

namespace kelm::bucket_detail {

// Pass and filled bits of the cells a fill touches, one block per 128 x 128 cell, made at the
// first look. The blocks live in chunks kept by each thread, so that a large fill does not pay
// for fresh pages every time; a block does not move once made.
class CRegionBits {
 public:
  static constexpr int N = 128;
  // Per block: for each row its pass bits (2 words) and filled bits (2 words) side by side, so
  // that a look at a row touches one cache line; then the rows worked out (2 words).
  static constexpr size_t kDone = 4 * N, kWords = 4 * N + 2;
  static constexpr size_t kChunk = 64;  // blocks per chunk

  CRegionBits(int w, int h) : columns_((w + N - 1) / N) {
    cells_.assign(size_t(columns_) * size_t((h + N - 1) / N), nullptr);
  }
  int Columns() const { return columns_; }
  // Pass and filled words of row ty of a block.
  static uint64_t* PassRow(uint64_t* b, int ty) { return b + size_t(4 * ty); }
  static uint64_t* FilledRow(uint64_t* b, int ty) { return b + size_t(4 * ty + 2); }
  static const uint64_t* FilledRow(const uint64_t* b, int ty) { return b + size_t(4 * ty + 2); }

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
    std::fill(p, p + kWords, uint64_t{0});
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

// The number of set bits, without a library call where the target has no such instruction.
[[gnu::always_inline]] inline int BitCount(uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555u;
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((v * 0x0101010101010101u) >> 56);
}

// Writes value into the mask pixels of every filled bit: the mask is 0 over every cell the fill
// touched, so a tile gets the value where a span would have drawn it. Returns the number of
// filled bits (all of them, even when a tile could not be made and writing stopped).
template <class T8>
int64_t WriteRegion(const CRegionBits& bits, T8& dst, int h, uint8_t value) {
  constexpr int N = CRegionBits::N;
  const uint64_t fill = uint64_t{value} * 0x0101010101010101u;
  int64_t filled = 0;
  bool failed = false;
  for (size_t i = 0; i < size_t(bits.Columns()) * size_t((h + N - 1) / N); ++i) {
    const uint64_t* b = bits.Cell(i);
    if (b == nullptr) continue;
    const int c = int(i % size_t(bits.Columns())), r = int(i / size_t(bits.Columns()));
    auto* tile = static_cast<decltype(dst.Tile(0, 0))>(nullptr);
    for (int ty = 0; ty < N; ++ty) {
      const uint64_t* f = CRegionBits::FilledRow(b, ty);
      if ((f[0] | f[1]) == 0) continue;
      filled += BitCount(f[0]) + BitCount(f[1]);
      if (failed) continue;
      if (tile == nullptr) tile = dst.TileAlloc(c, r);
      if (tile == nullptr) {
        failed = true;
        continue;
      }
      auto* row = reinterpret_cast<uint8_t*>(tile->PixelAddress(0, ty));
      for (int q = 0; q < N / 8; ++q) {
        if ((q & 7) == 0 && f[q >> 3] == ~uint64_t{0}) {  // a whole word filled
          std::memset(row + 8 * q, value, 64);
          q += 7;
          continue;
        }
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
  return filled;
}

// Bits [a, b] of a word, 0 <= a <= b < 64.
inline uint64_t WordRange(int a, int b) {
  return (~uint64_t{0} >> (63 - b)) & (~uint64_t{0} << a);
}

// The pass bits of piece c (columns 128 c to 128 c + 127) of row y into row[0] and row[1]:
// none outside the columns [lo, hi), on a row outside the clip or on a missing row. A piece
// that lies in one stored row of the line is judged sixteen pixels at a time in one go.
template <class Rows, class Rule>
void PieceBits(Rows& rows, const Rule& rule, int c, int y, int lo, int hi, bool rowInClip,
               uint64_t* row) {
  constexpr int N = CRegionBits::N;
  row[0] = row[1] = 0;
  const int x0 = c * N;
  const int a0 = std::max(x0, lo);
  const int a1 = std::min(x0 + N, hi);
  if (a0 >= a1 || !rowInClip) return;
  const auto line = rows.Fetch(y);
  if (!line.Valid()) return;
  if (a0 == x0 && a1 == x0 + N) {
    const auto s = line.SegmentAt(x0);
    if (s.x0 <= x0 && s.x1 >= x0 + N) {
      if (s.p == nullptr) {
        if (!rule.Stops(s.flat)) row[0] = row[1] = ~uint64_t{0};
        return;
      }
      const auto* p = s.p + (x0 - s.x0);
      for (int i = 0; i < N / 16; ++i)
        row[i >> 2] |= uint64_t{PassBits(rule, p + 16 * i, 16)} << (16 * (i & 3));
      return;
    }
  }
  for (int a = a0; a < a1; a += 16) {
    const int n = std::min(16, a1 - a);
    const uint64_t got = LineBits(line, rule, a, n);
    const int at = a - x0;
    row[at >> 6] |= got << (at & 63);
    // A piece of 16 from an unaligned start can reach into the next word.
    if ((at & 63) + n > 64) row[1] |= got >> (64 - (at & 63));
  }
}

// The words of row y in the block of word k: pass bits, then filled bits, two words each; the
// pass bits of the row's piece of 128 worked out at the first look. b is that block when the
// caller has it, else null.
template <class Rows, class Rule>
[[gnu::always_inline]] inline uint64_t* RowWords(CRegionBits& bits, Rows& rows, const Rule& rule,
                                                 int k, int y, int lo, int hi, int64_t clipY0,
                                                 int64_t clipY1, uint64_t* b = nullptr) {
  if (b == nullptr) b = bits.Block(k, y);
  const int ty = y & (CRegionBits::N - 1);
  uint64_t& done = b[CRegionBits::kDone + size_t(ty >> 6)];
  uint64_t* row = CRegionBits::PassRow(b, ty);
  if ((done >> (ty & 63) & 1) == 0) {
    done |= uint64_t{1} << (ty & 63);
    PieceBits(rows, rule, k >> 1, y, lo, hi, y >= clipY0 && y < clipY1, row);
  }
  return row;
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
    return RowWords(bits, rows, rule, k, yy, lo, hi, clipY0, clipY1)[k & 1];
  };
  auto filled = [&](int k, int yy) -> uint64_t& {
    return CRegionBits::FilledRow(bits.Block(k, yy), yy & (N - 1))[k & 1];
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

// Whether a row source's Fetch is free of side effects and gives a valid line for every row
// of the source (and none outside): then the region fill need not ask for the rows the scan
// would ask for, and a frame row is one outside the source.
template <class Rows>
constexpr bool kPlainRows = false;

// Bits of each run of ones of x that holds a bit of m (m within x).
[[gnu::always_inline]] inline uint64_t RunsHolding(uint64_t x, uint64_t m) {
  // Upward: adding m clears each run from its lowest bit of m to its top.
  const uint64_t up = (x & ~(x + m)) | m;
  // Downward: m spread to lower bits while they lie in x, in doubling steps.
  uint64_t g = m, p = x;
  g |= p & (g >> 1);
  p &= p >> 1;
  g |= p & (g >> 2);
  p &= p >> 2;
  g |= p & (g >> 4);
  p &= p >> 4;
  g |= p & (g >> 8);
  p &= p >> 8;
  g |= p & (g >> 16);
  p &= p >> 16;
  g |= p & (g >> 32);
  return up | g;
}

// The run of ones of x from bit 0 up (0 if bit 0 is clear), and from bit 63 down.
[[gnu::always_inline]] inline uint64_t LowRun(uint64_t x) { return x & ~(x + 1); }
[[gnu::always_inline]] inline uint64_t HighRun(uint64_t x) {
  return x == ~uint64_t{0} ? x : ~(~uint64_t{0} >> __builtin_clzll(~x));
}

// RegionFillFrom for a plain row source, a word of a row at a time: a pending item holds the
// bits of one word of one row that the fill has reached; it grows them over their runs (across
// words while a run goes on), and hands the bits they reach above and below on as items. The
// filled set is the same union of 4-connected regions, so pixels, count and border are those
// of the span order; a word with several runs takes one item, where the spans took one seed
// each.
template <class Rows, class Rule, class T8>
void WordRegionFill(Rows& rows, T8& dst, const std::vector<NPOS>& seeds, uint8_t value,
                    const Rule& rule, int lo, int hi, int64_t clipY0, int64_t clipY1,
                    CBucketResult* result) {
  const int w = rows.Width();
  const int h = rows.Height();
  const int words = (w + 63) / 64;
  CRegionBits bits(w, h);
  // Pass and filled words of word k of row yy, pass bits worked out at the first look at their
  // piece of 128.
  struct Words {
    uint64_t pass;
    uint64_t* filled;
    uint64_t* block;
  };
  auto at = [&](int k, int yy, uint64_t* block) __attribute__((always_inline)) -> Words {
    if (block == nullptr) block = bits.Block(k, yy);
    uint64_t* row = RowWords(bits, rows, rule, k, yy, lo, hi, clipY0, clipY1, block);
    return {row[k & 1], row + 2 + (k & 1), block};
  };
  struct Item {
    int k, y;
    uint64_t m;
  };
  std::vector<Item> items;
  const int lastWord = (w - 1) >> 6;
  const uint64_t lastBit = uint64_t{1} << ((w - 1) & 63);
  bool border = false;
  // What the last word taken reached above (0) and below (1).
  uint64_t last[2] = {0, 0};
  // Takes the bits run of word k of row yy as filled and queues what they reach above and
  // below. from is -1 (+1) when the word before was k - 1 (k + 1) on the same row, whose item
  // then covers a run there that goes on into this word: such a run is not queued again.
  auto take = [&](int k, int yy, uint64_t run, const Words& c, int from)
                  __attribute__((always_inline)) {
    *c.filled |= run;
    if (result != nullptr &&
        ((k == 0 && (run & 1) != 0) || (k == lastWord && (run & lastBit) != 0)))
      border = true;
    for (int side = 0; side < 2; ++side) {
      const int ny = yy + 2 * side - 1;
      uint64_t reach = 0;
      if (ny >= 0 && ny < h) {
        // A row of the same cell lies in the same block.
        const Words n = at(k, ny, ((ny ^ yy) >> 7) == 0 ? c.block : nullptr);
        const uint64_t nf = n.pass & ~*n.filled;
        reach = run & nf;
        if (from < 0 && (last[side] >> 63) != 0)
          reach &= ~LowRun(nf);
        else if (from > 0 && (last[side] & 1) != 0)
          reach &= ~HighRun(nf);
        if (reach != 0) items.push_back(Item{k, ny, reach});
        reach = run & nf;
      }
      last[side] = reach;
    }
  };
  for (const NPOS& seed : seeds) {
    const Words s = at(seed.x >> 6, seed.y, nullptr);
    const uint64_t sm = s.pass & ~*s.filled & (uint64_t{1} << (seed.x & 63));
    if (sm == 0) continue;
    items.push_back(Item{seed.x >> 6, seed.y, sm});
    while (!items.empty()) {
      const Item it = items.back();
      items.pop_back();
      const Words c = at(it.k, it.y, nullptr);
      const uint64_t free = c.pass & ~*c.filled;
      const uint64_t m = it.m & free;
      if (m == 0) continue;
      if (result != nullptr && (it.y == 0 || it.y == h - 1)) border = true;
      const uint64_t run = RunsHolding(free, m);
      take(it.k, it.y, run, c, 0);
      const uint64_t first[2] = {last[0], last[1]};
      // Runs going on into the next words, then into the previous ones.
      // (Words 2j and 2j + 1 share a block: pb is the block of the word before.)
      uint64_t edge = run >> 63;
      uint64_t* pb = c.block;
      for (int k = it.k + 1; edge != 0 && k < words; ++k) {
        const Words n = at(k, it.y, (k & 1) != 0 ? pb : nullptr);
        pb = n.block;
        const uint64_t nf = n.pass & ~*n.filled;
        const uint64_t r = LowRun(nf);
        if (r == 0) break;
        take(k, it.y, r, n, -1);
        edge = r >> 63;
      }
      last[0] = first[0];
      last[1] = first[1];
      edge = run & 1;
      pb = c.block;
      for (int k = it.k - 1; edge != 0 && k >= 0; --k) {
        const Words n = at(k, it.y, (k & 1) == 0 ? pb : nullptr);
        pb = n.block;
        const uint64_t nf = n.pass & ~*n.filled;
        const uint64_t r = HighRun(nf);
        if (r == 0) break;
        take(k, it.y, r, n, 1);
        edge = r & 1;
      }
    }
  }
  // Each filled bit was set once, by this fill: the count is theirs.
  const int64_t count = WriteRegion(bits, dst, h, value);
  if (result != nullptr) {
    result->border = result->border || border;
    result->count = static_cast<int32_t>(result->count + count);
  }
}

// The fill of one seed (x, y) inside the reference; true.
template <class Rows, class Rule, class T8>
bool RegionFill(Rows& rows, T8& dst, int x, int y, uint8_t value, const Rule& rule, int lo,
                int hi, int64_t clipY0, int64_t clipY1, CBucketResult* result) {
  if constexpr (kPlainRows<Rows>)
    WordRegionFill(rows, dst, {NPOS{x, y}}, value, rule, lo, hi, clipY0, clipY1, result);
  else
    RegionFillFrom(rows, dst, {NPOS{x, y}}, value, rule, lo, hi, clipY0, clipY1, result);
  return true;
}

}  // namespace kelm::bucket_detail
