// Companion 3: the merged-image cache. It keeps the document's accumulated dirty rectangle for
// the navigator and a tile cache of the composited canvas with a ten-level pyramid and one built
// bit per tile (bit column + row x tiles across). The cache is off unless a caller switches it
// on; change reports then only grow the dirty rectangle. Tiles are built lazily, one per call,
// through the compositor; a built tile carries a green frame so that a developer display shows
// which tiles were built.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovEngine;

class CDizovEngineMerged {
 public:
  explicit CDizovEngineMerged(CDizovEngine* engine);
  ~CDizovEngineMerged();
  CDizovEngineMerged(const CDizovEngineMerged&) = delete;
  CDizovEngineMerged& operator=(const CDizovEngineMerged&) = delete;

  // The image to the canvas size, its levels by the pyramid rule, one clear bit per tile.
  void OnResize(int w, int h);
  // The whole canvas is dirty and no tile is built.
  void AddDirty();
  // The rectangle joins the dirty rectangle; with the cache on, the tiles it touches are unbuilt.
  void AddDirty(int x, int y, int w, int h);
  // Read and emptied by the navigator once it has redrawn.
  NRECT& DirtyRect() { return dirtyRect; }
  // Tiles the rectangle touches unbuilt (cache on only); the dirty rectangle stays.
  void UpdateMerged(int x, int y, int w, int h);
  // Every tile unbuilt.
  void UpdateMerged();
  // The cache is on and every tile is built.
  bool MergedReady() const;
  // Builds tile (column, row); nothing outside the grid.
  void BuildMerged(int column, int row);
  // Builds the first unbuilt tile and gives progress in per cent (100 when nothing was left);
  // true when nothing was left to build.
  bool BuildMerged(int* progress);
  // Builds until every tile is built or the cache is switched off.
  void BuildMergedAll();
  // Bytes held: 65,536 per allocated tile of the image and of every level.
  uint64_t Size() const;

  CDizovEngine* engine;
  NRECT dirtyRect;
  bool cacheEnabled = false;
  CImageTile<CImage32, 128> image;
  CMipmapTile32 mipmap;
  std::vector<bool> built;
};

}  // namespace kelm
