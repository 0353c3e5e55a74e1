// The tiled image against a plain image under the same random sequence of the operations that
// need no compositing kernel (the kernel ones are added in the pixel library's tests).
#include <gtest/gtest.h>

#include "img_tile_diff.h"

namespace kelm {
namespace {

using testing_tile::TileDiffer;

TEST(ImageTileDiff, MatchesPlainImage) {
  struct Case {
    int w, h;
    uint32_t seed;
  };
  // Partial edge cells, whole cells only (with the aligned copy), a single row of cells.
  const Case cases[] = {{300, 200, 1}, {300, 200, 2}, {384, 256, 3}, {384, 256, 4}, {700, 90, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    TileDiffer d(c.w, c.h, c.seed);
    d.Run(1000);
    for (const auto& [name, n] : d.ran) EXPECT_GT(n, 0) << name;
  }
}

}  // namespace
}  // namespace kelm
