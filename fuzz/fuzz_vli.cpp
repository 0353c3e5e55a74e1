// The native-file readers: line and tile streams of every image type, descriptions with their
// binary part, thumbnails (see fuzz_vli_input.h for the input's layout).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_vli_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VliInput(data, size);
  return 0;
}
