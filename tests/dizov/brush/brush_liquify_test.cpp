// The liquify renderer: dabs move the offsets of the displacement map, each reading a snapshot
// of the map taken before it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kelm/fill/fill_circle_tiled.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;

struct Offset {
  int64_t x, y;
};

Offset BrushLiquifyAt(const CImageTile<CImage64, 128>& field, int x, int y) {
  const uint64_t v = field.PixelGet(x, y).Value();
  return {int32_t(uint32_t(v)), int32_t(uint32_t(v >> 32))};
}

struct LiquifyRig : Rig {
  LiquifyRig(int mode, int strength, int ofsX = 0, int ofsY = 0) : Rig(96, 80, 4, ofsX, ofsY) {
    info.SetLiquify();
    info.property.liquifyMode = mode;
    info.property.liquifyStrength = strength;
  }
  CImageTile<CImage64, 128>& Field() { return density.liquify[0]; }
  bool Dab(double x, double y, double r, double dx, double dy, double opacity = 1.0) {
    auto f = Rig::Dab(x, y, r);
    f.prevX = x - dx;
    f.prevY = y - dy;
    f.opacity = opacity;
    last = f;
    return Draw(BRUSH_LIQUIFY, last);
  }
  CDizovBrushFragment last{nullptr, nullptr};
};

// The weight every pixel of the dab gets: the same soft circle filled as plain 16-bit coverage.
std::vector<uint64_t> Weights(int w, int h, double cx, double cy, double r, double opacity) {
  CImageTile<CImage16, 128> img;
  img.Resize(w, h);
  CCircleInfo<TBpp16> c;
  c.color = TBpp16{65535};
  c.alpha = uint16_t(int(opacity * 65535));
  c.sample = 5;
  c.air = true;
  c.airType = 0;
  c.airPower = 1.0;
  CFillCircleTiledResult res;
  FillCircleTiled(&c, &img, CCirclePos{cx, cy, r}, CMaskTexture8{}, res);
  return circle_test::Dump(img);
}

// Each mode's sample point and divisor, from the rules of the dab (a cleared map, so the
// snapshot reads offset 0 everywhere): new offset = weight x (sample - pixel) x 65536 / divisor.
TEST(DizovBrushLiquify, OffsetsFollowSamplePointAndDivisor) {
  struct Case {
    int mode, strength;
  };
  const Case cases[] = {{0, 0}, {0, 10}, {0, 100}, {1, 10}, {1, 60}, {3, 10}, {4, 50}, {4, 0}};
  const double cx = 40.4, cy = 37.7, r = 12.0, opacity = 0.9;
  const auto weights = Weights(96, 80, cx, cy, r, opacity);
  for (const Case& k : cases) {
    LiquifyRig rig(k.mode, k.strength);
    ASSERT_TRUE(rig.Dab(cx, cy, r, 3, 1, opacity));
    const int64_t t = (k.strength * -1984 / 100) * 2000 + 4096000;
    const int64_t t2 = (k.strength * -1792 / 100) * 2000 + 4096000;
    const int64_t ccx = 40, ccy = 37;
    int moved = 0;
    for (int y = 20; y < 56; ++y) {
      for (int x = 24; x < 58; ++x) {
        const int64_t v = int64_t(weights[size_t(y * 96 + x)]);
        int64_t sx = x, sy = y, div = t;
        if (k.mode == 0) {
          sx = x + (ccx - x) * 12 / 10, sy = y + (ccy - y) * 12 / 10;
        } else if (k.mode == 1) {
          sx = x + (x - ccx) * 12 / 10, sy = y + (y - ccy) * 12 / 10, div = 5 * t;
        } else {
          const double a = k.mode == 3 ? -0.5 : 0.5;
          const double dx = double(x - ccx), dy = double(y - ccy);
          sx = ccx + int64_t(dx * std::cos(a) - dy * std::sin(a));
          sy = ccy + int64_t(dx * std::sin(a) + dy * std::cos(a));
          div = t2;
        }
        const Offset got = BrushLiquifyAt(rig.Field(), x, y);
        ASSERT_EQ(got.x, v * (sx - x) * 65536 / div) << k.mode << " " << k.strength << " " << x << "," << y;
        ASSERT_EQ(got.y, v * (sy - y) * 65536 / div) << k.mode << " " << k.strength << " " << x << "," << y;
        moved += got.x != 0 || got.y != 0;
      }
    }
    EXPECT_GT(moved, 100) << k.mode;
  }
}

// Mode 0 pulls toward the centre (a pixel left of it shows one further right), mode 1 pushes
// away.
TEST(DizovBrushLiquify, ExpansionPointsTowardCentre) {
  for (int mode : {0, 1}) {
    LiquifyRig rig(mode, 30);
    rig.Dab(48, 40, 14, 0, 0);
    const Offset left = BrushLiquifyAt(rig.Field(), 40, 40),
                 right = BrushLiquifyAt(rig.Field(), 56, 40);
    const Offset up = BrushLiquifyAt(rig.Field(), 48, 32);
    const int sign = mode == 0 ? 1 : -1;
    EXPECT_GT(sign * left.x, 0) << mode;
    EXPECT_LT(sign * right.x, 0) << mode;
    EXPECT_GT(sign * up.y, 0) << mode;
    EXPECT_EQ(left.y, 0) << mode;
  }
}

