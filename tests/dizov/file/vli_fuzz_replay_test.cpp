// The fuzz target's input function run in the sanitizer build: every seed, each seed cut at
// every byte (sampled for long seeds), and seeded random mutations of each. No run may crash,
// hang or trip a sanitizer; results are not looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../../support/temp_folder.h"
#include "fuzz/fuzz_vli_input.h"
#include "tests/support/byte_mutation.h"
#include "tests/support/python_oracle.h"

namespace {

TEST(VliFuzzReplay, SeedsTruncationsAndMutations) {
  if (!velmio::testing_python::PythonHas({})) return;
  velmio_test::TempFolder dir("vli_replay");
  const std::string cmd = "/usr/bin/python3 '" VELMIO_SOURCE_DIR "/scripts/fuzz_seeds.py' '" + dir.Utf8("seeds") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path("seeds/vli")))
    seeds.push_back(dir.Read("seeds/vli/" + e.path().filename().string()));
  ASSERT_GE(seeds.size(), 5u);
  std::mt19937 rng(2024);
  int runs = 0;
  for (const auto& seed : seeds) {
    fuzz::VliInput(seed.data(), seed.size());
    const size_t step = std::max<size_t>(1, seed.size() / 200);
    for (size_t cut = 0; cut < seed.size(); cut += step, ++runs) fuzz::VliInput(seed.data(), cut);
    for (int m = 0; m < 150; ++m, ++runs) {
      const std::vector<uint8_t> v = velmio_test::MutatedBytes(seed, rng);
      fuzz::VliInput(v.data(), v.size());
    }
  }
  EXPECT_GT(runs, 1000);
}

}  // namespace
