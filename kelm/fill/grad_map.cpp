#include "kelm/fill/grad_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "kelm/base/numeric.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

// ---- Tables ----

// Hue h in degrees over the table, in single precision as the sector maths below; the rising
// channel of each sector is 1 - (1 - f), the falling one 1 - f.
template <>
void CGradMap<TBpp32>::MakeRainbow() {
  colors.clear();
  colors.resize(kGradMapSize);
  const auto byte = [](float v) { return uint32_t(v * 255.0f); };
  for (int i = 0; i < kGradMapSize; ++i) {
    float h = float(i * (1.0 / 65536) * 360.0);
    h = h == 360.0f ? 0.0f : h / 60.0f;
    const int k = int(std::floor(h));
    const float f = h - float(k);
    const float down = 1.0f - f, up = 1.0f - down;
    // (R, G, B) per sector of 60 degrees; any other sector is black.
    const float sectors[6][3] = {{1, up, 0},   {down, 1, 0}, {0, 1, up},
                                 {0, down, 1}, {up, 0, 1},   {1, 0, down}};
    float r = 0, g = 0, b = 0;
    if (k >= 0 && k < 6) r = sectors[k][0], g = sectors[k][1], b = sectors[k][2];
    colors[size_t(i)] =
        TBpp32::FromValue(byte(b) | byte(g) << 8 | byte(r) << 16 | uint32_t(maxValue) << 24);
  }
}

template <>
void CGradMap<TBpp64>::MakeLinear(const std::vector<TBpp64>& stops) {
  colors.clear();
  const size_t n = stops.size();
  if (n == 0) return;
  colors.resize(kGradMapSize);
  const double scale = 1.0 / 65536;
  for (int i = 0; i < kGradMapSize; ++i) {
    TBpp64 c;
    if (n == 1) {
      // One stop fades out: alpha from maxValue - 1 down to 0.
      c = stops[0];
      const uint64_t fall = uint64_t(double(maxValue) * i * scale);
      c.a = uint16_t((maxValue - fall - 1) & 0xFFFF);
    } else {
      const double pos = double(n - 1) * i * scale;
      const size_t k = size_t(pos);
      const double frac = pos - double(k);
      c = stops[k];
      PixelSet(&c, &stops[k + 1], uint16_t(double(maxValue) * frac));
      c.a = uint16_t(maxValue);
    }
    colors[size_t(i)] = c;
  }
}

// ---- Geometry ----

bool CGradMapIterator::Set(const CGradParam* param) {
  x1 = param->x1;
  y1 = param->y1;
  x2 = param->x2;
  y2 = param->y2;
  angle = Atan3(y2 - y1, x2 - x1);
  const double sq = (y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2);
  if (sq == 0 || !std::isfinite(sq)) return false;
  lengthSq = sq;
  length = std::sqrt(lengthSq);
  invLength = 1 / length;
  const double c = std::cos(-angle), s = std::sin(-angle);
  stepX = c * invLength;
  stepY = -s * invLength;
  base = (s * y1 - c * x1) * invLength;
  return true;
}

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Truncation toward zero of a raw position, clamped so that every later step is defined (the
// spreads only need the low 17 bits); NaN counts as 0.
[[gnu::always_inline]] inline int64_t TruncRaw(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(v, -kLimit, kLimit));
}

[[gnu::always_inline]] inline int Spread(TGradSpread spread, int64_t v) {
  switch (spread) {
    case GRAD_REPEAT:
      return int(v & 65535);
    case GRAD_REFLECT: {
      const int64_t a = v < 0 ? -v : v;
      const int index = int(a & 65535);
      return (a & 65536) != 0 ? 65535 - index : index;
    }
    default:  // pad; an unknown spread pads too, so the index always stays in the table
      return int(std::clamp<int64_t>(v, 0, 65535));
  }
}

