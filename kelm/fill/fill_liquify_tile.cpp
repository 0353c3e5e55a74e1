// The large liquify dab's tiles through an opacity stamp: the rows of FillLargeImpl's liquify
// branch with each pixel's opacity read from a stamp of the dab's falloff instead of weighed from
// the table, the field at each column's sample point laid out once per sample row with its column
// terms folded in, and the displacement update four pixels a step in AVX2 or eight in AVX-512
// (exact 64-bit differences, one rounding), a tile's rows in one call.
#include "kelm/fill/fill_liquify.h"

// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_small_shape.h"

namespace kelm {

namespace {

using circle_detail::R8;
using circle_detail::SqrtBelow;

// The widest radius stamped: its stamp holds R (2 R + 9) words, 1 MB at 512.
constexpr int64_t kStampMaxR = 512;
// The words of 0 before each stamp row (and past it): a row's steps may start up to three
// pixels before its span.
constexpr int64_t kStampLead = 4;
// The columns of a tile's clip and the three past it that a last block reads.
constexpr int kStampCols = 128 + 3;

// The opacities of a large dab without mask or texture, by pixel offset from its centre: they
// depend only on dx^2 + dy^2 (the falloff entry at 4 d2 / R, weighed at the opacity, then the
// ramp), so a stamp holds rows |dy| in [0, R), each the whole row dx in [-R, R] with four words of
// 0 before and past it, 0 outside the circle. Rows are made in order, when a tile first reads one
// at or past the first unmade: row a weighs only its pixels |dx| >= a and takes the others from
// the rows made before it (the opacity at (dx, a) is the one at (a, dx)), half the weighing of
// the circle. The key is everything the opacities follow from: the entries themselves (a table
// of the same address may hold other entries), the opacity, the radius and the ramp.
struct LiquifyStampOf {
  std::vector<uint64_t> table;
  uint32_t base = 0;
  int64_t R = 0;
  uint64_t ring = 0;
  bool aa = false;
  bool valid = false;
  int64_t pitch = 0;
  std::vector<uint16_t> v;
  int64_t madeRows = 0;  // rows [0, madeRows) are made
  std::vector<uint32_t> scratch;
  // Row |dy| = a's half width: the pixels with dx^2 < R^2 - a^2 are those with |dx| <= half[a].
  std::vector<int64_t> half;
  // The next row's last pixel off the ramp, SqrtBelow(R^2 - ring - a^2 + 1) at a = madeRows.
  int64_t offRamp = -1;

