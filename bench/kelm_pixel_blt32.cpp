// The 32-bit row kernels that composite every layer (Copy, Normal, NormalDA onto 32-bit rows),
// on rows of 4096 pixels and on whole 4096 x 4096 images, beside memcpy of the same bytes and
// pixman's OVER on a8r8g8b8 over the same data.
//
// Arguments: rows (64 rows of 4096 pixels, which stay in cache, or 4096 rows, a 64 MB image)
// and the pixel pattern: 0 random (every source alpha random, a third opaque; destination alpha
// random), 1 layer-like (runs of transparent, opaque and soft-edged pixels over a mostly opaque
// destination). Before every timed pass the destination is restored outside the timing, so every
// pass blends the same pixels. pixman gets the same bytes; its speed does not depend on whether
// they are premultiplied. The two do not do the same work on partial destinations: our NormalDA
// is straight-alpha over, whose colour is (s·S + d·(t - S)) / t with S = 255·sA and
// t = dA·(255 - sA) + S, a division per channel (three float divisions per 16 pixels on
// AVX-512) that pixman's premultiplied OVER, d·(255 - sA) / 255 + s, has no need of.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "kelm/pixel/blt_src32.h"

namespace {

using kelm::CBltInfo;
using kelm::TBpp32;

constexpr int kWidth = 4096;

struct Data {
  int rows;
  std::vector<TBpp32> src, dstBase, dst;
  Data(int rows_, int pattern) : rows(rows_) {
    const size_t n = size_t(kWidth) * rows;
    src.resize(n);
    dstBase.resize(n);
    dst.resize(n);
    std::mt19937 rng(7);
    if (pattern == 0) {
      for (size_t i = 0; i < n; ++i) {
        src[i] = TBpp32::FromValue(rng());
        if (i % 3 == 0) src[i].a = 255;
        dstBase[i] = TBpp32::FromValue(rng());
      }
    } else {
      size_t i = 0;
      while (i < n) {
        const uint32_t kind = rng() % 8;
        const size_t len = std::min<size_t>(n - i, 1 + rng() % (kind < 4 ? 200 : 6));
        for (size_t k = 0; k < len; ++k, ++i) {
          TBpp32 c = TBpp32::FromValue(rng());
          c.a = kind < 2 ? 0 : kind < 4 ? 255 : c.a;
          src[i] = c;
          TBpp32 d = TBpp32::FromValue(rng());
          if (rng() % 16 != 0) d.a = 255;
          dstBase[i] = d;
        }
      }
    }
  }
  void Restore() { std::memcpy(static_cast<void*>(dst.data()), dstBase.data(), dst.size() * 4); }
  size_t Pixels() const { return src.size(); }
};

Data& Shared(int rows, int pattern) {
  static Data cached[2][2] = {{Data(64, 0), Data(64, 1)}, {Data(4096, 0), Data(4096, 1)}};
  return cached[rows == 64 ? 0 : 1][pattern];
}

template <class Body>
void Run(benchmark::State& state, Body body) {
  Data& data = Shared(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    data.Restore();
    state.ResumeTiming();
    body(data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(data.Pixels()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.Pixels()) * 4);
}

void Kernel(benchmark::State& state, kelm::TBltType type) {
  CBltInfo<TBpp32> info;
  info.type = type;
  const auto fn = kelm::CBlt32::GetFunc32(&info);
  Run(state, [&](Data& data) {
    for (int y = 0; y < data.rows; ++y) {
      fn(&info, data.dst.data() + size_t(y) * kWidth, data.src.data() + size_t(y) * kWidth, kWidth);
    }
  });
}

void BM_Blt32Copy(benchmark::State& state) { Kernel(state, kelm::BLT_COPY); }
void BM_Blt32Normal(benchmark::State& state) { Kernel(state, kelm::BLT_NORMAL); }
void BM_Blt32NormalDA(benchmark::State& state) { Kernel(state, kelm::BLT_NORMAL_DA); }

// The same loop with the per-pixel formula called pixel by pixel, as a literal transcription
// would: what the vector rows gain.
void BM_Blt32NormalScalar(benchmark::State& state) {
  Run(state, [&](Data& data) {
    for (size_t i = 0; i < data.Pixels(); ++i) {
      kelm::blt32::Normal(&data.dst[i], &data.src[i], 255, {});
    }
  });
}
void BM_Blt32NormalDAScalar(benchmark::State& state) {
  Run(state, [&](Data& data) {
    for (size_t i = 0; i < data.Pixels(); ++i) {
      kelm::blt32::NormalDA(&data.dst[i], &data.src[i], 255, {});
    }
  });
}

void BM_Memcpy(benchmark::State& state) {
  Run(state, [&](Data& data) {
    for (int y = 0; y < data.rows; ++y) {
      std::memcpy(static_cast<void*>(data.dst.data() + size_t(y) * kWidth),
                  data.src.data() + size_t(y) * kWidth, kWidth * 4);
    }
  });
}

void BM_PixmanOver(benchmark::State& state) {
  Data& data = Shared(int(state.range(0)), int(state.range(1)));
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kWidth, data.rows, reinterpret_cast<uint32_t*>(data.src.data()), kWidth * 4);
  pixman_image_t* d = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kWidth, data.rows, reinterpret_cast<uint32_t*>(data.dst.data()), kWidth * 4);
  Run(state, [&](Data& data) {
    // One row per call, as our kernels are called.
    for (int y = 0; y < data.rows; ++y) {
      pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, y, 0, 0, 0, y, kWidth, 1);
    }
  });
  pixman_image_unref(s);
  pixman_image_unref(d);
}

#define KELM_ARGS ->Args({64, 0})->Args({64, 1})->Args({4096, 0})->Args({4096, 1})
BENCHMARK(BM_Memcpy) KELM_ARGS;
BENCHMARK(BM_PixmanOver) KELM_ARGS;
BENCHMARK(BM_Blt32Copy) KELM_ARGS;
BENCHMARK(BM_Blt32Normal) KELM_ARGS;
BENCHMARK(BM_Blt32NormalDA) KELM_ARGS;
BENCHMARK(BM_Blt32NormalScalar) KELM_ARGS;
BENCHMARK(BM_Blt32NormalDAScalar) KELM_ARGS;
#undef KELM_ARGS

struct Pairs {
  Pairs() {
    for (const char* a : {"64/0", "64/1", "4096/0", "4096/1"}) {
      const std::string arg = a;
      for (const char* k :
           {"BM_Blt32Copy/", "BM_Blt32Normal/", "BM_Blt32NormalDA/", "BM_Blt32NormalScalar/",
            "BM_Blt32NormalDAScalar/"}) {
        velmio::bench::Compare(k + arg, "BM_PixmanOver/" + arg);
        velmio::bench::Compare(k + arg, "BM_Memcpy/" + arg);
      }
      // What the vector rows gain over the literal per-pixel loop.
      velmio::bench::Compare("BM_Blt32Normal/" + arg, "BM_Blt32NormalScalar/" + arg);
      velmio::bench::Compare("BM_Blt32NormalDA/" + arg, "BM_Blt32NormalDAScalar/" + arg);
    }
  }
} pairs;

}  // namespace
