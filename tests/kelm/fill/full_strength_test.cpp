// One rule over every fill and blit, at every depth: an opaque colour painted at full coverage,
// full weight and full opacity onto an empty image is that colour, channel maximum included
// (a rounded division by 255 of 255 x 65535 gives 65534, which is not full).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {
namespace {

using FullStrengthTile1 = CImageTile<CImage1, 128>;
using FullStrengthTile8 = CImageTile<CImage8, 128>;
using FullStrengthTile16 = CImageTile<CImage16, 128>;
using FullStrengthTile32 = CImageTile<CImage32, 128>;
using FullStrengthTile64 = CImageTile<CImage64, 128>;

constexpr int kW = 300, kH = 280;  // more than one cell each way
constexpr int kX = 150, kY = 140;  // inside every shape below

uint64_t Value(TBpp1 p) { return p.v; }
uint64_t Value(TBpp8 p) { return p.v; }
uint64_t Value(TBpp16 p) { return p.v; }
uint64_t Value(TBpp32 p) { return p.Value(); }
uint64_t Value(TBpp64 p) { return p.Value(); }

template <class I>
int FullOpacity() {
  using P = TImagePixel<I>;
  return std::is_same_v<P, TBpp16> || std::is_same_v<P, TBpp64> ? 65535 : 255;
}

TPolygon Square() { return {{40, 30}, {260, 30}, {260, 250}, {40, 250}}; }

// A plain image's Resize leaves its pixels as the allocator gave them (a tiled one starts flat 0):
// "keep larger" keeps whatever is there, so clear it.
template <class I>
void Empty(I& img) {
  ASSERT_TRUE(img.Resize(kW, kH));
  if constexpr (requires { img.Fill(TImagePixel<I>{}); }) img.Fill(TImagePixel<I>{});
}

// The paths of one image type; each paints `color` at full strength over the shapes' inside.
template <class I>
std::vector<std::pair<std::string, std::function<bool(I&, TImagePixel<I>)>>> Paths() {
  using P = TImagePixel<I>;
  std::vector<std::pair<std::string, std::function<bool(I&, P)>>> paths;
  const int full = FullOpacity<I>();
  auto polygon = [full](std::string name, auto setup) {
    return std::pair<std::string, std::function<bool(I&, P)>>{
        name, [full, setup](I& img, P c) {
          CPolygonInfo info;
          setup(info);
          return FillPolygon(&info, &img, Square(), c, full);
        }};
  };
  paths.push_back(polygon("polygon fast", [](CPolygonInfo&) {}));
  paths.push_back(polygon("polygon fast anti-aliased", [](CPolygonInfo& i) { i.aaX = true; }));
  paths.push_back(polygon("polygon oversampled", [](CPolygonInfo& i) {
    i.SetAA(true);
    i.SetOSAA_Mag(3);
  }));
  paths.push_back(polygon("polygon keep larger", [](CPolygonInfo& i) { i.above = true; }));
  paths.push_back(polygon("polygon mix", [](CPolygonInfo& i) {
    i.aaY = true;
    i.mix = true;
  }));
  if constexpr (requires(I& i) { i.DrawXLine(0, 1, 0, P{}, 0); }) {
    paths.push_back({"span", [full](I& img, P c) {
                       bool ok = true;
                       for (int y = 30; y < 250; ++y) ok &= img.DrawXLine(40, 259, y, c, full);
                       return ok;
                     }});
    paths.push_back({"span anti-aliased", [full](I& img, P c) {
                       bool ok = true;
                       for (int y = 30; y < 250; ++y) ok &= img.DrawXLineAA(40.3, 259.6, y, c, full);
                       return ok;
                     }});
  }
  return paths;
}

template <class I>
void ExpectFullStrength(const char* name, std::vector<TImagePixel<I>> colors) {
  SCOPED_TRACE(name);
  for (const auto& [path, paint] : Paths<I>()) {
    for (const TImagePixel<I> c : colors) {
      SCOPED_TRACE(path);
      I img;
      Empty(img);
      ASSERT_TRUE(paint(img, c));
      EXPECT_EQ(Value(img.PixelGet(kX, kY)), Value(c));
      EXPECT_EQ(Value(img.PixelGet(41, 31)), Value(c));
    }
  }
}

TEST(FullStrength, FillsPaintTheColourAtEveryDepth) {
  ExpectFullStrength<FullStrengthTile1>("tiled 1", {TBpp1{1}});
  ExpectFullStrength<FullStrengthTile8>("tiled 8", {TBpp8{255}, TBpp8{200}});
  ExpectFullStrength<FullStrengthTile16>("tiled 16", {TBpp16{65535}, TBpp16{40000}});
  ExpectFullStrength<FullStrengthTile32>("tiled 32",
                                         {TBpp32{255, 255, 255, 255}, TBpp32{10, 200, 90, 255}});
  ExpectFullStrength<FullStrengthTile64>(
      "tiled 64", {TBpp64{65535, 65535, 65535, 65535}, TBpp64{60000, 30000, 1000, 65535}});
  ExpectFullStrength<CImage8>("plain 8", {TBpp8{255}, TBpp8{200}});
  ExpectFullStrength<CImage32>("plain 32",
                               {TBpp32{255, 255, 255, 255}, TBpp32{10, 200, 90, 255}});
}

// Circle dabs: the per-tile kernels below radius 256 and the threaded bands above it.
template <class I>
void ExpectCircleFullStrength(const char* name, TCirclePixel<I> c) {
  SCOPED_TRACE(name);
  for (double r : {100.5, 300.0}) {
    SCOPED_TRACE(r);
    I img;
    ASSERT_TRUE(img.Resize(2 * kW, 2 * kH));
    CCircleInfo<TCirclePixel<I>> info;
    info.color = c;
    info.alpha = TCircleAlpha<TCirclePixel<I>>(FullOpacity<I>());
    CMaskTexture8 none;
    ASSERT_TRUE(FillCircle_Auto(&info, &img, CCirclePos{kW + 0.5, kH + 0.5, r}, none));
    EXPECT_EQ(Value(img.PixelGet(kW, kH)), Value(c));
    EXPECT_EQ(Value(img.PixelGet(kW + int(r) - 10, kH)), Value(c));
  }
}

TEST(FullStrength, CircleDabsPaintTheColourAtEveryDepth) {
  ExpectCircleFullStrength<FullStrengthTile8>("tiled 8", TBpp8{255});
  ExpectCircleFullStrength<FullStrengthTile16>("tiled 16", TBpp16{65535});
  ExpectCircleFullStrength<FullStrengthTile32>("tiled 32", TBpp32{10, 200, 90, 255});
  ExpectCircleFullStrength<FullStrengthTile64>("tiled 64", TBpp64{65535, 65535, 65535, 65535});
  ExpectCircleFullStrength<FullStrengthTile64>("tiled 64 colour",
                                               TBpp64{60000, 30000, 1000, 65535});
}

// Blits of an opaque plain source into tiled images, and of full-density single-channel sources
// carrying the record's colour, at full opacity.
template <class D, class S>
void ExpectBlitFullStrength(const char* name, TBltType type, TImagePixel<S> s,
                            TImagePixel<D> color, TImagePixel<D> want) {
  SCOPED_TRACE(name);
  S src;
  ASSERT_TRUE(src.Resize(kW, kH));
  src.Fill(s);
  D dst;
  ASSERT_TRUE(dst.Resize(kW, kH));
  CBltInfo<TImagePixel<D>> info;
  info.type = type;
  info.color = color;
  ASSERT_TRUE(BltRect(&info, dst, 0, 0, src, 0, 0, kW, kH));
  EXPECT_EQ(Value(dst.PixelGet(kX, kY)), Value(want));
  EXPECT_EQ(Value(dst.PixelGet(0, 0)), Value(want));
}

TEST(FullStrength, BlitsPaintTheSourceAtEveryDepth) {
  const TBpp32 c32{10, 200, 90, 255};
  const TBpp64 c64{60000, 30000, 1000, 65535};
  // Onto an empty image the destination-alpha blend is the one that paints (plain BLT_NORMAL
  // keeps the destination's alpha).
  {
    const TBltType type = BLT_NORMAL_DA;
    ExpectBlitFullStrength<FullStrengthTile32, CImage32>("32 from 32", type, c32, c32, c32);
    ExpectBlitFullStrength<FullStrengthTile64, CImage64>("64 from 64", type, c64, c64, c64);
    ExpectBlitFullStrength<FullStrengthTile32, CImage8>("32 from density 8", type, TBpp8{255}, c32,
                                                        c32);
    ExpectBlitFullStrength<FullStrengthTile64, CImage8>("64 from density 8", type, TBpp8{255}, c64,
                                                        c64);
    ExpectBlitFullStrength<FullStrengthTile64, CImage16>("64 from density 16", type, TBpp16{65535},
                                                         c64, c64);
  }
  ExpectBlitFullStrength<FullStrengthTile8, CImage8>("8 from 8", BLT_NORMAL, TBpp8{255}, TBpp8{255},
                                                     TBpp8{255});
  ExpectBlitFullStrength<FullStrengthTile16, CImage16>("16 from 16", BLT_NORMAL, TBpp16{65535},
                                                       TBpp16{65535}, TBpp16{65535});
}

}  // namespace
}  // namespace kelm
