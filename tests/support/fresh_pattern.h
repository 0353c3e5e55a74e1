// Runs a scenario while every fresh image block is filled with a pattern, to show that pixels
// nobody wrote never reach what the program shows or saves. Each scenario runs once per pattern
// of a set: a zero block (what fresh pages of the system happen to hold), a byte pattern and an
// eight-byte one whose 16-, 32- and 64-bit values differ lane by lane. A result that depends on
// the pattern read memory before anything wrote it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/img_base.h"
#include "tests/support/pixel_dump.h"

namespace kelm::fresh_pattern {

struct Pattern {
  uint64_t value;
  int bytes;
  const char* name;
};

// 0xA5 is not a value any scenario writes on purpose: a pixel equal to kByte (or its 16- and
// 32-bit repeats) where nothing was painted came from an unwritten block.
inline constexpr uint8_t kByte = 0xA5;
inline const std::vector<Pattern>& Patterns() {
  static const std::vector<Pattern> all = {
      {0, 1, "zero"},
      {kByte, 1, "0xA5"},
      {0xFEDCBA9876543210ull, 8, "0xFEDCBA9876543210"},
  };
  return all;
}

// Every pixel value of a plain or tiled image, rows top to bottom.
template <class Image>
std::vector<uint64_t> Pixels(const Image& img) {
  return pixel_dump::Values(img);
}

// Sets a pattern for one scope and turns it off afterwards.
class Scope {
 public:
  explicit Scope(const Pattern& p) { NImageSetFreshPattern(p.value, p.bytes); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { NImageSetFreshPattern(0, 0); }
};

// Runs scenario() under every pattern and expects the same result each time; returns the first.
// The result needs operator== (pixel dumps, file bytes).
template <class F>
auto SameUnderEveryPattern(F&& scenario, const std::string& what) {
  std::vector<decltype(scenario())> results;
  for (const Pattern& p : Patterns()) {
    Scope scope(p);
    results.push_back(scenario());
  }
  for (size_t i = 1; i < results.size(); ++i) {
    EXPECT_TRUE(results[i] == results[0])
        << what << ": differs between fresh blocks of " << Patterns()[0].name << " and "
        << Patterns()[i].name;
  }
  return results[0];
}

}  // namespace kelm::fresh_pattern
