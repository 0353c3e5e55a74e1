// The large liquify dab's tiles through an opacity stamp: the rows of FillLargeImpl's liquify
// branch with each pixel's opacity read from a stamp of the dab's falloff instead of weighed from
// the table, the field at each column's sample point laid out once per sample row, and the
// displacement update four pixels a step in AVX2 (exact 64-bit differences, one rounding).
#include "kelm/fill/fill_liquify.h"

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

// The widest radius stamped: its stamp holds R (2 R + 5) words, 1 MB at 512.
constexpr int64_t kStampMaxR = 512;
// The columns of a tile's clip and the three past it that a last block reads.
constexpr int kStampCols = 128 + 3;

// The opacities of a large dab without mask or texture, by pixel offset from its centre: they
// depend only on |x - cx| and |y - cy| (the falloff entry at 4 d2 / R, weighed at the opacity,
// then the ramp), so a stamp holds rows |dy| in [0, R), each the whole row dx in [-R, R] and
// four words of 0 past it, 0 outside the circle. A row is made when a tile first reads it. The
// key is everything the opacities follow from: the entries themselves (a table of the same
// address may hold other entries), the opacity, the radius and the ramp.
struct LiquifyStampOf {
  std::vector<uint64_t> table;
  uint32_t base = 0;
  int64_t R = 0;
  uint64_t ring = 0;
  bool aa = false;
  bool valid = false;
  int64_t pitch = 0;
  std::vector<uint16_t> v;
  std::vector<uint8_t> made;
  std::vector<uint32_t> scratch;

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
    pitch = 2 * r + 5;
    v.resize(size_t(r * pitch));
    made.assign(size_t(r), 0);
    scratch.resize(size_t(r + 1));
    valid = true;
  }
  // Row |dy| = a, as RowOpacities weighs the row's pixels: false (the stamp unusable) where an
  // opacity does not fit a word.
  bool Make(int64_t a, const CAirWords* words) {
    const int64_t RR = R * R;
    const int64_t k = SqrtBelow(RR - a * a);
    uint16_t* row = v.data() + a * pitch;
    std::fill(row, row + pitch, uint16_t{0});
    uint32_t* vs = scratch.data();
    AirWeights(vs, int(k + 1), table.data(), CAirIndex{R, 4 * a * a, 4, 8}, base,
               TAirWeight::kScale16, words);
    for (int64_t dx = 0; dx <= k; ++dx) {
      uint32_t w = vs[dx];
      const int64_t d2 = dx * dx + a * a;
      if (aa && uint64_t(RR - d2) < ring) w = uint32_t(uint64_t{w} * uint64_t(RR - d2) / ring);
      if (w > 65535) {
        valid = false;
        return false;
      }
      row[R + dx] = row[R - dx] = uint16_t(w);
    }
    made[size_t(a)] = 1;
    return true;
  }
  const uint16_t* Row(int64_t a, const CAirWords* words) {
    if (made[size_t(a)] == 0 && !Make(a, words)) return nullptr;
    return v.data() + a * pitch;
  }
};

// One coordinate of LiquifySample's S for the types the stamped rows take (p the pixel's, c the
// centre's, dir the motion's along the axis): trunc(12 u / 10) as an unsigned quotient by a
// constant, which compiles to a multiply where the signed one was left a division.
inline int64_t LiquifyAxis(TLiquifyType type, int64_t p, int64_t c, int dir) {
  if (type == LIQUIFY_PUSH) return p - (dir >> 15);
  const int64_t u = type == LIQUIFY_EXPANSION ? c - p : p - c;
  const uint64_t a = uint64_t(u < 0 ? -u : u) * 12 / 10;
  return p + (u < 0 ? -int64_t(a) : int64_t(a));
}

