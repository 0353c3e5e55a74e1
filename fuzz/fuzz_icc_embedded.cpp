// The embedded-profile readers of PNG and JPEG files over the same input; the first byte picks
// the reader, so one corpus serves both.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "kelm/format/icc_embedded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || !fuzz::WriteInput(data + 1, size - 1)) return 0;
  std::vector<uint8_t> profile;
  if (data[0] & 1) {
    kelm::ReadJpegIccProfile(fuzz::InputPath(), &profile);
  } else {
    kelm::ReadPngIccProfile(fuzz::InputPath(), &profile);
  }
  return 0;
}
