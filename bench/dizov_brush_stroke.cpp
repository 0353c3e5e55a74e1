// Whole strokes through the stroke pipeline: a 2,000-pixel stroke of 200 samples (straight, and
// an arc), fed point by point through UpdateCurrent and closed by drawing its last segments, pen
// and eraser, on 4000 x 4000 layers of 32, 64 and 8 bits, with and without eight symmetry copies,
// 1 and 8 threads; beside libmypaint's mypaint_brush_stroke_to over the same samples (brush from its
// defaults, our radius, hardness 1 and as many dabs per radius as our walk places) on its fixed
// tiled surface, in the same run. Also the compositing of a 1024 x 1024 stroke buffer into a
// layer (restore from the pre-stroke copy plus the blend) beside memcpy of the same bytes.
//
// Counters: dabs/s, and the median and 99th percentile of one UpdateCurrent in microseconds.
// Arguments: kind (4 32-bit, 5 64-bit, 2 8-bit), shape (0 straight, 1 arc), type (0 pen,
// 1 eraser), radius, copies (1 or 8), threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "bench_mypaint_stroke.h"
#include "dizov/brush/brush_engine.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/run.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;

constexpr int kSide = 4000;
constexpr int kSamples = 200;
constexpr double kLength = 2000;

std::vector<CStrokePoint> Samples(int shape) {
  std::vector<CStrokePoint> s;
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / (kSamples - 1);
    CStrokePoint p;
    if (shape == 0) {
      p.x = 1000 + kLength * t;
      p.y = 1700;
    } else {
      // An arc of radius 800 and length 2000 about the canvas centre.
      const double a = -1.25 + 2.5 * t;
      p.x = 2000 + 800 * std::sin(a);
      p.y = 2000 - 800 * std::cos(a);
    }
    s.push_back(p);
  }
  return s;
}

struct Scene {
  int kind;
  CDizovBrushDensity density{kSide, kSide};
  CImageTile<CImage64, 128> l64, c64;
  CImageTile<CImage32, 128> l32, c32;
  CImageTile<CImage8, 128> l8, c8;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  CDirtyRect dirty{kSide, kSide, 128};

  explicit Scene(int k) : kind(k) {
    stroke.SetInfo(&info);
    stroke.catmullRom = true;
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    // A painted layer: every cell flat in a colour, so pen and eraser both change pixels.
    switch (kind) {
      case 5:
        Flat(l64, c64, Bpp64(TBpp32{40, 80, 120, 200}));
        brush.Set64(nullptr, &l64, &c64, nullptr, &density, &info);
        break;
      case 2:
        Flat(l8, c8, TBpp8{100});
        brush.Set8(nullptr, &l8, &c8, nullptr, &density, &info);
        break;
      default:
        Flat(l32, c32, TBpp32{40, 80, 120, 200});
        brush.Set32(nullptr, &l32, &c32, nullptr, &density, &info);
        break;
    }
  }
  template <class I, class P>
  static void Flat(I& l, I& c, P v) {
    for (I* i : {&l, &c}) {
      i->Resize(kSide, kSide);
      for (int r = 0; r < i->Rows(); ++r) {
        for (int col = 0; col < i->Columns(); ++col) i->SetTileColor(col, r, v);
      }
    }
  }
  void Setup(int type, double radius, int copies) {
    const TBrushType t = type == 0 ? BRUSH_PEN : BRUSH_ERASE;
    info.SetType(t);
    brush.SetType(t);
    info.size = info.baseSize = update.size = 2 * radius;
    update.opacity = 0.8;
    CDizovBrushSymmetry sym;
    if (copies > 1) {
      sym.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
      sym.RotateNum() = copies / 2;
      sym.RotateMirror() = true;
    }
    brush.SetSymmetry(sym);
  }
};

Scene& SceneOf(int kind) {
  static Scene* s32 = new Scene(4);
  static Scene* s64 = new Scene(5);
  static Scene* s8 = new Scene(2);
  return kind == 5 ? *s64 : (kind == 2 ? *s8 : *s32);
}

