// Colour balance, gradient map, monochrome, line extraction and the channel filters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/filter/filter_balance.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/filter_gradmap.h"
#include "kelm/filter/filter_mono.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_color.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Colour32 = CImageTile<CImage32, 128>;
using Colour64 = CImageTile<CImage64, 128>;
using ColourMask = CImageTile<CImage8, 128>;

// Lets the tests write red first; the pixel itself lists blue, green, red, alpha.
TBpp32 ColourRgb(int r, int g, int b, int a = 255) { return TBpp32{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)}; }

// Random opaque and translucent pixels, some fully transparent.
void ColourFill(Colour32& img, int w, int h, unsigned seed) {
  // A failed ASSERT here leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(img.Resize(w, h));
  // The sequence of mt19937 is fixed by the standard, so a seed gives the same picture on every
  // platform. Setting the top bit keeps alpha at 128 or more; on every seventh diagonal alpha is
  // left random and may be 0.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.PixelSet(x, y, TBpp32::FromValue(rng() | ((x + y) % 7 == 0 ? 0 : 0x80000000u)));
}

TEST(FilterColour, BalanceWorkedValues) {
  // A red strength of 100 at the midtone weight 128 blends red at opacity 100 x 128 >> 9 = 25,
  // and the luma of the grey comes back.
  TBpp32 grey = ColourRgb(128, 128, 128);
  TColorBalance red;
  red.red = 100;
  ColorBalance(grey, red);
  // Rebuilds the expected pixel by hand: note the luma, blend pure red at the given opacity, then
  // convert back with the new hue and chroma but the old luma.
  const auto expectAt = [](int opacity) {
    TBpp32 p = ColourRgb(128, 128, 128);
    const TBpp32 r = ColourRgb(255, 0, 0);
    float h, c, y, h2, c2, y2;
    RGB2HCL(p, &h, &c, &y);
    PixelSet(&p, &r, static_cast<unsigned char>(opacity));
    RGB2HCL(p, &h2, &c2, &y2);
    HCL2RGB(h2, c2, y, p);
    return p;
  };
  EXPECT_EQ(grey, expectAt(25));
  // Proves that the check above can tell opacity 25 from 24, which an equality alone would not
  // show.
  EXPECT_NE(expectAt(24), expectAt(25));
  EXPECT_GT(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_NEAR(ARGB2Y(grey), 128, 1);
  // Lightness below 2 or above 253 stays, whatever the strengths.
  TColorBalance all{500, 500, 500, 500, 500, 500};
  // Besides pure black and white, (3, 0, 0) and (255, 255, 253) lie just inside the excluded ends,
  // so the test must be a range and not a comparison with the two extremes.
  for (TBpp32 p : {ColourRgb(0, 0, 0), ColourRgb(255, 255, 255), ColourRgb(3, 0, 0), ColourRgb(255, 255, 253)}) {
    TBpp32 q = p;
    ColorBalance(q, all);
    EXPECT_EQ(q, p);
  }
  // Strengths of 0 and below do nothing.
  TBpp32 q = ColourRgb(90, 140, 30);
  // The pixel still goes through HCL and back, which may round, so the result is compared with a
  // bare round trip and not with the input. The round trip starts from the full pixel because
  // HCL2RGB is given no alpha.
  ColorBalance(q, TColorBalance{0, -5, 0, -100, 0, 0});
  float h, c, y;
  RGB2HCL(ColourRgb(90, 140, 30), &h, &c, &y);
  TBpp32 round = ColourRgb(90, 140, 30);
  HCL2RGB(h, c, y, round);
  EXPECT_EQ(q, round);
}

TEST(FilterColour, GradmapTakesTheEntryOfTheLuma) {
  CGradMapMaker ramp;
  ramp.AddAnchor(CGradMapMaker::fore, 1.0, CGradMapMaker::linear, 0.0);
  ramp.AddAnchor(CGradMapMaker::bg, 0.5, CGradMapMaker::linear, 1.0);
  const TBpp32 fore = ColourRgb(200, 0, 40), bg = ColourRgb(0, 250, 100);
  CGradMap<TBpp32> table;
  ramp.Make(&table, fore, bg);
  ASSERT_EQ(table.colors.size(), 65536u);
  Colour32 img;
  ColourFill(img, 150, 40, 3);
  // The filter works in place, so the source pixels are kept for the expected values.
  Colour32 before(&img);
  ColourMask mask;
  ASSERT_TRUE(mask.Resize(150, 40));
  // Three vertical bands: full effect, half effect, none.
  for (int x = 0; x < 150; ++x)
    for (int y = 0; y < 40; ++y) mask.PixelSet(x, y, TBpp8{uint8_t(x < 50 ? 255 : x < 100 ? 128 : 0)});
  CFilterInfo info;
  info.Set(img, nullptr);
  info.mask = &mask;
  FilterGradmap(&info, img, &ramp, fore, bg);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 150; ++x) {
      const TBpp32 o = before.PixelGet(x, y), got = img.PixelGet(x, y);
      const int m = mask.PixelGet(x, y).v;
      if (o.a == 0 || m == 0) {
        ASSERT_EQ(got, o) << x << "," << y;
        continue;
      }
      // Luma 0 to 255 is spread over the 65,536 entries by 257, since 255 x 257 = 65535 hits the
      // last entry exactly.
      const TBpp32 e = table.colors[ARGB2Y(o) * 257];
      // Alpha is multiplied at any mask value; colour mixes.
      ASSERT_EQ(got.a, Div255(o.a * e.a)) << x << "," << y;
      const auto mix = [&](int oc, int nc) { return m == 255 ? nc : int(Div255(uint32_t(nc * m + oc * (255 - m)))); };
      ASSERT_EQ(got.r, mix(o.r, e.r)) << x << "," << y;
      ASSERT_EQ(got.b, mix(o.b, e.b)) << x << "," << y;
    }
  }
  // A transparent gradient empties opaque pixels even under mask 128.
  CGradMapMaker clear;
  // Opaque colours with anchor opacity 0 at both ends: the zero alpha comes from the anchors, not
  // from the colours.
  clear.AddAnchor(ColourRgb(10, 20, 30, 255), 0.0, CGradMapMaker::linear, 0.0);
  clear.AddAnchor(ColourRgb(10, 20, 30, 255), 0.0, CGradMapMaker::linear, 1.0);
  Colour32 one;
  ColourMask half;
  ASSERT_TRUE(one.Resize(1, 1) && half.Resize(1, 1));
  one.PixelSet(0, 0, ColourRgb(200, 100, 0));
  half.PixelSet(0, 0, TBpp8{128});
  CFilterInfo halfInfo;
  halfInfo.Set(one, nullptr);
  halfInfo.mask = &half;
  FilterGradmap(&halfInfo, one, &clear, fore, bg);
  EXPECT_EQ(one.PixelGet(0, 0).a, 0);
  // The 64-bit image goes through the same gradient: full alpha 65535 times 0 must leave 0.
  Colour64 wide;
  ASSERT_TRUE(wide.Resize(2, 1));
  wide.PixelSet(0, 0, TBpp64{100, 200, 300, 65535});
  CFilterInfo whole;
  whole.Set(wide, nullptr);
  FilterGradmap(&whole, wide, &clear, fore, bg);
  EXPECT_EQ(wide.PixelGet(0, 0).a, 0);
}

