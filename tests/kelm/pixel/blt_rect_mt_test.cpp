// The multi-threaded tile-aligned blit and the plain-to-tiled blits: results bit-identical to
// the serial forms at every thread limit, folds that keep cells flat, the thread count, and the
// rule that every tile is made on the calling thread.
#include "kelm/pixel/blt_rect_mt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/pixel/blt_rect_p2t.h"
#include "tests/kelm/pixel/blt_rect_fixture.h"
#include "tests/support/thread_limit.h"
#include "tests/support/timed_barrier.h"

namespace kelm {
namespace {

using namespace blt_rect_test;

using kelm::testing_threads::ThreadLimit;
using kelm::testing_threads::TimedBarrier;

constexpr int kLimits[] = {1, 2, 8, 16};
// Runs of fewer than 64 tile jobs (32 for plain-to-tiled) stay on one thread whatever the
// limit; those cases check one limit only, which keeps the ThreadSanitizer run short.
constexpr int kOneLimit[] = {8};

TEST(BltRectTiledMTThreads, ThreadCountFollowsTheJobCount) {
  struct Case {
    int limit;
    size_t jobs;
    int threads;
  };
  for (const Case c : {Case{8, 0, 1}, Case{8, 1, 1}, Case{8, 40, 1}, Case{8, 63, 1},
                       Case{8, 64, 2}, Case{8, 100, 3}, Case{8, 300, 8}, Case{2, 300, 2},
                       Case{16, 10000, 16}}) {
    ThreadLimit limit(c.limit);
    EXPECT_EQ(BltRectTiledThreads(c.jobs), c.threads) << c.jobs;
  }
}

// Every job of a parallel batch meets the others at a barrier before it runs: a batch whose
// jobs all meet there ran on as many threads at once.
TimedBarrier gBarrier;
std::atomic<int> gJobsMet{0};
std::atomic<int> gJobsMissed{0};
void MeetAtBarrier(int) { ++(gBarrier.Arrive() ? gJobsMet : gJobsMissed); }

// dense: every cell of both images has a tile, so that every cell is a job and the run is
// parallel (one thread per 32 jobs); its jobs meeting at a barrier prove it.
template <class DT, class ST>
void ExpectMTEqualsSerial(TBltType type, uint32_t seed, int x, int y, NRECT r,
                          bool dense = false) {
  using DP = typename DT::Pixel;
  std::mt19937 rng(seed);
  CImageTile<ST, 128> src;
  src.Resize(1024, 1024);
  FillRandom(src, rng, dense);
  CImageTile<DT, 128> serial;
  serial.Resize(1600, 1100);
  FillRandom(serial, rng, dense);
  CImageTile<DT, 128> base(&serial);
  CBltInfo<DP> info;
  info.type = type;
  info.opacity = 200;
  // The serial path is the one that always allocates: under 16 cells BltRectTiledMT takes it.
  ASSERT_TRUE(BltRectTiled(&info, serial, x, y, src, &r));
  const std::vector<uint64_t> want = Snapshot(serial);
  const std::span<const int> limits = dense ? std::span<const int>(kLimits) : kOneLimit;
  for (const int n : limits) {
    ThreadLimit limit(n);
    CImageTile<DT, 128> mt(&base);
    CBltInfo<DP> mine;
    mine.type = type;
    mine.opacity = 200;
    mine.x = -7;
    gJobsMet = 0;
    gJobsMissed = 0;
    gBarrier.Reset(2);
    // Hand out every batch, whatever the runner measured on this (possibly busy) machine.
    const TJobStartHook old = dense ? NSetJobStartHook(&MeetAtBarrier) : nullptr;
    const int64_t serialBelow = dense ? NSetRunSerialBelowNs(0) : 0;
    const bool ok = BltRectTiledMT(&mine, mt, x, y, src, &r);
    if (dense) {
      NSetJobStartHook(old);
      NSetRunSerialBelowNs(serialBelow);
    }
    ASSERT_TRUE(ok);
    if (dense) {
      // 64 jobs: 2 threads at once where the limit allows; one at a limit of 1.
      EXPECT_EQ(gJobsMet.load(), n == 1 ? 0 : 2) << "limit " << n;
      EXPECT_EQ(gJobsMissed.load(), 0) << "limit " << n;
    }
    EXPECT_EQ(mine.x, -7) << "jobs work on copies of the record";
    EXPECT_TRUE(Snapshot(mt) == want) << "limit " << n << " type " << type;
    // Folded cells stay flat: never more tiles than the serial form makes.
    EXPECT_LE(TileCount(mt), TileCount(serial));
  }
}

// 64 cells and more give at least two threads where the limit allows. The cases are spread over
// suites, each a test process of its own, so that each stays far inside the test time limit under
// ThreadSanitizer on a busy two-core machine (together they took 110 s there).
TEST(BltRectTiledMT32Threads, BitIdenticalToSerial) {
  ExpectMTEqualsSerial<CImage32, CImage32>(BLT_NORMAL_DA, 11, 0, 0, NRECT(0, 0, 1024, 1024));
  ExpectMTEqualsSerial<CImage32, CImage32>(BLT_COPY, 12, 0, 0, NRECT(0, 0, 1024, 1024));
  ExpectMTEqualsSerial<CImage32, CImage32>(BLT_SCREEN_DA, 13, -128, 0, NRECT(40, 3, 1000, 1020));
}

TEST(BltRectTiledMT32DenseThreads, BitIdenticalToSerialAtEveryLimit) {
  ExpectMTEqualsSerial<CImage32, CImage32>(BLT_NORMAL_DA, 14, 0, 0, NRECT(0, 0, 1024, 1024),
                                           true);
}

TEST(BltRectTiledMTDepthsThreads, BitIdenticalToSerial) {
  ExpectMTEqualsSerial<CImage64, CImage8>(BLT_NORMAL_DA, 21, 0, 0, NRECT(0, 0, 1024, 1024));
  ExpectMTEqualsSerial<CImage8, CImage8>(BLT_NORMAL, 22, 0, 0, NRECT(0, 0, 1024, 1024));
  ExpectMTEqualsSerial<CImage32, CImage64>(BLT_NORMAL, 24, 0, 0, NRECT(0, 0, 1024, 1024));
}

TEST(BltRectTiledMTDepthsDenseThreads, BitIdenticalToSerialAtEveryLimit) {
  ExpectMTEqualsSerial<CImage64, CImage16>(BLT_NORMAL_DA, 25, 0, 0, NRECT(0, 0, 1024, 1024),
                                           true);
}

// A flat red source cell over tile-less destination cells: folded from 16 cells on, blitted
// into new tiles below; the pixels agree.
TEST(BltRectTiledMTThreads, FoldsFlatCellsFromSixteenCells) {
  const TBpp32 red = TBpp32::FromValue(0x80FF0000u);
  const TBpp32 grey = TBpp32::FromValue(0xFF808080u);
  struct Case {
    int cols, rows;
    bool folds;
  };
  for (const Case c : {Case{5, 3, false}, Case{4, 4, true}}) {
    CImageTile32 src, dst;
    src.Resize(c.cols * 128, c.rows * 128);
    dst.Resize(c.cols * 128, c.rows * 128);
    for (int r = 0; r < c.rows; ++r) {
      for (int k = 0; k < c.cols; ++k) {
        src.SetTileColor(k, r, red);
        dst.SetTileColor(k, r, grey);
      }
    }
    const uint64_t before = dst.Counter(0).count;
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    const NRECT all(0, 0, c.cols * 128, c.rows * 128);
    ThreadLimit limit(8);
    ASSERT_TRUE(BltRectTiledMT(&info, dst, 0, 0, src, &all));
    TBpp32 expect = grey;
    const TBpp32 one = BlendTest(&info, &expect, &red);
    EXPECT_EQ(dst.PixelGet(10, 10), one);
    EXPECT_EQ(TileCount(dst), c.folds ? 0 : c.cols * c.rows);
    EXPECT_GT(dst.Counter(0).count, before);
  }
}

TEST(BltRectTiledMTThreads, NoFoldWithTextureFalloffOrPartCells) {
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  CImageTile32 src;
  src.Resize(512, 512);
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) src.SetTileColor(k, r, red);
  }
  CImage8 texture(16, 16);
  texture.Fill(TBpp8{128});
  CAirBrushTable falloff;
  falloff.Create(10, 255, 0, 1.0);
  const NRECT all(0, 0, 512, 512);
  enum { kTexture, kFalloff, kPart, kNone };
  for (const int kind : {kTexture, kFalloff, kPart, kNone}) {
    CImageTile32 dst;
    dst.Resize(512, 512);
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    if (kind == kTexture) info.texture = &texture;
    if (kind == kFalloff) info.falloff = &falloff;
    const NRECT part(1, 0, 511, 512);  // column 0 of every cell row covered in part
    ThreadLimit limit(4);
    ASSERT_TRUE(BltRectTiledMT(&info, dst, 0, 0, src, kind == kPart ? &part : &all));
    if (kind == kNone) {
      EXPECT_EQ(TileCount(dst), 0);
    } else if (kind == kPart) {
      EXPECT_EQ(TileCount(dst), 4);  // the four cells of column 0
      EXPECT_EQ(dst.PixelGet(0, 5).Value(), 0u);
      EXPECT_EQ(dst.PixelGet(1, 5), red);
    } else {
      EXPECT_EQ(TileCount(dst), 16) << kind;
    }
  }
}

