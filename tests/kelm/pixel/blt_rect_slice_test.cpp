// The sliced whole-image blit against one BltRect call: the same bits at every thread limit and
// slice count, including heights that do not divide into the slices.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_slice.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

void Noise(CImage32* img, uint32_t seed, bool sparse) {
  std::mt19937 rng(seed);
  for (int y = 0; y < img->Height(); ++y)
    for (int x = 0; x < img->Width(); ++x) {
      uint32_t v = rng();
      if (sparse && (v & 3) != 0) v &= 0x00FFFFFFu;  // mostly transparent, like an overlay
      img->PixelSet(x, y, TBpp32::FromValue(v));
    }
}

TEST(BltRectSliceThreads, MatchesOneCall) {
  struct Case {
    int w, h, slices;
    TBltType type;
  };
  const Case cases[] = {
      {97, 301, 4, BLT_NORMAL_DA}, {64, 7, 16, BLT_NORMAL_DA}, {33, 128, 3, BLT_NORMAL},
      {200, 1, 2, BLT_NORMAL_DA},  {50, 257, 1, BLT_COPY},
  };
  for (const Case& c : cases) {
    CImage32 src(c.w, c.h);
    Noise(&src, uint32_t(c.w * 31 + c.h), true);
    CImageViewWin32 base(c.w, c.h);
    Noise(&base, uint32_t(c.h), false);
    CImageViewWin32 want(c.w, c.h);
    want.Copy(base);
    CBltInfo<TBpp32> rec;
    rec.type = c.type;
    BltRect(&rec, want, 0, 0, src, 0, 0, c.w, c.h);
    for (int limit : {1, 2, 16}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " n " << c.slices << " t " << limit);
      testing_threads::ThreadLimit scope(limit);
      CImageViewWin32 got(c.w, c.h);
      got.Copy(base);
      EXPECT_TRUE(BltRectSliceMT(&rec, &got, &src, c.slices));
      EXPECT_EQ(std::memcmp(got.PixelAddress(0, 0), want.PixelAddress(0, 0),
                            size_t(c.w) * size_t(c.h) * 4),
                0);
    }
  }
}

}  // namespace
}  // namespace kelm
