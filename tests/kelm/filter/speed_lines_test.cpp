/*
 * Runs the radial, urchin and parallel line generators on small tiled images and judges them by
 * the pixels they leave and by how far they advance the random sequence behind NRand. Runs that
 * are compared with one another are seeded with NRandSeed just before they start, since any
 * earlier draw would change the lines. LinesDefaults gives the generators a common starting setup,
 * which a test then adjusts before calling Rasterlize. LinesBytes flattens an 8-bit result so that
 * whole pictures can be compared or their covered pixels counted.
 */
#include "kelm/filter/speed_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "kelm/base/random.h"

namespace kelm {
namespace {

using Lines8 = CImageTile<CImage8, 128>;
using Lines64 = CImageTile<CImage64, 128>;
using Lines1 = CImageTile<CImage1, 128>;

std::vector<uint8_t> LinesBytes(const Lines8& img) {
  std::vector<uint8_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).v);
  return v;
}

// The dialogs' defaults.
void LinesDefaults(CFilterLineBase& l) {
  l.length = 0.5;
  l.width = 8.25;
  l.density = 0.25;
  l.lengthRandom = 0.2;
  l.densityRandom = 0.2;
  l.oversampling = true;
}

// Values under 1 and NaN give one line, and values too large for an int give 2147483647. The clamp
// has to come before the conversion because casting an out-of-range double or a NaN to int is
// undefined in C++.
TEST(SpeedLines, LineCountIsClampedBeforeTruncation) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int want;
  } cases[] = {{134.9, 134}, {1.0, 1}, {0.99, 1}, {-5.0, 1}, {inf, 2147483647}, {1e300, 2147483647},
               {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) EXPECT_EQ(CFilterLineBase::LineCount(c.in), c.want) << c.in;
  // FarLength keeps the larger of the value passed in and the distance between the two points, so
  // the variable must be initialised. Here 3 grows to 5 for the 3-4-5 triangle, and the later
  // distance of 1.41 leaves it at 5.
  double far = 3.0;
  CFilterLineBase::FarLength(0, 0, 3, 4, &far);
  EXPECT_EQ(far, 5.0);
  CFilterLineBase::FarLength(0, 0, 1, 1, &far);
  EXPECT_EQ(far, 5.0);
}

// Each generator draws a fixed number of values per line, whatever the random settings: the
// generator's state after a run tells the line count.
TEST(SpeedLines, FixedDrawsPerLine) {
  struct Case {
    const char* what;
    std::function<void(Lines8*, bool zeroRandom)> run;
    int lines, draws;
  };
  const Case cases[] = {
      // trunc(2 pi 707.1 / 8.25 x 0.25) = 134 focus lines, three values each.
      {"radial",
       [](Lines8* t, bool zero) {
         CFilterLineRadial l;
         LinesDefaults(l);
         if (zero) l.lengthRandom = l.densityRandom = l.widthRandom = 0;
         NRECT area(0, 0, 1000, 1000);
         l.Rasterlize(t, &area, 1.0, 500, 500, TBpp8{255});
       },
       134, 3},
      // Around the ellipse: trunc(2 pi sqrt(500^2 + 500^2) / 8.25 x 0.25) = 134, four values.
      {"urchin",
       [](Lines8* t, bool zero) {
         CFilterLineUrchin l;
         LinesDefaults(l);
         if (zero) l.lengthRandom = l.densityRandom = l.widthRandom = l.offsetRandom = 0;
         NRECT area(0, 0, 1000, 1000);
         l.Rasterlize(t, &area, 1.0, 500, 500, TBpp8{255});
       },
       134, 4},
      // D = 2 x 707.1: trunc(1414.2 / 8.25 x 0.25) = 42, three values.
      {"parallel",
       [](Lines8* t, bool zero) {
         CFilterLineParallel l;
         LinesDefaults(l);
         if (zero) l.lengthRandom = l.densityRandom = l.widthRandom = 0;
         NRECT area(0, 0, 1000, 1000);
         l.Rasterlize(t, &area, 1.0, TBpp8{255});
       },
       42, 3},
  };
  for (const Case& c : cases) {
    // The second pass sets the random amounts to 0, which must not make a generator skip its
    // draws; otherwise one setting would shift every later random value.
    for (bool zero : {false, true}) {
      NRandSeed(77);
      // Steps over exactly the values the run should use, 134 x 3 = 402 for the radial case, and
      // notes the one after them. Following the same seed, a run that draws one value more or
      // fewer leaves a different value next.
      for (int i = 0; i < c.lines * c.draws; ++i) NRand();
      const int next = NRand();
      Lines8 t;
      ASSERT_TRUE(t.Resize(1000, 1000));
      NRandSeed(77);
      c.run(&t, zero);
      EXPECT_EQ(NRand(), next) << c.what << (zero ? " without randomness" : "");
    }
  }
}

