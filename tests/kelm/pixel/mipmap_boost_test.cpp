// The fast mipmap updater: its reductions beside kelm::PixelGetAverage2x2 (and the one
// deliberate difference), the per-tile probes, the rectangle and whole-image updates beside a
// plain reference pyramid, the sparse whole-pyramid updates, and the threaded update
// bit-identical to the serial one at several thread limits; groups of cells known empty made
// flat at every level when an Optimize follows, as that Optimize would leave them.
#include "kelm/pixel/mipmap_boost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "tests/support/fresh_pattern.h"
#include "tests/support/thread_limit.h"
#include "tests/kelm/pixel/mipmap_fixture.h"

namespace kelm {
namespace {

using namespace mipmap_test;
using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

// One 2 x 2 block through BltMipmap: the block at the top left of a source tile.
template <class P>
P Blt(P a, P b, P c, P d) {
  std::vector<P> src(128 * 128), dst(128 * 128);
  src[0] = a;
  src[1] = b;
  src[128] = c;
  src[129] = d;
  CMipmapBoost::BltMipmap(src.data(), dst.data(), P{});
  return dst[0];
}

TEST(MipmapBoost, WorkedBlocks) {
  EXPECT_EQ(Blt(TBpp8{1}, TBpp8{2}, TBpp8{3}, TBpp8{4}).v, 2);
  EXPECT_EQ(Blt(TBpp16{65535}, TBpp16{65535}, TBpp16{65535}, TBpp16{65534}).v, 65534);
  auto p32 = [](uint32_t v) { return TBpp32::FromValue(v); };
  EXPECT_EQ(Blt(p32(0xFF20200A), p32(0xFF20200B), p32(0xFF20200C), p32(0xFF20200D)).Value(),
            0xFF20200Bu);
  EXPECT_EQ(Blt(p32(0x80123456), p32(0x80123456), p32(0x80123456), p32(0x80123456)).Value(),
            0x80123456u);
  EXPECT_EQ(Blt(p32(0xFF102030), p32(0x00FFFFFF), p32(0x00FFFFFF), p32(0)).Value(), 0x3F102030u);
  EXPECT_EQ(Blt(p32(0x00102030), p32(0x00FFFFFF), p32(0x00FFFFFF), p32(0x00010101)).Value(), 0u);
  auto p64 = [](uint16_t c, uint16_t a) { return TBpp64{c, c, c, a}; };
  // Equal alphas: the plain mean, where the pyramid's own average weights by quartered alphas.
  const TBpp64 eq[4] = {p64(1000, 5), p64(2000, 5), p64(3000, 5), p64(4000, 5)};
  EXPECT_EQ(Blt(eq[0], eq[1], eq[2], eq[3]), p64(2500, 5));
  const TBpp64 block[4] = {eq[0], eq[1], eq[2], eq[3]};
  EXPECT_EQ(PixelGetAverage2x2(block, 2), p64(2000, 5));
  EXPECT_EQ(Blt(p64(100, 1), p64(200, 2), p64(300, 3), p64(4000, 4)), p64(2000, 2));
  EXPECT_EQ(Blt(p64(100, 1), p64(200, 1), p64(300, 1), p64(4000, 0)), TBpp64{});
}

// Whole tiles of random blocks beside the plain reference: kelm::PixelGetAverage2x2, except
// that 64-bit blocks of four equal alphas take the plain mean.
TEST(MipmapBoost, ReductionsBesideTheScalarReference) {
  std::mt19937 rng(21);
  auto check = [&](auto zero, auto reference) {
    using P = decltype(zero);
    std::vector<P> src(128 * 128), dst(128 * 128);
    for (int round = 0; round < 8; ++round) {
      for (P& p : src) p = MipmapRandomPixel(rng, P{});
      if (round % 2 == 1) {  // equal alphas within each block
        for (int y = 0; y < 128; y += 2)
          for (int x = 0; x < 128; x += 2)
            if constexpr (requires { zero.a; }) {
              src[y * 128 + x + 1].a = src[y * 128 + x + 128].a = src[y * 128 + x + 129].a =
                  src[y * 128 + x].a;
            }
      }
      CMipmapBoost::BltMipmap(src.data(), dst.data(), P{});
      for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
          const P* b = &src[size_t(2 * r) * 128 + 2 * c];
          ASSERT_EQ(dst[size_t(r) * 128 + c], reference(b)) << r << "," << c;
        }
      }
    }
    // Without a source the quarter is filled, and only the quarter.
    const P flat = MipmapRandomPixel(rng, P{});
    std::fill(dst.begin(), dst.end(), P{});
    CMipmapBoost::BltMipmap(nullptr, dst.data(), flat);
    for (int r = 0; r < 128; ++r)
      for (int c = 0; c < 128; ++c) ASSERT_EQ(dst[size_t(r) * 128 + c], r < 64 && c < 64 ? flat : P{});
  };
  check(TBpp8{}, [](const TBpp8* b) { return PixelGetAverage2x2(b, 128); });
  check(TBpp16{}, [](const TBpp16* b) { return PixelGetAverage2x2(b, 128); });
  check(TBpp32{}, [](const TBpp32* b) { return PixelGetAverage2x2(b, 128); });
  check(TBpp64{}, [](const TBpp64* b) {
    if (b[0].a == b[1].a && b[0].a == b[128].a && b[0].a == b[129].a && b[0].a != 0) {
      auto mean = [&](uint16_t TBpp64::*ch) {
        return uint16_t((uint32_t(b[0].*ch) + b[1].*ch + b[128].*ch + b[129].*ch) / 4);
      };
      return TBpp64{mean(&TBpp64::b), mean(&TBpp64::g), mean(&TBpp64::r), b[0].a};
    }
    return PixelGetAverage2x2(b, 128);
  });
}

