// The overlay's Update draws lists of turned or scaled pictures in windows of cells on the job
// runner. Its image, its ten levels and their change counters must equal those of the plain
// UpdateSerial, cell by cell, at thread limits 1, 2 and 16: pictures that overlap (half
// transparent, so their order shows), that straddle band seams or leave the image, lists redrawn
// after moves and emptied, on an image whose last band holds one cell row.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dizov/model/layer_overlay.h"
#include "tests/support/thread_limit.h"
#include "tests/support/tiled_cells.h"

namespace kelm {
namespace {

// 9 x 5 cells: windows of two cell rows and eight columns, the last row of windows one cell row
// high and the last column one cell wide; level 2 (3 x 2 cells) is built a cell a job too.
constexpr int kOverlayThreadsW = 1100, kOverlayThreadsH = 600;
constexpr double kOverlayThreadsPi = 3.14159265358979323846;

// A picture whose alpha and colour vary over it, partly transparent, so that the order in which
// overlapping pictures land changes the result.
CImage32 OverlayThreadsPicture(int w, int h, uint32_t seed) {
  CImage32 p(w, h);
  for (int v = 0; v < h; ++v) {
    for (int u = 0; u < w; ++u) {
      const uint32_t a = (u * 7 + v * 3 + seed) % 5 == 0 ? 0 : 0x40u + uint32_t((u + v + seed) % 192);
      const uint32_t c = a << 24 | uint32_t((u * 255 / w) ^ seed) % 256 << 16 |
                         uint32_t(v * 255 / h) << 8 | (seed * 37u) % 256;
      p.PixelSet(u, v, TBpp32::FromValue(c));
    }
  }
  return p;
}

CDizovLayerOverlayProp OverlayThreadsPlace(double x, double y, double mx, double my, double rot) {
  CDizovLayerOverlayProp p;
  p.SetImg(x, y, mx, my, rot);
  return p;
}

void ExpectOverlayThreadsLevels(const CDizovLayerOverlay& windowed, const CDizovLayerOverlay& serial) {
  velmio_test::ExpectTiledCellsSame(serial.image, windowed.image, "image");
  for (int k = 1; k <= 10; ++k)
    velmio_test::ExpectTiledCellsSame(*serial.mipmap.levels[k], *windowed.mipmap.levels[k], "level " + std::to_string(k));
}

// Pictures over the seams of the threads' windows (rows 256 and 512, column 1024), overlapping
// one another, at scales that draw from levels 0 to 3 of the pictures, some past each edge of the
// image, and small ones that reach a few pixels over a seam (right, left, down).
void OverlayThreadsFill(CDizovLayerOverlay& o) {
  o.Resize(kOverlayThreadsW, kOverlayThreadsH);
  const CImage32 wide = OverlayThreadsPicture(300, 200, 11), tall = OverlayThreadsPicture(130, 290, 5);
  const double places[][5] = {
      {400.3, 256.2, 1.3, 1.1, 0.4},    {520.8, 300.6, 0.9, 1.2, 2.1},    {460.1, 270.9, 0.55, 0.6, 4.0},
      {640.5, 512.0, 1.7, 0.9, 1.0},    {700.2, 470.4, 0.3, 0.28, 5.5},   {20.7, 400.1, 1.2, 1.0, 0.7},
      {1090.4, 280.6, 1.1, 1.4, 3.3},   {650.6, 590.2, 2.2, 2.0, 0.05},   {300.2, -30.4, 1.0, 1.2, -0.3},
      {900.9, 330.3, 0.14, 0.2, 1.9},   {1000.3, 200.5, 1.2, 0.9, 2.5},   {610.0, 300.0, 3.5, 3.1, 0.8},
      {1012.5, 100.3, 0.1, 0.1, 0.001}, {1028.5, 400.2, 0.1, 0.1, -0.001}, {300.4, 505.6, 0.1, 0.1, 0.002},
  };
  int n = 0;
  for (const auto& p : places) o.AddImg(n++ % 3 == 1 ? tall : wide, OverlayThreadsPlace(p[0], p[1], p[2], p[3], p[4]), false);
}

struct OverlayThreadsCase {
  const char* name;
  // Edits after a first update, before the one compared; none compares the first update.
  std::function<void(CDizovLayerOverlay&)> edit;
};

TEST(DizovLayerOverlayThreads, WindowedUpdateEqualsSerial) {
  const OverlayThreadsCase cases[] = {
      {"first update", nullptr},
      // Tiles of the first drawing are cleared by the second, counted as the plain clear counts.
      {"moved and turned",
       [](CDizovLayerOverlay& o) {
         for (int i = 0; i < o.Count(); ++i) {
           CDizovLayerOverlayData* d = o.Material(i);
           d->x += 37.25 * (i % 4) - 60, d->y += 129.5 * (i % 3) - 128;
           d->rot += kOverlayThreadsPi / (i + 2);
         }
       }},
      {"emptied", [](CDizovLayerOverlay& o) { o.materials.clear(); }},
  };
  for (const OverlayThreadsCase& c : cases) {
    CDizovLayerOverlay serial;
    OverlayThreadsFill(serial);
    if (c.edit) {
      serial.UpdateSerial();
      c.edit(serial);
    }
    serial.UpdateSerial();
    // The scene draws: an all-empty image would pass whatever the windows did.
    if (c.edit == nullptr) {
      EXPECT_GT(serial.image.ColoredTilePos().size(), 20u) << c.name;
    }
    for (const int threads : {1, 2, 16}) {
      SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
      testing_threads::ThreadLimit limit(threads);
      testing_threads::HandOutEveryBatch handOut;
      CDizovLayerOverlay windowed;
      OverlayThreadsFill(windowed);
      if (c.edit) {
        windowed.Update();
        c.edit(windowed);
      }
      windowed.Update();
      ExpectOverlayThreadsLevels(windowed, serial);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kelm
