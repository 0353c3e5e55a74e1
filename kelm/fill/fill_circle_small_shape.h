// The row geometry of a small dab (below radius 50), worked out once per dab and read by every
// tile the dab touches: per pixel row the span of pixels with a corner inside and the span of
// pixels wholly inside (in eighths of a pixel, as the kernel's corner test), and per sub-sample
// row the half-width of the circle on the sample grid. Square roots are taken twice per dab;
// every other value follows from its neighbour by exact integer steps.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelm {

namespace circle_detail {

// Largest k >= 0 with k * k < n (n >= 1); -1 for n <= 0. The estimate is corrected both ways,
// so any square root serves; on x86 it is the instruction itself, since the library call that
// std::sqrt keeps for errno cost more than the rest of a dab row's set-up.
inline int64_t SqrtBelow(int64_t n) {
  if (n <= 0) return -1;
#if defined(__SSE2__)
  int64_t k = int64_t(_mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(double(n)))));
#else
  int64_t k = int64_t(std::sqrt(double(n)));
#endif
  while (k > 0 && k * k >= n) --k;
  while ((k + 1) * (k + 1) < n) ++k;
  return k;
}

}  // namespace circle_detail

struct CSmallDabShape {
  // The integer geometry the kernel derives from the centre (x, y) in the shape's frame:
  // floors of 8x, 8y, Nx, Ny, and the squared radii on both grids.
  struct Key {
    int64_t fx8 = 0, fy8 = 0, fxN = 0, fyN = 0;
    int64_t r8 = 0, rN = 0;  // trunc(8 r), trunc(N r)
    uint64_t rr8 = 0, rrN = 0;
    int32_t N = 0;
    bool operator==(const Key&) const = default;
    static Key Of(double x, double y, double r, int N);
    // Of's parts of one coordinate v alone: floor(N v) and floor(8 v).
    static void PartsOf(double v, int N, int64_t& fN, int64_t& f8);
  };
  Key key;
  // Pixel rows [y0, y0 + rows.size()) of the frame. Outside them no pixel has a corner inside
  // and no sub-sample is inside.
  struct Row {
    int32_t oa, ob;  // pixels with some corner inside: [oa, ob], none when oa > ob
    int32_t ia, ib;  // pixels with all four corners inside: [ia, ib], none when ia > ib
  };
  int32_t y0 = 0;
  std::vector<Row> rows;
  // k[sy] = the largest k >= 0 with k^2 < rrN - sy^2 (-1 when there is none) for every sample
  // row sy; it depends on rN and N alone, so a stroke's dabs of one size share it. Held for
  // |sy| <= rN + N, past which it is -1 (`none`).
  std::vector<int32_t> kN;
  std::vector<int32_t> k8;  // the same on the corner grid, for |t| <= r8 + 16
  int64_t kNFor = -1, kNGrid = 0, k8For = -1;
  std::vector<int32_t> none;

  // The rows of the dab, or only those of them within [yFirst, yEnd) (nothing is then known
  // about the others).
  void Build(const Key& key, int64_t yFirst = INT64_MIN, int64_t yEnd = INT64_MAX);
  // The half-widths of the N sample rows of pixel row y (sy = N y - fyN + a, a in [0, N)).
  const int32_t* SampleRow(int64_t y) const {
    const int64_t lim = key.rN + key.N;
    const int64_t sy = int64_t{key.N} * y - key.fyN;
    if (sy < -lim || sy + key.N - 1 > lim) return none.data();
    return kN.data() + (sy + lim);
  }
  const Row* PixelRow(int64_t y) const {
    const int64_t j = y - y0;
    return j >= 0 && j < int64_t(rows.size()) ? &rows[size_t(j)] : nullptr;
  }
};

// The shape of the dab at (x, y, r) on an N x N grid in image coordinates, built into this
// thread's buffer (the pointer stays valid until the next call on the thread).
const CSmallDabShape* SmallDabShape(double x, double y, double r, int N);

}  // namespace kelm
