// Display compositing: every display tile that covers a 1920 x 1080 window over a 4000 x 4000
// document of ten layers, drawn cold by the view's tile pass at thread limits 1, 2 and 8, at six
// zooms. Beside it in the same run: a naive
// composite (pixman OVER of the same ten layers' visible area at the same mipmap level, one
// thread) and memcpy of the tiles' bytes.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "dizov_view_scene.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

constexpr int kSide = 4000;
constexpr int kWindowW = 1920, kWindowH = 1080;
constexpr int kLayers = 10;
constexpr double kZooms[] = {0.125, 0.3325, 0.665, 1.0, 3.0, 12.0};

// Ten layers as a comic page has them: colour layers painted over part of the page, density
// layers for inks and tones, a multiply and a screen layer among them. Each layer holds tiles
// only where it is painted.
struct Scene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};

  Scene() {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    engine.checkerBG = false;
    for (int i = 0; i < kLayers; ++i) {
      int at = 0;
      CDizovLayer* l = engine.layers.add(&at);
      const bool density = i % 3 == 2;
      l->Initialize(density ? LAYER_8BPP : LAYER_32BPP, kSide, kSide, &engine);
      l->SetID(i + 10);
      if (i == 4) l->SetMode(BLEND_MUL);
      if (i == 7) l->SetMode(BLEND_SCREEN);
      if (density) l->SetColor(TBpp32::FromValue(0xFF000000u | velmio::bench::ViewHash(uint32_t(i))));
      // A band of the page per layer, shifted so that the layers overlap.
      const int x0 = (i * 397) % 2000, y0 = (i * 811) % 1600;
      velmio::bench::PaintViewLayer(l, kSide, x0, y0, 2000, 2400, density, uint32_t(i));
      l->OnUpdate(false);
    }
    engine.SetActive(kLayers - 1);
    view.gpu->Resize(kWindowW, kWindowH);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The tiles of the window at a zoom: their canvas squares and the level they are drawn from.
struct Window {
  int level = 0;
  double scale = 1.0;
  int side = 128;  // canvas pixels per tile
  std::vector<NPOS> tiles;
  int shownW = 0, shownH = 0;  // canvas pixels
};

Window WindowAt(double zoom) {
  Window w;
  const CDizovViewInfo::TMipInfo mip = CDizovViewInfo::MipInfoOf(zoom);
  w.level = mip.level;
  w.scale = mip.scale;
  w.side = int(128 / w.scale);
  w.shownW = std::min(kSide, int(kWindowW / zoom));
  w.shownH = std::min(kSide, int(kWindowH / zoom));
  for (int y = 0; y < w.shownH; y += w.side)
    for (int x = 0; x < w.shownW; x += w.side) w.tiles.push_back({x, y});
  return w;
}

void SetPixels(benchmark::State& state, const Window& w) {
  state.counters["tiles"] = double(w.tiles.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.tiles.size()) * 128 * 128 * 4);
}

// A cold redraw of the window's tiles as the view's update draws them: every tile released,
// then the view's tile pass (workers for many tiles, bands of rows for few) at the thread limit.
void BM_ViewCompose(benchmark::State& state) {
  Scene& s = TheScene();
  const double zoom = kZooms[state.range(0)];
  testing_threads::ThreadLimit limit(int(state.range(1)));
  const Window w = WindowAt(zoom);
  CDizovViewGPU& gpu = *s.view.gpu;
  std::vector<NRECT> rects;
  for (const NPOS& t : w.tiles) rects.emplace_back(t.x, t.y, w.side, w.side);
  // The window's part of the canvas, as the view's update passes it: tiles it shows in part
  // are drawn only there.
  const NRECT shown(0, 0, w.shownW, w.shownH);
  const CUpdateViewState update = CUpdateViewState::Default();
  const NRunCounts before = NRunCallerCounts();
  for (auto _ : state) {
    gpu.Clear();
    s.view.RasterCanvasMipmap(update, rects, w.scale, w.level, shown);
    benchmark::ClobberMemory();
  }
  SetPixels(state, w);
  // Passes the runner handed to the workers: the rest ran on the calling thread alone.
  const NRunCounts after = NRunCallerCounts();
  state.counters["handed"] = double(after.handOuts - before.handOuts) / double(std::max<int64_t>(1, state.iterations()));
}

// The cache's part of a cold pass alone: releasing every tile and allocating the window's.
void BM_ViewAllocate(benchmark::State& state) {
  Scene& s = TheScene();
  const Window w = WindowAt(kZooms[state.range(0)]);
  CDizovViewGPU& gpu = *s.view.gpu;
  for (auto _ : state) {
    gpu.Clear();
    for (const NPOS& t : w.tiles) benchmark::DoNotOptimize(gpu.Allocate(t.x, t.y, w.scale));
  }
  SetPixels(state, w);
}

