// The benchmark counters: switching, bounds, the sums and their 32-bit reading, group clears,
// and the order of the time reads, all under an injected clock.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench_fake_clock.h"
#include "dizov/diag/bench_counter.h"

namespace {

using diag_test::FakeTime;
using diag_test::FakeTimeScope;
using kelm::CDizovBench;

// Sums of every counter, to see exactly what an operation touched.
struct Sums {
  std::vector<int> ms;
  std::vector<int64_t> clock;
  // Reads through Ms and Clock, which have to work while counting is off, because some snapshots
  // are taken in that state.
  explicit Sums(const CDizovBench& b) {
    for (int i = 0; i < kelm::BENCH_COUNT; ++i) {
      ms.push_back(b.Ms(i));
      clock.push_back(b.Clock(i));
    }
  }
  bool operator==(const Sums&) const = default;
};

// A fresh set per test: start values 0, sums 0, off.
class DizovBenchTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each TEST_F, so no sum or start value passes from one test
  // to the next.
  std::unique_ptr<CDizovBench> bench_ = std::make_unique<CDizovBench>();
  // The fake tick starts at 1000 and the fake clock at 50000. Both differ from the stored start
  // value 0, so a span with no Begin shows up as a large number.
  FakeTimeScope time_{1000, 50000};
};

// This holds in any test order because the threaded test that also uses the global set switches it
// off and clears it before it ends.
TEST(DizovBenchGlobal, OneConstantSetThatStartsOffAndEmpty) {
  EXPECT_EQ(kelm::DizovBench(), kelm::DizovBench());
  EXPECT_EQ(kelm::DizovBench(), &kelm::gDizovBench);
  EXPECT_FALSE(kelm::DizovBench()->Enabled());
  for (int i = 0; i < kelm::BENCH_COUNT; ++i) {
    EXPECT_EQ(kelm::DizovBench()->Ms(i), 0);
    EXPECT_EQ(kelm::DizovBench()->Clock(i), 0);
  }
}

TEST_F(DizovBenchTest, WhileOffBeginEndAndIncChangeNothingAndReadsStillWork) {
  bench_->SetEnabled(true);
  // Two counts give the snapshot a non-zero value, so the test would also notice an accidental
  // clear while off.
  bench_->Inc(5);
  bench_->Inc(5);
  bench_->SetEnabled(false);
  const Sums before(*bench_);
  FakeTime::recordReads = true;
  bench_->Begin(5);
  FakeTime::tick += 40;
  FakeTime::clock += 400;
  bench_->End(5);
  bench_->Inc(5);
  EXPECT_EQ(FakeTime::reads, "") << "no clock is read while off";
  EXPECT_EQ(Sums(*bench_), before);
  EXPECT_EQ(bench_->Ms(5), 2);
  EXPECT_EQ(bench_->Clock(5), 2);
}

TEST_F(DizovBenchTest, SpansSumTicksAndClocksAndIncAddsOneToBoth) {
  bench_->SetEnabled(true);
  bench_->Begin(17);
  FakeTime::tick += 7;
  FakeTime::clock += 700;
  bench_->End(17);
  bench_->Begin(17);
  FakeTime::tick += 3;
  FakeTime::clock += 300;
  bench_->End(17);
  EXPECT_EQ(bench_->Ms(17), 10);
  EXPECT_EQ(bench_->Clock(17), 1000);
  for (int k = 0; k < 3; ++k) bench_->Inc(33);
  EXPECT_EQ(bench_->Ms(33), 3);
  EXPECT_EQ(bench_->Clock(33), 3);
  bench_->Inc(33, 40);  // a count gathered locally, added at once
  EXPECT_EQ(bench_->Ms(33), 43);
  EXPECT_EQ(bench_->Clock(33), 43);
  // Blanking the two counters used and comparing the rest with a new set shows that no other
  // counter was touched.
  Sums only(*bench_);
  only.ms[17] = only.ms[33] = 0;
  only.clock[17] = only.clock[33] = 0;
  EXPECT_EQ(only, Sums(CDizovBench()));
}

