#include "kelm/image/img_block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "kelm/base/release_freed_memory.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/memcheck.h"
#include "tests/support/resident_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace kelm {
namespace {

// Each test starts from an empty pool with the given limit and leaves the default behind.
class PoolScope {
 public:
  explicit PoolScope(uint64_t limit) : old_(NImageBlockPoolLimit()) {
    NImageBlockPoolTrim();
    NImageBlockPoolSetLimit(limit);
  }
  ~PoolScope() {
    NImageBlockPoolTrim();
    NImageBlockPoolSetLimit(old_);
  }

 private:
  uint64_t old_;
};

constexpr uint64_t kKi = 1024;

TEST(ImageBlockPool, KeepsTileSizesAndHandsThemBack) {
  PoolScope scope(64 * 1024 * kKi);
  for (const uint64_t size : {2 * kKi, 4 * kKi, 16 * kKi, 32 * kKi, 64 * kKi, 128 * kKi}) {
    SCOPED_TRACE(size);
    void* p = NImageBlockAlloc(size);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, size);
    NImageBlockFree(p, size);
    EXPECT_EQ(NImageBlockPoolBytes(), size);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(p) + 8));  // past the chain
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(p) + size - 1));
#endif
    // Another size does not get it.
    void* other = NImageBlockAlloc(size == 128 * kKi ? 64 * kKi : size * 2);
    EXPECT_NE(other, p);
    EXPECT_EQ(NImageBlockPoolBytes(), size);
    NImageBlockFree(other, size == 128 * kKi ? 64 * kKi : size * 2);
    NImageBlockPoolTrim();
    NImageBlockFree(p = NImageBlockAlloc(size), size);
    void* again = NImageBlockAlloc(size);
    EXPECT_EQ(again, p);
    EXPECT_EQ(NImageBlockPoolBytes(), 0u);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_region_is_poisoned(again, size));
#endif
    std::memset(again, 0xA5, size);  // all of it is the caller's again
    NImageBlockFree(again, size);
    NImageBlockPoolTrim();
  }
  // Sizes no tile has are not kept.
  for (const uint64_t size : {uint64_t{1}, 1 * kKi, 2 * kKi - 1, 3 * kKi, 96 * kKi, 256 * kKi}) {
    SCOPED_TRACE(size);
    void* p = NImageBlockAlloc(size);
    ASSERT_NE(p, nullptr);
    NImageBlockFree(p, size);
    EXPECT_EQ(NImageBlockPoolBytes(), 0u);
  }
  NImageBlockFree(nullptr, 64 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 0u);
}

TEST(ImageBlockPool, LimitBoundsTheKeptBytes) {
  PoolScope scope(3 * 64 * kKi);
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(NImageBlockAlloc(64 * kKi));
  blocks.push_back(NImageBlockAlloc(2 * kKi));
  for (int i = 0; i < 5; ++i) NImageBlockFree(blocks[size_t(i)], 64 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 3 * 64 * kKi);
  NImageBlockFree(blocks[5], 2 * kKi);  // past the limit by one small block: freed
  EXPECT_EQ(NImageBlockPoolBytes(), 3 * 64 * kKi);

  NImageBlockPoolSetLimit(64 * kKi + 2 * kKi);
  EXPECT_EQ(NImageBlockPoolLimit(), 64 * kKi + 2 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 64 * kKi);
  NImageBlockFree(NImageBlockAlloc(2 * kKi), 2 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 66 * kKi);
  NImageBlockPoolSetLimit(0);
  EXPECT_EQ(NImageBlockPoolBytes(), 0u);
  NImageBlockFree(NImageBlockAlloc(2 * kKi), 2 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 0u);
}

