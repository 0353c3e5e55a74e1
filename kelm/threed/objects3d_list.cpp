#include "kelm/threed/objects3d_list.h"

namespace kelm {

void CObjects3DList::Copy(const CObjects3DList* src) {
  if (src == nullptr || src == this) return;
  list_.clear();
  for (int i = 0; i < src->Num(); ++i) {
    *list_.add(nullptr) = *src->Get(i);
  }
  for (int i = 0; i < list_.sel.num; ++i) *list_.sel.items[i] = src->Selected(i);
  list_.index = src->list_.index;
  list_.sel.index = src->list_.sel.index;
  flag = src->flag;
  cameraCount = src->cameraCount;
  boxCount = src->boxCount;
  planeCount = src->planeCount;
  roofCount = src->roofCount;
  stairwayCount = src->stairwayCount;
}

void CObjects3DList::AfterEdit() {
  const CObject3D* active = Get(Active());
  if (active == nullptr || active->type != PRIMITIVE3D_CAMERA) return;
  list_.index = 0;
  list_.sel.index = 0;
  for (int i = 0; i < list_.sel.num; ++i) *list_.sel.items[i] = i == 0;
}

}  // namespace kelm