  bool Holds(const uint64_t* t, uint32_t b, int64_t r, uint64_t rg, bool a) const {
    return valid && b == base && r == R && rg == ring && a == aa &&
           std::memcmp(t, table.data(), table.size() * sizeof(uint64_t)) == 0;
  }
  void Reset(const uint64_t* t, uint32_t b, int64_t r, uint64_t rg, bool a) {
    table.assign(t, t + 4 * r);
    base = b;
    R = r;
    ring = rg;
    aa = a;
    pitch = 2 * r + 1 + 2 * kStampLead;
    v.resize(size_t(r * pitch));
    madeRows = 0;
    offRamp = SqrtBelow(r * r - int64_t(rg) + 1);
    scratch.resize(size_t(r + 1));
    half.resize(size_t(r));
    // SqrtBelow(r^2 - a^2) for each a, walked down from r - 1: it never rises with a.
    for (int64_t a = 0, k = r - 1; a < r; ++a) {
      while (k * k >= r * r - a * a) --k;
      half[size_t(a)] = k;
    }
    valid = true;
  }
  uint16_t* RowAt(int64_t a) { return v.data() + a * pitch + kStampLead; }
  // Row |dy| = a (rows before it made), as RowOpacities weighs the row's pixels: false (the stamp
  // unusable) where an opacity does not fit a word.
  bool Make(int64_t a, const CAirWords* words) {
    const int64_t RR = R * R;
    const int64_t k = half[size_t(a)];
    uint16_t* row = RowAt(a);
    std::fill(row - kStampLead, row - kStampLead + pitch, uint16_t{0});
    // |dx| < a: row dx at a, made before.
    const int64_t copied = std::min(a, k + 1);
    for (int64_t dx = 0; dx < copied; ++dx) row[R + dx] = row[R - dx] = RowAt(dx)[R + a];
    if (a <= k) {
      // |dx| in [a, k]: the weights of indices 4 (dx^2 + a^2) / R, then the ramp past the pixels
      // off it ((x - cx)^2 < R^2 - ring - a^2 + 1, as the large kernel has them).
      uint32_t* vs = scratch.data();
      const int m = int(k - a + 1);
      AirWeights(vs, m, table.data(), CAirIndex{R, 4 * a * a, 4, 8}.Advanced(a), base,
                 TAirWeight::kScale16, words);
      while (offRamp >= 0 && offRamp * offRamp >= RR - int64_t(ring) - a * a + 1) --offRamp;
      const int64_t off = aa ? offRamp : k;
      const int64_t flat = std::clamp<int64_t>(off - a + 1, 0, m);
      uint32_t over = 0;
      for (int i = 0; i < flat; ++i) over |= vs[i];
      for (int i = int(flat); i < m; ++i) {
        const int64_t dx = a + i;
        const int64_t d2 = dx * dx + a * a;
        if (uint64_t(RR - d2) < ring) vs[i] = uint32_t(uint64_t{vs[i]} * uint64_t(RR - d2) / ring);
        over |= vs[i];
      }
      if (over > 65535) {
        valid = false;
        return false;
      }
      for (int i = 0; i < m; ++i) row[R + a + i] = uint16_t(vs[i]);
      for (int i = 0; i < m; ++i) row[R - a - i] = uint16_t(vs[i]);
    }
    return true;
  }
  // Row |dy| = a, made with every row before it where not yet: null where the stamp cannot hold it.
  const uint16_t* Row(int64_t a, const CAirWords* words) {
    for (; madeRows <= a; ++madeRows) {
      if (!Make(madeRows, words)) return nullptr;
    }
    return RowAt(a);
  }
};

// One coordinate of LiquifySample's S for the types the stamped rows take (p the pixel's, c the
// centre's, dir the motion's along the axis): trunc(12 u / 10) = trunc(6 u / 5), the unsigned
// quotient by 5 as a multiply-high by ceil(2^66 / 5) (exact below 2^64; |6 u| stays below 2^36),
// spelt out: the compiler left some of these a division.
inline int64_t LiquifyAxis(TLiquifyType type, int64_t p, int64_t c, int dir) {
  if (type == LIQUIFY_PUSH) return p - (dir >> 15);
  const int64_t u = type == LIQUIFY_EXPANSION ? c - p : p - c;
  const uint64_t six = uint64_t(u < 0 ? -u : u) * 6;
  const uint64_t a = uint64_t(static_cast<unsigned __int128>(six) * 0xCCCCCCCCCCCCCCCDull >> 66);
  return p + (u < 0 ? -int64_t(a) : int64_t(a));
}

// A tile's sample columns: for each clip column j (and the steps past the clip that a sampled
// row is made in) where its sample point lies in the window, and its term of the x difference.
struct LiquifyTileCols {
  // The bits of 1.5 2^52 plus (S - P) 65536 along x.
  int64_t bias[kStampCols + 3];
  // The window column, held inside the window, and all ones where the sample point is inside it
  // (else 0): a sampled row is a load and a mask per column, without branches.
  int32_t held[kStampCols + 3];
  uint64_t keep[kStampCols + 3];
  // Per step of four columns from column 4 b: the window column of a four-entry load holding
  // all four samples (-1 where none does), and the permute that lays them out.
  int32_t blockLo[(kStampCols + 3) / 4];
  alignas(32) int32_t blockPerm[(kStampCols + 3) / 4][8];
  // The same per step of eight columns from column 8 b, for the AVX-512 rows: the window column of
  // an eight-entry load holding all eight samples (-1 where none does) and their places in it.
  int32_t blockLo8[(kStampCols + 3) / 8];
  alignas(64) int64_t blockPerm8[(kStampCols + 3) / 8][8];
};

// What the rows of one tile hold fixed, as LiquifyLargeTile has worked it out.
struct LiquifyTileRows {
  const LiquifyTileCols* cols;
  const CLiquifyWindow* w;
  TLiquifyType type;
  int y0, y1;                 // the clip's rows
  int clipX, cw;              // the clip's first column and width
  int64_t cx, cy, R;          // the centre within the tile, the radius
  int tileY, dabCY, dirY;     // the tile's first row; the dab's centre row and motion in the image
  const uint16_t* stamp;      // the stamp's row 0 at dx = -R (rows made for every row the clip reads)
  int64_t pitch;              // and their pitch
  const int64_t* half;        // the stamp's half widths
  uint64_t* pixels;           // the tile's first row
  int64_t width;              // and its pitch
  double inv;                 // 1 / k
  double halfK;               // (|k| - 1) / 2
  double invOut;              // 1 / k rounded away from zero (LiquifyOutward)
};

// A row's span, as FillLargeImpl has it ((x - cx)^2 < R^2 - dy^2) within the clip's columns,
// with the row's stamp values from xa and its sample row; false where the row takes no pixel.
struct LiquifyRowSpan {
  int64_t xa, xb, k, sy;
  const uint16_t* vs;
};

inline bool LiquifyRowSpanAt(const LiquifyTileRows& t, int y, LiquifyRowSpan& r) {
  const int64_t dy = y - t.cy;
  if (dy <= -t.R || dy >= t.R) return false;
  const int64_t a = dy < 0 ? -dy : dy;
  r.k = t.half[a];
  r.xa = std::max<int64_t>(t.clipX, t.cx - r.k);
  r.xb = std::min<int64_t>(int64_t{t.clipX} + t.cw, t.cx + r.k + 1);
  if (r.xa >= r.xb) return false;
  r.vs = t.stamp + a * t.pitch + (r.xa - t.cx + t.R);
  r.sy = LiquifyAxis(t.type, t.tileY + y, t.dabCY, t.dirY);
  return true;
}

#if defined(__x86_64__)
#define KELM_LIQUIFY_TILE_256 __attribute__((target("avx2,fma")))

// 1 / k rounded away from zero (2 <= |k| < 2^50): the least double of magnitude at least 1 / |k|.
inline double LiquifyOutward(int64_t k) {
  const double b = double(k < 0 ? -k : k);
  double r = 1.0 / b;
  if (std::fma(r, b, -1.0) < 0.0) r = std::nextafter(r, 1.0);
  return k < 0 ? -r : r;
}

constexpr int64_t kMagicBits = 0x4338000000000000;  // 1.5 2^52

// The sampled row's halves for one step of four columns: the field f moved up by 2^31 per half,
// the low one plus the column's bias (xs), the high one plus the bits of 1.5 2^52 (ys). A pixel's
// displacement moved up alike then comes off as one 64-bit difference per half.
KELM_LIQUIFY_TILE_256 inline void LiquifySampledStep(__m256i f, const int64_t* bias, int64_t* xs,
                                                     int64_t* ys) {
  const __m256i flip = _mm256_set1_epi32(INT32_MIN), low = _mm256_set1_epi64x(0xFFFFFFFF);
  const __m256i fz = _mm256_xor_si256(f, flip);
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(xs), _mm256_add_epi64(b, _mm256_and_si256(fz, low)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(ys),
                      _mm256_add_epi64(_mm256_set1_epi64x(kMagicBits), _mm256_srli_epi64(fz, 32)));
}

// The field at the sample points of clip columns j .. j + 3 in window row src (not null).
KELM_LIQUIFY_TILE_256 inline __m256i LiquifySampleBlock256(const uint64_t* src, const LiquifyTileCols& cols,
                                                           int j) {
  const int32_t lo = cols.blockLo[j / 4];
  if (lo >= 0) {
    // The four samples lie within four window columns: one load and a permute.
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + lo));
    const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.blockPerm[j / 4]));
    return _mm256_permutevar8x32_epi32(block, perm);
  }
  return _mm256_setr_epi64x(
      (long long)(src[cols.held[j]] & cols.keep[j]), (long long)(src[cols.held[j + 1]] & cols.keep[j + 1]),
      (long long)(src[cols.held[j + 2]] & cols.keep[j + 2]), (long long)(src[cols.held[j + 3]] & cols.keep[j + 3]));
}

