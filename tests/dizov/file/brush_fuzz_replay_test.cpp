// The brush and resource-list fuzz targets' input functions run in the test builds: every seed, each seed cut at
// many lengths, and seeded random mutations of each. No run may crash, trip a sanitizer, fail
// to read back what it read, or write outside the scratch resource folders.
#include <gtest/gtest.h>

#include "fuzz/fuzz_brush_input.h"
#include "fuzz/fuzz_resource_input.h"
#include "tests/support/fuzz_replay.h"

namespace {

using BrushFuzzInput = void (*)(const uint8_t*, size_t);

void ReplayBrushSeeds(const char* target, BrushFuzzInput input, int mutations) {
  velmio_test::ReplayFuzzSeeds(target, input, 3, 40, mutations, 92);
}

TEST(BrushFuzzReplay, ElementSeedsTruncationsAndMutations) {
  ReplayBrushSeeds("brush_element", fuzz::BrushElementInput, 300);
}

TEST(BrushFuzzReplay, FileSeedsTruncationsAndMutations) {
  ReplayBrushSeeds("brush_file", fuzz::BrushFileInput, 60);
}

TEST(BrushFuzzReplay, ResourceListSeedsTruncationsAndMutations) {
  ReplayBrushSeeds("resource_lists", fuzz::ResourceListInput, 60);
}

}  // namespace
