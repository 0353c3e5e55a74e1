// The message tables: the English rows as given, the empty ids, the fallback to Japanese, the
// placeholders and the blend-mode names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dizov/model/message_text.h"
#include "english_rows.h"

namespace {

using kelm::S;
using kelm::TDizovString;

class MessageText : public ::testing::Test {
 protected:
  void TearDown() override {
    kelm::SetSLocale(0);
    for (int i = 0; i < 3; ++i) kelm::SParam(i, L"");
  }
};

TEST_F(MessageText, EnglishRowsExactly) {
  for (int id = 0; id < kelm::kDizovStringCount; ++id) {
    EXPECT_EQ(kelm::S_EN(TDizovString(id)), kExpectedEnglish[id]) << id;
  }
  // Trailing blanks belong to the texts.
  EXPECT_EQ(kelm::S_EN(TDizovString(37)), L"Draw Selection Outline ");
  EXPECT_EQ(kelm::S_EN(TDizovString(93)), L"Click to ZoomIn, ");
  EXPECT_EQ(kelm::S_EN(TDizovString(90)).back(), L' ');
}

TEST_F(MessageText, EmptyIdsAndTranslations) {
  // Every id has its Chinese text: none falls back to the Japanese one on screen.
  const std::vector<int> chineseMissing = {};
  for (int id = 0; id < kelm::kDizovStringCount; ++id) {
    const TDizovString i = TDizovString(id);
    const bool none = id == 55 || id == 68;
    const bool chNone =
        none || std::find(chineseMissing.begin(), chineseMissing.end(), id) != chineseMissing.end();
    EXPECT_EQ(kelm::S_JPN(i).empty(), none) << id;
    EXPECT_EQ(kelm::S_EN(i).empty(), none) << id;
    EXPECT_EQ(kelm::S_CH(i).empty(), chNone) << id;
    // Placeholders only where the callers set them.
    const bool placeholder = id == 17 || id == 110 || id == 111;
    for (const std::wstring& t : {kelm::S_JPN(i), kelm::S_EN(i), kelm::S_CH(i)}) {
      EXPECT_EQ(t.find(L'%') != std::wstring::npos, placeholder) << id;
    }
    // The translations are not the English text left in place.
    if (!none) {
      EXPECT_NE(kelm::S_JPN(i), kelm::S_EN(i)) << id;
    }
    if (!chNone) {
      EXPECT_NE(kelm::S_CH(i), kelm::S_EN(i)) << id;
    }
  }
  for (int id : {-1, 138, 1000}) {
    for (int locale : {0, 1, 2}) {
      kelm::SetSLocale(locale);
      EXPECT_EQ(S(TDizovString(id)), L"") << id;
    }
    EXPECT_EQ(kelm::S_JPN(TDizovString(id)), L"");
  }
  EXPECT_EQ(kelm::S_JPN(TDizovString(0)), L"レイヤー");
  EXPECT_EQ(kelm::S_JPN(TDizovString(113)), L"通常");
  EXPECT_EQ(kelm::S_CH(TDizovString(0)), L"图层");
  EXPECT_EQ(kelm::S_CH(TDizovString(112)), L"穿透");
  // The titles of the expand and contract dialogs and the layer scaling.
  EXPECT_EQ(kelm::S_CH(TDizovString(21)), L"缩放图层");
  EXPECT_EQ(kelm::S_CH(TDizovString(34)), L"扩展选区");
  EXPECT_EQ(kelm::S_CH(TDizovString(35)), L"收缩选区");
}

TEST_F(MessageText, LocaleAndFallback) {
  EXPECT_EQ(kelm::SLocale(), 0);
  struct Case {
    int locale;
    int id;
    std::wstring text;
  };
  const Case cases[] = {
      {0, 0, L"レイヤー"}, {1, 0, L"Layer"},      {2, 0, L"图层"},
      {1, 4, L"Mask"},     {2, 4, L"蒙版"},
      {7, 0, L"レイヤー"}, {-1, 113, L"通常"},    {2, 113, L"正常"},
      {1, 55, L""},        {2, 68, L""},
  };
  for (const Case& c : cases) {
    kelm::SetSLocale(c.locale);
    EXPECT_EQ(kelm::SLocale(), c.locale);
    EXPECT_EQ(S(TDizovString(c.id)), c.text) << c.locale << " " << c.id;
  }
}

TEST_F(MessageText, PlaceholdersFirstOccurrenceOnly) {
  kelm::SetSLocale(1);
  kelm::SParam(0, L"Sky");
  EXPECT_EQ(S(TDizovString(17)), L"Copy of Sky");
  kelm::SParam(0, L"12");
  EXPECT_EQ(S(TDizovString(110)), L"Remaining 12 seconds");
  kelm::SetSLocale(0);
  EXPECT_EQ(S(TDizovString(111)), L"12 秒経過");
  kelm::SetSLocale(2);
  EXPECT_EQ(S(TDizovString(110)), L"剩余 12 秒");

  kelm::SParam(0, L"a");
  kelm::SParam(1, L"%0");  // a parameter holding a placeholder is not replaced again
  kelm::SParam(2, L"c");
  kelm::SParam(3, L"ignored");
  kelm::SParam(-1, L"ignored");
  std::wstring t = L"%0 %0 %1 %2 %2 %3";
  kelm::SReplace(t);
  EXPECT_EQ(t, L"a %0 %0 c %2 %3");
  // A parameter holding a later mark keeps it, and the text's own mark is still filled.
  const struct {
    const wchar_t* p0;
    const wchar_t* p1;
    const wchar_t* p2;
    const wchar_t* text;
    const wchar_t* want;
  } cases[] = {
      {L"a%1", L"X", L"", L"%0 / %1", L"a%1 / X"},
      {L"%2", L"%1%0", L"z", L"%2-%1-%0", L"z-%1%0-%2"},
      {L"", L"", L"", L"%1%0", L""},
      {L"long value", L"", L"", L"[%0]", L"[long value]"},
  };
  for (const auto& c : cases) {
    kelm::SParam(0, c.p0);
    kelm::SParam(1, c.p1);
    kelm::SParam(2, c.p2);
    std::wstring text = c.text;
    kelm::SReplace(text);
    EXPECT_EQ(text, c.want) << c.text;
  }
  std::wstring none = L"no marks";
  kelm::SReplace(none);
  EXPECT_EQ(none, L"no marks");
}

TEST_F(MessageText, BlendModeNames) {
  kelm::SetSLocale(1);
  const std::pair<int, const wchar_t*> names[] = {
      {1, L"Normal"},   {2, L"Multiply"},    {3, L"Add/Emission"}, {5, L"Subtract"},
      {9, L"Screen"},   {15, L"Color Burn"}, {17, L"Linear Burn"}, {24, L"Hard Mix"},
  };
  for (auto [mode, name] : names) EXPECT_EQ(S(kelm::TBlendMode(mode)), name) << mode;
  for (int mode : {0, 4, 16, 25, -1, 100}) EXPECT_EQ(S(kelm::TBlendMode(mode)), L"") << mode;
  // Every named mode maps to its own id 113..134, in order.
  int id = 113;
  for (int mode = 1; mode <= 24; ++mode) {
    if (mode == 4 || mode == 16) continue;
    EXPECT_EQ(S(kelm::TBlendMode(mode)), S(TDizovString(id++))) << mode;
  }
  kelm::SetSLocale(2);
  EXPECT_EQ(S(kelm::TBlendMode(2)), L"正片叠底");
}

}  // namespace
