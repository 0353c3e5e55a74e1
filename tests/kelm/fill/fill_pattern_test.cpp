// Traditional pattern tiles: the tile size of every generator, grounds and anti-aliasing, the
// seams, the rectangle-only tiles against Pillow's ImageDraw.rectangle, the polka dots on a
// transparent ground, the rings of the wave fan, the lattice steps, and regression hashes of
// every tile.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/fill/fill_pattern.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace kelm;
namespace py = velmio::testing_python;
using Wg = CWagara;

// Draws tiles with the CWagara generators and checks them against formulas, Pillow output,
// geometric facts and stored checksums. One table wraps the generators in a common call of image,
// cell size, two colours and an anti-aliasing flag, so broad tests loop over it while narrower
// ones look up an entry by name or call CWagara directly. Finished tiles are compared pixel by
// pixel or flattened to raw words. The tests share only constants and that table, none of which
// they change, so they can run in any order.
TBpp32 FillPatternW(uint32_t v) { return TBpp32::FromValue(v); }

// Both paints are opaque and every colour channel of kP is lower than the same channel of kG.
// GroundsAndAntiAliasing relies on that order when it tests that a mixed pixel lies between them,
// so new values must keep it.
const TBpp32 kP = FillPatternW(0xFF2040A0), kG = FillPatternW(0xFFF0E8D0), kClear = FillPatternW(0);

using Gen = std::function<void(CImage32&, int, TBpp32, TBpp32, bool)>;

// One row per generator. The name is more than a label: tests look rows up by it and single out
// "Sayagata" and "Suribitta" by string comparison, so renaming a row means changing those places
// too.
struct Generator {
  const char* name;
  Gen make;
  bool hasAA;  // draws something that anti-aliasing changes
};

// Built once, on first use. The row order matters: TileSizes pairs row g with entry g of its own
// size list, so a row inserted here needs its size inserted at the same position there.
const std::vector<Generator>& Generators() {
  static const std::vector<Generator> g = {
      {"Seigaiha", Wg::Seigaiha, true},
      {"HishiSeigaiha", Wg::HishiSeigaiha, true},
      {"Sippou", Wg::Sippou, true},
      {"Sippou2", Wg::Sippou2, true},
      {"Sangi", Wg::Sangi, true},
      {"Yagasuri", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool aa) {
         Wg::Yagasuri(i, s, p, g, false, aa); }, true},
      {"YagasuriTall", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool aa) {
         Wg::Yagasuri(i, s, p, g, true, aa); }, true},
      {"Uroko", Wg::Uroko, true},
      {"Chidori", Wg::Chidori, true},
      {"Mizutama", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool aa) {
         // The extra density argument is fixed at 40 for the tests that go through the table;
         // other densities are tried in PolkaDotsOnATransparentGround.
         Wg::Mizutama(i, s, p, g, 40, aa); }, true},
      {"Suribitta", Wg::Suribitta, true},
      {"Kikkou", Wg::Kikkou, true},
      {"Ichimatsu", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool) {
         // The generator takes no anti-aliasing flag, so the adapter drops it. That is why hasAA
         // is false and both flag values must give identical pixels.
         Wg::Ichimatsu(i, s, p, g); }, false},
      {"Asanoha", Wg::Asanoha, true},
      {"Tatewaku", Wg::Tatewaku, true},
      {"Hundou", Wg::Hundou, true},
      {"Higaki", Wg::Higaki, true},
      {"Sayagata", Wg::Sayagata, true},
      {"Tatejima", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool) {
         Wg::Tatejima(i, s, p, g); }, false},
      {"Yokojima", [](CImage32& i, int s, TBpp32 p, TBpp32 g, bool) {
         Wg::Yokojima(i, s, p, g); }, false},
  };
  return g;
}

// A name that is not in the table aborts the whole test program instead of failing one test, as
// there is no row to return a reference to.
const Generator& Find(const std::string& name) {
  for (const Generator& g : Generators()) {
    if (name == g.name) return g;
  }
  std::abort();
}

