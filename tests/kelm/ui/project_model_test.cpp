// The project model: defaults, rows and sides of odd and even first numbers, spread flags,
// inserting and removing pages, exact path lookups, page sizes in pixels and page copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kelm/base/dizov_globals.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

// A project of count pages named "p0".."pN" (empty names where the mask says so).
void ProjectModelFill(CDizovProjectView& p, int count, int begin, int dir) {
  p.InitProject();
  // The list must hold count pages before the loop writes names by index. SetPageNum caps the
  // number at kProjectMaxPages, so a larger count would send the loop past the end.
  p.SetPageNum(count);
  p.SetPageBegin(begin);
  p.SetPageDir(dir);
  for (int i = 0; i < count; ++i) p.pages[size_t(i)].filename = L"p" + std::to_wstring(i);
}

// Gives the names in list order, so one comparison checks length, order and content together.
// Pages added by Insert show up as empty strings.
std::vector<std::wstring> ProjectModelNames(const CDizovProjectView& p) {
  std::vector<std::wstring> names;
  for (const CDizovPage& page : p.pages) names.push_back(page.filename);
  return names;
}

TEST(ProjectModel, NewProjectHasTheDefaultSettings) {
  CDizovProjectView p;
  // Unit 0 means pixels, so the 600 dpi default plays no part in this 1024.
  EXPECT_EQ(p.PixelWidth(), 1024);
  EXPECT_EQ(p.PixelHeight(), 1024);
  EXPECT_EQ(p.dpi, 600);
  EXPECT_EQ(p.begin, 1);
  EXPECT_EQ(p.dir, 0);
  EXPECT_TRUE(p.nombre);
  EXPECT_EQ(p.type, -1);
  EXPECT_EQ(p.layer, 0);
  EXPECT_EQ(p.unitx, 0);
  EXPECT_EQ(p.unity, 0);
  // A new project is closed although current is 0: an index of 0 does not prove that a page
  // exists.
  EXPECT_TRUE(p.IsClosed());
  EXPECT_EQ(p.current, 0);
  EXPECT_EQ(p.nombreInfo.nombrePos, 0);
  EXPECT_EQ(p.nombreInfo.nombreSize, 14.0);
  EXPECT_FALSE(p.nombreInfo.nombreEdgeEnabled);
  EXPECT_EQ(p.nombreInfo.nombreEdgePixel, 2);
  EXPECT_EQ(p.nombreInfo.nombreAdjustX, 0);
  EXPECT_EQ(p.nombreInfo.nombreFont, L"");
  const CDizovPage page;
  EXPECT_EQ(page.docWidth, 1);
  EXPECT_EQ(page.dpi, 600);
  EXPECT_EQ(page.nombrePos, -1);
  EXPECT_FALSE(page.sourceThumb.HasPixels());
  EXPECT_EQ(page.thumb.Width(), 1);

  // InitProject resets the settings but keeps the path and the current page.
  p.path = L"/a/b.vlps";
  // These values all differ from the defaults, so the checks after InitProject can tell a reset
  // setting from a kept one.
  p.current = 2;
  p.dpi = 350;
  p.nombreInfo.nombreSize = 9;
  p.SetPageNum(4);
  p.InitProject();
  EXPECT_EQ(p.dpi, 600);
  EXPECT_EQ(p.nombreInfo.nombreSize, 14.0);
  EXPECT_TRUE(p.IsClosed());
  EXPECT_EQ(p.path, L"/a/b.vlps");
  EXPECT_EQ(p.current, 2);
}

