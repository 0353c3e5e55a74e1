// The texture-mapping kernel's rules, as one table over every same-depth pair of tiled images
// and the plain-tile pairs of the tile-parallel pipeline: refusals, the pixel-centre rules of
// rows and spans, identity copies with each filter, opacity, mask, texture, the span-step limit
// and wrap-around. Cross-depth and brush pairs are checked by their own cases below.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <type_traits>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"

namespace kelm {
namespace {

template <class I>
using PixelOf = std::remove_cvref_t<decltype(std::declval<const I&>().PixelGet(0, 0))>;

uint32_t TexmapDepthsHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y + 7) * 40503u;
  v ^= v >> 15;
  return v * 0x85EBCA6Bu ^ (v >> 13);
}

// An opaque (for colour) non-zero pixel from a hash.
TBpp64 TexmapDepthsMake(TBpp64*, uint32_t h) {
  return TBpp64{uint16_t(h), uint16_t(h >> 7), uint16_t(h >> 16), 65535};
}
TBpp32 TexmapDepthsMake(TBpp32*, uint32_t h) { return TBpp32::FromValue(h | 0xFF000000u); }
TBpp16 TexmapDepthsMake(TBpp16*, uint32_t h) { return TBpp16{uint16_t(h | 1)}; }
TBpp8 TexmapDepthsMake(TBpp8*, uint32_t h) { return TBpp8{uint8_t(h | 1)}; }
TBpp1 TexmapDepthsMake(TBpp1*, uint32_t h) { return TBpp1{uint8_t((h >> 9) & 1)}; }

uint64_t Key(TBpp64 p) { return p.Value(); }
uint64_t Key(TBpp32 p) { return p.Value(); }
uint64_t Key(TBpp16 p) { return p.v; }
uint64_t Key(TBpp8 p) { return p.v; }
uint64_t Key(TBpp1 p) { return p.v & 1; }

template <class I>
void Size(I& img, int w, int h) {
  img.Resize(w, h);
  if constexpr (!requires { img.Columns(); }) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.PixelSet(x, y, PixelOf<I>{});
  }
}

template <class I>
void Paint(I& img, const std::function<uint32_t(int, int)>& f) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      img.PixelSet(x, y, TexmapDepthsMake(static_cast<PixelOf<I>*>(nullptr), f(x, y)));
}

// Every pixel of the 1-bit source set, so that each drawn pixel shows.
template <class I>
void PaintOn(I& img) {
  Paint(img, [](int, int) { return ~0u; });
}

template <class I>
int CountSet(const I& img) {
  int n = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) n += Key(img.PixelGet(x, y)) != 0;
  return n;
}

CTexmapVertex TexmapDepthsRect(double x0, double y0, double x1, double y1, double u0, double v0,
                               double u1, double v1) {
  CTexmapVertex c;
  c.Add(x0, y0, u0, v0);
  c.Add(x1, y0, u1, v0);
  c.Add(x1, y1, u1, v1);
  c.Add(x0, y1, u0, v1);
  return c;
}

template <class D, class S>
struct Pair {
  using Dst = D;
  using Src = S;
};

using T64 = CImageTile<CImage64>;
using T32 = CImageTile<CImage32>;
using T16 = CImageTile<CImage16>;
using T8 = CImageTile<CImage8>;
using T1 = CImageTile<CImage1>;

template <class P>
class TexmapDepths : public ::testing::Test {
 protected:
  using Dst = typename P::Dst;
  using Src = typename P::Src;
  static constexpr bool kBits = std::is_same_v<PixelOf<Dst>, TBpp1>;
  static constexpr int kW = 150, kH = 140;  // across a tile edge both ways

  bool Draw(const CTexmapInfo& info, Dst& dst, const Src& src, const CTexmapVertex& c,
            const T8* mask = nullptr) {
    return Texmap<Dst, Src>(&info, &dst, &src, mask, &c);
  }
};

using Pairs = ::testing::Types<Pair<T64, T64>, Pair<T32, T32>, Pair<T16, T16>, Pair<T8, T8>,
                               Pair<T1, T1>, Pair<CImage64, T64>, Pair<CImage32, T32>,
                               Pair<CImage16, T16>, Pair<CImage8, T8>, Pair<CImage1, T1>>;
TYPED_TEST_SUITE(TexmapDepths, Pairs);