// The boost reductions as reducers of the reference pyramid: the 2 x 2 average, the plain mean
// for 64-bit blocks of equal alphas.
template <class P>
P BoostReduce(P a, P b, P c, P d) {
  const P block[4] = {a, b, c, d};
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (a.a == b.a && a.a == c.a && a.a == d.a && a.a != 0) {
      auto mean = [&](uint16_t TBpp64::*ch) {
        return uint16_t((uint32_t(a.*ch) + b.*ch + c.*ch + d.*ch) / 4);
      };
      return TBpp64{mean(&TBpp64::b), mean(&TBpp64::g), mean(&TBpp64::r), a.a};
    }
  }
  return PixelGetAverage2x2(block, 2);
}

// The reductions work several blocks at a time and take a shortcut when every block of a group
// has four equal alphas. Each block here draws its kind on its own, so groups mix the kinds;
// the kinds reach the edges of the arithmetic: alpha sums of 1..3 (a 64-bit t of 0), weights of
// 0, full channels under full or nearly full alphas (the largest weighted sums), one odd block
// among equal ones, one colour under unequal alphas (a weighted mean that is a whole number, where
// a quotient computed approximately falls one short), full channels over a t of 1..3 (quotients
// of 65535 from the smallest divisors).
TEST(MipmapBoost, BlockKindsMixedWithinAGroupBesideTheScalarReference) {
  std::mt19937 rng(77);
  struct Kind {
    const char* name;
    uint16_t alphas[4];  // 64-bit; 0xFFFF in the first: a random alpha per pixel
    uint8_t alphas8[4];  // the same pattern in 8 bits
    bool fullChannels;
    bool oneColour = false;  // the block's four pixels share the first one's colour
  };
  const Kind kinds[] = {
      {"random", {0xFFFF, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"equal opaque", {65535, 65535, 65535, 65535}, {255, 255, 255, 255}, false},
      {"equal translucent", {40001, 40001, 40001, 40001}, {157, 157, 157, 157}, false},
      {"equal zero", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"sum below four", {1, 2, 0, 0}, {1, 2, 0, 0}, false},
      {"equal, alpha 1", {1, 1, 1, 1}, {1, 1, 1, 1}, false},
      {"unequal, weights zero", {3, 2, 1, 0}, {3, 2, 1, 0}, false},
      {"one odd alpha", {65535, 65535, 65535, 65534}, {255, 255, 255, 254}, true},
      {"largest sums", {65535, 65532, 65535, 65535}, {255, 252, 255, 255}, true},
      {"one transparent", {0, 65535, 65535, 65535}, {0, 255, 255, 255}, true},
      {"one colour, unequal alphas", {40000, 1024, 65532, 8}, {160, 4, 252, 8}, false, true},
      {"one colour, random alphas", {0xFFFF, 0, 0, 0}, {0, 0, 0, 0}, false, true},
      {"t of 1, full channels", {4, 3, 0, 0}, {4, 3, 0, 0}, true},
      {"t of 3, full channels", {4, 5, 7, 0}, {4, 5, 7, 0}, true},
  };
  auto pick = [&](const Kind& k, int i, auto zero) {
    using P = decltype(zero);
    P p = MipmapRandomPixel(rng, P{});
    if constexpr (std::is_same_v<P, TBpp64>) {
      if (k.alphas[0] != 0xFFFF) p.a = k.alphas[i];
      if (k.fullChannels) p.b = p.g = p.r = 65535;
    } else {
      if (k.alphas[0] != 0xFFFF) p.a = k.alphas8[i];
      if (k.fullChannels) p.b = p.g = p.r = 255;
    }
    return p;
  };
  auto check = [&](auto zero) {
    using P = decltype(zero);
    std::vector<P> src(128 * 128), dst(128 * 128);
    for (int round = 0; round < 40; ++round) {
      // Even rounds: one kind for most blocks and a random kind now and then; odd rounds: any.
      const size_t main = size_t(rng() % std::size(kinds));
      std::vector<size_t> kindOf(64 * 64);
      for (size_t& k : kindOf) k = round % 2 == 0 && rng() % 8 != 0 ? main : size_t(rng() % std::size(kinds));
      for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
          const Kind& k = kinds[kindOf[size_t(r) * 64 + c]];
          P* b = &src[size_t(2 * r) * 128 + 2 * c];
          for (int i = 0; i < 4; ++i) b[(i / 2) * 128 + i % 2] = pick(k, i, P{});
          for (int i = 1; i < 4 && k.oneColour; ++i) {
            P& q = b[(i / 2) * 128 + i % 2];
            q.b = b[0].b, q.g = b[0].g, q.r = b[0].r;
          }
        }
      CMipmapBoost::BltMipmap(src.data(), dst.data(), P{});
      for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
          const P* b = &src[size_t(2 * r) * 128 + 2 * c];
          ASSERT_EQ(dst[size_t(r) * 128 + c], BoostReduce(b[0], b[1], b[128], b[129]))
              << sizeof(P) * 8 << "-bit block " << r << "," << c << ": "
              << kinds[kindOf[size_t(r) * 64 + c]].name;
        }
      }
    }
  };
  check(TBpp32{});
  check(TBpp64{});
}