TEST(ProjectModel, RowsFollowTheOddnessOfTheFirstNumber) {
  struct Case {
    int begin, count;
    // neighbour holds the index of the other page in the same row, or -1 for a page alone in its
    // row.
    std::vector<int> row, neighbour;
    int rows;
  };
  // The expected rows equal (index + begin % 2) / 2. With first number 1, index 3 gives (3 + 1) /
  // 2 = row 2; with first number 2 it gives 3 / 2 = row 1. An odd first number therefore leaves
  // the first page alone, and the last page is alone when its partner would lie past the end.
  const Case cases[] = {
      {1, 5, {0, 1, 1, 2, 2}, {-1, 2, 1, 4, 3}, 3},
      {2, 5, {0, 0, 1, 1, 2}, {1, 0, 3, 2, -1}, 3},
      {1, 4, {0, 1, 1, 2}, {-1, 2, 1, -1}, 3},
      {2, 4, {0, 0, 1, 1}, {1, 0, 3, 2}, 2},
      {0, 3, {0, 0, 1}, {1, 0, -1}, 2},
      {7, 1, {0}, {-1}, 1},
      {8, 1, {0}, {-1}, 1},
  };
  for (const Case& c : cases) {
    CDizovProjectView p;
    ProjectModelFill(p, c.count, c.begin, 0);
    SCOPED_TRACE(testing::Message() << "begin " << c.begin << " count " << c.count);
    EXPECT_EQ(p.LayerNum(), c.rows);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(p.LayerPos(i), c.row[size_t(i)]) << i;
      EXPECT_EQ(p.NeighborIndex(i), c.neighbour[size_t(i)]) << i;
      EXPECT_EQ(p.IsSinglePage(i), c.neighbour[size_t(i)] == -1) << i;
    }
    // The index equal to count matters most: with first number 1 and 4 pages, index 4 would fall
    // into row 2 beside page 3, yet it must not be reported as part of that row.
    for (int outside : {-1, c.count, c.count + 1}) {
      EXPECT_EQ(p.LayerPos(outside), -1);
      EXPECT_EQ(p.NeighborIndex(outside), -1);
      EXPECT_FALSE(p.SpreadLayer(outside));
    }
  }
}

TEST(ProjectModel, SidesFollowTheBinding) {
  // Page numbers 1, 2, 3: with the binding on the right odd numbers are left-hand pages.
  for (int dir : {0, 1}) {
    CDizovProjectView p;
    ProjectModelFill(p, 3, 1, dir);
    // Side is 1 for a left-hand page and 0 for a right-hand one, and dir 0 is the binding on the
    // right. Index 0 has number 1, so it is left with dir 0 and right with dir 1.
    EXPECT_EQ(p.Side(0), dir == 0 ? 1 : 0) << dir;
    EXPECT_EQ(p.Side(1), dir == 0 ? 0 : 1) << dir;
    EXPECT_EQ(p.Side(2), dir == 0 ? 1 : 0) << dir;
    // An even first number shifts which index is left.
    p.SetPageBegin(2);
    // Index 0 now carries number 2 and takes the side that index 1 had before.
    EXPECT_EQ(p.Side(0), dir == 0 ? 0 : 1) << dir;
  }
}

TEST(ProjectModel, SpreadFlagsKeepTheLowerPageOfARow) {
  struct Case {
    const char* what;
    int begin;
    // before is written straight into the pages; after is what UpdateSpreadPage leaves of it.
    std::vector<bool> before, after;
    std::vector<bool> spreadRow;  // SpreadLayer of each page afterwards
  };
  // With first number 2 the rows are (0, 1), (2, 3) and (4). Flags on 0 and 1 shrink to the one on
  // 0, and the flag on 4 goes because that page has no neighbour. A flag on the higher page alone
  // stays where it is and is not moved to the lower one.
  const Case cases[] = {
      {"both pages of a row", 1, {0, 1, 1, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 1, 0, 0}},
      {"the higher page only", 1, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 1, 0, 0}},
      {"a page alone in its row", 1, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"even first number", 2, {1, 1, 0, 0, 1}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}},
      {"two rows", 2, {0, 1, 1, 1, 0}, {0, 1, 1, 0, 0}, {1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    CDizovProjectView p;
    ProjectModelFill(p, 5, c.begin, 0);
    for (size_t i = 0; i < 5; ++i) p.pages[i].spread = c.before[i];
    p.UpdateSpreadPage();
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(p.pages[i].spread, c.after[i]) << c.what << " " << i;
      // SpreadLayer answers for the whole row: both pages report true although only one of them
      // carries the flag, so reading a page's own spread field is not enough.
      EXPECT_EQ(p.SpreadLayer(int(i)), c.spreadRow[i]) << c.what << " " << i;
    }
  }
}