// Copies the packed pixel values in storage order, so two tiles can be compared or put in a set.
// Width and height are not part of the result.
std::vector<uint32_t> Words(const CImage32& image) {
  std::vector<uint32_t> v;
  v.reserve(size_t(image.PixelCount()));
  for (ptrdiff_t i = 0; i < image.PixelCount(); ++i) v.push_back(image.Pixels()[i].Value());
  return v;
}

TEST(FillPattern, TileSizes) {
  // Where the truncation happens matters. At S = 4 Kikkou truncates first and doubles after, 2 *
  // int(6.93) = 12, while Asanoha truncates the doubled value, int(13.86) = 13.
  const double r3 = 1.7320508075688772;
  struct Size {
    int w, h;
  };
  // The tile table, integer divisions and truncations as written there.
  const std::function<Size(int)> sizes[] = {
      [](int S) { return Size{2 * S, S}; },                                   // Seigaiha
      [](int S) { return Size{2 * S, S}; },                                   // HishiSeigaiha
      [](int S) { return Size{S, S}; },                                       // Sippou
      [](int S) { return Size{S, S}; },                                       // Sippou2
      [](int S) { return Size{2 * S, 2 * S}; },                               // Sangi
      [](int S) { return Size{4 * S + 2 * (S / 5), 2 * S + 4 * S}; },         // Yagasuri
      [](int S) { return Size{4 * S + 2 * (S / 5), 2 * S + 6 * S}; },         // tall
      [&](int S) { return Size{S, int(r3 * S)}; },                            // Uroko
      [](int S) { return Size{2 * S, 2 * S}; },                               // Chidori
      [](int S) { return Size{S, S}; },                                       // Mizutama
      [](int S) { return Size{S, S}; },                                       // Suribitta
      [&](int S) { return Size{2 * int(r3 * S), 6 * S}; },                    // Kikkou
      [](int S) { return Size{2 * S, 2 * S}; },                               // Ichimatsu
      [&](int S) { return Size{int(2 * S * r3), 2 * S}; },                    // Asanoha
      [](int S) { return Size{S, int(2.5 * S)}; },                            // Tatewaku
      [](int S) { return Size{S, S}; },                                       // Hundou
      [](int S) { return Size{int(2.1 * S), S}; },                            // Higaki
      [](int) { return Size{0, 0}; },                                         // Sayagata, below
      [](int S) { return Size{S, S}; },                                       // Tatejima
      [](int S) { return Size{S, S}; },                                       // Yokojima
  };
  // The loop below indexes sizes with the generator's position, so unequal lengths must stop the
  // test before it reads past the end of the array.
  ASSERT_EQ(std::size(sizes), Generators().size());
  // Sayagata: 10 u0.x and 20 u1.y rounded half away from zero; 20 u1.y falls just short of the
  // half at S = 1 and 33.
  const std::pair<int, Size> sayagata[] = {{1, {2, 2}},     {4, {9, 10}},   {8, {17, 20}},
                                           {10, {22, 25}},  {16, {35, 40}}, {20, {43, 50}},
                                           {33, {71, 82}},  {512, {1109, 1280}}};
  // The same image is reused for every call, so each generator must also resize whatever the
  // previous one left, both up to the 512 cell and back down to 1.
  CImage32 tile;
  for (int S : {4, 8, 10, 16, 20, 33, 512, 1, 0, -5}) {
    // Cell sizes below 1 are expected to behave as 1, so 0 and -5 share the sizes of S = 1.
    const int cell = S < 1 ? 1 : S;
    for (size_t g = 0; g < Generators().size(); ++g) {
      const Generator& gen = Generators()[g];
      Size want = sizes[g](cell);
      if (std::string(gen.name) == "Sayagata") {
        // The 0 x 0 placeholder is replaced only when the cell is listed, so a new S in the loop
        // above also needs an entry in this table.
        for (const auto& [s, size] : sayagata) {
          if (s == cell) want = size;
        }
      }
      // Anti-aliasing is on up to S = 33 and off at 512; the flag must have no influence on the
      // size.
      gen.make(tile, S, kP, kG, S <= 33);
      EXPECT_EQ(tile.Width(), want.w) << gen.name << " S=" << S;
      EXPECT_EQ(tile.Height(), want.h) << gen.name << " S=" << S;
    }
  }
  // The worked sizes.
  struct Worked {
    const char* name;
    int S, w, h;
  };
  // These are literal results, independent of the formulas above. Yagasuri at S = 10 is 4 * 10 + 2
  // * (10 / 5) = 44 wide and 2 * 10 + 4 * 10 = 60 high.
  for (const Worked& w : {Worked{"Ichimatsu", 4, 8, 8}, Worked{"Yagasuri", 10, 44, 60},
                          Worked{"YagasuriTall", 10, 44, 80}, Worked{"Uroko", 10, 10, 17},
                          Worked{"Sayagata", 8, 17, 20}, Worked{"Kikkou", 10, 34, 60}}) {
    Find(w.name).make(tile, w.S, kP, kG, true);
    EXPECT_EQ(tile.Width(), w.w) << w.name;
    EXPECT_EQ(tile.Height(), w.h) << w.name;
  }
}

