/*
 * Checks the GetHistBuf overloads, which count channel values into 256-bin tables, first on a few
 * hand-worked pixels and then on tiled images against Pillow. The tiled tests read the image back
 * pixel by pixel, pass those bytes to Python as a hex literal and compare the tables bin by bin.
 * Counts are added to whatever a table holds, so the tables start zeroed unless a test wants to
 * show that.
 */
#include "kelm/filter/histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using Hist = std::array<unsigned long long, 256>;

TEST(Histogram, WorkedPixels) {
  CImage32 image(3, 1);
  // Channels are listed blue, green, red, alpha, so this pixel counts in red bin 10 and blue bin
  // 30.
  image.PixelSet(0, 0, TBpp32{30, 20, 10, 255});
  image.PixelSet(1, 0, TBpp32{7, 7, 7, 0});  // transparent: not counted
  // Alpha 1 counts as fully as alpha 255: pixels are left out at alpha 0, not weighted.
  image.PixelSet(2, 0, TBpp32{30, 20, 10, 1});
  Hist all{}, r{}, g{}, b{};
  all[10] = 5;  // counts are added to
  GetHistBuf(all.data(), &image);
  GetHistBuf(r.data(), g.data(), b.data(), &image);
  EXPECT_EQ(all[10], 7u);
  EXPECT_EQ(all[20], 2u);
  EXPECT_EQ(all[30], 2u);
  EXPECT_EQ(all[7], 0u);
  EXPECT_EQ(r[10], 2u);
  EXPECT_EQ(g[20], 2u);
  EXPECT_EQ(b[30], 2u);

  CImage64 deep(1, 1);
  // The bin is the high byte, cut and not rounded: blue 0x00FF lands in bin 0 and red 0x1234 in
  // bin 0x12.
  deep.PixelSet(0, 0, TBpp64{0x00FF, 0xFFFF, 0x1234, 0x0100});
  Hist d{}, dr{}, dg{}, db{};
  GetHistBuf(d.data(), &deep);
  GetHistBuf(dr.data(), dg.data(), db.data(), &deep);
  EXPECT_EQ(d[0x12], 1u);
  EXPECT_EQ(d[0xFF], 1u);
  EXPECT_EQ(d[0x00], 1u);
  EXPECT_EQ(dr[0x12], 1u);
  EXPECT_EQ(dg[0xFF], 1u);
  EXPECT_EQ(db[0x00], 1u);

  CImage8 grey(4, 4);
  grey.Fill(TBpp8{0});
  Hist h{};
  GetHistBuf(h.data(), &grey);
  EXPECT_EQ(h[0], 16u);
}

// Raw RGBA bytes of a w x h image as the Python literal bytes.fromhex('...').
std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string s = "bytes.fromhex('";
  // Two hex digits and the terminating zero.
  char buf[3];
  for (uint8_t v : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", v);
    s += buf;
  }
  return s + "')";
}

// Pillow's histogram of the RGBA bytes counted under the alpha > 0 mask: red, green, blue.
// False (already reported) when Pillow is missing or answers something else.
bool PillowRGB(const std::vector<uint8_t>& rgba, int w, int h, std::vector<double>* out) {
  // The mask turns every nonzero alpha into 255, so Pillow counts those pixels whole. Its RGBA
  // histogram has 4 x 256 entries; the slice drops the last 256, which belong to alpha.
  const std::string script =
      "from PIL import Image\n"
      "im = Image.frombytes('RGBA', (" + std::to_string(w) + ", " + std::to_string(h) + "), " +
      HexBytes(rgba) + ")\n"
      "mask = im.getchannel('A').point(lambda a: 255 if a > 0 else 0)\n"
      "print(' '.join(str(v) for v in im.histogram(mask=mask)[:768]))\n";
  std::string text;
  if (!velmio::testing_python::RunPython(script, &text)) return false;
  *out = velmio::testing_python::ParseNumbers(text);
  if (out->size() == 768) return true;
  ADD_FAILURE() << "Pillow gave " << out->size() << " histogram entries instead of 768";
  return false;
}

