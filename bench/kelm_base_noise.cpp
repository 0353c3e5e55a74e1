// The noise filter samples OctavePerlin once per pixel. Reference: the published floor-based
// improved noise, written plainly here, over the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_compare.h"
#include "kelm/base/math_noise.h"

namespace {

// Times OctavePerlin against a plain reference over the same 256 x 256 sample points, with one and
// four octaves. The reference builds each octave from ReferenceNoise, which hashes the eight
// corners of a lattice cell and blends their gradients. Both loops sum their results into a value
// the optimizer must keep.
constexpr int kSide = 256;

// Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly; Fade(0.5) =
// 0.125 * 4 = 0.5.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }
// The low four bits pick a signed sum of two coordinates: hash 0 gives x + y, hash 14 gives y - x.
double Grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y, v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

double ReferenceNoise(const int* p, double x, double y, double z) {
  // Floor before masking keeps negatives right: -0.25 lands in cell 255 with fraction 0.75. The
  // cells must be taken before the next line reduces the coordinates to fractions.
  const int X = static_cast<int>(std::floor(x)) & 255, Y = static_cast<int>(std::floor(y)) & 255,
            Z = static_cast<int>(std::floor(z)) & 255;
  x -= std::floor(x), y -= std::floor(y), z -= std::floor(z);
  const double u = Fade(x), v = Fade(y), w = Fade(z);
  // With table values of 0 to 255, these indices and the later + 1 reach 511, so p needs 512
  // entries.
  const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
  return Lerp(w,
              Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                   Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
              Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                   Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

void BM_OctavePerlin(benchmark::State& state) {
  const int octaves = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) sum += kelm::OctavePerlin(x * 0.031, y * 0.031, 0.5, octaves, 0.5, 0, nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReferenceOctaves(benchmark::State& state) {
  const int octaves = static_cast<int>(state.range(0));
  const int* p = kelm::PerlinPermutation();
  for (auto _ : state) {
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        double total = 0, f = 1, a = 1, wsum = 0;
        for (int o = 0; o < octaves; ++o) {
          total += a * (ReferenceNoise(p, x * 0.031 * f, y * 0.031 * f, 0.5 * f) + 1) * 0.5;
          wsum += a;
          a *= 0.5;
          f *= 2;
        }
        // Dividing by the weights keeps the 0 to 1 scale: four octaves weigh 1 + 0.5 + 0.25 +
        // 0.125 = 1.875. Zero octaves would give 0 / 0.
        sum += total / wsum;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_OctavePerlin)->Arg(1)->Arg(4);
BENCHMARK(BM_ReferenceOctaves)->Arg(1)->Arg(4);
VELMIO_COMPARE("BM_OctavePerlin/1", "BM_ReferenceOctaves/1");
VELMIO_COMPARE("BM_OctavePerlin/4", "BM_ReferenceOctaves/4");

}  // namespace