TEST(FillPattern, CellSizesOutOfRangeAndOldContent) {
  for (const Generator& g : Generators()) {
    // The image for the negative size starts at 300 x 7 with a colour of its own, so leftover
    // pixels or dimensions would break the equality with the tile for S = 1.
    CImage32 one, zero, negative(300, 7);
    negative.Fill(FillPatternW(0x12345678));
    g.make(one, 1, kP, kG, true);
    g.make(zero, 0, kP, kG, true);
    g.make(negative, -5, kP, kG, true);
    EXPECT_EQ(Words(zero), Words(one)) << g.name;
    EXPECT_EQ(Words(negative), Words(one)) << g.name;
    // Sizes whose tile no image can hold leave a single pixel of ground, whatever the int
    // arithmetic of the tile would have done with them.
    for (int huge : {CWagara::kMaxCell, 1 << 24, std::numeric_limits<int>::max()}) {
      CImage32 big;
      // kMaxCell itself must already be refused. The range has to be tested before any size is
      // computed, because 2 * S overflows int at the largest value.
      g.make(big, huge, kP, kG, true);
      EXPECT_EQ(big.Width(), 1) << g.name << " " << huge;
      EXPECT_EQ(big.Height(), 1) << g.name << " " << huge;
      EXPECT_EQ(big.PixelGet(0, 0), kG) << g.name << " " << huge;
    }
    // The used image is larger than some of the tiles and filled with a colour that is neither
    // paint, so a pixel the generator leaves unwritten shows up as a difference.
    CImage32 fresh, used(50, 50);
    used.Fill(FillPatternW(0xFF00FF00));
    g.make(fresh, 12, kP, kG, true);
    g.make(used, 12, kP, kG, true);
    EXPECT_EQ(Words(used), Words(fresh)) << g.name;
  }
}

