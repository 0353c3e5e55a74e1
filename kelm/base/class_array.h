// Fixed-capacity arrays of owned element pointers: the layer stack, the selection masks, the
// objects of a vector layer and similar lists.
//
// The slot table of N pointers is allocated once, at construction, and never grows, so an
// element keeps its address for its whole life: every move below moves pointers, never
// elements. Each array keeps a current index (the active layer, the current mask).
//
// class_array_sel adds one selected flag per element, itself held in a class_array<bool, N>
// (`sel`), and keeps two rules after its adds, erases and select_adjust: `sel` has as many flags
// as there are elements, and a non-empty array has its current element selected.
//
// Owners may read and write the public members directly (the engine swaps a layer by
// overwriting its slot and takes the old element over). Moves of whole blocks (`inserts`) are
// not mirrored onto `sel` by class_array_sel: callers apply the same call to `sel` first and
// then to the array, so that the flags travel with their elements.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelm {

namespace class_array_detail {

// Takes the pointer in slot s out and puts it back at slot t, the others keeping their order.
template <class P>
void MoveSlot(P* items, int s, int t) {
  if (t < s) {
    std::rotate(items + t, items + s, items + s + 1);
  } else if (t > s) {
    std::rotate(items + s, items + s + 1, items + t + 1);
  }
}

}  // namespace class_array_detail

template <class T, int N>
class class_array {
  static_assert(N > 0, "an array holds at least one element");

 public:
  static constexpr int kCapacity = N;

  class_array() : items(new T*[N]()) {}
  class_array(const class_array&) = delete;
  class_array& operator=(const class_array&) = delete;
  ~class_array() { clear(); }

  // A new default-constructed element at position p: p outside 0..num-1 appends it at the top.
  // The new element becomes the current one. Null, changing nothing, when the array is full.
  T* add(int p) {
    const int c = num;
    if (c >= N) return nullptr;
    T* e = new T();
    items[c] = e;
    index = c;
    num = c + 1;
    if (p >= 0 && p < c) {
      class_array_detail::MoveSlot(items.get(), c, p);
      index = p;
    }
    return e;
  }

  // Destroys the element at p and closes the gap. The current index keeps its value while it
  // stays inside the array, so erasing below it makes it designate the element that was above.
  bool erase(int p) {
    if (p < 0 || p >= num) return false;
    delete items[p];
    std::copy(items.get() + p + 1, items.get() + num, items.get() + p);
    items[num - 1] = nullptr;
    --num;
    if (index >= num) --index;
    if (index < 0) index = 0;
    return true;
  }

  // Destroys every element, bottom first. The current index is left as it is.
  void clear() {
    for (int i = 0; i < num; ++i) {
      delete items[i];
      items[i] = nullptr;
    }
    num = 0;
  }

  // Moves the block of n elements starting at f so that it lands before the element that had
  // index t (t == num: to the top). The current index becomes the top of the moved block.
  // False, moving nothing, for positions outside the array, an empty block, a block running
  // past the top, or a target so far inside the block that it would land below slot 0.
  bool inserts(int t, int f, int n) {
    if (t < 0 || t == f || num <= 1 || f < 0 || f >= num || t > num) return false;
    if (n < 1 || n > num - f) return false;
    int dest = t;
    if (t >= f) dest = t - n;
    if (dest < 0) return false;
    T** s = items.get();
    if (dest < f) {
      std::rotate(s + dest, s + f, s + f + n);
    } else if (dest > f) {
      std::rotate(s + f, s + f + n, s + dest + n);
    }
    index = dest + n - 1;
    return true;
  }

