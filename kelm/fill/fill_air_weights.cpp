#include "kelm/fill/fill_air_weights.h"

// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593); the warning must be off where they are declared.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kelm/base/airbrush_table.h"
#include "kelm/fill/fill_circle_info.h"

namespace kelm {

namespace {

using circle_detail::R16;
using circle_detail::R8;

// floor(n(i) / d) for i = 0, 1, ...: quotient and remainder of n, of its difference and of s are
// carried, so each step is additions and two compares, no division.
struct QuadQuotient {
  int64_t d, q, rem, dq, drem, sq, srem;
  explicit QuadQuotient(const CAirIndex& x) : d(x.d) {
    q = x.n / d;
    rem = x.n - q * d;
    dq = x.delta >= 0 ? x.delta / d : -((-x.delta + d - 1) / d);
    drem = x.delta - dq * d;
    sq = x.s / d;
    srem = x.s - sq * d;
  }
  // Branch-free: the carries are masks, since the compares follow the data.
  __attribute__((always_inline)) void Step() {
    q += dq;
    rem += drem;
    const int64_t c1 = -int64_t(rem >= d);
    rem -= d & c1;
    q -= c1;
    dq += sq;
    drem += srem;
    const int64_t c2 = -int64_t(drem >= d);
    drem -= d & c2;
    dq -= c2;
  }
};

template <TAirWeight K>
__attribute__((always_inline)) inline uint32_t Weigh(uint64_t w, uint32_t base) {
  if constexpr (K == TAirWeight::kEntry) {
    return uint32_t(w);
  } else if constexpr (K == TAirWeight::kScale8) {
    return R8(uint32_t(uint64_t{base} * w));
  } else {
    return uint32_t(R16(uint64_t{base} * w));
  }
}

template <TAirWeight K>
void ScalarRun(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx, uint32_t base) {
  QuadQuotient k(idx);
  for (int i = 0; i < m; ++i, k.Step()) vs[i] = Weigh<K>(table[k.q], base);
}

uint32_t WeighAny(uint64_t w, uint32_t base, TAirWeight kind) {
  switch (kind) {
    case TAirWeight::kEntry:
      return Weigh<TAirWeight::kEntry>(w, base);
    case TAirWeight::kScale8:
      return Weigh<TAirWeight::kScale8>(w, base);
    case TAirWeight::kScale16:
      return Weigh<TAirWeight::kScale16>(w, base);
  }
  return 0;
}

void AirWeightsScalar(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                      uint32_t base, TAirWeight kind, const CAirWords* = nullptr) {
  if (m <= 0) return;
  switch (kind) {
    case TAirWeight::kEntry:
      return ScalarRun<TAirWeight::kEntry>(vs, m, table, idx, base);
    case TAirWeight::kScale8:
      return ScalarRun<TAirWeight::kScale8>(vs, m, table, idx, base);
    case TAirWeight::kScale16:
      return ScalarRun<TAirWeight::kScale16>(vs, m, table, idx, base);
  }
}

// A row's rim and run opacities pixel by pixel (see EdgeRow16).
void EdgeRowScalar(const CEdgeRow16& e, const int32_t* k, uint32_t* vs, uint8_t* live, int m,
                   int j0, int j1, int32_t bx0, const CAirIndex& idx) {
  if (m <= 0) return;
  QuadQuotient q(idx);
  for (int j = 0; j < m; ++j) {
    const bool in = j >= j0 && j <= j1;
    uint32_t c = e.run;
    if (!in) {
      const int32_t bx = bx0 + e.N * j;
      int hits = 0;
      for (int i = 0; i < e.N; ++i) {
        const int32_t lo = std::max(0, -k[i] - bx), hi = std::min(e.N - 1, k[i] - bx);
        hits += std::max(0, hi - lo + 1);
      }
      c = e.cover[hits];
    }
    live[j] = 1;
    if (e.table != nullptr) {
      const int64_t at = q.q;
      q.Step();
      if (!in && at >= e.limit) {
        live[j] = 0;
        c = 0;
      } else {
        c = uint32_t(R16(uint64_t{c} * e.table[at]));
      }
    }
    vs[j] = c;
  }
}

// The quotient in the vector forms: with n < 2^48 and inv = 1/d rounded, the product n inv is
// (n / d)(1 + e), |e| <= 2^-52. Its floor is never above floor(n / d) = f: n <= (f + 1) d - 1
// makes n inv below f + 1 as long as (f + 1) d < 2^51, which n + d < 2^49 ensures. It is at most
// one below (f 2^-52 < 1), for example when n is a multiple of d and 1/d rounded down (d = 49).
// So one step corrects it: f = q + ((q + 1) d <= n), the product exact in doubles.
//
// Whether every value the vector forms compute for a run of m pixels is an integer below 2^52
// in magnitude, so that doubles hold it exactly: n is convex in i (s >= 0), so its largest
// value over the run is at an end; the differences and steps are bounded alike.
bool ExactInDoubles(const CAirIndex& x, int m) {
  constexpr int64_t kLimit = int64_t{1} << 48;
  if (x.d < 1 || x.d >= kLimit || x.n < 0 || x.n >= kLimit || x.s < 0 || x.s >= (kLimit >> 8)) {
    return false;
  }
  if (x.delta <= -kLimit || x.delta >= kLimit) return false;
  const CAirIndex e = x.Advanced(m);
  return e.n >= 0 && e.n < kLimit && e.delta > -kLimit && e.delta < kLimit;
}

// Whether every index of a run (ExactInDoubles holds) is below count: n is convex, so its
// largest value is at an end; count d stays below 2^56.
bool InWords(const CAirIndex& x, int m, int count) {
  const int64_t lim = int64_t{count} * x.d;
  return x.n < lim && x.Advanced(m - 1).n < lim;
}

#if defined(__x86_64__)

// Start values of L lanes: n(l) and its difference over L pixels, n(l + L) - n(l).
template <int L>
void LaneStarts(const CAirIndex& idx, double* n, double* step) {
  for (int l = 0; l < L; ++l) {
    const CAirIndex a = idx.Advanced(l);
    n[l] = double(a.n);
    step[l] = double(a.Advanced(L).n - a.n);
  }
}

// The index numerators of eight pixels a step in double lanes:
// n(l) = n + l delta + s l (l - 1) / 2 and n(l + 8) - n(l) = 8 delta + (8 l + 28) s, exact.
struct Avx512Numerators {
  __m512d n, dn, ddn;
  __attribute__((target("avx512f"), always_inline)) explicit Avx512Numerators(
      const CAirIndex& idx) {
    const __m512d lane = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d tri = _mm512_setr_pd(0, 0, 1, 3, 6, 10, 15, 21);
    const __m512d delta = _mm512_set1_pd(double(idx.delta)), s = _mm512_set1_pd(double(idx.s));
    n = _mm512_add_pd(_mm512_set1_pd(double(idx.n)),
                      _mm512_add_pd(_mm512_mul_pd(lane, delta), _mm512_mul_pd(tri, s)));
    dn = _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(8), delta),
                       _mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(8), lane),
                                                   _mm512_set1_pd(28)),
                                     s));
    ddn = _mm512_set1_pd(double(64 * idx.s));
  }
  // floor(n / d) of the eight pixels (inv = 1 / d rounded; see ExactInDoubles), then the next
  // eight.
  __attribute__((target("avx512f"), always_inline)) __m512d Quotients(__m512d d, __m512d inv) {
    __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(n, inv), _MM_FROUND_TO_NEG_INF);
    q = _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(_mm512_fmadd_pd(q, d, d), n, _CMP_LE_OQ), q,
                           _mm512_set1_pd(1.0));
    n = _mm512_add_pd(n, dn);
    dn = _mm512_add_pd(dn, ddn);
    return q;
  }
};

// All m pixels, the last block through lane masks (no entry is read for a lane past the run).
template <TAirWeight K>
__attribute__((target("avx512f"))) int Avx512Run(uint32_t* vs, int m, const uint64_t* table,
                                                 const CAirIndex& idx, uint32_t base) {
  Avx512Numerators x(idx);
  const __m512d d = _mm512_set1_pd(double(idx.d)), inv = _mm512_set1_pd(1.0 / double(idx.d));
  const __m512i vb = _mm512_set1_epi64(int64_t{base});
  const __m512i low32 = _mm512_set1_epi64(0xFFFFFFFF), ones = _mm512_set1_epi64(1);
  for (int i = 0; i < m; i += 8) {
    const __mmask8 live = m - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (m - i)) - 1);
    const __m512d q = x.Quotients(d, inv);
    const __m512i w = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), live,
                                                  _mm512_cvttpd_epi32(q), table, 8);
    __m512i v;
    if constexpr (K == TAirWeight::kEntry) {
      v = w;
    } else if constexpr (K == TAirWeight::kScale8) {
      // R8 of the low 32 bits of base w, every sum wrapped to 32 bits as uint32_t wraps.
      const __m512i t1 = _mm512_and_si512(
          _mm512_add_epi64(_mm512_mul_epu32(w, vb), ones), low32);
      v = _mm512_srli_epi64(
          _mm512_and_si512(_mm512_add_epi64(t1, _mm512_srli_epi64(t1, 8)), low32), 8);
    } else {
      // base w in 64 bits from both halves of w, then R16.
      const __m512i lo = _mm512_mul_epu32(w, vb);
      const __m512i hi = _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(w, 32), vb), 32);
      const __m512i t1 = _mm512_add_epi64(_mm512_add_epi64(lo, hi), ones);
      v = _mm512_srli_epi64(_mm512_add_epi64(t1, _mm512_srli_epi64(t1, 16)), 16);
    }
    _mm512_mask_cvtepi64_storeu_epi32(vs + i, live, v);
  }
  return m;
}

