// The shared row geometry of small dabs against the plain per-pixel and per-sample tests it
// stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kelm/fill/fill_circle_small_shape.h"

namespace kelm {
namespace {

using circle_detail::SqrtBelow;

struct ShapeCase {
  double x, y, r;
  int N;
};

void ExpectShapeIsThePlainGeometry(const ShapeCase& c) {
  const CSmallDabShape* shape = SmallDabShape(c.x, c.y, c.r, c.N);
  const CSmallDabShape::Key& k = shape->key;
  // Every row and column about the dab: the spans hold exactly the pixels whose corners (in
  // eighths) pass the test, and the sample rows exactly the plain half-widths. The kernel reads
  // the spans only above radius 3, where a chord is never shorter than a pixel; below it a
  // pixel may straddle a chord with no corner inside, so there only the half-widths count.
  const bool spans = c.r > 3.0;
  const int64_t y0 = int64_t(c.y - c.r) - 3, y1 = int64_t(c.y + c.r) + 3;
  const int64_t x0 = int64_t(c.x - c.r) - 3, x1 = int64_t(c.x + c.r) + 3;
  for (int64_t y = y0; y <= y1; ++y) {
    const int64_t dy8 = 8 * y - k.fy8;
    const CSmallDabShape::Row* row = shape->PixelRow(y);
    for (int64_t x = x0; x <= x1; ++x) {
      const int64_t dx8 = 8 * x - k.fx8;
      int corners = 0;
      for (int64_t ey : {dy8, dy8 + 8}) {
        for (int64_t ex : {dx8, dx8 + 8}) corners += uint64_t(ex * ex + ey * ey) < k.rr8;
      }
      const bool some = row != nullptr && x >= row->oa && x <= row->ob;
      const bool all = row != nullptr && x >= row->ia && x <= row->ib;
      if (!spans) continue;
      ASSERT_EQ(corners > 0, some) << "x " << x << " y " << y << " r " << c.r;
      ASSERT_EQ(corners == 4, all) << "x " << x << " y " << y << " r " << c.r;
    }
    const int32_t* ks = shape->SampleRow(y);
    for (int a = 0; a < c.N; ++a) {
      const int64_t sy = int64_t{c.N} * y - k.fyN + a;
      ASSERT_EQ(SqrtBelow(int64_t(k.rrN) - sy * sy), ks[a]) << "y " << y << " a " << a;
    }
  }
}

TEST(SmallDabShape, SpansAndHalfWidthsAreThePlainTests) {
  const ShapeCase cases[] = {
      {640.0, 640.0, 8.0, 5},   {640.37, 639.79, 8.0, 5}, {0.5, 0.5, 0.3, 1},
      {-3.2, 7.9, 2.5, 7},      {100.25, -40.75, 31.9, 5}, {5.0, 5.0, 49.99, 16},
      {1e6 + 0.125, 3.5, 20.0, 3}, {12.0, 12.0, 1.0, 256},
  };
  for (const ShapeCase& c : cases) ExpectShapeIsThePlainGeometry(c);
  std::mt19937 rng(7);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int i = 0; i < 60; ++i) {
    ExpectShapeIsThePlainGeometry({real(-300, 300), real(-300, 300), real(0.2, 49.99),
                                   1 + int(rng() % 12)});
  }
}

// The key's floors against the library's, where a floor taken by truncation goes wrong: negative
// fractions, whole numbers of either sign (and -0), the doubles next to them, halves, and values
// past 2^52, where every double is whole; at the grids the dabs use.
TEST(SmallDabShape, KeyTakesTheLibraryFloors) {
  const double kWhole[] = {0.0, 1.0, -1.0, 3.0, -8.0, 640.0, -640.0, 1e6, -1e6};
  std::vector<double> at = {-0.0, 0.5, -0.5, 0.125, -0.125, 639.79, -0.3, 4503599627370497.0,
                            -4503599627370497.0, 9.007199254740993e15, -1e15 - 0.5};
  for (double w : kWhole) {
    at.push_back(w);
    at.push_back(std::nextafter(w, -1e300));
    at.push_back(std::nextafter(w, 1e300));
  }
  for (const int N : {1, 3, 5, 16, 256}) {
    for (double v : at) {
      // Each value as x and as y, beside an ordinary other coordinate.
      for (const bool asX : {true, false}) {
        const double x = asX ? v : 2.25, y = asX ? -7.5 : v;
        const CSmallDabShape::Key k = CSmallDabShape::Key::Of(x, y, 8.0, N);
        ASSERT_EQ(k.fxN, int64_t(std::floor(x * N))) << x << " N " << N;
        ASSERT_EQ(k.fyN, int64_t(std::floor(y * N))) << y << " N " << N;
        ASSERT_EQ(k.fx8, int64_t(std::floor(8.0 * x))) << x;
        ASSERT_EQ(k.fy8, int64_t(std::floor(8.0 * y))) << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
