// The PSD composite and thumbnail readers on files built byte by byte: the worked cases (grey,
// bitmap bit order, RGB with and without alpha, palettes, a short PackBits channel, raw and JPEG
// thumbnails) and a table of broken files that must be refused or read without going astray.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/open_psd.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace format_test;
using kelm::TBpp32;

struct PsdFile {
  int width = 4, height = 2, channels = 3, depth = 8, mode = 3;
  Bytes colorMode;
  Bytes resources;
  Bytes layerSection;  // with its length field; empty: a length of 0
  int compression = 0;
  std::vector<Bytes> planes;  // the stored bytes of each channel (PackBits: coded, rows counted)
  std::vector<int> rowCounts;  // PackBits: the count table as stored
};

void PsdPut16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void PsdPut32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

Bytes BuildPsd(const PsdFile& f) {
  Bytes b = {'8', 'B', 'P', 'S'};
  PsdPut16(b, 1);
  b.insert(b.end(), 6, 0);
  PsdPut16(b, uint32_t(f.channels));
  PsdPut32(b, uint32_t(f.height));
  PsdPut32(b, uint32_t(f.width));
  PsdPut16(b, uint32_t(f.depth));
  PsdPut16(b, uint32_t(f.mode));
  PsdPut32(b, uint32_t(f.colorMode.size()));
  b.insert(b.end(), f.colorMode.begin(), f.colorMode.end());
  PsdPut32(b, uint32_t(f.resources.size()));
  b.insert(b.end(), f.resources.begin(), f.resources.end());
  if (f.layerSection.empty()) PsdPut32(b, 0);
  b.insert(b.end(), f.layerSection.begin(), f.layerSection.end());
  PsdPut16(b, uint32_t(f.compression));
  for (int c : f.rowCounts) PsdPut16(b, uint32_t(c));
  for (const Bytes& p : f.planes) b.insert(b.end(), p.begin(), p.end());
  return b;
}

Bytes PsdResource(int id, const Bytes& data) {
  Bytes b = {'8', 'B', 'I', 'M'};
  PsdPut16(b, uint32_t(id));
  b.insert(b.end(), {0, 0});  // empty name, padded to even
  PsdPut32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) b.push_back(0);
  return b;
}

// A thumbnail block's 28-byte header followed by the pixels.
Bytes PsdThumb(int format, int w, int h, int rowBytes, const Bytes& pixels, int compressed = 0) {
  Bytes d;
  for (int v : {format, w, h, rowBytes, rowBytes * h, compressed}) PsdPut32(d, uint32_t(v));
  PsdPut16(d, 24);
  PsdPut16(d, 1);
  d.insert(d.end(), pixels.begin(), pixels.end());
  return PsdResource(1036, d);
}

class PsdQuick : public ::testing::Test {
 protected:
  std::wstring Write(const Bytes& b) { return dir_.Write("f.psd", b); }
  TempFolder dir_{"open_psd"};
};

