/*
 * Checks the small numeric helpers against tables of inputs and expected results, with the weight
 * on edges: rounding of halves, clamping at the int limits, zero divisors and negative values.
 * Most helpers are called with plain values and need no order. The display profile path is the
 * exception: it is shared by the whole process, so its tests use a fixture that resets it, and one
 * of them reads it from several threads during writes.
 */
#include "kelm/base/numeric.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace kelm {
namespace {

// Sizes other than 2 and 4 must leave the bytes alone. The buffer holds four bytes, so acting on
// size 8 would also run past its end.
TEST(ByteOrder, BswapBySizeReversesTwoOrFourBytesOnly) {
  struct Case {
    int size;
    uint8_t want[4];
  } cases[] = {
      {0, {1, 2, 3, 4}}, {1, {1, 2, 3, 4}}, {2, {2, 1, 3, 4}},
      {3, {1, 2, 3, 4}}, {4, {4, 3, 2, 1}}, {8, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    uint8_t b[4] = {1, 2, 3, 4};
    BSWAP(b, c.size);
    EXPECT_EQ(0, std::memcmp(b, c.want, 4)) << "size " << c.size;
  }
}

TEST(ByteOrder, TypedSwapsAndConditionalSwaps) {
  uint16_t w = 0x1234;
  uint32_t d = 0x11223344u;
  // The top bit is set so that a swap done with signed shifts would smear the sign into the other
  // bytes.
  int32_t i = int32_t(0x80FF0001u);
  BSWAP(&w);
  BSWAP(&d);
  BSWAP(&i);
  EXPECT_EQ(w, 0x3412);
  EXPECT_EQ(d, 0x44332211u);
  EXPECT_EQ(uint32_t(i), 0x0100FF80u);

  ESWAP(&w, false);
  ESWAP(&d, false);
  ESWAP(&i, false);
  EXPECT_EQ(w, 0x3412);
  EXPECT_EQ(d, 0x44332211u);
  EXPECT_EQ(uint32_t(i), 0x0100FF80u);
  // Swapping a second time restores the starting values, which shows that the calls with false
  // changed nothing.
  ESWAP(&w, true);
  ESWAP(&d, true);
  ESWAP(&i, true);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0x11223344u);
  EXPECT_EQ(uint32_t(i), 0x80FF0001u);
}

TEST(ByteOrder, FourCharacterCodesReadAsLittleEndianFileBytes) {
  const char text[] = "PAC \xff\x80";
  uint32_t fromFile;
  std::memcpy(&fromFile, text, 4);  // the machine is little-endian, like the files
  EXPECT_EQ(Char2DWORD('P', 'A', 'C', ' '), fromFile);
  // Where char is signed, '\xff' is -1; widened without a cast to unsigned it would set the higher
  // bytes as well.
  EXPECT_EQ(Char2DWORD('\xff', '\x80', 'A', '\0'), 0x004180FFu);  // chars taken unsigned
  EXPECT_EQ(Char2WORD('B', 'M'), 0x4D42);
  EXPECT_EQ(Char2WORD('\xff', '\xfe'), 0xFEFF);
}

// A metre is 1 / 0.0254 inches, so 72 dpi is 2834.65 pixels per metre, stored as 2835, and 2835 *
// 0.0254 = 72.009 comes back as 72. Negative values mirror the positive ones.
TEST(Units, ResolutionFieldsRoundHalfAwayFromZero) {
  EXPECT_EQ(PPM2dpi(2835), 72);
  EXPECT_EQ(PPM2dpi(11811), 300);
  EXPECT_EQ(PPM2dpi(0), 0);
  EXPECT_EQ(PPM2dpi(-2835), -72);
  EXPECT_EQ(dpi2PPM(72), 2835);
  EXPECT_EQ(dpi2PPM(350), 13780);
  EXPECT_EQ(dpi2PPM(300), 11811);
  EXPECT_EQ(dpi2PPM(-72), -2835);
  // Every common resolution survives the trip through a file's pixels-per-metre field.
  for (int dpi = 1; dpi <= 2400; ++dpi) ASSERT_EQ(PPM2dpi(dpi2PPM(dpi)), dpi) << dpi;
  // Resolutions from files can be anything: clamped, never an overflow.
  EXPECT_EQ(dpi2PPM(INT_MAX), INT_MAX);
  EXPECT_EQ(dpi2PPM(INT_MIN), INT_MIN);
  // This direction shrinks the value, so INT_MAX needs no clamp: 2147483647 * 0.0254 is about
  // 54546084.6.
  EXPECT_EQ(PPM2dpi(INT_MAX), 54546085);
}

TEST(Units, LengthsAndPixels) {
  EXPECT_DOUBLE_EQ(Inch2Pixel(2.5, 300), 750.0);
  EXPECT_EQ(Inch2PixelI(1.999, 100), 199);
  EXPECT_EQ(Inch2PixelI(-1.5, 1), -1);  // toward zero
  EXPECT_EQ(Inch2PixelI(1e12, 300), INT_MAX);  // clamped, not undefined
  EXPECT_EQ(Cm2PixelI(-1e12, 300), INT_MIN);
  // Converting NaN to int is undefined in C++, so it has to be caught and answered with 0.
  EXPECT_EQ(Cm2PixelI(std::nan(""), 300), 0);
  EXPECT_DOUBLE_EQ(Cm2Pixel(2.54, 350), 350.0);
  EXPECT_EQ(Cm2PixelI(1.0, 254), 100);
  EXPECT_DOUBLE_EQ(Mm2Pixel(25.4, 72), 72.0);
  EXPECT_DOUBLE_EQ(Pixel2Inch(600, 300), 2.0);
  EXPECT_DOUBLE_EQ(Pixel2Cm(350, 350), 2.54);
  EXPECT_DOUBLE_EQ(Pixel2Mm(72, 72), 25.4);
  // A resolution of 0 gives length 0 instead of a division by zero.
  EXPECT_EQ(Pixel2Inch(600, 0), 0.0);
  EXPECT_EQ(Pixel2Cm(600, 0), 0.0);
  EXPECT_EQ(Pixel2Mm(600, 0), 0.0);
  EXPECT_DOUBLE_EQ(Inch2Cm(2.0), 5.08);
  EXPECT_DOUBLE_EQ(Cm2Inch(5.08), 2.0);
}

// Row lengths round up to whole 4-byte or 2-byte units, and the padding is counted in bits: 9 bits
// take 4 bytes with 32 - 9 = 23 spare, or 2 bytes with 7 spare. Negative widths give 0 for both.
// With INT_MAX bits, adding 31 in int before dividing would overflow.
TEST(BitmapRows, AlignLineToWordsAndDoubleWords) {
  struct Case {
    int bits, dwordBytes, dwordPad, wordBytes, wordPad;
  } cases[] = {
      {0, 0, 0, 0, 0},    {1, 4, 31, 2, 15},  {8, 4, 24, 2, 8},   {9, 4, 23, 2, 7},
      {16, 4, 16, 2, 0},  {17, 4, 15, 4, 15}, {24, 4, 8, 4, 8},   {31, 4, 1, 4, 1},
      {32, 4, 0, 4, 0},   {33, 8, 31, 6, 15}, {64, 8, 0, 8, 0},   {-5, 0, 0, 0, 0},
      {INT_MAX, 268435456, 1, 268435456, 1},
  };
  for (const Case& c : cases) {
    int bytes = -1, pad = -1;
    AlignLineDWORD(c.bits, &bytes, &pad);
    EXPECT_EQ(bytes, c.dwordBytes) << c.bits;
    EXPECT_EQ(pad, c.dwordPad) << c.bits;
    AlignLineWORD(c.bits, &bytes, &pad);
    EXPECT_EQ(bytes, c.wordBytes) << c.bits;
    EXPECT_EQ(pad, c.wordPad) << c.bits;
  }
}

// The remainder is never negative, unlike that of the % operator: -1 mod 3 is 2. A modulus of 0
// gives 0.
TEST(Integers, ModuloPowerOfTwoAndTileAlignment) {
  struct ModCase {
    int a;
    uint32_t m, want;
  } mods[] = {{-128, 128, 0}, {128, 128, 0}, {-1, 3, 2},          {-1, 128, 127},
              {5, 3, 2},      {0, 7, 0},     {INT_MIN, 3, 1},     {INT_MIN, 0x80000000u, 0},
              {-1, 0xFFFFFFFFu, 0xFFFFFFFEu}, {7, 0, 0}};
  for (const ModCase& c : mods) EXPECT_EQ(IMod32(c.a, c.m), c.want) << c.a << " mod " << c.m;

  // Zero counts as a power of two here, so a caller that cannot take 0 must test for it
  // separately.
  for (uint32_t v : {0u, 1u, 2u, 64u, 0x80000000u}) EXPECT_TRUE(PowerOfTwo32(v)) << v;
  for (uint32_t v : {3u, 6u, 0x80000001u, 0xFFFFFFFFu}) EXPECT_FALSE(PowerOfTwo32(v)) << v;

  // Aligned means a multiple of 128, negative ones included; with two arguments both must be.
  for (int a : {0, 128, -128, 256, -1280, INT_MIN}) EXPECT_TRUE(MTA_Aligned(a)) << a;
  for (int a : {1, -1, 127, -127, 129, 64, INT_MAX}) EXPECT_FALSE(MTA_Aligned(a)) << a;
  EXPECT_TRUE(MTA_Aligned(128, -256));
  EXPECT_FALSE(MTA_Aligned(128, 1));
  EXPECT_FALSE(MTA_Aligned(64, 128));
}

TEST(Angles, RadiansDegreesAndSteps) {
  EXPECT_DOUBLE_EQ(Rad(180), std::numbers::pi);
  EXPECT_DOUBLE_EQ(Rad(-90), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(Deg(std::numbers::pi), 180.0);
  EXPECT_DOUBLE_EQ(Deg(Rad(37.5)), 37.5);
  // The full circle is divided into as many steps as the second argument says: step 1 of 4 is a
  // quarter turn.
  EXPECT_DOUBLE_EQ(RadByIndex(1, 4), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(RadByIndex(3, 6), std::numbers::pi);
  EXPECT_EQ(RadByIndex(0, 5), 0.0);
}

// With x at zero of either sign, y alone decides: plus or minus pi / 2, or 0 at the origin.
TEST(Angles, Atan3AnswersTheAxesExactly) {
  const double pi = std::numbers::pi;
  struct Case {
    double y, x, want;
  } cases[] = {{0, 0, 0},           {-0.0, 0, 0},          {1, 0, pi / 2},        {-3, 0, -pi / 2},
               {2, -0.0, pi / 2},   {0, 1, 0},             {1, 1, pi / 4},        {-1, -1, -3 * pi / 4},
               {0, -1, pi}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Atan3(c.y, c.x), c.want) << c.y << ", " << c.x;
}

// Ties go to the half, not to the whole number: 0.25 and 0.75 both give 0.5. Rounding 2x and
// halving would turn 0.75 into 1.
TEST(Angles, AlignOfsHalfSnapsToHalves) {
  struct Case {
    double x, want;
  } cases[] = {{0.25, 0.5}, {0.2, 0},     {0.75, 0.5}, {0.76, 1},  {0.5, 0.5},  {-1.6, -1.5},
               {2.8, 3},    {-2.8, -3},   {3.0, 3},    {-0.1, 0},  {7.24, 7},   {7.26, 7.5}};
  for (const Case& c : cases) EXPECT_EQ(AlignOfsHalf(c.x), c.want) << c.x;
}

// 50 percent is 127.5 and becomes 128; 128 is 50.2 percent and becomes 50. The reverse trip loses
// detail, since 0 and 1 both read as 0 percent.
TEST(Opacity, PercentConversionsRoundHalfAwayAndClamp) {
  struct Case {
    int in, want;
  } to100[] = {{0, 0}, {1, 0}, {2, 1}, {128, 50}, {127, 50}, {254, 100}, {255, 100}, {-5, 0}, {300, 100}},
    to255[] = {{0, 0}, {1, 3}, {10, 26}, {50, 128}, {100, 255}, {120, 255}, {-3, 0}, {INT_MAX, 255}};
  for (const Case& c : to100) EXPECT_EQ(ToAlpha100(c.in), c.want) << c.in;
  for (const Case& c : to255) EXPECT_EQ(ToAlpha255(c.in), c.want) << c.in;
  // A percent typed in the layer window comes back unchanged.
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(ToAlpha100(ToAlpha255(p)), p) << p;
}

TEST(Memory, FillAndCopyTouchExactlyCountBytes) {
  for (uint64_t count : {0ull, 1ull, 3ull, 4ull, 8ull, 12ull, 13ull, 64ull}) {
    std::vector<uint8_t> buf(80, 0x11);
    NMemSet(buf.data() + 4, 0x1AB, count);  // only the low byte of the value counts
    for (size_t i = 0; i < buf.size(); ++i) {
      const bool inside = i >= 4 && i < 4 + count;
      ASSERT_EQ(buf[i], inside ? 0xAB : 0x11) << "count " << count << " byte " << i;
    }
    std::vector<uint8_t> src(80), dst(80, 0x22);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
    // Source and target start at different offsets, so target byte i must hold source byte i + 2,
    // and the bytes around the range keep their filler.
    NMemCpy(dst.data() + 3, src.data() + 5, count);
    for (size_t i = 0; i < dst.size(); ++i) {
      const bool inside = i >= 3 && i < 3 + count;
      ASSERT_EQ(dst[i], inside ? src[i + 2] : 0x22) << "count " << count << " byte " << i;
    }
  }
}

// Restores the process-wide profile state whatever a test did.
class DisplayProfile : public testing::Test {
 protected:
  // The path and the query outlive a test, and the next one may expect an empty path at its start.
  void TearDown() override {
    NSetDisplayProfileQuery(nullptr);
    NSetDisplayProfilePath(L"");
  }
};

TEST_F(DisplayProfile, AutoTakesTheFirstProfileOrLeavesThePath) {
  EXPECT_EQ(NDisplayProfilePath(), L"");
  NSetDisplayProfilePath(L"/usr/share/color/icc/\u6f22\U0001F600.icc");
  EXPECT_EQ(NDisplayProfilePath(), L"/usr/share/color/icc/\u6f22\U0001F600.icc");

  NSetDisplayProfilePathAuto();  // headless: no profile
  EXPECT_EQ(NDisplayProfilePath(), L"/usr/share/color/icc/\u6f22\U0001F600.icc");

  NSetDisplayProfileQuery([](std::wstring&) { return false; });
  NSetDisplayProfilePathAuto();
  EXPECT_EQ(NDisplayProfilePath(), L"/usr/share/color/icc/\u6f22\U0001F600.icc");

  // The query reports through its argument and its result; the path is taken when it returns true.
  NSetDisplayProfileQuery([](std::wstring& path) {
    path = L"/home/u/.local/share/icc/screen.icc";
    return true;
  });
  NSetDisplayProfilePathAuto();
  EXPECT_EQ(NDisplayProfilePath(), L"/home/u/.local/share/icc/screen.icc");
}

class DisplayProfileThreads : public DisplayProfile {};

TEST_F(DisplayProfileThreads, ReadersSeeWholePathsWhileAnotherThreadWrites) {
  // Each string repeats a single letter and the lengths differ, so a mixture or a cut-off copy
  // equals neither.
  const std::wstring a(300, L'a'), b(500, L'b');
  NSetDisplayProfilePath(a);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const std::wstring p = NDisplayProfilePath();
        if (p != a && p != b) torn.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 20000; ++i) NSetDisplayProfilePath(i % 2 ? a : b);
  // The readers loop until this flag is set, so it must come before the joins.
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(Languages, CodesOfTheInterfaceLanguages) {
  const char* const want[] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es",
                              "de", "fr", "ru",      "hi",      "bn", "pl"};
  // The cast pins the numeric order of the enumerators to this table, and values on either side of
  // it give an empty string.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(NLanguageString(NLanguage(i)), want[i]) << i;
  EXPECT_EQ(NLanguageString(NLanguage::zh_Hant), "zh_Hant");
  EXPECT_EQ(NLanguageString(NLanguage(13)), "");
  EXPECT_EQ(NLanguageString(NLanguage(-1)), "");
}

}  // namespace
}  // namespace kelm
