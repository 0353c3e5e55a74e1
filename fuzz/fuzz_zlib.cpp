// The three inflate helpers over any bytes. The first two input bytes choose the capacity of the
// block forms and the output limit of the appending form, so both the too-small and the fitting
// cases are reached. Everything stays in memory (the stream form reads a memory-backed FILE) and
// the output is bounded by the capacity: an input then runs in microseconds, not in the
// milliseconds of a file write and a megabyte of inflate.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kelm/base/str.h"
#include "kelm/base/zlib_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t capacity = int32_t(data[0] | data[1] << 8);
  data += 2;
  size -= 2;
  static std::vector<uint8_t> out(65536);
  int32_t produced = 0;
  ZlibDecode(data, int32_t(size), out.data(), &produced, capacity);
  if (produced < 0 || produced > capacity) __builtin_trap();

  kelm::CStringMerge merged;
  ZlibDecode(data, int32_t(size), merged, uint64_t(capacity));
  if (merged.Length() > uint64_t(capacity)) __builtin_trap();

  // glibc's fmemopen takes an empty buffer as an empty stream.
  static uint8_t none = 0;
  FILE* f = fmemopen(size > 0 ? const_cast<uint8_t*>(data) : &none, size, "rb");
  if (f == nullptr) return 0;
  int32_t consumed = 0;
  produced = 0;
  ZlibDecode(f, out.data(), &produced, capacity, &consumed);
  std::fclose(f);
  if (produced < 0 || produced > capacity || consumed < 0 || size_t(consumed) > size) {
    __builtin_trap();
  }
  return 0;
}
