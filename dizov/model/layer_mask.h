// A layer's mask: a 16-bit tiled image (0 where the layer shows) with its own pyramid, offset on
// the canvas, enabled flag and a small thumbnail for the layer list. The layer creates it on
// demand and owns it.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovCore;

class CDizovLayerMask {
 public:
  CDizovLayerMask() = default;
  CDizovLayerMask(const CDizovLayerMask&) = delete;
  CDizovLayerMask& operator=(const CDizovLayerMask&) = delete;

  int OfsX() const { return ofsx; }
  int OfsY() const { return ofsy; }
  void SetOffset(int x, int y) {
    ofsx = x;
    ofsy = y;
  }
  bool OfsOrigin() const { return ofsx == 0 && ofsy == 0; }
  bool OfsAligned() const { return ofsx % 128 == 0 && ofsy % 128 == 0; }
  int Width() const { return image.Width(); }
  int Height() const { return image.Height(); }
  bool Enabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }

  // The image resized (emptied) and its levels sized from it.
  void Resize(int w, int h);
  // The levels sized from the current image; nothing before the first Resize.
  void ResizeMipmap();
  // Image and levels emptied.
  void Clear();
  // Grows the image by the margins, content kept at (left, top), and refreshes everything;
  // nothing at all for four zero margins.
  void Expand(int top, int bottom, int left, int right);
  // Pixels, levels and thumbnail from src, then its enabled flag and offsets.
  void Copy(const CDizovLayerMask& src);
  // Every level rebuilt and optimised, and the thumbnail.
  void OnUpdate();
  // The levels over the rectangle, then the thumbnail.
  void OnUpdate(int x, int y, int w, int h);
  void OnUpdate(const NRECT* r) {
    if (r != nullptr) OnUpdate(r->x, r->y, r->width, r->height);
  }
  // The thumbnail sized to fit the engine's thumbnail box and drawn from the fitting level.
  void UpdateThumb() { UpdateThumb(thumb); }
  void UpdateThumb(CImage16& target);
  void ClearThumb() { thumb.Fill(TBpp16{}); }

  CDizovCore* core = nullptr;
  bool enabled = true;
  int32_t ofsx = 0;
  int32_t ofsy = 0;
  CImageTile<CImage16, 128> image;
  CMipmapTile16 mip;
  CImage16 thumb;
  std::vector<int64_t> streamIds;
};

// The side of the square thumbnail box: the engine setting of the core's settings, 36 without.
int LayerThumbSize(const CDizovCore* core);
// Whether thumbnails show only the drawn area (the engine setting; false without a core).
bool LayerThumbMin(const CDizovCore* core);

}  // namespace kelm
