#include "kelm/base/dizov_globals.h"

#include <gtest/gtest.h>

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
