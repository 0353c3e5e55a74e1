// A reusable barrier that gives up after a timeout. When every slot of a batch reaches it, the
// batch's jobs provably ran at the same time; a serial run fails the wait instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelm::testing_threads {

class TimedBarrier {
 public:
  void Reset(int parties) {
    std::lock_guard<std::mutex> lock(mutex_);
    parties_ = parties;
    arrived_ = 0;
    generation_ = 0;
  }
  // True when all parties arrived within the timeout.
  bool Arrive(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int generation = generation_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++generation_;
      cv_.notify_all();
      return true;
    }
    return cv_.wait_for(lock, timeout, [&] { return generation_ != generation; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int parties_ = 0, arrived_ = 0, generation_ = 0;
};

}  // namespace kelm::testing_threads
