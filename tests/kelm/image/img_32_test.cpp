/*
 * Covers the life of a 32-bit image: sizing and failed allocation, access to single pixels,
 * copying and cropping, and tests on the whole image. Most tests number the pixels with
 * Img32Number or draw them as letters through FromRows and Grid, so a misplaced pixel shows where
 * it came from. A recurring rule is that coordinates outside the image are harmless: reads give
 * zero, writes do nothing, and rectangles are clipped. The failed-allocation flag is the exception
 * to per-image state: it is read through a free function and stays set once raised.
 */
#include "kelm/image/img_32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/kelm/image/img_grid.h"

namespace kelm {
namespace {

using testing_grid::FromRows;
using testing_grid::Grid;
using testing_grid::Legend;
using testing_grid::Rows;

// The value reads as alpha, red, green, blue from the top byte down, so 0x80FF0000 is
// half-transparent red.
TBpp32 Img32C(uint32_t v) { return TBpp32::FromValue(v); }

// Every pixel a distinct value: (y << 8 | x) with an opaque alpha.
void Img32Number(CImage32& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, Img32C(0xFF000000u | y << 8 | x));
}

// ---- Size, allocation and failure ----

TEST(Image32Size, ConstructionAndResize) {
  // A zero dimension is raised to 1 and counts as success, so 0 x 3 becomes 1 x 3. A negative one
  // fails the whole request, and the other dimension is dropped too: -1 x 4 ends as 1 x 1.
  struct Case {
    int w, h;
    int expectW, expectH;
    bool ok;
  } cases[] = {
      {10, 7, 10, 7, true},  {0, 0, 1, 1, true}, {0, 3, 1, 3, true},
      {1, 1, 1, 1, true},    {5, 0, 5, 1, true}, {-1, 4, 1, 1, false},  // negative: refused
      {0, -5, 1, 1, false},
  };
  for (const Case& c : cases) {
    // A constructor can't report failure, so after a refused size the image must still have a
    // pixel to work with.
    CImage32 made(c.w, c.h);
    EXPECT_EQ(made.Width(), c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(made.Height(), c.expectH) << c.w << "x" << c.h;
    EXPECT_TRUE(made.HasPixels());
    CImage32 img(10, 10);
    EXPECT_EQ(img.Resize(c.w, c.h), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(img.Width(), c.expectW);
    EXPECT_EQ(img.Height(), c.expectH);
    EXPECT_EQ(img.BytesPerRow(), c.expectW * 4);
    // Touches the last pixel, which would lie past the end if the block were smaller than the
    // reported size.
    img.PixelSet(c.expectW - 1, c.expectH - 1, Img32C(0x01020304u));  // the block is writable
    EXPECT_EQ(img.PixelGet(c.expectW - 1, c.expectH - 1).Value(), 0x01020304u);
  }
  CImage32 def;
  EXPECT_EQ(def.Width(), 1);
  EXPECT_EQ(def.Height(), 1);
  EXPECT_TRUE(def.ConsecutiveMemory());
}

// Both sides must be powers of two, and 1 counts as one: 8 x 12 fails on its height, 3 x 4 on its
// width.
TEST(Image32Size, PowerOfTwoFlag) {
  EXPECT_TRUE(CImage32(8, 16).IsPowerOfTwo());
  EXPECT_TRUE(CImage32(1, 1).IsPowerOfTwo());
  EXPECT_FALSE(CImage32(8, 12).IsPowerOfTwo());
  EXPECT_FALSE(CImage32(3, 4).IsPowerOfTwo());
}

TEST(Image32Size, ResizeToTheSameSizeKeepsPixels) {
  CImage32 img(4, 3);
  Img32Number(img);
  const TBpp32* block = img.Pixels();
  EXPECT_TRUE(img.Resize(4, 3));
  // The same address shows that the block was kept, not replaced by a copy with equal contents.
  EXPECT_EQ(img.Pixels(), block);
  EXPECT_EQ(img.PixelGet(3, 2).Value(), 0xFF000203u);
}

// Sizes from files reach Resize: each of these must be refused without an allocation, leaving a
// usable 1 x 1 image and the sticky failure flag.
TEST(Image32Size, RefusedSizesFallBackToOnePixel) {
  // Two limits are at work, one on the number of pixels and one on the bytes in a row. 46341
  // squared is 2147488281, just over 2^31, while 536870912 x 1 has few enough pixels but needs 4
  // bytes for each, exactly 2^31 in the row.
  struct Case {
    int w, h;
  } cases[] = {
      {65536, 32768},      // exactly 2^31 pixels
      {46341, 46341},      // just above 2^31 pixels
      {INT_MAX, INT_MAX},  // the product is far past int32
      {INT_MAX, 1},        // bytes per row past int32
      {536870912, 1},      // bytes per row exactly 2^31
      {-7, -7},
      {INT_MIN, 3},
  };
  for (const Case& c : cases) {
    CImage32 img(4, 4);
    EXPECT_FALSE(img.Resize(c.w, c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    EXPECT_TRUE(img.HasPixels());
    // The fallback pixel must accept writes, so callers that ignore the result of Resize still
    // work on real memory.
    img.PixelSet(0, 0, Img32C(0xFF123456u));
    EXPECT_EQ(img.PixelGet(0, 0).Value(), 0xFF123456u);
    EXPECT_EQ(img.PixelAddress(1, 0), nullptr);
    // The flag belongs to no single image, so once one size has raised it, later passes of the
    // loop find it already set.
    EXPECT_TRUE(NImageMallocFailed());
    // The fallback pixel is not a block: a later resize allocates one and the flag stays.
    EXPECT_TRUE(img.Resize(3, 2));
    EXPECT_NE(img.Pixels(), nullptr);
    EXPECT_TRUE(NImageMallocFailed());
    CImage32 made(c.w, c.h);
    EXPECT_EQ(made.Width(), 1);
  }
  uint64_t block = 0;
  int row = 0;
  // 46340 squared is 2147395600, just under the pixel limit. The block is four times that,
  // 8589582400 bytes, so its size needs 64 bits even though the row size fits an int.
  EXPECT_TRUE(CImageBase::CheckedBlockSize(46340, 46340, 32, &block, &row));
  EXPECT_EQ(row, 46340 * 4);
  EXPECT_EQ(block, uint64_t{46340} * 46340 * 4);
  EXPECT_TRUE(CImageBase::CheckedBlockSize(10, 3, 1, &block, &row));  // 1-bit rows round up
  EXPECT_EQ(row, 2);
  EXPECT_EQ(block, 6u);
  // At 8 bytes per pixel this row is exactly 2^31 bytes and is refused; one pixel fewer gives
  // 2147483640, which fits.
  EXPECT_FALSE(CImageBase::CheckedBlockSize(268435456, 1, 64, &block, &row));
  EXPECT_TRUE(CImageBase::CheckedBlockSize(268435455, 1, 64, &block, &row));
}

TEST(Image32Size, MallocFailureIsSticky) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer aborts on an impossible allocation instead of returning null";
#else
  // A request for 2^62 bytes can't be met, so it fails without using up memory.
  EXPECT_EQ(NImageMalloc(uint64_t{1} << 62), nullptr);
  EXPECT_TRUE(NImageMallocFailed());
  // A later success must not clear the flag. The block comes from the C allocator, so std::free
  // releases it.
  void* p = NImageMalloc(16);
  EXPECT_NE(p, nullptr);
  std::free(p);
  EXPECT_TRUE(NImageMallocFailed());
#endif
}

TEST(Image32Size, FreeThenResizeAllocatesAgain) {
  CImage32 img(6, 5);
  // Free also sets the size to 0 x 0, so the ordinary bounds tests turn away later reads and
  // writes without a separate null check by the caller.
  img.Free();
  EXPECT_FALSE(img.HasPixels());
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.PixelAddress(0, 0), nullptr);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0u);
  img.PixelSet(0, 0, Img32C(1));  // ignored, no block to write
  img.Fill(Img32C(7));            // nothing to fill
  EXPECT_TRUE(img.IsNull());
  // The former size must not find "nothing to do" and leave a null block behind.
  EXPECT_TRUE(img.Resize(6, 5));
  ASSERT_TRUE(img.HasPixels());
  img.PixelSet(5, 4, Img32C(0xFFABCDEFu));
  EXPECT_EQ(img.PixelGet(5, 4).Value(), 0xFFABCDEFu);
  img.Free();
  // The freed image is already 0 x 0, so the request matches its current size; it must still be
  // raised to 1 x 1 and given a block.
  EXPECT_TRUE(img.Resize(0, 0));
  EXPECT_TRUE(img.HasPixels());
  EXPECT_EQ(img.Width(), 1);
}

TEST(Image32Size, NoBlockConstructor) {
  // The null pointer selects the constructor that allocates nothing, unlike the default one, which
  // makes a 1 x 1 image. Resize is what turns it into a usable image.
  CImage32 img(nullptr);
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Height(), 0);
  EXPECT_FALSE(img.HasPixels());
  EXPECT_EQ(img.CacheMT(0, 0), nullptr);
  EXPECT_TRUE(img.Resize(2, 2));
  EXPECT_TRUE(img.HasPixels());
}

// True when at least one pixel of the rectangle is inside. A 10 x 10 rectangle at (-5, -5) still
// covers columns and rows 0 to 4, while one column at x = -1 misses the image altogether.
TEST(Image32Size, FillTest) {
  const CImage32 img(8, 8);
  EXPECT_TRUE(img.FillTest(-5, -5, 10, 10));
  EXPECT_TRUE(img.FillTest(7, 7, 1, 1));
  EXPECT_FALSE(img.FillTest(8, 0, 1, 1));
  EXPECT_FALSE(img.FillTest(-1, 0, 1, 8));
  EXPECT_FALSE(img.FillTest(0, 0, 0, 8));
}

// ---- Addressing and single pixels at every edge ----

TEST(Image32Pixel, AddressingAtEveryEdge) {
  // Width and height differ, so swapped coordinates would be noticed. The extreme integers catch
  // bounds tests that overflow when they add or multiply before comparing.
  const int w = 5, h = 3;
  CImage32 img(w, h);
  Img32Number(img);
  // Kept for the comparison at the end: writes outside must leave each pixel of the image as it
  // was, and a stray one would show up there.
  const CImage32 before(img);
  const int xs[] = {INT_MIN, -1, 0, w - 1, w, INT_MAX};
  const int ys[] = {INT_MIN, -1, 0, h - 1, h, INT_MAX};
  for (int x : xs) {
    for (int y : ys) {
      const bool inside = x >= 0 && x < w && y >= 0 && y < h;
      const CImage32& cimg = img;
      EXPECT_EQ(img.PixelAddress(x, y) != nullptr, inside) << x << "," << y;
      EXPECT_EQ(cimg.PixelAddress(x, y) != nullptr, inside);
      const uint32_t expect = inside ? 0xFF000000u | y << 8 | x : 0u;
      EXPECT_EQ(img.PixelGet(x, y).Value(), expect) << x << "," << y;
      EXPECT_EQ(img.PixelGetZF(x, y).Value(), expect);
      if (inside) {
        // Rows follow each other without padding, so the pixel index is y * w + x.
        EXPECT_EQ(img.PixelAddress(x, y), img.Pixels() + y * w + x);
        EXPECT_EQ(img.PixelAddressNC(x, y), img.PixelAddress(x, y));
        EXPECT_EQ(img.PixelGetNC(x, y).Value(), expect);
        continue;
      }
      // Every write outside is ignored.
      img.PixelSet(x, y, Img32C(0x11111111u));
      img.PixelSetAbove(x, y, Img32C(0xFFFFFFFFu), 255);
      img.PixelSetAbove(x, y, Img32C(0xFFFFFFFFu));
      img.PixelSetBelow(x, y, Img32C(0));
      // The function would zero the pixel if it were called, so it must not run for a position
      // outside.
      img.PixelSetBlend([](TBpp32* d, const TBpp32*, unsigned char) { d->SetValue(0); }, x, y,
                        Img32C(0), 255);
      EXPECT_EQ(img.PixelGetY(x, y), 0);
      TBpp32 a, b, c, d;
      // The corner is outside, but other pixels of the block may not be: from (-1, -1) the fourth
      // one is pixel (0, 0). Each of the four needs its own bounds test.
      img.PixelGet2x2(x, y, a, b, c, d);
    }
  }
  EXPECT_TRUE(img.IsSame(&before));
}

// The zero-filled read returns 0 for a pixel with alpha 0, whatever its colour, and leaves alpha 1
// alone. Luma ignores alpha: transparent white still gives 255, and red gives 76, about 0.299 *
// 255.
TEST(Image32Pixel, ReadsZeroFilledAndLuma) {
  CImage32 img(2, 1);
  img.PixelSet(0, 0, Img32C(0x00FFFFFFu));
  img.PixelSet(1, 0, Img32C(0x01FF0000u));
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0x00FFFFFFu);
  EXPECT_EQ(img.PixelGetZF(0, 0).Value(), 0u);
  EXPECT_EQ(img.PixelGetZF(1, 0).Value(), 0x01FF0000u);
  EXPECT_EQ(img.PixelGetY(0, 0), 255);
  EXPECT_EQ(img.PixelGetY(1, 0), 76);  // red
}

