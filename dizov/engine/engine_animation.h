// Companions 1 and 2 of the engine. The animation treats every top-level entry of the stack as
// one frame, counted from the bottom; while it is on the activation step keeps its frame list and
// current frame in step with the active layer. Its onion-skin rendering needs the compositor and
// stays empty until the compositor exists. The timeline is a placeholder bound to the engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovEngine;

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
  // The frame entry after / before the active layer's top-level ancestor; -1 at the ends.
  int NextIndex() const;
  int PrevIndex() const;
  // Refreshing the onion images composites frames: it arrives with the compositor.
  void UpdateOnion(int) {}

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
