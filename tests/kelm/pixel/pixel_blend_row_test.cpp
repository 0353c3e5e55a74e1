// The row forms of the pixel writes against their per-pixel rules.
#include "kelm/pixel/pixel_blend_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

// Every pair of destination and source alpha and every opacity of a table of edges (transparent,
// nearly transparent, half, nearly and fully opaque) under colours that are random, equal to the
// other side's, or at the channel's ends; then random pixels. The row is written whole and in
// pieces of every length up to 17 from every offset, so that blocks and tails both meet each
// pixel. Low opacities and alphas give exact integer quotients (d dA / dA), which the
// reciprocal's rounding would take one below without its margin.
TEST(PixelBlendRow, DestinationAlphaRowIsThePixelRule) {
  const uint16_t edges[] = {0, 1, 2, 257, 32767, 32768, 65534, 65535};
  std::mt19937 rng(11);
  const auto any = [&] { return uint16_t(rng() & 0xFFFF); };
  std::vector<TBpp64> dst, src;
  std::vector<uint16_t> op;
  for (uint16_t da : edges) {
    for (uint16_t sa : edges) {
      for (uint16_t o : edges) {
        for (int colour = 0; colour < 4; ++colour) {
          TBpp64 d{any(), any(), any(), da}, s{any(), any(), any(), sa};
          if (colour == 1) s.g = d.g, s.r = d.r;  // equal channels are left alone
          if (colour == 2) d.b = d.g = d.r = 0, s.b = s.g = s.r = 65535;
          if (colour == 3) d.b = d.g = d.r = 65535, s.b = s.g = s.r = 0;
          dst.push_back(d), src.push_back(s), op.push_back(o);
        }
      }
    }
  }
  for (int i = 0; i < 60000; ++i) {
    dst.push_back(TBpp64{any(), any(), any(), any()});
    src.push_back(TBpp64{any(), any(), any(), any()});
    op.push_back(any());
  }
  std::vector<TBpp64> want = dst;
  for (size_t i = 0; i < want.size(); ++i) PixelSetDA(&want[i], &src[i], op[i]);
  const int n = int(dst.size());
  std::vector<TBpp64> got = dst;
  PixelSetDARow(got.data(), src.data(), op.data(), n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value())
        << i << ": d " << dst[size_t(i)].Value() << " s " << src[size_t(i)].Value() << " op "
        << op[size_t(i)];
  }
  for (int len = 1; len <= 17; ++len) {
    got = dst;
    for (int at = 0; at < n; at += len) {
      const int m = std::min(len, n - at);
      PixelSetDARow(got.data() + at, src.data() + at, op.data() + at, m);
    }
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value()) << len << " " << i;
  }
}

}  // namespace
}  // namespace kelm
