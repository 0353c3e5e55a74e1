#include "kelm/image/img_block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

#include "kelm/image/img_base.h"
#include "kelm/image/page_prefault.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMIO_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMIO_POOL_ASAN 1
#endif
#if defined(VELMIO_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define VELMIO_POOL_MEMCHECK 1
#endif

namespace kelm {

namespace {

// A kept block is poisoned under AddressSanitizer, so that a use after free through a stale
// pointer is still reported although the memory never went back to malloc. Its first word, the
// chain, stays readable: the leak checker follows no pointer kept in poisoned memory.
void Poison(void* p, uint64_t bytes) {
#if defined(VELMIO_POOL_ASAN)
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), bytes - sizeof(void*));
#else
  (void)p, (void)bytes;
#endif
}
void Unpoison(void* p, uint64_t bytes) {
#if defined(VELMIO_POOL_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}
// A recycled block holds its last owner's pixels, which memcheck would take as written: it is
// told the block is as undefined as a fresh one, so a read before any write is reported whatever
// block the pool happens to hand out. Outside valgrind this is a few instructions that do nothing.
void MarkUndefined(void* p, uint64_t bytes) {
#if defined(VELMIO_POOL_MEMCHECK)
  (void)VALGRIND_MAKE_MEM_UNDEFINED(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

constexpr int kMinShift = 11;
constexpr int kMaxShift = 17;
constexpr int kClasses = kMaxShift - kMinShift + 1;
static_assert(kImageBlockPoolMinBytes == uint64_t{1} << kMinShift);
static_assert(kImageBlockPoolMaxBytes == uint64_t{1} << kMaxShift);

// The class of a kept size, -1 for any other.
int ClassOf(uint64_t bytes) {
  if (bytes < kImageBlockPoolMinBytes || bytes > kImageBlockPoolMaxBytes) return -1;
  if ((bytes & (bytes - 1)) != 0) return -1;
  int k = 0;
  while ((uint64_t{1} << (kMinShift + k)) != bytes) ++k;
  return k;
}

uint64_t DefaultLimit() {
  uint64_t physical = 0;
#if defined(__linux__)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) physical = uint64_t(pages) * uint64_t(page);
#endif
  constexpr uint64_t kCap = uint64_t{1} << 30;
  return physical == 0 ? kCap / 4 : std::min(kCap, physical / 8);
}

// Large blocks kept at most, whatever their bytes.
constexpr size_t kLargeKept = 16;

struct LargeBlock {
  void* p;
  uint64_t bytes;
};

// Free blocks are chained through their first word, so keeping one costs no memory besides it.
// Large blocks are few: a list, and the whole of each is poisoned.
struct Pool {
  std::mutex mutex;
  void* heads[kClasses] = {};
  std::vector<LargeBlock> large;
  uint64_t bytes = 0;
  uint64_t limit = DefaultLimit();
  Pool() { large.reserve(kLargeKept); }
};

// Never destroyed: images with static storage free their blocks during exit, after any
// destructor of this file would have run.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

void* Pop(Pool& pool, int k) {
  void* p = pool.heads[k];
  if (p == nullptr) return nullptr;
  Unpoison(p, sizeof(void*));
  std::memcpy(&pool.heads[k], p, sizeof(void*));
  pool.bytes -= uint64_t{1} << (kMinShift + k);
  return p;
}

// Takes blocks out until at most keep bytes remain, large ones first, then the tile sizes
// largest first; they are freed by the caller outside the lock, chained as in the pool.
void* DropAbove(Pool& pool, uint64_t keep) {
  void* dropped = nullptr;
  while (pool.bytes > keep && !pool.large.empty()) {
    const LargeBlock b = pool.large.back();
    pool.large.pop_back();
    pool.bytes -= b.bytes;
    Unpoison(b.p, b.bytes);
    std::memcpy(b.p, &dropped, sizeof(void*));
    dropped = b.p;
  }
  for (int k = kClasses - 1; k >= 0 && pool.bytes > keep; --k) {
    while (pool.bytes > keep) {
      void* p = Pop(pool, k);
      if (p == nullptr) break;
      Unpoison(p, uint64_t{1} << (kMinShift + k));
      std::memcpy(p, &dropped, sizeof(void*));
      dropped = p;
    }
  }
  return dropped;
}

void FreeChain(void* p) {
  while (p != nullptr) {
    void* next;
    std::memcpy(&next, p, sizeof(void*));
    std::free(p);
    p = next;
  }
}

}  // namespace

void* NImageBlockAlloc(uint64_t bytes) {
  const int k = ClassOf(bytes);
  if (k < 0) return NImageMalloc(bytes);
  Pool& pool = ThePool();
  void* kept;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    kept = Pop(pool, k);
  }
  if (kept != nullptr) {
    Unpoison(kept, bytes);
    MarkUndefined(kept, bytes);
    NImageFillFresh(kept, bytes);
    return kept;
  }
  void* p = NImageMalloc(bytes);
  // Its first writer writes every page: back them in one request, not a fault a page.
  NPrefaultForWrite(p, bytes);
  return p;
}

void NImageBlockFree(void* block, uint64_t bytes) {
  if (block == nullptr) return;
  const int k = ClassOf(bytes);
  // A block smaller than its stated size would be handed out as a larger one later: checked
  // where the allocator can tell, and such a block is only freed.
#if defined(__GLIBC__)
  const bool sized = malloc_usable_size(block) >= bytes;
#else
  const bool sized = true;
#endif
  if (k >= 0 && sized) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.bytes + bytes <= pool.limit) {
      std::memcpy(block, &pool.heads[k], sizeof(void*));
      pool.heads[k] = block;
      pool.bytes += bytes;
      Poison(block, bytes);
      return;
    }
  }
  std::free(block);
}

