// Shared by the text tests: the test fontconfig (only three small Debian font packages), the
// font files they name, and Pillow's rendering as the glyph oracle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/img_8.h"

namespace text_test {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const char* const kVLGothic = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
inline const char* const kVLPGothic = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf";
inline const char* const kWqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// One character as Pillow renders it: coverage at (ox, oy) from the cell's top-left.
struct OracleGlyph {
  uint32_t cp = 0;
  int ox = 0, oy = 0, w = 0, h = 0;
  std::vector<uint8_t> coverage;
};
struct OracleRun {
  int ascent = 0, descent = 0;
  std::vector<OracleGlyph> glyphs;
};
struct OracleRequest {
  std::string file;
  int ppem = 0;
  std::string mode;  // "L" or "1"
  std::u32string chars;
};

// Runs tests/kelm/text/glyph_oracle.py under /usr/bin/python3. False when Pillow is missing or
// the oracle fails, both already reported: the test must then return.
bool RunGlyphOracle(const std::vector<OracleRequest>& requests, std::vector<OracleRun>* out);

// Whether a font file of scripts/install-deps.sh is installed; a missing one is reported with
// its package (a skip, or a failure under CI), and the test must then return.
bool HaveFont(const char* path);

// Same size and pixels.
bool SameImage(const kelm::CImage8& a, const kelm::CImage8& b);
// A picture of where two coverage images differ, for failure messages.
std::string DumpDiff(const kelm::CImage8& a, const kelm::CImage8& b);

}  // namespace text_test