// The index of one point; inlined into the tile loop, where it runs once per corner.
[[gnu::always_inline]] inline int ValueAt(const CGradParam* param, const CGradMapIterator* it,
                                          double x, double y) {
  double raw = 0;
  switch (param->type) {
    case GRAD_LINEAR:
      raw = (y * it->stepY + x * it->stepX + it->base) * 65535;
      break;
    case GRAD_RADIAL: {
      const double dy = y - it->y1, dx = x - it->x1;
      const double d2 = dy * dy + dx * dx;
      raw = d2 == 0 ? 0 : std::sqrt(d2) * 65535 / it->length;
      break;
    }
    case GRAD_CONIC: {
      double a = Atan3(y - it->y1, x - it->x1) - it->angle;
      if (a < 0) a += kTwoPi;
      if (a >= kTwoPi) a -= kTwoPi;
      raw = a * 65535 / kTwoPi;
      break;
    }
    default:
      break;
  }
  return Spread(param->spread, TruncRaw(raw));
}

}  // namespace

int GetGradMapValueF(const CGradParam* param, const CGradMapIterator* it, double x, double y) {
  return ValueAt(param, it, x, y);
}

int GetGradMapValue(const CGradParam* param, const CGradMapIterator* it, int x, int y) {
  return GetGradMapValueF(param, it, double(x), double(y));
}

// ---- Anti-aliased lookup ----

namespace {

// Per channel |c(e) - c(e00)| summed over the three other corners; more than 16 in any channel
// means the pixel spans a visible change of colour.
template <class T>
[[gnu::always_inline]] inline bool CornersDiffer(const T& e00, const T& e10, const T& e01,
                                                 const T& e11) {
  const auto ch = [](const T& e, const T& o, auto T::*c) {
    const int d = int(e.*c) - int(o.*c);
    return d < 0 ? -d : d;
  };
  const auto sum = [&](auto T::*c) { return ch(e10, e00, c) + ch(e01, e00, c) + ch(e11, e00, c); };
  // Equal corners sum to 0 in every channel and keep e00.
  return sum(&T::b) > 16 || sum(&T::g) > 16 || sum(&T::r) > 16 || sum(&T::a) > 16;
}

// Alpha-weighted average of 10 x 10 samples at steps of 0.1 from (x, y).
template <class T>
[[gnu::noinline]] T Supersample(const CGradParam* param, const CGradMapIterator* it, const T* table,
                                int x, int y) {
  uint64_t sa = 0, sb = 0, sg = 0, sr = 0;
  for (int j = 0; j < 10; ++j) {
    const double py = y + j * 0.1;
    for (int i = 0; i < 10; ++i) {
      const T& e = table[ValueAt(param, it, x + i * 0.1, py)];
      sa += e.a;
      sb += uint64_t(e.b) * e.a;
      sg += uint64_t(e.g) * e.a;
      sr += uint64_t(e.r) * e.a;
    }
  }
  T out{};
  if (sa == 0) return out;
  using C = decltype(out.a);
  out.a = C(sa / 100);
  out.b = C(sb / sa);
  out.g = C(sg / sa);
  out.r = C(sr / sa);
  return out;
}

template <class T>
[[gnu::always_inline]] inline T ColorFromCorners(const CGradParam* param,
                                                 const CGradMapIterator* it, const T* table, int x,
                                                 int y, const T& e00, const T& e10, const T& e01,
                                                 const T& e11) {
  if (!CornersDiffer(e00, e10, e01, e11)) return e00;
  return Supersample(param, it, table, x, y);
}

}  // namespace

template <class T>
T GetGradMapColorAA(const CGradParam* param, const CGradMapIterator* it, const T* table, int x,
                    int y) {
  const double fx = x, fy = y;
  const T& e00 = table[GetGradMapValueF(param, it, fx, fy)];
  const T& e10 = table[GetGradMapValueF(param, it, fx + 1, fy)];
  const T& e01 = table[GetGradMapValueF(param, it, fx, fy + 1)];
  const T& e11 = table[GetGradMapValueF(param, it, fx + 1, fy + 1)];
  return ColorFromCorners(param, it, table, x, y, e00, e10, e01, e11);
}

