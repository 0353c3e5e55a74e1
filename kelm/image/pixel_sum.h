// Averaging accumulators for area averages and the colour picker. The sums are 64-bit: with
// 32-bit sums blue x alpha wraps after about 66,000 opaque 8-bit samples, and after a single
// sample of 16-bit channels.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

// Colour weighted by alpha over the visible samples, alpha averaged over all samples.
class CBpp32Sum {
 public:
  void Add(const TBpp32* p) {
    ++count;
    if (p->a == 0) return;
    const uint32_t a = p->a;
    sumB += uint64_t(p->b * a);
    sumG += uint64_t(p->g * a);
    sumR += uint64_t(p->r * a);
    sumA += a;
  }
  // Transparent black when nothing visible was added.
  TBpp32 Average() const;

  uint64_t sumB = 0, sumG = 0, sumR = 0, sumA = 0, count = 0;
};

class CBpp64Sum {
 public:
  void Add(const TBpp64* p) {
    ++count;
    if (p->a == 0) return;
    const uint64_t a = p->a;
    sumB += p->b * a;
    sumG += p->g * a;
    sumR += p->r * a;
    sumA += a;
  }
  TBpp64 Average() const;

  uint64_t sumB = 0, sumG = 0, sumR = 0, sumA = 0, count = 0;
};

// Mean over all samples.
class CBpp16Sum {
 public:
  void Add(const TBpp16* p) {
    ++count;
    sum += p->v;
  }
  TBpp16 Average() const;

  uint64_t sum = 0, count = 0;
};

class CBpp8Sum {
 public:
  void Add(const TBpp8* p) {
    ++count;
    sum += p->v;
  }
  TBpp8 Average() const;

  uint64_t sum = 0, count = 0;
};

// A logical OR: 1 when any sample was set.
class CBpp1Sum {
 public:
  void Add(const TBpp1* p) {
    ++count;
    if (p->v != 0) ++set;
  }
  TBpp1 Average() const;

  uint64_t set = 0, count = 0;
};

}  // namespace kelm
