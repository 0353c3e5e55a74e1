#include "kelm/fill/grad_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/run.h"

namespace kelm {
namespace {

using GradMapTile8 = CImageTile<CImage8>;
using GradMapTile32 = CImageTile<CImage32>;
using GradMapTile64 = CImageTile<CImage64>;

CGradParam GradMapGeometry(double x1, double y1, double x2, double y2, TGradType type,
                           TGradSpread spread, bool aa = true) {
  CGradParam g;
  g.Set(x1, y1, x2, y2, type, spread);
  g.antiAlias = aa;
  return g;
}

int Index(const CGradParam& g, double x, double y) {
  CGradMapIterator it;
  EXPECT_TRUE(it.Set(&g));
  return GetGradMapValueF(&g, &it, x, y);
}

// ---- Tables ----

TEST(GradMap, RainbowEntries) {
  CGradMap<TBpp32> map;
  map.MakeRainbow();
  ASSERT_EQ(map.colors.size(), 65536u);
  // (alpha, red, green, blue) as 0xAARRGGBB.
  const std::pair<int, uint32_t> known[] = {{0, 0xFFFF0000},     {65535, 0xFFFF0000},
                                            {10922, 0xFFFFFE00}, {10923, 0xFFFEFF00},
                                            {21845, 0xFF00FF00}, {32768, 0xFF00FFFF}};
  for (const auto& [i, v] : known) EXPECT_EQ(map.colors[size_t(i)].Value(), v) << i;
  // Every entry against the hue circle in double precision.
  for (int i = 0; i < 65536; ++i) {
    const double h = i / 65536.0 * 6;
    const int k = int(h);
    const double f = h - k;
    const double rgb[6][3] = {{1, f, 0},     {1 - f, 1, 0}, {0, 1, f},
                              {0, 1 - f, 1}, {f, 0, 1},     {1, 0, 1 - f}};
    const TBpp32 c = map.colors[size_t(i)];
    ASSERT_EQ(c.a, 255);
    ASSERT_NEAR(c.r, std::trunc(rgb[k][0] * 255), 1) << i;
    ASSERT_NEAR(c.g, std::trunc(rgb[k][1] * 255), 1) << i;
    ASSERT_NEAR(c.b, std::trunc(rgb[k][2] * 255), 1) << i;
  }
}

TEST(GradMap, LinearMaker) {
  const TBpp64 red{0, 0, 65535, 65535}, blue{65535, 0, 0, 65535}, green{0, 65535, 0, 40000};
  CGradMap<TBpp64> map;
  map.MakeLinear({red, blue});
  ASSERT_EQ(map.colors.size(), 65536u);
  EXPECT_EQ(map.colors[0], red);
  const TBpp64 last = map.colors[65535];
  EXPECT_GE(last.b, 65533);
  EXPECT_LE(last.r, 2);
  for (size_t i = 1; i < map.colors.size(); ++i) {
    const TBpp64 a = map.colors[i - 1], b = map.colors[i];
    ASSERT_EQ(b.a, 65535);
    ASSERT_LE(b.r, a.r) << i;
    ASSERT_GE(b.b, a.b) << i;
    ASSERT_LE(b.b - a.b, 2) << i;
  }

  // Three stops: the middle one is met exactly halfway; every entry is made opaque.
  map.MakeLinear({red, green, blue});
  EXPECT_EQ(map.colors[32768], (TBpp64{0, 65535, 0, 65535}));
  EXPECT_EQ(map.colors[0], red);

  // One stop fades out; no stop leaves the table empty.
  map.MakeLinear({green});
  EXPECT_EQ(map.colors[0], (TBpp64{0, 65535, 0, 65534}));
  EXPECT_EQ(map.colors[65535], (TBpp64{0, 65535, 0, 0}));
  for (size_t i = 1; i < map.colors.size(); ++i) ASSERT_LE(map.colors[i].a, map.colors[i - 1].a);
  map.MakeLinear({});
  EXPECT_TRUE(map.colors.empty());
}

// ---- Geometry ----

TEST(GradMap, IndexTable) {
  struct Case {
    TGradType type;
    TGradSpread spread;
    double x1, y1, x2, y2, x, y;
    int index;
  };
  // Linear cases run from (0, 0) to (65536, 0): the raw value is trunc(x * 65535 / 65536).
  const double L = 65536;
  const Case cases[] = {
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, 0, 0, 0},
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, 32, 9, 32767},
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, 64, -3, 65535},
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, 900, 0, 65535},
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, -900, 0, 0},
      {GRAD_LINEAR, GRAD_REFLECT, 0, 0, L, 0, 65538, 0, 65535},  // raw 65536
      {GRAD_LINEAR, GRAD_REFLECT, 0, 0, L, 0, 65539, 0, 65534},  // raw 65537
      {GRAD_LINEAR, GRAD_REFLECT, 0, 0, L, 0, -2, 0, 1},         // raw -1
      {GRAD_LINEAR, GRAD_REPEAT, 0, 0, L, 0, -2, 0, 65535},
      {GRAD_LINEAR, GRAD_REPEAT, 0, 0, L, 0, 65538, 0, 0},
      // Vertical: only y counts.
      {GRAD_LINEAR, GRAD_PAD, 5, 0, 5, 64, 1000, 16, 16383},
      // Radial over a 3-4-5 triangle.
      {GRAD_RADIAL, GRAD_PAD, 0, 0, 3, 4, 0, 0, 0},
      {GRAD_RADIAL, GRAD_PAD, 0, 0, 3, 4, 3, 4, 65535},
      {GRAD_RADIAL, GRAD_PAD, 0, 0, 3, 4, -4, 3, 65535},
      {GRAD_RADIAL, GRAD_PAD, 0, 0, 3, 4, 6, 8, 65535},
      {GRAD_RADIAL, GRAD_REPEAT, 0, 0, 3, 4, 6, 8, 65534},  // raw 131070
      {GRAD_RADIAL, GRAD_REFLECT, 0, 0, 3, 4, 6, 8, 1},
      // Conic: angles from the direction of the end point.
      {GRAD_CONIC, GRAD_PAD, 0, 0, 10, 0, 5, 0, 0},
      {GRAD_CONIC, GRAD_PAD, 0, 0, 10, 0, 0, 5, 16383},
      {GRAD_CONIC, GRAD_PAD, 0, 0, 10, 0, -5, 0, 32767},
      {GRAD_CONIC, GRAD_PAD, 0, 0, 10, 0, 0, -5, 49151},
      {GRAD_CONIC, GRAD_PAD, 0, 0, 0, 10, 5, 0, 49151},
      // An unknown kind gives 0; an unknown spread pads instead of indexing past the table.
      {TGradType(7), GRAD_PAD, 0, 0, 3, 4, 6, 8, 0},
      {GRAD_RADIAL, TGradSpread(7), 0, 0, 3, 4, 6, 8, 65535},
      // Far points and positions that are not numbers stay defined.
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, 1e300, 0, 65535},
      {GRAD_LINEAR, GRAD_REPEAT, 0, 0, 64, 0, 1e300, 0, 0},
      {GRAD_LINEAR, GRAD_REFLECT, 0, 0, 64, 0, -1e300, 0, 0},
      {GRAD_LINEAR, GRAD_PAD, 0, 0, 64, 0, NAN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.type << "/" << c.spread << " (" << c.x << ", " << c.y << ")");
    const CGradParam g = GradMapGeometry(c.x1, c.y1, c.x2, c.y2, c.type, c.spread);
    EXPECT_EQ(Index(g, c.x, c.y), c.index);
  }
}

