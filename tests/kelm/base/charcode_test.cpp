#include "kelm/base/charcode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelm::sjis_to_unicode;
using kelm::sjis_to_utf8;
using kelm::unicode_to_sjis;
using kelm::unicode_to_utf8;
using kelm::utf8_to_sjis;
using kelm::utf8_to_unicode;

std::string CharcodeBytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += char(v);
  return s;
}

TEST(Charcode, EmptyConvertsToEmptyInEveryDirection) {
  EXPECT_EQ(unicode_to_utf8(L""), "");
  EXPECT_EQ(utf8_to_unicode(""), L"");
  EXPECT_EQ(kelm::to_string(std::wstring()), "");
  EXPECT_EQ(kelm::to_nstring(""), L"");
  EXPECT_EQ(sjis_to_utf8(""), "");
  EXPECT_EQ(utf8_to_sjis(""), "");
  EXPECT_EQ(sjis_to_unicode(""), L"");
  EXPECT_EQ(unicode_to_sjis(L""), "");
  EXPECT_EQ(kelm::utf16_to_mbs(L""), "");
  EXPECT_EQ(kelm::mbs_to_utf16(""), L"");
  EXPECT_EQ(kelm::utf16_to_utf8(u""), "");
  EXPECT_EQ(kelm::utf8_to_utf16(""), u"");
  EXPECT_EQ(kelm::unicode_to_utf16(L""), u"");
  EXPECT_EQ(kelm::utf16_to_unicode(u""), L"");
}

// Wide <-> UTF-8 over one to four byte forms, Japanese text and characters beyond the BMP.
TEST(Charcode, Utf8RoundTripsWellFormedText) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"abc", "abc"},
      {L"\u00e9", CharcodeBytes({0xC3, 0xA9})},
      {L"\u3042", CharcodeBytes({0xE3, 0x81, 0x82})},
      {L"\U00020BB7", CharcodeBytes({0xF0, 0xA0, 0xAE, 0xB7})},
      {L"\U0010FFFF", CharcodeBytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {L"\u007f\u0080\u07ff\u0800\uffff\U00010000",
       CharcodeBytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90,
                      0x80, 0x80})},
      {L"茨城の心理学😀", "茨城の心理学😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_to_utf8(c.wide), c.utf8);
    EXPECT_EQ(kelm::nstring_to_utf8(c.wide), c.utf8);
    EXPECT_EQ(utf8_to_unicode(c.utf8), c.wide);
    EXPECT_EQ(kelm::utf8_to_nstring(c.utf8), c.wide);
    EXPECT_EQ(kelm::ToUnicodeString(c.utf8), c.wide);
    EXPECT_EQ(kelm::ConvertStr(c.wide), c.wide);
  }
}

TEST(Charcode, Utf8DecodingStopsAtNulButEncodingConvertsWholeString) {
  EXPECT_EQ(utf8_to_unicode(std::string("a\0b", 3)), L"a");
  const std::wstring embedded(L"a\0b", 3);
  EXPECT_EQ(unicode_to_utf8(embedded), std::string("a\0b", 3));
}

// Expected values from Python's bytes.decode('utf-8', 'replace'), which replaces each
// maximal ill-formed subpart by one U+FFFD.
TEST(Charcode, MalformedUtf8BecomesReplacementCharacters) {
  const struct {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"a\x80" "b", L"a\uFFFDb"},
      {"\xC0\x80", L"\uFFFD\uFFFD"},
      {"\xC2", L"\uFFFD"},
      {"\xE3\x81", L"\uFFFD"},
      {"\xE3\x81" "A", L"\uFFFDA"},
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", L"\uFFFD"},
      {"\xFF\xFE", L"\uFFFD\uFFFD"},
      {"\xF0\x80\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", L"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_unicode(c.in), c.out) << c.in;
    EXPECT_FALSE(kelm::IsUtf8(c.in.data(), c.in.size())) << c.in;
  }
  // Well-formed text, a real U+FFFD and embedded NULs included, passes.
  for (const std::string& ok : {std::string(""), std::string("a\0b", 3), std::string("\xEF\xBF\xBD"),
                               std::string("caf\xC3\xA9 \xF0\x9F\x96\x8C \xF4\x8F\xBF\xBF")}) {
    EXPECT_TRUE(kelm::IsUtf8(ok.data(), ok.size())) << ok;
  }
}

