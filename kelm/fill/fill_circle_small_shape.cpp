#include "kelm/fill/fill_circle_small_shape.h"

#include <algorithm>
#include <cmath>

namespace kelm {

using circle_detail::SqrtBelow;

namespace {

inline int64_t FloorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
inline int64_t CeilDiv(int64_t a, int64_t d) { return -FloorDiv(-a, d); }
// The same by 8 (arithmetic shifts floor).
inline int64_t FloorDiv8(int64_t a) { return a >> 3; }
inline int64_t CeilDiv8(int64_t a) { return -((-a) >> 3); }
int64_t Abs(int64_t a) { return a < 0 ? -a : a; }

// out[i] = SqrtBelow(rr - v^2) for v = v0 + i step (step > 0), i in [0, m). |v| falls to its
// least at one index and rises on both sides of it, so from there outwards rr - v^2 only
// falls and each half-width is the previous one stepped down while its square is too large:
// one square root per sequence, exact integers after it.
void HalfWidths(int32_t* out, int64_t m, int64_t v0, int64_t step, int64_t rr) {
  if (m <= 0) return;
  int64_t c = v0 >= 0 ? 0 : std::min(m - 1, (-v0) / step);
  if (c + 1 < m && Abs(v0 + (c + 1) * step) < Abs(v0 + c * step)) ++c;
  const int64_t vc = v0 + c * step;
  const int64_t kc = SqrtBelow(rr - vc * vc);
  out[c] = int32_t(kc);
  int64_t k = kc;
  for (int64_t i = c + 1; i < m; ++i) {
    const int64_t v = v0 + i * step, n = rr - v * v;
    while (k >= 0 && k * k >= n) --k;
    out[i] = int32_t(k);
  }
  k = kc;
  for (int64_t i = c - 1; i >= 0; --i) {
    const int64_t v = v0 + i * step, n = rr - v * v;
    while (k >= 0 && k * k >= n) --k;
    out[i] = int32_t(k);
  }
}

}  // namespace

CSmallDabShape::Key CSmallDabShape::Key::Of(double x, double y, double r, int N) {
  Key k;
  k.N = N;
  k.fxN = int64_t(std::floor(x * N));
  k.fyN = int64_t(std::floor(y * N));
  k.fx8 = int64_t(std::floor(8.0 * x));
  k.fy8 = int64_t(std::floor(8.0 * y));
  k.r8 = int64_t(8.0 * r);
  k.rr8 = uint64_t(k.r8 * k.r8);
  k.rN = int64_t(N * r);
  k.rrN = uint64_t(k.rN * k.rN);
  return k;
}

void CSmallDabShape::Build(const Key& kk) {
  key = kk;
  const int64_t N = key.N;
  const int64_t r8 = key.r8, rN = key.rN;
  // A row has a corner inside only when 8y - fy8 lies in (-r8 - 8, r8), and a sub-sample
  // inside only when some N y - fyN + a (0 <= a < N) lies in (-rN, rN): one row of margin on
  // each side.
  const int64_t lo = std::min(FloorDiv(key.fy8 - r8 - 8, 8), FloorDiv(key.fyN - rN - N, N)) - 1;
  const int64_t hi = std::max(CeilDiv(key.fy8 + r8, 8), CeilDiv(key.fyN + rN, N)) + 1;
  y0 = int32_t(lo);
  const int64_t H = hi - lo + 1;

  // Corner rows: t_j = 8 (y0 + j) - fy8 for j in [0, H]; row j lies between t_j and t_j + 8.
  g.resize(size_t(H + 1));
  HalfWidths(g.data(), H + 1, 8 * lo - key.fy8, 8, int64_t(key.rr8));
  rows.resize(size_t(H));
  for (int64_t j = 0; j < H; ++j) {
    const int64_t a = 8 * (lo + j) - key.fy8, b = a + 8;
    const bool nearA = a * a <= b * b;
    const int64_t K = nearA ? g[size_t(j)] : g[size_t(j + 1)];
    const int64_t K2 = nearA ? g[size_t(j + 1)] : g[size_t(j)];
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

  // Sample rows sy = N y - fyN + a of the held pixel rows.
  sy0 = N * lo - key.fyN;
  k.resize(size_t(H * N));
  HalfWidths(k.data(), H * N, sy0, 1, int64_t(key.rrN));
  if (none.size() != size_t(N)) none.assign(size_t(N), -1);
}

const CSmallDabShape* SmallDabShape(double x, double y, double r, int N) {
  thread_local CSmallDabShape shape;
  shape.Build(CSmallDabShape::Key::Of(x, y, r, N));
  return &shape;
}

}  // namespace kelm
