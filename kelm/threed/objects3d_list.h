// The 3D objects a 3D vector object shows, owned, with an active object, one selection flag per
// object and five counters of names given so far (the object window numbers new cameras, boxes,
// planes, roofs and stairways by them; the list only copies and stores them). A copy owns its
// own objects, flags, counters and active index.
#pragma once

#include <cstdint>

#include "kelm/base/class_array.h"
#include "kelm/threed/object3d.h"

namespace kelm {

class CObjects3DList {
 public:
  static constexpr int kCapacity = 1024;

  CObjects3DList() = default;
  CObjects3DList(const CObjects3DList&) = delete;
  CObjects3DList& operator=(const CObjects3DList&) = delete;

  // A deep copy of src's objects, flags, counters and active index; null copies nothing.
  void Copy(const CObjects3DList* src);

  int Num() const { return list_.num; }
  // Appends a new object, which becomes the active and only selected one; its index goes to
  // *index when given. Null when the list is full (kCapacity objects).
  CObject3D* Add(int* index = nullptr) { return list_.add(index); }
  CObject3D* Get(int i) const { return i >= 0 && i < Num() ? list_.items[i] : nullptr; }
  bool Selected(int i) const { return i >= 0 && i < list_.sel.num && *list_.sel.items[i]; }
  int Active() const { return list_.index; }
  void SetActive(int i) { list_.index = i; }
  // When the active object is a camera, the first object becomes the active and only selected
  // one: a camera is never left as the object being edited.
  void AfterEdit();

  bool flag = false;  // the list's own switch (shown in the object window)
  int32_t cameraCount = 0;
  int32_t boxCount = 0;
  int32_t planeCount = 0;
  int32_t roofCount = 0;
  int32_t stairwayCount = 0;

 private:
  class_array_sel<CObject3D, kCapacity> list_;
};

}  // namespace kelm
