// The tiled image of every depth against a plain image under the same random sequence of the
// operations that need no compositing kernel (the kernel ones are added in the pixel library's
// tests).
#include <gtest/gtest.h>

#include "img_tile_diff.h"

namespace kelm {
namespace {

using namespace testing_tile;

template <class Tile>
class ImageTileDiff : public ::testing::Test {};
using Depths = ::testing::Types<Tile1, Tile8, Tile16, Tile32, Tile64>;
TYPED_TEST_SUITE(ImageTileDiff, Depths);

TYPED_TEST(ImageTileDiff, MatchesPlainImage) {
  struct Case {
    int w, h;
    uint32_t seed;
  };
  // Partial edge cells (a 1-bit width that is not a multiple of 8 too), whole cells only (with
  // the aligned copy), a single row of cells.
  const Case cases[] = {{300, 200, 1}, {301, 200, 2}, {384, 256, 3}, {384, 256, 4}, {700, 90, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    TileDifferT<TypeParam> d(c.w, c.h, c.seed);
    d.Run(400);
    for (const auto& [name, n] : d.ran) EXPECT_GT(n, 0) << name;
  }
}

}  // namespace
}  // namespace kelm
