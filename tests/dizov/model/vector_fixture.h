// A small document for the vector-object tests: a core of a given size and resolution with its
// engine settings, objects made on it, and pixel readers of tiled targets.
#pragma once

#include <cstdint>
#include <memory>

#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/vector_object.h"

namespace kelm::testing_vector {

struct Doc {
  CDizovSystem system;
  CDizovCore core{nullptr, nullptr, nullptr, &system};
  Doc(int w, int h, int dpi = 600) {
    core.Resize(w, h);
    core.SetDpi(dpi);
  }
  std::unique_ptr<CDizovVector> Make() {
    auto v = std::make_unique<CDizovVector>();
    v->core = &core;
    return v;
  }
};

inline uint32_t At(const CImageTile<CImage32, 128>& t, int x, int y) {
  return t.PixelGet(x, y).Value();
}

// Pixels (and count of them) that differ between two tiled images of one size; -1 on a size
// mismatch. maxDelta receives the largest difference of one channel.
inline int64_t Diff(const CImageTile<CImage32, 128>& a, const CImageTile<CImage32, 128>& b,
                    int* maxDelta = nullptr) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int64_t n = 0;
  int m = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
      if (p == q) continue;
      ++n;
      const int d[4] = {p.b - q.b, p.g - q.g, p.r - q.r, p.a - q.a};
      for (int v : d) m = std::max(m, v < 0 ? -v : v);
    }
  }
  if (maxDelta != nullptr) *maxDelta = m;
  return n;
}

}  // namespace kelm::testing_vector