// Every pixel is a mix of P and G: exactly one of them without anti-aliasing (Suribitta's
// half-opaque square aside), mixes at the edges with it; on a transparent ground the colour is P
// wherever anything was painted.
TEST(FillPattern, GroundsAndAntiAliasing) {
  for (const Generator& g : Generators()) {
    // Neither size is a multiple of 8. This matters for Sangi, which draws whole-pixel rectangles
    // at such multiples even with anti-aliasing; at S = 16 it would have no mixed pixels and fail
    // the hasAA check.
    for (int S : {20, 33}) {
      CImage32 hard, soft, clear;
      g.make(hard, S, kP, kG, false);
      g.make(soft, S, kP, kG, true);
      g.make(clear, S, kP, kClear, true);
      const std::vector<uint32_t> hardWords = Words(hard);
      const std::set<uint32_t> hardColours(hardWords.begin(), hardWords.end());
      EXPECT_TRUE(hardColours.count(kP.Value()) && hardColours.count(kG.Value()))
          << g.name << " S=" << S;
      EXPECT_EQ(hardColours.size(), std::string(g.name) == "Suribitta" ? 3u : 2u)
          << g.name << " S=" << S;

      int mixed = 0;
      for (ptrdiff_t i = 0; i < soft.PixelCount(); ++i) {
        const TBpp32 c = soft.Pixels()[i];
        ASSERT_EQ(c.a, 255) << g.name;
        // Tests each channel separately against the range from kP to kG. A blend that overshoots,
        // or lets in a third colour outside that range, fails here.
        ASSERT_TRUE(c.r >= kP.r && c.r <= kG.r && c.g >= kP.g && c.g <= kG.g && c.b >= kP.b &&
                    c.b <= kG.b)
            << g.name << " " << std::hex << c.Value();
        mixed += c != kP && c != kG;
      }
      if (g.hasAA) {
        EXPECT_GT(mixed, 0) << g.name << " S=" << S;
      } else {
        EXPECT_EQ(Words(soft), Words(hard)) << g.name;
      }

      int strongest = 0, empty = 0;
      for (ptrdiff_t i = 0; i < clear.PixelCount(); ++i) {
        const TBpp32 c = clear.Pixels()[i];
        if (c.a == 0) {  // what colour an invisible pixel keeps does not matter
          ++empty;
          continue;
        }
        strongest = std::max(strongest, int(c.a));
        // Colour must not be pulled towards the ground's zero channels. At half coverage a mix
        // that ignored alpha would turn a channel of 160 into 80, far outside the single level
        // allowed for rounding.
        ASSERT_TRUE(std::abs(c.r - kP.r) <= 1 && std::abs(c.g - kP.g) <= 1 &&
                    std::abs(c.b - kP.b) <= 1)
            << g.name << " S=" << S << " " << std::hex << c.Value();
      }
      EXPECT_GT(empty, 0) << g.name;
      // Thin anti-aliased lines need not cover any pixel whole.
      EXPECT_GE(strongest, 250) << g.name << " S=" << S;
    }
  }
}

