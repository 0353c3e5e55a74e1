#include "kelm/image/page_prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelm {

#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL, which is ignored
#endif

namespace {
uintptr_t PageSize() {
  static const uintptr_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? uintptr_t(s) : uintptr_t{4096};
  }();
  return size;
}
}  // namespace

void NPrefaultForWrite(void* p, size_t bytes) {
  if (p == nullptr) return;
  const uintptr_t page = PageSize();
  const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
  // Only pages wholly inside the block: the neighbours' memory is not ours to touch.
  if (end <= begin) return;
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}
#else
void NPrefaultForWrite(void*, size_t) {}
#endif

}  // namespace kelm
