// The lift's tile-direct blits against the cached rectangle blit they stand in for: for every
// pair and kernel the lift and the restore use, over placements aligned to the cells, ragged,
// negative and partly or wholly outside, onto destinations of every kind of cell (flat 0, flat
// in a colour, tiles with leading empty rows, all-zero tiles), the pixels, which cells hold
// tiles, the flat colours and the change counters are the same, with counting on and frozen;
// a twin filled as the blit goes equals a cell-by-cell copy of the result; a cell reported
// cleared lies inside the destination and holds no pixel of any alpha; the lift's keep folded
// into the twin's copy gives the twin and its pyramid that the passes one after the other give;
// the restore's copy done by moving tiles leaves what the copy leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "dizov/view/view_floating_blit.h"
#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/dizov/view/view_floating_record.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace floating_blit_test {

// Pixels with the values the kernels treat apart: 0, full, alpha 0 under a colour.
TBpp32 Pick(std::mt19937& g, TBpp32*) {
  const uint32_t v = uint32_t(g());
  switch (v % 4) {
    case 0: return TBpp32{};
    case 1: return TBpp32::FromValue(v | 0xFF000000u);
    case 2: return TBpp32::FromValue(v & 0x00FFFFFFu);
    default: return TBpp32::FromValue(uint32_t(g()));
  }
}
TBpp64 Pick(std::mt19937& g, TBpp64*) {
  const uint64_t v = uint64_t(g()) << 32 | g();
  const uint16_t a = v % 4 == 0 ? 0 : v % 4 == 1 ? 65535 : uint16_t(v >> 48);
  return v % 5 == 0 ? TBpp64{} : TBpp64{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 32), a};
}
TBpp16 Pick(std::mt19937& g, TBpp16*) {
  const uint32_t v = uint32_t(g());
  return TBpp16{uint16_t(v % 3 == 0 ? 0 : v % 3 == 1 ? 65535 : v >> 8)};
}
TBpp8 Pick(std::mt19937& g, TBpp8*) {
  const uint32_t v = uint32_t(g());
  return TBpp8{uint8_t(v % 3 == 0 ? 0 : v % 3 == 1 ? 255 : v >> 8)};
}
TBpp1 Pick(std::mt19937& g, TBpp1*) { return TBpp1{uint8_t(g() & 1)}; }

// The flat colour that a cell of kind 1 takes: full for the selection's coverage (what keep
// leaves alone), some colour elsewhere.
template <class P>
P Special() {
  P p{};
  SetDefaultFillColor(p);
  return p;
}

// A w x h image whose cells cycle through: flat 0, flat special, flat random, random tile,
// tile whose first rows are all zero, all-zero tile, tile of rows wholly special, wholly 0 or
// random. The seed decides the order.
template <class Img>
void Build(Img& img, int w, int h, uint32_t seed) {
  using P = typename Img::PixelType;
  constexpr int N = Img::kTileSize;
  std::mt19937 g(seed);
  img.Resize(w, h);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) {
      const int kind = int(g() % 7);
      if (kind == 1) img.SetTileColor(c, r, Special<P>());
      if (kind == 2) img.SetTileColor(c, r, Pick(g, static_cast<P*>(nullptr)));
      if (kind == 5) img.TileAlloc(c, r);
      if (kind == 6) {
        // Rows wholly special, wholly 0 or random, with the cell's tile made first.
        img.TileAlloc(c, r);
        for (int y = r * N; y < std::min(h, r * N + N); ++y) {
          const uint32_t rowKind = g() % 3;
          for (int x = c * N; x < std::min(w, c * N + N); ++x)
            img.PixelSet(x, y, rowKind == 0 ? Special<P>() : rowKind == 1 ? P{} : Pick(g, static_cast<P*>(nullptr)));
        }
        continue;
      }
      if (kind != 3 && kind != 4) continue;
      const int firstRow = kind == 4 ? int(g() % N) : 0;
      for (int y = r * N + firstRow; y < std::min(h, r * N + N); ++y)
        for (int x = c * N; x < std::min(w, c * N + N); ++x)
          img.PixelSet(x, y, Pick(g, static_cast<P*>(nullptr)));
    }
}

template <class Img>
std::vector<uint8_t> Record(const Img& img) {
  std::vector<uint8_t> out;
  floating_test::RecordCells(img, out);
  return out;
}

