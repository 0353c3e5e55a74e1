/*
 * Fills overlay images and hands out their slots. Whether the pixels come from a plain image or
 * another overlay, the pyramid is rebuilt after them, each level from the one before, so the
 * levels must be made in ascending order.
 */
#include "dizov/engine/engine_overlay.h"

namespace kelm {

COverlayImage::COverlayImage() {
  mipmap.source = &image;
  mipmap.ResizeLevels();
}

void COverlayImage::RebuildMipmap() {
  mipmap.ResizeLevels();
  CMipmapTile32::CreateMipmapFirst(mipmap.Level(1), &image);
  for (int k = 2; k <= 10; ++k) CMipmapTile32::CreateMipmap(mipmap.Level(k), mipmap.Level(k - 1));
}

void COverlayImage::Set(CImage32* src) {
  if (src == nullptr) return;
  image.Copy(src);
  RebuildMipmap();
}

void COverlayImage::Copy(const COverlayImage* other) {
  if (other == nullptr || other == this) return;
  image.Resize(other->image.Width(), other->image.Height());
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) image.CopyTile(c, r, other->image);
  }
  RebuildMipmap();
  ofsX = other->ofsX;
  ofsY = other->ofsY;
}

void CDizovEngineOverlay::ClearOverlay() {
  for (auto& item : items) item.reset();
  num = 0;
}

COverlayImage* CDizovEngineOverlay::AddOverlay() {
  if (num >= kMaxOverlays) return nullptr;
  // The slot owns the overlay, so the returned pointer stays valid while others are added and ends
  // with ClearOverlay.
  items[size_t(num)] = std::make_unique<COverlayImage>();
  return items[size_t(num++)].get();
}

COverlayImage* CDizovEngineOverlay::AddOverlay(CImage32* src) {
  COverlayImage* o = AddOverlay();
  if (o != nullptr) o->Set(src);
  return o;
}

}  // namespace kelm