TEST_F(PsdQuick, CompositeOfEachColourMode) {
  // Grey: 0 is opaque black and full density, 255 opaque white and paper.
  PsdFile grey;
  grey.channels = 1;
  grey.mode = 1;
  grey.width = 2;
  grey.height = 1;
  grey.planes = {{0, 255}};
  kelm::CImage32 image;
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(grey)), &image));
  EXPECT_EQ(image.PixelGet(0, 0), TBpp32::FromValue(0xFF000000u));
  EXPECT_EQ(image.PixelGet(1, 0), TBpp32::FromValue(0xFFFFFFFFu));
  kelm::CImage8 density;
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(grey)), &density, nullptr));
  EXPECT_EQ(density.PixelGet(0, 0).v, 255);
  EXPECT_EQ(density.PixelGet(1, 0).v, 0);

  // Bitmap: the file's high bit is the leftmost pixel, black, ink.
  PsdFile bitmap;
  bitmap.channels = 1;
  bitmap.mode = 0;
  bitmap.depth = 1;
  bitmap.width = 10;
  bitmap.height = 1;
  bitmap.planes = {{0x80, 0x40}};
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(bitmap)), &image));
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(image.PixelGet(x, 0), TBpp32::FromValue(x == 0 || x == 9 ? 0xFF000000u : 0xFFFFFFFFu)) << x;
  kelm::CImage1 ink;
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(bitmap)), nullptr, &ink));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(ink.PixelGet(x, 0).v, x == 0 || x == 9 ? 1 : 0) << x;

  // RGB: three channels opaque, a fourth is alpha, a fifth changes nothing.
  PsdFile rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.planes = {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}};
  for (int n : {3, 4, 5}) {
    rgb.channels = n;
    PsdFile f = rgb;
    f.planes.resize(size_t(n));
    ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(f)), &image));
    EXPECT_EQ(image.PixelGet(1, 0), (TBpp32{31, 21, 11, uint8_t(n == 3 ? 255 : 41)})) << n;
  }
  // Image import by extension reads the composite.
  kelm::CImage32 imported;
  int dpi = 0, bpp = 0;
  ASSERT_TRUE(kelm::CDizov::OpenImageExt(&imported, Write(BuildPsd(rgb)), L".psd", &dpi, &bpp));
  EXPECT_EQ(imported.PixelGet(0, 0), (TBpp32{30, 20, 10, 40}));

  // Indexed: R[256], G[256], B[256].
  PsdFile indexed;
  indexed.channels = 1;
  indexed.mode = 2;
  indexed.width = 2;
  indexed.height = 1;
  indexed.colorMode.assign(768, 0);
  indexed.colorMode[7] = 1;
  indexed.colorMode[256 + 7] = 2;
  indexed.colorMode[512 + 7] = 3;
  indexed.planes = {{7, 0}};
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(indexed)), &image));
  EXPECT_EQ(image.PixelGet(0, 0), (TBpp32{3, 2, 1, 255}));
  // A palette section past 768 bytes: the rest is skipped, the pixels still found.
  indexed.colorMode.resize(1000, 0xAB);
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(indexed)), &image));
  EXPECT_EQ(image.PixelGet(0, 0), (TBpp32{3, 2, 1, 255}));
}

TEST_F(PsdQuick, ShortPackBitsChannelEndsTheReadingWithTrue) {
  PsdFile f;
  f.width = 4;
  f.height = 1;
  f.compression = 1;
  f.rowCounts = {5, 4, 5};
  // Red decodes whole (a literal of 4), green one byte short, blue is never read.
  f.planes = {{3, 1, 2, 3, 4}, {2, 9, 9, 9}, {3, 5, 6, 7, 8}};
  kelm::CImage32 image;
  ASSERT_TRUE(kelm::OpenPSD(Write(BuildPsd(f)), &image));
  EXPECT_EQ(image.PixelGet(3, 0), (TBpp32{255, 255, 4, 255}));
}

TEST_F(PsdQuick, ThumbnailResource) {
  kelm::CImage32 image;
  int w = 0, h = 0;
  PsdFile none;
  none.width = 300;
  none.height = 200;
  none.planes = {Bytes(600, 0), Bytes(600, 0), Bytes(600, 0)};
  ASSERT_FALSE(kelm::OpenPSDThumb(Write(BuildPsd(none)), &image, &w, &h, nullptr));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  ASSERT_EQ(image.Width(), 128);
  ASSERT_EQ(image.Height(), 128);
  EXPECT_EQ(image.PixelGet(0, 0), TBpp32::FromValue(0xFFF0F0F0u));
  EXPECT_EQ(image.PixelGet(15, 15), TBpp32::FromValue(0xFFF0F0F0u));
  EXPECT_EQ(image.PixelGet(16, 0), TBpp32::FromValue(0xFFD0D0D0u));
  EXPECT_EQ(image.PixelGet(16, 16), TBpp32::FromValue(0xFFF0F0F0u));

  // Raw 2 x 1, row bytes 8: blue, green, red per pixel; a later block wins.
  PsdFile raw = none;
  raw.resources = PsdThumb(0, 1, 1, 4, {1, 2, 3, 0});
  Bytes second = PsdThumb(0, 2, 1, 8, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0});
  raw.resources.insert(raw.resources.end(), second.begin(), second.end());
  ASSERT_TRUE(kelm::OpenPSDThumb(Write(BuildPsd(raw)), &image, &w, &h, nullptr));
  ASSERT_EQ(image.Width(), 2);
  EXPECT_EQ(image.PixelGet(0, 0), TBpp32::FromValue(0xFF302010u));
  EXPECT_EQ(image.PixelGet(1, 0), TBpp32::FromValue(0xFF605040u));

  // JPEG through the decoder the caller gives; none given: false.
  kelm::CImage32 picture(8, 8);
  picture.Fill(TBpp32{40, 80, 120, 255});
  unsigned char* jpeg = nullptr;
  int jpegSize = 0;
  ASSERT_TRUE(kelm::SaveJpegStream(&picture, 90, &jpeg, &jpegSize));
  PsdFile j = none;
  j.resources = PsdThumb(1, 8, 8, 24, Bytes(jpeg, jpeg + jpegSize), jpegSize);
  std::free(jpeg);
  ASSERT_FALSE(kelm::OpenPSDThumb(Write(BuildPsd(j)), &image, &w, &h, nullptr));
  ASSERT_TRUE(kelm::OpenPSDThumb(Write(BuildPsd(j)), &image, &w, &h, kelm::LoadJpegStream));
  EXPECT_EQ(image.Width(), 8);
  EXPECT_NEAR(image.PixelGet(4, 4).r, 120, 3);
}

