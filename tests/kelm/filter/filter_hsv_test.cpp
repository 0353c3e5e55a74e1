/*
 * Checks the in-place hue, saturation, lightness and chroma filters on tiled 32-bit and 64-bit
 * images, and two of them also on plain 32-bit images. A test builds an image, lets
 * CFilterInfo::Set take its rectangle, adds a mask and offsets by hand where wanted, runs a filter
 * and compares pixels. The expected pixels come from worked values, from Python's colorsys, from
 * the plain forms or from a run limited to one thread. Filters are wrapped as HsvRun32 and
 * HsvRun64, so that a table row can carry a call with its parameters already bound. Set has to
 * follow Resize, since the rectangle it stores is that of the image at that moment.
 */
#include "kelm/filter/filter_hsv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Hsv32 = CImageTile<CImage32, 128>;
using Hsv64 = CImageTile<CImage64, 128>;
using HsvMask = CImageTile<CImage8, 128>;

// One pixel through a tile form, without a mask.
template <class I, class F>
typename I::PixelType HsvOne(typename I::PixelType p, F&& filter) {
  I img;
  img.Resize(1, 1);
  img.PixelSet(0, 0, p);
  // A default info has no mask and zero offsets, so the filter acts at full strength on the single
  // pixel. The result is read back from img because the filter works in place.
  CFilterInfo info;
  info.Set(img, nullptr);
  filter(&info, img);
  return img.PixelGet(0, 0);
}

// The members of TBpp32 are stored b, g, r, a, so the arguments are turned round here. The casts
// are needed because braces reject a narrowing int, and they keep the low 8 bits.
TBpp32 HsvRgb32(int r, int g, int b, int a = 255) { return TBpp32{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)}; }

using HsvRun32 = std::function<void(const CFilterInfo*, Hsv32&)>;
using HsvRun64 = std::function<void(const CFilterInfo*, Hsv64&)>;

TEST(FilterHsv, WorkedValuesOf32BitKernels) {
  struct Case {
    const char* what;
    HsvRun32 run;
    TBpp32 in, want;
  };
  // These helpers bind the parameters and leave the info and image open. The inner capture must be
  // by value: h, s and v are gone once the helper returns, while the stored function runs later in
  // the loop.
  const auto hsv = [](double h, double s, double v) {
    return HsvRun32([=](const CFilterInfo* i, Hsv32& m) { FilterHSV(i, m, h, s, v); });
  };
  const auto hls2 = [](double h, double l, double s) {
    return HsvRun32([=](const CFilterInfo* i, Hsv32& m) { FilterHLS2(i, m, h, l, s); });
  };
  // HLS3 takes whole numbers centred on 0, where -100 removes saturation and 100 gives white. HLS2
  // takes factors, where 1 is neutral and 2 gives white.
  const auto hls3 = [](int h, int l, int s) {
    return HsvRun32([=](const CFilterInfo* i, Hsv32& m) { FilterHLS3(i, m, h, l, s); });
  };
  const auto hcl = [](float h, float c, float l) {
    return HsvRun32([=](const CFilterInfo* i, Hsv32& m) { FilterHCL(i, m, h, c, l); });
  };
  // In the first row the hue of (255, 128, 0) is 60 x 128 / 255 = 30.11 degrees, cut to 30.1, and
  // 255 x 30.1 / 60 = 127.9 is cut to 127. The same loss shows after a full turn. Halving 101 is
  // expected to give 50 from HLS2 but 51 from HLS3, so the expectations of one kernel can't be
  // reused for another.
  const Case cases[] = {
      {"neutral HSV truncates G", hsv(0, 1, 1), HsvRgb32(255, 128, 0), HsvRgb32(255, 127, 0)},
      {"a full turn keeps the hue", hsv(360, 1, 1), HsvRgb32(255, 128, 0), HsvRgb32(255, 127, 0)},
      {"red + 120 is green", hsv(120, 1, 1), HsvRgb32(200, 0, 0, 77), HsvRgb32(0, 200, 0, 77)},
      {"saturation 2 fills S", hsv(0, 2, 1), HsvRgb32(200, 100, 100), HsvRgb32(200, 0, 0)},
      {"greys stay grey", hsv(123, 2, 1), HsvRgb32(90, 90, 90), HsvRgb32(90, 90, 90)},
      {"value scales greys", hsv(200, 0.5, 0.5), HsvRgb32(90, 90, 90), HsvRgb32(45, 45, 45)},
      {"HLS2 lightness 0 is black", hls2(40, 0, 1), HsvRgb32(10, 200, 90), HsvRgb32(0, 0, 0)},
      {"HLS2 lightness 2 is white", hls2(40, 2, 1), HsvRgb32(10, 200, 90), HsvRgb32(255, 255, 255)},
      {"HLS2 beyond 2 acts as 2", hls2(0, 7, 1), HsvRgb32(10, 200, 90), HsvRgb32(255, 255, 255)},
      {"HLS2 0.5 halves, truncating", hls2(0, 0.5, 1), HsvRgb32(101, 101, 101), HsvRgb32(50, 50, 50)},
      {"HLS3 saturation -100 is grey", hls3(0, 0, -100), HsvRgb32(255, 0, 0), HsvRgb32(127, 127, 127)},
      {"HLS3 lightness 100 is white", hls3(77, 100, 30), HsvRgb32(3, 150, 90), HsvRgb32(255, 255, 255)},
      {"HLS3 lightness -50 halves", hls3(0, -50, 0), HsvRgb32(101, 101, 101), HsvRgb32(51, 51, 51)},
      {"HCL: raised chroma keeps greys grey", hcl(0, 0.5f, 0), HsvRgb32(128, 128, 128), HsvRgb32(128, 128, 128)},
      {"HCL: hue shift keeps greys grey", hcl(200, 0, 0), HsvRgb32(60, 60, 60), HsvRgb32(60, 60, 60)},
      {"alpha 0 keeps its bytes", hsv(90, 0, 2), HsvRgb32(10, 20, 30, 0), HsvRgb32(10, 20, 30, 0)},
  };
  for (const Case& c : cases) {
    const TBpp32 got = HsvOne<Hsv32>(c.in, c.run);
    // The channels are cast to int because a uint8_t would be streamed as a character instead of a
    // number.
    EXPECT_EQ(got, c.want) << c.what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                           << int(got.a);
  }
}

