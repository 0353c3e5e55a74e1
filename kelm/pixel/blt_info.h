// The per-call blit record: what a caller tells a row kernel, built on the caller's stack.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "kelm/base/rect.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

class CImage8;
class CAirBrushTable;

// Opacity has the precision of the destination's channels: 8 bits for 1-, 8- and 32-bit
// destinations, 16 bits for 16- and 64-bit ones.
template <class T>
using TBltChannel =
    std::conditional_t<std::is_same_v<T, TBpp16> || std::is_same_v<T, TBpp64>, uint16_t, uint8_t>;

// T is the destination pixel type. A plain record: kernels take it as a pointer to constant;
// only the row drivers (x, y, dirty) and the caller write it. It stays trivially copyable so that
// a threaded blit can hand each job its own copy.
template <class T>
struct CBltInfo {
  using TChannel = TBltChannel<T>;

  int32_t cacheSlot = -1;           // row-cache slot of a tiled image; -1 means slot 0
  TBltType type = BLT_COPY;         // kernel selector
  TChannel opacity = std::numeric_limits<TChannel>::max();  // 255, or 65535 for 16-bit channels
  bool linear = false;              // blend colour channels in linear light (32/64-bit targets)
  T color = DefaultColor();         // paint colour of fills and single-channel sources
  T keyColor{};                     // transparent colour of BLT_KEY
  TBpp32 bucketColor{};             // reference colour of BLT_BUCKET
  int32_t bucketTolerance = 1;      // 1 or less: exact match
  const CImage8* texture = nullptr; // tiling texture modulating source alpha or density
  int32_t textureMode = 1;
  int32_t textureDensity = 255;     // 0..255
  int32_t textureX = 0;             // added to the run position before the texture is read
  int32_t textureY = 0;
  bool textureFirst = false;        // texture before falloff (and opacity) instead of after
  const CAirBrushTable* falloff = nullptr;  // radial profile of a brush dab
  int32_t x = 0;                    // position of the run's first pixel, set per row by drivers
  int32_t y = 0;
  NRECT dirty;                      // grown by the rectangle driver by every run it blitted

  constexpr CBltInfo() = default;

 private:
  static constexpr T DefaultColor() {
    T c{};
    SetDefaultFillColor(c);
    return c;
  }
};

}  // namespace kelm