template <TAirWeight K>
__attribute__((target("avx2"))) int Avx2Run(uint32_t* vs, int m, const uint64_t* table,
                                            const CAirIndex& idx, uint32_t base) {
  alignas(32) double n0[4], d0[4];
  LaneStarts<4>(idx, n0, d0);
  __m256d n = _mm256_load_pd(n0), dn = _mm256_load_pd(d0);
  const __m256d ddn = _mm256_set1_pd(double(16 * idx.s));
  const __m256d d = _mm256_set1_pd(double(idx.d)), inv = _mm256_set1_pd(1.0 / double(idx.d));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256i vb = _mm256_set1_epi64x(int64_t{base});
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const auto* entries = reinterpret_cast<const long long*>(table);
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    __m256d q = _mm256_floor_pd(_mm256_mul_pd(n, inv));
    const __m256d next = _mm256_add_pd(_mm256_mul_pd(q, d), d);
    q = _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(next, n, _CMP_LE_OQ), one));
    const __m256i w = _mm256_i32gather_epi64(entries, _mm256_cvttpd_epi32(q), 8);
    __m256i v;
    if constexpr (K == TAirWeight::kEntry) {
      v = w;
    } else if constexpr (K == TAirWeight::kScale8) {
      const __m256i t1 = _mm256_add_epi32(_mm256_mul_epu32(w, vb), _mm256_set1_epi32(1));
      v = _mm256_srli_epi32(_mm256_add_epi32(t1, _mm256_srli_epi32(t1, 8)), 8);
    } else {
      const __m256i lo = _mm256_mul_epu32(w, vb);
      const __m256i hi = _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(w, 32), vb), 32);
      const __m256i t1 = _mm256_add_epi64(_mm256_add_epi64(lo, hi), _mm256_set1_epi64x(1));
      v = _mm256_srli_epi64(_mm256_add_epi64(t1, _mm256_srli_epi64(t1, 16)), 16);
    }
    // The low 32 bits of each 64-bit lane.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(vs + i),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, evens)));
    n = _mm256_add_pd(n, dn);
    dn = _mm256_add_pd(dn, ddn);
  }
  return i;
}

#define KELM_AIR_BW __attribute__((target("avx512f,avx512bw")))

// The words of a CAirWords as register pairs of 64 entries each.
template <int kPairs>
struct WordPairs {
  __m512i t[2 * kPairs];
  KELM_AIR_BW __attribute__((always_inline)) explicit WordPairs(const CAirWords& words) {
    for (int k = 0; k < 2 * kPairs; ++k) t[k] = _mm512_loadu_si512(words.w + 32 * k);
  }
};

// The weights of a run whose every index is below the words' count, sixteen pixels at a time:
// the indices as Avx512Run finds them, each looked up by a word permute per pair (an index's
// low word picks the entry; the lane's high word, index 0, is cleared after), a pair further on
// taking the lanes whose index reaches it.
template <int kPairs>
KELM_AIR_BW __attribute__((always_inline)) inline void Avx512WordsRun(uint32_t* vs, int m,
                                                                     const WordPairs<kPairs>& tab,
                                                                     const CAirIndex& idx,
                                                                     double invD) {
  Avx512Numerators x(idx);
  const __m512d d = _mm512_set1_pd(double(idx.d)), inv = _mm512_set1_pd(invD);
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  for (int i = 0; i < m; i += 16) {
    const __m256i a = _mm512_cvttpd_epi32(x.Quotients(d, inv));
    const __m256i b =
        m - i > 8 ? _mm512_cvttpd_epi32(x.Quotients(d, inv)) : _mm256_setzero_si256();
    const __m512i ix = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
    __m512i w = _mm512_permutex2var_epi16(tab.t[0], ix, tab.t[1]);
    for (int k = 1; k < kPairs; ++k) {
      const __mmask16 up = _mm512_cmpge_epi32_mask(ix, _mm512_set1_epi32(64 * k));
      const __m512i further = _mm512_permutex2var_epi16(tab.t[2 * k], ix, tab.t[2 * k + 1]);
      w = _mm512_mask_mov_epi32(w, up, further);
    }
    w = _mm512_and_si512(w, low16);
    if (m - i >= 16) {
      _mm512_storeu_si512(vs + i, w);
    } else {
      _mm512_mask_storeu_epi32(vs + i, __mmask16((1u << (m - i)) - 1), w);
    }
  }
}

void AirWeightsAvx512Gather(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                            uint32_t base, TAirWeight kind);

// Runs through the words where every index is held, the rest through the gathers.
template <int kPairs>
KELM_AIR_BW void AirRunsWordsOf(const CAirRun* runs, int count, const uint64_t* table,
                                const CAirWords& words) {
  const WordPairs<kPairs> tab(words);
  // A small dab's runs share their divisor: its reciprocal is taken once.
  int64_t lastD = 0;
  double inv = 0.0;
  for (int r = 0; r < count; ++r) {
    const CAirRun& x = runs[r];
    if (x.m <= 0) continue;
    if (ExactInDoubles(x.idx, x.m) && InWords(x.idx, x.m, words.count)) {
      if (x.idx.d != lastD) {
        lastD = x.idx.d;
        inv = 1.0 / double(lastD);
      }
      Avx512WordsRun<kPairs>(x.vs, x.m, tab, x.idx, inv);
    } else {
      AirWeightsAvx512Gather(x.vs, x.m, table, x.idx, words.base, words.kind);
    }
  }
}

void AirRunsWords(const CAirRun* runs, int count, const uint64_t* table, const CAirWords& words) {
  switch ((words.count + 63) / 64) {
    case 1:
      return AirRunsWordsOf<1>(runs, count, table, words);
    case 2:
      return AirRunsWordsOf<2>(runs, count, table, words);
    case 3:
      return AirRunsWordsOf<3>(runs, count, table, words);
    default:
      return AirRunsWordsOf<4>(runs, count, table, words);
  }
}

bool HasAvx512Bw() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// Whether the words may stand for the table in the AVX-512 forms.
bool UseWords(const CAirWords* words, const uint64_t* table, uint32_t base, TAirWeight kind) {
  static const bool bw = HasAvx512Bw();
  return bw && words != nullptr && words->For(table, base, kind);
}

// The vector blocks, then the scalar form for the pixels they leave (or for a run whose values
// would not be exact in doubles).
template <int (*Run8)(uint32_t*, int, const uint64_t*, const CAirIndex&, uint32_t),
          int (*Run16)(uint32_t*, int, const uint64_t*, const CAirIndex&, uint32_t),
          int (*RunEntry)(uint32_t*, int, const uint64_t*, const CAirIndex&, uint32_t)>
void VectorWeights(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                   uint32_t base, TAirWeight kind) {
  if (m <= 0) return;
  int done = 0;
  if (ExactInDoubles(idx, m)) {
    done = kind == TAirWeight::kEntry    ? RunEntry(vs, m, table, idx, base)
           : kind == TAirWeight::kScale8 ? Run8(vs, m, table, idx, base)
                                         : Run16(vs, m, table, idx, base);
  }
  if (done < m) AirWeightsScalar(vs + done, m - done, table, idx.Advanced(done), base, kind);
}

// Every run of a list through one form, in one function of the form's instruction set, so that
// the runs' table reads overlap.
#define KELM_AIR_RUNS(Name, Target, Run)                                                         \
  template <TAirWeight K>                                                                       \
  Target void Name##Of(const CAirRun* runs, int count, const uint64_t* table, uint32_t base) {   \
    for (int r = 0; r < count; ++r) {                                                           \
      const CAirRun& x = runs[r];                                                               \
      if (x.m <= 0) continue;                                                                   \
      const int done = ExactInDoubles(x.idx, x.m) ? Run<K>(x.vs, x.m, table, x.idx, base) : 0;   \
      if (done < x.m) ScalarRun<K>(x.vs + done, x.m - done, table, x.idx.Advanced(done), base); \
    }                                                                                           \
  }                                                                                             \
  void Name##Gather(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,       \
                    TAirWeight kind) {                                                          \
    switch (kind) {                                                                             \
      case TAirWeight::kEntry:                                                                  \
        return Name##Of<TAirWeight::kEntry>(runs, count, table, base);                          \
      case TAirWeight::kScale8:                                                                 \
        return Name##Of<TAirWeight::kScale8>(runs, count, table, base);                         \
      case TAirWeight::kScale16:                                                                \
        return Name##Of<TAirWeight::kScale16>(runs, count, table, base);                        \
    }                                                                                           \
  }
