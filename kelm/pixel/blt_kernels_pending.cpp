// Empty kernel tables of the pairs whose kernel family is not written yet: every type of such a
// pair selects nothing, so blits through it write nothing. A family defines its pairs' tables in
// its own source file and takes their lines out of this one; the linker reports any pair that is
// defined twice or not at all.
#include "kelm/pixel/blt_dispatch.h"

namespace kelm {

// 32-bit sources.
const TBltKernelTable<CBltPair<TBpp32, TBpp64>::Func> CBltPair<TBpp32, TBpp64>::kernels = {};
const TBltKernelTable<CBltPair<TBpp32, TBpp32>::Func> CBltPair<TBpp32, TBpp32>::kernels = {};
const TBltKernelTable<CBltPair<TBpp32, TBpp16>::Func> CBltPair<TBpp32, TBpp16>::kernels = {};
const TBltKernelTable<CBltPair<TBpp32, TBpp8>::Func> CBltPair<TBpp32, TBpp8>::kernels = {};
const TBltKernelTable<CBltPair<TBpp32, TBpp1>::Func> CBltPair<TBpp32, TBpp1>::kernels = {};
const TBltKernelTable<CFillRow<TBpp32>::Func> CFillRow<TBpp32>::kernels = {};
const TFillAAFunc<TBpp32> CFillRow<TBpp32>::spanAA = nullptr;
const TBltKernelTable<CBltStrRow<TBpp32>::Func> CBltStrRow<TBpp32>::kernels = {};

// 64-bit sources.
const TBltKernelTable<CBltPair<TBpp64, TBpp64>::Func> CBltPair<TBpp64, TBpp64>::kernels = {};
const TBltKernelTable<CBltPair<TBpp64, TBpp32>::Func> CBltPair<TBpp64, TBpp32>::kernels = {};
const TBltKernelTable<CBltPair<TBpp64, TBpp16>::Func> CBltPair<TBpp64, TBpp16>::kernels = {};
const TBltKernelTable<CBltPair<TBpp64, TBpp8>::Func> CBltPair<TBpp64, TBpp8>::kernels = {};
const TBltKernelTable<CFillRow<TBpp64>::Func> CFillRow<TBpp64>::kernels = {};
const TFillAAFunc<TBpp64> CFillRow<TBpp64>::spanAA = nullptr;

// 16-bit sources.
const TBltKernelTable<CBltPair<TBpp16, TBpp64>::Func> CBltPair<TBpp16, TBpp64>::kernels = {};
const TBltKernelTable<CBltPair<TBpp16, TBpp32>::Func> CBltPair<TBpp16, TBpp32>::kernels = {};
const TBltKernelTable<CBltPair<TBpp16, TBpp16>::Func> CBltPair<TBpp16, TBpp16>::kernels = {};
const TBltKernelTable<CBltPair<TBpp16, TBpp8>::Func> CBltPair<TBpp16, TBpp8>::kernels = {};
const TBltKernelTable<CBltPair<TBpp16, TBpp1>::Func> CBltPair<TBpp16, TBpp1>::kernels = {};
const TBltKernelTable<CFillRow<TBpp16>::Func> CFillRow<TBpp16>::kernels = {};
const TFillAAFunc<TBpp16> CFillRow<TBpp16>::spanAA = nullptr;

// 8-bit sources: into colour rows, then into single-channel rows with the stretch and the fills.
const TBltKernelTable<CBltPair<TBpp8, TBpp64>::Func> CBltPair<TBpp8, TBpp64>::kernels = {};
const TBltKernelTable<CBltPair<TBpp8, TBpp32>::Func> CBltPair<TBpp8, TBpp32>::kernels = {};
const TBltKernelTable<CBltPair<TBpp8, TBpp16>::Func> CBltPair<TBpp8, TBpp16>::kernels = {};
const TBltKernelTable<CBltPair<TBpp8, TBpp8>::Func> CBltPair<TBpp8, TBpp8>::kernels = {};
const TBltKernelTable<CBltPair<TBpp8, TBpp1>::Func> CBltPair<TBpp8, TBpp1>::kernels = {};
const TBltKernelTable<CBltStrRow<TBpp8>::Func> CBltStrRow<TBpp8>::kernels = {};
const TBltKernelTable<CFillRow<TBpp8>::Func> CFillRow<TBpp8>::kernels = {};
const TFillAAFunc<TBpp8> CFillRow<TBpp8>::spanAA = nullptr;

// 1-bit sources.
const TBltKernelTable<CBltPair<TBpp1, TBpp64>::Func> CBltPair<TBpp1, TBpp64>::kernels = {};
const TBltKernelTable<CBltPair<TBpp1, TBpp32>::Func> CBltPair<TBpp1, TBpp32>::kernels = {};
const TBltKernelTable<CBltPair<TBpp1, TBpp16>::Func> CBltPair<TBpp1, TBpp16>::kernels = {};
const TBltKernelTable<CBltPair<TBpp1, TBpp8>::Func> CBltPair<TBpp1, TBpp8>::kernels = {};
const TBltKernelTable<CBltPair<TBpp1, TBpp1>::Func> CBltPair<TBpp1, TBpp1>::kernels = {};
const TBltKernelTable<CBltStrRow<TBpp1>::Func> CBltStrRow<TBpp1>::kernels = {};
const TBltKernelTable<CFillRow<TBpp1>::Func> CFillRow<TBpp1>::kernels = {};
const TFillAAFunc<TBpp1> CFillRow<TBpp1>::spanAA = nullptr;

}  // namespace kelm
