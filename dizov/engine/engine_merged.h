// Companion 3: the merged-image cache. It keeps the document's accumulated dirty rectangle for
// the navigator and a tile cache of the composited canvas with a ten-level pyramid and one built
// bit per tile. Here it has its fields and follows the canvas size; building tiles arrives with
// the compositor.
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
  NRECT& DirtyRect() { return dirtyRect; }

  CDizovEngine* engine;
  NRECT dirtyRect;
  bool cacheEnabled = false;
  CImageTile<CImage32, 128> image;
  CMipmapTile32 mipmap;
  std::vector<bool> built;
};

}  // namespace kelm
