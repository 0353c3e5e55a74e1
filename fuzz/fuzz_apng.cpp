// The animated PNG decoder as the opening command uses it: the animation test, the delay sum
// and the composition of every picture.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "kelm/format/open_apng.h"

namespace {
// A small file may announce a large canvas that every picture copies; above this the run would
// only measure memory.
constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 20;

uint32_t Be32At(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The canvas size of a file that begins with IHDR, as the decoder would read it.
  if (size >= 24 && uint64_t(Be32At(data + 16)) * Be32At(data + 20) > kFuzzMaxPixels) return 0;
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CApngDecoder::IsAPNG(fuzz::InputPath());
  kelm::CApngDecoder::TotalSec(fuzz::InputPath());
  kelm::CApngDecoder decoder;
  if (!decoder.Open(fuzz::InputPath())) return 0;
  kelm::CImage32 picture;
  bool produced = false;
  int index = 0, num = 0, den = 0;
  int pictures = 0;
  while (pictures < kelm::kApngMaxPictures && decoder.Decode(picture, produced, index, num, den)) {
    pictures += produced ? 1 : 0;
  }
  return 0;
}
