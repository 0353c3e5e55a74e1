// 32-bit sources onto 16-bit density rows: every type writes darkness times alpha.
#include "kelm/pixel/blt_src32.h"

namespace kelm {

// d = div255(sA·(255 - Y))·257: dark opaque pixels give full density, white or transparent 0.
void CBlt32::Copy(const Info16*, TBpp16* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) dst[i].v = uint16_t(blt32::Ink(src[i]) * 257);
}

constinit const TBltKernelTable<CBltPair<TBpp32, TBpp16>::Func> CBltPair<TBpp32, TBpp16>::kernels =
    [] {
      TBltKernelTable<CBltPair<TBpp32, TBpp16>::Func> t;
      t.at[BLT_COPY] = &CBlt32::Copy;
      return t;
    }();

}  // namespace kelm
