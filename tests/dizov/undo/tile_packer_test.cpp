#include "dizov/undo/tile_packer.h"

#include <gtest/gtest.h>
#include <snappy.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_block_pool.h"
#include "kelm/image/img_tile.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

uint32_t U32At(const uint8_t* p, size_t at) {
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
         uint32_t(p[at + 3]) << 24;
}

std::vector<uint8_t> PackBytes(const auto& pack) {
  return std::vector<uint8_t>(pack.Bytes(), pack.Bytes() + pack.ByteCount());
}

template <class I>
constexpr size_t kBlock = size_t(I::kRowBytes) * I::kTileSize;

template <class I>
uint8_t* BlockOf(I& image, int c, int r) {
  return reinterpret_cast<uint8_t*>(image.TileAlloc(c, r)->Pixels());
}

template <class I>
const uint8_t* BlockOf(const I& image, int c, int r) {
  const auto* t = image.Tile(c, r);
  return t != nullptr ? reinterpret_cast<const uint8_t*>(t->Pixels()) : nullptr;
}

// A flat value of the pixel type whose every byte is b (b != 0 gives a non-zero value; for 1-bit
// images only bit 0 counts, so b must be odd there).
template <class I>
typename I::PixelType FlatValue(uint8_t b) {
  uint8_t bytes[sizeof(typename I::PixelType)];
  std::memset(bytes, b, sizeof bytes);
  typename I::PixelType v{};
  std::memcpy(static_cast<void*>(&v), bytes, sizeof v);
  if constexpr (std::is_same_v<I, Tile1>) v.v = b & 1;
  return v;
}

// What every cell reads as (its pixels, a flat cell expanded) and its counter.
template <class I>
struct Snapshot {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<uint64_t> counters;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

template <class I>
Snapshot<I> TilePackerTake(const I& image) {
  Snapshot<I> s;
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      std::vector<uint8_t> block(kBlock<I>);
      if (const uint8_t* b = BlockOf(image, c, r)) {
        std::memcpy(block.data(), b, block.size());
      } else {
        tile_detail::FillRow(block.data(), block.size(), image.Color(c, r));
      }
      s.blocks.push_back(std::move(block));
      s.counters.push_back(image.Counter(image.CellIndex(c, r)).count);
    }
  }
  return s;
}

// Cells by column % 5: noisy tile, smooth tile, present flat tile, absent non-zero, absent zero.
// Past the first `mixed` cells in grid order only the absent kinds.
template <class I>
void FillMixed(I& image, uint32_t seed, int mixed = INT_MAX) {
  std::mt19937 rng(seed);
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      const int kind = (c + r) % 5;
      switch (r * image.Columns() + c < mixed ? kind : 3 + kind % 2) {
        case 0: {
          uint8_t* b = BlockOf(image, c, r);
          for (size_t k = 0; k < kBlock<I>; ++k) b[k] = uint8_t(rng());
          break;
        }
        case 1: {
          uint8_t* b = BlockOf(image, c, r);
          for (size_t k = 0; k < kBlock<I>; ++k) b[k] = uint8_t(k / I::kRowBytes + (k & 3));
          break;
        }
        case 2: {
          uint8_t* b = BlockOf(image, c, r);
          const auto v = FlatValue<I>(0x5B);
          for (size_t k = 0; k < kBlock<I>; k += sizeof v) std::memcpy(b + k, &v, sizeof v);
          if constexpr (std::is_same_v<I, Tile1>) std::memset(b, 0xFF, kBlock<I>);
          break;
        }
        case 3:
          image.SetTileColor(c, r, FlatValue<I>(0x13));
          break;
        default:
          break;
      }
    }
  }
}

// Overwrites every cell so that a decode has something to put back.
template <class I>
void Scramble(I& image) {
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      std::memset(BlockOf(image, c, r), 0xA5, kBlock<I>);
    }
  }
}

// ---- Exact bytes ----

TEST(TilePackerBytes, FlatEightBitTileIsTwentyBytes) {
  Tile8 image;
  ASSERT_TRUE(image.Resize(128, 128));
  std::memset(BlockOf(image, 0, 0), 37, kBlock<Tile8>);
  image.Counter(0).count = 0x1234;
  CTilePacker<Tile8> pack;
  pack.Encode(image, nullptr, true);
  const std::vector<uint8_t> want = {1, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 255, 0, 0, 0,
                                     0x34, 0x12, 0, 0, 37, 0, 0, 0};
  EXPECT_EQ(PackBytes(pack), want);
}

