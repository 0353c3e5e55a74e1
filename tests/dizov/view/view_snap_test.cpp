// Straight-line snapping as the window shows the segment, and the selection display helpers.
#include <cmath>

#include "dizov/model/dizov_system.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_snap.h"
#include "kelm/pixel/blt_info.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

constexpr double kViewSnapPi = 3.141592653589793;

// Directions snap to the nearest multiple of 45 degrees, and the end point is changed in place
// while the start stays. The start is off the origin, so an angle measured from (0, 0) would fail.
TEST(ViewSnap, ClientSegmentsSnapWithinFiveDegreesKeepingTheirLength) {
  struct Case {
    double degrees;
    bool snaps;
    double target;
  };
  // The target counts only in rows that snap; elsewhere the 0 is unused. 43 is 2 degrees from 45
  // and snaps, 40 lies right at the 5-degree limit and doesn't, and 22.5 is as far from both
  // neighbours as a direction can be.
  const Case cases[] = {
      {43, true, 45},     {40, false, 0},    {-177, true, -180}, {4.999, true, 0},
      {5.001, false, 0},  {-5.001, false, 0},  {91, true, 90},     {-44, true, -45},
      {135.5, true, 135}, {22.5, false, 0},  {-94.9, true, -90}, {180, true, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double a = c.degrees * kViewSnapPi / 180, len = 37.5;
    const double x0 = 12, y0 = -7;
    double x1 = x0 + len * std::cos(a), y1 = y0 + len * std::sin(a);
    const double bx = x1, by = y1;
    SnapStraightClient(x0, y0, x1, y1);
    if (!c.snaps) {
      // Compared exactly: an end that doesn't snap must be left as it was, not recomputed through
      // sine and cosine.
      EXPECT_EQ(x1, bx);
      EXPECT_EQ(y1, by);
      continue;
    }
    const double t = c.target * kViewSnapPi / 180;
    EXPECT_NEAR(x1, x0 + len * std::cos(t), 1e-9);
    EXPECT_NEAR(y1, y0 + len * std::sin(t), 1e-9);
    // The end is turned about the start, not projected onto the line. Projection would shorten the
    // 43-degree segment from 37.5 to about 37.48.
    EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), len, 1e-9);
  }
  double x = 3, y = 4;
  // A segment of no length has no direction, so its end must come back unchanged.
  SnapStraightClient(3, 4, x, y);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 4.0);
}

TEST(ViewSnap, ImageSegmentsSnapAsTheWindowShowsThem) {
  ViewDoc d(800, 600);
  d.view.Resize(640, 480);
  d.Info().SetZoom(1.5);
  d.Info().SetRot(30 * kViewSnapPi / 180);
  // Horizontal in the image is at -30 degrees in the window: unchanged.
  double x1 = 500, y1 = 300;
  // At -30 degrees in the window the nearest multiple, -45, is 15 degrees away. Judged by its
  // image angle of 0 the segment would count as straight already, so the next segment is the one
  // that tells the two apart.
  SnapStraightImage(&d.view, 300, 300, x1, y1);
  EXPECT_NEAR(x1, 500, 1e-9);
  EXPECT_NEAR(y1, 300, 1e-9);
  // Along the window's horizontal (slanted in the image): snapped onto it exactly.
  double cx0, cy0;
  d.view.ImageToClient(300, 300, &cx0, &cy0);
  double ix, iy;
  d.view.ClientToImage(cx0 + 200, cy0 + 6, &ix, &iy);  // 1.7 degrees below the horizontal
  SnapStraightImage(&d.view, 300, 300, ix, iy);
  double cx1, cy1;
  d.view.ImageToClient(ix, iy, &cx1, &cy1);
  EXPECT_NEAR(cy1, cy0, 1e-9);
  // The length kept is the one in window pixels, about 200.09, whatever the zoom.
  EXPECT_NEAR(cx1 - cx0, std::hypot(200.0, 6.0), 1e-9);
  // Mirrored: the window's 45 degrees is what counts.
  d.Info().SetRot(0);
  d.Info().SetUseMirror(true);
  // The start's window position is taken again because the rotation and mirror have just changed;
  // the earlier one belongs to the old view. The end 100 across and 93 down lies at about 42.9
  // degrees, within reach of 45.
  d.view.ImageToClient(300, 300, &cx0, &cy0);
  d.view.ClientToImage(cx0 + 100, cy0 + 93, &ix, &iy);
  SnapStraightImage(&d.view, 300, 300, ix, iy);
  d.view.ImageToClient(ix, iy, &cx1, &cy1);
  EXPECT_NEAR(cx1 - cx0, cy1 - cy0, 1e-9);
}

