// The histograms the levels dialog shows, filled by the filter command.
#pragma once

#include <cstdint>
#include <vector>

namespace kelm {

class CorvanFilterHistogram {
 public:
  static constexpr int kEntries = 256;

  // Four tables of 256 zero counts; they never change size.
  CorvanFilterHistogram();

  // Colour layers: every visible pixel once under each of its red, green and blue values;
  // 8-bit layers: every pixel under its value.
  std::vector<uint64_t> histAll;
  std::vector<uint64_t> histR;
  std::vector<uint64_t> histG;
  std::vector<uint64_t> histB;
};

}  // namespace kelm
