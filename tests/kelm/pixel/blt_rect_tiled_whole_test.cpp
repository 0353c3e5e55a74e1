// The whole-tile run of the tile-aligned blit: one kernel call over a whole cell must give the
// bytes of the row loop (BlitCellRows) for every pair, every kernel route, opacity and linear
// light, and must not be taken where the texture or the falloff make the result depend on the
// position (a texture of 13 x 7 and a falloff centred in the cell would come out differently over
// one long run). Then the aligned blit as a whole against the row-cache blit on random
// rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_rect_tiled.h"
#include "tests/kelm/pixel/blt_rect_fixture.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using namespace blt_rect_test;
using namespace blt_tiled_detail;

template <class T>
std::vector<uint8_t> TileBytes(const T* t) {
  const auto* p = reinterpret_cast<const uint8_t*>(t->Pixels());
  return std::vector<uint8_t>(p, p + size_t(t->BytesPerRow()) * size_t(t->Height()));
}

enum class Record { kPlain, kHalfOpacity, kLinear, kTexture, kFalloff };

// A record of the type and kind in random colours; the texture and the falloff are the test's.
template <class DP>
CBltInfo<DP> MakeRecord(int type, Record kind, std::mt19937& rng, CImage8* texture, CAirBrushTable* falloff) {
  CBltInfo<DP> info;
  info.type = TBltType(type);
  info.color = RandomPixel<DP>(rng);
  info.keyColor = RandomPixel<DP>(rng);
  if (kind == Record::kHalfOpacity) info.opacity = TBltChannel<DP>(info.opacity / 5 * 3);
  info.linear = kind == Record::kLinear;
  if (kind == Record::kTexture) {
    info.texture = texture;
    info.textureX = 5;
  }
  if (kind == Record::kFalloff) info.falloff = falloff;
  return info;
}

// Every route of the pair (types -1 .. 72 cover the fallback on both sides) under each record
// kind: BlitCell on one copy of a random destination tile, BlitCellRows on another.
template <class DT, class ST>
void ExpectWholeCellEqualsRows(uint32_t seed) {
  using DP = typename DT::Pixel;
  using SP = typename ST::Pixel;
  std::mt19937 rng(seed);
  CImageTile<ST, 128> src;
  src.Resize(128, 128);
  FillRandom(src, rng, true);
  CImageTile<DT, 128> dst;
  dst.Resize(128, 128);
  FillRandom(dst, rng, true);
  const ST* st = src.Tile(0, 0);
  ASSERT_NE(st, nullptr);
  ASSERT_NE(dst.Tile(0, 0), nullptr);
  const std::vector<uint8_t> before = TileBytes(dst.Tile(0, 0));

  CImage8 texture(13, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) texture.PixelSet(x, y, TBpp8{uint8_t(rng())});
  }
  CAirBrushTable falloff;
  falloff.Create(90, 255, 0, 1.0);

  const NRECT whole(0, 0, kTile, kTile);
  const int originX = 256, originY = 384;  // the falloff's centre lies inside the cell
  falloff.centerIX = originX + 60;
  falloff.centerIY = originY + 70;
  for (const Record kind : {Record::kPlain, Record::kHalfOpacity, Record::kLinear,
                            Record::kTexture, Record::kFalloff}) {
    // Under valgrind every third type, from an offset that the pairs' seeds take in turn.
    const int typeStep = testing_memcheck::MemcheckStep(74, 25);
    for (int type = -1 + int(seed) % typeStep; type <= 72; type += typeStep) {
      const CBltInfo<DP> info = MakeRecord<DP>(type, kind, rng, &texture, &falloff);
      const auto fn = GetBltFunc(&info, static_cast<const SP*>(nullptr));

      DT* t = dst.Tile(0, 0);
      std::memcpy(t->Pixels(), before.data(), before.size());
      CBltInfo<DP> rows = info;
      BlitCellRows(&rows, fn, st, SP{}, t, originX, originY, whole);
      const std::vector<uint8_t> want = TileBytes(t);

      std::memcpy(t->Pixels(), before.data(), before.size());
      CBltInfo<DP> once = info;
      BlitCell(&once, fn, st, SP{}, t, originX, originY, whole);
      ASSERT_TRUE(TileBytes(t) == want) << "type " << type << " record " << int(kind);
      EXPECT_EQ(once.x, rows.x);
      EXPECT_EQ(once.y, rows.y);
    }
  }
}

TEST(BltRectTiledWholeCell, OneRunPerTileEqualsTheRowLoop) {
  ExpectWholeCellEqualsRows<CImage64, CImage8>(1);
  ExpectWholeCellEqualsRows<CImage32, CImage8>(2);
  ExpectWholeCellEqualsRows<CImage8, CImage8>(3);
  ExpectWholeCellEqualsRows<CImage16, CImage8>(4);
  ExpectWholeCellEqualsRows<CImage1, CImage8>(5);
  ExpectWholeCellEqualsRows<CImage64, CImage16>(6);
  ExpectWholeCellEqualsRows<CImage32, CImage16>(7);
  ExpectWholeCellEqualsRows<CImage16, CImage16>(8);
  ExpectWholeCellEqualsRows<CImage8, CImage16>(9);
  ExpectWholeCellEqualsRows<CImage1, CImage16>(10);
  ExpectWholeCellEqualsRows<CImage64, CImage64>(11);
  ExpectWholeCellEqualsRows<CImage32, CImage64>(12);
  ExpectWholeCellEqualsRows<CImage8, CImage64>(13);
  ExpectWholeCellEqualsRows<CImage32, CImage32>(14);
}

