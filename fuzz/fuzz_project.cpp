// The project file: any bytes open or are refused, and what opened saves and reads back (see
// fuzz_project_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_project_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ProjectOpenInput(data, size);
  return 0;
}
