// A polygon (walking only each window's rows) or a circle filled through windows onto pieces of
// an image equals the shape filled on the whole image, pixel for pixel: the image cut in two at a
// seam that is not a tile edge, and in pieces whose last one is narrower than its plain image
// (the whole image's right and bottom edges fall inside it).
#include "kelm/fill/fill_polygon_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"

namespace kelm {
namespace {

uint32_t WindowNoise(int x, int y) {
  uint32_t v = uint32_t(x) * 2246822519u ^ uint32_t(y + 11) * 3266489917u;
  v ^= v >> 13;
  return v * 0x27D4EB2Fu;
}

// Noise with some transparent and some opaque pixels, so every blend branch is met.
void WindowBase(CImage32& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t h = WindowNoise(x, y);
      const uint32_t a = (h >> 24) % 3 == 0 ? 0u : (h >> 24) % 3 == 1 ? 0xFF000000u : 0x70000000u;
      img.PixelSet(x, y, TBpp32::FromValue((h & 0x00FFFFFFu) | a));
    }
}

// The pieces [x0, x0 + w) x [y0, y0 + h) of the whole image, each filled through its window, and
// the whole image's pixels gathered back from them.
struct WindowPiece {
  int x0, y0, w, h;
};

std::vector<uint32_t> FillInPieces(const CImage32& base, const std::vector<WindowPiece>& pieces,
                                   const std::function<void(CImageWindow32&)>& fill) {
  std::vector<uint32_t> out(size_t(base.Width()) * base.Height(), 0xDEADBEEFu);
  for (const WindowPiece& p : pieces) {
    CImage32 tile(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) tile.PixelSet(x, y, base.PixelGet(p.x0 + x, p.y0 + y));
    CImageWindow32 window(&tile, p.x0, p.y0, base.Width(), base.Height());
    fill(window);
    for (int y = 0; y < p.h && p.y0 + y < base.Height(); ++y)
      for (int x = 0; x < p.w && p.x0 + x < base.Width(); ++x)
        out[size_t(p.y0 + y) * base.Width() + p.x0 + x] = tile.PixelGet(x, y).Value();
  }
  return out;
}

TPolygon WindowComb() {
  TPolygon p;
  for (int i = 0; i < 130; ++i) {
    p.push_back({10 + 1.4 * i, 30});
    p.push_back({10.7 + 1.4 * i, 2});
  }
  p.push_back({192, 30});
  p.push_back({192, 85});
  p.push_back({10, 85});
  return p;
}

constexpr int kWindowW = 200, kWindowH = 90;

// Halves at column 77; then 64 x 64 pieces, the last column and row reaching past the image.
const std::vector<WindowPiece> kWindowHalves = {{0, 0, 77, kWindowH},
                                               {77, 0, kWindowW - 77, kWindowH}};
std::vector<WindowPiece> WindowGrid() {
  std::vector<WindowPiece> g;
  for (int y = 0; y < kWindowH; y += 64)
    for (int x = 0; x < kWindowW; x += 64) g.push_back({x, y, 64, 64});
  return g;
}

TEST(FillPolygonWindow, PiecesEqualTheWholeImage) {
  constexpr int W = kWindowW, H = kWindowH;
  CImage32 base(W, H);
  WindowBase(base);
  const std::vector<WindowPiece>& halves = kWindowHalves;
  const std::vector<WindowPiece> grid = WindowGrid();

  const struct {
    const char* name;
    TPolygon points;
  } shapes[] = {
      // Rows whose span runs from 76.4 to 77.3: column 76 only, since no centre lies past 77.
      {"strip from 76.4 to 77.3", {{76.4, 2}, {77.3, 2}, {77.3, 40}, {76.4, 40}}},
      // Rows whose span runs from 76.6 to 76.9: column 77 alone, as no centre lies in it.
      {"strip from 76.6 to 76.9", {{76.6, 42}, {76.9, 42}, {76.9, 88}, {76.6, 88}}},
      {"sub-pixel quad", {{10.3, 5.7}, {150.6, 12.2}, {190.1, 80.9}, {40.8, 70.4}}},
      {"vertex on the seam", {{77, 3}, {140.5, 64}, {30.25, 64}, {77, 87}}},
      {"over the right and bottom edges", {{120.5, 30.25}, {230.75, 50.5}, {170.2, 120.8}}},
      {"star", {{100, 2}, {150, 85}, {20, 30}, {180, 30}, {50, 85}}},
      // 130 teeth over a body: the rows through the teeth meet 260 edges, and the fill ends at
      // the first of them, so nothing is drawn, in the lower pieces neither.
      {"comb", WindowComb()},
  };
  struct Kind {
    const char* name;
    CPolygonInfo info;
    TBpp32 color;
    int alpha;
  };
  std::vector<Kind> kinds;
  kinds.push_back({"whole pixels", CPolygonInfo{}, TBpp32::FromValue(0xB0E04010u), 230});
  kinds.push_back({"anti-aliased, solid", CPolygonInfo{}, TBpp32::FromValue(0xFF2080E0u), 255});
  kinds.back().info.aaX = true;
  kinds.push_back({"anti-aliased, see-through", CPolygonInfo{}, TBpp32::FromValue(0x9060C020u), 90});
  kinds.back().info.aaX = true;
  kinds.push_back({"oversampled, non-zero, keep larger", CPolygonInfo(true), TBpp32::FromValue(0xFF10A0F0u), 200});
  kinds.back().info.SetNonZero();
  kinds.back().info.above = true;
  kinds.push_back({"oversampled, mixed", CPolygonInfo(true), TBpp32::FromValue(0xC0A0F010u), 255});
  kinds.back().info.mix = true;

  for (const Kind& k : kinds) {
    for (const auto& s : shapes) {
      CImage32 whole(base);
      FillPolygon(&k.info, &whole, s.points, k.color, k.alpha);
      std::vector<uint32_t> want;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) want.push_back(whole.PixelGet(x, y).Value());
      for (const auto* pieces : {&halves, &grid}) {
        const std::vector<uint32_t> got = FillInPieces(base, *pieces, [&](CImageWindow32& w) {
          w.FillPolygon(&k.info, s.points, k.color, k.alpha);
        });
        int diff = 0, first = -1;
        for (size_t i = 0; i < got.size(); ++i) {
          if (got[i] != want[i]) {
            if (first < 0) first = int(i);
            ++diff;
          }
        }
        EXPECT_EQ(diff, 0) << k.name << ", " << s.name << (pieces == &halves ? ", halves" : ", grid")
                           << ": first at (" << first % W << ", " << first / W << ")";
      }
    }
  }
}

