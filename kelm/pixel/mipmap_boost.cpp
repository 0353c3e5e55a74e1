#include "kelm/pixel/mipmap_boost.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/blend_table.h"

// The vector helpers below are inlined into the row loops of each instruction set, so no vector
// crosses a call boundary; GCC's ABI note on 32-byte vectors outside AVX code does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm {

namespace {

constexpr int kTile = 128;
constexpr int kQuarter = 64;

template <class P>
void FillQuarterRows(P* dst, P flat) {
  for (int r = 0; r < kQuarter; ++r) {
    FillTileLine(reinterpret_cast<uint8_t*>(dst + size_t(r) * kTile), kQuarter * int(sizeof(P)),
                 flat);
  }
}

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef float F32x8 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));

// Whether every lane of a comparison mask is set: two 64-bit words at a time instead of one
// extract per lane.
template <class V>
inline __attribute__((always_inline)) bool AllSet(V mask) {
  uint64_t w[sizeof(V) / 8];
  std::memcpy(w, &mask, sizeof w);
  uint64_t all = ~0ull;
  for (uint64_t x : w) all &= x;
  return all == ~0ull;
}

// One quarter row of 32-bit pixels (B, G, R, A bytes): 64 destination pixels from two source
// rows of 128, eight blocks at a time. A block of four pixels, S the sum of its alphas:
//   S = 0      -> 0
//   otherwise  -> B, G, R = sum(c x A) / S, A = S / 4
// the alpha-weighted 2 x 2 average. Where the four alphas are equal it is the plain mean of
// every channel, taken without a division when all eight blocks are so (opaque, uniformly
// translucent and transparent areas: nearly every block of a painted layer). The sums are below
// 2^18 and S at most 1020, so a float quotient truncates to the exact one (its error is far
// below 1 / S).
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void Reduce32Row(const uint32_t* s0, const uint32_t* s1, uint32_t* d) {
  const U32x8 even = {0, 2, 4, 6, 8, 10, 12, 14};
  const U32x8 odd = {1, 3, 5, 7, 9, 11, 13, 15};
  const U32x8 lo = U32x8{} + 0x00FF00FFu;
  for (int j = 0; j < kQuarter; j += 8) {
    U32x8 t0, t1, b0, b1;
    std::memcpy(&t0, s0 + 2 * j, 32);
    std::memcpy(&t1, s0 + 2 * j + 8, 32);
    std::memcpy(&b0, s1 + 2 * j, 32);
    std::memcpy(&b1, s1 + 2 * j + 8, 32);
    const U32x8 p0 = __builtin_shuffle(t0, t1, even), p1 = __builtin_shuffle(t0, t1, odd);
    const U32x8 p2 = __builtin_shuffle(b0, b1, even), p3 = __builtin_shuffle(b0, b1, odd);
    const U32x8 a0 = p0 >> 24, a1 = p1 >> 24, a2 = p2 >> 24, a3 = p3 >> 24;
    U32x8 out;
    if (AllSet((a0 == a1) & (a0 == a2) & (a0 == a3))) {
      // B and R, then G and A, two channels a lane in 16-bit halves (each sum at most 1020).
      const U32x8 br = (((p0 & lo) + (p1 & lo) + (p2 & lo) + (p3 & lo)) >> 2) & lo;
      const U32x8 ga = (((p0 >> 8 & lo) + (p1 >> 8 & lo) + (p2 >> 8 & lo) + (p3 >> 8 & lo)) >> 2) & lo;
      out = (br | ga << 8) & (U32x8)(a0 != 0);
    } else {
      const U32x8 s = a0 + a1 + a2 + a3;
      const F32x8 sf = __builtin_convertvector((I32x8)(s | ((U32x8)(s == 0) & 1)), F32x8);
      auto channel = [&](int shift) __attribute__((always_inline)) {
        const U32x8 n = (p0 >> shift & 255) * a0 + (p1 >> shift & 255) * a1 +
                        (p2 >> shift & 255) * a2 + (p3 >> shift & 255) * a3;
        return (U32x8)__builtin_convertvector(__builtin_convertvector((I32x8)n, F32x8) / sf, I32x8);
      };
      out = (channel(0) | channel(8) << 8 | channel(16) << 16 | (s >> 2) << 24) & (U32x8)(s != 0);
    }
    std::memcpy(d + j, &out, 32);
  }
}

typedef uint64_t U64x4 __attribute__((vector_size(32)));

