// Base64 text of bytes and back, with the alphabet and "=" padding of RFC 4648. Decoding is
// lenient: characters outside the alphabet count as zero bits instead of being refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CBase64 {
 public:
  // Padded with "=" to a multiple of 4 characters; empty for no bytes or a negative length.
  static std::string Encode(const uint8_t* data, int length);
  // False, out untouched, for a text of fewer than 4 characters. Otherwise out becomes
  // length / 4 * 3 bytes less one for each "=" among the last three characters, filled from the
  // 6-bit values in order (bits beyond out's size dropped).
  static bool Decode(const char* text, int length, std::vector<uint8_t>& out);
  // Encodes and decodes `rounds` random blocks of 0..255 bytes; false at the first mismatch.
  static bool Test(int rounds);
};

}  // namespace kelm
