// The screen surface: its block layout (top-down B, G, R, A rows of width x 4 bytes), its size
// rules and the safe state after a failed allocation, and the per-surface dirty regions.
#include "kelm/image/img_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kelm {
namespace {

TEST(ImageView, BlockIsTopDownBgraWithPitchWidthTimesFour) {
  CImageViewWin32 v(5, 3);
  ASSERT_TRUE(v.HasPixels());
  EXPECT_EQ(v.Pitch(), 20);
  v.Fill(TBpp32{});
  v.PixelSet(4, 2, TBpp32::FromValue(0x80112233u));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(v.Pixels());
  const uint8_t want[4] = {0x33, 0x22, 0x11, 0x80};  // blue, green, red, alpha
  EXPECT_EQ(std::memcmp(bytes + 2 * 20 + 4 * 4, want, 4), 0);
}

TEST(ImageView, SizeRules) {
  CImageViewWin32 v;
  EXPECT_EQ(v.Width(), 8);
  EXPECT_EQ(v.Height(), 8);
  const TBpp32* block = v.Pixels();
  EXPECT_TRUE(v.Resize(8, 8));
  EXPECT_EQ(v.Pixels(), block) << "the same size keeps the block";

  EXPECT_TRUE(v.Resize(0, -5));
  EXPECT_EQ(v.Width(), 1);
  EXPECT_EQ(v.Height(), 1);
  ASSERT_NE(v.PixelAddress(0, 0), nullptr);

  CImageViewWin32 empty(0, 0);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.PixelAddress(0, 0), nullptr);
  EXPECT_TRUE(empty.Resize(3, 2));
  EXPECT_TRUE(empty.HasPixels());

  // After Free nothing is left to draw into, and the old size allocates again.
  v.Resize(4, 4);
  v.Free();
  EXPECT_EQ(v.PixelAddress(0, 0), nullptr);
  EXPECT_EQ(v.Width(), 0);
  EXPECT_TRUE(v.Resize(4, 4));
  ASSERT_NE(v.PixelAddress(3, 3), nullptr);
}

TEST(ImageView, FailedAllocationKeepsOneValidPixel) {
  CImageViewWin32 v(16, 16);
  // 2^31 pixels and more are refused like a failed allocation.
  EXPECT_FALSE(v.Resize(1 << 16, 1 << 16));
  EXPECT_EQ(v.Width(), 1);
  EXPECT_EQ(v.Height(), 1);
  ASSERT_NE(v.PixelAddress(0, 0), nullptr);
  v.PixelSet(0, 0, TBpp32::FromValue(0xFF010203u));
  EXPECT_EQ(v.PixelGet(0, 0).Value(), 0xFF010203u);
  EXPECT_EQ(v.PixelAddress(1, 0), nullptr);
  EXPECT_TRUE(v.Resize(2, 2));
}

TEST(ImageViewDirty, RegionsPerSurface) {
  CImageViewWin32 a(512, 512), b(256, 256);
  CImageViewDirty d;
  EXPECT_FALSE(d.ViewConflict());
  EXPECT_EQ(d.View(), nullptr);
  EXPECT_TRUE(d.Rect().IsNull());

  d.Push(&a, 10, 10, 0, 5);
  d.Push(&a, 10, 10, 5, -1);
  EXPECT_EQ(d.Size(), 0u);

  d.Push(&a, 10, 20, 30, 40);
  d.Push(&b, 0, 0, 8, 8);
  d.Push(&a, 200, 300, 10, 10);
  d.Push(&b, 100, 100, 1, 1);
  EXPECT_EQ(d.Size(), 2u) << "a second push grows the surface's region";
  EXPECT_EQ(d.View(), &a);
  EXPECT_TRUE(d.ViewConflict());
  EXPECT_EQ(d.Rect(&a), NRECT(10, 20, 200, 290));
  EXPECT_EQ(d.Rect(), d.Rect(&a));
  EXPECT_EQ(d.Rect(&b), NRECT(0, 0, 101, 101));

  const NRECT r(0, 0, 4, 4);
  d.Push(&b, &r);
  d.Clear(&a);
  EXPECT_EQ(d.Size(), 1u);
  EXPECT_EQ(d.View(), &b);
  EXPECT_FALSE(d.ViewConflict());
  d.Clear();
  EXPECT_EQ(d.Size(), 0u);
}

}  // namespace
}  // namespace kelm
