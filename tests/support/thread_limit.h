// Scoped thread settings for tests that compare a threaded operation with its serial form.
// ThreadLimit sets the process-wide thread limit and switches parallel runs on for one scope,
// restoring both afterwards.
#pragma once

#include <cstdint>

#include "kelm/base/run.h"

namespace kelm::testing_threads {

class ThreadLimit {
 public:
  explicit ThreadLimit(int n) : auto_(NMaxThreadAuto()), old_(NMaxThread()), multi_(NMultiThread()) {
    NSetMaxThread(n);
    NSetMultiThread(true);
  }
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;
  ~ThreadLimit() {
    NSetMaxThread(auto_ ? 0 : old_);
    NSetMultiThread(multi_);
  }

 private:
  bool auto_;
  int old_;
  bool multi_;
};

// Hands every parallel batch to the workers for one scope, whatever earlier runs measured, so
// that a test exercises the threaded path even for small work; restores the threshold after.
class HandOutEveryBatch {
 public:
  HandOutEveryBatch() : old_(NSetRunSerialBelowNs(0)) {}
  HandOutEveryBatch(const HandOutEveryBatch&) = delete;
  HandOutEveryBatch& operator=(const HandOutEveryBatch&) = delete;
  ~HandOutEveryBatch() { NSetRunSerialBelowNs(old_); }

 private:
  int64_t old_;
};

}  // namespace kelm::testing_threads
