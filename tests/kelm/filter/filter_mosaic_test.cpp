// Mosaic, seeded noise and the median placeholder.
#include "kelm/filter/filter_mosaic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kelm/base/random.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using Mosaic32 = CImageTile<CImage32, 128>;
using Mosaic64 = CImageTile<CImage64, 128>;
using Mosaic16 = CImageTile<CImage16, 128>;
using Mosaic8 = CImageTile<CImage8, 128>;
using Mosaic1 = CImageTile<CImage1, 128>;

// Fills an image with repeatable random pixels. It returns void because ASSERT_TRUE needs that,
// and a failed assertion leaves this helper but not the calling test.
void MosaicRandom(Mosaic32& img, int w, int h, unsigned seed) {
  ASSERT_TRUE(img.Resize(w, h));
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = rng();
      // About one pixel in five gets alpha 0. Its leftover colour must have no influence on a mean
      // weighted by alpha, so a filter that forgot the weights would be noticed.
      if (v % 5 == 0) v &= 0x00FFFFFFu;  // some clear pixels, their colour left in place
      img.PixelSet(x, y, TBpp32::FromValue(v));
    }
}

TEST(FilterMosaic, WorkedValues) {
  // One opaque red and three clear pixels: red at alpha 255 / 4.
  Mosaic32 src, dst;
  ASSERT_TRUE(src.Resize(4, 4) && dst.Resize(4, 4));
  src.PixelSet(0, 0, TBpp32{0, 0, 255, 255});
  // This blue has alpha 0 and so weight 0: the cell's colour stays pure red, while its alpha is
  // 255 / 4 = 63 because all four pixels count there.
  src.PixelSet(1, 0, TBpp32{200, 0, 0, 0});
  CFilterInfo info;
  info.Set(src, nullptr);
  EXPECT_TRUE(FilterMosaic(&info, src, dst, 2, 2, 1));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(dst.PixelGet(x, y), (TBpp32{0, 0, 255, 63}));
  // A cell whose alpha sum is 0 has no colour to average and gives a zero pixel.
  EXPECT_EQ(dst.PixelGet(3, 3), TBpp32{});
  // A rectangle from x = 5 starts the grid at 4 and reaches past its right edge.
  Mosaic8 g, out;
  ASSERT_TRUE(g.Resize(20, 4) && out.Resize(20, 4));
  // The value rises by 10 per column up to 190, which still fits 8 bits, so a result tells which
  // columns were averaged.
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 4; ++y) g.PixelSet(x, y, TBpp8{uint8_t(x * 10)});
  NRECT r(5, 0, 4, 2);
  info.Set(g, nullptr);
  // SetRect intersects with the current rectangle, so it must follow Set, which replaces the
  // rectangle with the whole image.
  info.SetRect(&r);
  FilterMosaic(&info, g, out, 2, 2, 0);
  EXPECT_EQ(out.PixelGet(3, 0).v, 0);   // before the grid's first column
  EXPECT_EQ(out.PixelGet(4, 0).v, 45);  // (40 + 50) / 2
  // The cell holds columns 10 and 11, so the mean is (100 + 110) / 2 = 105. It lies beyond the
  // rectangle, which ends at column 8, yet it is still filtered.
  EXPECT_EQ(out.PixelGet(10, 1).v, 105);
  EXPECT_EQ(out.PixelGet(12, 0).v, 0);
}

