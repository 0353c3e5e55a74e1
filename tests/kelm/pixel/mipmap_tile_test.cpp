// The tiled mipmap pyramids: level sizes, the level chooser, full and rectangle builds beside a
// plain reference pyramid and beside Qt's smooth half-size scaling, the pixel-wise and tile-wise
// rectangle paths, the sparse builds, Clear, Optimize (also on the job runner) and the loop
// pyramid.
#include "kelm/pixel/mipmap_tile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <random>

#include "kelm/pixel/mipmap_hq.h"
#include "tests/kelm/pixel/mipmap_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace mipmap_test;
using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

// A complete rebuild as the owners run it.
template <class Pyramid>
void Rebuild(Pyramid& m) {
  m.ResizeLevels();
  Pyramid::CreateMipmapFirst(m.levels[1], m.source);
  for (int k = 1; k < 10; ++k) Pyramid::CreateMipmap(m.levels[k + 1], m.levels[k]);
  m.Optimize(0, 0, m.source->Width(), m.source->Height());
}

TEST(MipmapTile, LevelSizesOfA1000By600Source) {
  Tile32 src;
  src.Resize(1000, 600);
  CMipmapTile32 tile;
  tile.source = &src;
  tile.ResizeLevels();
  CMipmapTileLoop32 loop;
  loop.source = &src;
  EXPECT_TRUE(loop.Resize());
  const int tileW[] = {500, 250, 126, 62, 32, 16, 8, 4, 2, 1};
  const int tileH[] = {300, 150, 76, 38, 18, 10, 4, 2, 2, 1};
  const int loopW[] = {500, 250, 124, 62, 30, 14, 6, 2, 1, 1};
  const int loopH[] = {300, 150, 74, 36, 18, 8, 4, 2, 1, 1};
  const int hqW[] = {500, 250, 125, 63, 32, 16, 8, 4, 2, 1};
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(tile.levels[k]->Width(), tileW[k - 1]) << k;
    EXPECT_EQ(tile.levels[k]->Height(), tileH[k - 1]) << k;
    EXPECT_EQ(loop.levels[k]->Width(), loopW[k - 1]) << k;
    EXPECT_EQ(loop.levels[k]->Height(), loopH[k - 1]) << k;
    EXPECT_EQ(CMipmapHQ32::LevelSide(1000, k), hqW[k - 1]) << k;
  }
  EXPECT_EQ(tile.Level(0), &src);
  EXPECT_EQ(tile.Level(11), nullptr);
  EXPECT_EQ(loop.Level(0), &src);
  CMipmapTile1 bits;
  EXPECT_EQ(bits.Level(0), nullptr);
  EXPECT_NE(bits.Level(10), nullptr);
}

// A level type that counts its live objects and refuses the n-th construction, as a failed
// allocation would.
struct LevelProbe {
  static inline int live = 0;
  static inline int failAt = 0;  // 0: never
  LevelProbe() {
    if (failAt > 0 && --failAt == 0) throw std::bad_alloc();
    ++live;
  }
  ~LevelProbe() { --live; }
};

TEST(MipmapTile, LevelsMadeBeforeAFailedOneAreFreed) {
  for (const int failAt : {1, 4, 10}) {
    LevelProbe::live = 0;
    LevelProbe::failAt = failAt;
    EXPECT_THROW((CMipmapTile<Tile32, LevelProbe>()), std::bad_alloc) << failAt;
    EXPECT_EQ(LevelProbe::live, 0) << failAt;
    LevelProbe::failAt = failAt;
    EXPECT_THROW((CMipmapTileLoop<LevelProbe>()), std::bad_alloc) << failAt;
    EXPECT_EQ(LevelProbe::live, 0) << failAt;
  }
  LevelProbe::failAt = 0;
  {
    CMipmapTile<Tile32, LevelProbe> whole;
    EXPECT_EQ(LevelProbe::live, 10);
  }
  EXPECT_EQ(LevelProbe::live, 0);
}

TEST(MipmapTile, FitLevel) {
  struct Case {
    double w, h;
    int tw, th, level;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {Case{1000, 1000, 768, 768, 0}, Case{4000, 1000, 768, 768, 2},
                       Case{1e9, 1, 1, 1, 10}, Case{1536, 1536, 768, 768, 0},
                       Case{1537, 100, 768, 768, 1}, Case{nan, 10, 768, 768, 10},
                       Case{100, 100, 0, 0, 10}}) {
    EXPECT_EQ(CMipmapStatic<10>::FitLevel(c.w, c.h, c.tw, c.th), c.level) << c.w << "x" << c.h;
  }
}