// The sampled row of window row src (null: outside the window, the field 0) at n columns, four a
// step (n rounded up; cols holds the steps past the last column).
KELM_LIQUIFY_TILE_256 inline void LiquifySampleRow256(int64_t* xs, int64_t* ys, const uint64_t* src,
                                                      const LiquifyTileCols& cols, int n) {
  for (int j = 0; j < n; j += 4) {
    const __m256i f = src != nullptr ? LiquifySampleBlock256(src, cols, j) : _mm256_setzero_si256();
    LiquifySampledStep(f, cols.bias + j, xs + j, ys + j);
  }
}

// The columns' terms, four a step for n columns (n rounded up): for column j, u = u0 + du j
// (the expansion's cx - x, the contraction's x - cx; push: S - P is pushDS throughout) and the
// window column base + j + (S - P), with base held so that it stays in 32 bits and the column's
// hold to [-1, ww] is unchanged (|S - P| < 2^20 + 8, ww < 2^30). S - P = trunc(6 u / 5) as
// trunc(1.2 u + sign(u) / 10): 6 u / 5 is an integer or at least 1/5 from one, and 1.2 u in
// doubles is within 2^-30 of it for |u| < 2^21. Each step's block load and permute as
// LiquifySampleRow256 reads them (a step past the clip's columns may look at columns that no
// pixel uses: it only decides whether the step is loaded or gathered, not what a used column reads).
KELM_LIQUIFY_TILE_256 void LiquifyColumns256(LiquifyTileCols& cols, bool push, int32_t u0, int32_t du,
                                             int32_t pushDS, int32_t base, int32_t ww, int n) {
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  const __m256d sixFifths = _mm256_set1_pd(1.2), tenth = _mm256_set1_pd(0.1);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m128i minus1 = _mm_set1_epi32(-1), wwv = _mm_set1_epi32(ww), zero = _mm_setzero_si128();
  const __m128i lastCol = _mm_set1_epi32(std::max(ww - 1, 0));
  const __m256i magicBits = _mm256_set1_epi64x(kMagicBits);
  for (int j = 0; j < n; j += 4) {
    const __m128i jl = _mm_add_epi32(_mm_set1_epi32(j), lane);
    __m128i ds = _mm_set1_epi32(pushDS);
    if (!push) {
      const __m256d u = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(u0), _mm_mullo_epi32(jl, _mm_set1_epi32(du))));
      const __m256d t = _mm256_or_pd(_mm256_and_pd(u, signBit), tenth);
      ds = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(u, sixFifths), t));
    }
    const __m128i col = _mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(base), jl), ds);
    const __m128i at = _mm_min_epi32(_mm_max_epi32(col, minus1), wwv);
    const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(at, minus1), _mm_cmpgt_epi32(wwv, at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cols.held + j), _mm_min_epi32(_mm_max_epi32(at, zero), lastCol));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cols.keep + j), _mm256_cvtepi32_epi64(inside));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cols.bias + j),
                        _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(ds), 16), magicBits));
    // One load of the four window columns from the least, where they lie within four.
    __m128i lo = _mm_min_epi32(at, _mm_shuffle_epi32(at, _MM_SHUFFLE(2, 3, 0, 1)));
    lo = _mm_min_epi32(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    __m128i hi = _mm_max_epi32(at, _mm_shuffle_epi32(at, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi32(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    const int32_t l0 = _mm_cvtsi128_si32(lo), h0 = _mm_cvtsi128_si32(hi);
    const bool one = h0 - l0 <= 3 && l0 >= 0 && int64_t{l0} + 4 <= ww;
    cols.blockLo[j / 4] = one ? l0 : -1;
    const __m128i o2 = _mm_slli_epi32(_mm_sub_epi32(at, lo), 1);
    const __m128i o2b = _mm_add_epi32(o2, _mm_set1_epi32(1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(cols.blockPerm[j / 4]),
                       _mm256_setr_m128i(_mm_unpacklo_epi32(o2, o2b), _mm_unpackhi_epi32(o2, o2b)));
  }
}

// trunc(v e / k) for four pixels plus 1.5 2^52 (its low 32 bits the quotient's): with v e =
// sign (f |k| + r), 0 <= r < |k|, y = (v e - sign (|k| - 1) / 2) / k lies within
// (|k| - 1) / (2 |k|) of sign(k) sign f, at least 1 / (2 |k|) from a half-integer. v e and the
// half-integer sum are exact (a = |v e| with a + |k| < 2^51), so one fused product and sum gives
// them; the fused product with 1 / k plus 1.5 2^52 rounds once, to the integer nearest
// y (1 + d), |d| <= 2^-53: the quotient while |y| |k| < 2^52. The sign of v e is e's (an opacity
// of 0 gives +-0, and +-(|k| - 1) / (2 k) rounds to 0 either way).
KELM_LIQUIFY_TILE_256 inline __m256d LiquifyStampQuotient(__m256d v, __m256d e, __m256d inv,
                                                          __m256d halfK, __m256d negHalfK, __m256d magic) {
  const __m256d c = _mm256_blendv_pd(negHalfK, halfK, e);
  return _mm256_fmadd_pd(_mm256_fmadd_pd(v, e, c), inv, magic);
}

// Four pixels from clip column j: cur their displacements, vs their opacities. The field's
// halves minus the displacement's (each moved up by 2^31) are the bit patterns of 1.5 2^52 + the
// difference; e along x then needs 1.5 2^52 off, along y 1.5 2^52 - (S - P) 65536 (magicTy).
// Each half of the result wraps in 32 bits as the rule's narrowing does.
KELM_LIQUIFY_TILE_256 inline __m256i LiquifyStampStep(__m256i cur, __m128i v16, const int64_t* xs,
                                                      const int64_t* ys, __m256d inv, __m256d halfK,
                                                      __m256d negHalfK, __m256d magic, __m256d magicTy) {
  const __m256i flip = _mm256_set1_epi32(INT32_MIN), low = _mm256_set1_epi64x(0xFFFFFFFF);
  const __m256i cz = _mm256_xor_si256(cur, flip);
  const __m256i dx = _mm256_sub_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs)),
                                      _mm256_and_si256(cz, low));
  const __m256i dy = _mm256_sub_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys)),
                                      _mm256_srli_epi64(cz, 32));
  const __m256d ex = _mm256_sub_pd(_mm256_castsi256_pd(dx), magic);
  const __m256d ey = _mm256_sub_pd(_mm256_castsi256_pd(dy), magicTy);
  const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v16));
  const __m256i qx = _mm256_castpd_si256(LiquifyStampQuotient(v, ex, inv, halfK, negHalfK, magic));
  const __m256i qy = _mm256_castpd_si256(LiquifyStampQuotient(v, ey, inv, halfK, negHalfK, magic));
  return _mm256_add_epi32(cur, _mm256_blend_epi32(qx, _mm256_slli_epi64(qy, 32), 0xAA));
}