// floor(n / t) in each 32-bit lane, for n below 2^32 and t in 1..65535 whose quotient is at
// most 65535; rcp holds 1 / t as floats. The float estimate is within 0.02 of n / t (three
// roundings of 2^-24 each on a quotient below 2^16), so its truncation is the quotient or one off
// either way, which the remainder n - q t (exact in 32 bits, between -t and 2t) puts right.
inline __attribute__((always_inline)) U32x8 Quotient(U32x8 n, U32x8 t, F32x8 rcp) {
  const F32x8 nf = __builtin_convertvector((I32x8)(n >> 16), F32x8) * 65536.0f +
                   __builtin_convertvector((I32x8)(n & 0xFFFF), F32x8);
  U32x8 q = (U32x8)__builtin_convertvector(nf * rcp, I32x8);
  const I32x8 r = (I32x8)(n - q * t);
  q += (U32x8)(r < 0);           // -1 where the estimate was one too many
  q -= (U32x8)(r >= (I32x8)t);  // -1 where it was one too few
  return q;
}

// One quarter row of 64-bit pixels (16-bit B, G, R, A), four blocks at a time. A block of four
// pixels, S the sum of the alphas:
//   S = 0               -> 0
//   four alphas equal   -> the plain mean of every channel (A = S / 4)
//   otherwise           -> t = S / 4; 0 when t = 0, else each colour channel
//                          sum(c x floor(A / 4)) / t and A = t
// The weighted sums stay below 2^32 (4 x 65535 x 16383) and are worked in 32-bit halves of the
// pixel lanes, B and R together, G in the low half; t is below 2^16.
VELMIO_TARGET_CLONES("avx2", "default")
void Reduce64Row(const uint64_t* s0, const uint64_t* s1, uint64_t* d) {
  const U64x4 even = {0, 2, 4, 6}, odd = {1, 3, 5, 7};
  const U64x4 lo = U64x4{} + 0x0000FFFF0000FFFFull;
  for (int j = 0; j < kQuarter; j += 4) {
    U64x4 t0, t1, b0, b1;
    std::memcpy(&t0, s0 + 2 * j, 32);
    std::memcpy(&t1, s0 + 2 * j + 4, 32);
    std::memcpy(&b0, s1 + 2 * j, 32);
    std::memcpy(&b1, s1 + 2 * j + 4, 32);
    const U64x4 p0 = __builtin_shuffle(t0, t1, even), p1 = __builtin_shuffle(t0, t1, odd);
    const U64x4 p2 = __builtin_shuffle(b0, b1, even), p3 = __builtin_shuffle(b0, b1, odd);
    const U64x4 a0 = p0 >> 48, a1 = p1 >> 48, a2 = p2 >> 48, a3 = p3 >> 48;
    const U64x4 same = (U64x4)((a0 == a1) & (a0 == a2) & (a0 == a3));
    // B and R, then G and A, two channels a lane in 32-bit halves (each sum below 2^18).
    const U64x4 br = (((p0 & lo) + (p1 & lo) + (p2 & lo) + (p3 & lo)) >> 2) & lo;
    const U64x4 ga = (((p0 >> 16 & lo) + (p1 >> 16 & lo) + (p2 >> 16 & lo) + (p3 >> 16 & lo)) >> 2) & lo;
    const U64x4 mean = (br | ga << 16) & (U64x4)(a0 != 0);
    if (AllSet(same)) {
      std::memcpy(d + j, &mean, 32);
      continue;
    }
    const U64x4 t = (a0 + a1 + a2 + a3) >> 2;
    const U64x4 t1s = t | ((U64x4)(t == 0) & 1);  // no division by 0; those lanes end as 0
    const U32x8 tt = (U32x8)(t1s | t1s << 32);
    const F32x8 rcp = 1.0f / __builtin_convertvector((I32x8)tt, F32x8);
    // Each pixel's weight floor(A / 4) in both halves of its lane.
    auto weight = [](U64x4 a) __attribute__((always_inline)) { return (U32x8)((a >> 2) | (a >> 2) << 32); };
    const U32x8 w0 = weight(a0), w1 = weight(a1), w2 = weight(a2), w3 = weight(a3);
    const U32x8 nbr = (U32x8)(p0 & lo) * w0 + (U32x8)(p1 & lo) * w1 + (U32x8)(p2 & lo) * w2 + (U32x8)(p3 & lo) * w3;
    const U32x8 ng = (U32x8)(p0 >> 16 & 0xFFFF) * w0 + (U32x8)(p1 >> 16 & 0xFFFF) * w1 +
                     (U32x8)(p2 >> 16 & 0xFFFF) * w2 + (U32x8)(p3 >> 16 & 0xFFFF) * w3;
    const U64x4 qbr = (U64x4)Quotient(nbr, tt, rcp) & lo;
    const U64x4 qg = (U64x4)Quotient(ng, tt, rcp) & 0xFFFF;
    const U64x4 weighted = (qbr | qg << 16 | t << 48) & (U64x4)(t != 0);
    const U64x4 out = (mean & same) | (weighted & ~same);
    std::memcpy(d + j, &out, 32);
  }
}

