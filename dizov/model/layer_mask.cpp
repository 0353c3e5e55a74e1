/*
 * Keeps a mask's image, its mipmap levels and its thumbnail in step. Expand, Copy and the OnUpdate
 * calls work from the image to the levels to the thumbnail, in that order, because the later ones
 * are drawn from the earlier. Resize and Clear leave the thumbnail as it was until OnUpdate or
 * UpdateThumb redraws it.
 */
#include "dizov/model/layer_mask.h"

#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_thumb_draw.h"

namespace kelm {

int LayerThumbSize(const CDizovCore* core) {
  if (core == nullptr || core->system == nullptr) return 36;
  return core->system->layerThumbSize;
}

bool LayerThumbMin(const CDizovCore* core) {
  return core != nullptr && core->system != nullptr && core->system->layerThumbMin;
}

void CDizovLayerMask::Resize(int w, int h) {
  image.Resize(w, h);
  mip.source = &image;
  mip.ResizeLevels();
}

void CDizovLayerMask::ResizeMipmap() { mip.ResizeLevels(); }

void CDizovLayerMask::Clear() {
  image.Clear();
  mip.Clear();
}

void CDizovLayerMask::Expand(int top, int bottom, int left, int right) {
  if (top == 0 && bottom == 0 && left == 0 && right == 0) return;
  image.Expand(top, bottom, left, right);
  mip.source = &image;
  mip.ResizeLevels();
  OnUpdate();
}

void CDizovLayerMask::Copy(const CDizovLayerMask& src) {
  // Copying onto itself would empty the image in Resize before its cells were read.
  if (&src == this) return;
  image.Resize(src.image.Width(), src.image.Height());
  for (int r = 0; r < image.Rows(); ++r)
    for (int c = 0; c < image.Columns(); ++c) image.CopyTile(c, r, src.image);
  mip.source = &image;
  mip.ResizeLevels();
  OnUpdate();
  enabled = src.enabled;
  ofsx = src.ofsx;
  ofsy = src.ofsy;
}

void CDizovLayerMask::OnUpdate() {
  if (mip.source != nullptr) {
    CMipmapTile16::CreateMipmapFirst(mip.levels[1], mip.source);
    // Level k is made from level k - 1, so the loop has to run upwards from the first.
    for (int k = 2; k <= 10; ++k) CMipmapTile16::CreateMipmap(mip.levels[k], mip.levels[k - 1]);
    mip.Optimize(0, 0, image.Width(), image.Height());
  }
  UpdateThumb();
}

void CDizovLayerMask::OnUpdate(int x, int y, int w, int h) {
  mip.Update(x, y, w, h, 10);
  mip.Optimize(x, y, w, h);
  UpdateThumb();
}

void CDizovLayerMask::UpdateThumb(CImage16& target) {
  const int s = LayerThumbSize(core);
  const NRECT f = FitRect(s, s, image.Width(), image.Height());
  // Only the mask's own thumb is resized; another target keeps its size, and the level is chosen
  // to suit that.
  if (&target == &thumb) target.Resize(f.width, f.height);
  const int n = CMipmapStatic<10>::FitLevel(image.Width(), image.Height(), target.Width(),
                                            target.Height());
  // Level 0 is the full image itself; the reduced ones start at mip.levels[1].
  const CImageTile<CImage16, 128>* level = n <= 0 ? &image : mip.levels[n];
  ThumbDrawLevel(level, &target, nullptr, 0);
}

}  // namespace kelm
