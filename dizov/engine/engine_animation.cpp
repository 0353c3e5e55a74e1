/*
 * Converts between layer indices and frame numbers and fills the onion skins from them. Both are
 * counted afresh from the engine's stack on each call. UpdateOnion picks the neighbouring frame
 * numbers, Update finds the layer of each through RootLayerIndex, and Rasterize or Clear then
 * fills the image and its pyramid. Looping wraps by the size of the frames member, which must
 * therefore match the stack before UpdateOnion runs.
 */
#include "dizov/engine/engine_animation.h"

#include "dizov/engine/engine.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/model/layer.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

CDizovEngineAnimation::CDizovEngineAnimation(CDizovEngine* engine_) : engine(engine_) {
  // Each pyramid points at an image inside this object, so the arrays must stay where they are for
  // its whole life.
  for (size_t s = 0; s < prev.size(); ++s) {
    prevMipmap[s].source = &prev[s];
    prevMipmap[s].ResizeLevels();
    nextMipmap[s].source = &next[s];
    nextMipmap[s].ResizeLevels();
  }
}

CDizovEngineAnimation::~CDizovEngineAnimation() = default;

int CDizovEngineAnimation::FrameIndex(int i) const {
  if (i < 0 || i >= engine->LayerNum()) return -1;
  int n = 0;
  // A child stored below its folder gets the folder's number: with a root at 0, a child at 1 and
  // its folder at 2, both 1 and 2 give frame 1.
  for (int k = 0; k < i; ++k) n += engine->LayerAt(k)->NoParent() ? 1 : 0;
  return n;
}

std::vector<int> CDizovEngineAnimation::GetFrameLayerIndex() const {
  std::vector<int> list;
  for (int i = 0; i < engine->LayerNum(); ++i) {
    const int r = engine->RootLayerIndex(i);
    // Comparing with the last entry alone drops repeats only while the layers of one top-level
    // entry lie next to each other.
    if (list.empty() || list.back() != r) list.push_back(r);
  }
  return list;
}

int CDizovEngineAnimation::Neighbour(int step) const {
  const std::vector<int> list = GetFrameLayerIndex();
  if (list.size() < 2) return -1;
  const int root = engine->RootLayerIndex(engine->ActiveIndex());
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k] != root) continue;
    // Signed arithmetic lets k = 0 with step -1 become -1 and fail the range test instead of
    // wrapping round.
    const int64_t j = int64_t(k) + step;
    return j >= 0 && j < int64_t(list.size()) ? list[size_t(j)] : -1;
  }
  return -1;
}

int CDizovEngineAnimation::NextIndex() const { return Neighbour(1); }
int CDizovEngineAnimation::PrevIndex() const { return Neighbour(-1); }

int CDizovEngineAnimation::RootLayerIndex(int n) const {
  if (n < 0) return -1;
  int below = 0;
  for (int i = 0; i < engine->LayerNum(); ++i) {
    if (!engine->LayerAt(i)->NoParent()) continue;
    if (below == n) return i;
    ++below;
  }
  return -1;
}

bool CDizovEngineAnimation::LayerVisible(int i) const {
  if (i >= engine->LayerNum()) return activeFrame == -1;
  const int f = FrameIndex(i);
  if (baseLayer && f == 0) return true;
  return f == activeFrame;
}

std::vector<int> CDizovEngineAnimation::GetFrameLayerIndex_Raster(int* base) const {
  std::vector<int> list = GetFrameLayerIndex();
  int b = 0;
  // A lone frame stays in the list even with a base layer. Roots {2, 5, 7} give base 2 and the
  // list {5, 7}.
  if (baseLayer && list.size() >= 2) {
    b = list.front();
    list.erase(list.begin());
  }
  if (base != nullptr) *base = b;
  return list;
}

void CDizovEngineAnimation::UpdateOnion(int index) {
  const int i = FrameIndex(index);
  const int n = int(frames.size());
  for (int j = 1; j <= onionNum && j <= int(prev.size()); ++j) {
    int after = -1, before = -1;
    if (!(baseLayer && i == 0)) {
      after = i + j;
      before = i - j;
      // With a base layer frame 0 is not in the cycle: step over it at both ends.
      if (baseLayer) {
        // With n = 5, i = 4 and j = 1, after is 5, pushed to 6, and looping makes it 1. From i =
        // 1, before goes from 0 to -1 and loops to 4. Without looping both stay out of range and
        // their slots are cleared.
        if (i + j >= n) after += 1;
        if (j >= i) before -= 1;
      }
    }
    // The base frame itself has no neighbours, looping or not.
    if (showNextPrevLoop && !(baseLayer && i == 0)) {
      if (after >= n) after -= n;
      if (before < 0) before += n;
    }
    Update(after, Next(j - 1), NextMM(j - 1));
    Update(before, Prev(j - 1), PrevMM(j - 1));
  }
}

void CDizovEngineAnimation::Update(int frame, CImageTile<CImage8, 128>* image, CMipmapTile8* mipmap) {
  CDizovLayer* layer = engine->LayerAt(RootLayerIndex(frame));
  if (layer == nullptr) {
    Clear(image, mipmap);
    return;
  }
  Rasterize(layer, image, mipmap);
}

void CDizovEngineAnimation::Rasterize(CDizovLayer* layer, CImageTile<CImage8, 128>* image,
                                      CMipmapTile8* mipmap) {
  if (layer == nullptr || image == nullptr || mipmap == nullptr) return;
  CImageTile<CImage32, 128> frame;
  if (layer->Visible()) {
    RasterizeLayerFast(layer, &frame, engine, nullptr);
  } else {
    // A hidden frame leaves an empty image of the canvas's size.
    frame.Resize(engine->Width(), engine->Height());
  }
  image->Resize(frame.Width(), frame.Height());
  image->Clear();
  CBltInfo<TBpp8> rec;
  rec.type = BLT_NORMAL;
  BltRect(&rec, *image, 0, 0, frame, 0, 0, frame.Width(), frame.Height());
  // Runs after the blit, because a tile can be judged uniform only once its pixels are final.
  for (int r = 0; r < image->Rows(); ++r) {
    for (int c = 0; c < image->Columns(); ++c) image->OptimizeTile(c, r, true);
  }
  mipmap->source = image;
  mipmap->ResizeLevels();
  CMipmapBoost::Update(*mipmap, 0, 0, image->Width(), image->Height());
}

void CDizovEngineAnimation::Clear(CImageTile<CImage8, 128>* image, CMipmapTile8* mipmap) {
  if (image == nullptr || mipmap == nullptr) return;
  image->Clear();
  mipmap->source = image;
  mipmap->ResizeLevels();
  CMipmapTile8::CreateMipmapFirst(mipmap->Level(1), image);
  // Goes upwards because each level is made from the one before it.
  for (int k = 2; k <= 10; ++k) CMipmapTile8::CreateMipmap(mipmap->Level(k), mipmap->Level(k - 1));
}

}  // namespace kelm
