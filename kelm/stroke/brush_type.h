// The brush kinds and the words under which brush files store them.
#pragma once

#include <cstdint>
#include <string>

namespace kelm {

enum TBrushType : int32_t {
  BRUSH_PEN = 0,
  BRUSH_AIR = 1,
  BRUSH_WC = 2,
  BRUSH_ERASE = 3,
  BRUSH_DOT_AA = 4,
  BRUSH_EDGE = 5,
  BRUSH_EDGE2 = 6,
  BRUSH_BLUR = 7,
  BRUSH_FINGER = 8,
  BRUSH_MIX = 9,
  BRUSH_PROGRAM = 10,
  BRUSH_BITMAP = 11,
  BRUSH_BITMAP_WC = 12,
  BRUSH_SCATTER = 13,
  BRUSH_SCATTER_WC = 14,
  BRUSH_SCATTER_MIX = 15,
  BRUSH_STAMP = 16,
  BRUSH_PATTERN = 17,
  BRUSH_ROLLER = 18,
  BRUSH_UNIFIED = 19,
  BRUSH_LIQUIFY = 20,
};

inline constexpr int kBrushTypeNum = 21;

// The file word of a kind; the kinds without one (dot, stamp, liquify) and unknown values are
// stored as "pen".
std::string BrushType2Str(TBrushType type);
// The kind of a file word, compared exactly; any other word reads as Pen.
TBrushType Str2BrushType(const std::string& word);

}  // namespace kelm
