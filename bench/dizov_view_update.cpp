// The view's redraw: a 4000 x 4000 document of ten layers (a folder, a clipping group, a
// multiply layer and 8-bit density layers among them) shown in a 1920 x 1080 window at six
// zooms, at 0 and 30 degrees and mirrored at 30: UpdateView cold (tile cache emptied) and warm
// (every tile cached), and a 64-pixel scroll, on 1, 2 and 8 threads. Beside them in the same
// run: a naive composite (pixman OVER of the ten layers' visible area through a bilinear
// transform into the window, one thread) and memcpy of the display image.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "dizov_view_scene.h"
#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;
using velmio::bench::PaintViewLayer;

constexpr int kSide = 4000;
constexpr int kWindowW = 1920, kWindowH = 1080;
constexpr double kZooms[] = {0.125, 0.3325, 0.665, 1.0, 3.0, 12.0};
constexpr double kDeg = M_PI / 180.0;
// Angle index: 0 degrees, 30 degrees, 30 degrees mirrored.
constexpr double kAngles[] = {0.0, 30.0, 30.0};
constexpr double kMirror[] = {1.0, 1.0, -1.0};

// Bottom to top: paper, density, folder { colour, clipped colour, density }, multiply,
// colour, density, colour.
struct UpdateScene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};

  UpdateScene() {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    engine.checkerBG = false;
    const TLayerType kinds[] = {LAYER_32BPP, LAYER_8BPP,  LAYER_FOLDER, LAYER_32BPP, LAYER_32BPP,
                                LAYER_8BPP,  LAYER_32BPP, LAYER_32BPP,  LAYER_8BPP,  LAYER_32BPP};
    for (int i = 0; i < 10; ++i) {
      int at = 0;
      CDizovLayer* l = engine.layers.add(&at);
      l->Initialize(kinds[i], kSide, kSide, &engine);
      l->SetID(i + 10);
      if (i >= 3 && i <= 5) l->SetParentID(12);
      if (i == 4) l->SetClipping(true);
      if (i == 6) l->SetMode(BLEND_MUL);
      if (kinds[i] == LAYER_FOLDER) continue;
      const bool density = kinds[i] == LAYER_8BPP;
      if (density) l->SetColor(TBpp32::FromValue(0xFF000000u | velmio::bench::ViewHash(uint32_t(i))));
      const int x0 = (i * 397) % 2000, y0 = (i * 811) % 1600;
      PaintViewLayer(l, kSide, x0, y0, 2000, 2400, density, uint32_t(i));
      l->OnUpdate(false);
    }
    engine.SetActive(9);
    view.Resize(kWindowW, kWindowH);
    // The layers' levels and caches are made on first use: once here, not in the first
    // measured redraw.
    for (double z : kZooms) {
      Map(z, 1);
      view.UpdateView();
    }
    view.Dirty().Clear();
  }
  void Map(double zoom, int angle) {
    view.Info()->SetZoom(zoom);
    view.Info()->SetRot(kAngles[angle] * kDeg);
    view.Info()->mirrorX = kMirror[angle];
    view.SetViewCenter();
  }
};

UpdateScene& TheScene() {
  static UpdateScene scene;
  return scene;
}

void SetPixels(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kWindowW * kWindowH * 4);
}

// Args: zoom index, angle index, threads.
void BM_ViewUpdateCold(benchmark::State& state) {
  UpdateScene& s = TheScene();
  testing_threads::ThreadLimit threads(int(state.range(2)));
  s.Map(kZooms[state.range(0)], int(state.range(1)));
  for (auto _ : state) {
    s.view.AddDirty();
    s.view.UpdateView();
    s.view.Dirty().Clear();
  }
  SetPixels(state);
}

void BM_ViewUpdateWarm(benchmark::State& state) {
  UpdateScene& s = TheScene();
  testing_threads::ThreadLimit threads(int(state.range(2)));
  s.Map(kZooms[state.range(0)], int(state.range(1)));
  s.view.UpdateView();
  for (auto _ : state) {
    s.view.UpdateView();
    s.view.Dirty().Clear();
  }
  SetPixels(state);
}

// The window moved by 64 pixels per redraw, one way across the page and back.
void BM_ViewScroll64(benchmark::State& state) {
  UpdateScene& s = TheScene();
  testing_threads::ThreadLimit threads(int(state.range(2)));
  const double zoom = kZooms[state.range(0)];
  s.Map(zoom, int(state.range(1)));
  s.view.UpdateView();
  const double reach = kSide * zoom * 0.5;
  double step = 64;
  for (auto _ : state) {
    if (std::fabs(s.view.Info()->ViewX() + step) > reach) step = -step;
    s.view.Info()->AddViewOnWindow(step, 0);
    s.view.UpdateView();
    s.view.Dirty().Clear();
  }
  SetPixels(state);
}

