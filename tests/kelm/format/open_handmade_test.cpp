// The readers on small files built byte by byte: the worked cases of each format (row order,
// padding, bit order, palettes, resolutions, photometric interpretation) and, for each reader, a
// table of broken files (huge or zero sizes, truncated data, offsets past the end, counts that
// lie, bad CRCs) that must all be refused with false.

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "format_files.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"

namespace {

using namespace format_test;

// ---------------------------------------------------------------------------------------------
// TIFF, in the layout the program writes: directory at 8, eleven entries in tag order, the
// value blocks, then the pixel rows in one strip.

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;

struct TiffSpec {
  int width = 3, height = 2;
  int depth = 8;        // 24, 8 or 1; 32 writes four 8-bit samples
  int photometric = 0;  // of grey and bilevel files; colour files are RGB (2)
  uint32_t xres = 350, yres = 350, den = 1;
  Bytes rows;  // the pixel bytes as stored
};

size_t EntryAt(int i) { return 10 + 12 * size_t(i); }

Bytes BuildTiff(const TiffSpec& s) {
  const bool rgb = s.depth == 24 || s.depth == 32;
  const int samples = s.depth == 24 ? 3 : s.depth == 32 ? 4 : 1;
  const uint32_t bitsAt = 146;
  const uint32_t xAt = rgb ? 146 + 2 * uint32_t(samples) : 146;
  const uint32_t yAt = xAt + 8;
  const uint32_t stripAt = yAt + 8;
  Bytes b = {'I', 'I'};
  Put16(b, 2, 42);
  Put32(b, 4, 8);
  Put16(b, 8, 11);
  struct E {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const E entries[11] = {
      {256, kLong, 1, uint32_t(s.width)},
      {257, kLong, 1, uint32_t(s.height)},
      {258, kShort, uint32_t(rgb ? samples : 1), rgb ? bitsAt : uint32_t(s.depth)},
      {259, kShort, 1, 1},
      {262, kShort, 1, uint32_t(rgb ? 2 : s.photometric)},
      {273, kLong, 1, stripAt},
      {277, kShort, 1, uint32_t(samples)},
      {279, kLong, 1, uint32_t(s.rows.size())},
      {282, kRational, 1, xAt},
      {283, kRational, 1, yAt},
      {296, kShort, 1, 2},
  };
  for (int i = 0; i < 11; ++i) {
    Put16(b, EntryAt(i), entries[i].tag);
    Put16(b, EntryAt(i) + 2, entries[i].type);
    Put32(b, EntryAt(i) + 4, entries[i].count);
    Put32(b, EntryAt(i) + 8, entries[i].value);
  }
  Put32(b, 142, 0);
  if (rgb) {
    for (int i = 0; i < samples; ++i) Put16(b, bitsAt + 2 * size_t(i), 8);
  }
  Put32(b, xAt, s.xres);
  Put32(b, xAt + 4, s.den);
  Put32(b, yAt, s.yres);
  Put32(b, yAt + 4, s.den);
  b.resize(stripAt);
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  return b;
}

// The entry of a tag in a built file.
size_t Entry(const Bytes& b, uint16_t tag) {
  for (int i = 0; i < 11; ++i) {
    if (b[EntryAt(i)] == (tag & 0xFF) && b[EntryAt(i) + 1] == (tag >> 8)) return EntryAt(i);
  }
  ADD_FAILURE() << "no tag " << tag;
  return 0;
}
void SetValue(Bytes& b, uint16_t tag, uint32_t v) { Put32(b, Entry(b, tag) + 8, v); }

// RGBA of 8-bit samples in separate planes, unassociated alpha, one strip a plane: eleven entries
// in tag order, the bits, offsets and counts arrays, then the planes R, G, B, A one after another.
constexpr uint32_t kPlanarBitsAt = 146, kPlanarOffsetsAt = 154, kPlanarCountsAt = 170, kPlanarDataAt = 186;

Bytes BuildPlanarTiff(int width, int height, const Bytes (&planes)[4]) {
  Bytes b = {'I', 'I'};
  Put16(b, 2, 42);
  Put32(b, 4, 8);
  Put16(b, 8, 11);
  const uint32_t e[11][4] = {
      {256, kLong, 1, uint32_t(width)},  {257, kLong, 1, uint32_t(height)}, {258, kShort, 4, kPlanarBitsAt},
      {259, kShort, 1, 1},               {262, kShort, 1, 2},               {273, kLong, 4, kPlanarOffsetsAt},
      {277, kShort, 1, 4},               {278, kLong, 1, uint32_t(height)}, {279, kLong, 4, kPlanarCountsAt},
      {284, kShort, 1, 2},               {338, kShort, 1, 2},
  };
  for (int i = 0; i < 11; ++i) {
    Put16(b, EntryAt(i), uint16_t(e[i][0]));
    Put16(b, EntryAt(i) + 2, uint16_t(e[i][1]));
    Put32(b, EntryAt(i) + 4, e[i][2]);
    Put32(b, EntryAt(i) + 8, e[i][3]);
  }
  Put32(b, 142, 0);
  uint32_t at = kPlanarDataAt;
  for (size_t k = 0; k < 4; ++k) {
    Put16(b, kPlanarBitsAt + 2 * k, 8);
    Put32(b, kPlanarOffsetsAt + 4 * k, at);
    Put32(b, kPlanarCountsAt + 4 * k, uint32_t(planes[k].size()));
    at += uint32_t(planes[k].size());
  }
  b.resize(kPlanarDataAt);
  for (const Bytes& plane : planes) b.insert(b.end(), plane.begin(), plane.end());
  return b;
}

struct TiffResult {
  bool ok = false;
  int depth = -1, dpi = -1;
  kelm::TTiffError error;
  Tile32 image32;
  Tile8 image8;
  Tile1 image1;
};

class FormatHandmadeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new TempFolder("format_handmade"); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::wstring Write(const Bytes& b) {
    static int n = 0;
    return folder_->Write("f" + std::to_string(n++), b);
  }
  static void OpenTiff(const Bytes& b, TiffResult* r, bool with32 = true, bool with8 = true,
                       bool with1 = true) {
    r->ok = kelm::OpenTiff(with32 ? &r->image32 : nullptr, with8 ? &r->image8 : nullptr,
                           with1 ? &r->image1 : nullptr, &r->depth, &r->dpi, Write(b), nullptr, &r->error);
  }
  static TempFolder* folder_;
};
TempFolder* FormatHandmadeTest::folder_ = nullptr;

TEST_F(FormatHandmadeTest, TiffWorkedCases) {
  {
    // RGB in file order, opaque; both resolutions: the vertical one, visited last, wins.
    TiffSpec s;
    s.width = 2;
    s.height = 1;
    s.depth = 24;
    s.xres = 200;
    s.yres = 300;
    s.rows = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80};
    TiffResult r;
    OpenTiff(BuildTiff(s), &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, 24);
    EXPECT_EQ(r.dpi, 300);
    EXPECT_EQ(r.image32.PixelGet(0, 0), (kelm::TBpp32{0x30, 0x20, 0x10, 255}));
    EXPECT_EQ(r.image32.PixelGet(1, 0), (kelm::TBpp32{0x80, 0x00, 0xFF, 255}));
    EXPECT_EQ(r.image8.Width(), 0);
  }
  {
    // Grey: white-is-zero keeps the byte as density, black-is-zero inverts it. 7200 / 10 dpi.
    for (int photometric : {0, 1}) {
      TiffSpec s;
      s.photometric = photometric;
      s.xres = s.yres = 7200;
      s.den = 10;
      s.rows = {0, 0x10, 0xFF, 1, 2, 3};
      TiffResult r;
      OpenTiff(BuildTiff(s), &r);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.depth, 8);
      EXPECT_EQ(r.dpi, 720);
      const uint8_t m = photometric == 1 ? 0xFF : 0;
      EXPECT_EQ(r.image8.PixelGet(0, 0).v, 0 ^ m);
      EXPECT_EQ(r.image8.PixelGet(1, 0).v, 0x10 ^ m);
      EXPECT_EQ(r.image8.PixelGet(2, 1).v, 3 ^ m);
    }
  }
  {
    // 1-bit, 9 wide: rows of 2 bytes, leftmost pixel in the top bit; the file's padding bits
    // (set here) stay out of the tile.
    TiffSpec s;
    s.width = 9;
    s.height = 1;
    s.depth = 1;
    s.rows = {0x80, 0xFF};
    TiffResult r;
    OpenTiff(BuildTiff(s), &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, 1);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(r.image1.PixelGet(x, 0).v, x == 0 || x == 8) << x;
    ASSERT_NE(r.image1.Tile(0, 0), nullptr);
    EXPECT_EQ(r.image1.Tile(0, 0)->PixelGet(9, 0).v, 0);
    // Black-is-zero: the same bytes inverted.
    s.photometric = 1;
    OpenTiff(BuildTiff(s), &r);
    ASSERT_TRUE(r.ok);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(r.image1.PixelGet(x, 0).v, !(x == 0 || x == 8)) << x;
  }
  {
    // Four RGB samples without an ExtraSamples tag: libtiff takes the fourth as associated
    // alpha, divided out here with rounding: (1 * 255 + 2) / 4 = 64 and so on.
    TiffSpec s;
    s.width = 1;
    s.height = 1;
    s.depth = 32;
    s.rows = {1, 2, 3, 4};
    TiffResult r;
    OpenTiff(BuildTiff(s), &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, 32);
    EXPECT_EQ(r.image32.PixelGet(0, 0), (kelm::TBpp32{191, 128, 64, 4}));
    EXPECT_EQ(r.image8.Width(), 0);
  }
  {
    // Two strips whose SHORT offsets sit in the value field itself, the second strip first in
    // the file; rows per strip 1.
    TiffSpec s;
    s.rows = {};
    Bytes b = BuildTiff(s);
    const uint32_t at = uint32_t(b.size());
    b.insert(b.end(), {7, 8, 9, 4, 5, 6});  // row 1, then row 0
    const size_t e = Entry(b, 273);
    Put16(b, e + 2, kShort);
    Put32(b, e + 4, 2);
    Put16(b, e + 8, at + 3);
    Put16(b, e + 10, at);
    // Their byte counts the same way.
    const size_t n = Entry(b, 279);
    Put16(b, n + 2, kShort);
    Put32(b, n + 4, 2);
    Put16(b, n + 8, 3);
    Put16(b, n + 10, 3);
    // RowsPerStrip in place of ResolutionUnit (the directory stays in tag order).
    const size_t u = Entry(b, 296);
    Put16(b, u, 278);
    Put16(b, u + 2, kShort);
    Put32(b, u + 4, 1);
    Put32(b, u + 8, 1);
    TiffResult r;
    OpenTiff(b, &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image8.PixelGet(0, 0).v, 4);
    EXPECT_EQ(r.image8.PixelGet(2, 1).v, 9);
  }
  {
    // RGBA in separate planes: each pixel gathers its samples from the four planes, and the
    // colour under alpha 0 and 1 is kept as stored (it is unassociated).
    const Bytes planes[4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {0, 1, 128, 255}};
    TiffResult r;
    OpenTiff(BuildPlanarTiff(2, 2, planes), &r);
    ASSERT_TRUE(r.ok) << r.error.detail;
    EXPECT_EQ(r.depth, 32);
    EXPECT_EQ(r.image32.PixelGet(0, 0), (kelm::TBpp32{90, 50, 10, 0}));
    EXPECT_EQ(r.image32.PixelGet(1, 0), (kelm::TBpp32{100, 60, 20, 1}));
    EXPECT_EQ(r.image32.PixelGet(0, 1), (kelm::TBpp32{110, 70, 30, 128}));
    EXPECT_EQ(r.image32.PixelGet(1, 1), (kelm::TBpp32{120, 80, 40, 255}));
  }
  {
    // An all-white grey page (density 0 everywhere) leaves every cell flat.
    TiffSpec s;
    s.width = 300;
    s.height = 200;
    s.rows.assign(300 * 200, 0);
    TiffResult r;
    OpenTiff(BuildTiff(s), &r);
    ASSERT_TRUE(r.ok);
    for (int c = 0; c < r.image8.Columns(); ++c) {
      for (int row = 0; row < r.image8.Rows(); ++row) EXPECT_FALSE(HasTile(r.image8, c, row));
    }
  }
}

