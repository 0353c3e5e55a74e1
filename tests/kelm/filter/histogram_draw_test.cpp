// The levels dialog's and object panel's histogram helpers: GetHistogramAll against numpy and
// its worked case, and the three drawings read back column by column.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "kelm/filter/histogram.h"
#include "kelm/image/img_32.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using Bins = std::array<unsigned long long, 256>;

// Black and transparent zero pixels give 2 x 3 = 6 zeros in the combined table, and white gives
// three 255s. The red table keeps its earlier 4 and gains 2. The mean is (0 + 255 + 0) / 3 = 85.
TEST(HistogramAll, WorkedCaseClearsOnlyTheCombinedTable) {
  CImage32 image(3, 1);
  image.PixelSet(0, 0, TBpp32::FromValue(0xFF000000u));
  image.PixelSet(1, 0, TBpp32::FromValue(0xFFFFFFFFu));
  image.PixelSet(2, 0, TBpp32::FromValue(0x00000000u));  // transparent pixels count too
  Bins all{}, r{}, g{}, b{};
  all[9] = 7;
  r[0] = 4;
  double mean = -1.0;
  GetHistogramAll(&image, all.data(), r.data(), g.data(), b.data(), &mean);
  EXPECT_EQ(all[9], 0u) << "cleared";
  EXPECT_EQ(all[0], 6u);
  EXPECT_EQ(all[255], 3u);
  EXPECT_EQ(r[0], 6u) << "added to";
  EXPECT_EQ(r[255], 1u);
  EXPECT_EQ(g[0], 2u);
  EXPECT_DOUBLE_EQ(mean, 85.0);

  CImage32 two(2, 1);
  two.PixelSet(0, 0, TBpp32::FromValue(0xFF000000u));
  two.PixelSet(1, 0, TBpp32::FromValue(0xFFFFFFFFu));
  // The tables are reused on purpose: the combined one restarts, so bin 0 holds 3 and not 9. The
  // mean 255 / 2 = 127.5 shows that it isn't cut to a whole number.
  GetHistogramAll(&two, all.data(), r.data(), g.data(), b.data(), &mean);
  EXPECT_DOUBLE_EQ(mean, 127.5);
  EXPECT_EQ(all[0], 3u);
  EXPECT_EQ(all[255], 3u);
}

// Prints the differing bins of the four tables and the mean's error.
constexpr const char* kAllOracle = R"(
import numpy as np
p = np.array(open('px').read().split(), dtype=np.int64).reshape(-1, 4)
got = np.array(open('got').read().split(), dtype=np.float64)
want = np.concatenate([np.bincount(p[:, :3].ravel(), minlength=256), np.bincount(p[:, 0], minlength=256),
                       np.bincount(p[:, 1], minlength=256), np.bincount(p[:, 2], minlength=256)])
mean = (p[:, :3].sum(axis=1) / 3.0).mean()
print(int((want != got[:1024]).sum()), int(abs(mean - got[1024]) < 1e-9 * max(1.0, mean)))
)";

TEST(HistogramAll, RandomImageAgainstNumpy) {
  CImage32 image(97, 61);
  std::mt19937 rng(17);
  std::string px;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // All 32 bits are random, alpha included; the script ignores alpha when it counts, so the
      // tables must too.
      const TBpp32 p = TBpp32::FromValue(uint32_t(rng()));
      image.PixelSet(x, y, p);
      px += std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + " " + std::to_string(p.a) +
            "\n";
    }
  Bins all{}, r{}, g{}, b{};
  double mean = 0;
  GetHistogramAll(&image, all.data(), r.data(), g.data(), b.data(), &mean);
  std::string got;
  // The order combined, red, green, blue must match the script's concatenation; the mean follows
  // as entry 1024.
  for (const Bins* t : {&all, &r, &g, &b})
    for (unsigned long long v : *t) got += std::to_string(v) + " ";
  char m[64];
  // 17 significant digits carry a double through text without loss, so the tolerance in the script
  // covers only the arithmetic.
  std::snprintf(m, sizeof m, "%.17g", mean);
  got += m;
  const std::string script =
      "open('px', 'w').write('''" + px + "''')\nopen('got', 'w').write('" + got + "')\n" + kAllOracle;
  std::string text;
  if (!velmio::testing_python::RunPython("import os, tempfile\nos.chdir(tempfile.mkdtemp())\n" + script, &text)) return;
  // The expected answer is 0 differing bins, then 1 for a mean within the tolerance.
  EXPECT_EQ(velmio::testing_python::ParseNumbers(text), (std::vector<double>{0, 1})) << text;
}

