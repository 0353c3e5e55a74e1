// The box passes of a large blur run as jobs over lines: the result must not depend on the
// number of threads.
#include <gtest/gtest.h>

#include <vector>

#include "kelm/filter/gauss_blur.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// The blur of rectangle r of img, without mask or progress.
template <class I>
void ThreadsRectBlur(I& img, const NRECT& r, double sigma) {
  CFilterInfo info;
  info.Set(img, nullptr);
  info.SetRect(&r);
  GaussBlurBox(&info, img, sigma);
}

std::vector<uint64_t> BlurAt(int threads, bool wide) {
  testing_threads::ThreadLimit limit(threads);
  std::vector<uint64_t> out;
  auto run = [&](auto& img) {
    img.Resize(640, 600);
    for (int y = 0; y < 600; y += 2) {
      for (int x = (y * 5) % 7; x < 640; x += 3) {
        using P = typename std::remove_reference_t<decltype(img)>::PixelType;
        img.PixelSet(x, y, P::FromValue(0xFF00000000000000ull >> (sizeof(P) == 4 ? 32 : 0) |
                                        uint64_t(x * 2654435761u ^ y * 97u) % 0xFFFFFFu));
      }
    }
    ThreadsRectBlur(img, NRECT(3, 0, 630, 600), 14.0);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 640; ++x) out.push_back(img.PixelGet(x, y).Value());
    }
  };
  if (wide) {
    CImageTile<CImage64, 128> img;
    run(img);
  } else {
    CImageTile<CImage32, 128> img;
    run(img);
  }
  return out;
}

TEST(GaussBlurThreads, BoxPassesIdenticalAtEveryThreadLimit) {
  for (bool wide : {false, true}) {
    const std::vector<uint64_t> one = BlurAt(1, wide);
    for (int n : {2, 16}) EXPECT_TRUE(BlurAt(n, wide) == one) << wide << " " << n;
  }
}

}  // namespace
}  // namespace kelm
