#include "kelm/base/run_claim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"

namespace kelm {
namespace {

// Every read of the clock is 1 s after the last, so that every progress report is due.
std::atomic<uint64_t> gClaimTick{0};
uint64_t ClaimTick() { return gClaimTick.fetch_add(1000) + 1000; }

// Saves and restores the process-wide state these tests change.
class ClaimState : public testing::Test {
 protected:
  void SetUp() override {
    userLimit_ = NMaxThreadAuto() ? 0 : NMaxThread();
    multi_ = NMultiThread();
    tick_ = SetTickSource(&ClaimTick);
    jobHook_ = NSetJobStartHook(nullptr);
    serialBelow_ = NSetRunSerialBelowNs(kRunSerialBelowNs);
    runClock_ = NSetRunClock(nullptr);
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
    NSetMultiThread(true);
  }
  void TearDown() override {
    NSetMaxThread(userLimit_);
    NSetMultiThread(multi_);
    SetTickSource(tick_);
    NSetJobStartHook(jobHook_);
    NSetRunSerialBelowNs(serialBelow_);
    NSetRunClock(runClock_);
    CCallbackInfo::gLastCallbacked = 0;
  }
  int userLimit_ = 0;
  bool multi_ = true;
  TTickSource tick_ = nullptr;
  TJobStartHook jobHook_ = nullptr;
  int64_t serialBelow_ = 0;
  TRunClock runClock_ = nullptr;
};

using RunClaimThreads = ClaimState;
using RunClaimProgress = ClaimState;

// Each item runs exactly once, in a slot below the limit that no other running call holds,
// whether the runner keeps the batch on the calling thread or hands it out.
TEST_F(RunClaimThreads, EveryItemOnceInASlotOfItsOwn) {
  for (const int limit : {1, 2, 3, 8, 16}) {
    for (const int64_t n : {int64_t{0}, int64_t{1}, int64_t{limit - 1}, int64_t{limit},
                            int64_t{limit + 1}, int64_t{300}}) {
      for (const int64_t serialBelow : {int64_t{0}, kRunSerialBelowNs}) {
        NSetMaxThread(limit);
        NSetRunSerialBelowNs(serialBelow);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(n));
        std::vector<std::atomic<bool>> busy(kRunMaxThread);
        std::atomic<int> overlaps{0}, badSlots{0};
        const bool ok = NRunClaimed(n, 0, nullptr, [&](int64_t i, int slot) {
          if (slot < 0 || slot >= limit) {
            ++badSlots;
            return;
          }
          if (busy[size_t(slot)].exchange(true)) ++overlaps;
          std::this_thread::yield();  // let another thread try the slot while it is held
          ++runs[size_t(i)];
          busy[size_t(slot)] = false;
        });
        EXPECT_TRUE(ok);
        int wrong = 0;
        for (const auto& r : runs) wrong += r.load() != 1;
        const auto where = testing::Message() << "limit " << limit << " items " << n
                                              << " serial below " << serialBelow;
        EXPECT_EQ(wrong, 0) << where;
        EXPECT_EQ(overlaps.load(), 0) << where;
        EXPECT_EQ(badSlots.load(), 0) << where;
      }
    }
  }
}

// A job held back before its first item (a worker that wakes late, or loses its processor)
// leaves every item to the jobs that run: the run does not wait for it to take a share.
std::atomic<int64_t> gItemsDone{0};
int64_t gItems = 0;
void HoldBackAllButSlotZero(int slot) {
  if (slot == 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (gItemsDone.load() < gItems && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TEST_F(RunClaimThreads, AJobHeldBackLeavesItsItemsToTheOthers) {
  NSetRunSerialBelowNs(0);  // hand the batch out whatever earlier runs measured
  for (const int limit : {2, 3, 8}) {
    NSetMaxThread(limit);
    gItems = 64;
    gItemsDone = 0;
    NSetJobStartHook(&HoldBackAllButSlotZero);
    std::vector<int> slotOf(size_t(gItems), -1);
    NRunClaimed(gItems, 0, nullptr, [&](int64_t i, int slot) {
      slotOf[size_t(i)] = slot;
      ++gItemsDone;
    });
    NSetJobStartHook(nullptr);
    EXPECT_EQ(gItemsDone.load(), gItems);
    int elsewhere = 0;
    for (const int s : slotOf) elsewhere += s != 0;
    EXPECT_EQ(elsewhere, 0) << "limit " << limit;
  }
}

std::vector<double> gClaimPercents;
std::atomic<int> gClaimReports{0};  // what other threads may read of gClaimPercents
int gClaimStopAt = 0;
bool RecordClaimPercent(CCallbackInfo info) {
  gClaimPercents.push_back(info.percent);
  ++gClaimReports;
  return int(gClaimPercents.size()) != gClaimStopAt;
}

// On one thread every item reports; a cancel lets no further item start.
TEST_F(RunClaimProgress, ReportsEachItemAndCancelsBetweenItems) {
  NSetMaxThread(1);
  gClaimPercents.clear();
  gClaimStopAt = 0;
  int ran = 0;
  EXPECT_TRUE(NRunClaimed(4, 0, &RecordClaimPercent, [&](int64_t, int) { ++ran; }));
  EXPECT_EQ(ran, 4);
  EXPECT_EQ(gClaimPercents, (std::vector<double>{25, 50, 75, 100}));

  gClaimPercents.clear();
  gClaimStopAt = 3;
  ran = 0;
  EXPECT_FALSE(NRunClaimed(10, 0, &RecordClaimPercent, [&](int64_t, int) { ++ran; }));
  EXPECT_EQ(ran, 3);
}

// Threaded, the calling thread's first report cancels: the run ends early and says so. Items
// on workers wait (up to 5 s) for that report, so that the calling thread runs an item first
// however long a busy machine keeps it from the processor.
TEST_F(RunClaimThreads, CancelStopsTheOtherJobsToo) {
  NSetRunSerialBelowNs(0);
  NSetMaxThread(4);
  gClaimPercents.clear();
  gClaimReports = 0;
  gClaimStopAt = 1;
  std::atomic<int> ran{0};
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_FALSE(NRunClaimed(10'000, 0, &RecordClaimPercent, [&](int64_t, int) {
    ++ran;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::this_thread::get_id() != caller && gClaimReports.load() == 0 &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }));
  EXPECT_EQ(gClaimPercents.size(), 1u);
  EXPECT_LT(ran.load(), 10'000);
}

// An item that throws: the exception reaches the caller, no item runs twice, and no item
// starts after the throw on the thread that threw it (nor, once they see it, on the others).
TEST_F(RunClaimThreads, AThrowingItemReachesTheCaller) {
  for (const int limit : {1, 2, 8}) {
    for (const int64_t serialBelow : {int64_t{0}, kRunSerialBelowNs}) {
      NSetMaxThread(limit);
      NSetRunSerialBelowNs(serialBelow);
      constexpr int64_t kItems = 200;
      std::vector<std::atomic<int>> runs(static_cast<size_t>(kItems));
      EXPECT_THROW(NRunClaimed(kItems, 0, nullptr,
                               [&](int64_t i, int) {
                                 ++runs[size_t(i)];
                                 if (i == 5) throw std::runtime_error("item 5");
                               }),
                   std::runtime_error);
      int twice = 0, ran = 0;
      for (const auto& r : runs) {
        twice += r.load() > 1;
        ran += r.load();
      }
      EXPECT_EQ(twice, 0) << "limit " << limit;
      EXPECT_EQ(runs[5].load(), 1) << "limit " << limit;
      if (limit == 1) {
        EXPECT_EQ(ran, 6) << "serial: nothing after the throw";
      }
    }
  }
}

// The runner's clock in the test below: it moves only by the items the calling thread runs, so
// that what the runner learns does not depend on how busy the machine is.
std::atomic<int64_t> gClaimNowNs{0};
int64_t ClaimRunClock() { return gClaimNowNs.load(); }

// One call site, so that every call runs the same job function of the runner. Each item costs
// `ms` on the calling thread. Returns how many batches the runner handed out.
int64_t ClaimTaking(int64_t items, int ms) {
  const std::thread::id caller = std::this_thread::get_id();
  const int64_t before = NRunCallerCounts().handOuts;
  NRunClaimed(items, 0, nullptr, [&](int64_t, int) {
    if (std::this_thread::get_id() == caller) gClaimNowNs += int64_t{ms} * 1'000'000;
  });
  return NRunCallerCounts().handOuts - before;
}

TEST_F(RunClaimThreads, AClaimedRunThatRanOnTheCallerIsHandedOutOnceItsItemsProveLong) {
  // Run on the calling thread alone, a claimed batch is one job that claims every item and others
  // that find none left. What the runner learns must still be the batch's work: learned as
  // nearly free, a claimed run that had once run alone stayed there, as 4096x4096 blits did after
  // smaller ones in the same process.
  NSetMaxThread(4);
  NRunForgetCosts();
  NSetRunClock(&ClaimRunClock);
  EXPECT_EQ(ClaimTaking(64, 0), 1);  // cost unknown: handed out
  EXPECT_EQ(ClaimTaking(64, 0), 0);  // free: on the calling thread alone
  // Guessed free, 16 ms: on the calling thread alone. The guess is the lower of the costs of the
  // last two batches, so the next run is guessed free too; the one after is handed out.
  EXPECT_EQ(ClaimTaking(8, 2), 0);
  ClaimTaking(8, 2);
  EXPECT_EQ(ClaimTaking(8, 2), 1) << "a run of 16 ms stayed on the calling thread";
}

}  // namespace
}  // namespace kelm
