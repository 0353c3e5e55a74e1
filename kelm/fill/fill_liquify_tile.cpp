// The large liquify dab's tiles through an opacity stamp: the rows of FillLargeImpl's liquify
// branch with each pixel's opacity read from a stamp of the dab's falloff instead of weighed from
// the table, and the displacement update four pixels a step in AVX2 with the sample loads as one
// load and a permute wherever a block's four sample columns lie within four of the window's.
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

// A tile's sample columns: for each clip column j the window column of its sample point and
// (S - P) 65536 along x; for a block of four from j, the window column of a four-entry load
// holding all four samples (-1: gathered instead) and the permute that puts their low halves in
// the lower and their high halves in the upper four lanes.
struct LiquifyTileCols {
  alignas(32) int32_t perm[kStampCols][8];
  int32_t lo[kStampCols];
  int32_t at[kStampCols + 3];
  double e[kStampCols + 3];
};

// What a row of the stamped tile holds fixed.
struct LiquifyStampRow {
  const uint64_t* src;  // the window's sample row, or a row of zeros as wide as the window
  int32_t srcW;
  double ty;   // (S - P) 65536 along y
  double inv;  // 1 / k
};

#if defined(__x86_64__)
#define KELM_LIQUIFY_TILE_256 __attribute__((target("avx2")))

// trunc(v e / k) for four lanes of doubles: (v e + sign(v e) / 2) / k in doubles truncates to it
// (see LiquifyStampTile's bounds), as an int32 each.
KELM_LIQUIFY_TILE_256 inline __m128i LiquifyStampQuotient(__m256d v, __m256d e, __m256d inv) {
  const __m256d nv = _mm256_mul_pd(v, e);
  const __m256d h = _mm256_or_pd(_mm256_and_pd(nv, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
  return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(nv, h), inv));
}

// One row: n pixels d from clip column j0 (cols), opacities vs (the stamp's row from the first
// pixel, readable four words past n). A pixel at opacity 0 gets a quotient of 0 and keeps its
// displacement, as the rule leaves it.
KELM_LIQUIFY_TILE_256 void LiquifyStampRow256(const LiquifyStampRow& r, const LiquifyTileCols& cols,
                                              int j0, uint64_t* d, const uint16_t* vs, int n) {
  const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  const __m128i srcW = _mm_xor_si128(_mm_set1_epi32(r.srcW), flip);
  const __m256d inv = _mm256_set1_pd(r.inv), ty = _mm256_set1_pd(r.ty);
  auto* out = reinterpret_cast<long long*>(d);
  const auto* src = reinterpret_cast<const long long*>(r.src);
  for (int i = 0; i < n; i += 4) {
    const int j = j0 + i;
    const bool whole = n - i >= 4;
    const __m256i live = whole ? _mm256_set1_epi64x(-1)
                               : _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(_mm_set1_epi32(n - i), lane));
    const __m256i cur = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                              : _mm256_maskload_epi64(out + i, live);
    const __m128i v16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + i));
    const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v16));
    __m256i f;
    if (cols.lo[j] >= 0) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + cols.lo[j]));
      f = _mm256_permutevar8x32_epi32(block, _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.perm[j])));
    } else {
      const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols.at + j));
      const __m128i inside = _mm_cmplt_epi32(_mm_xor_si128(at, flip), srcW);
      f = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), src, at, _mm256_cvtepi32_epi64(inside), 8);
      f = _mm256_permutevar8x32_epi32(f, halves);
    }
    const __m256i c = _mm256_permutevar8x32_epi32(cur, halves);
    const __m256d dx = _mm256_cvtepi32_pd(_mm256_castsi256_si128(c));
    const __m256d dy = _mm256_cvtepi32_pd(_mm256_extracti128_si256(c, 1));
    const __m256d fx = _mm256_cvtepi32_pd(_mm256_castsi256_si128(f));
    const __m256d fy = _mm256_cvtepi32_pd(_mm256_extracti128_si256(f, 1));
    const __m256d ex = _mm256_sub_pd(_mm256_add_pd(_mm256_loadu_pd(cols.e + j), fx), dx);
    const __m256d ey = _mm256_sub_pd(_mm256_add_pd(ty, fy), dy);
    const __m128i qx = LiquifyStampQuotient(v, ex, inv);
    const __m128i qy = LiquifyStampQuotient(v, ey, inv);
    // Each half wraps in 32 bits as the rule's narrowing does.
    const __m256i q = _mm256_setr_m128i(_mm_unpacklo_epi32(qx, qy), _mm_unpackhi_epi32(qx, qy));
    const __m256i moved = _mm256_add_epi32(cur, q);
    if (whole) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), moved);
    } else {
      _mm256_maskstore_epi64(out + i, live, moved);
    }
  }
}

