// The liquify dab through its window and row kernel against the per-pixel rule over a whole
// snapshot of the field: same displacements, bit for bit, for every type, at thread limits 1, 2
// and 16.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "circle_test_util.h"
#include "kelm/fill/fill_circle_pixel.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/fill/fill_liquify.h"

namespace kelm {
namespace {

using circle_test::Background;
using circle_test::Bytes;
using circle_test::Dump;

uint64_t Next64(Bytes& b) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b.Next();
  return v;
}

// Row kernel against the rule pixel by pixel: every type, divisors from the usual to negative,
// huge and push's below the opacities, radii past the lanes' bound, rows of every length from
// one to a tile's (tails of the four-pixel lanes), sample rows inside and outside the window,
// and displacements at the 32-bit extremes, centres at the lanes' distance bound; the portable
// lanes, the AVX2 and the AVX-512 ones where the processor has them. A wrong quotient, sample point or
// wrap fails.
TEST(LiquifyRowKernel, LanesMatchThePixelRule) {
  for (int level : {1, 2, 3}) {
    if (!LiquifyRowAt(level, {}, nullptr, nullptr, 0, 0, 0)) continue;
    SCOPED_TRACE(level);
    constexpr int kW = 512, kH = 512;
    const NRECT part(100, 90, 200, 150);
    CTiledImage64 field;
    ASSERT_TRUE(field.Resize(kW, kH));
    std::vector<uint64_t> window(size_t(part.width) * size_t(part.height));
    Bytes b{7};
    const uint64_t extremes[] = {0x7FFFFFFF80000000ull, 0x800000007FFFFFFFull, 0, 0x0001000000010000ull};
    for (int y = 0; y < part.height; ++y) {
      for (int x = 0; x < part.width; ++x) {
        const uint64_t v = (x + y) % 13 == 0 ? extremes[(x + y) % 4] : Next64(b) & 0x000FFFFF800FFFFFull;
        window[size_t(y * part.width + x)] = v;
        field.PixelSet(part.x + x, part.y + y, TBpp64::FromValue(v));
      }
    }
    const CLiquifyWindow win{window.data(), part.x, part.y, part.width, part.height};
    struct Case {
      int type, strength, radius, cx, cy, dirX, dirY;
    };
    const Case cases[] = {
        {0, 40, 64, 200, 160, 0, 0},        {0, 100, 64, 150, 100, 0, 0},
        {0, 300, 12, 200, 160, 0, 0},       {1, 0, 64, 190, 170, 0, 0},
        {1, 60, 130, 260, 120, 0, 0},       {1, 2000000000, 64, 200, 160, 0, 0},
        {2, 50, 64, 200, 160, 65536, 0},    {2, 100, 64, 200, 160, -46341, 46340},
        {2, 206, 64, 200, 160, 0, -65536},  {2, 100, 640000, 200, 160, 65536, 0},
        {2, 0, 0, 200, 160, 0, 65536},      {3, 100, 64, 200, 160, 0, 0},
        {4, 30, 64, 180, 150, 0, 0},        {0, 50, 300000, 200, 160, 0, 0},
        {7, 50, 64, 200, 160, 0, 0},
    };
    const int rows[] = {60, 89, 95, 160, 239, 245};
    const int lengths[] = {1, 3, 4, 5, 17, 127, 128};
    int moved = 0;
    for (const Case& c : cases) {
      const CLiquifyRowDab dab{&win, TLiquifyType(c.type), c.cx, c.cy, c.radius, c.strength, c.dirX, c.dirY};
      for (int y : rows) {
        for (int n : lengths) {
          for (int x0 : {70, 96, 181, 290}) {
            const size_t count = static_cast<size_t>(n);
            std::vector<TBpp64> got(count), want(count), was(count);
            std::vector<uint32_t> vs(count);
            for (int i = 0; i < n; ++i) {
              const int k = (i + x0 + y) % 9;
              vs[size_t(i)] = k == 0 ? 0 : k == 1 ? 65535 : k == 2 ? 1 : uint32_t(Next64(b) % 65536);
              const uint64_t d = k == 3 ? extremes[(i + y) % 4] : Next64(b) & 0x001FFFFF801FFFFFull;
              got[size_t(i)] = want[size_t(i)] = was[size_t(i)] = TBpp64::FromValue(d);
            }
            ASSERT_TRUE(LiquifyRowAt(level, dab, got.data(), vs.data(), n, x0, y));
            for (int i = 0; i < n; ++i) {
              PixelSetLiquify_Inline(&field, &want[size_t(i)], dab.type, x0 + i, c.cx, y, c.cy, c.radius,
                                     int(vs[size_t(i)]), c.strength, c.dirX, c.dirY);
              ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value())
                  << "type " << c.type << " strength " << c.strength << " radius " << c.radius
                  << " at " << x0 + i << "," << y << " of " << n;
              moved += want[size_t(i)].Value() != was[size_t(i)].Value();
            }
          }
        }
      }
    }
    EXPECT_GT(moved, 1000);

    // Products next to multiples of the divisor, where the quotient's estimate is off by one:
    // push without motion samples each pixel at itself, here a row outside the window (offset 0),
    // so e = -displacement, and e = m k + {-1, 0, 1} for m up to 2^31 / k.
    for (int strength : {0, 40, 100}) {
      const int radius = 64;
      const int64_t k = CLiquifyDivisor(LIQUIFY_PUSH, strength, radius).k;
      const CLiquifyRowDab dab{&win, LIQUIFY_PUSH, 200, 30, radius, strength, 0, 0};
      std::vector<TBpp64> got, want;
      std::vector<uint32_t> vs;
      for (int64_t m = 1; m * k < (int64_t{1} << 31) - 1; m = m * 3 + 1) {
        for (int64_t delta : {-1, 0, 1}) {
          for (int sign : {1, -1}) {
            const int64_t e = sign * (m * k + delta);
            const uint32_t ex = uint32_t(int32_t(-e)), ey = uint32_t(int32_t(e / 3));
            got.push_back(TBpp64::FromValue(ex | (uint64_t{ey} << 32)));
            vs.push_back(uint32_t(65535 - (m + delta) % 7));
          }
        }
      }
      want = got;
      const int n = int(got.size());
      ASSERT_LE(n, 128);
      ASSERT_TRUE(LiquifyRowAt(level, dab, got.data(), vs.data(), n, 100, 30));
      for (int i = 0; i < n; ++i) {
        PixelSetLiquify_Inline(&field, &want[size_t(i)], LIQUIFY_PUSH, 100 + i, 200, 30, 30, radius,
                               int(vs[size_t(i)]), strength, 0, 0);
        ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value()) << strength << " " << i;
      }
    }
  }
}

