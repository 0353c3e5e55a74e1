// The decoder of any bitmap over a block (header, bit fields, palette, pixels); the first byte
// picks the data offset (0: after the palette), so one corpus also reaches lying offsets.
#include <cstdint>

#include "kelm/format/dib_decode.h"
#include "kelm/image/img_32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  kelm::CImage32 image;
  int w = 0, h = 0;
  kelm::DecodeDib(data + 1, size - 1, size_t(data[0]) * 4, &image, &w, &h);
  return 0;
}