// Large blocks: the smallest kept one inside the asked range comes back, others stay; sizes
// below the large minimum and blocks past the limit are freed; trimming drops them all.
TEST(ImageBlockPool, LargeBlocksComeBackByFit) {
  constexpr uint64_t kMi = 1024 * kKi;
  struct Case {
    const char* name;
    uint64_t minBytes, maxBytes;
    uint64_t want;  // 0: none fits
  };
  const Case cases[] = {
      {"exact", 3 * kMi, 3 * kMi, 3 * kMi},
      {"smallest that fits", 2 * kMi + 1, 8 * kMi, 3 * kMi},
      {"lower bound met", kMi, 8 * kMi, kMi},
      {"between sizes", kMi + 1, 3 * kMi - 1, 0},
      {"above all", 5 * kMi + 1, UINT64_MAX, 0},
      {"open range", 4 * kMi, UINT64_MAX, 5 * kMi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolScope scope(16 * kMi);
    std::vector<void*> given;
    for (const uint64_t size : {5 * kMi, kMi, 3 * kMi}) {
      void* p = std::malloc(size);
      ASSERT_NE(p, nullptr);
      std::memset(p, 0x3C, size);
      given.push_back(p);
      NImageLargeBlockGive(p, size);
    }
    EXPECT_EQ(NImageBlockPoolBytes(), 9 * kMi);
    uint64_t bytes = 0;
    void* got = NImageLargeBlockTake(c.minBytes, c.maxBytes, &bytes);
    if (c.want == 0) {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(NImageBlockPoolBytes(), 9 * kMi);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(bytes, c.want);
    EXPECT_NE(std::find(given.begin(), given.end(), got), given.end());
    EXPECT_EQ(NImageBlockPoolBytes(), 9 * kMi - c.want);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_region_is_poisoned(got, bytes));
#endif
    std::memset(got, 0xA5, bytes);  // all of it is the caller's again
    // It grows and shrinks as any malloc block.
    void* moved = std::realloc(got, bytes + kMi);
    ASSERT_NE(moved, nullptr);
    std::free(moved);
  }
  {
    PoolScope scope(4 * kMi);
    NImageLargeBlockGive(std::malloc(kMi - 1), kMi - 1);  // below the large minimum
    EXPECT_EQ(NImageBlockPoolBytes(), 0u);
    NImageLargeBlockGive(std::malloc(3 * kMi), 3 * kMi);
    NImageLargeBlockGive(std::malloc(2 * kMi), 2 * kMi);  // past the limit
    EXPECT_EQ(NImageBlockPoolBytes(), 3 * kMi);
    NImageBlockFree(NImageBlockAlloc(64 * kKi), 64 * kKi);  // tiles share the limit
    EXPECT_EQ(NImageBlockPoolBytes(), 3 * kMi + 64 * kKi);
    NImageBlockPoolSetLimit(kMi);  // large blocks go first
    EXPECT_EQ(NImageBlockPoolBytes(), 64 * kKi);
    NImageLargeBlockGive(nullptr, 2 * kMi);
    NImageBlockPoolSetLimit(4 * kMi);
    NImageLargeBlockGive(std::malloc(2 * kMi), 2 * kMi);
    NImageBlockPoolTrim();
    EXPECT_EQ(NImageBlockPoolBytes(), 0u);
    uint64_t bytes = 0;
    EXPECT_EQ(NImageLargeBlockTake(0, UINT64_MAX, &bytes), nullptr);
  }
}

TEST(ImageBlockPool, DefaultLimitIsBounded) {
  PoolScope scope(NImageBlockPoolLimit());
  EXPECT_GT(NImageBlockPoolLimit(), 0u);
  EXPECT_LE(NImageBlockPoolLimit(), uint64_t{1} << 30);
}

#if defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
TEST(ImageBlockPool, BlockSmallerThanItsStatedSizeIsOnlyFreed) {
  PoolScope scope(1024 * kKi);
  // Kept, it would later be handed out as a 64 KiB block.
  NImageBlockFree(std::malloc(1000), 64 * kKi);
  EXPECT_EQ(NImageBlockPoolBytes(), 0u);
  // A pool block stated smaller or larger goes back as the size it has.
  for (const uint64_t stated : {2 * kKi, 128 * kKi}) {
    void* p = NImageBlockAlloc(64 * kKi);
    NImageBlockFree(p, stated);
    EXPECT_EQ(NImageBlockPoolBytes(), 64 * kKi);
    void* larger = NImageBlockAlloc(128 * kKi);
    EXPECT_NE(larger, p);
    NImageBlockFree(larger, 128 * kKi);
    void* again = NImageBlockAlloc(64 * kKi);
    EXPECT_EQ(again, p);
    NImageBlockFree(again, 64 * kKi);
    NImageBlockPoolTrim();
  }
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// The pool's blocks lie side by side in its mappings, yet a write just past one, and a read of
// one freed, are reported as they would be for malloc's blocks.
TEST(ImageBlockPoolDeathTest, WritePastABlockAndUseAfterFreeAreReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const uint64_t size : {2 * kKi, 64 * kKi, 128 * kKi}) {
    SCOPED_TRACE(size);
    EXPECT_DEATH(
        {
          auto* p = static_cast<volatile char*>(NImageBlockAlloc(size));
          void* neighbour = NImageBlockAlloc(size);  // the next block of the mapping is in use
          p[size] = 1;
          NImageBlockFree(neighbour, size);
        },
        "AddressSanitizer");
    EXPECT_DEATH(
        {
          auto* p = static_cast<volatile char*>(NImageBlockAlloc(size));
          NImageBlockFree(const_cast<char*>(p), size);
          (void)p[size / 2];
        },
        "AddressSanitizer");
  }
}
#endif

// Freed tiles serve the next image's tiles, and a tile made from recycled memory still reads as
// its flat colour (or is wholly written by a copy): nothing of the old pixels shows through.
template <class Image>
void RecycledTilesHoldNoOldPixels(typename Image::Pixel pattern, typename Image::Pixel flat) {
  using Tile = CImageTile<Image, 128>;
  PoolScope scope(64 * 1024 * kKi);
  std::set<const void*> old;
  {
    Tile a;
    ASSERT_TRUE(a.Resize(400, 300));
    for (int r = 0; r < a.Rows(); ++r) {
      for (int c = 0; c < a.Columns(); ++c) {
        a.SetTileColor(c, r, pattern);
        const Image* t = a.TileAlloc(c, r);
        ASSERT_NE(t, nullptr);
        old.insert(t->Pixels());
      }
    }
  }
  EXPECT_EQ(NImageBlockPoolBytes(), old.size() * (128 * 128 * kTileBits<Image> / 8));
  Tile b;
  ASSERT_TRUE(b.Resize(400, 300));
  Tile src;
  ASSERT_TRUE(src.Resize(400, 300));
  src.SetTileColor(1, 1, flat);
  ASSERT_NE(src.TileAlloc(1, 1), nullptr);
  int reused = 0;
  for (int r = 0; r < b.Rows(); ++r) {
    for (int c = 0; c < b.Columns(); ++c) {
      if (c == 1 && r == 1) {
        b.CopyTile(c, r, src);
      } else {
        b.SetTileColor(c, r, flat);
        ASSERT_NE(b.TileAlloc(c, r), nullptr);
      }
      reused += old.count(b.Tile(c, r)->Pixels()) != 0;
    }
  }
  EXPECT_EQ(reused, b.Count() - 1);  // src's tile took one
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      ASSERT_EQ(b.PixelGet(x, y), flat) << x << "," << y;
    }
  }
}