TYPED_TEST(TexmapDepths, RefusesShortPolygonsAndAcceptsMisses) {
  typename TestFixture::Dst dst;
  typename TestFixture::Src src;
  Size(dst, 40, 30);
  Size(src, 20, 20);
  PaintOn(src);
  CTexmapInfo info;
  CTexmapVertex c;
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(this->Draw(info, dst, src, c)) << n << " corners";
    c.Add(n * 5.0, n * 3.0 + (n == 2 ? 9 : 0), 0, 0);
  }
  // Wholly outside on every side: true, nothing drawn.
  for (const CTexmapVertex& out : {TexmapDepthsRect(-30, 2, -5, 20, 0, 0, 20, 20),
                                   TexmapDepthsRect(41, 2, 80, 20, 0, 0, 20, 20),
                                   TexmapDepthsRect(2, -50, 30, -1, 0, 0, 20, 20),
                                   TexmapDepthsRect(2, 31, 30, 90, 0, 0, 20, 20)}) {
    EXPECT_TRUE(this->Draw(info, dst, src, out));
  }
  EXPECT_EQ(CountSet(dst), 0);
}

TYPED_TEST(TexmapDepths, UnitSquaresCoverThePixelOfTheirCentre) {
  typename TestFixture::Src src;
  Size(src, 20, 20);
  PaintOn(src);
  const struct {
    double a;
    int px;
  } cases[] = {{10.0, 10}, {10.5, 10}, {10.6, 11}};
  for (const auto& k : cases) {
    typename TestFixture::Dst dst;
    Size(dst, 20, 20);
    CTexmapInfo info;
    ASSERT_TRUE(
        this->Draw(info, dst, src, TexmapDepthsRect(k.a, k.a, k.a + 1, k.a + 1, 2, 2, 3, 3)));
    EXPECT_EQ(CountSet(dst), 1) << k.a;
    EXPECT_NE(Key(dst.PixelGet(k.px, k.px)), 0u) << k.a;
  }
}

// Sample points fall on pixel centres, where the bilinear weights are 255, 0, 0, 0 and the cubic
// ones 0, 1, 0, 0. Two exceptions follow from the arithmetic itself: a crossing interpolated in
// doubles can land a hair below a centre, which the filters' weights absorb but the unfiltered
// 1-bit read of (u - 0.5, v - 0.5) does not (1 bit: nearest only); and the 64-bit bicubic sums
// colour x alpha in single precision, inexact where the block has transparent pixels (its
// border against the outside: within 2 there, one per pass).
TYPED_TEST(TexmapDepths, IdentityQuadCopiesBitForBitWithEveryFilter) {
  constexpr int w = TestFixture::kW, h = TestFixture::kH;
  typename TestFixture::Src src;
  Size(src, w, h);
  Paint(src, TexmapDepthsHash);
  constexpr bool k64 = std::is_same_v<PixelOf<typename TestFixture::Src>, TBpp64>;
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    if (TestFixture::kBits && f != PGF_Nearest) continue;
    typename TestFixture::Dst dst;
    Size(dst, w, h);
    CTexmapInfo info;
    info.filter = f;
    ASSERT_TRUE(this->Draw(info, dst, src, TexmapDepthsRect(0, 0, w, h, 0, 0, w, h)));
    int diff = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
        if constexpr (k64) {
          if (f == PGF_Bicubic && border) {
            const TBpp64 a = PixelOf<typename TestFixture::Dst>(dst.PixelGet(x, y));
            const TBpp64 b = PixelOf<typename TestFixture::Src>(src.PixelGet(x, y));
            EXPECT_NEAR(a.r, b.r, 2);
            EXPECT_NEAR(a.g, b.g, 2);
            EXPECT_NEAR(a.b, b.b, 2);
            EXPECT_EQ(a.a, b.a);
            continue;
          }
        }
        diff += Key(dst.PixelGet(x, y)) != Key(src.PixelGet(x, y));
      }
    }
    EXPECT_EQ(diff, 0) << "filter " << f;
  }
}

TYPED_TEST(TexmapDepths, OpacityMaskAndTextureLimitTheWrites) {
  constexpr int w = 60, h = 50;
  typename TestFixture::Src src;
  Size(src, w, h);
  PaintOn(src);
  const CTexmapVertex all = TexmapDepthsRect(0, 0, w, h, 0, 0, w, h);
  T8 zero, small;
  zero.Resize(w, h);
  small.Resize(20, 10);
  small.SetTileColor(0, 0, TBpp8{255});
  CImage8 tex255(4, 4), tex0(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      tex255.PixelSet(x, y, TBpp8{255});
      tex0.PixelSet(x, y, TBpp8{0});
    }
  const struct {
    const char* name;
    int opacity;
    const T8* mask;
    const CImage8* texture;
    int expect;  // pixels written; -1: the whole quad
  } cases[] = {
      {"opacity 0", 0, nullptr, nullptr, TestFixture::kBits ? -1 : 0},
      {"mask 0 everywhere", 255, &zero, nullptr, 0},
      {"outside the mask's extent", 255, &small, nullptr, 20 * 10},
      {"sub with texture 255", 255, nullptr, &tex255, -1},
      {"sub with texture 0", 255, nullptr, &tex0, 0},
  };
  for (const auto& k : cases) {
    typename TestFixture::Dst dst;
    Size(dst, w, h);
    CTexmapInfo info;
    info.opacity = k.opacity;
    info.texture = k.texture;
    info.textureOp = 1;
    info.textureEffect = 255;
    ASSERT_TRUE(this->Draw(info, dst, src, all, k.mask));
    EXPECT_EQ(CountSet(dst), k.expect < 0 ? w * h : k.expect) << k.name;
  }
}

