// Halftone screens: for each density 0..255 one cell image of set and clear pixels, tiled over
// the plane, plus the tables that let a density between two distinct cell coverages switch
// whole cells between them in an 8 x 8 ordered pattern over the cell grid.
//
// Round dots (type 1) stand on a checkerboard of cells: even cells (cx + cy even) grow a black
// dot up to density 127 and are full from 128; odd cells are empty below 128 and close a white
// dot above it. The dot lattice is thus turned by 45 degrees with a spacing of dpi / lines.
// Line screens (types 2 and 3) fill their cells row by row or column by column.
//
// Coordinates given to the lookups are non-negative pixel positions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage1;

enum THalftoneType : int32_t {
  HALFTONE_NONE = 0,
  HALFTONE_CIRCLE = 1,
  HALFTONE_XLINE = 2,
  HALFTONE_YLINE = 3,
};

class CHalftoneData {
 public:
  static constexpr int kLevels = 256;
  // Disc radii tried when large round-dot cells are drawn.
  static constexpr int kCircleCandidates = 1024;
  // Largest cell side built: 1200 dpi at the fewest lines (5) needs 240. Each of the 256 cells
  // is side x side pixels, and round dots are drawn 1024 times at that size.
  static constexpr int kMaxCellSide = 256;

  CHalftoneData();
  CHalftoneData(const CHalftoneData& other);
  CHalftoneData& operator=(const CHalftoneData&) = delete;
  ~CHalftoneData();

  // Deep copy of type, cells, tables and cell size.
  void Copy(const CHalftoneData& other);
  // Frees every cell image and both arrays.
  void Clear();
  // Both arrays with 256 new empty 1 x 1 images each.
  void Alloc();

  // Builds the screen for the type, the line count (lines per inch) and the resolution. The
  // cell side is round(dpi / lines / sqrt 2) for round dots and round(dpi / lines) for lines,
  // halves away from zero, at most kMaxCellSide; a side that is not a finite int builds no
  // cells (like type 0).
  void Create(THalftoneType type, double lines, int dpi);
  void CreateCircle(int size);
  void CreateXLine(int size);
  void CreateYLine(int size);
  // Round-dot base cells for large cells (drawn discs) and small ones (grown pixel by pixel).
  void CreateCircle_1(int size);
  void CreateCircle_2(int size);
  // images[i] (i = 0 .. w*h - 1, each w x h) gets i set pixels: each adds the first unset pixel
  // (rows from the top, left to right) nearest to the centre, or, for the second form, farthest
  // from it (never the centre pixel itself).
  static void SetGrowBaseCircle(CImage1** images, int w, int h);
  static void SetGrowBaseCircle2(CImage1** images, int w, int h);
  // runStart, runNext and frac from the set-pixel counts of the cells.
  void InterporateCells();

  // The dot at (x, y) for density v (0..255): 0 off, non-zero on. Density 0 is always off and
  // 255 always on. Only a screen of type 1, 2 or 3 is asked.
  int DitherPixel(int x, int y, int v) const {
    if (v <= 0) return 0;
    if (v >= 255) return 1;
    if (cellW_ <= 0 || cellH_ <= 0) return 0;
    return Dot(x / cellW_, y / cellH_, x % cellW_, y % cellH_, v);
  }
  // The dots of n pixels (n a multiple of 8) of row y from column x, for the densities d (or
  // the density flat throughout when d is null), packed eight a byte, pixel 0 in bit 0: the
  // same dots as DitherPixel, with the cell position carried from pixel to pixel.
  void DitherRow(int x, int y, const TBpp8* d, TBpp8 flat, int n, uint8_t* bits) const;
  // Sets dot when the round-dot screen has a dot at (x, y); the caller clears it first.
  void DitherPixelCircle(int x, int y, int v, TBpp1& dot) const;
  // Writes the line screen's dot into dot.
  void DitherPixelOther(int x, int y, int v, TBpp1& dot) const;
  // The cell pixel for the density without blending between levels.
  int Pixel(int x, int y, int v) const;

  int CellW() const { return cellW_; }
  int CellH() const { return cellH_; }
  int Type() const { return type_; }
  bool HasCells() const { return cells_ != nullptr; }
  const CImage1* Cell(int level) const;
  int RunStart(int level) const { return runStart_[Level(level)]; }
  int RunNext(int level) const { return runNext_[Level(level)]; }
  int Frac(int level) const { return frac_[Level(level)]; }
  static int Bayer8(int i) { return kBayer8[i & 63]; }

 private:
  using CellArray = std::array<std::unique_ptr<CImage1>, kLevels>;
  static int Level(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
  // The line cells, filled row by row or column by column.
  void CreateLines(int size, bool columns);
  // The cell pixel at (x mod cellW, y mod cellH); 0 without cells.
  uint8_t CellBit(int level, int x, int y) const;
  // The dot of density v (1..254) at pixel (xx, yy) of cell (cx, cy) of the grid.
  int Dot(int cx, int cy, int xx, int yy, int v) const;

  static const int kBayer8[64];

  std::array<int, kLevels> runStart_{};
  std::array<int, kLevels> runNext_{};
  std::array<int, kLevels> frac_{};
  std::unique_ptr<CellArray> baseCells_;
  std::unique_ptr<CellArray> cells_;
  int cellW_ = 1;
  int cellH_ = 1;
  int type_ = HALFTONE_NONE;
};

}  // namespace kelm
