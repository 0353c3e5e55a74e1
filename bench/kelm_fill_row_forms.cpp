// The row kernels of small dabs, each form the processor has beside the others in one run, on the
// rows of one dab of the given radius: the load-time dispatch must pick the fastest, and a wider
// form is not always it (on processors that run a 512-bit operation as two 256-bit halves the
// AVX2 forms, tuned further, were ahead). Levels as the kernels' seams number them: for the
// edge rows, the falloff weights and the 64-bit over block 1 AVX2 and 2 AVX-512 (for the batched
// edge rows, what AVX-512 machines run), for the mixing row 1 the generic lanes and 2 AVX2; a
// level the processor lacks is skipped.
// Arguments: level, radius, soft (edge rows) or through words (falloff weights); level, pixels
// (mixing row, 64-bit over block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_tiled_util.h"
#include "kelm/pixel/blt_src8_over.h"

namespace {

using namespace kelm;

// The rows of one dab of radius r on a 5 x 5 grid, centred off the pixel grid, laid one after
// the other with the room EdgeRows16 asks for: the rim coverage, the run, the falloff table and
// its words of a soft dab, the sample rows' half-widths and each row's index.
struct FormsDab {
  CEdgeRow16 e;
  std::vector<uint64_t> table;
  CAirWords words;
  std::vector<std::vector<int32_t>> ks;
  std::vector<CEdgeRowJob> jobs;
  std::vector<CAirRun> runs;
  std::vector<uint32_t> vs;
  std::vector<uint8_t> live;