TEST(GradMap, IteratorRefusesCoincidentPoints) {
  CGradParam g = GradMapGeometry(7, 7, 7, 7, GRAD_LINEAR, GRAD_PAD);
  CGradMapIterator it;
  it.length = 3;
  EXPECT_FALSE(it.Set(&g));
  EXPECT_EQ(it.length, 3);
  g.Set(0, 0, INFINITY, 0, GRAD_LINEAR, GRAD_PAD);
  EXPECT_FALSE(it.Set(&g));
  // Integer and double coordinates address the same corner.
  g.Set(3.5, -2, 91, 40.25, GRAD_LINEAR, GRAD_REFLECT);
  ASSERT_TRUE(it.Set(&g));
  for (int y = -5; y < 50; y += 7) {
    for (int x = -5; x < 120; x += 3) {
      ASSERT_EQ(GetGradMapValue(&g, &it, x, y), GetGradMapValueF(&g, &it, x, y));
    }
  }
}

// ---- Anti-aliased lookup against a direct double computation ----

// The linear index from the definition: the projection onto start -> end over its length.
int DoubleIndex(const CGradParam& g, double x, double y) {
  const double dx = g.x2 - g.x1, dy = g.y2 - g.y1, len = std::hypot(dx, dy);
  const double t = ((x - g.x1) * dx + (y - g.y1) * dy) / (len * len);
  return int(std::clamp(std::trunc(t * 65535), 0.0, 65535.0));
}

