// A whole-image rectangle blit cut into horizontal slices that run on the job runner: each job
// blits its band of source rows to the same position with its own copy of the blit record, so
// the result is the one-call BltRect's, bit for bit, at any thread limit.
#pragma once

#include <cstdint>

#include "kelm/base/rect.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

class CImage32;
class CImageViewWin32;

template <class D, class S>
struct CBltRectSliceThread {
  struct Param {
    const CBltInfo<TBpp32>* info;  // read only, copied by the job
    NRECT rect;                    // source rows of this slice, blitted to the same place
    const S* src;
    D* dst;
  };
  static void Func(void* job);
};

// The source over the destination at (0, 0) in NProperThread(n) slices; true.
template <class D, class S>
bool BltRectSliceMT(const CBltInfo<TBpp32>* info, D* dst, const S* src, int n);

extern template bool BltRectSliceMT<CImageViewWin32, CImage32>(const CBltInfo<TBpp32>*,
                                                               CImageViewWin32*, const CImage32*,
                                                               int);
extern template bool BltRectSliceMT<CImage32, CImage32>(const CBltInfo<TBpp32>*, CImage32*,
                                                        const CImage32*, int);

}  // namespace kelm