TEST(TilePackerBytes, AbsentZeroTileIsSixteenBytes) {
  Tile32 image;
  ASSERT_TRUE(image.Resize(128, 128));
  CTilePacker<Tile32> pack;
  pack.Encode(image, nullptr, true);
  const std::vector<uint8_t> want = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(PackBytes(pack), want);
}

TEST(TilePackerBytes, AbsentColouredSixtyFourBitTileKeepsItsValue) {
  Tile64 image;
  ASSERT_TRUE(image.Resize(10, 10));
  image.SetTileColor(0, 0, TBpp64::FromValue(0x0102030405060708ull));
  CTilePacker<Tile64> pack;
  pack.Encode(image, nullptr, true);
  const std::vector<uint8_t> bytes = PackBytes(pack);
  ASSERT_EQ(bytes.size(), 4u + 16u + 8u);
  EXPECT_EQ(U32At(bytes.data(), 12), 255u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()),
            (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(TilePackerBytes, RectangleRangeAndOrder) {
  struct Case {
    NRECT rect;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {NRECT(100, 100, 200, 50), {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {NRECT(500, 700, 1, 1), {{3, 5}}},
      {NRECT(990, 990, 500, 500), {{7, 7}}},  // clipped to the image: one cell
      {NRECT(-50, 130, 60, 1), {{0, 1}}},
      {NRECT(1000, 0, 10, 10), {}},  // outside
      {NRECT(0, 0, 0, 0), {}},       // null
  };
  Tile8 image;
  ASSERT_TRUE(image.Resize(1000, 1000));
  for (const Case& k : cases) {
    CTilePacker<Tile8> pack;
    pack.Encode(image, &k.rect, true);
    const std::vector<uint8_t> b = PackBytes(pack);
    ASSERT_EQ(U32At(b.data(), 0), k.cells.size());
    ASSERT_EQ(b.size(), 4 + 16 * k.cells.size());  // every cell absent and 0
    for (size_t e = 0; e < k.cells.size(); ++e) {
      EXPECT_EQ(U32At(b.data(), 4 + 16 * e), uint32_t(k.cells[e].first)) << e;
      EXPECT_EQ(U32At(b.data(), 8 + 16 * e), uint32_t(k.cells[e].second)) << e;
    }
  }
}

TEST(TilePackerBytes, DirtyCellsInGridOrder) {
  Tile16 image;
  ASSERT_TRUE(image.Resize(600, 400));
  CDirtyRect dirty(600, 400, 128);
  dirty.Add(300, 300, 1, 1);
  dirty.Add(5, 5, 1, 1);
  dirty.Add(140, 10, 1, 1);
  CTilePacker<Tile16> pack;
  pack.Encode(image, dirty, true);
  const std::vector<uint8_t> b = PackBytes(pack);
  ASSERT_EQ(U32At(b.data(), 0), 3u);
  const int want[3][2] = {{0, 0}, {1, 0}, {2, 2}};
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(U32At(b.data(), 4 + 16 * e), uint32_t(want[e][0]));
    EXPECT_EQ(U32At(b.data(), 8 + 16 * e), uint32_t(want[e][1]));
  }
}

TEST(TilePackerBytes, EmptyDirtyGridWritesNothing) {
  Tile32 image;
  ASSERT_TRUE(image.Resize(256, 256));
  CTilePacker<Tile32> pack;
  pack.Encode(image, CDirtyRect(256, 256, 128), true);
  EXPECT_FALSE(pack.HasData());
  EXPECT_EQ(pack.Size(), 0);
  EXPECT_FALSE(pack.Decode(image));
  // A filled pack keeps its content when an empty grid comes later.
  pack.Encode(image, nullptr, true);
  const std::vector<uint8_t> before = PackBytes(pack);
  pack.Encode(image, CDirtyRect(256, 256, 128), true);
  EXPECT_EQ(PackBytes(pack), before);
}

TEST(TilePackerBytes, WithoutFlatTestAOneValueTileKeepsItsPixels) {
  for (int mode : {0, 2}) {
    Tile32 image;
    ASSERT_TRUE(image.Resize(128, 128));
    std::memset(BlockOf(image, 0, 0), 0x40, kBlock<Tile32>);
    CTilePacker<Tile32> pack(mode);
    pack.Encode(image, nullptr, false);
    const std::vector<uint8_t> b = PackBytes(pack);
    EXPECT_EQ(U32At(b.data(), 12), uint32_t(mode));
    if (mode == 0) {
      EXPECT_EQ(U32At(b.data(), 20), 65536u);
      EXPECT_EQ(b.size(), 4u + 20u + 65536u);
    }
  }
}

// The pack counts its buffer's capacity: 1024 x (n / 1024 + 1) for n bytes.
TEST(TilePackerBytes, SizeCountsTheBufferCapacity) {
  struct Case {
    int empty, flat;  // entries of 16 and of 20 bytes after the 4-byte count
    int64_t bytes, size;
  };
  const Case cases[] = {
      {0, 0, 4, 1024},       {1, 50, 1020, 1024},  {0, 51, 1024, 2048},
      {1, 74, 1500, 2048},   {0, 102, 2044, 2048}, {3, 100, 2052, 3072},
  };
  for (const Case& k : cases) {
    Tile8 image;
    ASSERT_TRUE(image.Resize(128 * std::max(1, k.empty + k.flat), 128));
    for (int c = k.empty; c < k.empty + k.flat; ++c) image.SetTileColor(c, 0, TBpp8{9});
    CTilePacker<Tile8> pack;
    const NRECT r(0, 0, 128 * (k.empty + k.flat), 128);
    pack.Encode(image, &r, true);
    EXPECT_EQ(pack.ByteCount(), k.bytes) << k.empty << "+" << k.flat;
    EXPECT_EQ(pack.Size(), k.size) << k.empty << "+" << k.flat;
  }
  EXPECT_EQ(CTilePacker<Tile8>().Size(), 0);
}

// ---- Round trips per depth ----

template <class I>
class TilePackerRoundTrip : public ::testing::Test {};
using TileTypes = ::testing::Types<Tile1, Tile8, Tile16, Tile32, Tile64>;
TYPED_TEST_SUITE(TilePackerRoundTrip, TileTypes);

TYPED_TEST(TilePackerRoundTrip, WholeImageEachMode) {
  for (int mode : {0, 2}) {
    for (bool flatTest : {true, false}) {
      TypeParam image;
      ASSERT_TRUE(image.Resize(700, 300));  // partial cells at the right and bottom
      FillMixed(image, 11);
      const Snapshot<TypeParam> want = TilePackerTake(image);
      CTilePacker<TypeParam> pack(mode);
      pack.Encode(image, nullptr, flatTest);
      Scramble(image);
      ASSERT_TRUE(pack.Decode(image));
      EXPECT_EQ(TilePackerTake(image), want) << mode << flatTest;
      // The pack is kept: a second decode gives the same.
      Scramble(image);
      ASSERT_TRUE(pack.Decode(image));
      EXPECT_EQ(TilePackerTake(image), want);
    }
  }
}

TYPED_TEST(TilePackerRoundTrip, RectangleRestoresOnlyItsCells) {
  TypeParam image;
  ASSERT_TRUE(image.Resize(900, 500));
  FillMixed(image, 3);
  const Snapshot<TypeParam> before = TilePackerTake(image);
  const NRECT r(200, 130, 300, 200);  // columns 1..3, rows 1..2
  CTilePacker<TypeParam> pack;
  pack.Encode(image, &r, true);
  Scramble(image);
  const Snapshot<TypeParam> scrambled = TilePackerTake(image);
  ASSERT_TRUE(pack.Decode(image));
  const Snapshot<TypeParam> got = TilePackerTake(image);
  for (int row = 0; row < image.Rows(); ++row) {
    for (int c = 0; c < image.Columns(); ++c) {
      const size_t i = size_t(image.CellIndex(c, row));
      const bool inside = c >= 1 && c <= 3 && row >= 1 && row <= 2;
      const Snapshot<TypeParam>& want = inside ? before : scrambled;
      EXPECT_EQ(got.counters[i], want.counters[i]) << c << "," << row;
      EXPECT_EQ(got.blocks[i], want.blocks[i]) << c << "," << row;
    }
  }
}

TYPED_TEST(TilePackerRoundTrip, DirtyCells) {
  TypeParam image;
  ASSERT_TRUE(image.Resize(640, 384));
  FillMixed(image, 5);
  const Snapshot<TypeParam> before = TilePackerTake(image);
  CDirtyRect dirty(640, 384, 128);
  dirty.Add(0, 0, 300, 1);      // cells (0..2, 0)
  dirty.Add(600, 300, 10, 10);  // cell (4, 2)
  CTilePacker<TypeParam> pack;
  pack.Encode(image, dirty, true);
  Scramble(image);
  ASSERT_TRUE(pack.Decode(image));
  const Snapshot<TypeParam> got = TilePackerTake(image);
  for (auto [c, row] : {std::pair{0, 0}, {1, 0}, {2, 0}, {4, 2}}) {
    const size_t i = size_t(image.CellIndex(c, row));
    EXPECT_EQ(got.blocks[i], before.blocks[i]);
    EXPECT_EQ(got.counters[i], before.counters[i]);
  }
  // Not dirty: still scrambled.
  EXPECT_EQ(got.blocks[size_t(image.CellIndex(3, 0))], std::vector<uint8_t>(kBlock<TypeParam>, 0xA5));
}

TYPED_TEST(TilePackerRoundTrip, ResizedImageIsRefused) {
  TypeParam image;
  ASSERT_TRUE(image.Resize(256, 256));
  FillMixed(image, 1);
  CTilePacker<TypeParam> pack;
  pack.Encode(image, nullptr, true);
  TypeParam other;
  ASSERT_TRUE(other.Resize(256, 257));
  Scramble(other);
  const Snapshot<TypeParam> was = TilePackerTake(other);
  EXPECT_FALSE(pack.Decode(other));
  EXPECT_EQ(TilePackerTake(other), was);
}

// ---- Counters ----

TEST(TilePackerCounters, LowThirtyTwoBitsComeBack) {
  Tile32 image;
  ASSERT_TRUE(image.Resize(256, 128));
  std::memset(BlockOf(image, 0, 0), 0x77, 100);
  image.Counter(0).count = 0x100000005ull;
  image.Counter(1).count = 0xFFFFFFFFull;
  CTilePacker<Tile32> pack;
  pack.Encode(image, nullptr, true);
  image.Counter(0).count = 1;
  image.Counter(1).count = 2;
  ASSERT_TRUE(pack.Decode(image));
  EXPECT_EQ(image.Counter(0).count, 5u);
  EXPECT_EQ(image.Counter(1).count, 0xFFFFFFFFu);
}

TEST(TilePackerCounters, SuppressedCountingLeavesCountersAlone) {
  Tile8 image;
  ASSERT_TRUE(image.Resize(128, 128));
  image.SetTileColor(0, 0, TBpp8{4});
  image.Counter(0).count = 40;
  CTilePacker<Tile8> pack;
  pack.Encode(image, nullptr, true);
  image.SetTileColor(0, 0, TBpp8{0});
  image.SetNoCount(true);
  image.Counter(0).count = 77;
  ASSERT_TRUE(pack.Decode(image));
  EXPECT_EQ(image.Color(0, 0).v, 4);
  EXPECT_EQ(image.Counter(0).count, 77u);
}

TEST(TilePackerCounters, EmptyRangeDecodesToNothing) {
  Tile8 image;
  ASSERT_TRUE(image.Resize(300, 300));
  const NRECT outside(400, 0, 10, 10);
  CTilePacker<Tile8> pack;
  pack.Encode(image, &outside, true);
  EXPECT_EQ(pack.ByteCount(), 4);
  image.SetTileColor(1, 1, TBpp8{3});
  const Snapshot<Tile8> was = TilePackerTake(image);
  EXPECT_TRUE(pack.Decode(image));
  EXPECT_EQ(TilePackerTake(image), was);
}

// ---- Snappy payloads against the Python binding ----

TEST(TilePackerSnappy, PayloadsMatchAnOutsideDecoder) {
  Tile32 image;
  ASSERT_TRUE(image.Resize(384, 128));
  FillMixed(image, 9);  // cell 0 noisy, cell 1 smooth, cell 2 one value
  CTilePacker<Tile32> pack;
  pack.Encode(image, nullptr, false);
  const std::vector<uint8_t> b = PackBytes(pack);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_snappy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  size_t at = 4;
  std::string script = "import snappy\n";
  for (int e = 0; e < 3; ++e) {
    ASSERT_EQ(U32At(b.data(), at + 8), 2u);
    const size_t len = U32At(b.data(), at + 16);
    const char* z = reinterpret_cast<const char*>(b.data() + at + 20);
    ASSERT_TRUE(snappy::IsValidCompressedBuffer(z, len));
    size_t raw = 0;
    ASSERT_TRUE(snappy::GetUncompressedLength(z, len, &raw));
    ASSERT_EQ(raw, kBlock<Tile32>);
    const auto zf = dir / ("z" + std::to_string(e)), rf = dir / ("r" + std::to_string(e));
    std::ofstream(zf, std::ios::binary).write(z, std::streamsize(len));
    std::ofstream(rf, std::ios::binary)
        .write(reinterpret_cast<const char*>(BlockOf(std::as_const(image), e, 0)),
               std::streamsize(raw));
    script += "print(int(snappy.uncompress(open('" + zf.string() + "','rb').read()) == open('" +
              rf.string() + "','rb').read()))\n";
    at += 20 + ((len + 3) & ~size_t{3});
  }
  EXPECT_EQ(at, b.size());
  std::string out;
  const bool ran = velmio::testing_python::RunPython(script, &out);
  std::filesystem::remove_all(dir);
  if (!ran) return;
  EXPECT_EQ(velmio::testing_python::ParseNumbers(out), (std::vector<double>{1, 1, 1}));
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// A pack beyond the 64 MiB that the writer keeps warm between packs moves once into a block of
// its own on the way: every byte must survive the move.
TEST(TilePackerLarge, PackPastTheKeptBlockRoundTrips) {
  Tile64 image;
  ASSERT_TRUE(image.Resize(128 * 26, 128 * 20));  // 520 raw tiles of 128 KiB: 65 MiB
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      uint8_t* b = BlockOf(image, c, r);
      std::memset(b, c + r * 26, kBlock<Tile64>);
      b[(c * 977 + r * 131) % kBlock<Tile64>] ^= 0x5A;
    }
  }
  const Snapshot<Tile64> want = TilePackerTake(image);
  CTilePacker<Tile64> pack(0);
  pack.Encode(image, nullptr, false);
  EXPECT_EQ(pack.ByteCount(), 4 + 520 * (20 + int64_t(kBlock<Tile64>)));
  EXPECT_EQ(pack.Size(), 1024 * (pack.ByteCount() / 1024 + 1));
  Scramble(image);
  ASSERT_TRUE(pack.Decode(image));
  EXPECT_TRUE(TilePackerTake(image) == want);
}

// Cell i of a partly filled image (grid order): below `filled` a tile of byte c + 26 r with one
// byte flipped, else absent.
void FillCell(uint8_t* b, int c, int r) {
  std::memset(b, c + r * 26, kBlock<Tile64>);
  b[(c * 977 + r * 131) % kBlock<Tile64>] ^= 0x5A;
}

void FillPartly(Tile64& image, int columns, int rows, int filled) {
  ASSERT_TRUE(image.Resize(128 * columns, 128 * rows));
  for (int i = 0; i < filled; ++i) FillCell(BlockOf(image, i % columns, i / columns), i % columns, i / columns);
}

// Whether the image is as FillPartly made it.
bool IsPartlyFilled(const Tile64& image, int filled) {
  std::vector<uint8_t> want(kBlock<Tile64>);
  for (int i = 0; i < image.Count(); ++i) {
    const int c = i % image.Columns(), r = i / image.Columns();
    const uint8_t* b = BlockOf(image, c, r);
    if (i >= filled) {
      if (b != nullptr || tile_detail::Value(image.Color(c, r)) != 0) return false;
      continue;
    }
    FillCell(want.data(), c, r);
    if (b == nullptr || std::memcmp(b, want.data(), want.size()) != 0) return false;
  }
  return true;
}

// Overwrites present tiles and colours absent cells, allocating nothing.
void ScrambleInPlace(Tile64& image) {
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      if (image.Tile(c, r) != nullptr) {
        std::memset(BlockOf(image, c, r), 0xA5, kBlock<Tile64>);
      } else {
        image.SetTileColor(c, r, FlatValue<Tile64>(0x13));
      }
    }
  }
}

