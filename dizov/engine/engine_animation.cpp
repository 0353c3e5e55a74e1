#include "dizov/engine/engine_animation.h"

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"

namespace kelm {

CDizovEngineAnimation::CDizovEngineAnimation(CDizovEngine* engine_) : engine(engine_) {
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
  for (int k = 0; k < i; ++k) n += engine->LayerAt(k)->NoParent() ? 1 : 0;
  return n;
}

std::vector<int> CDizovEngineAnimation::GetFrameLayerIndex() const {
  std::vector<int> list;
  for (int i = 0; i < engine->LayerNum(); ++i) {
    const int r = engine->RootLayerIndex(i);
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
    const int64_t j = int64_t(k) + step;
    return j >= 0 && j < int64_t(list.size()) ? list[size_t(j)] : -1;
  }
  return -1;
}

int CDizovEngineAnimation::NextIndex() const { return Neighbour(1); }
int CDizovEngineAnimation::PrevIndex() const { return Neighbour(-1); }

}  // namespace kelm