// pixman OVER of each layer's visible area, taken at the view's mipmap level and premultiplied
// beforehand, through the view's own affine mapping with bilinear filtering.
void BM_NaiveView(benchmark::State& state) {
  UpdateScene& s = TheScene();
  const double zoom = kZooms[state.range(0)];
  s.Map(zoom, int(state.range(1)));
  const CDizovViewInfo::TMipInfo mip = CDizovViewInfo::MipInfoOf(zoom);
  // The canvas part the window shows, at the level's scale.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& [cx, cy] : {std::pair{0, 0}, {kWindowW, 0}, {0, kWindowH}, {kWindowW, kWindowH}}) {
    double ix = 0, iy = 0;
    s.view.ClientToImage(cx, cy, &ix, &iy);
    x0 = std::min(x0, ix), y0 = std::min(y0, iy), x1 = std::max(x1, ix), y1 = std::max(y1, iy);
  }
  const int lx = std::max(0, int(x0 * mip.scale)), ly = std::max(0, int(y0 * mip.scale));
  const int lw = std::min(int(kSide * mip.scale), int(std::ceil(x1 * mip.scale)) + 1) - lx;
  const int lh = std::min(int(kSide * mip.scale), int(std::ceil(y1 * mip.scale)) + 1) - ly;
  std::vector<std::vector<uint32_t>> pre;
  std::vector<pixman_image_t*> srcs;
  // Client to level pixels: three points of the view's mapping give the affine matrix.
  double o[2], ex[2], ey[2];
  s.view.ClientToImage(0, 0, &o[0], &o[1]);
  s.view.ClientToImage(1, 0, &ex[0], &ex[1]);
  s.view.ClientToImage(0, 1, &ey[0], &ey[1]);
  auto fx = [](double v) { return pixman_double_to_fixed(v); };
  const double k = mip.scale;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = fx((ex[0] - o[0]) * k), t.matrix[0][1] = fx((ey[0] - o[0]) * k);
  t.matrix[0][2] = fx(o[0] * k - lx);
  t.matrix[1][0] = fx((ex[1] - o[1]) * k), t.matrix[1][1] = fx((ey[1] - o[1]) * k);
  t.matrix[1][2] = fx(o[1] * k - ly);
  for (int i = 0; i < s.engine.LayerNum() && lw > 0 && lh > 0; ++i) {
    CDizovLayer* l = s.engine.LayerAt(i);
    if (l->IsFolder()) continue;
    std::vector<uint32_t>& p = pre.emplace_back(size_t(lw) * size_t(lh), 0);
    const TBpp32 c = l->Color();
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x) {
        TBpp32 v;
        if (l->Is8Bpp()) {
          CImageTile<CImage8, 128>* img = mip.level == 0 ? &l->img8 : l->mip8.Level(mip.level);
          v = c;
          v.a = img->PixelGet(lx + x, ly + y).v;
        } else {
          v = l->Img32View(mip.level)->PixelGet(lx + x, ly + y);
        }
        auto mul = [&](int ch) { return uint32_t((ch * v.a + 127) / 255); };
        p[size_t(y) * size_t(lw) + size_t(x)] =
            (uint32_t(v.a) << 24) | (mul(v.r) << 16) | (mul(v.g) << 8) | mul(v.b);
      }
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, lw, lh, p.data(), lw * 4);
    pixman_image_set_transform(img, &t);
    pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    srcs.push_back(img);
  }
  std::vector<uint32_t> out(size_t(kWindowW) * kWindowH);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWindowW, kWindowH, out.data(), kWindowW * 4);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0xFF707070u);
    for (pixman_image_t* src : srcs)
      pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWindowW, kWindowH);
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* p : srcs) pixman_image_unref(p);
  pixman_image_unref(dst);
  SetPixels(state);
}

void BM_DisplayMemcpy(benchmark::State& state) {
  const size_t bytes = size_t(kWindowW) * kWindowH * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  SetPixels(state);
}

void ViewArgs(benchmark::internal::Benchmark* b) {
  for (int z = 0; z < int(std::size(kZooms)); ++z)
    for (int a = 0; a < 3; ++a)
      for (int t : {1, 2, 8}) b->Args({z, a, t});
}

void NaiveArgs(benchmark::internal::Benchmark* b) {
  for (int z = 0; z < int(std::size(kZooms)); ++z)
    for (int a = 0; a < 3; ++a) b->Args({z, a});
}

BENCHMARK(BM_ViewUpdateCold)->Apply(ViewArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewUpdateWarm)->Apply(ViewArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewScroll64)->Apply(ViewArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NaiveView)->Apply(NaiveArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cold against the naive composite and warm against memcpy, per zoom and angle, on 8 and 2
// threads.
struct Pairs {
  Pairs() {
    for (int z = 0; z < int(std::size(kZooms)); ++z)
      for (int a = 0; a < 3; ++a) {
        const std::string za = std::to_string(z) + "/" + std::to_string(a);
        for (int t : {1, 2, 8}) {
          const std::string tt = std::to_string(t);
          velmio::bench::Compare("BM_ViewUpdateCold/" + za + "/" + tt + "/real_time",
                                 "BM_NaiveView/" + za + "/real_time");
          velmio::bench::Compare("BM_ViewUpdateWarm/" + za + "/" + tt + "/real_time",
                                 "BM_DisplayMemcpy/real_time");
        }
      }
  }
} pairs;

}  // namespace
