// The destination-alpha write of 64-bit pixels over a row, eight pixels a block.
//
// The scalar rule (PixelSetDA): E = op sA, e = R(E), a = R(E + dA (65535 - e)), F = R((65535 - e)
// dA), each channel unequal to the source's becoming (s e + d F) / a truncated; a = 0 leaves the
// pixel. R is the exact truncated division by 65535. E - 65535 e is E's remainder (at most
// 65534), so E + dA (65535 - e) <= 65535^2 + 65534 and R's sum stays below 2^32: 32-bit lanes
// hold every alpha term. Since floor((A + B) / k) >= floor(A / k) + floor(B / k), a >= e + F, so
// the numerator is at most 65535 a and the quotient at most 65535: taken as n (1 / a) + 2^-20 in
// double lanes it truncates to the integer quotient (the argument of CMixTerms64), fused or not.
#include "kelm/pixel/pixel_blend_row.h"

#include <cstring>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/lanes64.h"
#include "kelm/pixel/pixel_blend.h"

// The vector helpers are always inlined into the cloned loop, so no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm {

namespace {
using lanes64::Channel, lanes64::F64, lanes64::R16;
using U32x8 = lanes64::U32x8;
using U64x8 = lanes64::U64x8;
using F64x8 = lanes64::F64x8;
typedef uint16_t U16x8 __attribute__((vector_size(16)));
}  // namespace

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void PixelSetDARow(TBpp64* d, const TBpp64* s, const uint16_t* op, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    U64x8 dp, sp;
    std::memcpy(&dp, static_cast<const void*>(d + j), sizeof dp);
    std::memcpy(&sp, static_cast<const void*>(s + j), sizeof sp);
    U16x8 o16;
    std::memcpy(&o16, op + j, sizeof o16);
    const U32x8 o = __builtin_convertvector(o16, U32x8);
    const U32x8 db = Channel(dp, 0), dg = Channel(dp, 1), dr = Channel(dp, 2), dA = Channel(dp, 3);
    const U32x8 E = o * Channel(sp, 3);
    const U32x8 e = R16(E);
    const U32x8 a = R16(E + dA * (65535 - e));
    const U32x8 F = R16((65535 - e) * dA);
    const U32x8 keep = U32x8(a == 0);
    const F64x8 inv = 1.0 / F64(a | (keep & 1)), ef = F64(e), ff = F64(F);
    auto blend = [&](U32x8 sc, U32x8 dc) {
      const F64x8 q = (F64(sc) * ef + F64(dc) * ff) * inv + 0x1p-20;
      const U32x8 t = U32x8(__builtin_convertvector(q, lanes64::I32x8));
      return (keep | U32x8(sc == dc)) ? dc : t;
    };
    const U32x8 ob = blend(Channel(sp, 0), db), og = blend(Channel(sp, 1), dg),
                orr = blend(Channel(sp, 2), dr), oa = keep ? dA : a;
    const U64x8 out = __builtin_convertvector(ob, U64x8) | (__builtin_convertvector(og, U64x8) << 16) |
                      (__builtin_convertvector(orr, U64x8) << 32) |
                      (__builtin_convertvector(oa, U64x8) << 48);
    std::memcpy(static_cast<void*>(d + j), &out, sizeof out);
  }
  for (; j < n; ++j) PixelSetDA(d + j, s + j, op[j]);
}

}  // namespace kelm