TEST(BltRectTiledMTThreads, FoldThatChangesNothingCountsNothing) {
  CImageTile32 src, dst;
  src.Resize(512, 512);
  dst.Resize(512, 512);
  const TBpp32 blue = TBpp32::FromValue(0xFF0000FFu);
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      src.SetTileColor(k, r, blue);
      dst.SetTileColor(k, r, blue);
    }
  }
  std::vector<uint64_t> before;
  for (int i = 0; i < 16; ++i) before.push_back(dst.Counter(i).count);
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  const NRECT all(0, 0, 512, 512);
  ASSERT_TRUE(BltRectTiledMT(&info, dst, 0, 0, src, &all));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dst.Counter(i).count, before[size_t(i)]) << i;

  // An empty source under copy (not skippable) folds to the copy's result: 0.
  CImageTile32 empty;
  empty.Resize(512, 512);
  CBltInfo<TBpp32> copy;
  copy.type = BLT_COPY;
  ASSERT_TRUE(BltRectTiledMT(&copy, dst, 0, 0, empty, &all));
  EXPECT_EQ(dst.PixelGet(300, 300).Value(), 0u);
  EXPECT_EQ(TileCount(dst), 0);
  EXPECT_FALSE(BltRectTiledMT(&copy, dst, 64, 0, empty, &all));
}

