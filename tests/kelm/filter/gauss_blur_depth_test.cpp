// The blur family on every depth: masks, plain images, the widening passes, the box's spread and
// the values that leave an image alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kelm/filter/gauss_blur.h"

namespace kelm {
namespace {

using Depth8 = CImageTile<CImage8, 128>;
using Depth16 = CImageTile<CImage16, 128>;
using Depth32 = CImageTile<CImage32, 128>;
using Depth64 = CImageTile<CImage64, 128>;

template <class P>
uint64_t DepthValue(const P& p) {
  if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
    return p.v;
  } else {
    return p.Value();
  }
}

template <class I>
std::vector<uint64_t> DepthPixels(const I& img) {
  std::vector<uint64_t> v;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) v.push_back(DepthValue(img.PixelGet(x, y)));
  }
  return v;
}

// Stripes and specks of every depth's full range.
template <class I>
void DepthPattern(I& img) {
  using P = typename I::PixelType;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
      if ((x / 7 + y / 5) % 3 == 0) continue;
      if constexpr (std::is_same_v<P, TBpp8>) {
        img.PixelSet(x, y, P{uint8_t(h >> 24 | 1)});
      } else if constexpr (std::is_same_v<P, TBpp16>) {
        img.PixelSet(x, y, P{uint16_t(h >> 16 | 1)});
      } else if constexpr (std::is_same_v<P, TBpp32>) {
        img.PixelSet(x, y, TBpp32::FromValue(h | 0x01000000u));
      } else {
        img.PixelSet(x, y, TBpp64::FromValue(uint64_t(h) * 0x9E3779B97F4A7C15ull | 0x0001000000000000ull));
      }
    }
  }
}

// With a mask the blur works in the mask's coloured rectangle: pixels under 255 take the blur of
// that rectangle, pixels under 0 or outside the mask keep their values.
template <class I>
void ExpectMaskedBlur(double sigma) {
  I img, ref;
  ASSERT_TRUE(img.Resize(300, 200) && ref.Resize(300, 200));
  DepthPattern(img);
  DepthPattern(ref);
  CImageTile<CImage8, 128> mask;
  ASSERT_TRUE(mask.Resize(400, 300));
  const int ox = 40, oy = 20;  // image (x, y) reads the mask at (x + 40, y + 20)
  for (int y = 60; y < 180; ++y) {
    for (int x = 100; x < 250; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(x < 200 ? 255 : 128)});
  }
  CFilterInfo info;
  info.Set(img, ox, oy, mask, nullptr);
  ASSERT_EQ(info.mask, &mask);
  GaussBlurBox(&info, img, sigma);
  CFilterInfo plain;
  plain.Set(ref, nullptr);
  plain.SetRect(&info.rect);
  GaussBlurBox(&plain, ref, sigma);
  I orig;
  ASSERT_TRUE(orig.Resize(300, 200));
  DepthPattern(orig);
  int changed = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const uint8_t m = mask.PixelGet(x + ox, y + oy).v;
      const uint64_t got = DepthValue(img.PixelGet(x, y));
      if (m == 255) {
        ASSERT_EQ(got, DepthValue(ref.PixelGet(x, y))) << sigma << " @" << x << "," << y;
      } else if (m == 0) {
        ASSERT_EQ(got, DepthValue(orig.PixelGet(x, y))) << sigma << " @" << x << "," << y;
      } else {
        changed += got != DepthValue(orig.PixelGet(x, y));
      }
    }
  }
  EXPECT_GT(changed, 1000) << sigma;  // a half-selected pixel moves too
}

TEST(GaussBlurDepths, MaskedBlurMergesThroughTheMask) {
  for (double sigma : {2.0, 10.0}) {
    ExpectMaskedBlur<Depth8>(sigma);
    ExpectMaskedBlur<Depth16>(sigma);
    ExpectMaskedBlur<Depth32>(sigma);
    ExpectMaskedBlur<Depth64>(sigma);
  }
}

