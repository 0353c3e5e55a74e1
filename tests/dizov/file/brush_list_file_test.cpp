// The brush list and the brush-size list: round trips, the reading rules at their edges, and
// damaged files.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "brush_xml_fixture.h"
#include "dizov/file/brush_list_file.h"
#include "dizov/file/res_xml_file.h"

namespace {

using kelm::CBrushListGroup;
using kelm::CDizovFileBrush;
using kelm::CDizovFileBrushSize;
using velmio_test::CBrushInfo;

// Keeps the text's full length, so zero bytes and broken UTF-8 sequences reach the file exactly as
// a case spells them.
std::vector<uint8_t> BrushListBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Goes in front of most test texts to declare them as UTF-8. The empty, binary and
// too-many-brushes cases show where it matters: the first two leave it out on purpose.
const std::string kBrushListHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// The type is set before the other fields, so the name, group and size given here win over
// anything SetType may fill in. Group -1 stands for a brush that belongs to no group.
CBrushInfo BrushListPen(const wchar_t* name, int group, double size) {
  CBrushInfo b;
  b.SetType(kelm::BRUSH_PEN);
  b.name = name;
  b.group = group;
  b.size = size;
  return b;
}

// Saves two groups and three brushes, then loads them into variables that hold other values. A
// field the reader skipped would keep its old value and fail the comparison.
TEST(BrushListFile, RoundTripsBrushesGroupsSelectionAndScroll) {
  velmio_test::TempFolder dir("brush_list_rt");
  CBrushInfo rich = velmio_test::RichUnifiedBrush();
  rich.group = 1;
  // The brushes sit in group 0, group 1 and no group. With two groups saved, 0 and 1 are both in
  // range and must come back unchanged. The names and group titles include characters beyond
  // U+FFFF, which take four bytes in UTF-8 and a surrogate pair where wchar_t has 16 bits.
  const std::vector<CBrushInfo> brushes = {BrushListPen(L"G-pen \U0001F58B", 0, 7.5), rich,
                                           BrushListPen(L"loose", -1, 30)};
  const std::vector<CBrushListGroup> groups = {{true, L"Inking \U0001F4DD"}, {false, L"Colour"}};
  const std::wstring path = dir.Wide("brush.xml");
  ASSERT_TRUE(CDizovFileBrush::SaveList(path, brushes, groups, 2, -35));

  // One default brush and one old group are already in the lists, so the exact size and equality
  // checks below also prove that loading replaces the contents instead of appending.
  std::vector<CBrushInfo> back(1);
  std::vector<CBrushListGroup> groupsBack = {{true, L"old"}};
  int index = -9, scroll = -9;
  ASSERT_TRUE(CDizovFileBrush::OpenList(path, back, groupsBack, &index, &scroll));
  // Stops the test on a wrong count, because the loop below indexes back with positions taken from
  // brushes.
  ASSERT_EQ(back.size(), brushes.size());
  for (size_t i = 0; i < brushes.size(); ++i) {
    velmio_test::ExpectSameBrush(brushes[i], back[i], true, "brush " + std::to_string(i));
  }
  EXPECT_EQ(groupsBack, groups);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(scroll, -35);
}

// What one file text reads as, into lists that held one brush (group 0) and one group and a
// scroll position of 77.
struct BrushListReadCase {
  const char* what;
  std::string body;  // inside Root
  // True needs at least one brush that was read well. False does not mean nothing changed: without
  // Brushes, an empty Groups still clears the groups, and Active still gives index 3 and scroll 4.
  bool result;
  // Group numbers are checked against the groups in force after the load. In the case without
  // Brushes the caller's brush keeps its place, but its group 0 becomes -1 because the empty
  // Groups element left no groups.
  std::vector<int> groupOfBrush;  // one per brush read back
  // {true, "kept"} is the caller's own group, which stays when the text has no Groups element.
  // Groups read from the file replace it.
  std::vector<CBrushListGroup> groups;
  // The caller's index of -5 never survives: it becomes 0 unless Active supplies a number. The
  // scroll position stays 77 until a readable Active reaches it. An index of "x" ends the reading
  // there, so the scrollPos of 4 behind it is not taken.
  int index, scroll;
};

// Each case states the whole outcome of one text: result, brush groups, group list, index and
// scroll. With groups a and b, for example, the numbers 5, -7, 1 and a missing one read as -1, -1,
// 1 and -1. The expand value "TRUE" counts as folded, so the comparison is case-sensitive.
TEST(BrushListFile, ReadingRulesAtTheEdges) {
  // Left open so that a case can add a group or close the element at once. Closing it directly
  // means there is no group attribute, which reads as -1.
  const std::string pen = "<Brush type=\"pen\" name=\"p\" ";
  const BrushListReadCase cases[] = {
      {"no Groups: every number outside the caller's one group is -1",
       "<Brushes>" + pen + "group=\"0\"/>" + pen + "group=\"1\"/></Brushes>", true, {0, -1},
       {{true, L"kept"}}, 0, 77},
      {"a group past the groups and negative groups read -1",
       "<Brushes>" + pen + "group=\"5\"/>" + pen + "group=\"-7\"/>" + pen + "group=\"1\"/>" + pen +
           "/></Brushes><Groups><Group name=\"a\" expand=\"true\"/><Group name=\"b\"/></Groups>",
       true, {-1, -1, 1, -1}, {{true, L"a"}, {false, L"b"}}, 0, 77},
      {"Brushes without Brush empties the list and gives false", "<Brushes/>", false, {},
       {{true, L"kept"}}, 0, 77},
      {"no Brushes keeps the caller's brushes", "<Groups/><Active index=\"3\" scrollPos=\"4\"/>",
       false, {-1}, {}, 3, 4},
      {"a Group without expand is folded, without name unnamed",
       "<Brushes>" + pen + "/></Brushes><Groups><Group/><Group expand=\"TRUE\" name=\"x\"/></Groups>",
       true, {-1}, {{false, L""}, {false, L"x"}}, 0, 77},
      {"a damaged index stops Active", "<Brushes>" + pen + "/></Brushes><Active index=\"x\" scrollPos=\"4\"/>",
       true, {-1}, {{true, L"kept"}}, 0, 77},
      {"a damaged scroll position alone is skipped",
       "<Brushes>" + pen + "/></Brushes><Active index=\"2\" scrollPos=\"1e3\"/>", true, {-1},
       {{true, L"kept"}}, 2, 77},
      {"missing Active attributes read 0", "<Brushes>" + pen + "/></Brushes><Active/>", true, {-1},
       {{true, L"kept"}}, 0, 0},
      {"a brush the element reader rejects is still an entry",
       "<Brushes><Brush type=\"pen\" R=\"wide\" group=\"0\"/></Brushes>", false, {0},
       {{true, L"kept"}}, 0, 77},
      {"one good brush among rejected ones gives true",
       "<Brushes><Brush R=\"x\"/>" + pen + "/></Brushes><Version ver=\"x\"/>", true, {-1, -1},
       {{true, L"kept"}}, 0, 77},
  };
  velmio_test::TempFolder dir("brush_list_edges");
  for (const BrushListReadCase& c : cases) {
    const std::wstring path =
        dir.Write("b.xml", BrushListBytes(kBrushListHead + "<Root>" + c.body + "</Root>"));
    // The lists and numbers are built anew for each case, since the expectations count on one
    // brush in group 0, one group named "kept" and a scroll of 77.
    std::vector<CBrushInfo> brushes = {BrushListPen(L"old", 0, 3)};
    std::vector<CBrushListGroup> groups = {{true, L"kept"}};
    int index = -5, scroll = 77;
    EXPECT_EQ(CDizovFileBrush::OpenList(path, brushes, groups, &index, &scroll), c.result) << c.what;
    std::vector<int> got;
    for (const CBrushInfo& b : brushes) got.push_back(b.group);
    EXPECT_EQ(got, c.groupOfBrush) << c.what;
    EXPECT_EQ(groups, c.groups) << c.what;
    EXPECT_EQ(index, c.index) << c.what;
    EXPECT_EQ(scroll, c.scroll) << c.what;
  }
}

// A list without Version is version 0: old bitmap and scatter rows are converted as the brush
// element converts them, and a version-1 list is not.
TEST(BrushListFile, ListWithoutVersionConvertsOldBrushes) {
  velmio_test::TempFolder dir("brush_list_v0");
  // Both runs of the loop use the same two brushes, so the Version element is the sole difference
  // between the files.
  const std::string brushes =
      "<Brushes><Brush type=\"scatter\" name=\"s\" option0=\"3\" option1=\"40\" option2=\"5\" "
      "option3=\"2\" option4=\"60\"/><Brush type=\"bitmap\" name=\"b\" option0=\"2\" option1=\"70\" "
      "option2=\"1\" option3=\"9\"/></Brushes>";
  for (const bool withVersion : {false, true}) {
    const std::string body = brushes + (withVersion ? "<Version ver=\"1\"/>" : "");
    const std::wstring path =
        dir.Write("v.xml", BrushListBytes(kBrushListHead + "<Root>" + body + "</Root>"));
    std::vector<CBrushInfo> list;
    std::vector<CBrushListGroup> groups;
    int index = 0, scroll = 0;
    ASSERT_TRUE(CDizovFileBrush::OpenList(path, list, groups, &index, &scroll));
    ASSERT_EQ(list.size(), 2u);
    // The expected values come from reading the same brushes one by one with GetElement, with the
    // version passed in directly. Here Brushes is the root element, so its children are the Brush
    // elements in file order and i matches the position in list.
    TiXmlDocument doc;
    doc.Parse((kBrushListHead + brushes).c_str());
    int i = 0;
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Brush"); e != nullptr;
         e = e->NextSiblingElement("Brush"), ++i) {
      CBrushInfo v0, v1;
      ASSERT_TRUE(kelm::CDizovFileVLB::GetElement(e, v0, true, 0));
      ASSERT_TRUE(kelm::CDizovFileVLB::GetElement(e, v1, true, 1));
      // Brushes are compared by the XML they are written as, which covers the written fields at
      // once instead of naming each one.
      const std::string got = velmio_test::BrushXmlText(velmio_test::BrushXmlElement(list[size_t(i)]));
      const std::string old = velmio_test::BrushXmlText(velmio_test::BrushXmlElement(v0));
      const std::string now = velmio_test::BrushXmlText(velmio_test::BrushXmlElement(v1));
      // If both versions gave the same text, the comparison after this could not tell a converted
      // brush from an unconverted one, so that is ruled out first.
      ASSERT_NE(old, now) << "the conversion must change brush " << i;
      EXPECT_EQ(got, withVersion ? now : old) << "brush " << i << " version " << withVersion;
    }
  }
}

