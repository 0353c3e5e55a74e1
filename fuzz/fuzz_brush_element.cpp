// The brush element reader: any XML text read as a brush, and what was read written and read again (see fuzz_brush_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_brush_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::BrushElementInput(data, size);
  return 0;
}
