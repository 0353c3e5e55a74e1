// Dabs per second of the unified renderer (circle, path and small bitmap tips into the colour
// buffer; watercolour and smudge mixing on the layer) on 32- and 64-bit layers at 1 and 8
// threads, beside libmypaint placing a dab of the same radius (its smudge step for the mixing
// cases); liquify dabs beside memcpy of the 64-bit bytes they touch; list pictures of 175 x 35
// per second. All in one run. Every dab moves along a diagonal so that fresh and overdrawn tiles
// alternate. Arguments: case, radius, threads (unified); radius, smudge (libmypaint).
#include <benchmark/benchmark.h>

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_preview.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

// Draws single dabs straight through CDizovBrushDraw, with no stroke walk in between, and times
// them beside libmypaint or memcpy. Unified runs share two long-lived Bound objects, one per layer
// depth, so Setup must select the case before each timed loop; liquify keeps a Bound of its own.
// PathX and PathY supply the same centres to the dab benchmarks on both sides. At load time
// kCompared rebuilds the registered benchmark names and pairs them for comparison.
constexpr int kSide = 1280;
constexpr int kSteps = 64;

// The centre crosses one radius in 64 steps and then jumps back. For r = 64, x runs from 608.37 to
// 671.37 while y falls from 671.79 to 608.79. Even at r = 256 the dab spans about 256 to 1024, so
// it stays inside the 1280-pixel canvas and no edge clips it.
double PathX(int k, double r) { return 640.0 - r * 0.5 + (k % kSteps) * r / kSteps + 0.37; }
double PathY(int k, double r) { return 640.0 + r * 0.5 - (k % kSteps) * r / kSteps - 0.21; }

// The value is the benchmark's first argument, the index into kNames and part of the name used in
// comparisons, so the enumerators and kNames must keep the same order.
enum TCase : int { C_CIRCLE, C_PATH, C_BITMAP, C_WC, C_SMUDGE, C_COUNT };
const char* const kNames[C_COUNT] = {"circle", "path", "bitmap", "watercolour", "smudge"};

// Canvas, brush and settings bound together for many runs. Kind 5 selects the 64-bit layer and
// other values the 32-bit one. The brush and stroke hold addresses of sibling members, so an
// object must stay where it was built.
struct Bound {
  CDizovBrushDensity density{kSide, kSide};
  CImageTile<CImage32, 128> l32;
  CImageTile<CImage64, 128> l64;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  CStrokeMaterialMulti tips;
  explicit Bound(int kind) {
    stroke.SetInfo(&info);
    info.SetUnified();
    brush.SetType(BRUSH_UNIFIED);
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    if (kind == 5) {
      l64.Resize(kSide, kSide);
      brush.Set64(nullptr, &l64, &l64, nullptr, &density, &info);
    } else {
      l32.Resize(kSide, kSide);
      // Scatters opaque pixels over every second row, three apart, with a start that shifts by row
      // (row 2 starts at x = 6, row 4 at x = 5), so mixing dabs meet varied content instead of a
      // flat layer.
      for (int y = 0; y < kSide; y += 2) {
        for (int x = (y * 3) % 7; x < kSide; x += 3) l32.PixelSet(x, y, TBpp32{40, 90, 200, 255});
      }
      brush.Set32(nullptr, &l32, &l32, nullptr, &density, &info);
    }
    CImage32 tip(64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Black disc on white: 900 is 30 squared, so (61, 32) is inside and (62, 32) is already
        // outside.
        const uint8_t v = uint8_t((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 0 : 255);
        tip.PixelSet(x, y, TBpp32{v, v, v, 255});
      }
    }
    tips.Set(&tip, 0, 0);
    stroke.points.assign(1, CStrokePoint(640, 640, 1.0));
    brush.Update_Init(&stroke, &update, 0, 1, nullptr);
  }
  // Sets tip type, destination and mixing on every call, including back to MIX_NONE, because the
  // shared Bound still carries the previous benchmark's case. Clearing the density keeps that
  // run's coverage out of this one.
  void Setup(int which) {
    CBrushUnifiedStroke& s = info.unified.Stroke(0);
    CBrushUnifiedTip& t = s.tips.at(0);
    t.rotType = CBrushUnifiedTip::ROT_NONE;
    t.SetType(which == C_PATH ? CBrushUnifiedTip::TYPE_PATH
                              : which == C_BITMAP ? CBrushUnifiedTip::TYPE_BMP
                                                  : CBrushUnifiedTip::TYPE_CIRCLE);
    if (which == C_PATH) {
      t.path.Set(CStrokePath::PathHeart());
      t.path.SetBezier();
    }
    s.SetMaterial(&tips);
    const bool layer = which == C_WC || which == C_SMUDGE;
    info.unified.SetDest(layer ? CBrushUnified::DEST_LAYER : CBrushUnified::DEST_COLOR);
    s.SetMixColor(which == C_WC ? CBrushUnifiedStroke::MIX_WC
                                : which == C_SMUDGE ? CBrushUnifiedStroke::MIX_SMUDGE
                                                    : CBrushUnifiedStroke::MIX_NONE);
    density.ClearDensity(true, false);
  }
};

