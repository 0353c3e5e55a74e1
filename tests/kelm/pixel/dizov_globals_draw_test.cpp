// The drawing members of the interface switches: icon magnification and the list insertion
// marker.
#include <gtest/gtest.h>

#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_32.h"

namespace kelm {
namespace {

TEST(DizovGlobalsDraw, ApplyUIMagResizesByMagnificationAndFactor) {
  struct Row {
    double mag, f;
    int side;  // of a 16 x 16 icon afterwards
  };
  const Row rows[] = {{1.0, 1.0, 16}, {1.5, 1.0, 24}, {1.0, 2.0, 32}, {1.25, 1.1, 22}, {0.1, 1.0, 2}};
  for (const Row& r : rows) {
    CDizov::SetUIMag(r.mag);
    CImage32 icon;
    icon.Resize(16, 16);
    icon.Fill(TBpp32::FromValue(0xFF3060C0u));
    CDizov::ApplyUIMag(&icon, r.f);
    EXPECT_EQ(icon.Width(), r.side) << r.mag << " " << r.f;
    EXPECT_EQ(icon.Height(), r.side) << r.mag << " " << r.f;
    // Area cover of a flat colour is that colour.
    EXPECT_EQ(icon.PixelGet(r.side - 1, r.side / 2).Value(), 0xFF3060C0u);
  }
  CDizov::SetUIMag(1.0);
  CDizov::ApplyUIMag(nullptr, 2.0);
}

TEST(DizovGlobalsDraw, InsertLineBandsFadeOutward) {
  CImage32 image;
  image.Resize(6, 20);
  image.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CDizov::DrawInsertLine(&image, 1, 10, 4, TBpp32::FromValue(0xFF000000u));
  // White under black at opacity o keeps 255 - o of the white (up to the blend's rounding).
  const int expected[20] = {255, 255, 255, 255, 255, 207, 191, 127, 63, 63, 63, 63, 127, 191, 207, 255, 255, 255, 255, 255};
  for (int y = 0; y < 20; ++y) {
    EXPECT_NEAR(image.PixelGet(2, y).r, expected[y], 1) << y;
    EXPECT_EQ(image.PixelGet(0, y).r, 255) << y;  // left of x
    EXPECT_EQ(image.PixelGet(5, y).r, 255) << y;  // right of x + width
  }
}

}  // namespace
}  // namespace kelm