// A circle filled through the windows equals FillCircle on the whole image: centres a fraction
// off the cut at 77 and the piece edges at 64 and 128, where a centre moved into a piece would
// floor onto another point of the sub-sample grid, and circles over the image's edges.
TEST(FillPolygonWindow, CirclePiecesEqualTheWholeImage) {
  constexpr int W = kWindowW, H = kWindowH;
  CImage32 base(W, H);
  WindowBase(base);
  const std::vector<WindowPiece> grid = WindowGrid();
  const CCirclePos circles[] = {
      {76.6, 63.6, 20.35}, {128.4, 64.2, 2.7}, {63.6, 40.4, 0.8},
      {77 - 1.0 / 3, 64 - 2.0 / 3, 12.3}, {190.6, 80.4, 25.1}, {100.2, 45.7, 120.5}};
  std::vector<CCircleInfo<TBpp32>> kinds(4);
  kinds[0].color = TBpp32::FromValue(0xC0A02030u);
  kinds[0].alpha = 180;
  kinds[1] = kinds[0];
  kinds[1].aa = false;
  kinds[2] = kinds[0];
  kinds[2].destAlpha = false;
  kinds[3] = kinds[0];
  kinds[3].sample = 3;
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (const CCirclePos& c : circles) {
      CImage32 whole(base);
      CCircleInfo<TBpp32> info = kinds[k];
      FillCircle(&info, &whole, c);
      std::vector<uint32_t> want;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) want.push_back(whole.PixelGet(x, y).Value());
      for (const auto* pieces : {&kWindowHalves, &grid}) {
        const std::vector<uint32_t> got = FillInPieces(base, *pieces, [&](CImageWindow32& w) {
          FillCircle(&info, &w, c);
        });
        EXPECT_EQ(got, want) << "kind " << k << ", (" << c.x << ", " << c.y << ") r " << c.r
                             << (pieces == &kWindowHalves ? ", halves" : ", grid");
      }
    }
  }
}

// A window onto nothing of the image (its origin past the image) writes nothing.
TEST(FillPolygonWindow, WindowPastTheImageWritesNothing) {
  CImage32 tile(16, 16);
  tile.Fill(0, 0, 16, 16, TBpp32::FromValue(0x11223344u));
  CImageWindow32 window(&tile, 100, 0, 100, 50);
  EXPECT_FALSE(window.DrawXLine(0, 200, 5, TBpp32::FromValue(0xFFFFFFFFu), 255));
  EXPECT_FALSE(window.DrawXLineAA(0, 200, 5, TBpp32::FromValue(0xFFFFFFFFu), 255));
  window.PixelSetDA(100, 5, TBpp32::FromValue(0xFFFFFFFFu), 255);
  const CPolygonInfo plain;
  window.FillPolygon(&plain, TPolygon{{0, 0}, {200, 0}, {200, 50}}, TBpp32::FromValue(0xFFFFFFFFu), 255);
  window.PixelSetPA(100, 5, TBpp32::FromValue(0xFFFFFFFFu), 255);
  CCircleInfo<TBpp32> dab;
  dab.color = TBpp32::FromValue(0xFFFFFFFFu);
  dab.alpha = 255;
  EXPECT_TRUE(FillCircle(&dab, &window, CCirclePos{100, 25, 30}));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(tile.PixelGet(x, y).Value(), 0x11223344u);
}

}  // namespace
}  // namespace kelm
