#include "kelm/base/random.h"

#include <unistd.h>

namespace kelm {

namespace {

constexpr uint32_t Advance(uint32_t s) { return s * 22695477u + 1u; }

// The main thread starts as NRandSeed(1) leaves it, every other thread at 1. Deciding this when
// the thread first draws (rather than in a static initializer) keeps it right even for draws
// made by other static initializers.
uint32_t InitialState() { return gettid() == getpid() ? Advance(1) : 1u; }

thread_local uint32_t t_state = InitialState();

}  // namespace

void NRandSeed(uint64_t seed) { t_state = Advance(uint32_t(seed)); }

int NRand() {
  t_state = Advance(t_state);
  return int((t_state >> 16) & 0x7FFF);
}

double FRand() { return NRand() / 32767.0; }

double FRand(double a, double b) { return a + NRand() / 32767.0 * (b - a); }

double GRand(double mean, double deviation) {
  double s = 0;
  for (int i = 0; i < 48; ++i) s += NRand() / 32767.0 - 0.5;
  return s * deviation * 0.5 + mean;
}

int CRandWeight::Index(uint32_t value) const {
  // A 64-bit total: weights summing past 2^32 must not wrap into a wrong interval.
  uint64_t total = 0;
  for (uint32_t w : weights_) total += w;
  if (total == 0) return 0;
  const uint64_t r = value % total;
  uint64_t start = 0;
  for (size_t i = 0; i < weights_.size(); ++i) {
    if (r < start + weights_[i]) return int(i);
    start += weights_[i];
  }
  return int(weights_.size()) - 1;  // unreachable: r < total
}

}  // namespace kelm
