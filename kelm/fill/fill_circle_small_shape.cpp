#include "kelm/fill/fill_circle_small_shape.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/numeric.h"
#include "kelm/base/target_clones.h"

namespace kelm {

using circle_detail::SqrtBelow;

namespace {

// Floor and ceiling division by 8 (arithmetic shifts floor).
inline int64_t FloorDiv8(int64_t a) { return a >> 3; }
inline int64_t CeilDiv8(int64_t a) { return -((-a) >> 3); }

// out[i] = SqrtBelow(rr - v^2) for v = v0 + i step, i in [0, m): the largest k with
// k^2 <= rr - v^2 - 1 is floor(sqrt(rr - v^2 - 1)), and below 2^52 the rounded square root of
// an integer never reaches the next integer (sqrt(j^2 - 1) falls short of j by more than half
// a unit of the last place there), so the truncated double root is exact. Without correction
// steps the loop runs in vector lanes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void HalfWidthsBelow52(int32_t* out, int64_t m, int64_t v0, int64_t step, int64_t rr) {
  for (int64_t i = 0; i < m; ++i) {
    const int64_t v = v0 + i * step, n = rr - v * v;
    out[i] = n <= 0 ? -1 : int32_t(std::sqrt(double(n - 1)));
  }
}

void HalfWidths(int32_t* out, int64_t m, int64_t v0, int64_t step, int64_t rr) {
  if (rr < (int64_t{1} << 52)) return HalfWidthsBelow52(out, m, v0, step, rr);
  // Radii far beyond the small kernel's (only a direct call can ask): the corrected root.
  for (int64_t i = 0; i < m; ++i) {
    const int64_t v = v0 + i * step;
    out[i] = int32_t(SqrtBelow(rr - v * v));
  }
}

// int64_t(std::floor(v)) for v within the range of int64_t, without the library call that
// std::floor is on the baseline instruction set (a dab's records take the key four times).
inline int64_t FloorToInt64(double v) {
  const int64_t t = int64_t(v);
  return double(t) > v ? t - 1 : t;
}

}  // namespace

void CSmallDabShape::Key::PartsOf(double v, int N, int64_t& fN, int64_t& f8) {
  fN = FloorToInt64(v * N);
  f8 = FloorToInt64(8.0 * v);
}

CSmallDabShape::Key CSmallDabShape::Key::Of(double x, double y, double r, int N) {
  Key k;
  k.N = N;
  k.fxN = FloorToInt64(x * N);
  k.fyN = FloorToInt64(y * N);
  k.fx8 = FloorToInt64(8.0 * x);
  k.fy8 = FloorToInt64(8.0 * y);
  k.r8 = int64_t(8.0 * r);
  k.rr8 = uint64_t(k.r8 * k.r8);
  k.rN = int64_t(N * r);
  k.rrN = uint64_t(k.rN * k.rN);
  return k;
}

void CSmallDabShape::Build(const Key& kk, int64_t yFirst, int64_t yEnd) {
  key = kk;
  const int64_t N = key.N;
  const int64_t r8 = key.r8, rN = key.rN;
  // A row has a corner inside only when 8y - fy8 lies in (-r8 - 8, r8), and a sub-sample
  // inside only when some N y - fyN + a (0 <= a < N) lies in (-rN, rN): one row of margin on
  // each side.
  int64_t lo = std::min(FloorDiv(key.fy8 - r8 - 8, 8), FloorDiv(key.fyN - rN - N, N)) - 1;
  int64_t hi = std::max(CeilDiv(key.fy8 + r8, 8), CeilDiv(key.fyN + rN, N)) + 1;
  lo = std::max(lo, yFirst);
  hi = std::min(hi, yEnd - 1);
  if (hi < lo) hi = lo - 1;
  y0 = int32_t(lo);
  const int64_t H = hi - lo + 1;

  // The half-widths of both grids, for |v| up to the radius plus a margin.
  if (kNFor != rN || kNGrid != N) {
    const int64_t lim = rN + N;
    kN.resize(size_t(2 * lim + 1));
    HalfWidths(kN.data(), 2 * lim + 1, -lim, 1, int64_t(key.rrN));
    kNFor = rN;
    kNGrid = N;
  }
  if (k8For != r8) {
    const int64_t lim = r8 + 16;
    k8.resize(size_t(2 * lim + 1));
    HalfWidths(k8.data(), 2 * lim + 1, -lim, 1, int64_t(key.rr8));
    k8For = r8;
  }
  auto corner = [&](int64_t t) {
    const int64_t lim = r8 + 16;
    return t < -lim || t > lim ? int64_t{-1} : int64_t{k8[size_t(t + lim)]};
  };
  // Row j lies between t = 8 (y0 + j) - fy8 and t + 8.
  rows.resize(size_t(H));
  for (int64_t j = 0; j < H; ++j) {
    const int64_t a = 8 * (lo + j) - key.fy8, b = a + 8;
    const bool nearA = a * a <= b * b;
    const int64_t K = corner(nearA ? a : b);
    const int64_t K2 = corner(nearA ? b : a);
    Row& row = rows[size_t(j)];
    row = Row{1, 0, 1, 0};
    if (K < 0) continue;
    row.oa = int32_t(CeilDiv8(key.fx8 - K) - 1);
    row.ob = int32_t(FloorDiv8(key.fx8 + K));
    if (K2 >= 0) {
      row.ia = int32_t(CeilDiv8(key.fx8 - K2));
      row.ib = int32_t(FloorDiv8(key.fx8 + K2 - 8));
    }
  }
  if (none.size() != size_t(N)) none.assign(size_t(N), -1);
}

const CSmallDabShape* SmallDabShape(double x, double y, double r, int N) {
  thread_local CSmallDabShape shape;
  shape.Build(CSmallDabShape::Key::Of(x, y, r, N));
  return &shape;
}

}  // namespace kelm