TEST(ProjectModel, InsertAndRemoveLeaveSpreadFlagsAlone) {
  // Pages 2 and 3 form a spread; removing page 1 leaves the flagged page alone in the first row,
  // where it still counts as a spread (of one page) until UpdateSpreadPage runs.
  CDizovProjectView p;
  ProjectModelFill(p, 3, 1, 0);
  p.pages[1].spread = true;
  p.Remove(0, 1);
  ASSERT_EQ(ProjectModelNames(p), (std::vector<std::wstring>{L"p1", L"p2"}));
  EXPECT_TRUE(p.pages[0].spread);
  EXPECT_TRUE(p.IsSinglePage(0));
  EXPECT_TRUE(p.SpreadLayer(0));
  // The new page pushes the flagged one back to index 1, where index 2 is its neighbour again, so
  // the update below keeps the flag. Had UpdateSpreadPage run before this insert, the flag on the
  // lone page would have been dropped.
  p.Insert(0, 1);
  EXPECT_TRUE(p.pages[1].spread);
  p.UpdateSpreadPage();
  EXPECT_TRUE(p.pages[1].spread);
}

TEST(ProjectModel, InsertAndRemovePages) {
  struct Case {
    const char* what;
    int current;
    void (*edit)(CDizovProjectView&);
    std::vector<std::wstring> names;
    int currentAfter;
  };
  // With one argument Insert and Remove take a count and work at the current page; with two they
  // take an index, then a count. Remove(5) from index 0 is cut to two pages, so p2 survives.
  // Insert accepts the index just past the last page, here 3, but ignores 4. A current page of -1
  // turns the one-argument forms into no-ops.
  const Case cases[] = {
      {"remove 5 of 3 keeps one", 0, [](CDizovProjectView& p) { p.Remove(5); }, {L"p2"}, 0},
      {"remove the last page", 2, [](CDizovProjectView& p) { p.Remove(1); }, {L"p0", L"p1"}, 1},
      {"remove outside the list", 0, [](CDizovProjectView& p) { p.Remove(7, 2); },
       {L"p0", L"p1", L"p2"}, 0},
      {"remove from the middle", 1, [](CDizovProjectView& p) { p.Remove(1, 1); }, {L"p0", L"p2"}, 1},
      {"insert two at the current page", 1, [](CDizovProjectView& p) { p.Insert(2); },
       {L"p0", L"", L"", L"p1", L"p2"}, 1},
      {"insert appends at the end", 0, [](CDizovProjectView& p) { p.Insert(3, 1); },
       {L"p0", L"p1", L"p2", L""}, 0},
      {"insert past the end", 0, [](CDizovProjectView& p) { p.Insert(4, 1); },
       {L"p0", L"p1", L"p2"}, 0},
      {"insert without a current page", -1, [](CDizovProjectView& p) { p.Insert(1); },
       {L"p0", L"p1", L"p2"}, -1},
      {"insert nothing", 0, [](CDizovProjectView& p) { p.Insert(0, 0); }, {L"p0", L"p1", L"p2"}, 0},
      {"remove without a current page", -1, [](CDizovProjectView& p) { p.Remove(2); },
       {L"p0", L"p1", L"p2"}, -1},
  };
  for (const Case& c : cases) {
    CDizovProjectView p;
    ProjectModelFill(p, 3, 1, 0);
    p.current = c.current;
    c.edit(p);
    EXPECT_EQ(ProjectModelNames(p), c.names) << c.what;
    // Removing the last page while it is current moves current back from 2 to 1, so it still
    // points at a page.
    EXPECT_EQ(p.current, c.currentAfter) << c.what;
  }
  // A project never grows beyond its page limit.
  CDizovProjectView big;
  big.SetPageNum(kProjectMaxPages - 1);
  // Only one place is left, so the request for 5 pages is cut to 1 and not refused as a whole.
  big.Insert(0, 5);
  EXPECT_EQ(big.PageNum(), kProjectMaxPages);
  big.Insert(0, 1);
  EXPECT_EQ(big.PageNum(), kProjectMaxPages);
  big.SetPageNum(kProjectMaxPages + 10);
  EXPECT_EQ(big.PageNum(), kProjectMaxPages);
}