TEST(MipmapBoost, EmptySourceTiles) {
  Tile8 src, dst;
  src.Resize(512, 512);
  dst.Resize(256, 256);
  CMipmapBoost::Update(&dst, &src, NRECT(0, 0, 4, 4));
  EXPECT_TRUE(dst.AllocatedTileRects().empty());
  // Over a destination tile with storage the quarter is set to 0.
  dst.PixelSet(10, 10, TBpp8{9});
  dst.PixelSet(70, 10, TBpp8{9});
  const uint64_t before = dst.Counter(0).count;
  CMipmapBoost::Update(&dst, &src, NRECT(0, 0, 1, 1));
  EXPECT_EQ(dst.PixelGet(10, 10).v, 0);
  EXPECT_EQ(dst.PixelGet(70, 10).v, 9);
  EXPECT_GT(dst.Counter(0).count, before);
  // Tile indices outside the source are skipped.
  CMipmapBoost::Update(&dst, &src, NRECT(-3, -3, 20, 20));
  EXPECT_EQ(dst.PixelGet(70, 10).v, 0);
}

// Every byte of the destination's first tile after a 2 x 2 group of source tiles, painted only
// in its first tile, is reduced into a destination sized for a smaller source (a level not yet
// resized after its source grew): the group's tile is made for overwriting, so the quarters past
// the destination's edge must be written too.
template <class Tiled>
std::vector<uint8_t> GroupIntoShortLevel(int dstW, int dstH) {
  using P = typename Tiled::PixelType;
  Tiled src, dst;
  src.Resize(256, 256);
  dst.Resize(dstW, dstH);
  P v{};
  std::memset(static_cast<void*>(&v), 0x11, sizeof v);
  src.PixelSet(5, 5, v);
  CMipmapBoost::Update(&dst, &src, NRECT(0, 0, 2, 2));
  const auto* t = dst.Tile(0, 0);
  if (t == nullptr) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(t->PixelAddress(0, 0));
  return std::vector<uint8_t>(bytes, bytes + sizeof(P) * 128 * 128);
}

