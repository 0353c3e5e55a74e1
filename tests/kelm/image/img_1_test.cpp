/*
 * Checks images that pack eight pixels into a byte, where a write must change single bits and
 * leave the neighbours and the padding at the end of a row alone. Tests of writes, fills and
 * copies start from a scrambled image, take its raw bytes with Block, apply the expected change
 * bit by bit to those bytes and compare the whole block afterwards, so a stray bit anywhere fails.
 * The whole-image tests then show that comparisons work on bytes, which makes padding part of the
 * result: two images with equal pixels can still differ.
 */
#include "kelm/image/img_1.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/kelm/image/img_depths.h"

namespace kelm {
namespace {

using testing_depths::Block;
using testing_depths::Scramble;

constexpr TBpp1 kSet{1};
constexpr TBpp1 kClear{0};

// The row must be inside the image, since PixelAddressY gives null otherwise, and the index must
// be below BytesPerRow(); neither is checked here.
uint8_t ByteAt(const CImage1& img, int row, int index) {
  return img.PixelAddressY(row)[index].v;
}

// ---- Layout ----

TEST(Image1Layout, BitsLeastSignificantFirstAndRowsOnByteBoundaries) {
  struct Case {
    int w, bytes;
  } cases[] = {{1, 1}, {7, 1}, {8, 1}, {9, 2}, {10, 2}, {16, 2}, {17, 3}, {129, 17}};
  // The row size is the width divided by 8, rounded up: 16 pixels fit 2 bytes, 17 need a third,
  // and 129 need 17.
  for (const Case& c : cases) EXPECT_EQ(CImage1(c.w, 3).BytesPerRow(), c.bytes) << c.w;

  CImage1 img(10, 2);
  img.Fill(false);
  img.PixelSet(9, 0, kSet);  // bit 1 of byte 1 of row 0
  EXPECT_EQ(ByteAt(img, 0, 0), 0x00);
  EXPECT_EQ(ByteAt(img, 0, 1), 0x02);
  EXPECT_EQ(ByteAt(img, 1, 1), 0x00);
  img.PixelSet(0, 1, kSet);
  // Pixels 0 and 3 are bits 0x01 and 0x08 of the first byte, which gives 0x09.
  img.PixelSet(3, 1, kSet);
  EXPECT_EQ(ByteAt(img, 1, 0), 0x09);
  int bit = -1;
  EXPECT_EQ(img.PixelAddress(9, 0, &bit), img.PixelAddressY(0) + 1);
  EXPECT_EQ(bit, 1);
  bit = -1;
  EXPECT_EQ(img.PixelAddress(10, 0, &bit), nullptr);
  EXPECT_EQ(bit, -1);  // untouched outside
  EXPECT_EQ(img.PixelAddress(-1, 0, &bit), nullptr);
  // Ten pixels take two bytes, so row 1 starts two bytes into the block.
  EXPECT_EQ(img.PixelAddressY(1), img.Pixels() + 2);
  for (int y : {INT_MIN, -1, 2, INT_MAX}) EXPECT_EQ(img.PixelAddressY(y), nullptr) << y;
}

// ---- Pixel writes ----

struct WriteCase {
  const char* name;
  std::function<void(CImage1&, int x, int y)> write;
  // The bit after the write, from the bit before.
  std::function<int(int before)> expect;
};

// The table fixes how wider arguments shrink to one bit. Only bit 0 of a value counts, so 3 sets
// and 2 clears. PixelSet ignores its opacity, while the other writes that take one switch at half:
// 127 leaves the pixel as it was and 128 writes. An "above" write of 0 can't win even at opacity
// 255, and a "below" write of 1 can't either.
std::vector<WriteCase> WriteCases() {
  return {
      {"PixelSet 1", [](CImage1& i, int x, int y) { i.PixelSet(x, y, kSet); },
       [](int) { return 1; }},
      {"PixelSet 0", [](CImage1& i, int x, int y) { i.PixelSet(x, y, kClear); },
       [](int) { return 0; }},
      {"PixelSet 3 (bit 0)", [](CImage1& i, int x, int y) { i.PixelSet(x, y, TBpp1{3}); },
       [](int) { return 1; }},
      {"PixelSet 2 (bit 0)", [](CImage1& i, int x, int y) { i.PixelSet(x, y, TBpp1{2}); },
       [](int) { return 0; }},
      {"PixelSetNC 1", [](CImage1& i, int x, int y) { i.PixelSetNC(x, y, kSet); },
       [](int) { return 1; }},
      {"PixelSet opacity 0 ignored", [](CImage1& i, int x, int y) { i.PixelSet(x, y, kSet, 0); },
       [](int) { return 1; }},
      {"PixelSetDA 127", [](CImage1& i, int x, int y) { i.PixelSetDA(x, y, kSet, 127); },
       [](int b) { return b; }},
      {"PixelSetDA 128", [](CImage1& i, int x, int y) { i.PixelSetDA(x, y, kSet, 128); },
       [](int) { return 1; }},
      {"PixelSetDA 0 at 255", [](CImage1& i, int x, int y) { i.PixelSetDA(x, y, kClear, 255); },
       [](int) { return 0; }},
      {"PixelSetMix 127", [](CImage1& i, int x, int y) { i.PixelSetMix(x, y, kClear, 127); },
       [](int b) { return b; }},
      {"PixelSetMix 200", [](CImage1& i, int x, int y) { i.PixelSetMix(x, y, kClear, 200); },
       [](int) { return 0; }},
      {"PixelSetAbove 1", [](CImage1& i, int x, int y) { i.PixelSetAbove(x, y, kSet); },
       [](int) { return 1; }},
      {"PixelSetAbove 0", [](CImage1& i, int x, int y) { i.PixelSetAbove(x, y, kClear); },
       [](int b) { return b; }},
      {"PixelSetBelow 0", [](CImage1& i, int x, int y) { i.PixelSetBelow(x, y, kClear); },
       [](int) { return 0; }},
      {"PixelSetBelow 1", [](CImage1& i, int x, int y) { i.PixelSetBelow(x, y, kSet); },
       [](int b) { return b; }},
      {"PixelSetAbove 1 at 128", [](CImage1& i, int x, int y) { i.PixelSetAbove(x, y, kSet, 128); },
       [](int) { return 1; }},
      {"PixelSetAbove 1 at 127", [](CImage1& i, int x, int y) { i.PixelSetAbove(x, y, kSet, 127); },
       [](int b) { return b; }},
      {"PixelSetAbove 0 at 255", [](CImage1& i, int x, int y) { i.PixelSetAbove(x, y, kClear, 255); },
       [](int b) { return b; }},
  };
}

// Every single-pixel write, at every pixel of rows whose last byte has padding, changes exactly
// its own bit: the other pixels and the padding bits keep whatever they held.
TEST(Image1Pixel, WritesTouchOnlyTheirOwnBitNeverPadding) {
  // These widths leave 7, 3, 6, 1 and 7 padding bits in the last byte of a row.
  for (const int w : {1, 5, 10, 15, 17}) {
    for (const WriteCase& c : WriteCases()) {
      for (uint32_t seed : {1u, 2u}) {
        CImage1 img(w, 2);
        Scramble(img, seed);
        for (int x = 0; x < w; ++x) {
          // Taken again for each x, because the image is not scrambled anew and still carries the
          // earlier writes of this loop.
          std::vector<uint8_t> expect = Block(img);
          const int before = img.PixelGet(x, 1).v;
          const int after = c.expect(before);
          uint8_t& byte = expect[size_t(img.BytesPerRow()) + size_t(x / 8)];
          // Clears the bit, then puts the new one in. For x = 10 that is bit 2 of the second byte
          // of row 1: mask 0xFB, then 0x04 or 0.
          byte = uint8_t((byte & ~(1u << (x & 7))) | (unsigned(after) << (x & 7)));
          c.write(img, x, 1);
          ASSERT_EQ(Block(img), expect) << c.name << " width " << w << " x " << x;
        }
      }
    }
  }
}

TEST(Image1Pixel, WholeByteReadsAndWrites) {
  CImage1 img(12, 2);
  img.Fill(false);
  // The x picks a byte, not a bit: 9 / 8 = 1, and the value is stored unshifted. 0xA5 has bits 0
  // and 2 set and bit 1 clear, which the single reads of pixels 8, 9 and 10 confirm below.
  img.PixelSet8(9, 1, TBpp1{0xA5});  // the byte of pixels 8..15 of row 1, padding included
  EXPECT_EQ(ByteAt(img, 1, 1), 0xA5);
  EXPECT_EQ(img.PixelGet8(8, 1).v, 0xA5);
  EXPECT_EQ(img.PixelGet8(11, 1).v, 0xA5);
  EXPECT_EQ(img.PixelGet(8, 1).v, 1);
  EXPECT_EQ(img.PixelGet(9, 1).v, 0);
  EXPECT_EQ(img.PixelGet(10, 1).v, 1);
  // Pixel 12 would share the byte holding 0xA5, but the bounds test uses the width in pixels, so
  // the read gives 0.
  EXPECT_EQ(img.PixelGet8(12, 1).v, 0);  // outside
  img.PixelSet8(12, 0, TBpp1{0xFF});     // ignored outside
  EXPECT_EQ(ByteAt(img, 0, 1), 0x00);
}

// Negative coordinates must wrap to a non-negative remainder, which the % operator alone does not
// give: -4 with height 3 is row 2, and INT_MIN is column 1 of 3 and row 2 of 5.
TEST(Image1Pixel, LoopWrapsByRemainders) {
  struct Case {
    int w, h, x, y, ex, ey;
  } cases[] = {
      {3, 5, -1, -1, 2, 4}, {8, 8, -1, -1, 7, 7},     {3, 5, 3, 5, 0, 0},
      {10, 3, 23, -4, 3, 2}, {3, 5, INT_MIN, INT_MIN, 1, 2},
  };
  for (const Case& c : cases) {
    CImage1 img(c.w, c.h);
    img.Fill(false);
    // This is the only set pixel, so reading 1 proves the wrapped position; the second read, after
    // clearing it, rules out a constant answer.
    img.PixelSet(c.ex, c.ey, kSet);
    EXPECT_EQ(img.PixelGetLoop(c.x, c.y).v, 1) << c.x << "," << c.y;
    img.PixelSet(c.ex, c.ey, kClear);
    EXPECT_EQ(img.PixelGetLoop(c.x, c.y).v, 0) << c.x << "," << c.y;
  }
}

// ---- 2 x 2 coverage ----

TEST(Image1Pixel, Average2x2CountsSetPixels) {
  struct Case {
    std::vector<std::string> rows;  // '#' set, '.' clear
    int x, y;
    int expect;
  } cases[] = {
      {{"..", ".."}, 0, 0, 0},
      {{"#.", ".."}, 0, 0, 64},
      {{"##", ".."}, 0, 0, 128},
      {{"##", "#."}, 0, 0, 192},
      {{"##", "##"}, 0, 0, 255},
      {{".#", "#."}, 0, 0, 128},
      // The block at x mod 8 = 7 straddles a byte: the right-hand pixels count as clear.
      {{"......###", "......###"}, 7, 0, 128},
      {{"######.##", "######.##"}, 7, 0, 128},
      {{"#########", "#########"}, 7, 0, 255},  // two full bytes take the shortcut
      {{"########", "########"}, 7, 0, 128},    // the last column: no right-hand pixels
      // Bottom row: the row below is outside and counts as clear.
      {{"##", "##"}, 0, 1, 128},
      // Right column: the bit past the width is padding, not a pixel.
      {{"###", "###"}, 2, 0, 128},
      {{"###", "###"}, 2, 1, 64},
      {{"##", "##"}, 2, 0, 0},   // outside
      {{"##", "##"}, -1, 0, 0},  // outside
      {{"##", "##"}, 0, -1, 0},  // outside
  };
  for (const Case& c : cases) {
    const int w = int(c.rows[0].size()), h = int(c.rows.size());
    CImage1 img(w, h);
    img.Fill(true);  // padding bits set: they must not count
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.PixelSet(x, y, TBpp1{uint8_t(c.rows[y][x] == '#')});
    EXPECT_EQ(img.PixelGetAverage2x2(c.x, c.y).v, c.expect)
        << c.rows[0] << "/" << c.rows[1] << " at " << c.x << "," << c.y;
  }
  CImage1 img(16, 2);
  img.Fill(true);
  EXPECT_EQ(img.PixelGetAverage2x2(4, 0).v, 255);
  EXPECT_EQ(img.PixelGetAverage2x2NC(4, 0).v, 255);
  // Besides leaving three set pixels in the block at x = 4, this makes the first byte of row 1 no
  // longer full, so the read at x = 7 below can't take the full-byte shortcut.
  img.PixelSet(5, 1, kClear);
  EXPECT_EQ(img.PixelGetAverage2x2NC(4, 0).v, 192);
  EXPECT_EQ(img.PixelGetAverage2x2NC(7, 0).v, 128);  // straddling: right pixels clear
}

// ---- Fills and copies over bit runs ----

// Fill and copy must treat any run, across any byte boundaries, as a bit-by-bit loop would,
// and leave every other bit (padding included) alone.
TEST(Image1Runs, FillMatchesABitByBitReference) {
  // 37 pixels make five bytes with three padding bits. The starts run from before the row to past
  // its end, and the run lengths stay within a byte, fill it exactly or cross several.
  const int w = 37, h = 3;
  for (int x = -3; x < w + 2; ++x) {
    for (int n : {0, 1, 2, 7, 8, 9, 15, 16, 17, 30, 40}) {
      for (uint8_t value : {0, 1, 2}) {
        CImage1 img(w, h);
        // The seed depends only on the case, so a failing combination can be repeated exactly. A
        // negative x wraps in the unsigned conversion, which is well defined.
        Scramble(img, uint32_t(x * 131 + n));
        std::vector<uint8_t> expect = Block(img);
        // Becomes true once a pixel of the run is inside. Fill must return the same: a run of 2
        // from x = -3 ends at -2 and reports false.
        bool any = false;
        for (int i = 0; i < n; ++i) {
          const int px = x + i;
          if (px < 0 || px >= w) continue;
          any = true;
          uint8_t& byte = expect[size_t(img.BytesPerRow()) + size_t(px / 8)];
          // Only the value 1 sets bits in a rectangle fill; 2 clears them.
          byte = uint8_t((byte & ~(1u << (px & 7))) | ((value == 1 ? 1u : 0u) << (px & 7)));
        }
        EXPECT_EQ(img.Fill(x, 1, n, 1, TBpp1{value}), any) << x << " " << n;
        ASSERT_EQ(Block(img), expect) << "x " << x << " n " << n << " value " << int(value);
      }
    }
  }
}

TEST(Image1Runs, CopyMatchesABitByBitReference) {
  const int sw = 29, dw = 37;
  // The steps 3 and 5 share no factor with 8, so source and destination starts each pass through
  // all eight bit positions, and the nested loops meet every pairing of the two.
  for (int sx = -2; sx < sw; sx += 3) {
    for (int dx = -4; dx < dw; dx += 5) {
      for (int n : {1, 3, 8, 9, 16, 23, 40}) {
        CImage1 src(sw, 2);
        Scramble(src, uint32_t(sx * 7 + 1));
        CImage1 dst(dw, 2);
        Scramble(dst, uint32_t(dx * 11 + n));
        std::vector<uint8_t> expect = Block(dst);
        for (int i = 0; i < n; ++i) {
          const int s = sx + i, d = dx + i;
          // A pixel is copied only if both ends are inside. Clipping one side must therefore move
          // the other along with it, or the copied bits would shift.
          if (s < 0 || s >= sw || d < 0 || d >= dw) continue;
          uint8_t& byte = expect[size_t(dst.BytesPerRow()) + size_t(d / 8)];
          byte = uint8_t((byte & ~(1u << (d & 7))) | (unsigned(src.PixelGet(s, 1).v) << (d & 7)));
        }
        dst.Blt(dx, 1, &src, sx, 1, n, 1);
        ASSERT_EQ(Block(dst), expect) << "sx " << sx << " dx " << dx << " n " << n;
      }
    }
  }
}

TEST(Image1Runs, CopyWithinOneImageOverlappingInARow) {
  for (int shift : {-9, -3, -1, 1, 2, 8, 13}) {
    CImage1 img(40, 1);
    Scramble(img, uint32_t(shift + 50));
    const CImage1 before(img);
    // Moves right start at 2 and moves left at 20, so source and target stay within the 40 pixels
    // and no clipping interferes. Each shift is shorter than the 18-pixel run, so the two always
    // overlap.
    const int sx = shift > 0 ? 2 : 20, n = 18;
    img.Blt(sx + shift, 0, &img, sx, 0, n, 1);
    for (int x = 0; x < 40; ++x) {
      const bool moved = x >= sx + shift && x < sx + shift + n;
      // Read from the copy made beforehand, because a copy in the wrong direction would read
      // pixels it had already overwritten.
      const int expect = before.PixelGet(moved ? x - shift : x, 0).v;
      ASSERT_EQ(img.PixelGet(x, 0).v, expect) << "shift " << shift << " x " << x;
    }
  }
}

TEST(Image1Fill, WholeBlockAndValues) {
  CImage1 img(10, 3);
  img.Fill(true);  // all 16 bits of each row, padding included
  EXPECT_EQ(ByteAt(img, 2, 1), 0xFF);
  EXPECT_TRUE(img.IsFlat(kSet));
  EXPECT_TRUE(img.IsFlat());
  img.Fill(TBpp1{2});  // bit 0 clear
  EXPECT_TRUE(img.IsNull());
  img.Fill(TBpp1{3});
  EXPECT_TRUE(img.IsFlat(kSet));
  img.Fill(false);
  EXPECT_TRUE(img.IsFlat(kClear));
  // The rectangle fill wants the value exactly 1.
  EXPECT_TRUE(img.Fill(0, 0, 10, 3, TBpp1{3}));
  EXPECT_TRUE(img.IsNull());
  EXPECT_TRUE(img.Fill(0, 0, 10, 3, kSet));
  EXPECT_EQ(ByteAt(img, 0, 1), 0x03);  // padding left clear
}

// ---- Whole-image tests ----

TEST(Image1Whole, FlatTestsReadWholeBytes) {
  // Width 10 leaves six padding bits per row, so with only the pixels set the second byte is 0x03,
  // not 0xFF, and the flat tests fail.
  CImage1 img(10, 2);
  img.Fill(false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) img.PixelSet(x, y, kSet);
  // Every pixel is set, but the padding bits stay clear.
  EXPECT_FALSE(img.IsFlat(kSet));
  EXPECT_FALSE(img.IsFlat());
  TBpp1 v{7};
  // The first pixel's value is stored even when the answer is false, so v goes from 7 to 1.
  EXPECT_FALSE(img.IsFlat(&v));
  EXPECT_EQ(v.v, 1);
  EXPECT_FALSE(img.IsNull());
  // False means only that the image was not shown to be uneven; it does not promise that IsFlat
  // holds.
  EXPECT_FALSE(img.NeverFlat());

  img.Fill(false);
  EXPECT_TRUE(img.IsFlat(&v));
  EXPECT_EQ(v.v, 0);
  EXPECT_TRUE(img.IsNull());
  img.PixelSet(9, 1, kSet);
  EXPECT_TRUE(img.NeverFlat());
  EXPECT_FALSE(img.IsNull());
}

// A copy is the same block, padding bits included, so whole-block tests agree on both.
TEST(Image1Whole, CopiesCarryThePaddingBits) {
  for (bool set : {false, true}) {
    CImage1 src(10, 3);
    src.Fill(set);
    src.PixelSet(4, 1, TBpp1{uint8_t(!set)});
    const CImage1 copied(src);
    EXPECT_TRUE(copied.IsSame(&src));
    EXPECT_EQ(Block(copied), Block(src));
    // Starts at another size, so Copy has to take over the dimensions along with the bytes.
    CImage1 other(3, 3);
    EXPECT_TRUE(other.Copy(src));
    EXPECT_EQ(Block(other), Block(src));
    // Undoes the single odd pixel. With set true, the copy made next is flat only if its padding
    // bits are set too.
    src.PixelSet(4, 1, TBpp1{uint8_t(set)});
    const CImage1 flat(src);
    EXPECT_TRUE(flat.IsFlat(TBpp1{uint8_t(set)}));
  }
}

TEST(Image1Whole, SameComparesSizeAndBlock) {
  // Widths 10 and 11 both use two bytes per row, so the cleared blocks of a and c hold the same
  // bytes and only the size tells them apart.
  CImage1 a(10, 2), b(10, 2), c(11, 2);
  a.Fill(false);
  b.Fill(false);
  c.Fill(false);
  EXPECT_TRUE(a.IsSame(&b));
  EXPECT_TRUE(a.IsSame(&a));
  EXPECT_FALSE(a.IsSame(&c));
  EXPECT_FALSE(a.IsSame(nullptr));
  b.PixelSet(9, 1, kSet);
  EXPECT_FALSE(a.IsSame(&b));
  b.PixelSet(9, 1, kClear);
  b.PixelSet8(9, 1, TBpp1{0x04});  // only a padding bit differs: the blocks differ
  EXPECT_FALSE(a.IsSame(&b));
}

}  // namespace
}  // namespace kelm
