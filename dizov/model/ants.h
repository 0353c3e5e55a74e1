// The marching ants of a selection: every unit edge between a selected and an unselected pixel,
// traced once per zoom level and kept, then drawn on each timer tick as a two-colour dash whose
// pattern shifts with a phase counter.
//
// CAnts holds the outline of one image: GetRegion traces it, PutRegionFast draws it into a
// 32-bit image at a position, scale, rotation and mirror. CDizovAnts keeps one CAnts for each of
// ten zoom levels over the selection's mip pyramid: level 0 traces the full-size mask, level L
// the pyramid's level L, so a reduced view traces a much smaller image. A level stays traced
// until the selection changes (GetRegion and its siblings only invalidate).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class TS, class TL, int N>
class CMipmapTile;

// One unit edge. Vertical: from (x, y) to (x, y + 1), between pixels (x - 1, y) and (x, y).
// Horizontal: from (x, y) to (x + 1, y), between pixels (x, y - 1) and (x, y).
struct TAntsData {
  int32_t x = 0;
  int32_t y = 0;
  bool vertical = false;
};

template <class I>
class CAnts {
 public:
  // The outline of img (a pixel is inside when it is not 0; outside the image counts as 0), in
  // cell order, then the image border; width and height become the image's.
  void GetRegion(const I* img);
  // Draws the edges into dst: each starts at its scaled, rotated and mirrored position plus
  // (posX + ox, posY + oy), only when that start lies in the clip; colour2 where bit 2 of the
  // run coordinate plus phase is set, else colour1.
  void PutRegionFast(CImage32* dst, unsigned long phase, TBpp32 colour1, TBpp32 colour2, int ox,
                     int oy);

  std::vector<TAntsData> segments;
  int clipX = 0;
  int clipY = 0;
  int clipWidth = 99999;
  int clipHeight = 99999;
  int width = 0;
  int height = 0;
  int posX = 0;
  int posY = 0;
  double angle = 0;
  double scale = 1.0;
  bool mirror = false;
};

using CAnts8 = CAnts<CImageTile<CImage8, 128>>;
extern template class CAnts<CImageTile<CImage8, 128>>;

class CDizovAnts {
 public:
  static constexpr int kLevels = 10;
  using Pyramid = CMipmapTile<CImageTile<CImage8, 128>, CImageTile<CImage8, 128>, 10>;

  CDizovAnts() = default;
  CDizovAnts(const CDizovAnts&) = delete;
  CDizovAnts& operator=(const CDizovAnts&) = delete;

  // The ten edge lists only; flags, placement, clips and the current level stay.
  void Copy(const CDizovAnts& src);
  CAnts8& Ants(int level) { return ants[static_cast<size_t>(level)]; }
  const CAnts8& Ants(int level) const { return ants[static_cast<size_t>(level)]; }
  void Set(Pyramid* p) { mipmap = p; }
  // Whether the full-size mask has cells and one of them is a tile or flat non-zero.
  bool Enabled() const;
  // After a change of the mask: every level is traced again when next shown. The arguments are
  // not needed: tracing reads the pyramid.
  void GetRegion(const CImageTile<CImage8, 128>* mask) {
    (void)mask;
    Invalidate();
  }
  void GetRegionRect(const CImageTile<CImage8, 128>* mask, int x, int y, int w, int h) {
    (void)mask, (void)x, (void)y, (void)w, (void)h;
    Invalidate();
  }
  void GetRegionAll(const CImageTile<CImage8, 128>* mask) {
    (void)mask;
    Invalidate();
  }
  // Empties the edge lists; the flags stay, so a cleared level is not traced again until the
  // next invalidation.
  void Clear();
  // Sets the level of the zoom; true when it is a level not yet traced (the caller may show the
  // wait cursor around SetPosition).
  bool NeedWaitCursor(double z);
  // Chooses the level of the zoom, places it and traces it when needed.
  void SetPosition(int x, int y, double rotation, double z, bool mirrored);
  void SetClip(int w, int h);
  void SetClip(int x, int y, int w, int h);
  // Draws the current level when it is traced.
  void PutRegionFast(CImage32* dst, unsigned long phase, TBpp32 colour1, TBpp32 colour2, int x,
                     int y);

  // The outline level of a zoom (0 above 0.5, then one per halving, -1 at 1/1024 or less) and
  // the zoom relative to that level.
  static int ZoomLevel(double z, double* relative);

  Pyramid* mipmap = nullptr;
  std::array<CAnts8, kLevels> ants;
  std::array<bool, kLevels> valid{};
  double zoom = 1.0;
  int level = -1;

 private:
  void Invalidate() {
    valid.fill(false);
    level = -1;
  }
};

}  // namespace kelm