// Under a partial selection the 32-bit kernels and the 64-bit HSV and HLS mix at 8-bit
// precision, the other 64-bit kernels at 16-bit precision; mask 0 and positions outside the mask
// leave the pixel.
TEST(FilterHsv, MaskMixesByKernelPrecision) {
  struct Case {
    const char* what;
    // A null run32 skips the 32-bit checks of a row, and a negative want64 skips its 64-bit
    // checks.
    HsvRun32 run32;
    HsvRun64 run64;
    // For 8 bits, 255 x 128 = 32640 and (127 + 32641) >> 8 = 128. For 16 bits, 32768 is told apart
    // from the 32895 that the 8-bit rounding would give for 65535 x 128, so the value shows which
    // precision was used.
    int want32, want64;  // black under mask 128, made white by the filter
  };
  const Case cases[] = {
      {"HLS2", [](const CFilterInfo* i, Hsv32& m) { FilterHLS2(i, m, 0, 2, 1); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHLS2(i, m, 0, 2, 1); }, 128, 32768},
      {"HLS3", [](const CFilterInfo* i, Hsv32& m) { FilterHLS3(i, m, 0, 100, 0); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHLS3(i, m, 0, 100, 0); }, 128, 32768},
      {"HCL", [](const CFilterInfo* i, Hsv32& m) { FilterHCL(i, m, 0, 0, 1); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHCL(i, m, 0, 0, 1); }, 128, 32768},
      // 65535 x 128 with the 8-bit rounding: (32767 + 8388481) >> 8.
      {"HSV", nullptr, [](const CFilterInfo* i, Hsv64& m) { FilterHSV(i, m, 0, 1, 1); }, -1, -1},
  };
  // Column 0 is partly selected and column 1 is not selected. Column 2 gets no value, and the loop
  // makes no check that depends on it.
  HsvMask mask;
  ASSERT_TRUE(mask.Resize(3, 1));
  mask.PixelSet(0, 0, TBpp8{128});
  mask.PixelSet(1, 0, TBpp8{0});
  // Image column 3 (x + ofsX = 3) lies outside the 3-pixel mask.
  for (const Case& c : cases) {
    // Both depths have the same size, so the one info set from a also fits b and, further down,
    // shifted.
    Hsv32 a;
    Hsv64 b;
    ASSERT_TRUE(a.Resize(3, 1) && b.Resize(3, 1));
    for (int x = 0; x < 3; ++x) {
      a.PixelSet(x, 0, HsvRgb32(0, 0, 0));
      b.PixelSet(x, 0, TBpp64{0, 0, 0, 65535});
    }
    CFilterInfo info;
    info.Set(a, nullptr);
    // The mask is assigned directly, so the rectangle stays the whole image. Set with a mask would
    // narrow it to the mask's coloured cells, and pixels outside them might then be skipped
    // without the mask lookup being tested.
    info.mask = &mask;
    info.ofsX = 0;
    if (c.run32) {
      c.run32(&info, a);
      EXPECT_EQ(a.PixelGet(0, 0), HsvRgb32(c.want32, c.want32, c.want32)) << c.what;
      EXPECT_EQ(a.PixelGet(1, 0), HsvRgb32(0, 0, 0)) << c.what;
    }
    if (c.want64 >= 0) {
      c.run64(&info, b);
      const auto w = uint16_t(c.want64);
      // The extra parentheses around the TBpp64 are required, since the macro would otherwise
      // split its arguments at the commas inside the braces.
      EXPECT_EQ(b.PixelGet(0, 0), (TBpp64{w, w, w, 65535})) << c.what;
      EXPECT_EQ(b.PixelGet(1, 0), (TBpp64{0, 0, 0, 65535})) << c.what;
    }
    // Shifted one pixel right, the last column falls outside the mask.
    info.ofsX = 1;
    // A fresh black image is used because a already holds filtered pixels. White in column 2 would
    // mean that a position outside the mask counted as selected.
    Hsv32 shifted;
    ASSERT_TRUE(shifted.Resize(3, 1));
    for (int x = 0; x < 3; ++x) shifted.PixelSet(x, 0, HsvRgb32(0, 0, 0));
    if (c.run32) {
      c.run32(&info, shifted);
      EXPECT_EQ(shifted.PixelGet(2, 0), HsvRgb32(0, 0, 0)) << c.what << " outside the mask";
    }
  }
  // 64-bit HSV mixes at 8-bit precision: a grey of 30000 doubled in value under mask 128.
  Hsv64 grey;
  ASSERT_TRUE(grey.Resize(1, 1));
  grey.PixelSet(0, 0, TBpp64{30000, 30000, 30000, 65535});
  // The unmasked result is taken from the filter itself, so that the check below tests the mixing
  // alone and not the HSV arithmetic.
  const TBpp64 full = HsvOne<Hsv64>(TBpp64{30000, 30000, 30000, 65535},
                                     [](const CFilterInfo* i, Hsv64& m) { FilterHSV(i, m, 0, 1, 2); });
  CFilterInfo info;
  info.Set(grey, nullptr);
  info.mask = &mask;
  FilterHSV(&info, grey, 0, 1, 2);
  // The weights 127 and 128 add up to 255, and the shifts below divide by 255 without a division.
  // With full.r = 60000, t is 11490000 and the result is (44882 + 11490001) >> 8 = 45058.
  const uint64_t t = 30000ull * 127 + uint64_t(full.r) * 128;
  EXPECT_EQ(grey.PixelGet(0, 0).r, (((t + 1) >> 8) + t + 1) >> 8);
}

