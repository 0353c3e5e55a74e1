// A batch of every instruction kind the pipeline draws gives the same image at thread limits 1,
// 2 and 16 as in a serial run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/fill_circle_info.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/tipp.h"
#include "kelm/image/img_tile.h"
#include "tests/support/thread_limit.h"
#include "tipp_test_util.h"

namespace kelm {
namespace {

using TippThreadsT32 = CImageTile<CImage32>;
using TippThreadsT8 = CImageTile<CImage8>;

// Unsigned arithmetic wraps, so the noise is the same in every run. The 11 added to y keeps the
// hash of (0, 0) from being zero.
uint32_t TippThreadsHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y + 11) * 40503u;
  v ^= v >> 15;
  return v * 0x85EBCA6Bu;
}

using tipp_test::Turned;

// Built once per test and passed as const, so two runs that differ cannot owe it to their sources.
struct Sources {
  TippThreadsT32 tiled;
  CImage32 plain{200, 150};
  TippThreadsT8 mono;
  Sources() {
    tiled.Resize(330, 250);
    mono.Resize(300, 200);
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < 330; ++x)
        tiled.PixelSet(x, y, TBpp32::FromValue(TippThreadsHash(x, y) | 0x60000000u));
    // Swapped arguments give this image a pattern other than the tiled one's.
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        plain.PixelSet(x, y, TBpp32::FromValue(TippThreadsHash(y, x) | 0xFF000000u));
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) mono.PixelSet(x, y, TBpp8{uint8_t(TippThreadsHash(x, y))});
  }
};

// Draws overlapping instructions on a blank image and returns its pixels row by row. Because they
// overlap, a tile that ran its instructions in another order would show up in the result.
std::vector<uint64_t> Run32(const Sources& s) {
  TippThreadsT32 dst;
  dst.Resize(1100, 900);
  {
    Tipp p(&dst);
    CBltInfo<TBpp32> blt;
    blt.type = BLT_NORMAL_DA;
    blt.color = TBpp32::FromValue(0x9020A0F0u);
    // The content has to be recorded before Push, which picks the tiles from it.
    auto push = [&p](auto record) {
      TippFunc* f = p.CreateFunc();
      record(f);
      p.Push(f);
    };
    push([&](TippFunc* f) { f->FillRect(blt, 30, 40, 700, 500); });
    for (int i = 0; i < 5; ++i) {
      CTexmapInfo info;
      info.filter = TPixelGetFilter(i % 3);
      // Opacity runs 120, 150, 180, 210, 240, which stays within a byte; a sixth quad would reach
      // 270.
      info.opacity = 120 + 30 * i;
      push([&](TippFunc* f) {
        // The first quad extends about 242 pixels either side of x = 200, so it is also cut at the
        // image's left edge.
        f->BltTexmap(info, Turned(200 + 170 * i, 180 + 130 * i, 330, 250, 0.4 * i + 0.2, 1.3),
                     &s.tiled);
      });
    }
    CCircleInfo<TBpp32> circle;
    circle.color = TBpp32::FromValue(0xFF10E030u);
    circle.alpha = 200;
    push([&](TippFunc* f) { f->FillCircle(circle, CCirclePos{520.3, 410.8, 150.5}); });
    push([&](TippFunc* f) {
      f->FillPolygon(CPolygonInfo{}, {{100, 700}, {900, 120}, {1000, 850}, {300, 880}},
                     TBpp32::FromValue(0xFFE02020u), 160);
    });
    push([&](TippFunc* f) { f->BltRect(blt, 600, 500, &s.plain); });
    push([&](TippFunc* f) { f->BltRect(blt, 250, 600, &s.tiled, 10, 10, 300, 200); });
    p.Execute();
  }
  std::vector<uint64_t> out;
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) out.push_back(dst.PixelGet(x, y).Value());
  return out;
}

// The same check at 8 bits, with texture maps only. Values are widened to 64 bits so that both
// depths return the same type.
std::vector<uint64_t> Run8(const Sources& s) {
  TippThreadsT8 dst;
  dst.Resize(800, 700);
  {
    Tipp p(&dst);
    for (int i = 0; i < 4; ++i) {
      CTexmapInfo info;
      info.filter = TPixelGetFilter(i % 3);
      TippFunc* f = p.CreateFunc();
      f->BltTexmap(info, Turned(150 + 150 * i, 150 + 120 * i, 300, 200, -0.7 * i, 1.2), &s.mono);
      p.Push(f);
    }
    p.Execute();
  }
  std::vector<uint64_t> out;
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) out.push_back(dst.PixelGet(x, y).v);
  return out;
}

TEST(TippThreads, EveryLimitEqualsTheSerialRun) {
  const Sources s;
  const bool multi = NMultiThread();
  NSetMultiThread(false);
  const std::vector<uint64_t> serial32 = Run32(s), serial8 = Run8(s);
  // Must come before the loop: with multithreading still off, the limited runs would be serial too
  // and the comparison would prove nothing.
  NSetMultiThread(multi);
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit l(limit);
    EXPECT_TRUE(Run32(s) == serial32) << "limit " << limit;
    EXPECT_TRUE(Run8(s) == serial8) << "limit " << limit;
  }
}

