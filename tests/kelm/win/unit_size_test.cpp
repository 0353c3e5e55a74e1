// The size boxes under a German C locale: the text rules of each unit (rounded pixels, truncated
// pixels on unit changes, two decimals), the percent base, typed text with a decimal comma, and
// the two ways of changing the resolution.
#include "kelm/win/unit_size.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "tests/support/requires.h"

namespace kelm {
namespace {

class UnitSize : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (!velmio::testing_deps::HaveGermanLocale()) return;
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", 0.5);
    ASSERT_STREQ(buf, "0,5");
    m.Init(&wEdit, &wUnit, &hEdit, &hUnit);
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

  CEditBoxValue wEdit, hEdit;
  CComboBoxValue wUnit, hUnit;
  CUnitSizeManager m;

 private:
  std::string saved_;
};

TEST_F(UnitSize, SizeTextsPerUnit) {
  m.SetX(CUnitSizeManager::UNIT_PIXEL, 800, 350);  // base width 800
  const struct {
    double pixels;
    int dpi, unit;
    const wchar_t* text;
  } cases[] = {
      {99.5, 350, 0, L"100"}, {-2.5, 350, 0, L"-3"},  {99.49, 350, 0, L"99"},  {-0.4, 72, 0, L"0"},
      {1000, 350, 1, L"7.26"}, {1000, 350, 2, L"2.86"}, {700, 350, 2, L"2"},    {350, 350, 1, L"2.54"},
      {175, 350, 2, L"0.5"},  {1000, 0, 1, L"0"},      {1000, 0, 2, L"0"},      {800, 350, 3, L"100"},
      {400, 72, 3, L"50"},    {2, 72, 3, L"0.25"},     {1000, 350, 4, L""},     {1000, 350, -1, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m.SizeStr(c.pixels, c.dpi, c.unit, true), c.text) << c.pixels << " at " << c.dpi << " in " << c.unit;
  }
  // The height has its own base, still the default 512.
  EXPECT_EQ(m.SizeStr(256, 72, 3, false), L"50");
  EXPECT_DOUBLE_EQ(m.PixelSize(50, 72, 3, false), 256);
  EXPECT_DOUBLE_EQ(m.PixelSize(2.54, 350, 1, true), 350);
  EXPECT_DOUBLE_EQ(m.PixelSize(2, 350, 2, true), 700);
  EXPECT_DOUBLE_EQ(m.PixelSize(7, 350, 9, true), 7);
}

TEST_F(UnitSize, UnitChangesWriteTruncatedPixels) {
  m.SetX(CUnitSizeManager::UNIT_INCH, 1, 100);  // 100 pixels, shown "1"
  EXPECT_EQ(wEdit.text, L"1");
  EXPECT_EQ(wUnit.index, 2);
  m.SetX(99.5, 100);
  wUnit.index = 0;
  m.OnSelectUnitX(100);
  EXPECT_EQ(wEdit.text, L"99");
  EXPECT_EQ(m.UnitX(), 0);
  // The same box item again changes nothing; an empty box is refused.
  wEdit.text = L"typed";
  m.OnSelectUnitX(100);
  EXPECT_EQ(wEdit.text, L"typed");
  wUnit.index = -1;
  m.OnSelectUnitX(100);
  EXPECT_EQ(wEdit.text, L"typed");
  EXPECT_EQ(m.UnitX(), 0);
  // Percent counts from the base the three-argument setter left (100 pixels).
  m.SetUnitX(CUnitSizeManager::UNIT_PERCENT, 100);
  EXPECT_EQ(wEdit.text, L"99.5");
  EXPECT_EQ(wUnit.index, 3);
  m.SetUnitY(CUnitSizeManager::UNIT_INCH, 254);
  EXPECT_EQ(hEdit.text, L"2.02");  // 512 / 254
  m.SetUnitY(7, 254);
  EXPECT_EQ(m.UnitY(), 2);
  EXPECT_EQ(hEdit.text, L"2.02");
}

TEST_F(UnitSize, PercentBaseComesOnlyFromTheThreeArgumentSetters) {
  m.Set(CUnitSizeManager::UNIT_PERCENT, CUnitSizeManager::UNIT_PIXEL, 100, 600, 72);
  EXPECT_EQ(m.Width(), 512);  // 100 % of the default base
  EXPECT_EQ(m.BaseWidth(), 512);
  EXPECT_EQ(wEdit.text, L"100");
  m.SetX(CUnitSizeManager::UNIT_PIXEL, 800, 72);
  m.SetUnitX(CUnitSizeManager::UNIT_PERCENT, 72);
  EXPECT_EQ(wEdit.text, L"100");
  m.SetX(400.0, 72);
  EXPECT_EQ(wEdit.text, L"50");
  EXPECT_EQ(m.BaseWidth(), 800);
  EXPECT_EQ(m.BaseHeight(), 600);
}

TEST_F(UnitSize, TypedText) {
  m.SetX(CUnitSizeManager::UNIT_CM, 10, 254);  // 1000 pixels
  const struct {
    const wchar_t* text;
    double width;
  } cases[] = {
      {L"2,5", 250}, {L" 3.5 ", 350}, {L"+4", 400}, {L"abc", 400}, {L"", 400},   {L"1,2,3", 400},
      {L"1e1", 1000}, {L"inf", 1000}, {L"nan", 1000}, {L"5cm", 1000}, {L"-1", -100}, {L"\u0661", -100},
  };
  for (const auto& c : cases) {
    wEdit.text = c.text;
    m.OnWidthKeyUp(254);
    EXPECT_DOUBLE_EQ(m.Width(), c.width) << "after typing text " << int(c.text[0]);
  }
  hEdit.text = L"300";
  m.OnHeightKeyUp(72);
  EXPECT_EQ(m.Height(), 300);
}

TEST_F(UnitSize, ResolutionChanges) {
  m.Set(CUnitSizeManager::UNIT_CM, CUnitSizeManager::UNIT_PIXEL, 10, 600, 350);
  EXPECT_DOUBLE_EQ(m.Width(), 10 * 350 / 2.54);
  // SetDpi keeps the pixels: the cm text changes.
  m.SetDpi(175);
  EXPECT_EQ(wEdit.text, L"20");
  EXPECT_EQ(hEdit.text, L"600");
  // UpdateDpi keeps the physical size of the cm axis, and the pixels of the pixel axis.
  wEdit.text = L"10";
  m.UpdateDpi(72);
  EXPECT_DOUBLE_EQ(m.Width(), 10 * 72 / 2.54);
  EXPECT_EQ(wEdit.text, L"10");
  EXPECT_EQ(m.Height(), 600);
  EXPECT_EQ(hEdit.text, L"600");
  // Text that does not read as a number stops the whole update.
  hEdit.text = L"x";
  m.UpdateDpi(300);
  EXPECT_DOUBLE_EQ(m.Width(), 10 * 72 / 2.54);
  EXPECT_EQ(wEdit.text, L"10");
  // The inch axis too, through a decimal comma.
  m.SetUnitY(CUnitSizeManager::UNIT_INCH, 300);
  hEdit.text = L"1,5";
  m.UpdateDpi(200);
  EXPECT_EQ(m.Height(), 300);
  EXPECT_EQ(hEdit.text, L"1.5");
}

TEST(UnitSizeControls, SettersNeedBothControlsOfTheAxis) {
  CEditBoxValue edit;
  CComboBoxValue unit;
  unit.index = 2;
  CUnitSizeManager m;
  m.Init(&edit, &unit, nullptr, nullptr);
  EXPECT_EQ(unit.index, 0);
  EXPECT_EQ(m.UnitX(), 0);
  m.SetY(CUnitSizeManager::UNIT_CM, 5, 254);
  EXPECT_EQ(m.Height(), 512);
  EXPECT_EQ(m.UnitY(), 0);
  m.SetX(CUnitSizeManager::UNIT_INCH, 2, 100);
  EXPECT_EQ(m.Width(), 200);
  EXPECT_EQ(edit.text, L"2");
  // Without the height's edit the resolution update reads nothing and changes nothing.
  m.UpdateDpi(50);
  EXPECT_EQ(m.Width(), 200);
}

}  // namespace
}  // namespace kelm
