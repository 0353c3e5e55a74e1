/*
 * Fills a thumbnail from one pyramid level. ThumbDrawLevel first asks ThumbLevelEmpty and blanks
 * the target when there is nothing to show. Otherwise it stretches the level directly, or copies
 * the cropped part into a plain image and stretches that. Both routes end in a StretchAll
 * overload, chosen by the source's pixel type.
 */
#include "dizov/model/layer_thumb_draw.h"

#include <cmath>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

template <class Target, class Source>
void StretchAll(Target* target, const Source* source) {
  Stretch(target, source, 0, 0, target->Width(), target->Height(), STRETCH_AREA_COVER, nullptr);
}
// Bits become grey levels.
void StretchAll(CImage8* target, const CImage1* source) {
  Stretch1to8(target, source, 0, 0, target->Width(), target->Height(), STRETCH_AREA_COVER, nullptr);
}
// For 1-bit sources these plain functions win overload resolution over the template above, so
// ThumbDrawLevel needs no branch on the pixel type.
void StretchAll(CImage8* target, const CImageTile<CImage1, 128>* source) {
  Stretch1to8(target, source, 0, 0, target->Width(), target->Height(), STRETCH_AREA_COVER, nullptr);
}

}  // namespace

template <class Tiled>
bool ThumbLevelEmpty(const Tiled* level) {
  if (level == nullptr || level->Count() <= 0) return true;
  const NRECT r = level->ColoredRect();
  return r.width <= 0 || r.height <= 0;
}

template <class Tiled, class Target>
void ThumbDrawLevel(const Tiled* level, Target* target, const NRECT* crop, int levelIndex) {
  using P = typename Tiled::PixelType;
  if (ThumbLevelEmpty(level)) {
    target->Fill(typename Target::Pixel{});
    return;
  }
  if (crop == nullptr) {
    StretchAll(target, level);
    return;
  }
  // The crop is given in level 0 pixels and scaled down to this level, with fractions cut off.
  // With levelIndex 2, t is 0.25 and a crop of (10, 7, 101, 50) becomes (2, 1, 25, 12).
  const double t = std::ldexp(1.0, -levelIndex);
  const int sx = int(crop->x * t), sy = int(crop->y * t);
  const int sw = int(crop->width * t), sh = int(crop->height * t);
  using Plain = typename Tiled::TileType;
  Plain part(sw, sh);
  // Zeroed before the copy, so every pixel of the part has a defined value whatever area the copy
  // writes.
  part.Fill(P{});
  CBltInfo<P> info;
  info.type = BLT_COPY;
  info.cacheSlot = -1;
  BltRect(&info, part, 0, 0, *level, sx, sy, sw, sh);
  StretchAll(target, &part);
}

// The template bodies exist only in this source file, so a further pixel type needs its own pair
// of lines here or its callers will not link.
template bool ThumbLevelEmpty(const CImageTile<CImage1, 128>*);
template bool ThumbLevelEmpty(const CImageTile<CImage8, 128>*);
template bool ThumbLevelEmpty(const CImageTile<CImage16, 128>*);
template bool ThumbLevelEmpty(const CImageTile<CImage32, 128>*);
template bool ThumbLevelEmpty(const CImageTile<CImage64, 128>*);
template void ThumbDrawLevel(const CImageTile<CImage1, 128>*, CImage8*, const NRECT*, int);
template void ThumbDrawLevel(const CImageTile<CImage8, 128>*, CImage8*, const NRECT*, int);
template void ThumbDrawLevel(const CImageTile<CImage16, 128>*, CImage16*, const NRECT*, int);
template void ThumbDrawLevel(const CImageTile<CImage32, 128>*, CImage32*, const NRECT*, int);
template void ThumbDrawLevel(const CImageTile<CImage64, 128>*, CImage64*, const NRECT*, int);

}  // namespace kelm