TEST(Image32Pixel, LoopWrapsWithAndWithoutPowerOfTwo) {
  // Sizes that are powers of two and others must wrap alike. Exact negative multiples are the edge
  // case: -3 with width 3 is column 0, not 3. With width 8, INT_MIN is column 0, and INT_MAX with
  // height 8 is row 7.
  struct Case {
    int w, h, x, y, ex, ey;
  } cases[] = {
      {3, 5, -1, -1, 2, 4},       {8, 8, -1, -1, 7, 7},   {3, 5, 3, 5, 0, 0},
      {3, 5, -3, -10, 0, 0},      {3, 5, 7, 12, 1, 2},    {8, 4, 17, -5, 1, 3},
      {3, 5, INT_MIN, INT_MIN, 1, 2},  // -2^31 mod 3 = 1, mod 5 = 2
      {8, 8, INT_MIN, INT_MAX, 0, 7},
  };
  for (const Case& c : cases) {
    CImage32 img(c.w, c.h);
    Img32Number(img);
    EXPECT_EQ(img.PixelGetLoop(c.x, c.y).Value(), 0xFF000000u | c.ey << 8 | c.ex)
        << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

// The colour's alpha times the opacity, divided by 255, is compared with the pixel's alpha. Only
// if it is larger does the pixel take the new colour, together with the scaled alpha and not the
// colour's own; a tie changes nothing.
TEST(Image32Pixel, SetAboveKeepsTheLargerAlpha) {
  struct Case {
    uint32_t pixel, colour;
    unsigned char o;
    uint32_t expect;
  } cases[] = {
      {0x7F000000u, 0xFF123456u, 128, 0x80123456u},  // 128 > 127: replaced, alpha 128
      {0x80000000u, 0xFF123456u, 128, 0x80000000u},  // 128 is not above 128: unchanged
      {0x00000000u, 0x80ABCDEFu, 255, 0x80ABCDEFu},
      {0x10000000u, 0x80ABCDEFu, 0, 0x10000000u},
      {0x00FFFFFFu, 0x02ABCDEFu, 128, 0x01ABCDEFu},  // Div255(2 * 128) = 1
  };
  for (const Case& c : cases) {
    CImage32 img(1, 1);
    img.PixelSet(0, 0, Img32C(c.pixel));
    img.PixelSetAbove(0, 0, Img32C(c.colour), c.o);
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.expect) << std::hex << c.pixel;
  }
}

TEST(Image32Pixel, SetBlendCallsTheFunctionOnThePixel) {
  CImage32 img(2, 2);
  img.Fill(Img32C(0x10203040u));
  // The function receives the pixel itself, the colour and the opacity without any scaling: blue
  // becomes 0x40 + 2 + 3 = 0x45, and the other channels stay.
  img.PixelSetBlend(
      [](TBpp32* d, const TBpp32* s, unsigned char o) { d->b = uint8_t(d->b + s->b + o); }, 1, 0,
      Img32C(0x00000002u), 3);
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0x10203045u);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0x10203040u);
}