// The layouts the hand-written reader of earlier versions opened keep exactly the pixels it gave:
// its crc32 of every pixel of each file (plain and tiled images alike), captured from it.
TEST_F(FormatHandmadeTest, TiffLayoutsOfEarlierVersionsKeepTheirPixels) {
  struct Case {
    const char* what;
    int depth, photometric, width, height;
    uint32_t crc;
  };
  const Case cases[] = {
      {"RGB", 24, 2, 37, 5, 4205050086u},
      {"grey, white is zero", 8, 0, 130, 3, 336108072u},
      {"grey, black is zero", 8, 1, 130, 3, 2995047017u},
      {"bilevel, white is zero", 1, 0, 131, 4, 1733858955u},
      {"bilevel, black is zero", 1, 1, 131, 4, 176460210u},
      {"RGB, one column", 24, 2, 1, 9, 735814634u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiffSpec s;
    s.width = c.width;
    s.height = c.height;
    s.depth = c.depth;
    s.photometric = c.photometric;
    const size_t rowBytes = c.depth == 24 ? size_t(c.width) * 3 : c.depth == 8 ? size_t(c.width) : size_t(c.width + 7) / 8;
    uint32_t seed = uint32_t(c.depth * 131 + c.width);
    for (size_t i = 0; i < rowBytes * size_t(c.height); ++i) {
      seed = seed * 1103515245u + 12345u;
      s.rows.push_back(uint8_t(seed >> 16));
    }
    const std::wstring path = Write(BuildTiff(s));
    auto crcOf = [&](const auto& image) {
      uLong crc = crc32(0, nullptr, 0);
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
          const auto p = image.PixelGet(x, y);
          crc = crc32(crc, reinterpret_cast<const Bytef*>(&p), sizeof p);
        }
      return uint32_t(crc);
    };
    TiffResult r;
    r.ok = kelm::OpenTiff(&r.image32, &r.image8, &r.image1, &r.depth, &r.dpi, path, nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.depth, c.depth);
    const uint32_t tiled = c.depth == 24 ? crcOf(r.image32) : c.depth == 8 ? crcOf(r.image8) : crcOf(r.image1);
    kelm::CImage32 p32;
    kelm::CImage8 p8;
    kelm::CImage1 p1;
    int depth = 0, dpi = 0;
    ASSERT_TRUE(kelm::OpenTiff(&p32, &p8, &p1, &depth, &dpi, path, nullptr));
    const uint32_t plain = c.depth == 24 ? crcOf(p32) : c.depth == 8 ? crcOf(p8) : crcOf(p1);
    EXPECT_EQ(tiled, c.crc);
    EXPECT_EQ(plain, c.crc);
  }
}