// ---- Plain to tiled ----

// Tiles are claimed by the threads one at a time: limits that do and do not divide the tile
// count, every batch handed out.
constexpr int kP2TLimits[] = {1, 2, 3, 8, 16};

template <class DT, class S>
void ExpectP2TEqualsRowBlit(TBltType type, int dx, int dy, int sx, int sy, int w, int h,
                            std::span<const int> limits = kP2TLimits) {
  using DP = typename DT::Pixel;
  std::mt19937 rng(dx * 7 + dy + w);
  S src(1100, 600);
  FillRandomPlain(src, rng);
  CImageTile<DT, 128> ref;
  ref.Resize(1300, 800);
  FillRandom(ref, rng);
  CImageTile<DT, 128> base(&ref);
  CBltInfo<DP> r;
  r.type = type;
  const bool expect = BltRect(&r, ref, dx, dy, src, sx, sy, w, h);
  const std::vector<uint64_t> want = Snapshot(ref);
  {
    CImageTile<DT, 128> serial(&base);
    CBltInfo<DP> info;
    info.type = type;
    EXPECT_EQ(BltRectP2T(&info, serial, dx, dy, src, sx, sy, w, h), expect);
    EXPECT_TRUE(Snapshot(serial) == want);
  }
  for (const int n : limits) {
    ThreadLimit limit(n);
    CImageTile<DT, 128> mt(&base);
    CBltInfo<DP> info;
    info.type = type;
    const int64_t serialBelow = NSetRunSerialBelowNs(0);
    EXPECT_EQ(BltRectP2T_MT(&info, mt, dx, dy, src, sx, sy, w, h), expect);
    NSetRunSerialBelowNs(serialBelow);
    EXPECT_TRUE(Snapshot(mt) == want) << "limit " << n;
  }
}

