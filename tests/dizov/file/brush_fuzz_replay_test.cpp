// The brush and resource-list fuzz targets' input functions run in the test builds: every seed, each seed cut at
// many lengths, and seeded random mutations of each. No run may crash, trip a sanitizer, fail
// to read back what it read, or write outside the scratch resource folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../../support/temp_folder.h"
#include "fuzz/fuzz_brush_input.h"
#include "fuzz/fuzz_resource_input.h"
#include "tests/support/byte_mutation.h"
#include "tests/support/python_oracle.h"

namespace {

using BrushFuzzInput = void (*)(const uint8_t*, size_t);

void ReplayBrushSeeds(const char* target, BrushFuzzInput input, int mutations) {
  if (!velmio::testing_python::PythonHas({})) return;
  velmio_test::TempFolder dir(std::string("brush_replay_") + target);
  const std::string cmd =
      "/usr/bin/python3 '" VELMIO_SOURCE_DIR "/scripts/fuzz_seeds.py' '" + dir.Utf8("seeds") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path(std::string("seeds/") + target))) {
    seeds.push_back(dir.Read(std::string("seeds/") + target + "/" + e.path().filename().string()));
  }
  ASSERT_GE(seeds.size(), 3u);
  std::mt19937 rng(92);
  for (const auto& seed : seeds) {
    input(seed.data(), seed.size());
    const size_t step = std::max<size_t>(1, seed.size() / 40);
    for (size_t cut = 0; cut < seed.size(); cut += step) input(seed.data(), cut);
    for (int m = 0; m < mutations; ++m) {
      const std::vector<uint8_t> v = velmio_test::MutatedBytes(seed, rng);
      input(v.data(), v.size());
    }
  }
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