// Pillow's convert('L') (rounded 299/587/114 weights) against the luma monochrome.
TEST(FilterColour, MonoLumaAgreesWithPillow) {
  Colour32 img;
  ColourFill(img, 64, 48, 11);
  std::ostringstream script;
  // The pixels travel inside the script as a flat list of R, G, B. Transparent pixels are sent
  // too, though they are skipped below, so that entry y x 64 + x stays aligned.
  script << "from PIL import Image\nimport sys\ndata = bytes([";
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      script << int(p.r) << ',' << int(p.g) << ',' << int(p.b) << ',';
    }
  script << "])\nim = Image.frombytes('RGB', (64, 48), data).convert('L')\nprint(' '.join(str(v) for v in im.tobytes()))\n";
  std::string text;
  // If RunPython returns false the test ends here without comparing anything.
  if (!velmio::testing_python::RunPython(script.str(), &text)) return;
  const std::vector<double> want = velmio::testing_python::ParseNumbers(text);
  ASSERT_EQ(want.size(), 64u * 48u);
  Colour32 before(&img);
  CFilterInfo info;
  info.Set(img, nullptr);
  FilterMonoY(&info, img);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const TBpp32 o = before.PixelGet(x, y), p = img.PixelGet(x, y);
      if (o.a == 0) {
        ASSERT_EQ(p, o);
        continue;
      }
      ASSERT_EQ(p.r, p.g);
      ASSERT_EQ(p.g, p.b);
      ASSERT_EQ(p.a, o.a);
      // One step of tolerance allows for a different rounding of the same weights.
      ASSERT_NEAR(p.r, want[size_t(y * 64 + x)], 1) << x << "," << y;
    }
  }
}

