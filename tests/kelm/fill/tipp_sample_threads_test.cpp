// Filtered texture maps read their tiled source a cell at a time. Random turned and zoomed quads
// over sources with tiles of noise and flat cells of any colour, bilinear and bicubic, at every
// depth: the pipeline at thread limits 1, 2 and 16 draws what its serial run draws, and where a
// plain source can be mapped (8 and 32 bits) the tiled source draws what its plain copy, read
// pixel by pixel, draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/tipp.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "tests/support/seeded_pixel.h"
#include "tests/support/thread_limit.h"
#include "tipp_test_util.h"

namespace kelm {
namespace {

// Cells of noise, flat cells of a random colour (alpha 0 among them) and cells left clear.
template <class I>
void SampleThreadsSource(I& img, int w, int h, uint32_t seed) {
  using P = typename I::PixelType;
  img.Resize(w, h);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) {
      const uint32_t kind = velmio_test::SeededHash(seed + uint32_t(r * 13 + c)) % 4;
      if (kind == 1)
        img.SetTileColor(c, r, velmio_test::SeededPixel<P>(seed ^ uint32_t(r * 5 + c)));
      if (kind <= 1) continue;
      for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y)
        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x)
          img.PixelSet(x, y, velmio_test::SeededPixel<P>(seed + uint32_t(y * 4099 + x)));
    }
}

template <class I>
std::vector<uint64_t> SampleThreadsPixels(const I& img) {
  std::vector<uint64_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(velmio_test::SeededKey(img.PixelGet(x, y)));
  return out;
}

struct SampleThreadsQuad {
  CTexmapInfo info;
  CTexmapVertex quad;
};

// Turned and zoomed copies of the source, bilinear and bicubic, some at part opacity.
std::vector<SampleThreadsQuad> SampleThreadsQuads(uint32_t seed, int sw, int sh) {
  std::vector<SampleThreadsQuad> quads;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t h = velmio_test::SeededHash(seed * 977 + i);
    SampleThreadsQuad q;
    q.info.filter = i % 2 == 0 ? PGF_Bilinear : PGF_Bicubic;
    q.info.opacity = i % 3 == 0 ? 180 : 255;
    const double angle = double(h % 6283) / 1000.0, zoom = 0.4 + double((h >> 13) % 100) / 100.0;
    q.quad = tipp_test::Turned(60 + double((h >> 3) % 280), 50 + double((h >> 9) % 220), sw, sh,
                               angle, zoom);
    quads.push_back(q);
  }
  return quads;
}

template <class I>
std::vector<uint64_t> SampleThreadsPiped(const I& base, const I& src,
                                         const std::vector<SampleThreadsQuad>& quads) {
  I piped(&base);
  Tipp pipe(&piped);
  for (const SampleThreadsQuad& q : quads) {
    TippFunc* f = pipe.CreateFunc();
    f->BltTexmap(q.info, q.quad, &src);
    pipe.Push(f);
  }
  pipe.Execute();
  return SampleThreadsPixels(piped);
}

template <class I>
void SampleThreadsCompare(uint32_t seed) {
  using Plain = typename I::TileType;
  I src, base;
  SampleThreadsSource(src, 300, 260, seed);
  SampleThreadsSource(base, 400, 300, seed + 1);
  const std::vector<SampleThreadsQuad> quads = SampleThreadsQuads(seed, 300, 260);

  const bool multi = NMultiThread();
  NSetMultiThread(false);
  const std::vector<uint64_t> serial = SampleThreadsPiped(base, src, quads);
  NSetMultiThread(multi);
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit l(limit);
    EXPECT_TRUE(SampleThreadsPiped(base, src, quads) == serial)
        << "limit " << limit << ", " << sizeof(typename I::PixelType) * 8 << " bits";
  }

  if constexpr (std::is_same_v<Plain, CImage32> || std::is_same_v<Plain, CImage8>) {
    Plain plain(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) plain.PixelSet(x, y, src.PixelGet(x, y));
    I fromTiles(&base), fromPlain(&base);
    for (const SampleThreadsQuad& q : quads) {
      Texmap<I, I>(&q.info, &fromTiles, &src, nullptr, &q.quad);
      Texmap<I, Plain>(&q.info, &fromPlain, &plain, nullptr, &q.quad);
    }
    EXPECT_TRUE(SampleThreadsPixels(fromTiles) == SampleThreadsPixels(fromPlain))
        << sizeof(typename I::PixelType) * 8 << " bits";
  }
}

TEST(TippSampleThreads, FilteredMapsOfEveryDepthAtEveryLimit) {
  SampleThreadsCompare<CImageTile<CImage8>>(7);
  SampleThreadsCompare<CImageTile<CImage16>>(7);
  SampleThreadsCompare<CImageTile<CImage32>>(7);
  SampleThreadsCompare<CImageTile<CImage64>>(7);
}

}  // namespace
}  // namespace kelm
