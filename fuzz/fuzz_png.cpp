// The PNG decoder record and both decoders into tiled images, chosen as the opening command
// chooses them.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "kelm/format/open_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {
// A small file may announce a huge picture that deflate really produces; above this the run
// would only measure memory, not find faults.
constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CPngDecoder decoder;
  if (!decoder.OpenFile(fuzz::InputPath())) return 0;
  if (uint64_t(decoder.width) * decoder.height > kFuzzMaxPixels) return 0;
  if (decoder.Decode8()) {
    kelm::CImageTile<kelm::CImage8, 128> image;
    kelm::DecodePng8(&decoder, &image, nullptr);
  } else {
    kelm::CImageTile<kelm::CImage32, 128> image;
    kelm::DecodePng32(&decoder, &image, nullptr);
  }
  return 0;
}