  FormsDab(double r, bool soft) {
    constexpr int N = 5;
    const int64_t r8 = int64_t(8 * r), r4 = int64_t(4 * r), rN = int64_t(N * r);
    const int64_t fx8 = 8 * 60 + 3, fy8 = 8 * 60 + 5, fxN = N * 60 + 2;
    e.N = N;
    e.run = 32768;
    for (int i = 0; i < CEdgeRow16::kCovers; ++i) {
      e.cover[i] = i <= N * N ? uint32_t(i * e.run / (N * N)) : 0;
    }
    table.resize(size_t(r4) + 8);
    for (size_t i = 0; i < table.size(); ++i) table[i] = 65535 - 65535 * i / table.size();
    if (soft) {
      words.Make(table.data(), int64_t(table.size()), 0, TAirWeight::kEntry);
      e.table = table.data();
      e.entries = &words;
      e.limit = r4;
    }
    const int rows = int(2 * r) + 3;
    ks.resize(size_t(rows));
    jobs.resize(size_t(rows));
    size_t room = 0;
    std::vector<size_t> at(static_cast<size_t>(rows));
    for (int q = 0; q < rows; ++q) {
      const int64_t y = fy8 / 8 - int64_t(r) - 1 + q;
      std::vector<int32_t>& k = ks[size_t(q)];
      k.resize(N);
      for (int i = 0; i < N; ++i) {
        const int64_t sy = int64_t{N} * y - (fy8 * N) / 8 + i, left = rN * rN - sy * sy;
        int64_t v = -1;
        while ((v + 1) * (v + 1) < left) ++v;
        k[size_t(i)] = int32_t(v);
      }
      const int64_t oa = fx8 / 8 - int64_t(r) - 1;
      const int m = int(2 * r) + 3;
      const int64_t e8 = fy8 - (8 * y + 4);
      CEdgeRowJob& job = jobs[size_t(q)];
      job.m = m;
      job.j0 = m;
      job.j1 = m - 1;
      for (int j = 0; j < m; ++j) {
        const int64_t d8 = fx8 - (8 * (oa + j) + 4);
        if (d8 * d8 + e8 * e8 < r8 * r8) {
          if (job.j0 == m) job.j0 = j;
          job.j1 = j;
        }
      }
      // The run is the inner pixels, the rim a pixel or two either side.
      if (job.j0 <= job.j1 - 2) {
        ++job.j0;
        --job.j1;
      }
      const int64_t d0 = fx8 - (8 * oa + 4);
      job.d = r8 * r8;
      job.n = (d0 * d0 + e8 * e8) * r4;
      job.delta = r4 * (64 - 16 * d0);
      job.s = 128 * r4;
      job.bx0 = int32_t(int64_t{N} * oa - fxN);
      job.k = k.data();
      at[size_t(q)] = room;
      room += size_t(m);
    }
    vs.resize(room + 16);
    live.resize(room + 16);
    runs.resize(size_t(rows));
    for (int q = 0; q < rows; ++q) {
      jobs[size_t(q)].vs = vs.data() + at[size_t(q)];
      jobs[size_t(q)].live = live.data() + at[size_t(q)];
      runs[size_t(q)] = CAirRun{vs.data() + at[size_t(q)], jobs[size_t(q)].m,
                                jobs[size_t(q)].Index()};
    }
  }
};

void BM_EdgeRowsForm(benchmark::State& state) {
  const TEdgeRows16Fn fn = EdgeRows16For(int(state.range(0)));
  if (fn == nullptr) return state.SkipWithError("the processor lacks this form");
  FormsDab dab(double(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    fn(dab.e, dab.jobs.data(), int(dab.jobs.size()));
    benchmark::DoNotOptimize(dab.vs.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The same rows one call each, as the 16-bit rows written in place make them (exactly m values a
// row, nothing past it).
void BM_EdgeRowForm(benchmark::State& state) {
  const TEdgeRow16Fn fn = EdgeRow16For(int(state.range(0)));
  if (fn == nullptr) return state.SkipWithError("the processor lacks this form");
  FormsDab dab(double(state.range(1)), state.range(2) != 0);
  for (auto _ : state) {
    for (const CEdgeRowJob& j : dab.jobs) {
      fn(dab.e, j.k, j.vs, j.live, j.m, j.j0, j.j1, j.bx0, j.Index());
    }
    benchmark::DoNotOptimize(dab.vs.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The falloff weights of the same rows at opacity 32768 on 16-bit scales, through the words.
void BM_AirRunsForm(benchmark::State& state) {
  const TAirWeightsRunsFn fn = AirWeightsRunsFor(int(state.range(0)));
  if (fn == nullptr) return state.SkipWithError("the processor lacks this form");
  FormsDab dab(double(state.range(1)), false);
  CAirWords words;
  words.Make(dab.table.data(), int64_t(dab.table.size()), 32768, TAirWeight::kScale16);
  for (auto _ : state) {
    fn(dab.runs.data(), int(dab.runs.size()), dab.table.data(), 32768, TAirWeight::kScale16,
       state.range(2) != 0 ? &words : nullptr);
    benchmark::DoNotOptimize(dab.vs.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// One mixing row of m pixels at varied opacities, every pixel live, over a noisy row.
void BM_MixRowForm(benchmark::State& state) {
  const int level = int(state.range(0)), m = int(state.range(1));
  std::mt19937 rng(5);
  std::vector<TBpp64> row(static_cast<size_t>(m));
  std::vector<uint32_t> vs(static_cast<size_t>(m));
  std::vector<uint8_t> live(static_cast<size_t>(m), 1);
  for (int j = 0; j < m; ++j) {
    row[size_t(j)].SetValue((uint64_t(rng()) << 32) | rng());
    vs[size_t(j)] = rng() % 65536;
  }
  const TBpp64 colour = TBpp64::FromValue(0x8000'4000'2000'1000ull);
  if (!MixRow64At(level, row.data(), nullptr, colour, vs.data(), live.data(), m, false, false)) {
    return state.SkipWithError("the processor lacks this form");
  }
  for (auto _ : state) {
    MixRow64At(level, row.data(), nullptr, colour, vs.data(), live.data(), m, false, false);
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The block that blends a 64-bit dab's rows (opaque colour, the dab's coverages), which the
// small dabs spend most of their time in: n pixels over a noisy row, every source set. Levels
// as its seam numbers them: 1 AVX2, 2 AVX-512.
void BM_Over64BlockForm(benchmark::State& state) {
  const blt8_detail::TOver64BlockFn fn = blt8_detail::Over64OpaqueBlockFor(int(state.range(0)));
  if (fn == nullptr) return state.SkipWithError("the processor lacks this form");
  const int n = int(state.range(1));
  std::mt19937 rng(6);
  std::vector<TBpp64> row(static_cast<size_t>(n)), from(static_cast<size_t>(n));
  std::vector<uint8_t> src(static_cast<size_t>(n), 1);
  std::vector<uint32_t> vs(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    from[size_t(j)].SetValue((uint64_t(rng()) << 32) | rng());
    vs[size_t(j)] = rng() % 65536;
  }
  const TBpp64 colour = TBpp64::FromValue(0xFFFF'4000'2000'1000ull);
  int done = 0;
  for (auto _ : state) {
    // From the same pixels each time: blended again and again, a row would settle on the colour.
    row = from;
    done = fn(row.data(), src.data(), vs.data(), n, colour);
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  // The pixels the block took (a multiple of eight; the caller does the rest pixel by pixel).
  state.counters["done"] = done;
  state.SetItemsProcessed(state.iterations());
}

void EdgeArgs(benchmark::internal::Benchmark* b) {
  for (int level : {1, 2}) {
    for (int r : {3, 8, 12, 16, 32}) {
      for (int soft : {0, 1}) b->Args({level, r, soft});
    }
  }
}

void MixArgs(benchmark::internal::Benchmark* b) {
  for (int level : {1, 2}) {
    for (int m : {7, 19, 67}) b->Args({level, m});
  }
}

BENCHMARK(BM_EdgeRowsForm)->Apply(EdgeArgs);
BENCHMARK(BM_EdgeRowForm)->Apply(EdgeArgs);
BENCHMARK(BM_AirRunsForm)->Apply(EdgeArgs);
BENCHMARK(BM_MixRowForm)->Apply(MixArgs);
BENCHMARK(BM_Over64BlockForm)->Apply(MixArgs);

}  // namespace
