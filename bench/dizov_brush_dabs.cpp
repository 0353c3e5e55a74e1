// Dabs per second of the pen-family renderers through the renderer table, bound to 32- and
// 64-bit layers, beside libmypaint drawing a dab of the same radius, hardness and opacity on its
// fixed tiled surface (an eraser dab with alpha_eraser 0), and beside the bare tiled circle fill
// the renderer calls, in the same run. Every dab moves along a diagonal of 64 positions so that
// the stroke covers fresh and overdrawn tiles alike, on both sides.
//
// libmypaint runs on one thread: only our one-thread figures are set beside it; 8 threads are set
// beside our own one thread. The smudge dab (FillCircleFinger) is set beside libmypaint's colour
// pick-up plus dab, the work of its smudge step.
// Arguments: renderer, radius, threads (renderers); radius, soft, eraser (libmypaint).
#include <benchmark/benchmark.h>

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <memory>
#include <string>
#include <type_traits>

#include "bench_compare.h"
#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

constexpr int kSide = 1280;
constexpr int kSteps = 64;

// Position k of the dab path: a diagonal through the canvas centre.
double PathX(int k, double r) { return 640.0 - r * 0.5 + (k % kSteps) * r / kSteps + 0.37; }
double PathY(int k, double r) { return 640.0 + r * 0.5 - (k % kSteps) * r / kSteps - 0.21; }

enum TRenderer : int {
  R_PEN,
  R_AIR,
  R_ERASE_HARD,
  R_ERASE_SOFT,
  R_ERASE_DITHER,
  R_DOT,
  R_EDGE,
  R_EDGE2,
  R_STAMP,
  R_PATTERN,
  R_BLUR,
  R_COUNT
};

const char* const kNames[R_COUNT] = {"pen",  "air",  "erase_hard", "erase_soft", "erase_dither",
                                     "dot",  "edge", "edge2",      "stamp",      "pattern",
                                     "blur"};

TBrushType TypeOf(int r) {
  switch (r) {
    case R_PEN: return BRUSH_PEN;
    case R_AIR: return BRUSH_AIR;
    case R_DOT: return BRUSH_DOT_AA;
    case R_EDGE: return BRUSH_EDGE;
    case R_EDGE2: return BRUSH_EDGE2;
    case R_STAMP: return BRUSH_STAMP;
    case R_PATTERN: return BRUSH_PATTERN;
    case R_BLUR: return BRUSH_BLUR;
    default: return BRUSH_ERASE;
  }
}

bool Soft(int r) { return r == R_AIR || r == R_ERASE_SOFT || r == R_BLUR; }

// One engine bound to a layer of one kind with its work buffers, made once per kind.
struct Bound {
  CDizovBrushDensity density{kSide, kSide};
  CImageTile<CImage32, 128> l32;
  CImageTile<CImage64, 128> l64;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  explicit Bound(int kind) {
    stroke.SetInfo(&info);
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    if (kind == 5) {
      l64.Resize(kSide, kSide);
      brush.Set64(nullptr, &l64, nullptr, nullptr, &density, &info);
    } else {
      l32.Resize(kSide, kSide);
      brush.Set32(nullptr, &l32, nullptr, nullptr, &density, &info);
    }
  }
};

Bound& BoundTo(int kind) {
  static Bound* b32 = new Bound(4);
  static Bound* b64 = new Bound(5);
  return kind == 5 ? *b64 : *b32;
}