// Level 1 of an opaque image beside Qt's smooth half-size scaling.
TEST(MipmapTile, OpaqueLevelOneBesideQtSmoothScale) {
  const int w = 300, h = 260;
  Tile32 src;
  src.Resize(w, h);
  QImage q(w, h, QImage::Format_ARGB32);
  OpaqueNoise(src, q, 3);
  CMipmapTile32 m;
  m.source = &src;
  Rebuild(m);
  const int worst = WorstBesideQtHalf(q, *m.levels[1]);
  EXPECT_LE(worst, 1);
}

template <class Pyramid>
class MipmapTileDepth : public ::testing::Test {};
using MipmapTilePyramids = ::testing::Types<CMipmapTile1, CMipmapTile8, CMipmapTile16,
                                            CMipmapTile32, CMipmapTile64>;
TYPED_TEST_SUITE(MipmapTileDepth, MipmapTilePyramids);

template <class Pyramid>
using SourceOf = typename Pyramid::SourceType;
template <class Pyramid>
using LevelPixelOf = typename Pyramid::LevelType::PixelType;

// A complete rebuild, and the rectangle Update over the whole source, beside the reference.
TYPED_TEST(MipmapTileDepth, BuildsMatchTheReference) {
  using Pyramid = TypeParam;
  using LP = LevelPixelOf<Pyramid>;
  SourceOf<Pyramid> src;
  RandomTiled(src, 700, 530, 5);
  const auto ref = Reference<SourceOf<Pyramid>, LP>(src, &Average<LP>);
  Pyramid full, rect;
  full.source = rect.source = &src;
  Rebuild(full);
  rect.ResizeLevels();
  EXPECT_TRUE(rect.Update(0, 0, 700, 530, 10));
  rect.Optimize(0, 0, 700, 530);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_TRUE(InteriorEquals(*full.levels[k], ref[size_t(k)])) << "full, level " << k;
    EXPECT_TRUE(InteriorEquals(*rect.levels[k], ref[size_t(k)])) << "rect, level " << k;
  }
}

// A change of a few source pixels followed by the rectangle Update gives the rebuild's levels.
TYPED_TEST(MipmapTileDepth, RectangleUpdateFollowsAChange) {
  using Pyramid = TypeParam;
  using P = typename SourceOf<Pyramid>::PixelType;
  SourceOf<Pyramid> src;
  RandomTiled(src, 520, 390, 9);
  Pyramid m;
  m.source = &src;
  Rebuild(m);
  std::mt19937 rng(1);
  struct Edit {
    int x, y, w, h;
  };
  // A dab, a single pixel, a band across tiles, and one that reaches past the edge.
  for (const Edit e : {Edit{3, 5, 1, 1}, Edit{100, 40, 30, 25}, Edit{60, 200, 300, 9},
                       Edit{480, 370, 100, 100}, Edit{255, 17, 2, 1}}) {
    for (int y = e.y; y < e.y + e.h; ++y)
      for (int x = e.x; x < e.x + e.w; ++x) src.PixelSet(x, y, MipmapRandomPixel(rng, P{}));
    EXPECT_TRUE(m.Update(e.x, e.y, e.w, e.h, 10));
    m.Optimize(e.x, e.y, e.w, e.h);
    const auto ref =
        Reference<SourceOf<Pyramid>, LevelPixelOf<Pyramid>>(src, &Average<LevelPixelOf<Pyramid>>);
    for (int k = 1; k <= 10; ++k) {
      EXPECT_TRUE(InteriorEquals(*m.levels[k], ref[size_t(k)])) << e.x << "," << e.y << " level " << k;
    }
  }
}

