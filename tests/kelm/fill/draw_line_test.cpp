#include "kelm/fill/draw_line.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "kelm/base/numeric.h"

namespace kelm {
namespace {

// Records every pixel write in order, inside the image or not, so that tests see exactly which
// positions and opacities the drawers produce.
struct RecordImage {
  using Pixel = TBpp8;
  struct Call {
    int x, y, o;
    friend bool operator==(const Call&, const Call&) = default;
  };
  int w, h;
  std::vector<Call> calls;
  RecordImage(int width, int height) : w(width), h(height) {}
  int Width() const { return w; }
  int Height() const { return h; }
  void PixelSetDA(int x, int y, TBpp8, unsigned char o) { calls.push_back({x, y, o}); }
  std::set<std::pair<int, int>> Inside() const {
    std::set<std::pair<int, int>> s;
    for (const Call& c : calls) {
      if (c.x >= 0 && c.y >= 0 && c.x < w && c.y < h) s.insert({c.x, c.y});
    }
    return s;
  }
};

using DrawLinePixels = std::set<std::pair<int, int>>;

DrawLinePixels Row(int y, int x0, int x1) {
  DrawLinePixels p;
  for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

TEST(DrawLine, WorkedCases) {
  struct Case {
    double x0, y0, x1, y1;
    bool result;
    DrawLinePixels pixels;
  };
  const Case cases[] = {
      // The first pixel is the rounded first end, the count comes from the truncated ends.
      {2.4, 5.2, 7.9, 5.2, true, Row(5, 2, 7)},
      {0.7, 0, 3.2, 0, true, Row(0, 1, 4)},
      {1.2, 3.7, 6.9, 3.7, true, Row(4, 1, 6)},
      {2.7, 1, 5.2, 1, true, Row(1, 3, 6)},
      {7.9, 5.2, 2.4, 5.2, true, Row(5, 2, 7)},  // right to left: the same pixels
      {2, 2, 2, 2, true, {{2, 2}}},
      // Vertical: y-major with slope 0, x rounded once.
      {3.6, 1, 3.6, 4, true, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      // 45 degrees is y-major: one pixel per row.
      {1, 1, 4, 4, true, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {4, 1, 1, 4, true, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
      // Cut at the right edge (x = 16): column 16 is passed on and ignored.
      {10, 2, 40, 2, true, Row(2, 10, 15)},
      {-20, 3, 5, 3, true, Row(3, 0, 5)},
      // Misses: both ends beyond one side.
      {-5, -5, -1, 10, false, {}},
      {2, -5, 8, -1, false, {}},
      {17, 2, 30, 9, false, {}},
      {2, 17, 9, 30, false, {}},
      // Passes outside a corner without both ends beyond one side.
      {-5, 3, 3, -5, true, {}},
      // Not a number: nothing.
      {NAN, 1, 3, 3, false, {}},
      {1, 1, INFINITY, 3, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    RecordImage image(16, 16);
    EXPECT_EQ(DrawLine(&image, c.x0, c.y0, c.x1, c.y1, TBpp8{255}, 200), c.result);
    EXPECT_EQ(image.Inside(), c.pixels);
    for (const auto& call : image.calls) EXPECT_EQ(call.o, 200);
    if (!c.result) {
      EXPECT_TRUE(image.calls.empty());
    }
  }
}

// Integer end points in every octant against the integer midpoint rule: pixel k of the major
// axis at minor b0 + round(k * m / D), with D odd so that no pixel sits on a tie.
TEST(DrawLine, OctantsMatchIntegerReference) {
  const int dirs[][2] = {{1, 0},  {2, 1},  {1, 1},   {1, 2},   {0, 1},   {-1, 2}, {-1, 1},
                         {-2, 1}, {-1, 0}, {-2, -1}, {-1, -1}, {-1, -2}, {0, -1}, {1, -2},
                         {1, -1}, {2, -1}, {5, 3},   {-3, 7},  {7, -6},  {-9, -4}};
  for (const auto& dir : dirs) {
    for (int length : {1, 3, 7, 15, 27}) {
      const int cx = 400, cy = 400;
      const int ex = cx + dir[0] * length, ey = cy + dir[1] * length;
      const int dx = ex - cx, dy = ey - cy;
      const bool xMajor = std::abs(dx) > std::abs(dy);
      const int major = xMajor ? std::abs(dx) : std::abs(dy);
      if (major % 2 == 0) continue;
      SCOPED_TRACE(testing::Message() << dx << "," << dy);
      // Order by increasing major coordinate, as the drawer does.
      int a0 = xMajor ? cx : cy, b0 = xMajor ? cy : cx, a1 = xMajor ? ex : ey,
          b1 = xMajor ? ey : ex;
      if (a0 > a1) std::swap(a0, a1), std::swap(b0, b1);
      const int64_t D = a1 - a0, m = b1 - b0;
      DrawLinePixels expected;
      for (int64_t k = 0; k <= D; ++k) {
        const int64_t b = b0 + FloorDiv(2 * k * m + D, 2 * D);
        expected.insert(xMajor ? std::pair<int, int>(int(a0 + k), int(b))
                               : std::pair<int, int>(int(b), int(a0 + k)));
      }
      for (bool reversed : {false, true}) {
        RecordImage image(800, 800);
        if (reversed) {
          EXPECT_TRUE(DrawLine(&image, ex, ey, cx, cy, TBpp8{1}, 255));
        } else {
          EXPECT_TRUE(DrawLine(&image, cx, cy, ex, ey, TBpp8{1}, 255));
        }
        EXPECT_EQ(image.Inside(), expected);
        EXPECT_EQ(image.calls.size(), expected.size());
      }
    }
  }
}

TEST(DrawLineAA, RampAlongARow) {
  // From opacity 255 to 0 over ten columns: the opacity falls 25.5 a column in 16.16 and is
  // truncated; the line lies wholly in row 0, so row 1 gets 0 each time.
  RecordImage image(16, 16);
  EXPECT_TRUE(DrawLineAA(&image, 0, 0, 255, 10, 0, 0, TBpp8{255}));
  const int row0[] = {255, 229, 204, 178, 153, 127, 102, 76, 51, 25, 0};
  ASSERT_EQ(image.calls.size(), 22u);
  for (int x = 0; x <= 10; ++x) {
    EXPECT_EQ(image.calls[2 * x], (RecordImage::Call{x, 0, row0[x]}));
    EXPECT_EQ(image.calls[2 * x + 1], (RecordImage::Call{x, 1, 0}));
  }
  // The fraction of the ends plays no part: y = 3.9 stays in row 3.
  RecordImage high(16, 16);
  DrawLineAA(&high, 0.5, 3.9, 255, 9.7, 3.9, 255, TBpp8{255});
  for (const auto& c : high.calls) EXPECT_EQ(c.o, c.y == 3 ? 255 : 0);
}

TEST(DrawLineAA, SlopeSplitsEachColumn) {
  // (0, 0) -> (10, 5): half a row per column; opacity from 255 down to 0.
  RecordImage image(16, 16);
  EXPECT_TRUE(DrawLineAA(&image, 0, 0, 255, 10, 5, 0, TBpp8{255}));
  ASSERT_EQ(image.calls.size(), 22u);
  EXPECT_EQ(image.calls[0], (RecordImage::Call{0, 0, 255}));
  EXPECT_EQ(image.calls[1], (RecordImage::Call{0, 1, 0}));
  // Column 1: position 0.5 (fraction 128), opacity 229: 127 * 229 / 255 and 128 * 229 / 255.
  EXPECT_EQ(image.calls[2], (RecordImage::Call{1, 0, 114}));
  EXPECT_EQ(image.calls[3], (RecordImage::Call{1, 1, 114}));
  EXPECT_EQ(image.calls[20], (RecordImage::Call{10, 5, 0}));
  EXPECT_EQ(image.calls[21], (RecordImage::Call{10, 6, 0}));
}

TEST(DrawLineAA, ReversedEndsKeepTheirOpacity) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-30, 130);
  std::uniform_int_distribution<int> op(0, 255);
  for (int i = 0; i < 200; ++i) {
    const double x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
    const int o0 = op(rng), o1 = op(rng);
    RecordImage a(100, 100), b(100, 100);
    const bool ra = DrawLineAA(&a, x0, y0, uint8_t(o0), x1, y1, uint8_t(o1), TBpp8{255});
    const bool rb = DrawLineAA(&b, x1, y1, uint8_t(o1), x0, y0, uint8_t(o0), TBpp8{255});
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.calls, b.calls);
  }
}

TEST(DrawLineAA, OnePixel) {
  RecordImage image(16, 16);
  EXPECT_TRUE(DrawLineAA(&image, 3.2, 4.1, 90, 3.7, 4.3, 10, TBpp8{255}));
  EXPECT_EQ(image.calls, (std::vector<RecordImage::Call>{{3, 4, 90}, {3, 5, 0}}));
  RecordImage plain(16, 16);
  EXPECT_TRUE(DrawLine(&plain, 3.2, 4.1, 3.7, 4.3, TBpp8{255}, 90));
  EXPECT_EQ(plain.calls, (std::vector<RecordImage::Call>{{3, 4, 90}}));
}

// Every column's pair carries the column's opacity (less at most 1 from the two truncations),
// its weighted row follows the line from the first end's row to near the last end's row, and the
// opacity follows the ramp.
TEST(DrawLineAA, WeightFollowsTheLine) {
  struct Case {
    double x0, y0, x1, y1;
    int w, h;
  };
  const Case cases[] = {
      {0, 0, 4095, 1000, 4096, 4096},
      {5, 4000, 4000, 3, 4096, 4096},
      {100, 0, 130, 4095, 4096, 4096},
      {3000, 4095, 17, 2000, 4096, 4096},
      // Rows beyond 32767 need the 64-bit positions.
      {0, 40000, 1999, 40017, 2000, 50000},
      {0, 60000, 900, 100, 1000, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    RecordImage image(c.w, c.h);
    ASSERT_TRUE(DrawLineAA(&image, c.x0, c.y0, 255, c.x1, c.y1, 17, TBpp8{255}));
    const bool xMajor = std::fabs(c.x1 - c.x0) > std::fabs(c.y1 - c.y0);
    double a0 = xMajor ? c.x0 : c.y0, b0 = xMajor ? c.y0 : c.x0;
    double a1 = xMajor ? c.x1 : c.y1, b1 = xMajor ? c.y1 : c.x1;
    int o0 = 255, o1 = 17;
    if (a0 > a1) std::swap(a0, a1), std::swap(b0, b1), std::swap(o0, o1);
    const int64_t d = int64_t(a1) - int64_t(a0);
    ASSERT_EQ(image.calls.size(), size_t(2 * (d + 1)));
    for (int64_t k = 0; k <= d; ++k) {
      const auto& p = image.calls[size_t(2 * k)];
      const auto& q = image.calls[size_t(2 * k + 1)];
      const int pm = xMajor ? p.x : p.y, pn = xMajor ? p.y : p.x, qn = xMajor ? q.y : q.x;
      ASSERT_EQ(pm, int64_t(a0) + k);
      ASSERT_EQ(qn, pn + 1);
      const double ramp = o0 + (o1 - o0) * double(k) / double(d);
      const int total = p.o + q.o;
      ASSERT_NEAR(total, ramp, 2.5);
      const double ideal = int64_t(b0) + (int64_t(b1) - int64_t(b0)) * double(k) / double(d);
      if (total > 0) {
        const double centre = pn + double(q.o) / total;
        // 8-bit fraction, truncated step (one 65536th per column) and alpha truncation.
        ASSERT_NEAR(centre, ideal, 1.0 / 128 + double(k) / 65536 + 1.0 / total);
      }
    }
  }
}

TEST(DrawLineAA, FarEndsAreSafe) {
  // x-major, crossing the image's rows far to the left: rows near 1e9 over the image's columns
  // (far beyond 16.16 in 32 bits), and near 1e12 (beyond int: not even passed on).
  RecordImage image(100, 100);
  EXPECT_TRUE(DrawLineAA(&image, -3e9, 0, 255, 3e9, 2e9, 255, TBpp8{255}));
  ASSERT_EQ(image.calls.size(), 202u);
  EXPECT_NEAR(image.calls[0].y, 1e9, 1);
  EXPECT_TRUE(image.Inside().empty());
  RecordImage far(100, 100);
  EXPECT_TRUE(DrawLineAA(&far, -3e12, 0, 255, 3e12, 2e12, 255, TBpp8{255}));
  EXPECT_TRUE(far.calls.empty());
  RecordImage extreme(100, 100);
  EXPECT_FALSE(DrawLineAA(&extreme, NAN, 0, 255, 5, 5, 255, TBpp8{255}));
  EXPECT_FALSE(DrawLineAA(&extreme, -1e308, -1e308, 255, 1e308, 1e308, 255, TBpp8{255}));
  EXPECT_TRUE(extreme.calls.empty());
  EXPECT_TRUE(DrawLine(&extreme, -1e300, 50, 1e300, 50, TBpp8{255}, 255));
  EXPECT_EQ(extreme.Inside(), Row(50, 0, 99));
}

// An opaque AA line of full opacity puts exactly 255 into each column of its major axis.
TEST(DrawLineAA, TotalCoverageIsTheMajorLength) {
  CImageTile<CImage8> image;
  ASSERT_TRUE(image.Resize(4096, 4096));
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(8, 4088);
  for (int i = 0; i < 6; ++i) {
    image.Clear();
    const double x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
    ASSERT_TRUE(DrawLineAA(&image, x0, y0, 255, x1, y1, 255, TBpp8{255}));
    const bool xMajor = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    const int64_t columns = std::abs(int64_t(xMajor ? x1 : y1) - int64_t(xMajor ? x0 : y0)) + 1;
    int64_t sum = 0;
    for (int y = 0; y < 4096; ++y) {
      for (int x = 0; x < 4096; ++x) sum += image.PixelGet(x, y).v;
    }
    EXPECT_EQ(sum, 255 * columns);
    // Euclidean length times 255 differs from that by the slope's cosine at most.
    const double length = std::hypot(x1 - x0, y1 - y0);
    EXPECT_LE(double(sum), 255 * (length + 2));
    EXPECT_GE(double(sum), 255 * (length / std::sqrt(2.0) - 1));
  }
}

// Random lines into every instance give the same pixels: plain, screen surface and tiled.
TEST(DrawLineAA, WorkedCaseOnAPlainImage) {
  // (10.7, 5.2) -> (20.3, 5.2): columns 10..20, row 5 at full opacity, row 6 untouched.
  CImage32 img(32, 16);
  img.Fill(TBpp32::FromValue(0));
  ASSERT_TRUE(DrawLineAA(&img, 10.7, 5.2, 255, 20.3, 5.2, 255, TBpp32::FromValue(0xFF102030u)));
  for (int x = 0; x < 32; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(img.PixelGet(x, 5).Value(), x >= 10 && x <= 20 ? 0xFF102030u : 0u);
    EXPECT_EQ(img.PixelGet(x, 6).Value() >> 24, 0u);
    EXPECT_EQ(img.PixelGet(x, 4).Value(), 0u);
  }
}

TEST(DrawLineAA, ThirtyDegreeLineAgreesWithQPainter) {
  // Qt's antialiased one-pixel line as the oracle: per column, the weighted row of our two
  // pixels lies within a pixel of Qt's, and the column's total coverage is close.
  constexpr int W = 120, H = 80;
  const double x0 = 5, y0 = 5, x1 = 105, y1 = 5 + 100 * std::tan(M_PI / 6);
  CImage32 ours(W, H);
  ours.Fill(TBpp32::FromValue(0));
  ASSERT_TRUE(DrawLineAA(&ours, x0, y0, 255, x1, y1, 255, TBpp32::FromValue(0xFF000000u)));
  QImage qt(W, H, QImage::Format_ARGB32_Premultiplied);
  qt.fill(Qt::transparent);
  {
    QPainter p(&qt);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.0));
    // Qt's pixel centres lie at +0.5.
    p.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
  }
  for (int x = 10; x <= 100; ++x) {
    SCOPED_TRACE(x);
    double sumA = 0, sumQ = 0, rowA = 0, rowQ = 0;
    for (int y = 0; y < H; ++y) {
      const double a = ours.PixelGet(x, y).Value() >> 24;
      const double q = qAlpha(qt.pixel(x, y));
      sumA += a, rowA += a * y;
      sumQ += q, rowQ += q * y;
    }
    ASSERT_GT(sumA, 0);
    ASSERT_GT(sumQ, 0);
    EXPECT_NEAR(rowA / sumA, rowQ / sumQ, 1.0);
    EXPECT_NEAR(sumA, sumQ, 80);
  }
}

TEST(DrawLine, TiledEqualsPlain) {
  const int w = 300, h = 200;
  CImage32 plain(w, h);
  CImageViewWin32 view(w, h);
  CImageTile<CImage32> tiled;
  ASSERT_TRUE(tiled.Resize(w, h));
  CImage8 plain8(w, h);
  CImageTile<CImage8> tiled8;
  ASSERT_TRUE(tiled8.Resize(w, h));
  CImage1 plain1(w, h);
  CImageTile<CImage1> tiled1;
  ASSERT_TRUE(tiled1.Resize(w, h));
  plain.Fill(TBpp32{});
  view.Fill(TBpp32{});
  plain8.Fill(TBpp8{});
  plain1.Fill(TBpp1{});

  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-60, 360);
  std::uniform_int_distribution<uint32_t> any;
  for (int i = 0; i < 300; ++i) {
    const double x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
    const TBpp32 c = TBpp32::FromValue(any(rng));
    const uint8_t o0 = uint8_t(any(rng)), o1 = uint8_t(any(rng));
    if (i % 2 == 0) {
      const bool r = DrawLine(&plain, x0, y0, x1, y1, c, o0);
      EXPECT_EQ(DrawLine(&view, x0, y0, x1, y1, c, o0), r);
      EXPECT_EQ(DrawLine(&tiled, x0, y0, x1, y1, c, o0), r);
      EXPECT_EQ(DrawLine(&plain1, x0, y0, x1, y1, TBpp1{1}, 255), r);
      EXPECT_EQ(DrawLine(&tiled1, x0, y0, x1, y1, TBpp1{1}, 255), r);
    } else {
      const bool r = DrawLineAA(&plain, x0, y0, o0, x1, y1, o1, c);
      EXPECT_EQ(DrawLineAA(&view, x0, y0, o0, x1, y1, o1, c), r);
      EXPECT_EQ(DrawLineAA(&tiled, x0, y0, o0, x1, y1, o1, c), r);
      EXPECT_EQ(DrawLineAA(&plain8, x0, y0, o0, x1, y1, o1, TBpp8{c.g}), r);
      EXPECT_EQ(DrawLineAA(&tiled8, x0, y0, o0, x1, y1, o1, TBpp8{c.g}), r);
    }
  }
  int differ = 0, painted = 0, painted1 = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TBpp32 p = plain.PixelGet(x, y);
      differ += !(view.PixelGet(x, y) == p) + !(tiled.PixelGet(x, y) == p);
      differ += !(tiled8.PixelGet(x, y) == plain8.PixelGet(x, y));
      differ += !(tiled1.PixelGet(x, y) == plain1.PixelGet(x, y));
      painted += p.a != 0;
      painted1 += plain1.PixelGet(x, y).v != 0;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(painted, 5000);
  EXPECT_GT(painted1, 2000);
}

}  // namespace
}  // namespace kelm