template <int kKind>
void BM_Render(benchmark::State& state) {
  const int which = int(state.range(0));
  const double radius = double(state.range(1));
  testing_threads::ThreadLimit threads(int(state.range(2)));
  Bound& b = BoundTo(kKind);
  b.density.ClearDensity(true, false);
  b.info.unified.Stroke(0).tips[0].softEdge = which == R_ERASE_SOFT || which == R_STAMP;
  b.info.property.dither = which == R_ERASE_DITHER;
  b.info.property.value[0] = which == R_EDGE2 ? 4 : 25;
  b.info.property.dotSize = int(radius * 2);
  b.info.property.stampX = 7;
  b.info.property.stampY = 3;
  const CDizovBrushDraw::Func draw = CDizovBrushDraw::GetFuncDraw(TypeOf(which));
  b.brush.SetType(TypeOf(which));
  // The stroke pipeline hands the renderer a built fragment, and the bare fill's side builds
  // none: building the whole record each dab (a third of the loop's own instructions beside the
  // fill's) was measured on our side only. Each dab still starts from an empty rectangle.
  CDizovBrushFragment f(&b.stroke, &b.update);
  f.radius = radius;
  f.opacity = 0.5;
  f.pressAlpha = 0.5;
  f.symmNum = 2;
  int k = 0;
  bool drew = false;
  for (auto _ : state) {
    f.update = NRECT();
    f.x = PathX(k, radius);
    f.y = PathY(k, radius);
    ++k;
    draw(&b.brush, &f, drew);
    benchmark::DoNotOptimize(f.update);
  }
  if (!drew) state.SkipWithError("this renderer does not draw on this layer kind");
  state.SetLabel(kNames[which]);
  state.SetItemsProcessed(state.iterations());
}

void BM_Render32(benchmark::State& state) { BM_Render<4>(state); }
void BM_Render64(benchmark::State& state) { BM_Render<5>(state); }

