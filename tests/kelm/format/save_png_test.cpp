// The 24-bit PNG writer: Pillow's and our own reader's view of the pixels (alpha dropped, not
// composited), the exact chunk list, the colour profile leaving no trace, and failures that
// leave the previous file whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/file.h"
#include "kelm/format/open_png.h"
#include "kelm/format/save_png.h"
#include "tests/support/python_oracle.h"

namespace format_test {
namespace {

using kelm::CImage32;
using kelm::TBpp32;

// Reseeding with the same number gives the same picture, because std::mt19937 has a fixed
// sequence. All 32 bits of a pixel are drawn, alpha included, so the 24-bit tests get partly
// transparent pixels without asking for them.
CImage32 RandomImage(int w, int h, uint32_t seed) {
  CImage32 im(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.PixelSet(x, y, TBpp32::FromValue(rng()));
  return im;
}

// Pillow decodes the file (mode, size, pixels as hex) and a plain chunk walk checks every CRC
// with zlib and lists the chunk types in order. False when it could not run (already reported).
bool Oracle(const std::string& path, std::string* out) {
  // The script prints two lines that the callers parse in this order: mode, width, height and hex
  // pixels, then the chunk names. Chunk data starts 8 bytes after `at`, so in IHDR the offsets 16,
  // 17 and 20 are bit depth, colour type and interlace. A run of equal names is listed once, so
  // the number of IDAT chunks does not matter. A failed assert ends the script with an error. The
  // path goes into a single-quoted Python string unescaped, so it must hold no quote or backslash.
  return velmio::testing_python::RunPython(
      "import struct, zlib\n"
      "from PIL import Image\n"
      "p = '" + path + "'\n"
      "i = Image.open(p); i.load()\n"
      "print(i.mode, i.size[0], i.size[1], i.tobytes().hex())\n"
      "b = open(p, 'rb').read()\n"
      "assert b[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
      "at, names = 8, []\n"
      "while at < len(b):\n"
      "  n, t = struct.unpack('>I4s', b[at:at + 8])\n"
      "  crc = struct.unpack('>I', b[at + 8 + n:at + 12 + n])[0]\n"
      "  assert crc == zlib.crc32(b[at + 4:at + 8 + n]) & 0xffffffff\n"
      "  if t == b'IHDR': names.append('IHDR%d/%d/%d' % (b[at + 16], b[at + 17], b[at + 20]))\n"
      "  elif t == b'sBIT': names.append('sBIT' + b[at + 8:at + 8 + n].hex())\n"
      "  elif not names or names[-1] != t.decode(): names.append(t.decode())\n"
      "  at += 12 + n\n"
      "print(' '.join(names))\n",
      out);
}

TEST(SavePng24, PillowAndOurReaderSeeTheColoursWithoutAlpha) {
  TempFolder dir("save_png_pixels");
  // One pixel, a tiny picture, one that passes 128 in both directions, so the tiled read-back
  // below spans several tiles, and a single tall column.
  struct Case {
    int w, h;
  } cases[] = {{1, 1}, {3, 2}, {133, 131}, {1, 300}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const CImage32 im = RandomImage(c.w, c.h, seed++);
    ASSERT_TRUE(kelm::SavePng24(dir.Wide("c.png"), &im, nullptr, nullptr));

    std::string oracle;
    if (!Oracle(dir.Utf8("c.png"), &oracle)) return;
    std::istringstream lines(oracle);
    std::string mode, hex, chunks;
    int w = 0, h = 0;
    lines >> mode >> w >> h >> hex;
    // The chunk list contains spaces, so it needs getline; std::ws first eats the newline left
    // after the hex, without which getline would return an empty string.
    std::getline(lines >> std::ws, chunks);
    EXPECT_EQ(mode, "RGB");
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    // Bit depth 8, colour type 2, no interlace; sBIT 8/8/8; nothing else between.
    EXPECT_EQ(chunks, "IHDR8/2/0 sBIT080808 IDAT IEND");
    // Two lower-case digits per channel, rows from the top, red then green then blue, to match
    // Pillow's tobytes().hex(). Alpha is left out on purpose.
    std::string want;
    static const char kHex[] = "0123456789abcdef";
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const TBpp32 p = im.PixelGet(x, y);
        for (uint8_t v : {p.r, p.g, p.b}) {
          want.push_back(kHex[v >> 4]);
          want.push_back(kHex[v & 15]);
        }
      }
    }
    EXPECT_EQ(hex, want);

    kelm::CPngDecoder d;
    ASSERT_TRUE(d.OpenFile(dir.Wide("c.png")));
    Tile32 back;
    ASSERT_TRUE(kelm::DecodePng32(&d, &back, nullptr));
    ASSERT_EQ(back.Width(), c.w);
    ASSERT_EQ(back.Height(), c.h);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        // The file carries no alpha, so the reader must report every pixel as opaque; the random
        // alpha of the source is overwritten before comparing.
        TBpp32 p = im.PixelGet(x, y);
        p.a = 255;
        ASSERT_EQ(back.PixelGet(x, y), p) << x << "," << y;
      }
    }
  }
}

