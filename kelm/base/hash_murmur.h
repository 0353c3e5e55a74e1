// MurmurHash3 (x86, 32-bit) and the stateless per-key random numbers built on it: the same key
// and seed always give the same value, on any thread.
#pragma once

#include <cstdint>

namespace kelm {

// MurmurHash3_x86_32 of length bytes; the low 32 bits of the length enter the finalisation.
uint32_t N_murmur3_32(const uint8_t* data, uint64_t length, uint32_t seed);

// MurmurHash3_x86_32 of the key's 8 little-endian bytes.
uint32_t NRandHash(uint64_t key, uint32_t seed = 0);
// The same with the top bit cleared: 0..2147483647.
uint32_t NRandHashPosi(uint64_t key, uint32_t seed = 0);
// The same divided by 4294967295.0: 0..1, both ends included.
double FRandHash(uint64_t key, uint32_t seed = 0);

}  // namespace kelm
