// The blending members of the 1-, 8-, 16- and 64-bit plain images: pixel writes with opacity,
// the 64-bit above and mixing writes, 2 x 2 averages, and the drivers that run the row kernels
// (blits, fills, spans). Driver tests whose kernels are not linked yet are skipped, and pass
// unchanged once the kernel families fill in their tables.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

TBpp64 C64(uint64_t v) { return TBpp64::FromValue(v); }

// ---- Single-channel writes with opacity ----

// 8-bit: PixelSet with opacity, PixelSetDA, PixelSetPA and PixelSetMix all move the value
// linearly: (v * o + p * (255 - o)) / 255, truncated (an exact division here, not Div255).
TEST(Image8Blend, WritesWithOpacityMoveLinearly) {
  CImage8 img(4, 1);
  for (int p = 0; p < 256; p += 15) {
    for (int v = 0; v < 256; v += 17) {
      for (int o = 0; o < 256; ++o) {
        const int expect = (v * o + p * (255 - o)) / 255;
        img.Fill(TBpp8{uint8_t(p)});
        const TBpp8 c{uint8_t(v)};
        img.PixelSet(0, 0, c, uint8_t(o));
        img.PixelSetDA(1, 0, c, uint8_t(o));
        img.PixelSetPA(2, 0, c, uint8_t(o));
        img.PixelSetMix(3, 0, c, uint8_t(o));
        for (int x = 0; x < 4; ++x)
          ASSERT_EQ(img.PixelGet(x, 0).v, expect) << "op " << x << " p " << p << " v " << v
                                                  << " o " << o;
      }
    }
  }
}

// 16-bit: the kernel divides by 65536 (0 keeps, 65535 replaces); the mix divides exactly.
TEST(Image16Blend, WritesWithOpacity) {
  struct Case {
    int p, v, o;
    int set, mix;
  } cases[] = {
      {0, 65535, 32768, 32767, 32768},  // the kernel's >> 16 loses a half
      {0, 65535, 0, 0, 0},
      {1234, 5, 65535, 5, 5},
      {65535, 0, 32768, 32766, 32767},
      {40000, 40000, 12345, 39999, 40000},  // the kernel may lower an unchanged value
      {100, 60000, 1, 100, 100},
  };
  for (const Case& c : cases) {
    CImage16 img(4, 1);
    img.Fill(TBpp16{uint16_t(c.p)});
    const TBpp16 v{uint16_t(c.v)};
    img.PixelSet(0, 0, v, uint16_t(c.o));
    img.PixelSetDA(1, 0, v, uint16_t(c.o));
    img.PixelSetPA(2, 0, v, uint16_t(c.o));
    img.PixelSetMix(3, 0, v, uint16_t(c.o));
    EXPECT_EQ(img.PixelGet(0, 0).v, c.set) << c.p << " " << c.v << " " << c.o;
    EXPECT_EQ(img.PixelGet(1, 0).v, c.set);
    EXPECT_EQ(img.PixelGet(2, 0).v, c.set);
    EXPECT_EQ(img.PixelGet(3, 0).v, c.mix) << c.p << " " << c.v << " " << c.o;
  }
  // The kernel's formula and the mix's exact division over a grid.
  CImage16 img(2, 1);
  for (uint32_t p = 0; p < 65536; p += 4099) {
    for (uint32_t v = 0; v < 65536; v += 5461) {
      for (uint32_t o = 1; o < 65535; o += 257) {
        img.Fill(TBpp16{uint16_t(p)});
        img.PixelSet(0, 0, TBpp16{uint16_t(v)}, uint16_t(o));
        img.PixelSetMix(1, 0, TBpp16{uint16_t(v)}, uint16_t(o));
        ASSERT_EQ(img.PixelGet(0, 0).v, (o * v + (65535 - o) * p) >> 16);
        ASSERT_EQ(img.PixelGet(1, 0).v, (uint64_t{v} * o + uint64_t{p} * (65535 - o)) / 65535);
      }
    }
  }
}