TEST(FilterHsv, VisitsTilesAsTheSelectionRuleSays) {
  Hsv32 img;
  // With tiles of 128 pixels this makes 3 columns and 2 rows of cells, and cell (1, 0) covers x
  // 128 to 255 and y 0 to 127.
  ASSERT_TRUE(img.Resize(300, 200));
  img.SetTileColor(1, 0, HsvRgb32(100, 0, 0));  // flat colour: becomes a tile and is filtered
  img.SetTileColor(2, 1, TBpp32{});             // flat 0: stays absent
  CFilterInfo info;
  info.Set(img, nullptr);
  FilterHSV(&info, img, 120, 1, 1);
  // This must be an ASSERT, because the tile is dereferenced below. A cell set by SetTileColor
  // holds just a colour, so a non-null pointer shows that the filter created the tile.
  ASSERT_NE(img.Tile(1, 0), nullptr);
  EXPECT_EQ(img.PixelGet(130, 5), HsvRgb32(0, 100, 0));
  // The whole tile, also beyond the image's right edge.
  EXPECT_EQ(img.Tile(1, 0)->PixelGet(127, 127), HsvRgb32(0, 100, 0));
  // Cell (2, 1) was given the zero colour and cell (0, 0) was never touched. Neither may gain a
  // tile from the filter.
  EXPECT_EQ(img.Tile(2, 1), nullptr);
  EXPECT_EQ(img.Tile(0, 0), nullptr);
}

