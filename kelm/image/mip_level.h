// The size of a mipmap level, shared by every pyramid of the program (layer images, masks,
// effect buffers, vector render buffers, selections): level k of a w x h base is
// trunc(w / 2^k) x trunc(h / 2^k), each rounded up to an even number and at least 1, always
// computed from the base size and never from the level above (1000 x 600 gives 500 x 300,
// 250 x 150, 126 x 76, 62 x 38, 32 x 18, 16 x 10, 8 x 4, 4 x 2, 2 x 2, 1 x 1).
#pragma once

namespace kelm {

// Level k (0 = the base itself) of one side; negative sides count as 0.
constexpr int MipLevelSide(int side, int k) {
  if (k <= 0) return side;
  const int n = side <= 0 || k > 30 ? 0 : side >> k;
  const int even = n + (n & 1);
  return even < 1 ? 1 : even;
}

// Both sides of level k.
constexpr void MipLevelSize(int w, int h, int k, int* levelW, int* levelH) {
  *levelW = MipLevelSide(w, k);
  *levelH = MipLevelSide(h, k);
}

}  // namespace kelm
