/*
 * Converts a colour to hexadecimal text and back, one channel byte per two digits.
 */
#include "kelm/image/color_code.h"

#include "kelm/base/str.h"

namespace kelm {

std::string ColorToCode(TBpp32 c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (uint8_t b : {c.r, c.g, c.b}) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TBpp32 CodeToColor(const std::string& s) {
  std::string hex;
  if (s.size() == 7)
    hex = s.substr(1);
  else if (s.size() == 6)
    hex = s;
  if (hex.empty() || !IsHexStr(hex)) return TBpp32::FromValue(0xFF000000u);
  // The digits fill the low 24 bits and the OR makes it opaque: 102030 gives 0xFF102030.
  return TBpp32::FromValue(0xFF000000u | HexStrToNum(hex));
}

}  // namespace kelm
