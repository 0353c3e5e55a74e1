// Whole-image copy of an 8-bit tiled image into a 32-bit one: checked pixel by pixel against the
// copy rule (coverage v becomes opaque-black colour with alpha v), cell kinds and change
// counters against what each kind of cell must do.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/blt_copy_tiled.h"

namespace kelm {
namespace {

// What a source cell is made of.
enum class SrcKind { kTile, kZeroTile, kFlat, kZero };
// What the destination cell holds before the copy.
enum class DstKind { kTile, kFlatColour, kFlatClear };

constexpr int N = 128;

void MakeSource(CImageTile8& s, int c, int r, SrcKind k, std::mt19937& rng) {
  switch (k) {
    case SrcKind::kTile: {
      CImage8* t = s.TileAlloc(c, r);
      ASSERT_NE(t, nullptr);
      // Zero, full and in-between coverage, padding past the image edge included.
      for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) t->PixelSet(x, y, TBpp8{uint8_t(y % 7 == 0 ? 0 : rng())});
      }
      break;
    }
    case SrcKind::kZeroTile:
      ASSERT_NE(s.TileAlloc(c, r), nullptr);  // made from flat 0: all pixels 0
      break;
    case SrcKind::kFlat:
      s.SetTileColor(c, r, TBpp8{uint8_t(1 + rng() % 255)});
      break;
    case SrcKind::kZero:
      break;
  }
}

void MakeDestination(CImageTile32& d, int c, int r, DstKind k, std::mt19937& rng) {
  switch (k) {
    case DstKind::kTile: {
      CImage32* t = d.TileAlloc(c, r);
      ASSERT_NE(t, nullptr);
      for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) t->PixelSet(x, y, TBpp32::FromValue(rng()));
      }
      break;
    }
    case DstKind::kFlatColour:
      d.SetTileColor(c, r, TBpp32::FromValue(rng() | 1u));
      break;
    case DstKind::kFlatClear:
      break;
  }
}

// The copied pixel: black (the default colour) with the coverage as alpha; a flat zero source
// cell reads as the destination's clear colour.
uint32_t Expected(const CImageTile8& s, const CImageTile32& d, int x, int y) {
  const int c = x / N, r = y / N;
  if (s.Tile(c, r) == nullptr && s.Color(c, r).v == 0) return d.ClearColor().Value();
  return uint32_t{s.PixelGet(x, y).v} << 24;
}

std::vector<uint64_t> Counts(const std::vector<TileCounter>& v) {
  std::vector<uint64_t> out;
  for (const TileCounter& k : v) out.push_back(k.count);
  return out;
}

struct CopyTiledGrid {
  std::vector<SrcKind> src;  // per cell, row by row
  std::vector<DstKind> dst;
};

// Copies and checks every pixel, every cell's form and every counter.
void CopyAndCheck(CImageTile8& s, CImageTile32& d, const CopyTiledGrid& g) {
  const std::vector<uint64_t> s0 = Counts(s.Counters()), d0 = Counts(d.Counters());
  ASSERT_TRUE(BltCopyTiled(d, s));

  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      ASSERT_EQ(d.PixelGet(x, y).Value(), Expected(s, d, x, y)) << x << "," << y;
    }
  }
  const std::vector<uint64_t> s1 = Counts(s.Counters()), d1 = Counts(d.Counters());
  for (int i = 0; i < s.Count(); ++i) {
    const int c = i % s.Columns(), r = i / s.Columns();
    const SrcKind sk = g.src[size_t(i)];
    const DstKind dk = g.dst[size_t(i)];
    SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
    const bool srcTiled = sk == SrcKind::kTile || sk == SrcKind::kZeroTile;
    // A source tile is counted as taken; flat source cells are only read.
    EXPECT_EQ(s1[size_t(i)] - s0[size_t(i)], srcTiled ? 1u : 0u);
    if (sk == SrcKind::kZero) {
      EXPECT_EQ(d.Tile(c, r), nullptr);
      EXPECT_EQ(d.Color(c, r), d.ClearColor());
      // Counted only when the cell changed: a tile freed or a colour replaced.
      EXPECT_EQ(d1[size_t(i)] - d0[size_t(i)], dk == DstKind::kFlatClear ? 0u : 1u);
    } else {
      ASSERT_NE(d.Tile(c, r), nullptr);
      EXPECT_EQ(d1[size_t(i)] - d0[size_t(i)], 1u);  // one TileAlloc, new or existing
    }
  }
}