// numpy: block sums of colour x alpha over the alpha sum, alpha sum over the block's pixels.
TEST(FilterMosaic, AgreesWithNumpyBlockMeans) {
  // Neither side is a multiple of its cell size: the last cells are 5 of 8 pixels wide and 3 of 5
  // high, and have to divide by the pixels they really hold. The cell rows 125 to 129 also cross
  // the tile edge at 128.
  const int w = 157, h = 133, cw = 8, ch = 5;
  Mosaic32 src, dst;
  MosaicRandom(src, w, h, 4);
  ASSERT_TRUE(dst.Resize(w, h));
  const std::string raw = ::testing::TempDir() + "/mosaic_oracle.raw";
  {
    // The block closes the file before Python reads it.
    std::ofstream out(raw, std::ios::binary);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = src.PixelGet(x, y).Value();
        out.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  std::ostringstream script;
  // The bytes are widened to int64 because products of colour and alpha would overflow uint8. The
  // // matches the filter's truncating division, and a block without any alpha keeps the zeros of
  // out.
  script << "import numpy as np\nw, h, cw, ch = " << w << ", " << h << ", " << cw << ", " << ch << "\n"
         << "px = np.fromfile('" << raw << "', dtype=np.uint8).reshape(h, w, 4).astype(np.int64)\n"
         << "out = np.zeros_like(px)\n"
         << "for y in range(0, h, ch):\n  for x in range(0, w, cw):\n"
         << "    b = px[y:y + ch, x:x + cw].reshape(-1, 4)\n    a = b[:, 3]\n    s = a.sum()\n"
         << "    if s:\n      v = [(b[:, k] * a).sum() // s for k in range(3)] + [s // len(b)]\n"
         << "      out[y:y + ch, x:x + cw] = v\n"
         << "print(' '.join(str(int(v)) for v in out.ravel()))\n";
  std::string text;
  if (!velmio::testing_python::RunPython(script.str(), &text)) return;
  const std::vector<double> want = velmio::testing_python::ParseNumbers(text);
  ASSERT_EQ(want.size(), size_t(w) * h * 4);
  CFilterInfo info;
  info.Set(src, nullptr);
  FilterMosaic(&info, src, dst, cw, ch, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TBpp32 p = dst.PixelGet(x, y);
      // The order b, g, r, a is that of the bytes in the raw file, so index k means the same
      // channel on both sides. The match has to be exact.
      const int got[4] = {p.b, p.g, p.r, p.a};
      for (int k = 0; k < 4; ++k) ASSERT_EQ(got[k], want[(size_t(y) * w + x) * 4 + k]) << x << "," << y << " " << k;
    }
}

TEST(FilterMosaic, SelectionModes) {
  // 16-bit grey columns 1000, 3001, 5000, 7001; the cell mean is 4000 (integer division).
  Mosaic16 src;
  Mosaic8 mask;
  ASSERT_TRUE(src.Resize(4, 1) && mask.Resize(4, 1));
  const uint16_t v[4] = {1000, 3001, 5000, 7001};
  const uint8_t m[4] = {0, 255, 1, 128};
  for (int x = 0; x < 4; ++x) {
    src.PixelSet(x, 0, TBpp16{v[x]});
    mask.PixelSet(x, 0, TBpp8{m[x]});
  }
  struct Case {
    int mode;
    uint8_t maskAt0;
    int want[4];
  };
  // Here a is the cell mean, b the source and mm the mask value. For mix(4000, 5000, 1), j is
  // 1274000 and the result is (1274001 + 4976) >> 8 = 4996; mix(4000, 7001, 128) gives 5494.
  const auto mix = [](int a, int b, int mm) {
    const int j = a * mm + b * (255 - mm);
    return (j + 1 + ((j + 1) >> 8)) >> 8;
  };
  const Case cases[] = {
      // Mode 0: each pixel by its own value; 0 leaves the source exactly.
      {0, 0, {1000, 4000, mix(4000, 5000, 1), mix(4000, 7001, 128)}},
      // Mode 1: mean (0 + 255 + 1 + 128) / 4 = 96 replaces the whole cell.
      {1, 0, {4000, 4000, 4000, 4000}},
  };
  for (const Case& c : cases) {
    // The target starts with the source pixels, and the 4 x 1 cell covers the entire image.
    Mosaic16 dst(&src);
    CFilterInfo info;
    info.Set(src, nullptr);
    info.mask = &mask;
    FilterMosaic(&info, src, dst, 4, 1, c.mode);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.PixelGet(x, 0).v, c.want[x]) << "mode " << c.mode << " x " << x;
  }
  // Mode 1 with a mean below 1 keeps the cell.
  Mosaic8 faint;
  ASSERT_TRUE(faint.Resize(4, 1));
  // The other three mask pixels are 0, so the mean is 3 / 4 = 0 in integers. Mode 1 uses the mean
  // to decide on the cell as a whole and doesn't mix by it.
  faint.PixelSet(0, 0, TBpp8{3});
  Mosaic16 dst(&src);
  CFilterInfo info;
  info.Set(src, nullptr);
  info.mask = &faint;
  FilterMosaic(&info, src, dst, 4, 1, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.PixelGet(x, 0).v, v[x]);
}

