// The layered PSD reader into a headless document (see fuzz_psd_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_psd_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PsdLayeredInput(data, size);
  return 0;
}
