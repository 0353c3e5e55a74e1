#include "kelm/image/img_block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "kelm/base/release_freed_memory.h"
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

// A kept large block is poisoned under AddressSanitizer, so that a use after free through a
// stale pointer is still reported although the memory never went back to malloc. Its first
// word, the chain of a drop, stays readable: the leak checker follows no pointer kept in
// poisoned memory.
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
// A recycled block holds its last owner's pixels, and a mapped one reads as zeros, which
// memcheck would take as written: it is told the block is as undefined as a fresh malloc one,
// so a read before any write is reported whatever block the pool happens to hand out. Outside
// valgrind this is a few instructions that do nothing.
void MarkUndefined(void* p, uint64_t bytes) {
#if defined(VELMIO_POOL_MEMCHECK)
  (void)VALGRIND_MAKE_MEM_UNDEFINED(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}
// A free block of a mapping, and the gap after every block under a checker, may not be touched
// at all: reported as a use after free, or as a write past a block's end, as malloc's would be.
void PoisonMapped(void* p, uint64_t bytes) {
#if defined(VELMIO_POOL_ASAN)
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
#if defined(VELMIO_POOL_MEMCHECK)
  (void)VALGRIND_MAKE_MEM_NOACCESS(p, bytes);
#endif
  (void)p, (void)bytes;
}

constexpr int kMinShift = 11;
constexpr int kMaxShift = 17;
constexpr int kClasses = kMaxShift - kMinShift + 1;
static_assert(kImageBlockPoolMinBytes == uint64_t{1} << kMinShift);
static_assert(kImageBlockPoolMaxBytes == uint64_t{1} << kMaxShift);

constexpr uint64_t BlockBytes(int k) { return uint64_t{1} << (kMinShift + k); }

// The class of a kept size, -1 for any other.
int ClassOf(uint64_t bytes) {
  if (bytes < kImageBlockPoolMinBytes || bytes > kImageBlockPoolMaxBytes) return -1;
  if ((bytes & (bytes - 1)) != 0) return -1;
  int k = 0;
  while (BlockBytes(k) != bytes) ++k;
  return k;
}

uint64_t DefaultLimit() {
  uint64_t physical = 0;
#if defined(__linux__)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0 && uint64_t(pages) <= UINT64_MAX / uint64_t(page)) {
    physical = uint64_t(pages) * uint64_t(page);
  }
#endif
  constexpr uint64_t kCap = uint64_t{1} << 30;
  return physical == 0 ? kCap / 4 : std::min(kCap, physical / 8);
}

uintptr_t PageBytes() {
#if defined(__linux__)
  static const uintptr_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? uintptr_t(s) : uintptr_t{4096};
  }();
  return size;
#else
  return 4096;
#endif
}

// A mapping holds blocks of one size, one after another (with a gap under a checker).
constexpr uint64_t kChunkBytes = uint64_t{4} << 20;
static_assert(kChunkBytes % kImageBlockPoolMaxBytes == 0);
constexpr uint64_t kGuardBytes = 64;  // keeps blocks 64-byte aligned

uint64_t GuardBytes() {
#if defined(VELMIO_POOL_ASAN)
  return kGuardBytes;
#elif defined(VELMIO_POOL_MEMCHECK)
  return RUNNING_ON_VALGRIND ? kGuardBytes : 0;
#else
  return 0;
#endif
}

// Large blocks kept at most, whatever their bytes.
constexpr size_t kLargeKept = 16;
// Blocks one piece of the release takes out of the pool at a time: the lock is held to move
// their pointers, never during the system calls, and the end of the program stops it between
// pieces.
constexpr size_t kReleasePiece = 4096;

struct LargeBlock {
  void* p;
  uint64_t bytes;
};

struct Chunk {
  uintptr_t base;
  uint64_t stride;
  int k;
};

// Every free block of a class is in one of three stacks, which each reserve room for all of the
// class's blocks: freeing (in destructors) never allocates. Nothing is written into a free
// block, so that its pages can go back and a drop touches none of them.
struct BlockClass {
  std::vector<void*> kept;      // resident, within the limit: handed out first
  std::vector<void*> spare;     // resident, past the limit or trimmed: the next pass gives them back
  std::vector<void*> unbacked;  // pages given back or never touched: backed again when handed out
  uint64_t blocks = 0;          // in all of the class's mappings
};

struct Pool {
  std::mutex mutex;
  BlockClass classes[kClasses];
  std::vector<Chunk> chunks;  // by base
  std::vector<LargeBlock> large;
  uint64_t bytes = 0;       // kept, tile-sized and large
  uint64_t spareBytes = 0;  // spare
  uint64_t limit = DefaultLimit();
  const uint64_t guard = GuardBytes();
  Pool() {
    large.reserve(kLargeKept);
    chunks.reserve(64);
  }
};

