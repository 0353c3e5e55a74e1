// The fuzz target's input function run in the sanitizer build: every seed, each seed cut at
// every byte (sampled for long seeds), and seeded random mutations of each. No run may crash,
// hang or trip a sanitizer; results are not looked at.
#include <gtest/gtest.h>

#include "fuzz/fuzz_vli_input.h"
#include "tests/support/fuzz_replay.h"

namespace {

TEST(VliFuzzReplay, SeedsTruncationsAndMutations) {
  const int runs = velmio_test::ReplayFuzzSeeds("vli", fuzz::VliInput, 5, 200, 150, 2024);
  if (HasFailure() || runs == 0) return;
  EXPECT_GT(runs, 1000);
}

}  // namespace
