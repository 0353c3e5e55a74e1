// The monitor list's inside test with the enumeration the platform installs, and the font list's
// two-pass fill where a family found under both character sets keeps its first record.
#include <gtest/gtest.h>

#include "kelm/win/display_list.h"
#include "kelm/win/font_list.h"

namespace kelm {
namespace {

bool TwoMonitors(CDisplayList* list) {
  list->AddDisplay(NRECT(0, 0, 1920, 1080));
  list->AddDisplay(NRECT(1920, 0, 1280, 1024));
  return true;
}

TEST(DisplayList, InsideTestOverTwoMonitors) {
  CDisplayList list;
  // Before any listing every point counts as inside.
  EXPECT_TRUE(list.IsInsideDisplay(-5000, 99999));
  const CDisplayList::TEnumerate saved = CDisplayList::SetEnumerate(TwoMonitors);
  EXPECT_TRUE(list.ListUpDisplay());
  CDisplayList::SetEnumerate(saved);
  ASSERT_EQ(list.Num(), 2);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{1920, 1023, true}, {1920, 1024, false}, {0, 0, true},      {-1, 0, false},
                        {1919, 1079, true}, {1919, 1080, false}, {3199, 0, true},   {3200, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(list.IsInsideDisplay(c.x, c.y), c.inside) << c.x << "," << c.y;
  // Listing again starts afresh.
  CDisplayList::SetEnumerate(TwoMonitors);
  list.ListUpDisplay();
  CDisplayList::SetEnumerate(saved);
  EXPECT_EQ(list.Num(), 2);
}

TEST(DisplayList, NoEnumerationGivesFalseAndAnEmptyList) {
  const CDisplayList::TEnumerate saved = CDisplayList::SetEnumerate(nullptr);
  CDisplayList list;
  list.AddDisplay(NRECT(0, 0, 10, 10));
  EXPECT_FALSE(list.ListUpDisplay());
  EXPECT_EQ(list.Num(), 0);
  EXPECT_TRUE(list.IsInsideDisplay(50, 50));
  CDisplayList::SetEnumerate(saved);
}

void Families(CFontList* list, uint8_t charset) {
  const wchar_t* names128[] = {L"IPAGothic", L"Noto Sans CJK JP"};
  const wchar_t* names0[] = {L"DejaVu Sans", L"Noto Sans CJK JP", L"ipagothic"};
  if (charset == 128) {
    for (const wchar_t* n : names128) list->AddFont(n, TFontRecord{n, charset});
  } else {
    for (const wchar_t* n : names0) list->AddFont(n, TFontRecord{n, charset});
  }
}

TEST(FontList, JapaneseFirstKeepsTheFirstRecordOfAFamily) {
  const CFontList::TEnumerate saved = CFontList::SetEnumerate(Families);
  CFontList list;
  list.ListUpFonts(true);
  ASSERT_EQ(list.FontNum(), 4);
  EXPECT_EQ(list.FontName(0), L"IPAGothic");
  EXPECT_EQ(list.FontName(1), L"Noto Sans CJK JP");
  EXPECT_EQ(list.FontName(2), L"DejaVu Sans");
  EXPECT_EQ(list.FontName(3), L"ipagothic");  // names compare with case
  EXPECT_EQ(list.Charset(L"Noto Sans CJK JP"), 128);
  EXPECT_EQ(list.Charset(L"DejaVu Sans"), 0);
  EXPECT_EQ(list.Charset(L"Missing"), 0);
  int index = 7;
  EXPECT_FALSE(list.FontExists(L"Missing", &index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(list.FontExists(L"DejaVu Sans", &index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.FontName(4), L"");
  EXPECT_EQ(list.FontEx(-1), nullptr);

  // Without the Japanese pass the shared family is an ANSI one; refilling starts afresh.
  list.ListUpFonts(false);
  EXPECT_EQ(list.FontNum(), 3);
  EXPECT_EQ(list.Charset(L"Noto Sans CJK JP"), 0);
  CFontList::SetEnumerate(saved);
}

}  // namespace
}  // namespace kelm
