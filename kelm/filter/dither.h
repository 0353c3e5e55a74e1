// The dot decision of 1-bit output for a density: a halftone screen of round dots, a threshold
// at half density, or a 4 x 4 threshold matrix (ordered, by rows or by columns). The engine
// settings keep one; fills into 1-bit layers and the texture fill ask it for dots.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/filter/halftone_data.h"

namespace kelm {

enum TDither : int32_t {
  DITHER_HALFTONE = 0,   // "Halftone"
  DITHER_HALF = 1,       // "50% Criteria"
  DITHER_ORDER = 2,      // "Order (4x4 Dither)"
  DITHER_XLINE = 3,      // "Horizontal Line (4x4 Dither)"
  DITHER_YLINE = 4,      // "Vertical Line (4x4 Dither)"
};

class CDither {
 public:
  static constexpr int kLinesDefault = 60;
  static constexpr int kDpiDefault = 600;

  // Round-dot screen for 60 lines at 600 dpi.
  CDither();
  CDither(const CDither&) = delete;
  CDither& operator=(const CDither&) = delete;

  // Kind 0 rebuilds the screen from the stored lines and resolution; kinds 2..4 load their
  // 4 x 4 matrix; kind 1 needs nothing.
  void SetType(TDither kind);
  // Stored for the next SetType(0).
  void SetHalftoneInfo(int lines, int dpi) {
    halftoneLines = lines;
    halftoneDpi = dpi;
  }
  // n x n thresholds (new entries 0); a negative side is read as 0.
  void SetSize(int n);
  // Ignored outside the matrix.
  void Set(int x, int y, unsigned char threshold);
  void Clear();
  // Whether a dot lies at (x, y), x and y non-negative, for density v.
  bool Exists(int x, int y, unsigned char v) const;

  int Kind() const { return kind; }
  int Size() const { return size; }
  int HalftoneLines() const { return halftoneLines; }
  int HalftoneDpi() const { return halftoneDpi; }
  const CHalftoneData& Halftone() const { return halftone; }

 private:
  int size = 0;
  int kind = DITHER_HALFTONE;
  std::vector<int> matrix;
  CHalftoneData halftone;
  int halftoneLines = kLinesDefault;
  int halftoneDpi = kDpiDefault;
};

}  // namespace kelm
