// The JPEG reader over memory. Pictures above 4 Mpixels are measured but not decoded: their
// 32-bit target alone would pass the fuzzer's allocation cap, and the size check is what matters
// for them.
#include <cstdint>

#include "kelm/format/jpeg_file.h"
#include "kelm/image/img_32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  int w = 0, h = 0;
  if (!kelm::ReadJpegSize(data, int(size), &w, &h)) return 0;
  if (int64_t{w} * h > (int64_t{1} << 22)) return 0;
  kelm::CImage32 image;
  kelm::LoadJpegStream(&image, data, int(size));
  return 0;
}
