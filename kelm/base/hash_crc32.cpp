#include "kelm/base/hash_crc32.h"

#include <zlib.h>

namespace kelm {

CCRC32::CCRC32() {
  crc_table_computed = 0;
  make_crc_table();
}

void CCRC32::make_crc_table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
  crc_table_computed = 1;
}

uint32_t CCRC32::update_crc(uint32_t crc, const uint8_t* data, int length) {
  if (!crc_table_computed) make_crc_table();
  if (data == nullptr || length <= 0) return crc;
  // zlib computes the same table recurrence with wide folding; it complements on the way in and
  // out, which the two complements here undo.
  return ~uint32_t(crc32(~crc & 0xFFFFFFFFu, data, uInt(length)));
}

uint32_t CCRC32::get_crc(const uint8_t* data, int length) {
  return update_crc(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

}  // namespace kelm
