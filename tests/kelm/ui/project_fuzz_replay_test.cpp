// The project-file fuzz target's input function runs in the test builds: every seed, each seed
// cut at many lengths, and seeded random mutations of each. No run may crash, trip a sanitizer,
// leave pages after a refusal or save something that reads back differently.
#include <gtest/gtest.h>

#include "fuzz/fuzz_project_input.h"
#include "tests/support/fuzz_replay.h"

namespace {

TEST(ProjectFuzzReplay, SeedsTruncationsAndMutations) {
  const int runs = velmio_test::ReplayFuzzSeeds("project", fuzz::ProjectOpenInput, 4, 40, 400, 115);
  if (HasFailure() || runs == 0) return;
  EXPECT_GT(runs, 1500);
}

}  // namespace
