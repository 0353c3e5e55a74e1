/*
 * Checks the lookup tables for negative, brightness and contrast, amplification, posterising,
 * levels and curves. The pointer type picks the form: a uint8_t table has 256 entries, a uint16_t
 * table 65,536. Each test lets a builder fill a caller's buffer and then reads entries back,
 * against worked pairs, the identity or the clamped ends. Buffers are reused from one builder to
 * the next, so each group of checks belongs to the call just before it.
 */
#include "kelm/filter/color_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kelm {
namespace {

// Takes a plain function pointer, which the lambdas below convert to because they capture nothing.
// The copy to int outlives the local buffer and compares directly with the expected pairs.
std::vector<int> Table8Of(void (*make)(uint8_t*)) {
  uint8_t t[256];
  make(t);
  return std::vector<int>(t, t + 256);
}

// Each builder's worked values: (input, output) pairs of one table.
TEST(ColorTable, WorkedValues) {
  // Contrast scales the distance from 128, by 4 at 100 and by 0 at -100: 97 gives -31 x 4 + 128 =
  // 4. The posterise pairs fit level = in x n / 255 truncated and held at n - 1, then level x 255
  // / (n - 1): for n = 3, 85 reaches level 1, which is 127.
  struct Case {
    const char* what;
    std::vector<int> table;
    std::vector<std::pair<int, int>> pairs;
  };
  const Case cases[] = {
      {"negative", Table8Of([](uint8_t* t) { CColorTable::MakeNegaPosi(t); }), {{0, 255}, {1, 254}, {255, 0}}},
      {"contrast -100, brightness 5", Table8Of([](uint8_t* t) { CColorTable::MakeBright(t, 5, -100); }),
       {{0, 133}, {128, 133}, {255, 133}}},
      {"contrast -100, brightness 200", Table8Of([](uint8_t* t) { CColorTable::MakeBright(t, 200, -100); }),
       {{0, 255}, {255, 255}}},
      {"contrast 100", Table8Of([](uint8_t* t) { CColorTable::MakeBright(t, 0, 100); }),
       {{0, 0}, {96, 0}, {97, 4}, {128, 128}, {159, 252}, {160, 255}, {255, 255}}},
      {"amplification 300%", Table8Of([](uint8_t* t) { CColorTable::MakeMul(t, 300); }),
       {{0, 0}, {1, 3}, {84, 252}, {85, 255}, {255, 255}}},
      {"amplification 50%", Table8Of([](uint8_t* t) { CColorTable::MakeMul(t, 50); }), {{255, 127}, {3, 1}}},
      {"posterise 2", Table8Of([](uint8_t* t) { CColorTable::MakePoster(t, 2); }),
       {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
      {"posterise 3", Table8Of([](uint8_t* t) { CColorTable::MakePoster(t, 3); }),
       {{0, 0}, {84, 0}, {85, 127}, {169, 127}, {170, 255}, {255, 255}}},
      {"posterise 4", Table8Of([](uint8_t* t) { CColorTable::MakePoster(t, 4); }),
       {{63, 0}, {64, 85}, {127, 85}, {128, 170}, {191, 170}, {192, 255}}},
  };
  for (const Case& c : cases) {
    for (auto [in, out] : c.pairs) EXPECT_EQ(c.table[size_t(in)], out) << c.what << " at " << in;
  }
}

TEST(ColorTable, IdentitiesReproduceEveryIndex) {
  uint8_t t8[256];
  std::vector<uint16_t> t16(65536);
  // With full ranges and gamma 1 the table must be the identity even though the second value,
  // 0.37, is off centre.
  const CLevelTableInfo same{0.0, 0.37, 1.0, 0.0, 1.0, 1.0};
  CColorTable::MakeLevel(t8, &same);
  CColorTable::MakeLevel(t16.data(), &same);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[size_t(i)], i);
  CColorTable::MakeMul(t8, 100);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);
  // As many levels as entries: each input keeps a level of its own, and the top input must be held
  // at the last level instead of running one past it.
  CColorTable::MakePoster(t8, 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);
  CColorTable::MakePoster(t16.data(), 65536);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[size_t(i)], i);
  CColorTable::MakeBright(t16.data(), 0, 0);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[size_t(i)], i);
}

