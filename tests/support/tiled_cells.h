// Two tiled images of one size compared cell by cell, for tests that hold a windowed or threaded
// form of a drawing to its plain form: what a pixel comparison alone misses is a cell stored as a
// tile in one and flat in the other, and a change counter that moved differently.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace velmio_test {

// Every cell of b as in a: size, tile or flat colour, change counter, each tile row's pixels.
template <class Tiled>
void ExpectTiledCellsSame(const Tiled& a, const Tiled& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  int cells = 0, rows = 0, counters = 0;
  for (int r = 0; r < a.Rows(); ++r) {
    for (int c = 0; c < a.Columns(); ++c) {
      const int i = a.CellIndex(c, r);
      counters += a.Counter(i).count != b.Counter(i).count;
      const auto* ta = a.Tile(c, r);
      const auto* tb = b.Tile(c, r);
      if ((ta == nullptr) != (tb == nullptr) || (ta == nullptr && a.Color(c, r) != b.Color(c, r))) {
        ++cells;
      } else if (ta != nullptr) {
        const size_t bytes = size_t(ta->Width()) * sizeof(*ta->PixelAddress(0, 0));
        for (int y = 0; y < ta->Height(); ++y)
          rows += std::memcmp(ta->PixelAddress(0, y), tb->PixelAddress(0, y), bytes) != 0;
      }
    }
  }
  EXPECT_EQ(cells, 0) << what << ": cells tiled or flat differently";
  EXPECT_EQ(counters, 0) << what << ": change counters";
  EXPECT_EQ(rows, 0) << what << ": tile rows of other pixels";
}

}  // namespace velmio_test