// Pixels whose corners all lie well inside the ramp; with supersample, pixels reaching the padded
// ends are skipped (their corners may be equal or nearly so, either side of the threshold).
template <class T>
void ExpectAAMatchesDouble(const CGradMap<T>& map, const CGradParam& g, bool supersample,
                           double tolerance) {
  CGradMapIterator it;
  ASSERT_TRUE(it.Set(&g));
  const T* table = map.colors.data();
  int checked = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      if (supersample) {
        bool inside = true;
        for (int k = 0; k < 4; ++k) {
          const int i = DoubleIndex(g, x + (k & 1), y + (k >> 1));
          inside = inside && i >= 1000 && i <= 64535;
        }
        if (!inside) continue;
      }
      ++checked;
      const T got = GetGradMapColorAA(&g, &it, table, x, y);
      double ref[4] = {0, 0, 0, 0};  // b, g, r, a
      if (!supersample) {
        const T& e = table[DoubleIndex(g, x, y)];
        ref[0] = e.b, ref[1] = e.g, ref[2] = e.r, ref[3] = e.a;
      } else {
        double sa = 0;
        for (int j = 0; j < 10; ++j) {
          for (int i = 0; i < 10; ++i) {
            const T& e = table[DoubleIndex(g, x + i / 10.0, y + j / 10.0)];
            sa += e.a;
            ref[0] += double(e.b) * e.a, ref[1] += double(e.g) * e.a, ref[2] += double(e.r) * e.a;
          }
        }
        for (int k = 0; k < 3; ++k) ref[k] /= sa;
        ref[3] = sa / 100;
      }
      ASSERT_NEAR(got.b, ref[0], tolerance) << x << "," << y;
      ASSERT_NEAR(got.g, ref[1], tolerance) << x << "," << y;
      ASSERT_NEAR(got.r, ref[2], tolerance) << x << "," << y;
      ASSERT_NEAR(got.a, ref[3], tolerance) << x << "," << y;
    }
  }
  EXPECT_GT(checked, 150);
}

TEST(GradMap, AntiAliasedLookup) {
  CGradMap<TBpp32> rainbow;
  rainbow.MakeRainbow();
  // Short: each pixel spans a wide stretch of hue, so every pixel is supersampled.
  ExpectAAMatchesDouble(rainbow, GradMapGeometry(-2.5, -1, 30, 12, GRAD_LINEAR, GRAD_PAD), true, 2);
  // Long: neighbouring corners differ by a fraction of a step, so the corner entry is kept.
  ExpectAAMatchesDouble(rainbow, GradMapGeometry(-100, 3, 4000, 500, GRAD_LINEAR, GRAD_PAD), false,
                        1);

  CGradMap<TBpp64> linear;
  linear.MakeLinear({TBpp64{0, 0, 65535, 65535}, TBpp64{65535, 9000, 0, 65535}});
  ExpectAAMatchesDouble(linear, GradMapGeometry(-1, -2, 26, 7, GRAD_LINEAR, GRAD_PAD), true, 4);
}

TEST(GradMap, AntiAliasedLookupEdgeCases) {
  const CGradParam g = GradMapGeometry(0, 0, 4, 0, GRAD_LINEAR, GRAD_PAD);
  CGradMapIterator it;
  ASSERT_TRUE(it.Set(&g));
  // Transparent entries whose colours differ widely: nothing to weight, all zero.
  std::vector<TBpp32> clear(65536);
  for (size_t i = 0; i < clear.size(); ++i)
    clear[i] = TBpp32::FromValue(uint32_t(i >> 8) * 0x010101u);
  EXPECT_EQ(GetGradMapColorAA(&g, &it, clear.data(), 1, 0).Value(), 0u);
  // Four equal entries come back as they are, transparent or not.
  std::vector<TBpp32> flat(65536, TBpp32::FromValue(0x00123456u));
  EXPECT_EQ(GetGradMapColorAA(&g, &it, flat.data(), 1, 0).Value(), 0x00123456u);
  // Corners at most 16 apart in every channel: the top-left entry, unaveraged.
  std::vector<TBpp32> ramp(65536);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = TBpp32::FromValue(0xFF000000u | uint32_t(i >> 12));
  const int i00 = GetGradMapValue(&g, &it, 1, 0);
  EXPECT_EQ(GetGradMapColorAA(&g, &it, ramp.data(), 1, 0), ramp[size_t(i00)]);
}

// ---- Drawing into tiles (on the job runner, so these suites run under the thread checker) ----

