#include "dizov/file/vli_tile_stream.h"

#include <gtest/gtest.h>

#include "tile_fixture.h"
#include "tile_stream_util.h"

namespace {

using namespace velmio_test;

template <class I>
class TileStreamDepths : public ::testing::Test {};
TYPED_TEST_SUITE(TileStreamDepths, AllTiled);

template <class I>
constexpr size_t kRaw = size_t(I::kTileSize) * I::kRowBytes;

TYPED_TEST(TileStreamDepths, EmptyImageIsFourZeroBytes) {
  TypeParam image;
  ASSERT_TRUE(image.Resize(300, 200));
  for (bool threaded : {false, true}) {
    const Bytes s = WriteTileStream(image, true, threaded);
    EXPECT_EQ(s, (Bytes{0, 0, 0, 0}));
    TypeParam back;
    ASSERT_TRUE(back.Resize(300, 200));
    EXPECT_TRUE(kelm::ExtractPackedTile2_Old(back, s.data(), int(s.size())));
    EXPECT_EQ(back.ColoredTilePos().size(), 0u);
  }
}

TYPED_TEST(TileStreamDepths, RoundTripsWithBothMethodsOnAndOffTheGrid) {
  const int sizes[][2] = {{300, 200}, {128, 128}, {129, 1}, {1000, 130}};
  for (const auto& sz : sizes) {
    for (bool zlib : {true, false}) {
      TypeParam source;
      ASSERT_TRUE(source.Resize(sz[0], sz[1]));
      PaintLike(source, uint32_t(sz[0] + sz[1]));
      const Bytes s = WriteTileStream(source, zlib, false);
      ASSERT_GE(s.size(), 8u);
      EXPECT_EQ(GetLe32(s.data()), uint32_t(source.ColoredTilePos().size()));
      EXPECT_EQ(GetLe32(s.data() + 4), 128u);
      EXPECT_EQ(GetLe32(s.data() + 16), zlib ? 0u : 1u);  // the first record's method
      TypeParam back;
      ASSERT_TRUE(back.Resize(sz[0], sz[1]));
      ASSERT_TRUE(kelm::ExtractPackedTile2_Old(back, s.data(), int(s.size())));
      EXPECT_TRUE(SamePixels(source, back)) << sz[0] << " x " << sz[1] << " zlib " << zlib;
    }
  }
}

// A flat cell of a non-zero value is stored as a full tile and comes back flat; tiles go in row
// order, and every record starts at a multiple of 4 with zero padding before it.
TYPED_TEST(TileStreamDepths, FlatCellsAndRowOrder) {
  using P = typename TypeParam::PixelType;
  TypeParam image;
  ASSERT_TRUE(image.Resize(512, 300));
  image.SetTileColor(3, 0, MakePixel<P>(7));
  image.PixelSet(5, 140, MakePixel<P>(9));
  image.SetTileColor(0, 2, MakePixel<P>(11));
  for (bool zlib : {true, false}) {
    const Bytes s = WriteTileStream(image, zlib, false);
    using Pos = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(RecordOrder(s), (std::vector<Pos>{{3, 0}, {0, 1}, {0, 2}}));
    size_t pos = 8;
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(pos % 4, 0u);
      const uint32_t l = GetLe32(s.data() + pos + 12);
      pos += 16 + l;
      for (; pos % 4 != 0; ++pos) EXPECT_EQ(s[pos], 0);
    }
    EXPECT_EQ(pos, s.size());
    TypeParam back;
    ASSERT_TRUE(back.Resize(512, 300));
    ASSERT_TRUE(kelm::ExtractPackedTile2_Old(back, s.data(), int(s.size())));
    EXPECT_TRUE(SamePixels(image, back));
    EXPECT_EQ(back.Tile(3, 0), nullptr);
    EXPECT_EQ(back.Color(3, 0), MakePixel<P>(7));
    EXPECT_NE(back.Tile(0, 1), nullptr);
  }
}

// Readers take records in any order and any tile size up to 4096; a size other than 128 is
// copied into place clipped to the image and the tiles are optimised afterwards.
TYPED_TEST(TileStreamDepths, ReadsOtherTileSizesClippedToTheImage) {
  using P = typename TypeParam::PixelType;
  const int cases[][3] = {{1, 9, 5}, {64, 150, 130}, {100, 150, 130}, {200, 150, 130}};
  for (const auto& cs : cases) {
    const uint32_t s = uint32_t(cs[0]);
    const int64_t rowBytes = TypeParam::kBitsPerPixel == 1 ? (s + 7) / 8 : int64_t(s) * TypeParam::kBitsPerPixel / 8;
    // Block (bx, by) holds pixel value f(bx, by, x, y) at its pixel (x, y).
    auto value = [](uint32_t bx, uint32_t by, uint32_t x, uint32_t y) { return MakePixel<P>(bx * 7 + by * 13 + x * 3 + y + 1); };
    auto block = [&](uint32_t bx, uint32_t by) {
      Bytes raw(size_t(rowBytes * s), 0);
      for (uint32_t y = 0; y < s; ++y)
        for (uint32_t x = 0; x < s; ++x) {
          const P v = value(bx, by, x, y);
          if constexpr (TypeParam::kBitsPerPixel == 1) {
            raw[size_t(y * rowBytes + x / 8)] |= uint8_t((v.v & 1) << (x % 8));
          } else {
            std::memcpy(&raw[size_t(y * rowBytes + x * sizeof(P))], &v, sizeof(P));
          }
        }
      return raw;
    };
    const int w = cs[1], h = cs[2];
    const uint32_t cols = (w + s - 1) / s, rows = (h + s - 1) / s;
    // Records in reverse order, mixed methods, one block wholly outside the image.
    StreamBuilder b(cols * rows + 1, s);
    for (uint32_t by = rows; by-- > 0;)
      for (uint32_t bx = cols; bx-- > 0;) b.Record(bx, by, (bx + by) % 2, (bx + by) % 2 ? Snappy(block(bx, by)) : Zlib(block(bx, by)));
    b.Record(cols + 3, 0, 0, Zlib(block(cols + 3, 0)));
    TypeParam image;
    ASSERT_TRUE(image.Resize(w, h));
    ASSERT_TRUE(kelm::ExtractPackedTile2_Old(image, b.bytes.data(), int(b.bytes.size()))) << s;
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x)
        same = image.PixelGet(x, y) == value(uint32_t(x) / s, uint32_t(y) / s, uint32_t(x) % s, uint32_t(y) % s);
    EXPECT_TRUE(same) << "tile size " << s;
  }
}

