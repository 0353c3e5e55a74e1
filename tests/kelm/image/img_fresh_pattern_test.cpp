// The test seam that fills fresh image blocks with a pattern: every allocation path of an image
// hands out the pattern (a new block, a block the pool recycles, an odd size), in its byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_base.h"
#include "kelm/image/img_block_pool.h"
#include "tests/support/fresh_pattern.h"

namespace kelm {
namespace {

using fresh_pattern::Pattern;
using fresh_pattern::Scope;

// True when every byte of the block follows the pattern from its start.
bool FollowsFreshPattern(const void* block, uint64_t bytes, uint64_t value, int width) {
  const auto* p = static_cast<const uint8_t*>(block);
  for (uint64_t i = 0; i < bytes; ++i) {
    if (p[i] != uint8_t(value >> (8 * (i % uint64_t(width))))) return false;
  }
  return true;
}

TEST(ImageFreshPattern, EveryAllocationPathHandsOutThePattern) {
  const Pattern cases[] = {{0xA5, 1, "byte"}, {0xBEEF, 2, "16-bit"},
                           {0x80FF017F, 4, "32-bit"}, {0x0123456789ABCDEFull, 8, "64-bit"}};
  for (const Pattern& c : cases) {
    SCOPED_TRACE(c.name);
    Scope scope(c);
    // A pooled size twice: fresh from malloc, then recycled after a write.
    for (int round = 0; round < 2; ++round) {
      void* p = NImageBlockAlloc(kImageBlockPoolMinBytes);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(FollowsFreshPattern(p, kImageBlockPoolMinBytes, c.value, c.bytes)) << round;
      std::memset(p, 0x11, kImageBlockPoolMinBytes);
      NImageBlockFree(p, kImageBlockPoolMinBytes);
    }
    void* odd = NImageMalloc(1000);
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(FollowsFreshPattern(odd, 1000, c.value, c.bytes));
    std::free(odd);
    // The images of each depth see it pixel by pixel.
    CImage32 i32(5, 3);
    CImage16 i16(5, 3);
    CImage64 i64(5, 3);
    CImage8 i8(5, 3);
    EXPECT_TRUE(FollowsFreshPattern(i32.PixelAddress(0, 0), 60, c.value, c.bytes));
    EXPECT_TRUE(FollowsFreshPattern(i16.PixelAddress(0, 0), 30, c.value, c.bytes));
    EXPECT_TRUE(FollowsFreshPattern(i64.PixelAddress(0, 0), 120, c.value, c.bytes));
    EXPECT_TRUE(FollowsFreshPattern(i8.PixelAddress(0, 0), 15, c.value, c.bytes));
  }
}

}  // namespace
}  // namespace kelm
