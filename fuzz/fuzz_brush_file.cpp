// The brush file import: any container imported into scratch resource folders, with no file landing outside them (see fuzz_brush_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_brush_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::BrushFileInput(data, size);
  return 0;
}
