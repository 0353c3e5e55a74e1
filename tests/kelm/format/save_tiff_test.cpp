// The TIFF writers: the fixed directory byte by byte, the worked files, plain and tiled sources
// giving the same bytes without allocating absent tiles, libtiff's tools and Pillow reading the
// files, our reader reading them back into plain and tiled images, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/file.h"
#include "kelm/format/open_tiff.h"
#include "kelm/format/save_tiff.h"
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

// A plain image of 0 pixels: a new plain image's block holds whatever the allocator left there.
template <class Image, class Pixel>
Image TiffZeroImage(int width, int height, Pixel zero) {
  Image image(width, height);
  image.Fill(zero);
  return image;
}

uint16_t TiffGet16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct TiffWant {
  uint16_t tag, type;
  uint32_t count, value;
};

// The directory and value blocks of every depth.
TEST(SaveTiff, DirectoryOfEveryDepth) {
  struct Case {
    int depth, width, height, dpi;
    size_t fileSize;
    std::vector<TiffWant> entries;
  };
  const Case cases[] = {
      {24, 2, 1, 600, 174,
       {{256, 4, 1, 2}, {257, 4, 1, 1}, {258, 3, 3, 146}, {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, 168},
        {277, 3, 1, 3}, {279, 4, 1, 6}, {282, 5, 1, 152}, {283, 5, 1, 160}, {296, 3, 1, 2}}},
      {8, 3, 2, 350, 168,
       {{256, 4, 1, 3}, {257, 4, 1, 2}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 0}, {273, 4, 1, 162},
        {277, 3, 1, 1}, {279, 4, 1, 6}, {282, 5, 1, 146}, {283, 5, 1, 154}, {296, 3, 1, 2}}},
      {1, 9, 3, 72, 168,
       {{256, 4, 1, 9}, {257, 4, 1, 3}, {258, 3, 1, 1}, {259, 3, 1, 1}, {262, 3, 1, 0}, {273, 4, 1, 162},
        {277, 3, 1, 1}, {279, 4, 1, 6}, {282, 5, 1, 146}, {283, 5, 1, 154}, {296, 3, 1, 2}}},
  };
  TempFolder dir("save_tiff_dir");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::wstring path = dir.Wide("d.tif");
    bool ok = false;
    if (c.depth == 24) {
      ok = kelm::SaveTiff24(TiffZeroImage<CImage32>(c.width, c.height, TBpp32{}), c.dpi, path, nullptr);
    } else if (c.depth == 8) {
      ok = kelm::SaveTiff8(TiffZeroImage<CImage8>(c.width, c.height, TBpp8{}), c.dpi, path, nullptr);
    } else {
      ok = kelm::SaveTiff1(TiffZeroImage<CImage1>(c.width, c.height, TBpp1{}), c.dpi, path, nullptr);
    }
    ASSERT_TRUE(ok);
    const Bytes b = dir.Read("d.tif");
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ((Bytes{b[0], b[1]}), (Bytes{'I', 'I'}));
    EXPECT_EQ(TiffGet16(b, 2), 42);
    EXPECT_EQ(Get32(b, 4), 8u);
    ASSERT_EQ(TiffGet16(b, 8), 11);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const TiffWant& e = c.entries[i];
      const size_t at = 10 + i * 12;
      SCOPED_TRACE(e.tag);
      EXPECT_EQ(TiffGet16(b, at), e.tag);
      EXPECT_EQ(TiffGet16(b, at + 2), e.type);
      EXPECT_EQ(Get32(b, at + 4), e.count);
      EXPECT_EQ(Get32(b, at + 8), e.value);  // a SHORT with two zero bytes after it
    }
    EXPECT_EQ(Get32(b, 142), 0u);
    const size_t res = c.depth == 24 ? 152 : 146;
    if (c.depth == 24) {
      EXPECT_EQ((Bytes(b.begin() + 146, b.begin() + 152)), (Bytes{8, 0, 8, 0, 8, 0}));
    }
    for (size_t r : {res, res + 8}) {
      EXPECT_EQ(Get32(b, r), uint32_t(c.dpi));
      EXPECT_EQ(Get32(b, r + 4), 1u);
    }
  }
}