// Every row of the tile. A pixel at opacity 0 gets a quotient of 0 and keeps its displacement,
// as the rule leaves it, so a row's steps may cover pixels past the circle. Where they cannot (a
// span cut on both sides), a row of four pixels or more has its last four worked out first and
// stored last, over the step that overlaps them with the same values (each pixel's result
// follows from its own displacement only): masked stores only for rows under four pixels.
KELM_LIQUIFY_TILE_256 void LiquifyTileRows256(const LiquifyTileRows& t) {
  const __m256d inv = _mm256_set1_pd(t.inv), halfK = _mm256_set1_pd(t.halfK);
  const __m256d negHalfK = _mm256_set1_pd(-t.halfK);
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  const CLiquifyWindow& w = *t.w;
  // The sampled row, made again when the sample row changes (a row of the expansion shares its
  // sample row with its neighbours four times in five); with kStampLead columns before the
  // clip's first that steps starting before a span read (for pixels at opacity 0: any finite
  // value gives them a quotient of 0).
  alignas(32) int64_t xsAll[kStampLead + kStampCols + 3], ysAll[kStampLead + kStampCols + 3];
  int64_t* const xs = xsAll + kStampLead;
  int64_t* const ys = ysAll + kStampLead;
  std::fill(xsAll, xs, kMagicBits);
  std::fill(ysAll, ys, kMagicBits);
  int64_t sampledRow = 0;
  bool made = false;
  for (int y = t.y0; y < t.y1; ++y) {
    LiquifyRowSpan span;
    if (!LiquifyRowSpanAt(t, y, span)) continue;
    const int64_t xa = span.xa, xb = span.xb, k = span.k, sy = span.sy;
    const uint16_t* vs = span.vs;
    if (!made || sy != sampledRow) {
      const bool inside = uint64_t(sy - w.y) < uint64_t(w.h);
      LiquifySampleRow256(xs, ys, inside ? w.px + (sy - w.y) * w.w : nullptr, *t.cols, t.cw + 3);
      sampledRow = sy;
      made = true;
    }
    const __m256d magicTy = _mm256_set1_pd(6755399441055744.0 - double((sy - (t.tileY + y)) * 65536));
    // The steps: where the span ends at the circle's edge and the tile has room, they run on
    // past it (or start before it) over pixels at opacity 0, which keep their displacements.
    int64_t s0 = xa;
    int n = int(xb - xa);
    const int whole = (n + 3) & ~3;
    if (whole != n) {
      if (xb == t.cx + k + 1 && xa + whole <= t.width) {
        n = whole;
      } else if (xa == t.cx - k && xb - whole >= 0) {
        s0 = xb - whole;
        n = whole;
      }
    }
    vs += s0 - xa;
    const int j0 = int(s0 - t.clipX);
    auto* out = reinterpret_cast<long long*>(t.pixels + y * t.width + s0);
    const auto step = [&](int i, __m256i cur) KELM_LIQUIFY_TILE_256 {
      const __m128i v16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + i));
      return LiquifyStampStep(cur, v16, xs + j0 + i, ys + j0 + i, inv, halfK, negHalfK, magic, magicTy);
    };
    if ((n & 3) == 0) {
      for (int i = 0; i < n; i += 4) {
        const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), step(i, cur));
      }
      continue;
    }
    if (n < 4) {
      const __m256i live = _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(_mm_set1_epi32(n), lane));
      _mm256_maskstore_epi64(out, live, step(0, _mm256_maskload_epi64(out, live)));
      continue;
    }
    const __m256i last = step(n - 4, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + n - 4)));
    for (int i = 0; i + 4 <= n; i += 4) {
      const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), step(i, cur));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n - 4), last);
  }
}

