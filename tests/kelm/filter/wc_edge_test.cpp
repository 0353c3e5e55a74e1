// The watercolour edge steps: edge detection, widening and the colour change.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kelm/filter/wc_edge.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/python_oracle.h"

namespace {

using kelm::CWcEdge;
using kelm::CWcEdgeParam;
using kelm::NRECT;
using kelm::TBpp32;
using kelm::TBpp64;
using kelm::TBpp8;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile64 = kelm::CImageTile<kelm::CImage64, 128>;

TBpp32 Argb(uint32_t v) { return TBpp32::FromValue(v); }

void FillRect(Tile32& t, int x0, int y0, int w, int h, TBpp32 c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) t.PixelSet(x, y, c);
}
void FillRect(Tile64& t, int x0, int y0, int w, int h, TBpp64 c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) t.PixelSet(x, y, c);
}

TEST(WcEdge, TableIsThePowerCurve) {
  int t[256];
  CWcEdge::MakeTable(t);
  for (int i = 0; i <= 27; ++i) EXPECT_EQ(t[i], 0) << i;
  const int at[][2] = {{28, 1}, {64, 8}, {87, 17}, {127, 44}, {128, 45}, {192, 125}, {255, 255}};
  for (const auto& a : at) EXPECT_EQ(t[a[0]], a[1]) << a[0];
}

// Detection on both depths: an opaque square gives its outer ring 255 and its flat inside 0; a
// step from alpha 128 to 255 gives 44 on both sides; a layer opaque to the border rims the
// border unless ignoreEdge. Squares straddle a tile border so both paths are exercised.
template <class TT>
struct Depth;
template <>
struct Depth<Tile32> {
  static TBpp32 Alpha(int a) { return Argb(uint32_t(a) << 24 | 0x336699); }
};
template <>
struct Depth<Tile64> {
  static TBpp64 Alpha(int a) { return TBpp64{0x3333, 0x6666, 0x9999, uint16_t(a * 257)}; }
};

template <class TT>
class WcEdgeDetect : public ::testing::Test {};
using Layers = ::testing::Types<Tile32, Tile64>;
TYPED_TEST_SUITE(WcEdgeDetect, Layers);

TYPED_TEST(WcEdgeDetect, RingPlateauAndBorder) {
  using D = Depth<TypeParam>;
  TypeParam layer;
  ASSERT_TRUE(layer.Resize(300, 260));
  FillRect(layer, 100, 110, 60, 40, D::Alpha(255));  // crosses x = 128 and y = 128
  FillRect(layer, 200, 20, 10, 10, D::Alpha(128));
  FillRect(layer, 210, 20, 10, 10, D::Alpha(255));
  Tile8 edge;
  ASSERT_TRUE(edge.Resize(300, 260));
  CWcEdgeParam p;
  CWcEdge::Get(&layer, &edge, nullptr, 16, p);
  for (int x = 100; x < 160; ++x) {
    EXPECT_EQ(edge.PixelGet(x, 110).v, 255) << x;
    EXPECT_EQ(edge.PixelGet(x, 149).v, 255) << x;
    if (x > 100 && x < 159) {
      EXPECT_EQ(edge.PixelGet(x, 111).v, 0) << x;
    }
  }
  for (int y = 111; y < 149; ++y) {
    EXPECT_EQ(edge.PixelGet(100, y).v, 255);
    EXPECT_EQ(edge.PixelGet(159, y).v, 255);
    for (int x = 101; x < 159; ++x) ASSERT_EQ(edge.PixelGet(x, y).v, 0) << x << "," << y;
  }
  EXPECT_EQ(edge.PixelGet(99, 120).v, 0);  // transparent pixels are never edge
  for (int y = 21; y < 29; ++y) {
    EXPECT_EQ(edge.PixelGet(209, y).v, 44) << y;
    EXPECT_EQ(edge.PixelGet(210, y).v, 44) << y;
    EXPECT_EQ(edge.PixelGet(205, y).v, 0) << y;
  }

  // Opaque to the canvas border.
  TypeParam full;
  ASSERT_TRUE(full.Resize(140, 130));
  FillRect(full, 0, 0, 140, 130, D::Alpha(255));
  for (bool ignore : {false, true}) {
    Tile8 e;
    ASSERT_TRUE(e.Resize(140, 130));
    p.ignoreEdge = ignore;
    CWcEdge::Get(&full, &e, nullptr, 16, p);
    const int rim = ignore ? 0 : 255;
    EXPECT_EQ(e.PixelGet(0, 50).v, rim);
    EXPECT_EQ(e.PixelGet(139, 50).v, rim);
    EXPECT_EQ(e.PixelGet(70, 0).v, rim);
    EXPECT_EQ(e.PixelGet(70, 129).v, rim);
    EXPECT_EQ(e.PixelGet(1, 50).v, 0);
  }
}

