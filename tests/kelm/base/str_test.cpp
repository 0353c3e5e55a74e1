/*
 * Checks the text helpers of kelm: numbers, booleans and hex to and from text, lead-byte and case
 * handling, splitting, and the CStringMerge and CStringBuffer classes. Most tests walk a table of
 * inputs and expected results; number formatting is also compared with an independent writer over
 * random values, and CStringMerge with a std::string that receives the same appends. The Str
 * fixture switches the process-wide C locale before each test and puts it back afterwards. The
 * last two tests do not use the fixture, so they save and restore that locale themselves.
 */
#include "kelm/base/str.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/requires.h"

namespace {

// Every test of this suite runs with the C locale set to German, as the user interface
// does from the environment: numbers must still be written with '.'.
class Str : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null locale only queries the current name. The result is copied because a later setlocale
    // may overwrite the returned storage, and it is taken before the early return so that TearDown
    // has a name to restore on either path.
    m_saved = std::setlocale(LC_ALL, nullptr);
    if (!velmio::testing_deps::HaveGermanLocale()) return;
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Prove the locale really is one that breaks locale-dependent formatting.
    char buf[16];
    // The C library's printf family follows LC_NUMERIC, so a decimal comma here shows that the
    // switch took effect. A failed ASSERT in SetUp keeps the test body from running.
    std::snprintf(buf, sizeof buf, "%g", 0.5);
    ASSERT_STREQ(buf, "0,5");
  }
  void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

 private:
  std::string m_saved;
};

// Reference writer for doubles. A new stream takes the global C++ locale, so the classic one is
// imbued explicitly to fix '.' as the decimal point and leave out digit grouping.
std::string ClassicStream(double x, int precision) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os.precision(precision);
  os << x;
  return os.str();
}