bool HasLiquifyStamp256() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

#define KELM_LIQUIFY_TILE_512 __attribute__((target("avx2,fma,avx512f,avx512dq,avx512vl,avx512bw")))

// The eight-column loads of LiquifySampleRow512 for n columns (n a multiple of eight, the columns'
// terms made for them): a step is one load where all eight sample points lie inside the window
// within eight columns of each other.
KELM_LIQUIFY_TILE_512 void LiquifyBlocks8(LiquifyTileCols& cols, int32_t ww, int n) {
  for (int j = 0; j < n; j += 8) {
    const __m256i held = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols.held + j));
    const __m512i keep = _mm512_loadu_si512(cols.keep + j);
    // The least and the greatest window column, in every lane.
    __m256i lo = _mm256_min_epi32(held, _mm256_permute2x128_si256(held, held, 1));
    lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    __m256i hi = _mm256_max_epi32(held, _mm256_permute2x128_si256(held, held, 1));
    hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t l0 = _mm256_cvtsi256_si32(lo), h0 = _mm256_cvtsi256_si32(hi);
    const bool one = _mm512_test_epi64_mask(keep, keep) == 0xFF && h0 - l0 <= 7 && int64_t{l0} + 8 <= ww;
    cols.blockLo8[j / 8] = one ? l0 : -1;
    _mm512_store_si512(cols.blockPerm8[j / 8], _mm512_cvtepi32_epi64(_mm256_sub_epi32(held, lo)));
  }
}

