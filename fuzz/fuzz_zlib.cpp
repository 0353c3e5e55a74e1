// The three inflate helpers over any bytes. The first two input bytes choose the capacity of the
// block forms, so both the too-small and the fitting cases are reached.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_file.h"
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
  ZlibDecode(data, int32_t(size), merged);

  if (!fuzz::WriteInput(data, size)) return 0;
  const std::wstring& w = fuzz::InputPath();
  FILE* f = std::fopen(std::string(w.begin(), w.end()).c_str(), "rb");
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