// The value a 1-bit block of n set pixels stands for, indexed by the two bits of the top row
// (bits 0, 1) and of the bottom row (bits 2, 3).
constexpr uint8_t kBitBlock[16] = {0,  64,  64,  128, 64,  128, 128, 192,
                                   64, 128, 128, 192, 128, 192, 192, 255};

// A 1-bit tile (rows of 16 bytes) into an 8-bit quarter: a pair of bytes from two rows gives
// four destination pixels.
void BltMipmapBits(const uint8_t* src, TBpp8* dst) {
  for (int r = 0; r < kQuarter; ++r) {
    const uint8_t* top = src + size_t(r) * 32;
    const uint8_t* bottom = top + 16;
    uint8_t* out = &dst[size_t(r) * kTile].v;
    for (int b = 0; b < 16; ++b) {
      const uint32_t t = top[b], u = bottom[b];
      for (int k = 0; k < 4; ++k) {
        out[b * 4 + k] = kBitBlock[((t >> (2 * k)) & 3) | (((u >> (2 * k)) & 3) << 2)];
      }
    }
  }
}

// The tile of src that holds pixel (x, y) as its first pixel and its flat colour; null and 0
// outside src.
template <class Tiled, class P = typename Tiled::PixelType>
const P* Probe(const Tiled* img, int x, int y, P* flat) {
  *flat = P{};
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(img->Width()) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(img->Height())) {
    return nullptr;
  }
  const int c = x / kTile, r = y / kTile;
  *flat = img->Color(c, r);
  const auto* t = img->Tile(c, r);
  return t != nullptr ? t->PixelAddress(x % kTile, y % kTile) : nullptr;
}

thread_local const CMipmapBoostKnownCells* tlKnownCells = nullptr;

// An update of levels that are optimised right after it (see CMipmapBoostKnownCells): a
// destination tile made only of zero quarters would be written with 0 and then freed as uniform,
// so it is made flat 0 at once. A quarter is zero when its source cell is kZero (level 1), was
// made flat 0 this way one level down (it stands for the tile of zeros the writes would have left
// there), or has no storage and is flat 0. The next level reads a cell made so as those zeros.
struct CZeroGroups {
  int64_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;  // the source tiles of the level's update
  const std::vector<char>* below = nullptr;  // the level below's `made`; null at level 1
  std::vector<char> made;                  // per destination cell: made flat 0 here
};

// Whether source cell i stands for zeros made flat one level down.
inline bool MadeBelow(const CZeroGroups& g, int i) {
  return g.below != nullptr && i >= 0 && size_t(i) < g.below->size() && (*g.below)[size_t(i)] != 0;
}

// Whether a member of the group at (gx, gy) lies past the source grid: a group cut by the grid's
// last odd column or row has no job there, and its quarters of the destination tile keep what
// that tile held.
template <class Tiled>
bool PastGrid(const Tiled* src, int64_t c, int64_t r) {
  return c >= src->Columns() || r >= src->Rows();
}

// Whether the 2 x 2 group of source tiles at (gx, gy) lies inside the update and every one of
// them is a zero quarter. A group cut by the grid's edge counts when its members inside the grid
// are inside the update and zero quarters, and the destination tile has no storage and is flat 0:
// the first job would make it from that 0 (its quarters past the grid stay 0), and the Optimize
// frees it as uniform. Over storage or another colour, the quarters past the grid would keep
// pixels that this does not know.
template <class Tiled, class P = typename Tiled::PixelType>
bool ZeroGroup(const Tiled* dst, const Tiled* src, int gx, int gy, const CZeroGroups& g) {
  if (gx < g.c0 || gy < g.r0) return false;
  const bool cutX = PastGrid(src, gx + 1, gy), cutY = PastGrid(src, gx, gy + 1);
  if ((!cutX && gx + 1 >= g.c1) || (!cutY && gy + 1 >= g.r1)) return false;
  if (cutX || cutY) {
    P f{};
    if (Probe(dst, int(int64_t(gx / 2) * kTile), int(int64_t(gy / 2) * kTile), &f) != nullptr || !(f == P{})) {
      return false;
    }
  }
  for (int k = 0; k < 4; ++k) {
    const int c = gx + (k & 1), r = gy + (k >> 1);
    if (PastGrid(src, c, r)) continue;
    const int i = src->CellIndex(c, r);
    if (g.below != nullptr ? MadeBelow(g, i)
                           : CMipmapBoostKnownCells::Known(src, i) == CMipmapBoostKnownCells::kZero) {
      continue;
    }
    P f{};
    if (Probe(src, c * kTile, r * kTile, &f) != nullptr || !(f == P{})) return false;
  }
  return true;
}