// LiquifySampleRow256 eight columns a step (n a multiple of eight), the same words: a step within
// eight window columns one load and a permute, others as two steps of four.
KELM_LIQUIFY_TILE_512 void LiquifySampleRow512(int64_t* xs, int64_t* ys, const uint64_t* src,
                                               const LiquifyTileCols& cols, int n) {
  const __m512i flip = _mm512_set1_epi32(INT32_MIN), low = _mm512_set1_epi64(0xFFFFFFFF);
  const __m512i magicBits = _mm512_set1_epi64(kMagicBits);
  for (int j = 0; j < n; j += 8) {
    __m512i f = _mm512_setzero_si512();
    if (src != nullptr) {
      const int32_t lo = cols.blockLo8[j / 8];
      if (lo >= 0) {
        f = _mm512_permutexvar_epi64(_mm512_load_si512(cols.blockPerm8[j / 8]), _mm512_loadu_si512(src + lo));
      } else {
        f = _mm512_inserti64x4(_mm512_castsi256_si512(LiquifySampleBlock256(src, cols, j)),
                               LiquifySampleBlock256(src, cols, j + 4), 1);
      }
    }
    const __m512i fz = _mm512_xor_si512(f, flip);
    _mm512_store_si512(xs + j, _mm512_add_epi64(_mm512_loadu_si512(cols.bias + j), _mm512_and_si512(fz, low)));
    _mm512_store_si512(ys + j, _mm512_add_epi64(magicBits, _mm512_srli_epi64(fz, 32)));
  }
}

// LiquifyTileRows256 eight pixels a step, the same quotients by fewer operations: the
// displacement's halves sign-extended (the high one by the 64-bit arithmetic shift AVX2 lacks)
// instead of moved up by 2^31, which moves the high difference up by 2^31 (magicTy holds it; the
// low half's move and mask are one ternary op); trunc(v e / k) as the truncating conversion of
// e (v / k), v / k rounded away from zero from 1 / k rounded so (invOut, kNegK its sign), exact
// while |v e| < 2^50: with |v e| = m |k| + r, 0 <= r < |k|, v / k is at most (1 + 2^-52)^2 times
// too large in magnitude, so e (v / k) lies in [m, m + 1 - 1 / (2 |k|)) in magnitude, and its
// rounding (under 2^-3 / |k|) keeps it there; an opacity of 0 gives +-0. The high quotient is
// laid into the odd halves by one masked shuffle. A row's last step runs under a lane mask, so a
// step never reaches past the row's span, and in 256 bits where four pixels or fewer remain.
template <bool kNegK>
KELM_LIQUIFY_TILE_512 void LiquifyTileRows512(const LiquifyTileRows& t) {
  const __m512d invOut = _mm512_set1_pd(t.invOut);
  const __m512d magic = _mm512_set1_pd(6755399441055744.0);
  const __m512i flipLow = _mm512_set1_epi64(0x80000000), low = _mm512_set1_epi64(0xFFFFFFFF);
  const CLiquifyWindow& w = *t.w;
  // The sampled row (as LiquifyTileRows256 has it, eight columns a step), with the columns a last
  // step reads past the clip's: any finite value gives a lane that is not stored.
  constexpr int kCols = kStampCols + 3 + 8;
  alignas(64) int64_t xs[kCols], ys[kCols];
  std::fill(xs, xs + kCols, kMagicBits);
  std::fill(ys, ys + kCols, kMagicBits);
  int64_t sampledRow = 0;
  bool made = false;
  for (int y = t.y0; y < t.y1; ++y) {
    LiquifyRowSpan span;
    if (!LiquifyRowSpanAt(t, y, span)) continue;
    const int64_t xa = span.xa, xb = span.xb, sy = span.sy;
    const uint16_t* vs = span.vs;
    if (!made || sy != sampledRow) {
      const bool inside = uint64_t(sy - w.y) < uint64_t(w.h);
      LiquifySampleRow512(xs, ys, inside ? w.px + (sy - w.y) * w.w : nullptr, *t.cols, (t.cw + 7) & ~7);
      sampledRow = sy;
      made = true;
    }
    const __m512d magicTy =
        _mm512_set1_pd(6755399441055744.0 + 2147483648.0 - double((sy - (t.tileY + y)) * 65536));
    const int n = int(xb - xa);
    const int j0 = int(xa - t.clipX);
    auto* out = reinterpret_cast<uint64_t*>(t.pixels + y * t.width + xa);
    const auto step = [&](int i, __m512i cur, __m128i v16) KELM_LIQUIFY_TILE_512 {
      const __m512i lo = _mm512_ternarylogic_epi64(cur, flipLow, low, 0x28);  // (cur ^ flip) & low
      const __m512i dx = _mm512_sub_epi64(_mm512_loadu_si512(xs + j0 + i), lo);
      const __m512i dy = _mm512_sub_epi64(_mm512_loadu_si512(ys + j0 + i), _mm512_srai_epi64(cur, 32));
      const __m512d ex = _mm512_sub_pd(_mm512_castsi512_pd(dx), magic);
      const __m512d ey = _mm512_sub_pd(_mm512_castsi512_pd(dy), magicTy);
      const __m512d v = _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(v16));
      // v / k rounded away from zero (see LiquifyOutward), then trunc(e (v / k)).
      const __m512d vk = kNegK ? _mm512_mul_round_pd(v, invOut, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)
                               : _mm512_mul_round_pd(v, invOut, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
      const __m512i qx = _mm512_cvttpd_epi64(_mm512_mul_pd(ex, vk));
      const __m512i qy = _mm512_cvttpd_epi64(_mm512_mul_pd(ey, vk));
      return _mm512_add_epi32(cur, _mm512_mask_shuffle_epi32(qx, 0xAAAA, qy, _MM_PERM_CDAB));
    };
    const auto step4 = [&](int i, __m256i cur, __m128i v16) KELM_LIQUIFY_TILE_512 {
      const __m256i lo = _mm256_ternarylogic_epi64(cur, _mm512_castsi512_si256(flipLow), _mm512_castsi512_si256(low), 0x28);
      const __m256i dx = _mm256_sub_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + j0 + i)), lo);
      const __m256i dy = _mm256_sub_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + j0 + i)),
                                          _mm256_srai_epi64(cur, 32));
      const __m256d ex = _mm256_sub_pd(_mm256_castsi256_pd(dx), _mm512_castpd512_pd256(magic));
      const __m256d ey = _mm256_sub_pd(_mm256_castsi256_pd(dy), _mm512_castpd512_pd256(magicTy));
      // The directed product has no 256-bit form: its upper half is unused.
      const __m512d v = _mm512_castpd256_pd512(_mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v16)));
      const __m256d vk = _mm512_castpd512_pd256(
          kNegK ? _mm512_mul_round_pd(v, invOut, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)
                : _mm512_mul_round_pd(v, invOut, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
      const __m256i qx = _mm256_cvttpd_epi64(_mm256_mul_pd(ex, vk));
      const __m256i qy = _mm256_cvttpd_epi64(_mm256_mul_pd(ey, vk));
      return _mm256_add_epi32(cur, _mm256_mask_shuffle_epi32(qx, 0xAA, qy, _MM_PERM_CDAB));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      const __m512i cur = _mm512_loadu_si512(out + i);
      const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vs + i));
      _mm512_storeu_si512(out + i, step(i, cur, v16));
    }
    if (i < n) {
      const __mmask8 live = __mmask8((1u << (n - i)) - 1);
      const __m128i v16 = _mm_maskz_loadu_epi16(live, vs + i);
      if (n - i <= 4) {
        // Four pixels or fewer: the same operations in 256 bits, half the work of a full step.
        const __m256i cur = _mm256_maskz_loadu_epi64(live, out + i);
        _mm256_mask_storeu_epi64(out + i, live, step4(i, cur, v16));
      } else {
        const __m512i cur = _mm512_maskz_loadu_epi64(live, out + i);
        _mm512_mask_storeu_epi64(out + i, live, step(i, cur, v16));
      }
    }
  }
}

