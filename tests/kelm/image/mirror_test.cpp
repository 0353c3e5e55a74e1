// Mirror and UpsideDown of tiled images of every depth and of the plain 32- and 8-bit images,
// against a brute-force map of every pixel, over rectangles that cross cell borders, stick out
// of the image or are far larger than it.
#include "kelm/image/img_mirror.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace kelm {
namespace {

uint32_t MirrorHash(int x, int y) {
  uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ 0x5bd1e995u;
  v ^= v >> 15;
  v *= 0x2c1b3c6du;
  return v ^ (v >> 12);
}
TBpp1 MirrorMake(TBpp1*, uint32_t v) { return TBpp1{uint8_t((v >> 7) & 1)}; }
TBpp8 MirrorMake(TBpp8*, uint32_t v) { return TBpp8{uint8_t(v >> 5)}; }
TBpp16 MirrorMake(TBpp16*, uint32_t v) { return TBpp16{uint16_t(v >> 3)}; }
TBpp32 MirrorMake(TBpp32*, uint32_t v) { return TBpp32::FromValue(v); }
TBpp64 MirrorMake(TBpp64*, uint32_t v) {
  return TBpp64::FromValue(uint64_t(v) * 0x9E3779B97F4A7C15ull);
}

template <class Img>
using MirrorPixelOf = std::remove_cvref_t<decltype(std::declval<const Img&>().PixelGet(0, 0))>;
template <class Img>
MirrorPixelOf<Img> MirrorPat(int x, int y) {
  return MirrorMake(static_cast<MirrorPixelOf<Img>*>(nullptr), MirrorHash(x, y));
}

template <class Img>
constexpr bool kTiled = requires(Img& i) { i.Columns(); };

constexpr int kW = 300, kH = 260;  // 3 x 3 cells, the last ones partial

// A pattern everywhere, except, in tiled images, cell (1, 1) flat in a non-zero colour and cell
// (2, 0) left flat 0.
template <class Img>
void Fill(Img& img) {
  img.Resize(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if constexpr (kTiled<Img>) {
        if ((x / 128 == 1 && y / 128 == 1) || (x / 128 == 2 && y / 128 == 0)) continue;
      }
      img.PixelSet(x, y, MirrorPat<Img>(x, y));
    }
  }
  if constexpr (kTiled<Img>) img.SetTileColor(1, 1, MirrorPat<Img>(1, 1));
}

template <class Img>
std::vector<MirrorPixelOf<Img>> Snapshot(const Img& img) {
  std::vector<MirrorPixelOf<Img>> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y));
  return v;
}

bool MirrorFalse(CCallbackInfo) { return false; }

// Every pixel after reflecting r (rows for Mirror, columns for UpsideDown), computed pixel by
// pixel from the picture before.
template <class Img>
::testing::AssertionResult Reflected(const Img& img, const std::vector<MirrorPixelOf<Img>>& before,
                                     const NRECT& r, bool horizontal) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool in = x >= int64_t{r.x} && x < int64_t{r.x} + r.width && y >= int64_t{r.y} &&
                      y < int64_t{r.y} + r.height;
      int64_t sx = x, sy = y;
      if (in && horizontal) sx = int64_t{r.x} * 2 + r.width - 1 - x;
      if (in && !horizontal) sy = int64_t{r.y} * 2 + r.height - 1 - y;
      const bool inside = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
      const MirrorPixelOf<Img> want = inside ? before[size_t(sy * kW + sx)] : MirrorPixelOf<Img>{};
      if (!(img.PixelGet(x, y) == want))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

template <class Img>
class Reflection : public ::testing::Test {};
using MirrorKinds =
    ::testing::Types<CImageTile<CImage1, 128>, CImageTile<CImage8, 128>, CImageTile<CImage16, 128>,
                     CImageTile<CImage32, 128>, CImageTile<CImage64, 128>, CImage32, CImage8>;
TYPED_TEST_SUITE(Reflection, MirrorKinds);

const NRECT kRects[] = {
    {0, 0, kW, kH},            // whole image
    {5, 7, 250, 200},          // across cell borders
    {3, 3, 129, 131},          // odd sides: the middle row and column stay
    {-20, 10, 100, 50},        // sticks out left: zeros come in
    {250, 200, 100, 100},      // sticks out right and bottom
    {-10, -10, 400, 300},      // larger than the image on every side
    {10, 10, 1, 30},           // one column
    {10, 10, 30, 1},           // one row
    {0, 0, 0, 10},             // empty
    {20, 20, 10, -5},          // negative height: nothing
    {-1000000000, 0, 2000000000, 5},  // reflections all far outside
    {0, 100, INT_MAX, INT_MAX},       // sides that overflow int32 when added
};

TYPED_TEST(Reflection, EveryPixelTakesItsReflection) {
  for (const NRECT& r : kRects) {
    for (bool horizontal : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (horizontal ? "Mirror " : "UpsideDown ") << r.x << ","
                                        << r.y << " " << r.width << "x" << r.height);
      TypeParam img;
      Fill(img);
      const auto before = Snapshot(img);
      // A cancelling callback must not stop the reflection.
      if (horizontal) {
        Mirror(&img, &r, &MirrorFalse);
      } else {
        UpsideDown(&img, &r, &MirrorFalse);
      }
      EXPECT_TRUE(Reflected(img, before, r, horizontal));
    }
  }
}

TYPED_TEST(Reflection, TwiceRestores) {
  const NRECT r{5, 7, 250, 200};
  TypeParam img;
  Fill(img);
  const auto before = Snapshot(img);
  Mirror(&img, &r, nullptr);
  UpsideDown(&img, &r, nullptr);
  EXPECT_NE(Snapshot(img), before);
  UpsideDown(&img, &r, nullptr);
  Mirror(&img, &r, nullptr);
  EXPECT_EQ(Snapshot(img), before);
}

TEST(ReflectionTiled, FlatCellsStayFlat) {
  CImageTile<CImage32, 128> img;
  Fill(img);
  const TBpp32 flat = img.Color(1, 1);
  // The flat cell reflected onto itself, and the empty cell (2, 0) onto itself.
  const NRECT cell{128, 128, 128, 128};
  Mirror(&img, &cell, nullptr);
  UpsideDown(&img, &cell, nullptr);
  const NRECT empty{256, 0, 44, 128};
  Mirror(&img, &empty, nullptr);
  UpsideDown(&img, &empty, nullptr);
  EXPECT_EQ(img.Tile(1, 1), nullptr);
  EXPECT_TRUE(img.Color(1, 1) == flat);
  EXPECT_EQ(img.Tile(2, 0), nullptr);
}

TEST(ReflectionPlain, NullArgumentsDoNothing) {
  CImage8 img(4, 4);
  img.Fill(TBpp8{7});
  Mirror(static_cast<CImage8*>(nullptr), nullptr, nullptr);
  Mirror(&img, nullptr, nullptr);
  UpsideDown(&img, nullptr, nullptr);
  EXPECT_TRUE(img.IsFlat(TBpp8{7}));
}

}  // namespace
}  // namespace kelm
