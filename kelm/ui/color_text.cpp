/*
 * Turns a colour into the texts shown for it and reads one back from pasted text; the functions
 * are independent and keep no state.
 */
#include "kelm/ui/color_text.h"

#include <cstdint>

#include "kelm/base/str.h"
#include "kelm/image/hue_degrees.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

std::string RGBStr(TBpp32 c) {
  std::string s = IntToHexStr(c.r) + IntToHexStr(c.g) + IntToHexStr(c.b);
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return s;
}

std::string DensityText(TBpp32 c) {
  if (c.r != c.g || c.g != c.b) return std::string();
  // Integer division drops the fraction: a grey of 128 gives 127 * 100 / 255 = 49.
  return "[ " + std::to_string((255 - ARGB2Y2(c)) * 100 / 255) + " %]";
}

std::string SpoitText(TBpp32 c) {
  const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  float max = r, min = r;
  if (g > max) max = g;
  if (b > max) max = b;
  if (g < min) min = g;
  if (b < min) min = b;
  const float d = max - min;
  // Black and the greys have no hue and are shown as 0; the test also keeps a zero d away from the
  // hue calculation.
  const float h = max != 0.0f && d != 0.0f ? HsvHueOf(r, g, b, max, d) : 0.0f;
  const float s = max != 0.0f ? d / max : 0.0f;
  const float v = max;
  const float l = (max + min) * 0.5f;
  float s2 = 0.0f;
  // Skipping equal extremes leaves greys at 0 and avoids dividing by zero for both black and
  // white.
  if (max != min) s2 = l <= 0.5f ? d / (max + min) : d / (2.0f - (max + min));
  const auto n = [](float x) { return std::to_string(static_cast<int>(x)); };
  return "HSV (" + n(h) + "," + n(s * 100.0f) + "," + n(v * 100.0f) + ") HLS (" + n(h) + "," + n(l * 100.0f) +
         "," + n(s2 * 100.0f) + ")";
}

bool ParseColorText(const std::string& text, TBpp32* colour, std::string* pasteText) {
  // Byte offsets of the code points (continuation bytes of UTF-8 are not counted).
  size_t starts[8];
  int points = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) continue;
    // Stops before a ninth entry could run past the end of starts.
    if (points == 8) return false;
    starts[points++] = i;
  }
  if (points != 6 && points != 7) return false;
  // Cutting at the second code point's byte offset drops a first character of any byte length. The
  // byte count of 6 then rejects multi-byte characters among the digits.
  const std::string digits = text.substr(points == 7 ? starts[1] : 0);
  if (digits.size() != 6 || !IsHexStr(digits)) return false;
  const uint32_t v = HexStrToNum(digits);
  *colour = TBpp32::FromValue(0xFF000000u | v);
  *pasteText = "#" + digits;
  return true;
}

}  // namespace kelm
