// The 3D objects a 3D vector object shows, owned, with an active object, one selection flag per
// object and five counters of names given so far (the 3D object window numbers new cameras,
// boxes, planes, roofs and stairways by them; the list only zeroes, copies and stores them).
// After every change the active object, when there is one, is selected.
#pragma once

#include <cstdint>

#include "kelm/base/class_array.h"
#include "kelm/image/pixel_types.h"
#include "kelm/threed/object3d.h"

namespace kelm {

class CObjects3DList {
 public:
  static constexpr int kCapacity = 1024;

  CObjects3DList() = default;
  CObjects3DList(const CObjects3DList&) = delete;
  CObjects3DList& operator=(const CObjects3DList&) = delete;

  int Num() const { return list_.num; }
  CObject3D* Get(int i) const { return i >= 0 && i < Num() ? list_.items[i] : nullptr; }
  bool Selected(int i) const { return i >= 0 && i < list_.sel.num && *list_.sel.items[i]; }
  void SetSelected(int i, bool on) {
    if (i >= 0 && i < list_.sel.num) *list_.sel.items[i] = on;
  }
  int Active() const { return list_.index; }
  void SetActive(int i) { list_.index = i; }
  // Makes i the active and only selected object (nothing for an invalid index).
  void SelectOnly(int i);

  // Appends a new object, which becomes the active and only selected one; its index goes to
  // *index when given. When the list is full: null, and only the selection changes (all flags
  // cleared, the active object selected again).
  CObject3D* Add(int* index = nullptr);
  // A copy of the active object right behind it, active and alone selected; its index goes to
  // *index. Without a valid active object an empty object is inserted at active + 1 (appended
  // when that is outside the list) and *index is left. Null when full.
  CObject3D* Duplicate(int* index = nullptr);
  // Deletes the active object; a deleted default camera passes the role to the first camera.
  void DeleteActive();
  // Deletes every object and zeroes the counters; the active index keeps its value.
  void Clear();
  // Clears, then takes src's counters and copies of its objects; src's active object becomes
  // the active and only selected one. Null leaves the list cleared.
  void Copy(const CObjects3DList* src);
  // Moves object `from`, with its selection flag, to index `to`, the others keeping their
  // order; `to` becomes the active index. False, moving nothing, for to < 0, to == from, fewer
  // than two objects or an index outside the list.
  bool Insert(int to, int from) { return list_.insert(to, from); }
  int DefaultCameraIndex() const;  // the first default camera, or -1
  void SetDefaultCamera(int index);
  int ObjectNum(TPrimitive3D kind) const;
  // When the active object is a camera, object 0 becomes the active and only selected one: a
  // camera is never left as the object being edited.
  void AfterEdit();
  int StageIndex() const;  // the first stage, or -1
  void ClearPrimitiveCount();

  int32_t cameraCount = 0;
  int32_t boxCount = 0;
  int32_t planeCount = 0;
  int32_t roofCount = 0;
  int32_t stairwayCount = 0;

 private:
  bool Valid(int i) const { return i >= 0 && i < Num(); }

  class_array_sel<CObject3D, kCapacity> list_;
};

// New primitives of default size standing on the ground at the origin, in color (alpha 255),
// active and alone selected; null when the list is full. The caller names and counts them.
CObject3D* SceneAddBox(CObjects3DList* list, TBpp32 color);
CObject3D* SceneAddPlane(CObjects3DList* list, TBpp32 color);  // not a stage
CObject3D* SceneAddRoof(CObjects3DList* list, TBpp32 color);
CObject3D* SceneAddStairway(CObjects3DList* list, TBpp32 color);

}  // namespace kelm
