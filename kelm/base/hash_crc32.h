// CRC-32 as PNG chunks use it (the zlib / IEEE 802.3 polynomial, reflected).
#pragma once

#include <cstdint>

namespace kelm {

class CCRC32 {
 public:
  CCRC32();

  // Builds the byte table of the reflected polynomial 0xEDB88320 and sets the built flag.
  void make_crc_table();
  // Runs crc through the bytes without the initial and final complement. A negative length
  // counts as 0.
  uint32_t update_crc(uint32_t crc, const uint8_t* data, int length);
  // The PNG CRC of the bytes: the complement of update_crc started from 0xFFFFFFFF.
  uint32_t get_crc(const uint8_t* data, int length);

  const uint32_t* table() const { return crc_table; }

 private:
  uint32_t crc_table[256];
  int32_t crc_table_computed = 0;
};

}  // namespace kelm
