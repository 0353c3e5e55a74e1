// The readers against files made by other programs (Pillow, ImageMagick, tiffcp) and checked by
// pngcheck and tiffinfo, compared pixel for pixel with Pillow's decode (format_oracle.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "format_files.h"
#include "kelm/format/dib_decode.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/pixel_convert.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace format_test;

struct Expected {
  int width = 0, height = 0;
  Bytes rgba;  // Pillow's decode, transparency chunks not applied
  kelm::TBpp32 At(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return kelm::TBpp32{p[2], p[1], p[0], p[3]};
  }
};

class FormatOracleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new TempFolder("format_oracle"); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    files_.clear();
  }

  // Whether the oracle's programs for one kind are installed; a missing package is reported.
  static bool Tools(const std::string& kind) {
    namespace deps = velmio::testing_deps;
    if (!velmio::testing_python::PythonHas({"PIL"})) return false;
    if (!deps::Have("imagemagick", deps::HaveProgram("convert"))) return false;
    if (kind == "png") return deps::Have("pngcheck", deps::HaveProgram("pngcheck"));
    if (kind == "tif")
      return deps::Have("libtiff-tools", deps::HaveProgram("tiffcp") && deps::HaveProgram("tiffinfo"));
    return true;
  }

  // Makes the files of one kind (png, tif or bmp) and reads Pillow's decodes. A tool that fails
  // fails here: the oracle exits non-zero.
  static void Make(const std::string& kind) {
    std::map<std::string, OracleDecode> made;
    RunOracleScript("format_oracle.py", kind, *folder_, &made);
    for (auto& [name, d] : made) files_[name] = Expected{d.width, d.height, std::move(d.rgba)};
  }

  static const Expected& File(const std::string& name) {
    static const Expected none;
    auto it = files_.find(name);
    EXPECT_NE(it, files_.end()) << name << " was not made";
    return it != files_.end() ? it->second : none;
  }
  static std::wstring Wide(const std::string& name) { return folder_->Wide(name); }


 public:
  // First mismatch as text, empty when every pixel agrees.
  template <class Image, class Want>
  static std::string Compare(const Image& image, const Expected& e, Want want) {
    if (image.Width() != e.width || image.Height() != e.height) return "size differs";
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        const auto got = image.PixelGet(x, y);
        const auto exp = want(e.At(x, y));
        if (!(got == exp)) {
          std::ostringstream s;
          s << "pixel (" << x << ", " << y << ")";
          return s.str();
        }
      }
    }
    return "";
  }


 protected:
  static TempFolder* folder_;
  static std::map<std::string, Expected> files_;
};

TempFolder* FormatOracleTest::folder_ = nullptr;
std::map<std::string, Expected> FormatOracleTest::files_;

kelm::TBpp32 Same(kelm::TBpp32 c) { return c; }
kelm::TBpp32 Opaque(kelm::TBpp32 c) { return kelm::TBpp32{c.b, c.g, c.r, 255}; }
// Light values are low densities.
kelm::TBpp8 Density(kelm::TBpp32 c) { return kelm::TBpp8{uint8_t(255 - kelm::ARGB2Y2(c))}; }
kelm::TBpp1 Ink(kelm::TBpp32 c) { return kelm::TBpp1{uint8_t(c.r == 0 ? 1 : 0)}; }