// The fast in-tile path and the bounds-tested path agree on every pixel of a noisy layer, and
// a rectangle touches only its own pixels.
TEST(WcEdge, FastPathMatchesDetectAndRectangleStaysInside) {
  Tile32 layer;
  ASSERT_TRUE(layer.Resize(260, 200));
  std::mt19937 rng(5);
  for (int i = 0; i < 4000; ++i) {
    layer.PixelSet(int(rng() % 260), int(rng() % 200), Argb(uint32_t(rng())));
  }
  FillRect(layer, 20, 20, 200, 150, Argb(0xFF102030));
  for (int i = 0; i < 3000; ++i) {
    layer.PixelSet(int(rng() % 260), int(rng() % 200), Argb(uint32_t(rng() % 256) << 24 | 0x445566));
  }
  int table[256];
  CWcEdge::MakeTable(table);
  Tile8 edge;
  ASSERT_TRUE(edge.Resize(260, 200));
  CWcEdgeParam p;
  CWcEdge::Get(&layer, &edge, nullptr, 16, p);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 260; ++x) {
      const int v = CWcEdge::Detect(&layer, x, y, table, false);
      ASSERT_EQ(edge.PixelGet(x, y).v, v > 16 ? v : 0) << x << "," << y;
    }
  }
  Tile8 part;
  ASSERT_TRUE(part.Resize(260, 200));
  const NRECT r(100, 90, 60, 70);
  CWcEdge::Get(&layer, &part, &r, 16, p);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 260; ++x)
      ASSERT_EQ(part.PixelGet(x, y).v, r.Inside(x, y) ? edge.PixelGet(x, y).v : 0);
}

// Widening of one edge pixel: radius n = min(pixel - 1, 10) and the falloff once per axis.
TEST(WcEdge, WideningRadiusAndFalloff) {
  const struct {
    int pixel;
    bool soft;
    std::vector<int> row;  // values at distance 0, 1, 2, ... along the row
  } cases[] = {
      {1, true, {200, 0}},
      {2, true, {200, 100, 0}},  // 128 * 200 / 255
      {3, true, {200, 200, 99, 0}},
      {3, false, {200, 200, 200, 0}},
      {11, true, {200, 200, 200, 200, 200, 200, 164, 131, 98, 65, 32, 0}},
      {30, true, {200, 200, 200, 200, 200, 200, 164, 131, 98, 65, 32, 0}},
  };
  for (const auto& c : cases) {
    Tile8 edge;
    ASSERT_TRUE(edge.Resize(300, 300));
    edge.PixelSet(126, 127, TBpp8{200});  // the spread crosses the tile border
    CWcEdgeParam p;
    p.pixel = c.pixel;
    p.soft = c.soft;
    CWcEdge::ExtendBlur8(&edge, p, nullptr);
    for (size_t d = 0; d < c.row.size(); ++d) {
      const int k = int(d);
      EXPECT_EQ(edge.PixelGet(126 + k, 127).v, c.row[d]) << c.pixel << " right " << k;
      EXPECT_EQ(edge.PixelGet(126 - k, 127).v, c.row[d]) << c.pixel << " left " << k;
      EXPECT_EQ(edge.PixelGet(126, 127 + k).v, c.row[d]) << c.pixel << " down " << k;
      EXPECT_EQ(edge.PixelGet(126, 127 - k).v, c.row[d]) << c.pixel << " up " << k;
    }
    if (c.pixel == 3 && c.soft) {
      EXPECT_EQ(edge.PixelGet(128, 129).v, 127 * 99 / 255);  // both factors on the diagonal
      EXPECT_EQ(edge.PixelGet(127, 128).v, 200);
    }
  }
}

// Colour change at one pixel for edge value S: single-precision HSV with the saturation raised
// by S / 255 / 4, then opaque black at S / 10 (type 0) or S / 3 (type 1). The oracle is Python's
// colorsys on doubles: channels may differ by 1.
TEST(WcEdge, ApplyMatchesColorsys) {
  std::vector<uint32_t> colors = {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                  0xFF0000FF, 0x80FF8000, 0xFF123456, 0xFFFEDCBA, 0xC0FF00FF};
  std::mt19937 rng(11);
  for (int i = 0; i < 60; ++i) colors.push_back(0xFF000000u | (rng() & 0xFFFFFF));
  const int strengths[] = {1, 37, 128, 255};
  std::string script = "import colorsys\n";
  for (int type : {0, 1}) {
    for (int s : strengths) {
      for (uint32_t c : colors) {
        script += "r,g,b=" + std::to_string((c >> 16) & 255) + "," + std::to_string((c >> 8) & 255) +
                  "," + std::to_string(c & 255) + "\nS=" + std::to_string(s) +
                  "\no=S//" + (type == 0 ? "10" : "3") +
                  "\nh,sa,v=colorsys.rgb_to_hsv(r/255,g/255,b/255)\n"
                  "if sa!=0:\n  R,G,B=colorsys.hsv_to_rgb(h,min(1,sa+S/255*0.25),v)\n"
                  "  r,g,b=int(R*255),int(G*255),int(B*255)\n"
                  "d=lambda c:(c*(255-o)+1+((c*(255-o)+1)>>8))>>8\n"
                  "print(d(r),d(g),d(b))\n";
      }
    }
  }
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const std::vector<double> want = velmio::testing_python::ParseNumbers(out);
  ASSERT_EQ(want.size(), 2 * std::size(strengths) * colors.size() * 3);
  size_t k = 0;
  for (int type : {0, 1}) {
    for (int s : strengths) {
      Tile32 layer;
      Tile8 edge;
      ASSERT_TRUE(layer.Resize(int(colors.size()), 1));
      ASSERT_TRUE(edge.Resize(int(colors.size()), 1));
      for (size_t i = 0; i < colors.size(); ++i) {
        layer.PixelSet(int(i), 0, Argb(colors[i]));
        edge.PixelSet(int(i), 0, TBpp8{uint8_t(s)});
      }
      CWcEdgeParam p;
      p.type = type;
      CWcEdge::Apply(&edge, &layer, p, nullptr);
      for (size_t i = 0; i < colors.size(); ++i, k += 3) {
        const TBpp32 got = layer.PixelGet(int(i), 0);
        EXPECT_NEAR(got.r, want[k], 1) << std::hex << colors[i] << std::dec << " S " << s;
        EXPECT_NEAR(got.g, want[k + 1], 1) << std::hex << colors[i];
        EXPECT_NEAR(got.b, want[k + 2], 1) << std::hex << colors[i];
        EXPECT_EQ(got.a, colors[i] >> 24);
      }
    }
  }
}