// Push mode with no motion samples every pixel at itself; modes past 4 change nothing; both
// still report their square.
TEST(DizovBrushLiquify, NoMotionPushAndUnknownModesChangeNothing) {
  for (int mode : {2, 5, 99, -1}) {
    LiquifyRig rig(mode, 50);
    EXPECT_TRUE(rig.Dab(30.5, 30.5, 10, 0, 0)) << mode;
    EXPECT_EQ(rig.density.Size() == 0 ||
                  circle_test::Dump(rig.Field()) == std::vector<uint64_t>(96 * 80, 0),
              true)
        << mode;
    EXPECT_EQ(rig.last.update, NRECT(18, 18, 24, 24)) << mode;
  }
  // With motion the push moves pixels back along it: a dab moving right shows pixels from
  // the left, a negative x offset.
  LiquifyRig rig(2, 50);
  rig.Dab(30.5, 30.5, 10, 4, 0);
  EXPECT_LT(BrushLiquifyAt(rig.Field(), 30, 30).x, 0);
  EXPECT_EQ(BrushLiquifyAt(rig.Field(), 30, 30).y, 0);
}

// A second dab at the same place reads its own snapshot, which holds the first dab's offsets:
// both move pixels, and the second moves them further.
TEST(DizovBrushLiquify, TwoDabsAtOnePlaceBothMove) {
  LiquifyRig rig(0, 40);
  rig.Dab(48, 40, 14, 0, 0);
  const auto once = circle_test::Dump(rig.Field());
  rig.Dab(48, 40, 14, 0, 0);
  const auto twice = circle_test::Dump(rig.Field());
  int changed = 0;
  for (size_t i = 0; i < once.size(); ++i) changed += once[i] != twice[i];
  EXPECT_GT(changed, 200);
  EXPECT_GT(BrushLiquifyAt(rig.Field(), 40, 40).x, 0);
  LiquifyRig single(0, 40);
  single.Dab(48, 40, 14, 0, 0);
  EXPECT_GT(BrushLiquifyAt(rig.Field(), 40, 40).x, BrushLiquifyAt(single.Field(), 40, 40).x);
}

// The snapshot is read, never the map being written: the pixel's sample point lies inside the
// dab, where the map changes during the fill. Reading the map itself would compound offsets
// and differ from the formula of OffsetsFollowSamplePointAndDivisor; here a dab over a map that
// already holds offsets must equal a dab computed from the untouched copy.
TEST(DizovBrushLiquify, ReadsSnapshotNotItsOwnWrites) {
  LiquifyRig rig(3, 100);
  rig.Dab(48, 40, 14, 0, 0);
  const auto before = circle_test::Dump(rig.Field());
  rig.Dab(48, 40, 14, 0, 0);
  // Recompute the second dab by hand from 'before'.
  const auto w = Weights(96, 80, 48, 40, 14, 1.0);
  const int64_t k = (100 * -1792 / 100) * 2000 + 4096000;
  for (int y = 28; y < 52; ++y) {
    for (int x = 36; x < 60; ++x) {
      const int64_t v = int64_t(w[size_t(y * 96 + x)]);
      if (v == 0) continue;
      const double dx = double(x - 48), dy = double(y - 40);
      const int64_t sx = 48 + int64_t(dx * std::cos(-0.5) - dy * std::sin(-0.5));
      const int64_t sy = 40 + int64_t(dx * std::sin(-0.5) + dy * std::cos(-0.5));
      const uint64_t f = before[size_t(sy * 96 + sx)];
      const uint64_t c = before[size_t(y * 96 + x)];
      const int64_t tx = sx * 65536 + int32_t(uint32_t(f)), ax = x * 65536 + int32_t(uint32_t(c));
      const int64_t ty = sy * 65536 + int32_t(uint32_t(f >> 32)),
                    ay = y * 65536 + int32_t(uint32_t(c >> 32));
      const Offset got = BrushLiquifyAt(rig.Field(), x, y);
      ASSERT_EQ(got.x, v * (tx - ax) / k + ax - x * 65536) << x << "," << y;
      ASSERT_EQ(got.y, v * (ty - ay) / k + ay - y * 65536) << x << "," << y;
    }
  }
}

// The layer offset moves the dab on the canvas-sized map; a dab wholly outside the map still
// reports its square (layer coordinates) and drew.
TEST(DizovBrushLiquify, LayerOffsetAndOutsideDab) {
  LiquifyRig shifted(0, 30, 10, -5);
  shifted.Dab(38, 45, 12, 0, 0);
  LiquifyRig plain(0, 30);
  plain.Dab(48, 40, 12, 0, 0);
  EXPECT_TRUE(circle_test::Dump(shifted.Field()) == circle_test::Dump(plain.Field()));
  LiquifyRig out(0, 30);
  EXPECT_TRUE(out.Dab(-200, 500, 10, 1, 1));
  EXPECT_EQ(out.last.update, NRECT(-212, 488, 24, 24));
  EXPECT_TRUE(circle_test::Dump(out.Field()) == std::vector<uint64_t>(96 * 80, 0));
}

}  // namespace
}  // namespace kelm