// Whether every pixel of a tile's block, beyond the image's edge too, is of alpha 0 (value 0
// for depths without alpha).
template <class T>
bool BlockClear(const T& t) {
  if constexpr (std::is_same_v<typename T::Pixel, TBpp1>) return false;  // never reported cleared
  for (int y = 0; y < t.Height(); ++y) {
    const auto* row = reinterpret_cast<const typename T::Pixel*>(
        reinterpret_cast<const uint8_t*>(t.Pixels()) + size_t(y) * size_t(t.BytesPerRow()));
    for (int x = 0; x < t.Width(); ++x) {
      if constexpr (requires { row[x].a; }) {
        if (row[x].a != 0) return false;
      } else {
        if (row[x].v != 0) return false;
      }
    }
  }
  return true;
}

// Destination 300 x 260 and source 420 x 330, both ragged; placements of the source.
struct TPlace {
  int x, y;
};
constexpr TPlace kPlaces[] = {{0, 0},     {128, -128}, {-128, 0}, {-37, 45}, {5, 200},
                              {127, 1},   {64, 64},    {250, -300}, {-300, 0}, {100, 129}};

// clears: whether some cell must be reported cleared over the placements of each type.
template <class D, class S>
void CompareWithCached(std::initializer_list<TBltType> types, const char* name, bool clears = false) {
  using DP = typename D::PixelType;
  constexpr int N = D::kTileSize;
  int seed = 1;
  for (const TBltType type : types) {
    int clearedCells = 0;
    for (const TPlace& at : kPlaces)
      for (const bool frozen : {false, true}) {
        SCOPED_TRACE(std::string(name) + " type " + std::to_string(int(type)) + " at " +
                     std::to_string(at.x) + "," + std::to_string(at.y) + (frozen ? " frozen" : ""));
        ++seed;
        S src;
        Build(src, 420, 330, uint32_t(seed) * 7919u);
        D cached, direct;
        Build(cached, 300, 260, uint32_t(seed));
        Build(direct, 300, 260, uint32_t(seed));
        cached.SetNoCount(frozen);
        direct.SetNoCount(frozen);
        CBltInfo<DP> info;
        info.type = type;
        info.cacheSlot = 0;
        SetDefaultFillColor(info.color);
        BltRect(&info, cached, at.x, at.y, src, 0, 0, src.Width(), src.Height());
        // The twin, copied cell by cell as the blit goes, against a copy made afterwards.
        D twin, copied;
        twin.Resize(direct.Width(), direct.Height());
        copied.Resize(cached.Width(), cached.Height());
        std::vector<char> cleared;
        FloatingBlit(direct, at.x, at.y, src, type, &twin, &cleared);
        EXPECT_TRUE(Record(direct) == Record(cached));
        for (int r = 0; r < cached.Rows(); ++r)
          for (int c = 0; c < cached.Columns(); ++c) copied.CopyTile(c, r, cached);
        EXPECT_TRUE(Record(twin) == Record(copied)) << "twin";
        ASSERT_EQ(cleared.size(), size_t(direct.Count()));
        for (int r = 0; r < direct.Rows(); ++r)
          for (int c = 0; c < direct.Columns(); ++c) {
            if (cleared[size_t(direct.CellIndex(c, r))] == 0) continue;
            ++clearedCells;
            EXPECT_TRUE((c + 1) * N <= direct.Width() && (r + 1) * N <= direct.Height()) << c << "," << r;
            if (const auto* t = direct.Tile(c, r)) {
              EXPECT_TRUE(BlockClear(*t)) << "cell " << c << "," << r;
            }
          }
      }
    if (clears) {
      EXPECT_GT(clearedCells, 0) << name << " type " << int(type);
    }
  }
}

TEST(ViewFloatingBlit, SameAsCachedBlitForCopiesAndBackups) {
  CompareWithCached<CImageTile32, CImageTile32>({BLT_OR, BLT_COPY}, "32 <- 32");
  CompareWithCached<CImageTile64, CImageTile64>({BLT_OR, BLT_COPY}, "64 <- 64");
  CompareWithCached<CImageTile16, CImageTile16>({BLT_OR, BLT_COPY}, "16 <- 16");
  CompareWithCached<CImageTile8, CImageTile8>({BLT_OR, BLT_COPY}, "8 <- 8");
  CompareWithCached<CImageTile1, CImageTile1>({BLT_OR, BLT_COPY}, "1 <- 1");
}

