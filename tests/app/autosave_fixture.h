// Shared by the lock, companion and autosave tests: message boxes answered from a script and
// recorded, held keys, a clock that moves only when a test moves it, and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "kelm/base/charcode.h"
#include "kelm/base/sys.h"

namespace velmio_test {

struct ShownBox {
  std::wstring text;
  kelm::NDialog::Type type;
  kelm::NDialog::Button button;
};

// While alive: message boxes take their answers from `answers` (a box without one fails the
// test) and are recorded in `shown`; keys in `held` are down; NTick reads `now`.
class FrameScript {
 public:
  FrameScript() {
    current_ = this;
    kelm::TSysHooks hooks;
    hooks.messageBox = &Box;
    hooks.isKeyDown = &KeyDown;
    oldHooks_ = kelm::GetSysHooks();
    kelm::SetSysHooks(hooks);
    oldTick_ = kelm::SetTickSource(&Tick);
  }
  ~FrameScript() {
    kelm::SetSysHooks(oldHooks_);
    kelm::SetTickSource(oldTick_);
    current_ = nullptr;
  }
  FrameScript(const FrameScript&) = delete;
  FrameScript& operator=(const FrameScript&) = delete;

  std::deque<int> answers;
  std::vector<ShownBox> shown;
  std::set<uint16_t> held;
  static inline std::atomic<uint64_t> now{5000000};

 private:
  static int Box(void*, const std::wstring&, const std::wstring& text, kelm::NDialog::Type type,
                 kelm::NDialog::Button button) {
    current_->shown.push_back({text, type, button});
    if (current_->answers.empty()) {
      ADD_FAILURE() << "unscripted message box: " << kelm::unicode_to_utf8(text);
      return kelm::NDialog::RESULT_CANCEL;
    }
    const int a = current_->answers.front();
    current_->answers.pop_front();
    return a;
  }
  static bool KeyDown(uint16_t key) { return current_->held.count(key) != 0; }
  static uint64_t Tick() { return now.load(); }

  static inline FrameScript* current_ = nullptr;
  kelm::TSysHooks oldHooks_;
  kelm::TTickSource oldTick_;
};

inline bool Exists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(kelm::unicode_to_utf8(path), ec));
}

inline std::string FileBytes(const std::wstring& path) {
  std::ifstream in(kelm::unicode_to_utf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(kelm::unicode_to_utf8(path), std::ios::binary) << bytes;
}

}  // namespace velmio_test
