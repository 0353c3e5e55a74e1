// 32-bit sources onto 1-bit rows: opaque enough pixels (alpha 128 or more) decide their bit by
// darkness, R + G + B <= 383; the others leave it.
#include "kelm/pixel/blt_src32.h"

namespace kelm {
namespace {

inline bool Dark(const TBpp32& s) { return uint32_t(s.r) + s.g + s.b <= 383; }

}  // namespace

// Dark pixels set their bit, light ones clear it.
void CBlt32::Normal(const Info1*, TBpp1* dstRow, int dstPos, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) {
    if (src[i].a < 128) continue;
    const int64_t p = int64_t{dstPos} + i;
    TBpp1& byte = dstRow[p >> 3];
    const uint8_t bit = uint8_t(1u << (p & 7));
    byte.v = Dark(src[i]) ? uint8_t(byte.v | bit) : uint8_t(byte.v & ~bit);
  }
}

// Dark pixels clear their bit; light ones leave it.
void CBlt32::Sub(const Info1*, TBpp1* dstRow, int dstPos, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) {
    if (src[i].a < 128 || !Dark(src[i])) continue;
    const int64_t p = int64_t{dstPos} + i;
    dstRow[p >> 3].v &= uint8_t(~(1u << (p & 7)));
  }
}

constinit const TBltKernelTable<CBltPair<TBpp32, TBpp1>::Func> CBltPair<TBpp32, TBpp1>::kernels =
    [] {
      TBltKernelTable<CBltPair<TBpp32, TBpp1>::Func> t;
      t.at[BLT_NORMAL] = &CBlt32::Normal;
      t.at[BLT_SUB] = &CBlt32::Sub;
      return t;
    }();

}  // namespace kelm