// Bytes of the large blocks the pool keeps (its count holds freed tiles as well).
size_t LargeKept() {
  std::vector<std::pair<void*, uint64_t>> taken;
  uint64_t bytes = 0;
  while (void* p = NImageLargeBlockTake(0, UINT64_MAX, &bytes)) taken.emplace_back(p, bytes);
  size_t sum = 0;
  for (const auto& [p, n] : taken) {
    sum += size_t(n);
    NImageLargeBlockGive(p, n);
  }
  return sum;
}

// Packs written into blocks that freed packs left in the image block pool, which hold old
// bytes: a large pack starting in a pooled block (one that fits, one it outgrows, one twice its
// size), a small pack whose bound passes the kept block (copied out, the pooled block given
// back), and a pack under the kept block finished into a pooled block of its size. The cases run
// in order: each writes into the block the one before freed, as repeated filters do.
TEST(TilePackerLarge, PacksInPooledBlocksRoundTrip) {
  constexpr size_t kMi = size_t{1} << 20;
  auto packBytes = [](int tiles, int filled) {
    return 4 + size_t(filled) * (20 + kBlock<Tile64>) + size_t(tiles - filled) * 16;
  };
  struct Case {
    const char* name;
    int columns, rows, filled;
    size_t pooled;          // the pooled block's bytes before the pack
    bool blockBackToPool;   // the pooled block is in the pool again after the pack
    bool wholeBlockAfter;   // after the pack the pool holds the pooled block's bytes (kept whole
                            // by the pack, or given back), else the pack's trimmed capacity
  };
  const size_t large = packBytes(520, 520), under = packBytes(40, 40);
  const Case cases[] = {
      {"large pack, pooled block fits", 26, 20, 520, large + 64 * 1024, false, true},
      {"large pack outgrows the pooled block", 26, 20, 520, 64 * kMi + 4096, false, false},
      {"pack over half a larger pooled block", 26, 20, 300, large + 4096, false, false},
      {"small pack, large bound", 26, 20, 3, large + 4096, true, true},
      {"pack under the kept block", 8, 5, 40, under + 16 * 1024, false, true},
  };
  NImageBlockPoolTrim();
  // Stale bytes where a pack's bytes will go.
  void* stale = std::malloc(cases[0].pooled);
  ASSERT_NE(stale, nullptr);
  std::memset(stale, 0xCD, kMi);
  NImageLargeBlockGive(stale, cases[0].pooled);
  Tile64 image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block a freed pack left, made the case's size (realloc keeps what fits).
    uint64_t had = 0;
    void* p = NImageLargeBlockTake(0, UINT64_MAX, &had);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LargeKept(), 0u);
    p = std::realloc(p, c.pooled);
    ASSERT_NE(p, nullptr);
    NImageLargeBlockGive(p, c.pooled);
    if (image.Columns() != c.columns || image.Rows() != c.rows || image.Count() == 0 ||
        !IsPartlyFilled(image, c.filled)) {
      image.Clear();
      FillPartly(image, c.columns, c.rows, c.filled);
    }
    {
      CTilePacker<Tile64> pack(0);
      pack.Encode(image, nullptr, false);
      EXPECT_EQ(size_t(pack.ByteCount()), packBytes(c.columns * c.rows, c.filled));
      EXPECT_EQ(pack.Size(), 1024 * (pack.ByteCount() / 1024 + 1));
      EXPECT_EQ(LargeKept(), c.blockBackToPool ? c.pooled : 0u);
      ScrambleInPlace(image);
      ASSERT_TRUE(pack.Decode(image));
      EXPECT_TRUE(IsPartlyFilled(image, c.filled));
    }
    // The freed pack's block waits for the next pack (a block under the large minimum is
    // freed: the small pack's).
    const size_t capacity = 1024 * (packBytes(c.columns * c.rows, c.filled) / 1024 + 1);
    EXPECT_EQ(LargeKept(), c.wholeBlockAfter ? c.pooled : capacity);
  }
  NImageBlockPoolTrim();
}