TEST(MipmapBoost, GroupTileIntoAShortLevelIsWrittenWhole) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{128, 64}, Case{64, 128}, Case{64, 64}, Case{100, 30}}) {
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    const auto b8 = fresh_pattern::SameUnderEveryPattern([&] { return GroupIntoShortLevel<Tile8>(c.w, c.h); }, "8-bit " + at);
    const auto b64 = fresh_pattern::SameUnderEveryPattern([&] { return GroupIntoShortLevel<Tile64>(c.w, c.h); }, "64-bit " + at);
    ASSERT_FALSE(b8.empty()) << at;
    ASSERT_FALSE(b64.empty()) << at;
    // The empty quarters hold 0: the reduction of the source's empty tiles.
    EXPECT_EQ(b8[size_t(100) * 128 + 100], 0) << at;
    EXPECT_EQ(b64[(size_t(100) * 128 + 100) * 8], 0) << at;
  }
}

template <class Pyramid>
class MipmapBoostDepth : public ::testing::Test {};
using Pyramids = ::testing::Types<CMipmapTile8, CMipmapTile16, CMipmapTile32, CMipmapTile64>;
TYPED_TEST_SUITE(MipmapBoostDepth, Pyramids);

// A whole UpdateMT and a series of rectangle updates after edits, beside the reference.
TYPED_TEST(MipmapBoostDepth, UpdatesMatchTheReference) {
  using Pyramid = TypeParam;
  using S = typename Pyramid::SourceType;
  using P = typename S::PixelType;
  S src;
  RandomTiled(src, 900, 700, 13);
  Pyramid m;
  m.source = &src;
  m.ResizeLevels();
  CMipmapBoost::UpdateMT(m);
  auto ref = Reference<S, P>(src, &BoostReduce<P>);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(InteriorEquals(*m.levels[k], ref[size_t(k)])) << k;
  std::mt19937 rng(4);
  struct Edit {
    int x, y, w, h;
  };
  for (const Edit e : {Edit{255, 33, 2, 1}, Edit{3, 5, 1, 1}, Edit{100, 100, 256, 256},
                       Edit{-50, 600, 2000, 300}, Edit{0, 0, 900, 700}}) {
    for (int y = std::max(e.y, 0); y < std::min(e.y + e.h, 700); ++y)
      for (int x = std::max(e.x, 0); x < std::min(e.x + e.w, 900); ++x)
        if (rng() % 3 == 0) src.PixelSet(x, y, MipmapRandomPixel(rng, P{}));
    if constexpr (std::is_same_v<Pyramid, CMipmapTile16>) {
      CMipmapBoost::UpdateMT(m, NRECT(e.x, e.y, e.w, e.h));
    } else {
      CMipmapBoost::Update(m, e.x, e.y, e.w, e.h);
    }
    ref = Reference<S, P>(src, &BoostReduce<P>);
    for (int k = 1; k <= 10; ++k) {
      EXPECT_TRUE(InteriorEquals(*m.levels[k], ref[size_t(k)])) << e.x << "," << e.y << " level " << k;
    }
  }
}

TEST(MipmapBoost, RectangleUpdateOf16BitPyramidsIsThePyramids) {
  CImageTile<CImage16, 128> src;
  src.Resize(300, 300);
  CMipmapTile16 m;
  EXPECT_FALSE(CMipmapBoost::Update(m, 0, 0, 10, 10));
  m.source = &src;
  m.ResizeLevels();
  src.PixelSet(3, 5, TBpp16{4000});
  EXPECT_TRUE(CMipmapBoost::Update(m, 3, 5, 1, 1));
  EXPECT_EQ(m.levels[1]->PixelGet(1, 2).v, 1000);
}

