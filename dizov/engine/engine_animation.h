// Companions 1 and 2 of the engine. The animation treats every top-level entry of the stack as
// one frame, counted from the bottom; while it is on the activation step keeps its frame list,
// current frame and onion skins (up to three frames on each side, each layer composited alone
// into an 8-bit image with its pyramid, for the view to tint) in step with the active layer.
// With a base layer the bottom frame is a background: always shown, never in the frame cycle.
// The timeline is a placeholder bound to the engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;

class CDizovEngineAnimation {
 public:
  explicit CDizovEngineAnimation(CDizovEngine* engine);
  ~CDizovEngineAnimation();
  CDizovEngineAnimation(const CDizovEngineAnimation&) = delete;
  CDizovEngineAnimation& operator=(const CDizovEngineAnimation&) = delete;

  bool Enabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  // Frame number of a layer index: the top-level entries below it; -1 outside the stack.
  int FrameIndex(int i) const;
  // For each layer from the bottom its top-level ancestor's index, each listed once.
  std::vector<int> GetFrameLayerIndex() const;
  void SetActiveFromLayer(int i) { activeFrame = FrameIndex(i); }
  // The layer index of frame n (its top-level entry); -1 when there is no such frame.
  int RootLayerIndex(int n) const;
  // Whether layer i belongs to a shown frame: the active one, or frame 0 with a base layer.
  // An index not below the layer count: whether no frame is active.
  bool LayerVisible(int i) const;
  // The frame list without the bottom frame when that is a base layer (given out in *base,
  // else *base = 0).
  std::vector<int> GetFrameLayerIndex_Raster(int* base) const;
  // The frame entry after / before the active layer's top-level ancestor; -1 at the ends.
  int NextIndex() const;
  int PrevIndex() const;

  int Fps() const { return fps; }
  void SetFps(int v) { fps = v < 1 ? 1 : v > 120 ? 120 : v; }
  int OnionNum() const { return onionNum; }
  void SetOnionNum(int v) { onionNum = v < 1 ? 1 : v > 3 ? 3 : v; }

  // Onion image of the slot-th (0..2) previous or next frame and their pyramids.
  CImageTile<CImage8, 128>* Prev(int slot) { return &prev.at(size_t(slot)); }
  CImageTile<CImage8, 128>* Next(int slot) { return &next.at(size_t(slot)); }
  CMipmapTile8* PrevMM(int slot) { return &prevMipmap.at(size_t(slot)); }
  CMipmapTile8* NextMM(int slot) { return &nextMipmap.at(size_t(slot)); }

  // Every onion image refreshed around the frame of layer index `index`.
  void UpdateOnion(int index);
  // Frame `frame` into the onion image, or the image emptied when there is no such frame.
  void Update(int frame, CImageTile<CImage8, 128>* image, CMipmapTile8* mipmap);
  // The layer alone (nothing when hidden) as density into the image, uniform tiles flattened,
  // the pyramid rebuilt.
  void Rasterize(CDizovLayer* layer, CImageTile<CImage8, 128>* image, CMipmapTile8* mipmap);
  // The image emptied and its pyramid rebuilt.
  static void Clear(CImageTile<CImage8, 128>* image, CMipmapTile8* mipmap);

  CDizovEngine* engine;
  bool enabled = false;
  bool showNextPrev = true;
  bool showNextPrevLoop = false;
  int32_t fps = 24;
  int32_t onionNum = 1;
  int32_t activeFrame = 0;
  bool baseLayer = false;
  std::array<CImageTile<CImage8, 128>, 3> prev;
  std::array<CImageTile<CImage8, 128>, 3> next;
  std::array<CMipmapTile8, 3> prevMipmap;
  std::array<CMipmapTile8, 3> nextMipmap;
  std::vector<int32_t> frames;

 private:
  int Neighbour(int step) const;
};

class CDizovEngineTimeline {
 public:
  explicit CDizovEngineTimeline(CDizovEngine* engine_) : engine(engine_) {}
  CDizovEngine* engine;
  bool flag = false;
};

}  // namespace kelm