// pixman OVER of every layer's level image over the shown area (premultiplied beforehand).
// Every process does the same work on the same bytes at the same addresses (placing the buffers
// at other offsets within a page changes nothing). Its time depends on the processor the process
// runs on: on a virtual processor whose host core is busy with other work, its loop of 16-byte
// tests takes about twice as long (zoom 12: 44-50 us against 22-24 us), while our one-thread
// pass slows by about 40 %, so a ratio against it moves with the processor it landed on.
void BM_NaiveCompose(benchmark::State& state) {
  Scene& s = TheScene();
  const double zoom = kZooms[state.range(0)];
  const Window w = WindowAt(zoom);
  const int dw = int(w.shownW * w.scale), dh = int(w.shownH * w.scale);
  std::vector<std::vector<uint32_t>> pre(kLayers);
  std::vector<std::vector<uint8_t>> alpha(kLayers);
  std::vector<pixman_image_t*> srcs, masks;
  for (int i = 0; i < kLayers; ++i) {
    CDizovLayer* l = s.engine.LayerAt(i);
    if (l->Is8Bpp()) {
      // A density layer is its colour through its densities.
      CImageTile<CImage8, 128>* img = w.level == 0 ? &l->img8 : l->mip8.Level(w.level);
      const int stride = (dw + 3) / 4 * 4;
      alpha[size_t(i)].assign(size_t(stride) * size_t(dh), 0);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) alpha[size_t(i)][size_t(y) * size_t(stride) + size_t(x)] = img->PixelGet(x, y).v;
      const TBpp32 c = l->Color();
      const pixman_color_t col{uint16_t(c.r * 257), uint16_t(c.g * 257), uint16_t(c.b * 257), 0xFFFF};
      srcs.push_back(pixman_image_create_solid_fill(&col));
      masks.push_back(pixman_image_create_bits(PIXMAN_a8, dw, dh, reinterpret_cast<uint32_t*>(alpha[size_t(i)].data()), stride));
    } else {
      CImageTile<CImage32, 128>* img = l->Img32View(w.level);
      pre[size_t(i)].assign(size_t(dw) * size_t(dh), 0);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          const TBpp32 p = img->PixelGet(x, y);
          auto mul = [&](int c) { return uint32_t((c * p.a + 127) / 255); };
          pre[size_t(i)][size_t(y) * size_t(dw) + size_t(x)] = (uint32_t(p.a) << 24) | (mul(p.r) << 16) | (mul(p.g) << 8) | mul(p.b);
        }
      srcs.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, pre[size_t(i)].data(), dw * 4));
      masks.push_back(nullptr);
    }
  }
  std::vector<uint32_t> out(size_t(dw) * size_t(dh));
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, out.data(), dw * 4);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0xFFFFFFFFu);
    for (int i = 0; i < kLayers; ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, srcs[size_t(i)], masks[size_t(i)], dst, 0, 0, 0, 0, 0, 0, dw, dh);
    }
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* m : masks)
    if (m != nullptr) pixman_image_unref(m);
  for (pixman_image_t* p : srcs) pixman_image_unref(p);
  pixman_image_unref(dst);
  SetPixels(state, w);
}

// The tiles' bytes copied once: the floor of any way of producing them.
void BM_TileMemcpy(benchmark::State& state) {
  const Window w = WindowAt(kZooms[state.range(0)]);
  const size_t bytes = w.tiles.size() * 128 * 128 * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  SetPixels(state, w);
}

void ZoomArgs(benchmark::internal::Benchmark* b) {
  for (int z = 0; z < int(std::size(kZooms)); ++z)
    for (int t : {1, 2, 8}) b->Args({z, t});
}

BENCHMARK(BM_ViewCompose)->Apply(ZoomArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewAllocate)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NaiveCompose)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TileMemcpy)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_ViewCompose/0/1/real_time", "BM_NaiveCompose/0/real_time");
VELMIO_COMPARE("BM_ViewCompose/0/8/real_time", "BM_NaiveCompose/0/real_time");
VELMIO_COMPARE("BM_ViewCompose/0/8/real_time", "BM_TileMemcpy/0/real_time");
VELMIO_COMPARE("BM_ViewCompose/1/1/real_time", "BM_NaiveCompose/1/real_time");
VELMIO_COMPARE("BM_ViewCompose/1/8/real_time", "BM_NaiveCompose/1/real_time");
VELMIO_COMPARE("BM_ViewCompose/1/8/real_time", "BM_TileMemcpy/1/real_time");
VELMIO_COMPARE("BM_ViewCompose/2/1/real_time", "BM_NaiveCompose/2/real_time");
VELMIO_COMPARE("BM_ViewCompose/2/8/real_time", "BM_NaiveCompose/2/real_time");
VELMIO_COMPARE("BM_ViewCompose/2/8/real_time", "BM_TileMemcpy/2/real_time");
VELMIO_COMPARE("BM_ViewCompose/3/1/real_time", "BM_NaiveCompose/3/real_time");
VELMIO_COMPARE("BM_ViewCompose/3/8/real_time", "BM_NaiveCompose/3/real_time");
VELMIO_COMPARE("BM_ViewCompose/3/8/real_time", "BM_TileMemcpy/3/real_time");
VELMIO_COMPARE("BM_ViewCompose/4/1/real_time", "BM_NaiveCompose/4/real_time");
VELMIO_COMPARE("BM_ViewCompose/4/8/real_time", "BM_NaiveCompose/4/real_time");
VELMIO_COMPARE("BM_ViewCompose/4/8/real_time", "BM_TileMemcpy/4/real_time");
VELMIO_COMPARE("BM_ViewCompose/5/1/real_time", "BM_NaiveCompose/5/real_time");
VELMIO_COMPARE("BM_ViewCompose/5/8/real_time", "BM_NaiveCompose/5/real_time");
VELMIO_COMPARE("BM_ViewCompose/5/8/real_time", "BM_TileMemcpy/5/real_time");

}  // namespace