// The first call builds both objects, whichever kind is asked for. Callers fetch theirs before the
// timed loop, so this setup is not measured.
Bound& BoundTo(int kind) {
  static Bound* b32 = new Bound(4);
  static Bound* b64 = new Bound(5);
  return kind == 5 ? *b64 : *b32;
}

template <int kKind>
void BM_Unified(benchmark::State& state) {
  const int which = int(state.range(0));
  const double radius = double(state.range(1));
  testing_threads::ThreadLimit threads(int(state.range(2)));
  Bound& b = BoundTo(kKind);
  b.Setup(which);
  int k = 0;
  bool drew = false;
  for (auto _ : state) {
    CDizovBrushFragment f(&b.stroke, &b.update);
    f.x = PathX(k, radius);
    f.y = PathY(k, radius);
    // For k = 0 this asks for step -1; the remainder stays negative in C++, giving a point one
    // step before the start. After a wrap, the previous point is instead at the far end of the
    // path.
    f.prevX = PathX(k - 1, radius);
    f.prevY = PathY(k - 1, radius);
    f.first = k == 0;
    ++k;
    f.radius = radius;
    f.opacity = 0.5;
    // Small bitmap tips: the rotated blits below 30 pixels.
    f.sizeFactor[0] = which == C_BITMAP ? std::min(2 * radius, 28.0) : 2 * radius;
    f.sizeFactor[1] = f.sizeFactor[2] = f.sizeFactor[0];
    bool d = false;
    CDizovBrushDraw::DrawUnified(&b.brush, &f, d);
    // One successful dab is enough. A run in which nothing was drawn is reported as an error, so
    // that its time is not taken for a result.
    drew |= d;
    benchmark::DoNotOptimize(f.update);
  }
  if (!drew) state.SkipWithError("nothing drawn");
  state.SetLabel(kNames[which]);
  state.SetItemsProcessed(state.iterations());
}

void BM_Unified32(benchmark::State& state) { BM_Unified<4>(state); }
void BM_Unified64(benchmark::State& state) { BM_Unified<5>(state); }