  // Gathers the listed elements, in list order, into one block before the element that had
  // index t; the others keep their order around it. The current index does not change.
  // The list must name distinct elements of the array (it is normally ascending); any other
  // list, an empty one or an array of fewer than two elements moves nothing and gives false.
  bool inserts(int t, const std::vector<int>& list) {
    const int c = num;
    if (c < 2 || list.empty() || list.size() > static_cast<size_t>(c)) return false;
    std::vector<bool> listed(static_cast<size_t>(c), false);
    for (int i : list) {
      if (i < 0 || i >= c || listed[static_cast<size_t>(i)]) return false;
      listed[static_cast<size_t>(i)] = true;
    }
    const int len = static_cast<int>(list.size());
    std::vector<T*> copy(items.get(), items.get() + c);
    std::fill(items.get(), items.get() + c, nullptr);

    t = std::clamp(t, 0, c);
    if (t >= list[0]) t = std::min(std::max(t - len, 0), c - 1);
    // Only a list that is not ascending can leave the block hanging over the top.
    t = std::min(t, c - len);
    for (int k = 0; k < len; ++k) items[t + k] = copy[static_cast<size_t>(list[k])];

    int next = 0;
    for (int slot = 0; slot < c; ++slot) {
      if (items[slot] != nullptr) continue;
      while (listed[static_cast<size_t>(next)]) ++next;
      items[slot] = copy[static_cast<size_t>(next++)];
    }
    return true;
  }

  int32_t num = 0;
  // N slots; those at num and above are null.
  std::unique_ptr<T*[]> items;
  int32_t index = 0;
};

template <class T, int N>
class class_array_sel : public class_array<T, N> {
  using Base = class_array<T, N>;

 public:
  // Appends a new element, stores its index in *at and makes it the current and only
  // selected element. Null when full; *at is then left alone.
  T* add(int* at) {
    const int c = this->num;
    if (c >= N) return nullptr;
    if (sel.num < N) sel.add(-1);
    if (at != nullptr) *at = c;
    T* e = Base::add(-1);
    SelectOnlyCurrent();
    return e;
  }

  // Inserts a new element at p by the rule of class_array::add and makes it the current and
  // only selected element. Null, changing nothing, when full.
  T* add(int p) {
    if (this->num >= N) return nullptr;
    sel.add(p);
    T* e = Base::add(p);
    SelectOnlyCurrent();
    return e;
  }

  // Removes the element at p together with its flag.
  bool erase(int p) {
    if (p >= 0 && p < sel.num) sel.erase(p);
    const bool erased = Base::erase(p);
    select_adjust();
    return erased;
  }

  // Destroys every element and every flag.
  void clear() {
    sel.clear();
    Base::clear();
  }

  // Moves element s, with its flag, to position t; it becomes the current element. Flags are
  // not touched: callers move the current (selected) element, or normalise afterwards.
  bool insert(int t, int s) {
    if (Movable(t, s, sel.num)) {
      class_array_detail::MoveSlot(sel.items.get(), s, t);
      sel.index = t;
    }
    if (!Movable(t, s, this->num)) return false;
    class_array_detail::MoveSlot(this->items.get(), s, t);
    this->index = t;
    return true;
  }

  // Makes the selection and the current element agree: with nothing selected the current
  // element alone becomes selected; with the current element deselected, the topmost selected
  // element becomes current. The flags' own index follows as the anchor of range selections.
  void select_adjust() {
    const int n = this->num;
    const int m = sel.num;
    if (n == 0) return;
    const int cur = this->index;
    bool any = false;
    for (int i = 0; i < m && !any; ++i) any = Flag(i);
    if (!any && cur >= 0 && cur < n) {
      if (cur < m) sel.index = cur;
      for (int i = 0; i < m; ++i) *sel.items[i] = false;
      if (cur < m) *sel.items[cur] = true;
      return;
    }
    if (cur >= 0 && cur < m && Flag(cur)) return;
    for (int k = std::min(n, m); k >= 1; --k) {
      if (Flag(k - 1)) {
        this->index = k - 1;
        sel.index = k - 1;
        return;
      }
    }
  }

  class_array<bool, N> sel;

 private:
  static bool Movable(int t, int s, int count) {
    return t >= 0 && t != s && count > 1 && s >= 0 && s < count && t < count;
  }
  bool Flag(int i) const { return *sel.items[i]; }
  void SelectOnlyCurrent() {
    for (int i = 0; i < sel.num; ++i) *sel.items[i] = false;
    select_adjust();
  }
};

}  // namespace kelm