// A tile's sample columns: for each clip column j (and the three past the clip that a last
// block reads) the window column of its sample point, and (S - P) 65536 along x plus the bits of
// 1.5 2^52 (see LiquifyStampRow256).
struct LiquifyTileCols {
  int32_t at[kStampCols];
  int64_t ex[kStampCols];
  // at held inside the window, and all ones where at is inside it (else 0): a sampled row is
  // a load and a mask per column, without branches.
  int32_t held[kStampCols + 3];
  uint64_t keep[kStampCols + 3];
  // Per step of four columns from column 4 b: the window column of a four-entry load holding
  // all four samples (-1 where none does), and the permute that lays them out.
  int32_t blockLo[(kStampCols + 3) / 4];
  alignas(32) int32_t blockPerm[(kStampCols + 3) / 4][8];
};

// What a row of the stamped tile holds fixed.
struct LiquifyStampRow {
  const uint64_t* f;  // the field at the sample point of each clip column
  int64_t ey;         // (S - P) 65536 along y plus the bits of 1.5 2^52
  double inv;         // 1 / k
  double halfK;       // (|k| - 1) / 2
};

#if defined(__x86_64__)
#define KELM_LIQUIFY_TILE_256 __attribute__((target("avx2,fma")))

// trunc(v e / k) for four lanes, plus 1.5 2^52 (its low 32 bits the quotient's): with a = |v e|
// and v e = sign (f |k| + r), 0 <= r < |k|, y = (v e - sign (|k| - 1) / 2) / k lies within
// (|k| - 1) / (2 |k|) of sign(k) sign f, at least 1 / (2 |k|) from a half-integer. The sum is
// exact, and the fused product with 1 / k plus 1.5 2^52 rounds once, to the integer nearest
// y (1 + d), |d| <= 2^-53: the quotient while |y| |k| < 2^52, which a + |k| < 2^51 ensures. An
// opacity of 0 gives 0. (The product and the sum apart, rounded twice, are exact under the same
// bound too; fused they are one step less.)
KELM_LIQUIFY_TILE_256 inline __m256d LiquifyStampQuotient(__m256d v, __m256d e, __m256d inv,
                                                          __m256d negHalfK, __m256d magic) {
  const __m256d nv = _mm256_mul_pd(v, e);
  const __m256d c = _mm256_xor_pd(_mm256_and_pd(nv, _mm256_set1_pd(-0.0)), negHalfK);
  return _mm256_fmadd_pd(_mm256_add_pd(nv, c), inv, magic);
}

// One row: n pixels d from clip column j0 (cols, r.f), opacities vs (the stamp's row from the
// first pixel, readable four words past n). A pixel at opacity 0 gets a quotient of 0 and keeps
// its displacement, as the rule leaves it.
KELM_LIQUIFY_TILE_256 void LiquifyStampRow256(const LiquifyStampRow& r, const LiquifyTileCols& cols,
                                              int j0, uint64_t* d, const uint16_t* vs, int n) {
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  const __m256d inv = _mm256_set1_pd(r.inv), negHalfK = _mm256_set1_pd(-r.halfK);
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);
  const __m256i ey0 = _mm256_set1_epi64x(r.ey);
  const __m256i flip = _mm256_set1_epi32(INT32_MIN), low = _mm256_set1_epi64x(0xFFFFFFFF);
  auto* out = reinterpret_cast<long long*>(d);
  const uint64_t* fs = r.f + j0;
  const int64_t* exs = cols.ex + j0;
  for (int i = 0; i < n; i += 4) {
    const bool whole = n - i >= 4;
    const __m256i live = whole ? _mm256_set1_epi64x(-1)
                               : _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(_mm_set1_epi32(n - i), lane));
    const __m256i cur = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                              : _mm256_maskload_epi64(out + i, live);
    const __m128i v16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + i));
    const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v16));
    // Both halves of the field and of the displacement moved up by 2^31: their differences are
    // exact 64-bit integers, and each one plus the offset term and the bits of 1.5 2^52 is the
    // bit pattern of 1.5 2^52 + e (|e| < 2^51).
    const __m256i f = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fs + i)), flip);
    const __m256i c = _mm256_xor_si256(cur, flip);
    const __m256i dx = _mm256_sub_epi64(_mm256_and_si256(f, low), _mm256_and_si256(c, low));
    const __m256i dy = _mm256_sub_epi64(_mm256_srli_epi64(f, 32), _mm256_srli_epi64(c, 32));
    const __m256i exBits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(exs + i));
    const __m256d ex = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(dx, exBits)), magic);
    const __m256d ey = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(dy, ey0)), magic);
    const __m256i qx = _mm256_castpd_si256(LiquifyStampQuotient(v, ex, inv, negHalfK, magic));
    const __m256i qy = _mm256_castpd_si256(LiquifyStampQuotient(v, ey, inv, negHalfK, magic));
    // Each half wraps in 32 bits as the rule's narrowing does.
    const __m256i moved = _mm256_add_epi32(cur, _mm256_blend_epi32(qx, _mm256_slli_epi64(qy, 32), 0xAA));
    if (whole) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), moved);
    } else {
      _mm256_maskstore_epi64(out + i, live, moved);
    }
  }
}

