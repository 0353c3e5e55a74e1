// The cancel flag between the thread that owns the progress window and the threads that report:
// written on one, read on the others while they run (the ThreadSanitizer build runs this suite).
#include "kelm/base/progress_cancel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kelm {
namespace {

TEST(ProgressCancelThreads, OnlyTheCreatingThreadOwnsIt) {
  CProgressCancel cancel;
  EXPECT_TRUE(cancel.OnOwnerThread());
  bool elsewhere = true;
  std::thread other([&] { elsewhere = cancel.OnOwnerThread(); });
  other.join();
  EXPECT_FALSE(elsewhere);
  // Made on a worker, it belongs to the worker.
  std::unique_ptr<CProgressCancel> made;
  bool ownerThere = false;
  std::thread maker([&] {
    made = std::make_unique<CProgressCancel>();
    ownerThere = made->OnOwnerThread();
  });
  maker.join();
  EXPECT_TRUE(ownerThere);
  EXPECT_FALSE(made->OnOwnerThread());
}

// Reporting threads read the flag while the owner sets it: each sees the set and stops, and a clear lets the next operation go on.
TEST(ProgressCancelThreads, ASetOnTheOwnerStopsEveryReader) {
  CProgressCancel cancel;
  constexpr int kReaders = 4;
  std::atomic<int> started{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      ++started;
      while (!cancel.IsSet()) std::this_thread::yield();
    });
  }
  while (started.load() < kReaders) std::this_thread::yield();
  EXPECT_FALSE(cancel.IsSet());
  cancel.Set();
  for (std::thread& t : readers) t.join();
  EXPECT_TRUE(cancel.IsSet());

  cancel.Clear();
  bool seen = true;
  std::thread next([&] { seen = cancel.IsSet(); });
  next.join();
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace kelm