KELM_AIR_RUNS(AirRunsAvx512, __attribute__((target("avx512f"))), Avx512Run)
KELM_AIR_RUNS(AirRunsAvx2, __attribute__((target("avx2"))), Avx2Run)
#undef KELM_AIR_RUNS

void AirRunsAvx512(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                   TAirWeight kind, const CAirWords* words) {
  if (UseWords(words, table, base, kind)) return AirRunsWords(runs, count, table, *words);
  AirRunsAvx512Gather(runs, count, table, base, kind);
}
void AirRunsAvx2(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                 TAirWeight kind, const CAirWords*) {
  AirRunsAvx2Gather(runs, count, table, base, kind);
}

void AirWeightsAvx512Gather(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                            uint32_t base, TAirWeight kind) {
  VectorWeights<Avx512Run<TAirWeight::kScale8>, Avx512Run<TAirWeight::kScale16>,
                Avx512Run<TAirWeight::kEntry>>(vs, m, table, idx, base, kind);
}
void AirWeightsAvx512(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                      uint32_t base, TAirWeight kind, const CAirWords* words) {
  if (UseWords(words, table, base, kind)) {
    const CAirRun run{vs, m, idx};
    return AirRunsWords(&run, 1, table, *words);
  }
  AirWeightsAvx512Gather(vs, m, table, idx, base, kind);
}
void AirWeightsAvx2(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                    uint32_t base, TAirWeight kind, const CAirWords*) {
  VectorWeights<Avx2Run<TAirWeight::kScale8>, Avx2Run<TAirWeight::kScale16>,
                Avx2Run<TAirWeight::kEntry>>(vs, m, table, idx, base, kind);
}

// EdgeRow16 sixteen pixels at a time: the rim's hits counted in lanes, the indices as
// Avx512WordsRun finds them, the entries and the coverage looked up by permutes (gathers are
// slow on some processors that have AVX-512), R16(c w) in 32-bit lanes (c, w <= 65535).
__attribute__((target("avx512f,avx512vl,avx512bw"))) void EdgeRowAvx512(
    const CEdgeRow16& e, const int32_t* k, uint32_t* vs, uint8_t* live, int m, int j0, int j1,
    int32_t bx0, const CAirIndex& idx) {
  if (m <= 0) return;
  const bool soft = e.table != nullptr;
  if (soft && !ExactInDoubles(idx, m)) return EdgeRowScalar(e, k, vs, live, m, j0, j1, bx0, idx);
  const int pairs = soft ? (e.entries->count + 63) / 64 : 0;
  const __m512i cov0 = _mm512_load_si512(e.cover), cov1 = _mm512_load_si512(e.cover + 16);
  Avx512Numerators x(idx);
  const __m512d d = _mm512_set1_pd(double(idx.d)), inv = _mm512_set1_pd(1.0 / double(idx.d));
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i vrun = _mm512_set1_epi32(int32_t(e.run)), lo = _mm512_set1_epi32(j0),
                hi = _mm512_set1_epi32(j1), lim = _mm512_set1_epi32(int32_t(e.limit));
  const __m512i low16 = _mm512_set1_epi32(0xFFFF), one = _mm512_set1_epi32(1),
                zero = _mm512_setzero_si512(), last = _mm512_set1_epi32(e.N - 1);
  const __m128i one8 = _mm_set1_epi8(1);
  for (int j = 0; j < m; j += 16) {
    const __mmask16 tail = m - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (m - j)) - 1);
    const __m512i at = _mm512_add_epi32(_mm512_set1_epi32(j), lane);
    const __mmask16 in = _mm512_cmpge_epi32_mask(at, lo) & _mm512_cmple_epi32_mask(at, hi);
    const __mmask16 rim = __mmask16(tail & ~in);
    __m512i v = vrun;
    if (rim != 0) {
      const __m512i bx = _mm512_add_epi32(_mm512_set1_epi32(bx0),
                                          _mm512_mullo_epi32(at, _mm512_set1_epi32(e.N)));
      __m512i hits = zero;
      for (int i = 0; i < e.N; ++i) {
        const __m512i ki = _mm512_set1_epi32(k[i]);
        const __m512i a = _mm512_max_epi32(zero, _mm512_sub_epi32(_mm512_sub_epi32(zero, ki), bx));
        const __m512i b = _mm512_min_epi32(last, _mm512_sub_epi32(ki, bx));
        hits = _mm512_add_epi32(
            hits, _mm512_max_epi32(zero, _mm512_add_epi32(_mm512_sub_epi32(b, a), one)));
      }
      v = _mm512_mask_mov_epi32(vrun, rim, _mm512_permutex2var_epi32(cov0, hits, cov1));
    }
    __mmask16 ok = tail;
    if (soft) {
      const __m256i qa = _mm512_cvttpd_epi32(x.Quotients(d, inv));
      const __m256i qb =
          m - j > 8 ? _mm512_cvttpd_epi32(x.Quotients(d, inv)) : _mm256_setzero_si256();
      const __m512i ix = _mm512_inserti64x4(_mm512_castsi256_si512(qa), qb, 1);
      ok = __mmask16(tail & (in | _mm512_cmplt_epi32_mask(ix, lim)));
      const uint16_t* w16 = e.entries->w;
      __m512i w = _mm512_permutex2var_epi16(_mm512_load_si512(w16), ix,
                                            _mm512_load_si512(w16 + 32));
      for (int p = 1; p < pairs; ++p) {
        const __mmask16 up = _mm512_cmpge_epi32_mask(ix, _mm512_set1_epi32(64 * p));
        w = _mm512_mask_mov_epi32(w, up,
                                  _mm512_permutex2var_epi16(_mm512_load_si512(w16 + 64 * p), ix,
                                                            _mm512_load_si512(w16 + 64 * p + 32)));
      }
      const __m512i t1 =
          _mm512_add_epi32(_mm512_mullo_epi32(v, _mm512_and_si512(w, low16)), one);
      v = _mm512_maskz_mov_epi32(
          ok, _mm512_srli_epi32(_mm512_add_epi32(t1, _mm512_srli_epi32(t1, 16)), 16));
    }
    _mm512_mask_storeu_epi32(vs + j, tail, v);
    _mm_mask_storeu_epi8(live + j, tail, _mm_maskz_mov_epi8(ok, one8));
  }
}

// floor(n / d) of four lanes, corrected by one step as Avx512Numerators corrects it.
__attribute__((target("avx2"), always_inline)) inline __m128i Avx2Quotients(__m256d n, __m256d d,
                                                                           __m256d inv) {
  const __m256d q =
      _mm256_round_pd(_mm256_mul_pd(n, inv), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m256d up = _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(q, d), d), n, _CMP_LE_OQ);
  return _mm256_cvttpd_epi32(_mm256_add_pd(q, _mm256_and_pd(up, _mm256_set1_pd(1.0))));
}