// What one pixel becomes when painted onto a transparent pixel at full opacity.
template <class P>
P GradMapExpected(const CGradParam& g, const CGradMapIterator& it, const CGradMap<P>& map, int x,
                  int y) {
  return g.antiAlias ? GetGradMapColorAA(&g, &it, map.colors.data(), x, y)
                     : map.colors[size_t(GetGradMapValue(&g, &it, x, y))];
}

TEST(GradMapDrawThreads, DrawsWholeTilesUnderTheRectangle) {
  CGradMap<TBpp32> map;
  map.MakeRainbow();
  for (bool aa : {true, false}) {
    const CGradParam g = GradMapGeometry(20, 300, 250, 10, GRAD_CONIC, GRAD_REPEAT, aa);
    CGradMapIterator it;
    ASSERT_TRUE(it.Set(&g));
    GradMapTile32 image;
    ASSERT_TRUE(image.Resize(300, 300));
    const NRECT rect(130, 10, 5, 130);  // tiles (1, 0) and (1, 1)
    ASSERT_TRUE((DrawGradMapTile<GradMapTile32, GradMapTile8>(image, nullptr, &rect, 0, 0, &g, &map,
                                                              nullptr)));
    EXPECT_EQ(image.Tile(0, 0), nullptr);
    EXPECT_EQ(image.Tile(2, 1), nullptr);
    ASSERT_NE(image.Tile(1, 0), nullptr);
    ASSERT_NE(image.Tile(1, 1), nullptr);
    for (int y = 0; y < 256; ++y) {
      for (int x = 128; x < 256; ++x) {
        ASSERT_EQ(image.PixelGet(x, y), GradMapExpected(g, it, map, x, y)) << x << "," << y;
      }
    }
  }
}

TEST(GradMapDrawThreads, MaskGatesAndKeepAlpha) {
  CGradMap<TBpp64> map;
  map.MakeLinear({TBpp64{0, 0, 65535, 65535}, TBpp64{65535, 0, 0, 65535}});
  CGradParam g = GradMapGeometry(0, 0, 256, 0, GRAD_LINEAR, GRAD_PAD);
  CGradMapIterator it;
  ASSERT_TRUE(it.Set(&g));
  GradMapTile8 mask;
  ASSERT_TRUE(mask.Resize(200, 200));
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if ((x / 7 + y / 5) % 2 == 0) mask.PixelSet(x, y, TBpp8{uint8_t(1 + x)});
    }
  }
  const TBpp64 half{1000, 2000, 3000, 32768};
  for (bool keep : {false, true}) {
    g.keepAlpha = keep;
    GradMapTile64 image;
    ASSERT_TRUE(image.Resize(256, 256));
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) image.SetTileColor(c, r, half);
    }
    const NRECT all(0, 0, 256, 256);
    // The mask is read 30 pixels left of and 10 below each pixel.
    ASSERT_TRUE((DrawGradMapTile<GradMapTile64, GradMapTile8>(image, &mask, &all, -30, 10, &g, &map,
                                                              nullptr)));
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const int mx = x - 30, my = y + 10;
        const bool on = mx >= 0 && my < 200 && mask.PixelGet(mx, my).v != 0;
        const TBpp64 got = image.PixelGet(x, y);
        if (!on) {
          ASSERT_EQ(got, half) << x << "," << y;
          continue;
        }
        const TBpp64 e = GradMapExpected(g, it, map, x, y);
        // An opaque colour at full opacity replaces the colour; the alpha is kept or made full.
        ASSERT_EQ(got.r, e.r) << x << "," << y;
        ASSERT_EQ(got.b, e.b) << x << "," << y;
        ASSERT_EQ(got.a, keep ? 32768 : 65535) << x << "," << y;
      }
    }
  }
}

TEST(GradMapDrawThreads, RefusalsAndTableSizing) {
  GradMapTile32 image;
  ASSERT_TRUE(image.Resize(300, 200));
  const NRECT all(0, 0, 300, 200);
  CGradMap<TBpp32> map;
  map.MakeRainbow();
  // Start equal to end: false, no tile made, no counter moved.
  const CGradParam same = GradMapGeometry(50, 50, 50, 50, GRAD_RADIAL, GRAD_PAD);
  EXPECT_FALSE((DrawGradMapTile<GradMapTile32, GradMapTile8>(image, nullptr, &all, 0, 0, &same,
                                                             &map, nullptr)));
  for (int i = 0; i < image.Count(); ++i) {
    EXPECT_EQ(image.TileAt(i), nullptr);
    EXPECT_EQ(image.Counter(i).count, 0u);
  }
  // An empty table gets its 65536 entries before the jobs run; a short one too.
  const CGradParam g = GradMapGeometry(0, 0, 300, 200, GRAD_LINEAR, GRAD_PAD);
  for (size_t size : {size_t(0), size_t(100)}) {
    CGradMap<TBpp32> small;
    small.colors.assign(size, TBpp32::FromValue(0xFF102030u));
    EXPECT_TRUE((DrawGradMapTile<GradMapTile32, GradMapTile8>(image, nullptr, &all, 0, 0, &g,
                                                              &small, nullptr)));
    EXPECT_EQ(small.colors.size(), 65536u);
  }
  // A rectangle far outside the grid paints nothing and returns quickly.
  const NRECT far(-2000000000, -2000000000, 2100000000, 2100000000);
  EXPECT_TRUE((
      DrawGradMapTile<GradMapTile32, GradMapTile8>(image, nullptr, &far, 0, 0, &g, &map, nullptr)));
}

