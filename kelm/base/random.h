// The sequential random generator and the weighted chooser. Each thread has its own generator
// state, so jobs running in parallel never share a sequence; a sequence that must repeat is
// seeded with NRandSeed on the thread that draws from it.
#pragma once

#include <cstdint>
#include <vector>

namespace kelm {

// Sets the calling thread's state to the low 32 bits of seed, then advances it once.
void NRandSeed(uint64_t seed);
// Advances the calling thread's state (state * 22695477 + 1) and returns its bits 16..30:
// 0..32767. A thread starts at state 1; the main thread starts as NRandSeed(1) leaves it.
int NRand();
constexpr int NRandMax() { return 0x7FFF; }
// NRand() / 32767.0: 0..1, both ends included.
double FRand();
// a + FRand() * (b - a).
double FRand(double a, double b);
// Approximately normal: 48 uniform terms (sd 2 in sum), scaled to the deviation, plus the mean.
double GRand(double mean, double deviation);

// Picks an index with probability proportional to its weight from a random or hashed value.
class CRandWeight {
 public:
  void Clear() { weights_.clear(); }
  void Add(uint32_t weight) { weights_.push_back(weight); }
  // The index whose interval [sum before i, sum before i + weight i) holds value mod the total;
  // 0 with no weights or a total of 0.
  int Index(uint32_t value) const;

 private:
  std::vector<uint32_t> weights_;
};

}  // namespace kelm