TEST(SpeedLines, SameSeedSamePictureOnAnyThread) {
  // The picture goes out through a pointer because ASSERT_TRUE can only be used in a function that
  // returns void. Seeding is part of the lambda, so it takes place on the thread that draws.
  const auto draw = [](std::vector<uint8_t>* out, uint64_t seed) {
    NRandSeed(seed);
    Lines8 t;
    ASSERT_TRUE(t.Resize(300, 200));
    CFilterLineRadial l;
    LinesDefaults(l);
    l.waveCount = 5;
    l.aspect = 0.5;
    NRECT area(0, 0, 300, 200);
    l.Rasterlize(&t, &area, 1.0, 150, 100, TBpp8{255});
    *out = LinesBytes(t);
  };
  std::vector<uint8_t> a, b, c;
  draw(&a, 5);
  std::thread other(draw, &b, 5);
  other.join();
  draw(&c, 6);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Two blank or two completely filled pictures would also compare equal, so more than a tenth of
  // the pixels must be covered and at least one must stay empty.
  int covered = 0;
  for (uint8_t v : a) covered += v != 0;
  EXPECT_GT(covered, 300 * 200 / 10);
  EXPECT_LT(covered, 300 * 200);
}

TEST(SpeedLines, ClipSkipsLinesAndStaysPut) {
  // Parallel lines at angle 0 over rows 0..99; a clip rectangle below them all skips every
  // line: nothing drawn, and the stored rectangle is where it was after two offset calls.
  CFilterLineParallel l;
  LinesDefaults(l);
  l.lengthRandom = l.densityRandom = 0;
  l.clip = NRECT(0, 400, 100, 50);
  l.offsetX = 3;
  l.offsetY = -200;
  Lines8 t;
  ASSERT_TRUE(t.Resize(100, 100));
  NRECT area(0, 0, 100, 100);
  l.Rasterlize(&t, &area, 1.0, TBpp8{255});
  // The second run shows up a shift that builds up in the stored rectangle: 400 - 200 - 200 would
  // leave y at 0.
  l.Rasterlize(&t, &area, 1.0, TBpp8{255});
  for (uint8_t v : LinesBytes(t)) ASSERT_EQ(v, 0);
  EXPECT_EQ(l.clip.x, 0);
  EXPECT_EQ(l.clip.y, 400);
  // A clip rectangle over the area lets the lines through.
  l.clip = NRECT(0, 0, 100, 100);
  // The offset of -200 has to go, as it would carry a rectangle of 100 rows off the area again.
  // The target is still blank from the first half, so the count below belongs to this run alone.
  l.offsetY = 0;
  l.Rasterlize(&t, &area, 1.0, TBpp8{255});
  int covered = 0;
  for (uint8_t v : LinesBytes(t)) covered += v != 0;
  EXPECT_GT(covered, 100);
}

TEST(SpeedLines, TargetsAndThinLines) {
  const auto run = [](bool thin, Lines64* t64, Lines8* t8, Lines1* t1) {
    CFilterLineUrchin l;
    LinesDefaults(l);
    l.thinLine = thin;
    NRECT area(0, 0, 200, 200);
    // Reseeding before each target gives all three depths the same random values, so coverage
    // differs through the depth or the thin-line flag and not through other lines.
    NRandSeed(9);
    l.Rasterlize(t64, &area, 1.0, 100, 100, TBpp64{65535, 65535, 65535, 65535});
    NRandSeed(9);
    l.Rasterlize(t8, &area, 1.0, 100, 100, TBpp8{255});
    NRandSeed(9);
    l.Rasterlize(t1, &area, 1.0, 100, 100, TBpp1{1});
  };
  Lines64 fill64, thin64;
  Lines8 fill8, thin8;
  Lines1 fill1, thin1;
  for (auto* i : {&fill64, &thin64}) ASSERT_TRUE(i->Resize(200, 200));
  for (auto* i : {&fill8, &thin8}) ASSERT_TRUE(i->Resize(200, 200));
  for (auto* i : {&fill1, &thin1}) ASSERT_TRUE(i->Resize(200, 200));
  run(false, &fill64, &fill8, &fill1);
  run(true, &thin64, &thin8, &thin1);
  int f64 = 0, t64 = 0, f8 = 0, t8 = 0, f1 = 0, t1 = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      f64 += fill64.PixelGet(x, y).a != 0;
      t64 += thin64.PixelGet(x, y).a != 0;
      f8 += fill8.PixelGet(x, y).v != 0;
      t8 += thin8.PixelGet(x, y).v != 0;
      f1 += fill1.PixelGet(x, y).v;
      t1 += thin1.PixelGet(x, y).v;
    }
  // 64-bit targets have no thin lines; the others draw far fewer pixels in thin-line mode.
  EXPECT_EQ(f64, t64);
  EXPECT_GT(f64, 1000);
  EXPECT_GT(f8, 2 * t8);
  EXPECT_GT(t8, 0);
  EXPECT_GT(f1, 2 * t1);
  EXPECT_GT(t1, 0);
}

}  // namespace
}  // namespace kelm
