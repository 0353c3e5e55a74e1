// The TIFF reader on files written by libtiff's own tools (tiff_oracle.py): every compression,
// big-endian, alpha, 16-bit, grey, palette, bilevel, tiles, separate planes, CMYK, JPEG and the
// orientations, each compared pixel for pixel with libtiff's own decode (tiff2rgba). Files of
// direct samples are also compared with the straight pixels their stored samples stand for,
// which libtiff's premultiplied decode cannot show under low alpha.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "format_files.h"
#include "kelm/format/open_tiff.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace format_test;

// tiff2rgba's rows: 8-bit RGBA, alpha premultiplied.
using LibtiffDecode = OracleDecode;

class TiffLibtiffOracleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new TempFolder("tiff_libtiff_oracle"); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    files_.clear();
  }

  static bool Tools() {
    namespace deps = velmio::testing_deps;
    if (!velmio::testing_python::PythonHas({"PIL"})) return false;
    if (!deps::Have("imagemagick", deps::HaveProgram("convert"))) return false;
    return deps::Have("libtiff-tools", deps::HaveProgram("tiffcp") && deps::HaveProgram("tiff2rgba") &&
                                           deps::HaveProgram("tiffinfo") && deps::HaveProgram("tiffset") &&
                                           deps::HaveProgram("raw2tiff"));
  }

  static void Make() { RunOracleScript("tiff_oracle.py", "", *folder_, &files_); }

  static TempFolder* folder_;
  static std::map<std::string, LibtiffDecode> files_;
};

TempFolder* TiffLibtiffOracleTest::folder_ = nullptr;
std::map<std::string, LibtiffDecode> TiffLibtiffOracleTest::files_;

// Premultiplied as libtiff's RGBA interface premultiplies: (a * v + 127) / 255.
uint8_t LibtiffPremultiply(uint8_t v, uint8_t a) { return uint8_t((a * v + 127) / 255); }

// What libtiff's RGBA decode shows for each pixel our images hold, as R, G, B, A.
std::array<uint8_t, 4> Shown(kelm::TBpp32 p) {
  return {LibtiffPremultiply(p.r, p.a), LibtiffPremultiply(p.g, p.a), LibtiffPremultiply(p.b, p.a), p.a};
}
std::array<uint8_t, 4> Shown(kelm::TBpp8 d) {
  const uint8_t v = uint8_t(255 - d.v);  // a density is ink: light values are low
  return {v, v, v, 255};
}
std::array<uint8_t, 4> Shown(kelm::TBpp1 b) {
  const uint8_t v = b.v != 0 ? 0 : 255;
  return {v, v, v, 255};
}

// The first pixel that differs, empty when all agree.
template <class Image>
std::string Differs(const Image& image, const LibtiffDecode& d) {
  if (image.Width() != d.width || image.Height() != d.height) return "size differs";
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const uint8_t* e = &d.rgba[(size_t(y) * d.width + x) * 4];
      const std::array<uint8_t, 4> got = Shown(image.PixelGet(x, y));
      if (got != std::array<uint8_t, 4>{e[0], e[1], e[2], e[3]}) {
        std::ostringstream s;
        s << "pixel (" << x << ", " << y << "): ours " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
          << "," << int(got[3]) << " libtiff " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]) << ","
          << int(e[3]);
        return s.str();
      }
    }
  return "";
}

// The first pixel that is not the straight R, G, B, A the file's samples stand for, empty when
// all are.
template <class Image>
std::string DiffersFromExact(const Image& image, const Bytes& exact) {
  if (exact.size() != size_t(image.Width()) * size_t(image.Height()) * 4) return "exact size differs";
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t* e = &exact[(size_t(y) * size_t(image.Width()) + size_t(x)) * 4];
      const kelm::TBpp32 p = image.PixelGet(x, y);
      if (p.r != e[0] || p.g != e[1] || p.b != e[2] || p.a != e[3]) {
        std::ostringstream s;
        s << "pixel (" << x << ", " << y << "): ours " << int(p.r) << "," << int(p.g) << "," << int(p.b) << ","
          << int(p.a) << " stored " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]) << "," << int(e[3]);
        return s.str();
      }
    }
  return "";
}

