// The negative and the levels against ImageMagick on RGBA pixels: its -negate is exact, its
// -level rounds where the table truncates, so levels agree within one step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelm/filter/table_filters.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

// Both sides exceed the tile size of 128, so the image spans four tiles. The 20800 pixels are also
// far more than the 768 that i / 3 needs to pass through all 256 levels.
constexpr int kMagickW = 160, kMagickH = 130;

// R, G, B, A bytes of a pixel sequence that visits every level of every channel.
std::vector<uint8_t> MagickBytes() {
  std::vector<uint8_t> v;
  for (int i = 0; i < kMagickW * kMagickH; ++i) {
    v.push_back(uint8_t(i));
    // An odd factor such as 7 or 13 visits all 256 byte values before repeating. Every fifth pixel
    // gets alpha 0, so fully transparent colours are compared too.
    v.push_back(uint8_t(i * 7 + 3));
    v.push_back(uint8_t(i / 3));
    v.push_back(uint8_t(i % 5 == 0 ? 0 : i * 13));
  }
  return v;
}

// Our filter on the bytes as a 32-bit tiled image, back as R, G, B, A bytes.
template <class Filter>
std::vector<uint8_t> OursOn(const std::vector<uint8_t>& rgba, Filter filter) {
  CImageTile<CImage32, 128> img;
  img.Resize(kMagickW, kMagickH);
  for (int i = 0; i < kMagickW * kMagickH; ++i) {
    const uint8_t* p = &rgba[size_t(i) * 4];
    // TBpp32 is filled in the order B, G, R, A while the bytes are R, G, B, A, so red and blue
    // change places here and again on the way out.
    img.PixelSet(i % kMagickW, i / kMagickW, TBpp32{p[2], p[1], p[0], p[3]});
  }
  CFilterInfo info;
  info.Set(img, nullptr);
  filter(&info, img);
  std::vector<uint8_t> out;
  for (int i = 0; i < kMagickW * kMagickH; ++i) {
    const TBpp32 p = img.PixelGet(i % kMagickW, i / kMagickW);
    out.insert(out.end(), {p.r, p.g, p.b, p.a});
  }
  return out;
}

// Returns an empty vector when the command fails, which the callers catch by comparing sizes
// before they look at any byte.
std::vector<uint8_t> MagickOn(const std::vector<uint8_t>& rgba, const std::string& op) {
  velmio_test::TempFolder dir("table_magick");
  const std::string in = dir.Utf8("in.rgba"), out = dir.Utf8("out.rgba");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before convert opens it.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
  // Raw RGBA data has no header, so size and depth must be spelled out. Limiting the operation to
  // the RGB channels leaves alpha as it was.
  const std::string cmd = "/usr/bin/convert -size " + std::to_string(kMagickW) + "x" + std::to_string(kMagickH) +
                          " -depth 8 rgba:'" + in + "' -channel RGB " + op + " -depth 8 rgba:'" + out + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(TableMagick, NegativeAndLevels) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  const std::vector<uint8_t> rgba = MagickBytes();
  const std::vector<uint8_t> negated = MagickOn(rgba, "-negate");
  ASSERT_EQ(negated.size(), rgba.size());
  EXPECT_TRUE(OursOn(rgba, [](const CFilterInfo* info, CImageTile<CImage32, 128>& img) {
                FilterNegaPosi(info, img);
              }) == negated);

  struct Case {
    double low, high, gamma;
  };
  const Case cases[] = {{0.0, 1.0, 1.0}, {0.2, 0.8, 1.0}, {0.1, 0.9, 1.8}, {0.3, 0.7, 0.6}};
  for (const Case& c : cases) {
    // ImageMagick takes the two limits as percentages, so 0.2 becomes 20.000000%; gamma is passed
    // unscaled.
    const std::string op = "-level " + std::to_string(c.low * 100) + "%," + std::to_string(c.high * 100) + "%," +
                           std::to_string(c.gamma);
    const std::vector<uint8_t> want = MagickOn(rgba, op);
    ASSERT_EQ(want.size(), rgba.size()) << op;
    const CLevelTableInfo lv{c.low, 0.5, c.high, 0.0, 1.0, c.gamma};
    const std::vector<uint8_t> got = OursOn(rgba, [&](const CFilterInfo* info, CImageTile<CImage32, 128>& img) {
      FilterLevel(info, img, &lv, &lv, &lv);
    });
    int off = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const int d = int(got[i]) - int(want[i]);
      // A result of 127.6 is 127 when truncated and 128 when rounded, hence the allowance of one
      // either way.
      if (d < -1 || d > 1) ++off;
      if (i % 4 == 3) {
        ASSERT_EQ(got[i], rgba[i]);  // alpha untouched
      }
    }
    EXPECT_EQ(off, 0) << op;
  }
}

}  // namespace
}  // namespace kelm
