// The 64-bit Mix dab row. Each pixel's quotients (D.k·u + C.k·a) / N have a divisor of its own,
// up to 65535: the plain loop takes three integer divisions a pixel, the AVX2 form eight pixels
// a step with one float reciprocal a pixel for its three channels (QuotientWide, exact for
// numerators up to 65535·N).
//
// Every product and sum stays below 2^32, so 32-bit lanes hold them: v·C.A and (65535 - a)·D.A
// are products of 16-bit values; with a = floor(v·C.A / 65535), v·C.A + (65535 - a)·D.A is
// below 65535·(a + 1) + 65535·(65535 - a) = 65535·65536, and so are the div65535 sums of it;
// v·C.A + (65535 - v)·D.A is at most 65535·max(C.A, D.A). The quotients' numerators
// D.k·u + C.k·a are at most 65535·(u + a) <= 65535·N, the sum of two floors being at most the
// floor of the sum.
#include "kelm/pixel/blt_src8_mix64.h"

#include <immintrin.h>

#include <cstring>

#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/blt_src8_lanes64.h"

// The helpers below pass vectors by value; they are internal and always inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm::blt8_detail {

namespace {

// Mix toward C at coverage v; D.A = 0 is handled by the caller.
//   a = div65535(v·C.A), N = div65535(v·C.A + 65535·D.A - a·D.A), u = div65535((65535 - a)·D.A)
//   each differing colour channel (D·u + C·a) / N
// Returns false when N = 0 (pixel left alone).
inline bool MixColour(TBpp64& D, const TBpp64& C, uint64_t v) {
  const uint64_t dA = D.a;
  const uint64_t a = Div65535(v * C.a);
  const uint64_t N = Div65535(v * C.a + 65535 * dA - a * dA);
  if (N == 0) return false;
  const uint64_t u = Div65535((65535 - a) * dA);
  if (D.b != C.b) D.b = uint16_t((D.b * u + C.b * a) / N);
  if (D.g != C.g) D.g = uint16_t((D.g * u + C.g * a) / N);
  if (D.r != C.r) D.r = uint16_t((D.r * u + C.r * a) / N);
  return true;
}

// Pixels equal to C are left alone. A transparent pixel takes C (at alpha div65535(v·C.A)
// unless D.A is kept); the others mix, their alpha div65535(v·C.A + (65535 - v)·D.A).
void Mix64RowPlain(TBpp64* d, const uint8_t* s, const uint32_t* vs, int n, TBpp64 C, uint32_t op,
                   bool keepAlpha) {
  for (int i = 0; i < n; ++i) {
    TBpp64& D = d[i];
    if (s[i] == 0 || D == C) continue;
    uint64_t v = uint64_t{s[i]} * 257;
    if (vs != nullptr) {
      v = vs[i];
    } else if (op != 65535) {
      v = Div65535(v * op);
    }
    if (D.a == 0) {
      const uint16_t keep = D.a;
      D = C;
      if (keepAlpha) {
        D.a = keep;
      } else if (v != 65535) {
        D.a = uint16_t(Div65535(v * C.a));
      }
      continue;
    }
    const uint64_t dA = D.a;
    if (!MixColour(D, C, v)) continue;
    D.a = keepAlpha ? uint16_t(dA) : uint16_t(Div65535(v * C.a + (65535 - v) * dA));
  }
}

namespace simd = blt32::simd;
using U = simd::u32x8;
using F = simd::f32x8;
using I = simd::i32x8;

KELM_SIMD_INLINE U Div65535x8(U t) { return (t + ((t + 1) >> 16) + 1) >> 16; }

// Eight pixels a step; a pixel is two 32-bit words, B | G << 16 and R | A << 16, parted with one
// shuffle each in the lane order 0 1 4 5 2 3 6 7 (the coverages are put in it too, and the
// unpacks undo it). Every case is computed in every lane and the lane's case picks its result;
// the last step's lanes past n read s = 0 and are not stored.
__attribute__((target("avx2"))) void Mix64RowAvx2(TBpp64* d, const uint8_t* s, const uint32_t* vs, int n,
                                                  TBpp64 C, uint32_t op, bool keepAlpha) {
  const uint32_t cb = C.b, cg = C.g, cr = C.r, ca = C.a;
  const uint32_t cBG = cb | cg << 16, cRA = cr | ca << 16;
  const uint32_t k257 = 257u * op;
  const U keepA = U{} + (keepAlpha ? 0xFFFFFFFFu : 0u);
  for (int i = 0; i < n; i += 8) {
    lanes64::Step st;
    if (!lanes64::Load(d + i, s + i, n - i, st)) continue;
    const int k = st.k;
    const U BG = st.BG, RA = st.RA, S = st.S;
    U V;
    if (vs == nullptr) {
      const U t = S * k257;
      V = op == 65535 ? S * 257 : Div65535x8(t);
    } else {
      uint32_t vw[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      std::memcpy(vw, vs + i, sizeof(uint32_t) * size_t(k >= 8 ? 8 : k));
      V = (U)_mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(vw)), 0xD8);
    }
    const U db = BG & 0xFFFF, dg = BG >> 16, dr = RA & 0xFFFF, dA = RA >> 16;
    const U vca = V * ca;
    const U a = Div65535x8(vca);
    const U ia = 65535 - a;
    const U N = Div65535x8(vca + ia * dA);
    const U u = Div65535x8(ia * dA);
    const U N1 = N == 0u ? U{} + 1 : N;
    const F rt = (1.0f / __builtin_convertvector((I)N1, F)) * (1.0f + 0x1p-21f);
    auto quot = [&](U dk, uint32_t ck) {
      return dk == ck ? dk : simd::QuotientWide(dk * u + ck * a, N1, rt);
    };
    const U mixA = Div65535x8(vca + (65535 - V) * dA);
    const U outA = keepAlpha ? dA : mixA;
    U bg = quot(db, cb) | quot(dg, cg) << 16;
    U ra = quot(dr, cr) | outA << 16;
    // A transparent pixel: C at alpha div65535(v·C.A), C.A where v is full, 0 when kept.
    const U tA = (V == 65535u ? U{} + ca : a) & ~keepA;
    const U clear = dA == 0u;
    bg = clear ? U{} + cBG : bg;
    ra = clear ? (cr | tA << 16) : ra;
    const U skip = (S == 0u) | ((BG == cBG) & (RA == cRA)) | (~clear & (N == 0u));
    bg = skip ? BG : bg;
    ra = skip ? RA : ra;
    lanes64::Store(st, bg, ra);
  }
}

bool HasAvx2ForMix() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

TMix64RowFn Mix64RowFor(int level) {
  switch (level) {
    case 0:
      return Mix64RowPlain;
    case 1:
      return HasAvx2ForMix() ? Mix64RowAvx2 : nullptr;
    default:
      return nullptr;
  }
}

// A table, not an ifunc: sanitizer builds run it too.
TMix64RowFn Mix64Row() {
  static const TMix64RowFn fn = HasAvx2ForMix() ? Mix64RowAvx2 : Mix64RowPlain;
  return fn;
}

}  // namespace kelm::blt8_detail
