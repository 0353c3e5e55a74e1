// The row kernels of 32-bit sources. The fast (vector) kernels are compared with plain scalar
// references written here from the formulas, exhaustively over (source alpha, destination
// alpha, opacity) and over seeded random rows; pixman's OVER checks NormalDA from outside.
#include "kelm/pixel/blt_src32.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_src32_avx2.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "tests/support/memcheck.h"

// The baseline vector forms are called directly below; their 32-byte vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm {
namespace {

// ---- References, straight from the formulas ----

// How many times coarser the sweeps over opacities and divisors below step under valgrind, where
// their ends are still walked one by one.
uint32_t Blt32SweepStride() { return uint32_t(testing_memcheck::MemcheckStep(8, 1)); }

uint32_t D255(uint64_t x) { return uint32_t((x + 1 + ((x + 1) >> 8)) >> 8); }
uint64_t D65535(uint64_t x) { return (x + 1 + ((x + 1) >> 16)) >> 16; }

const uint8_t* TL() { return BlendTable()->toLinear8; }
const uint8_t* FL() { return BlendTable()->fromLinear8; }

uint8_t& Ch(TBpp32& p, int c) { return c == 0 ? p.b : c == 1 ? p.g : p.r; }
uint16_t& Ch(TBpp64& p, int c) { return c == 0 ? p.b : c == 1 ? p.g : p.r; }

// Normal into 32 bits: skip sA = 0 or dA = 0; copy colour when sA = op = 255;
// else w = div255(sA·op), c = div255(d·(255 - w) + s·w), or through the gamma tables.
TBpp32 RefNormal(TBpp32 d, TBpp32 s, uint32_t op, bool lin) {
  if (s.a == 0 || d.a == 0) return d;
  if (s.a == 255 && op == 255) return TBpp32{s.b, s.g, s.r, d.a};
  const uint32_t w = D255(s.a * op), u = 255 - w;
  for (int c = 0; c < 3; ++c) {
    const uint32_t dc = Ch(d, c), sc = Ch(s, c);
    Ch(d, c) = lin ? FL()[D255(TL()[dc] * u + TL()[sc] * w)] : uint8_t(D255(dc * u + sc * w));
  }
  return d;
}

// NormalDA into 32 bits, step by step.
TBpp32 RefNormalDA(TBpp32 d, TBpp32 s, uint32_t op, bool lin) {
  if (s.a == 0) return d;
  if (d.a == 0) {
    d = s;
    if (op != 255) d.a = uint8_t(D255(s.a * op));
    return d;
  }
  if (s.a == 255 && op == 255) return s;
  const uint32_t S = s.a * op, w = D255(S);
  if (d.a == 255) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t dc = Ch(d, c), sc = Ch(s, c);
      Ch(d, c) = lin ? FL()[D255(TL()[dc] * (255 - w) + TL()[sc] * w)]
                     : uint8_t(D255(dc * (255 - w) + sc * w));
    }
    return d;
  }
  const uint32_t t = 255 * d.a + S - d.a * w, u = d.a * (255 - w);
  for (int c = 0; c < 3; ++c) {
    const uint32_t dc = Ch(d, c), sc = Ch(s, c);
    if (dc == sc) continue;
    Ch(d, c) = lin ? FL()[(TL()[dc] * u + TL()[sc] * S) / t] : uint8_t((dc * u + sc * S) / t);
  }
  d.a = uint8_t(D255(t));
  return d;
}

uint64_t Mix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

template <class T>
void BltRow(TBltType type, uint32_t op, bool linear, std::vector<T>& dst,
            const std::vector<TBpp32>& src, int offset = 0, int count = -1) {
  CBltInfo<T> info;
  info.type = type;
  info.opacity = decltype(info.opacity)(op);
  info.linear = linear;
  if (count < 0) count = int(src.size()) - offset;
  Blt(&info, src.data(), offset, dst.data(), offset, count);
}

// Every (sA, dA) pair of one opacity in a row of 65536 pixels, colours hashed per pixel and one
// channel of every seventh pixel equal in source and destination.
void AllAlphas(uint32_t op, std::vector<TBpp32>* src, std::vector<TBpp32>* dst) {
  src->resize(65536);
  dst->resize(65536);
  for (uint32_t k = 0; k < 65536; ++k) {
    const uint64_t h = Mix64(k * 257 + op);
    TBpp32 s = TBpp32::FromValue(uint32_t(h));
    TBpp32 d = TBpp32::FromValue(uint32_t(h >> 32));
    s.a = uint8_t(k & 255);
    d.a = uint8_t(k >> 8);
    if (h % 7 == 0) d.g = s.g;
    (*src)[k] = s;
    (*dst)[k] = d;
  }
}

using Ref32 = TBpp32 (*)(TBpp32, TBpp32, uint32_t, bool);

void ExpectRow(const std::vector<TBpp32>& before, const std::vector<TBpp32>& src,
               const std::vector<TBpp32>& got, Ref32 ref, uint32_t op, bool lin, int from,
               int count, const char* what) {
  int bad = 0;
  for (int i = 0; i < int(src.size()); ++i) {
    const bool inside = i >= from && i < from + count;
    const TBpp32 want = inside ? ref(before[i], src[i], op, lin) : before[i];
    if (got[i] != want && ++bad <= 5) {
      ADD_FAILURE() << what << " op " << op << " pixel " << i << " s " << std::hex << src[i].Value()
                    << " d " << before[i].Value() << " got " << got[i].Value() << " want "
                    << want.Value();
    }
  }
  EXPECT_EQ(bad, 0) << what << " op " << op;
}

// ---- Normal and NormalDA: vector rows against the references ----

struct FastCase {
  const char* name;
  TBltType type;
  Ref32 ref;
};
const FastCase kFast[] = {{"Normal", BLT_NORMAL, RefNormal},
                          {"NormalDA", BLT_NORMAL_DA, RefNormalDA}};

TEST(Blt32Fast, EveryAlphaPairAtEveryOpacity) {
  std::vector<TBpp32> src, dst, work;
  for (uint32_t op = 0; op < 256; op += (op < 8 || op > 247) ? 1 : Blt32SweepStride()) {
    AllAlphas(op, &src, &dst);
    for (const FastCase& c : kFast) {
      work = dst;
      BltRow(c.type, op, false, work, src);
      ExpectRow(dst, src, work, c.ref, op, false, 0, int(src.size()), c.name);
      if (HasFailure()) return;
    }
  }
}

TEST(Blt32Fast, LinearLightEveryAlphaPair) {
  std::vector<TBpp32> src, dst, work;
  for (uint32_t op : {0u, 1u, 77u, 128u, 254u, 255u}) {
    AllAlphas(op, &src, &dst);
    for (const FastCase& c : kFast) {
      work = dst;
      BltRow(c.type, op, true, work, src);
      ExpectRow(dst, src, work, c.ref, op, true, 0, int(src.size()), c.name);
    }
  }
}

// The largest divisor of the quotient forms: the 8-bit dab's T (NormalDA's stays below 65025).
constexpr uint32_t kMaxDivisor = 65025 + 254;