TEST_F(FormatHandmadeTest, MalformedTiffIsRefused) {
  TiffSpec rgb;
  rgb.width = 4;
  rgb.height = 3;
  rgb.depth = 24;
  rgb.rows.assign(4 * 3 * 3, 0x55);
  TiffSpec grey;
  grey.width = 4;
  grey.height = 3;
  grey.rows.assign(12, 0x55);
  const Bytes base = BuildTiff(rgb);
  const Bytes baseGrey = BuildTiff(grey);
  const Bytes planes[4] = {Bytes(12, 0x11), Bytes(12, 0x22), Bytes(12, 0x33), Bytes(12, 0x44)};
  const Bytes basePlanar = BuildPlanarTiff(4, 3, planes);
  {
    // The sound files themselves are read.
    TiffResult r;
    OpenTiff(base, &r);
    ASSERT_TRUE(r.ok);
    OpenTiff(baseGrey, &r);
    ASSERT_TRUE(r.ok);
    OpenTiff(basePlanar, &r);
    ASSERT_TRUE(r.ok);
  }
  using R = kelm::TTiffRefusal;
  struct Case {
    const char* what;
    const Bytes* from;
    R why;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"big-endian", &base, R::kNotTiff, [](Bytes& b) { b[0] = b[1] = 'M'; }},
      {"magic 43", &base, R::kDamaged, [](Bytes& b) { Put16(b, 2, 43); }},
      {"directory at 0", &base, R::kDamaged, [](Bytes& b) { Put32(b, 4, 0); }},
      {"directory past the end", &base, R::kDamaged, [](Bytes& b) { Put32(b, 4, 0xFFFFFFF0u); }},
      {"LZW announced over raw pixels", &base, R::kDamaged, [](Bytes& b) { SetValue(b, 259, 5); }},
      {"a compression libtiff does not know", &base, R::kCompression, [](Bytes& b) { SetValue(b, 259, 12345); }},
      // LZW can grow a byte to at most 4096: twelve bytes cannot hold 1.6 million pixels.
      {"LZW strip far too small for its rows", &baseGrey, R::kDamaged,
       [](Bytes& b) {
         SetValue(b, 259, 5);
         SetValue(b, 257, 400000);
       }},
      {"floating-point samples", &baseGrey, R::kLayout,
       [](Bytes& b) {
         const size_t u = Entry(b, 296);
         Put16(b, u, 339);  // SampleFormat in place of ResolutionUnit
         Put32(b, u + 8, 3);
       }},
      {"photometric 9 (ICC L*a*b*) of one sample", &baseGrey, R::kLayout, [](Bytes& b) { SetValue(b, 262, 9); }},
      {"width 0", &base, R::kDamaged, [](Bytes& b) { SetValue(b, 256, 0); }},
      {"height 0", &base, R::kDamaged, [](Bytes& b) { SetValue(b, 257, 0); }},
      {"negative width", &base, R::kTooLarge, [](Bytes& b) { SetValue(b, 256, 0x80000000u); }},
      {"width beyond the cap", &base, R::kTooLarge, [](Bytes& b) { SetValue(b, 256, 1u << 20); }},
      {"pixels beyond the cap", &base, R::kTooLarge,
       [](Bytes& b) {
         SetValue(b, 256, 100000);
         SetValue(b, 257, 100000);
       }},
      {"huge height, short file", &baseGrey, R::kDamaged, [](Bytes& b) { SetValue(b, 257, 400000); }},
      {"strip past the end", &base, R::kDamaged, [](Bytes& b) { SetValue(b, 273, 0xFFFFFF00u); }},
      {"last row cut off", &base, R::kDamaged, [](Bytes& b) { DropLast(b, 1); }},
      {"file ends in the directory", &base, R::kDamaged, [](Bytes& b) { CutAt(b, 60); }},
      {"count says 2 entries", &base, R::kDamaged, [](Bytes& b) { Put16(b, 8, 2); }},
      {"count says 0 entries", &base, R::kDamaged, [](Bytes& b) { Put16(b, 8, 0); }},
      {"count says 65535, file ends after the entries", &base, R::kDamaged,
       [](Bytes& b) {
         Put16(b, 8, 65535);
         CutAt(b, 142);
       }},
      // The pixels after the directory are no entries.
      {"count says 65535, pixels follow the directory", &base, R::kDamaged,
       [](Bytes& b) { Put16(b, 8, 65535); }},
      // Found by fuzzing: half a million one-row strips whose offset table lies past the end
      // took a table of that size before the first read failed.
      {"strip offset table past the end", &baseGrey, R::kDamaged,
       [](Bytes& b) {
         SetValue(b, 257, 0x7FFFF);
         const size_t u = Entry(b, 296);
         Put16(b, u, 278);
         Put32(b, u + 8, 1);
         Put32(b, Entry(b, 273) + 4, 0x7FFFF);
         SetValue(b, 273, 0x100);
       }},
      {"bits per sample past the end", &base, R::kDamaged, [](Bytes& b) { SetValue(b, 258, 0x7FFFFFF0u); }},
      {"one strip offset for rows of one row each", &baseGrey, R::kDamaged,
       [](Bytes& b) {
         const size_t u = Entry(b, 296);
         Put16(b, u, 278);
         Put32(b, u + 8, 1);
       }},
      {"rows per strip 0", &baseGrey, R::kDamaged,
       [](Bytes& b) {
         const size_t u = Entry(b, 296);
         Put16(b, u, 278);
         Put32(b, u + 8, 0);
       }},
      {"strip offsets of type RATIONAL", &baseGrey, R::kDamaged,
       [](Bytes& b) { Put16(b, Entry(b, 273) + 2, kRational); }},
      {"no strip offsets", &baseGrey, R::kDamaged, [](Bytes& b) { Put16(b, Entry(b, 273), 300); }},
      {"empty file", &base, R::kNotTiff, [](Bytes& b) { b.clear(); }},
      // Separate planes, each read strip by strip.
      {"last plane cut short", &basePlanar, R::kDamaged, [](Bytes& b) { DropLast(b, 1); }},
      {"last plane missing", &basePlanar, R::kDamaged, [](Bytes& b) { DropLast(b, 12); }},
      {"a plane's strip past the end", &basePlanar, R::kDamaged,
       [](Bytes& b) { Put32(b, kPlanarOffsetsAt + 8, 0xFFFFFF00u); }},
      {"a plane's byte count short of its rows", &basePlanar, R::kDamaged,
       [](Bytes& b) { Put32(b, kPlanarCountsAt + 4, 11); }},
      // libtiff lays out strips a short table leaves out; here the file holds no bytes for them.
      {"one strip for four planes, one plane stored", &basePlanar, R::kDamaged,
       [](Bytes& b) {
         Put32(b, Entry(b, 273) + 4, 1);
         SetValue(b, 273, kPlanarDataAt);
         Put32(b, Entry(b, 279) + 4, 1);
         SetValue(b, 279, 12);
         DropLast(b, 36);
       }},
      {"two strips for four planes", &basePlanar, R::kDamaged,
       [](Bytes& b) {
         Put32(b, Entry(b, 273) + 4, 2);
         Put32(b, Entry(b, 279) + 4, 2);
       }},
      {"rows per strip 1, one strip a plane, planes cut", &basePlanar, R::kDamaged,
       [](Bytes& b) {
         SetValue(b, 278, 1);
         DropLast(b, 24);
       }},
      {"rows per strip 0", &basePlanar, R::kDamaged, [](Bytes& b) { SetValue(b, 278, 0); }},
  };
  // libtiff's messages are kept for the refusal: nothing reaches the process's error stream.
  std::fflush(stderr);
  const int savedErr = dup(2);
  FILE* sink = std::fopen(folder_->Utf8("stderr.txt").c_str(), "w");
  ASSERT_NE(sink, nullptr);
  dup2(fileno(sink), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = *c.from;
    c.change(b);
    TiffResult r;
    OpenTiff(b, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.refusal, c.why);
    EXPECT_EQ(r.depth, 0);
  }
  std::fflush(stderr);
  dup2(savedErr, 2);
  close(savedErr);
  std::fclose(sink);
  EXPECT_EQ(folder_->Read("stderr.txt"), Bytes());
  {
    // A resolution that cannot be read is passed over as libtiff passes it over: the pixels are
    // sound, so the file opens without a resolution.
    Bytes b = base;
    SetValue(b, 282, 0x7FFFFFF0u);
    TiffResult r;
    OpenTiff(b, &r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.dpi, 350) << "the vertical resolution is still read";
    SetValue(b, 283, 0x7FFFFFF0u);
    TiffResult none;
    OpenTiff(b, &none);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.dpi, -1);
  }
  // The image for the file's depth missing.
  TiffResult r;
  OpenTiff(base, &r, false, true, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.refusal, R::kLayout);
  OpenTiff(baseGrey, &r, true, false, true);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(kelm::OpenTiff(&r.image32, &r.image8, &r.image1, &r.depth, &r.dpi,
                              folder_->Wide("missing"), nullptr, &r.error));
  EXPECT_EQ(r.error.refusal, R::kCannotOpen);
}

