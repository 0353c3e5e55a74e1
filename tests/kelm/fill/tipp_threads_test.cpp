// A batch of every instruction kind the pipeline draws gives the same image at thread limits 1,
// 2 and 16 as in a serial run.
#include <gtest/gtest.h>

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

uint32_t TippThreadsHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y + 11) * 40503u;
  v ^= v >> 15;
  return v * 0x85EBCA6Bu;
}

using tipp_test::Turned;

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
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        plain.PixelSet(x, y, TBpp32::FromValue(TippThreadsHash(y, x) | 0xFF000000u));
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) mono.PixelSet(x, y, TBpp8{uint8_t(TippThreadsHash(x, y))});
  }
};

std::vector<uint64_t> Run32(const Sources& s) {
  TippThreadsT32 dst;
  dst.Resize(1100, 900);
  {
    Tipp p(&dst);
    CBltInfo<TBpp32> blt;
    blt.type = BLT_NORMAL_DA;
    blt.color = TBpp32::FromValue(0x9020A0F0u);
    auto push = [&p](auto record) {
      TippFunc* f = p.CreateFunc();
      record(f);
      p.Push(f);
    };
    push([&](TippFunc* f) { f->FillRect(blt, 30, 40, 700, 500); });
    for (int i = 0; i < 5; ++i) {
      CTexmapInfo info;
      info.filter = TPixelGetFilter(i % 3);
      info.opacity = 120 + 30 * i;
      push([&](TippFunc* f) {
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
  NSetMultiThread(multi);
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit l(limit);
    EXPECT_TRUE(Run32(s) == serial32) << "limit " << limit;
    EXPECT_TRUE(Run8(s) == serial8) << "limit " << limit;
  }
}

}  // namespace
}  // namespace kelm
