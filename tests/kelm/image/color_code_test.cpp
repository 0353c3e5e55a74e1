#include "kelm/image/color_code.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ColorCode, ToAndFromText) {
  EXPECT_EQ(kelm::ColorToCode(kelm::TBpp32::FromValue(0x80123456)), "#123456");
  EXPECT_EQ(kelm::ColorToCode(kelm::TBpp32::FromValue(0xFFFF8000)), "#FF8000");
  EXPECT_EQ(kelm::ColorToCode(kelm::TBpp32::FromValue(0x00abcdef)), "#ABCDEF");
  const struct {
    const char* code;
    uint32_t value;
  } cases[] = {{"#123456", 0xFF123456}, {"x123456", 0xFF123456}, {"123456", 0xFF123456},
               {"#abcdef", 0xFFABCDEF}, {"#12345", 0xFF000000},  {"#12345G", 0xFF000000},
               {"", 0xFF000000},        {"#1234567", 0xFF000000}, {"1234 6", 0xFF000000}};
  for (const auto& c : cases) EXPECT_EQ(kelm::CodeToColor(c.code).Value(), c.value) << c.code;
}

}  // namespace
