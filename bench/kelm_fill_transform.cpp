// Layer transforms of a 4096 x 4096 opaque 32-bit tiled image into a tiled destination of the
// same size: a 30-degree turn at zoom 0.7 (one quad), and a perspective (level 6, 64 x 64
// cells) and a free transform (64 x 64 bilinear cells) of one trapezoid; nearest and bilinear.
// Each runs on one thread through Blt (the turn: its quad through Texmap), and through the
// tile-parallel pipeline at 1, 2 and 8 threads. Beside them in the same run: pixman's affine
// and projective OVER composites of the same mappings (one thread), clipped to the pixels the
// transforms draw (pixman would otherwise composite the whole destination), and memcpy of the
// destination's bytes. The pipeline runs report "starts/job": the calls of the runner's start
// hook per tile job, that is the share of jobs the runner offered to its worker threads (batches
// it keeps on the calling thread call no hook).
//
// Arguments: case (0 turn, 1 perspective, 2 free), filter (0 nearest, 1 bilinear), threads
// (0: Blt on the calling thread).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "kelm/base/run.h"
#include "kelm/fill/tipp.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/transform_free.h"
#include "kelm/pixel/transform_persp.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace {

using T32 = kelm::CImageTile<kelm::CImage32>;
using kelm::CTexmapVertex;
using kelm::TBpp32;

constexpr int kSide = 4096;
constexpr double kAngle = 30.0 * 3.141592653589793 / 180.0;
constexpr double kZoom = 0.7;
// The trapezoid: the source's top edge narrowed to the middle half.
constexpr double kTrap[4][2] = {{1024, 200}, {3072, 200}, {3996, 3896}, {100, 3896}};

struct Images {
  T32 src, dst;
  std::vector<uint32_t> plainSrc, plainDst;  // pixman's copies
  Images() : plainSrc(size_t(kSide) * kSide), plainDst(size_t(kSide) * kSide, 0) {
    src.Resize(kSide, kSide);
    dst.Resize(kSide, kSide);
    for (int r = 0; r < src.Rows(); ++r)
      for (int c = 0; c < src.Columns(); ++c) {
        kelm::CImage32* t = src.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) {
            const int X = c * 128 + x, Y = r * 128 + y;
            const uint32_t v = 0xFF000000u | uint32_t(X * 255 / kSide) << 16 |
                               uint32_t(Y * 255 / kSide) << 8 | uint32_t((X ^ Y) & 0x3F);
            t->PixelAddress(x, y)->SetValue(v);
            plainSrc[size_t(Y) * kSide + X] = v;
          }
      }
    // The destination's tiles made (and their pages first touched) here, as pixman's destination
    // is by the zeros it is made with. Made by the first draw instead, about 8,000 fresh pages
    // (0.1-0.2 s) fell into the first row's one-iteration trial, which Google Benchmark reports
    // as the row's time when it alone passes the minimum time.
    for (int r = 0; r < dst.Rows(); ++r)
      for (int c = 0; c < dst.Columns(); ++c) dst.TileAlloc(c, r);
  }
};

Images& Shared() {
  static Images im;
  return im;
}

CTexmapVertex TurnQuad() {
  kelm::CRotZoomTransform<T32, T32> t;
  t.centerX = t.centerY = kSide / 2.0;
  t.rot = kAngle;
  t.zoomX = t.zoomY = kZoom;
  CTexmapVertex q;
  t.Export(0, 0, kSide, kSide, q);
  return q;
}

CTexmapVertex TrapQuad() {
  CTexmapVertex q;
  const double uv[4][2] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
  for (int i = 0; i < 4; ++i) q.Add(kTrap[i][0], kTrap[i][1], uv[i][0], uv[i][1]);
  return q;
}