// Clear empties the levels only with a source; Optimize turns uniform level tiles flat, only
// under its rectangle, and stops at the first missing level.
TYPED_TEST(MipmapTileDepth, ClearAndOptimize) {
  using Pyramid = TypeParam;
  using S = SourceOf<Pyramid>;
  S src;
  src.Resize(1024, 300);
  // Two uniform source tiles far apart, so that each gives a uniform quarter in its own
  // level-1 tile.
  using P = typename S::PixelType;
  std::mt19937 rng(2);
  P u = MipmapRandomPixel(rng, P{});
  if constexpr (requires { u.a; }) u.a = 200;
  if constexpr (std::is_same_v<P, TBpp1>) u.v = 1;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      src.PixelSet(x, y, u);
      src.PixelSet(512 + x, y, u);
    }
  }
  Pyramid m;
  m.source = &src;
  m.ResizeLevels();
  Pyramid::CreateMipmapFirst(m.levels[1], m.source);
  for (int k = 1; k < 10; ++k) Pyramid::CreateMipmap(m.levels[k + 1], m.levels[k]);
  // The quarters came from uniform tiles into fresh level tiles: both level-1 tiles have storage
  // (their other quarters are 0).
  ASSERT_NE(m.levels[1]->Tile(0, 0), nullptr);
  ASSERT_NE(m.levels[1]->Tile(2, 0), nullptr);
  // Make level 1's tile 0 and tile 2 uniform, then optimise only the first source tile.
  for (int c : {0, 2}) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) m.levels[1]->PixelSet(c * 128 + x, y, m.levels[1]->PixelGet(c * 128, 0));
  }
  m.Optimize(10, 10, 5, 5);
  EXPECT_EQ(m.levels[1]->Tile(0, 0), nullptr);
  EXPECT_NE(m.levels[1]->Tile(2, 0), nullptr);
  // Without level 1 nothing further is optimised.
  auto* saved = m.levels[1];
  m.levels[1] = nullptr;
  m.Optimize(0, 0, 1024, 300);
  EXPECT_NE(saved->Tile(2, 0), nullptr);
  m.levels[1] = saved;
  m.Optimize(0, 0, 1024, 300);
  EXPECT_EQ(m.levels[1]->Tile(2, 0), nullptr);

  // Clear without a source leaves the levels, with one empties them.
  m.levels[2]->PixelSet(3, 3, m.levels[1]->PixelGet(0, 0));
  m.source = nullptr;
  m.Clear();
  EXPECT_FALSE(m.levels[2]->AllocatedTileRects().empty());
  m.source = &src;
  m.Clear();
  for (int k = 1; k <= 10; ++k) {
    EXPECT_TRUE(m.levels[k]->AllocatedTileRects().empty()) << k;
    EXPECT_EQ(m.levels[k]->ColoredRect(), NRECT()) << k;
  }
}

TEST(MipmapTile, UpdateResults) {
  Tile8 src;
  src.Resize(300, 200);
  CMipmapTile8 m;
  EXPECT_FALSE(m.Update(0, 0, 10, 10, 10));  // no source
  m.source = &src;
  m.ResizeLevels();
  EXPECT_FALSE(m.Update(-50, 0, 40, 10, 10));  // wholly left of the source
  EXPECT_FALSE(m.Update(0, 0, 0, 10, 10));
  src.PixelSet(3, 5, TBpp8{200});
  EXPECT_TRUE(m.Update(3, 5, 1, 1, 0));  // no level: nothing changes
  EXPECT_EQ(m.levels[1]->PixelGet(1, 2).v, 0);
  EXPECT_TRUE(m.Update(3, 5, 1, 1, 12));  // levels 1..10 only
  EXPECT_EQ(m.levels[1]->PixelGet(1, 2).v, 50);
  EXPECT_EQ(m.levels[2]->PixelGet(0, 1).v, 12);
  EXPECT_EQ(m.levels[3]->PixelGet(0, 0).v, 3);
  m.FreeMipmap();
  EXPECT_TRUE(m.Update(3, 5, 1, 1, 10));  // the builders do nothing without levels
  CMipmapTile8::CreateMipmap(m.levels[2], m.levels[1]);
  EXPECT_EQ(m.levels[1], nullptr);
}