TEST(FilterColour, MonoMasksAndMeans) {
  // The mean is (200 + 50 + 20) / 3 = 90. At mask 100 the mix is (9000 + 31000) / 255 = 156.86,
  // and both forms are expected to give 156.
  struct Case {
    const char* what;
    bool plain;
    int m;
    int want;  // red of (200, 50, 20) made grey
  };
  // Mean 90; plain forms mix (90 m + 200 (255 - m)) / 255 truncating, tiles with the rounding mix.
  const Case cases[] = {{"plain full", true, 255, 90},  {"plain 100", true, 100, 156}, {"plain 0", true, 0, 200},
                        {"tile full", false, 255, 90},  {"tile 100", false, 100, 156}, {"tile 0", false, 0, 200}};
  for (const Case& c : cases) {
    if (c.plain) {
      // The plain form takes the mask as an argument; the tiled form below reads it from the
      // filter info.
      CImage32 img(3, 1);
      CImage8 mask(3, 1);
      for (int x = 0; x < 3; ++x) {
        img.PixelSet(x, 0, ColourRgb(200, 50, 20));
        mask.PixelSet(x, 0, TBpp8{uint8_t(c.m)});
      }
      FilterMonoRGB(&img, &mask);
      EXPECT_EQ(img.PixelAddress(1, 0)->r, c.want) << c.what;
    } else {
      Colour32 img;
      ColourMask mask;
      ASSERT_TRUE(img.Resize(3, 1) && mask.Resize(3, 1));
      for (int x = 0; x < 3; ++x) {
        img.PixelSet(x, 0, ColourRgb(200, 50, 20));
        mask.PixelSet(x, 0, TBpp8{uint8_t(c.m)});
      }
      CFilterInfo info;
      info.Set(img, nullptr);
      info.mask = &mask;
      FilterMonoRGB(&info, img);
      EXPECT_EQ(img.PixelGet(1, 0).r, c.want) << c.what;
    }
  }
}

TEST(FilterColour, LineExtractionTurnsLightTransparent) {
  // The result is black with alpha scaled by darkness: grey 128 keeps 255 - 128 = 127, and black
  // at alpha 100 keeps 100. A pixel with alpha 0 is skipped, so its colour survives.
  struct Case {
    TBpp32 in;
    int mask;  // -1 without a mask
    TBpp32 want;
  };
  const Case cases[] = {
      {ColourRgb(255, 255, 255), -1, ColourRgb(0, 0, 0, 0)},
      {ColourRgb(0, 0, 0), -1, ColourRgb(0, 0, 0, 255)},
      {ColourRgb(0, 0, 0, 100), -1, ColourRgb(0, 0, 0, 100)},
      {ColourRgb(128, 128, 128), -1, ColourRgb(0, 0, 0, 127)},
      {ColourRgb(255, 255, 255), 127, ColourRgb(255, 255, 255)},  // below 128 protects fully
      {ColourRgb(255, 255, 255), 128, ColourRgb(0, 0, 0, 0)},     // from 128 the full effect
      {ColourRgb(9, 9, 9, 0), -1, ColourRgb(9, 9, 9, 0)},
  };
  CLevelTableInfo neutral;
  for (const Case& c : cases) {
    Colour32 img;
    ColourMask mask;
    ASSERT_TRUE(img.Resize(1, 1) && mask.Resize(1, 1));
    img.PixelSet(0, 0, c.in);
    // For -1 the cast stores 255, but the mask is then not attached to the info, so this value
    // plays no part.
    mask.PixelSet(0, 0, TBpp8{uint8_t(c.mask)});
    CFilterInfo info;
    info.Set(img, nullptr);
    if (c.mask >= 0) info.mask = &mask;
    FilterExtractingLines(&info, &neutral, img);
    EXPECT_EQ(img.PixelGet(0, 0), c.want) << int(c.in.r) << " mask " << c.mask;
  }
  Colour64 wide;
  ASSERT_TRUE(wide.Resize(1, 1));
  // Black has full darkness, so the 16-bit alpha must come through exactly, with no detour through
  // 8 bits.
  wide.PixelSet(0, 0, TBpp64{0, 0, 0, 40000});
  CFilterInfo info;
  info.Set(wide, nullptr);
  FilterExtractingLines(&info, &neutral, wide);
  EXPECT_EQ(wide.PixelGet(0, 0), (TBpp64{0, 0, 0, 40000}));
}