TEST_F(FormatOracleTest, PngOfEveryColourTypeAndDepth) {
  if (!Tools("png")) return;
  ASSERT_NO_FATAL_FAILURE(Make("png"));
  struct Case {
    const char* name;
    int bpp;  // what the decoder delivers a pixel
  };
  const Case cases[] = {
      {"png_g1", 8},      {"png_g2", 8},         {"png_g4", 8},          {"png_g8", 8},
      {"png_g8_trns", 8}, {"png_g16", 8},        {"png_ga8", 16},        {"png_ga16", 16},
      {"png_rgb8", 24},   {"png_rgb8_trns", 24}, {"png_rgb16", 24},      {"png_rgba8", 32},
      {"png_rgba16", 32}, {"png_p1", 8},         {"png_p2", 8},          {"png_p4", 8},
      {"png_p8", 8},      {"png_p8_trns", 8},    {"png_rgb8_adam7", 24}, {"png_g8_adam7", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected& e = File(c.name);
    const std::wstring path = Wide(std::string(c.name) + ".png");
    Bytes bytes = folder_->Read(std::string(c.name) + ".png");
    // From the file or from memory: the same header and the same pixels.
    for (bool memory : {false, true}) {
      SCOPED_TRACE(memory ? "memory" : "file");
      auto open = [&](kelm::CPngDecoder& d) {
        return memory ? d.OpenBuffer(bytes.data(), int(bytes.size())) : d.OpenFile(path);
      };
      {
        kelm::CPngDecoder d;
        ASSERT_TRUE(open(d));
        EXPECT_EQ(d.bpp, c.bpp);
        EXPECT_EQ(int(d.width), e.width);
        EXPECT_EQ(int(d.height), e.height);
        Tile32 image;
        ASSERT_TRUE(kelm::DecodePng32(&d, &image, nullptr));
        // Transparency chunks applied, as Pillow applies them.
        EXPECT_EQ(Compare(image, e, Same), "");
        // A decoder decodes once.
        EXPECT_FALSE(kelm::DecodePng32(&d, &image, nullptr));
      }
      {
        kelm::CPngDecoder d;
        ASSERT_TRUE(open(d));
        kelm::CImage32 plain;
        ASSERT_TRUE(kelm::DecodePng32(&d, &plain, nullptr));
        EXPECT_EQ(Compare(plain, e, Same), "");
      }
      kelm::CPngDecoder d;
      ASSERT_TRUE(open(d));
      Tile8 image8;
      // Grey and palette files deliver a byte a pixel and go to densities.
      ASSERT_EQ(kelm::DecodePng8(&d, &image8, nullptr), c.bpp == 8);
      if (c.bpp == 8) {
        EXPECT_EQ(Compare(image8, e, Density), "");
        EXPECT_EQ(d.Decode8(), std::string(c.name).find("png_p") != 0);
        kelm::CPngDecoder d2;
        ASSERT_TRUE(open(d2));
        kelm::CImage8 plain8;
        ASSERT_TRUE(kelm::DecodePng8(&d2, &plain8, nullptr));
        EXPECT_EQ(Compare(plain8, e, Density), "");
      } else {
        EXPECT_TRUE(d.Decode32());
      }
    }
  }
}

TEST_F(FormatOracleTest, TiffFromTiffcpInOneOrSeveralStrips) {
  if (!Tools("tif")) return;
  ASSERT_NO_FATAL_FAILURE(Make("tif"));
  struct Case {
    const char* name;
    int depth;
    int dpi;  // -1: the file has none
  };
  const Case cases[] = {
      {"tif_rgb_1strip", 24, 300}, {"tif_rgb_strips", 24, 72}, {"tif_grey_strips", 8, -1},
      {"tif_grey_white", 8, -1},   {"tif_bw_strips", 1, -1},   {"tif_bw_1strip", 1, -1},
      {"tif_rgba", 32, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected& e = File(c.name);
    Tile32 image32;
    Tile8 image8;
    Tile1 image1;
    int depth = -5, dpi = -1;
    ASSERT_TRUE(kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi,
                               Wide(std::string(c.name) + ".tif"), nullptr));
    EXPECT_EQ(depth, c.depth);
    EXPECT_TRUE(c.dpi < 0 || dpi == c.dpi) << dpi;
    // Only the image of the file's depth is filled.
    EXPECT_EQ(image32.Width(), c.depth == 24 || c.depth == 32 ? e.width : 0);
    EXPECT_EQ(image8.Width(), c.depth == 8 ? e.width : 0);
    EXPECT_EQ(image1.Width(), c.depth == 1 ? e.width : 0);
    std::string diff;
    if (c.depth == 24) diff = Compare(image32, e, Opaque);
    // Pillow's unassociated alpha, kept as it is stored.
    if (c.depth == 32) diff = Compare(image32, e, Same);
    if (c.depth == 8) diff = Compare(image8, e, Density);
    if (c.depth == 1) diff = Compare(image1, e, Ink);
    EXPECT_EQ(diff, "");
  }
}

enum OracleBmpReader { k24, k8Color, k8, k1 };

// One of the four readers into images of the given kinds (plain or tiled), compared with Pillow.
template <class I32, class I8, class I1>
bool ReadOracleBitmap(OracleBmpReader reader, const std::wstring& path, const Expected& e, int* dpi,
                      std::string* diff) {
  bool ok = false;
  switch (reader) {
    case k24:
    case k8Color: {
      I32 image;
      ok = reader == k24 ? kelm::OpenBitmap24(image, path, dpi, nullptr)
                         : kelm::OpenBitmap8Color(image, path, dpi, nullptr);
      if (ok) *diff = FormatOracleTest::Compare(image, e, Opaque);
      break;
    }
    case k8: {
      I8 image;
      ok = kelm::OpenBitmap8(image, path, dpi, nullptr);
      if (ok) *diff = FormatOracleTest::Compare(image, e, Density);
      break;
    }
    case k1: {
      I1 image;
      ok = kelm::OpenBitmap1(image, path, dpi, nullptr);
      if (ok) *diff = FormatOracleTest::Compare(image, e, Ink);
      break;
    }
  }
  return ok;
}

TEST_F(FormatOracleTest, BitmapsOfEveryHeaderAndRowOrder) {
  if (!Tools("bmp")) return;
  ASSERT_NO_FATAL_FAILURE(Make("bmp"));
  struct Case {
    const char* name;
    OracleBmpReader reader;
    bool ok;
  };
  const Case cases[] = {
      {"bmp_24", k24, true},
      {"bmp_v5_24", k24, true},
      {"bmp_td_24", k24, true},
      {"bmp_td_v5_24", k24, true},
      {"bmp_8c", k8Color, true},
      {"bmp_td_8c", k8Color, true},
      {"bmp_v5_8", k8Color, true},
      {"bmp_8c_cu0", k8Color, true},
      {"bmp_8g", k8, true},
      {"bmp_v5_8", k8, true},
      {"bmp_1", k1, true},
      {"bmp_1_wb", k1, true},
      {"bmp_td_1", k1, true},
      {"bmp_v4_1", k1, true},
      // Kinds none of the readers takes: refused, not misread.
      {"bmp_32", k24, false},
      {"bmp_4", k8Color, false},
      {"bmp_4", k1, false},
      {"bmp_rle8", k8Color, false},
      {"bmp_rle8", k8, false},
      {"bmp_rle4", k8Color, false},
      {"bmp_565", k24, false},
      {"bmp_os2_24", k24, false},
      {"bmp_os2_8", k8Color, false},
      {"bmp_24", k8, false},
      {"bmp_8c", k1, false},
  };
  for (const Case& c : cases) {
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(c.name + std::string(" reader ") + std::to_string(int(c.reader)) + (plain ? " plain" : " tiled"));
      const Expected& e = File(c.name);
      const std::wstring path = Wide(std::string(c.name) + ".bmp");
      int dpi = 0;
      std::string diff;
      const bool ok = plain ? ReadOracleBitmap<kelm::CImage32, kelm::CImage8, kelm::CImage1>(c.reader, path, e, &dpi, &diff)
                            : ReadOracleBitmap<Tile32, Tile8, Tile1>(c.reader, path, e, &dpi, &diff);
      ASSERT_EQ(ok, c.ok);
      EXPECT_EQ(diff, "");
      // Pillow wrote 300 dpi as 11811 pixels per metre.
      EXPECT_TRUE(std::string(c.name) != "bmp_24" || dpi == 300) << dpi;
    }
  }
}

// Every bitmap file the oracle makes, whatever its header, depth or packing, reads as Pillow's
// colours made opaque.
TEST_F(FormatOracleTest, AnyBitmapReadsAsPillowsOpaqueColours) {
  if (!Tools("bmp")) return;
  if (files_.count("bmp_rle4") == 0) {
    ASSERT_NO_FATAL_FAILURE(Make("bmp"));
  }
  int seen = 0;
  for (const auto& [name, e] : files_) {
    if (name.rfind("bmp_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++seen;
    kelm::CImage32 image;
    int dpi = 0;
    ASSERT_TRUE(kelm::OpenBitmapDIB(&image, Wide(name + ".bmp"), &dpi));
    EXPECT_EQ(Compare(image, e, Opaque), "");
    if (name == "bmp_24") {
      EXPECT_EQ(dpi, 300);
    }
  }
  EXPECT_GE(seen, 21);
}

}  // namespace