// The tile wraps: the step from its last column to its first (and last row to first row) is no
// larger than the largest step between neighbouring columns (rows) inside it. A missing part of
// a neighbouring repeat shows as a cut edge along the seam.
TEST(FillPattern, SeamsAreNoWorseThanTheInside) {
  // Adds up the absolute channel differences between two whole columns, or two whole rows when
  // columns is false; the coordinates of the other direction are then ignored. Alpha is left out,
  // which is enough here because the ground is opaque.
  auto step = [](const CImage32& t, int x0, int y0, int x1, int y1, bool columns) {
    int64_t sum = 0;
    const int n = columns ? t.Height() : t.Width();
    for (int k = 0; k < n; ++k) {
      const TBpp32 a = columns ? t.PixelGet(x0, k) : t.PixelGet(k, y0);
      const TBpp32 b = columns ? t.PixelGet(x1, k) : t.PixelGet(k, y1);
      sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    return sum;
  };
  for (const Generator& g : Generators()) {
    for (int S : {24, 40}) {
      CImage32 t;
      g.make(t, S, kP, kG, true);
      // A tile that is uniform in one direction keeps a maximum of 0 there. Yokojima has identical
      // columns, so its left and right edges must match exactly, since 5% of 0 allows nothing.
      int64_t insideX = 0, insideY = 0;
      for (int x = 0; x + 1 < t.Width(); ++x) {
        insideX = std::max(insideX, step(t, x, 0, x + 1, 0, true));
      }
      for (int y = 0; y + 1 < t.Height(); ++y) {
        insideY = std::max(insideY, step(t, 0, y, 0, y + 1, false));
      }
      // Edge coverage rounds differently on either side of a seam: a few percent of slack.
      EXPECT_LE(step(t, t.Width() - 1, 0, 0, 0, true), insideX + insideX / 20)
          << g.name << " S=" << S;
      // Row 0 stands for the first row of the next repeat below. The slack is an integer division:
      // an inside maximum of 2000 allows 2100, and one below 20 allows no extra.
      EXPECT_LE(step(t, 0, t.Height() - 1, 0, 0, false), insideY + insideY / 20)
          << g.name << " S=" << S;
    }
  }
}

TEST(FillPattern, RectangleTilesEqualPillow) {
  struct Case {
    const char* name;
    int S;
    bool aa;
    TBpp32 ground;
  };
  const Case cases[] = {
      {"Ichimatsu", 4, true, kG},  {"Ichimatsu", 7, true, kClear}, {"Ichimatsu", 16, true, kG},
      {"Tatejima", 7, true, kG},   {"Tatejima", 10, true, kClear}, {"Yokojima", 7, true, kG},
      {"Yokojima", 10, true, kClear},
      // Sangi on integer rectangles: a multiple of 8 even with aa, or aa off.
      {"Sangi", 16, true, kG},     {"Sangi", 8, true, kClear},     {"Sangi", 20, false, kG},
      {"Sangi", 33, false, kG},    {"Sangi", 40, true, kG},
  };
  std::ostringstream script;
  // Numbers are written into Python source, where digit grouping from a global locale would change
  // their meaning.
  script.imbue(std::locale::classic());
  // Pillow's rectangle includes both corners, hence the -1 in every far coordinate. Stripes at S =
  // 7 fill columns 0 to 2, as 7 // 2 is 3. For Sangi at S = 20, e = 1 and w = 2, so the four bars
  // start at 1, 5, 9 and 13, are two pixels thick and run from 1 to 18. Each call prints the
  // width, the height and then four bytes per pixel.
  script << "from PIL import Image, ImageDraw\n"
            "def tile(name, S, P, G):\n"
            "  if name == 'Ichimatsu':\n"
            "    im = Image.new('RGBA', (2*S, 2*S), G); d = ImageDraw.Draw(im)\n"
            "    d.rectangle([0, 0, S-1, S-1], fill=P); d.rectangle([S, S, 2*S-1, 2*S-1], fill=P)\n"
            "  elif name == 'Tatejima':\n"
            "    im = Image.new('RGBA', (S, S), G)\n"
            "    ImageDraw.Draw(im).rectangle([0, 0, S//2-1, S-1], fill=P)\n"
            "  elif name == 'Yokojima':\n"
            "    im = Image.new('RGBA', (S, S), G)\n"
            "    ImageDraw.Draw(im).rectangle([0, 0, S-1, S//2-1], fill=P)\n"
            "  else:\n"
            "    a = Image.new('RGBA', (S, S), G); b = Image.new('RGBA', (S, S), G)\n"
            "    e, w = S//16, S//8\n"
            "    for k in range(4):\n"
            "      ImageDraw.Draw(a).rectangle([e, e+2*k*w, e+S-w-1, e+2*k*w+w-1], fill=P)\n"
            "      ImageDraw.Draw(b).rectangle([e+2*k*w, e, e+2*k*w+w-1, e+S-w-1], fill=P)\n"
            "    im = Image.new('RGBA', (2*S, 2*S))\n"
            "    im.paste(a, (0, 0)); im.paste(a, (S, S))\n"
            "    im.paste(b, (S, 0)); im.paste(b, (0, S))\n"
            "  print(im.width, im.height, *im.tobytes())\n";
  auto rgba = [](TBpp32 c) {
    std::ostringstream s;
    // The casts make the channels print as numbers; a byte-sized channel would be streamed as a
    // character.
    s << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
    return s.str();
  };
  // The calls are written in the order of cases, and the reading loop depends on it because the
  // output carries no names.
  for (const Case& c : cases) {
    script << "tile('" << c.name << "', " << c.S << ", " << rgba(kP) << ", " << rgba(c.ground)
           << ")\n";
  }
  std::string out;
  // When RunPython returns false the test ends here, with no tile compared.
  if (!py::RunPython(script.str(), &out)) return;
  const std::vector<double> v = py::ParseNumbers(out);
  // Cursor into the flat list of numbers. It moves by 2 over each size and by 4 over each pixel,
  // so one case starts where the previous one ended.
  size_t at = 0;
  for (const Case& c : cases) {
    CImage32 t;
    Find(c.name).make(t, c.S, kP, c.ground, c.aa);
    ASSERT_LT(at + 2, v.size());
    const int w = int(v[at]), h = int(v[at + 1]);
    at += 2;
    // The size must match before the pixels are read, since the loops below use Pillow's width and
    // height to index this tile.
    ASSERT_EQ(t.Width(), w) << c.name << " " << c.S;
    ASSERT_EQ(t.Height(), h) << c.name << " " << c.S;
    int diff = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x, at += 4) {
        const TBpp32 p = t.PixelGet(x, y);
        diff += p.r != v[at] || p.g != v[at + 1] || p.b != v[at + 2] || p.a != v[at + 3];
      }
    }
    EXPECT_EQ(diff, 0) << c.name << " S=" << c.S;
  }
  // Every printed number must have been used; a remainder would mean that the script and this loop
  // disagree about the cases.
  EXPECT_EQ(at, v.size());
}