// numpy: the channel operation as a gather from the stacked channels, the chromatic aberration
// as shifts with zero fill; both exact.
TEST(FilterColour, ChannelFiltersAgreeWithNumpy) {
  // Larger than one 128 tile both ways, so the shifts have to read across tile borders.
  const int w = 150, h = 140;
  Colour32 img;
  ColourFill(img, w, h, 5);
  const std::string dir = ::testing::TempDir();
  const std::string raw = dir + "/channel_oracle.raw";
  {
    // Written as B, G, R, A bytes, the order in which the script unpacks them. The enclosing block
    // closes the file, and so flushes it, before Python reads it.
    std::ofstream out(raw, std::ios::binary);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TBpp32 p = img.PixelGet(x, y);
        const char bytes[4] = {char(p.b), char(p.g), char(p.r), char(p.a)};
        out.write(bytes, 4);
      }
  }
  // Sources for alpha, red, green and blue, in this order. 0 to 3 name A, R, G, B, 4 to 7 their
  // inverses, 8 is zero, 9 is 255, 10 the mean and 11 its inverse.
  struct Op {
    int sel[4];
  };
  // In turn: red and blue swapped; an opaque negative; inverted alpha with means and a zero blue;
  // and 12 and -1, which are out of range and keep the channel's own value, while green and blue
  // take red.
  const Op ops[] = {{{0, 3, 2, 1}}, {{9, 5, 6, 7}}, {{4, 10, 11, 8}}, {{12, -1, 1, 1}}};
  const int shifts[][2] = {{5, 0}, {-7, 3}, {64, -64}};
  std::ostringstream script;
  // The bytes are widened to int64 first, since R + G + B would wrap in uint8.
  script << "import numpy as np\nw, h = " << w << ", " << h << "\n"
         << "px = np.fromfile('" << raw << "', dtype=np.uint8).reshape(h, w, 4).astype(np.int64)\n"
         << "B, G, R, A = px[..., 0], px[..., 1], px[..., 2], px[..., 3]\n"
         << "mean = (R + G + B) // 3\n"
         << "pool = [A, R, G, B, 255 - A, 255 - R, 255 - G, 255 - B, 0 * A, 0 * A + 255, mean, 255 - mean]\n"
         << "def pick(s, own):\n    return pool[s] if 0 <= s < len(pool) else own\n"
         << "out = []\n";
  // The planes are appended blue first, although the selectors start with alpha, to match the
  // order in which the check walks them.
  for (const Op& o : ops)
    script << "for ch in (pick(" << o.sel[3] << ", B), pick(" << o.sel[2] << ", G), pick(" << o.sel[1]
           << ", R), pick(" << o.sel[0] << ", A)):\n    out.append(ch)\n";
  script << "def shifted(c, dx, dy):\n    r = np.zeros_like(c)\n"
         << "    ys, xs = np.mgrid[0:h, 0:w]\n    sy, sx = ys + dy, xs + dx\n"
         << "    ok = (sx >= 0) & (sx < w) & (sy >= 0) & (sy < h)\n"
         << "    r[ok] = c[sy[ok], sx[ok]]\n    return r\n";
  // Red is read at x + dx and blue at x - dx, both at y + dy; green and alpha stay. Pixels with
  // alpha 0 keep their colour, and reads beyond the image give 0.
  for (const auto& s : shifts)
    script << "keep = A == 0\n"
           << "out += [np.where(keep, B, shifted(B, " << -s[0] << ", " << s[1] << ")), G, np.where(keep, R, shifted(R, "
           << s[0] << ", " << s[1] << ")), A]\n";
  script << "print(' '.join(str(int(v)) for v in np.stack(out).ravel()))\n";
  std::string text;
  if (!velmio::testing_python::RunPython(script.str(), &text)) return;
  const std::vector<double> want = velmio::testing_python::ParseNumbers(text);
  const size_t plane = size_t(w) * h;
  ASSERT_EQ(want.size(), plane * 4 * (std::size(ops) + std::size(shifts)));
  // Counts planes across all calls of the check, so the loops below must run the operations and
  // then the shifts in the order the script appended them.
  size_t k = 0;
  const auto check = [&](const Colour32& got, const char* what) {
    for (int ch = 0; ch < 4; ++ch, ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TBpp32 p = got.PixelGet(x, y);
          const int v[4] = {p.b, p.g, p.r, p.a};
          ASSERT_EQ(v[ch], want[k * plane + size_t(y) * w + x]) << what << " channel " << ch << " at " << x << "," << y;
        }
  };
  for (const Op& o : ops) {
    Colour32 t(&img);
    CFilterInfo info;
    info.Set(t, nullptr);
    FilterChannelOp(&info, t, o.sel[0], o.sel[1], o.sel[2], o.sel[3]);
    check(t, "channel operation");
  }
  for (const auto& s : shifts) {
    Colour32 t(&img);
    CFilterInfo info;
    info.Set(t, nullptr);
    // Reads from the untouched image and writes to the copy; reading its own output would pick up
    // channels already shifted.
    FilterChromaticAberration(&info, t, img, s[0], s[1]);
    check(t, "chromatic aberration");
  }
}