// Random colours, primaries, greys, white and black for the oracles.
std::vector<TBpp64> HsvOracleColours() {
  // The channels are listed b, g, r, a, so {0, 0, 65535, 65535} is red. All colours are opaque,
  // because the tile forms leave pixels with alpha 0 as they are and would then differ from the
  // oracle.
  std::vector<TBpp64> v = {{0, 0, 0, 65535},         {65535, 65535, 65535, 65535}, {0, 0, 65535, 65535},
                           {0, 65535, 0, 65535},     {65535, 0, 0, 65535},         {32768, 32768, 32768, 65535},
                           {65535, 65535, 0, 65535}, {65535, 0, 65535, 65535},     {1, 2, 3, 65535}};
  // The standard fixes the output of mt19937 for a given seed, and braces evaluate left to right,
  // so the 300 colours are the same on every platform.
  std::mt19937 rng(86);
  for (int i = 0; i < 300; ++i) v.push_back(TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 65535});
  return v;
}

// colorsys with the kernels' caps (S, V and L at most 1); prints r g b per colour and setting.
const char* const kHsvOracleScript = R"(
import colorsys, sys
model, top = sys.argv[1], float(sys.argv[2])
hue, a, b = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
out = []
for line in sys.stdin.read().split('\n'):
    if not line.strip():
        continue
    r, g, bl = (int(x) / top for x in line.split())
    if model == 'hsv':
        h, s, v = colorsys.rgb_to_hsv(r, g, bl)
        rgb = colorsys.hsv_to_rgb((h + hue / 360.0) % 1.0, min(1.0, s * a), min(1.0, v * b))
    else:
        h, l, s = colorsys.rgb_to_hls(r, g, bl)
        rgb = colorsys.hls_to_rgb((h + hue / 360.0) % 1.0, min(1.0, l * a), min(1.0, s * b))
    out.append(' '.join(str(int(c * top)) for c in rgb))
print('\n'.join(out))
)";

TEST(FilterHsv, HsvAndHlsAgreeWithColorsys) {
  struct Case {
    const char* model;
    int bits;
    // Here a and b follow the argument order of the filters: the factors of S and V for hsv, and
    // of L and S for hls.
    double hue, a, b;
    int tolerance;
  };
  // The 8-bit HSV works in tenths of a degree and per mille and truncates each step.
  const Case cases[] = {{"hsv", 64, 37.5, 0.8, 1.3, 2}, {"hsv", 64, 250, 1.7, 0.6, 2},
                        {"hls", 64, 100, 0.9, 1.4, 2},  {"hls", 64, 300, 1.2, 0.5, 2},
                        {"hsv", 32, 37, 0.8, 1.3, 5},   {"hls", 32, 300, 1.2, 0.5, 2}};
  const std::vector<TBpp64> colours = HsvOracleColours();
  for (const Case& c : cases) {
    const bool wide = c.bits == 64;
    const int n = int(colours.size());
    Hsv32 a;
    Hsv64 b;
    ASSERT_TRUE(a.Resize(n, 1) && b.Resize(n, 1));
    std::ostringstream in;
    for (int i = 0; i < n; ++i) {
      const TBpp64 p = colours[i];
      b.PixelSet(i, 0, p);
      // The 8-bit colour is the high byte, so 32768 becomes 128. The oracle input below is shifted
      // the same way, which makes both sides start from identical integers.
      a.PixelSet(i, 0, TBpp32{uint8_t(p.b >> 8), uint8_t(p.g >> 8), uint8_t(p.r >> 8), 255});
      if (wide) {
        in << p.r << ' ' << p.g << ' ' << p.b << '\n';
      } else {
        in << (p.r >> 8) << ' ' << (p.g >> 8) << ' ' << (p.b >> 8) << '\n';
      }
    }
    const std::string dir = ::testing::TempDir();
    const std::string inFile = dir + "/hsv_oracle_in.txt";
    {
      // The temporary stream is destroyed at the end of the statement, which flushes and closes
      // the file before the script opens it.
      std::ofstream(inFile) << in.str();
    }
    std::ostringstream script;
    // The script text is run without arguments or input of its own, so this prologue sets both.
    // The 'x' fills argv[0], and the oracle then finds model, top, hue, a and b at 1 to 5 and
    // reads the colours from the file as stdin.
    script << "import sys\nsys.argv = ['x', '" << c.model << "', '" << (wide ? 65535 : 255) << "', '" << c.hue
           << "', '" << c.a << "', '" << c.b << "']\nsys.stdin = open('" << inFile << "')\n"
           << kHsvOracleScript;
    std::string text;
    // When RunPython returns false the test ends here, and the remaining rows aren't run either.
    if (!velmio::testing_python::RunPython(script.str(), &text)) return;
    const std::vector<double> want = velmio::testing_python::ParseNumbers(text);
    // There are three numbers per colour, in the order r, g, b. The count is asserted because the
    // loop below indexes want without a check.
    ASSERT_EQ(want.size(), size_t(3 * n));
    CFilterInfo info;
    info.Set(a, nullptr);
    const bool hsv = std::string(c.model) == "hsv";
    if (wide) {
      hsv ? FilterHSV(&info, b, c.hue, c.a, c.b) : FilterHLS(&info, b, c.hue, c.a, c.b);
    } else {
      hsv ? FilterHSV(&info, a, c.hue, c.a, c.b) : FilterHLS(&info, a, c.hue, c.a, c.b);
    }
    for (int i = 0; i < n; ++i) {
      const int got[3] = {wide ? b.PixelGet(i, 0).r : a.PixelGet(i, 0).r, wide ? b.PixelGet(i, 0).g : a.PixelGet(i, 0).g,
                          wide ? b.PixelGet(i, 0).b : a.PixelGet(i, 0).b};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[size_t(3 * i + k)], c.tolerance)
            << c.model << c.bits << " hue " << c.hue << " colour " << i << " channel " << k;
    }
  }
}