template TBpp32 GetGradMapColorAA<TBpp32>(const CGradParam*, const CGradMapIterator*, const TBpp32*,
                                          int, int);
template TBpp64 GetGradMapColorAA<TBpp64>(const CGradParam*, const CGradMapIterator*, const TBpp64*,
                                          int, int);

// ---- Tiled drawing ----

template <class I, class M>
void CDrawGradMapThread<I, M>::Func(void* job) {
  std::vector<int32_t> corners(kCorners);
  Paint(static_cast<const Param*>(GetTaskFuncParam(job)), corners.data());
}

template <class I, class M>
void CDrawGradMapThread<I, M>::Paint(const Param* p, int32_t* corners) {
  constexpr int N = I::kTileSize;
  using Opacity = typename I::Opacity;
  constexpr Opacity kFull = std::numeric_limits<Opacity>::max();
  const PixelType* table = p->map->colors.data();
  const CGradParam* param = p->param;
  const CGradMapIterator* it = p->iterator;
  const bool aa = param->antiAlias;
  // With anti-aliasing, pixel (x, y) reads the table at its four corners; neighbouring pixels
  // share corners, so each corner index of the tile is computed once.
  if (aa) {
    for (int j = 0; j <= N; ++j) {
      const double y = double(int64_t{p->y} + j);
      for (int i = 0; i <= N; ++i) {
        corners[size_t(j) * (N + 1) + i] = ValueAt(param, it, double(int64_t{p->x} + i), y);
      }
    }
  }
  const int64_t maskW = p->mask != nullptr ? p->mask->Width() : 0;
  const int64_t maskH = p->mask != nullptr ? p->mask->Height() : 0;
  for (int ty = 0; ty < N; ++ty) {
    const int Y = p->y + ty;
    const int64_t my = int64_t{Y} + p->maskOfsY;
    if (p->mask != nullptr && (my < 0 || my >= maskH)) continue;
    for (int tx = 0; tx < N; ++tx) {
      const int X = p->x + tx;
      if (p->mask != nullptr) {
        const int64_t mx = int64_t{X} + p->maskOfsX;
        if (mx < 0 || mx >= maskW || p->mask->PixelGet(int(mx), int(my)).v == 0) continue;
      }
      PixelType c;
      if (aa) {
        const int32_t* top = &corners[size_t(ty) * (N + 1) + tx];
        const int32_t* bottom = top + (N + 1);
        // One index at all four corners: one entry, nothing to compare.
        c = top[0] == top[1] && top[0] == bottom[0] && top[0] == bottom[1]
                ? table[top[0]]
                : ColorFromCorners(param, it, table, X, Y, table[top[0]], table[top[1]],
                                   table[bottom[0]], table[bottom[1]]);
      } else {
        c = table[ValueAt(param, it, double(X), double(Y))];
      }
      if (param->keepAlpha) {
        p->tile->PixelSet(tx, ty, c, kFull);
      } else {
        p->tile->PixelSetDA(tx, ty, c, kFull);
      }
    }
  }
}