// The kernels above run the variant this processor selects (AVX-512 or AVX2 where present). The
// vector forms compiled here, for the x86-64 baseline, are checked on their own over the same
// cases, 8 and 16 pixels at a time.
template <int N>
void ExpectVectorFormsMatch(const std::vector<TBpp32>& src, const std::vector<TBpp32>& dst,
                            uint32_t op) {
  namespace simd = blt32::simd;
  for (size_t i = 0; i < src.size(); i += N) {
    const auto s = simd::Load<N>(&src[i]), d = simd::Load<N>(&dst[i]);
    TBpp32 normal[N], over[N], overFull[N];
    simd::Store(normal, simd::Normal(s, d, op));
    simd::Store(over, simd::NormalDA(s, d, op));
    // At op 255 also the form that takes op = 255 as known.
    simd::Store(overFull, op == 255 ? simd::NormalDA<false, true>(s, d, op) : simd::NormalDA(s, d, op));
    for (int k = 0; k < N; ++k) {
      ASSERT_EQ(normal[k], RefNormal(dst[i + k], src[i + k], op, false)) << op << " " << i + k;
      ASSERT_EQ(over[k], RefNormalDA(dst[i + k], src[i + k], op, false)) << op << " " << i + k;
      ASSERT_EQ(overFull[k], over[k]) << op << " " << i + k;
    }
  }
}

TEST(Blt32Fast, BaselineVectorFormsEveryAlphaPair) {
  std::vector<TBpp32> src, dst;
  for (uint32_t op = 1; op < 256; op += (op < 8 || op > 247) ? 1 : 7 * Blt32SweepStride()) {
    AllAlphas(op, &src, &dst);
    ExpectVectorFormsMatch<8>(src, dst, op);
    ExpectVectorFormsMatch<16>(src, dst, op);
    if (HasFatalFailure()) return;
  }
}

// The float quotient against integer division, for every divisor 1..65279 (the dab's reach) at
// the numerators where truncation changes (k·t - 1 and k·t, k = 0..255, and the top 255·t): an
// estimate off by one in either direction shows at one of them.
TEST(Blt32Fast, QuotientAtEveryStepOfEveryDivisor) {
  using namespace blt32::simd;
  // Opaque destination lanes share the division by 255 in mixed blocks: div255 truncates.
  for (uint32_t x = 0; x <= 65025; ++x) ASSERT_EQ(kelm::Div255(x), x / 255) << x;
  for (uint32_t t0 = 1; t0 <= kMaxDivisor;
       t0 += t0 + 256 > kMaxDivisor ? kLanes : kLanes * Blt32SweepStride()) {
    u32x8 t;
    for (int k = 0; k < kLanes; ++k) t[k] = std::min<uint32_t>(t0 + k, kMaxDivisor);
    const f32x8 rtUp = (1.0f / __builtin_convertvector((i32x8)t, f32x8)) * (1.0f + 0x1p-21f);
    for (uint32_t q = 0; q <= 255; ++q) {
      for (uint32_t below : {0u, 1u}) {
        if (q == 0 && below == 1) continue;
        const u32x8 n = t * q - below;
        const u32x8 got = Quotient(n, t, rtUp);
        for (int k = 0; k < kLanes; ++k) ASSERT_EQ(got[k], n[k] / t[k]) << n[k] << " / " << t[k];
      }
    }
  }
}

// The quotient of 16-bit channels (32-bit numerators), for every divisor 1..65535 at the
// numerators where truncation changes, k·t - 1 and k·t: the estimate is monotone in n, so a form
// right at both ends of every step is right between them. With AVX-512 every step k = 1..65535
// of every divisor is checked (the complete proof, 16 lanes); the baseline form, 8 lanes, takes
// the first and last 256 steps and every 97th between them.
template <int N>
__attribute__((always_inline)) inline uint32_t WideQuotientMisses(bool everyStep, uint32_t divisorStride = 1) {
  using namespace blt32::simd;
  using U = typename VecOf<N>::u32;
  using I = typename VecOf<N>::i32;
  using F = typename VecOf<N>::f32;
  uint32_t misses = 0;
  for (uint32_t t0 = 1; t0 <= 65535; t0 += t0 + 256 > 65535 ? N : N * divisorStride) {
    U t;
    for (int k = 0; k < N; ++k) t[k] = std::min<uint32_t>(t0 + k, 65535);
    const F rtUp = (1.0f / __builtin_convertvector((I)t, F)) * (1.0f + 0x1p-21f);
    U miss = QuotientWide(U{}, t, rtUp);
    for (uint32_t q = 1; q <= 65535;) {
      const U n = t * q;
      miss |= (QuotientWide(n, t, rtUp) ^ q) | (QuotientWide(n - 1, t, rtUp) ^ (q - 1));
      q += everyStep || q < 256 || q >= 65280 ? 1 : 97;
    }
    for (int k = 0; k < N; ++k) misses += miss[k] != 0;
  }
  return misses;
}
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) uint32_t WideQuotientMisses16() {
  return WideQuotientMisses<16>(true);
}

TEST(Blt32Fast, WideQuotientAtEveryStepOfEveryDivisor) {
  EXPECT_EQ(WideQuotientMisses<blt32::simd::kLanes>(false, Blt32SweepStride()), 0u);
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("fma")) {
    EXPECT_EQ(WideQuotientMisses16(), 0u);
  }
}

// The quotient without a remainder step (for code built with FMA), at the same numerators of
// every divisor, where the processor has FMA: 8 lanes (a rounded reciprocal) and, with AVX-512,
// 16 (the reciprocal estimate refined by a Newton step).
template <int N>
__attribute__((always_inline)) inline void ExpectFmaQuotientExact() {
  using namespace blt32::simd;
  using U = typename VecOf<N>::u32;
  using I = typename VecOf<N>::i32;
  using F = typename VecOf<N>::f32;
  for (uint32_t t0 = 1; t0 <= kMaxDivisor; t0 += t0 + 256 > kMaxDivisor ? N : N * Blt32SweepStride()) {
    U t;
    for (int k = 0; k < N; ++k) t[k] = std::min<uint32_t>(t0 + k, kMaxDivisor);
    const TRecip<F> r(__builtin_convertvector((I)t, F));
    for (uint32_t q = 0; q <= 255; ++q) {
      for (uint32_t below : {0u, 1u}) {
        if (q == 0 && below == 1) continue;
        const U n = t * q - below;
        const U got = QuotientFma(n, r);
        for (int k = 0; k < N; ++k) ASSERT_EQ(got[k], n[k] / t[k]) << n[k] << " / " << t[k];
      }
    }
  }
}
__attribute__((target("avx2,fma"))) void ExpectFmaQuotientExact8() {
  ExpectFmaQuotientExact<8>();
}
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) void
ExpectFmaQuotientExact16() {
  ExpectFmaQuotientExact<16>();
}

TEST(Blt32Fast, FmaQuotientAtEveryStepOfEveryDivisor) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    GTEST_SKIP() << "no FMA here";
  }
  ExpectFmaQuotientExact8();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")) {
    ExpectFmaQuotientExact16();
  }
}