TEST(Histogram, TiledImagesAgreeWithPillow) {
  // 300 x 200: random tiles with some transparent pixels, a flat coloured cell, a flat
  // transparent one, and edge tiles whose pixels past the image must not count.
  constexpr int W = 300, H = 200;
  CImageTile<CImage32, 128> t32;
  CImageTile<CImage64, 128> t64;
  t32.Resize(W, H);
  t64.Resize(W, H);
  std::mt19937 rng(5);
  for (int r = 0; r < t32.Rows(); ++r) {
    for (int c = 0; c < t32.Columns(); ++c) {
      // This flat cell lies wholly inside the image, so it must add 128 x 128 = 16384 to one bin
      // per channel without having any pixels stored.
      if (c == 1 && r == 0) {
        t32.SetTileColor(c, r, TBpp32{1, 2, 3, 4});
        t64.SetTileColor(c, r, TBpp64{0x0100, 0x0200, 0x0300, 0x0400});
        continue;
      }
      if (c == 0 && r == 1) {
        t32.SetTileColor(c, r, TBpp32{9, 9, 9, 0});
        t64.SetTileColor(c, r, TBpp64{0x0900, 0x0900, 0x0900, 0});
        continue;
      }
      CImage32* a = t32.TileAlloc(c, r);
      CImage64* b = t64.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          const uint32_t v = rng();
          TBpp32 p = TBpp32::FromValue(v);
          // About one pixel in eight has its top three bits clear and is made transparent; its
          // colour bytes stay, so counting it by mistake would show.
          if ((v >> 29) == 0) p.a = 0;
          a->PixelSet(x, y, p);
          // The low bytes differ from channel to channel but the high bytes equal the 32-bit
          // values. Alpha times 257 is 0 only for alpha 0, so both images leave out the same
          // pixels.
          b->PixelSet(x, y, TBpp64{uint16_t(p.b * 256 + 3), uint16_t(p.g << 8), uint16_t(p.r * 257),
                                   uint16_t(p.a * 257)});
        }
      }
    }
  }
  std::vector<uint8_t> rgba;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // Reading through PixelGet within W x H expands flat cells and skips the parts of edge tiles
      // past the image.
      const TBpp32 p = t32.PixelGet(x, y);
      rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    }
  }
  std::vector<double> oracle;
  if (!PillowRGB(rgba, W, H, &oracle)) return;

  Hist all32{}, r32{}, g32{}, b32{}, all64{}, r64{}, g64{}, b64{};
  GetHistBuf(all32.data(), &t32);
  GetHistBuf(r32.data(), g32.data(), b32.data(), &t32);
  GetHistBuf(all64.data(), &t64);
  GetHistBuf(r64.data(), g64.data(), b64.data(), &t64);
  for (int i = 0; i < 256; ++i) {
    // Pillow's counts come back as doubles; at most 60000 here, they convert exactly.
    const auto R = (unsigned long long)oracle[size_t(i)];
    const auto G = (unsigned long long)oracle[size_t(256 + i)];
    const auto B = (unsigned long long)oracle[size_t(512 + i)];
    EXPECT_EQ(r32[size_t(i)], R) << i;
    EXPECT_EQ(g32[size_t(i)], G) << i;
    EXPECT_EQ(b32[size_t(i)], B) << i;
    EXPECT_EQ(all32[size_t(i)], R + G + B) << i;
    // The 64-bit image holds the same bytes in the high halves of its channels.
    EXPECT_EQ(r64[size_t(i)], R) << i;
    EXPECT_EQ(g64[size_t(i)], G) << i;
    EXPECT_EQ(b64[size_t(i)], B) << i;
    EXPECT_EQ(all64[size_t(i)], R + G + B) << i;
  }
}

// Densities have no alpha, so no mask is used and all 260 x 130 pixels count, also those in cells
// that are never set. Of the tile at (0, 1) only rows 128 and 129 are inside the image.
TEST(Histogram, TiledDensitiesAgreeWithPillow) {
  constexpr int W = 260, H = 130;
  CImageTile<CImage8, 128> t8;
  t8.Resize(W, H);
  t8.SetTileColor(1, 0, TBpp8{77});
  CImage8* a = t8.TileAlloc(0, 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) a->PixelSet(x, y, TBpp8{uint8_t(x * 3 + y)});
  std::vector<uint8_t> grey;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) grey.push_back(t8.PixelGet(x, y).v);
  std::string text;
  const std::string script =
      "from PIL import Image\n"
      "im = Image.frombytes('L', (" + std::to_string(W) + ", " + std::to_string(H) + "), " +
      HexBytes(grey) + ")\n"
      "print(' '.join(str(v) for v in im.histogram()))\n";
  if (!velmio::testing_python::RunPython(script, &text)) return;
  const std::vector<double> oracle = velmio::testing_python::ParseNumbers(text);
  // The loop below reads 256 entries, so a short answer has to end the test here.
  ASSERT_EQ(oracle.size(), 256u);
  Hist h{};
  GetHistBuf(h.data(), &t8);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(h[size_t(i)], (unsigned long long)oracle[size_t(i)]) << i;
}

}  // namespace
}  // namespace kelm
