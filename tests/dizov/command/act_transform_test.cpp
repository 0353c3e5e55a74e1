// The transform drivers of CDizovAct over a floating selection: the quad and the mesh grid made
// from its geometry, every family at every depth bit-identical at thread limits 1, 2 and 16 and
// single-threaded, the callback only on the pipeline path, and a mesh of fewer than two points.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "dizov/undo/act.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/progress.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/texmap.h"
#include "tests/dizov/command/noise_images.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace command_test;

// A floating selection with no owner, whose geometry suits all the drivers. The corners run
// top-left, top-right, bottom-right, bottom-left and form no parallelogram. The mesh is 3 by 3
// with its middle row pushed 20 to the right, so its cells are not rectangles: Mesh(1, 1) is (40 +
// 160 + 20, 30 + 120) = (220, 150).
struct Floating {
  Floating() : f(nullptr) {
    const CVector2<double> corners[4] = {{30, 20}, {380, 60}, {350, 310}, {60, 280}};
    for (int i = 0; i < 4; ++i) *f.FreeV(i) = corners[i];
    f.state.meshW = 3;
    f.state.meshH = 3;
    f.state.mesh.resize(9);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) *f.Mesh(j, i) = {40 + j * 160.0 + (i == 1) * 20, 30 + i * 120.0};
  }
  CDizovViewFloating f;
};

// At namespace scope because Count is passed as a plain function, and atomic so the total holds
// whichever thread reports.
std::atomic<int> g_calls{0};
// Progress reports are throttled: this makes the next one due.
void ReportDue() { CCallbackInfo::gLastCallbacked = NTick() - CCallbackInfo::kThrottleMs; }
bool Count(CCallbackInfo) {
  ++g_calls;
  return true;
}

// The three families of one depth with a callback that counts.
#define DRIVE(BITS)                                                                            \
  void Drive(int family, const CTexmapInfo& info, CImageTile<CImage##BITS, 128>& dst,           \
             const CImageTile<CImage##BITS, 128>& src, const CDizovViewFloating* f) {          \
    if (family == 0) CDizovAct::Mesh##BITS(info, dst, src, f, 40, &Count);                    \
    if (family == 1) CDizovAct::FreeTransform##BITS(info, dst, src, f, &Count);               \
    if (family == 2)                                                                           \
      CDizovAct::RotZoom##BITS(info, dst, src, 210.5, 160.25, 0.4, 1.3, 0.8, false, true,      \
                               &Count);                                                        \
  }
// Each line defines an overload of Drive, so the template below reaches the right depth through
// its tile type alone.
DRIVE(64)
DRIVE(32)
DRIVE(16)
DRIVE(8)
DRIVE(1)
#undef DRIVE

template <class Img>
void ExpectThreadedEqualsSerial() {
  Floating fl;
  Img src;
  Noise(src, 220, 150, 1);
  CTexmapInfo info;
  info.filter = PGF_Bilinear;
  for (const bool perspective : {true, false}) {
    fl.f.state.perspective = perspective;
    for (int family = 0; family < 3; ++family) {
      // Only the free transform is run with the flag off. That makes four combinations per depth:
      // three families with perspective, one without.
      if (!perspective && family != 1) continue;
      SCOPED_TRACE(testing::Message() << "family " << family << " perspective " << perspective);
      Img serial, before;
      // All destinations start from the same noise (last argument 2), so any difference between
      // them comes from the drawing itself.
      Noise(serial, 300, 260, 2);
      Noise(before, 300, 260, 2);
      const bool multi = NMultiThread();
      NSetMultiThread(false);
      g_calls = 0;
      // Makes a report due before the serial draw too, so that a count of 0 cannot be the
      // throttle's doing.
      ReportDue();
      Drive(family, info, serial, src, &fl.f);
      NSetMultiThread(multi);
      EXPECT_EQ(g_calls.load(), 0) << "the single-threaded path takes no callback";
      // Without this, a driver that draws nothing would pass the equality check below.
      EXPECT_FALSE(SamePixels(serial, before));
      for (const int limit : {1, 2, 16}) {
        SCOPED_TRACE(limit);
        testing_threads::ThreadLimit threads(limit);
        Img piped;
        Noise(piped, 300, 260, 2);
        g_calls = 0;
        // Needed again for each limit: a draw that ends within the throttle interval could
        // otherwise count nothing.
        ReportDue();
        Drive(family, info, piped, src, &fl.f);
        EXPECT_GT(g_calls.load(), 0) << "the pipeline reports progress";
        EXPECT_TRUE(SamePixels(serial, piped));
      }
    }
  }
}