// Packs whose largest size passes the kept block, with no pooled block to start in: written
// straight into a fresh block of that size, which is trimmed to the pack (a small pack's down to
// under the large minimum) and waits in the pool once the pack is freed.
TEST(TilePackerLarge, PacksInFreshBlocksRoundTrip) {
  struct Case {
    const char* name;
    int filled;
    bool blockKept;  // the freed pack's block waits in the pool
  };
  const Case cases[] = {{"large pack", 520, true}, {"small pack, large bound", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NImageBlockPoolTrim();
    Tile64 image;
    FillPartly(image, 26, 20, c.filled);
    const size_t bytes = 4 + size_t(c.filled) * (20 + kBlock<Tile64>) + size_t(520 - c.filled) * 16;
    const size_t capacity = 1024 * (bytes / 1024 + 1);
    {
      CTilePacker<Tile64> pack(0);
      pack.Encode(image, nullptr, false);
      EXPECT_EQ(size_t(pack.ByteCount()), bytes);
      EXPECT_EQ(size_t(pack.Size()), capacity);
      EXPECT_EQ(LargeKept(), 0u);
      ScrambleInPlace(image);
      ASSERT_TRUE(pack.Decode(image));
      EXPECT_TRUE(IsPartlyFilled(image, c.filled));
    }
    EXPECT_EQ(LargeKept(), c.blockKept ? capacity : 0u);
  }
  NImageBlockPoolTrim();
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// Large packs going to fresh memory are written on the worker threads, each entry straight into
// its place or, where snappy's room would reach the next worker's run, through a scratch: the
// bytes must be those of the serial writing at every depth, mode, range and thread limit. The
// image's largest pack passes the 64 MiB kept block (so it goes to a fresh block); a little over
// the threaded path's 2 MiB of its first cells hold the five kinds of cell, the rest absent ones;
// partial cells at the right and bottom, distinct counters.
template <class I>
void ExpectThreadedPacksEqualSerial() {
  const size_t bound = snappy::MaxCompressedLength(kBlock<I>) + 23;
  const int side = int(std::sqrt(double((size_t{64} << 20) / bound))) + 3;
  I image;
  ASSERT_TRUE(image.Resize(128 * side - 61, 128 * side - 5));
  FillMixed(image, 17, int((size_t{5} << 19) / kBlock<I>) + side);
  for (int i = 0; i < image.Count(); ++i) image.Counter(i).count = uint64_t(i) * 0x9E3779B1u + 3;
  CDirtyRect dirty(image.Width(), image.Height(), 128);
  dirty.Add(0, 0, image.Width() - 100, image.Height());
  dirty.Add(image.Width() - 10, 130, 10, 1);
  struct Case {
    const char* name;
    int mode;
    bool flatTest;
    NRECT rect;  // empty: the dirty cells
  };
  const Case cases[] = {
      {"across cell edges, raw, flat test", 0, true, NRECT(127, 129, image.Width() - 130, image.Height() - 129)},
      {"dirty cells, snappy, no flat test", 2, false, NRECT()},
  };
  auto encode = [&](const Case& c) {
    NImageBlockPoolTrim();  // no resident block to start in
    CTilePacker<I> pack(c.mode);
    if (c.rect.width > 0) {
      pack.Encode(image, &c.rect, c.flatTest);
    } else {
      pack.Encode(image, dirty, c.flatTest);
    }
    return std::pair{PackBytes(pack), pack.Size()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::pair<std::vector<uint8_t>, int64_t> serial;
    {
      testing_threads::ThreadLimit one(1);
      serial = encode(c);
    }
    // Enough cells for the threaded path and a fresh block.
    ASSERT_GE(size_t(U32At(serial.first.data(), 0)) * bound, size_t{64} << 20);
    for (int limit : {2, 16}) {
      testing_threads::ThreadLimit threads(limit);
      const auto got = encode(c);
      EXPECT_EQ(got.second, serial.second) << limit;
      EXPECT_TRUE(got.first == serial.first) << limit << " threads: " << got.first.size() << " bytes against "
                                             << serial.first.size();
    }
  }
}

// Large compressed packs are unpacked on the worker threads: tiles, flat cells and counters
// must be those of the serial decode at every depth and thread limit, into a target whose cells
// are of every kind (tiles made for the payloads, tiles reused, flat cells, cells past the pack's
// range left alone) and with counting on and suppressed. Over a third of the cells are compressed
// tiles, well past the threaded path's 2 MiB; partial cells at the right and bottom.
template <class I>
struct UnpackTarget {
  I image;
  std::vector<bool> tiled;
};

template <class I>
std::vector<bool> TiledCells(const I& image) {
  std::vector<bool> out;
  for (int i = 0; i < image.Count(); ++i) out.push_back(image.TileAt(i) != nullptr);
  return out;
}

// Cells by (column + 2 row) % 3: a tile of 0xA5, flat 0x31, absent; counters unlike the source's.
template <class I>
void MakeUnpackTarget(I& image, int w, int h) {
  ASSERT_TRUE(image.Resize(w, h));
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      const int kind = (c + 2 * r) % 3;
      if (kind == 0) std::memset(BlockOf(image, c, r), 0xA5, kBlock<I>);
      if (kind == 1) image.SetTileColor(c, r, FlatValue<I>(0x31));
      image.Counter(image.CellIndex(c, r)).count = uint64_t(c) * 1000 + uint64_t(r) + 7;
    }
  }
}

// The compressed entries of a pack: each one's index among the entries and the offset of its
// payload (past its length field).
std::vector<std::pair<size_t, size_t>> SnappyPayloadsOf(const std::vector<uint8_t>& b, size_t flatBytes) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t at = 4;
  for (uint32_t k = 0, n = U32At(b.data(), 0); k < n; ++k) {
    const uint32_t mode = U32At(b.data(), at + 8);
    at += 16;
    if (mode == 255) {
      at += (flatBytes + 3) & ~size_t{3};
    } else if (mode != 128) {
      const size_t len = U32At(b.data(), at);
      if (mode == 2) out.emplace_back(k, at + 4);
      at += 4 + ((len + 3) & ~size_t{3});
    }
  }
  return out;
}

