// The pass of a small 64-bit dab's gathered row pieces, every form the processor has, against the
// plain pixel rule over each piece where it lies.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kelm/fill/fill_circle_tiled_util.h"
#include "kelm/pixel/blend_table.h"

namespace kelm {
namespace {

// A channel value drawn to hit the rule's corners: 0, full, near either or any.
uint16_t PiecesChannel(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return uint16_t(rng() % 3);
    case 3: return uint16_t(65535 - rng() % 3);
    default: return uint16_t(rng());
  }
}

// Seeded sets of pieces cut from tile rows of noise: 1 to 40 pieces of 1
// to 40 pixels (every copy length: a 4- or 2-pixel move, the overlapping last one, a single
// pixel), up to the batch's 256 pixels, gaps of at least a pixel between them so that a copy
// back that runs past a piece shows. Opacities 0, 1, full or any, live and dead pixels, opaque
// colours (the walks take no other). Each form must leave the block as the pixel rule over every live pixel does: a
// piece copied in or back to the wrong place or length, a pixel of one piece taken for
// another's, a dead pixel written or a gap touched fails.
TEST(DabPiecesPass, EveryLevelMatchesThePixelRule) {
  std::mt19937 rng(73);
  constexpr int kSide = 128, kRowsOf = 8;  // tile rows, enough for 256 pixels with gaps
  int checked = 0;
  for (int level : {0, 2}) {
    if (!BlendPieces64At(level, nullptr, nullptr, 0, nullptr, nullptr, TBpp64{})) continue;
    for (int c = 0; c < 3000; ++c) {
      std::vector<TBpp64> block(size_t(kSide) * kRowsOf);
      for (TBpp64& p : block) {
        p = TBpp64{PiecesChannel(rng), PiecesChannel(rng), PiecesChannel(rng), PiecesChannel(rng)};
      }
      std::vector<TBpp64> want(block);
      const TBpp64 colour{PiecesChannel(rng), PiecesChannel(rng), PiecesChannel(rng), 65535};
      const int pieces = 1 + int(rng() % 40);
      const int longest = rng() % 4 == 0 ? 40 : 9;
      std::vector<TBpp64*> at;
      std::vector<int> len;
      std::vector<uint32_t> vs;
      std::vector<uint8_t> live;
      int total = 0, row = 0, col = 0;
      for (int i = 0; i < pieces; ++i) {
        const int m = 1 + int(rng() % uint32_t(longest));
        if (total + m > 256) break;
        if (col + m + 1 > kSide) {
          ++row;
          col = 0;
        }
        if (row >= kRowsOf) break;
        col += int(rng() % 3);
        if (col + m > kSide) continue;
        TBpp64* p = block.data() + size_t(row) * kSide + col;
        at.push_back(p);
        len.push_back(m);
        for (int j = 0; j < m; ++j) {
          const uint32_t v = rng() % 4 == 0 ? (rng() % 2 == 0 ? 65535u : rng() % 2) : rng() % 65536;
          const bool on = rng() % 5 != 0;
          vs.push_back(v);
          live.push_back(on ? 1 : 0);
          if (on) {
            PixelSetFastDA_Inline(want.data() + (p - block.data()) + j, colour, uint64_t{v});
          }
        }
        total += m;
        col += m + 1;
      }
      ASSERT_TRUE(BlendPieces64At(level, at.data(), len.data(), int(at.size()), vs.data(),
                                  live.data(), colour));
      ASSERT_EQ(0, std::memcmp(block.data(), want.data(), block.size() * sizeof(TBpp64)))
          << "level " << level << " case " << c << ": " << at.size() << " pieces, " << total
          << " pixels";
      ++checked;
    }
  }
  EXPECT_GE(checked, 3000);
}

// More pixels than the batch holds are refused, with nothing written.
TEST(DabPiecesPass, RefusesMoreThanTheBatchHolds) {
  std::vector<TBpp64> row(300, TBpp64{1, 2, 3, 4});
  const std::vector<TBpp64> before(row);
  TBpp64* at[2] = {row.data(), row.data() + 150};
  const int len[2] = {150, 150};
  std::vector<uint32_t> vs(300, 65535);
  std::vector<uint8_t> live(300, 1);
  EXPECT_FALSE(BlendPieces64At(0, at, len, 2, vs.data(), live.data(), TBpp64{9, 9, 9, 65535}));
  EXPECT_EQ(0, std::memcmp(row.data(), before.data(), row.size() * sizeof(TBpp64)));
}

}  // namespace
}  // namespace kelm