// The four outputs are the pixel at (x, y), its right neighbour, the one below and the one
// diagonally below. Those outside are set to 0 separately, so a block that hangs over an edge
// still returns its inner pixels.
TEST(Image32Pixel, TwoByTwoReadsAtEdges) {
  CImage32 img(3, 2);
  Img32Number(img);
  TBpp32 a, b, c, d;
  img.PixelGet2x2(1, 0, a, b, c, d);
  EXPECT_EQ(a.Value(), 0xFF000001u);
  EXPECT_EQ(b.Value(), 0xFF000002u);
  EXPECT_EQ(c.Value(), 0xFF000101u);
  EXPECT_EQ(d.Value(), 0xFF000102u);
  img.PixelGet2x2(2, 1, a, b, c, d);  // only a is inside
  EXPECT_EQ(a.Value(), 0xFF000102u);
  EXPECT_EQ(b.Value() | c.Value() | d.Value(), 0u);
  img.PixelGet2x2(-1, -1, a, b, c, d);  // only d is inside
  EXPECT_EQ(a.Value() | b.Value() | c.Value(), 0u);
  EXPECT_EQ(d.Value(), 0xFF000000u);
  // This form is used only where the whole block is inside.
  img.PixelGet2x2NC(0, 0, a, b, c, d);
  EXPECT_EQ(d.Value(), 0xFF000101u);
}