// Files that are missing or damaged give false and leave the caller's lists and scroll
// position, with the selected index set to 0.
TEST(BrushListFile, DamagedFilesChangeNothing) {
  velmio_test::TempFolder dir("brush_list_bad");
  std::string deep;
  // 5000 nested elements, enough to pass the reader's nesting limit.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  std::string many = "<Root><Brushes>";
  // The loop runs up to and including the limit, which gives kResMaxListItems + 1 brushes, one
  // more than the list takes.
  for (int i = 0; i <= kelm::kResMaxListItems; ++i) many += "<Brush/>";
  many += "</Brushes></Root>";
  const struct {
    const char* what;
    // A std::string so that the binary case can begin with a zero byte. Its length is given as 9,
    // three control bytes plus the six characters of "<Root>", because a plain literal would end
    // at the first byte.
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"another top element", kBrushListHead + "<Brushes><Brush/></Brushes>"},
      {"cut inside the text", kBrushListHead + "<Root><Brushes><Brush type=\"pen\" na"},
      {"cut inside a character", kBrushListHead + "<Root><Group name=\"\xE3\x81"},
      {"not UTF-8", kBrushListHead + "<Root><Brushes><Brush name=\"\xFF\xFE\"/></Brushes></Root>"},
      {"nesting past the limit", kBrushListHead + "<Root>" + deep},
      {"more brushes than the list takes", kBrushListHead + many},
      {"binary", std::string("\x00\x01\x02<Root>", 9)},
  };
  for (const auto& c : cases) {
    const std::wstring path = dir.Write("bad.xml", BrushListBytes(c.text));
    std::vector<CBrushInfo> brushes = {BrushListPen(L"mine", 0, 3)};
    std::vector<CBrushListGroup> groups = {{false, L"g"}};
    int index = 4, scroll = 9;
    // The error text is an optional last argument, left out by the other tests. When it is passed,
    // a refused file must put a message in it.
    std::string error;
    EXPECT_FALSE(CDizovFileBrush::OpenList(path, brushes, groups, &index, &scroll, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    ASSERT_EQ(brushes.size(), 1u) << c.what;
    EXPECT_EQ(brushes[0].name, L"mine") << c.what;
    EXPECT_EQ(groups, (std::vector<CBrushListGroup>{{false, L"g"}})) << c.what;
    EXPECT_EQ(index, 0) << c.what;
    EXPECT_EQ(scroll, 9) << c.what;
  }
  // A missing file follows the same rule as a damaged one: both brushes stay and the index goes
  // from 4 to 0. No error string is passed, so the failure path must also work without one.
  std::vector<CBrushInfo> brushes(2);
  std::vector<CBrushListGroup> groups;
  int index = 4, scroll = 9;
  EXPECT_FALSE(CDizovFileBrush::OpenList(dir.Wide("none.xml"), brushes, groups, &index, &scroll));
  EXPECT_EQ(brushes.size(), 2u);
  EXPECT_EQ(index, 0);
}

// Numbers are brought into the range 0.1 to 2000, so "-3" gives 0.1 and "inf" gives 2000. A
// missing or empty value and "nan" give 0.1. Text that is not wholly a number, such as "abc",
// "0x10" or "12.5 " with its trailing space, adds no entry.
TEST(BrushSizeListFile, ValuesAreClampedAndDamagedOnesLeftOut) {
  const struct {
    const char* value;  // null: no attribute
    double want;        // NaN: left out
  } cases[] = {
      {"0", 0.1},       {"-3", 0.1},       {"0.05", 0.1},     {"5000", 2000},  {"12.5", 12.5},
      {"abc", NAN},     {nullptr, 0.1},    {"", 0.1},         {"nan", 0.1},    {"-inf", 0.1},
      {"inf", 2000},    {"1e3", 1000},     {"12.5 ", NAN},    {"0x10", NAN},   {"2000", 2000},
  };
  // The values go into one file, so the comparison also proves that their order is kept and that a
  // left-out value does not stop the ones after it.
  std::string body;
  std::vector<double> want;
  for (const auto& c : cases) {
    body += c.value == nullptr ? "<Size/>" : std::string("<Size value=\"") + c.value + "\"/>";
    // NaN marks a left-out value and has to be found with isnan, since it compares unequal even to
    // itself. Three of the fifteen cases are skipped, so twelve sizes are expected.
    if (!std::isnan(c.want)) want.push_back(c.want);
  }
  velmio_test::TempFolder dir("brush_size_read");
  const std::wstring path =
      dir.Write("s.xml", BrushListBytes(kBrushListHead + "<Root><Sizes>" + body + "</Sizes></Root>"));
  // The three old sizes must be gone afterwards, because the result is compared with want as a
  // whole.
  std::vector<double> sizes = {1, 2, 3};
  ASSERT_TRUE(CDizovFileBrushSize::OpenList(path.c_str(), sizes));
  EXPECT_EQ(sizes, want);
}

TEST(BrushSizeListFile, RoundTripsAndRefusesFilesWithoutSizes) {
  velmio_test::TempFolder dir("brush_size_rt");
  // The doubles are compared exactly after the trip through text. 0.1 and 2000 are the ends of the
  // allowed range, so clamping on reading must leave them as they are.
  const std::vector<double> sizes = {12.5, 1500, 0.1, 2000, 3.14159};
  const std::wstring path = dir.Wide("brush_size.xml");
  ASSERT_TRUE(CDizovFileBrushSize::SaveList(path.c_str(), sizes));
  std::vector<double> back;
  ASSERT_TRUE(CDizovFileBrushSize::OpenList(path.c_str(), back));
  EXPECT_EQ(back, sizes);

  const struct {
    const char* what;
    std::string text;
    bool result;
    // Without a Sizes element under Root the caller's two sizes stay. Once Sizes is found the list
    // is emptied, so an empty element or one with just damaged values gives false and 0 sizes.
    // False alone therefore does not mean that the list was kept.
    size_t count;  // sizes afterwards; the caller held 2
  } cases[] = {
      {"no Sizes", kBrushListHead + "<Root><Size value=\"3\"/></Root>", false, 2},
      {"another top element", kBrushListHead + "<Sizes><Size value=\"3\"/></Sizes>", false, 2},
      {"not XML", "Size=3", false, 2},
      {"empty Sizes", kBrushListHead + "<Root><Sizes/></Root>", false, 0},
      {"only damaged values", kBrushListHead + "<Root><Sizes><Size value=\"x\"/></Sizes></Root>", false, 0},
  };
  for (const auto& c : cases) {
    const std::wstring bad = dir.Write("bad.xml", BrushListBytes(c.text));
    std::vector<double> mine = {4, 5};
    EXPECT_EQ(CDizovFileBrushSize::OpenList(bad.c_str(), mine), c.result) << c.what;
    EXPECT_EQ(mine.size(), c.count) << c.what;
  }
  std::vector<double> mine = {4, 5};
  EXPECT_FALSE(CDizovFileBrushSize::OpenList(dir.Wide("none.xml").c_str(), mine));
  EXPECT_EQ(mine.size(), 2u);
}

}  // namespace