// EdgeRow16 eight pixels at a time for processors without AVX-512: the rim's hits counted in
// lanes as EdgeRowAvx512 counts them, the quotients in two halves of four doubles, the coverage
// looked up by permutes, the entries' low 32 bits loaded lane by lane, R16(c w) in 32-bit lanes
// (c, w <= 65535).
__attribute__((target("avx2"))) void EdgeRowAvx2(const CEdgeRow16& e, const int32_t* k,
                                                 uint32_t* vs, uint8_t* live, int m, int j0,
                                                 int j1, int32_t bx0, const CAirIndex& idx) {
  if (m <= 0) return;
  const bool soft = e.table != nullptr;
  if (soft && !ExactInDoubles(idx, m)) return EdgeRowScalar(e, k, vs, live, m, j0, j1, bx0, idx);
  // n(l) and n(l + 8) - n(l) of lanes 0-3 and 4-7, exact (see Avx512Numerators).
  const __m256d delta = _mm256_set1_pd(double(idx.delta)), s = _mm256_set1_pd(double(idx.s));
  const __m256d eight = _mm256_set1_pd(8), t28 = _mm256_set1_pd(28);
  const __m256d la = _mm256_setr_pd(0, 1, 2, 3), lb = _mm256_setr_pd(4, 5, 6, 7);
  __m256d na = _mm256_add_pd(_mm256_set1_pd(double(idx.n)),
                             _mm256_add_pd(_mm256_mul_pd(la, delta),
                                           _mm256_mul_pd(_mm256_setr_pd(0, 0, 1, 3), s)));
  __m256d nb = _mm256_add_pd(_mm256_set1_pd(double(idx.n)),
                             _mm256_add_pd(_mm256_mul_pd(lb, delta),
                                           _mm256_mul_pd(_mm256_setr_pd(6, 10, 15, 21), s)));
  __m256d dna = _mm256_add_pd(_mm256_mul_pd(eight, delta),
                              _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(eight, la), t28), s));
  __m256d dnb = _mm256_add_pd(_mm256_mul_pd(eight, delta),
                              _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(eight, lb), t28), s));
  const __m256d ddn = _mm256_set1_pd(double(64 * idx.s));
  const __m256d d = _mm256_set1_pd(double(idx.d)), inv = _mm256_set1_pd(1.0 / double(idx.d));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i vrun = _mm256_set1_epi32(int32_t(e.run)), lo = _mm256_set1_epi32(j0),
                hi = _mm256_set1_epi32(j1), lim = _mm256_set1_epi32(int32_t(e.limit));
  const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256(),
                last = _mm256_set1_epi32(e.N - 1), vN = _mm256_set1_epi32(e.N);
  const __m256i cov[4] = {
      _mm256_load_si256(reinterpret_cast<const __m256i*>(e.cover)),
      _mm256_load_si256(reinterpret_cast<const __m256i*>(e.cover + 8)),
      _mm256_load_si256(reinterpret_cast<const __m256i*>(e.cover + 16)),
      _mm256_load_si256(reinterpret_cast<const __m256i*>(e.cover + 24))};
  for (int j = 0; j < m; j += 8) {
    const int left = m - j;
    const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(j), lane);
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
    const __m256i in = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(lo, at), _mm256_cmpgt_epi32(at, hi)), tail);
    const __m256i rim = _mm256_andnot_si256(in, tail);
    __m256i v = vrun;
    if (!_mm256_testz_si256(rim, rim)) {
      const __m256i bx = _mm256_add_epi32(_mm256_set1_epi32(bx0), _mm256_mullo_epi32(at, vN));
      __m256i hits = zero;
      for (int i = 0; i < e.N; ++i) {
        const __m256i ki = _mm256_set1_epi32(k[i]);
        const __m256i a = _mm256_max_epi32(zero, _mm256_sub_epi32(_mm256_sub_epi32(zero, ki), bx));
        const __m256i b = _mm256_min_epi32(last, _mm256_sub_epi32(ki, bx));
        hits = _mm256_add_epi32(
            hits, _mm256_max_epi32(zero, _mm256_add_epi32(_mm256_sub_epi32(b, a), one)));
      }
      // hits <= N^2 < kCovers in every lane: the eight entries that hold it, by permutes.
      __m256i c = _mm256_permutevar8x32_epi32(cov[0], hits);
      for (int q = 1; q < 4; ++q) {
        c = _mm256_blendv_epi8(c, _mm256_permutevar8x32_epi32(cov[q], hits),
                               _mm256_cmpgt_epi32(hits, _mm256_set1_epi32(8 * q - 1)));
      }
      v = _mm256_blendv_epi8(vrun, c, rim);
    }
    __m256i ok = tail;
    if (soft) {
      const __m256i ix = _mm256_setr_m128i(Avx2Quotients(na, d, inv), Avx2Quotients(nb, d, inv));
      na = _mm256_add_pd(na, dna);
      nb = _mm256_add_pd(nb, dnb);
      dna = _mm256_add_pd(dna, ddn);
      dnb = _mm256_add_pd(dnb, ddn);
      ok = _mm256_and_si256(tail, _mm256_or_si256(in, _mm256_cmpgt_epi32(lim, ix)));
      // The entries by scalar loads (a gather waits longer on these processors); a lane that is
      // not live reads entry 0.
      alignas(32) int32_t at8[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(at8), _mm256_and_si256(ix, ok));
      const __m256i w = _mm256_setr_epi32(
          int32_t(e.table[at8[0]]), int32_t(e.table[at8[1]]), int32_t(e.table[at8[2]]),
          int32_t(e.table[at8[3]]), int32_t(e.table[at8[4]]), int32_t(e.table[at8[5]]),
          int32_t(e.table[at8[6]]), int32_t(e.table[at8[7]]));
      const __m256i t1 = _mm256_add_epi32(_mm256_mullo_epi32(v, w), one);
      v = _mm256_and_si256(ok, _mm256_srli_epi32(_mm256_add_epi32(t1, _mm256_srli_epi32(t1, 16)),
                                                 16));
    }
    const __m128i flags16 =
        _mm_packs_epi32(_mm256_castsi256_si128(ok), _mm256_extracti128_si256(ok, 1));
    const __m128i flags = _mm_and_si128(_mm_packs_epi16(flags16, flags16), _mm_set1_epi8(1));
    if (left >= 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(vs + j), v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(live + j), flags);
    } else {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(vs + j), tail, v);
      alignas(16) uint8_t f[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(f), flags);
      std::copy_n(f, left, live + j);
    }
  }
}

// EdgeRows16 on AVX2: the rows as EdgeRowAvx2 makes them, the constants and the index's
// reciprocal set once for all of them, every row stored in whole vectors (the rows have the
// room), the hit loop unrolled for the usual 5 x 5 grid and the mixing dabs' 3 x 3, and a short
// table's entries (32 or 64 of them; every index a live pixel reads is below `limit`: a run
// pixel's centre is inside) looked up by permutes from registers instead of loaded lane by lane.
// t[i] for i in [0, 32) in each lane, from four vectors of eight: the low three bits pick within
// a vector (a permute), bits 3 and 4 pick the vector (blends on the sign bit, which the shifts
// bring them to; no constants to hold).
__attribute__((target("avx2"), always_inline)) inline __m256i Lookup32(const __m256i* t,
                                                                        __m256i i) {
  const __m256 b3 = _mm256_castsi256_ps(_mm256_slli_epi32(i, 28));
  const __m256 b4 = _mm256_castsi256_ps(_mm256_slli_epi32(i, 27));
  const __m256 lo = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t[0], i)),
                                     _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t[1], i)), b3);
  const __m256 hi = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t[2], i)),
                                     _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t[3], i)), b3);
  return _mm256_castps_si256(_mm256_blendv_ps(lo, hi, b4));
}
// t[i] for i in [0, 64), from eight vectors: Lookup32 of each half, bit 5 picking the half.
__attribute__((target("avx2"), always_inline)) inline __m256i Lookup64(const __m256i* t,
                                                                        __m256i i) {
  const __m256 b5 = _mm256_castsi256_ps(_mm256_slli_epi32(i, 26));
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(Lookup32(t, i)),
                                              _mm256_castsi256_ps(Lookup32(t + 4, i)), b5));
}

// The coverage values of the pixels whose sub-sample columns start at bx, in lanes: their hits
// on the N sample rows of half-widths k, looked up in cov (kCovers entries, eight a vector).
__attribute__((target("avx2"), always_inline)) inline __m256i EdgeCover8(const int32_t* k, int N,
                                                                          __m256i bx,
                                                                          const __m256i* cov) {
  // Sample row i holds the columns max(0, -k - bx) .. min(N - 1, k - bx): the count is
  // max(0, min(N, k + 1 - bx) - max(0, -k - bx)), from -bx and 1 - bx made once.
  const __m256i zero = _mm256_setzero_si256(), vN = _mm256_set1_epi32(N);
  const __m256i nbx = _mm256_sub_epi32(zero, bx), nbx1 = _mm256_sub_epi32(_mm256_set1_epi32(1), bx);
  __m256i hits = zero;
  for (int i = 0; i < N; ++i) {
    const __m256i ki = _mm256_set1_epi32(k[i]);
    const __m256i a = _mm256_max_epi32(zero, _mm256_sub_epi32(nbx, ki));
    const __m256i b1 = _mm256_min_epi32(vN, _mm256_add_epi32(nbx1, ki));
    hits = _mm256_add_epi32(hits, _mm256_max_epi32(zero, _mm256_sub_epi32(b1, a)));
  }
  return Lookup32(cov, hits);
}

// The live flags of eight lanes from their mask's sign bits, byte l = bit l (one load instead of
// two packs and a mask a step).
constexpr auto kLiveBytes = [] {
  std::array<uint64_t, 256> t{};
  for (int m = 0; m < 256; ++m) {
    for (int l = 0; l < 8; ++l) t[size_t(m)] |= uint64_t((m >> l) & 1) << (8 * l);
  }
  return t;
}();

// What every row of one EdgeRowsAvx2 call shares.
struct EdgeRowsAvx2Dab {
  __m256i cov[4];
  __m256i w[8];  // a short table's words, eight a vector (regs of them)
  __m256i vrun, lim;
  // The steps' constants, held here (see EdgeRowsAvx2Of).
  __m256i vN, bxStep, eight;
  int regs;  // the entries held in w: 0, 32 or 64
  const uint64_t* table;
};

// How a row's indices are found: none (a hard dab), in 32-bit lanes, in two halves of four
// doubles (as Avx512Numerators, for any row ExactInDoubles admits), or by the plain form.
enum class EdgeIndex { kNone, kInt32, kDouble, kScalar };