// Pixel rows worked by hand: RGB over white, densities as they are, ink as 1 with the leftmost
// pixel in the top bit.
TEST(SaveTiff, PixelRowsWorkedByHand) {
  TempFolder dir("save_tiff_rows");
  CImage32 rgb(2, 1);
  rgb.PixelSet(0, 0, TBpp32{0x99, 0x88, 0x77, 0});
  rgb.PixelSet(1, 0, TBpp32{0x30, 0x20, 0x10, 255});
  ASSERT_TRUE(kelm::SaveTiff24(rgb, 600, dir.Wide("c.tif"), nullptr));
  const Bytes c = dir.Read("c.tif");
  ASSERT_EQ(c.size(), 174u);
  EXPECT_EQ((Bytes(c.begin() + 168, c.end())), (Bytes{0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30}));
  rgb.PixelSet(0, 0, TBpp32{0, 0, 255, 128});
  ASSERT_TRUE(kelm::SaveTiff24(rgb, 600, dir.Wide("c.tif"), nullptr));
  const Bytes half = dir.Read("c.tif");
  EXPECT_EQ((Bytes(half.begin() + 168, half.begin() + 171)), (Bytes{255, 127, 127}));

  CImage8 grey(3, 2);
  const uint8_t v[6] = {0, 1, 128, 200, 254, 255};
  for (int i = 0; i < 6; ++i) grey.PixelSet(i % 3, i / 3, TBpp8{v[i]});
  ASSERT_TRUE(kelm::SaveTiff8(grey, 350, dir.Wide("g.tif"), nullptr));
  const Bytes g = dir.Read("g.tif");
  EXPECT_EQ((Bytes(g.begin() + 162, g.end())), Bytes(v, v + 6));

  CImage1 ink(9, 2);
  ink.Fill(TBpp1{0});
  ink.PixelSet(0, 0, TBpp1{1});
  ink.PixelSet(8, 1, TBpp1{1});
  ink.PixelSet(1, 1, TBpp1{1});
  ASSERT_TRUE(kelm::SaveTiff1(ink, 600, dir.Wide("i.tif"), nullptr));
  const Bytes i = dir.Read("i.tif");
  EXPECT_EQ((Bytes(i.begin() + 162, i.end())), (Bytes{0x80, 0x00, 0x40, 0x80}));
}

// Random pictures of every depth in plain and tiled images, with some cells left absent.
struct TiffSources {
  CImage32 plain32;
  CImage8 plain8;
  CImage1 plain1;
  Tile32 tiled32;
  Tile8 tiled8;
  Tile1 tiled1;

  TiffSources(int w, int h, uint32_t seed) : plain32(w, h), plain8(w, h), plain1(w, h) {
    std::mt19937 rng(seed);
    tiled32.Resize(w, h);
    tiled8.Resize(w, h);
    tiled1.Resize(w, h);
    plain32.Fill(TBpp32{});
    plain8.Fill(TBpp8{0});
    plain1.Fill(TBpp1{0});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= 128 && y >= 128) continue;  // the bottom-right cell stays absent
        const TBpp32 c = TBpp32::FromValue(rng());
        const TBpp8 v{uint8_t(rng())};
        const TBpp1 b{uint8_t(rng() & 1)};
        plain32.PixelSet(x, y, c);
        tiled32.PixelSet(x, y, c);
        plain8.PixelSet(x, y, v);
        tiled8.PixelSet(x, y, v);
        plain1.PixelSet(x, y, b);
        tiled1.PixelSet(x, y, b);
      }
  }
};