TEST(ProjectModel, PagePathsCompareExactly) {
  CDizovProjectView p;
  ProjectModelFill(p, 3, 1, 0);
  p.path = L"/books/\U0001F600 tome/book.vlps";
  p.pages[0].filename = L"\U0001F600001.vlp";
  p.pages[1].filename.clear();
  p.pages[2].filename = L"003.vlp";
  // The folder keeps its trailing separator, so a page path is simply folder plus file name; an
  // empty file name yields the bare folder.
  EXPECT_EQ(p.Folder(), L"/books/\U0001F600 tome/");
  EXPECT_EQ(p.PagePath(0), L"/books/\U0001F600 tome/\U0001F600001.vlp");
  EXPECT_EQ(p.PagePath(1), L"/books/\U0001F600 tome/");
  EXPECT_EQ(p.PagePath(3), L"");
  EXPECT_EQ(p.PagePath(-1), L"");
  p.current = 2;
  EXPECT_EQ(p.PagePath(), L"/books/\U0001F600 tome/003.vlp");
  // -7 is no possible result, so it shows whether Page wrote the index. A failed lookup must leave
  // the caller's value untouched.
  int index = -7;
  // Comparing addresses proves that the result is the list's own entry and not a copy.
  EXPECT_EQ(p.Page(L"/books/\U0001F600 tome/003.vlp", &index), &p.pages[2]);
  EXPECT_EQ(index, 2);
  // Case, a doubled separator and a relative path all differ.
  for (const wchar_t* other : {L"/books/\U0001F600 tome/003.VLP", L"/books//\U0001F600 tome/003.vlp",
                               L"003.vlp", L""}) {
    index = -7;
    EXPECT_EQ(p.Page(other, &index), nullptr) << other;
    EXPECT_EQ(index, -7);
    EXPECT_FALSE(p.PageIncluded(other));
  }
  EXPECT_TRUE(p.PageIncluded(L"/books/\U0001F600 tome/\U0001F600001.vlp"));
  // Without a path the folder is empty and the file name is the whole page path.
  p.path.clear();
  EXPECT_EQ(p.PagePath(2), L"003.vlp");
  // After a failed open the list is empty while the index keeps its value: no current page.
  p.Close();
  EXPECT_TRUE(p.IsClosed());
  EXPECT_EQ(p.current, 2);
  EXPECT_EQ(p.Page(), nullptr);
}

TEST(ProjectModel, PixelSizesTruncateAndStayOnACanvas) {
  struct Case {
    // One size serves both axes. Unit 1 is centimetres and unit 2 inches: 2 inches at 350 dpi make
    // 700 pixels. Results are held between 1 and kResolutionMax.
    double size;
    int unit, dpi, expected;
  };
  // NaN compares false with everything, so a plain range check can let it through, and converting
  // it to int is undefined. It has to end up as 1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1024, 0, 600, 1024},
      {1024.9, 0, 600, 1024},
      {25.7, 1, 600, 6070},   // 25.7 / 2.54 x 600 = 6070.87
      {2, 2, 350, 700},
      {0, 0, 600, 1},
      {0.5, 0, 600, 1},
      {-5, 1, 600, 1},
      {1e9, 0, 600, CDizov::kResolutionMax},
      {1e300, 1, 600, CDizov::kResolutionMax},
      {nan, 0, 600, 1},
      {std::numeric_limits<double>::infinity(), 2, 600, CDizov::kResolutionMax},
      {30, 1, -600, 1},
      {100, 7, 600, 100},  // an unknown unit counts as pixels
  };
  for (const Case& c : cases) {
    CDizovProjectView p;
    p.width = c.size;
    p.unitx = c.unit;
    p.height = c.size;
    p.unity = c.unit;
    p.dpi = c.dpi;
    EXPECT_EQ(p.PixelWidth(), c.expected) << c.size << " unit " << c.unit;
    EXPECT_EQ(p.PixelHeight(), c.expected) << c.size << " unit " << c.unit;
  }
}