// The whole 8-bit update keeps the pyramid sparse and builds small levels with the full build.
TEST(MipmapBoost, WholeUpdateOfASparse8BitSource) {
  Tile8 src;
  src.Resize(512, 512);
  std::mt19937 rng(8);
  for (int y = 128; y < 256; ++y)
    for (int x = 256; x < 384; ++x) src.PixelSet(x, y, TBpp8{uint8_t(rng())});
  CMipmapTile8 m;
  m.source = &src;
  const uint64_t before = src.Counter(src.CellIndex(2, 1)).count;
  CMipmapBoost::Update(m);
  EXPECT_GT(src.Counter(src.CellIndex(2, 1)).count, before);  // read through the writable access
  EXPECT_EQ(m.levels[1]->AllocatedTileRects().size(), 1u);
  EXPECT_NE(m.levels[1]->Tile(1, 0), nullptr);
  for (int k = 2; k <= 3; ++k) EXPECT_NE(m.levels[k]->Tile(0, 0), nullptr) << k;
  const auto ref = Reference<Tile8, TBpp8>(src, &Average<TBpp8>);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(InteriorEquals(*m.levels[k], ref[size_t(k)])) << k;
  // Whole updates of random sources, the large levels per destination tile.
  Tile8 random;
  RandomTiled(random, 1100, 600, 19);
  m.source = &random;
  CMipmapBoost::Update(m);
  const auto ref2 = Reference<Tile8, TBpp8>(random, &Average<TBpp8>);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(InteriorEquals(*m.levels[k], ref2[size_t(k)])) << k;
}

TEST(MipmapBoost, WholeUpdateOf1BitSources) {
  Tile1 full;
  full.Resize(512, 256);
  for (int r = 0; r < full.Rows(); ++r)
    for (int c = 0; c < full.Columns(); ++c) full.SetTileColor(c, r, TBpp1{1});
  CMipmapTile1 m;
  m.source = &full;
  CMipmapBoost::Update(m);
  for (int r = 0; r < m.levels[1]->Rows(); ++r) {
    for (int c = 0; c < m.levels[1]->Columns(); ++c) {
      const CImage8* t = m.levels[1]->Tile(c, r);
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(t->IsFlat(TBpp8{255}));
    }
  }
  Tile1 random;
  RandomTiled(random, 1000, 650, 27);
  m.source = &random;
  CMipmapBoost::Update(m);
  const auto ref = Reference<Tile1, TBpp8>(random, &Average<TBpp8>);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(InteriorEquals(*m.levels[k], ref[size_t(k)])) << k;
  // The same levels as the pyramid's own rectangle update.
  CMipmapTile1 own;
  own.source = &random;
  own.ResizeLevels();
  own.Update(0, 0, 1000, 650, 10);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(InteriorEquals(*own.levels[k], ref[size_t(k)])) << k;
}

// The loop pyramid's whole update: sources without storage give 0 in the large levels.
TEST(MipmapBoost, WholeUpdateOfAnEightBitLoopPyramid) {
  Tile8 src;
  src.Resize(640, 512);
  std::mt19937 rng(6);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 384; ++x) src.PixelSet(x, y, TBpp8{uint8_t(rng())});
  src.SetTileColor(4, 0, TBpp8{200});
  CMipmapTileLoop8 m;
  m.source = &src;
  CMipmapBoost::Update(m);
  EXPECT_EQ(m.levels[1]->Width(), 320);
  EXPECT_EQ(m.levels[1]->PixelGet(260, 10).v, 0);  // under the flat tile
  EXPECT_EQ(m.levels[1]->Tile(2, 0), nullptr);
  src.SetTileColor(4, 0, TBpp8{0});
  const auto ref = Reference<Tile8, TBpp8>(src, &Average<TBpp8>);
  for (int k = 1; k <= 10; ++k) {
    const int w = std::min(ref[size_t(k)].w, m.levels[k]->Width());
    const int h = std::min(ref[size_t(k)].h, m.levels[k]->Height());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(m.levels[k]->PixelGet(x, y), ref[size_t(k)].at(x, y)) << k;
  }
}

using testing_threads::ThreadLimit;

template <class Pyramid>
class MipmapBoostThreads : public ::testing::Test {};
TYPED_TEST_SUITE(MipmapBoostThreads, Pyramids);