// ---- Threads: bit-identical to the serial run ----

// Tiles of a that differ from b's (or exist in only one of them).
template <class Tile>
int DifferentTiles(const Tile& a, const Tile& b) {
  int n = 0;
  for (int i = 0; i < a.Count(); ++i) {
    const auto *ta = a.TileAt(i), *tb = b.TileAt(i);
    if (ta == nullptr || tb == nullptr) {
      n += ta != tb;
    } else {
      n += std::memcmp(ta->Pixels(), tb->Pixels(), size_t(ta->BytesPerRow()) * 128) != 0;
    }
  }
  return n;
}

// Draws on the calling thread, then at thread limits 1, 2, 3, 8 and 16 with every batch handed
// out: the tiles must be identical.
// The image spans partial tiles at its right and bottom edges; radial gradients are masked by a
// disc in its middle.
template <class Tile, class P>
void GradMapExpectThreadsMatchSerial(const CGradMap<P>& source, int w, int h) {
  GradMapTile8 disc;
  ASSERT_TRUE(disc.Resize(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      if (dx * dx + dy * dy < h * h / 4) disc.PixelSet(x, y, TBpp8{200});
    }
  }
  const int limitBefore = NMaxThread();
  const bool limitAuto = NMaxThreadAuto(), multiBefore = NMultiThread();
  const int64_t serialBelow = NSetRunSerialBelowNs(0);
  constexpr int kRunLimits[] = {1, 1, 2, 3, 8, 16};  // the first run is serial
  const NRECT rect(40, 0, w - 70, h - 40);
  for (TGradType type : {GRAD_LINEAR, GRAD_RADIAL, GRAD_CONIC}) {
    for (bool aa : {true, false}) {
      // Long enough that most pixels keep their corner entry, short enough that some average.
      const CGradParam g = GradMapGeometry(120.5, 90.25, 380.75, 233.5, type, GRAD_REFLECT, aa);
      const GradMapTile8* mask = type == GRAD_RADIAL ? &disc : nullptr;
      std::vector<Tile> runs(std::size(kRunLimits));
      for (size_t k = 0; k < runs.size(); ++k) {
        NSetMultiThread(k != 0);
        NSetMaxThread(kRunLimits[k]);
        CGradMap<P> map = source;
        ASSERT_TRUE(runs[k].Resize(w, h));
        ASSERT_TRUE(
            (DrawGradMapTile<Tile, GradMapTile8>(runs[k], mask, &rect, 5, -3, &g, &map, nullptr)));
      }
      for (size_t k = 1; k < runs.size(); ++k) {
        EXPECT_EQ(DifferentTiles(runs[0], runs[k]), 0)
            << "run " << k << " kind " << type << " aa " << aa;
      }
    }
  }
  NSetRunSerialBelowNs(serialBelow);
  NSetMultiThread(multiBefore);
  NSetMaxThread(limitAuto ? 0 : limitBefore);
}

TEST(GradMapThreads, MatchSerial32) {
  CGradMap<TBpp32> map;
  map.MakeRainbow();
  GradMapExpectThreadsMatchSerial<GradMapTile32>(map, 520, 300);
}

TEST(GradMapThreads, MatchSerial64) {
  // Stops close enough that the 16-bit corners differ around the threshold of 16: some pixels
  // keep their corner entry, others average.
  CGradMap<TBpp64> map;
  map.MakeLinear(
      {TBpp64{0, 0, 1200, 65535}, TBpp64{1500, 300, 0, 64000}, TBpp64{0, 900, 700, 65535}});
  GradMapExpectThreadsMatchSerial<GradMapTile64>(map, 300, 150);
}

}  // namespace
}  // namespace kelm
