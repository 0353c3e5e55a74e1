/*
 * Checks the cloud fills, value noise and Perlin noise, on tiled 8-bit and 32-bit images. Two
 * tests pin the helpers: the lattice layout, and the eased bilinear sample in 16.16 coordinates.
 * The others run whole fills: an image is sized, a CFilterInfo is set on it and perhaps narrowed
 * to a rectangle, and the fill writes colours between two ends chosen by a seed. Results are
 * compared with a second run, with the same fill through a full selection, or with the Perlin rule
 * worked out pixel by pixel, for which the generator must be reseeded just before its offsets are
 * drawn.
 */
#include "kelm/filter/cloud_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "kelm/base/math_noise.h"
#include "kelm/base/random.h"
#include "kelm/image/img_sample.h"

namespace kelm {
namespace {

using Cloud32 = CImageTile<CImage32, 128>;
using Cloud8 = CImageTile<CImage8, 128>;

// The power is the smallest power of two that holds the longer side: 1000 gives 1024, 3 gives 4.
// The first lattice has power / 256 points a side but at least 2. Step(0) is the 16.16 advance per
// pixel that spreads side - 1 cells over the power: 65536 x 3 / 1024 = 192.
TEST(CloudNoise, LatticeLayoutFollowsTheRectangle) {
  struct Case {
    int w, h, octaves;
    int64_t power;
    int used;
    int64_t first, step0;
  };
  const Case cases[] = {
      {1000, 600, 6, 1024, 6, 4, 192},  // cloud: lattices 4 .. 128
      {1000, 600, 8, 1024, 8, 4, 192},  // sand: 4 .. 512
      {200, 30, 6, 256, 6, 2, 256},     // 256 / 256 = 1 tile: side 2, step 65536 / 256
      {100, 100, 8, 128, 8, 2, 512},
      {3, 1, 8, 4, 3, 2, 16384},        // at most 1 + log2(P) octaves
      {1, 1, 6, 1, 1, 2, 65536},
  };
  for (const Case& c : cases) {
    const CValueNoiseLayout l = CValueNoiseLayout::Of(c.w, c.h, c.octaves);
    EXPECT_EQ(l.power, c.power) << c.w << "x" << c.h;
    EXPECT_EQ(l.octaves, c.used) << c.w << "x" << c.h;
    EXPECT_EQ(l.firstSide, c.first) << c.w << "x" << c.h;
    EXPECT_EQ(l.Step(0), c.step0) << c.w << "x" << c.h;
  }
  // Each octave doubles the side, so the last of eight is 4 << 7 = 512.
  const CValueNoiseLayout sand = CValueNoiseLayout::Of(1000, 600, 8);
  EXPECT_EQ(sand.Side(7), 512);
  // These values fit the largest power of two not above the argument, held at 512: 255 falls to
  // 128 and 1024 stops at 512.
  EXPECT_EQ(CValueNoiseInfo::GetTileSize(255), 128);
  EXPECT_EQ(CValueNoiseInfo::GetTileSize(256), 256);
  EXPECT_EQ(CValueNoiseInfo::GetTileSize(1024), 512);
}

TEST(CloudNoise, EasedBilinearSample) {
  // Only the top left pixel is 0, so any weight on the other three shows up directly in the
  // result.
  CImage8 img(2, 2);
  img.PixelSet(0, 0, TBpp8{0});
  img.PixelSet(1, 0, TBpp8{255});
  img.PixelSet(0, 1, TBpp8{255});
  img.PixelSet(1, 1, TBpp8{255});
  const CEaseFunction ease;
  EXPECT_EQ(ease.Table()[0], 0);
  EXPECT_EQ(ease.Table()[255], 255);
  EXPECT_EQ(ease.Table()[128], 128);  // trunc(0.50308 x 255 + 0.5)
  EXPECT_EQ(ease.Table()[64], 38);    // trunc((1 - cos(64 pi / 255)) x 127.5 + 0.5) = trunc(38.12)
  struct Case {
    int64_t x, y;
    const int* table;
    bool wrap;
    int want;
  };
  // One and a half in 16.16. A whole part of 1 addresses pixel 0, which leaves whole part 0 for
  // the neighbours before the image; the next 8 bits, here 128, are the weight of the right or
  // lower pixel out of 255.
  const int64_t half = (1 << 16) + (128 << 8);
  const Case cases[] = {
      // top = 255 x 128 / 255 -> 128, bottom 255, then (127 x 128 + 128 x 255) / 255 -> 191.
      {half, half, nullptr, false, 191},
      {half, half, ease.Table(), false, 191},
      {1 << 16, 1 << 16, nullptr, false, 0},
      // At (0, 0) the pixels left of and above the image read 0, or wrap to the far side.
      {0, 0, nullptr, false, 0},
      {0, 0, nullptr, true, 255},
      {(64 << 8) + (1 << 16), 1 << 16, nullptr, false, 64},
      {(64 << 8) + (1 << 16), 1 << 16, ease.Table(), false, 38},
  };
  for (const Case& c : cases) {
    // 7 is none of the expected values, so a call that returned true without writing would still
    // fail.
    TBpp8 out{7};
    EXPECT_TRUE(PixelGetBL(&img, c.x, c.y, out, c.table, c.wrap));
    EXPECT_EQ(out.v, c.want) << c.x << "," << c.y << " ease " << (c.table != nullptr) << " wrap " << c.wrap;
  }
}

// Flattens the image row by row, so row y starts at y x Width(); the size check below relies on
// this when it compares the first 150 entries as the top row.
std::vector<uint32_t> CloudPixels(const Cloud32& img) {
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

using CloudRun = std::function<bool(const CFilterInfo*, Cloud32&, uint64_t)>;

// Runs three fills through one signature: the same seed must repeat, another seed must differ, and
// the field must be stretched over the whole ramp.
TEST(CloudNoise, SeededAndStretchedToTheRamp) {
  const TBpp32 first{10, 200, 250, 255}, second{90, 5, 0, 255};
  const std::pair<const char*, CloudRun> cases[] = {
      {"value cloud",
       [&](const CFilterInfo* i, Cloud32& m, uint64_t seed) {
         CValueNoiseInfo s;
         s.seed = seed;
         return ValueNoise32(i, m, first, second, &s);
       }},
      {"value sand bicubic",
       [&](const CFilterInfo* i, Cloud32& m, uint64_t seed) {
         CValueNoiseInfo s;
         s.SetSand();
         s.bicubic = true;
         s.seed = seed;
         return ValueNoise32(i, m, first, second, &s);
       }},
      {"Perlin cloud",
       [&](const CFilterInfo* i, Cloud32& m, uint64_t seed) {
         CPerlinNoiseInfo s;
         s.seed = seed;
         return PerlinNoise32(i, m, first, second, &s);
       }},
  };
  for (const auto& [what, run] : cases) {
    // Builds a fresh image for each run, so nothing is carried over from an earlier fill. A failed
    // ASSERT leaves only this lambda; the output vector then stays empty and the checks on the
    // ramp ends fail as well.
    const auto make = [&](int w, int h, uint64_t seed, std::vector<uint32_t>* out) {
      Cloud32 img;
      ASSERT_TRUE(img.Resize(w, h));
      CFilterInfo info;
      info.Set(img, nullptr);
      ASSERT_TRUE(run(&info, img, seed));
      *out = CloudPixels(img);
    };
    std::vector<uint32_t> a, b, c, d;
    make(150, 90, 42, &a);
    // The repeat runs on a new thread, so a result that hung on random state left in the calling
    // thread would differ. The join comes at once: the runs never overlap, and this is no test of
    // concurrent fills.
    std::thread other([&] { make(150, 90, 42, &b); });
    other.join();
    make(150, 90, 43, &c);
    EXPECT_EQ(a, b) << what;
    EXPECT_NE(a, c) << what;
    // The extremes reach both ends of the ramp.
    const std::set<uint32_t> colours(a.begin(), a.end());
    EXPECT_TRUE(colours.count(first.Value())) << what;
    EXPECT_TRUE(colours.count(second.Value())) << what;
    // The widest channel runs from 250 to 0, so there is room for about 250 colours; more than 60
    // rules out a field that collapsed to a few steps.
    EXPECT_GT(colours.size(), 60u) << what;
    // Another size is another texture, also in its common corner.
    make(150, 300, 42, &d);
    // Only the height changed, but it moves both scales: the value lattice goes from power 256 to
    // 512, and the Perlin size, the shorter side, from 90 to 150.
    EXPECT_NE(std::vector<uint32_t>(a.begin(), a.begin() + 150), std::vector<uint32_t>(d.begin(), d.begin() + 150))
        << what;
  }
}

TEST(CloudNoise, WritesAndEdgeCases) {
  Cloud8 grey;
  ASSERT_TRUE(grey.Resize(40, 30));
  CFilterInfo info;
  info.Set(grey, nullptr);
  // No octave: a uniform field maps every pixel to the second value.
  CValueNoiseInfo flat;
  // With nothing to sum, each pixel gets index 0. Index 0 stands for the second colour and 255 for
  // the first, in the Perlin fill too.
  flat.octaves = 0;
  EXPECT_TRUE(ValueNoise8(&info, grey, TBpp8{200}, TBpp8{17}, &flat));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(grey.PixelGet(x, y).v, 17);
  // An empty rectangle: Perlin refuses and writes nothing.
  NRECT none(5, 5, 0, 10);
  info.SetRect(&none);
  CPerlinNoiseInfo perlin;
  EXPECT_FALSE(PerlinNoise8(&info, grey, TBpp8{200}, TBpp8{0}, &perlin));
  // 17 was left by the flat fill above, so these steps must stay in this order.
  EXPECT_EQ(grey.PixelGet(5, 5).v, 17);
  // Protect alpha keeps transparent pixels and alphas; without it pixels are replaced opaque.
  for (bool protect : {true, false}) {
    Cloud32 img;
    ASSERT_TRUE(img.Resize(20, 20));
    // Row 3 holds the three kinds of pixel needed: alpha 0 up to x = 9, then alpha 77, while the
    // other rows keep the alpha 0 of a new image.
    for (int x = 0; x < 20; ++x) img.PixelSet(x, 3, TBpp32{1, 2, 3, uint8_t(x < 10 ? 0 : 77)});
    CFilterInfo whole;
    whole.Set(img, nullptr);
    CValueNoiseInfo v;
    v.protectAlpha = protect;
    v.seed = 8;
    ASSERT_TRUE(ValueNoise32(&whole, img, TBpp32{255, 255, 255, 255}, TBpp32{0, 0, 0, 255}, &v));
    EXPECT_EQ(img.PixelGet(4, 3), protect ? (TBpp32{1, 2, 3, 0}) : img.PixelGet(4, 3));
    EXPECT_EQ(img.PixelGet(14, 3).a, protect ? 77 : 255);
    EXPECT_EQ(img.PixelGet(4, 9).a, protect ? 0 : 255);
  }
}

// Without a selection the clouds write whole rows; the result must be what per-pixel writes
// give (through a selection that is fully on): the same pixels, the same tiles made and cells
// kept flat where every colour equals the flat colour, and the same change counts.
TEST(CloudNoise, RowWritesMatchPixelWrites) {
  const TBpp32 ink{10, 200, 250, 255};
  struct Case {
    const char* what;
    TBpp32 first, second;
  };
  const Case cases[] = {{"ramp", ink, TBpp32{90, 5, 0, 255}}, {"one colour", ink, ink}};
  for (const Case& c : cases) {
    // Returns the image on the heap, so both results outlive the mask and info of their run.
    // Inside, EXPECT is used because ASSERT returns void and cannot stand in a lambda that returns
    // a value.
    const auto run = [&](bool selection) {
      auto img = std::make_unique<Cloud32>();
      EXPECT_TRUE(img->Resize(300, 200));
      img->SetTileColor(1, 0, ink);            // flat in the cloud's colour
      img->SetTileColor(2, 1, TBpp32{1, 2, 3, 4});
      img->PixelSet(5, 150, TBpp32{7, 7, 7, 7});  // a tile already there
      Cloud8 mask;
      // The mask is 10 larger than the image each way, so that with its offset of 3 and 4 it still
      // covers the whole rectangle, x 20 to 269 and y 10 to 179. Flat 255 in every cell means
      // fully selected.
      EXPECT_TRUE(mask.Resize(310, 210));
      for (int r = 0; r < mask.Rows(); ++r)
        for (int col = 0; col < mask.Columns(); ++col) mask.SetTileColor(col, r, TBpp8{255});
      CFilterInfo info;
      if (selection) {
        info.Set(*img, 3, 4, mask, nullptr);
      } else {
        info.Set(*img, nullptr);
      }
      // Touches all six cells of the 3 x 2 grid but fills none completely, so the row writer has
      // to handle partial rows in each of them.
      const NRECT rect(20, 10, 250, 170);
      info.SetRect(&rect);
      CPerlinNoiseInfo s;
      s.seed = 5;
      EXPECT_TRUE(PerlinNoise32(&info, *img, c.first, c.second, &s));
      return img;
    };
    const auto rows = run(false), pixels = run(true);
    EXPECT_EQ(CloudPixels(*rows), CloudPixels(*pixels)) << c.what;
    for (int r = 0; r < rows->Rows(); ++r) {
      for (int col = 0; col < rows->Columns(); ++col) {
        EXPECT_EQ(rows->Tile(col, r) == nullptr, pixels->Tile(col, r) == nullptr) << c.what << " " << col << "," << r;
        // Change counters are numbered row by row across the grid.
        const int i = col + r * rows->Columns();
        EXPECT_EQ(rows->Counter(i).count, pixels->Counter(i).count) << c.what << " " << col << "," << r;
      }
    }
    // Cell (1, 0) was flat ink. The ramp writes other colours and has to make a tile; ink written
    // on ink must leave it flat.
    EXPECT_EQ(rows->Tile(1, 0) == nullptr, c.first == c.second) << c.what;
  }
}

// The Perlin generator against its rule evaluated pixel by pixel (OctavePerlin per pixel, the
// float range, the stretch to 0..255): with a ramp from black to white every channel is the
// index itself, so each written byte is checked, and the pixels outside the rectangle keep theirs.
TEST(CloudNoise, PerlinMatchesTheRulePixelByPixel) {
  struct Case {
    const char* what;
    bool grey;
    int w, h;
    NRECT rect;
    uint64_t seed;
    int octaves;
    double persistence;
  };
  const Case cases[] = {
      {"cloud, whole layer", false, 300, 200, NRECT(0, 0, 300, 200), 5, 6, 0.6},
      {"cloud, rectangle across tiles", false, 300, 270, NRECT(20, 10, 250, 250), 0x1234567890ull, 6, 0.6},
      {"sand, 8-bit rectangle", true, 290, 140, NRECT(120, 7, 169, 133), 77, 8, 1.0},
      {"wide strip: size 3", true, 700, 3, NRECT(0, 0, 700, 3), 9, 6, 0.6},
      {"tall strip: size 2", false, 2, 260, NRECT(0, 0, 2, 260), 11, 6, 0.6},
      {"one octave", false, 129, 131, NRECT(0, 0, 129, 131), 3, 1, 0.6},
      {"cancelling weights: uniform", true, 40, 30, NRECT(0, 0, 40, 30), 3, 2, -1.0},
  };
  for (const Case& c : cases) {
    const NRECT& r = c.rect;
    // Only the low 32 bits of the seed count: 0x1234567890 seeds with 0x34567890. The x offset is
    // drawn before the y offset, and swapping the draws would move the whole field.
    NRandSeed(c.seed & 0xFFFFFFFFu);
    const int x0 = NRand() % 255, y0 = NRand() % 255;
    // The shorter side, at most 512, spans one noise unit: the 700 x 3 strip uses 3. It is a
    // double so that x / size below keeps its fraction.
    const double size = std::min({r.width, r.height, 512});
    std::vector<float> v;
    float mn = 99999.0f, mx = -99999.0f;
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        // Narrowed to float before the extremes are taken, since the expected range and stretch
        // are in float; doubles could land on a neighbouring index.
        v.push_back(float(OctavePerlin(x0 + x / size, y0 + y / size, 0, c.octaves, c.persistence, 0, nullptr)));
        mn = std::min(mn, v.back());
        mx = std::max(mx, v.back());
      }
    }
    // A uniform field has no range. Dividing by 1 instead gives (v - mn) / 1 = 0, hence index 0
    // everywhere.
    const float range = mx == mn ? 1.0f : mx - mn;
    // The index at (x, y), or -1 outside the rectangle.
    const auto want = [&](int x, int y) {
      if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) return -1;
      // The maximum gives 1 x 255.5, truncated to 255, and a value halfway gives 127.75, so 127.
      // The vector starts at the rectangle's corner: for the rectangle at (20, 10) with width 250,
      // pixel (21, 11) is entry 251.
      return std::clamp(int((v[size_t(y - r.y) * r.width + (x - r.x)] - mn) / range * 255.5f), 0, 255);
    };
    CPerlinNoiseInfo s;
    s.seed = c.seed;
    s.octaves = c.octaves;
    s.persistence = c.persistence;
    int bad = 0;
    const auto check = [&](int x, int y, uint32_t got, uint32_t expected) {
      // Counts every mismatch but reports the first three of a case, so that a wrong field does
      // not flood the log.
      if (got != expected && ++bad <= 3) ADD_FAILURE() << c.what << " at " << x << "," << y << ": " << got << " want " << expected;
    };
    if (c.grey) {
      Cloud8 img;
      ASSERT_TRUE(img.Resize(c.w, c.h));
      for (int row = 0; row < img.Rows(); ++row)
        for (int col = 0; col < img.Columns(); ++col) img.SetTileColor(col, row, TBpp8{7});
      CFilterInfo info;
      info.Set(img, nullptr);
      info.SetRect(&r);
      ASSERT_TRUE(PerlinNoise8(&info, img, TBpp8{255}, TBpp8{0}, &s));
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) check(x, y, img.PixelGet(x, y).v, uint32_t(want(x, y) < 0 ? 7 : want(x, y)));
    } else {
      Cloud32 img;
      ASSERT_TRUE(img.Resize(c.w, c.h));
      for (int row = 0; row < img.Rows(); ++row)
        for (int col = 0; col < img.Columns(); ++col) img.SetTileColor(col, row, TBpp32{7, 7, 7, 7});
      CFilterInfo info;
      info.Set(img, nullptr);
      info.SetRect(&r);
      ASSERT_TRUE(PerlinNoise32(&info, img, TBpp32{255, 255, 255, 255}, TBpp32{0, 0, 0, 255}, &s));
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const int i = want(x, y);
          // Comparing whole pixel values also covers alpha: 255 where the cloud wrote, and the
          // untouched 7 outside.
          const TBpp32 p = i < 0 ? TBpp32{7, 7, 7, 7} : TBpp32{uint8_t(i), uint8_t(i), uint8_t(i), 255};
          check(x, y, img.PixelGet(x, y).Value(), p.Value());
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