bool HasLiquifyStamp512() {
  __builtin_cpu_init();
  return HasLiquifyStamp256() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
}

#endif

}  // namespace

bool LiquifyLargeTileAt(int level, const CLiquifyRowDab& dab, const CCircleInfo<TBpp64>& info,
                        CImage64* tile, const CFillCircleTiledParam& prm) {
#if defined(__x86_64__)
  static const bool has256 = HasLiquifyStamp256(), has512 = HasLiquifyStamp512();
  if (level < 2 || (level == 2 && !has256) || (level >= 3 && !has512)) return false;
  if (tile == nullptr || dab.window == nullptr) return false;
  const TLiquifyType type = dab.type;
  if (type != LIQUIFY_EXPANSION && type != LIQUIFY_CONTRACTION && type != LIQUIFY_PUSH) return false;
  if (prm.maskTile != nullptr || prm.texture != nullptr || !info.air || prm.airTable == nullptr) {
    return false;
  }
  if (!(prm.r >= 1.0 && prm.r < double(kStampMaxR + 1))) return false;
  if (prm.clip.IsNull() || prm.clip.x < 0 || prm.clip.y < 0 || prm.clip.x + prm.clip.width > 128 ||
      prm.clip.y + prm.clip.height > 128) {
    return false;
  }
  // The kernel's terms, as FillLargeImpl has them.
  const double lx = prm.x - prm.tileX, ly = prm.y - prm.tileY;
  const int64_t cx = int64_t(std::floor(lx)), cy = int64_t(std::floor(ly));
  const int64_t R = int64_t(prm.r);
  const int64_t RR = R * R;
  uint64_t ring = uint64_t(RR - (R - 1) * (R - 1));
  if (info.aa) ring *= uint64_t(int64_t{info.softEdge} + 1);
  const uint32_t alpha = info.alpha;
  const uint32_t base = prm.maskFlat == 255 ? alpha : R8(uint32_t(prm.maskFlat) * alpha);

  const CLiquifyDivisor div(type, dab.strength, dab.radius);
  // A push divisor below an opacity divides by the opacity itself: left to the general rows.
  if (div.push && div.k < 65535) return false;
  // Without push a divisor of 0 moves nothing.
  if (div.k == 0) return true;

  const CLiquifyWindow& w = *dab.window;
  if (w.w >= (1 << 30) || std::abs(w.x) >= (1 << 30)) return false;
  const int cw = prm.clip.width, ch = prm.clip.height;
  const int gx0 = prm.tileX + prm.clip.x, gy0 = prm.tileY + prm.clip.y;
  // |S - P| is monotone in |P - C| (the expansion's and contraction's trunc(1.2 u)) or fixed
  // (push): the first and last column and row bound it.
  int64_t far = 0;  // the largest |S - P| of the tile's pixels
  for (const int64_t gx : {int64_t{gx0}, int64_t{gx0} + cw + 2}) {
    if (std::abs(LiquifyAxis(type, gx, dab.cx, dab.dirX) - gx) >= (1 << 20)) return false;
  }
  for (const int64_t gx : {int64_t{gx0}, int64_t{gx0} + cw - 1}) {
    far = std::max(far, std::abs(LiquifyAxis(type, gx, dab.cx, dab.dirX) - gx));
  }
  for (const int64_t gy : {int64_t{gy0}, int64_t{gy0} + ch - 1}) {
    const int64_t d = std::abs(LiquifyAxis(type, gy, dab.cy, dab.dirY) - gy);
    if (d >= (1 << 20)) return false;
    far = std::max(far, d);
  }
  // The quotient's bounds (see LiquifyStampQuotient): a = |v e| below 65535 (far 65536 + 2^32).
  const uint64_t aMax = 65535 * (uint64_t(far) * 65536 + 0xFFFFFFFFull);
  const uint64_t kAbs = div.k < 0 ? 0 - uint64_t(div.k) : uint64_t(div.k);
  if (kAbs >= (uint64_t{1} << 50) || aMax + kAbs >= (uint64_t{1} << 51)) return false;

  thread_local LiquifyStampOf stamp;
  if (!stamp.Holds(prm.airTable, base, R, ring, info.aa)) stamp.Reset(prm.airTable, base, R, ring, info.aa);
  // The stamp's rows up to the largest |dy| of the clip's rows inside the circle, made first, so
  // that a stamp that cannot hold them leaves the tile to the general rows untouched.
  const int yEnd = prm.clip.y + ch;
  const int64_t dy0 = std::max<int64_t>(prm.clip.y - cy, 1 - R), dy1 = std::min<int64_t>(yEnd - 1 - cy, R - 1);
  if (dy0 <= dy1 && stamp.Row(std::max(std::abs(dy0), std::abs(dy1)), prm.airWords) == nullptr) return false;

  LiquifyTileCols cols;
  {
    const bool push = type == LIQUIFY_PUSH;
    const int64_t u0 = type == LIQUIFY_EXPANSION ? int64_t{dab.cx} - gx0 : int64_t{gx0} - dab.cx;
    constexpr int64_t kHold = (int64_t{1} << 30) + (int64_t{1} << 21);
    const int64_t base0 = std::clamp<int64_t>(int64_t{gx0} - w.x, -kHold, kHold);
    // The AVX-512 rows sample eight columns a step.
    const int eights = (cw + 7) & ~7;
    LiquifyColumns256(cols, push, push ? 0 : int32_t(u0), type == LIQUIFY_EXPANSION ? -1 : 1,
                      -(dab.dirX >> 15), int32_t(base0), int32_t(w.w), level >= 3 ? std::max(cw + 3, eights) : cw + 3);
    if (level >= 3) LiquifyBlocks8(cols, int32_t(w.w), eights);
  }
  const LiquifyTileRows t{&cols, &w, type, prm.clip.y, yEnd, prm.clip.x, cw, cx, cy, R,
                          prm.tileY, dab.cy, dab.dirY, stamp.v.data() + kStampLead, stamp.pitch, stamp.half.data(),
                          reinterpret_cast<uint64_t*>(tile->PixelAddress(0, 0)), tile->Width(),
                          1.0 / double(div.k), (double(kAbs) - 1.0) / 2.0, LiquifyOutward(div.k)};
  // The AVX-512 rows' quotient holds below 2^50 (every dab the stamp takes: far is at most a few
  // times its radius).
  if (level >= 3 && aMax + kAbs < (uint64_t{1} << 50)) {
    if (div.k < 0) {
      LiquifyTileRows512<true>(t);
    } else {
      LiquifyTileRows512<false>(t);
    }
  } else {
    LiquifyTileRows256(t);
  }
  return true;
#else
  (void)level;
  (void)dab;
  (void)info;
  (void)tile;
  (void)prm;
  return false;
#endif
}

bool LiquifyLargeTile(const CLiquifyRowDab& dab, const CCircleInfo<TBpp64>& info, CImage64* tile,
                      const CFillCircleTiledParam& prm) {
#if defined(__x86_64__)
  static const int level = HasLiquifyStamp512() ? 3 : 2;
#else
  constexpr int level = 2;
#endif
  return LiquifyLargeTileAt(level, dab, info, tile, prm);
}

}  // namespace kelm