// The bars are an eighth of the cell thick: 2.5 pixels at S = 20, which only polygons can show,
// but exactly 2 at S = 16.
TEST(FillPattern, SangiChoosesPolygonsOnlyOffTheEighths) {
  CImage32 a, b;
  Wg::Sangi(a, 20, kP, kG, true);
  Wg::Sangi(b, 20, kP, kG, false);
  EXPECT_NE(Words(a), Words(b));  // anti-aliased polygons at S = 20
  Wg::Sangi(a, 16, kP, kG, true);
  Wg::Sangi(b, 16, kP, kG, false);
  EXPECT_EQ(Words(a), Words(b));  // integer rectangles at S = 16 even with aa
}

TEST(FillPattern, PolkaDotsOnATransparentGround) {
  const int S = 40;  // density 40: radius 8
  CImage32 t;
  Wg::Mizutama(t, S, kP, kClear, 40, true);
  // The dots are centred on the tile's corners and its middle. The four corner pixels each belong
  // to a quarter dot that becomes whole when the tile repeats.
  for (auto [x, y] : {std::pair{0, 0}, {S - 1, 0}, {0, S - 1}, {S - 1, S - 1}, {S / 2, S / 2},
                      {S / 2 - 1, S / 2 - 1}}) {
    EXPECT_EQ(t.PixelGet(x, y), kP) << x << "," << y;
  }
  // Each probe is clear of every dot: the centre of pixel (10, 0) is about 10.5 from the nearest
  // corner, and that of (10, 10) about 13.4 from the middle, against a radius of 8.
  for (auto [x, y] : {std::pair{10, 0}, {0, 10}, {10, 10}, {29, 29}, {S - 1, S / 2}}) {
    EXPECT_EQ(t.PixelGet(x, y).Value(), 0u) << x << "," << y;
  }
  int edge = 0;
  for (ptrdiff_t i = 0; i < t.PixelCount(); ++i) {
    const TBpp32 c = t.Pixels()[i];
    if (c.a > 0 && c.a < 255) {
      ++edge;
      // The mask removes the alpha byte. Partly covered pixels must carry kP's colour exactly,
      // with coverage expressed in alpha alone.
      EXPECT_EQ(c.Value() & 0xFFFFFFu, kP.Value() & 0xFFFFFFu);
    }
  }
  // Four quarters and one full dot make two circles of radius 8, about 100 pixels of outline in
  // all, so 20 is a loose lower bound.
  EXPECT_GT(edge, 20);

  // Density is held in 5..100.
  auto dots = [&](int density) {
    CImage32 m;
    Wg::Mizutama(m, S, kP, kG, density, true);
    return Words(m);
  };
  EXPECT_EQ(dots(0), dots(5));
  EXPECT_EQ(dots(2), dots(5));
  EXPECT_EQ(dots(150), dots(100));
  // Neighbouring densities just inside each limit must still differ, which shows that the clamp is
  // no narrower than the stated range.
  EXPECT_NE(dots(5), dots(6));
  EXPECT_NE(dots(99), dots(100));
}

