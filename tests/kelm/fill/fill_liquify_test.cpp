// The liquify dab through its window and row kernel against the per-pixel rule over a whole
// snapshot of the field: same displacements, bit for bit, for every type, at thread limits 1, 2
// and 16.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "circle_test_util.h"
#include "kelm/base/airbrush_table.h"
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

// One tile of a large liquify dab through the stamped rows against the plain large kernel (the
// per-pixel weight and rule). What the tile is read through and the dab's terms.
struct StampTileCase {
  int type, strength;
  double x, y, r;           // the dab, in image coordinates
  int tileX, tileY;         // the tile's cell
  NRECT part;               // the window, in image coordinates (may miss sample points)
  uint16_t alpha;
  bool aa;
  int softEdge, maskFlat, kind;
  double power, dirX, dirY;
  // Displacements such that each pixel's e = (S - P) 65536 - displacement along x and y is a
  // multiple of the divisor or one off it (with a window that holds nothing, the field 0).
  bool nearMultiples = false;
};

enum class StampTileResult { kMissed, kDiffers, kSame };

// Fills a tile as the stamped rows of level do (the fast kernel where they decline) and as the
// plain kernel does. taken: whether the stamped rows took the tile. cut, when given, cuts the
// dab's box (as the image's edge cuts it) in image coordinates.
StampTileResult StampTileRun(int level, const StampTileCase& k, Bytes& b, bool& taken,
                             const NRECT* cut = nullptr) {
  CImage64 fast(128, 128);
  const uint64_t extremes[] = {0x7FFFFFFF80000000ull, 0x800000007FFFFFFFull, 0, 0x0001000000010000ull};
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const uint64_t v = (x * 5 + y) % 17 == 0 ? extremes[(x + y) % 4] : Next64(b) & 0x001FFFFF801FFFFFull;
      fast.PixelSet(x, y, TBpp64::FromValue(v));
    }
  }
  if (k.nearMultiples) {
    int dirX = 0, dirY = 0;
    LiquifyDirection(k.dirX, k.dirY, dirX, dirY);
    const int64_t div = CLiquifyDivisor(TLiquifyType(k.type), k.strength, int(k.r)).k;
    const int64_t kAbs = div < 0 ? -div : div;
    const int64_t most = std::max<int64_t>((int64_t{1} << 30) / kAbs, 1);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const int gx = k.tileX * 128 + x, gy = k.tileY * 128 + y;
        int64_t sx = 0, sy = 0;
        LiquifySample(TLiquifyType(k.type), gx, int(std::floor(k.x)), gy, int(std::floor(k.y)), dirX, dirY, sx, sy);
        const int64_t m = 1 + (x * 7 + y * 3) % most;
        const int64_t ex = ((x + y) % 2 == 0 ? 1 : -1) * (m * kAbs + (x + 2 * y) % 3 - 1);
        const int64_t ey = ((x / 2 + y) % 2 == 0 ? 1 : -1) * (m * kAbs + (2 * x + y) % 3 - 1);
        const uint32_t dx = uint32_t(int32_t((sx - gx) * 65536 - ex)), dy = uint32_t(int32_t((sy - gy) * 65536 - ey));
        fast.PixelSet(x, y, TBpp64::FromValue(dx | (uint64_t{dy} << 32)));
      }
    }
  }
  CImage64 plain(fast);
  // Window noise as a mix of its position and a draw per case.
  const uint64_t salt = Next64(b) % 7;
  // One buffer for every case: a fresh one per case cost seconds of page faults.
  static std::vector<uint64_t> window;
  const size_t count = size_t(std::max(k.part.width, 0)) * size_t(std::max(k.part.height, 0));
  if (window.size() < count) window.resize(count);
  uint64_t* const cells = window.data();
  for (size_t i = 0; i < count; ++i) {
    uint64_t z = (i + salt) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 29)) * 0xBF58476D1CE4E5B9ull;
    cells[i] = i % 23 == 0 ? extremes[i % 4] : (z ^ (z >> 32)) & 0x000FFFFF800FFFFFull;
  }
  const CLiquifyWindow win{window.data(), k.part.x, k.part.y, k.part.width, k.part.height};
  CAirBrushTable table;
  table.Create(k.r, 65535, k.kind, k.power);
  CCircleInfo<TBpp64> c;
  c.color = TBpp64::FromValue(0xFFFF000000000000ull);
  c.alpha = k.alpha;
  c.air = true;
  c.aa = k.aa;
  c.softEdge = k.softEdge;
  c.liquifyWindow = &win;
  c.liquifyType = TLiquifyType(k.type);
  c.liquifyStrength = k.strength;
  c.dirX = k.dirX;
  c.dirY = k.dirY;
  const CCirclePos pos{k.x, k.y, k.r};
  TClipFillInfo box;
  if (!circle_detail::CircleBox(pos, 1 << 20, 1 << 20, &box)) return StampTileResult::kMissed;
  NRECT boxRect(box.x, box.y, box.width, box.height);
  if (cut != nullptr) boxRect = NRECT::And(&boxRect, cut);
  CFillCircleTiledParam prm = circle_test::CellRecord(k.tileX, k.tileY, pos, boxRect);
  if (prm.clip.IsNull()) return StampTileResult::kMissed;
  prm.airTable = table.table;
  prm.maskFlat = uint8_t(k.maskFlat);
  int dirX = 0, dirY = 0;
  LiquifyDirection(k.dirX, k.dirY, dirX, dirY);
  const CLiquifyRowDab dab{&win, c.liquifyType, int(std::floor(k.x)), int(std::floor(k.y)), int(k.r), k.strength, dirX, dirY};
  taken = LiquifyLargeTileAt(level, dab, c, &fast, prm);
  if (!taken) CFillCircleTiledUtil::FillLarge(&c, &fast, prm);
  CFillCircleTiledUtil::FillLargeReference(&c, &plain, prm);
  return std::memcmp(fast.Pixels(), plain.Pixels(), size_t(fast.BytesPerRow()) * 128) == 0
             ? StampTileResult::kSame
             : StampTileResult::kDiffers;
}

