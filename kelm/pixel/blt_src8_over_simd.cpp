// Eight dab pixels at a time: every case of the 8-bit straight-alpha dab is computed in all lanes
// and the lane's case picks its result, so the loop has no data-dependent branch. Compiled for
// AVX2 and for the baseline; the process picks one at load time (sanitizer builds take the
// baseline only).
//
// 8-bit channels: the partial-alpha case divides by T per channel. Its numerators D·u + C·X stay below
// 255·T <= 255·65025 < 2^24, so they and T are exact in single precision, and a quotient below an
// integer k lies at least 1/T >= 1/65025 below it, more than half a float step at 255: the
// truncated single-precision quotient is the exact integer quotient.
//
// 16-bit channels: every product and sum of the 16-bit dab stays below 2^32 (the sums that pass
// it on the way come back below it, and unsigned lanes wrap), so 32-bit lanes hold them; the
// quotients (D·u + C·a) / N, numerators below 65535·N, are taken in double precision.
#include <cstring>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/blt_src8_over.h"

// The helpers below pass vectors by value; they are internal and always inlined, so the ABI
// note about AVX vectors across calls does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm::blt8_detail {

namespace {

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef float F32x8 __attribute__((vector_size(32)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));

inline U32x8 Div255v(U32x8 x) { return (x + ((x + 1) >> 8) + 1) >> 8; }
inline U32x8 Select(U32x8 mask, U32x8 a, U32x8 b) { return (a & mask) | (b & ~mask); }
inline U32x8 Mask(I32x8 m) { return U32x8(m); }

// Eight bytes widened to eight lanes: one 64-bit load, spread by variable shifts.
inline U32x8 Load8(const uint8_t* p) {
  uint64_t q;
  std::memcpy(&q, p, 8);
  const U32x8 lo = U32x8{} + uint32_t(q), hi = U32x8{} + uint32_t(q >> 32);
  const U32x8 both = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 8, 9, 10, 11);
  return (both >> U32x8{0, 8, 16, 24, 0, 8, 16, 24}) & 255;
}

inline bool Any(U32x8 m) {
  uint64_t q[4];
  std::memcpy(q, &m, 32);
  return (q[0] | q[1] | q[2] | q[3]) != 0;
}

// floor(n / t) for the partial case (t >= 1).
inline U32x8 Quot(U32x8 n, F32x8 t) {
  return U32x8(__builtin_convertvector(__builtin_convertvector(I32x8(n), F32x8) / t, I32x8));
}

typedef uint16_t U16x32 __attribute__((vector_size(64)));
typedef double F64x8 __attribute__((vector_size(64)));

inline U32x8 Div65535v(U32x8 x) { return (x + ((x + 1) >> 16) + 1) >> 16; }

inline F64x8 ToF64(U32x8 x) { return __builtin_convertvector(I32x8(x), F64x8); }

// Channel k (0 B, 1 G, 2 R, 3 A) of eight 64-bit pixels.
template <int k>
inline U32x8 Channel(const U16x32& p) {
  const U16x8 c = __builtin_shufflevector(p, p, k, k + 4, k + 8, k + 12, k + 16, k + 20, k + 24, k + 28);
  return __builtin_convertvector(c, U32x8);
}

}  // namespace

