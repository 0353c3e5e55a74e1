// The BMP writers: header fields and sizes for every depth, the pixel encodings, plain and tiled
// sources giving the same bytes, Pillow's reading of the files, and failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/save_bitmap.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace format_test {
namespace {

using kelm::CImage1;
using kelm::CImage32;
using kelm::CImage8;
using kelm::TBpp1;
using kelm::TBpp32;
using kelm::TBpp8;

uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Random pixels of every depth, written both into a plain and into a tiled image.
struct Sources {
  CImage32 plain32;
  CImage8 plain8;
  CImage1 plain1;
  Tile8 tiled8;
  Tile1 tiled1;

  Sources(int w, int h, uint32_t seed) : plain32(w, h), plain8(w, h), plain1(w, h) {
    std::mt19937 rng(seed);
    tiled8.Resize(w, h);
    tiled1.Resize(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        plain32.PixelSet(x, y, TBpp32::FromValue(rng()));
        const TBpp8 v{uint8_t(rng())};
        plain8.PixelSet(x, y, v);
        tiled8.PixelSet(x, y, v);
        const TBpp1 b{uint8_t(rng() & 1)};
        plain1.PixelSet(x, y, b);
        tiled1.PixelSet(x, y, b);
      }
    }
  }
};

// Header fields per depth; the worked sizes of the format.
TEST(SaveBitmap, HeadersAndSizesOfEveryDepth) {
  struct Case {
    int bits, width, height, dpi;
    uint32_t fileSize, offset, imageSize, colors, ppm;
  };
  const Case cases[] = {
      {32, 1, 1, 600, 58, 54, 4, 0, 23622},
      {32, 3, 2, 72, 54 + 24, 54, 24, 0, 2835},
      {24, 1, 1, 600, 58, 54, 4, 0, 23622},
      {24, 3, 2, 72, 54 + 24, 54, 24, 0, 2835},
      {24, 5, 1, 96, 54 + 16, 54, 16, 0, 3780},
      {8, 3, 1, 600, 1082, 1078, 4, 256, 23622},
      {8, 3, 2, 350, 1086, 1078, 8, 256, 13780},
      {8, 4, 1, 96, 1082, 1078, 4, 256, 3780},
      {1, 10, 1, 600, 66, 62, 0, 2, 23622},
      {1, 33, 2, 72, 62 + 16, 62, 0, 2, 2835},
  };
  TempFolder dir("save_bitmap_headers");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    const std::wstring path = dir.Wide("h.bmp");
    bool ok = false;
    if (c.bits == 32) {
      CImage32 im(c.width, c.height);
      im.Fill(TBpp32::FromValue(0x80402010u));
      ok = kelm::SaveBitmap32(im, path, c.dpi, nullptr);
    } else if (c.bits == 24) {
      CImage32 im(c.width, c.height);
      im.Fill(TBpp32::FromValue(0x80402010u));
      ok = kelm::SaveBitmap24(im, path, c.dpi, nullptr);
    } else if (c.bits == 8) {
      CImage8 im(c.width, c.height);
      im.Fill(TBpp8{0});
      ok = kelm::SaveBitmap8(im, path, c.dpi, nullptr);
    } else {
      CImage1 im(c.width, c.height);
      im.Fill(TBpp1{1});
      ok = kelm::SaveBitmap1(im, path, c.dpi, nullptr);
    }
    ASSERT_TRUE(ok);
    const Bytes b = dir.Read("h.bmp");
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Get32(b, 2), c.fileSize);
    EXPECT_EQ(Get32(b, 6), 0u);
    EXPECT_EQ(Get32(b, 10), c.offset);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(Get32(b, 18), uint32_t(c.width));
    EXPECT_EQ(Get32(b, 22), uint32_t(c.height)) << "positive: bottom-up";
    EXPECT_EQ(Get16(b, 26), 1);
    EXPECT_EQ(Get16(b, 28), c.bits);
    EXPECT_EQ(Get32(b, 30), 0u);
    EXPECT_EQ(Get32(b, 34), c.imageSize);
    EXPECT_EQ(Get32(b, 38), c.ppm);
    EXPECT_EQ(Get32(b, 42), c.ppm);
    EXPECT_EQ(Get32(b, 46), c.colors);
    EXPECT_EQ(Get32(b, 50), c.colors);
    // Palettes: a grey ramp, or black then white.
    for (uint32_t i = 0; i < c.colors; ++i) {
      const uint8_t v = c.colors == 2 ? uint8_t(i * 255) : uint8_t(i);
      EXPECT_EQ(Get32(b, 54 + i * 4), uint32_t(v) | uint32_t(v) << 8 | uint32_t(v) << 16) << i;
    }
    // Pixels: 32-bit as in memory; 8-bit value 0 stored as 255; 1-bit set pixels as 0 bits;
    // padding zero.
    const size_t row = (size_t(c.width) * size_t(c.bits) + 31) / 32 * 4;
    for (size_t y = 0; y < size_t(c.height); ++y) {
      for (size_t k = 0; k < row; ++k) {
        const uint8_t got = b[c.offset + y * row + k];
        uint8_t want = 0;
        if (c.bits == 32 && k < size_t(c.width) * 4) want = uint8_t(0x80402010u >> (8 * (k % 4)));
        // 24-bit: blue, green, red over white: alpha 0x80 lightens 10 20 40 to 135 143 159.
        if (c.bits == 24 && k < size_t(c.width) * 3) want = uint8_t((159u << 16 | 143u << 8 | 135u) >> (8 * (k % 3)));
        if (c.bits == 8 && k < size_t(c.width)) want = 255;
        ASSERT_EQ(got, want) << "row " << y << " byte " << k;
      }
    }
  }
}