// The 32-bit lanes find every index of a row exactly, given 0 <= n(i) < 2^30 over the row,
// 1 <= d < 2^30 and limit < 2^21: n(l) and its steps are computed modulo 2^32, exact for every
// pixel of the row (n itself fits). q = trunc(float(n) float(1 / d)) is within (n / d) 2^-22 of
// n / d, so below 2^22 it is off by less than one and one step either way corrects it exactly
// (q d within 32 bits); at or above 2^22 it stays above 2^22 - 3, past every limit, so the live
// test (limit > q) holds as for the exact quotient, and such a lane's q is not read. The bounds
// on delta, s and m first keep the row's last numerator within 64 bits.
constexpr int64_t kInt32Top = int64_t{1} << 30;
// The bounds that rows of one divisor and second difference share (the limit is the dab's).
inline bool DabInInt32(bool limitInInt32, const CAirIndex& idx) {
  return limitInInt32 & (uint64_t(idx.d) - 1 < uint64_t(kInt32Top - 1)) &
         (uint64_t(idx.s) < uint64_t(kInt32Top));
}
// The rest, each row's own.
inline bool RowInInt32(const CAirIndex& idx, int m) {
  // Each range as one unsigned comparison, all of them before one branch.
  const bool bounded =
      (uint64_t(idx.n) < uint64_t(kInt32Top)) &
      (uint64_t(idx.delta) + uint64_t(kInt32Top - 1) < uint64_t(2 * kInt32Top - 1)) &
      (uint32_t(m) <= 2048u);
  if (!bounded) return false;
  // The largest n is at an end (n is convex): n(i) for i = m - 1, Advanced's, its halving of
  // i (i - 1) >= 0 a shift.
  const int64_t i = m - 1;
  const int64_t last = idx.n + i * idx.delta + idx.s * ((i * (i - 1)) >> 1);
  return last >= 0 && last < kInt32Top;
}
inline EdgeIndex IndexKind(bool soft, bool limitInInt32, const CAirIndex& idx, int m) {
  if (!soft) return EdgeIndex::kNone;
  if (DabInInt32(limitInInt32, idx) && RowInInt32(idx, m)) return EdgeIndex::kInt32;
  return ExactInDoubles(idx, m) ? EdgeIndex::kDouble : EdgeIndex::kScalar;
}

// The parts of the 32-bit lanes' numerators that come from the second difference s alone,
// the same for every row of a dab: s l (l - 1) / 2, (8 l + 28) s and 64 s, modulo 2^32.
struct EdgeSteps32 {
  __m256i tri, step, step2;
  __attribute__((target("avx2"), always_inline)) explicit EdgeSteps32(int64_t s64) {
    const __m256i s = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(s64))));
    tri = _mm256_mullo_epi32(_mm256_setr_epi32(0, 0, 1, 3, 6, 10, 15, 21), s);
    step = _mm256_mullo_epi32(_mm256_setr_epi32(28, 36, 44, 52, 60, 68, 76, 84), s);
    step2 = _mm256_slli_epi32(s, 6);
  }
};

template <int kN, EdgeIndex kIndex, int kRegs>
__attribute__((target("avx2"), always_inline)) inline void EdgeRowAvx2Of(
    const CEdgeRow16& e, const EdgeRowsAvx2Dab& dab, const CEdgeRowJob& row, __m256d d,
    __m256d inv, __m256 invF, __m256i dLess1, const EdgeSteps32& steps) {
  const int N = kN > 0 ? kN : e.N;
  const int m = row.m;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i vN = dab.vN;
  // The index numerators: in 32-bit lanes n(l) = n + l delta + s l (l - 1) / 2 and
  // n(l + 8) - n(l) = 8 delta + (8 l + 28) s, each modulo 2^32; in doubles lanes 0-3 and 4-7,
  // exact (see Avx512Numerators).
  __m256i ni = zero, dni = zero, ddni = zero;
  __m256d na = _mm256_setzero_pd(), nb = na, dna = na, dnb = na, ddn = na;
  if constexpr (kIndex == EdgeIndex::kInt32) {
    const __m256i delta = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(row.delta))));
    ni = _mm256_add_epi32(_mm256_set1_epi32(int32_t(row.n)),
                          _mm256_add_epi32(_mm256_mullo_epi32(lane, delta), steps.tri));
    dni = _mm256_add_epi32(_mm256_slli_epi32(delta, 3), steps.step);
    ddni = steps.step2;
  } else if constexpr (kIndex == EdgeIndex::kDouble) {
    const __m256d eight = _mm256_set1_pd(8), t28 = _mm256_set1_pd(28);
    const __m256d la = _mm256_setr_pd(0, 1, 2, 3), lb = _mm256_setr_pd(4, 5, 6, 7);
    const __m256d delta = _mm256_set1_pd(double(row.delta)), s = _mm256_set1_pd(double(row.s));
    const __m256d n0 = _mm256_set1_pd(double(row.n));
    na = _mm256_add_pd(n0, _mm256_add_pd(_mm256_mul_pd(la, delta),
                                         _mm256_mul_pd(_mm256_setr_pd(0, 0, 1, 3), s)));
    nb = _mm256_add_pd(n0, _mm256_add_pd(_mm256_mul_pd(lb, delta),
                                         _mm256_mul_pd(_mm256_setr_pd(6, 10, 15, 21), s)));
    dna = _mm256_add_pd(_mm256_mul_pd(eight, delta),
                        _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(eight, la), t28), s));
    dnb = _mm256_add_pd(_mm256_mul_pd(eight, delta),
                        _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(eight, lb), t28), s));
    ddn = _mm256_set1_pd(double(64 * row.s));
  }
  const __m256i lo = _mm256_set1_epi32(row.j0), hi = _mm256_set1_epi32(row.j1);
  const int32_t* k = row.k;
  // Held here: the stores might alias the job, which was read again at every step.
  uint32_t* const vs = row.vs;
  uint8_t* const live = row.live;
  // A row's rim is a few pixels either side of its run: when they are eight at most, their
  // coverage is worked out once, packed in lanes (the left ones, then the right ones), and
  // each vector step takes its rim lanes from there by a permute.
  const int left = std::min(row.j0, m), right = row.j0 <= row.j1 ? m - 1 - row.j1 : 0;
  const bool packed = left + right <= 8;
  __m256i rimCov = zero;
  const __m256i rimShift = _mm256_set1_epi32(left - row.j1 - 1);
  if (packed && left + right > 0) {
    // Lane l stands for pixel l on the left, j1 + 1 + (l - left) on the right.
    const __m256i pos = _mm256_blendv_epi8(_mm256_sub_epi32(lane, rimShift), lane,
                                           _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane));
    rimCov = EdgeCover8(
        k, N, _mm256_add_epi32(_mm256_set1_epi32(row.bx0), _mm256_mullo_epi32(pos, vN)),
        dab.cov);
  }
  __m256i at = lane;
  __m256i bx = _mm256_add_epi32(_mm256_set1_epi32(row.bx0), _mm256_mullo_epi32(lane, vN));
  const __m256i bxStep = dab.bxStep;
  const __m256i vm = _mm256_set1_epi32(m);
  for (int j = 0; j < m; j += 8) {
    const __m256i tail = _mm256_cmpgt_epi32(vm, at);
    const __m256i before = _mm256_cmpgt_epi32(lo, at);
    const __m256i in =
        _mm256_andnot_si256(_mm256_or_si256(before, _mm256_cmpgt_epi32(at, hi)), tail);
    const __m256i rim = _mm256_andnot_si256(in, tail);
    __m256i v = dab.vrun;
    if (!_mm256_testz_si256(rim, rim)) {
      __m256i c;
      if (packed) {
        // The rim lane at pixel j is lane j on the left, j - j1 - 1 + left on the right.
        const __m256i from = _mm256_blendv_epi8(_mm256_add_epi32(at, rimShift), at, before);
        c = _mm256_permutevar8x32_epi32(rimCov, from);
      } else {
        c = EdgeCover8(k, N, bx, dab.cov);
      }
      v = _mm256_blendv_epi8(dab.vrun, c, rim);
    }
    __m256i ok = tail;
    if constexpr (kIndex != EdgeIndex::kNone) {
      __m256i ix;
      if constexpr (kIndex == EdgeIndex::kInt32) {
        __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(ni), invF));
        const __m256i rest = _mm256_sub_epi32(ni, _mm256_mullo_epi32(q, _mm256_add_epi32(dLess1, one)));
        // q - 1 where the remainder is negative, q + 1 where it is d or more.
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(zero, rest));
        ix = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(rest, dLess1));
        ni = _mm256_add_epi32(ni, dni);
        dni = _mm256_add_epi32(dni, ddni);
      } else {
        ix = _mm256_setr_m128i(Avx2Quotients(na, d, inv), Avx2Quotients(nb, d, inv));
        na = _mm256_add_pd(na, dna);
        nb = _mm256_add_pd(nb, dnb);
        dna = _mm256_add_pd(dna, ddn);
        dnb = _mm256_add_pd(dnb, ddn);
      }
      ok = _mm256_and_si256(tail, _mm256_or_si256(in, _mm256_cmpgt_epi32(dab.lim, ix)));
      __m256i w;
      if constexpr (kRegs == 32) {
        // Any index picks some word (its low five bits do), and a lane that is not live is
        // cleared below: no mask first.
        w = Lookup32(dab.w, ix);
      } else if constexpr (kRegs == 64) {
        w = Lookup64(dab.w, ix);
      } else {
        const __m256i ixOk = _mm256_and_si256(ix, ok);
        alignas(32) int32_t at8[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at8), ixOk);
        const uint64_t* t = dab.table;
        w = _mm256_setr_epi32(int32_t(t[at8[0]]), int32_t(t[at8[1]]), int32_t(t[at8[2]]),
                              int32_t(t[at8[3]]), int32_t(t[at8[4]]), int32_t(t[at8[5]]),
                              int32_t(t[at8[6]]), int32_t(t[at8[7]]));
      }
      const __m256i t1 = _mm256_add_epi32(_mm256_mullo_epi32(v, w), one);
      v = _mm256_and_si256(
          ok, _mm256_srli_epi32(_mm256_add_epi32(t1, _mm256_srli_epi32(t1, 16)), 16));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(vs + j), v);
    const uint64_t flags = kLiveBytes[_mm256_movemask_ps(_mm256_castsi256_ps(ok))];
    std::memcpy(live + j, &flags, 8);
    at = _mm256_add_epi32(at, dab.eight);
    bx = _mm256_add_epi32(bx, bxStep);
  }
}