// A rectangle with w + h at most 255 redoes only its blocks; a larger one redoes whole source
// tiles, so a stale pixel elsewhere in the tile is refreshed too.
TEST(MipmapTile, RectangleBuildPathsByWidthPlusHeight) {
  struct Case {
    int w, h;
    bool wholeTile;
  };
  for (const Case c : {Case{200, 55, false}, Case{200, 56, true}, Case{120, 130, false},
                       Case{130, 130, true}}) {
    Tile8 src;
    src.Resize(512, 512);
    Tile8 level;
    level.Resize(256, 256);
    src.PixelSet(127, 127, TBpp8{100});  // outside every rectangle, inside its first tile
    CMipmapTile8::CreateMipmapFirst(&level, &src, 0, 0, c.w, c.h);
    EXPECT_EQ(level.PixelGet(63, 63).v, c.wholeTile ? 25 : 0) << c.w << "x" << c.h;
  }
  // Width 1 at an even x grows to the whole block.
  Tile8 src, level;
  src.Resize(64, 64);
  level.Resize(32, 32);
  src.PixelSet(11, 20, TBpp8{40});
  CMipmapTile8::CreateMipmapFirst(&level, &src, 10, 20, 1, 1);
  EXPECT_EQ(level.PixelGet(5, 10).v, 10);
}

// Empty regions stay without storage; a flat non-zero tile fills its quarter without averaging.
TEST(MipmapTile, SparseBuildsAndFlatQuarters) {
  Tile32 src;
  src.Resize(512, 512);
  src.SetTileColor(1, 0, TBpp32::FromValue(0xFF000000u));
  CMipmapTile32 m;
  m.source = &src;
  Rebuild(m);
  EXPECT_EQ(m.levels[1]->PixelGet(64, 0).Value(), 0xFF000000u);
  EXPECT_EQ(m.levels[1]->PixelGet(127, 63).Value(), 0xFF000000u);
  EXPECT_EQ(m.levels[1]->PixelGet(0, 0).Value(), 0u);
  EXPECT_EQ(m.levels[1]->PixelGet(64, 64).Value(), 0u);
  EXPECT_EQ(m.levels[1]->Tile(1, 1), nullptr);
  EXPECT_EQ(m.levels[1]->Tile(0, 1), nullptr);
  // Fully transparent blocks average to 0 whatever their colours; alphas 255, 0, 0, 0 give the
  // first pixel's colour with alpha 63.
  src.PixelSet(0, 300, TBpp32::FromValue(0xFF102030u));
  src.PixelSet(2, 300, TBpp32::FromValue(0x00FFFFFFu));
  src.PixelSet(3, 301, TBpp32::FromValue(0x00ABCDEFu));
  ASSERT_TRUE(m.Update(0, 300, 4, 2, 10));
  EXPECT_EQ(m.levels[1]->PixelGet(0, 150).Value(), 0x3F102030u);
  EXPECT_EQ(m.levels[1]->PixelGet(1, 150).Value(), 0u);
}

TEST(MipmapTile, OneBitBlocks) {
  Tile1 src;
  src.Resize(300, 260);
  // A checkerboard tile, a fully set tile (flat), and blocks of 1..4 set pixels.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) src.PixelSet(x, y, TBpp1{uint8_t((x + y) & 1)});
  src.SetTileColor(1, 0, TBpp1{1});
  for (int n = 0; n <= 4; ++n) {
    for (int i = 0; i < n; ++i) src.PixelSet(2 * n + (i & 1), 130 + (i >> 1), TBpp1{1});
  }
  CMipmapTile1 m;
  m.source = &src;
  Rebuild(m);
  EXPECT_EQ(m.levels[1]->PixelGet(10, 10).v, 128);
  EXPECT_EQ(m.levels[1]->PixelGet(64, 0).v, 255);
  EXPECT_EQ(m.levels[1]->PixelGet(127, 63).v, 255);
  for (int n = 0; n <= 4; ++n) EXPECT_EQ(m.levels[1]->PixelGet(n, 65).v, BitBlock(n).v) << n;
}

// The loop pyramid reads its source through the writable access: every source tile with
// storage counts a change; flat colours still fill their quarters.
TEST(MipmapTile, LoopBuildCountsSourceReads) {
  Tile8 src;
  src.Resize(256, 256);
  src.PixelSet(5, 5, TBpp8{80});
  src.SetTileColor(1, 1, TBpp8{40});
  CMipmapTileLoop8 m;
  m.source = &src;
  m.Resize();
  const uint64_t before = src.Counter(0).count;
  const uint64_t flatBefore = src.Counter(3).count;
  CMipmapTileLoop8::CreateMipmap(m.levels[1], &src);
  EXPECT_EQ(src.Counter(0).count, before + 1);
  EXPECT_EQ(src.Counter(3).count, flatBefore);
  EXPECT_EQ(m.levels[1]->PixelGet(2, 2).v, 20);
  EXPECT_EQ(m.levels[1]->PixelGet(100, 100).v, 40);
  // The tiled pyramid's builders leave the source's counters alone.
  CMipmapTile8 t;
  t.source = &src;
  Rebuild(t);
  EXPECT_EQ(src.Counter(0).count, before + 1);
}