TEST_F(DizovBenchTest, BeginReadsTheTickThenTheClockAndEndDoesTheSame) {
  bench_->SetEnabled(true);
  // The fake time appends one letter per read, t for the tick and c for the clock, so the string
  // gives both the number and the order of the reads.
  FakeTime::recordReads = true;
  bench_->Begin(0);
  EXPECT_EQ(FakeTime::reads, "tc");
  bench_->End(0);
  EXPECT_EQ(FakeTime::reads, "tctc");
  bench_->Inc(0);
  EXPECT_EQ(FakeTime::reads, "tctc") << "Inc reads no clock";
}

TEST_F(DizovBenchTest, IndicesOutsideTheRangeAreIgnoredAndReadAsZero) {
  bench_->SetEnabled(true);
  // With 1 in each counter, a call with a bad index that cleared or raised a real one would break
  // the comparison at the end.
  for (int i = 0; i < kelm::BENCH_COUNT; ++i) bench_->Inc(i);
  const Sums before(*bench_);
  FakeTime::recordReads = true;
  // BENCH_COUNT is the first index past the end, so it checks the upper bound exactly; -1 does the
  // same for the lower one.
  for (int i : {int{kelm::BENCH_COUNT}, -1, 1000, INT_MIN, INT_MAX}) {
    bench_->Begin(i);
    FakeTime::tick += 5;
    bench_->End(i);
    bench_->Inc(i);
    bench_->Clear(i);
    EXPECT_EQ(bench_->Ms(i), 0) << i;
    EXPECT_EQ(bench_->Clock(i), 0) << i;
  }
  EXPECT_EQ(FakeTime::reads, "");
  EXPECT_EQ(Sums(*bench_), before);
}

TEST_F(DizovBenchTest, MsIsTheLow32BitsAsASignedIntAndClockIsWhole) {
  bench_->SetEnabled(true);
  struct Case {
    uint64_t span;
    int ms;
  };
  // Ms keeps the low 32 bits and reads them as signed: 2^32 + 5 gives 5, 2^31 sets only the sign
  // bit and gives INT_MIN, and 0xFFFFFFFF gives -1. Clock returns each span whole.
  const Case cases[] = {
      {(uint64_t{1} << 32) + 5, 5},
      {uint64_t{1} << 31, INT_MIN},
      {0xFFFFFFFFu, -1},
      {0x7FFFFFFFu, INT_MAX},
  };
  for (const Case& c : cases) {
    bench_->Clear(40);
    bench_->Begin(40);
    FakeTime::tick += c.span;
    FakeTime::clock += c.span;
    bench_->End(40);
    EXPECT_EQ(bench_->Ms(40), c.ms) << c.span;
    EXPECT_EQ(bench_->Clock(40), int64_t(c.span)) << c.span;
  }
}

TEST_F(DizovBenchTest, ClearsKeepStartValuesSoAnEndAfterAClearAddsTheWholeSpan) {
  bench_->SetEnabled(true);
  for (int i = 0; i < kelm::BENCH_COUNT; ++i) bench_->Inc(i);
  // Index 45 lies inside the bucket group, 44 to 52. Its start is stored as tick 1000, and the
  // clear at tick 1012 zeroes the sum but not that start, so End still adds 12. The 1 from Inc is
  // gone, otherwise the result would be 13.
  bench_->Begin(45);
  FakeTime::tick += 12;
  FakeTime::clock += 120;
  bench_->ClearBucket();
  for (int i = 44; i <= 52; ++i) EXPECT_EQ(bench_->Ms(i), 0) << i;
  // The neighbours on both sides keep their 1, so the clear stops at the ends of its range.
  EXPECT_EQ(bench_->Ms(43), 1);
  EXPECT_EQ(bench_->Ms(53), 1);
  bench_->End(45);
  EXPECT_EQ(bench_->Ms(45), 12);
  EXPECT_EQ(bench_->Clock(45), 120);
}

