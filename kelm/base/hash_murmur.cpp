#include "kelm/base/hash_murmur.h"

#include <bit>
#include <cstring>

namespace kelm {

namespace {

constexpr uint32_t kC1 = 0xcc9e2d51;
constexpr uint32_t kC2 = 0x1b873593;

inline uint32_t MixK(uint32_t k) {
  k *= kC1;
  k = std::rotl(k, 15);
  return k * kC2;
}

inline uint32_t MixH(uint32_t h, uint32_t k) {
  h ^= MixK(k);
  h = std::rotl(h, 13);
  return h * 5 + 0xe6546b64;
}

inline uint32_t FinalMix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t N_murmur3_32(const uint8_t* data, uint64_t length, uint32_t seed) {
  uint32_t h = seed;
  const uint64_t blocks = length / 4;
  for (uint64_t i = 0; i < blocks; ++i) h = MixH(h, LoadLE32(data + i * 4));

  const uint8_t* tail = data + blocks * 4;
  uint32_t k = 0;
  switch (length & 3) {
    case 3:
      k ^= uint32_t(tail[2]) << 16;
      [[fallthrough]];
    case 2:
      k ^= uint32_t(tail[1]) << 8;
      [[fallthrough]];
    case 1:
      k ^= tail[0];
      h ^= MixK(k);
  }
  h ^= uint32_t(length);
  return FinalMix(h);
}

// The 8-byte case unrolled: two blocks, no tail.
uint32_t NRandHash(uint64_t key, uint32_t seed) {
  uint32_t h = MixH(seed, uint32_t(key));
  h = MixH(h, uint32_t(key >> 32));
  h ^= 8u;
  return FinalMix(h);
}

uint32_t NRandHashPosi(uint64_t key, uint32_t seed) { return NRandHash(key, seed) & 0x7FFFFFFFu; }

double FRandHash(uint64_t key, uint32_t seed) { return NRandHash(key, seed) / 4294967295.0; }

}  // namespace kelm