// The fill the pen renderer makes, called directly: 16-bit (64-bit layers) or 8-bit density,
// into the very density image the renderer fills, emptied the same way, so that both sides draw
// into the same tile blocks. Where those blocks lie does not change the time: with the sixteen
// tiles under an r128 dab all at one offset modulo 4 KiB, 16 bytes apart as fresh blocks come,
// or spread over the page, the fill took the same time to 2%. A pair of this file that swings
// from run to run swings with the machine: throughput-bound code on a shared core can run up to
// 1.6 times as fast for seconds at a time, both sides alike, so only interleaved medians compare.
template <class T>
void BM_BareFill(benchmark::State& state) {
  using P = typename T::Pixel;
  const double radius = double(state.range(0));
  testing_threads::ThreadLimit threads(int(state.range(1)));
  constexpr bool kWide = std::is_same_v<T, CImage16>;
  Bound& b = BoundTo(kWide ? 5 : 4);
  b.density.ClearDensity(true, false);
  CImageTile<T, 128>* img;
  if constexpr (kWide) {
    img = &b.density.densU16[0];
  } else {
    img = &b.density.dens8;
  }
  CCircleInfo<P> c;
  c.color.v = decltype(c.color.v)(CircleFull<P>());
  c.alpha = decltype(c.alpha)(CircleFull<P>() / 2);
  c.above = true;
  const CMaskTexture8 mt;
  int k = 0;
  for (auto _ : state) {
    // The overload without statistics, as the renderers call it: the other reads the clock
    // three times a dab, which a radius-2 dab's time cannot hide.
    FillCircleTiled(&c, img, CCirclePos{PathX(k, radius), PathY(k, radius), radius}, mt);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BareFill16(benchmark::State& state) { BM_BareFill<CImage16>(state); }
void BM_BareFill8(benchmark::State& state) { BM_BareFill<CImage8>(state); }

MyPaintSurface* Peer() {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Arguments: radius, soft, eraser.
void BM_MyPaintDab(benchmark::State& state) {
  const float r = float(state.range(0));
  // A soft libmypaint dab needs a hardness above 0 (0 paints nothing at all).
  const float hardness = state.range(1) != 0 ? 0.3f : 1.0f;
  const float alphaEraser = state.range(2) != 0 ? 0.0f : 1.0f;
  MyPaintSurface* s = Peer();
  int k = 0;
  for (auto _ : state) {
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, float(PathX(k, r)), float(PathY(k, r)), r, 0.0f, 0.0f, 0.0f,
                             0.5f, hardness, alphaEraser, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    ++k;
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

// The smudge dab: ours blends a source buffer into the 16-bit buffer under the dab; libmypaint's
// smudge picks the colour up under the dab and paints it.
void BM_FingerDab(benchmark::State& state) {
  const double radius = double(state.range(0));
  static CImageTile<CImage16, 128>* src = [] {
    auto* i = new CImageTile<CImage16, 128>;
    i->Resize(kSide, kSide);
    for (int y = 0; y < kSide; y += 3) {
      for (int x = 0; x < kSide; x += 2) i->PixelSet(x, y, TBpp16{uint16_t(x * 97 + y * 31)});
    }
    return i;
  }();
  static CImageTile<CImage16, 128>* dst = [] {
    auto* i = new CImageTile<CImage16, 128>;
    i->Resize(kSide, kSide);
    return i;
  }();
  CCircleInfo<TBpp16> c;
  c.alpha = 32768;
  const CMaskTexture8 mt;
  int k = 0;
  for (auto _ : state) {
    const double x = PathX(k, radius), y = PathY(k, radius);
    FillCircleFinger(&c, dst, CCirclePos{x, y, radius}, mt, src, int(x) - 3, int(y) + 2);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MyPaintSmudge(benchmark::State& state) {
  const float r = float(state.range(0));
  MyPaintSurface* s = Peer();
  int k = 0;
  for (auto _ : state) {
    const float x = float(PathX(k, r)), y = float(PathY(k, r));
    float cr, cg, cb, ca;
    mypaint_surface_get_color(s, x - 3, y + 2, r, &cr, &cg, &cb, &ca);
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, x, y, r, cr, cg, cb, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    ++k;
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int kRadii[] = {2, 8, 32, 128, 512};

// Pairs the renderer draws: stamp and pattern draw on 32-bit layers only.
bool Draws(int which, int kind) { return kind == 4 || (which != R_STAMP && which != R_PATTERN); }

template <int kKind>
void RenderArgs(benchmark::internal::Benchmark* b) {
  for (int w = 0; w < R_COUNT; ++w) {
    if (!Draws(w, kKind)) continue;
    for (int r : kRadii) {
      for (int t : {1, 8}) b->Args({w, r, t});
    }
  }
}

void FillArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int t : {1, 8}) b->Args({r, t});
  }
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int soft : {0, 1}) {
      for (int eraser : {0, 1}) b->Args({r, soft, eraser});
    }
  }
}

void RadiusArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) b->Args({r});
}

BENCHMARK(BM_Render32)->Apply(RenderArgs<4>)->UseRealTime();
BENCHMARK(BM_Render64)->Apply(RenderArgs<5>)->UseRealTime();
BENCHMARK(BM_BareFill16)->Apply(FillArgs)->UseRealTime();
BENCHMARK(BM_BareFill8)->Apply(FillArgs)->UseRealTime();
BENCHMARK(BM_MyPaintDab)->Apply(PeerArgs)->UseRealTime();
BENCHMARK(BM_FingerDab)->Apply(RadiusArgs)->UseRealTime();
BENCHMARK(BM_MyPaintSmudge)->Apply(RadiusArgs)->UseRealTime();

const bool kCompared = [] {
  auto n = [](const std::string& b, std::initializer_list<int> args) {
    std::string s = b;
    for (int a : args) {
      s.push_back('/');
      s.append(std::to_string(a));
    }
    s.append("/real_time");
    return s;
  };
  for (int r : kRadii) {
    for (int kind : {4, 5}) {
      const std::string bench = kind == 5 ? "BM_Render64" : "BM_Render32";
      for (int w = 0; w < R_COUNT; ++w) {
        if (!Draws(w, kind)) continue;
        const int eraser = w == R_ERASE_HARD || w == R_ERASE_SOFT || w == R_ERASE_DITHER;
        velmio::bench::Compare(n(bench, {w, r, 1}), n("BM_MyPaintDab", {r, Soft(w), eraser}));
        velmio::bench::Compare(n(bench, {w, r, 8}), n(bench, {w, r, 1}));
      }
      // The pen's own cost over the fill it makes.
      const std::string fill = kind == 5 ? "BM_BareFill16" : "BM_BareFill8";
      for (int t : {1, 8}) velmio::bench::Compare(n(bench, {R_PEN, r, t}), n(fill, {r, t}));
    }
    velmio::bench::Compare(n("BM_FingerDab", {r}), n("BM_MyPaintSmudge", {r}));
  }
  return true;
}();

}  // namespace
