#include "kelm/image/img_view.h"

#include <algorithm>

namespace kelm {

CImageViewWin32::CImageViewWin32() : CImage32(nullptr) { Resize(8, 8); }

CImageViewWin32::CImageViewWin32(int width, int height) : CImage32(nullptr) {
  Resize(width, height);
}

CImageViewWin32::~CImageViewWin32() { CImageViewWin32::Free(); }

bool CImageViewWin32::Resize(int width, int height) {
  // An empty surface asked for 0 x 0 stays empty; any real size needs a block.
  if (width == width_ && height == height_ && (pixels_ != nullptr || (width == 0 && height == 0))) {
    return true;
  }
  Free();
  // Non-positive sides are a request for the smallest surface, not a refused size.
  if (!AllocateBlock(pixels_, &inlinePixel_, std::max(width, 1), std::max(height, 1), 32)) return false;
  // What the window shows: a part its owner has not drawn yet is shown clear, not as whatever
  // the allocator left there.
  Fill(TBpp32::FromValue(0));
  return true;
}

void CImageViewWin32::Free() { ReleaseBlock(pixels_, &inlinePixel_); }

void CImageViewDirty::Push(CImageViewWin32* view, int x, int y, int w, int h) {
  if (view == nullptr || w <= 0 || h <= 0) return;
  for (auto& r : regions_) {
    if (r->view == view) {
      r->dirty.Add(x, y, w, h);
      return;
    }
  }
  auto region = std::make_unique<Region>();
  region->view = view;
  region->dirty.Resize(view->Width(), view->Height(), 128, true);
  region->dirty.Add(x, y, w, h);
  regions_.push_back(std::move(region));
}

NRECT CImageViewDirty::Rect(const CImageViewWin32* view) const {
  NRECT out;
  for (const auto& r : regions_) {
    if (r->view != view) continue;
    const NRECT m = r->dirty.GetRectMin();
    out.Add(&m);
  }
  return out;
}

bool CImageViewDirty::ViewConflict() const {
  if (regions_.empty() || regions_.front()->view == nullptr) return false;
  const CImageViewWin32* first = regions_.front()->view;
  return std::any_of(regions_.begin() + 1, regions_.end(),
                     [first](const auto& r) { return r->view != first; });
}

void CImageViewDirty::Clear(const CImageViewWin32* view) {
  std::erase_if(regions_, [view](const auto& r) { return r->view == view; });
}

}  // namespace kelm
