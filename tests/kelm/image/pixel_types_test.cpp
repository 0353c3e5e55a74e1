/*
 * Checks the fast divisions by 255 and 65535 against the division operator, the packing of
 * channels into one integer, and the default fill colours.
 */
#include "kelm/image/pixel_types.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(Div255, EqualsTruncatedDivisionOverWholeRange) {
  // 65025 is 255 * 255, the largest product of two 8-bit channels.
  for (uint32_t t = 0; t <= 65025; ++t) ASSERT_EQ(Div255(t), t / 255) << t;
}

TEST(PixelLayout, ValueIsLittleEndianBgra) {
  TBpp32 c = TBpp32::FromValue(0xAA112233u);
  EXPECT_EQ(c.b, 0x33);
  EXPECT_EQ(c.g, 0x22);
  EXPECT_EQ(c.r, 0x11);
  EXPECT_EQ(c.a, 0xAA);
  EXPECT_EQ(c.Value(), 0xAA112233u);
  TBpp64 w = TBpp64::FromValue(0xAAAA111122223333ull);
  EXPECT_EQ(w.b, 0x3333);
  EXPECT_EQ(w.a, 0xAAAA);
  EXPECT_EQ(w.Value(), 0xAAAA111122223333ull);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

TEST(Div65535, EqualsTruncatedDivisionOnEdgesAndRandomValues) {
  const uint64_t top = 65535ull * 65535ull;
  for (uint64_t q = 0; q <= 65535; ++q) {
    // Both sides of every multiple of 65535, where a shift form would first go wrong.
    for (uint64_t t : {q * 65535, q * 65535 + 65534, q * 65535 - (q ? 1 : 0)}) {
      // For q = 65535 the second value lies above top, outside the range tested here. The q ? 1 :
      // 0 in the list keeps q = 0 from wrapping below zero.
      if (t > top) continue;
      ASSERT_EQ(Div65535(t), t / 65535) << t;
    }
  }
  EXPECT_EQ(Div65535(top), 65535u);
  uint64_t x = 88172645463325252ull;  // xorshift64
  for (int i = 0; i < 1000000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The modulus top + 1 lets t reach top itself.
    const uint64_t t = x % (top + 1);
    ASSERT_EQ(Div65535(t), t / 65535) << t;
  }
}

TEST(PixelDefaults, DefaultFillColours) {
  TBpp1 p1;
  TBpp8 p8;
  TBpp16 p16;
  TBpp32 p32;
  TBpp64 p64;
  SetDefaultFillColor(p1);
  SetDefaultFillColor(p8);
  SetDefaultFillColor(p16);
  SetDefaultFillColor(p32);
  SetDefaultFillColor(p64);
  EXPECT_EQ(p1.v, 1);
  EXPECT_EQ(p8.v, 255);
  EXPECT_EQ(p16.v, 65535);
  // Colour pixels default to opaque black, while the single-channel ones above default to their
  // full value.
  EXPECT_EQ(p32.Value(), 0xFF000000u);
  EXPECT_EQ(p64.Value(), 0xFFFF000000000000ull);
}

}  // namespace
}  // namespace kelm