// A JPEG thumbnail of colour ramps (chroma subsampled, so upsampling matters) reads as the
// JPEG decoder alone reads its bytes, and as Pillow reads the file's 1036 resource.
TEST_F(PsdQuick, JpegThumbnailAsPillowDecodesIt) {
  const int w = 37, h = 23;
  kelm::CImage32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.PixelSet(x, y, TBpp32{uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y), 255});
  unsigned char* jpeg = nullptr;
  int jpegSize = 0;
  ASSERT_TRUE(kelm::SaveJpegStream(&picture, 80, &jpeg, &jpegSize));
  const Bytes stream(jpeg, jpeg + jpegSize);
  std::free(jpeg);
  PsdFile f;
  f.planes = {Bytes(8, 0), Bytes(8, 0), Bytes(8, 0)};
  f.resources = PsdThumb(1, w, h, (w * 24 + 31) / 32 * 4, stream, jpegSize);
  const std::wstring path = Write(BuildPsd(f));
  kelm::CImage32 thumb, direct;
  int fw = 0, fh = 0;
  ASSERT_TRUE(kelm::OpenPSDThumb(path, &thumb, &fw, &fh, kelm::LoadJpegStream));
  ASSERT_TRUE(kelm::LoadJpegStream(&direct, stream.data(), int(stream.size())));
  ASSERT_EQ(thumb.Width(), w);
  ASSERT_EQ(thumb.Height(), h);
  std::string hex;
  const std::string script = "from PIL import Image\nimport io\nim = Image.open('" + dir_.Utf8("f.psd") +
                             "')\ndata = [d for i, n, d in im.resources if i == 1036][-1]\n"
                             "print(Image.open(io.BytesIO(data[28:])).convert('RGBA').tobytes().hex())\n";
  if (!velmio::testing_python::RunPython(script, &hex)) return;
  ASSERT_GE(hex.size(), size_t(w) * h * 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = (size_t(y) * w + x) * 8;
      const auto byte = [&](int k) { return uint8_t(std::stoi(hex.substr(at + size_t(k) * 2, 2), nullptr, 16)); };
      const TBpp32 pillow{byte(2), byte(1), byte(0), byte(3)};
      ASSERT_EQ(thumb.PixelGet(x, y), direct.PixelGet(x, y)) << x << "," << y;
      ASSERT_EQ(thumb.PixelGet(x, y), pillow) << x << "," << y;
    }
  }
}