// A grey file in tiles of tileWidth x tileLength, uncompressed: ten entries in tag order, the
// tiles after the directory, one offset and one count each (SHORT values of the entry itself
// when one tile).
Bytes BuildTiledGrey(int width, int height, uint32_t tileWidth, uint32_t tileLength, const Bytes& tile) {
  Bytes b = {'I', 'I'};
  Put16(b, 2, 42);
  Put32(b, 4, 8);
  Put16(b, 8, 10);
  const uint32_t dataAt = 10 + 10 * 12 + 4;
  const uint32_t e[10][4] = {
      {256, kLong, 1, uint32_t(width)}, {257, kLong, 1, uint32_t(height)}, {258, kShort, 1, 8},
      {259, kShort, 1, 1}, {262, kShort, 1, 1}, {277, kShort, 1, 1}, {322, kLong, 1, tileWidth},
      {323, kLong, 1, tileLength}, {324, kLong, 1, dataAt}, {325, kLong, 1, uint32_t(tile.size())},
  };
  for (int i = 0; i < 10; ++i) {
    Put16(b, EntryAt(i), e[i][0]);
    Put16(b, EntryAt(i) + 2, e[i][1]);
    Put32(b, EntryAt(i) + 4, e[i][2]);
    Put32(b, EntryAt(i) + 8, e[i][3]);
  }
  Put32(b, EntryAt(10), 0);
  b.insert(b.end(), tile.begin(), tile.end());
  return b;
}

