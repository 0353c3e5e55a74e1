// The process's resident size, for tests that check memory goes back to the system, and whether
// the heap they measure is glibc's: under the address and thread sanitizers and under valgrind
// another allocator serves malloc, and a trim of glibc's heap changes nothing there.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "tests/support/memcheck.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMIO_RESIDENT_OTHER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMIO_RESIDENT_OTHER_HEAP 1
#endif

namespace kelm::testing_resident {

// Resident bytes of this process from /proc/self/statm; 0 when unknown.
inline uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// Whether malloc is glibc's and the resident size can be read.
inline bool GlibcHeapMeasured() {
#if defined(VELMIO_RESIDENT_OTHER_HEAP) || !defined(__GLIBC__)
  return false;
#else
  return !testing_memcheck::UnderMemcheck() && ResidentBytes() != 0;
#endif
}

}  // namespace kelm::testing_resident

#undef VELMIO_RESIDENT_OTHER_HEAP
