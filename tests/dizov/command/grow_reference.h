// Brute-force grow and shrink of a w x h value grid: the extreme over the square or the disc
// dx * dx + dy * dy <= r * r, outside the grid counting as 0. The reference of the border fill
// and of the layer extend and shrink tests.
#pragma once

#include <algorithm>
#include <vector>

namespace kelm::command_test {

inline std::vector<int> GrowReference(const std::vector<int>& in, int w, int h, int r, bool grow,
                                      bool round) {
  std::vector<int> out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int v = grow ? 0 : 255;
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          if (round && dx * dx + dy * dy > r * r) continue;
          const int px = x + dx, py = y + dy;
          const int s = px < 0 || py < 0 || px >= w || py >= h ? 0 : in[size_t(py * w + px)];
          v = grow ? std::max(v, s) : std::min(v, s);
        }
      }
      out[size_t(y * w + x)] = v;
    }
  }
  return out;
}

}  // namespace kelm::command_test
