// Page and export file names, page-number placement on the finished frame, the pages an export
// writes, and the trim frame and fitted size of web images, with the worked values of the
// project's documentation.
#include <gtest/gtest.h>

#include <string>

#include "kelm/base/numeric.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

TEST(ProjectOutput, PageAndExportNames) {
  struct Case {
    int number;
    const char* page;
    const char* export3;
    const char* export4;
  };
  const Case cases[] = {
      {0, "0000", "000", "0000"},       {1, "0001", "001", "0001"},     {7, "0007", "007", "0007"},
      {10, "0010", "010", "0010"},      {12, "0012", "012", "0012"},    {42, "0042", "042", "0042"},
      {123, "0123", "123", "0123"},     {999, "0999", "999", "0999"},   {1000, "1000", "1000", "1000"},
      {1234, "1234", "1234", "1234"},   {12345, "12345", "12345", "12345"},
      {-5, "000-5", "00-5", "000-5"},   {-123, "000-123", "00-123", "000-123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ProjectPageString(c.number), c.page);
    EXPECT_EQ(ProjectExportName(c.number, false), c.export3);
    EXPECT_EQ(ProjectExportName(c.number, true), c.export4);
  }
}

TEST(ProjectOutput, NombreOffsetsOnTheFinishedFrame) {
  // A 60 x 40 number on a 3000 x 4200 frame.
  struct Case {
    int pos;
    bool left;
    double ax, ay;
    int x, y;
  };
  const Case cases[] = {
      {1, false, 0, 0, 1440, 2060},    // outside, right-hand: bottom right corner
      {2, false, 0, 0, -1500, 2060},   // inside, right-hand
      {1, true, 0, 0, -1500, 2060},    // the sides swap on a left-hand page
      {2, true, 0, 0, 1440, 2060},
      {0, false, 0, 0, -30, 2060},     // centre
      {0, true, 10, 0, -20, 2060},     // towards the binding: right on a left-hand page
      {0, false, 10, 0, -40, 2060},    // and left on a right-hand page
      {1, false, 0, 25, 1440, 2035},   // upward on both sides
      {1, true, 0, 25, -1500, 2035},
      {3, false, 10, 25, -1500, -30},  // hidden: inner edge, minus half the width, no adjustment
      {3, true, 10, 25, 1440, -30},
      {7, false, 10, 25, -10, -25},    // an unknown position keeps the adjustments alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " left " << c.left << " ax " << c.ax);
    TNombrePlace p;
    p.pos = c.pos;
    p.leftHand = c.left;
    p.w = 60;
    p.h = 40;
    p.fw = 3000;
    p.fh = 4200;
    p.ax = c.ax;
    p.ay = c.ay;
    int x = -1, y = -1;
    NombreOffset(p, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(ProjectOutput, NombrePlaceFromProjectAndPageSettings) {
  CDizovProjectView p;
  p.InitProject();
  p.SetPageNum(2);
  p.SetPageBegin(1);
  p.nombreInfo.nombrePos = 1;
  p.nombreInfo.nombreAdjustX = 5;
  CDizovPage& page = p.pages[1];
  page.comicTemplate.SetB4();
  page.nombreAdjustX = -5;  // cancels the project's adjustment
  const TNombrePlace a = ProjectNombrePlace(p, page, 1, 600, 60, 40);
  EXPECT_EQ(a.pos, 1);
  EXPECT_DOUBLE_EQ(a.ax, 0.0);
  EXPECT_DOUBLE_EQ(a.fw, Cm2Pixel(25.7, 600));
  EXPECT_EQ(a.leftHand, p.Side(1) == 1);
  page.nombrePos = 2;  // the page's own position wins
  page.nombreAdjustY = 3;
  const TNombrePlace b = ProjectNombrePlace(p, page, 1, 600, 60, 40);
  EXPECT_EQ(b.pos, 2);
  EXPECT_DOUBLE_EQ(b.ay, Cm2Pixel(0.3, 600));
}

TEST(ProjectOutput, SpreadCentresAroundTheMiddle) {
  TComicTemplate t;
  t.SetB4();
  t.open = true;
  const int half = int(Cm2Pixel(25.7, 600) * 0.5);
  int left = 0, right = 0;
  SpreadCentres(t, 600, 12000, &left, &right);
  EXPECT_EQ(left, 6000 - half);
  EXPECT_EQ(right, 6000 + half);
  t.openOffset = 1.0;
  const int off = int(Cm2Pixel(1.0, 600));
  SpreadCentres(t, 600, 12001, &left, &right);
  EXPECT_EQ(left, 6000 - (half + off));
  EXPECT_EQ(right, 6000 + half + off);
}

TEST(ProjectOutput, PagesThatTakePartInAnExport) {
  // Pages 1..5: page 2 a spread covering page 3, page 4 empty.
  CDizovProjectView p;
  p.InitProject();
  p.SetPageNum(5);
  p.SetPageBegin(1);
  const wchar_t* names[] = {L"0001.vlp", L"0002.vlp", L"", L"", L"0005.vlp"};
  for (int i = 0; i < 5; ++i) p.pages[size_t(i)].filename = names[i];
  p.pages[1].spread = true;
  ASSERT_EQ(p.NeighborIndex(1), 2);
  struct Case {
    int index;
    bool withoutEmpty, withEmpty;
  };
  const Case cases[] = {{0, true, true},  {1, true, true},   {2, false, false},
                        {3, false, true}, {4, true, true},   {5, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(ProjectExportTakesPart(p, c.index, false), c.withoutEmpty);
    EXPECT_EQ(ProjectExportTakesPart(p, c.index, true), c.withEmpty);
  }
}

TEST(ProjectOutput, TrimFramesAndWebSizes) {
  struct FitCase {
    int srcW, srcH, limitW, limitH, factor, w, h;
  };
  const FitCase fits[] = {
      {2000, 3000, 800, 800, 1, 533, 800},   // fitted
      {400, 600, 800, 800, 1, 533, 800},     // enlarged
      {4000, 3000, 800, 800, 2, 1066, 800},  // a trimmed spread gets twice the width
      {3000, 2000, 800, 800, 1, 800, 533},
      {2000, 3000, 9000, -4, 1, 1, 1},       // limits clamped to 1..5000
      {100, 100, 0, 0, 1, 1, 1},
      {1, 5000, 800, 800, 1, 1, 800},        // a sliver keeps a pixel
  };
  for (const FitCase& c : fits) {
    SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " in " << c.limitW << "x" << c.limitH);
    const NRECT r = ProjectWebFit(c.srcW, c.srcH, c.limitW, c.limitH, c.factor);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
  }
  EXPECT_EQ(ProjectWebLimit(9000), 5000);
  EXPECT_EQ(ProjectWebLimit(0), 1);

  TComicTemplate t;
  t.SetA4();
  int w = 0, h = 0, factor = 0;
  ProjectTrimFrame(t, 600, &w, &h, &factor);
  EXPECT_EQ(w, Cm2PixelI(21.0, 600));
  EXPECT_EQ(h, Cm2PixelI(29.7, 600));
  EXPECT_EQ(factor, 1);
  t.open = true;
  ProjectTrimFrame(t, 600, &w, &h, &factor);
  EXPECT_EQ(w, Cm2PixelI(42.5, 600));  // twice the finished width plus the bleed
  EXPECT_EQ(factor, 2);
  // A damaged template with zero sizes still gives a frame to place the page on.
  TComicTemplate zero;
  zero.outerWidth = zero.outerHeight = 0;
  ProjectTrimFrame(zero, 600, &w, &h, &factor);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
}

}  // namespace
}  // namespace kelm