// The selection governs the channel operation like every other kernel.
TEST(FilterColour, ChannelOpHonoursTheSelection) {
  Colour32 img;
  ColourMask mask;
  // The mask is one pixel narrower than the image, so the last pixel lies outside it and counts as
  // unselected.
  ASSERT_TRUE(img.Resize(3, 1) && mask.Resize(2, 1));
  for (int x = 0; x < 3; ++x) img.PixelSet(x, 0, ColourRgb(255, 0, 0, 0));
  mask.PixelSet(0, 0, TBpp8{128});
  mask.PixelSet(1, 0, TBpp8{0});
  CFilterInfo info;
  info.Set(img, nullptr);
  info.mask = &mask;
  FilterChannelOp(&info, img, 9, 3, 2, 1);  // opaque, red and blue swapped
  // The full result would be opaque blue. At mask 128 red becomes 255 x 127 / 255 = 127, and blue
  // and alpha become 128. Alpha 0 in the source does not exempt a pixel here, unlike in the
  // gradient map.
  EXPECT_EQ(img.PixelGet(0, 0), ColourRgb(127, 0, 128, 128));
  EXPECT_EQ(img.PixelGet(1, 0), ColourRgb(255, 0, 0, 0));  // mask 0
  EXPECT_EQ(img.PixelGet(2, 0), ColourRgb(255, 0, 0, 0));  // outside the mask
}

TEST(FilterColourThreads, TileKernelsAreTheSameAtAnyThreadLimit) {
  // 600 x 300 gives 5 x 3 = 15 tiles, so the limit of 16 allows more threads than there are tiles.
  const int w = 600, h = 300;
  Colour32 src;
  ColourFill(src, w, h, 9);
  ColourMask mask;
  ASSERT_TRUE(mask.Resize(w, h));
  // The cast wraps at 256, so the mask sweeps through its whole range several times within a row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(x * 3 + y)});
  CGradMapMaker ramp;
  ramp.AddAnchor(CGradMapMaker::fore, 1.0, CGradMapMaker::smooth, 0.0);
  ramp.AddAnchor(CGradMapMaker::bg, 0.7, CGradMapMaker::linear, 1.0);
  using Run = std::function<void(const CFilterInfo*, Colour32&)>;
  const std::pair<const char*, Run> cases[] = {
      {"balance", [](const CFilterInfo* i, Colour32& m) { FilterBalance(i, m, TColorBalance{40, 0, 90, 0, 7, 300}); }},
      {"gradient map",
       [&](const CFilterInfo* i, Colour32& m) { FilterGradmap(i, m, &ramp, ColourRgb(1, 2, 3), ColourRgb(250, 90, 9)); }},
      {"chromatic aberration", [&](const CFilterInfo* i, Colour32& m) { FilterChromaticAberration(i, m, src, 9, -4); }},
      {"channel operation", [](const CFilterInfo* i, Colour32& m) { FilterChannelOp(i, m, 11, 0, 6, 10); }},
  };
  for (const auto& [what, run] : cases) {
    std::vector<uint32_t> first;
    // 1 has to come first: its result is the reference for the other limits. The limit object
    // lives for one pass of the loop, and each pass starts from a fresh copy of the source.
    for (int limit : {1, 2, 16}) {
      kelm::testing_threads::ThreadLimit threads(limit);
      Colour32 t(&src);
      CFilterInfo info;
      info.Set(t, nullptr);
      info.mask = &mask;
      run(&info, t);
      std::vector<uint32_t> got;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) got.push_back(t.PixelGet(x, y).Value());
      if (limit == 1) {
        first = got;
      } else {
        EXPECT_EQ(got, first) << what << " at " << limit << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace kelm