// The destination tile of a zero group left as its Optimize would leave it after the group's
// jobs: flat 0, with the changes those jobs count (see MakeJob: a job over an empty source tile
// runs only once the destination has storage, and then counts twice; one over a cell made flat
// below runs as over its tile of zeros and counts once; a member past the grid has no job);
// untouched when no job would run.
template <class Tiled, class P = typename Tiled::PixelType>
void FlattenZeroGroup(Tiled* dst, const Tiled* src, int gx, int gy, CZeroGroups& g) {
  const int i = dst->CellIndex(gx / 2, gy / 2);
  if (i < 0) return;
  bool stored = dst->TileAt(i) != nullptr;
  uint64_t counts = 0;
  for (int k = 0; k < 4; ++k) {
    const int c = gx + (k & 1), r = gy + (k >> 1);
    if (PastGrid(src, c, r)) continue;
    P f{};
    const P* s = Probe(src, c * kTile, r * kTile, &f);
    if (s == nullptr && f == P{} && !MadeBelow(g, src->CellIndex(c, r))) {
      counts += stored ? 2 : 0;
    } else {
      counts += 1;
      stored = true;
    }
  }
  if (!stored) return;
  const uint64_t before = dst->Counter(i).count;
  dst->SetTileColor(gx / 2, gy / 2, P{});
  dst->Counter(i).count = before + (dst->NoCount() ? 0 : counts);
  g.made[size_t(i)] = 1;
}

// The job of source tile (tx, ty) into dst, with dst's tile allocated; false when skipped.
// all: the source tiles (tx, ty) .. (tx + 1, ty + 1), one destination tile, all take part in this
// level's update in that order, so that a tile the first one makes needs no fill (every quarter
// of it is written before anyone reads it).
// groups: the level's zero groups, with an Optimize to follow; zeroCells: the previous level's
// CZeroGroups::made.
template <class Tiled, class P = typename Tiled::PixelType>
bool MakeJob(Tiled* dst, const Tiled* src, int tx, int ty, bool all,
             typename CMipmapBoostTread<P>::Param* job, CZeroGroups* groups,
             const std::vector<char>* zeroCells) {
  if (groups != nullptr && ZeroGroup(dst, src, tx & ~1, ty & ~1, *groups)) {
    if (tx % 2 == 0 && ty % 2 == 0) FlattenZeroGroup(dst, src, tx, ty, *groups);
    return false;
  }
  const char known = CMipmapBoostKnownCells::Known(src, src->CellIndex(tx, ty));
  if (known == CMipmapBoostKnownCells::kDone) return false;
  P f{};
  const P* s = Probe(src, int(int64_t(tx) * kTile), int(int64_t(ty) * kTile), &f);
  const bool zeroTile = zeroCells != nullptr && (*zeroCells)[size_t(src->CellIndex(tx, ty))] != 0;
  // An empty source tile over a destination tile without storage: nothing to do. The cell is
  // probed at its first pixel, not at the quarter's: a quarter can lie past the level's edge (a
  // level not yet sized to a grown source) while its tile has storage, and a sibling skipped
  // there would leave that quarter of a tile made for overwriting unwritten.
  if (s == nullptr && f == P{} && !zeroTile) {
    P df{};
    if (dst->PixelAddressTC(int(int64_t(tx / 2) * kTile), int(int64_t(ty / 2) * kTile), &df) == nullptr) {
      return false;
    }
  }
  // A sibling done already would leave its quarter unwritten.
  auto done = [&](int c, int r) {
    return CMipmapBoostKnownCells::Known(src, src->CellIndex(c, r)) == CMipmapBoostKnownCells::kDone;
  };
  const bool whole = all && tx % 2 == 0 && ty % 2 == 0 && !done(tx + 1, ty) && !done(tx, ty + 1) &&
                     !done(tx + 1, ty + 1);
  auto* t = whole ? dst->TileAllocForOverwrite(tx / 2, ty / 2) : dst->TileAlloc(tx / 2, ty / 2);
  if (t == nullptr) return false;
  if (s != nullptr && known == CMipmapBoostKnownCells::kZero) {
    s = nullptr;
    f = P{};
  }
  *job = {s, t->PixelAddress(kQuarter * (tx % 2), kQuarter * (ty % 2)), f};
  return true;
}

