#include "kelm/image/pixel_types.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(Div255, EqualsTruncatedDivisionOverWholeRange) {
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
