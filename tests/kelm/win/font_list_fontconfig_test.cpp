// The font list read from fontconfig, against fc-list on the test fonts: the same family names,
// localized ones included, Japanese families first, one entry per name, the fonts in the order
// of their first names, and the character set of each by the languages its font covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "kelm/base/charcode.h"
#include "kelm/win/font_list.h"
#include "tests/support/requires.h"

namespace kelm {
namespace {

// Before fontconfig starts: only the three small font packages of the tests are seen.
const bool kFontListConfSet = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

struct FcListFont {
  std::vector<std::string> families;
  std::set<std::string> langs;
};

// Splits at sep where it is not escaped by a backslash, dropping the escapes.
std::vector<std::string> FcListSplit(const std::string& text, char sep) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out.back() += text[++i];
    } else if (text[i] == sep) {
      out.emplace_back();
    } else {
      out.back() += text[i];
    }
  }
  return out;
}

bool FcListFonts(std::vector<FcListFont>* fonts) {
  FILE* pipe = popen("fc-list --format '%{family}\\t%{lang}\\n' :scalable=true", "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  if (pclose(pipe) != 0) return false;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    FcListFont f;
    f.families = FcListSplit(line.substr(0, tab), ',');
    for (const std::string& l : FcListSplit(line.substr(tab + 1), '|')) f.langs.insert(l);
    fonts->push_back(std::move(f));
  }
  return true;
}

TEST(FontListFontconfig, SameFamiliesAsFcList) {
  (void)kFontListConfSet;
  VELMIO_REQUIRE_PACKAGE("fontconfig", velmio::testing_deps::HaveProgram("fc-list"));
  VELMIO_REQUIRE_PACKAGE("fonts-vlgothic",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"));
  VELMIO_REQUIRE_PACKAGE("fonts-wqy-microhei",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"));
  VELMIO_REQUIRE_PACKAGE("fonts-dejavu-core",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  std::vector<FcListFont> fonts;
  ASSERT_TRUE(FcListFonts(&fonts));
  // The list takes fonts in the order of their first names, fc-list in fontconfig's.
  std::stable_sort(fonts.begin(), fonts.end(), [](const FcListFont& a, const FcListFont& b) {
    return utf8_to_unicode(a.families[0]) < utf8_to_unicode(b.families[0]);
  });
  // The list the rules make of fc-list's fonts: a Japanese pass, then every font.
  std::vector<std::pair<std::wstring, int>> want;
  std::set<std::wstring> seen;
  for (bool japanesePass : {true, false}) {
    for (const FcListFont& f : fonts) {
      int charset = 0;
      for (const auto& [lang, cs] : {std::pair<const char*, int>{"ja", 128}, {"zh-cn", 134}, {"zh-tw", 136}, {"ko", 129}}) {
        if (f.langs.count(lang) != 0) {
          charset = cs;
          break;
        }
      }
      if (japanesePass && charset != 128) continue;
      for (const std::string& family : f.families) {
        const std::wstring name = utf8_to_unicode(family);
        if (seen.insert(name).second) want.emplace_back(name, charset);
      }
    }
  }
  CFontList list;
  list.ListUpFonts(true);
  std::vector<std::pair<std::wstring, int>> got;
  for (int i = 0; i < list.FontNum(); ++i) got.emplace_back(list.FontName(i), list.FontEx(i)->charset);
  EXPECT_EQ(got, want);
  // Named cases: the Japanese family by both its names, a Latin one, exact names only.
  const struct {
    const wchar_t* name;
    bool listed;
    int charset;
  } cases[] = {{L"VL Gothic", true, 128},
               {L"VL \u30B4\u30B7\u30C3\u30AF", true, 128},
               {L"DejaVu Sans", true, 0},
               {L"dejavu sans", false, 0},
               {L"DejaVu Sans ", false, 0}};
  for (const auto& c : cases) {
    int index = 99;
    EXPECT_EQ(list.FontExists(c.name, &index), c.listed) << utf8_to_unicode(unicode_to_utf8(c.name)).size();
    EXPECT_EQ(index >= 0, c.listed);
    EXPECT_EQ(list.Charset(c.name), c.charset);
  }
  // Japanese first: no Japanese family after another one.
  bool other = false;
  for (int i = 0; i < list.FontNum(); ++i) {
    if (list.FontEx(i)->charset != 128) other = true;
    EXPECT_FALSE(other && list.FontEx(i)->charset == 128) << i;
  }
}

}  // namespace
}  // namespace kelm