TEST(ViewFloatingBlit, SameAsCachedBlitForKeepAndCut) {
  CompareWithCached<CImageTile32, CImageTile8>({BLT_SUB_ALPHA_I, BLT_SUB_ALPHA}, "32 <- 8", true);
  CompareWithCached<CImageTile64, CImageTile8>({BLT_SUB_ALPHA_I, BLT_SUB_ALPHA}, "64 <- 8", true);
  CompareWithCached<CImageTile8, CImageTile8>({BLT_SUB_I, BLT_SUB}, "8 <- 8", true);
  CompareWithCached<CImageTile1, CImageTile8>({BLT_SUB_I, BLT_SUB}, "1 <- 8");
  CompareWithCached<CImageTile16, CImageTile8>({BLT_SUB_I, BLT_SUB}, "16 <- 8", true);
}

// The lift's copy with the keep folded in: the backup blit (or onto an empty image) with a twin,
// level 1 of a pyramid over the twin, and the keep through a selection worked on each group of
// twin cells before its level-1 quarters. Where the blit reaches every cell the twin equals a
// cell copy of the backup kept by the cached blit, and the pyramid (the update finishing the
// levels) equals one updated over that afterwards, counters included; elsewhere nothing is
// folded and the twin is the plain copy, left for the caller's own keep.
template <class D>
void CompareKeepFolded(TBltType keepType, const char* name) {
  using DP = typename D::PixelType;
  using Mip = CMipmapTile<D, D, 10>;
  struct Case {
    TPlace layer, select;
    bool folds;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, true},        {{-37, -45}, {-45, 70}, true}, {{-120, -70}, {130, -200}, true},
      {{0, 0}, {-300, 0}, true},     {{-128, 0}, {5, 7}, true},     {{40, 3}, {-400, 0}, true},
      {{130, 0}, {0, 0}, false},     {{0, 140}, {-45, 70}, false},
  };
  int seed = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(name) + " layer at " + std::to_string(k.layer.x) + "," + std::to_string(k.layer.y) +
                 ", selection at " + std::to_string(k.select.x) + "," + std::to_string(k.select.y));
    ++seed;
    D layer;
    Build(layer, 420, 330, uint32_t(seed) * 7919u);
    CImageTile8 sel;
    Build(sel, 380, 300, uint32_t(seed) * 31u);
    // The cached forms one after the other: backup, cell copy, keep, pyramid.
    D cached, copied;
    cached.Resize(300, 260);
    copied.Resize(300, 260);
    CBltInfo<DP> info;
    info.type = BLT_OR;
    info.cacheSlot = 0;
    SetDefaultFillColor(info.color);
    BltRect(&info, cached, k.layer.x, k.layer.y, layer, 0, 0, layer.Width(), layer.Height());
    for (int r = 0; r < cached.Rows(); ++r)
      for (int c = 0; c < cached.Columns(); ++c) copied.CopyTile(c, r, cached);
    D plain;
    plain.Resize(300, 260);
    for (int r = 0; r < cached.Rows(); ++r)
      for (int c = 0; c < cached.Columns(); ++c) plain.CopyTile(c, r, cached);
    info.type = keepType;
    BltRect(&info, copied, k.select.x, k.select.y, sel, 0, 0, sel.Width(), sel.Height());
    Mip reference;
    reference.source = &copied;
    reference.ResizeLevels();
    CMipmapBoost::UpdateMT(reference);

    D direct, twin;
    direct.Resize(300, 260);
    twin.Resize(300, 260);
    Mip mip;
    mip.source = &twin;
    mip.ResizeLevels();
    std::vector<char> known;
    const CFloatingTwinKeep keep{&sel, k.select.x, k.select.y, keepType};
    const bool folded = FloatingBlit(direct, k.layer.x, k.layer.y, layer, BLT_OR, &twin, &known, mip.Level(1), &keep);
    EXPECT_EQ(folded, k.folds);
    EXPECT_TRUE(Record(direct) == Record(cached)) << "backup";
    if (!folded) {
      EXPECT_TRUE(Record(twin) == Record(plain)) << "twin, not folded";
      continue;
    }
    EXPECT_TRUE(Record(twin) == Record(copied)) << "twin";
    {
      const CMipmapBoostKnownCells done(&twin, &known);
      CMipmapBoost::UpdateMT(mip);
    }
    for (int level = 1; level <= 10; ++level)
      EXPECT_TRUE(Record(*mip.Level(level)) == Record(*reference.Level(level))) << "level " << level;
  }
}

TEST(ViewFloatingBlit, KeepFoldedIntoTheTwinBeforeLevelOne) {
  CompareKeepFolded<CImageTile32>(BLT_SUB_ALPHA_I, "32");
  CompareKeepFolded<CImageTile64>(BLT_SUB_ALPHA_I, "64");
  CompareKeepFolded<CImageTile8>(BLT_SUB_I, "8");
}