TEST(ImageDepthsBlend, WritesWithOpacityOutsideAreIgnored) {
  CImage8 i8(3, 2);
  CImage16 i16(3, 2);
  CImage64 i64(3, 2);
  i8.Fill(TBpp8{9});
  i16.Fill(TBpp16{9});
  i64.Fill(C64(9));
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT_MIN, INT_MAX}}) {
    i8.PixelSet(x, y, TBpp8{200}, 255);
    i8.PixelSetDA(x, y, TBpp8{200}, 255);
    i8.PixelSetPA(x, y, TBpp8{200}, 255);
    i8.PixelSetMix(x, y, TBpp8{200}, 255);
    i16.PixelSet(x, y, TBpp16{200}, 65535);
    i16.PixelSetDA(x, y, TBpp16{200}, 65535);
    i16.PixelSetPA(x, y, TBpp16{200}, 65535);
    i16.PixelSetMix(x, y, TBpp16{200}, 65535);
    i64.PixelSet(x, y, C64(~0ull), 65535);
    i64.PixelSetDA(x, y, C64(~0ull), 65535);
    i64.PixelSetPA(x, y, C64(~0ull), 65535);
    i64.PixelSetAbove(x, y, C64(~0ull), 65535);
    i64.PixelSetMix(x, y, C64(~0ull), 65535);
  }
  EXPECT_TRUE(i8.IsFlat(TBpp8{9}));
  EXPECT_TRUE(i16.IsFlat(TBpp16{9}));
  EXPECT_TRUE(i64.IsFlat(C64(9)));
}

// ---- 64-bit writes ----

TEST(Image64Blend, MixMovesColourAndAlpha) {
  struct Case {
    uint64_t p, c;
    int o;
    uint64_t expect;
  } cases[] = {
      // Onto a transparent pixel at full opacity: an exact copy, alpha included.
      {0x0000111122223333ull, 0x8000AAAABBBBCCCCull, 65535, 0x8000AAAABBBBCCCCull},
      // Onto a transparent pixel below full opacity: c with alpha c.alpha x o.
      {0x0000111122223333ull, 0xFFFFAAAABBBBCCCCull, 32768, 0x8000AAAABBBBCCCCull},
      // Opaque white at half onto opaque black: alpha stays, each channel 32768.
      {0xFFFF000000000000ull, 0xFFFFFFFFFFFFFFFFull, 32768, 0xFFFF800080008000ull},
      // A transparent colour at half onto an opaque pixel: colour kept, alpha halved.
      {0xFFFF123456789ABCull, 0x0000FFFFFFFFFFFFull, 32768, 0x7FFF123456789ABCull},
      // Opacity 0 changes nothing.
      {0x4000123456789ABCull, 0xFFFFFFFFFFFFFFFFull, 0, 0x4000123456789ABCull},
  };
  for (const Case& c : cases) {
    CImage64 img(1, 1);
    img.PixelSet(0, 0, C64(c.p));
    img.PixelSetMix(0, 0, C64(c.c), uint16_t(c.o));
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.expect) << std::hex << c.p << " " << c.c;
  }
}

TEST(Image64Blend, AboveRaisesAlphaAndStillMovesColour) {
  struct Case {
    uint64_t p, c;
    int o;
    uint64_t expect;
  } cases[] = {
      // c.alpha and o full: replaced by c.
      {0xFFFF123456789ABCull, 0xFFFF000011112222ull, 65535, 0xFFFF000011112222ull},
      {0x0000123456789ABCull, 0xFFFF000011112222ull, 65535, 0xFFFF000011112222ull},
      // a = Div65535(65535 x 32768) = 32768 above 32767: c with alpha 32768.
      {0x7FFF123456789ABCull, 0xFFFF000011112222ull, 32768, 0x8000000011112222ull},
      // a = 32768 not above an opaque pixel: the colour moves by weight 32768, alpha stays.
      {0xFFFF000000000000ull, 0xFFFFFFFFFFFFFFFFull, 32768, 0xFFFF800080008000ull},
      // a = 0 onto an opaque pixel: nothing moves.
      {0xFFFF123456789ABCull, 0x0000FFFFFFFFFFFFull, 65535, 0xFFFF123456789ABCull},
  };
  for (const Case& c : cases) {
    CImage64 img(1, 1);
    img.PixelSet(0, 0, C64(c.p));
    img.PixelSetAbove(0, 0, C64(c.c), uint16_t(c.o));
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.expect) << std::hex << c.p << " " << c.c;
  }
  // Where the 32-bit image leaves a pixel alone, the 64-bit one still moves its colour.
  CImage32 narrow(1, 1);
  narrow.PixelSet(0, 0, TBpp32::FromValue(0xFF000000u));
  narrow.PixelSetAbove(0, 0, TBpp32::FromValue(0xFFFFFFFFu), 128);
  EXPECT_EQ(narrow.PixelGet(0, 0).Value(), 0xFF000000u);
}