TEST(Image32Pixel, RowInterfaceHandsOutRowsInPlace) {
  CImage32 img(4, 3);
  // The first argument is 5, past the width of 4, and still the start of row 2 comes back: the y
  // alone decides whether there is a row to hand out.
  EXPECT_EQ(img.CacheMT(5, 2), img.PixelAddress(0, 2));
  EXPECT_EQ(img.CachePush(0, 1, 0), img.PixelAddress(0, 1));
  EXPECT_EQ(img.CacheMT(0, 3), nullptr);
  EXPECT_EQ(img.CacheMT(0, -1), nullptr);
  TBpp32 buf[4];
  img.CachePush(buf, 0, 0, 4);
  EXPECT_TRUE(img.CachePop(buf, 0, 0, 4));
  EXPECT_TRUE(img.IsLineColored(0, 0, 4));
}

// ---- Copies and crops ----

const Legend kDigits = {{'.', 0},
                        {'a', 0xFF0000AAu},
                        {'b', 0xFF0000BBu},
                        {'c', 0xFF0000CCu},
                        {'d', 0xFF0000DDu},
                        {'e', 0xFF0000EEu},
                        {'f', 0xFF0000FFu}};

TEST(Image32Copy, CopyConstructorAndCopy) {
  CImage32 src = FromRows({"abc", "def"}, kDigits);
  CImage32 copy(src);
  EXPECT_TRUE(copy.IsSame(&src));
  // Equal contents at different addresses: the copy owns its own block, so changing one image
  // leaves the other alone.
  EXPECT_NE(copy.Pixels(), src.Pixels());
  CImage32 other(9, 9);
  EXPECT_TRUE(other.Copy(&src));
  EXPECT_EQ(Grid(other, kDigits), Rows({"abc", "def"}));
  // A null source is refused and the target keeps its pixels, as the grid check after the
  // self-copy shows.
  EXPECT_FALSE(other.Copy(nullptr));
  EXPECT_TRUE(other.Copy(other));
  EXPECT_EQ(Grid(other, kDigits), Rows({"abc", "def"}));
}