TYPED_TEST(TileStreamDepths, RefusesMalformedStreamsAndKeepsEarlierTiles) {
  using P = typename TypeParam::PixelType;
  const Bytes raw(kRaw<TypeParam>, 0x5A);
  const Bytes good = Zlib(raw);
  auto one = [&](uint32_t x, uint32_t y, uint32_t method, const Bytes& d, uint32_t n = 1, uint32_t s = 128) {
    return StreamBuilder(n, s).Record(x, y, method, d).bytes;
  };
  Bytes shortRaw(raw.begin(), raw.end() - 1);
  Bytes longRaw(raw);
  longRaw.push_back(0x5A);
  Bytes badSnappy = Snappy(raw);
  badSnappy.pop_back();
  Bytes cut = one(0, 0, 0, good);
  cut.resize(cut.size() - 8);
  struct Row {
    const char* what;
    Bytes stream;
  };
  const Row rows[] = {
      {"three bytes", Bytes{1, 0, 0}},
      {"count without a record", Bytes{1, 0, 0, 0, 128, 0, 0, 0}},
      {"count and half a record header", Bytes{1, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0}},
      {"data past the end", cut},
      {"count larger than the records", one(1, 0, 0, good, 2)},
      {"tile size 0", one(0, 0, 0, good, 1, 0)},
      {"tile size 4097", one(0, 0, 0, good, 1, 4097)},
      {"column outside the grid", one(3, 0, 0, good)},
      {"row outside the grid", one(0, 2, 0, good)},
      {"huge column", one(0x80000000u, 0, 0, good)},
      {"zlib short of the tile", one(0, 0, 0, Zlib(shortRaw))},
      {"zlib past the tile", one(0, 0, 0, Zlib(longRaw))},
      {"zlib damaged", one(0, 0, 0, Bytes(good.begin(), good.begin() + 10))},
      {"snappy short of the tile", one(0, 0, 1, Snappy(shortRaw))},
      {"snappy past the tile", one(0, 0, 1, Snappy(longRaw))},
      {"snappy cut short", one(0, 0, 1, badSnappy)},
      {"length beyond everything", StreamBuilder(1, 128).Record(0, 0, 0, {}).bytes},
  };
  for (const Row& r : rows) {
    Bytes s = r.stream;
    if (std::string(r.what) == "length beyond everything") s[20] = 0xFF, s[21] = 0xFF, s[22] = 0xFF, s[23] = 0xFF;
    TypeParam image;
    ASSERT_TRUE(image.Resize(200, 128));
    image.SetTileColor(0, 0, MakePixel<P>(3));
    EXPECT_FALSE(kelm::ExtractPackedTile2_Old(image, s.data(), int(s.size()))) << r.what;
    // The cell a failing record names keeps what it held.
    EXPECT_EQ(image.PixelGet(0, 0), MakePixel<P>(3)) << r.what;
    if (std::string(r.what) != "count larger than the records") {
      EXPECT_EQ(image.PixelGet(129, 5), P{}) << r.what;
    }
  }
  // A stream cut in its last record keeps the tiles of the records before it.
  StreamBuilder two(2, 128);
  two.Record(1, 0, 0, good).Record(0, 0, 0, good);
  Bytes last = two.bytes;
  last.resize(last.size() - 5);  // into the data: padding is at most 3 bytes
  TypeParam image;
  ASSERT_TRUE(image.Resize(200, 128));
  EXPECT_FALSE(kelm::ExtractPackedTile2_Old(image, last.data(), int(last.size())));
  EXPECT_NE(image.PixelGet(129, 5), P{});
  EXPECT_EQ(image.PixelGet(0, 0), P{});
}

// An unknown method allocates the tile from its flat value and leaves it; records after it
// still count, and anything after the last record is ignored.
TYPED_TEST(TileStreamDepths, UnknownMethodLeavesTheTileAndTrailingBytesAreIgnored) {
  using P = typename TypeParam::PixelType;
  StreamBuilder b(2, 128);
  b.Record(0, 0, 2, Bytes(9, 0xEE)).Record(1, 0, 1, Snappy(Bytes(kRaw<TypeParam>, 0xFF)));
  b.bytes.insert(b.bytes.end(), {1, 2, 3, 4, 5});
  TypeParam image;
  ASSERT_TRUE(image.Resize(256, 128));
  image.SetTileColor(0, 0, MakePixel<P>(5));
  ASSERT_TRUE(kelm::ExtractPackedTile2_Old(image, b.bytes.data(), int(b.bytes.size())));
  EXPECT_EQ(image.PixelGet(64, 64), MakePixel<P>(5));
  EXPECT_EQ(image.Tile(0, 0), nullptr);  // optimised back to flat
  P full{};
  std::memset(static_cast<void*>(&full), 0xFF, sizeof full);
  if constexpr (TypeParam::kBitsPerPixel == 1) full.v = 1;
  EXPECT_EQ(image.PixelGet(200, 100), full);
}

}  // namespace