// The 16-bit tables hold 65,536 entries and count the brightness in 256ths.
TEST(ColorTable, SixteenBitTables) {
  std::vector<uint16_t> t(65536);
  CColorTable::MakeNegaPosi(t.data());
  EXPECT_EQ(t[0], 65535);
  EXPECT_EQ(t[65535], 0);
  EXPECT_EQ(t[1000], 64535);
  CColorTable::MakeBright(t.data(), 1, 0);
  EXPECT_EQ(t[0], 256);
  // 65279 + 256 is exactly 65535, the last input that fits; the next one would be 65536 and is
  // clamped.
  EXPECT_EQ(t[65279], 65535);
  EXPECT_EQ(t[65280], 65535);
  CColorTable::MakeBright(t.data(), -3, -100);
  EXPECT_EQ(t[0], 32768 - 768);
  EXPECT_EQ(t[65535], 32768 - 768);
  CColorTable::MakeBright(t.data(), 0, 100);
  EXPECT_EQ(t[24576], 0);      // (24576 - 32768) 4 + 32768
  EXPECT_EQ(t[24577], 4);
  EXPECT_EQ(t[40960], 65535);
  CColorTable::MakePoster(t.data(), 2);
  EXPECT_EQ(t[32767], 0);
  EXPECT_EQ(t[32768], 65535);
  std::vector<double> curve(65536);
  // The quarter makes truncation visible: entry 0 is 65534.75 and must give 65534, where rounding
  // would give 65535. The last entry is 32767.25.
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = 65535.0 - double(i) * 0.5 - 0.25;
  CColorTable::MakeCurve(t.data(), curve.data());
  EXPECT_EQ(t[0], 65534);
  EXPECT_EQ(t[65535], 32767);
  const CLevelTableInfo lift{0.0, 0.5, 1.0, 0.25, 0.75, 1.0};
  CColorTable::MakeLevel(t.data(), &lift);
  EXPECT_EQ(t[0], 16383);  // trunc(0.25 * 65535)
  // 0.75 x 65535 = 49151.25, truncated.
  EXPECT_EQ(t[65535], 49151);
}

// Parameters no dialog passes still give tables within 0..N, without converting NaN or an
// infinity to an integer (the undefined-behaviour sanitizer watches the conversions).
TEST(ColorTable, DegenerateParametersClamp) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  uint8_t t[256];
  std::vector<uint16_t> t16(65536);
  const CLevelTableInfo levels[] = {
      {0.5, 0.5, 0.5, 0.0, 1.0, 1.0},   // empty input range: a step at the white point
      {0.8, 0.5, 0.2, 0.0, 1.0, 1.0},
      {0.0, 0.5, 1.0, 0.0, 1.0, 0.0},   // gamma 0: everything below white to black
      {0.0, 0.5, 1.0, 0.0, 1.0, -2.0},
      {0.0, 0.5, 1.0, 0.0, 1.0, nan},
      {0.0, 0.5, 1.0, -3.0, 7.0, 1.0},  // outputs beyond 0..1
      {nan, nan, nan, nan, nan, nan},
  };
  // No entry is compared here; the loop only drives each set through both widths so that the
  // conversions run.
  for (const CLevelTableInfo& l : levels) {
    CColorTable::MakeLevel(t, &l);
    CColorTable::MakeLevel(t16.data(), &l);
  }
  // The step lies at 0.5 of the range: 127 / 255 = 0.498 falls below it and 128 / 255 = 0.502
  // above.
  const CLevelTableInfo step{0.5, 0.5, 0.5, 0.0, 1.0, 1.0};
  CColorTable::MakeLevel(t, &step);
  EXPECT_EQ(t[127], 0);
  EXPECT_EQ(t[128], 255);
  const CLevelTableInfo flat{0.0, 0.5, 1.0, 0.0, 1.0, 0.0};
  CColorTable::MakeLevel(t, &flat);
  EXPECT_EQ(t[254], 0);
  EXPECT_EQ(t[255], 255);
  // The outputs run from -3 to 7, so the ends have to be clamped after the mapping.
  const CLevelTableInfo wide{0.0, 0.5, 1.0, -3.0, 7.0, 1.0};
  CColorTable::MakeLevel(t, &wide);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  // Fewer than two levels would make the divisor n - 1 zero or negative, so these counts are
  // treated as 2.
  for (int n : {1, 0, -5, std::numeric_limits<int>::min()}) {
    CColorTable::MakePoster(t, n);  // as two levels
    EXPECT_EQ(t[127], 0) << n;
    EXPECT_EQ(t[128], 255) << n;
    CColorTable::MakePoster(t16.data(), n);
  }
  CColorTable::MakeMul(t, -50);
  EXPECT_EQ(t[255], 0);
  // Already at input 3 the product exceeds a 32-bit int, so it must be formed in a wider type to
  // saturate at 255.
  CColorTable::MakeMul(t, std::numeric_limits<int>::max());
  EXPECT_EQ(t[1], 255);
  // Entries not set below stay NaN, which must become 0. The same curve then feeds the 16-bit
  // form, where 300 is in range and only 1e300 and the infinity reach the top.
  std::vector<double> curve(65536, nan);
  curve[1] = -7.5;
  curve[2] = 300.0;
  curve[3] = inf;
  curve[4] = -inf;
  curve[5] = 1e300;
  curve[6] = 254.9;
  CColorTable::MakeCurve(t, curve.data());
  const int want[] = {0, 0, 255, 255, 0, 255, 254};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t[i], want[i]) << i;
  CColorTable::MakeCurve(t16.data(), curve.data());
  EXPECT_EQ(t16[2], 300);
  EXPECT_EQ(t16[5], 65535);
  // The extreme settings must not overflow on the way, as the smallest int counted in 256ths would
  // in 32 bits. Only the last table is read: its brightness is far below zero, so even the top
  // entry is 0.
  CColorTable::MakeBright(t, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  CColorTable::MakeBright(t16.data(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
  EXPECT_EQ(t16[65535], 0);
}

}  // namespace
}  // namespace kelm
