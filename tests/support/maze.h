// A reproducible maze for flood-fill tests and benchmarks: cells at odd positions of a square
// picture, walls 1 pixel wide, carved by an iterative depth-first walk. open(x, y) is called for
// every passage pixel (the first cell, then for each step the wall pixel passed and the cell
// reached), so every passage is connected to (1, 1).
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"

namespace velmio_test {

template <class Open>
void CarveMaze(int side, uint32_t seed, Open open) {
  const int cells = (side - 1) / 2;
  if (cells <= 0) return;
  std::vector<uint8_t> seen(size_t(cells) * size_t(cells), 0);
  std::vector<kelm::NPOS> stack{{0, 0}};
  seen[0] = 1;
  uint32_t rng = seed;
  auto next = [&rng]() { return rng = rng * 1664525u + 1013904223u, rng >> 8; };
  open(1, 1);
  while (!stack.empty()) {
    const kelm::NPOS c = stack.back();
    const kelm::NPOS dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int options[4], n = 0;
    for (int d = 0; d < 4; ++d) {
      const int nx = c.x + dirs[d].x, ny = c.y + dirs[d].y;
      if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[size_t(ny) * cells + size_t(nx)])
        options[n++] = d;
    }
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const kelm::NPOS d = dirs[options[next() % uint32_t(n)]];
    const kelm::NPOS to{c.x + d.x, c.y + d.y};
    seen[size_t(to.y) * cells + size_t(to.x)] = 1;
    open(2 * c.x + 1 + d.x, 2 * c.y + 1 + d.y);
    open(2 * to.x + 1, 2 * to.y + 1);
    stack.push_back(to);
  }
}

}  // namespace velmio_test