TEST(SavePng24, TransparentPixelsKeepTheirColourAndTheProfileLeavesNoTrace) {
  TempFolder dir("save_png_alpha");
  CImage32 im(2, 1);
  im.PixelSet(0, 0, TBpp32::FromValue(0x00FF0000u));  // fully transparent red
  im.PixelSet(1, 0, TBpp32::FromValue(0x8000FF7Fu));
  // The 300 filler bytes only have to be noticeable: if the writer embedded them or the name,
  // b.png would differ from a.png.
  kelm::CPngColorProfile profile{"sRGB", std::vector<uint8_t>(300, 7)};
  ASSERT_TRUE(kelm::SavePng24(dir.Wide("a.png"), &im, nullptr, nullptr));
  ASSERT_TRUE(kelm::SavePng24(dir.Wide("b.png"), &im, &profile, nullptr));
  EXPECT_EQ(dir.Read("a.png"), dir.Read("b.png"));
  std::string oracle;
  if (!Oracle(dir.Utf8("a.png"), &oracle)) return;
  std::istringstream lines(oracle);
  std::string mode, hex;
  int w = 0, h = 0;
  lines >> mode >> w >> h >> hex;
  // Six digits per pixel: 0x00FF0000 gives ff0000 and 0x8000FF7F gives 00ff7f. Blending over white
  // would have turned the first pixel into ffffff.
  EXPECT_EQ(hex, "ff000000ff7f");
}

// Shared by the hook and the tests that install it. It has to be set to 0 before each armed save:
// after a failed save it stands at 5 or more, and the next save would never meet the fifth write.
int gWrites = 0;
// Counts write steps only; other steps pass uncounted. Writes 1 to 4 succeed, the fifth fails and
// later ones succeed again, so a writer that ignored the one failure would run to the end and
// return true, which the tests reject.
bool FailFifthWrite(kelm::TFileStep step, int64_t) {
  if (step != kelm::TFileStep::kWrite) return true;
  return ++gWrites != 5;
}

TEST(SavePng24, FailuresReturnFalseAndKeepThePreviousFile) {
  TempFolder dir("save_png_fail");
  // Random pixels hardly compress, which keeps the file near 64 * 64 * 3 = 12288 bytes. The save
  // must make at least five writes, or the hook never fails it.
  const CImage32 im = RandomImage(64, 64, 9);
  // A bare nullptr gives the template nothing to deduce the image type from, so it is spelled out.
  EXPECT_FALSE(kelm::SavePng24<CImage32>(dir.Wide("n.png"), nullptr, nullptr, nullptr));
  EXPECT_FALSE(kelm::SavePng24(dir.Wide("missing/x.png"), &im, nullptr, nullptr));
  EXPECT_EQ(dir.List(), std::vector<std::string>{});

  // A write that falls short in the middle (a full disk): false, the old bytes stay, no
  // temporary is left.
  const Bytes old(5000, 0xAA);
  dir.Write("old.png", old);
  gWrites = 0;
  // The result is stored instead of asserted inside the hooked stretch: a failing ASSERT returns
  // from the test at once and would leave the hook installed for the tests that follow.
  const kelm::TFileHook previous = kelm::NSetFileHook(&FailFifthWrite);
  const bool ok = kelm::SavePng24(dir.Wide("old.png"), &im, nullptr, nullptr);
  kelm::NSetFileHook(previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(dir.Read("old.png"), old);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"old.png"});

  // The same picture and target now succeed, which shows that the hook caused the failure above
  // and that an existing file can be replaced.
  ASSERT_TRUE(kelm::SavePng24(dir.Wide("old.png"), &im, nullptr, nullptr));
  EXPECT_NE(dir.Read("old.png"), old);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"old.png"});
}

// ---- All six writers ----