TEST(Image64Blend, SetDAAndPA) {
  CImage64 img(3, 1);
  img.PixelSet(0, 0, C64(0));
  img.PixelSet(1, 0, C64(0x0000FFFFFFFFFFFFull));
  img.PixelSet(2, 0, C64(0xFFFF000000000000ull));
  const TBpp64 c = C64(0xFFFF123456789ABCull);
  img.PixelSetDA(0, 0, c, 32768);  // onto nothing: c's colour, alpha 32768
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0x8000123456789ABCull);
  img.PixelSetPA(1, 0, c, 65535);  // transparent: unchanged
  EXPECT_EQ(img.PixelGet(1, 0).Value(), 0x0000FFFFFFFFFFFFull);
  img.PixelSetPA(2, 0, c, 65535);  // painted: colour replaced, alpha kept
  EXPECT_EQ(img.PixelGet(2, 0).Value(), 0xFFFF123456789ABCull);
  img.PixelSet(2, 0, C64(0x8000000000000000ull));
  img.PixelSet(2, 0, c, 65535);  // the plain write keeps the alpha
  EXPECT_EQ(img.PixelGet(2, 0).Value(), 0x8000123456789ABCull);
}

// ---- 2 x 2 averages ----

TEST(ImageDepthsBlend, Average2x2IsZeroUnlessTheBlockIsInside) {
  CImage8 i8(3, 2);
  CImage16 i16(3, 2);
  CImage64 i64(3, 2);
  const int v[6] = {10, 20, 30, 41, 50, 61};
  for (int i = 0; i < 6; ++i) {
    i8.PixelSet(i % 3, i / 3, TBpp8{uint8_t(v[i])});
    i16.PixelSet(i % 3, i / 3, TBpp16{uint16_t(v[i] * 1000)});
    i64.PixelSet(i % 3, i / 3, TBpp64{uint16_t(v[i]), uint16_t(v[i] * 2), uint16_t(v[i] * 3), 65535});
  }
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {0, 1, false},
               {-1, 0, false}, {0, -1, false}, {INT_MAX, 0, false}, {INT_MIN, INT_MIN, false}};
  for (const Case& c : cases) {
    if (!c.inside) {
      EXPECT_EQ(i8.PixelGetAverage2x2(c.x, c.y).v, 0) << c.x << "," << c.y;
      EXPECT_EQ(i16.PixelGetAverage2x2(c.x, c.y).v, 0) << c.x << "," << c.y;
      EXPECT_EQ(i64.PixelGetAverage2x2(c.x, c.y).Value(), 0u) << c.x << "," << c.y;
      continue;
    }
    const int sum = v[c.x] + v[c.x + 1] + v[3 + c.x] + v[3 + c.x + 1];
    EXPECT_EQ(i8.PixelGetAverage2x2(c.x, c.y).v, sum / 4);
    EXPECT_EQ(i8.PixelGetAverage2x2NC(c.x, c.y).v, sum / 4);
    EXPECT_EQ(i16.PixelGetAverage2x2(c.x, c.y).v, sum * 1000 / 4);
    const TBpp64 m = i64.PixelGetAverage2x2(c.x, c.y);  // opaque: the plain mean
    EXPECT_EQ(m, (TBpp64{uint16_t(sum / 4), uint16_t(sum * 2 / 4), uint16_t(sum * 3 / 4), 65535}));
  }
  // The clamped read of the 8-bit image: the nearest single pixel at the right and bottom.
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(0, 0).v, (10 + 20 + 41 + 50) / 4);
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(2, 0).v, 30);
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(1, 1).v, 50);
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(9, 9).v, 61);
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(-1, 0).v, 0);
  EXPECT_EQ(i8.PixelGetAverage2x2Clamp(0, -1).v, 0);
}

// ---- Drivers of the row kernels ----

// Whether the kernels a test needs are linked yet.
template <class T>
bool HasFill(TBltType type) {
  CBltInfo<T> info;
  info.type = type;
  return GetFillFunc(&info) != nullptr;
}
template <class T>
bool HasBlt(TBltType type) {
  CBltInfo<T> info;
  info.type = type;
  return GetBltFunc(&info, static_cast<const T*>(nullptr)) != nullptr;
}

// A distinct value per index at each depth, and the opacity type of its blit record.
template <class Image>
struct Paint;
template <>
struct Paint<CImage1> {
  static TBpp1 Val(int n) { return TBpp1{uint8_t((n * 7 / 3) & 1)}; }
};
template <>
struct Paint<CImage8> {
  static TBpp8 Val(int n) { return TBpp8{uint8_t(n * 37 + 5)}; }
};
template <>
struct Paint<CImage16> {
  static TBpp16 Val(int n) { return TBpp16{uint16_t(n * 9001 + 5)}; }
};
template <>
struct Paint<CImage64> {
  static TBpp64 Val(int n) {
    return C64(0x8000000000000000ull | uint64_t(n * 9001 + 5) * 0x100010001ull);
  }
};

