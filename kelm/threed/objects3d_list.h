// The 3D objects a 3D vector object shows, owned. This stand-in keeps only what the document
// model relies on: it starts empty, and a copy owns its own objects, flags and active index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kelm {

// One object of a scene; its geometry is not modelled yet.
class CObject3D {
 public:
  bool visible = true;
};

class CObjects3DList {
 public:
  static constexpr int kCapacity = 1024;

  CObjects3DList() = default;
  CObjects3DList(const CObjects3DList&) = delete;
  CObjects3DList& operator=(const CObjects3DList&) = delete;

  // A deep copy of src's objects, flags and active index; null copies nothing.
  void Copy(const CObjects3DList* src);

  int Num() const { return int(objects_.size()); }
  // Null when the list is full (kCapacity objects).
  CObject3D* Add();
  CObject3D* Get(int i) const {
    return i >= 0 && i < Num() ? objects_[size_t(i)].get() : nullptr;
  }
  int Active() const { return active_; }
  void SetActive(int i) { active_ = i; }
  bool flag = false;  // the list's own switch (shown in the object window)

 private:
  std::vector<std::unique_ptr<CObject3D>> objects_;
  int32_t active_ = 0;
};

}  // namespace kelm