// Whether source tile (tx, ty) starts a 2 x 2 group that lies wholly in the columns [c0, c1)
// and rows [r0, r1) of a level's update.
inline bool GroupInside(int64_t tx, int64_t ty, int64_t c1, int64_t r1) {
  return tx + 1 < c1 && ty + 1 < r1;
}

// The tiles of level i - 1 that hold a pixel of the source rectangle, clipped to that level's
// grid (tiles outside it would find nothing and be skipped).
NRECT LevelTiles(int x, int y, int w, int h, int i, int64_t* count) {
  NRECT t(x, y, w, h);
  t.AlignDiv(kTile << (i - 1));
  *count = int64_t(t.width) * t.height;
  return t;
}

// Whether the owner of m's source optimises after the update (zero groups are then made at every
// level).
template <class Pyramid>
bool ZeroGroupsOn(const Pyramid& m) {
  return CMipmapBoostKnownCells::Optimized(m.source);
}

// The zero groups of one level's update from src into dst over the source tiles `tiles`, below:
// the previous level's groups (null at level 1).
template <class Tiled>
void ZeroGroupsOf(const Tiled* dst, const Tiled* src, const NRECT& tiles, const CZeroGroups* below,
                  CZeroGroups* g) {
  g->r0 = std::max(tiles.y, 0);
  g->r1 = std::min<int64_t>(int64_t(tiles.y) + tiles.height, src->Rows());
  g->c0 = std::max(tiles.x, 0);
  g->c1 = std::min<int64_t>(int64_t(tiles.x) + tiles.width, src->Columns());
  g->below = below != nullptr ? &below->made : nullptr;
  g->made.assign(size_t(std::max(dst->Count(), 0)), 0);
}

template <class Tiled>
void UpdateTiles(Tiled* dst, const Tiled* src, const NRECT& tiles, CZeroGroups* groups = nullptr,
                 const std::vector<char>* zeroCells = nullptr) {
  using P = typename Tiled::PixelType;
  const int64_t r0 = std::max(tiles.y, 0), r1 = std::min<int64_t>(int64_t(tiles.y) + tiles.height, src->Rows());
  const int64_t c0 = std::max(tiles.x, 0), c1 = std::min<int64_t>(int64_t(tiles.x) + tiles.width, src->Columns());
  for (int64_t ty = r0; ty < r1; ++ty) {
    for (int64_t tx = c0; tx < c1; ++tx) {
      typename CMipmapBoostTread<P>::Param job;
      if (MakeJob(dst, src, int(tx), int(ty), GroupInside(tx, ty, c1, r1), &job, groups, zeroCells)) {
        CMipmapBoost::BltMipmap(job.src, job.dst, job.flat);
      }
    }
  }
}

template <class Pyramid>
void UpdateSerial(Pyramid& m, int x, int y, int w, int h) {
  if (m.source == nullptr) return;
  CZeroGroups groups[2];  // this level's and the one below
  const bool zero = ZeroGroupsOn(m);
  for (int i = 1; i <= 10; ++i) {
    if (m.levels[i] == nullptr) return;
    const auto* src = i == 1 ? m.source : m.levels[i - 1];
    int64_t n = 0;
    const NRECT tiles = LevelTiles(x, y, w, h, i, &n);
    CZeroGroups& g = groups[i & 1];
    const CZeroGroups* below = i > 1 ? &groups[(i - 1) & 1] : nullptr;
    if (zero) ZeroGroupsOf(m.levels[i], src, tiles, below, &g);
    UpdateTiles(m.levels[i], src, tiles, zero ? &g : nullptr, zero && below ? &below->made : nullptr);
  }
}