// 32 tiles and more give at least two threads where the limit allows.
TEST(BltRectP2TThreads, EqualsTheRowBlitAtEveryThreadLimit) {
  ExpectP2TEqualsRowBlit<CImage32, CImage32>(BLT_NORMAL_DA, 100, 100, 0, 0, 60, 200, kOneLimit);
  ExpectP2TEqualsRowBlit<CImage32, CImage32>(BLT_NORMAL_DA, -30, 17, 5, 3, 1100, 600);
  ExpectP2TEqualsRowBlit<CImage64, CImage8>(BLT_NORMAL_DA, 1, 2, 10, 0, 1090, 590);
  ExpectP2TEqualsRowBlit<CImage8, CImage32>(BLT_NORMAL, 129, 0, 0, 0, 1100, 600, kOneLimit);
  ExpectP2TEqualsRowBlit<CImage1, CImage8>(BLT_OR, 3, 5, 0, 0, 500, 300, kOneLimit);
}

TEST(BltRectP2TThreads, TouchedTilesAreMadeEvenForAClearSource) {
  CImage32 clear(200, 200);
  clear.Fill(TBpp32{});
  for (const int n : {1, 8}) {
    ThreadLimit limit(n);
    CImageTile32 dst;
    dst.Resize(1000, 1000);
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    ASSERT_TRUE(BltRectP2T_MT(&info, dst, 100, 100, clear, 0, 0, 200, 200));
    EXPECT_EQ(TileCount(dst), 9);  // cells 0..2 x 0..2
    EXPECT_FALSE(BltRectP2T_MT(&info, dst, 1000, 0, clear, 0, 0, 200, 200));
    EXPECT_EQ(TileCount(dst), 9);
  }
}


// The hook after each destination tile: called once for every tile a job blits, on the thread
// that blitted it, with the tile's final pixels; never for a skipped empty source cell or a
// flat source cell folded over a tile-less destination cell. The same at every thread limit.
uint64_t HookTileSum(const CImage32* t) {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(t->PixelAddress(0, 0));
  for (size_t i = 0; i < size_t{128} * 128 * 4; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

struct HookRecord {
  std::vector<std::atomic<int>> calls;
  std::vector<uint64_t> sums;  // each written by the one call of its cell
  int columns = 0;
};

void RecordHookedTile(void* ctx, int c, int r, const CImage32* tile) {
  auto* rec = static_cast<HookRecord*>(ctx);
  const size_t i = size_t(c) + size_t(r) * size_t(rec->columns);
  ++rec->calls[i];
  rec->sums[i] = HookTileSum(tile);
}

TEST(BltRectTiledMTThreads, AfterHookSeesEachBlittedTileOnceWithItsFinalPixels) {
  ASSERT_TRUE(SkipableOp(BLT_NORMAL_DA));
  std::mt19937 rng(31);
  CImageTile<CImage32, 128> src;
  src.Resize(1024, 1152);  // 72 cells: two threads where the limit allows
  FillRandom(src, rng, true);
  src.ClearTile(1, 0);                                     // skipped
  src.SetTileColor(2, 0, TBpp32::FromValue(0xFF102030u));  // folded over destination (3, 0)
  CImageTile<CImage32, 128> base;
  base.Resize(1280, 1152);
  FillRandom(base, rng, true);
  base.ClearTile(3, 0);
  const NRECT r(0, 0, 1024, 1152);
  kelm::testing_threads::HandOutEveryBatch handOut;
  for (const int n : {1, 2, 16}) {
    ThreadLimit limit(n);
    CImageTile<CImage32, 128> dst(&base);
    HookRecord rec;
    rec.columns = dst.Columns();
    rec.calls = std::vector<std::atomic<int>>(size_t(dst.Count()));
    rec.sums.assign(size_t(dst.Count()), 0);
    const CBltTileHook<CImage32> hook{&RecordHookedTile, &rec};
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    info.opacity = 200;
    ASSERT_TRUE(BltRectTiledMT(&info, dst, 128, 0, src, &r, &hook));
    for (int row = 0; row < dst.Rows(); ++row) {
      for (int c = 0; c < dst.Columns(); ++c) {
        const size_t i = size_t(c) + size_t(row) * size_t(rec.columns);
        // The source lands on columns 1 .. 8.
        const bool blitted = c >= 1 && c <= 8 && !(row == 0 && (c == 2 || c == 3));
        ASSERT_EQ(rec.calls[i].load(), blitted ? 1 : 0) << c << "," << row << " limit " << n;
        if (blitted) {
          EXPECT_EQ(rec.sums[i], HookTileSum(dst.Tile(c, row))) << c << "," << row;
        }
      }
    }
    EXPECT_EQ(dst.Tile(3, 0), nullptr) << "the fold makes no tile";
  }
}

}  // namespace
}  // namespace kelm
