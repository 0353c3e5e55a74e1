#include "dizov/command/fill_bucket_engine.h"

#include "dizov/engine/engine.h"

namespace kelm {

template class CFillBucketFast<CDizovEngine, CImageTile<CImage8, 128>>;

CEngineRowCacheGuard::~CEngineRowCacheGuard() {
  if (engine_ != nullptr) engine_->ClearCache();
}

}  // namespace kelm