// The cells of a case: one quad, 64 x 64 perspective cells or 64 x 64 bilinear cells.
std::vector<CTexmapVertex> Cells(int kind) {
  std::vector<CTexmapVertex> cells;
  if (kind == 0) {
    cells.push_back(TurnQuad());
  } else if (kind == 1) {
    kelm::CFreeTransformPersp<T32, T32> p;
    p.level = 6;
    p.Export(TrapQuad(), cells);
  } else {
    kelm::CFreeTransform<T32, T32> f;
    f.div = kSide / 64;
    f.Export(TrapQuad(), cells);
  }
  return cells;
}

std::atomic<int64_t> g_starts{0};
bool CountStart(int) {
  g_starts.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_Transform(benchmark::State& state) {
  Images& im = Shared();
  const int kind = int(state.range(0));
  const int threads = int(state.range(2));
  kelm::CTexmapInfo info;
  info.filter = kelm::TPixelGetFilter(state.range(1));
  const std::vector<CTexmapVertex> cells = Cells(kind);
  const CTexmapVertex trap = TrapQuad();
  const bool multi = kelm::NMultiThread();
  const bool autoLimit = kelm::NMaxThreadAuto();
  const int oldLimit = kelm::NMaxThread();
  kelm::NSetMultiThread(true);
  kelm::NSetMaxThread(std::max(threads, 1));
  int64_t jobs = 0;
  g_starts = 0;
  const kelm::TThreadStartHook old = kelm::NSetThreadStartHook(&CountStart);
  for (auto _ : state) {
    if (threads == 0) {
      if (kind == 0) {
        kelm::Texmap<T32, T32>(&info, &im.dst, &im.src, nullptr, &cells[0]);
      } else if (kind == 1) {
        kelm::CFreeTransformPersp<T32, T32> p;
        p.level = 6;
        p.Blt(&info, &im.dst, &im.src, trap);
      } else {
        kelm::CFreeTransform<T32, T32> f;
        f.div = kSide / 64;
        f.Blt(&info, &im.dst, &im.src, trap);
      }
    } else {
      kelm::Tipp pipe(&im.dst);
      for (const CTexmapVertex& c : cells) {
        kelm::TippFunc* fn = pipe.CreateFunc();
        fn->BltTexmap(info, c, &im.src);
        pipe.Push(fn);
      }
      pipe.PrepareThread();
      jobs += int64_t(pipe.params.size());
      pipe.Execute();
    }
    benchmark::ClobberMemory();
  }
  kelm::NSetThreadStartHook(old);
  kelm::NSetMaxThread(autoLimit ? 0 : oldLimit);
  kelm::NSetMultiThread(multi);
  if (jobs > 0) state.counters["starts/job"] = double(g_starts.load()) / double(jobs);
  SetBytes(state);
}

// The pixels the transforms draw, as pixman's clip: per destination row whose centre lies in
// the quad's height, those whose centres lie between the outline's two crossings of the row
// (left included, right not), one box a row.
void DrawnArea(const CTexmapVertex& quad, pixman_region32_t* region) {
  const int n = quad.Num();
  double top = kSide, bottom = 0;
  for (int i = 0; i < n; ++i) {
    top = std::min(top, quad.Vertex(i)->y);
    bottom = std::max(bottom, quad.Vertex(i)->y);
  }
  std::vector<pixman_box32_t> boxes;
  for (int j = std::max(0, int(std::ceil(top - 0.5))); j < kSide && j + 0.5 <= bottom; ++j) {
    const double y = j + 0.5;
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
      const kelm::TTexmapVertex& a = *quad.Vertex(i);
      const kelm::TTexmapVertex& b = *quad.Vertex((i + 1) % n);
      if (a.y == b.y || y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
      const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    const int x0 = std::max(0, int(std::ceil(left - 0.5))), x1 = std::min(kSide, int(std::ceil(right - 0.5)));
    if (x0 < x1) boxes.push_back({x0, j, x1, j + 1});
  }
  pixman_region32_init_rects(region, boxes.data(), int(boxes.size()));
}

// pixman: the same mapping as an affine (turn) or projective (trapezoid) transform of the
// destination pixel centres into the source, OVER, on one thread, clipped to the pixels the
// transform draws (DrawnArea), so that both write the same area.
void BM_PixmanTransform(benchmark::State& state) {
  Images& im = Shared();
  const int kind = int(state.range(0));
  pixman_image_t* s =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, im.plainSrc.data(), kSide * 4);
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, im.plainDst.data(), kSide * 4);
  pixman_f_transform_t ft{};
  if (kind == 0) {
    const double c = std::cos(kAngle) / kZoom, sn = std::sin(kAngle) / kZoom;
    const double h = kSide / 2.0;
    ft.m[0][0] = c, ft.m[0][1] = sn, ft.m[0][2] = h - (c * h + sn * h);
    ft.m[1][0] = -sn, ft.m[1][1] = c, ft.m[1][2] = h - (-sn * h + c * h);
    ft.m[2][2] = 1;
  } else {
    // The projective map of the source square onto the trapezoid, inverted.
    const double x0 = kTrap[0][0], y0 = kTrap[0][1], x1 = kTrap[1][0], y1 = kTrap[1][1];
    const double x2 = kTrap[2][0], y2 = kTrap[2][1], x3 = kTrap[3][0], y3 = kTrap[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    const double g = (sx * dy2 - dx2 * sy) / det, hh = (dx1 * sy - sx * dy1) / det;
    pixman_f_transform_t fwd{};
    fwd.m[0][0] = (x1 - x0 + g * x1) / kSide, fwd.m[0][1] = (x3 - x0 + hh * x3) / kSide;
    fwd.m[0][2] = x0;
    fwd.m[1][0] = (y1 - y0 + g * y1) / kSide, fwd.m[1][1] = (y3 - y0 + hh * y3) / kSide;
    fwd.m[1][2] = y0;
    fwd.m[2][0] = g / kSide, fwd.m[2][1] = hh / kSide, fwd.m[2][2] = 1;
    pixman_f_transform_invert(&ft, &fwd);
  }
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, state.range(1) != 0 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                          nullptr, 0);
  pixman_region32_t drawn;
  DrawnArea(kind == 0 ? TurnQuad() : TrapQuad(), &drawn);
  pixman_image_set_clip_region32(d, &drawn);
  int boxes = 0;
  const pixman_box32_t* box = pixman_region32_rectangles(&drawn, &boxes);
  double area = 0;
  for (int i = 0; i < boxes; ++i) area += double(box[i].x2 - box[i].x1) * (box[i].y2 - box[i].y1);
  state.counters["pixels"] = area;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(d);
  pixman_image_unref(s);
  pixman_region32_fini(&drawn);
  SetBytes(state);
}

