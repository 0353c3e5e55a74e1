// The threaded tile-stream writer: the same decoded tiles at every thread limit, records grouped
// by worker (worker j takes list entries j, j + t, ...), workers in order.
#include <gtest/gtest.h>

#include "../../support/thread_limit.h"
#include "dizov/file/vli_tile_stream.h"
#include "kelm/base/run.h"
#include "tile_fixture.h"
#include "tile_stream_util.h"

namespace {

using namespace velmio_test;
using Pos = std::pair<uint32_t, uint32_t>;

// The order the threaded writer gives t workers over a row-ordered list.
std::vector<Pos> WorkerOrder(const std::vector<kelm::NPOS>& list, int t) {
  std::vector<Pos> out;
  for (int j = 0; j < t; ++j)
    for (size_t k = size_t(j); k < list.size(); k += size_t(t)) out.emplace_back(list[k].x, list[k].y);
  return out;
}

// Stored cells: `count` cells of a grid `columns` wide, every third one flat, the rest painted.
template <class I>
void Fill(I& image, int columns, int count) {
  using P = typename I::PixelType;
  ASSERT_TRUE(image.Resize(columns * 128, (count + columns - 1) / columns * 128 + 5));
  for (int k = 0; k < count; ++k) {
    const int c = k % columns, r = k / columns;
    if (k % 3 == 0) {
      image.SetTileColor(c, r, MakePixel<P>(uint32_t(2 * k + 1)));
    } else {
      for (int i = 0; i < 40; ++i) image.PixelSet(c * 128 + (i * 37 + k) % 128, r * 128 + i * 3, MakePixel<P>(uint32_t(k * 41 + i) | 1u));
    }
  }
}

TEST(TileStreamThreads, SixtyFourBitWorkerSplit) {
  kelm::testing_threads::HandOutEveryBatch serial;
  for (int count : {31, 64, 131}) {
    for (int limit : {1, 2, 16}) {
      kelm::testing_threads::ThreadLimit threads(limit);
      Tile64 image;
      Fill(image, 8, count);
      const auto list = image.ColoredTilePos();
      ASSERT_EQ(int(list.size()), count);
      const Bytes s = WriteTileStream(image, false, true);
      // 31 tiles stay on one thread; 64 give two workers once the limit allows two, 131 four.
      const int t = std::min(limit, std::max(1, count / 32));
      EXPECT_EQ(RecordOrder(s), WorkerOrder(list, t)) << count << " tiles, limit " << limit;
      Tile64 back;
      ASSERT_TRUE(back.Resize(image.Width(), image.Height()));
      ASSERT_TRUE(kelm::ExtractPackedTile2_Old(back, s.data(), int(s.size())));
      EXPECT_TRUE(SameCells(image, back));
    }
  }
}

template <class I>
class TileStreamThreadsDepths : public ::testing::Test {};
TYPED_TEST_SUITE(TileStreamThreadsDepths, AllTiled);

// Enough tiles for two workers of every depth: the same tiles at limits 1, 2 and 16, the
// counters of allocated tiles advanced once per threaded write, none by the serial writer.
TYPED_TEST(TileStreamThreadsDepths, SameTilesAtEveryLimit) {
  kelm::testing_threads::HandOutEveryBatch serial;
  const int perWorker = int(kelm::kTileStreamBytesPerWorker / (int64_t(TypeParam::kTileSize) * TypeParam::kRowBytes));
  const int count = 2 * perWorker + 3;
  TypeParam image;
  Fill(image, 64, count);
  const auto list = image.ColoredTilePos();
  const Bytes serialBytes = WriteTileStream(image, false, false);
  for (int limit : {1, 2, 16}) {
    kelm::testing_threads::ThreadLimit threads(limit);
    const uint64_t before = image.Counter(image.CellIndex(1, 0)).count;
    const uint64_t flatBefore = image.Counter(image.CellIndex(0, 0)).count;
    const Bytes s = WriteTileStream(image, false, true);
    EXPECT_EQ(image.Counter(image.CellIndex(1, 0)).count, before + (limit == 1 ? 0 : 1));
    EXPECT_EQ(image.Counter(image.CellIndex(0, 0)).count, flatBefore);
    const int t = std::max(1, std::min(limit, int(list.size()) / perWorker));
    ASSERT_EQ(t, std::min(limit, 2));
    EXPECT_EQ(RecordOrder(s), WorkerOrder(list, t)) << "limit " << limit;
    EXPECT_EQ(s.size(), serialBytes.size());  // the same records, regrouped
    TypeParam back;
    ASSERT_TRUE(back.Resize(image.Width(), image.Height()));
    ASSERT_TRUE(kelm::ExtractPackedTile2_Old(back, s.data(), int(s.size())));
    EXPECT_TRUE(SameCells(image, back)) << "limit " << limit;
  }
  // Multi-threaded runs switched off: the serial stream, byte for byte.
  kelm::testing_threads::ThreadLimit threads(16);
  kelm::NSetMultiThread(false);
  EXPECT_EQ(WriteTileStream(image, false, true), serialBytes);
}

}  // namespace