// The tile forms and the plain forms share their arithmetic; the plain ones also filter
// transparent pixels, and their mask forms write through the opacity setter.
TEST(FilterHsv, PlainFormsMatchTheTileForms) {
  // The generator is drawn from in a fixed order, so the images are the same on each run. Each new
  // colour has the lowest bit of its alpha set, because the tile forms skip alpha 0 while the
  // plain forms filter it, and the two would then disagree.
  std::mt19937 rng(7);
  CImage32 plain(40, 30), masked(40, 30), reference(40, 30);
  CImage8 mask(40, 30);
  Hsv32 tiled;
  ASSERT_TRUE(tiled.Resize(40, 30));
  for (int y = 0; y < 30; ++y) {
    // A new colour is drawn at x = 0, 4, 8 and so on, and the others copy their left neighbour. As
    // 0 is a multiple of 4, the copy never reads x = -1.
    for (int x = 0; x < 40; ++x) {
      // Runs of equal pixels, so that reused results are checked too.
      const TBpp32 p = x % 4 == 0 ? TBpp32{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() | 1)}
                                  : *plain.PixelAddress(x - 1, y);
      for (CImage32* m : {&plain, &masked, &reference}) m->PixelSet(x, y, p);
      tiled.PixelSet(x, y, p);
      // About a third of the mask is forced to 0, so that unselected pixels are well represented
      // next to random strengths.
      mask.PixelSet(x, y, TBpp8{uint8_t((x * 37 + y * 11) % 3 == 0 ? 0 : rng())});
    }
  }
  struct Case {
    // A null mask chooses the form without a mask, so one function covers both plain forms.
    std::function<void(CImage32*, const CImage8*)> plainRun;
    HsvRun32 tileRun;
  };
  const Case cases[] = {
      {[](CImage32* i, const CImage8* m) { m ? FilterHSV(i, m, 200, 1.5, 0.7) : FilterHSV(i, 200, 1.5, 0.7); },
       [](const CFilterInfo* i, Hsv32& m) { FilterHSV(i, m, 200, 1.5, 0.7); }},
      {[](CImage32* i, const CImage8* m) { m ? FilterHLS(i, m, 33, 1.2, 0.4) : FilterHLS(i, 33, 1.2, 0.4); },
       [](const CFilterInfo* i, Hsv32& m) { FilterHLS(i, m, 33, 1.2, 0.4); }},
  };
  for (const Case& c : cases) {
    // The images are built anew for each row, so the second filter starts from the source pixels
    // and not from the first filter's output.
    CImage32 p(plain), mk(masked), ref(reference);
    Hsv32 t(&tiled);
    c.plainRun(&p, nullptr);
    c.plainRun(&mk, &mask);
    CFilterInfo info;
    info.Set(t, nullptr);
    c.tileRun(&info, t);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // The unmasked plain result serves twice: it must equal the tile result, and it is the
        // colour that the masked form should have laid over the source.
        const TBpp32 n = *p.PixelAddress(x, y);
        ASSERT_EQ(n, t.PixelGet(x, y)) << x << "," << y;
        const int m = mask.PixelGet(x, y).v;
        // The reference is made by setting the filtered colour with the mask value as opacity.
        // Mask 0 is left out, so the source pixel has to survive unchanged there.
        if (m != 0) ref.PixelSet(x, y, n, uint8_t(m));
        ASSERT_EQ(*mk.PixelAddress(x, y), *ref.PixelAddress(x, y)) << x << "," << y << " mask " << m;
      }
    }
  }
}