// Tiles reaching past the image are cut to it; a tile far larger than its data could hold is
// refused before anything is allocated for it.
TEST_F(FormatHandmadeTest, TiledTiff) {
  Bytes tile(16 * 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) tile[size_t(y) * 16 + x] = uint8_t(y * 16 + x);
  TiffResult r;
  OpenTiff(BuildTiledGrey(5, 4, 16, 16, tile), &r);
  ASSERT_TRUE(r.ok) << r.error.detail;
  EXPECT_EQ(r.depth, 8);
  ASSERT_EQ(r.image8.Width(), 5);
  ASSERT_EQ(r.image8.Height(), 4);
  EXPECT_EQ(r.image8.PixelGet(4, 3).v, 255 - (3 * 16 + 4)) << "black is zero: inverted to density";
  // Found by fuzzing: a tile length of 2^25 + 16 took a band of half a gigabyte for 256 bytes.
  TiffResult huge;
  OpenTiff(BuildTiledGrey(5, 4, 16, (1u << 25) + 16, tile), &huge);
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.error.refusal, kelm::TTiffRefusal::kDamaged);
  TiffResult zero;
  OpenTiff(BuildTiledGrey(5, 4, 0, 16, tile), &zero);
  EXPECT_FALSE(zero.ok);
  EXPECT_EQ(zero.error.refusal, kelm::TTiffRefusal::kDamaged);
}

// ---------------------------------------------------------------------------------------------
// BMP: file header, an information header of headerSize bytes (40, 108 or 124), the palette,
// an optional gap, the rows padded to 4 bytes.

struct BmpLayout {
  int width = 3;
  int height = 2;  // negative: top-down
  int bits = 24;
  uint32_t headerSize = 40;
  uint32_t compression = 0;
  int32_t ppm = 3780;
  uint32_t colorsUsed = 0;
  Bytes palette;  // B, G, R, 0 each
  size_t gap = 0;
  Bytes rows;  // as stored, padding included
};

Bytes BuildBmp(const BmpLayout& s) {
  Bytes b = {'B', 'M'};
  const uint32_t offset = uint32_t(14 + s.headerSize + s.palette.size() + s.gap);
  Put32(b, 2, uint32_t(offset + s.rows.size()));
  Put32(b, 10, offset);
  Put32(b, 14, s.headerSize);
  Put32(b, 18, uint32_t(s.width));
  Put32(b, 22, uint32_t(s.height));
  Put16(b, 26, 1);
  Put16(b, 28, uint32_t(s.bits));
  Put32(b, 30, s.compression);
  Put32(b, 38, uint32_t(s.ppm));
  Put32(b, 42, uint32_t(s.ppm));
  Put32(b, 46, s.colorsUsed);
  b.resize(14 + s.headerSize, 0xEE);  // the V4/V5 fields: not read
  b.insert(b.end(), s.palette.begin(), s.palette.end());
  b.insert(b.end(), s.gap, 0xAB);
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  return b;
}

TEST_F(FormatHandmadeTest, BitmapWorkedCases) {
  {
    // 3 wide, 24 bits: 9 pixel bytes and 3 padding bytes a row; bottom row first.
    BmpLayout s;
    s.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    Tile32 image;
    int dpi = 0;
    ASSERT_TRUE(kelm::OpenBitmap24(image, Write(BuildBmp(s)), &dpi, nullptr));
    EXPECT_EQ(dpi, 96);
    EXPECT_EQ(image.PixelGet(0, 1), (kelm::TBpp32{1, 2, 3, 255}));
    EXPECT_EQ(image.PixelGet(2, 1), (kelm::TBpp32{7, 8, 9, 255}));
    EXPECT_EQ(image.PixelGet(0, 0), (kelm::TBpp32{11, 12, 13, 255}));
    EXPECT_EQ(image.PixelGet(2, 0), (kelm::TBpp32{17, 18, 19, 255}));
    // Top-down: the same bytes, the first row on top; the last row's padding may be missing.
    s.height = -2;
    s.rows.resize(s.rows.size() - 3);
    ASSERT_TRUE(kelm::OpenBitmap24(image, Write(BuildBmp(s)), &dpi, nullptr));
    EXPECT_EQ(image.PixelGet(0, 0), (kelm::TBpp32{1, 2, 3, 255}));
    EXPECT_EQ(image.PixelGet(2, 1), (kelm::TBpp32{17, 18, 19, 255}));
  }
  {
    // 8 bits behind a V5 header, with a gap before the pixels: the palette is read after the
    // declared header and the rows at the data offset. Index 2 lies beyond the 2-colour palette.
    BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.bits = 8;
    s.headerSize = 124;
    s.colorsUsed = 2;
    s.palette = {10, 20, 30, 0, 200, 220, 240, 0};
    s.gap = 5;
    s.ppm = 0;
    s.rows = {1, 2, 0, 0};
    Tile32 color;
    int dpi = -1;
    ASSERT_TRUE(kelm::OpenBitmap8Color(color, Write(BuildBmp(s)), &dpi, nullptr));
    EXPECT_EQ(dpi, 0);
    EXPECT_EQ(color.PixelGet(0, 0), (kelm::TBpp32{200, 220, 240, 255}));
    EXPECT_EQ(color.PixelGet(1, 0), (kelm::TBpp32{0, 0, 0, 255}));
    Tile8 density;
    ASSERT_TRUE(kelm::OpenBitmap8(density, Write(BuildBmp(s)), &dpi, nullptr));
    EXPECT_EQ(density.PixelGet(0, 0).v, 255 - (200 + 220 + 240) / 3);
    EXPECT_EQ(density.PixelGet(1, 0).v, 255);
  }
  {
    // 1 bit, 10 wide: a set bit is ink when entry 1 is the darker colour, else the bits invert.
    BmpLayout s;
    s.width = 10;
    s.height = 1;
    s.bits = 1;
    s.rows = {0x80, 0x7F, 0, 0};  // pixel 0 and pixel 9 set; padding bits set
    const Bytes white = {255, 255, 255, 0}, black = {0, 0, 0, 0};
    for (bool whiteFirst : {true, false}) {
      s.palette = whiteFirst ? white : black;
      s.palette.insert(s.palette.end(), (whiteFirst ? black : white).begin(),
                       (whiteFirst ? black : white).end());
      Tile1 image;
      int dpi = 0;
      ASSERT_TRUE(kelm::OpenBitmap1(image, Write(BuildBmp(s)), &dpi, nullptr));
      for (int x = 0; x < 10; ++x) {
        const bool set = x == 0 || x == 9;
        EXPECT_EQ(image.PixelGet(x, 0).v, whiteFirst ? set : !set) << x;
      }
      EXPECT_EQ(image.Tile(0, 0)->PixelGet(10, 0).v, 0);
    }
  }
  {
    // An all-paper 1-bit page keeps every cell flat.
    BmpLayout s;
    s.width = 200;
    s.height = 130;
    s.bits = 1;
    s.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    s.rows.assign(28 * 130, 0xFF);
    Tile1 image;
    int dpi = 0;
    ASSERT_TRUE(kelm::OpenBitmap1(image, Write(BuildBmp(s)), &dpi, nullptr));
    EXPECT_EQ(image.Width(), 200);
    for (int c = 0; c < 2; ++c) {
      for (int r = 0; r < 2; ++r) EXPECT_FALSE(HasTile(image, c, r));
    }
  }
}