// UpdateMT at thread limits 1, 2 and 16, whole and over rectangles of 15 and 16 tiles, leaves
// every stored pixel as the serial update does.
TYPED_TEST(MipmapBoostThreads, BitIdenticalToSerial) {
  using Pyramid = TypeParam;
  using S = typename Pyramid::SourceType;
  S src;
  RandomTiled(src, 1000, 900, 31);
  const NRECT rects[] = {NRECT(0, 0, 1000, 900), NRECT(130, 260, 3 * 128 - 4, 5 * 128 - 4),
                         NRECT(0, 0, 512, 512)};
  for (const NRECT& r : rects) {
    Pyramid serial;
    serial.source = &src;
    serial.ResizeLevels();
    {
      ThreadLimit limit(1);
      NSetMultiThread(false);
      CMipmapBoost::UpdateMT(serial, r);
    }
    for (int t : {1, 2, 16}) {
      ThreadLimit limit(t);
      Pyramid m;
      m.source = &src;
      m.ResizeLevels();
      CMipmapBoost::UpdateMT(m, r);
      for (int k = 1; k <= 10; ++k) EXPECT_TRUE(SameStorage(*m.levels[k], *serial.levels[k])) << t << " level " << k;
    }
  }
}

// Every cell of a level for exact comparison: flat colour, change count, whether it holds a tile,
// and the tile's bytes (beyond the level's edge too).
template <class Tiled>
std::vector<uint8_t> CellRecord(const Tiled& t) {
  std::vector<uint8_t> out;
  auto put = [&out](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  for (int i = 0; i < t.Count(); ++i) {
    const auto c = t.ColorAt(i);
    put(&c, sizeof c);
    put(&t.Counter(i).count, sizeof(uint64_t));
    const auto* tile = t.TileAt(i);
    out.push_back(tile != nullptr);
    if (tile != nullptr) put(tile->Pixels(), size_t(tile->BytesPerRow()) * 128);
  }
  return out;
}

// Two pyramids over src made by prepare, updated over three rectangles (the whole image, one
// starting on an odd tile whose first group is not wholly inside, one small enough for the serial
// path) serially and at limits 1, 2 and 16, under `cells` without and with the promise of an
// Optimize; after the Optimize every level of the second equals the first, cell for cell with
// counters. before(written, flattened, rect) checks them between the update and the Optimize.
template <class Pyramid, class S, class Prepare, class Before>
void ExpectFlattenedAsWritten(const S& src, const std::vector<char>& cells, Prepare prepare,
                              Before before) {
  const NRECT rects[] = {NRECT(0, 0, src.Width(), src.Height()), NRECT(130, 200, 7 * 128, 6 * 128),
                         NRECT(256, 256, 200, 250)};
  for (const NRECT& rect : rects) {
    for (const int threads : {0, 1, 2, 16}) {  // 0: the serial update
      SCOPED_TRACE(std::to_string(rect.x) + "," + std::to_string(rect.y) + " threads " + std::to_string(threads));
      ThreadLimit limit(std::max(threads, 1));
      Pyramid written, flattened;
      prepare(written);
      prepare(flattened);
      auto update = [&](Pyramid& m, bool optimized) {
        const CMipmapBoostKnownCells known(&src, &cells, optimized);
        if constexpr (std::is_same_v<Pyramid, CMipmapTile16>) {
          CMipmapBoost::UpdateMT(m, rect);
        } else if (threads == 0) {
          CMipmapBoost::Update(m, rect.x, rect.y, rect.width, rect.height);
        } else {
          CMipmapBoost::UpdateMT(m, rect);
        }
      };
      update(written, false);
      update(flattened, true);
      before(written, flattened, rect);
      written.Optimize(rect.x, rect.y, rect.width, rect.height);
      flattened.Optimize(rect.x, rect.y, rect.width, rect.height);
      for (int k = 1; k <= 10; ++k)
        EXPECT_TRUE(CellRecord(*flattened.levels[k]) == CellRecord(*written.levels[k])) << "level " << k;
    }
  }
}

template <class Pyramid>
class MipmapBoostOptimizedThreads : public ::testing::Test {};
TYPED_TEST_SUITE(MipmapBoostOptimizedThreads, Pyramids);

// A cut leaves source cells known to be empty (kZero) and the layer's update optimises the levels
// right after: level-1 tiles made only of such cells are made flat at once instead of written with
// zeros and freed. After the Optimize every level is what the writes and the Optimize give, cell
// for cell with counters, through the serial and the threaded update at limits 1, 2 and 16, over
// the whole image, a rectangle starting on an odd tile (whose first group is not wholly inside)
// and one small enough for the serial path. The level cells around are set up as traps: flat in a
// colour without storage at levels 1 and 2 (a level-1 cell left flat must still be read as zeros
// there), with and without storage over groups of empty flat cells, a group of three empty cells
// and a lone column of them at the right edge.
TYPED_TEST(MipmapBoostOptimizedThreads, EmptiedGroupsFlatAsOptimizeLeavesThem) {
  using Pyramid = TypeParam;
  using S = typename Pyramid::SourceType;
  using P = typename S::PixelType;
  S src;
  RandomTiled(src, 9 * 128 + 40, 8 * 128 + 10, 77);
  std::vector<char> cells(size_t(src.Count()), 0);
  auto empty = [&](int c, int r, bool tile) {
    src.ClearTile(c, r);
    if (tile) src.TileAlloc(c, r);  // a tile of zeros
    cells[size_t(src.CellIndex(c, r))] = CMipmapBoostKnownCells::kZero;
  };
  std::mt19937 rng(5);
  P colour = MipmapRandomPixel(rng, P{});
  while (tile_detail::Value(colour) == 0) colour = MipmapRandomPixel(rng, P{});
  // A pyramid as a layer has it, then the traps in its levels.
  auto prepare = [&](Pyramid& m) {
    m.source = &src;
    m.ResizeLevels();
    CMipmapBoost::UpdateMT(m);
    m.Optimize(0, 0, src.Width(), src.Height());
    m.levels[1]->SetTileColor(1, 1, colour);   // over a group of zero tiles
    m.levels[2]->SetTileColor(0, 0, colour);   // fed by that group
    m.levels[1]->TileAlloc(0, 0);              // storage over a group of flat empty cells
    m.levels[1]->SetTileColor(3, 0, colour);   // no storage over flat empty cells
  };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) empty(c, r, false);
  for (int r = 2; r < 4; ++r)
    for (int c = 2; c < 4; ++c) empty(c, r, true);
  for (int r = 0; r < 2; ++r)
    for (int c = 6; c < 8; ++c) empty(c, r, false);
  for (int r = 4; r < 6; ++r)
    for (int c = 0; c < 2; ++c)
      if (r != 5 || c != 1) empty(c, r, true);
  for (int r = 0; r < src.Rows(); ++r) empty(8, r, true);
  for (int r = 6; r < 8; ++r)
    for (int c = 4; c < 8; ++c) empty(c, r, (c + r) % 2 == 0);

  ExpectFlattenedAsWritten<Pyramid>(src, cells, prepare, [](Pyramid& written, Pyramid& flattened, const NRECT& rect) {
    if (rect.x == 0) {
      EXPECT_NE(written.levels[1]->Tile(1, 1), nullptr);
      EXPECT_EQ(flattened.levels[1]->Tile(1, 1), nullptr) << "a group of empty tiles writes nothing";
    }
  });
}