TEST_F(Str, IntegersAsDecimalText) {
  const struct {
    int v;
    const char* text;
  } cases[] = {{0, "0"}, {-1, "-1"}, {42, "42"}, {1234567, "1234567"},
               {std::numeric_limits<int>::max(), "2147483647"},
               {std::numeric_limits<int>::min(), "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kelm::IntToString(c.v), c.text);
    // The iterator pair widens each char to one wchar_t, which is enough because the digits and
    // the sign are ASCII.
    EXPECT_EQ(kelm::IntToStringN(c.v), std::wstring(c.text, c.text + std::strlen(c.text)));
  }
}

TEST_F(Str, DoublesAsAStreamWritesThem) {
  // The precision counts significant digits, not decimals. An exponent at or above the precision,
  // or below -4, selects scientific form: 1e7 is "1e+07" with 6 digits but "10000000" with 17,
  // while 1e-5 is scientific in both.
  const struct {
    double v;
    const char* six;        // DoubleToString
    const wchar_t* full;    // DoubleToStringN, 17 digits
  } cases[] = {
      {0.1, "0.1", L"0.10000000000000001"},
      {0.5, "0.5", L"0.5"},
      {123456.7, "123457", L"123456.7"},
      {1e7, "1e+07", L"10000000"},
      {-2.25, "-2.25", L"-2.25"},
      {1e-5, "1e-05", L"1.0000000000000001e-05"},
      {100, "100", L"100"},
      {0, "0", L"0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kelm::DoubleToString(c.v), c.six) << c.v;
    EXPECT_EQ(kelm::DoubleToStringN(c.v), c.full) << c.v;
  }
  // Against the standard stream in the classic locale over many values of every magnitude.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> expo(-30, 30);
  for (int i = 0; i < 3000; ++i) {
    // Scaling by a random power of ten spreads the values over about 60 decades, so fixed and
    // scientific forms both occur. The ASSERTs below stop at the first mismatch instead of
    // reporting thousands.
    const double x = mant(rng) * std::pow(10.0, expo(rng));
    ASSERT_EQ(kelm::DoubleToString(x), ClassicStream(x, 6)) << x;
    const std::string full = ClassicStream(x, 17);
    ASSERT_EQ(kelm::DoubleToStringN(x), std::wstring(full.begin(), full.end())) << x;
  }
}

TEST_F(Str, DoublesWithAtMostNDecimals) {
  // n is an upper limit, so 2.5 is not padded to "2.500". Zeros are not simply stripped either:
  // 1.0004 gives "1.000", but 1.00004 gives "1". A negative n cuts toward zero, and -0.5 loses its
  // sign. 0.125 is an exact binary tie and goes to the even "0.12"; the double nearest 0.05 lies
  // slightly above it and gives "0.1". Large values stay in fixed form.
  const struct {
    double x;
    int n;
    const char* text;
  } cases[] = {
      {2.5, 3, "2.5"},      {2.25, 3, "2.25"},    {1.2346, 3, "1.235"}, {1.0004, 3, "1.000"},
      {1.00004, 3, "1"},    {3.0, 2, "3"},        {7.9, -1, "7"},       {7.05, 0, "7"},
      {-7.9, -1, "-7"},     {-1.25, 2, "-1.25"},  {0.125, 2, "0.12"},   {-0.5, -1, "0"},
      {0.05, 1, "0.1"},     {12.5, 1, "12.5"},    {1e10 + 0.5, 0, "10000000000"},
      {-3e12, 2, "-3000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kelm::DoubleToString(c.x, c.n), c.text) << c.x << " n=" << c.n;
    const std::string t = c.text;
    EXPECT_EQ(kelm::DoubleToStringN(c.x, c.n), std::wstring(t.begin(), t.end()));
  }
}

TEST_F(Str, Booleans) {
  EXPECT_EQ(kelm::BoolToString(true), "true");
  EXPECT_EQ(kelm::BoolToString(false), "false");
  // Only the exact texts "true" and "false" are recognised; case and trailing blanks matter. The
  // second argument is the result for any other text, so "false" stays false even when the default
  // is true.
  const struct {
    const char* text;
    bool plain, withTrue, withFalse;
  } cases[] = {
      {"true", true, true, true},     {"false", false, false, false},
      {"True", false, true, false},   {"", false, true, false},
      {"1", false, true, false},      {"true ", false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kelm::ToBool(c.text), c.plain) << c.text;
    EXPECT_EQ(kelm::ToBool(c.text, true), c.withTrue) << c.text;
    EXPECT_EQ(kelm::ToBool(c.text, false), c.withFalse) << c.text;
  }
}

TEST_F(Str, HexadecimalText) {
  // Byte values give two lower-case digits each, with the leading zero kept, whereas NumToHexStr
  // below writes upper case.
  EXPECT_EQ(kelm::IntToHexStr(uint8_t(10)), "0a");
  EXPECT_EQ(kelm::IntToHexStr(uint8_t(255)), "ff");
  EXPECT_EQ(kelm::IntToHexStr(uint8_t(0)), "00");
  const uint8_t bytes[] = {0x00, 0xAB, 0x10, 0xFF};
  EXPECT_EQ(kelm::IntToHexStr(bytes, 4), "00ab10ff");
  EXPECT_EQ(kelm::IntToHexStr(bytes, 0), "");

  // A minimum of more than 32 digits gives 32 (a literal: GCC 12 warns on a concatenation here).
  const struct {
    uint32_t v;
    int min;
    std::string text;
  } num[] = {{0, 0, "0"},       {0xABC, 6, "000ABC"}, {0xFFFFFFFF, 0, "FFFFFFFF"},
             {5, -3, "5"},      {0x1F, 1, "1F"},      {1, 40, "00000000000000000000000000000001"}};
  for (const auto& c : num) EXPECT_EQ(kelm::NumToHexStr(c.v, c.min), c.text);

  // The whole text must consist of hex digits, so "1g" yields 0 rather than 1, and signs and
  // blanks are rejected. Empty text counts as hex with value 0. Nine digits overflow 32 bits and
  // only the low ones remain: 0x123456789 becomes 0x23456789.
  const struct {
    const char* text;
    bool isHex;
    uint32_t value;
  } parse[] = {{"", true, 0},          {"ff", true, 255},           {"DeadBeef", true, 0xDEADBEEF},
               {"00012345", true, 0x12345}, {"1g", false, 0},        {"-1", false, 0},
               {" 1", false, 0},       {"123456789", true, 0x23456789}};
  for (const auto& c : parse) {
    EXPECT_EQ(kelm::IsHexStr(c.text), c.isHex) << c.text;
    EXPECT_EQ(kelm::HexStrToNum(c.text), c.value) << c.text;
  }
}

TEST_F(Str, LegacyLeadBytes) {
  EXPECT_TRUE(kelm::IsSingleChar('a'));
  EXPECT_TRUE(kelm::IsSingleChar('\xB1'));  // half-width katakana is one byte
  // Where char is signed these bytes are negative, so the classification has to work on their
  // unsigned values. 0xFC and 0xFD pin the upper edge of the lead-byte range.
  EXPECT_FALSE(kelm::IsSingleChar('\x82'));
  EXPECT_FALSE(kelm::IsSingleChar('\xFC'));
  EXPECT_TRUE(kelm::IsSingleChar('\xFD'));
  EXPECT_FALSE(kelm::IncludeMultiByte("plain ascii"));
  EXPECT_FALSE(kelm::IncludeMultiByte("\xB1\xB2\xB3"));
  EXPECT_TRUE(kelm::IncludeMultiByte("ab\x82\xA0"));
  EXPECT_FALSE(kelm::IncludeMultiByte(""));
  EXPECT_FALSE(kelm::IncludeMultiByte(nullptr));
}

TEST_F(Str, CaseMappingKnowsUnicodeAndIgnoresTheLocale) {
  const struct {
    std::wstring mixed, lower, upper;
  } cases[] = {
      {L"AbC D 茨城 EFG 心理学 e xYZ .PSD .JPEG", L"abc d 茨城 efg 心理学 e xyz .psd .jpeg",
       L"ABC D 茨城 EFG 心理学 E XYZ .PSD .JPEG"},
      {L"ÄÖÜäöü", L"äöüäöü", L"ÄÖÜÄÖÜ"},
      {L"ΑβΓ Жж", L"αβγ жж", L"ΑΒΓ ЖЖ"},
      {L"ＡＢｃ", L"ａｂｃ", L"ＡＢＣ"},
      {L"\U00010400\U00010428", L"\U00010428\U00010428", L"\U00010400\U00010400"},
  };
  for (const char* loc : {"de_DE.UTF-8", "C"}) {
    std::setlocale(LC_ALL, loc);
    for (const auto& c : cases) {
      // The mapping works in place, so the mixed text is copied afresh before each direction;
      // otherwise ToHigher would be tested on text already in lower case.
      std::wstring s = c.mixed;
      kelm::ToLower(s);
      EXPECT_EQ(s, c.lower) << loc;
      s = c.mixed;
      kelm::ToHigher(s);
      EXPECT_EQ(s, c.upper) << loc;
    }
  }
}

TEST_F(Str, SplitDropsOnlyTheFinalEmptyPiece) {
  using V = std::vector<std::string>;
  // Just one empty piece is dropped, and only at the end: ",," cuts into three empty pieces and
  // leaves two. The delimiter matches as a whole, so the single ':' in "b:c" does not cut. An
  // empty delimiter returns the text as one piece.
  const struct {
    const char* text;
    const char* delim;
    V pieces;
  } cases[] = {
      {"", ",", {}},
      {"a,,b", ",", {"a", "", "b"}},
      {",a", ",", {"", "a"}},
      {"a,b,", ",", {"a", "b"}},
      {",", ",", {""}},
      {",,", ",", {"", ""}},
      {"abc", ",", {"abc"}},
      {"1.5 2 3", " ", {"1.5", "2", "3"}},
      {"a::b:c::", "::", {"a", "b:c"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(kelm::Split(c.text, c.delim), c.pieces) << c.text;
}

TEST_F(Str, StringMergeGrowsByDoublingAndStaysTerminated) {
  kelm::CStringMerge m;
  EXPECT_EQ(m.Length(), 0u);
  EXPECT_EQ(m.Capacity(), 16u);
  // Fifteen bytes plus the terminator fill the initial 16, so the next byte must double the
  // capacity.
  for (int i = 0; i < 15; ++i) m.AddBYTE(uint8_t('a' + i));
  EXPECT_EQ(m.Capacity(), 16u);
  EXPECT_STREQ(m.c_str(), "abcdefghijklmno");
  m.AddBYTE('p');
  EXPECT_EQ(m.Capacity(), 32u);
  EXPECT_EQ(m.Length(), 16u);
  EXPECT_EQ(static_cast<const void*>(m.Buffer()), static_cast<const void*>(m.c_str()));

  // Random appends against a std::string model: same bytes, zeros after the content, and the
  // capacity a power of two times 16.
  std::mt19937 rng(3);
  std::string model(m.c_str(), m.Length());
  for (int i = 0; i < 400; ++i) {
    // The length may be 0, so empty appends are covered too.
    const size_t n = rng() % 300;
    std::string chunk(n, '\0');
    // Content bytes run from 1 to 255, never 0, so a stray content byte left in the zero tail
    // would show up below.
    for (auto& ch : chunk) ch = char(1 + rng() % 255);
    m.Add(chunk.data(), chunk.size());
    model += chunk;
  }
  // The lengths must agree before memcmp, which reads model.size() bytes from the buffer.
  ASSERT_EQ(m.Length(), model.size());
  ASSERT_EQ(std::memcmp(m.Buffer(), model.data(), model.size()), 0);
  for (uint64_t i = m.Length(); i < m.Capacity(); ++i) ASSERT_EQ(m.Buffer()[i], 0) << i;
  EXPECT_EQ(m.Capacity() % 16, 0u);
  // x & (x - 1) clears the lowest set bit, so it is 0 for a power of two: 32 / 16 = 2 gives 2 & 1
  // = 0, while 48 / 16 = 3 would give 3 & 2 = 2.
  EXPECT_EQ((m.Capacity() / 16) & (m.Capacity() / 16 - 1), 0u);
  EXPECT_LE(m.Length(), m.Capacity() - 1);

  m.Clear();
  EXPECT_EQ(m.Length(), 0u);
  EXPECT_EQ(m.Capacity(), 16u);
  EXPECT_STREQ(m.c_str(), "");
}

TEST_F(Str, StringMergeByteOrderAndAlignment) {
  kelm::CStringMerge m;
  // Words and double words go out low byte first unless the flag is true, which reverses them:
  // 0x1234 becomes 34 12, or 12 34 with the flag. Text is added without its terminator, as the
  // expected length shows.
  m.AddWORD(0x1234);
  m.AddWORD(0x1234, true);
  m.AddWORD(0x1234, false);
  m.AddDWORD(0x11223344);
  m.AddDWORD(0x11223344, true);
  m.AddCRLF();
  m.Add("8BIM");
  const uint8_t expected[] = {0x34, 0x12, 0x12, 0x34, 0x34, 0x12, 0x44, 0x33, 0x22, 0x11,
                              0x11, 0x22, 0x33, 0x44, 0x0D, 0x0A, '8',  'B',  'I',  'M'};
  ASSERT_EQ(m.Length(), sizeof(expected));
  EXPECT_EQ(std::memcmp(m.Buffer(), expected, sizeof(expected)), 0);

  // Only alignments of 2 and 4 pad; 8, 3 and 0 leave the length alone, so 5 bytes stay 5. The
  // filler 0xEE is non-zero to tell it from the padding, which must be zero.
  const struct {
    int before;
    uint64_t n;
    int after;
  } align[] = {{0, 2, 0}, {1, 2, 2}, {1, 4, 4}, {2, 4, 4}, {3, 4, 4}, {4, 4, 4},
               {5, 8, 5}, {5, 3, 5}, {5, 0, 5}, {6, 2, 6}};
  for (const auto& c : align) {
    kelm::CStringMerge a;
    for (int i = 0; i < c.before; ++i) a.AddBYTE(0xEE);
    a.Align(c.n);
    ASSERT_EQ(a.Length(), uint64_t(c.after)) << c.before << " " << c.n;
    for (int i = c.before; i < c.after; ++i) EXPECT_EQ(a.Buffer()[i], 0);
  }
}

TEST_F(Str, StringMergeMovesOwnership) {
  kelm::CStringMerge a;
  a.Add("hello");
  kelm::CStringMerge b(std::move(a));
  EXPECT_STREQ(b.c_str(), "hello");
  // The target is itself a moved-from object here, so this also covers assigning to one.
  a = std::move(b);
  EXPECT_STREQ(a.c_str(), "hello");
  b.Add("again");  // a moved-from buffer starts over
  EXPECT_STREQ(b.c_str(), "again");
}

TEST_F(Str, StringBufferIsAWritableTerminatedCopy) {
  const std::wstring s = L"Path/茨城/😀.PNG";
  kelm::CStringBuffer buf(s);
  // wcslen stops at the first terminator, so equality with s.size() shows that it sits right after
  // the text. This holds whether the emoji takes one wchar_t or a surrogate pair.
  EXPECT_EQ(std::wcslen(buf.Buffer()), s.size());
  EXPECT_EQ(std::wstring(buf.Buffer()), s);
  // Writing to the buffer must leave the source string alone, which the unchanged 'P' confirms.
  buf.Buffer()[0] = L'p';
  EXPECT_EQ(s[0], L'P');
  kelm::CStringBuffer empty(L"");
  EXPECT_EQ(empty.Buffer()[0], L'\0');
}

// boost::lexical_cast writes numbers as the program always did, but through the C locale's
// printf: in the "C" locale it is an oracle for the wide number texts.
TEST(StrClassicLocale, WideNumbersMatchLexicalCast) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> expo(-40, 40);
  for (int i = 0; i < 2000; ++i) {
    const double x = mant(rng) * std::pow(10.0, expo(rng));
    ASSERT_EQ(kelm::DoubleToStringN(x), boost::lexical_cast<std::wstring>(x)) << x;
    // Narrowing the 64-bit random value to int yields negative numbers as well as positive ones.
    const int v = int(rng());
    ASSERT_EQ(kelm::IntToStringN(v), boost::lexical_cast<std::wstring>(v)) << v;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// With the locale taken from the environment, as the user interface does. Run the suite
// with LC_ALL=de_DE.UTF-8 to make this one meaningful on its own.
TEST(StrEnvironmentLocale, NumbersIgnoreTheEnvironmentLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "");
  EXPECT_EQ(kelm::DoubleToString(0.5), "0.5");
  EXPECT_EQ(kelm::DoubleToString(1.25, 2), "1.25");
  EXPECT_EQ(kelm::DoubleToStringN(0.1), L"0.10000000000000001");
  EXPECT_EQ(kelm::DoubleToStringN(1234.5, 1), L"1234.5");
  // An integer has no decimal point, but a locale could still insert grouping separators; seven
  // digits would reveal them.
  EXPECT_EQ(kelm::IntToString(1234567), "1234567");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