// A tiled image of 133 x 131 (cells cut at both edges): random tiles in some cells, flat cells of
// a colour of their own in others (they have no tile and must be written as that colour).
template <class Tiled, class Random>
void PngWriterTiles(Tiled& im, uint32_t seed, Random random) {
  // The size makes a 2 x 2 grid of cells, 128 and 5 wide by 128 and 3 high. The condition in the
  // loop is true only for the top-left and bottom-right cells, so the other two never receive a
  // pixel.
  im.Resize(133, 131);
  std::mt19937 rng(seed);
  for (int y = 0; y < 131; ++y)
    for (int x = 0; x < 133; ++x)
      if ((x < 128) == (y < 128)) im.PixelSet(x, y, random(rng));
  // These are the two cells the loop skipped. Setting a single pixel there would defeat the
  // purpose, as the writers' handling of flat cells would no longer be covered.
  im.SetTileColor(1, 0, random(rng));
  im.SetTileColor(0, 1, random(rng));
}

// Same digits as Python's bytes.hex(): 0xA5 becomes "a5".
std::string PngWriterHex(const std::vector<uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t v : bytes) {
    out.push_back(kHex[v >> 4]);
    out.push_back(kHex[v & 15]);
  }
  return out;
}

TEST(SavePngWriters, OtherReadersSeeEveryWritersPixels) {
  TempFolder dir("save_png_writers");
  if (!velmio::testing_deps::Have("pngcheck", velmio::testing_deps::HaveProgram("pngcheck"))) return;
  const CImage32 plain = RandomImage(133, 131, 3);
  // The generator is taken by reference so that each call advances the sequence in PngWriterTiles;
  // a copy would give every pixel the same colour.
  const auto colour = [](std::mt19937& r) { return TBpp32::FromValue(r()); };
  Tile32 tiled;
  PngWriterTiles(tiled, 4, colour);
  Tile8 tiled8;
  PngWriterTiles(tiled8, 5, [](std::mt19937& r) { return kelm::TBpp8{uint8_t(r())}; });
  Tile1 tiled1;
  PngWriterTiles(tiled1, 6, [](std::mt19937& r) { return kelm::TBpp1{uint8_t(r() & 1)}; });
  const kelm::CPngColorProfile profile{"Display", std::vector<uint8_t>(500, 3)};

  // The bytes each writer must store for a pixel, as the file's channels.
  const auto rgba = [](TBpp32 p) { return std::vector<uint8_t>{p.r, p.g, p.b, p.a}; };
  const auto rgb = [](TBpp32 p) { return std::vector<uint8_t>{p.r, p.g, p.b}; };
  // `save` hides the differing signatures; SavePng8 and SavePng1 take no profile, so their entries
  // ignore it. `want` gives the channels for one pixel: an 8-bit value of 10 is stored as 245, and
  // a set 1-bit pixel as 0. The 1-bit writer also produces 8-bit grey, hence mode "L" and depth 8.
  // The lambdas hold references to the images above, which must outlive this table.
  struct Case {
    const char* name;
    std::function<bool(const std::wstring&, const kelm::CPngColorProfile*)> save;
    std::function<std::vector<uint8_t>(int, int)> want;
    const char* mode;
    const char* chunks;
  } cases[] = {
      {"32 plain", [&](const std::wstring& p, const kelm::CPngColorProfile* c) { return kelm::SavePng32(p, &plain, c, nullptr); },
       [&](int x, int y) { return rgba(plain.PixelGet(x, y)); }, "RGBA", "IHDR8/6/0 sBIT08080808 IDAT IEND"},
      {"32 tiled", [&](const std::wstring& p, const kelm::CPngColorProfile* c) { return kelm::SavePng32(p, &tiled, c, nullptr); },
       [&](int x, int y) { return rgba(tiled.PixelGet(x, y)); }, "RGBA", "IHDR8/6/0 sBIT08080808 IDAT IEND"},
      {"24 plain", [&](const std::wstring& p, const kelm::CPngColorProfile* c) { return kelm::SavePng24(p, &plain, c, nullptr); },
       [&](int x, int y) { return rgb(plain.PixelGet(x, y)); }, "RGB", "IHDR8/2/0 sBIT080808 IDAT IEND"},
      {"24 tiled", [&](const std::wstring& p, const kelm::CPngColorProfile* c) { return kelm::SavePng24(p, &tiled, c, nullptr); },
       [&](int x, int y) { return rgb(tiled.PixelGet(x, y)); }, "RGB", "IHDR8/2/0 sBIT080808 IDAT IEND"},
      {"8 tiled", [&](const std::wstring& p, const kelm::CPngColorProfile*) { return kelm::SavePng8(p, &tiled8, nullptr); },
       [&](int x, int y) { return std::vector<uint8_t>{uint8_t(255 - tiled8.PixelGet(x, y).v)}; }, "L",
       "IHDR8/0/0 sBIT08 IDAT IEND"},
      {"1 tiled", [&](const std::wstring& p, const kelm::CPngColorProfile*) { return kelm::SavePng1(p, &tiled1, nullptr); },
       [&](int x, int y) { return std::vector<uint8_t>{uint8_t(tiled1.PixelGet(x, y).v != 0 ? 0 : 255)}; }, "L",
       "IHDR8/0/0 sBIT08 IDAT IEND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.save(dir.Wide("w.png"), nullptr));
    // The profile changes no byte.
    ASSERT_TRUE(c.save(dir.Wide("p.png"), &profile));
    EXPECT_EQ(dir.Read("w.png"), dir.Read("p.png"));
    // Only the exit status is used; the verbose listing is thrown away.
    const std::string check = "pngcheck -v '" + dir.Utf8("w.png") + "' > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);

    std::string oracle;
    if (!Oracle(dir.Utf8("w.png"), &oracle)) return;
    std::istringstream lines(oracle);
    std::string mode, hex, chunks;
    int w = 0, h = 0;
    lines >> mode >> w >> h >> hex;
    std::getline(lines >> std::ws, chunks);
    EXPECT_EQ(mode, c.mode);
    ASSERT_EQ(w, 133);
    ASSERT_EQ(h, 131);
    EXPECT_EQ(chunks, c.chunks);
    // The whole picture is compared as one string, so missing or extra bytes show up as well as
    // wrong ones. For RGBA that is 133 * 131 * 4 = 69692 bytes, or 139384 digits.
    std::vector<uint8_t> want;
    for (int y = 0; y < 131; ++y)
      for (int x = 0; x < 133; ++x) {
        const std::vector<uint8_t> px = c.want(x, y);
        want.insert(want.end(), px.begin(), px.end());
      }
    EXPECT_EQ(hex, PngWriterHex(want));
  }
}

TEST(SavePngWriters, FailuresKeepThePreviousFile) {
  TempFolder dir("save_png_writers_fail");
  const CImage32 plain = RandomImage(64, 64, 11);
  Tile32 tiled;
  PngWriterTiles(tiled, 12, [](std::mt19937& r) { return TBpp32::FromValue(r()); });
  Tile8 tiled8;
  PngWriterTiles(tiled8, 13, [](std::mt19937& r) { return kelm::TBpp8{uint8_t(r())}; });
  Tile1 tiled1;
  PngWriterTiles(tiled1, 14, [](std::mt19937& r) { return kelm::TBpp1{uint8_t(r() & 1)}; });
  // Never resized, so it has no pixels; the save near the end must refuse it.
  const Tile8 empty8;
  struct Case {
    const char* name;
    std::function<bool(const std::wstring&)> save;
  } cases[] = {
      {"32 plain", [&](const std::wstring& p) { return kelm::SavePng32(p, &plain, nullptr, nullptr); }},
      {"32 tiled", [&](const std::wstring& p) { return kelm::SavePng32(p, &tiled, nullptr, nullptr); }},
      {"24 tiled", [&](const std::wstring& p) { return kelm::SavePng24(p, &tiled, nullptr, nullptr); }},
      {"8 tiled", [&](const std::wstring& p) { return kelm::SavePng8(p, &tiled8, nullptr); }},
      {"1 tiled", [&](const std::wstring& p) { return kelm::SavePng1(p, &tiled1, nullptr); }},
  };
  const Bytes old(3000, 0x55);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each writer, so damage done by one case cannot pass into the next.
    dir.Write("old.png", old);
    gWrites = 0;
    const kelm::TFileHook previous = kelm::NSetFileHook(&FailFifthWrite);
    const bool ok = c.save(dir.Wide("old.png"));
    kelm::NSetFileHook(previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dir.Read("old.png"), old);
    // Runs with the earlier hook back in place, so this failure comes from the absent folder and
    // not from a counted write.
    EXPECT_FALSE(c.save(dir.Wide("missing/x.png")));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"old.png"});
  }
  EXPECT_FALSE(kelm::SavePng8(dir.Wide("e.png"), &empty8, nullptr));
  EXPECT_FALSE(kelm::SavePng32<CImage32>(dir.Wide("n.png"), nullptr, nullptr, nullptr));
  EXPECT_FALSE(kelm::SavePng1<Tile1>(dir.Wide("n.png"), nullptr, nullptr));
  // Neither e.png nor n.png may appear: a refused image must not leave even an empty file. old.png
  // remains from the last round of the loop.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"old.png"});
}

}  // namespace
}  // namespace format_test