// The quotient and the div255 of the AVX2 NormalDA form (blt_src32_avx2.h), at the numerators
// where truncation changes of every divisor it meets (t <= 65025; the rounded quotient grows
// with n, so these ends decide every numerator between them), and div255 at every t.
__attribute__((target("avx2,fma"))) void ExpectAvx2QuotientExact() {
  namespace avx2 = blt32::avx2;
  for (uint32_t t0 = 1; t0 <= 65025; t0 += t0 + 256 > 65025 ? 8 : 8 * Blt32SweepStride()) {
    alignas(32) int32_t t[8], n[8], got[8];
    for (int k = 0; k < 8; ++k) t[k] = int32_t(std::min<uint32_t>(t0 + k, 65025));
    const __m256 tf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(t)));
    for (int32_t q = 0; q <= 255; ++q) {
      for (int32_t below : {0, 1}) {
        if (q == 0 && below == 1) continue;
        for (int k = 0; k < 8; ++k) n[k] = t[k] * q - below;
        const __m256 nf = _mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(n)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(got), avx2::QuotientOf(nf, tf));
        for (int k = 0; k < 8; ++k) ASSERT_EQ(got[k], n[k] / t[k]) << n[k] << " / " << t[k];
      }
    }
  }
  // div255 of every t.
  for (int32_t t0 = 0; t0 < 65025 + 8; t0 += 8) {
    alignas(32) int32_t t[8], got[8];
    for (int k = 0; k < 8; ++k) t[k] = std::min(t0 + k, 65025);
    _mm256_store_si256(reinterpret_cast<__m256i*>(got),
                       avx2::Div255OfFloat(_mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(t)))));
    for (int k = 0; k < 8; ++k) ASSERT_EQ(got[k], t[k] / 255) << t[k];
  }
}

TEST(Blt32Fast, Avx2QuotientAndDiv255AtEveryStep) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no FMA here";
  ExpectAvx2QuotientExact();
}

// NormalDA without remainder steps, as the FMA rows run it (AVX2 with FMA, 8 pixels; AVX-512,
// 16), against the reference at every alpha pair, on whichever of them this processor has.
template <int N>
__attribute__((always_inline)) inline void ExpectFmaNormalDA(const std::vector<TBpp32>& src,
                                                             const std::vector<TBpp32>& dst,
                                                             uint32_t op) {
  namespace simd = blt32::simd;
  for (size_t i = 0; i < src.size(); i += N) {
    TBpp32 over[N], overFull[N];
    const auto s = simd::Load<N>(&src[i]), d = simd::Load<N>(&dst[i]);
    simd::Store(over, simd::NormalDA<true>(s, d, op, true));
    simd::Store(overFull, op == 255 ? simd::NormalDA<true, true>(s, d, op, true) : simd::NormalDA<true>(s, d, op, true));
    for (int k = 0; k < N; ++k) {
      ASSERT_EQ(over[k], RefNormalDA(dst[i + k], src[i + k], op, false)) << op << " " << i + k;
      ASSERT_EQ(overFull[k], over[k]) << op << " " << i + k;
    }
  }
}
__attribute__((target("avx2,fma"))) void ExpectFmaNormalDA8(const std::vector<TBpp32>& src,
                                                             const std::vector<TBpp32>& dst,
                                                             uint32_t op) {
  ExpectFmaNormalDA<8>(src, dst, op);
}
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) void ExpectFmaNormalDA16(
    const std::vector<TBpp32>& src, const std::vector<TBpp32>& dst, uint32_t op) {
  ExpectFmaNormalDA<16>(src, dst, op);
}

TEST(Blt32Fast, FmaFormsEveryAlphaPair) {
  __builtin_cpu_init();
  const bool fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  const bool wide = fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  if (!fma) GTEST_SKIP() << "no FMA here";
  std::vector<TBpp32> src, dst;
  for (uint32_t op = 1; op < 256; op += (op < 8 || op > 247) ? 1 : 5 * Blt32SweepStride()) {
    AllAlphas(op, &src, &dst);
    ExpectFmaNormalDA8(src, dst, op);
    if (wide) ExpectFmaNormalDA16(src, dst, op);
    if (HasFatalFailure()) return;
  }
}

// Blocks that mix transparent, opaque and partly transparent destination pixels run every lane
// through the division; every alpha pair in shuffled order, and again with every fourth pixel
// made opaque and the next transparent, so that most blocks mix the three kinds.
TEST(Blt32Fast, MixedDestinationBlocksEveryAlphaPair) {
  std::vector<TBpp32> src, dst, work;
  std::mt19937 rng(11);
  for (uint32_t op = 1; op < 256; op += (op < 4 || op > 251) ? 1 : 13 * Blt32SweepStride()) {
    AllAlphas(op, &src, &dst);
    std::vector<size_t> order(src.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<TBpp32> s2(src.size()), d2(src.size());
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < order.size(); ++i) {
        s2[i] = src[order[i]];
        d2[i] = dst[order[i]];
        if (pass == 1 && i % 4 < 2) d2[i].a = i % 4 == 0 ? 255 : 0;
      }
      work = d2;
      BltRow(BLT_NORMAL_DA, op, false, work, s2);
      ExpectRow(d2, s2, work, RefNormalDA, op, false, 0, int(s2.size()), "NormalDA");
      for (size_t i = 0; i < s2.size(); i += blt32::simd::kLanes) {
        const blt32::simd::u32x8 s = blt32::simd::Load(&s2[i]), d = blt32::simd::Load(&d2[i]);
        TBpp32 over[8];
        blt32::simd::Store(over, blt32::simd::NormalDA(s, d, op));
        for (int k = 0; k < 8; ++k) {
          ASSERT_EQ(over[k], RefNormalDA(d2[i + k], s2[i + k], op, false)) << op << " " << i + k;
        }
      }
      if (HasFailure()) return;
    }
  }
}

// Rows of runs (transparent, opaque, soft) as layers have them, so that whole vector blocks
// take the shortcuts, at unaligned offsets and with short tails.
std::vector<TBpp32> LayerRow(std::mt19937& rng, int n, bool forDst) {
  std::vector<TBpp32> row(n);
  for (int i = 0; i < n;) {
    const uint32_t kind = rng() % 5;
    const int len = std::min<int>(n - i, 1 + int(rng() % 40));
    for (int k = 0; k < len; ++k, ++i) {
      TBpp32 p = TBpp32::FromValue(rng());
      if (kind == 0) p.a = 0;
      if (kind == 1 || (forDst && kind == 2)) p.a = 255;
      row[i] = p;
    }
  }
  return row;
}

TEST(Blt32Fast, SeededRandomRowsAtAnyOffset) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + int(rng() % 300);
    const std::vector<TBpp32> src = LayerRow(rng, n, false), dst = LayerRow(rng, n, true);
    const int from = int(rng() % n);
    const int count = int(rng() % (n - from + 1));
    const uint32_t op = rng() % 3 == 0 ? 255 : rng() % 256;
    for (const FastCase& c : kFast) {
      std::vector<TBpp32> work = dst;
      BltRow(c.type, op, false, work, src, from, count);
      ExpectRow(dst, src, work, c.ref, op, false, from, count, c.name);
    }
    if (HasFailure()) return;
  }
}

