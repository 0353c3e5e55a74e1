// Base64: the RFC 4648 vectors both ways, Python's base64 module on random blocks, the short and
// foreign-character rules of decoding, and the self-test.
#include "kelm/base/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/python_oracle.h"

namespace {

using Base64Bytes = std::vector<uint8_t>;

Base64Bytes Base64BytesOf(const std::string& s) { return Base64Bytes(s.begin(), s.end()); }

std::string Base64Encoded(const Base64Bytes& b) { return kelm::CBase64::Encode(b.data(), int(b.size())); }

TEST(Base64, RfcVectorsBothWays) {
  const struct {
    const char* plain;
    const char* text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    const Base64Bytes plain = Base64BytesOf(c.plain);
    EXPECT_EQ(Base64Encoded(plain), c.text) << c.plain;
    const std::string text = c.text;
    // The empty text takes no part in the way back: Decode refuses fewer than four characters, so
    // "" encodes to "" but does not decode.
    if (text.empty()) continue;
    Base64Bytes back = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // overwritten whatever it held
    ASSERT_TRUE(kelm::CBase64::Decode(text.data(), int(text.size()), back)) << text;
    EXPECT_EQ(back, plain) << text;
  }
  // A null source or a negative length gives an empty string; the length of 5 beside the null
  // pointer must not lead to a read.
  EXPECT_EQ(kelm::CBase64::Encode(nullptr, 5), "");
  const uint8_t one = 0xFF;
  EXPECT_EQ(kelm::CBase64::Encode(&one, -1), "");
}

TEST(Base64, DecodeRefusesTextsShorterThanFourAndLeavesTheVector) {
  for (const char* text : {"", "Z", "Zg", "Zg="}) {
    // The two sevens are a marker: a refused decode must return before it resizes or writes the
    // vector.
    Base64Bytes out = {7, 7};
    EXPECT_FALSE(kelm::CBase64::Decode(text, int(std::string(text).size()), out)) << text;
    EXPECT_EQ(out, (Base64Bytes{7, 7})) << text;
  }
}

TEST(Base64, ForeignCharactersDecodeAsZeroBits) {
  // The size is length / 4 * 3, less the "=" among the last three characters. Twelve characters
  // ending in "====" give 9 - 3 = 6, since the fourth "=" from the end is not counted. "Z m9"
  // holds the values 25, 0, 38, 61, whose 24 bits are 64 09 BD.
  const struct {
    const char* text;
    Base64Bytes bytes;
  } cases[] = {
      {"Zm9v!A==", {0x66, 0x6F, 0x6F, 0x00}},  // as "Zm9vAA=="
      {"Z m9", {0x64, 0x09, 0xBD}},            // a space is zero bits, not skipped
      {"Zm=v", {0x66, 0x60}},                  // "=" among the last three shortens; its bits are 0
      {"\xC3\xA4m9v", {0x00, 0x09, 0xBD}},     // UTF-8 bytes are two foreign characters; 5 / 4 * 3
      {"Zm9vYg=", {0x66, 0x6F}},               // length 7: 3 bytes less one "="
      {"Zm9vYmFy====", {0x66, 0x6F, 0x6F, 0x62, 0x61, 0x72}},  // 9 bytes less 3
  };
  for (const auto& c : cases) {
    Base64Bytes got = {9};
    const std::string text = c.text;
    ASSERT_TRUE(kelm::CBase64::Decode(text.data(), int(text.size()), got)) << text;
    EXPECT_EQ(got, c.bytes) << text;
  }
}

TEST(Base64, MatchesPythonOnRandomBlocks) {
  std::mt19937 rng(4648);
  std::vector<Base64Bytes> blocks;
  std::ostringstream script;
  script << "import base64\nfor h in [";
  for (int i = 0; i < 80; ++i) {
    // Lengths run from 0 to 299, so the blocks may be empty or end in a group of one, two or three
    // bytes.
    Base64Bytes b(rng() % 300);
    for (uint8_t& v : b) v = uint8_t(rng());
    static const char* const kHex = "0123456789abcdef";
    script << "'";
    for (uint8_t v : b) script << kHex[v >> 4] << kHex[v & 15];
    script << "',";
    blocks.push_back(std::move(b));
  }
  // An empty block would print an empty line, which the >> below skips, and later results would
  // then be paired with the wrong blocks. The "-" keeps one word per block and is no character of
  // standard Base64.
  script << "]:\n    print(base64.b64encode(bytes.fromhex(h)).decode() or '-')\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script.str(), &out)) return;
  std::istringstream lines(out);
  for (const Base64Bytes& b : blocks) {
    std::string want;
    ASSERT_TRUE(lines >> want);
    if (want == "-") want.clear();
    EXPECT_EQ(Base64Encoded(b), want) << b.size() << " bytes";
    // Decode would refuse the empty text, so an empty block is only checked for encoding.
    if (want.empty()) continue;
    Base64Bytes back;
    ASSERT_TRUE(kelm::CBase64::Decode(want.data(), int(want.size()), back));
    EXPECT_EQ(back, b);
  }
}

TEST(Base64, SelfTest) {
  EXPECT_TRUE(kelm::CBase64::Test(0));
  EXPECT_TRUE(kelm::CBase64::Test(300));
}

}  // namespace
