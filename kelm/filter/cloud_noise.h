// Cloud and sand: fractal value noise or Perlin noise over the working rectangle, stretched to
// the full range and mapped through a ramp from the second colour (low) to the first (high).
// Seeded, so the same seed, settings and rectangle size give the same texture. Calling thread.
#pragma once

#include <cstdint>

#include "kelm/filter/filter_info.h"

namespace kelm {

class CValueNoiseInfo {
 public:
  uint64_t seed = 0;
  bool bicubic = false;      // lattices sampled bicubically instead of eased-bilinearly
  bool protectAlpha = false; // 32-bit writes keep each pixel's alpha
  float persistence = 0.5f;  // amplitude factor from one octave to the next
  int octaves = 6;

  void SetCloud() {
    persistence = 0.5f;
    octaves = 6;
  }
  void SetSand() {
    persistence = 1.0f;
    octaves = 8;
  }
  // The base lattice tile: 128 below 256, 256 below 512, else 512.
  static int GetTileSize(int64_t n) { return n < 256 ? 128 : n < 512 ? 256 : 512; }
};

class CPerlinNoiseInfo {
 public:
  int octaves = 6;
  double persistence = 0.6;
  uint64_t seed = 0;  // its low 32 bits seed the generator
  bool protectAlpha = false;

  void SetCloud() {
    octaves = 6;
    persistence = 0.6;
  }
  void SetSand() {
    octaves = 8;
    persistence = 1.0;
  }
};

// The ease table: entry i = trunc((1 - cos(pi i / 255)) x 0.5 x 255 + 0.5).
class CEaseFunction {
 public:
  CEaseFunction();
  const int* Table() const { return table_; }

 private:
  int table_[256];
};

// The value-noise lattices of a rectangle w x h: P the smallest power of two not below
// max(w, h), first lattice 2 (P / tile) a side (at least 2), doubling per octave, fixed-point step
// ((side - 1) 65536) / P; octaves at most 1 + log2(P).
struct CValueNoiseLayout {
  int64_t power = 1;
  int octaves = 0;
  int64_t firstSide = 2;
  static CValueNoiseLayout Of(int64_t w, int64_t h, int octaves);
  int64_t Side(int octave) const { return firstSide << octave; }
  int64_t Step(int octave) const { return ((Side(octave) - 1) * 65536) / power; }
};

// False when a buffer cannot be allocated (nothing is written then); true otherwise.
bool ValueNoise32(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TBpp32 first, TBpp32 second,
                  const CValueNoiseInfo* settings);
bool ValueNoise8(const CFilterInfo* info, CImageTile<CImage8, 128>& image, TBpp8 first, TBpp8 second,
                 const CValueNoiseInfo* settings);
// Also false for an empty rectangle.
bool PerlinNoise32(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TBpp32 first, TBpp32 second,
                   const CPerlinNoiseInfo* settings);
bool PerlinNoise8(const CFilterInfo* info, CImageTile<CImage8, 128>& image, TBpp8 first, TBpp8 second,
                  const CPerlinNoiseInfo* settings);

}  // namespace kelm