// Every instruction-set form of the Normal and NormalDA rows this processor has, not only the
// one the kernels select: every alpha pair in order, the same pairs shuffled with every fourth
// destination opaque and the next transparent (blocks that mix the three kinds), and layer-like
// rows of runs (the shortcuts of whole blocks and pairs of blocks), each at an offset that
// leaves a short tail.
TEST(Blt32Fast, EveryRowFormEveryAlphaPair) {
  std::mt19937 rng(5);
  std::vector<TBpp32> src, dst, mixedSrc, mixedDst;
  // Opacities 0..3 and 248..255 one by one, every 11th between.
  for (uint32_t op = 0; op < 256;
       op = op < 4 || op >= 248 ? op + 1 : std::min(op + 11 * Blt32SweepStride(), 248u)) {
    AllAlphas(op, &src, &dst);
    std::vector<size_t> order(src.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    mixedSrc.resize(src.size());
    mixedDst.resize(src.size());
    for (size_t i = 0; i < order.size(); ++i) {
      mixedSrc[i] = src[order[i]];
      mixedDst[i] = dst[order[i]];
      if (i % 4 < 2) mixedDst[i].a = i % 4 == 0 ? 255 : 0;
    }
    const std::vector<TBpp32> layerSrc = LayerRow(rng, 4099, false), layerDst = LayerRow(rng, 4099, true);
    for (const FastCase& c : kFast) {
      const bool da = c.type == BLT_NORMAL_DA;
      if (da && op == 0) continue;  // the kernel leaves op 0 to the scalar loop
      for (int level = 0; level < 4; ++level) {
        const blt32::TRowForm row = blt32::NormalRowForm(da, level);
        if (row == nullptr) continue;
        const std::string what = std::string(c.name) + " form " + std::to_string(level);
        using Rows = std::pair<const std::vector<TBpp32>*, const std::vector<TBpp32>*>;
        for (const auto& [s, d] : {Rows{&src, &dst}, Rows{&mixedSrc, &mixedDst}, Rows{&layerSrc, &layerDst}}) {
          std::vector<TBpp32> work = *d;
          const int from = 3, count = int(s->size()) - 3 - 5;
          row(work.data() + from, s->data() + from, count, op);
          ExpectRow(*d, *s, work, c.ref, op, false, from, count, what.c_str());
        }
        if (HasFailure()) return;
      }
    }
  }
}

// ---- Worked values ----

TEST(Blt32To32, WorkedValues) {
  // NormalDA over a half-transparent pixel: t = 48896, u = 16256; R 100 -> 166, alpha 191.
  std::vector<TBpp32> d = {TBpp32{0, 0, 100, 128}}, s = {TBpp32{0, 0, 200, 128}};
  BltRow(BLT_NORMAL_DA, 255, false, d, s);
  EXPECT_EQ(d[0].r, 166);
  EXPECT_EQ(d[0].a, 191);
  // Normal leaves a transparent destination as it is even under an opaque source; NormalDA
  // writes the source there, with alpha div255(sA·op) below full opacity.
  const TBpp32 clear = TBpp32::FromValue(0x00102030);
  d = {clear};
  s = {TBpp32::FromValue(0xFFFFFFFF)};
  BltRow(BLT_NORMAL, 255, false, d, s);
  EXPECT_EQ(d[0], clear);
  BltRow(BLT_NORMAL_DA, 128, false, d, s);
  EXPECT_EQ(d[0].Value(), 0x80FFFFFFu);
  // NormalDA at opacity 0 still copies the colour onto a transparent pixel, with alpha 0.
  d = {clear};
  BltRow(BLT_NORMAL_DA, 0, false, d, s);
  EXPECT_EQ(d[0].Value(), 0x00FFFFFFu);
}

TEST(Blt32To32, EraseKinds) {
  struct Case {
    TBltType type;
    uint8_t sA, op, dA, wantA;
  };
  const Case cases[] = {
      {BLT_SUB_ALPHA, 255, 255, 200, 0},      // b = 255 clears
      {BLT_SUB_ALPHA, 100, 255, 150, 50},     // d.A - b
      {BLT_SUB_ALPHA, 100, 128, 30, 0},       // b = 50 > 30
      {BLT_SUB_ALPHA, 0, 255, 150, 150},      // transparent source: nothing
      {BLT_SUB_ALPHA_I, 0, 255, 200, 0},      // transparent source at full opacity clears
      {BLT_SUB_ALPHA_I, 255, 255, 200, 200},  // opaque source: nothing
      {BLT_SUB_ALPHA_I, 155, 255, 200, 100},  // b = 100
      {BLT_SUB_ALPHA2, 128, 255, 200, 100},   // 200 - div255(128·200)
      {BLT_SUB_ALPHA2, 128, 255, 255, 127},   // 255 - b
      {BLT_SUB_ALPHA2, 255, 255, 90, 0},
  };
  for (const Case& c : cases) {
    std::vector<TBpp32> d = {TBpp32{1, 2, 3, c.dA}}, s = {TBpp32{9, 9, 9, c.sA}};
    BltRow(c.type, c.op, false, d, s);
    EXPECT_EQ(d[0], (TBpp32{1, 2, 3, c.wantA}))
        << c.type << " sA " << int(c.sA) << " dA " << int(c.dA);
  }
}

TEST(Blt32To32, KeyAndColourAndLogic) {
  CBltInfo<TBpp32> info;
  info.type = BLT_KEY;
  info.keyColor = TBpp32::FromValue(0);
  // Transparent black is skipped; a transparent pixel with colour bytes is handed to PixelSet,
  // which ignores it because its alpha is 0; opaque pixels are painted.
  std::vector<TBpp32> s = {TBpp32::FromValue(0), TBpp32::FromValue(0x00FFFFFF),
                           TBpp32::FromValue(0xFF0000FF)};
  std::vector<TBpp32> d(3, TBpp32::FromValue(0xFF808080));
  Blt(&info, s.data(), 0, d.data(), 0, 3);
  EXPECT_EQ(d[0].Value(), 0xFF808080u);
  EXPECT_EQ(d[1].Value(), 0xFF808080u);
  EXPECT_EQ(d[2].Value(), 0xFF0000FFu);
  info.keyColor = TBpp32::FromValue(0xFF0000FF);  // all four bytes compared
  d.assign(3, TBpp32::FromValue(0xFF808080));
  Blt(&info, s.data(), 2, d.data(), 2, 1);
  EXPECT_EQ(d[2].Value(), 0xFF808080u);

  // A_Color ignores the opacity and the source colour.
  info.type = BLT_A_COLOR;
  info.opacity = 0;
  info.color = TBpp32::FromValue(0xFF00FF00);
  s = {TBpp32::FromValue(0x80123456)};
  d = {TBpp32::FromValue(0x00000000)};
  Blt(&info, s.data(), 0, d.data(), 0, 1);
  TBpp32 want{};
  const TBpp32 colour = info.color;
  PixelSetDA(&want, &colour, 0x80);
  EXPECT_EQ(d[0], want);
  EXPECT_EQ(d[0].a, 0x80);

  // And, Or on whole words; types without a kernel copy.
  s = {TBpp32::FromValue(0x0F0F00FF)};
  for (auto [type, want32] : {std::pair{BLT_AND, 0x0300000Fu}, std::pair{BLT_OR, 0xFFFFF0FFu},
                              std::pair{BLT_XOR, 0x0F0F00FFu}, std::pair{BLT_MIX, 0x0F0F00FFu},
                              std::pair{TBltType(-5), 0x0F0F00FFu}}) {
    d = {TBpp32::FromValue(0xF3F0F00F)};
    BltRow(type, 255, false, d, s);
    EXPECT_EQ(d[0].Value(), want32) << type;
  }
}

// ---- The blend-mode wrappers ----

using Px32 = void (*)(TBpp32*, const TBpp32*, unsigned char);
using Px64 = void (*)(TBpp64*, const TBpp64*, unsigned short);

struct ModeFns {
  Px32 plain32, da32;
  Px64 plain64, da64;
};
#define KELM_FNS(Name) {PixelSet##Name, PixelSet##Name##DA, PixelSet##Name, PixelSet##Name##DA},
const ModeFns kBltSrc32Modes[] = {KELM_BLT32_MODES(KELM_FNS)};
#undef KELM_FNS

// What the wrappers do per pixel, 32-bit destination.
TBpp32 RefWrap32(TBpp32 d, TBpp32 s, uint32_t op, bool lin, Px32 plain, Px32 da) {
  if (s.a == 0) return d;
  if (da != nullptr && d.a == 0) {
    d = s;
    if (op != 255) d.a = uint8_t(D255(s.a * op));
    return d;
  }
  const Px32 fn = da == nullptr || d.a == 255 ? plain : da;
  if (lin) {
    for (int c = 0; c < 3; ++c) {
      Ch(d, c) = TL()[Ch(d, c)];
      Ch(s, c) = TL()[Ch(s, c)];
    }
  }
  fn(&d, &s, uint8_t(op));
  if (lin) {
    for (int c = 0; c < 3; ++c) Ch(d, c) = FL()[Ch(d, c)];
  }
  return d;
}

TEST(Blt32To32, BlendModeKernelsAreTheWrappedPixelFunctions) {
  std::mt19937 rng(5);
  const int n = 97;
  for (int m = 0; m < int(std::size(kBltSrc32Modes)); ++m) {
    for (bool lin : {false, true}) {
      for (bool withDA : {false, true}) {
        const std::vector<TBpp32> src = LayerRow(rng, n, false), dst = LayerRow(rng, n, false);
        const uint32_t op = rng() % 2 ? 255 : rng() % 256;
        std::vector<TBpp32> work = dst;
        BltRow(TBltType((withDA ? BLT_ADD_DA : BLT_ADD) + m), op, lin, work, src);
        for (int i = 0; i < n; ++i) {
          const TBpp32 want = RefWrap32(dst[i], src[i], op, lin, kBltSrc32Modes[m].plain32,
                                        withDA ? kBltSrc32Modes[m].da32 : nullptr);
          ASSERT_EQ(work[i], want)
              << "mode " << m << " da " << withDA << " lin " << lin << " pixel " << i;
        }
      }
    }
  }
}

TEST(Blt32To64, BlendModeKernelsWidenBy257) {
  std::mt19937 rng(6);
  const int n = 61;
  for (int m = 0; m < int(std::size(kBltSrc32Modes)); ++m) {
    for (bool withDA : {false, true}) {
      const std::vector<TBpp32> src = LayerRow(rng, n, false);
      std::vector<TBpp64> dst(n);
      for (auto& p : dst) {
        p = TBpp64::FromValue(Mix64(rng()));
        if (rng() % 3 == 0) p.a = rng() % 2 ? 0 : 65535;
      }
      const uint32_t op = rng() % 2 ? 65535 : rng() % 65536;
      std::vector<TBpp64> work = dst;
      BltRow(TBltType((withDA ? BLT_ADD_DA : BLT_ADD) + m), op, true, work, src);  // linear ignored
      const bool inverse = m == int(std::size(kBltSrc32Modes)) - 1;
      for (int i = 0; i < n; ++i) {
        TBpp64 want = dst[i];
        const TBpp64 s16 = Bpp64(src[i]);
        if (!inverse && src[i].a != 0) {
          if (!withDA || want.a == 65535) {
            kBltSrc32Modes[m].plain64(&want, &s16, uint16_t(op));
          } else if (want.a != 0) {
            kBltSrc32Modes[m].da64(&want, &s16, uint16_t(op));
          } else {
            want = s16;
            if (op != 65535) want.a = uint16_t(D65535(uint64_t(s16.a) * op));
          }
        }
        ASSERT_EQ(work[i], want) << "mode " << m << " da " << withDA << " pixel " << i;
      }
    }
  }
}

// ---- Into 64-bit rows ----

TEST(Blt32To64, CopyShiftsAndNormalWidens) {
  std::vector<TBpp32> s = {TBpp32::FromValue(0xFFFFFFFF)};
  std::vector<TBpp64> d = {TBpp64{}};
  BltRow(BLT_COPY, 65535, false, d, s);
  EXPECT_EQ(d[0].Value(), 0xFF00FF00FF00FF00ull);  // 65280, not 65535
  d = {TBpp64::FromValue(0xFFFF000000000000ull)};
  BltRow(BLT_NORMAL, 65535, false, d, s);
  EXPECT_EQ(d[0].Value(), 0xFFFFFFFFFFFFFFFFull);
  d = {TBpp64{}};
  BltRow(BLT_NORMAL_DA, 65535, false, d, s);
  EXPECT_EQ(d[0].Value(), 0xFFFFFFFFFFFFFFFFull);
}

TBpp64 RefNormal64(TBpp64 d, TBpp32 s8, uint64_t op, bool lin) {
  TBpp64 s = Bpp64(s8);
  if (s.a == 0 || d.a == 0) return d;
  if (s.a == 65535 && op == 65535) return TBpp64{s.b, s.g, s.r, d.a};
  const uint64_t w = D65535(s.a * op), u = 65535 - w;
  const uint64_t* tl = BlendTable()->toLinear16;
  const uint64_t* fl = BlendTable()->fromLinear16;
  for (int c = 0; c < 3; ++c) {
    const uint64_t dc = Ch(d, c), sc = Ch(s, c);
    Ch(d, c) =
        lin ? uint16_t(fl[D65535(tl[dc] * u + tl[sc] * w)]) : uint16_t(D65535(sc * w + dc * u));
  }
  return d;
}

TEST(Blt32To64, NormalAgainstTheFormula) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const int n = 64;
    const std::vector<TBpp32> src = LayerRow(rng, n, false);
    std::vector<TBpp64> dst(n);
    for (auto& p : dst) {
      p = TBpp64::FromValue(Mix64(rng()));
      if (rng() % 4 == 0) p.a = 0;
    }
    const uint32_t op = rng() % 2 ? 65535 : rng() % 65536;
    const bool lin = round % 2;
    std::vector<TBpp64> work = dst;
    BltRow(BLT_NORMAL, op, lin, work, src);
    for (int i = 0; i < n; ++i) ASSERT_EQ(work[i], RefNormal64(dst[i], src[i], op, lin)) << i;
  }
}

