// The wait cursor for one scope, through the base library's hook.
#pragma once

#include "kelm/base/sys.h"

namespace kelm {

class CWaitCursor {
 public:
  CWaitCursor() : previous_(BeginWaitCursor()) {}
  ~CWaitCursor() { EndWaitCursor(previous_); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  TCursorHandle previous_;
};

}  // namespace kelm