// The rows from r on whose indices are found as kIndex says, up to the first that is not (its
// number returned; row r is, the caller found): the divisor's reciprocal and the loop's
// constants are set up once for the run of such rows, which is usually all of a dab's, and the
// bounds that rows of one divisor and second difference share are checked once for them.
template <int kN, EdgeIndex kIndex, int kRegs>
__attribute__((target("avx2"), always_inline)) inline int EdgeRowsAvx2RunBody(
    const CEdgeRow16& e, const EdgeRowsAvx2Dab& dab, const CEdgeRowJob* rows, int r, int count,
    bool limitInInt32) {
  int64_t dFor = 0, sFor = 0;
  __m256d d = _mm256_set1_pd(1), inv = d;
  __m256 invF = _mm256_set1_ps(1.0f);
  __m256i dLess1 = _mm256_setzero_si256();
  EdgeSteps32 steps(0);
  for (const int first = r; r < count; ++r) {
    const CEdgeRowJob& row = rows[r];
    if (row.m <= 0) continue;
    if constexpr (kIndex != EdgeIndex::kNone) {
      if (r == first || row.d != dFor || row.s != sFor) {
        if (r != first && IndexKind(true, limitInInt32, row.Index(), row.m) != kIndex) return r;
        dFor = row.d;
        sFor = row.s;
        d = _mm256_set1_pd(double(row.d));
        inv = _mm256_set1_pd(1.0 / double(row.d));
        invF = _mm256_set1_ps(float(1.0 / double(row.d)));
        dLess1 = _mm256_set1_epi32(int32_t(row.d - 1));
        if constexpr (kIndex == EdgeIndex::kInt32) steps = EdgeSteps32(row.s);
      } else if constexpr (kIndex == EdgeIndex::kInt32) {
        // DabInInt32 held for this divisor and second difference.
        if (!RowInInt32(row.Index(), row.m)) return r;
      } else {
        if (IndexKind(true, limitInInt32, row.Index(), row.m) != kIndex) return r;
      }
    }
    EdgeRowAvx2Of<kN, kIndex, kRegs>(e, dab, row, d, inv, invF, dLess1, steps);
  }
  return r;
}

// The rows' steps compiled for an instruction set: the AVX2 intrinsics as they are, or, on
// AVX-512 machines, with the EVEX encodings and 32 vector registers of AVX-512VL at the
// compiler's disposal (the dab's constants, a short table's words and the steps' state spilled
// out of sixteen).
struct EdgeRowsIsaAvx2 {
  template <int kN, EdgeIndex kIndex, int kRegs>
  __attribute__((target("avx2"))) static int Run(const CEdgeRow16& e, const EdgeRowsAvx2Dab& dab,
                                                 const CEdgeRowJob* rows, int r, int count,
                                                 bool limitInInt32) {
    return EdgeRowsAvx2RunBody<kN, kIndex, kRegs>(e, dab, rows, r, count, limitInInt32);
  }
};
struct EdgeRowsIsaAvx512 {
  template <int kN, EdgeIndex kIndex, int kRegs>
  __attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) static int Run(
      const CEdgeRow16& e, const EdgeRowsAvx2Dab& dab, const CEdgeRowJob* rows, int r, int count,
      bool limitInInt32) {
    return EdgeRowsAvx2RunBody<kN, kIndex, kRegs>(e, dab, rows, r, count, limitInInt32);
  }
};

// EdgeRowsAvx2Run with the lookup the dab's table allows.
template <class Isa, int kN, EdgeIndex kIndex>
__attribute__((target("avx2"), always_inline)) inline int EdgeRowsAvx2RunHeld(
    const CEdgeRow16& e, const EdgeRowsAvx2Dab& dab, const CEdgeRowJob* rows, int r, int count,
    bool limitInInt32) {
  switch (dab.regs) {
    case 32:
      return Isa::template Run<kN, kIndex, 32>(e, dab, rows, r, count, limitInInt32);
    case 64:
      return Isa::template Run<kN, kIndex, 64>(e, dab, rows, r, count, limitInInt32);
    default:
      return Isa::template Run<kN, kIndex, 0>(e, dab, rows, r, count, limitInInt32);
  }
}

template <class Isa, int kN>
__attribute__((target("avx2"))) void EdgeRowsAvx2Of(const CEdgeRow16& e, const CEdgeRowJob* rows,
                                                    int count) {
  const bool soft = e.table != nullptr;
  EdgeRowsAvx2Dab dab;
  for (int q = 0; q < 4; ++q) {
    dab.cov[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(e.cover + 8 * q));
  }
  dab.vrun = _mm256_set1_epi32(int32_t(e.run));
  dab.lim = _mm256_set1_epi32(int32_t(e.limit));
  dab.vN = _mm256_set1_epi32(kN > 0 ? kN : e.N);
  dab.bxStep = _mm256_set1_epi32(8 * (kN > 0 ? kN : e.N));
  dab.eight = _mm256_set1_epi32(8);
  dab.table = e.table;
  // Eight entries a chunk; the words hold the entries' low halves (every entry below 2^16).
  const bool held = soft && e.entries != nullptr && e.entries->count >= e.limit;
  dab.regs = !held ? 0 : e.limit <= 32 ? 32 : e.limit <= 64 ? 64 : 0;
  for (int q = 0; q < 8; ++q) {
    dab.w[q] = 8 * q < dab.regs ? _mm256_cvtepu16_epi32(_mm_loadu_si128(
                                      reinterpret_cast<const __m128i*>(e.entries->w + 8 * q)))
                                : _mm256_setzero_si256();
  }
  // The values are hidden from the compiler here: knowing them, it made the constants again
  // (and spilled them) in every row's set-up instead of reading them from here.
  asm("" : "+m"(dab));
  const bool limitInInt32 = e.limit < (int64_t{1} << 21);
  if (!soft) {
    Isa::template Run<kN, EdgeIndex::kNone, 0>(e, dab, rows, 0, count, false);
    return;
  }
  int r = 0;
  while (r < count) {
    const CEdgeRowJob& row = rows[r];
    if (row.m <= 0) {
      ++r;
      continue;
    }
    switch (IndexKind(true, limitInInt32, row.Index(), row.m)) {
      case EdgeIndex::kInt32:
        r = EdgeRowsAvx2RunHeld<Isa, kN, EdgeIndex::kInt32>(e, dab, rows, r, count,
                                                             limitInInt32);
        break;
      case EdgeIndex::kDouble:
        r = EdgeRowsAvx2RunHeld<Isa, kN, EdgeIndex::kDouble>(e, dab, rows, r, count,
                                                              limitInInt32);
        break;
      default:
        EdgeRowScalar(e, row.k, row.vs, row.live, row.m, row.j0, row.j1, row.bx0, row.Index());
        ++r;
        break;
    }
  }
}

__attribute__((target("avx2"))) void EdgeRowsAvx2(const CEdgeRow16& e, const CEdgeRowJob* rows,
                                                  int count) {
  // The grids with a form of their own: the usual brush's 5 x 5, and the 3 x 3 of the finger's
  // and the mixing brushes' dabs.
  if (e.N == 5) return EdgeRowsAvx2Of<EdgeRowsIsaAvx2, 5>(e, rows, count);
  if (e.N == 3) return EdgeRowsAvx2Of<EdgeRowsIsaAvx2, 3>(e, rows, count);
  EdgeRowsAvx2Of<EdgeRowsIsaAvx2, 0>(e, rows, count);
}
// The same rows' steps compiled for AVX-512VL (see EdgeRowsIsaAvx512).
void EdgeRowsAvx2OnAvx512(const CEdgeRow16& e, const CEdgeRowJob* rows, int count) {
  if (e.N == 5) return EdgeRowsAvx2Of<EdgeRowsIsaAvx512, 5>(e, rows, count);
  if (e.N == 3) return EdgeRowsAvx2Of<EdgeRowsIsaAvx512, 3>(e, rows, count);
  EdgeRowsAvx2Of<EdgeRowsIsaAvx512, 0>(e, rows, count);
}

bool HasAvx512Vl() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512bw");
}

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