TEST(Charcode, InvalidWideCharactersEncodeAsReplacement) {
  const std::string fffd = CharcodeBytes({0xEF, 0xBF, 0xBD});
  EXPECT_EQ(unicode_to_utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a" + fffd + "b");
  EXPECT_EQ(unicode_to_utf8(std::wstring{wchar_t(0x110000)}), fffd);
  EXPECT_EQ(kelm::unicode_to_utf16(std::wstring{wchar_t(0xDC00)}), u"\uFFFD");
}

// Expected units from `printf '𠮷野家😀' | iconv -f UTF-8 -t UTF-16LE`.
TEST(Charcode, Utf16UsesSurrogatePairsBeyondTheBmp) {
  const std::u16string units = {0xD842, 0xDFB7, 0x91CE, 0x5BB6, 0xD83D, 0xDE00};
  const std::wstring wide = L"𠮷野家😀";
  EXPECT_EQ(wide.size(), 4u);
  EXPECT_EQ(kelm::unicode_to_utf16(wide), units);
  EXPECT_EQ(kelm::utf16_to_unicode(units), wide);
  EXPECT_EQ(kelm::utf16_to_utf8(units), "𠮷野家😀");
  EXPECT_EQ(kelm::utf8_to_utf16("𠮷野家😀"), units);
  // Unpaired halves, at the end and in the middle, and a reversed pair.
  EXPECT_EQ(kelm::utf16_to_unicode(u"a\xD842"), L"a\uFFFD");
  EXPECT_EQ(kelm::utf16_to_unicode(std::u16string{0xDFB7, 0xD842, u'x'}), L"\uFFFD\uFFFDx");
  // The UTF-16 paths run over the whole input, NULs included.
  EXPECT_EQ(kelm::utf16_to_utf8(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

// CP932 bytes generated once with the system tool, `printf TEXT | iconv -f UTF-8 -t CP932`,
// and checked to come back unchanged through `iconv -f CP932 -t UTF-8`. They cover
// hiragana, kanji, half-width katakana (single bytes 0xA1-0xDF), the NEC and IBM rows that
// only CP932 has, the CP932-specific mappings of ～ and －, and trail bytes equal to '\'.
TEST(Charcode, Cp932AgreesWithIconvTool) {
  const struct {
    const char* utf8;
    std::string cp932;
  } cases[] = {
      {"あいうえお", CharcodeBytes({0x82, 0xa0, 0x82, 0xa2, 0x82, 0xa4, 0x82, 0xa6, 0x82, 0xa8})},
      {"日本語テキスト", CharcodeBytes({0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x83, 0x65, 0x83, 0x4c,
                                        0x83, 0x58, 0x83, 0x67})},
      {"ｱｲｳｴｵﾞﾟ｡｢｣ｰ",
       CharcodeBytes({0xb1, 0xb2, 0xb3, 0xb4, 0xb5, 0xde, 0xdf, 0xa1, 0xa2, 0xa3, 0xb0})},
      {"①②Ⅰ№㈱", CharcodeBytes({0x87, 0x40, 0x87, 0x41, 0x87, 0x54, 0x87, 0x82, 0x87, 0x8a})},
      {"～－￠∥", CharcodeBytes({0x81, 0x60, 0x81, 0x7c, 0x81, 0x91, 0x81, 0x61})},
      {"ソ表能\\x", CharcodeBytes({0x83, 0x5c, 0x95, 0x5c, 0x94, 0x5c, 0x5c, 0x78})},
      {"髙﨑", CharcodeBytes({0xfb, 0xfc, 0xfa, 0xb1})},
      {"ABC 123", "ABC 123"},
      {"漢字かな交じり文、句読点。",
       CharcodeBytes({0x8a, 0xbf, 0x8e, 0x9a, 0x82, 0xa9, 0x82, 0xc8, 0x8c,
                      0xf0, 0x82, 0xb6, 0x82, 0xe8, 0x95, 0xb6, 0x81, 0x41,
                      0x8b, 0xe5, 0x93, 0xc7, 0x93, 0x5f, 0x81, 0x42})},
  };
  for (const auto& c : cases) {
    const std::wstring wide = utf8_to_unicode(c.utf8);
    EXPECT_EQ(utf8_to_sjis(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(sjis_to_utf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(unicode_to_sjis(wide), c.cp932) << c.utf8;
    EXPECT_EQ(sjis_to_unicode(c.cp932), wide) << c.utf8;
    EXPECT_EQ(kelm::utf16_to_mbs(wide), c.cp932) << c.utf8;
    EXPECT_EQ(kelm::mbs_to_utf16(c.cp932), wide) << c.utf8;
  }
  EXPECT_EQ(sjis_to_utf8(CharcodeBytes({0x82, 0xA0})), CharcodeBytes({0xE3, 0x81, 0x82}));
}

// Codes that CP932 holds twice (NEC and IBM rows) decode to one character; expected text
// from `printf '\xed\x40\xfa\x5c\x87\x90\x81\xca' | iconv -f CP932 -t UTF-8`.
TEST(Charcode, Cp932DuplicateCodesDecodeAsIconvTool) {
  EXPECT_EQ(sjis_to_utf8(CharcodeBytes({0xed, 0x40, 0xfa, 0x5c, 0x87, 0x90, 0x81, 0xca})),
            "纊纊≒￢");
  // ... and encode to the form the tool picks.
  EXPECT_EQ(utf8_to_sjis("纊∵¬"), CharcodeBytes({0xfa, 0x5c, 0x81, 0xe6, 0x81, 0xca}));
}

TEST(Charcode, Cp932BadInputIsReplacedAndNulEndsInput) {
  // Characters outside CP932 become '?', one per character, beyond the BMP too.
  EXPECT_EQ(unicode_to_sjis(L"a𠮷b😀"), "a?b?");
  EXPECT_EQ(utf8_to_sjis("é"), "?");
  // Bytes that are no CP932 character, and a lead byte cut off at the end.
  EXPECT_EQ(sjis_to_unicode(CharcodeBytes({'a', 0x80, 'b'})), L"a\uFFFDb");
  EXPECT_EQ(sjis_to_unicode(CharcodeBytes({'a', 0x82})), L"a\uFFFD");
  EXPECT_EQ(sjis_to_unicode(CharcodeBytes({0xFD, 0x82, 0xA0})), L"\uFFFDあ");
  // C-string conversions end at the first NUL.
  EXPECT_EQ(sjis_to_unicode(CharcodeBytes({0x82, 0xA0, 0x00, 0x82, 0xA2})), L"あ");
  EXPECT_EQ(unicode_to_sjis(std::wstring(L"あ\0い", 3)), CharcodeBytes({0x82, 0xA0}));
  EXPECT_EQ(utf8_to_sjis(std::string("a\0b", 3)), "a");
}

// The fixed lead-byte ranges against the system's CP932 converter: a lone byte that the
// converter reports as an incomplete character is exactly a lead byte.
TEST(Charcode, LeadBytesMatchSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 1; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {char(b)};
    char out[8];
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof(out);
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    const bool incomplete = r == size_t(-1) && errno == EINVAL;
    EXPECT_EQ(kelm::IsLegacyLeadByte((unsigned char)b), incomplete) << "byte " << b;
  }
  iconv_close(cd);
}

// Each thread has its own converters; results must not mix.
TEST(CharcodeThreads, ConcurrentConversionsAgree) {
  const std::wstring texts[] = {L"あいうえお", L"ｱｲｳｴｵ", L"漢字テキスト", L"ABC"};
  std::vector<std::string> expected;
  for (const auto& t : texts) expected.push_back(unicode_to_sjis(t));
  std::vector<int> bad(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const size_t k = size_t(t + i) % 4;
        const std::string s = unicode_to_sjis(texts[k]);
        if (s != expected[k] || sjis_to_unicode(s) != texts[k]) ++bad[size_t(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);
}

}  // namespace
