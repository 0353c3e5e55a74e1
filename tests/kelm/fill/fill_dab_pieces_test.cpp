// The pass of a small 64-bit dab's gathered row pieces, every form the processor has, against the
// plain pixel rule over each piece where it lies; and the walk's check that every tile would take
// the dab's shared shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "circle_test_util.h"
#include "kelm/fill/fill_circle_small_shape.h"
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

// Centres at decimal fractions near the corner of four tiles: 128.2 - 128 is 0.19999999999998863,
// so the tile to the right of x = 128 floors 5 (x - 128) to 0 where the dab's shape floors 5 x
// to 641: that tile's own key is not the shape's moved, and tile by tile it builds a shape of its
// own. The walk across the tiles must then refuse the dab, leaving every tile as it was; where
// every tile's key fits it must give the tile by tile pixels. Both kinds of centre are in the
// table, on either axis. A walk that took the x or the y parts of a tile's key on trust fails.
TEST(DabPiecesPass, WalkTakesOnlyDabsWhoseTilesShareTheShape) {
  const double kCentres[] = {128.2, 128.6, 127.8, 128.0, 128.125, 129.2};
  constexpr size_t kBytes = size_t(128) * 128 * sizeof(TBpp64);
  int walked = 0, refused = 0;
  for (double r : {2.6, 8.3}) {
    for (double x : kCentres) {
      for (double y : kCentres) {
        CCircleInfo<TBpp64> info;
        info.color = TBpp64{1000, 30000, 60000, 65535};
        info.alpha = 40000;
        const int N = circle_detail::SampleGrid(info.sample);
        const NRECT box(int(std::floor(x - r)) - 1, int(std::floor(y - r)) - 1,
                        int(2 * r) + 4, int(2 * r) + 4);
        const CSmallDabShape* shape = SmallDabShape(x, y, r, N);
        std::vector<CFillCircleTiledParam> prms;
        std::vector<CImage64> walk, tileByTile;
        bool fits = true;
        for (int cell = 0; cell < 4; ++cell) {
          CFillCircleTiledParam prm =
              circle_test::CellRecord(cell & 1, cell >> 1, CCirclePos{x, y, r}, box);
          prm.shape = shape;
          CSmallDabShape::Key local =
              CSmallDabShape::Key::Of(x - prm.tileX, y - prm.tileY, r, N);
          local.fxN += int64_t{N} * prm.tileX;
          local.fx8 += 8 * int64_t{prm.tileX};
          local.fyN += int64_t{N} * prm.tileY;
          local.fy8 += 8 * int64_t{prm.tileY};
          fits = fits && local == shape->key;
          prms.push_back(prm);
          CImage64 tile(128, 128);
          for (int i = 0; i < 128 * 128; ++i) {
            tile.Pixels()[i] = TBpp64{uint16_t(i * 7), uint16_t(i * 13), uint16_t(i), uint16_t(i * 31)};
          }
          tileByTile.push_back(tile);
          walk.push_back(std::move(tile));
        }
        std::vector<CImage64*> tiles;
        std::vector<const CFillCircleTiledParam*> ptrs;
        for (size_t i = 0; i < prms.size(); ++i) {
          tiles.push_back(&walk[i]);
          ptrs.push_back(&prms[i]);
        }
        const bool took = CFillCircleTiledUtil::FillSmallRows(&info, tiles.data(), ptrs.data(), 4);
        ASSERT_EQ(fits, took) << "r " << r << " centre " << x << "," << y;
        (took ? walked : refused) += 1;
        for (size_t i = 0; i < prms.size(); ++i) {
          if (took) CFillCircleTiledUtil::FillSmall(&info, &tileByTile[i], prms[i]);
          ASSERT_EQ(0, std::memcmp(walk[i].Pixels(), tileByTile[i].Pixels(), kBytes))
              << "r " << r << " centre " << x << "," << y << " tile " << i
              << (took ? ": walked" : ": refused, yet changed");
        }
      }
    }
  }
  EXPECT_GE(walked, 4);
  EXPECT_GE(refused, 20);
}

}  // namespace
}  // namespace kelm
