// The recent canvas sizes: equality, adding, removing, and reading style.xml.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "dizov/file/canvas_styles.h"

namespace {

using kelm::CDizovStyles;
using kelm::TDizovStyle;

// Every case's text is appended to this declaration, so even the damaged files begin as
// well-formed XML.
const std::string kStylesHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

std::vector<uint8_t> StylesBytes(const std::string& s) { return {s.begin(), s.end()}; }

// The defaults let a case name only what it is about: unit 0, which is pixel, for both sides and a
// dpi of 350.
TDizovStyle StyleOf(double w, double h, int wu = 0, int hu = 0, int dpi = 350) { return {w, h, wu, hu, dpi}; }

// Entries in the order tests have distinct widths, so the list of widths is enough to tell which
// entry sits where.
std::vector<double> StyleWidths(const CDizovStyles& s) {
  std::vector<double> w;
  for (const TDizovStyle& e : s.Styles()) w.push_back(e.width);
  return w;
}

// Compares with exact equality on purpose: SameStyle would accept sizes that differ by a few
// thousandths. EXPECT rather than ASSERT lets one run report every field that differs.
void ExpectSameStyle(const TDizovStyle& a, const TDizovStyle& b, const std::string& what) {
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.widthUnit, b.widthUnit) << what;
  EXPECT_EQ(a.heightUnit, b.heightUnit) << what;
  EXPECT_EQ(a.dpi, b.dpi) << what;
}

// The tolerance applies to width and height separately, while units and dpi must match exactly.
// Against a width of 100, 100.005 is 0.005 away and equal, 100.02 is 0.02 away and not. A NaN
// width equals nothing.
TEST(CanvasStyles, SameStyleWithinAHundredth) {
  const TDizovStyle base = StyleOf(100, 200, 1, 2, 350);
  const struct {
    TDizovStyle other;
    bool same;
  } cases[] = {
      {StyleOf(100.005, 200, 1, 2, 350), true},  {StyleOf(100.02, 200, 1, 2, 350), false},
      {StyleOf(99.995, 199.995, 1, 2, 350), true}, {StyleOf(100, 200.011, 1, 2, 350), false},
      {StyleOf(100, 200, 0, 2, 350), false},     {StyleOf(100, 200, 1, 1, 350), false},
      {StyleOf(100, 200, 1, 2, 351), false},     {StyleOf(NAN, 200, 1, 2, 350), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CDizovStyles::SameStyle(&base, &c.other), c.same) << c.other.width << " " << c.other.height;
    // The swapped call checks that the result does not depend on argument order, including when
    // the NaN is on the other side.
    EXPECT_EQ(CDizovStyles::SameStyle(&c.other, &base), c.same) << c.other.width << " " << c.other.height;
  }
}

TEST(CanvasStyles, AddMovesEqualEntriesFrontAndKeeps32) {
  const struct {
    const char* what;
    int before;           // entries 1, 2, 3, ... (widths)
    TDizovStyle added;
    bool result;
    std::vector<double> front;  // first widths afterwards
    size_t size;
  } cases[] = {
      {"equal third entry moves to the front with the new values", 5, StyleOf(3.004, 297), false,
       {3.004, 1, 2, 4, 5}, 5},
      {"new entry on a list of 5", 5, StyleOf(9, 9), true, {9, 1, 2, 3, 4, 5}, 6},
      {"new entry on a list of 32 drops the last", 32, StyleOf(99, 9), true, {99, 1, 2}, 32},
      {"new entry on a longer list keeps its length", 40, StyleOf(99, 9), true, {99, 1}, 40},
      {"equal last entry of 32", 32, StyleOf(32, 297), false, {32, 1, 2}, 32},
      {"first entry of an empty list", 0, StyleOf(5, 5), true, {5}, 1},
  };
  for (const auto& c : cases) {
    CDizovStyles s;
    // Filled directly, because Add would reverse the order and could not grow a list past 32,
    // which the 40-entry case needs. Height 297 matches the rows that expect an equal entry.
    for (int i = 1; i <= c.before; ++i) s.Styles().push_back(StyleOf(i, 297));
    EXPECT_EQ(s.Add(&c.added), c.result) << c.what;
    // Must stop the test on failure: the iterator range below reads as many widths as the row
    // lists, which is only valid if the list is at least that long.
    ASSERT_EQ(s.Styles().size(), c.size) << c.what;
    const std::vector<double> w = StyleWidths(s);
    EXPECT_EQ(std::vector<double>(w.begin(), w.begin() + std::ptrdiff_t(c.front.size())), c.front) << c.what;
    // With 99 in front of a full list, 1 to 31 follow, so a last width of 31 shows that entry 32
    // was the one dropped.
    if (c.size == 32 && c.result) {
      EXPECT_EQ(w.back(), 31) << c.what;
    }
  }
}