template <class Image>
class ImageDepthsKernels : public ::testing::Test {};
using KernelDepths = ::testing::Types<CImage1, CImage8, CImage16, CImage64>;
TYPED_TEST_SUITE(ImageDepthsKernels, KernelDepths);

template <class Image>
class ImageDepthsFill : public ::testing::Test {};
using FillDepths = ::testing::Types<CImage8, CImage16, CImage64>;
TYPED_TEST_SUITE(ImageDepthsFill, FillDepths);

// Fill with opacity runs the normal fill kernel, with the colour and opacity, over the clipped
// rectangle only: each pixel inside becomes what that kernel makes of it alone.
TYPED_TEST(ImageDepthsFill, WithOpacityRunsTheNormalKernelInsideOnly) {
  using P = typename TypeParam::Pixel;
  using O = typename TypeParam::Opacity;
  if (!HasFill<P>(BLT_NORMAL)) GTEST_SKIP() << "normal fill kernel of this depth not linked yet";
  struct Rect {
    int x, y, w, h;
    bool ok;
  } rects[] = {{1, 1, 3, 2, true}, {-4, -4, 6, 6, true}, {3, 2, 9, 9, true}, {5, 0, 1, 1, false}};
  const P paint = Paint<TypeParam>::Val(99);
  for (const O o : {O(0), O(1), O(100), O(~O(0) / 2 + 1), O(~O(0))}) {
    for (const Rect& r : rects) {
      TypeParam img(5, 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.PixelSet(x, y, Paint<TypeParam>::Val(y * 5 + x));
      const TypeParam before(img);
      EXPECT_EQ(img.Fill(r.x, r.y, r.w, r.h, paint, o), r.ok);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
          P expect = before.PixelGet(x, y);
          if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            CBltInfo<P> info;
            info.type = BLT_NORMAL;
            info.color = paint;
            info.opacity = o;
            kelm::Fill(&info, &expect, 0, 1);
          }
          EXPECT_EQ(img.PixelGet(x, y), expect) << x << "," << y << " opacity " << int(o);
        }
      }
    }
  }
  // The record form with the whole image.
  TypeParam img(4, 2);
  img.Fill(Paint<TypeParam>::Val(1));
  CBltInfo<P> info;
  info.type = BLT_COPY;
  info.color = paint;
  EXPECT_TRUE(img.Fill(&info));
  EXPECT_TRUE(img.IsFlat(paint));
  EXPECT_FALSE(img.Fill(static_cast<const CBltInfo<P>*>(nullptr)));
}

// Blits through the copy kernel give what the plain copies give, at every depth; within one
// image a kernel reads the source as it was before the blit.
TYPED_TEST(ImageDepthsKernels, BltThroughKernelsMatchesTheCopy) {
  using P = typename TypeParam::Pixel;
  if (!HasBlt<P>(BLT_COPY)) GTEST_SKIP() << "copy kernel of this depth not linked yet";
  TypeParam src(19, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 19; ++x) src.PixelSet(x, y, Paint<TypeParam>::Val(y * 31 + x));
  struct Case {
    int dx, dy, sx, sy, w, h;
  } cases[] = {{0, 0, 0, 0, 19, 4}, {-3, 1, 2, 0, 9, 9}, {5, -1, 7, 2, 30, 3}, {19, 0, 0, 0, 1, 1}};
  const CBltInfo<P> info;
  for (const Case& c : cases) {
    TypeParam viaKernel(19, 4), viaCopy(19, 4);
    viaKernel.Fill(Paint<TypeParam>::Val(0));
    viaCopy.Fill(Paint<TypeParam>::Val(0));
    const bool ok = viaCopy.Blt(c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(viaKernel.Blt(&info, c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h), ok);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 19; ++x)
        ASSERT_EQ(viaKernel.PixelGet(x, y), viaCopy.PixelGet(x, y)) << x << "," << y;
  }
  // Within one image, overlapping in a row or across rows, a kernel that reads its destination
  // (OR) must see the source as it was before the blit: as from a separate copy.
  if (HasBlt<P>(BLT_OR)) {
    CBltInfo<P> orInfo;
    orInfo.type = BLT_OR;
    for (auto [sx, sy, dx, dy] : {std::array{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 9, 0}, {6, 0, 1, 0},
                                  {6, 0, 5, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {2, 0, 5, 1}}) {
      TypeParam same(src), expect(src);
      const TypeParam before(src);
      EXPECT_TRUE(expect.Blt(&orInfo, dx, dy, &before, sx, sy, 13, 3));
      EXPECT_TRUE(same.Blt(&orInfo, dx, dy, &same, sx, sy, 13, 3));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x)
          ASSERT_EQ(same.PixelGet(x, y), expect.PixelGet(x, y))
              << sx << "," << sy << " to " << dx << "," << dy << ": " << x << "," << y;
    }
  }
  const NRECT r(1, 1, 2, 2);
  TypeParam dst(19, 4);
  EXPECT_TRUE(dst.Blt(&info, &src, &r));
  EXPECT_EQ(dst.PixelGet(2, 2), src.PixelGet(2, 2));
  EXPECT_FALSE(dst.Blt(static_cast<const CBltInfo<P>*>(nullptr), 0, 0, &src));
  EXPECT_FALSE(dst.Blt(&info, 0, 0, static_cast<const TypeParam*>(nullptr)));
}