std::vector<uint64_t> NoiseBytes(const Mosaic32& img) {
  std::vector<uint64_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

TEST(FilterNoise, SeededDrawsInOrder) {
  // Colour mode draws R, G, B per pixel; grey one value for all three. Clear pixels draw none.
  Mosaic32 img;
  ASSERT_TRUE(img.Resize(3, 1));
  img.PixelSet(0, 0, TBpp32{100, 100, 100, 255});
  img.PixelSet(1, 0, TBpp32{7, 8, 9, 0});
  img.PixelSet(2, 0, TBpp32{100, 100, 100, 255});
  struct Case {
    int mode;
  };
  for (const Case c : {Case{0}, Case{1}}) {
    Mosaic32 t(&img);
    CFilterInfo info;
    info.Set(t, nullptr);
    // The filter's noise and NRand are given the same seed, so the loop below can replay the
    // filter's draws one by one.
    NoiseSeed(12345);
    EXPECT_TRUE(FilterNoise(&info, t, 0.25, c.mode));
    // r = trunc(0.25 x 255) = 63, half 31.
    NRandSeed(12345);
    // Pixel 1 is left out because it is clear. If it used up draws, the values expected for pixel
    // 2 would no longer line up.
    for (int x : {0, 2}) {
      int d[3];
      // The offsets run from -31 to 31, so 100 stays between 69 and 131 and no clamping comes into
      // play. Colour mode takes six draws for the two pixels and grey mode two. The first draw
      // belongs to red, hence d[2] for blue below.
      for (int k = 0; k < 3; ++k) d[k] = c.mode == 0 || k == 0 ? NRand() % 63 - 31 : d[0];
      EXPECT_EQ(t.PixelGet(x, 0), (TBpp32{uint8_t(100 + d[2]), uint8_t(100 + d[1]), uint8_t(100 + d[0]), 255}))
          << "mode " << c.mode << " x " << x;
    }
    EXPECT_EQ(t.PixelGet(1, 0), (TBpp32{7, 8, 9, 0}));
  }
}

TEST(FilterNoise, SameSeedSameBytesOnAnyThread) {
  Mosaic32 src;
  MosaicRandom(src, 200, 150, 8);
  // The result goes out through a pointer because std::thread discards return values and copies
  // its arguments.
  const auto run = [&](std::vector<uint64_t>* out) {
    Mosaic32 t(&src);
    CFilterInfo info;
    info.Set(t, nullptr);
    FilterNoise(&info, t, 0.4, 0);
    *out = NoiseBytes(t);
  };
  NoiseSeed(99);
  std::vector<uint64_t> a, b, c;
  run(&a);
  // There is no new seed between the two runs, so equal results need each call to start again from
  // the stored seed, and that seed must also reach other threads. The join has to come before b is
  // read.
  std::thread other(run, &b);
  other.join();
  NoiseSeed(100);
  run(&c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, NoiseBytes(src));
}

TEST(FilterNoise, EdgeCasesOfRangeAndDepth) {
  NoiseSeed(3);
  // Amount 1/512 gives range 1: every offset is 0.
  Mosaic8 grey;
  ASSERT_TRUE(grey.Resize(50, 50));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) grey.PixelSet(x, y, TBpp8{uint8_t(x * 5)});
  Mosaic8 before(&grey);
  CFilterInfo info;
  info.Set(grey, nullptr);
  FilterNoise(&info, grey, 1.0 / 512);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(grey.PixelGet(x, y), before.PixelGet(x, y));
  // 1-bit: at most half the bits flip, whatever the amount.
  Mosaic1 bits;
  ASSERT_TRUE(bits.Resize(200, 200));
  info.Set(bits, nullptr);
  FilterNoise(&info, bits, 1.0);
  int flipped = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) flipped += bits.PixelGet(x, y).v;
  // All bits start at 0, so the sum counts the flips. Half of 40000 is 20000, and with independent
  // flips the standard deviation is 100, which leaves the bounds ten deviations away.
  EXPECT_GT(flipped, 19000);
  EXPECT_LT(flipped, 21000);
  // 16-bit full strength stays centred: one draw scaled over the whole range.
  Mosaic16 mid;
  ASSERT_TRUE(mid.Resize(200, 200));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) mid.PixelSet(x, y, TBpp16{32768});
  info.Set(mid, nullptr);
  FilterNoise(&info, mid, 1.0);
  double sum = 0;
  int above = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      sum += mid.PixelGet(x, y).v;
      above += mid.PixelGet(x, y).v > 40000;
    }
  // For values spread evenly over 16 bits the mean of 40000 pixels deviates by about 95, so 600 is
  // a wide margin.
  EXPECT_NEAR(sum / 40000, 32768, 600);
  // An even spread would put about 39 percent, some 15600 pixels, above 40000. Unchanged pixels of
  // 32768 would pass the mean check but fail this one.
  EXPECT_GT(above, 10000);
}

