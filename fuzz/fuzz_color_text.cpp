// The colour window's reading of clipboard text: any bytes are either refused with nothing
// written, or give an opaque colour whose digits are the offered text's, case aside.
#include <cstdint>
#include <string>

#include "kelm/ui/color_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const kelm::TBpp32 sentinel = kelm::TBpp32::FromValue(0x12345678u);
  kelm::TBpp32 colour = sentinel;
  std::string offered = "unchanged";
  if (!kelm::ParseColorText(text, &colour, &offered)) {
    if (colour.Value() != sentinel.Value() || offered != "unchanged") __builtin_trap();
    return 0;
  }
  if (colour.a != 255 || offered.size() != 7 || offered[0] != '#') __builtin_trap();
  std::string upper = offered.substr(1);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper != kelm::RGBStr(colour)) __builtin_trap();
  // The digits are the text's last six bytes.
  if (text.compare(text.size() - 6, 6, offered, 1, 6) != 0) __builtin_trap();
  return 0;
}
