// The cancel of the running long operation, shared between threads. The thread that shows the
// progress owns it: its Cancel button sets it there, and reports arrive from that thread and from
// workers (the stroke worker replays undo and redo through the same callback), which may only
// read it.
#pragma once

#include <atomic>
#include <thread>

namespace kelm {

class CProgressCancel {
 public:
  // Owned by the constructing thread.
  CProgressCancel() = default;
  CProgressCancel(const CProgressCancel&) = delete;
  CProgressCancel& operator=(const CProgressCancel&) = delete;

  void Set() { cancelled_.store(true, std::memory_order_release); }
  void Clear() { cancelled_.store(false, std::memory_order_release); }
  bool IsSet() const { return cancelled_.load(std::memory_order_acquire); }
  // A report from any other thread must not touch the owner's windows.
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

 private:
  std::atomic<bool> cancelled_{false};
  const std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace kelm