void BM_TransformMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4);
}

void TransformArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1, 2})
    for (int f : {0, 1})
      for (int t : {0, 1, 2, 8}) b->Args({kind, f, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void PixmanArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1})
    for (int f : {0, 1}) b->Args({kind, f});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Transform)->Apply(TransformArgs);
BENCHMARK(BM_PixmanTransform)->Apply(PixmanArgs);
BENCHMARK(BM_TransformMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every transform run against pixman's run of the same mapping and filter, the Blt runs against
// memcpy, and the threaded pipeline against its one-thread run.
const bool kCompared = [] {
  for (int kind : {0, 1, 2})
    for (int f : {0, 1}) {
      const std::string pixman = "BM_PixmanTransform/" + std::to_string(kind == 0 ? 0 : 1) + "/" +
                                 std::to_string(f) + "/real_time";
      const std::string base = "BM_Transform/" + std::to_string(kind) + "/" + std::to_string(f);
      for (int t : {0, 1, 2, 8})
        velmio::bench::Compare(base + "/" + std::to_string(t) + "/real_time", pixman);
      velmio::bench::Compare(base + "/0/real_time", "BM_TransformMemcpy/real_time");
      // The pipeline at 2 and 8 threads against itself at one.
      for (int t : {2, 8}) velmio::bench::Compare(base + "/" + std::to_string(t) + "/real_time", base + "/1/real_time");
    }
  return true;
}();

}  // namespace