TEST(ImageBlockPool, RecycledTilesHoldNoOldPixels) {
  RecycledTilesHoldNoOldPixels<CImage32>(TBpp32::FromValue(0x80123456u),
                                         TBpp32::FromValue(0xFF00FF00u));
  RecycledTilesHoldNoOldPixels<CImage64>(TBpp64::FromValue(0x8000123456789ABCull),
                                         TBpp64::FromValue(0xFFFF00000000FFFFull));
  RecycledTilesHoldNoOldPixels<CImage8>(TBpp8{0x77}, TBpp8{0x01});
  RecycledTilesHoldNoOldPixels<CImage1>(TBpp1{1}, TBpp1{0});
}

// Blocks freed past the limit stay resident until the release's pass gives their pages back,
// and so does the whole pool once trimmed; blocks handed out afterwards are whole again.
TEST(ImageBlockPoolThreads, FreeBlocksGoBackToTheSystemByThePass) {
  if (testing_memcheck::UnderMemcheck() || testing_resident::ResidentBytes() == 0) {
    GTEST_SKIP() << "the resident size is not the program's here";
  }
  constexpr uint64_t kBlock = 64 * kKi;
  constexpr size_t kCount = 1024;  // 64 MiB
  constexpr uint64_t kBytes = kBlock * kCount;
  const struct {
    const char* name;
    uint64_t limit;  // the pool's limit while the blocks are freed
    bool trim;       // trimmed afterwards, as when the last document closes
  } cases[] = {{"past the limit", 0, false}, {"trimmed", 2 * kBytes, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PoolScope scope(c.limit);
    ReleaseFreedMemory();
    ReleaseFreedMemoryWait();
    std::vector<void*> blocks;
    for (size_t i = 0; i < kCount; ++i) {
      blocks.push_back(NImageBlockAlloc(kBlock));
      ASSERT_NE(blocks.back(), nullptr);
      std::memset(blocks.back(), 0x6B, kBlock);
    }
    const uint64_t used = testing_resident::ResidentBytes();
    uint64_t held = 0;
    {
      // As a document's close does: the trim's own request waits for the batch's end.
      CFreedMemoryBatch batch;
      for (void* p : blocks) NImageBlockFree(p, kBlock);
      EXPECT_EQ(NImageBlockPoolBytes(), c.trim ? kBytes : 0u);
      if (c.trim) NImageBlockPoolTrim();
      EXPECT_EQ(NImageBlockPoolBytes(), 0u);
      EXPECT_EQ(NImageBlockPoolSpareBytes(), kBytes);
      held = testing_resident::ResidentBytes();
      EXPECT_GT(held + kBytes / 4, used) << "given back before the pass";
      ReleaseFreedMemory();
    }
    ReleaseFreedMemoryWait();
    EXPECT_EQ(NImageBlockPoolSpareBytes(), 0u);
    const uint64_t released = testing_resident::ResidentBytes();
    EXPECT_LT(released + kBytes * 3 / 4, held) << "held " << held << ", after the pass " << released;
    for (void*& p : blocks) {
      p = NImageBlockAlloc(kBlock);
      ASSERT_NE(p, nullptr);
      std::memset(p, 0x2C, kBlock);
    }
    for (void* p : blocks) NImageBlockFree(p, kBlock);
  }
}

// Owners on many threads, while passes of the release give the spare blocks back: no block is
// ever handed to two of them at once nor given back while owned, and the bytes kept never pass
// the limit (a small one, so that blocks are both kept and spared).
TEST(ImageBlockPoolThreads, ConcurrentOwnersNeverShareABlock) {
  PoolScope scope(512 * kKi);
  std::atomic<bool> owning{true};
  std::thread releases([&owning] {
    while (owning) {
      ReleaseFreedMemory();
      ReleaseFreedMemoryWait();
    }
  });
  constexpr int kThreads = 16;
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::mt19937 rng(uint32_t(t) + 1);
      struct Owned {
        void* p;
        uint64_t size;
        uint64_t tag;
      };
      std::vector<Owned> held;
      auto check = [&](const Owned& o) {
        uint64_t head, tail;
        std::memcpy(&head, o.p, 8);
        std::memcpy(&tail, static_cast<char*>(o.p) + o.size - 8, 8);
        failures[size_t(t)] += head != o.tag || tail != ~o.tag;
      };
      for (int i = 0; i < kRounds; ++i) {
        if (held.size() < 4 && (held.empty() || rng() % 2 == 0)) {
          const uint64_t size = (2 * kKi) << (rng() % 7);
          void* p = NImageBlockAlloc(size);
          if (p == nullptr) continue;
          const uint64_t tag = (uint64_t(t) << 32) | uint64_t(i);
          const uint64_t inv = ~tag;
          std::memcpy(p, &tag, 8);
          std::memcpy(static_cast<char*>(p) + size - 8, &inv, 8);
          held.push_back({p, size, tag});
        } else {
          const size_t k = rng() % held.size();
          check(held[k]);
          NImageBlockFree(held[k].p, held[k].size);
          held.erase(held.begin() + ptrdiff_t(k));
        }
        if (NImageBlockPoolBytes() > 512 * kKi) ++failures[size_t(t)];
      }
      for (const Owned& o : held) {
        check(o);
        NImageBlockFree(o.p, o.size);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  owning = false;
  releases.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
  EXPECT_LE(NImageBlockPoolBytes(), 512 * kKi);
}

}  // namespace
}  // namespace kelm