// Row order and bit order on a small picture worked out by hand.
TEST(SaveBitmap, RowsBottomUpAndOneBitRowsMostSignificantBitFirst) {
  TempFolder dir("save_bitmap_order");
  CImage1 im(10, 2);
  im.Fill(TBpp1{0});
  im.PixelSet(0, 0, TBpp1{1});  // top row, first pixel
  im.PixelSet(9, 1, TBpp1{1});  // bottom row, last pixel
  ASSERT_TRUE(kelm::SaveBitmap1(im, dir.Wide("o.bmp"), 600, nullptr));
  const Bytes b = dir.Read("o.bmp");
  ASSERT_EQ(b.size(), 62u + 8u);
  // Bottom row first: pixel 9 set -> bit 6 of byte 1 cleared; bits past the width written 0.
  EXPECT_EQ((Bytes(b.begin() + 62, b.begin() + 66)), (Bytes{0xFF, 0x80, 0, 0}));
  // Top row: pixel 0 set -> top bit of byte 0 cleared.
  EXPECT_EQ((Bytes(b.begin() + 66, b.begin() + 70)), (Bytes{0x7F, 0xC0, 0, 0}));

  CImage8 grey(1, 2);
  grey.PixelSet(0, 0, TBpp8{10});
  grey.PixelSet(0, 1, TBpp8{200});
  ASSERT_TRUE(kelm::SaveBitmap8(grey, dir.Wide("g.bmp"), 600, nullptr));
  const Bytes g = dir.Read("g.bmp");
  EXPECT_EQ(g[1078], 255 - 200);
  EXPECT_EQ(g[1082], 255 - 10);
}