// Three box passes of radius r have the variance of r (r + 1): at sigma 50 an impulse spreads with
// that second moment along each axis (a one-line image, whose other axis is a single pixel; its
// ends lie beyond every window that meets the spread, where the average would be renormalised).
template <class I>
double SecondMoment(bool row, int r) {
  using P = typename I::PixelType;
  const int n = 10 * r + 1, c = 5 * r;
  I img;
  img.Resize(row ? n : 1, row ? 1 : n);
  P top{};
  if constexpr (std::is_same_v<P, TBpp16>) {
    top.v = 65535;
  } else {
    top = TBpp64{1000, 2000, 3000, 65535};
  }
  img.PixelSet(row ? c : 0, row ? 0 : c, top);
  CFilterInfo info;
  info.Set(img, nullptr);
  GaussBlurBox(&info, img, double(r));
  double sum = 0, moment = 0;
  for (int i = 0; i < n; ++i) {
    const P p = img.PixelGet(row ? i : 0, row ? 0 : i);
    double v = 0;
    if constexpr (std::is_same_v<P, TBpp16>) {
      v = p.v;
    } else {
      v = p.a;
      if (p.a != 0) {
        EXPECT_EQ(p.r, 3000);  // the colour spreads unchanged
      }
    }
    sum += v;
    moment += v * (i - c) * (i - c);
  }
  return moment / sum;
}

TEST(GaussBlurDepths, BoxSpreadHasThreeBoxesVariance) {
  const int r = 50;
  for (bool row : {true, false}) {
    EXPECT_NEAR(SecondMoment<Depth64>(row, r), r * (r + 1), 0.01 * r * (r + 1)) << row;
    EXPECT_NEAR(SecondMoment<Depth16>(row, r), r * (r + 1), 0.01 * r * (r + 1)) << row;
  }
}

template <class Tiled, class Plain>
void ExpectPlainMatchesTiled(double sigma, bool box) {
  Tiled tiled;
  ASSERT_TRUE(tiled.Resize(150, 140));
  DepthPattern(tiled);
  Plain plain;
  tiled.Export(&plain);
  CFilterInfo info;
  info.Set(tiled, nullptr);
  const NRECT part(5, 9, 120, 100);
  info.SetRect(&part);
  if (box) {
    GaussBlurBox(&info, tiled, sigma);
    GaussBlurBox(&info, plain, sigma);
  } else {
    GaussBlur(&info, tiled, sigma);
    GaussBlur(&info, plain, sigma);
  }
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 150; ++x) ASSERT_EQ(plain.PixelGet(x, y).v, tiled.PixelGet(x, y).v) << x << "," << y;
  }
}

TEST(GaussBlurDepths, PlainImagesBlurAsTiledOnes) {
  for (double sigma : {1.5, 12.0}) {
    ExpectPlainMatchesTiled<Depth8, CImage8>(sigma, true);
    ExpectPlainMatchesTiled<Depth16, CImage16>(sigma, true);
    ExpectPlainMatchesTiled<Depth8, CImage8>(sigma, false);
    ExpectPlainMatchesTiled<Depth16, CImage16>(sigma, false);
  }
}

// The 64-from-32 passes read each channel widened by 257: the same as passes over a widened copy.
TEST(GaussBlurDepths, WideningPassesReadThirtyTwoBitsAsSixtyFour) {
  Depth32 src;
  Depth64 wide, a, b;
  ASSERT_TRUE(src.Resize(140, 90) && wide.Resize(140, 90) && a.Resize(140, 90) && b.Resize(140, 90));
  DepthPattern(src);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 140; ++x) wide.PixelSet(x, y, Bpp64(src.PixelGet(x, y)));
  }
  CFilterInfo info;
  info.Set(src, nullptr);
  const NRECT part(3, 2, 130, 80);
  info.SetRect(&part);
  GaussBlurX(&info, a, src, 2.5);
  GaussBlurX(&info, b, wide, 2.5);
  EXPECT_EQ(DepthPixels(a), DepthPixels(b));
  GaussBlurY(&info, a, src, 1.2);
  GaussBlurY(&info, b, wide, 1.2);
  EXPECT_EQ(DepthPixels(a), DepthPixels(b));
}

// A sigma of 0 or below, or NaN, has no Gaussian: the image stays as it was on every depth.
template <class I>
void ExpectUnchangedBy(double sigma) {
  I img;
  ASSERT_TRUE(img.Resize(60, 50));
  DepthPattern(img);
  const std::vector<uint64_t> before = DepthPixels(img);
  CFilterInfo info;
  info.Set(img, nullptr);
  GaussBlurBox(&info, img, sigma);
  GaussBlur(&info, img, sigma);
  EXPECT_EQ(DepthPixels(img), before) << sigma;
}

TEST(GaussBlurDepths, NoSigmaLeavesImage) {
  for (double sigma : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    ExpectUnchangedBy<Depth8>(sigma);
    ExpectUnchangedBy<Depth16>(sigma);
    ExpectUnchangedBy<Depth32>(sigma);
    ExpectUnchangedBy<Depth64>(sigma);
  }
}

}  // namespace
}  // namespace kelm
