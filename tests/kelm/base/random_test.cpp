#include "kelm/base/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kelm {
namespace {

TEST(Random, SeedOneGivesTheKnownSequence) {
  NRandSeed(1);
  EXPECT_EQ(NRand(), 130);
  EXPECT_EQ(NRand(), 10982);
  EXPECT_EQ(NRand(), 1090);
  // Only the low 32 bits of the seed count.
  NRandSeed(0x1234567800000001ull);
  EXPECT_EQ(NRand(), 130);
  EXPECT_EQ(NRandMax(), 32767);
}

TEST(Random, SequenceFollowsTheRecurrence) {
  NRandSeed(0xDEADBEEF);
  uint32_t s = 0xDEADBEEFu * 22695477u + 1u;
  int lo = 32767, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    s = s * 22695477u + 1u;
    const int v = NRand();
    ASSERT_EQ(v, int((s >> 16) & 0x7FFF)) << i;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
}

TEST(Random, DoublesAreScaledDraws) {
  NRandSeed(42);
  std::vector<int> draws;
  for (int i = 0; i < 3; ++i) draws.push_back(NRand());
  NRandSeed(42);
  EXPECT_EQ(FRand(), draws[0] / 32767.0);
  EXPECT_EQ(FRand(-2.0, 6.0), -2.0 + draws[1] / 32767.0 * 8.0);
  EXPECT_EQ(FRand(5.0, 5.0), 5.0);
  (void)draws[2];

  // GRand sums 48 centred draws in order.
  NRandSeed(9);
  double s = 0;
  for (int i = 0; i < 48; ++i) s += NRand() / 32767.0 - 0.5;
  NRandSeed(9);
  EXPECT_EQ(GRand(10.0, 3.0), s * 3.0 * 0.5 + 10.0);
}

TEST(Random, GaussianHasTheAskedMeanAndDeviation) {
  NRandSeed(2026);
  const int n = 20000;
  double sum = 0, sq = 0;
  for (int i = 0; i < n; ++i) {
    const double g = GRand(5.0, 2.0);
    sum += g;
    sq += g * g;
  }
  const double mean = sum / n;
  const double sd = std::sqrt(sq / n - mean * mean);
  EXPECT_NEAR(mean, 5.0, 0.05);
  EXPECT_NEAR(sd, 2.0, 0.05);
}

// In a fresh process the main thread starts where NRandSeed(1) leaves it. The "threadsafe"
// death-test style re-runs this test in a new process, so nothing has drawn before.
TEST(RandomDeathTest, MainThreadStartsSeededWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int first = NRand();
        const int second = NRand();
        std::_Exit(first == 130 && second == 10982 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(RandomThreads, EachThreadHasItsOwnState) {
  NRandSeed(1);
  EXPECT_EQ(NRand(), 130);  // the main thread's state, advanced once

  std::vector<int> unseeded, seeded;
  std::thread worker([&] {
    unseeded.push_back(NRand());  // a new thread starts at state 1
    unseeded.push_back(NRand());
    NRandSeed(1);
    seeded.push_back(NRand());
    seeded.push_back(NRand());
  });
  worker.join();
  EXPECT_EQ(unseeded, (std::vector<int>{346, 130}));
  EXPECT_EQ(seeded, (std::vector<int>{130, 10982}));

  // The worker's draws left the main thread's sequence alone.
  EXPECT_EQ(NRand(), 10982);

  // Seeded threads running together repeat their sequences exactly.
  std::vector<std::vector<int>> out(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&out, t] {
      NRandSeed(uint64_t(t % 2));
      for (int i = 0; i < 10000; ++i) out[size_t(t)].push_back(NRand());
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 2; t < 8; ++t) EXPECT_EQ(out[size_t(t)], out[size_t(t % 2)]) << t;
}

TEST(RandomWeight, PicksByRunningIntervals) {
  CRandWeight w;
  EXPECT_EQ(w.Index(12345), 0);  // no weights

  w.Add(1);
  w.Add(0);
  w.Add(3);
  const int want[] = {0, 2, 2, 2, 0, 2, 2, 2};
  for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(w.Index(v), want[v]) << v;
  EXPECT_EQ(w.Index(0xFFFFFFFFu), int(0xFFFFFFFFu % 4 == 0 ? 0 : 2));

  w.Clear();
  w.Add(0);
  w.Add(0);
  EXPECT_EQ(w.Index(7), 0);  // all weights 0

  w.Clear();
  w.Add(2);
  w.Add(5);
  w.Add(1);
  int counts[3] = {};
  for (uint32_t v = 0; v < 8000; ++v) ++counts[w.Index(v)];
  EXPECT_EQ(counts[0], 2000);
  EXPECT_EQ(counts[1], 5000);
  EXPECT_EQ(counts[2], 1000);
}

TEST(RandomWeight, TotalsPastTwoToTheThirtyTwoDoNotWrap) {
  // A 32-bit total would wrap to 2 and send every value to index 0 or past the end.
  CRandWeight w;
  w.Add(0xFFFFFFFFu);
  w.Add(3);
  EXPECT_EQ(w.Index(0), 0);
  EXPECT_EQ(w.Index(0xFFFFFFFEu), 0);
  EXPECT_EQ(w.Index(0xFFFFFFFFu), 1);
}

}  // namespace
}  // namespace kelm