// Texture modulation of v (0..255) by texel t, straight from the three modes.
uint32_t RefTexture(uint32_t v, uint32_t t, int mode, uint32_t k) {
  if (mode == 0) return D255(k * D255(t * v) + (255 - k) * v);
  if (mode == 1) {
    uint32_t u = 255 - t;
    if (k != 255) u = D255(k * u);
    return v > u ? v - u : 0;
  }
  if (mode == 2) {
    v = D255(t * v);
    if (k != 255) v = D255(k * v);
  }
  return v;
}

struct Brush {
  const CImage8* tex;
  int mode, k, tx, ty;
  bool first;
  const CAirBrushTable* fall;
};

// NormalDA into 64 bits with texture and falloff, for the run at (x, y).
TBpp64 RefNormalDA64(TBpp64 d, TBpp32 s, uint32_t op, const Brush& b, int x, int y) {
  uint32_t v = s.a;
  if (v == 0) return d;
  auto texture = [&](uint32_t val) {
    return b.tex ? RefTexture(val, b.tex->PixelGetLoop(x + b.tx, y + b.ty).v, b.mode, b.k) : val;
  };
  if (b.first) v = texture(v);
  if (b.fall) {
    const int64_t dx = x - b.fall->centerIX, dy = y - b.fall->centerIY;
    const int64_t d2 = dx * dx + dy * dy;
    v = d2 >= b.fall->radiusSq ? 0
                               : uint32_t(D65535(v * b.fall->table[d2 * 4 / b.fall->radiusInt]));
  }
  if (!b.first) v = texture(v);
  if (d.a != 0) {
    const TBpp64 c{uint16_t(s.b * 257), uint16_t(s.g * 257), uint16_t(s.r * 257),
                   uint16_t(v * 257)};
    PixelSetDA(&d, &c, uint16_t(op));
    return d;
  }
  d.a = uint16_t(op == 65535 && v == 255 ? 65535 : D255(v * op));
  d.b = uint16_t(s.b * 257);
  d.g = uint16_t(s.g * 257);
  d.r = uint16_t(s.r * 257);
  return d;
}

