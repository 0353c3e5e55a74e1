// The release of freed heap memory: a request gives freed pages back to the system on the
// releaser's thread; requests made during a batch, from many threads, wait for its end and are
// served by one pass; switched off, requests start nothing.
#include "kelm/base/release_freed_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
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

}  // namespace
}  // namespace kelm