TEST_F(FormatHandmadeTest, MalformedBitmapIsRefused) {
  BmpLayout b24;
  b24.rows.assign(24, 0x33);
  BmpLayout b8;
  b8.width = 4;
  b8.bits = 8;
  b8.colorsUsed = 2;
  b8.palette = {1, 2, 3, 0, 4, 5, 6, 0};
  b8.rows.assign(8, 1);
  struct Case {
    const char* what;
    const BmpLayout* from;
    std::function<void(BmpLayout&)> edit;
    std::function<void(Bytes&)> bytes;
  };
  auto none = [](Bytes&) {};
  auto same = [](BmpLayout&) {};
  const Case cases[] = {
      {"not BM", &b24, same, [](Bytes& b) { b[0] = 'X'; }},
      {"core header of 12 bytes", &b24, [](BmpLayout& s) { s.headerSize = 12; }, none},
      {"header longer than the file", &b24, same, [](Bytes& b) { Put32(b, 14, 0xFFFFFF00u); }},
      {"width 0", &b24, [](BmpLayout& s) { s.width = 0; }, none},
      {"height 0", &b24, [](BmpLayout& s) { s.height = 0; }, none},
      {"negative width", &b24, [](BmpLayout& s) { s.width = -3; }, none},
      {"height INT_MIN", &b24, [](BmpLayout& s) { s.height = INT_MIN; }, none},
      {"width beyond the cap", &b24, [](BmpLayout& s) { s.width = 1 << 20; }, none},
      {"pixels beyond the cap", &b24,
       [](BmpLayout& s) {
         s.width = 100000;
         s.height = -100000;
       },
       none},
      {"rows past the end", &b24, [](BmpLayout& s) { s.height = 3; }, none},
      {"last row cut", &b24, same, [](Bytes& b) { DropLast(b, 4); }},
      {"file ends in the header", &b24, same, [](Bytes& b) { CutAt(b, 30); }},
      {"data offset past the end", &b24, same, [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }},
      {"data offset inside the header", &b24, same, [](Bytes& b) { Put32(b, 10, 20); }},
      {"RLE8", &b8, [](BmpLayout& s) { s.compression = 1; }, none},
      {"bit fields", &b24, [](BmpLayout& s) { s.compression = 3; }, none},
      {"palette of 300 colours", &b8, [](BmpLayout& s) { s.colorsUsed = 300; }, none},
      {"palette of 2^32 - 1 colours", &b8, [](BmpLayout& s) { s.colorsUsed = 0xFFFFFFFFu; }, none},
      {"palette past the end", &b8, same, [](Bytes& b) { CutAt(b, 60); }},
      {"4 bits", &b8, [](BmpLayout& s) { s.bits = 4; }, none},
      {"empty file", &b24, same, [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpLayout s = *c.from;
    c.edit(s);
    Bytes bytes = BuildBmp(s);
    c.bytes(bytes);
    const std::wstring path = Write(bytes);
    int dpi = 0;
    Tile32 image32;
    Tile8 image8;
    Tile1 image1;
    EXPECT_FALSE(kelm::OpenBitmap24(image32, path, &dpi, nullptr));
    EXPECT_FALSE(kelm::OpenBitmap8Color(image32, path, &dpi, nullptr));
    EXPECT_FALSE(kelm::OpenBitmap8(image8, path, &dpi, nullptr));
    EXPECT_FALSE(kelm::OpenBitmap1(image1, path, &dpi, nullptr));
  }
  // The sound files are read; a missing file leaves the resolution at 96.
  Tile32 image32;
  int dpi = 0;
  EXPECT_TRUE(kelm::OpenBitmap24(image32, Write(BuildBmp(b24)), &dpi, nullptr));
  EXPECT_TRUE(kelm::OpenBitmap8Color(image32, Write(BuildBmp(b8)), &dpi, nullptr));
  EXPECT_FALSE(kelm::OpenBitmap24(image32, folder_->Wide("missing"), &dpi, nullptr));
  EXPECT_EQ(dpi, 96);
}

// Resolutions from a file stay within what a new document may have: a halftone screen grows
// with the resolution, so an unbounded one took gigabytes. Both readers, at and past the bound.
// Failed before the bound: the readers passed 2^31 - 1 and 54864 dpi on.
TEST_F(FormatHandmadeTest, ResolutionsFromFilesAreBounded) {
  constexpr int kMax = kelm::kDpiMax;
  const struct {
    uint32_t res, den;
    int dpi;
  } tiffRows[] = {
      {350, 1, 350}, {uint32_t(kMax), 1, kMax}, {uint32_t(kMax) + 1, 1, kMax},
      {0xFFFFFFFFu, 1, kMax}, {0xFFFFFFFFu, 0xFFFFFFFFu, 1}, {0xFFFFFFFEu, 2, kMax},
  };
  for (const auto& row : tiffRows) {
    TiffSpec t;
    t.rows.assign(6, 0x55);
    t.xres = t.yres = row.res;
    t.den = row.den;
    TiffResult r;
    OpenTiff(BuildTiff(t), &r);
    ASSERT_TRUE(r.ok) << row.res;
    EXPECT_EQ(r.dpi, row.dpi) << row.res << "/" << row.den;
  }
  const struct {
    int32_t ppm;
    int dpi;
  } bmpRows[] = {
      {3780, 96}, {393701, kMax}, {393720, kMax}, {INT_MAX, kMax}, {-3780, -96}, {0, 0},
  };
  for (const auto& row : bmpRows) {
    BmpLayout b;
    b.rows.assign(24, 0x33);
    b.ppm = row.ppm;
    int dpi = 12345;
    Tile32 image;
    ASSERT_TRUE(kelm::OpenBitmap24(image, Write(BuildBmp(b)), &dpi, nullptr)) << row.ppm;
    EXPECT_EQ(dpi, row.dpi) << row.ppm;
  }
}

// ---------------------------------------------------------------------------------------------
// PNG: signature, IHDR, optional PLTE, one IDAT of the zlib-compressed filtered rows, IEND.

void Chunk(Bytes& out, const char* type, const Bytes& data) {
  const size_t at = out.size();
  out.resize(at + 8);
  Put32BE(out, at, uint32_t(data.size()));
  std::memcpy(&out[at + 4], type, 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), &out[at + 4], uInt(4 + data.size()));
  out.resize(out.size() + 4);
  Put32BE(out, out.size() - 4, uint32_t(crc));
}

struct PngSpec {
  uint32_t width = 3, height = 2;
  int depth = 8, colorType = 0;
  Bytes palette;  // R, G, B each
  Bytes trns;     // the transparency chunk's data, none when empty
  Bytes raw;      // filter byte and pixel bytes of each row
};

Bytes BuildPng(const PngSpec& s) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr(13);
  Put32BE(ihdr, 0, s.width);
  Put32BE(ihdr, 4, s.height);
  ihdr[8] = uint8_t(s.depth);
  ihdr[9] = uint8_t(s.colorType);
  Chunk(b, "IHDR", ihdr);
  if (!s.palette.empty()) Chunk(b, "PLTE", s.palette);
  if (!s.trns.empty()) Chunk(b, "tRNS", s.trns);
  uLongf n = compressBound(uLong(s.raw.size()));
  Bytes z(n);
  compress(z.data(), &n, s.raw.data(), uLong(s.raw.size()));
  z.resize(n);
  Chunk(b, "IDAT", z);
  Chunk(b, "IEND", {});
  return b;
}

