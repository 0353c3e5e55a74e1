#include "kelm/fill/lasso_flood.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "kelm/image/img_block_pool.h"
#include "kelm/image/row_bits.h"

namespace kelm {

namespace {

constexpr int kCell = 128;
constexpr uint64_t kAll = ~uint64_t{0};
static_assert(std::endian::native == std::endian::little, "1-bit tile rows are read as words");

// Bits [lo, hi) of a word, 0 <= lo, hi <= 64.
constexpr uint64_t Bits(int lo, int hi) {
  if (lo >= hi) return 0;
  const uint64_t below = hi >= 64 ? kAll : (uint64_t{1} << hi) - 1;
  return below & (kAll << lo);
}

// f(k, mask) for each word k of window columns [lo, hi), mask its part of them.
template <class F>
void ForWords(int lo, int hi, F f) {
  if (lo >= hi) return;
  for (int k = lo >> 6; k <= (hi - 1) >> 6; ++k) {
    f(k, Bits(std::max(lo - k * 64, 0), std::min(hi - k * 64, 64)));
  }
}

// The run of set bits of f(row[k]) through window column u, whose bit is set: [lo, hi).
template <class W, class F>
void RunAt(const W* row, int nw, int u, F f, int& lo, int& hi) {
  int k = u >> 6;
  uint64_t z = ~f(row[k]) & (kAll << (u & 63));
  while (z == 0 && ++k < nw) z = ~f(row[k]);
  hi = z != 0 ? k * 64 + std::countr_zero(z) : nw * 64;
  k = u >> 6;
  z = ~f(row[k]) & Bits(0, (u & 63) + 1);
  while (z == 0 && --k >= 0) z = ~f(row[k]);
  lo = z != 0 ? k * 64 + 64 - std::countl_zero(z) : 0;
}

// The bits of tile row y of cell col of img (set where a pixel is not 0; for a 1-bit image,
// where its bit is set), 0 beyond the image or the frame w x h.
template <class Img>
void CellRowBits(const Img& img, int w, int h, int col, int y, uint64_t bits[2]) {
  const int iw = std::min(img.Width(), w);
  const int x = col * kCell;
  bits[0] = bits[1] = 0;
  if (y >= std::min(img.Height(), h) || x >= iw) return;
  const int cellRow = y / kCell;
  const auto* tile = img.Tile(col, cellRow);
  if (tile == nullptr) {
    const auto v = img.Color(col, cellRow).v;
    bits[0] = bits[1] = (std::is_same_v<typename Img::PixelType, TBpp1> ? (v & 1) : v) != 0 ? kAll : 0;
  } else if constexpr (std::is_same_v<typename Img::PixelType, TBpp1>) {
    std::memcpy(bits, tile->PixelAddressY(y % kCell), 2 * sizeof(uint64_t));
  } else {
    NonZeroBits128(reinterpret_cast<const uint8_t*>(tile->PixelAddress(0, y % kCell)), bits);
  }
  // Nothing from the image's width on: a tile may hold pixels beyond it.
  const int inside = iw - x;
  if (inside < kCell) {
    bits[0] &= Bits(0, std::min(inside, 64));
    bits[1] &= Bits(0, inside - 64);
  }
}

}  // namespace

void CLassoFlood::Release() {
  for (void* block : blocks_) NImageBlockFree(block, blockBytes_);
  blocks_.clear();
  rows_.clear();
}

bool CLassoFlood::Load(const T1& src, const T8& lasso, const T1* bank, const NRECT& window) {
  w_ = src.Width();
  h_ = src.Height();
  spans_.clear();
  seenCleared_ = true;
  seeds_.clear();
  Release();
  zeroRow_.clear();
  x0_ = y0_ = nw_ = nh_ = 0;
  const NRECT frame(0, 0, w_, h_);
  const NRECT r = NRECT::And(&window, &frame);
  if (r.width <= 0 || r.height <= 0) return true;
  const int x0 = r.x / kCell * kCell;
  const int64_t x1 = (int64_t{r.x} + r.width + kCell - 1) / kCell * kCell;
  if (x1 - x0 > int64_t{INT_MAX} / 2) return false;  // window columns stay ints
  const int nw = int((x1 - x0) / 64);
  // As many rows as fit a block of the largest pooled size; a longer row takes a block alone.
  const uint64_t rowBytes = uint64_t(nw) * sizeof(Word);
  blockBytes_ = std::max(rowBytes, kImageBlockPoolMaxBytes);
  const int perBlock = int(blockBytes_ / rowBytes);
  try {
    zeroRow_.assign(size_t(nw), Word{});
    rows_.resize(size_t(r.height));
    blocks_.reserve(size_t((r.height + perBlock - 1) / perBlock));  // no throw once blocks come
    for (int i = 0; i < r.height; i += perBlock) {
      void* block = NImageBlockAlloc(blockBytes_);
      if (block == nullptr) {
        Release();
        return false;
      }
      blocks_.push_back(block);
      const int n = std::min(perBlock, r.height - i);
      for (int j = 0; j < n; ++j) rows_[size_t(i + j)] = static_cast<Word*>(block) + size_t(j) * size_t(nw);
    }
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  x0_ = x0;
  y0_ = r.y;
  nw_ = nw;
  nh_ = r.height;
  // Every word is written: the pooled blocks come unwritten.
  for (int i = 0; i < nh_; ++i) {
    Word* row = rows_[size_t(i)];
    for (int k = 0; k < nw_; k += 2) {
      const int col = (x0_ + k * 64) / kCell;
      uint64_t s[2], l[2], b[2] = {0, 0};
      CellRowBits(src, w_, h_, col, y0_ + i, s);
      CellRowBits(lasso, w_, h_, col, y0_ + i, l);
      if (bank != nullptr) CellRowBits(*bank, w_, h_, col, y0_ + i, b);
      row[k] = Word{l[0], s[0], b[0], 0, 0};
      row[k + 1] = Word{l[1], s[1], b[1], 0, 0};
    }
  }
  return true;
}

const CLassoFlood::Word* CLassoFlood::Row(int y) const {
  if (y < y0_ || y - y0_ >= nh_) return zeroRow_.data();
  return rows_[size_t(y - y0_)];
}

bool CLassoFlood::Bit(int x, int y, uint64_t Word::*field) const {
  const int u = x - x0_;
  if (u < 0 || u >= nw_ * 64) return false;
  return ((Row(y)[u >> 6].*field >> (u & 63)) & 1) != 0;
}

template <class Op>
void CLassoFlood::ForSpan(const Span& s, Op op) {
  Word* row = rows_[size_t(s.y - y0_)];
  ForWords(s.x0 - x0_, s.x1 - x0_, [&](int k, uint64_t m) { op(row[k], m); });
}

void CLassoFlood::PushRunStarts(int y, int lo, int hi) {
  const Word* row = Row(y);
  ForWords(lo, hi, [&](int k, uint64_t mask) {
    uint64_t m = row[k].bank & ~row[k].seen & mask;
    while (m != 0) {
      const int p = std::countr_zero(m);
      seeds_.push_back(NPOS{k * 64 + p, y});
      m &= m + (uint64_t{1} << p);  // the rest of this run
    }
  });
}

void CLassoFlood::Flood(int x, int y, bool withBank, CBucketResult& result) {
  if (!seenCleared_) {
    for (const Span& s : spans_) ForSpan(s, [](Word& t, uint64_t m) { t.seen &= ~m; });
  }
  seenCleared_ = false;
  spans_.clear();
  const uint64_t sMask = Bit(x, y, &Word::src) ? kAll : 0;
  bool leak = false;
  bool border = false;
  int64_t count = 0;
  int64_t bankCount = 0;
  Region(x, y, sMask, withBank ? kAll : 0, leak, border, count);
  if (withBank && !leak) Bank(bankCount);
  if (!spans_.empty()) {
    int x0 = spans_[0].x0, x1 = spans_[0].x1, y0 = spans_[0].y, y1 = y0;
    for (const Span& s : spans_) {
      x0 = std::min(x0, s.x0);
      x1 = std::max(x1, s.x1);
      y0 = std::min(y0, s.y);
      y1 = std::max(y1, s.y);
    }
    const NRECT bounds(x0, y0, x1 - x0, y1 - y0 + 1);
    result.written.Add(&bounds);
  }
  result.leak = result.leak || leak;
  result.border = result.border || border;
  result.count = static_cast<int32_t>(result.count + count);
  result.bankCount = static_cast<int32_t>(result.bankCount + bankCount);
}

void CLassoFlood::Region(int x, int y, uint64_t sMask, uint64_t bMask, bool& leak, bool& border,
                         int64_t& count) {
  // Pixels the scans pass, and the runs that seed the rows above and below.
  auto fills = [&](const Word& t) { return t.lasso & ~(t.bank & bMask) & ~(t.src ^ sMask); };
  auto seeds = [&](const Word& t) { return t.lasso & ~(t.src ^ sMask); };
  seeds_.clear();
  seeds_.push_back(NPOS{x - x0_, y});
  for (size_t i = 0; i < seeds_.size(); ++i) {
    const int u = seeds_[i].x, sy = seeds_[i].y;
    const Word* row = Row(sy);
    const uint64_t bit = uint64_t{1} << (u & 63);
    const Word& at = row[u >> 6];
    if ((at.seen & bit) != 0 || (at.bank & bMask & bit) != 0) continue;
    // The run through u, [lo, hi); none for a start outside the lasso (both scans stop at u).
    int lo = u + 1, hi = u;
    if ((fills(at) & bit) != 0) RunAt(row, nw_, u, fills, lo, hi);
    // Each scan stops at the frame or at a pixel it cannot pass: outside the lasso is a leak.
    for (const int stop : {lo - 1, hi}) {
      const int sx = x0_ + stop;
      if (sx < 0 || sx >= w_) continue;
      if (stop < 0 || stop >= nw_ * 64 || ((row[stop >> 6].lasso >> (stop & 63)) & 1) == 0) leak = true;
    }
    if (lo >= hi) continue;
    const Span span{sy, x0_ + lo, x0_ + hi};
    if (span.x0 == 0 || span.x1 == w_ || sy == 0 || sy == h_ - 1) border = true;
    ForSpan(span, [](Word& t, uint64_t m) { t.seen |= m; });
    spans_.push_back(span);
    count += hi - lo;

    const Word* up = sy > 0 ? Row(sy - 1) : nullptr;
    const Word* down = sy + 1 < h_ ? Row(sy + 1) : nullptr;
    for (const Word* near : {up, down}) {
      if (near == nullptr) continue;
      ForWords(lo, hi, [&](int k, uint64_t m) {
        if ((~near[k].lasso & m) != 0) leak = true;
      });
    }
    // The left scan seeds, from u down to lo, the pixel at u and the right end of each run
    // after; the right scan, from u up, the pixel at u again and the left end of each run.
    // Above before below at each pixel, in scan order. A seed on a pixel already filled or on
    // the bank would fill nothing when its turn came, so it is not pushed: the right scan's
    // pixel at u among them, the left scan's being ahead of it.
    const int uk = u >> 6;
    auto kept = [&](const Word& t) { return ~t.seen & ~(t.bank & bMask); };
    auto leftSeeds = [&](const Word* near, int k) -> uint64_t {
      if (near == nullptr) return 0;
      const uint64_t g = seeds(near[k]);
      const uint64_t next = (g >> 1) | (k + 1 < nw_ ? seeds(near[k + 1]) << 63 : 0);
      const uint64_t m = (g & ~next) | (k == uk ? g & bit : 0);
      return m & kept(near[k]) & Bits(std::max(lo - k * 64, 0), std::min(u + 1 - k * 64, 64));
    };
    auto rightSeeds = [&](const Word* near, int k) -> uint64_t {
      if (near == nullptr) return 0;
      const uint64_t g = seeds(near[k]);
      const uint64_t prev = (g << 1) | (k > 0 ? seeds(near[k - 1]) >> 63 : 0);
      return g & ~prev & kept(near[k]) & Bits(std::max(u + 1 - k * 64, 0), std::min(hi - k * 64, 64));
    };
    for (int k = uk; k >= lo >> 6; --k) {
      const uint64_t mu = leftSeeds(up, k), md = leftSeeds(down, k);
      for (uint64_t m = mu | md; m != 0;) {
        const int p = 63 - std::countl_zero(m);
        m &= ~(uint64_t{1} << p);
        if ((mu >> p) & 1) seeds_.push_back(NPOS{k * 64 + p, sy - 1});
        if ((md >> p) & 1) seeds_.push_back(NPOS{k * 64 + p, sy + 1});
      }
    }
    for (int k = uk; k <= (hi - 1) >> 6; ++k) {
      const uint64_t mu = rightSeeds(up, k), md = rightSeeds(down, k);
      for (uint64_t m = mu | md; m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        if ((mu >> p) & 1) seeds_.push_back(NPOS{k * 64 + p, sy - 1});
        if ((md >> p) & 1) seeds_.push_back(NPOS{k * 64 + p, sy + 1});
      }
    }
  }
}

void CLassoFlood::Bank(int64_t& count) {
  // The bank pixels next to the region, in any order: what they reach does not depend on it.
  seeds_.clear();
  const size_t regionSpans = spans_.size();
  for (size_t i = 0; i < regionSpans; ++i) {
    const Span s = spans_[i];
    const int lo = s.x0 - x0_, hi = s.x1 - x0_;
    for (const int x : {s.x0 - 1, s.x1}) {
      if (x >= 0 && x < w_ && Bit(x, s.y, &Word::bank) && !Bit(x, s.y, &Word::seen)) {
        seeds_.push_back(NPOS{x - x0_, s.y});
      }
    }
    if (s.y > 0) PushRunStarts(s.y - 1, lo, hi);
    if (s.y + 1 < h_) PushRunStarts(s.y + 1, lo, hi);
  }
  auto unfilled = [](const Word& t) { return t.bank & ~t.seen; };
  while (!seeds_.empty()) {
    const NPOS s = seeds_.back();
    seeds_.pop_back();
    const Word* row = Row(s.y);
    const int u = s.x;
    if (((unfilled(row[u >> 6]) >> (u & 63)) & 1) == 0) continue;
    int lo = 0, hi = 0;
    RunAt(row, nw_, u, unfilled, lo, hi);
    const Span span{s.y, x0_ + lo, x0_ + hi};
    ForSpan(span, [](Word& t, uint64_t m) { t.seen |= m; });
    spans_.push_back(span);
    count += hi - lo;
    if (s.y > 0) PushRunStarts(s.y - 1, lo, hi);
    if (s.y + 1 < h_) PushRunStarts(s.y + 1, lo, hi);
  }
}

void CLassoFlood::MarkDone() {
  // The flood's pixels leave seen for done in one pass.
  for (const Span& s : spans_) {
    ForSpan(s, [](Word& t, uint64_t m) {
      t.done |= m;
      t.seen &= ~m;
    });
  }
  seenCleared_ = true;
}

int CLassoFlood::NextStart(int x, int y, int end, bool skipBank, int64_t& passed) const {
  const Word* row = Row(y);
  for (int u = x - x0_, e = end - x0_; u < e;) {
    const int k = u >> 6;
    const Word& t = row[k];
    const uint64_t open = t.lasso & ~t.src & ~t.done & Bits(u & 63, std::min(e - k * 64, 64));
    const uint64_t live = skipBank ? open & ~t.bank : open;
    if (live != 0) {
      const int p = std::countr_zero(live);
      if (skipBank) passed += std::popcount(open & t.bank & Bits(0, p));
      return x0_ + k * 64 + p;
    }
    if (skipBank) passed += std::popcount(open & t.bank);
    u = (k + 1) * 64;
  }
  return end;
}

}  // namespace kelm