// The restore's copy done by moving tiles: over every placement, onto destinations of every kind
// of cell, with counting on and frozen, with and without level 1 made as it goes, the destination,
// the cells reported and level 1 are what the copy leaves. Where the placement lines up with the
// cells some tiles must really change hands (else the test would compare the copy with itself).
template <class Img>
void CompareMoveWithCopy(const char* name) {
  using Mip = CMipmapTile<Img, Img, 10>;
  constexpr bool kLevels = !std::is_same_v<Img, CImageTile1>;
  int seed = 300, moved = 0;
  for (const TPlace& at : kPlaces)
    for (const bool frozen : {false, true})
      for (const bool withLevel : {false, true}) {
        if (withLevel && !kLevels) continue;
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                     (frozen ? " frozen" : "") + (withLevel ? " with level 1" : ""));
        ++seed;
        Img srcCopied, srcMoved, copied, direct;
        Build(srcCopied, 420, 330, uint32_t(seed) * 7919u);
        Build(srcMoved, 420, 330, uint32_t(seed) * 7919u);
        Build(copied, 300, 260, uint32_t(seed));
        Build(direct, 300, 260, uint32_t(seed));
        copied.SetNoCount(frozen);
        direct.SetNoCount(frozen);
        Mip mipCopied, mipMoved;
        mipCopied.source = &copied;
        mipMoved.source = &direct;
        mipCopied.ResizeLevels();
        mipMoved.ResizeLevels();
        if constexpr (kLevels) {
          CMipmapBoost::UpdateMT(mipCopied);
          CMipmapBoost::UpdateMT(mipMoved);
        }
        std::vector<const void*> tiles;
        for (int i = 0; i < srcMoved.Count(); ++i)
          if (srcMoved.TileAt(i) != nullptr) tiles.push_back(srcMoved.TileAt(i));
        std::vector<char> knownCopied, knownMoved;
        const bool madeCopied = FloatingBlit(copied, at.x, at.y, srcCopied, BLT_COPY, static_cast<Img*>(nullptr),
                                             &knownCopied, withLevel ? mipCopied.Level(1) : nullptr);
        const bool madeMoved =
            FloatingMove(direct, at.x, at.y, srcMoved, &knownMoved, withLevel ? mipMoved.Level(1) : nullptr);
        EXPECT_EQ(madeMoved, madeCopied);
        EXPECT_TRUE(Record(direct) == Record(copied));
        EXPECT_TRUE(knownMoved == knownCopied) << "cells reported";
        if constexpr (kLevels) {
          EXPECT_TRUE(Record(*mipMoved.Level(1)) == Record(*mipCopied.Level(1))) << "level 1";
        }
        for (int i = 0; i < direct.Count(); ++i)
          moved += std::find(tiles.begin(), tiles.end(), direct.TileAt(i)) != tiles.end();
      }
  EXPECT_GT(moved, 0) << name << ": no tile moved";
}

TEST(ViewFloatingBlit, MoveLeavesWhatTheCopyLeaves) {
  CompareMoveWithCopy<CImageTile64>("64");
  CompareMoveWithCopy<CImageTile32>("32");
  CompareMoveWithCopy<CImageTile16>("16");
  CompareMoveWithCopy<CImageTile8>("8");
  CompareMoveWithCopy<CImageTile1>("1");
}

// Rows of cells claimed by the threads: the same at thread limits 1, 2 and 16 with every batch
// handed out (the 2 x 2 groups that make level 1 are held by the lift's threads tests).
TEST(ViewFloatingBlitThreads, SameAtEveryThreadLimit) {
  const int64_t old = NSetRunSerialBelowNs(0);
  auto run = [](int threads, TBltType type) {
    testing_threads::ThreadLimit limit(threads);
    CImageTile8 sel;
    Build(sel, 700, 600, 5);
    CImageTile32 dst;
    Build(dst, 650, 640, 6);
    FloatingBlit(dst, -45, 70, sel, type);
    return Record(dst);
  };
  for (const TBltType type : {BLT_SUB_ALPHA_I, BLT_SUB_ALPHA}) {
    const std::vector<uint8_t> one = run(1, type);
    EXPECT_TRUE(run(2, type) == one);
    EXPECT_TRUE(run(16, type) == one);
  }
  NSetRunSerialBelowNs(old);
}

}  // namespace floating_blit_test
}  // namespace kelm