// Into plain or tiled images: the depth, and the image of that depth compared; colour images
// also with the exact pixels when the file has them.
template <class I32, class I8, class I1>
void ReadAndCompare(const std::wstring& path, int depth, const LibtiffDecode& d, const Bytes& exact) {
  I32 image32;
  I8 image8;
  I1 image1;
  int got = -1, dpi = -1;
  kelm::TTiffError error;
  ASSERT_TRUE(kelm::OpenTiff(&image32, &image8, &image1, &got, &dpi, path, nullptr, &error))
      << int(error.refusal) << " " << error.detail;
  EXPECT_EQ(error.refusal, kelm::TTiffRefusal::kNone);
  ASSERT_EQ(got, depth);
  // Only the image of the file's depth is filled (a plain image starts at 1 x 1, a tiled one empty).
  const int untouched = image32.Width() == 0 || image8.Width() == 0 || image1.Width() == 0 ? 0 : 1;
  EXPECT_EQ(image32.Width(), depth == 24 || depth == 32 ? d.width : untouched);
  EXPECT_EQ(image8.Width(), depth == 8 ? d.width : untouched);
  EXPECT_EQ(image1.Width(), depth == 1 ? d.width : untouched);
  if (depth == 24) {
    bool opaque = true;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) opaque = opaque && image32.PixelGet(x, y).a == 255;
    EXPECT_TRUE(opaque);
  }
  EXPECT_EQ(depth == 8 ? Differs(image8, d) : depth == 1 ? Differs(image1, d) : Differs(image32, d), "");
  if (!exact.empty()) {
    EXPECT_EQ(DiffersFromExact(image32, exact), "");
  }
}

TEST_F(TiffLibtiffOracleTest, FilesOfLibtiffsToolsOpenAsLibtiffDecodesThem) {
  if (!Tools()) return;
  ASSERT_NO_FATAL_FAILURE(Make());
  // The depth each source gives; the rewrites keep it.
  const std::map<std::string, int> depths = {
      {"rgb8", 24},  {"rgba8", 32},  {"grey8", 8},   {"pal8", 24},    {"bw", 1},
      {"grey16", 8}, {"rgb16", 24}, {"rgba16", 32}, {"greyaw8", 32}, {"cmyk", 24},
  };
  ASSERT_GE(files_.size(), 69u);
  int exactFiles = 0;
  for (const auto& [name, decode] : files_) {
    SCOPED_TRACE(name);
    const int depth = depths.at(name.substr(0, name.find('_')));
    const std::wstring path = folder_->Wide(name + ".tif");
    const Bytes exact = folder_->Read(name + ".exact");
    exactFiles += exact.empty() ? 0 : 1;
    ReadAndCompare<Tile32, Tile8, Tile1>(path, depth, decode, exact);
    ReadAndCompare<kelm::CImage32, kelm::CImage8, kelm::CImage1>(path, depth, decode, exact);
  }
  EXPECT_GE(exactFiles, 40);
}