void* NImageLargeBlockTake(uint64_t minBytes, uint64_t maxBytes, uint64_t* bytes) {
  Pool& pool = ThePool();
  LargeBlock got{nullptr, 0};
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    size_t best = pool.large.size();
    for (size_t i = 0; i < pool.large.size(); ++i) {
      const uint64_t n = pool.large[i].bytes;
      if (n >= minBytes && n <= maxBytes && (best == pool.large.size() || n < pool.large[best].bytes)) best = i;
    }
    if (best == pool.large.size()) return nullptr;
    got = pool.large[best];
    pool.large.erase(pool.large.begin() + ptrdiff_t(best));
    pool.bytes -= got.bytes;
  }
  Unpoison(got.p, got.bytes);
  MarkUndefined(got.p, got.bytes);
  *bytes = got.bytes;
  return got.p;
}

void NImageLargeBlockGive(void* block, uint64_t bytes) {
  if (block == nullptr) return;
#if defined(__GLIBC__)
  const bool sized = malloc_usable_size(block) >= bytes;
#else
  const bool sized = true;
#endif
  if (bytes >= kImageLargeBlockMinBytes && sized) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Called from destructors: a list that cannot grow frees the block instead.
    if (pool.bytes + bytes <= pool.limit && pool.large.size() < pool.large.capacity()) {
      pool.large.push_back({block, bytes});
      pool.bytes += bytes;
      Poison(block, bytes);
      return;
    }
  }
  std::free(block);
}

void NImageBlockPoolSetLimit(uint64_t bytes) {
  Pool& pool = ThePool();
  void* dropped;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.limit = bytes;
    dropped = DropAbove(pool, bytes);
  }
  FreeChain(dropped);
}

uint64_t NImageBlockPoolLimit() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.limit;
}

uint64_t NImageBlockPoolBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.bytes;
}

void NImageBlockPoolTrim() {
  Pool& pool = ThePool();
  void* dropped;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    dropped = DropAbove(pool, 0);
  }
  FreeChain(dropped);
}

}  // namespace kelm