bool HasLiquifyStamp256() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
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
  LiquifyTileCols cols;
  const int cw = prm.clip.width;
  int64_t far = 0;  // the largest |S - P| of the tile's pixels
  for (int j = 0; j < cw + 3; ++j) {
    const int gx = prm.tileX + prm.clip.x + j;
    int64_t sx, sy;
    LiquifySample(type, gx, dab.cx, prm.tileY, dab.cy, dab.dirX, dab.dirY, sx, sy);
    if (std::abs(sx - w.x) >= (1 << 30)) return false;
    cols.at[j] = int32_t(sx - w.x);
    cols.e[j] = double(sx - gx) * 65536.0;
    if (j < cw) far = std::max(far, std::abs(sx - gx));
  }
  for (int j = 0; j < cw; ++j) {
    const int32_t* a = cols.at + j;
    const int32_t lo = std::min({a[0], a[1], a[2], a[3]}), hi = std::max({a[0], a[1], a[2], a[3]});
    const bool block = hi - lo <= 3 && lo >= 0 && int64_t{lo} + 4 <= w.w;
    cols.lo[j] = block ? lo : -1;
    for (int l = 0; l < 4; ++l) {
      cols.perm[j][l] = block ? 2 * (a[l] - lo) : 0;
      cols.perm[j][l + 4] = block ? 2 * (a[l] - lo) + 1 : 0;
    }
  }
  // The sample rows.
  int64_t sampleRow[128];
  for (int y = prm.clip.y; y < prm.clip.y + prm.clip.height; ++y) {
    const int gy = prm.tileY + y;
    int64_t sx, sy;
    LiquifySample(type, prm.tileX, dab.cx, gy, dab.cy, dab.dirX, dab.dirY, sx, sy);
    sampleRow[y] = sy;
    far = std::max(far, std::abs(sy - gy));
  }
  // The quotient's bounds: with a = |v e| and e = (S - P) 65536 + field - displacement, the
  // product v e is exact in doubles for a < 2^51, and (a + 1/2) / |k| is at least 1/(2 |k|) from
  // an integer while the two roundings move it by under (a + |k|) 2^-52 / |k|, so it truncates
  // to floor(a / |k|) for a + |k| < 2^51; that quotient must fit an int32.
  if (far >= (int64_t{1} << 20)) return false;
  const uint64_t eMax = uint64_t(far) * 65536 + 0xFFFFFFFFull;
  const uint64_t aMax = 65535 * eMax;
  const uint64_t kAbs = div.k < 0 ? 0 - uint64_t(div.k) : uint64_t(div.k);
  if (kAbs >= (uint64_t{1} << 50) || aMax + kAbs >= (uint64_t{1} << 51) ||
      static_cast<unsigned __int128>(aMax) >= static_cast<unsigned __int128>(kAbs) * 0x7FFFFFFF) {
    return false;
  }

  thread_local LiquifyStampOf stamp;
  if (!stamp.Holds(prm.airTable, base, R, ring, info.aa)) stamp.Reset(prm.airTable, base, R, ring, info.aa);
  thread_local std::vector<uint64_t> zeros;
  if (zeros.size() < size_t(std::max<int64_t>(w.w, 4))) zeros.assign(size_t(std::max<int64_t>(w.w, 4)), 0);

  // Every row's opacities first, so that a stamp that cannot hold them leaves the tile to the
  // general rows untouched.
  const uint16_t* vrow[128];
  const int yEnd = prm.clip.y + prm.clip.height;
  for (int y = prm.clip.y; y < yEnd; ++y) {
    const int64_t dy = y - cy;
    vrow[y] = nullptr;
    if (SqrtBelow(RR - dy * dy) < 0) continue;
    vrow[y] = stamp.Row(std::abs(dy), prm.airWords);
    if (vrow[y] == nullptr) return false;
  }
  const double inv = 1.0 / double(div.k);
  for (int y = prm.clip.y; y < yEnd; ++y) {
    if (vrow[y] == nullptr) continue;
    const int64_t dy = y - cy;
    const int64_t k = SqrtBelow(RR - dy * dy);
    const int64_t xa = std::max<int64_t>(prm.clip.x, cx - k);
    const int64_t xb = std::min<int64_t>(int64_t{prm.clip.x} + prm.clip.width, cx + k + 1);
    if (xa >= xb) continue;
    const int64_t sy = sampleRow[y];
    const uint64_t* src = uint64_t(sy - w.y) < uint64_t(w.h) ? w.px + (sy - w.y) * w.w : zeros.data();
    const LiquifyStampRow r{src, int32_t(w.w), double((sy - (prm.tileY + y)) * 65536), inv};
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
