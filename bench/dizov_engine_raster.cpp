// Compositing a document of ten 4096 x 4096 32-bit layers, partly transparent, some at opacity
// 128, in ten blend modes, with RasterizeFast into a tiled target on one thread and on all
// threads; beside pixman compositing the same premultiplied pixels with the matching operators
// (a solid mask for the opacity) on one thread, and memcpy of the layers' bytes. A document of
// one painted layer under 127 empty ones shows what empty layers cost next to the painted one
// alone.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "kelm/base/run.h"
#include "tests/support/thread_limit.h"

namespace {

constexpr int kSide = 4096;
constexpr int kLayers = 10;

struct ModePair {
  kelm::TBlendMode mode;
  pixman_op_t op;
};
constexpr ModePair kModes[kLayers] = {
    {kelm::BLEND_NORMAL, PIXMAN_OP_OVER},          {kelm::BLEND_MUL, PIXMAN_OP_MULTIPLY},
    {kelm::BLEND_SCREEN, PIXMAN_OP_SCREEN},        {kelm::BLEND_OVERLAY, PIXMAN_OP_OVERLAY},
    {kelm::BLEND_DARK, PIXMAN_OP_DARKEN},          {kelm::BLEND_LIGHT, PIXMAN_OP_LIGHTEN},
    {kelm::BLEND_DIFF, PIXMAN_OP_DIFFERENCE},      {kelm::BLEND_HARDLIGHT, PIXMAN_OP_HARD_LIGHT},
    {kelm::BLEND_SOFTLIGHT, PIXMAN_OP_SOFT_LIGHT}, {kelm::BLEND_ADD, PIXMAN_OP_ADD},
};

uint32_t Premultiply(uint32_t v) {
  const uint32_t a = v >> 24;
  auto ch = [&](int s) { return ((v >> s & 0xFF) * a + 127) / 255 << s; };
  return a << 24 | ch(16) | ch(8) | ch(0);
}

// A new empty 32-bit layer of the canvas's size on top of the engine's stack.
kelm::CDizovLayer* AddLayer32(kelm::CDizovEngine& engine, int id) {
  int at = 0;
  kelm::CDizovLayer* l = engine.layers.add(&at);
  l->Initialize(kelm::LAYER_32BPP, kSide, kSide, &engine);
  l->SetID(id);
  return l;
}

struct Scene {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  std::vector<std::vector<uint32_t>> premultiplied;  // the layers for pixman
  std::vector<uint8_t> opacity;

  Scene() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kSide, kSide);
    std::mt19937 rng(3);
    for (int i = 0; i < kLayers; ++i) {
      kelm::CDizovLayer* l = AddLayer32(*engine, i);
      l->SetMode(kModes[i].mode);
      l->SetAlpha(i % 3 == 1 ? 128 : 255);
      opacity.push_back(l->Alpha());
      premultiplied.emplace_back(size_t(kSide) * kSide, 0u);
      // Each layer covers a band of tile rows of its own, about half the canvas; within it a
      // quarter of the pixels are semi-transparent.
      const int first = (i * 5) % 32, rows = 16;
      for (int r = first; r < first + rows && r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
          kelm::CImage32* t = l->img32.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
              const uint32_t rnd = rng();
              const uint32_t a = (rnd >> 24) < 64 ? (rnd >> 24) * 3 : 255;
              const uint32_t v = a << 24 | (rnd & 0xFFFFFFu);
              t->PixelSetNC(x, y, kelm::TBpp32::FromValue(v));
              premultiplied[size_t(i)][size_t(r * 128 + y) * kSide + size_t(c * 128 + x)] = Premultiply(v);
            }
        }
      }
    }
    engine->SetActive(kLayers - 1);
  }
};

Scene& Shared() {
  static Scene scene;
  return scene;
}

void SetPixels(benchmark::State& state, int layers) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide * layers);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4 * layers);
}

