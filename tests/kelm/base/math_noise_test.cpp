#include "kelm/base/math_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Reference improved noise as published (2002): floor-based cells, the quintic fade, and the
// gradients written out as the twelve cube-edge vectors padded to sixteen, so that this does
// not share the bit-trick gradient selection of the code under test.
class ReferenceNoise {
 public:
  explicit ReferenceNoise(const int* perm256) {
    for (int i = 0; i < 256; ++i) p_[i] = p_[i + 256] = perm256[i];
  }
  double Noise(double x, double y, double z) const {
    const int X = static_cast<int>(std::floor(x)) & 255;
    const int Y = static_cast<int>(std::floor(y)) & 255;
    const int Z = static_cast<int>(std::floor(z)) & 255;
    return Cell(X, Y, Z, x - std::floor(x), y - std::floor(y), z - std::floor(z));
  }
  // The noise polynomial of one lattice cell at the given offsets from its low corner.
  double Cell(int X, int Y, int Z, double x, double y, double z) const {
    const double u = Fade(x), v = Fade(y), w = Fade(z);
    const int A = p_[X] + Y, AA = p_[A] + Z, AB = p_[A + 1] + Z;
    const int B = p_[X + 1] + Y, BA = p_[B] + Z, BB = p_[B + 1] + Z;
    return Lerp(w,
                Lerp(v, Lerp(u, G(p_[AA], x, y, z), G(p_[BA], x - 1, y, z)),
                     Lerp(u, G(p_[AB], x, y - 1, z), G(p_[BB], x - 1, y - 1, z))),
                Lerp(v, Lerp(u, G(p_[AA + 1], x, y, z - 1), G(p_[BA + 1], x - 1, y, z - 1)),
                     Lerp(u, G(p_[AB + 1], x, y - 1, z - 1), G(p_[BB + 1], x - 1, y - 1, z - 1))));
  }