TEST(FillPattern, WaveFanRings) {
  // r = 60, a = 10 about the centre of a 130 x 130 image: away from the ring edges the values are
  // exact, with or without anti-aliasing.
  const double cx = 65, cy = 65, r = 60, a = r / 6.0;
  // A third colour, so that pixels outside the fan can be told from both paints and shown to be
  // untouched.
  const TBpp32 other = FillPatternW(0xFF00AA00);
  for (bool aa : {false, true}) {
    CImage8 mask(130, 130);
    mask.Fill(TBpp8{0});
    Wg::DrawSeigaiha(mask, cx, cy, r, aa);
    CImage32 colour(130, 130);
    colour.Fill(other);
    Wg::DrawSeigaiha(colour, cx, cy, r, kP, kG, aa);
    int checked = 0;
    for (int y = 0; y < 130; ++y) {
      for (int x = 0; x < 130; ++x) {
        // Distance is taken from the pixel's centre, hence the half-pixel shift.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        bool nearEdge = false;
        // A pixel's corners are at most 0.71 from its centre, so leaving out everything within 1.0
        // of a ring edge removes each pixel that the edge could cut.
        for (int k = 1; k <= 6; ++k) nearEdge = nearEdge || std::abs(d - k * a) < 1.0;
        if (nearEdge) continue;
        ++checked;
        // The rings alternate from the middle outwards, starting with ground: d = 25 falls in the
        // third ring and gives 0, d = 55 in the sixth and gives 1.
        const int band = d < a ? 0 : d < 2 * a ? 1 : d < 3 * a ? 0 : d < 4 * a ? 1 : d < 5 * a ? 0
                                                                                         : 1;
        // The outside has to be handled first, because the band formula also yields 1 for every
        // distance beyond the last ring.
        if (d > r) {
          ASSERT_EQ(mask.PixelGet(x, y).v, 0) << x << "," << y;
          ASSERT_EQ(colour.PixelGet(x, y), other) << x << "," << y;
        } else {
          ASSERT_EQ(mask.PixelGet(x, y).v, band ? 255 : 0) << x << "," << y << " d=" << d;
          ASSERT_EQ(colour.PixelGet(x, y), band ? kP : kG) << x << "," << y << " d=" << d;
        }
      }
    }
    // Of 16900 pixels the skipped edge zones take roughly 2600, so the limit catches a filter that
    // discards too much.
    EXPECT_GT(checked, 10000);
  }
}

