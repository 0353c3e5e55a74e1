// The process-wide table of random thresholds that dithered dabs binarise their coverage
// against: 512 x 512 values, repeating over the plane. It continues the calling thread's random
// sequence, so a seeded stroke dithers the same way twice.
#pragma once

#include <cstdint>

namespace kelm {

class CDitherTable {
 public:
  static constexpr int kSide = 512;

  // The threshold 0..255 at (x mod 512, y mod 512), taking the low nine bits of each
  // coordinate. The first call fills the table (once, even when several threads ask at once).
  static uint8_t Get(int x, int y) {
    const uint8_t* t = Table();
    return t[(y & (kSide - 1)) * kSide + (x & (kSide - 1))];
  }
  // Fills the table now unless it was filled already. Threaded fills call this before their
  // jobs start, so that the jobs only read.
  static void Prepare() { (void)Table(); }
  // Refills the table with fresh values. Must not run while a fill reads it.
  static void Update();
  // The 512 x 512 values, row by row; filled on first use.
  static const uint8_t* Table();
};

}  // namespace kelm
