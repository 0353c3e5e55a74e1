// Stand-in of the canvas time-lapse recorder until recording lands: it keeps the calls the
// document window makes, so the window's side (start, stop, a frame offered each tick) can be
// checked, and records nothing.
#pragma once

#include <string>
#include <vector>

namespace kelm {

class CorvanCanvas;

class CorvanLapse {
 public:
  struct Call {
    std::string what;  // "Begin", "End"
    std::wstring path;
    int width = 0, height = 0, fps = 0;
    bool flags[3] = {};
  };

  bool Begin(const std::wstring& path, int width, int height, int fps, bool a, bool b, bool c) {
    calls.push_back({"Begin", path, width, height, fps, {a, b, c}});
    recording = true;
    return true;
  }
  // A frame offered; counted, not kept, since the window offers one every tick.
  void Add(CorvanCanvas*) { ++adds; }
  void End() {
    if (recording) calls.push_back({"End", {}, 0, 0, 0, {}});
    recording = false;
  }
  bool Recording() const { return recording; }

  std::vector<Call> calls;
  bool recording = false;
  long adds = 0;
};

}  // namespace kelm