struct ThreadScope {
  int before = NMaxThread();
  bool wasAuto = NMaxThreadAuto();
  bool multi = NMultiThread();
  explicit ThreadScope(int n) {
    NSetMaxThread(n);
    NSetMultiThread(n > 1);
  }
  ~ThreadScope() {
    NSetMaxThread(wasAuto ? 0 : before);
    NSetMultiThread(multi);
  }
};

void BM_Stroke(benchmark::State& state) {
  const int kind = int(state.range(0)), shape = int(state.range(1)), type = int(state.range(2));
  const double radius = double(state.range(3));
  const int copies = int(state.range(4));
  ThreadScope threads(int(state.range(5)));
  Scene& s = SceneOf(kind);
  s.Setup(type, radius, copies);
  const std::vector<CStrokePoint> samples = Samples(shape);
  std::vector<double> calls;
  calls.reserve(size_t(kSamples) * 4);
  double dabs = 0;
  NRECT out;
  for (auto _ : state) {
    state.PauseTiming();
    s.density.ClearDensity(true, false);
    s.brush.ClearDirtyDensity();
    s.stroke.points.clear();
    state.ResumeTiming();
    for (int i = 0; i < kSamples; ++i) {
      s.stroke.points.push_back(samples[size_t(i)]);
      s.dirty.Clear();
      const auto t0 = std::chrono::steady_clock::now();
      s.brush.UpdateCurrent(&s.stroke, &s.update, i, &out, &s.dirty);
      const auto t1 = std::chrono::steady_clock::now();
      calls.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    // The close draws the stroke's last segments, which the passes above hold back
    // (UpdateCurrent walks three points behind), so the stroke is walked once to its end, as
    // libmypaint's is. (Update without a range would draw the whole stroke again from its first
    // point, which the stroke handler does only to apply post-processing.)
    s.dirty.Clear();
    s.brush.Update(&s.stroke, &s.update, kSamples - 3, kSamples, &out, &s.dirty);
    dabs += double(s.brush.FragList(0).size());
  }
  std::sort(calls.begin(), calls.end());
  if (!calls.empty()) {
    state.counters["update_us_median"] = calls[calls.size() / 2];
    state.counters["update_us_p99"] = calls[std::min(calls.size() - 1, calls.size() * 99 / 100)];
  }
  state.counters["dabs_per_s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations());  // strokes/s
}

// Dabs our walk places per radius along the straight stroke (one pass, one copy).
double OurDabsPerRadius(int type, double radius) {
  CBrushInfo info;
  CBrushStroke stroke;
  stroke.SetInfo(&info);
  stroke.points = Samples(0);
  CDizovBrushUpdateInfo update;
  const TBrushType t = type == 0 ? BRUSH_PEN : BRUSH_ERASE;
  info.SetType(t);
  info.size = info.baseSize = update.size = 2 * radius;
  CDizovBrushDensity density(kSide, kSide);
  CDizovBrush brush;
  brush.SetCanvas(kSide, kSide, 350, 0, 1);
  brush.ClearSet(4, &density);
  brush.SetType(t);
  CDirtyRect dirty(kSide, kSide, 128);
  std::vector<CDizovBrushFragment> list;
  brush.GetFragList(list, &stroke, &update, &dirty, 0);
  return double(list.size()) * radius / kLength;
}

MyPaintSurface* Peer() {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Arguments: shape, eraser, radius.
void BM_MyPaintStroke(benchmark::State& state) {
  const int shape = int(state.range(0)), eraser = int(state.range(1));
  const double radius = double(state.range(2));
  MyPaintBrush* b = velmio::bench::NewMyPaintBrush(radius, 0.8, OurDabsPerRadius(eraser, radius), eraser != 0);
  std::vector<velmio::bench::MyPaintSample> samples;
  for (const CStrokePoint& p : Samples(shape)) samples.push_back({p.x, p.y, 1.0});
  MyPaintSurface* s = Peer();
  for (auto _ : state) velmio::bench::MyPaintStrokeOnce(b, s, samples);
  mypaint_brush_unref(b);
  state.SetItemsProcessed(state.iterations());
}

// Compositing one 1024 x 1024 rectangle of a full stroke buffer: restore plus blend. Bytes are
// the layer's bytes of the rectangle. Argument: kind.
void BM_Composite(benchmark::State& state) {
  const int kind = int(state.range(0));
  Scene& s = SceneOf(kind);
  s.Setup(0, 10, 1);
  const NRECT r(1024, 1024, 1024, 1024);
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) {
      s.density.dens8.PixelSet(x, y, TBpp8{uint8_t(x * 7 + y)});
      s.density.densU16[0].PixelSet(x, y, TBpp16{uint16_t(x * 1800 + y)});
    }
  }
  for (auto _ : state) {
    switch (kind) {
      case 5: s.brush.UpdateBlt64(&s.info, &s.update, r); break;
      case 2: s.brush.UpdateBlt8(&s.info, &s.update, r); break;
      default: s.brush.UpdateBlt32(&s.info, &s.update, r); break;
    }
  }
  const int bpp = kind == 5 ? 8 : (kind == 2 ? 1 : 4);
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024 * bpp);
  s.density.ClearDensity(true, false);
}