TEST(SaveBitmap, TiledAndPlainSourcesGiveTheSameFile) {
  TempFolder dir("save_bitmap_tiled");
  const Sources s(133, 131, 7);  // crosses tile edges both ways; 1-bit rows end mid-byte
  ASSERT_TRUE(kelm::SaveBitmap8(s.plain8, dir.Wide("p8.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap8(s.tiled8, dir.Wide("t8.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap1(s.plain1, dir.Wide("p1.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap1(s.tiled1, dir.Wide("t1.bmp"), 600, nullptr));
  EXPECT_EQ(dir.Read("p8.bmp"), dir.Read("t8.bmp"));
  EXPECT_EQ(dir.Read("p1.bmp"), dir.Read("t1.bmp"));
  EXPECT_EQ(dir.Read("p8.bmp").size(), 1078u + 136u * 131u);
  Tile32 tiled32;
  tiled32.Resize(133, 131);
  for (int y = 0; y < 131; ++y)
    for (int x = 0; x < 133; ++x) tiled32.PixelSet(x, y, s.plain32.PixelGet(x, y));
  ASSERT_TRUE(kelm::SaveBitmap24(s.plain32, dir.Wide("p24.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap24(tiled32, dir.Wide("t24.bmp"), 600, nullptr));
  EXPECT_EQ(dir.Read("p24.bmp"), dir.Read("t24.bmp"));
}

// The header check the frame's open runs before choosing a reader: what it accepts the readers
// read, and it says what it saw of the rest.
TEST(SaveBitmap, HeaderCheckAcceptsWhatTheReadersRead) {
  TempFolder dir("save_bitmap_check");
  const Sources s(20, 9, 3);
  ASSERT_TRUE(kelm::SaveBitmap24(s.plain32, dir.Wide("c24.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap8(s.plain8, dir.Wide("g8.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap1(s.plain1, dir.Wide("i1.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap32(s.plain32, dir.Wide("c32.bmp"), 600, nullptr));
  Bytes coloured = dir.Read("g8.bmp");
  coloured[54 + 7 * 4] = 0x33;  // palette entry 7's blue no longer equals its green
  dir.Write("p8.bmp", coloured);
  Bytes packed = dir.Read("g8.bmp");
  packed[30] = 1;  // run-length compressed
  dir.Write("rle.bmp", packed);
  Bytes notBm = dir.Read("c24.bmp");
  notBm[1] = 'X';
  dir.Write("nobm.bmp", notBm);
  Bytes cut = dir.Read("c24.bmp");
  cut.resize(cut.size() - 10);
  dir.Write("cut.bmp", cut);
  dir.Write("tiny.bmp", Bytes{'B', 'M', 0, 0});
  struct Case {
    const char* file;
    bool ok;
    int bits;
    bool compressed, colour;
  };
  const Case cases[] = {
      {"c24.bmp", true, 24, false, false}, {"g8.bmp", true, 8, false, false},
      {"p8.bmp", true, 8, false, true},    {"i1.bmp", true, 1, false, false},
      {"c32.bmp", false, 32, false, false}, {"rle.bmp", false, 8, true, false},
      {"nobm.bmp", false, 0, false, false}, {"cut.bmp", false, 24, false, false},
      {"tiny.bmp", false, 0, false, false}, {"missing.bmp", false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int bits = -1;
    bool compressed = true, colour = true;
    EXPECT_EQ(kelm::CheckBitmapHeader(dir.Wide(c.file), &bits, &compressed, &colour), c.ok);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(compressed, c.compressed);
    EXPECT_EQ(colour, c.colour);
  }
}

// Pillow reads the 8-bit files as "L" holding 255 - v, the 1-bit files as "1" and the 32- and
// 24-bit files with their colours.
TEST(SaveBitmap, PillowReadsWhatWasWritten) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  TempFolder dir("save_bitmap_pillow");
  const Sources s(133, 131, 11);
  ASSERT_TRUE(kelm::SaveBitmap32(s.plain32, dir.Wide("c32.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap8(s.tiled8, dir.Wide("t8.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap1(s.tiled1, dir.Wide("t1.bmp"), 600, nullptr));
  ASSERT_TRUE(kelm::SaveBitmap24(s.plain32, dir.Wide("c24.bmp"), 600, nullptr));
  const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/save_bitmap_oracle.py' '" +
                          dir.Utf8("c32.bmp") + "' '" + dir.Utf8("t8.bmp") + "' '" +
                          dir.Utf8("t1.bmp") + "' '" + dir.Utf8("c24.bmp") + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(::pclose(p), 0) << cmd;

  std::istringstream lines(out);
  auto next = [&](const std::string& mode, auto pixel) {
    std::string m, hex;
    int w = 0, h = 0;
    lines >> m >> w >> h >> hex;
    ASSERT_EQ(w, 133);
    ASSERT_EQ(h, 131);
    const size_t channels = mode == "RGB" ? 3 : mode == "RGBA" ? 4 : 1;
    // Pillow may read a 32-bit file with or without its alpha; the colours are what count.
    if (mode == "RGB") {
      ASSERT_TRUE(m == "RGB" || m == "RGBA") << m;
    } else {
      ASSERT_EQ(m, mode);
    }
    const size_t got = m == "RGBA" ? 4 : channels;
    ASSERT_EQ(hex.size(), size_t(w) * size_t(h) * got * 2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::vector<uint8_t> want = pixel(x, y);
        for (size_t k = 0; k < want.size(); ++k) {
          const size_t at = ((size_t(y) * size_t(w) + size_t(x)) * got + k) * 2;
          const int v = std::stoi(hex.substr(at, 2), nullptr, 16);
          ASSERT_EQ(v, want[k]) << mode << " at " << x << "," << y << " channel " << k;
        }
      }
    }
  };
  next("RGB", [&](int x, int y) {
    const TBpp32 c = s.plain32.PixelGet(x, y);
    return std::vector<uint8_t>{c.r, c.g, c.b};
  });
  next("L", [&](int x, int y) { return std::vector<uint8_t>{uint8_t(255 - s.tiled8.PixelGet(x, y).v)}; });
  next("1", [&](int x, int y) {
    return std::vector<uint8_t>{uint8_t((s.tiled1.PixelGet(x, y).v & 1) != 0 ? 0 : 255)};
  });
  // The 24-bit file holds the picture over white paper.
  next("RGB", [&](int x, int y) {
    const TBpp32 c = s.plain32.PixelGet(x, y);
    const auto white = [&](uint8_t v) { return uint8_t(kelm::Div255(255u * (255u - c.a) + uint32_t{v} * c.a)); };
    return std::vector<uint8_t>{white(c.r), white(c.g), white(c.b)};
  });
}

// Over white by the normal blend: transparent prints white, opaque stays, half-covered red
// comes out 127, 127, 255.
TEST(SaveBitmap, TwentyFourBitsAreCompositedOverWhite) {
  struct Case {
    TBpp32 in;
    uint8_t b, g, r;
  };
  const Case cases[] = {
      {TBpp32{0, 0, 255, 128}, 127, 127, 255},
      {TBpp32{10, 20, 30, 0}, 255, 255, 255},
      {TBpp32{10, 20, 30, 255}, 10, 20, 30},
      {TBpp32{0, 0, 0, 1}, 254, 254, 254},
  };
  TempFolder dir("save_bitmap_white");
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.in.a));
    CImage32 im(1, 1);
    im.PixelSet(0, 0, c.in);
    ASSERT_TRUE(kelm::SaveBitmap24(im, dir.Wide("w.bmp"), 96, nullptr));
    const Bytes b = dir.Read("w.bmp");
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ((Bytes{b[54], b[55], b[56]}), (Bytes{c.b, c.g, c.r}));
  }
}

// ImageMagick reads the size, the resolution and every pixel of each writer, from plain and tiled
// sources: 24-bit colour over white, 32-bit colour as stored, 8-bit as 255 - v, 1-bit ink black.
TEST(SaveBitmap, ImageMagickReadsSizeDpiAndPixels) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  TempFolder dir("save_bitmap_magick");
  enum Source { kPlain, kTiled };
  struct Case {
    int bits;  // 24 is the 24-bit writer fed a 32-bit picture
    Source source;
    int w, h, dpi;
  };
  const Case cases[] = {
      {24, kPlain, 37, 5, 350}, {32, kPlain, 1, 1, 600}, {32, kPlain, 5, 3, 96},
      {8, kTiled, 37, 5, 72},   {8, kPlain, 3, 2, 600},  {8, kPlain, 7, 5, 600},
      {1, kTiled, 37, 5, 600},  {1, kPlain, 10, 3, 600}, {1, kPlain, 33, 2, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << (c.source == kTiled ? "tiled " : "plain ")
                                      << c.w << " x " << c.h);
    const Sources s(c.w, c.h, uint32_t(c.bits * 100 + c.w));
    const std::wstring file = dir.Wide("i.bmp");
    bool ok = false;
    if (c.bits == 24) ok = kelm::SaveBitmap24(s.plain32, file, c.dpi, nullptr);
    if (c.bits == 32) ok = kelm::SaveBitmap32(s.plain32, file, c.dpi, nullptr);
    if (c.bits == 8) ok = c.source == kTiled ? kelm::SaveBitmap8(s.tiled8, file, c.dpi, nullptr)
                                             : kelm::SaveBitmap8(s.plain8, file, c.dpi, nullptr);
    if (c.bits == 1) ok = c.source == kTiled ? kelm::SaveBitmap1(s.tiled1, file, c.dpi, nullptr)
                                             : kelm::SaveBitmap1(s.plain1, file, c.dpi, nullptr);
    ASSERT_TRUE(ok);
    const std::string path = dir.Utf8("i.bmp");
    FILE* p = ::popen(("identify -units PixelsPerInch -format '%w %h %x' '" + path + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    int w = 0, h = 0;
    double dpi = 0;
    EXPECT_EQ(std::fscanf(p, "%d %d %lf", &w, &h, &dpi), 3);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_NEAR(dpi, c.dpi, 0.5);
    p = ::popen(("convert '" + path + "' -depth 8 rgb:-").c_str(), "r");
    ASSERT_NE(p, nullptr);
    Bytes rgb(size_t(c.w) * c.h * 3);
    EXPECT_EQ(std::fread(rgb.data(), 1, rgb.size(), p), rgb.size());
    ::pclose(p);
    int bad = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* q = &rgb[(size_t(y) * c.w + x) * 3];
        uint8_t want[3];
        if (c.bits == 24 || c.bits == 32) {
          const TBpp32 v = s.plain32.PixelGet(x, y);
          const auto shown = [&](uint8_t ch) {
            return c.bits == 32 ? ch : uint8_t(kelm::Div255(255u * (255u - v.a) + uint32_t{ch} * v.a));
          };
          want[0] = shown(v.r);
          want[1] = shown(v.g);
          want[2] = shown(v.b);
        } else if (c.bits == 8) {
          // The plain and the tiled sources hold the same values.
          want[0] = want[1] = want[2] = uint8_t(255 - s.plain8.PixelGet(x, y).v);
        } else {
          want[0] = want[1] = want[2] = (s.plain1.PixelGet(x, y).v & 1) ? 0 : 255;
        }
        bad += q[0] != want[0] || q[1] != want[1] || q[2] != want[2];
      }
    EXPECT_EQ(bad, 0);
  }
}

TEST(SaveBitmap, AFailedSaveReportsFalseAndLeavesNothingBehind) {
  TempFolder dir("save_bitmap_fail");
  CImage8 im(4, 4);
  im.Fill(TBpp8{1});
  EXPECT_FALSE(kelm::SaveBitmap8(im, dir.Wide("missing/x.bmp"), 600, nullptr));
  // A folder in the way of the final name: the temporary is written, the rename fails, the
  // temporary is removed and the folder stays.
  std::filesystem::create_directory(dir.Path("taken.bmp"));
  std::filesystem::create_directory(dir.Path("taken.bmp") / "inside");
  EXPECT_FALSE(kelm::SaveBitmap8(im, dir.Wide("taken.bmp"), 600, nullptr));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"taken.bmp"});
  // An existing file is replaced whole.
  dir.Write("old.bmp", Bytes(5000, 0xAA));
  ASSERT_TRUE(kelm::SaveBitmap8(im, dir.Wide("old.bmp"), 600, nullptr));
  EXPECT_EQ(dir.Read("old.bmp").size(), 1078u + 16u);
}

}  // namespace
}  // namespace format_test