TEST_F(DizovBenchTest, ASecondBeginRestartsTheSpan) {
  bench_->SetEnabled(true);
  bench_->Begin(3);
  FakeTime::tick += 100;
  FakeTime::clock += 1000;
  // This Begin replaces the start 1000 with 1100, so End at 1104 adds 4 and the first 100 ticks
  // are lost. Spans of one index don't nest.
  bench_->Begin(3);
  FakeTime::tick += 4;
  FakeTime::clock += 40;
  bench_->End(3);
  EXPECT_EQ(bench_->Ms(3), 4);
  EXPECT_EQ(bench_->Clock(3), 40);
}

TEST_F(DizovBenchTest, AnEndWithoutBeginAddsTheTimeSinceTheStoredStart) {
  bench_->SetEnabled(true);
  bench_->End(8);  // start values are 0 before the first Begin
  EXPECT_EQ(bench_->Ms(8), 1000);
  EXPECT_EQ(bench_->Clock(8), 50000);
  bench_->Clear(8);
  bench_->Begin(8);
  FakeTime::tick += 6;
  FakeTime::clock += 60;
  bench_->End(8);
  FakeTime::tick += 6;
  FakeTime::clock += 60;
  // End leaves the stored start in place. The first End adds 1006 - 1000 = 6 and this one 1012 -
  // 1000 = 12, so the sum is 18 and the first 6 ticks count twice.
  bench_->End(8);  // again from the same start
  EXPECT_EQ(bench_->Ms(8), 6 + 12);
  EXPECT_EQ(bench_->Clock(8), 60 + 120);
}

TEST_F(DizovBenchTest, SwitchingNeverClearsAndASpanEndedWhileOffIsDropped) {
  bench_->SetEnabled(true);
  bench_->Inc(20);
  bench_->Begin(21);
  FakeTime::tick += 9;
  bench_->SetEnabled(false);
  // The switch is checked at End as well, so the 9 ticks are dropped even though Begin ran while
  // on. Turning it on again doesn't bring them back, while the count at 20 survives both switches.
  bench_->End(21);
  bench_->SetEnabled(true);
  EXPECT_TRUE(bench_->Enabled());
  EXPECT_EQ(bench_->Ms(20), 1);
  EXPECT_EQ(bench_->Ms(21), 0);
}

// Each group clear zeroes exactly its counters.
TEST_F(DizovBenchTest, EveryGroupClearZeroesExactlyItsRange) {
  struct Group {
    const char* name;
    // A member function pointer, so one loop can run each clear on its own set. The range that
    // follows includes both ends.
    void (CDizovBench::*clear)();
    int first, last;
  };
  const Group groups[] = {
      {"UV", &CDizovBench::ClearUV, 0, 10},          {"Brush", &CDizovBench::ClearBrush, 11, 15},
      {"MB", &CDizovBench::ClearMB, 16, 22},         {"MBD", &CDizovBench::ClearMBD, 23, 33},
      {"WCE", &CDizovBench::ClearWCE, 34, 38},       {"Pen", &CDizovBench::ClearPen, 39, 40},
      {"Vlp", &CDizovBench::ClearVlp, 41, 43},       {"Bucket", &CDizovBench::ClearBucket, 44, 52},
      {"Float", &CDizovBench::ClearFloat, 53, 59},   {"Trans", &CDizovBench::ClearTrans, 60, 65},
      {"Lasso", &CDizovBench::ClearLasso, 66, 68},   {"Closed", &CDizovBench::ClearClosed, 69, 74},
      {"Fill", &CDizovBench::ClearFill, 75, 80},     {"Active", &CDizovBench::ClearActive, 81, 86},
      {"LoadTip", &CDizovBench::ClearLoadTip, 87, 90}, {"All", &CDizovBench::ClearAll, 0, 90},
  };
  for (const Group& g : groups) {
    // A new set for each group, since a shared one would still hold the zeros of the previous
    // clear.
    CDizovBench b;
    b.SetEnabled(true);
    for (int i = 0; i < kelm::BENCH_COUNT; ++i) b.Inc(i);
    (b.*g.clear)();
    for (int i = 0; i < kelm::BENCH_COUNT; ++i) {
      const int expected = i >= g.first && i <= g.last ? 0 : 1;
      EXPECT_EQ(b.Ms(i), expected) << g.name << " " << i;
      EXPECT_EQ(b.Clock(i), expected) << g.name << " " << i;
    }
  }
  // The groups cover every counter once.
  std::vector<int> covered(kelm::BENCH_COUNT, 0);
  for (const Group& g : groups) {
    // ClearAll spans the whole range and would count each index a second time.
    if (g.clear == &CDizovBench::ClearAll) continue;
    for (int i = g.first; i <= g.last; ++i) ++covered[size_t(i)];
  }
  // A counter in no group would show 0 here and one in two groups 2, so a new counter must go into
  // exactly one group's range.
  EXPECT_EQ(covered, std::vector<int>(kelm::BENCH_COUNT, 1));
}

