#include "kelm/base/dizov_globals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelm {
namespace {

TEST(DizovGlobals, MagnificationIsClampedAndSizesRoundUp) {
  struct Row {
    double mag;
    int n;
    double f;
    int expected;
  };
  const Row rows[] = {{0.05, 1, 1.0, 1}, {0.1, 1, 1.0, 1}, {1.25, 10, 1.0, 13}, {1.5, 5, 1.0, 8},
                      {5.0, 10, 1.0, 30}, {1.0, 36, 1.0, 36}, {1.5, 10, 1.5, 23}, {2.0, 0, 3.0, 0},
                      {1.5, -3, 1.0, -4}};
  for (const Row& r : rows) {
    CDizov::SetUIMag(r.mag);
    if (r.f == 1.0) {
      EXPECT_EQ(CDizov::MagInt(r.n), r.expected) << r.mag << " " << r.n;
    }
    EXPECT_EQ(CDizov::MagInt(r.n, r.f), r.expected) << r.mag << " " << r.n << " " << r.f;
  }
  CDizov::SetUIMag(0.05);
  EXPECT_EQ(CDizov::UIMag(), 0.1);
  CDizov::SetUIMag(5);
  EXPECT_EQ(CDizov::UIMag(), 3.0);
  CDizov::SetUIMag(1.0);
}

TEST(DizovGlobals, ForceResolution) {
  struct Row {
    int w, h, ew, eh;
  };
  const Row rows[] = {{0, 40000, 1, 32760}, {32760, 32761, 32760, 32760}, {-5, 1, 1, 1}, {640, 480, 640, 480}};
  for (const Row& r : rows) {
    int w = r.w, h = r.h;
    CDizov::ForceResolution(w, h);
    EXPECT_EQ(w, r.ew);
    EXPECT_EQ(h, r.eh);
  }
}

TEST(DizovGlobals, SelectSubAlt) {
  EXPECT_FALSE(CDizov::SelectSubAlt());
  CDizov::SetSelectSubAlt(true);
  EXPECT_TRUE(CDizov::SelectSubAlt());
  CDizov::SetSelectSubAlt(false);
}

TEST(DizovGlobals, MergeTypeOrderAndLayerGamma) {
  struct Row {
    bool clipping, masking, third;
    int expected;
  };
  const Row rows[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                      {true, true, false, 2},   {false, false, true, 3}, {true, true, true, 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(CDizov::MergeType(r.clipping, r.masking, r.third), r.expected)
        << r.clipping << r.masking << r.third;
  }
  EXPECT_FALSE(CDizov::LayerGamma());
  CDizov::SetLayerGamma(true);
  EXPECT_TRUE(CDizov::LayerGamma());
  CDizov::SetLayerGamma(false);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

TEST(DizovGlobals, MagnifiedShiftsLineWidthsAndDoubles) {
  struct Row {
    double mag;
    int shift8, line;
  };
  const Row rows[] = {{1.0, 8, 1}, {1.5, 8, 1}, {1.99, 8, 1}, {2.0, 16, 2}, {2.5, 16, 2}, {3.0, 16, 3}};
  for (const Row& r : rows) {
    CDizov::SetUIMag(r.mag);
    EXPECT_EQ(CDizov::MagShift(8), r.shift8) << r.mag;
    EXPECT_EQ(CDizov::MagLineWidth(), r.line) << r.mag;
    EXPECT_EQ(CDizov::MagDouble(3.0), 3.0 * r.mag);
    EXPECT_EQ(CDizov::MagDouble(3.0, 0.5), 3.0 * r.mag * 0.5);
  }
  CDizov::SetUIMag(2.0);
  EXPECT_EQ(CDizov::MagShift(8, 2.0), 32);   // 4.0
  EXPECT_EQ(CDizov::MagShift(8, 1.99), 16);  // 3.98
  EXPECT_EQ(CDizov::MagShift(8, 4.0), 64);   // 8.0
  EXPECT_EQ(CDizov::MagShift(1, 10.0), 8);   // no step past 8
  CDizov::SetUIMag(1.0);
}

TEST(DizovGlobals, SquareDragsAndSignedRectangles) {
  struct Row {
    double dx, dy, ex, ey;
  };
  const Row rows[] = {{5, -3, 5, -5}, {2, 0, 2, -2},  {-1, 4, -4, 4}, {0, 3, -3, 3},
                      {0, 0, -0.0, 0}, {-3, -3, -3, -3}, {3, 3, 3, 3}, {-7, 2, -7, 7}};
  for (const Row& r : rows) {
    double dx = r.dx, dy = r.dy;
    CDizov::FixAspect(dx, dy);
    EXPECT_EQ(dx, r.ex) << r.dx << "," << r.dy;
    EXPECT_EQ(dy, r.ey) << r.dx << "," << r.dy;
  }
  double dx = 0, dy = 0;
  CDizov::FixAspect(dx, dy);  // a 0 component takes the negative sign
  EXPECT_TRUE(std::signbit(dx));

  double x = 10, y = 10, w = -4, h = 6;
  CDizov::AlignDrag(x, y, w, h);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 6);
  x = 0, y = 5, w = 3, h = -5;
  CDizov::AlignDrag(x, y, w, h);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(x, 0);
}

TEST(DizovGlobals, TiltToAzimuthAltitude) {
  struct Row {
    int tx, ty;
    double azimuth, altitude;
  };
  const Row rows[] = {
      {0, 0, 0.25, 1.0},   {90, 0, 0.25, 0.0},  {0, 90, 0.5, 0.0},   {-90, 0, 0.75, 0.0},
      {0, -90, 0.0, 0.0},  {90, 90, 0.375, 0.0} /* radius clamped to 1 */,
      {30, 0, 0.25, 2.0 / 3.0}, {0, -30, 0.0, 2.0 / 3.0}, {-45, -45, 0.875, 0.0},
  };
  for (const Row& r : rows) {
    double az = -1, alt = -1;
    CDizov::TiltToAzimuthAltitudeQt(r.tx, r.ty, az, alt);
    EXPECT_NEAR(az, r.azimuth, 1e-12) << r.tx << "," << r.ty;
    EXPECT_NEAR(alt, r.altitude, 1e-7) << r.tx << "," << r.ty;
    EXPECT_GE(az, 0.0);
    EXPECT_LT(az, 1.0);
  }
}

TEST(DizovGlobals, SwitchesAndFolders) {
  EXPECT_FALSE(CDizov::DarkMode());
  EXPECT_FALSE(CDizov::DebugLayerID());
  CDizov::SetDarkMode(true);
  CDizov::SetDebugLayerID(true);
  EXPECT_TRUE(CDizov::DarkMode());
  EXPECT_TRUE(CDizov::DebugLayerID());
  CDizov::SetDarkMode(false);
  CDizov::SetDebugLayerID(false);

  EXPECT_EQ(CDizovFolder::GetBrushTextureSecure(), L"");
  CDizovFolder::SetBrushScript(L"/cfg/velmio++/brush_script/");
  CDizovFolder::SetBrushBitmap(L"/b/");
  CDizovFolder::SetBrushTexture(L"/t/\U0001F58C/");
  CDizovFolder::SetBrushScript(CDizovFolder::GetBrushScript());  // onto itself: unchanged
  EXPECT_EQ(CDizovFolder::GetBrushScript(), L"/cfg/velmio++/brush_script/");
  EXPECT_EQ(CDizovFolder::GetBrushBitmap(), L"/b/");
  EXPECT_EQ(CDizovFolder::GetBrushTexture(), L"/t/\U0001F58C/");
  EXPECT_EQ(CDizovFolder::GetBrushBitmapSecure(), L"");
  CDizovFolder::SetBrushScript(L"");
  CDizovFolder::SetBrushBitmap(L"");
  CDizovFolder::SetBrushTexture(L"");
}

}  // namespace
}  // namespace kelm