TEST(Image32Copy, BltClipsOnEverySide) {
  const CImage32 src = FromRows({"abc", "def"}, kDigits);
  struct Case {
    // Target position, source position, then size. Clipping on one side shifts the other: with sx
    // = -1, target column 0 would get the missing source column, so it stays clear and "ab" lands
    // in columns 1 and 2.
    int dx, dy, sx, sy, w, h;
    bool ok;
    std::vector<std::string> expect;
  } cases[] = {
      {0, 0, 0, 0, 3, 2, true, {"abc.", "def.", "...."}},
      {2, 1, 0, 0, 3, 2, true, {"....", "..ab", "..de"}},
      {-1, -1, 0, 0, 3, 2, true, {"ef..", "....", "...."}},
      {0, 0, -1, 0, 3, 2, true, {".ab.", ".de.", "...."}},  // source clipped on the left
      {1, 0, 1, 1, 9, 9, true, {".ef.", "....", "...."}},
      {4, 0, 0, 0, 3, 2, false, {"....", "....", "...."}},
      {0, 3, 0, 0, 3, 2, false, {"....", "....", "...."}},
      {-3, 0, 0, 0, 3, 2, false, {"....", "....", "...."}},
      {0, 0, 3, 0, 3, 2, false, {"....", "....", "...."}},
      {0, 0, 0, 0, 0, 2, false, {"....", "....", "...."}},
      {INT_MAX, 0, 0, 0, 3, 2, false, {"....", "....", "...."}},
      {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, false, {"....", "....", "...."}},
  };
  for (const Case& c : cases) {
    CImage32 dst(4, 3);
    // Cleared so that pixels the copy must not reach show as dots.
    dst.Fill(Img32C(0));
    EXPECT_EQ(dst.Blt(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h), c.ok)
        << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
    EXPECT_EQ(Grid(dst, kDigits), Rows(c.expect))
        << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
  }
  CImage32 dst(4, 3);
  dst.Fill(Img32C(0));
  // Here the rectangle gives the place in both images: columns 1 and 2 of the source land in
  // columns 1 and 2 of the target.
  const NRECT r(1, 0, 2, 2);
  EXPECT_TRUE(dst.Blt(&src, &r));
  EXPECT_EQ(Grid(dst, kDigits), Rows({".bc.", ".ef.", "...."}));
  EXPECT_FALSE(dst.Blt(0, 0, nullptr));
}

