// The scan-line flood fill over the composited canvas: the engine as a row source of 32-bit
// rows (CDizovEngine::CacheLine), with the 32-bit tolerance rule. The caller empties the
// engine's row cache after the fill (CDizovEngine::ClearCache); BucketProbe does so on every
// exit, also when the fill throws.
#pragma once

#include <cstdint>

#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "dizov/diag/bench_counter.h"

namespace kelm {

class CDizovEngine;

extern template class CFillBucketFast<CDizovEngine, CImageTile<CImage8, 128>>;

// Empties the engine's composited row cache when it goes out of scope.
class CEngineRowCacheGuard {
 public:
  explicit CEngineRowCacheGuard(CDizovEngine* engine) : engine_(engine) {}
  ~CEngineRowCacheGuard();
  CEngineRowCacheGuard(const CEngineRowCacheGuard&) = delete;
  CEngineRowCacheGuard& operator=(const CEngineRowCacheGuard&) = delete;

 private:
  CDizovEngine* engine_;
};

// The probe of the canvas density (counter 44): a fill of probe from (x, y) over the engine's
// rows, value 255, no selection test, no clip, the area limit of CDizovBucketLeak. True when
// the fill completed, false when it gave up at the limit or the seed lies outside. Rows is the
// engine itself; tests put a row source in front of it.
template <class Rows>
bool BucketProbe(CDizovEngine* engine, Rows& rows, CImageTile<CImage8, 128>& probe, int x, int y,
                 int tolerance) {
  CEngineRowCacheGuard guard(engine);
  int limit = CDizovBucketLeak::kProbeAreaLimit;
  DizovBench()->Begin(BENCH_BUCKET_PRE);
  const bool ok = CFillBucketFast<Rows, CImageTile<CImage8, 128>>::_FillBucket(
      rows, probe, x, y, TBpp8{255}, tolerance, false, nullptr, &limit);
  DizovBench()->End(BENCH_BUCKET_PRE);
  return ok;
}

// Whether the probe's fill from (x, y) would give up at areaLimit, shown without the fill: the
// seed's run along its row and the runs up and down the columns of the seed and of that run's two
// ends pass the rule and are 4-connected to the seed, so the region's box holds their box, and
// once theirs reaches the limit the fill's box would too. The pixels come from the engine's tile
// cache, the same composite as its rows, a few tiles instead of the bands under the region.
// False says only that this test did not decide; the engine's caches are emptied on every exit.
bool ProbeReachesLimit(CDizovEngine* engine, int x, int y, int tolerance, int64_t areaLimit);

}  // namespace kelm
