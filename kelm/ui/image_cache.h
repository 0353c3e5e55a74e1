// A fixed number of rendered images under 64-bit keys, replaced least recently used first: the
// gradient list keeps its rendered rows here. A slot's stamp is the use counter at its last hit or
// store; free slots go before any used one, and among used slots the first smallest stamp goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelm {

template <class I, class K>
class CImageCache {
 public:
  CImageCache() { Resize(); }

  // Takes effect at the next Resize; at least one slot.
  void SetCapacity(uint64_t capacity) { capacity_ = capacity < 1 ? 1 : capacity; }
  uint64_t Capacity() const { return capacity_; }

  // Every slot free with a 1 x 1 image, the use counter back at 0.
  void Resize() {
    counter_ = 0;
    const size_t n = size_t(capacity_);
    used_.assign(n, false);
    keys_.assign(n, K{});
    stamps_.assign(n, 0);
    images_ = std::vector<I>(n);
  }

  // The image stored under key, its stamp refreshed; null when no used slot holds the key.
  I* Find(K key) {
    for (size_t i = 0; i < used_.size(); ++i) {
      if (used_[i] && keys_[i] == key) {
        stamps_[i] = counter_++;
        return &images_[i];
      }
    }
    return nullptr;
  }

  // A copy of image under key in the first free slot, or in the least recently used one when all
  // are taken; the stored copy.
  I* Store(K key, const I& image) {
    size_t slot = used_.size();
    for (size_t i = 0; i < used_.size(); ++i) {
      if (!used_[i]) {
        slot = i;
        break;
      }
    }
    if (slot == used_.size()) {
      slot = 0;
      for (size_t i = 1; i < stamps_.size(); ++i) {
        if (stamps_[i] < stamps_[slot]) slot = i;
      }
    }
    used_[slot] = true;
    keys_[slot] = key;
    images_[slot].Copy(image);
    stamps_[slot] = counter_++;
    return &images_[slot];
  }

  void Clear() {
    for (size_t i = 0; i < used_.size(); ++i) Free(i);
  }
  void Clear(K key) {
    for (size_t i = 0; i < used_.size(); ++i) {
      if (used_[i] && keys_[i] == key) Free(i);
    }
  }

  size_t Slots() const { return used_.size(); }
  bool Used(size_t slot) const { return slot < used_.size() && used_[slot]; }
  K Key(size_t slot) const { return keys_[slot]; }
  uint64_t Stamp(size_t slot) const { return stamps_[slot]; }

 private:
  void Free(size_t slot) {
    used_[slot] = false;
    images_[slot].Resize(1, 1);
  }

  uint64_t capacity_ = 1;
  std::vector<bool> used_;
  std::vector<K> keys_;
  std::vector<I> images_;
  std::vector<uint64_t> stamps_;
  uint64_t counter_ = 0;
};

}  // namespace kelm
