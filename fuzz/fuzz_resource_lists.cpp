// The resource-list readers: brush and size lists, gradient lists and single gradients,
// palettes and canvas-size presets (see fuzz_resource_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_resource_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResourceListInput(data, size);
  return 0;
}