// The same promise over several levels: a level-1 cell made flat 0 stands for a tile of zeros, so
// groups of such cells are made flat at level 2 and up; cells without storage and of flat 0 that
// no one marked (the cells a growth adds) count as zero quarters too. Each layout is a grid of
// source cells (r noise, z a tile of zeros known kZero, f known kZero and flat, p flat 0 and not
// marked, q a tile of zeros not marked, c a flat colour), the first like a layer grown on its top
// and left after a cut, with its last row and column partial and kept, the last with zeros in the
// grid's odd last column and row; traps in the levels above
// (t storage, c a flat colour without storage) at (level, column, row). After the Optimize every
// level equals the written one, cell for cell with counters, serially and at limits 1, 2 and 16.
TYPED_TEST(MipmapBoostOptimizedThreads, ZeroGroupsFlatAtEveryLevelAsOptimizeLeavesThem) {
  using Pyramid = TypeParam;
  using S = typename Pyramid::SourceType;
  using P = typename S::PixelType;
  struct Trap {
    int level, c, r;
    char kind;
  };
  struct Layout {
    std::vector<std::string> cells;
    std::vector<Trap> traps;
  };
  const Layout layouts[] = {
      {{"ppppppppr", "pzzzzzzzr", "pzzzfzzzr", "pzzzzzzzr", "pzfzzzzzr", "pzzzzzzzr", "pzzzzzzzr",
        "pzzzzzzzr", "rrrrrrrrr"},
       {{1, 0, 0, 't'}, {2, 0, 0, 'c'}, {2, 1, 1, 't'}, {3, 0, 0, 'c'}, {1, 3, 3, 'c'}}},
      // A group of unmarked empty cells under a coloured level-1 cell stays coloured and keeps
      // its level-2 cell from being a zero group; a tile of zeros nobody marked, or a flat
      // colour, is read; a lone zero group under level-2 storage.
      {{"ppzzzzqzr", "ppzzzzzzr", "zzzzcfzzr", "zzzzzzzzr", "ffffzzzzr", "ffffzzzzr", "zzzzzzzzr",
        "zzzzzzzzr", "rrrrrrrrr"},
       {{1, 0, 0, 'c'}, {2, 1, 0, 't'}, {2, 0, 1, 't'}, {3, 0, 0, 't'}}},
      // Zeros up to the grid's odd last column and row (the cells a cut leaves in a grown
      // layer), whose groups are cut by the edge: made flat at every level where the destination
      // tile has no storage and is flat 0, so that no job makes it. A noise cell keeps its cut
      // group; storage or a colour in a level's cut cell keeps its own pixels past the grid.
      {{"zzzzzzzzz", "zzzzzzzzf", "rrzzzzzzz", "rrzzzzzzz", "zzzzzzzzp", "zzzzzzzzp", "zzzzzzzzr",
        "zzzzzzzzz", "zfzpzzzzz"},
       {{1, 4, 1, 't'}, {1, 2, 4, 'c'}, {2, 1, 2, 't'}, {3, 1, 0, 'c'}}},
  };
  std::mt19937 rng(9);
  P colour = MipmapRandomPixel(rng, P{});
  while (tile_detail::Value(colour) == 0) colour = MipmapRandomPixel(rng, P{});
  for (size_t l = 0; l < std::size(layouts); ++l) {
    const Layout& layout = layouts[l];
    S src;
    RandomTiled(src, 8 * 128 + 40, 8 * 128 + 10, 91 + uint32_t(l));
    std::vector<char> cells(size_t(src.Count()), 0);
    for (int r = 0; r < src.Rows(); ++r) {
      for (int c = 0; c < src.Columns(); ++c) {
        const char kind = layout.cells[size_t(r)][size_t(c)];
        if (kind == 'r') continue;
        src.ClearTile(c, r);
        if (kind == 'z' || kind == 'q') src.TileAlloc(c, r);
        if (kind == 'c') src.SetTileColor(c, r, colour);
        if (kind == 'z' || kind == 'f') cells[size_t(src.CellIndex(c, r))] = CMipmapBoostKnownCells::kZero;
      }
    }
    auto prepare = [&](Pyramid& m) {
      m.source = &src;
      m.ResizeLevels();
      CMipmapBoost::UpdateMT(m);
      m.Optimize(0, 0, src.Width(), src.Height());
      for (const Trap& t : layout.traps) {
        if (t.kind == 't') m.levels[t.level]->TileAlloc(t.c, t.r);
        else m.levels[t.level]->SetTileColor(t.c, t.r, colour);
      }
    };
    SCOPED_TRACE("layout " + std::to_string(l));
    ExpectFlattenedAsWritten<Pyramid>(src, cells, prepare, [&](Pyramid& written, Pyramid& flattened, const NRECT& rect) {
      if (l == 0 && rect.x == 0) {
        EXPECT_NE(written.levels[2]->Tile(1, 0), nullptr);
        EXPECT_EQ(flattened.levels[2]->Tile(1, 0), nullptr) << "a group of made cells writes nothing";
      }
      if (l == 2 && rect.x == 0) {
        for (const auto& [level, c, r] : {std::array{1, 4, 0}, std::array{1, 4, 4}, std::array{2, 2, 2}}) {
          EXPECT_NE(written.levels[level]->Tile(c, r), nullptr) << level << " " << c << "," << r;
          EXPECT_EQ(flattened.levels[level]->Tile(c, r), nullptr)
              << "a group cut by the grid's edge writes nothing: " << level << " " << c << "," << r;
        }
      }
    });
  }
}

}  // namespace
}  // namespace kelm