TAirWeightsFn AirWeightsFor(int level) {
  switch (level) {
    case 0:
      return AirWeightsScalar;
#if defined(__x86_64__)
    case 1:
      return HasAvx2() ? AirWeightsAvx2 : nullptr;
    case 2:
      return HasAvx512() ? AirWeightsAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

namespace {
void AirRunsScalar(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                   TAirWeight kind, const CAirWords*) {
  for (int r = 0; r < count; ++r) {
    AirWeightsScalar(runs[r].vs, runs[r].m, table, runs[r].idx, base, kind);
  }
}
}  // namespace

TAirWeightsRunsFn AirWeightsRunsFor(int level) {
  switch (level) {
    case 0:
      return AirRunsScalar;
#if defined(__x86_64__)
    case 1:
      return HasAvx2() ? AirRunsAvx2 : nullptr;
    case 2:
      return HasAvx512() ? AirRunsAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

void AirWeightsRuns(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                    TAirWeight kind, const CAirWords* words) {
  static const TAirWeightsRunsFn fn = AirWeightsRunsFor(2)   ? AirWeightsRunsFor(2)
                                      : AirWeightsRunsFor(1) ? AirWeightsRunsFor(1)
                                                             : AirWeightsRunsFor(0);
  fn(runs, count, table, base, kind, words);
}

void AirWeights(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx, uint32_t base,
                TAirWeight kind, const CAirWords* words) {
  static const TAirWeightsFn fn = AirWeightsFor(2)   ? AirWeightsFor(2)
                                  : AirWeightsFor(1) ? AirWeightsFor(1)
                                                     : AirWeightsFor(0);
  fn(vs, m, table, idx, base, kind, words);
}

bool CAirWords::Make(const uint64_t* t, int64_t n, uint32_t b, TAirWeight k) {
  count = 0;
  if (t == nullptr || n < 1 || n > kMax) return false;
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t v = WeighAny(t[i], b, k);
    if (v > 0xFFFFu) return false;
    w[i] = uint16_t(v);
  }
  std::fill(w + n, w + kMax, uint16_t{0});
  table = t;
  base = b;
  kind = k;
  count = int(n);
  return true;
}

TEdgeRow16Fn EdgeRow16For(int level) {
  switch (level) {
    case 0:
      return EdgeRowScalar;
#if defined(__x86_64__)
    case 1:
      return HasAvx2() ? EdgeRowAvx2 : nullptr;
    case 2:
      return HasAvx512Vl() ? EdgeRowAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

namespace {
template <TEdgeRow16Fn kRow>
void EdgeRowsEach(const CEdgeRow16& e, const CEdgeRowJob* rows, int count) {
  for (int r = 0; r < count; ++r) {
    const CEdgeRowJob& j = rows[r];
    kRow(e, j.k, j.vs, j.live, j.m, j.j0, j.j1, j.bx0, j.Index());
  }
}

#if defined(__x86_64__)
// EdgeRows16 where AVX-512 is there too. Where a 512-bit operation runs as two 256-bit halves
// the batched AVX2 form is ahead (by a quarter to a third on hard dabs and on soft ones whose
// table its registers hold, 32 entries; a twentieth to a sixth at 64); only a longer table,
// whose entries it loads lane by lane, is looked up faster by the AVX-512 row form's permutes
// of its words. The AVX2 form runs as compiled for AVX-512VL (EdgeRowsIsaAvx512), 4 to 12 %
// faster on such a machine than as compiled for AVX2.
void EdgeRowsAvx512(const CEdgeRow16& e, const CEdgeRowJob* rows, int count) {
  const bool longTable = e.table != nullptr && e.limit > 64;
  if (longTable) return EdgeRowsEach<EdgeRowAvx512>(e, rows, count);
  EdgeRowsAvx2OnAvx512(e, rows, count);
}
#endif
}  // namespace

TEdgeRows16Fn EdgeRows16For(int level) {
  switch (level) {
    case 0:
      return EdgeRowsEach<EdgeRowScalar>;
#if defined(__x86_64__)
    case 1:
      return HasAvx2() ? EdgeRowsAvx2 : nullptr;
    case 2:
      return HasAvx512Vl() && HasAvx2() ? EdgeRowsAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

void EdgeRows16(const CEdgeRow16& e, const CEdgeRowJob* rows, int count) {
  static const TEdgeRows16Fn fn = EdgeRows16For(2)   ? EdgeRows16For(2)
                                  : EdgeRows16For(1) ? EdgeRows16For(1)
                                                     : EdgeRows16For(0);
  fn(e, rows, count);
}

void EdgeRow16(const CEdgeRow16& e, const int32_t* k, uint32_t* vs, uint8_t* live, int m, int j0,
               int j1, int32_t bx0, const CAirIndex& idx) {
  static const TEdgeRow16Fn fn = EdgeRow16For(2)   ? EdgeRow16For(2)
                                 : EdgeRow16For(1) ? EdgeRow16For(1)
                                                   : EdgeRow16For(0);
  fn(e, k, vs, live, m, j0, j1, bx0, idx);
}

uint32_t SmallFalloffExact(uint32_t v, double t, double power) {
  return uint32_t(int(v * CDistanceTable::Gauss(t, power)));
}

namespace {

inline double SmallT(double q, double r) { return q == 0.0 ? 0.0 : std::sqrt(q) / r; }

void SmallFalloffsPlain(uint32_t* v, const double* q, int n, double r, double power) {
  for (int k = 0; k < n; ++k) {
    const double t = SmallT(q[k], r);
    v[k] = t >= 1.0 ? 0 : SmallFalloff(v[k], t, power);
  }
}

#if defined(__x86_64__)
// SmallFalloff's steps on four pixels at once, operation for operation (no contraction), so the
// same doubles; the pixels whose bounds straddle an integer go to the library as there. The
// square root and quotient of each pixel were a long serial chain, most of a tiny soft dab.
__attribute__((target("avx2"))) void SmallFalloffsAvx2(uint32_t* v, const double* qs, int n,
                                                       double r, double power) {
  if (power != 1.0) {
    SmallFalloffsPlain(v, qs, n, r, power);
    return;
  }
  constexpr double kDivisor = 0.1458;
  constexpr double kShift = 0x1.8p52, k32OverLn2 = 0x1.71547652b82fep+5,
                   kLn2Hi = 0x1.62e42fefa3800p-6, kLn2Lo = 0x1.ef35793c76730p-50;
  const __m256d vR = _mm256_set1_pd(r);
  const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
  int k = 0;
  for (; k < n; k += 4) {
    const int m = std::min(4, n - k);
    alignas(16) uint32_t vin[4] = {0, 0, 0, 0};
    alignas(32) double qin[4] = {0.0, 0.0, 0.0, 0.0};
    if (m == 4) {
      _mm_store_si128(reinterpret_cast<__m128i*>(vin),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)));
      _mm256_store_pd(qin, _mm256_loadu_pd(qs + k));
    } else {
      std::memcpy(vin, v + k, size_t(m) * 4);
      std::memcpy(qin, qs + k, size_t(m) * 8);
    }
    const __m128i vi = _mm_load_si128(reinterpret_cast<const __m128i*>(vin));
    // v above 16 bits: the library for that pixel, as SmallFalloff does.
    const __m128i v16 = _mm_set1_epi32(65535);
    const bool wide = _mm_movemask_ps(_mm_castsi128_ps(
                          _mm_cmpeq_epi32(_mm_max_epu32(vi, v16), v16))) != 0xf;
    const __m256d q = _mm256_load_pd(qin);
    const __m256d qz = _mm256_cmp_pd(q, zero, _CMP_EQ_OQ);
    const __m256d t = _mm256_andnot_pd(qz, _mm256_div_pd(_mm256_sqrt_pd(q), vR));
    const __m256d a = _mm256_mul_pd(_mm256_mul_pd(t, t), _mm256_set1_pd(-1.0 / kDivisor));
    const __m256d nf = _mm256_sub_pd(
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(k32OverLn2)), _mm256_set1_pd(kShift)),
        _mm256_set1_pd(kShift));
    // nf is a whole number of small size: to 32 bits exactly. Lanes at or past the radius
    // hold anything; they are set to 0 below.
    const __m128i ni = _mm256_cvtpd_epi32(nf);
    const __m256d u = _mm256_sub_pd(_mm256_sub_pd(a, _mm256_mul_pd(nf, _mm256_set1_pd(kLn2Hi))),
                                    _mm256_mul_pd(nf, _mm256_set1_pd(kLn2Lo)));
    const __m256d u2 = _mm256_mul_pd(u, u);
    const __m256d inner = _mm256_add_pd(
        _mm256_add_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(u, _mm256_set1_pd(1.0 / 6.0))),
        _mm256_mul_pd(u2, _mm256_add_pd(_mm256_set1_pd(1.0 / 24.0),
                                        _mm256_mul_pd(u, _mm256_set1_pd(1.0 / 120.0)))));
    const __m256d p = _mm256_add_pd(_mm256_add_pd(one, u), _mm256_mul_pd(u2, inner));
    const __m128i hiBits = _mm_add_epi32(_mm_srai_epi32(ni, 5), _mm_set1_epi32(1023));
    const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepi32_epi64(hiBits), 52));
    const __m256d tab = _mm256_i32gather_pd(kExp2Of32nds, _mm_and_si128(ni, _mm_set1_epi32(31)), 8);
    __m256d g = _mm256_mul_pd(_mm256_mul_pd(tab, p), scale);
    const __m256d fade = _mm256_mul_pd(_mm256_mul_pd(g, _mm256_sub_pd(one, t)),
                                       _mm256_set1_pd(10.0));
    g = _mm256_blendv_pd(g, fade, _mm256_cmp_pd(t, _mm256_set1_pd(0.9), _CMP_GE_OQ));
    const __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(vi), g);
    const __m128i il = _mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(1.0 - 1e-9)));
    const __m128i ih = _mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(1.0 + 1e-9)));
    // At or past the radius: 0 (the lanes' low halves of the comparison, in order).
    const __m256d farD = _mm256_cmp_pd(t, one, _CMP_GE_OQ);
    const __m128i farI = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
        _mm256_castpd_si256(farD), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
    const int far = _mm256_movemask_pd(farD);
    const int straddle = _mm_movemask_ps(_mm_castsi128_ps(_mm_xor_si128(
                             _mm_cmpeq_epi32(il, ih), _mm_set1_epi32(-1)))) & ~far;
    alignas(16) uint32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_andnot_si128(farI, il));
    if (straddle != 0 || wide) {
      alignas(32) double ts[4];
      _mm256_store_pd(ts, t);
      for (int i = 0; i < m; ++i) {
        if (((far >> i) & 1) == 0 && (vin[i] > 65535 || ((straddle >> i) & 1) != 0)) {
          out[i] = SmallFalloffExact(vin[i], ts[i], power);
        }
      }
    }
    if (m == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(v + k),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(out)));
    } else {
      std::memcpy(v + k, out, size_t(m) * 4);
    }
  }
}

