#include "dizov/file/vli_line_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kelm/base/bit_buffer.h"
#include "tile_fixture.h"

namespace {

using namespace velmio_test;

std::vector<unsigned char> LineStreamBytes(const kelm::CBitBuffer& b) {
  return std::vector<unsigned char>(b.m_data, b.m_data + b.m_pos);
}

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(LineStream, PaddedRowBytesPerDepth) {
  struct Row {
    int width, bits;
    int64_t bytes;
  };
  const Row rows[] = {
      {100, 1, 16},  {100, 8, 128},  {100, 16, 256}, {100, 32, 512}, {100, 64, 1024},
      {64, 32, 256}, {65, 32, 512},  {1, 1, 8},      {0, 32, 0},     {-5, 8, 0},
      {2147483647, 64, int64_t(33554432) * 512},
  };
  for (const Row& r : rows)
    EXPECT_EQ(kelm::LineStreamRowBytes(r.width, r.bits), r.bytes) << r.width << " x " << r.bits;
}

template <class I>
class LineStreamDepths : public ::testing::Test {};
TYPED_TEST_SUITE(LineStreamDepths, AllTiled);

TYPED_TEST(LineStreamDepths, RoundTripsOnAndOffTheGrid) {
  const int sizes[][2] = {{100, 70}, {300, 200}, {129, 257}, {13, 3}, {128, 128}};
  for (const auto& s : sizes) {
    TypeParam source;
    ASSERT_TRUE(source.Resize(s[0], s[1]));
    PaintLike(source, uint32_t(s[0] * 7 + s[1]));
    kelm::CBitBuffer buffer(1 << 20);
    ASSERT_TRUE(kelm::GetPackedTile_Old(source, buffer));
    const auto bytes = LineStreamBytes(buffer);
    const int64_t record = 4 + kelm::LineStreamRowBytes(s[0], TypeParam::kBitsPerPixel);
    ASSERT_EQ(bytes.size() % size_t(record), 0u);
    TypeParam back;
    ASSERT_TRUE(back.Resize(s[0], s[1]));
    ASSERT_TRUE(kelm::ExtractPackedTile_Old(back, bytes.data(), int(bytes.size())));
    EXPECT_TRUE(SamePixels(source, back)) << s[0] << " x " << s[1];
  }
}

// Only the rows of tile rows holding a tile or a flat colour other than the clear colour are
// written, in ascending order; a 100-pixel row is padded to 128 pixels.
TYPED_TEST(LineStreamDepths, WritesTheRowsOfColouredTileRowsOnly) {
  using P = typename TypeParam::PixelType;
  TypeParam image;
  ASSERT_TRUE(image.Resize(100, 300));
  image.PixelSet(5, 200, MakePixel<P>(1));    // tile row 1: a tile
  image.SetTileColor(0, 2, MakePixel<P>(3));  // tile row 2: a flat colour
  kelm::CBitBuffer buffer;
  ASSERT_TRUE(kelm::GetPackedTile_Old(image, buffer));
  const auto bytes = LineStreamBytes(buffer);
  const int64_t record = 4 + kelm::LineStreamRowBytes(100, TypeParam::kBitsPerPixel);
  EXPECT_EQ(record, 4 + 128 * TypeParam::kBitsPerPixel / 8);
  ASSERT_EQ(int64_t(bytes.size()), record * (128 + 44));  // rows 128..255 and 256..299
  for (int i = 0; i < 128 + 44; ++i) EXPECT_EQ(Le32(bytes.data() + i * record), uint32_t(128 + i));

  TypeParam back;
  ASSERT_TRUE(back.Resize(100, 300));
  ASSERT_TRUE(kelm::ExtractPackedTile_Old(back, bytes.data(), int(bytes.size())));
  EXPECT_TRUE(SamePixels(image, back));
}

// A whole flat cell comes back flat: the reader optimises every tile. (Cells cut by the image's
// edge keep the reader's own zeros past the edge and stay tiles.)
TYPED_TEST(LineStreamDepths, FlatCellComesBackFlat) {
  using P = typename TypeParam::PixelType;
  TypeParam image;
  ASSERT_TRUE(image.Resize(256, 200));
  image.SetTileColor(1, 0, MakePixel<P>(3));
  kelm::CBitBuffer buffer;
  ASSERT_TRUE(kelm::GetPackedTile_Old(image, buffer));
  TypeParam back;
  ASSERT_TRUE(back.Resize(256, 200));
  ASSERT_TRUE(kelm::ExtractPackedTile_Old(back, buffer.m_data, buffer.m_pos));
  EXPECT_TRUE(SamePixels(image, back));
  EXPECT_EQ(back.Tile(1, 0), nullptr);
  EXPECT_EQ(back.Color(1, 0), MakePixel<P>(3));
  EXPECT_EQ(back.Tile(0, 0), nullptr);
  EXPECT_EQ(back.Tile(0, 1), nullptr);
}

TYPED_TEST(LineStreamDepths, EmptyImageWritesNothingAndEmptyStreamReadsAsNothing) {
  TypeParam image;
  ASSERT_TRUE(image.Resize(300, 300));
  kelm::CBitBuffer buffer;
  ASSERT_TRUE(kelm::GetPackedTile_Old(image, buffer));
  EXPECT_EQ(buffer.m_pos, 0);
  PaintLike(image, 5);
  TypeParam copy(&image);
  EXPECT_TRUE(kelm::ExtractPackedTile_Old(image, nullptr, 0));
  EXPECT_TRUE(SamePixels(image, copy));
}

TYPED_TEST(LineStreamDepths, RefusesAStreamThatIsNotWholeRecordsAndKeepsEarlierRows) {
  using P = typename TypeParam::PixelType;
  TypeParam image;
  ASSERT_TRUE(image.Resize(70, 40));
  image.PixelSet(3, 0, MakePixel<P>(1));
  image.PixelSet(3, 39, MakePixel<P>(1));
  kelm::CBitBuffer buffer;
  ASSERT_TRUE(kelm::GetPackedTile_Old(image, buffer));
  const auto bytes = LineStreamBytes(buffer);
  const int record = int(bytes.size()) / 40;
  for (int cut : {1, 3, 4, record - 1, record + 1, int(bytes.size()) - 1}) {
    TypeParam back;
    ASSERT_TRUE(back.Resize(70, 40));
    EXPECT_FALSE(kelm::ExtractPackedTile_Old(back, bytes.data(), cut)) << cut;
    if (cut > record) {
      EXPECT_EQ(back.PixelGet(3, 0), MakePixel<P>(1)) << cut;
    }
  }
  TypeParam back;
  ASSERT_TRUE(back.Resize(70, 40));
  EXPECT_FALSE(kelm::ExtractPackedTile_Old(back, bytes.data(), -4));
}

// Rows at or below the height are skipped; pixels past the width in a padded row are not
// written, so a row that is zero up to the width leaves no tile behind.
TYPED_TEST(LineStreamDepths, SkipsRowsBelowTheImageAndIgnoresThePadding) {
  using P = typename TypeParam::PixelType;
  const int width = 70;
  const int64_t rowBytes = kelm::LineStreamRowBytes(width, TypeParam::kBitsPerPixel);
  std::vector<unsigned char> stream;
  auto add = [&](uint32_t y, unsigned char fill, unsigned char padding) {
    for (int k = 0; k < 4; ++k) stream.push_back(uint8_t(y >> (8 * k)));
    const size_t start = stream.size();
    stream.resize(start + size_t(rowBytes), padding);
    const int64_t used = TypeParam::kBitsPerPixel == 1 ? (width + 7) / 8
                                                       : int64_t(width) * TypeParam::kBitsPerPixel / 8;
    std::memset(stream.data() + start, fill, size_t(used));
    if (TypeParam::kBitsPerPixel == 1) stream[start + size_t(used) - 1] = uint8_t(fill & 0x3F);
  };
  add(10, 0x00, 0xFF);           // zero up to the width, padding set
  add(199, 0xFF, 0xFF);          // the last row (height 200)
  add(200, 0xFF, 0xFF);          // just below the image
  add(0xFFFFFFFFu, 0xFF, 0xFF);  // far below
  TypeParam image;
  ASSERT_TRUE(image.Resize(width, 200));
  ASSERT_TRUE(kelm::ExtractPackedTile_Old(image, stream.data(), int(stream.size())));
  EXPECT_EQ(image.Tile(0, 0), nullptr);
  EXPECT_EQ(image.Color(0, 0), P{});
  P full{};
  std::memset(static_cast<void*>(&full), 0xFF, sizeof full);
  if constexpr (TypeParam::kBitsPerPixel == 1) full.v = 1;
  EXPECT_EQ(image.PixelGet(0, 199), full);
  EXPECT_EQ(image.PixelGet(width - 1, 199), full);
  EXPECT_EQ(image.PixelGet(0, 198), P{});
}

}  // namespace