TEST(ActTransformThreads, EveryDriverAtEveryDepthEqualsTheSerialDraw) {
  ExpectThreadedEqualsSerial<CImageTile<CImage64, 128>>();
  ExpectThreadedEqualsSerial<CImageTile<CImage32, 128>>();
  ExpectThreadedEqualsSerial<CImageTile<CImage16, 128>>();
  ExpectThreadedEqualsSerial<CImageTile<CImage8, 128>>();
  ExpectThreadedEqualsSerial<CImageTile<CImage1, 128>>();
}

TEST(ActTransform, FreeVertexFlipsXBeforeY) {
  struct Case {
    bool flipX, flipY;
    double u[4], v[4];
  };
  // Must match the size passed to GetFreeVertex below. Flips exchange source coordinates only, and
  // the positions stay on the corners: with flipX the first corner reads u = 400 instead of 0.
  const double w = 400, h = 200;
  const Case cases[] = {
      {false, false, {0, w, w, 0}, {0, 0, h, h}},
      {true, false, {w, 0, 0, w}, {0, 0, h, h}},
      {false, true, {0, w, w, 0}, {h, h, 0, 0}},
      {true, true, {w, 0, 0, w}, {h, h, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flipX << c.flipY);
    Floating fl;
    fl.f.state.flipX = c.flipX;
    fl.f.state.flipY = c.flipY;
    CTexmapVertex quad;
    CDizovAct::GetFreeVertex(quad, &fl.f, 400, 200);
    ASSERT_EQ(quad.Num(), 4);
    for (int i = 0; i < 4; ++i) {
      const TTexmapVertex* v = quad.Vertex(i);
      EXPECT_EQ(v->x, fl.f.FreeV(i)->x) << i;
      EXPECT_EQ(v->y, fl.f.FreeV(i)->y) << i;
      EXPECT_EQ(v->u, c.u[i]) << i;
      EXPECT_EQ(v->v, c.v[i]) << i;
    }
  }
}

// The grid is indexed row first, but Mesh takes the column first. Three points span two cells, so
// the steps are 400 / 2 = 200 in u and 200 / 2 = 100 in v.
TEST(ActTransform, MeshVertexStepsTheSourceEvenly) {
  Floating fl;
  std::vector<std::vector<TTexmapVertex>> grid;
  CDizovAct::GetMeshVertex(grid, &fl.f, 400, 200);
  ASSERT_EQ(grid.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(grid[i].size(), 3u);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(grid[i][j].u, 200.0 * j);
      EXPECT_EQ(grid[i][j].v, 100.0 * i);
      EXPECT_EQ(grid[i][j].x, fl.f.Mesh(j, i)->x);
      EXPECT_EQ(grid[i][j].y, fl.f.Mesh(j, i)->y);
    }
  }
  // The quotient first: 7 * (100 / 6), not 7 * 100 / 6.
  fl.f.state.meshW = 7;
  fl.f.state.meshH = 2;
  fl.f.state.mesh.assign(14, {});
  // The grid is reused on purpose: its size must drop from three rows to two.
  CDizovAct::GetMeshVertex(grid, &fl.f, 100, 3);
  ASSERT_EQ(grid.size(), 2u);
  // Compared exactly, so the order of division and multiplication shows in the last bits.
  EXPECT_EQ(grid[0][5].u, 5 * (100.0 / 6));
  EXPECT_EQ(grid[1][0].v, 3.0);
}

// A single point on a side spans no cell, and the even step would divide by a count less one,
// which is zero. The grid therefore comes back empty, whichever side is short.
TEST(ActTransform, AMeshOfOnePointEitherWayDrawsNothing) {
  for (const auto& [w, h] : {std::pair{1, 3}, std::pair{3, 1}, std::pair{0, 0}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Floating fl;
    fl.f.state.meshW = w;
    fl.f.state.meshH = h;
    fl.f.state.mesh.assign(size_t(w * h), {50, 50});
    std::vector<std::vector<TTexmapVertex>> grid;
    CDizovAct::GetMeshVertex(grid, &fl.f, 64, 64);
    EXPECT_TRUE(grid.empty());
    CImageTile<CImage32, 128> src, dst;
    Noise(src, 64, 64, 3);
    dst.Resize(100, 100);
    // Covers the serial and the threaded path. The last pass leaves multithreading switched on.
    for (const bool multi : {false, true}) {
      testing_threads::ThreadLimit threads(2);
      NSetMultiThread(multi);
      CDizovAct::Mesh32(CTexmapInfo{}, dst, src, &fl.f, 40, nullptr);
    }
    // Both passes draw into the same destination, so a pixel set by either one fails here.
    EXPECT_TRUE(dst.ColoredRectDetail().IsNull());
  }
}

}  // namespace
}  // namespace kelm