// Argument: threads (0: all the machine has).
void BM_RasterizeFast(benchmark::State& state) {
  Scene& s = Shared();
  const int threads = state.range(0) == 0 ? kelm::NProcessorNum() : int(state.range(0));
  kelm::testing_threads::ThreadLimit limit(threads);
  kelm::CImageTile<kelm::CImage32, 128> target;
  target.Resize(kSide, kSide);
  kelm::CRasterizeOption option;
  for (auto _ : state) {
    kelm::RasterizeFast(&target, nullptr, s.engine.get(), &option, nullptr);
    benchmark::ClobberMemory();
  }
  SetPixels(state, kLayers);
}
BENCHMARK(BM_RasterizeFast)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PixmanStack(benchmark::State& state) {
  Scene& s = Shared();
  std::vector<uint32_t> out(size_t(kSide) * kSide);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, out.data(), kSide * 4);
  std::vector<pixman_image_t*> srcs, masks;
  for (int i = 0; i < kLayers; ++i) {
    srcs.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, s.premultiplied[size_t(i)].data(), kSide * 4));
    const pixman_color_t c{0, 0, 0, uint16_t(s.opacity[size_t(i)] * 257)};
    masks.push_back(s.opacity[size_t(i)] == 255 ? nullptr : pixman_image_create_solid_fill(&c));
  }
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0xFFFFFFFFu);
    for (int i = 0; i < kLayers; ++i) {
      pixman_image_composite32(kModes[i].op, srcs[size_t(i)], masks[size_t(i)], dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    }
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* m : masks) {
    if (m != nullptr) pixman_image_unref(m);
  }
  for (pixman_image_t* p : srcs) pixman_image_unref(p);
  pixman_image_unref(dst);
  SetPixels(state, kLayers);
}
BENCHMARK(BM_PixmanStack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LayersMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kSide) * kSide * 4 * kLayers);
}
BENCHMARK(BM_LayersMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

VELMIO_COMPARE("BM_RasterizeFast/1/iterations:3/real_time", "BM_PixmanStack/iterations:1/real_time");
VELMIO_COMPARE("BM_RasterizeFast/0/iterations:3/real_time", "BM_PixmanStack/iterations:1/real_time");
VELMIO_COMPARE("BM_RasterizeFast/1/iterations:3/real_time", "BM_LayersMemcpy/iterations:3/real_time");
VELMIO_COMPARE("BM_RasterizeFast/0/iterations:3/real_time", "BM_RasterizeFast/1/iterations:3/real_time");

// One painted layer, alone or under 127 empty layers.
struct SparseScene {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;

  explicit SparseScene(int layers) {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kSide, kSide);
    std::mt19937 rng(4);
    for (int i = 0; i < layers; ++i) {
      kelm::CDizovLayer* l = AddLayer32(*engine, i);
      if (i != 0) continue;
      for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
          kelm::CImage32* t = l->img32.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) t->PixelSetNC(x, y, kelm::TBpp32::FromValue(rng() | 0x80000000u));
        }
    }
    engine->SetActive(0);
  }
};

// Argument: layer count.
void BM_RasterizeSparse(benchmark::State& state) {
  static SparseScene one(1), many(128);
  SparseScene& s = state.range(0) == 1 ? one : many;
  kelm::testing_threads::ThreadLimit limit(1);
  kelm::CImageTile<kelm::CImage32, 128> target;
  target.Resize(kSide, kSide);
  kelm::CRasterizeOption option;
  for (auto _ : state) {
    kelm::RasterizeFast(&target, nullptr, s.engine.get(), &option, nullptr);
    benchmark::ClobberMemory();
  }
  SetPixels(state, 1);
}
BENCHMARK(BM_RasterizeSparse)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

VELMIO_COMPARE("BM_RasterizeSparse/128/iterations:5/real_time", "BM_RasterizeSparse/1/iterations:5/real_time");

}  // namespace