TEST(FilterNoise, SelectionKeepsUnselectedPixels) {
  // 16-bit values under mask 0 stay exactly (the mix would lower most by a step).
  Mosaic16 img;
  Mosaic8 mask;
  // The mask is half as wide as the image: columns 0 to 15 have mask 0, 16 to 31 have 255, and 32
  // to 63 lie outside it.
  ASSERT_TRUE(img.Resize(64, 8) && mask.Resize(32, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      img.PixelSet(x, y, TBpp16{uint16_t(1000 + x * 901)});
      if (x < 32) mask.PixelSet(x, y, TBpp8{uint8_t(x < 16 ? 0 : 255)});
    }
  Mosaic16 before(&img);
  CFilterInfo info;
  info.Set(img, nullptr);
  info.mask = &mask;
  NoiseSeed(5);
  FilterNoise(&info, img, 0.5);
  int changed = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      // Mixing with weight 0 would turn 1000 into (996 + 255001) >> 8 = 999, so exact equality
      // shows that unselected pixels are skipped and not mixed.
      if (x < 16 || x >= 32) {
        ASSERT_EQ(img.PixelGet(x, y), before.PixelGet(x, y)) << x << "," << y;
      } else {
        changed += !(img.PixelGet(x, y) == before.PixelGet(x, y));
      }
    }
  // There are 16 x 8 = 128 selected pixels. A drawn offset can be 0, so a few may stay equal and
  // the bound is below 128.
  EXPECT_GT(changed, 100);
}

TEST(FilterNoise, MedianIsAPlaceholder) {
  Mosaic32 src, dst;
  MosaicRandom(src, 20, 20, 1);
  ASSERT_TRUE(dst.Resize(20, 20));
  CFilterInfo info;
  info.Set(src, nullptr);
  // The call must report false and leave the target without a tile, so a caller can tell that
  // nothing was written.
  EXPECT_FALSE(MedianFilter(&info, src, dst, 3));
  EXPECT_EQ(dst.Tile(0, 0), nullptr);
}

}  // namespace
}  // namespace kelm
