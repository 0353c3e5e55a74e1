/*
 * Cuts a whole-image 32-bit blit into horizontal bands: BltRectSliceMT fills one parameter block
 * per band and hands them to NRun, which runs Func on each.
 */
#include "kelm/pixel/blt_rect_slice.h"

#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

template <class D, class S>
void CBltRectSliceThread<D, S>::Func(void* job) {
  auto* p = static_cast<Param*>(GetTaskFuncParam(job));
  CBltInfo<TBpp32> rec = *p->info;  // BltRect writes the record's position and dirty span
  // Source and destination share one rectangle, so bands write disjoint rows.
  BltRect(&rec, *p->dst, p->rect.x, p->rect.y, const_cast<S&>(*p->src), p->rect.x, p->rect.y,
          p->rect.width, p->rect.height);
}

template <class D, class S>
bool BltRectSliceMT(const CBltInfo<TBpp32>* info, D* dst, const S* src, int n) {
  // A null argument also gives true, so the result does not tell whether anything was blitted.
  if (info == nullptr || dst == nullptr || src == nullptr) return true;
  const int t = NProperThread(n);
  // Rounded up so that t bands cover every row: 100 rows in 8 slices give 13 each, the last
  // spanning 91 to 103.
  const int sliceH = (t + src->Height() - 1) / t;
  std::vector<typename CBltRectSliceThread<D, S>::Param> params;
  params.reserve(size_t(t));
  // The last slice may reach past the bottom; the blit clips it.
  for (int i = 0; i < t; ++i)
    params.push_back({info, NRECT(0, i * sliceH, src->Width(), sliceH), src, dst});
  NRun<CBltRectSliceThread<D, S>>(params);
  return true;
}

template bool BltRectSliceMT<CImageViewWin32, CImage32>(const CBltInfo<TBpp32>*, CImageViewWin32*,
                                                        const CImage32*, int);
template bool BltRectSliceMT<CImage32, CImage32>(const CBltInfo<TBpp32>*, CImage32*,
                                                 const CImage32*, int);

}  // namespace kelm