// The table route of an 8-bit source onto a 32-bit cell of one colour against the usual route
// (the tile made and the kernel run over it), for every type and record kind: a flat cell, a
// tile of one colour, and tiles whose colour breaks in some row (first, second, middle, last;
// at the row's start or further on), where the kernel must take over from that row. Texture and
// falloff make the result depend on the position: the table route must decline and leave the
// cell as it was.
TEST(BltRectTiledWholeCell, UniformDestinationCellsEqualTheKernel) {
  struct Case {
    bool flat;
    int breakRow, breakColumn;  // breakRow < 0: one colour throughout
  };
  const Case cases[] = {{true, -1, 0}, {false, -1, 0}, {false, 0, 0},   {false, 0, 100},
                        {false, 1, 0}, {false, 77, 5}, {false, 127, 127}};
  std::mt19937 rng(41);
  CImageTile<CImage8, 128> src;
  src.Resize(128, 128);
  FillRandom(src, rng, true);
  const CImage8* st = src.Tile(0, 0);
  ASSERT_NE(st, nullptr);
  CImage8 texture(13, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) texture.PixelSet(x, y, TBpp8{uint8_t(rng())});
  }
  CAirBrushTable falloff;
  falloff.Create(90, 255, 0, 1.0);
  const int originX = 256, originY = 384;
  falloff.centerIX = originX + 60;
  falloff.centerIY = originY + 70;
  const NRECT whole(0, 0, kTile, kTile);
  const int typeStep = testing_memcheck::MemcheckStep(74, 25);
  for (const Case& c : cases) {
    for (const Record kind : {Record::kPlain, Record::kHalfOpacity, Record::kLinear,
                              Record::kTexture, Record::kFalloff}) {
      for (int type = -1; type <= 72; type += typeStep) {
        const CBltInfo<TBpp32> info = MakeRecord<TBpp32>(type, kind, rng, &texture, &falloff);
        const auto fn = GetBltFunc(&info, static_cast<const TBpp8*>(nullptr));

        CImageTile<CImage32, 128> base;
        base.Resize(128, 128);
        base.SetTileColor(0, 0, RandomPixel<TBpp32>(rng));
        if (!c.flat) base.TileAlloc(0, 0);
        if (c.breakRow >= 0) {
          TBpp32 other = RandomPixel<TBpp32>(rng);
          if (other == base.PixelGet(0, 0)) other = TBpp32::FromValue(other.Value() ^ 1u);
          base.PixelSet(c.breakColumn, c.breakRow, other);
        }

        CImageTile<CImage32, 128> usual(&base), table(&base);
        CBltInfo<TBpp32> rows = info;
        BlitCell(&rows, fn, st, TBpp8{}, usual.TileAlloc(0, 0), originX, originY, whole);
        CBltInfo<TBpp32> once = info;
        const bool taken = BlitUniformCell(&once, fn, st, table, 0, 0, originX, originY, whole);
        const std::string where = "type " + std::to_string(type) + " record " + std::to_string(int(kind)) +
                                  " row " + std::to_string(c.breakRow) + (c.flat ? " flat" : "");
        if (kind == Record::kTexture || kind == Record::kFalloff || c.breakRow == 0) {
          EXPECT_FALSE(taken) << where;
          if (c.flat) {
            EXPECT_EQ(table.Tile(0, 0), nullptr) << where;
          } else {
            ASSERT_TRUE(TileBytes(table.Tile(0, 0)) == TileBytes(base.Tile(0, 0))) << where;
          }
          continue;
        }
        ASSERT_TRUE(taken) << where;
        ASSERT_NE(table.Tile(0, 0), nullptr) << where;
        ASSERT_TRUE(TileBytes(table.Tile(0, 0)) == TileBytes(usual.Tile(0, 0))) << where;
        EXPECT_EQ(once.x, rows.x) << where;
        EXPECT_EQ(once.y, rows.y) << where;
      }
    }
  }
}

