#include "kelm/image/histogram_table.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(FilterHistogram, StartsWithFourZeroTablesOf256) {
  CorvanFilterHistogram h;
  for (const std::vector<uint64_t>* t : {&h.histAll, &h.histR, &h.histG, &h.histB}) {
    ASSERT_EQ(t->size(), 256u);
    for (uint64_t v : *t) EXPECT_EQ(v, 0u);
  }
  // Counts of a 2^31-pixel canvas counted three times need more than 32 bits.
  h.histAll[255] = uint64_t{3} << 31;
  EXPECT_EQ(h.histAll[255], 6442450944u);
}

}  // namespace
}  // namespace kelm
