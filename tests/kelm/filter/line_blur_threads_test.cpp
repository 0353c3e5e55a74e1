// The line blurs run one job per tile: the result must not depend on the thread limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelm/filter/line_blur.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// Blurs a fresh seeded image at the thread limit and returns its pixels. kind: 0 motion, 1 radial.
template <class I>
std::vector<uint64_t> LineBlurAt(int threads, int kind) {
  // Held in a local for the whole function, so the blur below runs while the limit is in place.
  testing_threads::ThreadLimit limit(threads);
  using P = typename I::PixelType;
  I img;
  // 420 x 300 spans 4 x 3 tiles of 128, the last column 36 wide and the last row 44 high, so limit
  // 16 exceeds the 12 tiles.
  img.Resize(420, 300);
  uint32_t s = 77;
  for (int y = 0; y < 300; ++y) {
    // Every second column is set, starting at 0, 3, 1, 4, 2 in turn by row, so set pixels sit
    // among untouched ones.
    for (int x = (y * 3) % 5; x < 420; x += 2) {
      // Unsigned arithmetic wraps, so each call builds the same image and the runs can be
      // compared.
      s = s * 1664525u + 1013904223u;
      if constexpr (sizeof(P) == 1) {
        img.PixelSet(x, y, P{uint8_t(s >> 11)});
      } else {
        // Widening before the shift keeps the bits above 31, which gives the upper half of a
        // 64-bit pixel data too.
        img.PixelSet(x, y, P::FromValue(s ^ (uint64_t(s) << 29)));
      }
    }
  }
  CFilterInfo info;
  info.Set(img, nullptr);
  if (kind == 0) {
    MotionBlur(&info, img, 6.5, 0.5);
  } else {
    // For 64-bit pixels this branch is discarded and kind 1 returns the seeded image unblurred; a
    // comparison would then pass without testing a blur, so the test gives them kind 0 only.
    if constexpr (sizeof(P) <= 4) RadialBlur(&info, img, 20.0, 150, 90, 0);
  }
  std::vector<uint64_t> out;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 420; ++x) {
      if constexpr (sizeof(P) == 1) {
        out.push_back(img.PixelGet(x, y).v);
      } else {
        out.push_back(img.PixelGet(x, y).Value());
      }
    }
  }
  return out;
}

template <class I>
void LineBlurSameAtEveryLimit(int kind) {
  const std::vector<uint64_t> one = LineBlurAt<I>(1, kind);
  // Comparing inside EXPECT_TRUE keeps the 126000 values out of a failure message, which shows the
  // pixel size in bytes and the limit.
  for (int n : {2, 16}) EXPECT_TRUE(LineBlurAt<I>(n, kind) == one) << sizeof(typename I::PixelType) << " " << n;
}

TEST(LineBlurThreads, IdenticalAtEveryThreadLimit) {
  for (int kind : {0, 1}) {
    LineBlurSameAtEveryLimit<CImageTile<CImage8, 128>>(kind);
    LineBlurSameAtEveryLimit<CImageTile<CImage32, 128>>(kind);
  }
  LineBlurSameAtEveryLimit<CImageTile<CImage64, 128>>(0);
}

}  // namespace
}  // namespace kelm

#include "kelm/filter/lens_blur.h"

namespace kelm {
namespace {

template <class I>
std::vector<uint64_t> LensBlurAt(int threads, double exponent) {
  testing_threads::ThreadLimit limit(threads);
  I img;
  img.Resize(200, 150);
  uint32_t s = 5;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      s = s * 1664525u + 1013904223u;
      img.PixelSet(x, y, I::PixelType::FromValue(s ^ (uint64_t(s) << 31)));
    }
  }
  CFilterInfo info;
  info.Set(img, nullptr);
  // The job is driven by hand: Init first, then ProcessMT until finished is set. The pixels are
  // then read from the job's own result image, not from img.
  CLensBlur job;
  job.Init(&info, img, 4, exponent);
  while (!job.finished) job.ProcessMT(0);
  std::vector<uint64_t> out;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Only the result member of the matching depth is read; anything but a 4-byte pixel takes
      // result64.
      if constexpr (sizeof(typename I::PixelType) == 4) {
        out.push_back(job.result32.PixelGet(x, y).Value());
      } else {
        out.push_back(job.result64.PixelGet(x, y).Value());
      }
    }
  }
  return out;
}

// W 2.5 takes the ring buffers at both depths, W 2 the row prefixes at 32 bits.
TEST(LensBlurThreads, IdenticalAtEveryThreadLimit) {
  for (double exponent : {2.5, 2.0}) {
    const auto one32 = LensBlurAt<CImageTile<CImage32, 128>>(1, exponent);
    const auto one64 = LensBlurAt<CImageTile<CImage64, 128>>(1, exponent);
    for (int n : {2, 16}) {
      // The extra parentheses are needed: the macro would split its argument at the comma inside
      // the template brackets.
      EXPECT_TRUE((LensBlurAt<CImageTile<CImage32, 128>>(n, exponent) == one32)) << n << " W " << exponent;
      EXPECT_TRUE((LensBlurAt<CImageTile<CImage64, 128>>(n, exponent) == one64)) << n << " W " << exponent;
    }
  }
}

}  // namespace
}  // namespace kelm

#include "kelm/filter/texture_fill.h"

namespace kelm {
namespace {

std::vector<uint64_t> TextureFillAt(int threads, bool smooth) {
  testing_threads::ThreadLimit limit(threads);
  CImageTile<CImage32, 128> pattern, target;
  pattern.Resize(61, 47);
  for (int y = 0; y < 47; ++y) {
    // The product and the XOR stay below 2^22 (60 * 40503 = 2430180), so the top byte is 0x80 in
    // every pixel.
    for (int x = 0; x < 61; ++x) pattern.PixelSet(x, y, TBpp32::FromValue(0x80000000u | uint32_t(x * 40503 ^ y * 977)));
  }
  target.Resize(400, 300);
  CFilterTextureInfo info;
  info.smooth = smooth;
  info.angle = 0.5;
  info.zoom = 1.7;
  info.hue = 40;
  CDither dither;
  FilterTexture32(&target, nullptr, nullptr, NRECT(5, 3, 390, 290), nullptr, &pattern, &info, dither);
  std::vector<uint64_t> out;
  // The whole target is read, including the margin outside the filled rectangle, so a stray write
  // there that varies with the limit also shows.
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) out.push_back(target.PixelGet(x, y).Value());
  }
  return out;
}

TEST(TextureFillThreads, IdenticalAtEveryThreadLimit) {
  for (bool smooth : {false, true}) {
    const std::vector<uint64_t> one = TextureFillAt(1, smooth);
    for (int n : {2, 16}) EXPECT_TRUE(TextureFillAt(n, smooth) == one) << smooth << " " << n;
  }
}

}  // namespace
}  // namespace kelm