TYPED_TEST(TexmapDepths, SpanStepLimitAndWrapAround) {
  typename TestFixture::Src src;
  Size(src, 8, 4);
  Paint(src, TexmapDepthsHash);
  CTexmapInfo info;
  info.wrap = true;
  // u runs 1000 source pixels per destination pixel: drawn; a little more: skipped.
  for (const double du : {1000.0, 1000.5}) {
    typename TestFixture::Dst dst;
    Size(dst, 20, 20);
    PaintOn(src);
    ASSERT_TRUE(this->Draw(info, dst, src, TexmapDepthsRect(0, 0, 4, 4, 0, 0, 4 * du, 4)));
    EXPECT_EQ(CountSet(dst), du == 1000.0 ? 16 : 0) << du;
  }
  // Twice the source's width in u, from -8: the source twice side by side.
  Paint(src, TexmapDepthsHash);
  typename TestFixture::Dst dst;
  Size(dst, 16, 4);
  ASSERT_TRUE(this->Draw(info, dst, src, TexmapDepthsRect(0, 0, 16, 4, -8, 0, 8, 4)));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(Key(dst.PixelGet(x, y)), Key(src.PixelGet(x % 8, y))) << x << "," << y;
}

// A 1-bit source is never interpolated: filters 1 and 2 read the pixel holding
// (u - 0.5, v - 0.5), filter 0 the one holding (u, v).
TEST(TexmapBits, FilteredFiltersReadHalfAPixelBack) {
  T1 src;
  Size(src, 40, 30);
  Paint(src, TexmapDepthsHash);
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    T1 dst;
    Size(dst, 30, 20);
    CTexmapInfo info;
    info.filter = f;
    // Source shifted by 0.7 in both directions.
    const CTexmapVertex c = TexmapDepthsRect(0, 0, 30, 20, 0.7, 0.7, 30.7, 20.7);
    ASSERT_TRUE((Texmap<T1, T1>(&info, &dst, &src, nullptr, &c)));
    const int shift = f == PGF_Nearest ? 1 : 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        ASSERT_EQ(dst.PixelGet(x, y).v, src.PixelGet(x + shift, y + shift).v)
            << f << " " << x << "," << y;
  }
}

// Bicubic sampling of a black-white edge never leaves the range of its neighbours.
TEST(TexmapBicubic, EdgeHasNoOvershoot) {
  T64 src, dst;
  src.Resize(16, 8);
  dst.Resize(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      src.PixelSet(x, y, x < 8 ? TBpp64{0, 0, 0, 65535} : TBpp64{65535, 65535, 65535, 65535});
  CTexmapInfo info;
  info.filter = PGF_Bicubic;
  const CTexmapVertex c = TexmapDepthsRect(0, 0, 64, 8, 0, 0, 16, 8);
  ASSERT_TRUE((Texmap<T64, T64>(&info, &dst, &src, nullptr, &c)));
  // Away from the image's border, whose outside is transparent.
  uint16_t last = 0;
  for (int x = 12; x < 52; ++x) {
    const TBpp64 p = dst.PixelGet(x, 4);
    EXPECT_EQ(p.a, 65535);
    EXPECT_GE(p.r, last) << x;  // monotone: no ringing
    last = p.r;
  }
  EXPECT_EQ(last, 65535);
}

// The pairs that convert: a full quad changes every pixel it covers, opacity 0 none.
template <class D, class S>
void ConvertingPair() {
  S src;
  D dst;
  Size(src, 40, 40);
  PaintOn(src);
  for (int opacity : {255, 0}) {
    Size(dst, 40, 40);
    CTexmapInfo info;
    info.opacity = opacity;
    info.filter = PGF_Bilinear;
    const CTexmapVertex c = TexmapDepthsRect(0, 0, 40, 40, 0, 0, 40, 40);
    ASSERT_TRUE((Texmap<D, S>(&info, &dst, &src, nullptr, &c)));
    EXPECT_EQ(CountSet(dst), opacity == 0 ? 0 : 40 * 40)
        << typeid(D).name() << " <- " << typeid(S).name();
  }
}

TEST(TexmapConverting, EveryCrossDepthAndBrushPairDraws) {
  ConvertingPair<T32, T64>();
  ConvertingPair<T32, T16>();
  ConvertingPair<T32, T8>();
  ConvertingPair<T32, T1>();
  ConvertingPair<T16, CImage8>();
  ConvertingPair<T64, CImage32>();
  ConvertingPair<T32, CImage32>();
  ConvertingPair<T8, CImage8>();
}

}  // namespace
}  // namespace kelm
