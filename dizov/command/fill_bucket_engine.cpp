#include "dizov/command/fill_bucket_engine.h"

#include <algorithm>
#include <initializer_list>

#include "dizov/engine/engine.h"

namespace kelm {

template class CFillBucketFast<CDizovEngine, CImageTile<CImage8, 128>>;

CEngineRowCacheGuard::~CEngineRowCacheGuard() {
  if (engine_ != nullptr) engine_->ClearCache();
}

bool ProbeReachesLimit(CDizovEngine* engine, int x, int y, int tolerance, int64_t areaLimit) {
  if (engine == nullptr) return false;
  const int w = engine->Width(), h = engine->Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  CEngineRowCacheGuard guard(engine);
  // Counted as part of the probe, whose work it saves.
  DizovBench()->Begin(BENCH_BUCKET_PRE);
  // A tile the cache could not allocate reads as transparent, not as the composite: the answer
  // is then left to the probe.
  constexpr int N = CImageTile<CImage32, 128>::kTileSize;
  bool missing = false;
  auto read = [&](int px, int py) {
    const TBpp32 p = engine->PixelGet(px, py);
    missing = missing || engine->pixelCache.Tile(px / N, py / N) == nullptr;
    return p;
  };
  const CBucketRule<TBpp32> rule(read(x, y), tolerance);
  auto passes = [&](int px, int py) { return !rule.Stops(read(px, py)); };
  int left = x, right = x;
  while (left > 0 && passes(left - 1, y)) --left;
  while (right + 1 < w && passes(right + 1, y)) ++right;
  int top = y, bottom = y;
  auto reached = [&] { return int64_t{right - left + 1} * (bottom - top + 1) >= areaLimit; };
  for (const int c : {x, left, right}) {
    for (int k = y - 1; !reached() && k >= 0 && passes(c, k); --k) top = std::min(top, k);
    for (int k = y + 1; !reached() && k < h && passes(c, k); ++k) bottom = std::max(bottom, k);
  }
  DizovBench()->End(BENCH_BUCKET_PRE);
  return reached() && !missing;
}

}  // namespace kelm
