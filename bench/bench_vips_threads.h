// One thread limit for our runner and libvips for a benchmark's scope, so that both sides of a
// comparison run on the same number of threads; multithreading is on within it.
#pragma once

#include <vips/vips.h>

#include "kelm/base/run.h"

namespace velmio::bench {

struct VipsThreadScope {
  explicit VipsThreadScope(int n) : multi(kelm::NMultiThread()) {
    kelm::NSetMaxThread(n);
    kelm::NSetMultiThread(true);
    vips_concurrency_set(n);
  }
  VipsThreadScope(const VipsThreadScope&) = delete;
  VipsThreadScope& operator=(const VipsThreadScope&) = delete;
  ~VipsThreadScope() {
    kelm::NSetMaxThread(0);
    kelm::NSetMultiThread(multi);
  }
  bool multi;
};

}  // namespace velmio::bench