template <class Pyramid>
void UpdateParallel(Pyramid& m, int x, int y, int w, int h) {
  using Tiled = std::remove_pointer_t<decltype(m.source)>;
  using P = typename Tiled::PixelType;
  using Job = CMipmapBoostTread<P>;
  std::vector<typename Job::Param> params;
  if (m.source == nullptr) return;
  CZeroGroups groups[2];  // this level's and the one below
  const bool zero = ZeroGroupsOn(m);
  for (int i = 1; i <= 10; ++i) {
    if (m.levels[i] == nullptr) return;
    Tiled* dst = m.levels[i];
    const Tiled* src = i == 1 ? m.source : m.levels[i - 1];
    int64_t n = 0;
    const NRECT tiles = LevelTiles(x, y, w, h, i, &n);
    const CZeroGroups* below = i > 1 ? &groups[(i - 1) & 1] : nullptr;
    if (zero) ZeroGroupsOf(dst, src, tiles, below, &groups[i & 1]);
    CZeroGroups* levelGroups = zero ? &groups[i & 1] : nullptr;
    const std::vector<char>* zeroCells = zero && below != nullptr ? &below->made : nullptr;
    // Brush-sized edits pay no thread start.
    if (n < 16) {
      UpdateTiles(dst, src, tiles, levelGroups, zeroCells);
      continue;
    }
    params.clear();
    const int64_t r1 = std::min<int64_t>(int64_t(tiles.y) + tiles.height, src->Rows());
    const int64_t c1 = std::min<int64_t>(int64_t(tiles.x) + tiles.width, src->Columns());
    for (int64_t ty = std::max(tiles.y, 0); ty < r1; ++ty) {
      for (int64_t tx = std::max(tiles.x, 0); tx < c1; ++tx) {
        typename Job::Param job;
        if (MakeJob(dst, src, int(tx), int(ty), GroupInside(tx, ty, c1, r1), &job, levelGroups, zeroCells)) {
          params.push_back(job);
        }
      }
    }
    NRun_Once<Job>(params, 0);
  }
}

// ---- Whole-pyramid update of 8-bit levels, per destination tile ----

// A source tile for the whole update: storage (taken through the writable access, which counts
// a change) or none, and the flat colour; outside the grid, none and the clear colour.
struct Quad {
  const uint8_t* bits = nullptr;  // 1-bit storage
  const TBpp8* bytes = nullptr;   // 8-bit storage
  uint8_t flat = 0;               // the level value of the flat colour
};

Quad SourceTile(CImageTile<CImage8, 128>* l, int c, int r) {
  Quad q;
  if (l->CellIndex(c, r) < 0) {
    q.flat = l->ClearColor().v;
    return q;
  }
  TBpp8 f{};
  q.bytes = l->PixelAddressTC(c * kTile, r * kTile, &f);
  q.flat = f.v;
  return q;
}

Quad SourceTile(CImageTile<CImage1, 128>* l, int c, int r) {
  Quad q;
  if (l->CellIndex(c, r) < 0) {
    q.flat = l->ClearColor().v & 1 ? 255 : 0;
    return q;
  }
  if (l->Tile(c, r) != nullptr) q.bits = &l->TileAlloc(c, r)->Pixels()->v;
  q.flat = l->Color(c, r).v & 1 ? 255 : 0;
  return q;
}

// D's tiles from L's, L at least a tile wide and high. loop: the loop pyramid's rules (a tile
// is emptied when none of its sources has storage, and a source without storage gives 0).
template <class Source>
void UpdateByDestination(CImageTile<CImage8, 128>* d, Source* l, bool loop) {
  for (int j = 0; j < d->Rows(); ++j) {
    for (int k = 0; k < d->Columns(); ++k) {
      Quad q[4];
      bool stored = false, flatZero = true;
      for (int i = 0; i < 4; ++i) {
        q[i] = SourceTile(l, 2 * k + (i & 1), 2 * j + (i >> 1));
        stored = stored || q[i].bits != nullptr || q[i].bytes != nullptr;
        flatZero = flatZero && q[i].flat == 0;
      }
      if (!stored && (loop || flatZero)) {
        d->ClearTile(k, j);
        continue;
      }
      CImage8* t = d->TileAlloc(k, j);
      if (t == nullptr) continue;
      for (int i = 0; i < 4; ++i) {
        TBpp8* quarter = t->PixelAddress(kQuarter * (i & 1), kQuarter * (i >> 1));
        if (q[i].bits != nullptr) {
          BltMipmapBits(q[i].bits, quarter);
        } else {
          CMipmapBoost::BltMipmap(q[i].bytes, quarter, TBpp8{uint8_t(loop ? 0 : q[i].flat)});
        }
      }
    }
  }
}

bool TileSized(const CImageTile<CImage8, 128>* l) { return l->Width() >= kTile && l->Height() >= kTile; }

}  // namespace

CMipmapBoostKnownCells::CMipmapBoostKnownCells(const void* source, const std::vector<char>* cells, bool optimized)
    : source_(source), cells_(cells), outer_(tlKnownCells), optimized_(optimized) {
  tlKnownCells = this;
}

CMipmapBoostKnownCells::~CMipmapBoostKnownCells() { tlKnownCells = outer_; }