// Source and target share memory, so the order of copying matters. Moving down must take the lower
// row first, or "abc" would be written over "def" before that row was read; moving up needs the
// opposite order, and moving right has the same problem within a row.
TEST(Image32Copy, BltWithinOneImageOverlapping) {
  CImage32 img = FromRows({"abc", "def", "..."}, kDigits);
  EXPECT_TRUE(img.Blt(0, 1, &img, 0, 0, 3, 2));  // down by one row
  EXPECT_EQ(Grid(img, kDigits), Rows({"abc", "abc", "def"}));
  EXPECT_TRUE(img.Blt(1, 0, &img, 0, 0, 2, 3));  // right by one column
  EXPECT_EQ(Grid(img, kDigits), Rows({"aab", "aab", "dde"}));
  EXPECT_TRUE(img.Blt(0, 0, &img, 0, 1, 3, 2));  // up by one row
  EXPECT_EQ(Grid(img, kDigits), Rows({"aab", "dde", "dde"}));
}

TEST(Image32Copy, Crop) {
  CImage32 img(10, 10);
  Img32Number(img);
  const CImage32 before(img);
  const NRECT same(5, 5, 10, 10);
  img.Crop(&same);  // own size: the position is not looked at
  EXPECT_TRUE(img.IsSame(&before));
  img.Crop(nullptr);
  EXPECT_TRUE(img.IsSame(&before));

  const NRECT inner(2, 3, 4, 4);
  // New pixel (x, y) is old pixel (x + 2, y + 3), so the check adds the offset back to each
  // coordinate.
  img.Crop(&inner);
  ASSERT_EQ(img.Width(), 4);
  ASSERT_EQ(img.Height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(img.PixelGet(x, y).Value(), 0xFF000000u | (y + 3) << 8 | (x + 2));

  CImage32 edge(before);
  // The crop shrinks to the part inside instead of padding: new (2, 1) is old (2, 9), with the
  // value 0xFF000902.
  const NRECT over(-2, 8, 5, 5);  // only (0..2, 8..9) is inside
  edge.Crop(&over);
  ASSERT_EQ(edge.Width(), 3);
  ASSERT_EQ(edge.Height(), 2);
  EXPECT_EQ(edge.PixelGet(2, 1).Value(), 0xFF000902u);

  CImage32 outside(before);
  // With no overlap there is nothing to keep, and the result is a single pixel instead of an empty
  // image.
  const NRECT away(20, 20, 3, 3);
  outside.Crop(&away);
  EXPECT_EQ(outside.Width(), 1);
  EXPECT_EQ(outside.Height(), 1);
  EXPECT_EQ(outside.PixelGet(0, 0).Value(), 0xFF000000u);
}

// ---- Whole-image tests ----

TEST(Image32Whole, FlatNullTransparency) {
  CImage32 img(3, 2);
  img.Fill(Img32C(0x80FFFFFFu));
  // Receives the value of the first pixel from IsFlat.
  TBpp32 first;
  EXPECT_TRUE(img.IsFlat(Img32C(0x80FFFFFFu)));
  EXPECT_TRUE(img.IsFlat(&first));
  EXPECT_EQ(first.Value(), 0x80FFFFFFu);
  EXPECT_FALSE(img.NeverFlat());
  EXPECT_FALSE(img.IsNull());
  EXPECT_TRUE(img.IncludeTransparency());

  // NeverFlat compares only corners, so it is a quick test that can prove an image uneven but not
  // flat. Changing a middle pixel escapes it, while changing (2, 1) or (2, 0) is noticed.
  img.PixelSet(1, 1, Img32C(0x80FFFFFEu));  // not a corner: NeverFlat cannot tell
  EXPECT_FALSE(img.IsFlat(Img32C(0x80FFFFFFu)));
  EXPECT_FALSE(img.IsFlat(&first));
  EXPECT_FALSE(img.NeverFlat());
  img.PixelSet(2, 1, Img32C(0x80FFFFFEu));
  EXPECT_TRUE(img.NeverFlat());
  img.Fill(Img32C(0x80FFFFFFu));
  img.PixelSet(2, 0, Img32C(0));
  EXPECT_TRUE(img.NeverFlat());  // the other diagonal

  // Transparency means an alpha below 255 somewhere, so opaque black has none.
  img.Fill(Img32C(0xFF000000u));
  EXPECT_FALSE(img.IncludeTransparency());
  // White with alpha 0 counts as null: the test looks at alpha, not at the colour channels.
  img.Fill(Img32C(0x00FFFFFFu));
  EXPECT_TRUE(img.IsNull());
  EXPECT_FALSE(CImage32(1, 5).NeverFlat());
}

TEST(Image32Whole, SameAndDiffRect) {
  CImage32 a(5, 4), b(5, 4);
  a.Fill(Img32C(0xFF102030u));
  b.Fill(Img32C(0xFF102030u));
  EXPECT_TRUE(a.IsSame(&b));
  EXPECT_TRUE(a.DiffRect(&b).IsNull());

  // The result is the smallest rectangle around the differing pixels, as position and size: (1, 2)
  // and (3, 1) span columns 1 to 3 and rows 1 to 2, hence 3 x 2 at (1, 1).
  b.PixelSet(1, 2, Img32C(0));
  b.PixelSet(3, 1, Img32C(0));
  EXPECT_FALSE(a.IsSame(&b));
  EXPECT_EQ(a.DiffRect(&b), NRECT(1, 1, 3, 2));
  b.PixelSet(4, 3, Img32C(0));
  EXPECT_EQ(a.DiffRect(&b), NRECT(1, 1, 4, 3));

  // Images of different sizes are not compared by pixel; the whole area of the image asked is
  // reported.
  const CImage32 small(4, 4);
  EXPECT_FALSE(a.IsSame(&small));
  EXPECT_EQ(a.DiffRect(&small), NRECT(0, 0, 5, 4));

  // Two images without a block count as the same, so the comparison must not depend on having
  // pixels to read.
  CImage32 none1(nullptr), none2(nullptr);
  EXPECT_TRUE(none1.IsSame(&none2));
}

// Colour left behind under alpha 0 is wiped to 0, while alpha 1 is enough to keep a pixel
// unchanged. The static form does the same for a single colour.
TEST(Image32Whole, CleanColor) {
  CImage32 img(3, 1);
  img.PixelSet(0, 0, Img32C(0x00FFFFFFu));
  img.PixelSet(1, 0, Img32C(0x01FFFFFFu));
  img.PixelSet(2, 0, Img32C(0x00000001u));
  img.CleanColor();
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0u);
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0x01FFFFFFu);
  EXPECT_EQ(img.PixelGet(2, 0).Value(), 0u);
  TBpp32 c = Img32C(0x00ABCDEFu);
  CImage32::GetCleanColor(&c);
  EXPECT_EQ(c.Value(), 0u);
}

}  // namespace
}  // namespace kelm