// The old dab: a snapshot of the cells the box touches, read pixel by pixel.
void SnapshotDab(CCircleInfo<TBpp64> c, CTiledImage64& field, const CCirclePos& pos,
                 const NRECT& box, const CMaskTexture8& mt) {
  CTiledImage64 snapshot;
  ASSERT_TRUE(snapshot.Resize(field.Width(), field.Height()));
  snapshot.Sync(field, &box);
  c.liquify = &snapshot;
  FillCircleTiled(&c, &field, pos, mt);
}

// Whole dabs through the window against the snapshot dab: each type and a few strengths, small
// and large radii, dabs across tile corners and cut by the field's edge, with and without a
// mask, over noisy, flat and empty cells; the large dabs run on the job runner at each limit.
// A window that misses a sample point, or rows given the wrong opacities, fails.
TEST(LiquifyDabThreads, WindowedDabsMatchTheSnapshotDab) {
  testing_threads::HandOutEveryBatch everyBatch;
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(400, 300));
  Background(mask, 5);
  mask.SetTileColor(1, 1, TBpp8{0});
  struct Case {
    int type, strength;
    CCirclePos pos;
    double dirX, dirY, opacity;
    bool masked;
  };
  const Case cases[] = {
      {0, 40, {127.6, 130.2, 64.5}, 3, 1, 1.0, false},   {1, 60, {127.6, 130.2, 64.5}, 3, 1, 0.8, true},
      {2, 100, {255.5, 128.0, 130.0}, 3, 1, 1.0, false}, {3, 100, {200.3, 60.7, 12.3}, 0, 0, 1.0, false},
      {4, 30, {30.2, 280.9, 90.0}, 0, 0, 0.7, true},     {0, 100, {390.5, 10.5, 49.9}, 0, 0, 1.0, false},
      {2, 0, {130.0, 250.0, 52.0}, -2, 5, 1.0, true},    {1, 300, {260.0, 140.0, 70.0}, 0, 0, 1.0, false},
      {3, 50, {140.0, 125.0, 100.0}, 0, 0, 0.9, false},  {7, 50, {140.0, 125.0, 64.0}, 0, 0, 1.0, false},
  };
  for (const Case& k : cases) {
    CCircleInfo<TBpp64> c;
    c.color = TBpp64::FromValue(0xFFFF000000000000ull);
    c.alpha = uint16_t(int(k.opacity * 65535));
    c.air = true;
    c.liquifyType = TLiquifyType(k.type);
    c.liquifyStrength = k.strength;
    c.dirX = k.dirX;
    c.dirY = k.dirY;
    CMaskTexture8 mt;
    if (k.masked) mt.mask = &mask;
    TClipFillInfo clip;
    CTiledImage64 want;
    ASSERT_TRUE(want.Resize(400, 300));
    Background(want, uint32_t(k.type + 11));
    ASSERT_TRUE(circle_detail::CircleBox(k.pos, 400, 300, &clip));
    const NRECT box(clip.x, clip.y, clip.width, clip.height);
    {
      testing_threads::ThreadLimit one(1);
      SnapshotDab(c, want, k.pos, box, mt);
    }
    const auto expected = Dump(want);
    for (int limit : {1, 2, 16}) {
      testing_threads::ThreadLimit threads(limit);
      CTiledImage64 got;
      ASSERT_TRUE(got.Resize(400, 300));
      Background(got, uint32_t(k.type + 11));
      ASSERT_TRUE(FillLiquifyDab(&c, &got, k.pos, box, mt));
      ASSERT_TRUE(Dump(got) == expected) << "type " << k.type << " radius " << k.pos.r << " limit " << limit;
    }
  }
}

}  // namespace
}  // namespace kelm