char CMipmapBoostKnownCells::Known(const void* source, int i) {
  for (const CMipmapBoostKnownCells* z = tlKnownCells; z != nullptr; z = z->outer_) {
    if (z->source_ == source) {
      return z->cells_ != nullptr && i >= 0 && size_t(i) < z->cells_->size() ? (*z->cells_)[size_t(i)] : 0;
    }
  }
  return 0;
}

bool CMipmapBoostKnownCells::Optimized(const void* source) {
  for (const CMipmapBoostKnownCells* z = tlKnownCells; z != nullptr; z = z->outer_) {
    if (z->source_ == source) return z->optimized_;
  }
  return false;
}

template <class P>
void CMipmapBoostTread<P>::Func(void* job) {
  int i = 0, n = 0, code = 0;
  const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, i, n, code));
  CMipmapBoost::BltMipmap(p->src, p->dst, p->flat);
}

template struct CMipmapBoostTread<TBpp8>;
template struct CMipmapBoostTread<TBpp16>;
template struct CMipmapBoostTread<TBpp32>;
template struct CMipmapBoostTread<TBpp64>;

// ---- Reductions ----

void CMipmapBoost::BltMipmap(const TBpp8* src, TBpp8* dst, TBpp8 flat) {
  if (src == nullptr) return FillQuarterRows(dst, flat);
  for (int r = 0; r < kQuarter; ++r) {
    const uint8_t* s0 = &src[size_t(r) * 2 * kTile].v;
    const uint8_t* s1 = s0 + kTile;
    uint8_t* d = &dst[size_t(r) * kTile].v;
    for (int c = 0; c < kQuarter; ++c) {
      d[c] = uint8_t((uint32_t(s0[2 * c]) + s0[2 * c + 1] + s1[2 * c] + s1[2 * c + 1]) >> 2);
    }
  }
}

void CMipmapBoost::BltMipmap(const TBpp16* src, TBpp16* dst, TBpp16 flat) {
  if (src == nullptr) return FillQuarterRows(dst, flat);
  for (int r = 0; r < kQuarter; ++r) {
    const TBpp16* s0 = src + size_t(r) * 2 * kTile;
    const TBpp16* s1 = s0 + kTile;
    TBpp16* d = dst + size_t(r) * kTile;
    for (int c = 0; c < kQuarter; ++c) {
      d[c].v = uint16_t((uint32_t(s0[2 * c].v) + s0[2 * c + 1].v + s1[2 * c].v + s1[2 * c + 1].v) >> 2);
    }
  }
}

void mipmap_detail::ReduceQuarter32(const TBpp32* tile, TBpp32* dst) {
  for (int r = 0; r < kQuarter; ++r) {
    const uint32_t* s0 = reinterpret_cast<const uint32_t*>(tile + size_t(r) * 2 * kTile);
    Reduce32Row(s0, s0 + kTile, reinterpret_cast<uint32_t*>(dst + size_t(r) * kTile));
  }
}

void CMipmapBoost::BltMipmap(const TBpp32* src, TBpp32* dst, TBpp32 flat) {
  if (src == nullptr) return FillQuarterRows(dst, flat);
  mipmap_detail::ReduceQuarter32(src, dst);
}

void CMipmapBoost::BltMipmap(const TBpp64* src, TBpp64* dst, TBpp64 flat) {
  if (src == nullptr) return FillQuarterRows(dst, flat);
  for (int r = 0; r < kQuarter; ++r) {
    const uint64_t* s0 = reinterpret_cast<const uint64_t*>(src + size_t(r) * 2 * kTile);
    Reduce64Row(s0, s0 + kTile, reinterpret_cast<uint64_t*>(dst + size_t(r) * kTile));
  }
}

// ---- Per-tile and rectangle updates ----

void CMipmapBoost::Update(CImageTile<CImage8, 128>* dst, const CImageTile<CImage8, 128>* src,
                          const NRECT& tiles) {
  if (dst != nullptr && src != nullptr) UpdateTiles(dst, src, tiles);
}
void CMipmapBoost::Update(CImageTile<CImage16, 128>* dst, const CImageTile<CImage16, 128>* src,
                          const NRECT& tiles) {
  if (dst != nullptr && src != nullptr) UpdateTiles(dst, src, tiles);
}
void CMipmapBoost::Update(CImageTile<CImage32, 128>* dst, const CImageTile<CImage32, 128>* src,
                          const NRECT& tiles) {
  if (dst != nullptr && src != nullptr) UpdateTiles(dst, src, tiles);
}
void CMipmapBoost::Update(CImageTile<CImage64, 128>* dst, const CImageTile<CImage64, 128>* src,
                          const NRECT& tiles) {
  if (dst != nullptr && src != nullptr) UpdateTiles(dst, src, tiles);
}