// Where the first byte of a chunk's data lies.
size_t ChunkData(const Bytes& b, const char* type) {
  for (size_t at = 8; at + 8 <= b.size();) {
    if (std::memcmp(&b[at + 4], type, 4) == 0) return at + 8;
    at += 12 + Get32BE(b, at);
  }
  ADD_FAILURE() << "no chunk " << type;
  return 0;
}
void FixCrc(Bytes& b, const char* type) {
  const size_t data = ChunkData(b, type);
  const uint32_t length = Get32BE(b, data - 8);
  const uLong crc = crc32(crc32(0, nullptr, 0), &b[data - 4], uInt(4 + length));
  Put32BE(b, data + length, uint32_t(crc));
}

TEST_F(FormatHandmadeTest, PngWorkedCasesAndDecoderState) {
  PngSpec grey;
  grey.raw = {0, 0, 128, 255, 0, 10, 20, 30};
  const std::wstring path = Write(BuildPng(grey));
  kelm::CPngDecoder d;
  Tile8 image8;
  Tile32 image32;
  // Not opened yet.
  EXPECT_FALSE(kelm::DecodePng8(&d, &image8, nullptr));
  EXPECT_FALSE(kelm::DecodePng32(&d, &image32, nullptr));
  EXPECT_FALSE(kelm::DecodePng8(nullptr, &image8, nullptr));
  ASSERT_TRUE(d.OpenFile(path));
  EXPECT_EQ(d.resolution, 600);
  EXPECT_TRUE(d.Decode8());
  EXPECT_FALSE(kelm::DecodePng8<Tile8>(&d, nullptr, nullptr));
  ASSERT_TRUE(kelm::DecodePng8(&d, &image8, nullptr));
  // Grey 0 is full ink.
  EXPECT_EQ(image8.PixelGet(0, 0).v, 255);
  EXPECT_EQ(image8.PixelGet(1, 0).v, 127);
  EXPECT_EQ(image8.PixelGet(2, 1).v, 225);

  // RGB delivers 24 bits: not for the 8-bit decoder.
  PngSpec rgb;
  rgb.width = 1;
  rgb.height = 1;
  rgb.colorType = 2;
  rgb.raw = {0, 1, 2, 3};
  kelm::CPngDecoder d2;
  ASSERT_TRUE(d2.OpenFile(Write(BuildPng(rgb))));
  EXPECT_FALSE(kelm::DecodePng8(&d2, &image8, nullptr));
  ASSERT_TRUE(kelm::DecodePng32(&d2, &image32, nullptr));
  EXPECT_EQ(image32.PixelGet(0, 0), (kelm::TBpp32{3, 2, 1, 255}));

  // A white page leaves every cell of the density image flat.
  PngSpec white;
  white.width = 200;
  white.height = 140;
  for (uint32_t y = 0; y < white.height; ++y) {
    white.raw.push_back(0);
    white.raw.insert(white.raw.end(), white.width, 255);
  }
  kelm::CPngDecoder d3;
  ASSERT_TRUE(d3.OpenFile(Write(BuildPng(white))));
  ASSERT_TRUE(kelm::DecodePng8(&d3, &image8, nullptr));
  for (int c = 0; c < 2; ++c) {
    for (int r = 0; r < 2; ++r) EXPECT_FALSE(HasTile(image8, c, r));
  }
}

