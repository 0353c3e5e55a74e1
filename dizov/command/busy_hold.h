// The context's busy flag held by a long command for its whole run, released on every return.
#pragma once

#include "dizov/input/event.h"

namespace kelm::command {

class CBusyHold {
 public:
  explicit CBusyHold(CDizovEvent* ev) : ev_(ev) { ev_->busy = true; }
  ~CBusyHold() { ev_->busy = false; }
  CBusyHold(const CBusyHold&) = delete;
  CBusyHold& operator=(const CBusyHold&) = delete;

 private:
  CDizovEvent* ev_;
};

}  // namespace kelm::command