// For three entries, -1 and 3 lie just outside the range, while 0 and 2 are its two ends and do
// remove something.
TEST(CanvasStyles, RemoveOutsideTheListChangesNothing) {
  const struct {
    int index;
    std::vector<double> widths;
  } cases[] = {{-1, {1, 2, 3}}, {3, {1, 2, 3}}, {100, {1, 2, 3}}, {0, {2, 3}}, {2, {1, 2}}};
  for (const auto& c : cases) {
    CDizovStyles s;
    for (int i = 1; i <= 3; ++i) s.Styles().push_back(StyleOf(i, 1));
    s.Remove(c.index);
    EXPECT_EQ(StyleWidths(s), c.widths) << c.index;
  }
}

TEST(CanvasStyles, SaveAndOpenRoundTripAndOpenAppends) {
  velmio_test::TempFolder dir("styles_rt");
  CDizovStyles s;
  // The fourth entry holds the awkward values: a very small and a very large size, which must
  // survive being written as text, units outside the known ones, and a negative dpi.
  s.Styles() = {StyleOf(210, 29.7, 1, 1, 350), StyleOf(8.5, 11, 2, 2, 600), StyleOf(1920, 1080, 0, 0, 72),
                StyleOf(0.0000125, 1e7, 7, -1, -3)};
  const std::wstring path = dir.Wide("style.xml");
  ASSERT_TRUE(s.Save(path.c_str()));
  CDizovStyles back;
  // This entry must stay at index 0, since Open appends. Two reads of four presets then give 1 + 4
  // + 4 = 9 entries.
  back.Styles().push_back(StyleOf(1, 1));
  ASSERT_TRUE(back.Open(path.c_str()));
  ASSERT_TRUE(back.Open(path.c_str()));
  ASSERT_EQ(back.Styles().size(), 9u);
  for (size_t i = 0; i < 8; ++i) {
    // Entries 4 to 7 come from the second read and repeat the first four, hence the modulo.
    TDizovStyle want = s.Styles()[i % 4];
    if (i % 4 == 3) want = StyleOf(1.25e-05, 1e7, 0, 0, -3);  // unknown units save as pixel
    ExpectSameStyle(back.Styles()[1 + i], want, "entry " + std::to_string(i));
  }
}

// A missing attribute or unknown unit word takes a fallback: 512 for a size, pixel for a unit, 600
// for dpi. A size of nan or -inf also falls back, but text that is not a whole number of the right
// kind, such as 12px or a dpi of 3.5, makes Open return false.
TEST(CanvasStyles, OpenFallbacksAndDamagedFiles) {
  const std::string full = "<Style width=\"1\" height=\"2\" widthUnit=\"cm\" heightUnit=\"inch\" dpi=\"3\"/>";
  const struct {
    const char* what;
    std::string text;
    bool result;
    std::vector<TDizovStyle> added;
  } cases[] = {
      {"only width", "<Styles><Style width=\"640\"/></Styles>", true, {StyleOf(640, 512, 0, 0, 600)}},
      {"unit words are whole and case-sensitive",
       "<Styles><Style widthUnit=\"CM\" heightUnit=\"inch \"/><Style widthUnit=\"inch\" heightUnit=\"cm\"/></Styles>",
       true, {StyleOf(512, 512, 0, 0, 600), StyleOf(512, 512, 2, 1, 600)}},
      {"non-finite sizes take the fallback", "<Styles><Style width=\"nan\" height=\"-inf\" dpi=\"-7\"/></Styles>",
       true, {StyleOf(512, 512, 0, 0, -7)}},
      {"a damaged number keeps the presets before it",
       "<Styles>" + full + "<Style width=\"12px\"/>" + full + "</Styles>", false, {StyleOf(1, 2, 1, 2, 3)}},
      {"a damaged dpi", "<Styles><Style dpi=\"3.5\"/></Styles>", false, {}},
      {"a dpi past int", "<Styles><Style dpi=\"4294967296\"/></Styles>", false, {}},
      {"another top element", "<Style width=\"1\"/>", false, {}},
      {"not XML", "<Styles><Style", false, {}},
      {"empty Styles", "<Styles/>", true, {}},
  };
  velmio_test::TempFolder dir("styles_read");
  for (const auto& c : cases) {
    const std::wstring path = dir.Write("s.xml", StylesBytes(kStylesHead + c.text));
    CDizovStyles s;
    // A preset already in the list shows that Open leaves it alone, on failure as well as on
    // success.
    s.Styles().push_back(StyleOf(7, 7));
    EXPECT_EQ(s.Open(path.c_str()), c.result) << c.what;
    ASSERT_EQ(s.Styles().size(), 1 + c.added.size()) << c.what;
    for (size_t i = 0; i < c.added.size(); ++i) ExpectSameStyle(s.Styles()[1 + i], c.added[i], c.what);
  }
  CDizovStyles s;
  EXPECT_FALSE(s.Open(dir.Wide("none.xml").c_str()));
  EXPECT_TRUE(s.Styles().empty());
}

}  // namespace