template <class I, class M>
bool DrawGradMapTile(I& image, const M* mask, const NRECT* rect, int maskOfsX, int maskOfsY,
                     const CGradParam* param, CGradMap<typename I::PixelType>* map,
                     TProgressCallback callback) {
  if (rect == nullptr || param == nullptr || map == nullptr) return false;
  constexpr int N = I::kTileSize;
  NRECT cells(*rect);
  cells.AlignDiv(N);
  CGradMapIterator it;
  if (!it.Set(param)) return false;
  // Sized here, before any job reads it: jobs only share the table. A table of another size
  // would be indexed past its end.
  if (map->colors.size() != size_t(kGradMapSize)) map->colors.resize(kGradMapSize);

  using Job = CDrawGradMapThread<I, M>;
  std::vector<typename Job::Param> params;
  const int64_t c0 = std::max<int64_t>(cells.x, 0);
  const int64_t c1 = std::min<int64_t>(int64_t{cells.x} + cells.width, image.Columns());
  const int64_t r0 = std::max<int64_t>(cells.y, 0);
  const int64_t r1 = std::min<int64_t>(int64_t{cells.y} + cells.height, image.Rows());
  for (int64_t r = r0; r < r1; ++r) {
    for (int64_t c = c0; c < c1; ++c) {
      typename I::TileType* tile = image.TileAlloc(int(c), int(r));
      if (tile == nullptr) continue;
      typename Job::Param job;
      job.x = int32_t(c * N);
      job.y = int32_t(r * N);
      job.tile = tile;
      job.mask = mask;
      job.maskOfsX = maskOfsX;
      job.maskOfsY = maskOfsY;
      job.map = map;
      job.param = param;
      job.iterator = &it;
      params.push_back(job);
    }
  }
  // Tiles are claimed one at a time by as many jobs as there are threads (see run_claim.h), each
  // job with corner scratch of its own, made here rather than per tile.
  const int threads = NMaxThread();
  std::vector<int32_t> scratch(size_t(threads) * Job::kCorners);
  NRunClaimed(int64_t(params.size()), threads, callback, [&](int64_t i, int slot) {
    Job::Paint(&params[size_t(i)], scratch.data() + size_t(slot) * Job::kCorners);
  });
  return true;
}

#define KELM_GRAD_MAP_TILE(I, M)                                                               \
  template struct CDrawGradMapThread<I, M>;                                                    \
  template bool DrawGradMapTile<I, M>(I&, const M*, const NRECT*, int, int, const CGradParam*, \
                                      CGradMap<I::PixelType>*, TProgressCallback);
KELM_GRAD_MAP_TILE(CImageTile<CImage32>, CImageTile<CImage8>)
KELM_GRAD_MAP_TILE(CImageTile<CImage64>, CImageTile<CImage8>)

// ---- Plain drawing ----

template <class I, class M>
bool DrawGradMap(I& image, const M* mask, const NRECT* rect, int maskOfsX, int maskOfsY,
                 const CGradParam* param, CGradMap<typename I::Pixel>* map,
                 TProgressCallback /*callback*/) {
  using Pixel = typename I::Pixel;
  if (rect == nullptr || param == nullptr || map == nullptr) return false;
  CGradMapIterator it;
  if (!it.Set(param)) return false;
  if (map->colors.size() != size_t(kGradMapSize)) map->colors.resize(kGradMapSize);
  // Pixels outside the image would be dropped by its setters: leave them out at once.
  const NRECT all(0, 0, image.Width(), image.Height());
  const NRECT r = NRECT::And(rect, &all);
  if (r.width <= 0 || r.height <= 0) return true;
  const Pixel* table = map->colors.data();
  for (int y = r.y; y < r.Bottom(); ++y) {
    const int64_t my = int64_t{y} + maskOfsY;
    if (mask != nullptr && (my < 0 || my >= mask->Height())) continue;
    for (int x = r.x; x < r.Right(); ++x) {
      if (mask != nullptr) {
        const int64_t mx = int64_t{x} + maskOfsX;
        if (mx < 0 || mx >= mask->Width() || mask->PixelGet(int(mx), int(my)).v == 0) continue;
      }
      const Pixel c = param->antiAlias ? GetGradMapColorAA(param, &it, table, x, y)
                                       : table[GetGradMapValue(param, &it, x, y)];
      if (param->keepAlpha) {
        image.PixelSet(x, y, c, 255);
      } else {
        image.PixelSetDA(x, y, c, 255);
      }
    }
  }
  return true;
}

template bool DrawGradMap<CImage32, CImageTile<CImage8>>(CImage32&, const CImageTile<CImage8>*,
                                                          const NRECT*, int, int,
                                                          const CGradParam*, CGradMap<TBpp32>*,
                                                          TProgressCallback);

}  // namespace kelm
