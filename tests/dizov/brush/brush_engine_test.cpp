#include "dizov/brush/brush_engine.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(DizovBrushEngine, Placeholder) { CDizovBrush b; EXPECT_EQ(b.Type(), TBrushType(21)); }

}  // namespace
}  // namespace kelm