TEST(Image8Blend, SpansOfThePolygonFills) {
  CImage8 img(6, 2);
  img.Fill(TBpp8{0});
  EXPECT_FALSE(img.DrawXLine(0, 5, -1, TBpp8{255}, 255));
  EXPECT_FALSE(img.DrawXLine(0, 5, 2, TBpp8{255}, 255));
  EXPECT_FALSE(img.DrawXLine(-9, -1, 0, TBpp8{255}, 255));
  EXPECT_FALSE(img.DrawXLine(6, 9, 0, TBpp8{255}, 255));
  EXPECT_FALSE(img.DrawXLineAA(0.5, 3.5, -1, TBpp8{255}, 255));
  EXPECT_FALSE(img.DrawXLineAA(0.5, 3.5, 2, TBpp8{255}, 255));
  EXPECT_TRUE(img.IsNull());
  if (!HasFill<TBpp8>(BLT_NORMAL)) GTEST_SKIP() << "8-bit fill kernels not linked yet";
  EXPECT_TRUE(img.DrawXLine(4, -3, 1, TBpp8{200}, 255));  // either order, clipped at 0
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img.PixelGet(x, 1).v, x <= 4 ? 200 : 0) << x;
  EXPECT_TRUE(img.DrawXLine(2, 99, 0, TBpp8{255}, 128));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img.PixelGet(x, 0).v, x >= 2 ? 128 : 0) << x;
  // Coverage 128 at the first pixel, full between, none at an end on a pixel boundary.
  EXPECT_TRUE(img.DrawXLineAA(3.0, 1.5, 1, TBpp8{0}, 255));
  const int expect[6] = {200, 99, 0, 200, 200, 0};  // 99 = Div255(200 x 127)
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img.PixelGet(x, 1).v, expect[x]) << x;
  EXPECT_TRUE(img.DrawXLineAA(-7.0, 0.0, 0, TBpp8{255}, 255));  // ends left of the row
  EXPECT_EQ(img.PixelGet(0, 0).v, 0);
}

// ---- Across depths ----

// Widening by 257 repeats each byte, so the bitwise filters commute with it: the 64-bit filter
// of widened pixels narrows back to the 32-bit filter.
TEST(ImageDepthsBlend, BitwiseFiltersAgreeThroughWidening) {
  const uint32_t pixels[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF0102u, 0x7F123456u, 0x01A5C3E7u};
  const uint32_t args[] = {0xFF000000u, 0x0F0F0F0Fu, 0x5A5A5A5Au};
  for (TFilterType kind : {FILTER_AND, FILTER_OR, FILTER_XOR, FILTER_NOT}) {
    for (uint32_t arg : args) {
      CImage32 narrow(5, 1);
      CImage64 wide(5, 1);
      for (int x = 0; x < 5; ++x) {
        narrow.PixelSet(x, 0, TBpp32::FromValue(pixels[x]));
        wide.PixelSet(x, 0, Bpp64(TBpp32::FromValue(pixels[x])));
      }
      narrow.Filter(kind, TBpp32::FromValue(arg));
      wide.Filter(kind, Bpp64(TBpp32::FromValue(arg)));
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(wide.PixelGet(x, 0), Bpp64(narrow.PixelGet(x, 0))) << int(kind) << " " << x;
        EXPECT_EQ(Bpp32(wide.PixelGet(x, 0)), narrow.PixelGet(x, 0));
      }
    }
  }
}

}  // namespace
}  // namespace kelm