// Texture maps over a destination of flat cells of several colours (transparent, opaque, half
// covered), one real tile among them: the tiles the run makes from flat cells must hold their
// cell's colour wherever no quad reaches, as the job list built for ExecuteEx fills them.
struct FlatCellsCase {
  TippThreadsT32 dst;
  // The constructor does all the drawing, so an instance is a finished result to compare. With
  // eager set, cancelAfterFirst has no effect.
  explicit FlatCellsCase(const Sources& s, bool cancelAfterFirst = false, bool eager = false) {
    dst.Resize(700, 520);
    for (int r = 0; r < dst.Rows(); ++r)
      for (int c = 0; c < dst.Columns(); ++c)
        dst.SetTileColor(c, r, TBpp32::FromValue((c + r) % 3 == 0 ? 0u : TippThreadsHash(c, r) | 0x40000000u));
    // Lies wholly inside cell (2, 1), which spans x 256 to 383 and y 128 to 255, so just one tile
    // is real before the run. Its margin keeps the cell's colour, 0 because (2 + 1) % 3 == 0.
    for (int y = 130; y < 250; ++y)
      for (int x = 260; x < 380; ++x) dst.PixelSet(x, y, TBpp32::FromValue(TippThreadsHash(y, x)));
    Tipp p(&dst);
    for (int i = 0; i < 3; ++i) {
      CTexmapInfo info;
      info.filter = TPixelGetFilter(i % 3);
      info.opacity = 160 + 40 * i;
      TippFunc* f = p.CreateFunc();
      f->BltTexmap(info, Turned(180 + 170 * i, 170 + 110 * i, 330, 250, 0.5 * i - 0.3, 0.9), &s.tiled);
      p.Push(f);
    }
    if (eager) {
      NRunInfo run(&TippThread::Func);
      while (run.status == 0) p.ExecuteEx(&run);
    } else {
      // The unary plus turns the lambda into a function pointer; without it the two branches of
      // the conditional have no common type. Returning false cancels the run.
      p.Execute(cancelAfterFirst ? +[](CCallbackInfo) { return false; } : nullptr);
    }
  }
  std::vector<uint64_t> Pixels() const {
    std::vector<uint64_t> out;
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) out.push_back(dst.PixelGet(x, y).Value());
    return out;
  }
  // Per cell: whether it has a tile, and its change count.
  std::vector<uint64_t> Cells() const {
    std::vector<uint64_t> out;
    // The low bit holds the tile flag and the count sits above it: a count of 3 gives 7 with a
    // tile and 6 without. Pixels alone cannot tell a flat cell from a real tile of the same
    // colour.
    for (int i = 0; i < dst.Rows() * dst.Columns(); ++i)
      out.push_back(dst.Counter(i).count * 2 + (dst.TileAt(i) != nullptr ? 1 : 0));
    return out;
  }
};

TEST(TippThreads, TilesMadeFromFlatCellsHoldTheirColourAroundTheQuads) {
  const Sources s;
  const bool multi = NMultiThread();
  NSetMultiThread(false);
  // The reference is drawn serially through ExecuteEx, while the runs below go through Execute.
  const FlatCellsCase eager(s, false, true);
  NSetMultiThread(multi);
  const std::vector<uint64_t> pixels = eager.Pixels(), cells = eager.Cells();
  testing_threads::HandOutEveryBatch everyBatch;
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit l(limit);
    const FlatCellsCase run(s);
    EXPECT_TRUE(run.Pixels() == pixels) << "limit " << limit;
    EXPECT_TRUE(run.Cells() == cells) << "limit " << limit;
  }
}

// A run cancelled after its first tile: the tiles of the jobs that never started hold their
// cell's colour, as tiles made before the run do.
TEST(TippThreads, ACancelledRunLeavesUnstartedTilesInTheirColour) {
  const Sources s;
  // With one thread no other job can be under way when the first one cancels, which the bound on
  // drawn below relies on.
  testing_threads::ThreadLimit l(1);
  const FlatCellsCase whole(s), cut(s, true);
  // Even the cancelled run must have made the same tiles, with the same change counts, as the full
  // one.
  EXPECT_TRUE(cut.Cells() == whole.Cells());
  int drawn = 0, kept = 0;
  for (int r = 0; r < cut.dst.Rows(); ++r) {
    for (int c = 0; c < cut.dst.Columns(); ++c) {
      if (cut.dst.Tile(c, r) == nullptr) continue;
      bool same = true, flat = true;
      // Clipped to the image: row 4 covers y 512 to 519, not 639.
      for (int y = r * 128; y < std::min(r * 128 + 128, cut.dst.Height()); ++y) {
        for (int x = c * 128; x < std::min(c * 128 + 128, cut.dst.Width()); ++x) {
          same = same && cut.dst.PixelGet(x, y) == whole.dst.PixelGet(x, y);
          flat = flat && cut.dst.PixelGet(x, y) == cut.dst.Color(c, r);
        }
      }
      // The hand-made tile is no fresh one.
      if (c == 2 && r == 1) continue;
      // Flat but unlike the full run means the job never started; equal but not flat means it
      // finished. Both at once means the quads changed nothing there, so the tile counts for
      // neither. Neither means a partly drawn tile, which fails.
      if (flat && !same) ++kept;
      else if (same && !flat) ++drawn;
      else EXPECT_TRUE(same && flat) << "cell " << c << ", " << r;
    }
  }
  // Not exactly 1, since the one finished job may be the skipped hand-made tile or one the quads
  // left unchanged.
  EXPECT_LE(drawn, 1);
  // Guards against an empty pass: had the cancel been ignored, kept would be 0.
  EXPECT_GT(kept, 4);
}

}  // namespace
}  // namespace kelm