// Never destroyed: images with static storage free their blocks during exit, after any
// destructor of this file would have run, and a pass may still run then.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

// Called with the lock held: the mapping that holds p, or null for a block of malloc's.
const Chunk* FindChunk(const Pool& pool, const void* p) {
  const uintptr_t a = uintptr_t(p);
  auto it = std::upper_bound(pool.chunks.begin(), pool.chunks.end(), a,
                             [](uintptr_t x, const Chunk& c) { return x < c.base; });
  if (it == pool.chunks.begin()) return nullptr;
  --it;
  return a - it->base < kChunkBytes ? &*it : nullptr;
}

bool ReserveFor(std::vector<void*>& v, uint64_t n) {
  if (v.capacity() >= n) return true;
  try {
    v.reserve(size_t(std::max<uint64_t>(n, uint64_t(v.capacity()) * 2)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Called with the lock held: a free block of class k, or null when its mappings have none.
void* TakeLocked(Pool& pool, int k, bool* resident) {
  BlockClass& c = pool.classes[k];
  std::vector<void*>* from = !c.kept.empty() ? &c.kept : !c.spare.empty() ? &c.spare : &c.unbacked;
  if (from->empty()) return nullptr;
  void* p = from->back();
  from->pop_back();
  *resident = from != &c.unbacked;
  if (from == &c.kept) pool.bytes -= BlockBytes(k);
  if (from == &c.spare) pool.spareBytes -= BlockBytes(k);
  return p;
}

// Called with the lock held: the blocks of a new mapping join class k; false when the room for
// them cannot be reserved.
bool AddChunkLocked(Pool& pool, int k, uintptr_t base) {
  BlockClass& c = pool.classes[k];
  const uint64_t stride = BlockBytes(k) + pool.guard;
  const uint64_t count = kChunkBytes / stride;
  const uint64_t total = c.blocks + count;
  if (!ReserveFor(c.kept, total) || !ReserveFor(c.spare, total) || !ReserveFor(c.unbacked, total)) return false;
  if (pool.chunks.size() == pool.chunks.capacity()) {
    try {
      pool.chunks.reserve(pool.chunks.capacity() * 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const auto at = std::upper_bound(pool.chunks.begin(), pool.chunks.end(), base,
                                   [](uintptr_t x, const Chunk& ch) { return x < ch.base; });
  pool.chunks.insert(at, Chunk{base, stride, k});
  c.blocks = total;
  // The lowest addresses are handed out first.
  for (uint64_t i = count; i-- > 0;) c.unbacked.push_back(reinterpret_cast<void*>(base + i * stride));
  return true;
}

// A new mapping for the pool, null when the system gives none.
uintptr_t MapChunk() {
#if defined(__linux__)
  void* m = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return 0;
  // Blocks go back by the page: a huge page would keep 2 MiB resident for one block in use
  // and be split at every release.
  (void)madvise(m, kChunkBytes, MADV_NOHUGEPAGE);
  PoisonMapped(m, kChunkBytes);
  return uintptr_t(m);
#else
  return 0;
#endif
}

void UnmapChunk(uintptr_t base) {
#if defined(__linux__)
  Unpoison(reinterpret_cast<void*>(base), kChunkBytes);
  (void)munmap(reinterpret_cast<void*>(base), kChunkBytes);
#else
  (void)base;
#endif
}

// Moves kept blocks to the spare ones until at most keep bytes remain kept, large ones first
// (taken out, chained through their first word for the caller to free outside the lock), then
// the tile sizes largest first. True when tile-sized blocks became spare.
void* DropAbove(Pool& pool, uint64_t keep, bool* spared) {
  void* dropped = nullptr;
  *spared = false;
  while (pool.bytes > keep && !pool.large.empty()) {
    const LargeBlock b = pool.large.back();
    pool.large.pop_back();
    pool.bytes -= b.bytes;
    Unpoison(b.p, b.bytes);
    std::memcpy(b.p, &dropped, sizeof(void*));
    dropped = b.p;
  }
  for (int k = kClasses - 1; k >= 0 && pool.bytes > keep; --k) {
    BlockClass& c = pool.classes[k];
    while (pool.bytes > keep && !c.kept.empty()) {
      c.spare.push_back(c.kept.back());  // room reserved for every block of the class
      c.kept.pop_back();
      pool.bytes -= BlockBytes(k);
      pool.spareBytes += BlockBytes(k);
      *spared = true;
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

// The release's step, on its thread: the spare blocks' pages go back to the system, consecutive
// blocks in one request, the lock held only to take a piece out and to put it back.
void ReleaseSpareBlocks() {
  Pool& pool = ThePool();
  std::vector<void*> piece;
  try {
    piece.reserve(kReleasePiece);
  } catch (const std::bad_alloc&) {
    return;
  }
  const uintptr_t page = PageBytes();
  for (int k = kClasses - 1; k >= 0; --k) {
    const uint64_t size = BlockBytes(k);
    const uint64_t stride = size + pool.guard;
    for (;;) {
      if (ReleaseFreedMemoryStopping()) return;
      {
        std::lock_guard<std::mutex> lock(pool.mutex);
        std::vector<void*>& spare = pool.classes[k].spare;
        const size_t n = std::min(spare.size(), kReleasePiece);
        if (n == 0) break;
        piece.assign(spare.end() - ptrdiff_t(n), spare.end());
        spare.resize(spare.size() - n);
        pool.spareBytes -= n * size;
      }
      std::sort(piece.begin(), piece.end(), [](void* a, void* b) { return uintptr_t(a) < uintptr_t(b); });
      for (size_t i = 0; i < piece.size();) {
        size_t j = i + 1;
        while (j < piece.size() && uintptr_t(piece[j]) == uintptr_t(piece[j - 1]) + stride) ++j;
        // Only pages wholly inside the run: the neighbours' are in use.
        const uintptr_t begin = (uintptr_t(piece[i]) + page - 1) & ~(page - 1);
        const uintptr_t end = (uintptr_t(piece[j - 1]) + size) & ~(page - 1);
#if defined(__linux__)
        if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
        (void)begin, (void)end;
#endif
        i = j;
      }
      std::lock_guard<std::mutex> lock(pool.mutex);
      std::vector<void*>& unbacked = pool.classes[k].unbacked;
      unbacked.insert(unbacked.end(), piece.begin(), piece.end());  // room reserved
    }
  }
}

// Asks for a pass when blocks became spare.
void AskRelease(bool spared) {
  if (spared) ReleaseFreedMemory();
}

}  // namespace

void* NImageBlockAlloc(uint64_t bytes) {
  const int k = ClassOf(bytes);
  if (k < 0) return NImageMalloc(bytes);
  Pool& pool = ThePool();
  void* p = nullptr;
  bool resident = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      p = TakeLocked(pool, k, &resident);
    }
    if (p != nullptr) break;
    // A new mapping, made outside the lock; another thread may take blocks of it first.
    const uintptr_t base = MapChunk();
    bool added = false;
    if (base != 0) {
      std::lock_guard<std::mutex> lock(pool.mutex);
      added = AddChunkLocked(pool, k, base);
    }
    if (!added) {
      if (base != 0) UnmapChunk(base);
      // No mapping to be had: malloc's block, or its failure noted, as for any other size.
      void* m = NImageMalloc(bytes);
      NPrefaultForWrite(m, bytes);
      return m;
    }
    AddReleaseFreedMemoryStep(ReleaseSpareBlocks);
  }
  Unpoison(p, bytes);
  MarkUndefined(p, bytes);
  // Its first writer writes every page: back them in one request, not a fault a page.
  if (!resident) NPrefaultForWrite(p, bytes);
  NImageFillFresh(p, bytes);
  return p;
}

void NImageBlockFree(void* block, uint64_t bytes) {
  if (block == nullptr) return;
  if (ClassOf(bytes) >= 0) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (const Chunk* chunk = FindChunk(pool, block)) {
      // Not a block's start: the caller's fault. Left out of every stack rather than handed out
      // overlapping another block.
      if ((uintptr_t(block) - chunk->base) % chunk->stride != 0) return;
      // The mapping's size, not the stated one: a block is never handed out larger than it is.
      const int k = chunk->k;
      const uint64_t size = BlockBytes(k);
      BlockClass& c = pool.classes[k];
      PoisonMapped(block, size);
      if (size <= pool.limit && pool.bytes <= pool.limit - size) {
        c.kept.push_back(block);
        pool.bytes += size;
      } else {
        c.spare.push_back(block);
        pool.spareBytes += size;
      }
      return;
    }
  }
  // malloc's: another size, or a block made when no mapping could be.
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
    if (bytes <= pool.limit && pool.bytes <= pool.limit - bytes && pool.large.size() < pool.large.capacity()) {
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
  bool spared;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.limit = bytes;
    dropped = DropAbove(pool, bytes, &spared);
  }
  FreeChain(dropped);
  AskRelease(spared);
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

uint64_t NImageBlockPoolSpareBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.spareBytes;
}

void NImageBlockPoolTrim() {
  Pool& pool = ThePool();
  void* dropped;
  bool spared;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    dropped = DropAbove(pool, 0, &spared);
  }
  FreeChain(dropped);
  AskRelease(spared);
}

}  // namespace kelm