// SmallFalloffsAvx2's steps on eight pixels in 512-bit lanes, operation for operation: the
// result, with the lanes that must go to the library (bounds straddling an integer, or v above
// 16 bits, short of the radius) and the distances over the radius for them.
struct SmallFalloff8 {
  __m256i out;
  __m512d t;
  __mmask8 exact;
};
__attribute__((target("avx512f,avx512vl"), always_inline)) inline SmallFalloff8 SmallFalloffLanes8(
    __m256i vi, __m512d q, __m512d vR, const __m512d (&tab)[4]) {
  constexpr double kDivisor = 0.1458;
  constexpr double kShift = 0x1.8p52, k32OverLn2 = 0x1.71547652b82fep+5,
                   kLn2Hi = 0x1.62e42fefa3800p-6, kLn2Lo = 0x1.ef35793c76730p-50;
  const __m512d one = _mm512_set1_pd(1.0);
  const __mmask8 nonZero = _mm512_cmp_pd_mask(q, _mm512_setzero_pd(), _CMP_NEQ_UQ);
  const __m512d t = _mm512_maskz_mov_pd(nonZero, _mm512_div_pd(_mm512_sqrt_pd(q), vR));
  const __m512d a = _mm512_mul_pd(_mm512_mul_pd(t, t), _mm512_set1_pd(-1.0 / kDivisor));
  const __m512d nf = _mm512_sub_pd(
      _mm512_add_pd(_mm512_mul_pd(a, _mm512_set1_pd(k32OverLn2)), _mm512_set1_pd(kShift)),
      _mm512_set1_pd(kShift));
  const __m256i ni = _mm512_cvtpd_epi32(nf);
  const __m512d u = _mm512_sub_pd(_mm512_sub_pd(a, _mm512_mul_pd(nf, _mm512_set1_pd(kLn2Hi))),
                                  _mm512_mul_pd(nf, _mm512_set1_pd(kLn2Lo)));
  const __m512d u2 = _mm512_mul_pd(u, u);
  const __m512d inner = _mm512_add_pd(
      _mm512_add_pd(_mm512_set1_pd(0.5), _mm512_mul_pd(u, _mm512_set1_pd(1.0 / 6.0))),
      _mm512_mul_pd(u2, _mm512_add_pd(_mm512_set1_pd(1.0 / 24.0),
                                      _mm512_mul_pd(u, _mm512_set1_pd(1.0 / 120.0)))));
  const __m512d p = _mm512_add_pd(_mm512_add_pd(one, u), _mm512_mul_pd(u2, inner));
  const __m256i hiBits = _mm256_add_epi32(_mm256_srai_epi32(ni, 5), _mm256_set1_epi32(1023));
  const __m512d scale = _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_cvtepi32_epi64(hiBits), 52));
  // The 32 powers in four registers: two permutes of 16 each, picked by bit 4 of the index,
  // instead of a gather from memory.
  const __m512i j = _mm512_cvtepi32_epi64(_mm256_and_si256(ni, _mm256_set1_epi32(31)));
  const __m512d low = _mm512_permutex2var_pd(tab[0], j, tab[1]);
  const __m512d high = _mm512_permutex2var_pd(tab[2], j, tab[3]);
  const __m512d pow2 =
      _mm512_mask_blend_pd(_mm512_test_epi64_mask(j, _mm512_set1_epi64(16)), low, high);
  __m512d g = _mm512_mul_pd(_mm512_mul_pd(pow2, p), scale);
  const __m512d fade = _mm512_mul_pd(_mm512_mul_pd(g, _mm512_sub_pd(one, t)),
                                     _mm512_set1_pd(10.0));
  g = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(t, _mm512_set1_pd(0.9), _CMP_GE_OQ), g, fade);
  const __m512d x = _mm512_mul_pd(_mm512_cvtepi32_pd(vi), g);
  const __m256i il = _mm512_cvttpd_epi32(_mm512_mul_pd(x, _mm512_set1_pd(1.0 - 1e-9)));
  const __m256i ih = _mm512_cvttpd_epi32(_mm512_mul_pd(x, _mm512_set1_pd(1.0 + 1e-9)));
  const __mmask8 far = _mm512_cmp_pd_mask(t, one, _CMP_GE_OQ);
  const __mmask8 wide = _mm256_cmpgt_epu32_mask(vi, _mm256_set1_epi32(65535));
  const __mmask8 straddle = _mm256_cmpneq_epi32_mask(il, ih);
  return {_mm256_maskz_mov_epi32(__mmask8(~far), il), t, __mmask8((straddle | wide) & ~far)};
}

// The library for the lanes `exact` of eight pixels from v, whose opacities before were vi.
__attribute__((target("avx512f,avx512vl"))) void SmallFalloffsFix8(uint32_t* v, __m256i vi,
                                                                   __m512d t, unsigned exact,
                                                                   double power) {
  alignas(32) uint32_t vin[8];
  alignas(64) double ts[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(vin), vi);
  _mm512_store_pd(ts, t);
  for (int i = 0; i < 8; ++i) {
    if ((exact >> i) & 1) v[i] = SmallFalloffExact(vin[i], ts[i], power);
  }
}

// SmallFalloffsAvx2 sixteen pixels a step, as two independent chains of eight: a tiny dab's
// rows are 30 to 40 pixels, two or three such steps, whose chains overlap; the tail by masks.
__attribute__((target("avx512f,avx512vl"))) void SmallFalloffsAvx512(uint32_t* v,
                                                                     const double* qs, int n,
                                                                     double r, double power) {
  if (power != 1.0) {
    SmallFalloffsPlain(v, qs, n, r, power);
    return;
  }
  const __m512d tab[4] = {_mm512_loadu_pd(kExp2Of32nds), _mm512_loadu_pd(kExp2Of32nds + 8),
                          _mm512_loadu_pd(kExp2Of32nds + 16), _mm512_loadu_pd(kExp2Of32nds + 24)};
  const __m512d vR = _mm512_set1_pd(r);
  for (int k = 0; k < n; k += 16) {
    const int m = std::min(16, n - k);
    const unsigned lanes = m == 16 ? 0xFFFFu : (1u << m) - 1u;
    const __mmask8 la = __mmask8(lanes), lb = __mmask8(lanes >> 8);
    const __m256i va = _mm256_maskz_loadu_epi32(la, v + k);
    const __m256i vb = _mm256_maskz_loadu_epi32(lb, v + k + 8);
    const SmallFalloff8 a = SmallFalloffLanes8(va, _mm512_maskz_loadu_pd(la, qs + k), vR, tab);
    const SmallFalloff8 b =
        SmallFalloffLanes8(vb, _mm512_maskz_loadu_pd(lb, qs + k + 8), vR, tab);
    _mm256_mask_storeu_epi32(v + k, la, a.out);
    _mm256_mask_storeu_epi32(v + k + 8, lb, b.out);
    const unsigned exactA = a.exact & la, exactB = b.exact & lb;
    if ((exactA | exactB) != 0) {
      if (exactA != 0) SmallFalloffsFix8(v + k, va, a.t, exactA, power);
      if (exactB != 0) SmallFalloffsFix8(v + k + 8, vb, b.t, exactB, power);
    }
  }
}
#endif

}  // namespace

void SmallFalloffs(uint32_t* v, const double* q, int n, double r, double power) {
  static const TSmallFalloffsFn fn = SmallFalloffsFor(2)   ? SmallFalloffsFor(2)
                                     : SmallFalloffsFor(1) ? SmallFalloffsFor(1)
                                                           : SmallFalloffsFor(0);
  fn(v, q, n, r, power);
}

TSmallFalloffsFn SmallFalloffsFor(int level) {
  switch (level) {
    case 0:
      return SmallFalloffsPlain;
#if defined(__x86_64__)
    case 1:
      return HasAvx2() ? SmallFalloffsAvx2 : nullptr;
    case 2:
      return HasAvx512Vl() ? SmallFalloffsAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

}  // namespace kelm
