// The release of freed heap memory: a request gives freed pages back to the system on the
// releaser's thread; requests made during a batch, from many threads, wait for its end and are
// served by one pass; a request made while a pass runs gets one of its own; switched off,
// requests start nothing. Without a thread nothing throws and nothing waits, and the end of the
// program does not wait for a pass.
#include "kelm/base/release_freed_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/resident_memory.h"

namespace kelm {
namespace {

using testing_resident::ResidentBytes;

constexpr uint64_t kReleaseTestMiB = uint64_t{1} << 20;

// Blocks of a tile's size written through (resident), with a small block after each one that
// stays: the freed blocks then lie between live chunks, where free() never gives them back.
struct ReleaseFragments {
  std::vector<void*> blocks;
  std::vector<std::unique_ptr<char[]>> pins;
  ReleaseFragments(uint64_t bytes, size_t block) {
    for (uint64_t done = 0; done < bytes; done += block) {
      void* p = std::malloc(block);
      std::memset(p, 7, block);
      blocks.push_back(p);
      pins.push_back(std::make_unique<char[]>(64));
    }
  }
  void FreeBlocks() {
    for (void* p : blocks) std::free(p);
    blocks.clear();
  }
  ~ReleaseFragments() { FreeBlocks(); }
};

TEST(ReleaseFreedMemoryThreads, FreedBlocksBetweenLiveOnesLeaveTheResidentSet) {
  if (!testing_resident::GlibcHeapMeasured()) GTEST_SKIP() << "malloc is not glibc's here";
  ReleaseFreedMemory();
  ReleaseFreedMemoryWait();
  const uint64_t bytes = 192 * kReleaseTestMiB;
  ReleaseFragments fragments(bytes, 65536);
  const uint64_t filled = ResidentBytes();
  fragments.FreeBlocks();
  // free() alone keeps them: the chunks are held for later allocations.
  const uint64_t held = ResidentBytes();
  EXPECT_GT(held + bytes / 4, filled) << "free() gave the blocks back by itself";
  const uint64_t passes = ReleaseFreedMemoryPasses();
  ReleaseFreedMemory();
  ReleaseFreedMemoryWait();
  EXPECT_GT(ReleaseFreedMemoryPasses(), passes);
  const uint64_t released = ResidentBytes();
  EXPECT_LT(released + bytes * 3 / 4, held) << "held " << held << ", after the release " << released;
}

TEST(ReleaseFreedMemoryThreads, RequestsDuringABatchMakeOnePassAtItsEnd) {
  ReleaseFreedMemoryWait();
  const uint64_t before = ReleaseFreedMemoryPasses();
  {
    CFreedMemoryBatch outer;
    std::vector<std::thread> askers;
    for (int t = 0; t < 8; ++t) {
      askers.emplace_back([] {
        CFreedMemoryBatch inner;
        for (int i = 0; i < 50; ++i) ReleaseFreedMemory();
      });
    }
    for (std::thread& t : askers) t.join();
    // The inner batches have ended, the outer one holds them all back.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReleaseFreedMemoryPasses(), before);
  }
  ReleaseFreedMemoryWait();
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before + 1);
}

TEST(ReleaseFreedMemoryThreads, SwitchedOffRequestsStartNothing) {
  ReleaseFreedMemoryWait();
  const uint64_t before = ReleaseFreedMemoryPasses();
  SetReleaseFreedMemoryEnabled(false);
  ReleaseFreedMemory();
  ReleaseFreedMemoryWait();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before);
  SetReleaseFreedMemoryEnabled(true);
  ReleaseFreedMemory();
  ReleaseFreedMemoryWait();
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before + 1);
}

// A step of the pass that, once armed, holds its pass until the test lets it go.
struct ReleaseHold {
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  bool entered = false;
  bool go = false;
};
ReleaseHold& TheReleaseHold() {
  static ReleaseHold hold;
  return hold;
}
void ReleaseHoldStep() {
  ReleaseHold& h = TheReleaseHold();
  std::unique_lock<std::mutex> lock(h.mutex);
  if (!h.armed) return;
  h.armed = false;
  h.entered = true;
  h.changed.notify_all();
  h.changed.wait_for(lock, std::chrono::seconds(30), [&h] { return h.go; });
}