// Checked at compile time. Several of these constants are the ends of ranges in the group table
// above, for example 10 ends UV and 11 starts Brush, so moving a constant means updating both
// tests.
TEST(DizovBenchIndexConstants, NameTheTableOfSteps) {
  static_assert(kelm::BENCH_UV_POST == 10 && kelm::BENCH_BRUSH_DRAW == 11);
  static_assert(kelm::BENCH_MBD_ALL == 23 && kelm::BENCH_MBD_DRAW_TIMES == 33);
  static_assert(kelm::BENCH_BUCKET_PRE == 44 && kelm::BENCH_BUCKET_FILL == 52);
  static_assert(kelm::BENCH_CLOSED_BUCKET_TIMES == 72 && kelm::BENCH_CLOSED_BUCKET2_TIMES == 74);
  static_assert(kelm::BENCH_LOADTIP_MATERIAL_VLP == 90 && kelm::BENCH_COUNT == 91);
}

// Many threads counting one index at once: every Inc lands, with the real clock.
TEST(DizovBenchThreads, EightThreadsOfAMillionIncSumExactly) {
  CDizovBench bench;
  bench.SetEnabled(true);
  constexpr int kThreads = 8;
  constexpr int kIncs = 1000000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&bench] {
      for (int k = 0; k < kIncs; ++k) bench.Inc(kelm::BENCH_MBD_DRAW_TIMES);
    });
  }
  for (std::thread& t : threads) t.join();
  // The expected 8000000 fits in an int, so Ms and Clock must agree. An Inc that read, added and
  // wrote back in separate steps could lose counts here and fall short.
  EXPECT_EQ(bench.Ms(kelm::BENCH_MBD_DRAW_TIMES), kThreads * kIncs);
  EXPECT_EQ(bench.Clock(kelm::BENCH_MBD_DRAW_TIMES), int64_t{kThreads} * kIncs);
}

// Overlapping spans of one index on several threads, with readers and clears beside them: the
// sums are approximate by design, but nothing may race.
TEST(DizovBenchThreads, OverlappingSpansReadsAndClearsFromManyThreads) {
  // Works on the global set, so it clears the sums first and has to leave the set off and empty
  // for the test that expects it that way.
  CDizovBench& bench = *kelm::DizovBench();
  bench.ClearAll();
  bench.SetEnabled(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&bench] {
      for (int k = 0; k < 20000; ++k) {
        bench.Begin(kelm::BENCH_MBD_BLT);
        bench.End(kelm::BENCH_MBD_BLT);
        bench.Inc(kelm::BENCH_MBD_DRAW_TIMES);
      }
    });
  }
  threads.emplace_back([&bench] {
    for (int k = 0; k < 2000; ++k) {
      (void)bench.Ms(kelm::BENCH_MBD_BLT);
      (void)bench.Clock(kelm::BENCH_MBD_BLT);
      // Zeroes the group that the other threads are counting in, so the sums left after the joins
      // can't be predicted and none is checked before the final clear.
      bench.ClearMBD();
    }
  });
  // All threads must be done before the switch and the clear below; a late Inc could otherwise
  // land after ClearAll and break the final check for 0.
  for (std::thread& t : threads) t.join();
  bench.SetEnabled(false);
  bench.ClearAll();
  EXPECT_EQ(bench.Ms(kelm::BENCH_MBD_DRAW_TIMES), 0);
}

}  // namespace