TEST(Blt32To64, NormalDAWithTextureAndFalloff) {
  CImage8 tex(7, 5);  // not a power of two: the coordinates wrap by remainder
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) tex.PixelSet(x, y, TBpp8{uint8_t(x * 40 + y * 9)});
  CAirBrushTable fall;
  fall.Create(12.5, 65535, 0, 1.0);
  fall.SetCenter(10.3, 4.7);
  ASSERT_NE(fall.table, nullptr);
  std::mt19937 rng(12);
  for (int mode : {-1, 0, 1, 2, 3}) {
    for (int k : {255, 100, 0}) {
      for (bool first : {false, true}) {
        for (bool withFall : {false, true}) {
          const Brush b{mode < 0 ? nullptr : &tex, mode, k, -3, 11, first,
                        withFall ? &fall : nullptr};
          CBltInfo<TBpp64> info;
          info.type = BLT_NORMAL_DA;
          info.opacity = uint16_t(rng() % 2 ? 65535 : rng());
          info.texture = b.tex;
          info.textureMode = mode;
          info.textureDensity = k;
          info.textureX = b.tx;
          info.textureY = b.ty;
          info.textureFirst = first;
          info.falloff = b.fall;
          info.x = -4;
          info.y = int(rng() % 12);
          const int n = 30;
          const std::vector<TBpp32> src = LayerRow(rng, n, false);
          std::vector<TBpp64> dst(n);
          for (auto& p : dst) {
            p = TBpp64::FromValue(Mix64(rng()));
            if (rng() % 3 == 0) p.a = 0;
          }
          std::vector<TBpp64> work = dst;
          Blt(&info, src.data(), 0, work.data(), 0, n);
          for (int i = 0; i < n; ++i) {
            ASSERT_EQ(work[i], RefNormalDA64(dst[i], src[i], info.opacity, b, info.x + i, info.y))
                << "mode " << mode << " k " << k << " first " << first << " falloff " << withFall
                << " pixel " << i;
          }
        }
      }
    }
  }
}