VELMIO_TARGET_CLONES("avx2", "default")
int Over64Block(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  const uint32_t cb = C.b, cg = C.g, cr = C.r, ca = C.a;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t any;
    std::memcpy(&any, s + i, 8);
    if (any == 0) continue;
    U16x32 P;
    std::memcpy(&P, static_cast<const void*>(d + i), 64);
    const U32x8 S = Load8(s + i);
    U32x8 V;
    std::memcpy(&V, v + i, 32);
    const U32x8 db = Channel<0>(P), dg = Channel<1>(P), dr = Channel<2>(P), dA = Channel<3>(P);
    const U32x8 a = Div65535v(V * ca);
    const U32x8 ia = 65535 - a;
    // Opaque destination.
    U32x8 ob = Div65535v(db * ia + cb * a), og = Div65535v(dg * ia + cg * a), or_ = Div65535v(dr * ia + cr * a);
    // Partly transparent destination (unsigned lanes wrap back into range).
    const U32x8 N = Div65535v(V * ca + 65535 * dA - a * dA);
    const U32x8 u = Div65535v(ia * dA);
    const U32x8 N1 = N + (Mask(N == 0) & 1);
    // One reciprocal per pixel instead of a division per channel: n·(1/N) is within 2^-52
    // relative of n / N, far less than the 2^-20 added, which in turn is far less than the
    // 1/N >= 1/65535 by which a quotient below an integer falls short of it; so the truncation
    // is the exact integer quotient.
    const F64x8 rN = 1.0 / ToF64(N1), uf = ToF64(u), af = ToF64(a);
    auto quot = [&](U32x8 dk, uint32_t ck) {
      const F64x8 q = (ToF64(dk) * uf + double(ck) * af) * rN + 0x1p-20;
      return Select(Mask(dk == ck), dk, U32x8(__builtin_convertvector(q, I32x8)));
    };
    const U32x8 pb = quot(db, cb), pg = quot(dg, cg), pr = quot(dr, cr);
    const U32x8 partial = Mask(dA != 65535);
    U32x8 rb = Select(partial, pb, ob), rg = Select(partial, pg, og), rr = Select(partial, pr, or_);
    U32x8 rA = Select(partial, N, dA);
    // N = 0 keeps the pixel.
    const U32x8 keep0 = partial & Mask(N == 0);
    rb = Select(keep0, db, rb), rg = Select(keep0, dg, rg), rr = Select(keep0, dr, rr), rA = Select(keep0, dA, rA);
    // Full coverage writes C; a transparent pixel takes C with alpha v.
    const U32x8 full = Mask(V == 65535);
    rb = Select(full, U32x8{} + cb, rb), rg = Select(full, U32x8{} + cg, rg), rr = Select(full, U32x8{} + cr, rr);
    rA = Select(full, U32x8{} + ca, rA);
    const U32x8 clear = Mask(dA == 0);
    rb = Select(clear, U32x8{} + cb, rb), rg = Select(clear, U32x8{} + cg, rg), rr = Select(clear, U32x8{} + cr, rr);
    rA = Select(clear, V, rA);
    // No coverage keeps the pixel.
    const U32x8 none = Mask(S == 0);
    rb = Select(none, db, rb), rg = Select(none, dg, rg), rr = Select(none, dr, rr), rA = Select(none, dA, rA);
    alignas(32) uint32_t B[8], G[8], R[8], A[8];
    std::memcpy(B, &rb, 32);
    std::memcpy(G, &rg, 32);
    std::memcpy(R, &rr, 32);
    std::memcpy(A, &rA, 32);
    for (int l = 0; l < 8; ++l) d[i + l] = TBpp64{uint16_t(B[l]), uint16_t(G[l]), uint16_t(R[l]), uint16_t(A[l])};
  }
  return i;
}

VELMIO_TARGET_CLONES("avx2", "default")
int Over32Block(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op) {
  const uint32_t cb = colour & 255, cg = (colour >> 8) & 255, cr = (colour >> 16) & 255, ca = colour >> 24;
  const bool fullAllowed = op == 255 && ca == 255;
  const U32x8 C = U32x8{} + colour;
  const U32x8 Crgb = U32x8{} + (colour & 0xFFFFFFu);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t any;
    std::memcpy(&any, s + i, 8);
    if (any == 0) continue;
    U32x8 D;
    std::memcpy(&D, static_cast<const void*>(d + i), 32);
    const U32x8 live = ~Mask(Load8(s + i) == 0);
    const U32x8 V = Load8(v + i);
    const U32x8 dA = D >> 24;
    const U32x8 clear = live & Mask(dA == 0);
    const U32x8 opaque = live & Mask(dA == 255);
    const U32x8 partial = live & ~(clear | opaque);
    // div255(v·255) = v, so w is also the alpha a transparent pixel takes.
    const U32x8 w = Div255v(V * op);
    U32x8 r = D;
    if (Any(opaque)) {
      const U32x8 iw = 255 - w;
      const U32x8 o = Div255v((D & 255) * iw + cb * w) | Div255v((D >> 8 & 255) * iw + cg * w) << 8 |
                      Div255v((D >> 16 & 255) * iw + cr * w) << 16 | 0xFF000000u;
      r = Select(opaque, o, r);
    }
    if (Any(partial)) {
      const U32x8 X = w * ca;
      const U32x8 a = Div255v(X);
      const U32x8 u = (255 - a) * dA;
      const U32x8 T = X + u;
      const U32x8 T0 = Mask(T == 0);
      const F32x8 Tf = __builtin_convertvector(I32x8(T + (T0 & 1)), F32x8);
      const U32x8 p = Quot((D & 255) * u + cb * X, Tf) | Quot((D >> 8 & 255) * u + cg * X, Tf) << 8 |
                      Quot((D >> 16 & 255) * u + cr * X, Tf) << 16 | Div255v(T) << 24;
      r = Select(partial & ~T0, p, r);
    }
    if (fullAllowed) r = Select((opaque | partial) & Mask(V == 255), C, r);
    r = Select(clear, Crgb | (w << 24), r);
    std::memcpy(static_cast<void*>(d + i), &r, 32);
  }
  return i;
}

}  // namespace kelm::blt8_detail
