#include "kelm/threed/objects3d_list.h"

namespace kelm {

void CObjects3DList::Copy(const CObjects3DList* src) {
  if (src == nullptr || src == this) return;
  objects_.clear();
  objects_.reserve(src->objects_.size());
  for (const auto& o : src->objects_) objects_.push_back(std::make_unique<CObject3D>(*o));
  active_ = src->active_;
  flag = src->flag;
}

CObject3D* CObjects3DList::Add() {
  if (Num() >= kCapacity) return nullptr;
  objects_.push_back(std::make_unique<CObject3D>());
  return objects_.back().get();
}

}  // namespace kelm