 private:
  static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static double Lerp(double t, double a, double b) { return a + t * (b - a); }
  static double G(int hash, double x, double y, double z) {
    static const int kG[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                  {1, 0, 1},  {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                  {0, 1, 1},  {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                  {1, 1, 0},  {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};
    const int* g = kG[hash & 15];
    return g[0] * x + g[1] * y + g[2] * z;
  }
  int p_[512];
};

TEST(Perlin, BuiltInTableIsADoubledPermutation) {
  const int* p = kelm::PerlinPermutation();
  std::vector<int> first(p, p + 256);
  EXPECT_EQ(first[0], 151);
  EXPECT_EQ(first[5], 15);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(p[i], p[i + 256]) << i;
  std::sort(first.begin(), first.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(first[i], i);
}

TEST(Perlin, HalfAtLatticePointsWhateverThePermutation) {
  std::vector<int> shuffled(512);
  std::vector<int> base(256);
  for (int i = 0; i < 256; ++i) base[i] = 255 - i;
  std::mt19937 rng(7);
  std::shuffle(base.begin(), base.end(), rng);
  for (int i = 0; i < 512; ++i) shuffled[i] = base[i & 255];
  const int pts[][3] = {{0, 0, 0}, {1, 2, 3}, {-4, 7, -9}, {255, 256, 257}, {-300, 1000, 42}};
  for (const auto& q : pts) {
    EXPECT_EQ(kelm::Perlin(q[0], q[1], q[2], 0, nullptr), 0.5);
    EXPECT_EQ(kelm::Perlin(q[0], q[1], q[2], 0, shuffled.data()), 0.5);
    EXPECT_EQ(kelm::Perlin(q[0], q[1], q[2], 5, nullptr), 0.5);
  }
}

TEST(Perlin, MatchesTheReferenceForNonNegativeInputs) {
  const ReferenceNoise ref(kelm::PerlinPermutation());
  // The value the published reference prints for its own example call.
  EXPECT_NEAR(ref.Noise(3.14, 42, 7), 0.136919958784, 1e-12);
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> d(0, 600);
  for (int i = 0; i < 5000; ++i) {
    const double x = d(rng), y = d(rng), z = d(rng) * 0.1;
    ASSERT_NEAR(kelm::Perlin(x, y, z, 0, nullptr), (ref.Noise(x, y, z) + 1) * 0.5, 1e-12)
        << x << ' ' << y << ' ' << z;
  }
}

TEST(Perlin, NullAndExplicitBuiltInTableAgree) {
  std::vector<int> copy(kelm::PerlinPermutation(), kelm::PerlinPermutation() + 512);
  for (double x = -3.3; x < 3; x += 0.77)
    EXPECT_EQ(kelm::Perlin(x, 0.4 * x, 1.7, 0, nullptr), kelm::Perlin(x, 0.4 * x, 1.7, 0, copy.data()));
}

TEST(Perlin, RepeatsAfter256AndAfterThePeriod) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> d(0, 256);
  for (int i = 0; i < 500; ++i) {
    const double x = d(rng), y = d(rng), z = d(rng);
    const double v = kelm::Perlin(x, y, z, 0, nullptr);
    EXPECT_NEAR(kelm::Perlin(x + 256, y, z, 0, nullptr), v, 1e-9);
    EXPECT_NEAR(kelm::Perlin(x, y + 512, z + 256, 0, nullptr), v, 1e-9);
  }
  // Period 4, including the cell from 3 to 4 whose far corner wraps to 0.
  for (double x = 0; x < 8; x += 0.125) {
    const double y = 0.3 + x * 0.5, z = 1.6;
    EXPECT_NEAR(kelm::Perlin(x + 4, y, z, 4, nullptr), kelm::Perlin(x, y, z, 4, nullptr), 1e-9) << x;
    EXPECT_NEAR(kelm::Perlin(x, y + 8, z, 4, nullptr), kelm::Perlin(x, y, z, 4, nullptr), 1e-9) << x;
  }
  // Continuous across the wrap: just below 4 meets the value at 0.
  EXPECT_NEAR(kelm::Perlin(4 - 1e-9, 0.5, 0.5, 4, nullptr), kelm::Perlin(0, 0.5, 0.5, 4, nullptr), 1e-7);
}

TEST(Perlin, NegativeCoordinatesTruncateTowardZero) {
  // A negative coordinate stays in the cell of its truncated whole part (-1 & 255 = 255 for
  // -1.5) with a negative fraction: the cell's polynomial continued below its low corner.
  const ReferenceNoise ref(kelm::PerlinPermutation());
  const struct {
    double x, y, z;
    int cx, cy, cz;
    double fx, fy, fz;
  } cases[] = {
      {-0.25, 0.5, 0.5, 0, 0, 0, -0.25, 0.5, 0.5},
      {-1.5, 2.25, 3.75, 255, 2, 3, -0.5, 0.25, 0.75},
      {0.125, -7.75, -300.5, 0, 249, 212, 0.125, -0.75, -0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(kelm::Perlin(c.x, c.y, c.z, 0, nullptr),
                (ref.Cell(c.cx, c.cy, c.cz, c.fx, c.fy, c.fz) + 1) * 0.5, 1e-12)
        << c.x << " " << c.y << " " << c.z;
  }
  // And so differs from the floor-based grid.
  EXPECT_GT(std::fabs(kelm::Perlin(-0.25, 0.5, 0.5, 0, nullptr) - (ref.Noise(-0.25, 0.5, 0.5) + 1) * 0.5), 1e-6);
  // Beyond the int range the cells continue with the same period of 256.
  EXPECT_EQ(kelm::Perlin(2147483648.25, 1.5, 2.5, 0, nullptr), kelm::Perlin(2147483648.25 - 256, 1.5, 2.5, 0, nullptr));
  EXPECT_EQ(kelm::Perlin(-2147483648.25, 1.5, 2.5, 0, nullptr), kelm::Perlin(-2147483648.25 + 256, 1.5, 2.5, 0, nullptr));
  EXPECT_EQ(kelm::Perlin(1.5, 4294967296.75, 2.5, 3, nullptr), kelm::Perlin(1.5, 4294967296.75 - 3 * 1431655765.0, 2.5, 3, nullptr));
  // Far and non-finite coordinates neither overflow nor crash.
  EXPECT_TRUE(std::isfinite(kelm::Perlin(-1.5, -2.5, -1e12, 0, nullptr)));
  EXPECT_TRUE(std::isfinite(kelm::Perlin(1e300, -1e300, 3, 7, nullptr)));
  EXPECT_TRUE(std::isnan(kelm::Perlin(NAN, 0, 0, 0, nullptr)));
  EXPECT_TRUE(std::isnan(kelm::Perlin(INFINITY, 0, 0, 0, nullptr)));
}

TEST(OctavePerlin, CombinesOctavesAsAWeightedMean) {
  for (double x = 0.1; x < 20; x += 1.37) {
    const double y = x * 0.3, z = 2.2;
    EXPECT_EQ(kelm::OctavePerlin(x, y, z, 1, 0.5, 0, nullptr), kelm::Perlin(x, y, z, 0, nullptr));
    const double two = (kelm::Perlin(x, y, z, 8, nullptr) + 0.5 * kelm::Perlin(2 * x, 2 * y, 2 * z, 8, nullptr)) / 1.5;
    EXPECT_NEAR(kelm::OctavePerlin(x, y, z, 2, 0.5, 8, nullptr), two, 1e-15);
  }
}

TEST(OctavePerlin, NoOctaveOrCancellingWeightsGiveMidValueNotNaN) {
  EXPECT_EQ(kelm::OctavePerlin(1.3, 2.7, 0.5, 0, 0.5, 0, nullptr), 0.5);
  EXPECT_EQ(kelm::OctavePerlin(1.3, 2.7, 0.5, -3, 0.5, 0, nullptr), 0.5);
  EXPECT_EQ(kelm::OctavePerlin(1.3, 2.7, 0.5, 2, -1.0, 0, nullptr), 0.5);
}

// The row form gives OctavePerlin's doubles bit for bit: cloud rows (x0 + x / 512), fine steps
// where every point has its own cell, other permutations, and the inputs it hands to the
// per-point form (negative or far coordinates, no octave, cancelling weights).
TEST(OctavePerlin, RowMatchesPointByPoint) {
  std::vector<int> shuffled(256);
  for (int i = 0; i < 256; ++i) shuffled[size_t(i)] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  shuffled.insert(shuffled.end(), shuffled.begin(), shuffled.end());
  struct Case {
    double start, step, y;
    int n, octaves;
    double persistence;
    bool ownTable;
  };
  const Case cases[] = {
      {17, 1.0 / 512, 40.125, 700, 6, 0.6, false},  // the cloud filter's row
      {250, 1.0 / 200, 3.5, 300, 8, 1.0, false},     // crosses 256, where cells wrap
      {0, 0.73, 0.999, 333, 3, 0.5, true},           // a new cell at nearly every point
      {1, 1.0 / 512, -2.75, 100, 6, 0.5, false},     // negative y
      {3, 1.0 / 64, 9.5, 90, 31, 0.9, false},        // the highest octave just below 2^31
      {3, 1.0 / 64, 9.5, 90, 33, 0.9, false},        // past 2^31: point by point
      {-5, 0.25, 1.5, 40, 4, 0.5, false},            // negative x: point by point
      {2, 0.5, 1.5, 40, 0, 0.5, false},              // no octave
      {2, 0.5, 1.5, 40, 2, -1.0, false},             // cancelling weights
  };
  for (const Case& c : cases) {
    const int* perm = c.ownTable ? shuffled.data() : nullptr;
    std::vector<double> xs(size_t(c.n)), got(size_t(c.n));
    for (int k = 0; k < c.n; ++k) xs[size_t(k)] = c.start + k * c.step;
    kelm::OctavePerlinRow(xs.data(), c.n, c.y, c.octaves, c.persistence, perm, got.data());
    int bad = 0;
    for (int k = 0; k < c.n && bad < 3; ++k) {
      const double want = kelm::OctavePerlin(xs[size_t(k)], c.y, 0.0, c.octaves, c.persistence, 0, perm);
      if (got[size_t(k)] != want) {
        ++bad;
        ADD_FAILURE() << "start " << c.start << " octaves " << c.octaves << " point " << k << ": " << got[size_t(k)]
                      << " want " << want;
      }
    }
  }
}

}  // namespace