// Each broken file answers as the table says and never reads or writes outside its buffers (the
// sanitizer build watches).
TEST_F(PsdQuick, MalformedFilesTable) {
  const auto base = [] {
    PsdFile f;
    f.width = 4;
    f.height = 2;
    f.planes = {Bytes(8, 1), Bytes(8, 2), Bytes(8, 3)};
    return f;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool composite, thumb;
  };
  std::vector<Case> cases;
  cases.push_back({"under 26 bytes", Bytes{'8', 'B', 'P', 'S', 0, 1}, false, false});
  {
    PsdFile f = base();
    f.depth = 16;
    cases.push_back({"16 bits a channel", BuildPsd(f), false, false});
  }
  {
    PsdFile f = base();
    f.width = 0;
    cases.push_back({"no columns", BuildPsd(f), false, false});
  }
  {
    PsdFile f = base();
    f.width = 32761;
    cases.push_back({"columns past the limit", BuildPsd(f), false, false});
  }
  {
    // 30000 x 30000 stated over 24 bytes of data: refused before the image is sized.
    PsdFile f = base();
    f.width = f.height = 30000;
    cases.push_back({"data cannot fill the size", BuildPsd(f), false, false});
    f.compression = 1;
    cases.push_back({"PackBits cannot fill the size", BuildPsd(f), false, false});
  }
  {
    PsdFile f = base();
    f.compression = 9;
    cases.push_back({"unknown compression", BuildPsd(f), false, false});
  }
  {
    PsdFile f = base();
    f.mode = 4;
    f.channels = 4;
    f.planes.push_back(Bytes(8, 4));
    cases.push_back({"CMYK", BuildPsd(f), false, false});
  }
  {
    // A run of 128 where 8 bytes remain, then junk: never written past the channel.
    PsdFile f = base();
    f.compression = 1;
    f.rowCounts.assign(6, 2);
    f.planes = {{0x81, 7}, {0x81, 7}, {0x81, 7}};
    cases.push_back({"PackBits run past the channel", BuildPsd(f), true, false});
  }
  {
    PsdFile f = base();
    f.resources = PsdThumb(0, 1000, 1000, 3000, {1, 2, 3});
    cases.push_back({"thumbnail rows past the block", BuildPsd(f), true, false});
    f.resources = PsdThumb(0, 2, 1, 2, {1, 2, 3, 4, 5, 6});
    cases.push_back({"thumbnail row bytes under three a pixel", BuildPsd(f), true, false});
    f.resources = PsdThumb(1, 2, 1, 8, {1, 2, 3}, 1000);
    cases.push_back({"JPEG size past the block", BuildPsd(f), true, false});
  }
  {
    // A resource that claims more than its section (passed over), and a resource section past
    // the file (no composite left to read).
    PsdFile f = base();
    f.resources = PsdThumb(0, 1, 1, 4, {1, 2, 3, 0});
    Put32BE(f.resources, 8, 0x7FFFFFF0u);
    cases.push_back({"resource past its section", BuildPsd(f), true, false});
    Bytes b = BuildPsd(base());
    Put32BE(b, 30, 0xFFFFFFF0u);
    cases.push_back({"resource section past the file", b, false, false});
  }
  {
    Bytes b = BuildPsd(base());
    Put32BE(b, 34, 0xFFFFFFF0u);
    cases.push_back({"layer section past the file", b, false, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = Write(c.file);
    kelm::CImage32 image(3, 3);
    EXPECT_EQ(kelm::OpenPSD(path, &image), c.composite);
    if (!c.composite) {
      EXPECT_EQ(image.Width(), 3);
    }
    int w = -1, h = -1;
    EXPECT_EQ(kelm::OpenPSDThumb(path, &image, &w, &h, kelm::LoadJpegStream), c.thumb);
    // Every cut of the file is read without going astray.
    for (size_t cut = 0; cut < c.file.size(); ++cut) {
      Bytes part(c.file.begin(), c.file.begin() + ptrdiff_t(cut));
      const std::wstring p = Write(part);
      kelm::CImage32 i32;
      kelm::CImage8 i8;
      kelm::CImage1 i1;
      kelm::OpenPSD(p, &i32);
      kelm::OpenPSD(p, &i8, &i1);
      kelm::OpenPSDThumb(p, &i32, &w, &h, kelm::LoadJpegStream);
    }
  }
  // Null images: false, nothing touched.
  const std::wstring path = Write(BuildPsd(base()));
  EXPECT_FALSE(kelm::OpenPSD(path, static_cast<kelm::CImage32*>(nullptr)));
  int w = 0, h = 0;
  EXPECT_FALSE(kelm::OpenPSDThumb(path, nullptr, &w, &h, nullptr));
  PsdFile grey = base();
  grey.channels = 1;
  grey.mode = 1;
  grey.planes.resize(1);
  EXPECT_FALSE(kelm::OpenPSD(Write(BuildPsd(grey)), nullptr, nullptr));
  kelm::CImage1 ink(5, 5);
  EXPECT_FALSE(kelm::OpenPSD(Write(BuildPsd(grey)), nullptr, &ink));
  EXPECT_EQ(ink.Width(), 5);
  // Two grey channels: not the 8-bit form's file.
  grey.channels = 2;
  grey.planes.resize(2);
  kelm::CImage8 density(5, 5);
  EXPECT_FALSE(kelm::OpenPSD(Write(BuildPsd(grey)), &density, nullptr));
}

}  // namespace
