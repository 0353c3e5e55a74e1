#include "kelm/pixel/blend_mode.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>
#include <string>

namespace kelm {
namespace {

// The mode table as documented: stored name, kernel with the keep-alpha flag, kernel without.
struct ModeRow {
  int32_t mode;
  const char* name;
  int32_t plain;
  int32_t alpha;
};
constexpr ModeRow kModes[] = {
    {0, "through", 4, 28},      {1, "normal", 4, 28},       {2, "mul", 8, 32},
    {3, "add", 5, 29},          {4, "add2", 6, 30},         {5, "sub", 7, 31},
    {6, "inverse", 27, 51},     {7, "div", 9, 33},          {8, "overlay", 10, 34},
    {9, "screen", 11, 35},      {10, "light", 12, 36},      {11, "dark", 13, 37},
    {12, "diff", 14, 38},       {13, "exclusion", 15, 39},  {14, "dodge", 16, 40},
    {15, "burn", 17, 41},       {16, "ldodge", 18, 42},     {17, "lburn", 19, 43},
    {18, "softlight", 20, 44},  {19, "hardlight", 21, 45},  {20, "hue", 22, 46},
    {21, "saturation", 23, 47}, {22, "color", 24, 48},      {23, "luminosity", 25, 49},
    {24, "hardmix", 26, 50},
};
static_assert(std::size(kModes) == kBlendModeCount);

TEST(BlendModeNames, EveryModeWritesAndReadsBackItsStoredName) {
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(row.name);
    const auto mode = static_cast<TBlendMode>(row.mode);
    EXPECT_EQ(ModeString(mode), row.name);
    EXPECT_EQ(StringMode(row.name), mode);
  }
}

TEST(BlendModeNames, ValuesWithoutANameWriteNormal) {
  for (int32_t m : {-1, 25, 26, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(ModeString(static_cast<TBlendMode>(m)), "normal");
    // Written and read back, such a value becomes normal.
    EXPECT_EQ(StringMode(ModeString(static_cast<TBlendMode>(m))), BLEND_NORMAL);
  }
}

TEST(BlendModeNames, TextsThatAreNotExactlyANameReadAsNormal) {
  const std::string texts[] = {
      "",        "Normal",   "THROUGH", "multiply", " mul",    "mul ",   "mu",
      "mull",    "add2 ",    "ADD",     "Hardmix",  "soft light", "lighten", "inverse\n",
      std::string("mul\0", 4), std::string("\0", 1), "\xE4\xB9\x97\xE7\xAE\x97",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(StringMode(text), BLEND_NORMAL);
  }
  EXPECT_EQ(StringMode("through"), BLEND_THROUGH);
}

TEST(BlendModeNames, NamesAreDistinctLowerCaseAscii) {
  std::set<std::string> seen;
  for (const ModeRow& row : kModes) {
    const std::string name = ModeString(static_cast<TBlendMode>(row.mode));
    EXPECT_TRUE(seen.insert(name).second) << name;
    for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << name;
  }
}

TEST(BlendModeKernels, BothTablesForEveryMode) {
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(row.name);
    const auto mode = static_cast<TBlendMode>(row.mode);
    EXPECT_EQ(GetBltType(mode, true), row.plain);
    EXPECT_EQ(GetBltType(mode, false), row.alpha);
    // The DA kernel is the plain kernel's twin, 24 further on.
    EXPECT_EQ(row.alpha - row.plain, BLT_NORMAL_DA - BLT_NORMAL);
  }
}

TEST(BlendModeKernels, OutOfRangeModesBlendAsNormal) {
  // INT_MIN + 2 and the like would wrap into the table if the bound were tested after a signed
  // subtraction; 0x80000001 - 2 wraps to INT_MAX as unsigned, which must stay out.
  for (int32_t m : {-1, -2, 25, 26, 1000, INT_MIN, INT_MIN + 1, INT_MIN + 2, INT_MAX,
                    INT_MAX - 1}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(GetBltType(static_cast<TBlendMode>(m), true), BLT_NORMAL);
    EXPECT_EQ(GetBltType(static_cast<TBlendMode>(m), false), BLT_NORMAL_DA);
  }
}

TEST(BlendModeSkip, OnlyTypesThatChangeTheDestinationUnderAnEmptySourceAreNotSkipable) {
  const std::set<int32_t> notSkipable = {BLT_COPY,         BLT_AND,   BLT_MUL,
                                         BLT_SUB_ALPHA_I,  BLT_SUB_ALPHA2_I,
                                         BLT_SUB_I,        BLT_NORMAL_I, BLT_MAX_ALPHA};
  EXPECT_EQ(notSkipable, (std::set<int32_t>{0, 1, 8, 53, 55, 59, 61, 66}));
  for (int32_t t = -1; t <= 71; ++t) {
    EXPECT_EQ(SkipableOp(static_cast<TBltType>(t)), notSkipable.count(t) == 0) << "type " << t;
  }
  for (int32_t t : {INT_MIN, INT_MAX, 100, -100}) {
    EXPECT_TRUE(SkipableOp(static_cast<TBltType>(t))) << "type " << t;
  }
}

TEST(BlendModeSkip, EveryKernelAModeMapsToIsSkipableExceptMul) {
  // Blend-mode kernels carry the source alpha as a factor; multiply alone is kept because on
  // single-channel destinations a zero source clears the destination.
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SkipableOp(GetBltType(static_cast<TBlendMode>(row.mode), true)),
              row.mode != BLEND_MUL);
    EXPECT_TRUE(SkipableOp(GetBltType(static_cast<TBlendMode>(row.mode), false)));
  }
}

}  // namespace
}  // namespace kelm