// Worked colour cases: strength scaling, types, greys, black, and the 64-bit scale.
TEST(WcEdge, ApplyStrengthTypeAndDepth) {
  const struct {
    uint32_t color;
    int s, alpha, type;
    uint32_t want;
  } cases[] = {
      {0xFF000000, 255, 255, 0, 0xFF000000},  // black stays black
      {0xFF808080, 255, 255, 0, 0xFF737373},  // grey keeps its grey, darkened by 25 / 255
      {0xFF808080, 255, 255, 1, 0xFF555555},  // dull: by 85 / 255
      {0xFF808080, 255, 0, 0, 0xFF808080},    // alpha 0: no change at all
      {0xFF808080, 200, 128, 0, 0xFF7A7A7A},  // 200 x 128 -> 100 -> darkened by 10
      {0xFFFF0000, 255, 255, 0, 0xFFE60000},  // saturated already: only darker
  };
  for (const auto& c : cases) {
    Tile32 layer;
    Tile8 edge;
    ASSERT_TRUE(layer.Resize(3, 3));
    ASSERT_TRUE(edge.Resize(3, 3));
    layer.PixelSet(1, 1, Argb(c.color));
    edge.PixelSet(1, 1, TBpp8{uint8_t(c.s)});
    CWcEdgeParam p;
    p.alpha = c.alpha;
    p.type = c.type;
    CWcEdge::Apply(&edge, &layer, p, nullptr);
    EXPECT_EQ(layer.PixelGet(1, 1).Value(), c.want) << std::hex << c.color;
  }
  // Type 1 darkens more than type 0 at the same value.
  for (int s : {30, 128, 255}) {
    uint32_t got[2];
    for (int type : {0, 1}) {
      Tile32 layer;
      Tile8 edge;
      ASSERT_TRUE(layer.Resize(1, 1) && edge.Resize(1, 1));
      layer.PixelSet(0, 0, Argb(0xFF6080A0));
      edge.PixelSet(0, 0, TBpp8{uint8_t(s)});
      CWcEdgeParam p;
      p.type = type;
      CWcEdge::Apply(&edge, &layer, p, nullptr);
      got[type] = layer.PixelGet(0, 0).Value();
    }
    EXPECT_LT(got[1] & 0xFF, got[0] & 0xFF) << s;
  }
  // 64-bit: grey 0x8080 at S 255 type 0 -> 0x8080 x (65535 - 25 x 256) / 65535.
  Tile64 layer;
  Tile8 edge;
  ASSERT_TRUE(layer.Resize(2, 2) && edge.Resize(2, 2));
  layer.PixelSet(0, 0, TBpp64{0x8080, 0x8080, 0x8080, 0xFFFF});
  edge.PixelSet(0, 0, TBpp8{255});
  CWcEdgeParam p;
  p.type = 0;
  CWcEdge::Apply(&edge, &layer, p, nullptr);
  const uint64_t v = 0x8080ull * (65535 - 25 * 256);
  const uint16_t want = uint16_t((v + 1 + ((v + 1) >> 16)) >> 16);
  EXPECT_EQ(layer.PixelGet(0, 0).r, want);
  EXPECT_EQ(layer.PixelGet(0, 0).a, 0xFFFF);
  // No layer tile under an edge tile: nothing is made.
  Tile32 empty;
  Tile8 e2;
  ASSERT_TRUE(empty.Resize(200, 10) && e2.Resize(200, 10));
  e2.PixelSet(150, 5, TBpp8{255});
  CWcEdge::Apply(&e2, &empty, p, nullptr);
  EXPECT_EQ(empty.Tile(1, 0), nullptr);
}

}  // namespace