template <class I>
void ExpectThreadedUnpackEqualsSerial() {
  const int cells = int((size_t{6} << 20) / kBlock<I>) + 5;
  const int side = int(std::sqrt(double(cells))) + 2;
  const int w = 128 * side - 61, h = 128 * side - 5;
  I source;
  ASSERT_TRUE(source.Resize(w, h));
  FillMixed(source, 23);
  for (int i = 0; i < source.Count(); ++i) source.Counter(i).count = uint64_t(i) * 0x9E3779B1u + 3;
  struct Case {
    const char* name;
    NRECT rect;
    bool noCount;
  };
  const Case cases[] = {
      {"whole image", NRECT(0, 0, w, h), false},
      {"inner cells, counting suppressed", NRECT(129, 1, w - 258, h - 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTilePacker<I> pack;
    pack.Encode(source, &c.rect, false);
    auto decode = [&](int limit, UnpackTarget<I>& out) {
      testing_threads::ThreadLimit threads(limit);
      MakeUnpackTarget(out.image, w, h);
      out.image.SetNoCount(c.noCount);
      const bool ok = pack.Decode(out.image);
      out.image.SetNoCount(false);
      out.tiled = TiledCells(out.image);
      return ok;
    };
    UnpackTarget<I> serial;
    ASSERT_TRUE(decode(1, serial));
    const Snapshot<I> want = TilePackerTake(serial.image);
    ASSERT_GE(SnappyPayloadsOf(PackBytes(pack), sizeof(typename I::PixelType)).size() * kBlock<I>,
              size_t{2} << 20);
    for (int limit : {2, 16}) {
      UnpackTarget<I> got;
      ASSERT_TRUE(decode(limit, got)) << limit;
      EXPECT_TRUE(TilePackerTake(got.image) == want) << limit << " threads";
      EXPECT_EQ(got.tiled, serial.tiled) << limit << " threads";
    }
  }
  // A damaged payload past the middle: false at every limit, its cell and those before it (the
  // pack of the whole image lists them in grid order) as the serial decode leaves them.
  CTilePacker<I> pack;
  pack.Encode(source, nullptr, false);
  const auto payloads = SnappyPayloadsOf(PackBytes(pack), sizeof(typename I::PixelType));
  // In a cell flat in the target, whose tile the damaged entry makes.
  const size_t columns = size_t(source.Columns());
  auto flatInTarget = [&](size_t cell) { return (cell % columns + 2 * (cell / columns)) % 3 == 1; };
  size_t pick = payloads.size() * 2 / 3;
  while (!flatInTarget(payloads[pick].first)) ++pick;
  const auto [cellsBefore, damaged] = payloads[pick];
  // The first tag, past the length's varint, becomes a copy from before the block's start.
  uint8_t* payload = const_cast<uint8_t*>(pack.Bytes()) + damaged;
  while (*payload & 0x80) ++payload;
  std::memset(payload + 1, 0xFF, 5);
  std::vector<Snapshot<I>> got;
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit threads(limit);
    I image;
    MakeUnpackTarget(image, w, h);
    EXPECT_FALSE(pack.Decode(image)) << limit;
    got.push_back(TilePackerTake(image));
  }
  for (size_t k = 1; k < got.size(); ++k) {
    for (size_t i = 0; i <= cellsBefore; ++i) {
      EXPECT_EQ(got[k].blocks[i], got[0].blocks[i]) << k << " cell " << i;
      EXPECT_EQ(got[k].counters[i], got[0].counters[i]) << k << " cell " << i;
    }
  }
}

TEST(TilePackerThreads, LargeCompressedPacksUnpackAsSeriallyAtEveryDepth) {
  testing_threads::HandOutEveryBatch handOut;
  {
    SCOPED_TRACE("1-bit");
    ExpectThreadedUnpackEqualsSerial<Tile1>();
  }
  {
    SCOPED_TRACE("8-bit");
    ExpectThreadedUnpackEqualsSerial<Tile8>();
  }
  {
    SCOPED_TRACE("16-bit");
    ExpectThreadedUnpackEqualsSerial<Tile16>();
  }
  {
    SCOPED_TRACE("32-bit");
    ExpectThreadedUnpackEqualsSerial<Tile32>();
  }
  {
    SCOPED_TRACE("64-bit");
    ExpectThreadedUnpackEqualsSerial<Tile64>();
  }
}

TEST(TilePackerThreads, LargePacksEqualTheSerialPackAtEveryDepth) {
  testing_threads::HandOutEveryBatch handOut;
  {
    SCOPED_TRACE("1-bit");
    ExpectThreadedPacksEqualSerial<Tile1>();
  }
  {
    SCOPED_TRACE("8-bit");
    ExpectThreadedPacksEqualSerial<Tile8>();
  }
  {
    SCOPED_TRACE("16-bit");
    ExpectThreadedPacksEqualSerial<Tile16>();
  }
  {
    SCOPED_TRACE("32-bit");
    ExpectThreadedPacksEqualSerial<Tile32>();
  }
  {
    SCOPED_TRACE("64-bit");
    ExpectThreadedPacksEqualSerial<Tile64>();
  }
}

}  // namespace
}  // namespace kelm
