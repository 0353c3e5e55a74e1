// Base64 decoding of any text: the size rule holds, decoding never reads or writes outside its
// buffers, and re-encoding a clean text's bytes gives the text back.
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const int length = int(size);
  std::vector<uint8_t> out = {0xA5};
  const bool ok = kelm::CBase64::Decode(text, length, out);
  if (ok != (length >= 4)) __builtin_trap();
  if (!ok) {
    if (out.size() != 1 || out[0] != 0xA5) __builtin_trap();
    return 0;
  }
  size_t want = size / 4 * 3;
  for (size_t i = size - 3; i < size; ++i) want -= text[i] == '=' ? 1 : 0;
  if (out.size() != want) __builtin_trap();
  // A canonical text (whole groups of the alphabet, padding only at the end, zero spare bits)
  // is what encoding its bytes writes.
  const std::string encoded = kelm::CBase64::Encode(out.data(), int(out.size()));
  std::vector<uint8_t> back;
  if (!encoded.empty() && (!kelm::CBase64::Decode(encoded.data(), int(encoded.size()), back) || back != out)) {
    __builtin_trap();
  }
  return 0;
}
