// The layered PSD reader's fuzz input run in the test builds: every seed, each seed cut at many
// lengths, and seeded mutations of each, among them the words of the format's dictionary and
// extreme 32-bit numbers written over the file. No run may crash, trip a sanitizer or leave the
// document past its limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "fuzz/fuzz_psd_input.h"
#include "tests/support/byte_mutation.h"
#include "tests/support/python_oracle.h"

namespace {

// A seed with a dictionary word or an extreme big-endian number written over it, or a plain
// byte mutation.
std::vector<uint8_t> PsdReplayMutation(std::vector<uint8_t> v, std::mt19937& rng) {
  static const char* const kWords[] = {"8BPS", "8BIM", "luni", "lsct", "Lr16", "pass", "norm", "mul "};
  static const uint32_t kNumbers[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFF0000u, 30001, 32761};
  if (v.size() < 8) return velmio_test::MutatedBytes(v, rng);
  const size_t at = rng() % (v.size() - 4);
  switch (rng() % 3) {
    case 0: {
      const char* w = kWords[rng() % std::size(kWords)];
      for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(w[i]);
      return v;
    }
    case 1: {
      const uint32_t n = kNumbers[rng() % std::size(kNumbers)];
      for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(n >> (24 - 8 * i));
      return v;
    }
    default:
      return velmio_test::MutatedBytes(v, rng);
  }
}

TEST(PsdFuzzReplay, LayeredSeedsTruncationsAndMutations) {
  if (!velmio::testing_python::PythonHas({})) return;
  velmio_test::TempFolder dir("psd_replay");
  const std::string cmd =
      "/usr/bin/python3 '" VELMIO_SOURCE_DIR "/scripts/fuzz_seeds.py' '" + dir.Utf8("seeds") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path("seeds/psd_layered"))) {
    names.push_back(e.path().filename().string());
    seeds.push_back(dir.Read("seeds/psd_layered/" + names.back()));
  }
  ASSERT_GE(seeds.size(), 20u);
  std::mt19937 rng(106);
  for (size_t s = 0; s < seeds.size(); ++s) {
    const std::vector<uint8_t>& seed = seeds[s];
    fuzz::PsdLayeredInput(seed.data(), seed.size());
    // The document of 1100 records costs a thousand layers a run: it is read whole only.
    if (names[s] == "many.psd") continue;
    const size_t step = std::max<size_t>(1, seed.size() / 8);
    for (size_t cut = 0; cut < seed.size(); cut += step) fuzz::PsdLayeredInput(seed.data(), cut);
    for (int m = 0; m < 10; ++m) {
      const std::vector<uint8_t> v = PsdReplayMutation(seed, rng);
      fuzz::PsdLayeredInput(v.data(), v.size());
    }
  }
}

}  // namespace