TEST(BltCopyTiled, EveryPairOfCellKinds) {
  const std::vector<SrcKind> sk{SrcKind::kZero, SrcKind::kFlat, SrcKind::kZeroTile,
                                SrcKind::kTile};
  const std::vector<DstKind> dk{DstKind::kTile, DstKind::kFlatColour, DstKind::kFlatClear};
  // 4 x 3 cells, the last column and row partial.
  CImageTile8 s;
  CImageTile32 d;
  ASSERT_TRUE(s.Resize(3 * N + 40, 2 * N + 9));
  ASSERT_TRUE(d.Resize(s.Width(), s.Height()));
  std::mt19937 rng(7);
  CopyTiledGrid g;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      g.src.push_back(sk[size_t(c)]);
      g.dst.push_back(dk[size_t(r)]);
      MakeSource(s, c, r, sk[size_t(c)], rng);
      MakeDestination(d, c, r, dk[size_t(r)], rng);
    }
  }
  CopyAndCheck(s, d, g);

  // Whole tile rows are copied, the pixels past the image edge too (the corner cell is a tile).
  const CImage8* st = s.Tile(3, 2);
  const CImage32* dt = d.Tile(3, 2);
  ASSERT_NE(st, nullptr);
  ASSERT_NE(dt, nullptr);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 5}, {127, 127}, {39, 8}}) {
    EXPECT_EQ(dt->PixelGet(x, y).Value(), uint32_t{st->PixelGet(x, y).v} << 24);
  }
}

TEST(BltCopyTiled, SeededRandomGridsMatchThePixelRule) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    CImageTile8 s;
    CImageTile32 d;
    ASSERT_TRUE(s.Resize(5 * N - 3, 4 * N + 1));
    ASSERT_TRUE(d.Resize(s.Width(), s.Height()));
    CopyTiledGrid g;
    for (int r = 0; r < s.Rows(); ++r) {
      for (int c = 0; c < s.Columns(); ++c) {
        g.src.push_back(SrcKind(rng() % 4));
        g.dst.push_back(DstKind(rng() % 3));
        MakeSource(s, c, r, g.src.back(), rng);
        MakeDestination(d, c, r, g.dst.back(), rng);
      }
    }
    CopyAndCheck(s, d, g);
    // A second copy over the result gives the same pixels and cell forms.
    CopyTiledGrid again = g;
    for (size_t i = 0; i < again.dst.size(); ++i) {
      again.dst[i] = g.src[i] == SrcKind::kZero ? DstKind::kFlatClear : DstKind::kTile;
    }
    CopyAndCheck(s, d, again);
  }
}

TEST(BltCopyTiled, DifferentSizesChangeNothing) {
  struct Case {
    int dw, dh;
  };
  const int w = 2 * N + 5, h = N + 20;
  for (const Case& k : {Case{w, h + 1}, Case{w - 1, h}, Case{w + N, h + N}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << k.dw << "x" << k.dh);
    std::mt19937 rng(11);
    CImageTile8 s;
    CImageTile32 d;
    ASSERT_TRUE(s.Resize(w, h));
    ASSERT_TRUE(d.Resize(k.dw, k.dh));
    MakeSource(s, 0, 0, SrcKind::kTile, rng);
    MakeSource(s, 1, 0, SrcKind::kFlat, rng);
    if (d.Count() > 0) {
      MakeDestination(d, 0, 0, DstKind::kTile, rng);
      MakeDestination(d, 1, 0, DstKind::kFlatColour, rng);
    }
    std::vector<uint32_t> before;
    for (int y = 0; y < d.Height(); ++y) {
      for (int x = 0; x < d.Width(); ++x) before.push_back(d.PixelGet(x, y).Value());
    }
    const std::vector<uint64_t> s0 = Counts(s.Counters()), d0 = Counts(d.Counters());

    EXPECT_FALSE(BltCopyTiled(d, s));

    std::vector<uint32_t> after;
    for (int y = 0; y < d.Height(); ++y) {
      for (int x = 0; x < d.Width(); ++x) after.push_back(d.PixelGet(x, y).Value());
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Counts(s.Counters()), s0);
    EXPECT_EQ(Counts(d.Counters()), d0);
  }
}

}  // namespace
}  // namespace kelm
