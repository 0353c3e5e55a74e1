// The watercolour edge's detection and colour change run one cell per job: the edge image, the
// layer and both images' change counters must not depend on the thread limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kelm/filter/wc_edge.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

constexpr int kWcThreadW = 530, kWcThreadH = 500;  // 5 x 4 cells, the last ones partial

template <class P>
P WcThreadColour(uint32_t a, uint32_t rgb) {
  if constexpr (sizeof(P) == 8) {
    return P{uint16_t((rgb >> 16 & 0xFF) * 257), uint16_t((rgb >> 8 & 0xFF) * 257),
             uint16_t((rgb & 0xFF) * 257), uint16_t(a * 257)};
  } else {
    return P::FromValue(a << 24 | rgb);
  }
}

// Soft discs over transparency, a flat opaque cell (made a tile by the detection) and a flat
// transparent one; then the whole edge (or a rectangle of many cells) detected, widened and
// applied at the thread limit. Returns every pixel and every cell's counter of both images.
template <class TT>
std::vector<uint64_t> WcEdgeAt(int threads, bool whole) {
  using P = typename TT::PixelType;
  testing_threads::ThreadLimit limit(threads);
  TT layer;
  layer.Resize(kWcThreadW, kWcThreadH);
  std::mt19937 rng(21);
  for (int i = 0; i < 30; ++i) {
    const int cx = int(rng() % kWcThreadW), cy = int(rng() % kWcThreadH), r = 8 + int(rng() % 60);
    const uint32_t rgb = uint32_t(rng()) & 0xFFFFFF;
    for (int y = std::max(cy - r, 0); y < std::min(cy + r, kWcThreadH); ++y)
      for (int x = std::max(cx - r, 0); x < std::min(cx + r, kWcThreadW); ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= r * r) continue;
        const uint32_t a = d2 > (r - 5) * (r - 5) ? 90 + uint32_t(rng() % 120) : 255;
        layer.PixelSet(x, y, WcThreadColour<P>(a, rgb));
      }
  }
  layer.SetTileColor(2, 1, WcThreadColour<P>(255, 0x804020));
  layer.ClearTile(4, 3);
  CWcEdge::Tile8 edge;
  edge.Resize(kWcThreadW, kWcThreadH);
  CWcEdgeParam param;
  param.pixel = 5;
  const NRECT rect(40, 30, 450, 440);  // 16 cells
  const NRECT* r = whole ? nullptr : &rect;
  CWcEdge::Get(&layer, &edge, r, 16, param);
  CWcEdge::ExtendBlur8(&edge, param, r);
  CWcEdge::Apply(&edge, &layer, param, r);
  std::vector<uint64_t> out;
  for (int y = 0; y < kWcThreadH; ++y)
    for (int x = 0; x < kWcThreadW; ++x) {
      out.push_back(edge.PixelGet(x, y).v);
      out.push_back(layer.PixelGet(x, y).Value());
    }
  for (int i = 0; i < layer.Columns() * layer.Rows(); ++i) {
    out.push_back(layer.Counter(i).count);
    out.push_back(edge.Counter(i).count);
    out.push_back(layer.Tile(i % layer.Columns(), i / layer.Columns()) != nullptr);
  }
  return out;
}

TEST(WcEdgeThreads, IdenticalAtEveryThreadLimit) {
  for (bool whole : {true, false}) {
    using Layer32 = CImageTile<CImage32, 128>;
    using Layer64 = CImageTile<CImage64, 128>;
    const std::vector<uint64_t> one32 = WcEdgeAt<Layer32>(1, whole);
    const std::vector<uint64_t> one64 = WcEdgeAt<Layer64>(1, whole);
    for (int n : {2, 16}) {
      EXPECT_TRUE(WcEdgeAt<Layer32>(n, whole) == one32) << n << " " << whole;
      EXPECT_TRUE(WcEdgeAt<Layer64>(n, whole) == one64) << n << " " << whole;
    }
  }
}

}  // namespace
}  // namespace kelm