// Rows of column x, top to bottom, where the pixel equals c.
std::string Column(const CImage32& img, int x, TBpp32 c) {
  std::string s;
  // The match is exact, so a dimmed or blended pixel reads as '0' for both ink and paper.
  for (int y = 0; y < img.Height(); ++y) s += img.PixelGet(x, y) == c ? '1' : '0';
  return s;
}

constexpr TBpp32 kInk = TBpp32::FromValue(0xFF000000u);
constexpr TBpp32 kPaper = TBpp32::FromValue(0xFFFFFFFFu);

// A bar has trunc(count / largest * height * scale) rows plus one base row, clipped to the image.
// With height 10, count 50 of 100 gives 5 + 1 = 6 rows, and the largest bin gives 11, cut to 10.
TEST(HistogramDraw, SingleTableBarsAndDimming) {
  Bins h{};
  h[10] = 50;
  h[20] = 100;
  struct Case {
    const char* name;
    int width, column;
    std::string ink;  // rows of the column in the foreground, top to bottom
  };
  const Case cases[] = {
      {"the largest bin fills its column", 256, 20, "1111111111"},
      {"half the largest: 5 rows and the bar's base", 256, 10, "0000111111"},
      {"an empty bin still draws its bottom row", 256, 30, "0000000001"},
      {"512 wide: column 21 shows bin 10", 512, 21, "0000111111"},
      {"100 wide: column 4 shows bin trunc(4 / 100 * 256) = 10", 100, 4, "0000111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImage32 img(c.width, 10);
    DrawHistogram(h.data(), &img, 1.0, kInk, kPaper, 0, 255);
    EXPECT_EQ(Column(img, c.column, kInk), c.ink);
  }
  // Scale 0.5 halves the bars (5 rows and the base); bins outside 5 .. 250 are dimmed over
  // their whole column.
  CImage32 img(256, 10);
  // At half scale bin 10 gets trunc(2.5) + 1 = 3 rows. Bin 100 is empty but inside the range, so
  // it keeps plain paper above its base row.
  DrawHistogram(h.data(), &img, 0.5, kInk, kPaper, 5, 250);
  EXPECT_EQ(Column(img, 20, kInk), "0000111111");
  EXPECT_EQ(Column(img, 10, kInk), "0000000111");
  EXPECT_EQ(Column(img, 100, kPaper), "1111111110");
  for (int x : {0, 4, 251, 255}) {
    SCOPED_TRACE(x);
    // Rows 0 and 5 are both background in these empty bins, so equal colours show that the dimming
    // is even down the column.
    const TBpp32 top = img.PixelGet(x, 0);
    EXPECT_LT(top.r, 255) << "dimmed";
    EXPECT_GT(top.r, 160) << "at a quarter opacity";
    EXPECT_EQ(top, img.PixelGet(x, 5));
  }
}

// With no largest count to scale by, even the base row is left out, unlike an empty bin in a table
// that has counts. At 64 columns each one stands for 4 bins: column 31 shows bin 124 and column 32
// shows bin 128, the first bin kept.
TEST(HistogramDraw, AllZeroTableDrawsOnlyBackgroundAndDimming) {
  const Bins h{};
  CImage32 img(64, 8);
  DrawHistogram(h.data(), &img, 1.0, kInk, kPaper, 0, 255);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(Column(img, x, kPaper), "11111111") << x;
  DrawHistogram(h.data(), &img, 1.0, kInk, kPaper, 128, 255);
  EXPECT_EQ(Column(img, 31, kPaper), "00000000") << "bin 124 dimmed";
  EXPECT_EQ(Column(img, 32, kPaper), "11111111") << "bin 128 kept";
}

// The three tables share one largest count, 10 here. Green's 5 therefore fills 5 of 10 rows,
// although it is the green table's own maximum. Rows 0 to 4 stay red only and rows 5 to 9 mix,
// with no extra base row as in the single-table drawing.
TEST(HistogramDraw, ThreeTablesAddColouredBars) {
  Bins r{}, g{}, b{};
  r[5] = 10;
  g[5] = 5;
  b[7] = 10;
  CImage32 img(256, 10);
  DrawHistogram(r.data(), g.data(), b.data(), &img, 1.0, 0, 255);
  const TBpp32 grey = TBpp32::FromValue(0xFF404040u);
  EXPECT_EQ(Column(img, 6, grey), "1111111111") << "an empty bin draws nothing";
  // The samples are compared by channel against the 0x40 background, so the test doesn't depend on
  // the exact blend strength.
  const TBpp32 redOnly = img.PixelGet(5, 0), yellow = img.PixelGet(5, 9), blue = img.PixelGet(7, 3);
  EXPECT_GT(redOnly.r, 0x40);
  EXPECT_EQ(redOnly.g, 0x40);
  EXPECT_EQ(redOnly.b, 0x40);
  EXPECT_GT(yellow.r, 0x40) << "red and green mix towards yellow";
  EXPECT_GT(yellow.g, 0x40);
  EXPECT_EQ(yellow.b, 0x40);
  EXPECT_EQ(img.PixelGet(5, 4), redOnly) << "green reaches half as high";
  EXPECT_EQ(img.PixelGet(5, 5), yellow);
  EXPECT_EQ(blue.r, 0x40);
  EXPECT_GT(blue.b, 0x40);
  EXPECT_EQ(Column(img, 7, blue), "1111111111");
}

// Mode 1 scales to the largest count, 6, and mode 0 to the mean, 12 / 4 = 3. For count 2 that
// gives trunc(5.33) + 1 = 6 and trunc(6.67) + 1 = 7 rows. A zero count gets no base row here, and
// column 4 lies past the four bins.
TEST(HistogramDraw, AnyBinCountToTheLargestOrTheMean) {
  const unsigned long long h[4] = {0, 2, 4, 6};
  struct Case {
    int mode;
    std::array<int, 5> rows;  // inked rows per column 0..4
  };
  const Case cases[] = {
      {1, {0, 6, 11, 17, 0}},  // trunc(c / 6 * 20 * 0.8) + 1
      {0, {0, 7, 14, 20, 0}},  // trunc(c / 3 * 20 * 0.5) + 1, clipped to the image
      {2, {0, 0, 0, 0, 0}},    // no such mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CImage32 img(5, 20);
    // This overload takes no background colour, so the paper is laid down beforehand.
    img.Fill(kPaper);
    DrawHistogram(h, 4, &img, kInk, 255, c.mode);
    for (int x = 0; x < 5; ++x) {
      const std::string col = Column(img, x, kInk);
      EXPECT_EQ(col, std::string(size_t(20 - c.rows[size_t(x)]), '0') + std::string(size_t(c.rows[size_t(x)]), '1'))
          << x;
    }
  }
  CImage32 img(5, 20);
  img.Fill(kPaper);
  const unsigned long long zeros[3] = {0, 0, 0};
  DrawHistogram(zeros, 3, &img, kInk, 255, 1);
  // A bin count of 0 must draw nothing even though the table has values; column 1 would otherwise
  // show a bar for count 2.
  DrawHistogram(h, 0, &img, kInk, 255, 1);
  EXPECT_EQ(Column(img, 1, kPaper), std::string(20, '1'));
}

}  // namespace
}  // namespace kelm
