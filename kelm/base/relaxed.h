// A value that one thread writes and others read without ordering: the interface thread changes
// shared settings while the stroke worker reads them. Plain fields would be a data race; relaxed
// atomics cost nothing on x86-64 and keep the fields readable and assignable like plain ones.
#pragma once

#include <atomic>

namespace kelm {

template <class T>
class CRelaxed {
 public:
  constexpr CRelaxed() noexcept : v_{} {}
  constexpr CRelaxed(T v) noexcept : v_(v) {}  // NOLINT: converts like the plain field it replaces
  CRelaxed(const CRelaxed& o) noexcept : v_(o.load()) {}
  CRelaxed& operator=(const CRelaxed& o) noexcept {
    store(o.load());
    return *this;
  }
  CRelaxed& operator=(T v) noexcept {
    store(v);
    return *this;
  }
  operator T() const noexcept { return load(); }  // NOLINT

  T load() const noexcept { return v_.load(std::memory_order_relaxed); }
  void store(T v) noexcept { v_.store(v, std::memory_order_relaxed); }

 private:
  std::atomic<T> v_;
};

}  // namespace kelm
