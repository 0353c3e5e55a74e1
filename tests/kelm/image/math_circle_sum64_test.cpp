// The lanes form of the circle pick-up's 64-bit colour sums against the plain loop.
#include "kelm/image/math_circle_sum64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace kelm {
namespace {

using circle_sample_detail::TColourSum64Fn;

// Runs of every length up to 144 (a tile row's piece is at most 128) at every start in a block
// of four, alone and after other runs in one call, of random pixels, of pixels at the largest
// values (products of 2^32 - 2^17 + 1 that 32-bit sums would wrap), of transparent ones and of
// alpha edges; the sums are added to sums already held.
TEST(CircleSum64Lanes, EveryRunMatchesThePlainLoop) {
  const TColourSum64Fn lanes = circle_sample_detail::ColourSum64For(1);
  if (lanes == nullptr) GTEST_SKIP() << "no AVX2";
  const TColourSum64Fn plain = circle_sample_detail::ColourSum64For(0);
  std::mt19937 rng(31337);
  std::vector<TBpp64> px(144 + 4);
  for (int kind = 0; kind < 4; ++kind) {  // random, largest, transparent, alpha edges
    for (TBpp64& p : px) {
      const uint32_t r = rng(), q = rng();
      p = TBpp64{uint16_t(r), uint16_t(r >> 16), uint16_t(q), uint16_t(q >> 16)};
      if (kind == 1) p = TBpp64{65535, 65535, 65535, 65535};
      if (kind == 2) p.a = 0;
      if (kind == 3) p.a = r % 3 == 0 ? 0 : r % 3 == 1 ? 65535 : 1;
    }
    for (int start = 0; start < 4; ++start) {
      for (int n = 0; n <= 144; ++n) {
        // The run alone, then after three others (of 5, 0 and 130 pixels) in one call.
        const TBpp64* runs[4] = {px.data() + start, px.data() + 3, px.data(), px.data() + 1};
        const int lengths[4] = {n, 5, 0, 130};
        for (const int count : {1, 4}) {
          uint64_t want[4] = {~0ull - 5, 7, 1ull << 40, 3}, got[4] = {want[0], want[1], want[2], want[3]};
          plain(runs, lengths, count, want);
          lanes(runs, lengths, count, got);
          for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(got[k], want[k]) << "kind " << kind << " start " << start << " n " << n << " runs " << count
                                       << " sum " << k;
          }
        }
      }
    }
  }
}

// The plain loop itself at the largest values: each channel's sum is n·65535², the alpha's
// n·65535, over runs of 128 and 3 pixels.
TEST(CircleSum64Lanes, PlainLoopSumsTheProducts) {
  const std::vector<TBpp64> px(128, TBpp64{65535, 1, 0, 65535});
  const TBpp64* runs[2] = {px.data(), px.data() + 5};
  const int lengths[2] = {128, 3};
  uint64_t s[4] = {0, 0, 0, 0};
  circle_sample_detail::ColourSum64For(0)(runs, lengths, 2, s);
  EXPECT_EQ(s[0], 131ull * 65535 * 65535);
  EXPECT_EQ(s[1], 131ull * 65535);
  EXPECT_EQ(s[2], 0u);
  EXPECT_EQ(s[3], 131ull * 65535);
}

}  // namespace
}  // namespace kelm
