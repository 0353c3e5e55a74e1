// Behaviour the 1-, 8-, 16- and 64-bit plain images share, run over all four depths: size and
// allocation rules, addressing at every edge, copies and solid fills with their clipping, and the
// whole-image tests.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "tests/kelm/image/img_depths.h"

namespace kelm {
namespace {

using testing_depths::Block;
using testing_depths::Depth;
using testing_depths::Number;
using testing_depths::Scramble;

// Runs each test body once per image class and compares the image under test with an expectation
// worked out separately. Depth turns small indices into pixels of the right type, Scramble and
// Number give the images known content, and the operation then runs on them. Copies and rectangle
// fills are checked against a per-pixel model, which must be built before the call because it
// reads the destination's old pixels. Block compares raw bytes, padding bits included, where
// nothing may change; AllPixels compares only pixels.
template <class Image>
class ImageDepths : public ::testing::Test {};

using AllDepths = ::testing::Types<CImage1, CImage8, CImage16, CImage64>;
// Inside a TYPED_TEST the class being tested is TypeParam, so anything that depends on depth has
// to go through Depth<TypeParam>.
TYPED_TEST_SUITE(ImageDepths, AllDepths);

// Rows are rounded up to whole bytes with no further alignment: 11 pixels take (11 + 7) / 8 = 2
// bytes at 1 bit, and 3 pixels take (48 + 7) / 8 = 6 bytes at 16 bits.
template <class Image>
int ExpectedRowBytes(int width) {
  return int((int64_t{width} * Depth<Image>::kBits + 7) / 8);
}

// Widens a pixel of any depth to one integer type, so that the expectation vectors can be shared.
// It reads through PixelGet, so a position outside the image gives 0.
template <class Image>
uint64_t Raw(const Image& img, int x, int y) {
  return Depth<Image>::Raw(img.PixelGet(x, y));
}

// ---- Size, allocation and failure ----

TYPED_TEST(ImageDepths, ConstructionAndResize) {
  // A zero side is raised to 1 and still counts as success, while one negative side refuses the
  // whole request: 0 x -5 gives 1 x 1 and false, although its zero width alone would have been
  // accepted.
  struct Case {
    int w, h;
    int expectW, expectH;
    bool ok;
  } cases[] = {
      {10, 7, 10, 7, true}, {0, 0, 1, 1, true},   {0, 3, 1, 3, true},    {1, 1, 1, 1, true},
      {5, 0, 5, 1, true},   {17, 2, 17, 2, true}, {-1, 4, 1, 1, false},  {0, -5, 1, 1, false},
  };
  for (const Case& c : cases) {
    TypeParam made(c.w, c.h);
    EXPECT_EQ(made.Width(), c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(made.Height(), c.expectH) << c.w << "x" << c.h;
    EXPECT_TRUE(made.HasPixels());
    // Starts at 10 x 10 so that a refused size is seen to drop the old dimensions rather than keep
    // them.
    TypeParam img(10, 10);
    EXPECT_EQ(img.Resize(c.w, c.h), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(img.Width(), c.expectW);
    EXPECT_EQ(img.Height(), c.expectH);
    EXPECT_EQ(img.BytesPerRow(), ExpectedRowBytes<TypeParam>(c.expectW));
    const auto v = Depth<TypeParam>::Val(1);
    img.PixelSet(c.expectW - 1, c.expectH - 1, v);  // the block is writable to its last pixel
    EXPECT_EQ(img.PixelGet(c.expectW - 1, c.expectH - 1), v);
  }
  TypeParam def;
  EXPECT_EQ(def.Width(), 1);
  EXPECT_EQ(def.Height(), 1);
  EXPECT_TRUE(def.ConsecutiveMemory());
  EXPECT_TRUE(TypeParam(8, 16).IsPowerOfTwo());
  EXPECT_FALSE(TypeParam(8, 12).IsPowerOfTwo());
}

TYPED_TEST(ImageDepths, ResizeToTheSameSizeKeepsPixels) {
  TypeParam img(9, 3);
  Scramble(img, 5);  // the 1-bit rows' padding bits too, which the compared block holds
  Number(img);
  const std::vector<uint8_t> before = Block(img);
  // Equal bytes alone would also pass if the block were reallocated and copied; the unchanged
  // address shows that the same block stays in use.
  const void* block = img.Pixels();
  EXPECT_TRUE(img.Resize(9, 3));
  EXPECT_EQ(static_cast<const void*>(img.Pixels()), block);
  EXPECT_EQ(Block(img), before);
}

// Sizes from files reach Resize: each must be refused without an allocation, leaving a usable
// 1 x 1 image and the sticky failure flag.
TYPED_TEST(ImageDepths, RefusedSizesFallBackToOnePixel) {
  struct Case {
    int w, h;
  };
  // 65536 * 32768 is 2^31, one more than INT_MAX, and 46341 squared is 2147488281. The pair -7, -7
  // has the positive product 49, so testing the product's sign would not refuse it.
  std::vector<Case> cases = {
      {65536, 32768},      // exactly 2^31 pixels
      {46341, 46341},      // just above 2^31 pixels
      {INT_MAX, INT_MAX},  // the product is far past int32
      {-7, -7},
      {INT_MIN, 3},
      {3, -1},
  };
  // Rows whose bytes pass int32 while the pixel count stays below 2^31.
  if (Depth<TypeParam>::kBits == 16) cases.push_back({1 << 30, 1});
  // 2^28 pixels of 8 bytes make a row of 2^31 bytes, just past INT_MAX; the 16-bit case gets there
  // with 2^30 pixels of 2 bytes. At 1 and 8 bits a row never has more bytes than pixels, so no
  // such case exists.
  if (Depth<TypeParam>::kBits == 64) cases.push_back({1 << 28, 1});
  for (const Case& c : cases) {
    TypeParam img(4, 4);
    EXPECT_FALSE(img.Resize(c.w, c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    EXPECT_EQ(img.BytesPerRow(), ExpectedRowBytes<TypeParam>(1));
    ASSERT_TRUE(img.HasPixels());
    const auto v = Depth<TypeParam>::Val(3);
    img.PixelSet(0, 0, v);
    EXPECT_EQ(img.PixelGet(0, 0), v);
    // The fallback is bounded like any 1 x 1 image, so the old 4 x 4 coordinates no longer yield
    // an address.
    EXPECT_EQ(img.PixelAddress(1, 0), nullptr);
    EXPECT_EQ(img.PixelAddress(0, 1), nullptr);
    EXPECT_TRUE(NImageMallocFailed());
    // The fallback pixel is no block: a later resize allocates one, and the flag stays.
    EXPECT_TRUE(img.Resize(3, 2));
    EXPECT_EQ(img.Width(), 3);
    EXPECT_TRUE(NImageMallocFailed());
    // A constructor returns no result, so the 1 x 1 size is what tells the caller that the request
    // was refused.
    TypeParam made(c.w, c.h);
    EXPECT_EQ(made.Width(), 1);
    EXPECT_EQ(made.Height(), 1);
  }
}

TYPED_TEST(ImageDepths, FreeThenResizeAllocatesAgain) {
  TypeParam img(6, 5);
  img.Free();
  EXPECT_FALSE(img.HasPixels());
  // A freed image is 0 x 0, a size Resize never produces in these tests, where the smallest result
  // is 1 x 1.
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Height(), 0);
  EXPECT_EQ(img.PixelAddress(0, 0), nullptr);
  EXPECT_EQ(img.CacheMT(0, 0), nullptr);
  EXPECT_EQ(Raw(img, 0, 0), 0u);
  img.PixelSet(0, 0, Depth<TypeParam>::Val(1));  // ignored: no block to write
  img.Fill(Depth<TypeParam>::Val(1));            // nothing to fill
  EXPECT_FALSE(img.Fill(0, 0, 6, 5, Depth<TypeParam>::Val(1)));
  // The former size must not find "nothing to do" and leave a null block behind.
  EXPECT_TRUE(img.Resize(6, 5));
  ASSERT_TRUE(img.HasPixels());
  const auto v = Depth<TypeParam>::Val(1);
  img.PixelSet(5, 4, v);
  EXPECT_EQ(img.PixelGet(5, 4), v);
  img.Free();
  img.Free();  // twice is harmless
  // The request equals the freed size of 0 x 0, yet it must still allocate, because zero sides are
  // raised to 1 first.
  EXPECT_TRUE(img.Resize(0, 0));
  EXPECT_TRUE(img.HasPixels());
  EXPECT_EQ(img.Width(), 1);
}

// ---- Addressing at every edge ----

TYPED_TEST(ImageDepths, ReadsOutsideAreZeroAndWritesOutsideAreIgnored) {
  const int w = 11, h = 3;  // 11: the 1-bit rows end inside their second byte
  TypeParam img(w, h);
  Scramble(img, 7);  // padding bits too
  const std::vector<uint8_t> before = Block(img);
  const TypeParam& cimg = img;
  // Each axis has two inside values and four outside, so 4 of the 36 pairs are valid. The int
  // limits catch bounds checks or offsets that would overflow.
  const int xs[] = {INT_MIN, -1, 0, w - 1, w, INT_MAX};
  const int ys[] = {INT_MIN, -1, 0, h - 1, h, INT_MAX};
  const auto v = Depth<TypeParam>::Val(1);
  const auto zero = typename Depth<TypeParam>::P{};
  for (int x : xs) {
    for (int y : ys) {
      const bool inside = x >= 0 && x < w && y >= 0 && y < h;
      EXPECT_EQ(img.PixelAddress(x, y) != nullptr, inside) << x << "," << y;
      EXPECT_EQ(cimg.PixelAddress(x, y) != nullptr, inside) << x << "," << y;
      if (inside) continue;
      EXPECT_EQ(img.PixelGet(x, y), zero) << x << "," << y;
      EXPECT_EQ(img.PixelGetZF(x, y), zero) << x << "," << y;
      img.PixelSet(x, y, v);
      img.PixelSetAbove(x, y, v);
      img.PixelSetBelow(x, y, zero);
      EXPECT_FALSE(img.Fill(x, y, 1, 1, v)) << x << "," << y;
    }
  }
  // At 1 bit, x = 11 falls on a padding bit of the same row, which no pixel read would show. At
  // the other depths it would be the first pixel of the next row.
  EXPECT_EQ(Block(img), before);
}

TYPED_TEST(ImageDepths, RowInterfaceHandsOutRowsInPlace) {
  TypeParam img(13, 4);
  const auto* block = reinterpret_cast<const uint8_t*>(static_cast<const void*>(img.Pixels()));
  for (int y : {0, 1, 3}) {
    const void* row = img.CacheMT(0, y);
    EXPECT_EQ(row, block + ptrdiff_t{y} * img.BytesPerRow());
    // The x argument does not move the pointer: x = 2 here and x = 5 below both give the start of
    // the row, so a caller has to add its own column offset.
    EXPECT_EQ(static_cast<const void*>(img.CachePush(2, y, 9)), row);
    EXPECT_EQ(static_cast<const void*>(static_cast<const TypeParam&>(img).CacheMT(5, y)), row);
  }
  for (int y : {INT_MIN, -1, 4, INT_MAX}) {
    EXPECT_EQ(img.CacheMT(0, y), nullptr) << y;
    EXPECT_EQ(img.CachePush(0, y, 0), nullptr) << y;
  }
  EXPECT_TRUE(img.CachePop(nullptr, 0, 0, 13));
  EXPECT_TRUE(img.IsLineColored(0, 0, 13));
}

// ---- Copies ----

TYPED_TEST(ImageDepths, CopyConstructorAndCopy) {
  TypeParam src(10, 3);
  Number(src);
  TypeParam copied(src);
  EXPECT_EQ(copied.Width(), 10);
  EXPECT_EQ(copied.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(copied.PixelGet(x, y), src.PixelGet(x, y));
  // The copy owns a separate block; a shared one would pass the pixel loop above just as well.
  EXPECT_NE(static_cast<const void*>(copied.Pixels()), static_cast<const void*>(src.Pixels()));
  // Starts with a different size, so Copy has to take over the source's dimensions as well as its
  // pixels.
  TypeParam other(2, 7);
  EXPECT_TRUE(other.Copy(&src));
  EXPECT_EQ(other.Width(), 10);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(other.PixelGet(x, y), src.PixelGet(x, y));
  EXPECT_FALSE(other.Copy(static_cast<const TypeParam*>(nullptr)));
  EXPECT_TRUE(other.Copy(other));
}

// The destination after a clipped copy of source (sx, sy, w, h) to (dx, dy), pixel by pixel.
template <class Image>
std::vector<uint64_t> CopyReference(const Image& dst, const Image& src, int dx, int dy, int sx,
                                    int sy, int w, int h, bool* any) {
  std::vector<uint64_t> out;
  *any = false;
  for (int y = 0; y < dst.Height(); ++y) {
    for (int x = 0; x < dst.Width(); ++x) {
      // Offsets inside the copied rectangle, in 64 bits because x - dx overflows int when dx is
      // INT_MIN. With dx = -3 and sx = 0, column 0 has i = 3 and takes source column 3.
      const int64_t i = int64_t{x} - dx, j = int64_t{y} - dy;
      const int64_t px = sx + i, py = sy + j;
      const bool copied = i >= 0 && i < w && j >= 0 && j < h && px >= 0 && px < src.Width() &&
                          py >= 0 && py < src.Height();
      *any = *any || copied;
      // Pixels outside the clipped area keep the destination's present value, so this must run
      // before the copy being tested.
      out.push_back(copied ? Raw(src, int(px), int(py)) : Raw(dst, x, y));
    }
  }
  return out;
}

// Uses the same row-by-row order as CopyReference, so the two vectors compare element by element.
template <class Image>
std::vector<uint64_t> AllPixels(const Image& img) {
  std::vector<uint64_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(Raw(img, x, y));
  return out;
}

TYPED_TEST(ImageDepths, BltClipsOnEverySide) {
  // Clipping applies to both images. For {2, 0, -2, 0, 5, 2} the first two source columns lie left
  // of the image, so source columns 0 to 2 land on destination columns 4 to 6. For {1, 1, 10, 3,
  // 5, 5} only 2 x 2 pixels of the source remain.
  struct Case {
    int dx, dy, sx, sy, w, h;
  } cases[] = {
      {0, 0, 0, 0, 12, 5},    {-3, -1, 0, 0, 12, 5},  {4, 2, 0, 0, 12, 5},  {0, 0, 3, 1, 12, 5},
      {2, 0, -2, 0, 5, 2},    {7, 1, 1, 1, 9, 9},     {-12, 0, 0, 0, 12, 5}, {13, 0, 0, 0, 4, 4},
      {0, 4, 0, 0, 4, 4},     {0, 0, 0, 0, 0, 4},     {1, 1, 10, 3, 5, 5},  {0, 0, 12, 0, 1, 1},
      {INT_MIN, 0, 0, 0, 3, 3}, {0, 0, 0, 0, INT_MAX, INT_MAX},
  };
  TypeParam src(12, 5);
  Number(src);
  for (const Case& c : cases) {
    TypeParam dst(13, 4);
    Scramble(dst, 99);
    bool any = false;
    const std::vector<uint64_t> expect =
        CopyReference(dst, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, &any);
    // The result tells whether at least one pixel was copied, so an empty or fully clipped
    // rectangle returns false.
    EXPECT_EQ(dst.Blt(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h), any)
        << c.dx << "," << c.dy << " " << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
    EXPECT_EQ(AllPixels(dst), expect)
        << c.dx << "," << c.dy << " " << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
  }
  TypeParam dst(13, 4);
  // Corner (2, 1) and size 3 x 2, so (4, 2) is the last pixel covered; the rectangle is placed at
  // the same position in both images.
  const NRECT r(2, 1, 3, 2);
  EXPECT_TRUE(dst.Blt(&src, &r));
  EXPECT_EQ(dst.PixelGet(4, 2), src.PixelGet(4, 2));
  EXPECT_FALSE(dst.Blt(0, 0, static_cast<const TypeParam*>(nullptr)));
  EXPECT_FALSE(dst.Blt(&src, static_cast<const NRECT*>(nullptr)));
}

TYPED_TEST(ImageDepths, BltWithinOneImageOverlapping) {
  // The moves go right, left, down, up and diagonally. Moving right by one with a plain
  // left-to-right loop would spread column 0 over the row, so the copy has to preserve source
  // pixels until they are read. A 1-bit row of 17 pixels also ends one bit into its third byte.
  struct Case {
    int dx, dy, sx, sy, w, h;
  } cases[] = {
      {1, 0, 0, 0, 17, 5}, {0, 0, 1, 0, 17, 5}, {0, 1, 0, 0, 17, 5}, {0, 0, 0, 1, 17, 5},
      {3, 2, 0, 0, 17, 5}, {0, 0, 5, 1, 9, 3},  {9, 1, 2, 0, 8, 4},  {2, 0, 9, 0, 8, 5},
  };
  for (const Case& c : cases) {
    TypeParam img(17, 5);
    Number(img);
    // The model needs the old pixels as its source; this separate copy keeps them while img is
    // overwritten. Every case leaves some pixels after clipping, hence the fixed true below.
    const TypeParam before(img);
    bool any = false;
    const std::vector<uint64_t> expect =
        CopyReference(img, before, c.dx, c.dy, c.sx, c.sy, c.w, c.h, &any);
    EXPECT_TRUE(img.Blt(c.dx, c.dy, &img, c.sx, c.sy, c.w, c.h));
    EXPECT_EQ(AllPixels(img), expect) << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
  }
}

// ---- Solid fills ----

TYPED_TEST(ImageDepths, FillRectangleIsClipped) {
  // {-5, -5, 10, 7} leaves columns 0 to 4 of rows 0 and 1. INT_MIN + INT_MAX is -1, so that
  // rectangle ends before column 0 and fills nothing, while {0, 0, INT_MAX, INT_MAX} covers the
  // image.
  struct Case {
    int x, y, w, h;
    bool ok;
  } cases[] = {
      {0, 0, 13, 4, true},   {-5, -5, 10, 7, true},  {11, 3, 10, 10, true}, {3, 1, 7, 2, true},
      {13, 0, 1, 1, false},  {0, 4, 1, 1, false},    {-1, 0, 1, 4, false},  {2, 2, 0, 5, false},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},    {0, 0, INT_MAX, INT_MAX, true},
  };
  const auto v = Depth<TypeParam>::Val(1);
  for (const Case& c : cases) {
    TypeParam img(13, 4);
    Scramble(img, 5);
    std::vector<uint64_t> expect;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 13; ++x) {
        // The right and bottom edges are exclusive, and their sums are taken in 64 bits so that
        // the model itself cannot overflow.
        const bool in = x >= c.x && int64_t{x} < int64_t{c.x} + c.w && y >= c.y &&
                        int64_t{y} < int64_t{c.y} + c.h;
        expect.push_back(in ? Depth<TypeParam>::Raw(v) : Raw(img, x, y));
      }
    }
    EXPECT_EQ(img.Fill(c.x, c.y, c.w, c.h, v), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(AllPixels(img), expect) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

// ---- Whole-image tests ----

TYPED_TEST(ImageDepths, FlatAndNeverFlat) {
  using D = Depth<TypeParam>;
  const auto a = D::Val(1), b = D::Val(2);  // different at every depth
  TypeParam img(9, 3);
  img.Fill(a);
  EXPECT_TRUE(img.IsFlat(a));
  EXPECT_FALSE(img.IsFlat(b));
  typename D::P got{};
  EXPECT_TRUE(img.IsFlat(&got));
  EXPECT_EQ(got, a);
  EXPECT_FALSE(img.NeverFlat());
  // NeverFlat is one-sided: true proves that the image is not flat, false leaves it open, and a
  // caller then still needs IsFlat.
  img.PixelSet(4, 1, b);  // a middle pixel: not flat, but the corners cannot tell
  EXPECT_FALSE(img.IsFlat(a));
  EXPECT_FALSE(img.IsFlat(&got));
  EXPECT_FALSE(img.NeverFlat());
  struct Case {
    int x, y;
  } corners[] = {{0, 0}, {8, 2}, {8, 0}, {0, 2}};
  // One differing corner is enough, whichever it is, so all four have to take part in the
  // comparison.
  for (const Case& c : corners) {
    TypeParam k(9, 3);
    k.Fill(a);
    k.PixelSet(c.x, c.y, b);
    EXPECT_TRUE(k.NeverFlat()) << c.x << "," << c.y;
  }
  // The two ends of this row differ and the answer is still false, so false must not be read as
  // flat.
  TypeParam line(9, 1);  // one row or one column proves nothing
  line.Fill(a);
  line.PixelSet(0, 0, b);
  EXPECT_FALSE(line.NeverFlat());
}

}  // namespace
}  // namespace kelm