// The field at n columns' sample points of a window row src, four a step (n rounded up; cols
// holds the steps past the last column).
KELM_LIQUIFY_TILE_256 void LiquifySampleRow256(uint64_t* out, const uint64_t* src,
                                               const LiquifyTileCols& cols, int n) {
  for (int j = 0; j < n; j += 4) {
    const int32_t lo = cols.blockLo[j / 4];
    if (lo >= 0) {
      // The expansion's four samples lie within four window columns: one load and a permute.
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + lo));
      const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.blockPerm[j / 4]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permutevar8x32_epi32(block, perm));
    } else {
      for (int l = j; l < j + 4; ++l) out[l] = src[cols.held[l]] & cols.keep[l];
    }
  }
}

bool HasLiquifyStamp256() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

}  // namespace

bool LiquifyLargeTile(const CLiquifyRowDab& dab, const CCircleInfo<TBpp64>& info, CImage64* tile,
                      const CFillCircleTiledParam& prm) {
#if defined(__x86_64__)
  static const bool has256 = HasLiquifyStamp256();
  if (!has256 || tile == nullptr || dab.window == nullptr) return false;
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
  constexpr int64_t kMagicBits = 0x4338000000000000;  // 1.5 2^52
  LiquifyTileCols cols;
  const int cw = prm.clip.width;
  int64_t far = 0;  // the largest |S - P| of the tile's pixels
  bool contiguous = true;  // the sample columns step by one (push)
  for (int j = 0; j < cw + 3; ++j) {
    const int gx = prm.tileX + prm.clip.x + j;
    const int64_t sx = LiquifyAxis(type, gx, dab.cx, dab.dirX);
    if (std::abs(sx - gx) >= (1 << 20)) return false;
    cols.at[j] = int32_t(std::clamp<int64_t>(sx - w.x, -1, w.w));
    cols.keep[j] = cols.at[j] >= 0 && cols.at[j] < w.w ? ~uint64_t{0} : 0;
    cols.held[j] = int32_t(std::clamp<int64_t>(cols.at[j], 0, std::max<int64_t>(w.w - 1, 0)));
    cols.ex[j] = (sx - gx) * 65536 + kMagicBits;
    contiguous = contiguous && cols.at[j] == cols.at[0] + j;
    if (j < cw) far = std::max(far, std::abs(sx - gx));
  }
  // The sampled rows are made four columns a step: the steps past the last column read column 0.
  for (int j = cw + 3; j < cw + 6; ++j) {
    cols.held[j] = 0;
    cols.keep[j] = 0;
  }
  for (int b = 0; 4 * b < cw + 3; ++b) {
    const int32_t* a = cols.at + 4 * b;
    const int m = std::min(4, cw + 3 - 4 * b);  // columns of the step that exist
    int32_t lo = a[0], hi = a[0];
    for (int l = 1; l < m; ++l) {
      lo = std::min(lo, a[l]);
      hi = std::max(hi, a[l]);
    }
    const bool one = hi - lo <= 3 && lo >= 0 && int64_t{lo} + 4 <= w.w;
    cols.blockLo[b] = one ? lo : -1;
    for (int l = 0; l < 4; ++l) {
      const int32_t o = one && l < m ? a[l] - lo : 0;
      cols.blockPerm[b][2 * l] = 2 * o;
      cols.blockPerm[b][2 * l + 1] = 2 * o + 1;
    }
  }
  // A row that samples the window inside its columns reads it in place.
  contiguous = contiguous && cols.at[0] >= 0 && int64_t{cols.at[0]} + cw + 3 <= w.w;
  // The sample rows.
  int64_t sampleRow[128];
  for (int y = prm.clip.y; y < prm.clip.y + prm.clip.height; ++y) {
    const int gy = prm.tileY + y;
    const int64_t sy = LiquifyAxis(type, gy, dab.cy, dab.dirY);
    if (std::abs(sy - gy) >= (1 << 20)) return false;
    sampleRow[y] = sy;
    far = std::max(far, std::abs(sy - gy));
  }
  // The quotient's bounds (see LiquifyStampQuotient): a = |v e| below 65535 (far 65536 + 2^32).
  const uint64_t aMax = 65535 * (uint64_t(far) * 65536 + 0xFFFFFFFFull);
  const uint64_t kAbs = div.k < 0 ? 0 - uint64_t(div.k) : uint64_t(div.k);
  if (kAbs >= (uint64_t{1} << 50) || aMax + kAbs >= (uint64_t{1} << 51)) return false;

  thread_local LiquifyStampOf stamp;
  if (!stamp.Holds(prm.airTable, base, R, ring, info.aa)) stamp.Reset(prm.airTable, base, R, ring, info.aa);
  // Every row's opacities and span first, so that a stamp that cannot hold them leaves the tile
  // to the general rows untouched.
  const uint16_t* vrow[128];
  int64_t span[128][2];
  const int yEnd = prm.clip.y + prm.clip.height;
  for (int y = prm.clip.y; y < yEnd; ++y) {
    const int64_t dy = y - cy;
    const int64_t k = SqrtBelow(RR - dy * dy);
    span[y][0] = std::max<int64_t>(prm.clip.x, cx - k);
    span[y][1] = std::min<int64_t>(int64_t{prm.clip.x} + prm.clip.width, cx + k + 1);
    vrow[y] = nullptr;
    if (k < 0 || span[y][0] >= span[y][1]) continue;
    vrow[y] = stamp.Row(std::abs(dy), prm.airWords);
    if (vrow[y] == nullptr) return false;
  }
  const double inv = 1.0 / double(div.k), halfK = (double(kAbs) - 1.0) / 2.0;
  // The field at each column's sample point, made again when the sample row changes (a row of
  // the expansion shares its sample row with a neighbour four times in five).
  uint64_t sampled[kStampCols + 3];
  int64_t sampledRow = 0;
  bool made = false;
  for (int y = prm.clip.y; y < yEnd; ++y) {
    if (vrow[y] == nullptr) continue;
    const int64_t xa = span[y][0], xb = span[y][1];
    const int64_t sy = sampleRow[y];
    const bool inside = uint64_t(sy - w.y) < uint64_t(w.h);
    const uint64_t* f = sampled;
    if (inside && contiguous) {
      f = w.px + (sy - w.y) * w.w + cols.at[0];
    } else if (!made || sy != sampledRow) {
      if (inside) {
        const uint64_t* src = w.px + (sy - w.y) * w.w;
        LiquifySampleRow256(sampled, src, cols, cw + 3);
      } else {
        std::fill(sampled, sampled + cw + 3, uint64_t{0});
      }
      sampledRow = sy;
      made = true;
    }
    const LiquifyStampRow r{f, (sy - (prm.tileY + y)) * 65536 + kMagicBits, inv, halfK};
    auto* row = reinterpret_cast<uint64_t*>(tile->PixelAddress(0, y));
    LiquifyStampRow256(r, cols, int(xa - prm.clip.x), row + xa, vrow[y] + (xa - cx + R), int(xb - xa));
  }
  return true;
#else
  (void)dab;
  (void)info;
  (void)tile;
  (void)prm;
  return false;
#endif
}

}  // namespace kelm
