// Sets the process-wide thread limit and switches parallel runs on for one scope, restoring
// both afterwards, so that a test can compare a threaded operation at several limits.
#pragma once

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

}  // namespace kelm::testing_threads