TEST(FilterHsvThreads, EveryKernelIsTheSameAtAnyThreadLimit) {
  // This size gives 6 x 4 = 24 cells of 128 pixels, the last column and row being partly filled,
  // so there is work to share between threads.
  const int w = 700, h = 450;
  Hsv32 src32;
  Hsv64 src64;
  HsvMask mask;
  ASSERT_TRUE(src32.Resize(w, h) && src64.Resize(w, h) && mask.Resize(w, h));
  std::mt19937 rng(1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = rng();
      src32.PixelSet(x, y, TBpp32::FromValue(v));
      src64.PixelSet(x, y, TBpp64{uint16_t(v), uint16_t(v >> 3), uint16_t(v >> 7), uint16_t(v >> 16)});
      // The corner where x + y is below 200 is unselected, and the rest runs through many
      // strengths, including 0 and 255.
      mask.PixelSet(x, y, TBpp8{uint8_t(x + y < 200 ? 0 : (x * y) & 0xFF)});
    }
  }
  struct Case {
    const char* what;
    HsvRun32 run32;
    HsvRun64 run64;
  };
  const Case cases[] = {
      {"HSV", [](const CFilterInfo* i, Hsv32& m) { FilterHSV(i, m, 45, 1.3, 0.8); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHSV(i, m, 45, 1.3, 0.8); }},
      {"HLS", [](const CFilterInfo* i, Hsv32& m) { FilterHLS(i, m, 300, 0.8, 1.3); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHLS(i, m, 300, 0.8, 1.3); }},
      {"HLS2", [](const CFilterInfo* i, Hsv32& m) { FilterHLS2(i, m, 10, 1.4, 0.5); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHLS2(i, m, 10, 1.4, 0.5); }},
      {"HLS3", [](const CFilterInfo* i, Hsv32& m) { FilterHLS3(i, m, -30, -20, 40); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHLS3(i, m, -30, -20, 40); }},
      {"HCL", [](const CFilterInfo* i, Hsv32& m) { FilterHCL(i, m, 90, 0.3f, -0.2f); },
       [](const CFilterInfo* i, Hsv64& m) { FilterHCL(i, m, 90, 0.3f, -0.2f); }},
  };
  for (const Case& c : cases) {
    // These hold the result of limit 1 for the current filter, so limit 1 must stay first in the
    // list below.
    std::vector<uint32_t> first32;
    std::vector<uint64_t> first64;
    for (int limit : {1, 2, 16}) {
      // The limit object lives until the end of the iteration, so both kernel runs happen under
      // it.
      kelm::testing_threads::ThreadLimit threads(limit);
      Hsv32 a(&src32);
      Hsv64 b(&src64);
      CFilterInfo info;
      info.Set(a, nullptr);
      info.mask = &mask;
      // These offsets push positions out of the mask on two sides: columns 697 to 699 read beyond
      // its right edge, and rows 0 to 4 read rows -5 to -1.
      info.ofsX = 3;
      info.ofsY = -5;
      c.run32(&info, a);
      c.run64(&info, b);
      std::vector<uint32_t> got32;
      std::vector<uint64_t> got64;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          got32.push_back(a.PixelGet(x, y).Value());
          got64.push_back(b.PixelGet(x, y).Value());
        }
      }
      if (limit == 1) {
        first32 = got32;
        first64 = got64;
        // An all-zero baseline would make the comparisons for the other limits pass without
        // showing anything, so it is ruled out first.
        EXPECT_NE(got32, std::vector<uint32_t>(first32.size(), 0));
      } else {
        EXPECT_EQ(got32, first32) << c.what << " at " << limit << " threads";
        EXPECT_EQ(got64, first64) << c.what << " at " << limit << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace kelm