// Whether the processor has the stamped rows of level (LiquifyLargeTileAt's 2 and 3).
bool StampLevelRuns(int level) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (level == 2) return avx2;
  return level == 3 && avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
#else
  (void)level;
  return false;
#endif
}

// The stamped rows against the plain kernel: each type (the stamped three and two it leaves),
// strengths up to a negative divisor and push's below the opacities, radii from the large
// kernel's first past the stamp's last, dabs across the tile's edges and corners, windows that
// hold every sample point, cut ones (blocks gathered and rows outside) and empty ones, opacities,
// ramps, flat mask cells and falloff curves; boxes cut inside the tile; then seeded random ones. A wrong sample column,
// quotient, wrap or opacity fails, and so does a stamp kept for a falloff it was not made for
// (consecutive cases change one term of its key at a time).
TEST(LiquifyStampTile, StampedRowsMatchThePlainKernel) {
  const NRECT wide(-100, -100, 600, 600);
  const StampTileCase table[] = {
      {0, 10, 191.4, 160.2, 64.0, 1, 1, wide, 65535, true, 0, 255, 0, 1.0, 1, 0},
      {0, 10, 191.4, 160.2, 64.0, 1, 1, wide, 65535, true, 0, 255, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.0, 1, 1, wide, 40000, true, 0, 255, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.0, 1, 1, wide, 40000, false, 0, 255, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.0, 1, 1, wide, 40000, true, 3, 255, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.9, 1, 1, wide, 40000, true, 3, 255, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.9, 1, 1, wide, 40000, true, 3, 100, 0, 2.5, 1, 0},
      {0, 10, 191.4, 160.2, 64.9, 1, 1, wide, 40000, true, 3, 100, 1, 2.5, 1, 0},
      {1, 60, 128.5, 127.5, 50.0, 0, 0, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {1, 60, 128.5, 127.5, 50.0, 1, 1, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {2, 10, 200.0, 300.0, 60.0, 1, 2, wide, 65535, true, 0, 255, 0, 1.0, 3, -2},
      {2, 100, 200.0, 300.0, 60.0, 1, 2, wide, 65535, true, 0, 255, 0, 1.0, 3, -2},
      {2, 10, 200.0, 300.0, 300.0, 1, 2, wide, 65535, true, 0, 255, 0, 1.0, 3, -2},
      {0, 150, 100.0, 100.0, 80.0, 0, 0, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {1, 300, 100.0, 100.0, 80.0, 0, 0, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {0, 10, 300.2, 40.7, 257.3, 1, 0, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {0, 10, 300.2, 40.7, 600.0, 1, 0, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {0, 10, 130.0, 130.0, 70.0, 1, 1, NRECT(125, 122, 9, 16), 65535, true, 0, 255, 0, 1.0, 0, 0},
      {1, 40, 130.0, 130.0, 70.0, 1, 1, NRECT(100, 110, 90, 12), 65535, true, 0, 255, 0, 1.0, 0, 0},
      {2, 40, 130.0, 130.0, 70.0, 1, 1, NRECT(150, 100, 20, 80), 65535, true, 0, 255, 0, 1.0, -1, 1},
      {0, 40, 130.0, 130.0, 70.0, 1, 1, NRECT(), 65535, true, 0, 255, 0, 1.0, 0, 0},
      {3, 40, 130.0, 130.0, 70.0, 1, 1, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {7, 40, 130.0, 130.0, 70.0, 1, 1, wide, 65535, true, 0, 255, 0, 1.0, 0, 0},
      {0, 10, 140.0, 60.0, 64.0, 1, 0, wide, 0, true, 0, 255, 0, 1.0, 0, 0},
  };
  // Each form the processor has, the same cases in the same order (the stamp's key changes as
  // they go).
  for (int level : {2, 3}) {
    if (!StampLevelRuns(level)) continue;
    SCOPED_TRACE(level);
    Bytes b{91};
    int taken = 0, cases = 0;
    for (const StampTileCase& k : table) {
      bool fast = false;
      ASSERT_EQ(StampTileRun(level, k, b, fast), StampTileResult::kSame)
          << "type " << k.type << " strength " << k.strength << " r " << k.r << " at " << k.x << "," << k.y
          << " power " << k.power;
      taken += fast;
      ++cases;
    }
    // Boxes cut inside the tile and inside the circle, on either side (the image's right or bottom
    // edge; a cut on the left as a caller's clip may have): the rows' steps may run past a span
    // only where the circle ends it, never over pixels of the circle outside the clip.
    const NRECT cuts[] = {NRECT(0, 0, 128 + 70, 1 << 20), NRECT(0, 0, 128 + 69, 128 + 45),
                          NRECT(128 + 21, 0, 1 << 20, 1 << 20), NRECT(128 + 30, 128 + 10, 37, 1 << 20)};
    for (const NRECT& cut : cuts) {
      for (const int type : {0, 1, 2}) {
        const StampTileCase k{type, 40, 128 + 50.3, 128 + 60.6, 64.0, 1, 1, wide, 65535, true, 0, 255, 0, 1.0, 2, 1};
        bool fast = false;
        ASSERT_EQ(StampTileRun(level, k, b, fast, &cut), StampTileResult::kSame)
            << "type " << type << " cut " << cut.x << "," << cut.y << " " << cut.width << "x" << cut.height;
        taken += fast;
        ++cases;
      }
    }
    for (int i = 0; i < 300; ++i) {
      StampTileCase k{};
      const int types[] = {0, 0, 0, 1, 2, 2};
      k.type = types[b.Next() % 6];
      const int strengths[] = {0, 10, 10, 40, 100, 150};
      k.strength = strengths[b.Next() % 6];
      k.r = 50.0 + (b.Next() % 4 == 0 ? b.Next() * 1.3 : b.Next() % 40) + b.Next() / 256.0;
      k.tileX = 1;
      k.tileY = 1;
      k.x = 128.0 + (int(b.Next()) - 128) * 1.2 + b.Next() / 256.0;
      k.y = 128.0 + (int(b.Next()) - 128) * 1.2 + b.Next() / 256.0;
      const int cut = b.Next() % 4;
      k.part = cut == 0 ? NRECT(int(k.x) - 20 + b.Next() % 40, int(k.y) - 20 + b.Next() % 40, b.Next() % 64, b.Next() % 64)
                        : wide;
      k.alpha = b.Next() % 3 == 0 ? uint16_t(b.Next() * 250) : uint16_t(65535);
      k.aa = b.Next() % 4 != 0;
      k.softEdge = b.Next() % 3 == 0 ? b.Next() % 5 : 0;
      k.maskFlat = b.Next() % 5 == 0 ? b.Next() : 255;
      k.kind = b.Next() % 2;
      k.power = 0.25 + b.Next() / 64.0;
      k.dirX = int(b.Next() % 9) - 4;
      k.dirY = int(b.Next() % 9) - 4;
      bool fast = false;
      const StampTileResult got = StampTileRun(level, k, b, fast);
      if (got == StampTileResult::kMissed) continue;
      ASSERT_EQ(got, StampTileResult::kSame) << "case " << i << " type " << k.type << " strength " << k.strength
                                             << " r " << k.r << " at " << k.x << "," << k.y;
      taken += fast;
      ++cases;
    }
    // The stamped rows must have run.
    EXPECT_GT(taken, cases / 2) << taken << " of " << cases;
  }
}

// Products at and next to multiples of the divisor, where a quotient computed from a reciprocal
// that falls short of 1 / k truncates to one less: each stamped type at strengths with divisors
// of both signs (push's only positive), on dabs across the tile's corner.
TEST(LiquifyStampTile, QuotientsAtMultiplesOfTheDivisor) {
  struct Case {
    int type, strength;
  };
  const Case cases[] = {{0, 0}, {0, 10}, {0, 40}, {0, 150}, {0, 300}, {1, 0},
                        {1, 60}, {1, 150}, {2, 0}, {2, 10}, {2, 40}};
  for (int level : {2, 3}) {
    if (!StampLevelRuns(level)) continue;
    SCOPED_TRACE(level);
    Bytes b{17};
    for (const Case& c : cases) {
      for (const double r : {64.0, 90.5}) {
        StampTileCase k{c.type, c.strength, 140.3, 120.6, r, 1, 0, NRECT(), 65535, true, 0, 255, 0, 1.0, 1, 0};
        k.nearMultiples = true;
        bool fast = false;
        ASSERT_EQ(StampTileRun(level, k, b, fast), StampTileResult::kSame)
            << "type " << c.type << " strength " << c.strength << " r " << r;
        EXPECT_TRUE(fast) << "type " << c.type << " strength " << c.strength << " r " << r;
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
