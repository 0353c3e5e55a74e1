#include <cmath>

#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

TEST(ViewMapping, FreshViewMapsWindowCentreToCanvasCentre) {
  ViewDoc d(300, 200);
  double ix, iy;
  d.view.ClientToImage(0.5, 0.5, &ix, &iy);
  EXPECT_DOUBLE_EQ(ix, 150.0);
  EXPECT_DOUBLE_EQ(iy, 100.0);
}

}  // namespace
}  // namespace kelm::view_test
