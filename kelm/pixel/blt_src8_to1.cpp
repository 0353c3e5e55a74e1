// 8-bit coverage onto 1-bit rows: a pixel counts as covered from half coverage on.
#include "kelm/base/bit_ops.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm {

namespace {

using Rec = CBltInfo<TBpp1>;

// Sets (kSet) or clears the bit of every pixel whose coverage test passes; other bits stay.
template <bool kSet, class Test>
inline void BitRow(TBpp1* row, int pos, const TBpp8* s, int n, Test test) {
  for (int i = 0; i < n; ++i) {
    if (!test(s[i].v)) continue;
    const int64_t b = int64_t{pos} + i;
    const uint8_t mask = uint8_t(BitFlags().bit[b & 7]);
    TBpp1& byte = row[b >> 3];
    byte.v = kSet ? uint8_t(byte.v | mask) : uint8_t(byte.v & ~mask);
  }
}

inline bool Covered(uint32_t v) { return v >= 128; }
inline bool Uncovered(uint32_t v) { return v < 128; }

}  // namespace

void CBlt8::Or(const Rec*, TBpp1* row, int pos, const TBpp8* s, int n) { BitRow<true>(row, pos, s, n, Covered); }
void CBlt8::Dot(const Rec*, TBpp1* row, int pos, const TBpp8* s, int n) { BitRow<true>(row, pos, s, n, Covered); }
void CBlt8::Sub(const Rec*, TBpp1* row, int pos, const TBpp8* s, int n) { BitRow<false>(row, pos, s, n, Covered); }
void CBlt8::DotErase(const Rec*, TBpp1* row, int pos, const TBpp8* s, int n) {
  BitRow<false>(row, pos, s, n, Covered);
}
void CBlt8::Sub_I(const Rec*, TBpp1* row, int pos, const TBpp8* s, int n) {
  BitRow<false>(row, pos, s, n, Uncovered);
}

constinit const TBltKernelTable<CBltPair<TBpp8, TBpp1>::Func> CBltPair<TBpp8, TBpp1>::kernels = [] {
  using Fn = CBlt8::Fn1;
  TBltKernelTable<Fn> t;
  t.at[BLT_OR] = static_cast<Fn>(&CBlt8::Or);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt8::Sub);
  t.at[BLT_SUB_I] = static_cast<Fn>(&CBlt8::Sub_I);
  t.at[BLT_DOT] = static_cast<Fn>(&CBlt8::Dot);
  t.at[BLT_DOT_ERASE] = static_cast<Fn>(&CBlt8::DotErase);
  return t;
}();

}  // namespace kelm