TEST_F(FormatHandmadeTest, PngTransparencyChunksInColourNotInDensity) {
  using kelm::TBpp32;
  struct Case {
    const char* what;
    PngSpec spec;  // one row of three pixels
    TBpp32 want[3];
    uint8_t density[3];  // the 8-bit decode, for grey files
  } cases[] = {
      // The key is compared at 16 bits: 0x1235 keeps its high byte but stays opaque.
      {"16-bit grey key", {3, 1, 16, 0, {}, {0x12, 0x34}, {0, 0x12, 0x34, 0x12, 0x35, 0xFF, 0xFF}},
       {{0x12, 0x12, 0x12, 0}, {0x12, 0x12, 0x12, 255}, {255, 255, 255, 255}}, {0xED, 0xED, 0}},
      {"2-bit grey key", {3, 1, 2, 0, {}, {0, 1}, {0, 0b01'10'11'00}},
       {{85, 85, 85, 0}, {170, 170, 170, 255}, {255, 255, 255, 255}}, {170, 85, 0}},
      {"RGB key", {3, 1, 8, 2, {}, {0, 1, 0, 2, 0, 3}, {0, 1, 2, 3, 1, 2, 4, 1, 2, 3}},
       {{3, 2, 1, 0}, {4, 2, 1, 255}, {3, 2, 1, 0}}, {}},
      // Entries past the chunk stay opaque.
      {"palette alphas", {3, 1, 8, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}, {0, 0, 1, 2}},
       {{30, 20, 10, 0}, {60, 50, 40, 128}, {90, 80, 70, 255}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = BuildPng(c.spec);
    kelm::CPngDecoder d;
    ASSERT_TRUE(d.OpenBuffer(b.data(), int(b.size())));
    kelm::CImage32 image;
    ASSERT_TRUE(kelm::DecodePng32(&d, &image, nullptr));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.PixelGet(x, 0), c.want[x]) << x;
    if (c.spec.colorType != 0) continue;
    kelm::CPngDecoder d8;
    ASSERT_TRUE(d8.OpenBuffer(b.data(), int(b.size())));
    kelm::CImage8 image8;
    ASSERT_TRUE(kelm::DecodePng8(&d8, &image8, nullptr));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image8.PixelGet(x, 0).v, c.density[x]) << x;
  }
}

TEST_F(FormatHandmadeTest, MalformedPngIsRefused) {
  PngSpec grey;
  grey.width = 4;
  grey.height = 3;
  for (int y = 0; y < 3; ++y) grey.raw.insert(grey.raw.end(), {0, 1, 2, 3, uint8_t(y)});
  PngSpec pal = grey;
  pal.colorType = 3;
  pal.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes base = BuildPng(grey);
  const Bytes basePal = BuildPng(pal);
  struct Case {
    const char* what;
    const Bytes* from;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"no signature", &base, [](Bytes& b) { b[1] = 'Q'; }},
      {"shorter than the signature", &base, [](Bytes& b) { CutAt(b, 5); }},
      {"ends in IHDR", &base, [](Bytes& b) { CutAt(b, 20); }},
      {"IHDR CRC", &base, [](Bytes& b) { b[ChunkData(b, "IHDR") + 13] ^= 1; }},
      {"width 0", &base,
       [](Bytes& b) {
         Put32BE(b, ChunkData(b, "IHDR"), 0);
         FixCrc(b, "IHDR");
       }},
      {"width beyond the cap", &base,
       [](Bytes& b) {
         Put32BE(b, ChunkData(b, "IHDR"), 1u << 20);
         FixCrc(b, "IHDR");
       }},
      {"pixels beyond the cap", &base,
       [](Bytes& b) {
         Put32BE(b, ChunkData(b, "IHDR"), 100000);
         Put32BE(b, ChunkData(b, "IHDR") + 4, 100000);
         FixCrc(b, "IHDR");
       }},
      {"height 2^31", &base,
       [](Bytes& b) {
         Put32BE(b, ChunkData(b, "IHDR") + 4, 0x80000000u);
         FixCrc(b, "IHDR");
       }},
      {"bit depth 3", &base,
       [](Bytes& b) {
         b[ChunkData(b, "IHDR") + 8] = 3;
         FixCrc(b, "IHDR");
       }},
      {"height larger than the data", &base,
       [](Bytes& b) {
         Put32BE(b, ChunkData(b, "IHDR") + 4, 3000);
         FixCrc(b, "IHDR");
       }},
      {"IDAT CRC", &base, [](Bytes& b) { b[ChunkData(b, "IDAT") + 3] ^= 0x40; }},
      {"IDAT not zlib", &base,
       [](Bytes& b) {
         b[ChunkData(b, "IDAT")] = 0xFF;
         b[ChunkData(b, "IDAT") + 1] = 0xFF;
         FixCrc(b, "IDAT");
       }},
      {"file ends in IDAT", &base, [](Bytes& b) { CutAt(b, ChunkData(b, "IDAT") + 4); }},
      {"IDAT length past the end", &base,
       [](Bytes& b) { Put32BE(b, ChunkData(b, "IDAT") - 8, 0x7FFFFF00u); }},
      {"bad filter type", &base,
       [](Bytes& b) {
         // Rebuilt with filter byte 9 on the first row.
         PngSpec s;
         s.width = 4;
         s.height = 3;
         for (int y = 0; y < 3; ++y)
           s.raw.insert(s.raw.end(), {uint8_t(y == 0 ? 9 : 0), 1, 2, 3, 4});
         b = BuildPng(s);
       }},
      {"palette image without PLTE", &basePal,
       [](Bytes& b) {
         const size_t plte = ChunkData(b, "PLTE") - 8;
         b.erase(b.begin() + long(plte), b.begin() + long(plte + 12 + 12));
       }},
      {"PLTE of 300 colours", &basePal,
       [](Bytes& b) {
         const size_t plte = ChunkData(b, "PLTE") - 8;
         b.erase(b.begin() + long(plte), b.begin() + long(plte + 12 + 12));
         Bytes big;
         Chunk(big, "PLTE", Bytes(900, 7));
         b.insert(b.begin() + long(plte), big.begin(), big.end());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = *c.from;
    c.change(b);
    const std::wstring path = Write(b);
    // From the file and from memory, into tiled and plain images.
    for (int way = 0; way < 4; ++way) {
      SCOPED_TRACE(way);
      const bool memory = way & 1;
      kelm::CPngDecoder d;
      bool ok = memory ? d.OpenBuffer(b.data(), int(b.size())) : d.OpenFile(path);
      if (ok) {
        if (way < 2) {
          Tile8 image8;
          Tile32 image32;
          ok = d.Decode8() ? kelm::DecodePng8(&d, &image8, nullptr)
                           : kelm::DecodePng32(&d, &image32, nullptr);
        } else {
          kelm::CImage8 image8;
          kelm::CImage32 image32;
          ok = d.Decode8() ? kelm::DecodePng8(&d, &image8, nullptr)
                           : kelm::DecodePng32(&d, &image32, nullptr);
        }
        // Refused by libpng itself, through our handler.
        if (!ok) {
          EXPECT_STRNE(d.ErrorText(), "");
        }
      }
      EXPECT_FALSE(ok);
    }
  }
  // A buffer too short for the signature, or one that holds less than its chunks announce.
  for (int n = 0; n <= 8; ++n) {
    kelm::CPngDecoder d;
    Bytes b = base;
    EXPECT_FALSE(d.OpenBuffer(b.data(), n)) << n;
  }
  for (size_t n : {size_t{20}, base.size() - 30, base.size() - 13}) {
    SCOPED_TRACE(n);
    Bytes b = base;
    kelm::CPngDecoder d;
    Tile8 image8;
    EXPECT_FALSE(d.OpenBuffer(b.data(), int(n)) && kelm::DecodePng8(&d, &image8, nullptr));
  }
  {
    kelm::CPngDecoder d;
    EXPECT_FALSE(d.OpenBuffer(nullptr, 100));
  }
  // The sound files are read.
  for (const Bytes* b : {&base, &basePal}) {
    kelm::CPngDecoder d;
    Tile32 image32;
    ASSERT_TRUE(d.OpenFile(Write(*b)));
    EXPECT_TRUE(kelm::DecodePng32(&d, &image32, nullptr));
  }
  kelm::CPngDecoder d;
  EXPECT_FALSE(d.OpenFile(folder_->Wide("missing")));
}

}  // namespace
