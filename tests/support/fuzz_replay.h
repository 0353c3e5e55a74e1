// The replay of a fuzz target's inputs in the test builds (under the sanitizers there): every
// seed scripts/fuzz_seeds.py writes for the target, each seed cut at evenly spaced lengths, and
// seeded random mutations of each, all handed to the target's input function.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/byte_mutation.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace velmio_test {

// cuts: about how many cut lengths per seed. Returns the number of runs; 0 when Debian's
// Python is missing (reported as a skip, or a failure under CI) or fewer than minSeeds seeds
// were written (a test failure).
template <class Input>
int ReplayFuzzSeeds(const std::string& target, Input input, size_t minSeeds, size_t cuts,
                    int mutations, unsigned rngSeed) {
  if (!velmio::testing_python::PythonHas({})) return 0;
  TempFolder dir(target + "_replay");
  const std::string cmd = "/usr/bin/python3 '" VELMIO_SOURCE_DIR "/scripts/fuzz_seeds.py' '" +
                          dir.Utf8("seeds") + "'";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd;
    return 0;
  }
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path("seeds/" + target))) {
    seeds.push_back(dir.Read("seeds/" + target + "/" + e.path().filename().string()));
  }
  if (seeds.size() < minSeeds) {
    ADD_FAILURE() << target << ": " << seeds.size() << " seeds";
    return 0;
  }
  std::mt19937 rng(rngSeed);
  int runs = 0;
  for (const auto& seed : seeds) {
    input(seed.data(), seed.size());
    ++runs;
    const size_t step = std::max<size_t>(1, seed.size() / cuts);
    for (size_t cut = 0; cut < seed.size(); cut += step, ++runs) input(seed.data(), cut);
    for (int m = 0; m < mutations; ++m, ++runs) {
      const std::vector<uint8_t> v = MutatedBytes(seed, rng);
      input(v.data(), v.size());
    }
  }
  return runs;
}

}  // namespace velmio_test