// Separate planes, in one strip or several a plane, in tiles, big-endian, with and without alpha
// (colour kept under alpha 0 and 1, 16 bits narrowed from values near those), and white-is-zero
// grey with alpha: each gives exactly the pixels of its samples, as its interleaved forms do.
TEST_F(TiffLibtiffOracleTest, SeparatePlanesGiveTheInterleavedPixels) {
  if (!Tools()) return;
  if (files_.empty()) {
    ASSERT_NO_FATAL_FAILURE(Make());
  }
  const struct {
    const char* planes;
    const char* interleaved;
    bool alpha;
  } cases[] = {
      {"rgb8_planes", "rgb8_none", false},
      {"rgb8_planes_strips", "rgb8_lzw", false},
      {"rgba8_planes", "rgba8_none", true},
      {"rgba8_planes_strips", "rgba8_zip", true},
      {"rgba8_planes_tiles", "rgba8_tiles", true},
      {"rgba8_planes_be", "rgba8_be", true},
      {"rgb16_planes", "rgb16_none", false},
      {"rgb16_planes_tiles", "rgb16_zip", false},
      {"rgba16_planes", "rgba16_none", true},
      {"rgba16_planes_zip", "rgba16_zip", true},
      {"rgba16_planes_tiles", "rgba16_lzw", true},
      {"rgba16_planes_tiles_zip", "rgba16_packbits", true},
      {"rgba16_planes_be", "rgba16_be", true},
      {"greyaw8_planes", "greyaw8_none", true},
      {"greyaw8_planes_tiles", "greyaw8_lzw", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planes);
    ASSERT_EQ(files_.count(c.planes), 1u);
    const Bytes exact = folder_->Read(std::string(c.planes) + ".exact");
    ASSERT_EQ(exact, folder_->Read(std::string(c.interleaved) + ".exact"));
    kelm::CImage32 planar, interleaved;
    kelm::CImage8 image8;
    kelm::CImage1 image1;
    int depth = -1, dpi = -1;
    kelm::TTiffError error;
    ASSERT_TRUE(kelm::OpenTiff(&planar, &image8, &image1, &depth, &dpi, folder_->Wide(std::string(c.planes) + ".tif"),
                               nullptr, &error))
        << error.detail;
    ASSERT_TRUE(kelm::OpenTiff(&interleaved, &image8, &image1, &depth, &dpi,
                               folder_->Wide(std::string(c.interleaved) + ".tif"), nullptr, &error))
        << error.detail;
    EXPECT_EQ(DiffersFromExact(planar, exact), "");
    EXPECT_EQ(DiffersFromExact(interleaved, exact), "");
    // Alpha 0 and 1 in the first rows, the colour under them not lost.
    int clear = 0, faint = 0, colourUnderClear = 0;
    for (int x = 0; x < planar.Width(); ++x) {
      const kelm::TBpp32 p = planar.PixelGet(x, 0);
      clear += p.a == 0 ? 1 : 0;
      faint += p.a == 1 ? 1 : 0;
      colourUnderClear += p.a == 0 && (p.r | p.g | p.b) != 0 ? 1 : 0;
    }
    if (c.alpha) {
      EXPECT_GT(clear, 10);
      EXPECT_GT(faint, 10);
      EXPECT_GT(colourUnderClear, 10);
    }
  }
}

// Pixel bytes overwritten inside the compressed strips: LZW and deflate notice and the file is
// refused as damaged, with libtiff's own words; fax and JPEG codes take the bytes as other
// pixels (libtiff only warns), and the file opens. Cut before its directory, every file is
// refused as damaged.
TEST_F(TiffLibtiffOracleTest, DamagedPixelDataAndCutFiles) {
  if (!Tools()) return;
  if (files_.empty()) {
    ASSERT_NO_FATAL_FAILURE(Make());
  }
  const struct {
    const char* name;
    bool refused;
  } cases[] = {{"rgb8_lzw", true}, {"grey16_zip", true}, {"rgb8_tiles", true}, {"bw_g4", false}, {"rgb8_jpeg", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = folder_->Read(std::string(c.name) + ".tif");
    ASSERT_GT(b.size(), 400u);
    // tiffcp writes the directory after the pixels: the second half of the pixel bytes is
    // overwritten, the directory kept.
    const uint32_t dir = Get32(b, 4);
    ASSERT_LT(dir, b.size());
    std::fill(b.begin() + 8 + std::ptrdiff_t(dir - 8) / 2, b.begin() + std::ptrdiff_t(dir), uint8_t(0xFF));
    Tile32 image32;
    Tile8 image8;
    Tile1 image1;
    int depth = -1, dpi = -1;
    kelm::TTiffError error;
    const std::wstring path = folder_->Write(std::string(c.name) + "_broken.tif", b);
    EXPECT_EQ(kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi, path, nullptr, &error), !c.refused);
    EXPECT_EQ(error.refusal, c.refused ? kelm::TTiffRefusal::kDamaged : kelm::TTiffRefusal::kNone);
    EXPECT_EQ(error.detail.empty(), !c.refused) << error.detail;
    if (c.refused) {
      EXPECT_EQ(depth, 0);
    }
    CutAt(b, dir);
    const std::wstring cut = folder_->Write(std::string(c.name) + "_cut.tif", b);
    EXPECT_FALSE(kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi, cut, nullptr, &error));
    EXPECT_EQ(error.refusal, kelm::TTiffRefusal::kDamaged);
    EXPECT_FALSE(error.detail.empty());
  }
}

}  // namespace