TEST(ProjectModel, FirstNumbersStayWithinRange) {
  CDizovProjectView p;
  // Page numbers count up from the first number, so without the upper limit the largest int would
  // overflow at the second page. Zero is a valid first number.
  for (const auto& [in, out] : std::vector<std::pair<int, int>>{
           {-3, 0}, {0, 0}, {5, 5}, {std::numeric_limits<int>::max(), kProjectMaxBegin}}) {
    p.SetPageBegin(in);
    EXPECT_EQ(p.begin, out) << in;
  }
}

TEST(ProjectModel, PagesCopyDeepAndClearKeepsTheirSources) {
  CDizovPage a;
  a.filename = L"a.vlp";
  // The two images differ in size and colour, so a copy that mixed them up would fail below.
  a.thumb.Resize(4, 3);
  a.thumb.Fill(TBpp32::FromValue(0xFF112233u));
  a.sourceThumb.Resize(8, 6);
  a.sourceThumb.Fill(TBpp32::FromValue(0xFF445566u));
  a.rect = NRECT(1, 2, 3, 4);
  a.spread = a.comic = a.nombreDisabled = true;
  a.nombrePos = 2;
  a.nombreAdjustX = 5;
  a.nombreAdjustY = -6;
  a.docWidth = 300;
  a.dpi = 350;
  a.comicTemplate.SetA4();
  CDizovPage b(a);
  // Painting over the copy's pixels would change a as well if both shared one buffer.
  b.thumb.Fill(TBpp32::FromValue(0xFF000000u));
  b.sourceThumb.Fill(TBpp32::FromValue(0xFF000000u));
  EXPECT_EQ(a.thumb.PixelGet(0, 0).Value(), 0xFF112233u);
  EXPECT_EQ(a.sourceThumb.PixelGet(7, 5).Value(), 0xFF445566u);
  CDizovPage c;
  // Assignment is checked apart from the copy constructor used for b.
  c = a;
  EXPECT_EQ(c.sourceThumb.Width(), 8);
  EXPECT_EQ(c.nombreAdjustY, -6);
  EXPECT_EQ(c.comicTemplate.outerWidth, 21.0);
  // An empty source stays without pixels in the copy.
  CDizovPage d;
  // c still holds the 8 x 6 source from a, so the assignment has to drop existing pixels and not
  // just skip an empty source.
  c = d;
  EXPECT_FALSE(c.sourceThumb.HasPixels());

  // Clear returns the name, thumbnail, flags, number settings, width and dpi to those of a new
  // page. rect, sourceThumb and comicTemplate survive, so a page that is reused still carries the
  // old ones until they are overwritten.
  a.Clear();
  EXPECT_FALSE(a.Exists());
  EXPECT_EQ(a.thumb.Width(), 1);
  EXPECT_FALSE(a.spread || a.comic || a.nombreDisabled);
  EXPECT_EQ(a.nombrePos, -1);
  EXPECT_EQ(a.nombreAdjustX, 0);
  EXPECT_EQ(a.nombreAdjustY, 0);
  EXPECT_EQ(a.docWidth, 1);
  EXPECT_EQ(a.dpi, 600);
  EXPECT_EQ(a.rect, NRECT(1, 2, 3, 4));
  EXPECT_EQ(a.sourceThumb.Width(), 8);
  EXPECT_EQ(a.comicTemplate.outerWidth, 21.0);

  // Only the adjustments go with ResetAllNombre.
  CDizovProjectView p;
  p.SetPageNum(2);
  p.pages[1].nombrePos = 3;
  p.pages[1].nombreAdjustX = 4;
  p.pages[1].nombreDisabled = true;
  p.ResetAllNombre();
  EXPECT_EQ(p.pages[1].nombrePos, -1);
  EXPECT_EQ(p.pages[1].nombreAdjustX, 0);
  // A page whose number was switched off stays without one after the reset.
  EXPECT_TRUE(p.pages[1].nombreDisabled);
}

}  // namespace
}  // namespace kelm
