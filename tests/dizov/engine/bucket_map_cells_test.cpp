// The bucket map of sparse documents, where RasterizeBucketFast composites cell by cell the slices
// whose layers hold little: against every slice composited whole, one after another (the strip
// form kept as the oracle), at thread limits 1, 2 and 16.
#include <algorithm>
#include <random>
#include <vector>

#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "engine_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm::engine_test {
namespace {

using CellsMap = CImageTile<CImage8, 128>;

std::vector<uint8_t> CellsMapPixels(const CellsMap& m) {
  std::vector<uint8_t> v;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v.push_back(m.PixelGet(x, y).v);
  return v;
}

// A few blocks of random pixels, each inside one or two cells, on an otherwise empty layer.
template <class Img, class Make>
void CellsBlobs(Img& img, std::mt19937& rng, int blobs, Make make) {
  for (int b = 0; b < blobs; ++b) {
    const int x0 = int(rng() % uint32_t(img.Width())), y0 = int(rng() % uint32_t(img.Height()));
    const int w = 1 + int(rng() % 90), h = 1 + int(rng() % 90);
    for (int y = y0; y < std::min(img.Height(), y0 + h); ++y)
      for (int x = x0; x < std::min(img.Width(), x0 + w); ++x) img.PixelSet(x, y, make(rng));
  }
}

// Paper, then colour layers in several modes, a clipping group, an offset layer, a folder at
// partial opacity with a member, and 8-, 1- and 64-bit layers, each holding a few blocks.
void BuildSparseDocument(Doc& d, std::mt19937& rng) {
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_FOLDER},
           {LAYER_32BPP, 4}, {LAYER_8BPP}, {LAYER_1BPP}, {LAYER_64BPP}, {LAYER_32BPP}});
  CDizovLayer* paper = d.L(0);
  for (int r = 0; r < paper->img32.Rows(); ++r)
    for (int c = 0; c < paper->img32.Columns(); ++c)
      paper->img32.SetTileColor(c, r, TBpp32::FromValue(0xFFF0F0F0u));
  auto colour = [](std::mt19937& g) {
    const uint32_t k = g() % 3;
    const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : g() % 256;
    return TBpp32::FromValue((a << 24) | (g() & 0xFFFFFFu));
  };
  for (int i : {1, 2, 3, 5, 9}) CellsBlobs(d.L(i)->img32, rng, 1 + int(rng() % 3), colour);
  CellsBlobs(d.L(6)->img8, rng, 2, [](std::mt19937& g) { return TBpp8{uint8_t(g())}; });
  CellsBlobs(d.L(7)->img1, rng, 2, [](std::mt19937& g) { return TBpp1{uint8_t(g() & 1)}; });
  CellsBlobs(d.L(8)->img64, rng, 2, [](std::mt19937& g) {
    return TBpp64::FromValue((uint64_t(g() & 0xFFFF) << 48) | g());
  });
  d.L(1)->SetMode(BLEND_MUL);
  d.L(3)->SetClipping(true);
  d.L(4)->SetMode(BLEND_NORMAL);
  d.L(4)->SetAlpha(uint8_t(120 + rng() % 100));
  d.L(6)->SetColor(TBpp32::FromValue(0xFF3050A0u));
  d.L(7)->SetColor(TBpp32::FromValue(0xFF102030u));
  d.L(9)->SetOffset(int(rng() % 200) - 100, int(rng() % 200) - 100);
  d.L(9)->SetMode(BLEND_SCREEN);
}

TEST(BucketMapCellsThreads, SparseDocumentsEqualWholeSlicesAtEveryLimit) {
  testing_threads::HandOutEveryBatch handOut;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Sizes that end inside a cell, both ways, and one of a single column of cells.
    Doc d(seed == 3 ? 100 : 700 + int(rng() % 120), 450 + int(rng() % 200));
    BuildSparseDocument(d, rng);
    CRasterizeOption o;
    o.SetBGColor(&d.engine);
    o.bucketTolerance = int(rng() % 20);
    const TBpp32 ref = d.engine.PixelGetBucket(3, 3);
    CellsMap whole;
    whole.Resize(d.engine.Width(), d.engine.Height());
    for (int k = 0; k * 128 < d.engine.Height(); ++k) {
      const CRasterBucketFastThread::Param p{&whole, &d.engine, &o, ref, k, nullptr};
      CRasterBucketFastThread::Execute(&p, -1);
    }
    const std::vector<uint8_t> expected = CellsMapPixels(whole);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 255), 0);
    for (int threads : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(threads);
      CellsMap map;
      map.Resize(d.engine.Width(), d.engine.Height());
      RasterizeBucketFast(&map, &d.engine, &o, ref, nullptr, nullptr);
      EXPECT_EQ(CellsMapPixels(map), expected) << threads << " threads";
      // Which cells hold a tile is the whole slices' too.
      for (int i = 0; i < map.Count(); ++i)
        EXPECT_EQ(map.TileAt(i) == nullptr, whole.TileAt(i) == nullptr) << "cell " << i;
    }
  }
}

}  // namespace
}  // namespace kelm::engine_test
