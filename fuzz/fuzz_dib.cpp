// The decoder of any bitmap over a block (header, bit fields, palette, pixels); the first byte
// picks the data offset (0: after the palette), so one corpus also reaches lying offsets.
// Packed rows describe large pictures in a few bytes: those above 4 Mpixels are only parsed,
// as filling them would pass the time cap of one input without testing anything new.
#include <cstdint>

#include "kelm/format/dib_decode.h"
#include "kelm/format/dib_header.h"
#include "kelm/image/img_32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  kelm::TDibHeader h;
  if (kelm::ParseDibHeader(data + 1, size - 1, &h, kelm::EDibAccept::kAny) &&
      int64_t{h.width} * h.height > (int64_t{1} << 22)) {
    return 0;
  }
  kelm::CImage32 image;
  int w = 0, hgt = 0;
  kelm::DecodeDib(data + 1, size - 1, size_t(data[0]) * 4, &image, &w, &hgt);
  return 0;
}