TEST(FillPattern, LatticeStepsAndHexagonOutline) {
  CWagara::Point u[4];
  // For side 2 the four steps are (±√3, ±1), each of length 2, and the index order tested here is
  // what the later calls rely on.
  Wg::SayagataUnit(2.0, u[0], u[1], u[2], u[3]);
  const double s = std::sqrt(3.0);
  const CWagara::Point want[4] = {{s, -1}, {s, 1}, {-s, 1}, {-s, -1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(u[k].x, want[k].x, 1e-12) << k;
    EXPECT_NEAR(u[k].y, want[k].y, 1e-12) << k;
  }
  CWagara::Point p(1, 2);
  Wg::GetSayagata(2.0, p, 1, 7);
  EXPECT_NEAR(p.x, 1 + 7 * s, 1e-12);
  EXPECT_NEAR(p.y, 2 + 7, 1e-12);
  Wg::GetSayagata(2.0, p, 4, 3);  // no such step: nothing added
  Wg::GetSayagata(2.0, p, -1, 3);
  EXPECT_NEAR(p.y, 9, 1e-12);
  CWagara::Points list = {{0, 0}};
  // A negative count walks the step backwards: -2 times (-√3, -1) adds (2√3, 2), taking p from (1
  // + 7√3, 9) to (1 + 9√3, 11). The moved point is also appended to the list.
  Wg::PushSayagata(2.0, list, p, 3, -2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], p);
  EXPECT_NEAR(p.x, 1 + 9 * s, 1e-12);
  EXPECT_NEAR(p.y, 11, 1e-12);

  // The hexagon's band: 7 points round the outline, out and back.
  CWagara::Points hex = {{123, 456}};
  Wg::SetKikkou(hex, 50, 60, 17, 10, 4);
  // The list held one point before the call, so a size of exactly 14 also proves that the old
  // content was replaced.
  ASSERT_EQ(hex.size(), 14u);
  for (const CWagara::Point& q : hex) {
    // The outline reaches 17 sideways and 2 * 10 = 20 up and down from (50, 60); the band may add
    // at most its width of 4 on any side.
    EXPECT_GE(q.x, 50 - 17 - 4);
    EXPECT_LE(q.x, 50 + 17 + 4);
    EXPECT_GE(q.y, 60 - 20 - 4);
    EXPECT_LE(q.y, 60 + 20 + 4);
  }
}

// Regression guard only: these hashes were taken from tiles checked by eye; they tell that a
// tile changed, not that it is right. Update them when a change to the drawing is intended.
TEST(FillPattern, RegressionHashes) {
  struct Case {
    const char* name;
    uint32_t aaOpaque, hardClear;
  };
  const Case cases[] = {
      {"Seigaiha", 0x3071804F, 0x6323066D},
      {"HishiSeigaiha", 0x962EE2FB, 0x758FE1A4},
      {"Sippou", 0x5E0E8D02, 0x72855064},
      {"Sippou2", 0x99D96F20, 0x844C76F},
      {"Sangi", 0x632A3772, 0x45CF0626},
      {"Yagasuri", 0xEDEC5F7A, 0x12831B5B},
      {"YagasuriTall", 0xEBFF3C3E, 0x7A107217},
      {"Uroko", 0x77B7A927, 0xA0BC5966},
      {"Chidori", 0x718D762C, 0x990FBF4},
      {"Mizutama", 0xACB17C98, 0x40594DAC},
      {"Suribitta", 0x57001C21, 0x8D530342},
      {"Kikkou", 0x77F606A9, 0xF75826A},
      {"Ichimatsu", 0x97388A55, 0x5619E5C4},
      {"Asanoha", 0xC0F818E7, 0xE12A9D41},
      {"Tatewaku", 0xE9E5E2EC, 0x56682370},
      {"Hundou", 0xA1C6FACD, 0x409C46EE},
      {"Higaki", 0x114B7E25, 0x694D536C},
      {"Sayagata", 0x6CCD1948, 0xCE814ABB},
      {"Tatejima", 0x876A0EDE, 0xED9CC62B},
      {"Yokojima", 0xCB9FA5C0, 0xCCEDFA79},
  };
  auto hash = [](const CImage32& t) {
    // The checksum covers the raw bytes in memory, so it depends on channel order and on the
    // colour stored in fully transparent pixels, even though other tests ignore that colour.
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(t.Pixels()),
                          uInt(t.PixelCount() * 4)));
  };
  for (const Case& c : cases) {
    CImage32 t;
    // 26 is not a multiple of 8, so the anti-aliased hash of Sangi covers its polygon drawing, not
    // the whole-pixel rectangles.
    Find(c.name).make(t, 26, kP, kG, true);
    const uint32_t a = hash(t);
    Find(c.name).make(t, 26, kP, kClear, false);
    const uint32_t b = hash(t);
    // A failure prints the newly computed hash in hex, in the form the table uses.
    EXPECT_EQ(a, c.aaOpaque) << c.name << std::hex << " 0x" << a;
    EXPECT_EQ(b, c.hardClear) << c.name << std::hex << " 0x" << b;
  }
}

}  // namespace