// The two functions read their flag in opposite senses, so each row passes it inverted to the
// second one and expects the same result. No rotation or mirror is set, so window angles equal
// image angles.
TEST(ViewSnap, ShiftFormsAndIntegerTruncation) {
  ViewDoc d(800, 600);
  d.view.Resize(640, 480);
  struct Case {
    bool on;
    int x1, y1;
    int wantX, wantY;
  };
  // From (0, 0): (-20, 1) lies at 177.1 degrees and snaps to (-20.02, 0), truncated to -20;
  // (7, 8) snaps to 45 degrees at (7.52, 7.52); (-7, -8) to -135 degrees at (-7.52, -7.52),
  // truncated toward zero to -7; (-10, 1) lies 5.7 degrees off and stays.
  const Case cases[] = {
      {true, -20, 1, -20, 0}, {true, 7, 8, 7, 7},   {true, -7, -8, -7, -7},
      {false, 7, 8, 7, 8},    {true, -10, 1, -10, 1}, {true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " on " << c.on);
    int x = c.x1, y = c.y1;
    ShiftSnap(c.on, &d.view, 0, 0, x, y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    // The end is both input and output, so it must be reset before the second call.
    x = c.x1, y = c.y1;
    NoShiftSnap(!c.on, &d.view, 0, 0, x, y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
  double fx = 7, fy = 8;
  ShiftSnap(false, &d.view, 0.0, 0.0, fx, fy);
  EXPECT_EQ(fx, 7.0);
  // The end is still (7, 8), since the call with the flag off left it alone. The floating-point
  // form keeps the fraction: length sqrt(113) at 45 degrees gives about 7.52 on each axis, where
  // the integer form gives 7.
  ShiftSnap(true, &d.view, 0.0, 0.0, fx, fy);
  EXPECT_NEAR(fx, std::sqrt(113.0 / 2), 1e-9);
  EXPECT_NEAR(fy, std::sqrt(113.0 / 2), 1e-9);
}

// The selection colour uses kernel 61, the quick mask the normal blend, kernel 4.
static_assert(BLT_NORMAL_I == 61 && BLT_NORMAL == 4);

// SetMaskBltInfo replaces only type, colour and opacity. With neither flag the record stays as
// filled in; with both, the quick mask wins over the selection.
TEST(ViewSnap, MaskBlitRecord) {
  CDizovSystem system;
  system.selectColor = TBpp32::FromValue(0xFF112233u);
  system.selectColorAlpha = 77;
  system.quickMaskColor = TBpp32::FromValue(0xFF445566u);
  system.quickMaskAlpha = 99;
  struct Case {
    bool select, quick;
    TBltType type;
    uint32_t color;
    int opacity;
  };
  const Case cases[] = {
      {false, false, BLT_ADD, 0xFFABCDEFu, 12},
      {true, false, BLT_NORMAL_I, 0xFF112233u, 77},
      {false, true, BLT_NORMAL, 0xFF445566u, 99},
      {true, true, BLT_NORMAL, 0xFF445566u, 99},
  };
  for (const Case& c : cases) {
    CBltInfo<TBpp32> info;
    info.cacheSlot = 3;
    info.type = BLT_ADD;
    info.color = TBpp32::FromValue(0xFFABCDEFu);
    info.opacity = 12;
    info.x = 41;
    SetMaskBltInfo(info, &system, c.select, c.quick);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.color.Value(), c.color);
    EXPECT_EQ(info.opacity, c.opacity);
    EXPECT_EQ(info.cacheSlot, 3) << "other fields stay";
    EXPECT_EQ(info.x, 41);
  }
}

// An active transform hides the selection region, and ClearFloatingData ends that mode, so the
// region shows again.
TEST(ViewSnap, SelectionShowsOnlyWithoutATransform) {
  ViewDoc d;
  EXPECT_TRUE(ShowSelectRegion(d.view.Floating()));
  d.view.Floating()->transformMode = true;
  EXPECT_FALSE(ShowSelectRegion(d.view.Floating()));
  d.view.Floating()->ClearFloatingData();
  EXPECT_TRUE(ShowSelectRegion(d.view.Floating()));
}

}  // namespace
}  // namespace kelm::view_test
