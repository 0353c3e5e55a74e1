#include "dizov/file/vli_time_hash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/python_oracle.h"

namespace {

TEST(DizovTimeHash, SuffixIsTwelvePrintableAsciiCharacters) {
  const std::string suffix = kelm::kDizovTimeHashSuffix;
  ASSERT_EQ(suffix.size(), 12u);
  for (char c : suffix) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
}

// Python's hashlib over the same texts is the oracle.
TEST(DizovTimeHash, MatchesHashlibMd5OfTextAndSuffix) {
  const std::vector<std::string> texts = {"", "0", "1734200000", "-1", "4294967295", "01734200000"};
  std::string script = "import hashlib\nfor t in [";
  for (const std::string& t : texts) script += "'" + t + "',";
  script += "]:\n    print(hashlib.md5((t + '" + std::string(kelm::kDizovTimeHashSuffix) +
            "').encode('ascii')).hexdigest())\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  size_t at = 0;
  for (const std::string& t : texts) {
    const std::string expected = out.substr(at, 32);
    at += 33;
    EXPECT_EQ(kelm::DizovTimeHash(t), expected) << "'" << t << "'";
    EXPECT_TRUE(kelm::DizovTimeHashCorrect(t, expected));
  }
}

TEST(DizovTimeHash, ComparesExactly) {
  const std::string text = "1734200000";
  const std::string hash = kelm::DizovTimeHash(text);
  ASSERT_EQ(hash.size(), 32u);
  EXPECT_EQ(hash, kelm::DizovTimeHash(text));
  for (char c : hash) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
  std::string upper = hash;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, hash);  // the digest of this text holds a letter
  struct Row {
    std::string text, hash;
    bool correct;
  };
  const Row rows[] = {
      {text, hash, true},
      {text, upper, false},
      {"0" + text, hash, false},
      {text, hash + " ", false},
      {text + " ", hash, false},
      {text, hash.substr(0, 31), false},
      {text, "", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(kelm::DizovTimeHashCorrect(r.text, r.hash), r.correct) << "'" << r.text << "' '" << r.hash << "'";
}

}  // namespace