TEST(ReleaseFreedMemoryThreads, RequestMadeWhileAPassRunsGetsAPassOfItsOwn) {
  ReleaseFreedMemoryWait();
  ReleaseHold& h = TheReleaseHold();
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    h.armed = true;
    h.entered = h.go = false;
  }
  AddReleaseFreedMemoryStep(ReleaseHoldStep);
  const uint64_t before = ReleaseFreedMemoryPasses();
  ReleaseFreedMemory();
  {
    std::unique_lock<std::mutex> lock(h.mutex);
    ASSERT_TRUE(h.changed.wait_for(lock, std::chrono::seconds(20), [&h] { return h.entered; }));
  }
  // The running pass began before this request: what it gives back may not hold what was freed
  // just now.
  ReleaseFreedMemory();
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    h.go = true;
  }
  h.changed.notify_all();
  ReleaseFreedMemoryWait();
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before + 2);
  RemoveReleaseFreedMemoryStep(ReleaseHoldStep);
}

// A request on the window's thread opens a turn that holds passes back, requests of other
// threads included, until the turn ends; a waiter is not held back by it, nor by a batch.
TEST(ReleaseFreedMemoryThreads, TurnOfTheWindowsThreadMakesOnePassAtItsEnd) {
  ReleaseFreedMemoryWait();
  const uint64_t before = ReleaseFreedMemoryPasses();
  SetReleaseFreedMemoryTurnThread(true);
  for (int i = 0; i < 6; ++i) ReleaseFreedMemory();
  std::thread([] { ReleaseFreedMemory(); }).join();
  EXPECT_TRUE(ReleaseFreedMemoryCounts().held);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before);
  ReleaseFreedMemoryTurnEnd();
  ReleaseFreedMemoryWait();
  EXPECT_EQ(ReleaseFreedMemoryPasses(), before + 1);
  {
    CFreedMemoryBatch batch;
    ReleaseFreedMemory();
    ReleaseFreedMemoryWait();
    EXPECT_EQ(ReleaseFreedMemoryPasses(), before + 2);
  }
  SetReleaseFreedMemoryTurnThread(false);
  ReleaseFreedMemoryTurnEnd();
  ReleaseFreedMemoryWait();
  EXPECT_FALSE(ReleaseFreedMemoryCounts().held);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMIO_RELEASE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMIO_RELEASE_SANITIZED 1
#endif

// Bytes of this process's address space from /proc/self/statm; 0 when unknown.
uint64_t ReleaseAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  if (!(statm >> size)) return 0;
  return size * uint64_t(sysconf(_SC_PAGESIZE));
}

struct ReleaseAskingOwner {
  ~ReleaseAskingOwner() { ReleaseFreedMemory(); }
};

// Under an address-space limit that leaves no room for a thread's stack, a request made in a
// destructor (as a large layer's is) neither throws nor ends the program, a wait returns, and
// once the room is back the next request starts the thread. The "threadsafe" style runs the
// child afresh, before anything started the thread.
TEST(ReleaseFreedMemoryDeathTest, NoThreadLeavesRequestsUndone) {
#if defined(VELMIO_RELEASE_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        const uint64_t used = ReleaseAddressSpace();
        if (used == 0 || ReleaseFreedMemoryCounts().started) std::_Exit(2);
        rlimit tight = old;
        tight.rlim_cur = rlim_t(used + (uint64_t{2} << 20));
        if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(2);
        const bool started = ReleaseFreedMemoryStart();
        { ReleaseAskingOwner owner; }
        ReleaseFreedMemoryWait();
        const uint64_t passes = ReleaseFreedMemoryPasses();
        setrlimit(RLIMIT_AS, &old);
        if (started || passes != 0 || ReleaseFreedMemoryCounts().asked != 0) std::_Exit(3);
        ReleaseFreedMemory();
        ReleaseFreedMemoryWait();
        std::_Exit(ReleaseFreedMemoryCounts().started && ReleaseFreedMemoryPasses() == 1 ? 0 : 4);
      },
      testing::ExitedWithCode(0), "");
#endif
}

// A step that takes long and cannot stop (as the heap's trim cannot) does not hold up the end
// of the program: exit returns while it runs.
void ReleaseLongStep() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(ReleaseFreedMemoryDeathTest, EndOfProgramDoesNotWaitForARunningPass) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        static std::atomic<bool> entered{false};
        AddReleaseFreedMemoryStep([] {
          entered = true;
          ReleaseLongStep();
        });
        ReleaseFreedMemory();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!entered && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        std::exit(entered ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
}  // namespace kelm
