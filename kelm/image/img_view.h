// The screen surface: a 32-bit image whose block is what the window shows. Rows are top-down,
// pixels B, G, R, A in memory, pitch width x 4 bytes, so the block is exactly a little-endian
// QImage::Format_ARGB32 and the platform layer wraps it without a copy (platform/
// surface_widget.h). The surface owns its block; it never draws itself, the platform copies it.
//
// CImageViewDirty collects, per surface, the 128-pixel cells that changed since the last repaint,
// so that the window copies only those.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"

namespace kelm {

class CImageViewWin32 : public CImage32 {
 public:
  // 8 x 8.
  CImageViewWin32();
  // Sides below 1 become 1, except that 0 x 0 makes an empty surface without pixels (every
  // access is refused as out of range).
  CImageViewWin32(int width, int height);
  CImageViewWin32(const CImageViewWin32&) = delete;
  CImageViewWin32& operator=(const CImageViewWin32&) = delete;
  ~CImageViewWin32() override;

  // A new block of max(width, 1) x max(height, 1) pixels, not initialised; true at once for the
  // present size. When the block cannot be had the surface keeps a valid 1 x 1 pixel and false
  // is returned, so that drawing never reaches a missing block.
  bool Resize(int width, int height) override;
  // Releases the block; the surface is then 0 x 0 (not its old size without pixels), so every
  // access is refused until the next Resize.
  void Free() override;

  // Bytes from one row to the next: always width x 4.
  int Pitch() const { return BytesPerRow(); }
};

class CImageViewDirty {
 public:
  struct Region {
    CImageViewWin32* view = nullptr;  // not owned
    CDirtyRect dirty;                 // 128-pixel cells over the surface
  };

  // Adds the rectangle to the surface's region, making the region on first use; nothing for an
  // empty width or height or a null surface.
  void Push(CImageViewWin32* view, int x, int y, int w, int h);
  void Push(CImageViewWin32* view, const NRECT* r) {
    if (r != nullptr) Push(view, r->x, r->y, r->width, r->height);
  }
  // Union of the marked parts of the surface's regions; null when there is none.
  NRECT Rect(const CImageViewWin32* view) const;
  // The same for the surface of the first region.
  NRECT Rect() const { return regions_.empty() ? NRECT() : Rect(regions_.front()->view); }
  CImageViewWin32* View() { return regions_.empty() ? nullptr : regions_.front()->view; }
  const CImageViewWin32* View() const {
    return regions_.empty() ? nullptr : regions_.front()->view;
  }
  // The first region's surface is set and a later region names another one.
  bool ViewConflict() const;
  // Null past the end.
  Region* GetRegion(size_t i) { return i < regions_.size() ? regions_[i].get() : nullptr; }
  size_t Size() const { return regions_.size(); }
  void Clear() { regions_.clear(); }
  // Removes the regions of one surface; the others keep their order.
  void Clear(const CImageViewWin32* view);

 private:
  std::vector<std::unique_ptr<Region>> regions_;
};

}  // namespace kelm