template <class Pyramid>
class MipmapTileThreads : public ::testing::Test {};
TYPED_TEST_SUITE(MipmapTileThreads, MipmapTilePyramids);

// Every level cell made one of the kinds Optimize tells apart, the same for every seed: flat,
// uniform, uniform but transparent in some colour (kept as 0), noise, noise with transparent
// pixels of some colour (cleaned), a tile of one colour but for its last pixel.
template <class Pyramid>
void FillLevels(Pyramid& m, uint32_t seed) {
  using P = LevelPixelOf<Pyramid>;
  std::mt19937 rng(seed);
  for (int k = 1; k <= 10; ++k) {
    auto& level = *m.levels[k];
    for (int r = 0; r < level.Rows(); ++r) {
      for (int c = 0; c < level.Columns(); ++c) {
        const int kind = int(rng() % 6);
        P u = MipmapRandomPixel(rng, P{});
        if (kind == 0) {
          level.SetTileColor(c, r, u);
          continue;
        }
        if constexpr (requires { u.a; }) {
          if (kind == 2) u.a = 0;
        }
        auto* t = level.TileAlloc(c, r);
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            P v = u;
            if (kind == 3 || kind == 4) v = MipmapRandomPixel(rng, P{});
            if constexpr (requires { v.a; }) {
              if (kind == 4 && rng() % 3 == 0) v.a = 0;
            }
            t->PixelSet(x, y, v);
          }
        }
        if (kind == 5) t->PixelSet(127, 127, MipmapRandomPixel(rng, P{}));
      }
    }
  }
}

// Optimize with its cells on the job runner at thread limits 1, 2 and 16 leaves every level as
// the serial run does: the same cells flat and in the same colour, the same stored pixels, the
// counters as they were before, the no-count setting of each level as it was. Rectangles of many
// cells, of part of the levels and of fewer than 16 cells.
TYPED_TEST(MipmapTileThreads, OptimizeIdenticalToSerial) {
  using Pyramid = TypeParam;
  SourceOf<Pyramid> src;
  src.Resize(1500, 1300);
  const NRECT rects[] = {NRECT(0, 0, 1500, 1300), NRECT(300, 520, 1100, 700), NRECT(600, 600, 300, 200)};
  auto make = [&](Pyramid& m) {
    m.source = &src;
    m.ResizeLevels();
    FillLevels(m, 17);
    m.levels[2]->SetNoCount(true);
  };
  for (const NRECT& rect : rects) {
    Pyramid serial;
    make(serial);
    std::vector<std::vector<uint64_t>> counts(11);
    for (int k = 1; k <= 10; ++k)
      for (int i = 0; i < serial.levels[k]->Count(); ++i) counts[size_t(k)].push_back(serial.levels[k]->Counter(i).count);
    {
      testing_threads::ThreadLimit limit(1);
      NSetMultiThread(false);
      serial.Optimize(rect.x, rect.y, rect.width, rect.height);
    }
    for (int t : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(t);
      const int64_t oldSerial = NSetRunSerialBelowNs(0);
      Pyramid m;
      make(m);
      m.Optimize(rect.x, rect.y, rect.width, rect.height);
      NSetRunSerialBelowNs(oldSerial);
      for (int k = 1; k <= 10; ++k) {
        const auto& a = *m.levels[k];
        const auto& b = *serial.levels[k];
        EXPECT_TRUE(SameStorage(a, b)) << t << " threads, level " << k;
        EXPECT_EQ(a.NoCount(), k == 2) << k;
        for (int i = 0; i < a.Count(); ++i) {
          ASSERT_EQ(a.TileAt(i) == nullptr, b.TileAt(i) == nullptr) << t << " threads, level " << k << " cell " << i;
          if (a.TileAt(i) == nullptr) {
            EXPECT_EQ(a.ColorAt(i), b.ColorAt(i)) << k << " cell " << i;
          }
          EXPECT_EQ(a.Counter(i).count, counts[size_t(k)][size_t(i)]) << t << " threads, level " << k << " cell " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
