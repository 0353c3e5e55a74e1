// The mipmap drawings behind the navigator and the thumbnails: the view cache of a 4000 x 4000
// document of 10 layers fitted into 500 x 500 (drawn from level 3, 500 x 500 pixels) at 1 and 8
// threads, and a 256 x 256 thumbnail, beside a memcpy of the bytes the drawing reads (the ten
// layers' level images) in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/pixel/blt_info.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

constexpr int kSide = 4000, kLayers = 10, kBox = 500;

// Each layer holds a grid of filled squares in its own colour and phase, a multiply and an
// 8-bit layer among them, and the middle layers sit in a folder.
struct MipScene {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  CDizovView view{&engine};

  MipScene() {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(kSide, kSide);
    engine.checkerBG = false;
    for (int i = 0; i < kLayers; ++i) {
      int at = 0;
      CDizovLayer* l = engine.layers.add(&at);
      const TLayerType kind = i == 5 ? LAYER_FOLDER : i == 2 ? LAYER_8BPP : LAYER_32BPP;
      l->Initialize(kind, kSide, kSide, &engine);
      l->SetID(10 + i);
      if (i == 3) l->SetMode(BLEND_MUL);
      if (i == 3 || i == 4) l->SetParentID(15);
      CBltInfo<TBpp32> fill32;
      fill32.type = BLT_COPY;
      fill32.color = TBpp32::FromValue(0xFF000000u | (0x3D7A11u * uint32_t(i + 1)));
      CBltInfo<TBpp8> fill8;
      fill8.type = BLT_COPY;
      fill8.color = TBpp8{uint8_t(40 + 20 * i)};
      for (int y = (i * 37) % 200; y < kSide; y += 200)
        for (int x = (i * 53) % 200; x < kSide; x += 200) {
          if (kind == LAYER_32BPP) l->img32.Fill(&fill32, x, y, 120, 120);
          if (kind == LAYER_8BPP) l->img8.Fill(&fill8, x, y, 120, 120);
        }
      l->OnUpdate(false);
    }
    engine.SetActive(kLayers - 1);
  }
};

MipScene& Scene() {
  static MipScene scene;
  return scene;
}

void BM_ViewCacheFit(benchmark::State& state) {
  MipScene& s = Scene();
  testing_threads::ThreadLimit threads(int(state.range(0)));
  CDizovViewMisc::MipmapParam param;
  CImage32 out;
  double zoom = 0;
  for (auto _ : state) {
    CDizovViewMisc::GetViewCache(&s.view, out, kBox, kBox, param, &zoom);
    benchmark::DoNotOptimize(out.Pixels());
  }
  state.counters["zoom"] = zoom;
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kBox * kBox * 4);
}
BENCHMARK(BM_ViewCacheFit)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnail(benchmark::State& state) {
  MipScene& s = Scene();
  CImage32 out(256, 256);
  for (auto _ : state) {
    CDizovViewMisc::DrawThumbnail(&s.engine, &out);
    benchmark::DoNotOptimize(out.Pixels());
  }
}
BENCHMARK(BM_Thumbnail)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MipmapLevelMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kLayers) * kBox * kBox * 4);
}
BENCHMARK(BM_MipmapLevelMemcpy)->UseRealTime()->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_ViewCacheFit/1/real_time", "BM_MipmapLevelMemcpy/real_time");
VELMIO_COMPARE("BM_ViewCacheFit/8/real_time", "BM_MipmapLevelMemcpy/real_time");
VELMIO_COMPARE("BM_ViewCacheFit/8/real_time", "BM_ViewCacheFit/1/real_time");
VELMIO_COMPARE("BM_Thumbnail/real_time", "BM_MipmapLevelMemcpy/real_time");

}  // namespace