// Argument: bytes per pixel.
void BM_CompositeMemcpy(benchmark::State& state) {
  const size_t bytes = size_t(1024) * 1024 * size_t(state.range(0));
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void StrokeArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {4, 5, 2}) {
    for (int shape : {0, 1}) {
      for (int type : {0, 1}) {
        for (int r : {3, 30, 300}) {
          for (int copies : {1, 8}) {
            for (int t : {1, 8}) b->Args({kind, shape, type, r, copies, t});
          }
        }
      }
    }
  }
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int shape : {0, 1}) {
    for (int eraser : {0, 1}) {
      for (int r : {3, 30, 300}) b->Args({shape, eraser, r});
    }
  }
}

BENCHMARK(BM_Stroke)->Apply(StrokeArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyPaintStroke)->Apply(PeerArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite)->Arg(4)->Arg(5)->Arg(2)->UseRealTime();
BENCHMARK(BM_CompositeMemcpy)->Arg(4)->Arg(8)->Arg(1)->UseRealTime();

VELMIO_COMPARE("BM_Stroke/4/0/0/3/1/1/real_time", "BM_MyPaintStroke/0/0/3/real_time");
VELMIO_COMPARE("BM_Stroke/4/0/0/30/1/1/real_time", "BM_MyPaintStroke/0/0/30/real_time");
VELMIO_COMPARE("BM_Stroke/4/0/0/300/1/1/real_time", "BM_MyPaintStroke/0/0/300/real_time");
VELMIO_COMPARE("BM_Stroke/5/0/0/3/1/1/real_time", "BM_MyPaintStroke/0/0/3/real_time");
VELMIO_COMPARE("BM_Stroke/5/0/0/30/1/1/real_time", "BM_MyPaintStroke/0/0/30/real_time");
VELMIO_COMPARE("BM_Stroke/5/0/0/300/1/1/real_time", "BM_MyPaintStroke/0/0/300/real_time");
VELMIO_COMPARE("BM_Stroke/2/0/0/3/1/1/real_time", "BM_MyPaintStroke/0/0/3/real_time");
VELMIO_COMPARE("BM_Stroke/2/0/0/30/1/1/real_time", "BM_MyPaintStroke/0/0/30/real_time");
VELMIO_COMPARE("BM_Stroke/2/0/0/300/1/1/real_time", "BM_MyPaintStroke/0/0/300/real_time");
VELMIO_COMPARE("BM_Stroke/4/1/0/30/1/1/real_time", "BM_MyPaintStroke/1/0/30/real_time");
VELMIO_COMPARE("BM_Stroke/4/0/1/30/1/1/real_time", "BM_MyPaintStroke/0/1/30/real_time");
VELMIO_COMPARE("BM_Stroke/4/0/1/3/1/1/real_time", "BM_MyPaintStroke/0/1/3/real_time");
VELMIO_COMPARE("BM_Stroke/4/0/1/300/1/1/real_time", "BM_MyPaintStroke/0/1/300/real_time");
VELMIO_COMPARE("BM_Composite/4/real_time", "BM_CompositeMemcpy/4/real_time");
VELMIO_COMPARE("BM_Composite/5/real_time", "BM_CompositeMemcpy/8/real_time");
VELMIO_COMPARE("BM_Composite/2/real_time", "BM_CompositeMemcpy/1/real_time");

}  // namespace
