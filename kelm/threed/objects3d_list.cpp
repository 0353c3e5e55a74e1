/*
 * Keeps the active index and the selection flags of the object list in step while objects are
 * added, copied and deleted. Add and Duplicate rely on the array class to create the object and
 * select it, and then fill it through CObject3D. The default camera is a flag on the objects
 * themselves, found by scanning, so deleting its holder must hand the flag on. The SceneAdd
 * functions build on Add and finish in Grounded.
 */
#include "kelm/threed/objects3d_list.h"

namespace kelm {

void CObjects3DList::SelectOnly(int i) {
  if (!Valid(i)) return;
  list_.index = i;
  // The flag array has an index of its own, which has to follow the list's.
  list_.sel.index = i;
  for (int k = 0; k < list_.sel.num; ++k) *list_.sel.items[k] = k == i;
}

CObject3D* CObjects3DList::Add(int* index) {
  if (Num() >= kCapacity) {
    for (int k = 0; k < list_.sel.num; ++k) *list_.sel.items[k] = false;
    list_.select_adjust();
    return nullptr;
  }
  return list_.add(index);
}

CObject3D* CObjects3DList::Duplicate(int* index) {
  if (Num() >= kCapacity) return nullptr;
  const int active = Active();
  if (!Valid(active)) return list_.add(active + 1);
  CObject3D* o = list_.add(active + 1);
  o->Copy(Get(active));
  if (index != nullptr) *index = active + 1;
  return o;
}

void CObjects3DList::DeleteActive() {
  const int active = Active();
  if (!Valid(active)) return;
  // Asked before the erase, because afterwards the same index names another object or none.
  const bool wasDefault = DefaultCameraIndex() == active;
  list_.erase(active);  // flag, object, then select_adjust
  if (!wasDefault) return;
  for (int i = 0; i < Num(); ++i) {
    if (Get(i)->type == PRIMITIVE3D_CAMERA) {
      SetDefaultCamera(i);
      return;
    }
  }
}

void CObjects3DList::Clear() {
  list_.clear();
  ClearPrimitiveCount();
}

void CObjects3DList::Copy(const CObjects3DList* src) {
  if (src == this) return;
  Clear();
  if (src == nullptr) return;
  cameraCount = src->cameraCount;
  boxCount = src->boxCount;
  planeCount = src->planeCount;
  roofCount = src->roofCount;
  stairwayCount = src->stairwayCount;
  for (int i = 0; i < src->Num(); ++i) {
    CObject3D* o = Add();
    if (o == nullptr) break;
    o->Copy(src->Get(i));
  }
  // Each Add above made the newest copy active, so src's choice is restored last. If src has no
  // valid active object, this does nothing and the last copy stays active.
  SelectOnly(src->Active());
}

int CObjects3DList::DefaultCameraIndex() const {
  for (int i = 0; i < Num(); ++i) {
    if (Get(i)->type == PRIMITIVE3D_CAMERA && Get(i)->defaultCamera) return i;
  }
  return -1;
}

void CObjects3DList::SetDefaultCamera(int index) {
  for (int i = 0; i < Num(); ++i) {
    // Writing the flag on each camera clears the old holder in the same pass. An index that is not
    // a camera leaves no default at all.
    if (Get(i)->type == PRIMITIVE3D_CAMERA) Get(i)->defaultCamera = i == index;
  }
}

int CObjects3DList::ObjectNum(TPrimitive3D kind) const {
  int n = 0;
  for (int i = 0; i < Num(); ++i) n += Get(i)->type == kind ? 1 : 0;
  return n;
}

void CObjects3DList::AfterEdit() {
  const CObject3D* active = Get(Active());
  if (active == nullptr || active->type != PRIMITIVE3D_CAMERA) return;
  // The active index moves to object 0 whatever its kind; the camera stays in the list.
  SelectOnly(0);
}

int CObjects3DList::StageIndex() const {
  for (int i = 0; i < Num(); ++i) {
    if (Get(i)->IsStage()) return i;
  }
  return -1;
}

void CObjects3DList::ClearPrimitiveCount() {
  cameraCount = boxCount = planeCount = roofCount = stairwayCount = 0;
}

namespace {

// The common ending of the SceneAdd functions: the colour, opaque, and the object grounded.
CObject3D* Grounded(CObject3D* o, TBpp32 color) {
  color.a = 255;
  o->color = color;
  // This measures the face corners, so the caller must have set the shape first.
  o->SetBottom(0);
  return o;
}

}  // namespace

CObject3D* SceneAddBox(CObjects3DList* list, TBpp32 color) {
  CObject3D* o = list->Add();
  if (o == nullptr) return nullptr;
  o->SetBox(100, 100, 100);
  return Grounded(o, color);
}

CObject3D* SceneAddPlane(CObjects3DList* list, TBpp32 color) {
  CObject3D* o = list->Add();
  if (o == nullptr) return nullptr;
  o->SetPlaneXZ(200, 200, 1, 1);
  return Grounded(o, color);
}

CObject3D* SceneAddRoof(CObjects3DList* list, TBpp32 color) {
  CObject3D* o = list->Add();
  if (o == nullptr) return nullptr;
  o->SetRoof(100, 20, 30, 0.5);
  return Grounded(o, color);
}

CObject3D* SceneAddStairway(CObjects3DList* list, TBpp32 color) {
  CObject3D* o = list->Add();
  if (o == nullptr) return nullptr;
  o->SetStairway(100, 20, 20, 5);
  return Grounded(o, color);
}

}  // namespace kelm