TEST(SaveTiff, TiledAndPlainGiveTheSameFileAndReadBack) {
  TempFolder dir("save_tiff_tiled");
  TiffSources s(133, 131, 5);
  ASSERT_EQ(s.tiled8.Tile(1, 1), nullptr);
  ASSERT_TRUE(kelm::SaveTiff24(s.plain32, 300, dir.Wide("p24.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff24(s.tiled32, 300, dir.Wide("t24.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff8(s.plain8, 300, dir.Wide("p8.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff8(s.tiled8, 300, dir.Wide("t8.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff1(s.plain1, 300, dir.Wide("p1.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff1(s.tiled1, 300, dir.Wide("t1.tif"), nullptr));
  EXPECT_EQ(dir.Read("p24.tif"), dir.Read("t24.tif"));
  EXPECT_EQ(dir.Read("p8.tif"), dir.Read("t8.tif"));
  EXPECT_EQ(dir.Read("p1.tif"), dir.Read("t1.tif"));
  // Writing allocated no absent tile.
  EXPECT_EQ(s.tiled32.Tile(1, 1), nullptr);
  EXPECT_EQ(s.tiled8.Tile(1, 1), nullptr);
  EXPECT_EQ(s.tiled1.Tile(1, 1), nullptr);

  // Back through our reader, into plain images: the same densities and ink, the colour over
  // white, the dpi given.
  struct Case {
    const char* file;
    int depth;
  };
  for (const Case& c : {Case{"t24.tif", 24}, Case{"t8.tif", 8}, Case{"t1.tif", 1}}) {
    SCOPED_TRACE(c.file);
    CImage32 i32;
    CImage8 i8;
    CImage1 i1;
    int depth = -1, dpi = 0;
    ASSERT_TRUE(kelm::OpenTiff(&i32, &i8, &i1, &depth, &dpi, dir.Wide(c.file), nullptr));
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(dpi, 300);
    int bad = 0;
    for (int y = 0; y < 131; ++y)
      for (int x = 0; x < 133; ++x) {
        if (c.depth == 8) {
          bad += i8.PixelGet(x, y).v != s.plain8.PixelGet(x, y).v;
        } else if (c.depth == 1) {
          bad += (i1.PixelGet(x, y).v & 1) != (s.plain1.PixelGet(x, y).v & 1);
        } else {
          const TBpp32 p = s.plain32.PixelGet(x, y), q = i32.PixelGet(x, y);
          const auto white = [&](uint8_t v) { return uint8_t(kelm::Div255(255u * (255u - p.a) + uint32_t{v} * p.a)); };
          bad += q.r != white(p.r) || q.g != white(p.g) || q.b != white(p.b) || q.a != 255;
        }
      }
    EXPECT_EQ(bad, 0);
  }
}

std::string TiffCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// libtiff's tools accept the files without a word, tiffcp copies them to the same pixels, and
// Pillow reads the pixels and the resolution we wrote.
TEST(SaveTiff, LibtiffAndPillowReadTheFiles) {
  VELMIO_REQUIRE_PACKAGE("libtiff-tools", velmio::testing_deps::HaveProgram("tiffdump"));
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  TempFolder dir("save_tiff_tools");
  TiffSources s(133, 131, 9);
  ASSERT_TRUE(kelm::SaveTiff24(s.tiled32, 350, dir.Wide("c.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff8(s.tiled8, 350, dir.Wide("g.tif"), nullptr));
  ASSERT_TRUE(kelm::SaveTiff1(s.tiled1, 350, dir.Wide("i.tif"), nullptr));
  for (const char* name : {"c.tif", "g.tif", "i.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Utf8(name);
    const std::string dump = TiffCommand("tiffdump " + path);
    // One line per entry after the file name, the header and the directory line.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3 + 11) << dump;
    for (const char* tag : {"ImageWidth (256)", "ImageLength (257)", "BitsPerSample (258)", "Compression (259)",
                            "Photometric (262)", "StripOffsets (273)", "SamplesPerPixel (277)",
                            "StripByteCounts (279)", "XResolution (282)", "YResolution (283)",
                            "ResolutionUnit (296)"})
      EXPECT_NE(dump.find(tag), std::string::npos) << tag;
    const std::string info = TiffCommand("tiffinfo -D " + path);
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_EQ(info.find("arning"), std::string::npos) << info;
    ASSERT_EQ(TiffCommand("tiffcp -c none -r 7 " + path + " " + path + ".cp.tif"), "");
    std::string out;
    const std::string script = "from PIL import Image\n"
                               "a = Image.open('" + path + "')\nb = Image.open('" + path + ".cp.tif')\n"
                               "print(a.mode, a.size[0], a.size[1], int(a.info['dpi'][0]), "
                               "a.tobytes() == b.tobytes())\n"
                               "print(a.convert('L').tobytes().hex() if a.mode == '1' else a.tobytes().hex())\n";
    ASSERT_TRUE(velmio::testing_python::RunPython(script, &out));
    std::istringstream in(out);
    std::string mode, same, hex;
    int w = 0, h = 0, dpi = 0;
    in >> mode >> w >> h >> dpi >> same >> hex;
    EXPECT_EQ(w, 133);
    EXPECT_EQ(h, 131);
    EXPECT_EQ(dpi, 350);
    EXPECT_EQ(same, "True");
    const size_t channels = mode == "RGB" ? 3 : 1;
    ASSERT_EQ(hex.size(), 133u * 131u * channels * 2);
    int bad = 0;
    for (int y = 0; y < 131; ++y)
      for (int x = 0; x < 133; ++x) {
        const size_t at = (size_t(y) * 133 + x) * channels * 2;
        const auto byte = [&](size_t k) { return std::stoi(hex.substr(at + k * 2, 2), nullptr, 16); };
        if (name[0] == 'c') {
          const TBpp32 p = s.plain32.PixelGet(x, y);
          const auto white = [&](uint8_t v) { return int(kelm::Div255(255u * (255u - p.a) + uint32_t{v} * p.a)); };
          bad += byte(0) != white(p.r) || byte(1) != white(p.g) || byte(2) != white(p.b);
        } else if (name[0] == 'g') {
          // White is zero: Pillow shows density d as 255 - d.
          bad += byte(0) != 255 - s.plain8.PixelGet(x, y).v;
        } else {
          bad += byte(0) != ((s.plain1.PixelGet(x, y).v & 1) ? 0 : 255);
        }
      }
    EXPECT_EQ(bad, 0) << mode;
  }
}

TEST(SaveTiff, AFailedSaveAnswersFalseAndLeavesThePathAlone) {
  TempFolder dir("save_tiff_fail");
  const CImage8 im(4, 4);
  EXPECT_FALSE(kelm::SaveTiff8(im, 600, dir.Wide("missing/x.tif"), nullptr));
  std::filesystem::create_directory(dir.Path("taken.tif"));
  std::filesystem::create_directory(dir.Path("taken.tif") / "inside");
  EXPECT_FALSE(kelm::SaveTiff24(TiffZeroImage<CImage32>(3, 3, TBpp32{}), 600, dir.Wide("taken.tif"), nullptr));
  EXPECT_FALSE(kelm::SaveTiff1(CImage1(3, 3), 600, dir.Wide("taken.tif"), nullptr));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"taken.tif"});
}

// A write that falls short, or a sync or rename that fails, answers false and leaves what stood
// at the path: for every writer of this folder that goes through the replacement file.
TEST(SaveTiff, ShortWritesAndFailedSyncsAnswerFalse) {
  struct Case {
    const char* name;
    kelm::TFileHook hook;
  };
  const Case cases[] = {
      {"rows fall short", [](kelm::TFileStep step, int64_t length) { return step != kelm::TFileStep::kWrite || length < 100; }},
      {"sync fails", [](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kSync; }},
      {"rename fails", [](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kRename; }},
  };
  TempFolder dir("save_tiff_short");
  const CImage32 c = TiffZeroImage<CImage32>(64, 4, TBpp32{});
  const CImage8 g = TiffZeroImage<CImage8>(200, 4, TBpp8{});
  const CImage1 i = TiffZeroImage<CImage1>(900, 4, TBpp1{});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dir.Write("old.tif", Bytes{1, 2, 3});
    const kelm::TFileHook saved = kelm::NSetFileHook(k.hook);
    const bool ok24 = kelm::SaveTiff24(c, 600, dir.Wide("old.tif"), nullptr);
    const bool ok8 = kelm::SaveTiff8(g, 600, dir.Wide("old.tif"), nullptr);
    const bool ok1 = kelm::SaveTiff1(i, 600, dir.Wide("old.tif"), nullptr);
    kelm::NSetFileHook(saved);
    EXPECT_FALSE(ok24);
    EXPECT_FALSE(ok8);
    EXPECT_FALSE(ok1);
    EXPECT_EQ(dir.Read("old.tif"), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"old.tif"});
  }
}

}  // namespace
}  // namespace format_test