MyPaintSurface* Peer() {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Arguments: radius, smudge (colour pick-up before the dab).
void BM_MyPaintUnified(benchmark::State& state) {
  const float r = float(state.range(0));
  const bool smudge = state.range(1) != 0;
  MyPaintSurface* s = Peer();
  int k = 0;
  for (auto _ : state) {
    const float x = float(PathX(k, r)), y = float(PathY(k, r));
    float cr = 0, cg = 0, cb = 0, ca = 0;
    if (smudge) mypaint_surface_get_color(s, x, y, r, &cr, &cg, &cb, &ca);
    MyPaintRectangle roi;
    // libmypaint queues the dab per tile and renders it in end_atomic, so the whole bracket has to
    // be timed.
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, x, y, r, cr, cg, cb, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    ++k;
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

// Liquify dabs of mode 0 into the displacement map, beside memcpy of the bytes they touch.
void BM_Liquify(benchmark::State& state) {
  const double radius = double(state.range(0));
  // A separate Bound, because switching a shared one to liquify would break the unified
  // benchmarks, whose Setup does not restore the brush type.
  static Bound* b = [] {
    auto* x = new Bound(5);
    x->info.SetLiquify();
    x->brush.SetType(BRUSH_LIQUIFY);
    return x;
  }();
  int k = 0;
  for (auto _ : state) {
    CDizovBrushFragment f(&b->stroke, &b->update);
    f.x = PathX(k, radius);
    f.y = PathY(k, radius);
    // A constant one-pixel move to the right, whatever the radius or step.
    f.prevX = f.x - 1;
    f.prevY = f.y;
    ++k;
    f.radius = radius;
    bool drew = false;
    CDizovBrushDraw::DrawLiquify(&b->brush, &f, drew);
    benchmark::DoNotOptimize(f.update);
  }
  // A nominal square around the dab: radius 4 gives 10 x 10 pixels, or 800 bytes at 8 bytes each.
  // BM_LiquifyMemcpy uses the same formula, so the two byte rates can be compared.
  const int64_t side = 2 * int64_t(radius) + 2;
  state.SetBytesProcessed(state.iterations() * side * side * 8);
  state.SetItemsProcessed(state.iterations());
}

void BM_LiquifyMemcpy(benchmark::State& state) {
  const int64_t side = 2 * state.range(0) + 2;
  std::vector<uint64_t> a(size_t(side * side)), c(size_t(side * side));
  for (auto _ : state) {
    std::memcpy(c.data(), a.data(), size_t(side * side) * 8);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * side * side * 8);
  state.SetItemsProcessed(state.iterations());
}

// One list picture of a pen brush: a 65-point stroke through a throw-away document.
void BM_ListPicture(benchmark::State& state) {
  CBrushInfo pen;
  pen.SetPen();
  pen.size = pen.baseSize = 30;
  CImage32 img(175, 35);
  for (auto _ : state) {
    CBrushPreview::DrawForListFast(&pen, img, 0);
    benchmark::DoNotOptimize(img.PixelAddress(0, 0));
  }
  state.SetItemsProcessed(state.iterations());
}

// Used both for registering the benchmarks and for pairing them, so a changed radius reaches both.
constexpr int kRadii[] = {4, 16, 64, 256};

void UnifiedArgs(benchmark::internal::Benchmark* b) {
  for (int w = 0; w < C_COUNT; ++w) {
    for (int r : kRadii) {
      for (int t : {1, 8}) b->Args({w, r, t});
    }
  }
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int smudge : {0, 1}) b->Args({r, smudge});
  }
}

void RadiusArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) b->Args({r});
}

BENCHMARK(BM_Unified32)->Apply(UnifiedArgs)->UseRealTime();
BENCHMARK(BM_Unified64)->Apply(UnifiedArgs)->UseRealTime();
BENCHMARK(BM_MyPaintUnified)->Apply(PeerArgs)->UseRealTime();
BENCHMARK(BM_Liquify)->Apply(RadiusArgs)->UseRealTime();
BENCHMARK(BM_LiquifyMemcpy)->Apply(RadiusArgs)->UseRealTime();
BENCHMARK(BM_ListPicture)->UseRealTime();

// The variable exists so that its initializer runs before main. The helper n joins name and
// arguments, as in BM_Unified32/0/4/1/real_time; their order must match the Args calls, and the
// suffix comes from UseRealTime.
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
    for (const char* bench : {"BM_Unified32", "BM_Unified64"}) {
      for (int w = 0; w < C_COUNT; ++w) {
        const int smudge = w == C_WC || w == C_SMUDGE;
        velmio::bench::Compare(n(bench, {w, r, 1}), n("BM_MyPaintUnified", {r, smudge}));
        // Pairs eight threads with one thread of the same case, showing how the renderer scales.
        velmio::bench::Compare(n(bench, {w, r, 8}), n(bench, {w, r, 1}));
      }
    }
    velmio::bench::Compare(n("BM_Liquify", {r}), n("BM_LiquifyMemcpy", {r}));
  }
  return true;
}();

}  // namespace
