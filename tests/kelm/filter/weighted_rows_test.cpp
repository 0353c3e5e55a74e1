#include "kelm/filter/weighted_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelm {
namespace {

// Colour quotients in doubles against integer division, at the sums where rounding would show:
// colour sums one below and at a multiple of the alpha sum, the largest sums allowed, alpha 0,
// and alpha sums just below and at multiples of the weight.
TEST(WeightedRows, ColourQuotientsMatchIntegerDivision) {
  struct Sum {
    uint32_t a, c;
  };
  std::vector<Sum> sums = {{0, 0}, {1, 0}, {1, 255}, {(1u << 25) - 1, 255u * ((1u << 25) - 1)}};
  for (uint32_t a : {2u, 3u, 156u, 255u, 9999u, 39780u, 65535u, 1234567u, (1u << 25) - 3}) {
    for (uint32_t k : {1u, 2u, 127u, 254u, 255u}) {
      sums.push_back({a, k * a - 1});
      sums.push_back({a, k * a});
    }
  }
  for (uint32_t weight : {156u, 321u, 1444u}) {
    std::vector<uint32_t> a, b, g, r;
    for (const Sum& s : sums) {
      a.push_back(s.a);
      b.push_back(s.c);
      g.push_back(s.a > 0 ? s.c / 2 : 0);
      r.push_back(s.a > 0 ? 255u * s.a : 0);
    }
    // Alpha sums next to multiples of the weight.
    for (uint32_t k : {1u, 100u, 255u}) {
      for (uint32_t a0 : {k * weight - 1, k * weight}) {
        a.push_back(a0);
        b.push_back(a0);
        g.push_back(0);
        r.push_back(0);
      }
    }
    const std::vector<uint32_t> a0 = a, b0 = b, g0 = g, r0 = r;
    ColourQuotients(a.data(), b.data(), g.data(), r.data(), int(a.size()), weight);
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "alpha sum " << a0[i] << ", weight " << weight);
      const uint32_t d = a0[i] > 0 ? a0[i] : 1u;
      EXPECT_EQ(b[i], b0[i] / d);
      EXPECT_EQ(g[i], g0[i] / d);
      EXPECT_EQ(r[i], r0[i] / d);
      EXPECT_EQ(a[i], a0[i] / weight);
    }
  }
}

}  // namespace
}  // namespace kelm