// Every form of the table rows the processor runs against the byte loop: rows of 8, 16, 128 and
// 13 pixels (13 takes the byte loop inside every form), padded strides on both sides, no colour
// check, and a check that holds throughout or breaks in some row at its first pixel, its last, or
// a pixel between. The rows written, every byte of the destination (later rows, padding) and the
// count must match.
TEST(BltRectTiledWholeCell, EveryFormOfTheTableRowsEqualsTheByteLoop) {
  struct Case {
    int n, rows;
    bool check;
    int breakRow, breakColumn;  // breakRow < 0: one colour throughout
  };
  const Case cases[] = {{8, 3, false, -1, 0},    {16, 5, false, -1, 0},  {128, 128, false, -1, 0},
                        {13, 4, false, -1, 0},   {128, 128, true, -1, 0}, {128, 9, true, 0, 0},
                        {128, 9, true, 1, 127},  {128, 9, true, 4, 61},   {128, 9, true, 8, 7},
                        {16, 6, true, 5, 15},    {13, 4, true, 2, 12},    {24, 7, true, 3, 17}};
  const std::vector<LookupRowsForm> forms = LookupRowsForms();
  ASSERT_FALSE(forms.empty());
  std::mt19937 rng(43);
  TBpp32 table[256];
  for (TBpp32& e : table) e = TBpp32::FromValue(rng());
  const TBpp32 colour = TBpp32::FromValue(0x80402010u);
  for (const Case& c : cases) {
    const ptrdiff_t dPad = 3, sPad = 5;  // pixels, bytes past each row
    const ptrdiff_t dStride = (c.n + dPad) * ptrdiff_t{sizeof(TBpp32)}, sStride = c.n + sPad;
    std::vector<uint8_t> src(size_t(sStride * c.rows));
    for (uint8_t& b : src) b = uint8_t(rng());
    std::vector<TBpp32> before(size_t((c.n + dPad) * c.rows), colour);
    for (int j = 0; j < c.rows; ++j) {
      for (ptrdiff_t i = c.n; i < c.n + dPad; ++i) before[size_t(j * (c.n + dPad) + i)] = TBpp32::FromValue(rng());
    }
    if (c.breakRow >= 0) before[size_t(c.breakRow * (c.n + dPad) + c.breakColumn)] = TBpp32::FromValue(0x80402011u);
    const TBpp32* only = c.check ? &colour : nullptr;
    std::vector<TBpp32> want = before;
    const int wantRows = forms[0].fn(want.data(), dStride, src.data(), sStride, c.rows, c.n, table, only);
    EXPECT_EQ(wantRows, c.breakRow >= 0 ? c.breakRow : c.rows);
    for (const LookupRowsForm& f : forms) {
      std::vector<TBpp32> got = before;
      const int rows = f.fn(got.data(), dStride, src.data(), sStride, c.rows, c.n, table, only);
      const std::string where = std::string(f.name) + " n " + std::to_string(c.n) + " break " +
                                std::to_string(c.breakRow) + "," + std::to_string(c.breakColumn);
      EXPECT_EQ(rows, wantRows) << where;
      EXPECT_TRUE(std::memcmp(got.data(), want.data(), got.size() * sizeof(TBpp32)) == 0) << where;
    }
  }
}

// The aligned blit against the row-cache blit of the same images, on random rectangles with
// unaligned edges, flat and tiled cells on both sides, and cells before the destination grid.
template <class DT, class ST>
void ExpectAlignedEqualsRowBlit(uint32_t seed, TBltType type) {
  using DP = typename DT::Pixel;
  std::mt19937 rng(seed);
  CImageTile<ST, 128> src;
  src.Resize(700, 520);
  FillRandom(src, rng);
  CImageTile<DT, 128> base;
  base.Resize(900, 640);
  FillRandom(base, rng);
  const int rounds = testing_memcheck::UnderMemcheck() ? 2 : 6;
  for (int round = 0; round < rounds; ++round) {
    const int x = int(rng() % 4) * 128 - 128, y = int(rng() % 3) * 128 - 128;
    const int rx = int(rng() % 300), ry = int(rng() % 200);
    const NRECT r(rx, ry, 1 + int(rng() % (700 - rx)), 1 + int(rng() % (520 - ry)));
    CBltInfo<DP> info;
    info.type = type;
    info.opacity = TBltChannel<DP>(round % 2 == 0 ? info.opacity : info.opacity / 3);
    CImageTile<DT, 128> aligned(&base), rows(&base);
    ASSERT_TRUE(BltRectTiled(&info, aligned, x, y, src, &r));
    CBltInfo<DP> ref = info;
    BltRect(&ref, rows, x + r.x, y + r.y, src, r.x, r.y, r.width, r.height);
    ASSERT_TRUE(Snapshot(aligned) == Snapshot(rows))
        << "round " << round << " type " << type << " at " << x << "," << y;
  }
}

TEST(BltRectTiledWholeCell, RandomRectanglesEqualTheRowCacheBlit) {
  ExpectAlignedEqualsRowBlit<CImage32, CImage32>(31, BLT_NORMAL_DA);
  ExpectAlignedEqualsRowBlit<CImage32, CImage32>(32, BLT_COPY);
  ExpectAlignedEqualsRowBlit<CImage32, CImage32>(33, BLT_MUL_DA);
  ExpectAlignedEqualsRowBlit<CImage32, CImage8>(34, BLT_NORMAL);
  ExpectAlignedEqualsRowBlit<CImage64, CImage16>(35, BLT_NORMAL_DA);
  ExpectAlignedEqualsRowBlit<CImage8, CImage8>(36, BLT_NORMAL);
  ExpectAlignedEqualsRowBlit<CImage1, CImage8>(37, BLT_COPY);
  ExpectAlignedEqualsRowBlit<CImage32, CImage64>(38, BLT_NORMAL);
}

}  // namespace
}  // namespace kelm
