// Whether the tests run under valgrind (scripts/memcheck.sh sets VELMIO_MEMCHECK=1). Suites that
// walk every value of a kernel's inputs take minutes there, where each instruction costs some
// fifty: they walk a smaller table, which still reaches every branch, and the release and
// sanitizer builds keep the whole one.
#pragma once

#include <cstdlib>
#include <cstring>

namespace kelm::testing_memcheck {

inline bool UnderMemcheck() {
  static const bool on = [] {
    const char* v = std::getenv("VELMIO_MEMCHECK");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// Step through a table of n values: 1 normally, about n / 'samples' under valgrind.
inline int MemcheckStep(int n, int samples) {
  if (!UnderMemcheck() || n <= samples) return 1;
  return (n + samples - 1) / samples;
}

}  // namespace kelm::testing_memcheck