TEST(Blt32To64, AboveRaisesOnly) {
  CImage8 tex(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex.PixelSet(x, y, TBpp8{uint8_t(255 - x * 60)});
  for (bool withTex : {false, true}) {
    CBltInfo<TBpp64> info;
    info.type = BLT_ABOVE;
    info.opacity = 40000;
    info.texture = withTex ? &tex : nullptr;
    info.textureMode = 2;
    const std::vector<TBpp32> src = {TBpp32{10, 20, 30, 255}, TBpp32{10, 20, 30, 255},
                                     TBpp32{10, 20, 30, 0}, TBpp32{10, 20, 30, 200}};
    std::vector<TBpp64> d = {TBpp64{1, 1, 1, 0}, TBpp64{1, 1, 1, 60000}, TBpp64{1, 1, 1, 0},
                             TBpp64{1, 1, 1, 100}};
    Blt(&info, src.data(), 0, d.data(), 0, 4);
    for (int i = 0; i < 4; ++i) {
      uint32_t v = src[i].a;
      if (withTex && v != 0) v = D255(tex.PixelGetLoop(i, 0).v * v);
      const uint32_t a = D255(40000u * v);
      const TBpp64 want = v != 0 && a > (i == 1   ? 60000u
                                         : i == 3 ? 100u
                                                  : 0u)
                              ? TBpp64{10 << 8, 20 << 8, 30 << 8, uint16_t(a)}
                              : (std::vector<TBpp64>{TBpp64{1, 1, 1, 0}, TBpp64{1, 1, 1, 60000},
                                                     TBpp64{1, 1, 1, 0}, TBpp64{1, 1, 1, 100}})[i];
      EXPECT_EQ(d[i], want) << "pixel " << i << " texture " << withTex;
    }
  }
}

// ---- Into single-channel and 1-bit rows ----

TEST(Blt32ToMono, DarknessTimesAlpha) {
  const std::vector<TBpp32> s = {TBpp32::FromValue(0xFF000000), TBpp32::FromValue(0x00000000),
                                 TBpp32::FromValue(0xFFFFFFFF), TBpp32::FromValue(0x80000000)};
  std::vector<TBpp16> d16(4);
  BltRow(BLT_NORMAL, 65535, false, d16, s);  // every type copies
  EXPECT_EQ(d16[0].v, 65535);
  EXPECT_EQ(d16[1].v, 0);
  EXPECT_EQ(d16[2].v, 0);
  EXPECT_EQ(d16[3].v, 128 * 257);
  std::vector<TBpp8> d8(4);
  BltRow(BLT_COPY, 255, false, d8, s);
  EXPECT_EQ(d8[0].v, 255);
  EXPECT_EQ(d8[1].v, 0);
  EXPECT_EQ(d8[3].v, 128);
  BltRow(BLT_COPY_A, 255, false, d8, s);
  EXPECT_EQ(d8[3].v, 0x80);
  // Normal (and 28) blends the darkness at the coverage; Sub takes it away.
  for (TBltType t : {BLT_NORMAL, BLT_NORMAL_DA}) {
    d8.assign(4, TBpp8{100});
    BltRow(t, 128, false, d8, s);
    EXPECT_EQ(d8[0].v, D255(255 * 128 + 127 * 100));
    EXPECT_EQ(d8[1].v, 100);
    EXPECT_EQ(d8[2].v, D255(0 * 128 + 127 * 100));
  }
  d8.assign(4, TBpp8{100});
  BltRow(BLT_SUB, 128, false, d8, s);
  EXPECT_EQ(d8[0].v, 0);    // 100 - 128 clamps: ink 255 at coverage div255(128·255) = 128
  EXPECT_EQ(d8[2].v, 100);  // white has no ink
  EXPECT_EQ(d8[3].v, 36);   // ink 255 at coverage div255(128·128) = 64
}

TEST(Blt32ToMono, BucketBoundaries) {
  CBltInfo<TBpp8> info;
  info.type = BLT_BUCKET;
  info.bucketColor = TBpp32{100, 100, 100, 255};
  auto mark = [&](TBpp32 s) {
    TBpp8 d{77};
    Blt(&info, &s, 0, &d, 0, 1);
    return int(d.v);
  };
  info.bucketTolerance = 1;
  EXPECT_EQ(mark(TBpp32{100, 100, 100, 255}), 0);
  EXPECT_EQ(mark(TBpp32{100, 100, 100, 254}), 255);  // alpha alone differs
  info.bucketTolerance = 10;
  EXPECT_EQ(mark(TBpp32{109, 109, 109, 255}), 0);    // 27 <= 30
  EXPECT_EQ(mark(TBpp32{111, 111, 111, 255}), 255);  // 33 > 30
  EXPECT_EQ(mark(TBpp32{100, 100, 100, 244}), 255);  // alpha 11 apart
  EXPECT_EQ(mark(TBpp32{100, 100, 100, 245}), 0);    // alpha 10 apart, composites close
}

// The boundary mask as it was first written, pixel by pixel with its early outs: the kernel,
// written for vectors, must give the same mask for every pixel, tolerance and row length.
uint8_t BucketOracle(TBpp32 s, TBpp32 ref, int32_t tol) {
  if (tol <= 1) return s == ref ? 0 : 255;
  if (s == ref) return 0;
  if (std::abs(int(s.a) - int(ref.a)) > tol) return 255;
  auto overWhite = [](TBpp32 p) {
    TBpp32 w = TBpp32::FromValue(0xFFFFFFFFu);
    PixelSet(&w, &p, 255);
    return w;
  };
  const TBpp32 sw = overWhite(s), rw = overWhite(ref);
  const int diff = std::abs(sw.b - rw.b) + std::abs(sw.g - rw.g) + std::abs(sw.r - rw.r);
  return diff > 3 * int64_t{tol} ? 255 : 0;
}

TEST(Blt32ToMono, BucketMatchesPixelByPixelForm) {
  ASSERT_GE(CBlt32::BucketForms().size(), 1u);
  std::mt19937 rng(31);
  // Pixels near the references (within and across the tolerances), every alpha, and noise.
  const std::vector<TBpp32> refs = {TBpp32{100, 100, 100, 255}, TBpp32{0, 0, 0, 0},
                                    TBpp32{255, 255, 255, 255}, TBpp32{40, 200, 90, 128},
                                    TBpp32{3, 250, 7, 1}};
  std::vector<TBpp32> px;
  for (const TBpp32& r : refs) {
    for (int a = 0; a < 256; ++a) {
      const int d = int(rng() % 41) - 20;
      auto near = [&](uint8_t c) { return uint8_t(std::clamp(int(c) + d, 0, 255)); };
      px.push_back(TBpp32{near(r.b), near(r.g), near(r.r), uint8_t(a)});
      px.push_back(r);
    }
  }
  for (int i = 0; i < 4000; ++i) px.push_back(TBpp32::FromValue(uint32_t(rng())));
  // Through the kernel table and through each form this processor runs.
  std::vector<std::pair<std::string, CBlt32::BucketFn>> forms{
      {"table", [](const CBltInfo<TBpp8>* i, TBpp8* d, const TBpp32* p, int n) { Blt(i, p, 0, d, 0, n); }}};
  for (const CBlt32::BucketForm& f : CBlt32::BucketForms()) forms.emplace_back(f.name, f.fn);
  for (const TBpp32& ref : refs) {
    for (int32_t tol : {-5, 0, 1, 2, 10, 30, 100, 254, 255, 256, 1000, 2147483647}) {
      CBltInfo<TBpp8> info;
      info.type = BLT_BUCKET;
      info.bucketColor = ref;
      info.bucketTolerance = tol;
      // Every row length up to past a vector's width, then the whole set at once.
      for (const auto& [name, fn] : forms) {
        for (int n : {1, 3, 7, 8, 15, 16, 17, 31, 33, 63, 65, int(px.size())}) {
          std::vector<TBpp8> d(size_t(n), TBpp8{77});
          fn(&info, d.data(), px.data(), n);
          for (int i = 0; i < n; ++i) {
            ASSERT_EQ(int(d[size_t(i)].v), int(BucketOracle(px[size_t(i)], ref, tol)))
                << name << ": pixel " << std::hex << px[size_t(i)].Value() << " ref " << ref.Value()
                << std::dec << " tol " << tol << " length " << n;
          }
        }
      }
    }
  }
}

TEST(Blt32ToMono, OneBitRows) {
  const std::vector<TBpp32> s = {TBpp32{127, 128, 128, 255}, TBpp32{128, 128, 128, 255},
                                 TBpp32{0, 0, 0, 127}, TBpp32{0, 0, 0, 128}};
  CBltInfo<TBpp1> info;
  TBpp1 row[2] = {{0x00}, {0xFF}};
  info.type = BLT_NORMAL;
  Blt(&info, s.data(), 0, row, 6, 4);  // bits 6, 7, 8, 9
  EXPECT_EQ(row[0].v, 0x40);           // 383 is dark, 384 light
  EXPECT_EQ(row[1].v, 0xFF);           // alpha 127 leaves bit 8; bit 9 dark stays set
  info.type = BLT_SUB;
  Blt(&info, s.data(), 0, row, 6, 4);
  EXPECT_EQ(row[0].v, 0x00);
  EXPECT_EQ(row[1].v, 0xFD);
  info.type = BLT_ADD;  // falls back to Normal
  row[0].v = 0xFF;
  EXPECT_EQ(BlendTest(&info, &row[0], &s[1]).v & 1, 0);
}

// ---- Stretch ----

TEST(Blt32Stretch, KindsAndSteps) {
  const std::vector<TBpp32> src = {TBpp32::FromValue(0xFF0000FF), TBpp32::FromValue(0x80FF0000),
                                   TBpp32::FromValue(0x00FFFFFF)};
  CBltInfo<TBpp32> info;
  std::vector<TBpp32> d(8, TBpp32::FromValue(0x00112233));
  BltStr(&info, src.data(), d.data(), 1, 6, 0, 3, 0x8000);  // every source pixel twice
  EXPECT_EQ(d[0].Value(), 0x00112233u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[1 + i], src[i / 2]) << i;
  // Normal paints transparent destinations too; NormalDA uses ((op + 1)·sA) >> 8 there.
  for (auto [type, want] :
       {std::pair{BLT_NORMAL, 0x00FF0000u}, std::pair{BLT_NORMAL_DA, 0x40FF0000u},
        std::pair{BLT_ADD, 0x00112233u}}) {
    info.type = type;
    info.opacity = type == BLT_NORMAL ? 255 : 127;
    TBpp32 px = TBpp32::FromValue(0x00112233);
    BltStr(&info, src.data(), &px, 0, 1, 0x10000, 3, 0x10000);
    if (type == BLT_NORMAL) {
      TBpp32 w = TBpp32::FromValue(0x00112233);
      PixelSet(&w, &src[1], 255);
      want = w.Value();
    }
    EXPECT_EQ(px.Value(), want) << type;
  }
}

// ---- Fills ----

TEST(Blt32Fill, KindsAgainstTheFormulas) {
  std::mt19937 rng(9);
  const TBltType types[] = {BLT_COPY,   BLT_NORMAL, BLT_NORMAL_DA, BLT_ADD_DA,
                            BLT_SUB_DA, BLT_MUL_DA, BLT_MUL};
  for (TBltType type : types) {
    for (int round = 0; round < 20; ++round) {
      CBltInfo<TBpp32> info;
      info.type = type;
      info.color = TBpp32::FromValue(rng());
      if (round % 3 == 0) info.color.a = 255;
      info.opacity = uint8_t(round % 2 ? 255 : rng());
      std::vector<TBpp32> row = LayerRow(rng, 40, false), want = row;
      const int x = 3, n = 30;
      Fill(&info, row.data(), x, n);
      const TBpp32 c = info.color;
      const uint8_t op = info.opacity;
      for (int i = x; i < x + n; ++i) {
        TBpp32& d = want[i];
        Px32 plain = nullptr, da = nullptr;
        if (type == BLT_NORMAL) {
          PixelSet(&d, &c, op);
          continue;
        }
        if (type == BLT_NORMAL_DA) {
          if (c.a == 255 && op == 255) {
            d = c;
            continue;
          }
          plain = PixelSet, da = PixelSetDA;
        } else if (type == BLT_ADD_DA) {
          plain = PixelSetAdd, da = PixelSetAddDA;
        } else if (type == BLT_SUB_DA) {
          plain = PixelSetSub, da = PixelSetSubDA;
        } else if (type == BLT_MUL_DA) {
          plain = PixelSetMul, da = PixelSetMulDA;
        } else {
          d = c;  // Copy, and every type without a fill of its own
          continue;
        }
        if (d.a == 255) {
          plain(&d, &c, op);
        } else if (d.a != 0) {
          da(&d, &c, op);
        } else {
          d = c;
          if (op != 255) d.a = uint8_t(D255(c.a * op));
        }
      }
      ASSERT_EQ(row, want) << "type " << type << " round " << round;
    }
  }
}

TEST(Blt32Fill, SpanCoverage) {
  CBltInfo<TBpp32> info;
  info.color = TBpp32::FromValue(0xFFFFFFFF);
  const TBpp32 black = TBpp32::FromValue(0xFF000000);
  auto span = [&](double x0, double x1, int width = 8) {
    std::vector<TBpp32> row(8, black);
    FillAA(&info, row.data(), width, x0, x1);
    std::vector<int> g;
    for (const TBpp32& p : row) g.push_back(p.g);
    return g;
  };
  // 255 - trunc(0.25·255) = 192 at pixel 2, full at 3 and 4, trunc(0.5·255) = 127 at 5.
  EXPECT_EQ(span(2.25, 5.5), (std::vector<int>{0, 0, 192, 255, 255, 127, 0, 0}));
  EXPECT_EQ(span(5.5, 2.25), span(2.25, 5.5));
  EXPECT_EQ(span(2.25, 2.75), (std::vector<int>{0, 0, 127, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(-3.0, -0.5), std::vector<int>(8, 0));
  EXPECT_EQ(span(8.0, 9.0), std::vector<int>(8, 0));
  // Ends past the row: the far pixels are covered fully, the end index is taken before clamping.
  EXPECT_EQ(span(-1.5, 1.5), (std::vector<int>{255, 127, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(6.5, 1e300), (std::vector<int>{0, 0, 0, 0, 0, 0, 128, 255}));
  EXPECT_EQ(span(-0.5, 0.5), (std::vector<int>{127, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(-1e300, 1e300, 3), (std::vector<int>{255, 255, 255, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(NAN, 3.0), std::vector<int>(8, 0));
  // Partly transparent pixels take PixelSetDA.
  std::vector<TBpp32> row(4, TBpp32{});
  FillAA(&info, row.data(), 4, 0.0, 2.0);
  EXPECT_EQ(row[0].Value(), 0xFFFFFFFFu);
  EXPECT_EQ(row[1].Value(), 0xFFFFFFFFu);
  EXPECT_EQ(row[2].Value(), 0u);  // the end pixel is covered 0
}

// ---- An oracle we did not write: pixman's OVER ----

// pixman works premultiplied: premultiply our straight input (rounded), composite, and divide
// pixman's colour back by its alpha. The alphas agree within 1 (pixman rounds where we
// truncate). A colour stored premultiplied is quantised to steps of 255/alpha of the straight
// range, and three roundings of up to half a step each (source, destination, result) reach it:
// each straight colour agrees within 2 + 1.5·255/alpha, the 2 covering our truncation and the
// rounding of the way back. Onto opaque destinations (no division) within 2.
TEST(Blt32Oracle, NormalDAAgainstPixmanOver) {
  std::mt19937 rng(77);
  const int n = 4096;
  std::vector<TBpp32> src(n), dst(n);
  for (int i = 0; i < n; ++i) {
    src[i] = TBpp32::FromValue(rng());
    dst[i] = TBpp32::FromValue(rng());
    if (i % 5 == 0) src[i].a = 255;
    if (i % 7 == 0) dst[i].a = 255;
  }
  auto premultiply = [](TBpp32 p) {
    return TBpp32{uint8_t((p.b * p.a + 127) / 255), uint8_t((p.g * p.a + 127) / 255),
                  uint8_t((p.r * p.a + 127) / 255), p.a};
  };
  std::vector<TBpp32> ps(n), pd(n);
  for (int i = 0; i < n; ++i) {
    ps[i] = premultiply(src[i]);
    pd[i] = premultiply(dst[i]);
  }
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1,
                                               reinterpret_cast<uint32_t*>(ps.data()), n * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1,
                                               reinterpret_cast<uint32_t*>(pd.data()), n * 4);
  pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, n, 1);
  pixman_image_unref(s);
  pixman_image_unref(d);

  std::vector<TBpp32> ours = dst;
  BltRow(BLT_NORMAL_DA, 255, false, ours, src);
  for (int i = 0; i < n; ++i) {
    const TBpp32 o = ours[i], p = pd[i];
    ASSERT_LE(std::abs(o.a - p.a), 1) << i;
    if (p.a == 0) continue;
    const int tol = dst[i].a == 255 ? 2 : 2 + (3 * 255) / (2 * p.a);
    for (int c = 0; c < 3; ++c) {
      TBpp32 pc = p;
      const int straight = std::min(255, (Ch(pc, c) * 255 + p.a / 2) / p.a);
      TBpp32 oc = o;
      ASSERT_LE(std::abs(Ch(oc, c) - straight), tol) << "pixel " << i << " channel " << c;
    }
  }
}

// ---- Threads ----

TEST(Blt32Threads, RowsOnManyThreadsMatchOneThread) {
  const int width = 1000, rows = 64;
  std::mt19937 rng(3);
  std::vector<TBpp32> src, base;
  for (int y = 0; y < rows; ++y) {
    const std::vector<TBpp32> s = LayerRow(rng, width, false), d = LayerRow(rng, width, false);
    src.insert(src.end(), s.begin(), s.end());
    base.insert(base.end(), d.begin(), d.end());
  }
  const TBltType types[] = {BLT_NORMAL, BLT_NORMAL_DA, BLT_MUL_DA, BLT_SCREEN, BLT_SUB_ALPHA};
  auto blit = [&](std::vector<TBpp32>& dst, int y0, int y1) {
    for (TBltType type : types) {
      CBltInfo<TBpp32> info;  // one record per thread
      info.type = type;
      info.opacity = 200;
      info.linear = type == BLT_SCREEN;
      for (int y = y0; y < y1; ++y) {
        Blt(&info, src.data() + y * width, 0, dst.data() + y * width, 0, width);
      }
    }
  };
  std::vector<TBpp32> serial = base;
  blit(serial, 0, rows);
  for (int threads : {2, 16}) {
    std::vector<TBpp32> parallel = base;
    std::vector<std::thread> pool;
    const int band = (rows + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] { blit(parallel, t * band, std::min(rows, (t + 1) * band)); });
    }
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(parallel, serial) << threads << " threads";
  }
}

}  // namespace
}  // namespace kelm
