// The row-wise rectangle blit over plain, tiled and surface images, and the tile-aligned serial
// blit. The plain 32-bit image's own kernel blit (CImage32::Blt) is the reference that tiled
// blits must equal pixel for pixel.
#include "kelm/pixel/blt_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/blt_rect_tiled.h"
#include "tests/kelm/pixel/blt_rect_fixture.h"

namespace kelm {
namespace {

using namespace blt_rect_test;

template <class D, class S>
bool HasKernel(TBltType type) {
  CBltInfo<D> info;
  info.type = type;
  return GetBltFunc(&info, static_cast<const S*>(nullptr)) != nullptr;
}

CBltInfo<TBpp32> Record32(TBltType type, uint8_t opacity = 255) {
  CBltInfo<TBpp32> info;
  info.type = type;
  info.opacity = opacity;
  return info;
}

// ---- Differential: random rectangles between tiled and plain images ----

struct DiffCase {
  TBltType type;
  uint8_t opacity;
};

// Field by field: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const DiffCase& c, std::ostream* os) {
  *os << "type " << int(c.type) << " opacity " << int(c.opacity);
}

class BltRectDiff : public testing::TestWithParam<DiffCase> {};

TEST_P(BltRectDiff, TiledAndPlainEqualThePlainReference) {
  const DiffCase p = GetParam();
  ASSERT_TRUE((HasKernel<TBpp32, TBpp32>(p.type)));
  std::mt19937 rng(1234 + p.type * 7 + p.opacity);
  for (int round = 0; round < 8; ++round) {
    const int sw = 100 + int(rng() % 400), sh = 100 + int(rng() % 300);
    const int dw = 100 + int(rng() % 400), dh = 100 + int(rng() % 300);
    CImageTile32 ts, td;
    ts.Resize(sw, sh);
    td.Resize(dw, dh);
    FillRandom(ts, rng);
    FillRandom(td, rng);
    CImage32 ps, pd, reference;
    ToPlain(ts, ps);
    ToPlain(td, pd);
    ToPlain(td, reference);
    CImageViewWin32 view(dw, dh);
    view.Blt(0, 0, &pd);

    for (int k = 0; k < 6; ++k) {
      const int sx = int(rng() % (sw + 80)) - 40, sy = int(rng() % (sh + 80)) - 40;
      const int w = int(rng() % 300), h = int(rng() % 300);
      const int dx = int(rng() % (dw + 80)) - 40, dy = int(rng() % (dh + 80)) - 40;
      CBltInfo<TBpp32> ref = Record32(p.type, p.opacity);
      const bool expect = reference.Blt(&ref, dx, dy, &ps, sx, sy, w, h);

      CBltInfo<TBpp32> a = Record32(p.type, p.opacity);
      EXPECT_EQ(BltRect(&a, td, dx, dy, ts, sx, sy, w, h), expect);
      CBltInfo<TBpp32> b = Record32(p.type, p.opacity);
      b.cacheSlot = 5;
      EXPECT_EQ(BltRect(&b, pd, dx, dy, ts, sx, sy, w, h), expect);
      CBltInfo<TBpp32> c = Record32(p.type, p.opacity);
      EXPECT_EQ(BltRect(&c, view, dx, dy, ts, sx, sy, w, h), expect);
      // Skipped empty rows are the only difference the record may show.
      if (!SkipableOp(p.type)) {
        EXPECT_EQ(a.dirty, b.dirty);
      }
    }
    ASSERT_EQ(Snapshot(td), Snapshot(reference)) << "round " << round;
    ASSERT_EQ(Snapshot(pd), Snapshot(reference)) << "round " << round;
    ASSERT_EQ(Snapshot(view), Snapshot(reference)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BltRectDiff,
                         testing::Values(DiffCase{BLT_COPY, 255}, DiffCase{BLT_NORMAL, 255},
                                         DiffCase{BLT_NORMAL_DA, 255},
                                         DiffCase{BLT_NORMAL_DA, 97}, DiffCase{BLT_MUL_DA, 200},
                                         DiffCase{BLT_SCREEN, 255}, DiffCase{BLT_SUB_ALPHA, 255}),
                         [](const auto& info) {
                           return std::string(BltKernelName(info.param.type)) + "_" +
                                  std::to_string(info.param.opacity);
                         });

// Spans that lie inside one cell are read from the tile in place; next to them the spans on a
// cell's last column or row, at the image's right edge, over a flat cell and across a seam, for
// sources of 32 and 8 bits; spans down through cell rows (tile to tile, tile to flat cell) find
// each cell row's own tile. The same pixels as a plain source, where every row is its own.
template <class ST>
void ExpectCellSpansMatchPlain(TBltType type, uint8_t opacity) {
  struct Span {
    int sx, sy, w, h;
  };
  static constexpr Span kSpans[] = {{128, 0, 128, 128}, {130, 100, 20, 40}, {255, 5, 1, 3},
                                    {0, 0, 1, 1},       {256, 250, 44, 50}, {120, 10, 16, 5},
                                    {3, 127, 100, 2},   {0, 0, 300, 300},   {10, 100, 50, 60}};
  std::mt19937 rng(77 + type);
  CImageTile<ST, 128> ts;
  ts.Resize(300, 300);
  FillRandom(ts, rng);
  ts.SetTileColor(0, 1, RandomPixel<typename ST::Pixel>(rng));
  ST ps;
  ToPlain(ts, ps);
  for (const Span& c : kSpans) {
    CImage32 got(310, 310), want(310, 310);
    FillRandomPlain(want, rng);
    got.Blt(0, 0, &want);
    CBltInfo<TBpp32> a = Record32(type, opacity), b = Record32(type, opacity);
    a.color = b.color = TBpp32::FromValue(0xC0306090u);
    EXPECT_EQ(BltRect(&a, got, 7, 3, ts, c.sx, c.sy, c.w, c.h),
              BltRect(&b, want, 7, 3, ps, c.sx, c.sy, c.w, c.h));
    EXPECT_EQ(Snapshot(got), Snapshot(want)) << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
  }
}

TEST(BltRect, SpansInsideOneCellEqualThePlainSource) {
  for (const TBltType type : {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA, BLT_MUL_DA}) {
    SCOPED_TRACE(BltKernelName(type));
    ExpectCellSpansMatchPlain<CImage32>(type, 255);
    ExpectCellSpansMatchPlain<CImage32>(type, 97);
    if (HasKernel<TBpp32, TBpp8>(type)) ExpectCellSpansMatchPlain<CImage8>(type, 200);
  }
}

TEST(BltRect, PlainSourceIntoTiledEqualsPlainReference) {
  std::mt19937 rng(77);
  CImage32 src(300, 200);
  FillRandomPlain(src, rng);
  CImageTile32 td;
  td.Resize(500, 400);
  FillRandom(td, rng);
  CImage32 reference;
  ToPlain(td, reference);
  for (const TBltType type : {BLT_COPY, BLT_NORMAL_DA}) {
    CBltInfo<TBpp32> a = Record32(type), r = Record32(type);
    EXPECT_TRUE(BltRect(&a, td, 100, 60, src, 0, 0, 300, 200));
    EXPECT_TRUE(reference.Blt(&r, 100, 60, &src, 0, 0, 300, 200));
  }
  EXPECT_EQ(Snapshot(td), Snapshot(reference));
}

// ---- Record: dirty and row position ----

TEST(BltRect, DirtyReachesTwoPixelsPastEachRow) {
  CImage32 src(64, 64), dst(64, 64);
  src.Fill(TBpp32::FromValue(0xFF102030u));
  CBltInfo<TBpp32> info = Record32(BLT_COPY);
  ASSERT_TRUE(BltRect(&info, dst, 10, 5, src, 0, 0, 16, 1));
  EXPECT_EQ(info.dirty, NRECT(10, 5, 18, 1));
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.y, 5);

  CBltInfo<TBpp32> second = Record32(BLT_COPY);
  ASSERT_TRUE(BltRect(&second, dst, 5, 7, src, 0, 0, 10, 3));
  EXPECT_EQ(second.dirty, NRECT(5, 7, 12, 3));
}

TEST(BltRect, NothingLeftAfterClippingReturnsFalseUntouched) {
  CImageTile32 src, dst;
  src.Resize(200, 200);
  dst.Resize(200, 200);
  src.SetTileColor(0, 0, TBpp32::FromValue(0xFFFFFFFFu));
  struct Case {
    int dx, dy, sx, sy, w, h;
  };
  for (const Case c : {Case{0, 0, 200, 0, 10, 10}, Case{0, 0, -20, 0, 10, 10},
                       Case{300, 0, 0, 0, 10, 10}, Case{0, 0, 0, 0, 0, 10},
                       Case{0, 0, 0, 0, 10, 0}}) {
    CBltInfo<TBpp32> info = Record32(BLT_COPY);
    info.x = 99;
    EXPECT_FALSE(BltRect(&info, dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h));
    EXPECT_TRUE(info.dirty.IsNull());
    EXPECT_EQ(info.x, 99);
  }
  EXPECT_EQ(TileCount(dst), 0);
}

TEST(BltRect, NegativeSourceXMovesTheDestinationAlong) {
  CImage8 src(10, 1), dst(20, 1);
  for (int x = 0; x < 10; ++x) src.PixelSet(x, 0, TBpp8{uint8_t(x + 1)});
  dst.Fill(TBpp8{});
  CBltInfo<TBpp8> info;
  info.type = BLT_COPY;
  ASSERT_TRUE(BltRect(&info, dst, 5, 0, src, -3, 0, 8, 1));
  // Source pixels 0..4 land where they would have without clipping: 8..12.
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(dst.PixelGet(x, 0).v, x >= 8 && x <= 12 ? x - 7 : 0) << x;
  }
}

// ---- Row caches ----

TEST(BltRect, SlotsOutsideTheCachesBlitNothing) {
  CImageTile32 src, dst;
  src.Resize(300, 300);
  dst.Resize(300, 300);
  src.SetTileColor(1, 1, TBpp32::FromValue(0xFF00FF00u));
  struct Case {
    int slot;
    bool blits;
  };
  for (const Case c : {Case{-1, true}, Case{0, true}, Case{15, true}, Case{16, false},
                       Case{-2, false}}) {
    CImageTile32 d;
    d.Resize(300, 300);
    CBltInfo<TBpp32> info = Record32(BLT_COPY);
    info.cacheSlot = c.slot;
    EXPECT_TRUE(BltRect(&info, d, 0, 0, src, 0, 0, 300, 300)) << c.slot;
    EXPECT_EQ(d.PixelGet(200, 200).Value(), c.blits ? 0xFF00FF00u : 0u) << c.slot;
    EXPECT_EQ(info.dirty.IsNull(), !c.blits) << c.slot;
  }
}

TEST(BltRect, SkippableKernelPassesOverEmptySourceRows) {
  CImageTile32 src, dst;
  src.Resize(256, 256);
  dst.Resize(256, 256);
  src.SetTileColor(0, 1, TBpp32::FromValue(0x80FF0000u));  // rows 128..255, columns 0..127
  CBltInfo<TBpp32> normal = Record32(BLT_NORMAL_DA);
  ASSERT_TRUE(BltRect(&normal, dst, 0, 0, src, 0, 0, 256, 256));
  EXPECT_EQ(normal.dirty, NRECT(0, 128, 258, 128));
  EXPECT_EQ(dst.Tile(0, 0), nullptr);
  EXPECT_EQ(dst.Tile(1, 0), nullptr);

  // Copy is not skippable: the empty rows are copied over what was there.
  CImageTile32 filled;
  filled.Resize(256, 256);
  filled.SetTileColor(0, 0, TBpp32::FromValue(0xFF123456u));
  CBltInfo<TBpp32> copy = Record32(BLT_COPY);
  ASSERT_TRUE(BltRect(&copy, filled, 0, 0, src, 0, 0, 256, 256));
  EXPECT_EQ(copy.dirty, NRECT(0, 0, 258, 256));
  EXPECT_EQ(filled.PixelGet(5, 5).Value(), 0u);
  EXPECT_EQ(filled.PixelGet(5, 200).Value(), 0x80FF0000u);
}

// Whether a source row has colour is asked once a cell row (rows over cells that hold nothing
// are passed over at once): the same pixels, answer and dirty rectangle as the rectangle blitted
// one row at a time, for rectangles that start and end inside cell rows, over sources whose
// cells are empty in every arrangement.
TEST(BltRect, EmptyCellRowsPassedAtOnceEqualRowByRow) {
  struct Rect {
    int sx, sy, w, h, dx, dy;
  };
  static constexpr Rect kRects[] = {{0, 0, 300, 400, 0, 0},     {5, 100, 290, 200, 3, 7},
                                    {130, 127, 100, 130, 0, 0}, {0, 129, 128, 254, 10, -20},
                                    {260, 1, 40, 383, -5, 2},   {0, 255, 300, 2, 0, 0},
                                    {129, 383, 1, 17, 0, 0}};
  std::mt19937 rng(4242);
  for (int round = 0; round < 6; ++round) {
    CImageTile32 src;
    src.Resize(300, 400);  // three columns and four rows of cells
    FillRandom(src, rng);
    for (int r = 0; r < src.Rows(); ++r)
      for (int c = 0; c < src.Columns(); ++c)
        if (rng() % 2 == 0) src.ClearTile(c, r);
    for (const TBltType type : {BLT_NORMAL_DA, BLT_NORMAL, BLT_MUL_DA}) {
      for (const Rect& c : kRects) {
        CImage32 whole(320, 420), rows(320, 420);
        FillRandomPlain(whole, rng);
        rows.Blt(0, 0, &whole);
        CBltInfo<TBpp32> a = Record32(type, 200), b = Record32(type, 200);
        const bool wholeDrew = BltRect(&a, whole, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h);
        bool rowsDrew = false;
        for (int y = 0; y < c.h; ++y)
          rowsDrew |= BltRect(&b, rows, c.dx, c.dy + y, src, c.sx, c.sy + y, c.w, 1);
        SCOPED_TRACE(testing::Message() << BltKernelName(type) << " round " << round << " at "
                                        << c.sx << "," << c.sy << " " << c.w << "x" << c.h);
        EXPECT_EQ(wholeDrew, rowsDrew);
        EXPECT_EQ(a.dirty, b.dirty);
        EXPECT_EQ(Snapshot(whole), Snapshot(rows));
      }
    }
  }
}

// Blitting a tiled image onto itself reads the source through its own buffer: the result is
// that of a blit from an untouched copy, whichever way the rectangles overlap. The dirty
// rectangle holds every row blitted, also when the rows are walked upward (the first case).
TEST(BltRect, SameImageAsSourceAndDestination) {
  struct Case {
    int dx, dy, sx, sy, w, h;
    NRECT dirty;  // the clipped rectangle, two pixels wider
  };
  for (const Case c : {Case{3, 40, 0, 0, 250, 200, NRECT(3, 40, 252, 200)},
                       Case{0, 0, 20, 37, 250, 200, NRECT(0, 0, 252, 200)},
                       Case{-10, 5, 0, 0, 300, 300, NRECT(0, 5, 292, 255)},
                       Case{130, 0, 0, 0, 200, 50, NRECT(130, 0, 172, 50)}}) {
    std::mt19937 rng(c.dx * 31 + c.dy);
    CImageTile32 img;
    img.Resize(300, 260);
    FillRandom(img, rng);
    CImage32 snapshot, reference;
    ToPlain(img, snapshot);
    ToPlain(img, reference);
    CBltInfo<TBpp32> r = Record32(BLT_NORMAL_DA);
    reference.Blt(&r, c.dx, c.dy, &snapshot, c.sx, c.sy, c.w, c.h);
    CBltInfo<TBpp32> info = Record32(BLT_NORMAL_DA);
    BltRect(&info, img, c.dx, c.dy, img, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(Snapshot(img), Snapshot(reference)) << c.dx << "," << c.dy;
    EXPECT_EQ(info.dirty, c.dirty) << c.dx << "," << c.dy;

    CImage32 plain;
    ToPlain(img, plain);  // any content; the plain path must also read a copy
    CImage32 plainSnap(plain), plainRef(plain);
    CBltInfo<TBpp32> pr = Record32(BLT_NORMAL_DA), pi = Record32(BLT_NORMAL_DA);
    plainRef.Blt(&pr, c.dx, c.dy, &plainSnap, c.sx, c.sy, c.w, c.h);
    BltRect(&pi, plain, c.dx, c.dy, plain, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(Snapshot(plain), Snapshot(plainRef)) << c.dx << "," << c.dy;
    EXPECT_EQ(pi.dirty, c.dirty) << c.dx << "," << c.dy;
  }
}

// ---- Masks ----

// A 16-bit mask with value f everywhere, as a tile (tiled) or as a flat cell.
void MaskOf(CImageTile16& m, int w, int h, uint16_t f, bool asTile) {
  m.Resize(w, h);
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Columns(); ++c) {
      m.SetTileColor(c, r, TBpp16{f});
      if (asTile) m.TileAlloc(c, r);
    }
  }
}

struct MaskCase {
  uint16_t f;
  uint32_t before;
  uint32_t after;
};

TEST(BltRectMask, ThinsEachDepthByItsRule) {
  ASSERT_TRUE((HasKernel<TBpp32, TBpp32>(BLT_COPY)));
  // 32-bit (alpha, 8-bit rule), and 8-bit values.
  const MaskCase cases8[] = {{0xFFFF, 255, 0}, {0x8000, 255, 127}, {0xFF00, 255, 0},
                             {0xFF00, 128, 0}, {0x00FF, 200, 200}, {0, 77, 77},
                             {0x4000, 100, 100 - Div255(64 * 100)}};
  for (const bool asTile : {false, true}) {
    for (const MaskCase& c : cases8) {
      CImageTile16 mask;
      MaskOf(mask, 300, 300, c.f, asTile);
      CBltRectMask list;
      list.masks.push_back({&mask, 0, 0});

      CImageTile32 s32;
      s32.Resize(200, 200);
      s32.SetTileColor(0, 0, TBpp32::FromValue((c.before << 24) | 0x123456u));
      CImage32 d32(200, 200);
      CBltInfo<TBpp32> i32 = Record32(BLT_COPY);
      BltRect(&i32, d32, 0, 0, s32, 0, 0, 10, 10, &list);
      EXPECT_EQ(d32.PixelGet(3, 3).a, c.after) << c.f << " " << c.before;
      EXPECT_EQ(d32.PixelGet(3, 3).Value() & 0xFFFFFFu, 0x123456u);
      EXPECT_EQ(s32.PixelGet(3, 3).a, c.before) << "the source itself is never changed";

      CImageTile8 s8;
      s8.Resize(200, 200);
      s8.SetTileColor(0, 0, TBpp8{uint8_t(c.before)});
      CImage8 d8(200, 200);
      CBltInfo<TBpp8> i8;
      i8.type = BLT_COPY;
      BltRect(&i8, d8, 0, 0, s8, 0, 0, 10, 10, &list);
      EXPECT_EQ(d8.PixelGet(3, 3).v, c.after) << c.f << " " << c.before;
    }
  }
  // 16-bit values and 64-bit alpha.
  const MaskCase cases16[] = {{0xFFFF, 65535, 0}, {0xFFFF, 40000, 0}, {0x8000, 65535, 32767},
                              {0x8000, 1000, uint32_t(1000 - Div65535(0x8000ull * 1000))},
                              {0, 5, 5}};
  for (const MaskCase& c : cases16) {
    CImageTile16 mask;
    MaskOf(mask, 300, 300, c.f, true);
    CBltRectMask list;
    list.masks.push_back({&mask, 0, 0});
    CImageTile16 s16;
    s16.Resize(200, 200);
    s16.SetTileColor(0, 0, TBpp16{uint16_t(c.before)});
    CImage16 d16(200, 200);
    CBltInfo<TBpp16> i16;
    i16.type = BLT_COPY;
    BltRect(&i16, d16, 0, 0, s16, 0, 0, 10, 10, &list);
    EXPECT_EQ(d16.PixelGet(3, 3).v, c.after) << c.f << " " << c.before;

    CImageTile64 s64;
    s64.Resize(200, 200);
    s64.SetTileColor(0, 0, TBpp64::FromValue((uint64_t{c.before} << 48) | 0x111122223333ull));
    CImageTile64 d64;
    d64.Resize(200, 200);
    CBltInfo<TBpp64> i64;
    i64.type = BLT_COPY;
    BltRect(&i64, d64, 0, 0, s64, 0, 0, 10, 10, &list);
    EXPECT_EQ(d64.PixelGet(3, 3).a, c.after) << c.f << " " << c.before;
  }
  // 1-bit: cleared from 0x8000 on.
  for (const MaskCase& c : {MaskCase{0x7FFF, 1, 1}, MaskCase{0x8000, 1, 0}, MaskCase{0, 1, 1}}) {
    CImageTile16 mask;
    MaskOf(mask, 300, 300, c.f, true);
    CBltRectMask list;
    list.masks.push_back({&mask, 0, 0});
    CImageTile1 s1;
    s1.Resize(200, 200);
    s1.SetTileColor(0, 0, TBpp1{1});
    CImage1 d1(200, 200);
    d1.Fill(TBpp1{});
    CBltInfo<TBpp1> i1;
    i1.type = BLT_COPY;
    BltRect(&i1, d1, 0, 0, s1, 3, 0, 20, 10, &list);
    EXPECT_EQ(d1.PixelGet(7, 3).v, c.after) << c.f;
  }
}

TEST(BltRectMask, OffsetsOutsidePixelsAndCompounding) {
  CImageTile16 left;  // erases only its own 100 columns
  left.Resize(100, 300);
  for (int r = 0; r < left.Rows(); ++r) left.SetTileColor(0, r, TBpp16{0xFFFF});
  CImageTile16 half;
  MaskOf(half, 300, 300, 0x8000, false);

  CImageTile32 src;
  src.Resize(256, 64);
  for (int c = 0; c < 2; ++c) src.SetTileColor(c, 0, TBpp32::FromValue(0xFF0000FFu));
  auto run = [&](const CBltRectMask* list) {
    CImage32 d(256, 64);
    d.Fill(TBpp32{});
    CBltInfo<TBpp32> info = Record32(BLT_COPY);
    BltRect(&info, d, 0, 0, src, 0, 0, 256, 64, list);
    return d;
  };
  // Source x 0..255 reads mask x -50..205: only 50..149 fall on the mask's columns 0..99.
  CBltRectMask shifted;
  shifted.masks.push_back({&left, -50, 0});
  CImage32 a = run(&shifted);
  EXPECT_EQ(a.PixelGet(49, 10).a, 255);
  EXPECT_EQ(a.PixelGet(50, 10).a, 0);
  EXPECT_EQ(a.PixelGet(149, 10).a, 0);
  EXPECT_EQ(a.PixelGet(150, 10).a, 255);

  // Below the mask (y offset past its height) nothing happens.
  CBltRectMask below;
  below.masks.push_back({&left, 0, 400});
  EXPECT_EQ(run(&below).PixelGet(10, 10).a, 255);

  // Two half masks compound: 255 -> 127 -> 127 - Div255(128 x 127) = 64.
  CBltRectMask twice;
  twice.masks.push_back({&half, 0, 0});
  twice.masks.push_back({nullptr, 0, 0});
  twice.masks.push_back({&half, 0, 0});
  EXPECT_EQ(run(&twice).PixelGet(200, 20).a, 127 - Div255(128 * 127));

  // A plain source ignores the masks.
  CImage32 plain(64, 64);
  plain.Fill(TBpp32::FromValue(0xFF0000FFu));
  CImage32 d(64, 64);
  CBltInfo<TBpp32> info = Record32(BLT_COPY);
  BltRect(&info, d, 0, 0, plain, 0, 0, 64, 64, &twice);
  EXPECT_EQ(d.PixelGet(20, 20).a, 255);
}

// ---- Other depths and the screen surface ----

TEST(BltRect, SingleChannelAndBitSourcesOntoTheSurface) {
  ASSERT_TRUE((HasKernel<TBpp32, TBpp8>(BLT_NORMAL)));
  CImageTile8 cover;
  cover.Resize(300, 300);
  cover.SetTileColor(1, 1, TBpp8{255});
  CImageViewWin32 view(300, 300);
  view.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CBltInfo<TBpp32> info = Record32(BLT_NORMAL);
  info.color = TBpp32::FromValue(0xFF0000FFu);
  ASSERT_TRUE(BltRect(&info, view, 0, 0, cover, 0, 0, 300, 300));
  EXPECT_EQ(view.PixelGet(200, 200).Value(), 0xFF0000FFu);
  EXPECT_EQ(view.PixelGet(10, 10).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(info.dirty, NRECT(0, 128, 302, 128));

  // 1-bit tiled into 1-bit plain, across the byte and tile seams.
  CImageTile1 bits;
  bits.Resize(300, 10);
  for (int x = 120; x < 140; x += 3) bits.PixelSet(x, 4, TBpp1{1});
  CImage1 plain(300, 10);
  plain.Fill(TBpp1{});
  CBltInfo<TBpp1> copy;
  copy.type = BLT_COPY;
  ASSERT_TRUE(BltRect(&copy, plain, 5, 0, bits, 0, 0, 290, 10));
  for (int x = 0; x < 300; ++x) {
    EXPECT_EQ(plain.PixelGet(x, 4).v, x >= 125 && x < 145 && (x - 125) % 3 == 0 ? 1 : 0) << x;
  }
}

// ---- Tile-aligned serial blit ----

TEST(BltRectTiled, MisalignedPositionsAreRefused) {
  CImageTile32 src, dst;
  src.Resize(256, 256);
  dst.Resize(256, 256);
  src.SetTileColor(0, 0, TBpp32::FromValue(0xFFFFFFFFu));
  const NRECT all(0, 0, 256, 256);
  CBltInfo<TBpp32> info = Record32(BLT_COPY);
  EXPECT_FALSE(BltRectTiled(&info, dst, 64, 0, src, &all));
  EXPECT_FALSE(BltRectTiled(&info, dst, 0, 1, src, &all));
  EXPECT_FALSE(BltRectTiled(&info, dst, 0, 0, src, nullptr));
  EXPECT_EQ(TileCount(dst), 0);
  const NRECT none;
  EXPECT_TRUE(BltRectTiled(&info, dst, 0, 0, src, &none));
  EXPECT_EQ(TileCount(dst), 0);
}

TEST(BltRectTiled, EqualsTheRowBlitAtAlignedOffsets) {
  struct Case {
    int x, y;
    NRECT r;
    TBltType type;
  };
  const Case cases[] = {
      {0, 0, NRECT(0, 0, 384, 300), BLT_NORMAL_DA},
      {-128, 0, NRECT(0, 0, 384, 300), BLT_NORMAL_DA},  // every cell one column to the left
      {128, 256, NRECT(10, 20, 300, 200), BLT_COPY},
      {0, 128, NRECT(-50, -10, 600, 500), BLT_COPY},    // past the source grid: its clear colour
      {256, 0, NRECT(130, 5, 100, 250), BLT_MUL_DA},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(c.x * 3 + c.y + c.r.x);
    CImageTile32 src, dst;
    src.Resize(384, 300);
    dst.Resize(520, 600);
    FillRandom(src, rng);
    FillRandom(dst, rng);
    CImage32 ps, reference;
    ToPlain(src, ps);
    ToPlain(dst, reference);
    // The rectangle clipped to the source, placed at (x, y) + its own position.
    CBltInfo<TBpp32> ref = Record32(c.type);
    reference.Blt(&ref, c.x + c.r.x, c.y + c.r.y, &ps, c.r.x, c.r.y, c.r.width, c.r.height);
    CBltInfo<TBpp32> info = Record32(c.type);
    ASSERT_TRUE(BltRectTiled(&info, dst, c.x, c.y, src, &c.r));
    EXPECT_TRUE(info.dirty.IsNull());
    if (c.r.x >= 0 && c.r.y >= 0) {
      EXPECT_EQ(Snapshot(dst), Snapshot(reference)) << c.x << "," << c.y;
    } else {
      // Source rows -10..-1 lie above the source grid and read as its clear colour (0): the
      // copy kernel writes that over destination rows 118..127.
      for (int y = 118; y < 128; ++y) EXPECT_EQ(dst.PixelGet(5, y).Value(), 0u) << y;
      EXPECT_NE(dst.Tile(0, 0), nullptr);
    }
  }
}

TEST(BltRectTiled, EmptyWholeCellsAreSkippedPartCellsAreNot) {
  CImageTile32 src, dst;
  src.Resize(512, 256);
  dst.Resize(512, 256);
  src.SetTileColor(1, 0, TBpp32::FromValue(0xFFFF0000u));
  // Cell 0 wholly covered and empty; cell 1 flat red; cell 2 covered in part and empty.
  const NRECT r(0, 0, 300, 128);
  CBltInfo<TBpp32> normal = Record32(BLT_NORMAL_DA);
  ASSERT_TRUE(BltRectTiled(&normal, dst, 0, 0, src, &r));
  EXPECT_EQ(dst.Tile(0, 0), nullptr);
  EXPECT_NE(dst.Tile(1, 0), nullptr) << "the serial form never folds";
  EXPECT_NE(dst.Tile(2, 0), nullptr);
  EXPECT_EQ(dst.Tile(3, 0), nullptr);
  EXPECT_EQ(dst.PixelGet(200, 100).Value(), 0xFFFF0000u);
  // The record holds the source position of the last row blitted.
  EXPECT_EQ(normal.x, 256);
  EXPECT_EQ(normal.y, 127);

  CImageTile32 copied;
  copied.Resize(512, 256);
  CBltInfo<TBpp32> copy = Record32(BLT_COPY);
  ASSERT_TRUE(BltRectTiled(&copy, copied, 0, 0, src, &r));
  EXPECT_NE(copied.Tile(0, 0), nullptr) << "copy is not skippable";

  // Destination cells beyond the destination grid are skipped without error.
  CImageTile32 small;
  small.Resize(128, 128);
  CBltInfo<TBpp32> far = Record32(BLT_COPY);
  EXPECT_TRUE(BltRectTiled(&far, small, 0, 0, src, &r));
  EXPECT_EQ(TileCount(small), 1);
}

TEST(BltRectTiled, OtherDepthPairs) {
  std::mt19937 rng(5);
  CImageTile8 src8;
  src8.Resize(300, 300);
  FillRandom(src8, rng);
  CImageTile64 dst64;
  dst64.Resize(300, 300);
  CImageTile64 ref64;
  ref64.Resize(300, 300);
  const NRECT all(0, 0, 300, 300);
  CBltInfo<TBpp64> a, b;
  a.type = b.type = BLT_NORMAL_DA;
  a.color = b.color = TBpp64::FromValue(0xFFFF800040002000ull);
  ASSERT_TRUE(BltRectTiled(&a, dst64, 0, 0, src8, &all));
  ASSERT_TRUE(BltRect(&b, ref64, 0, 0, src8, 0, 0, 300, 300));
  EXPECT_EQ(Snapshot(dst64), Snapshot(ref64));

  CImageTile16 src16;
  src16.Resize(300, 300);
  FillRandom(src16, rng);
  CImageTile8 dst8, ref8;
  dst8.Resize(300, 300);
  ref8.Resize(300, 300);
  CBltInfo<TBpp8> c, d;
  c.type = d.type = BLT_NORMAL;
  ASSERT_TRUE(BltRectTiled(&c, dst8, 0, 0, src16, &all));
  ASSERT_TRUE(BltRect(&d, ref8, 0, 0, src16, 0, 0, 300, 300));
  EXPECT_EQ(Snapshot(dst8), Snapshot(ref8));
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// 1-bit rows have no Normal kernel and fall back to a copy, which clears the destination under
// an empty source: rows are skipped only when the kernel that really runs leaves them alone.
TEST(BltRect, OneBitFallbackCopyIsNotSkippedOverAnEmptySource) {
  CImageTile1 src;
  src.Resize(64, 8);  // flat and empty
  CImage1 dst(64, 8);
  dst.Fill(TBpp1{1});
  CBltInfo<TBpp1> info;
  info.type = BLT_NORMAL;
  ASSERT_TRUE(BltRect(&info, dst, 0, 0, src, 0, 0, 64, 8));
  // The same rows through the selected kernel directly.
  CImage1 expect(64, 8);
  expect.Fill(TBpp1{1});
  const auto fn = GetBltFunc(&info, static_cast<const TBpp1*>(nullptr));
  CImage1 zero(64, 1);
  zero.Fill(TBpp1{});
  for (int y = 0; y < 8; ++y) Blt(&info, fn, zero.PixelAddress(0, 0), 0, expect.PixelAddress(0, y), 0, 64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(dst.PixelGet(x, y).v, expect.PixelGet(x, y).v) << x << "," << y;
  }
}

}  // namespace
}  // namespace kelm
