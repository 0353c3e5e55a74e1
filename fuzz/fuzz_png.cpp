// The PNG decoder record and both decoders, chosen as the opening command chooses them: from the
// file into tiled images, and from memory (as bundled brush tips are read) into plain images.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "kelm/format/open_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {
// A small file may announce a huge picture that deflate really produces; above this the run
// would only measure memory, not find faults.
constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 22;

template <class Image8, class Image32>
void DecodeOpened(kelm::CPngDecoder& decoder) {
  if (uint64_t(decoder.width) * decoder.height > kFuzzMaxPixels) return;
  if (decoder.Decode8()) {
    Image8 image;
    kelm::DecodePng8(&decoder, &image, nullptr);
  } else {
    Image32 image;
    kelm::DecodePng32(&decoder, &image, nullptr);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // An exact copy, so that a read past the given length is a fault the sanitizer sees.
    std::vector<unsigned char> copy(data, data + size);
    kelm::CPngDecoder decoder;
    if (size <= size_t(INT32_MAX) && decoder.OpenBuffer(copy.data(), int(size))) {
      DecodeOpened<kelm::CImage8, kelm::CImage32>(decoder);
    }
  }
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CPngDecoder decoder;
  if (!decoder.OpenFile(fuzz::InputPath())) return 0;
  DecodeOpened<kelm::CImageTile<kelm::CImage8, 128>, kelm::CImageTile<kelm::CImage32, 128>>(decoder);
  return 0;
}
