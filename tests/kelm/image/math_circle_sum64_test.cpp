// The lanes form of the circle pick-up's 64-bit colour sums against the plain loop.
#include "kelm/image/math_circle_sum64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace kelm {
namespace {

using circle_sample_detail::TColourSum64Fn;

// Runs of every length up to 140 (a tile row's piece is at most 128) at every start in a block
// of four, of random pixels, of pixels at the largest values (products of 2^32 - 2^17 + 1 that
// 32-bit sums would wrap), and of transparent ones; the sums are added to sums already held.
TEST(CircleSum64Lanes, EveryRunMatchesThePlainLoop) {
  const TColourSum64Fn lanes = circle_sample_detail::ColourSum64For(1);
  if (lanes == nullptr) GTEST_SKIP() << "no AVX2";
  const TColourSum64Fn plain = circle_sample_detail::ColourSum64For(0);
  std::mt19937 rng(31337);
  std::vector<TBpp64> px(144 + 4);
  for (int kind = 0; kind < 4; ++kind) {  // random, largest, transparent, mixed alpha edges
    for (TBpp64& p : px) {
      const uint32_t r = rng(), q = rng();
      p = TBpp64{uint16_t(r), uint16_t(r >> 16), uint16_t(q), uint16_t(q >> 16)};
      if (kind == 1) p = TBpp64{65535, 65535, 65535, 65535};
      if (kind == 2) p.a = 0;
      if (kind == 3) p.a = r % 3 == 0 ? 0 : r % 3 == 1 ? 65535 : 1;
    }
    for (int start = 0; start < 4; ++start) {
      for (int n = 0; n <= 144; ++n) {
        uint64_t want[4] = {~0ull - 5, 7, 1ull << 40, 3}, got[4] = {want[0], want[1], want[2], want[3]};
        plain(px.data() + start, n, want);
        lanes(px.data() + start, n, got);
        for (int k = 0; k < 4; ++k) {
          ASSERT_EQ(got[k], want[k]) << "kind " << kind << " start " << start << " n " << n << " sum " << k;
        }
      }
    }
  }
}

// The plain loop itself at the largest values: each channel's sum is n·65535², the alpha's n·65535.
TEST(CircleSum64Lanes, PlainLoopSumsTheProducts) {
  const std::vector<TBpp64> px(128, TBpp64{65535, 1, 0, 65535});
  uint64_t s[4] = {0, 0, 0, 0};
  circle_sample_detail::ColourSum64For(0)(px.data(), 128, s);
  EXPECT_EQ(s[0], 128ull * 65535 * 65535);
  EXPECT_EQ(s[1], 128ull * 65535);
  EXPECT_EQ(s[2], 0u);
  EXPECT_EQ(s[3], 128ull * 65535);
}

}  // namespace
}  // namespace kelm