void CMipmapBoost::Update(CMipmapTile8& m, int x, int y, int w, int h) { UpdateSerial(m, x, y, w, h); }
void CMipmapBoost::Update(CMipmapTile32& m, int x, int y, int w, int h) { UpdateSerial(m, x, y, w, h); }
void CMipmapBoost::Update(CMipmapTile64& m, int x, int y, int w, int h) { UpdateSerial(m, x, y, w, h); }
bool CMipmapBoost::Update(CMipmapTile16& m, int x, int y, int w, int h) { return m.Update(x, y, w, h, 10); }

void CMipmapBoost::UpdateMT(CMipmapTile8& m, int x, int y, int w, int h) { UpdateParallel(m, x, y, w, h); }
void CMipmapBoost::UpdateMT(CMipmapTile16& m, int x, int y, int w, int h) { UpdateParallel(m, x, y, w, h); }
void CMipmapBoost::UpdateMT(CMipmapTile32& m, int x, int y, int w, int h) { UpdateParallel(m, x, y, w, h); }
void CMipmapBoost::UpdateMT(CMipmapTile64& m, int x, int y, int w, int h) { UpdateParallel(m, x, y, w, h); }
void CMipmapBoost::UpdateMT(CMipmapTile8& m, const NRECT& r) { UpdateMT(m, r.x, r.y, r.width, r.height); }
void CMipmapBoost::UpdateMT(CMipmapTile16& m, const NRECT& r) { UpdateMT(m, r.x, r.y, r.width, r.height); }
void CMipmapBoost::UpdateMT(CMipmapTile32& m, const NRECT& r) { UpdateMT(m, r.x, r.y, r.width, r.height); }
void CMipmapBoost::UpdateMT(CMipmapTile64& m, const NRECT& r) { UpdateMT(m, r.x, r.y, r.width, r.height); }
void CMipmapBoost::UpdateMT(CMipmapTile8& m) {
  if (m.source != nullptr) UpdateMT(m, 0, 0, m.source->Width(), m.source->Height());
}
void CMipmapBoost::UpdateMT(CMipmapTile16& m) {
  if (m.source != nullptr) UpdateMT(m, 0, 0, m.source->Width(), m.source->Height());
}
void CMipmapBoost::UpdateMT(CMipmapTile32& m) {
  if (m.source != nullptr) UpdateMT(m, 0, 0, m.source->Width(), m.source->Height());
}
void CMipmapBoost::UpdateMT(CMipmapTile64& m) {
  if (m.source != nullptr) UpdateMT(m, 0, 0, m.source->Width(), m.source->Height());
}

// ---- Whole-pyramid updates ----

void CMipmapBoost::Update(CMipmapTile8& m) {
  if (m.source == nullptr) return;
  m.ResizeLevels();
  for (int i = 0; i < 10; ++i) {
    CImageTile<CImage8, 128>* l = i == 0 ? m.source : m.levels[i];
    CImageTile<CImage8, 128>* d = m.levels[i + 1];
    if (l == nullptr || d == nullptr) continue;
    if (TileSized(l)) {
      UpdateByDestination(d, l, false);
    } else if (i == 0) {
      CMipmapTile8::CreateMipmapFirst(d, l);
    } else {
      CMipmapTile8::CreateMipmap(d, l);
    }
  }
}

void CMipmapBoost::Update(CMipmapTile1& m) {
  if (m.source == nullptr) return;
  m.ResizeLevels();
  if (m.levels[1] != nullptr) UpdateByDestination(m.levels[1], m.source, false);
  for (int i = 1; i < 10; ++i) {
    CImageTile<CImage8, 128>* l = m.levels[i];
    CImageTile<CImage8, 128>* d = m.levels[i + 1];
    if (l == nullptr || d == nullptr) continue;
    if (TileSized(l)) {
      UpdateByDestination(d, l, false);
    } else {
      CMipmapTile1::CreateMipmap(d, l);
    }
  }
}

void CMipmapBoost::Update(CMipmapTileLoop8& m) {
  if (m.source == nullptr) return;
  m.Resize();
  for (int i = 0; i < 10; ++i) {
    CImageTile<CImage8, 128>* l = i == 0 ? m.source : m.levels[i];
    CImageTile<CImage8, 128>* d = m.levels[i + 1];
    if (l == nullptr || d == nullptr) continue;
    if (TileSized(l)) {
      UpdateByDestination(d, l, true);
    } else {
      CMipmapTileLoop8::CreateMipmap(d, l);
    }
  }
}

}  // namespace kelm
