// Image loading by extension: PNG and BMP files written by Qt, TIFF files written by Pillow, the
// extension rules (lowered from the path, exact in the Ext form) and the refusals.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "kelm/base/dizov_globals.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/image/img_32.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

QImage OpenImagePattern(QImage::Format format, bool alpha) {
  QImage q(5, 3, format);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      q.setPixel(x, y, qRgba(x * 50, y * 100, 255 - x * 40, alpha ? 60 + x * 40 : 255));
    }
  }
  return q;
}

void ExpectSame(const CImage32& image, const QImage& q) {
  ASSERT_EQ(image.Width(), q.width());
  ASSERT_EQ(image.Height(), q.height());
  for (int y = 0; y < q.height(); ++y) {
    for (int x = 0; x < q.width(); ++x) {
      EXPECT_EQ(image.PixelGet(x, y).Value(), uint32_t(q.pixel(x, y))) << x << "," << y;
    }
  }
}

TEST(OpenImage, QtWrittenPngAndBmpByExtension) {
  velmio_test::TempFolder dir("openimage");
  const QImage png = OpenImagePattern(QImage::Format_ARGB32, true);
  ASSERT_TRUE(png.save(QString::fromStdString(dir.Utf8("a.PNG")), "PNG"));
  QImage bmp = OpenImagePattern(QImage::Format_RGB32, false);
  bmp.setDotsPerMeterX(3780);  // 96 dpi
  bmp.setDotsPerMeterY(3780);
  ASSERT_TRUE(bmp.save(QString::fromStdString(dir.Utf8("b.Bmp")), "BMP"));

  CImage32 image;
  int dpi = 0, bpp = -7;
  ASSERT_TRUE(CDizov::OpenImage(&image, dir.Wide("a.PNG"), &dpi, &bpp));  // extension lowered
  ExpectSame(image, png);
  EXPECT_EQ(dpi, 600);
  EXPECT_EQ(bpp, -7);  // only the TIFF reader writes it

  ASSERT_TRUE(CDizov::OpenImage(&image, dir.Wide("b.Bmp"), &dpi, &bpp));
  ExpectSame(image, bmp);
  EXPECT_EQ(dpi, 96);

  // The Ext form compares exactly: the caller lowers the extension.
  dpi = 0;
  EXPECT_FALSE(CDizov::OpenImageExt(&image, dir.Wide("a.PNG"), L".PNG", &dpi, &bpp));
  EXPECT_EQ(dpi, 600);
  EXPECT_TRUE(CDizov::OpenImageExt(&image, dir.Wide("a.PNG"), L".png", &dpi, &bpp));
  // A PNG under another reader's extension is refused by that reader.
  EXPECT_FALSE(CDizov::OpenImageExt(&image, dir.Wide("a.PNG"), L".bmp", &dpi, &bpp));
  EXPECT_FALSE(CDizov::OpenImageExt(&image, dir.Wide("a.PNG"), L".tif", &dpi, &bpp));
}

TEST(OpenImage, UnknownExtensionsAndMissingFilesLeaveTheImage) {
  velmio_test::TempFolder dir("openimage_unknown");
  ASSERT_TRUE(OpenImagePattern(QImage::Format_ARGB32, false)
                  .save(QString::fromStdString(dir.Utf8("a.gif")), "PNG"));
  CImage32 image;
  image.Resize(2, 2);
  image.PixelSet(1, 1, TBpp32::FromValue(0x80112233u));
  for (const char* name : {"a.gif", "a.psd", "a.jpg", "a.jpeg", "a.jpe", "a", "missing.png"}) {
    int dpi = 0, bpp = 0;
    EXPECT_FALSE(CDizov::OpenImage(&image, dir.Wide(name), &dpi, &bpp)) << name;
    EXPECT_EQ(dpi, 600) << name;
    EXPECT_EQ(image.Width(), 2) << name;
    EXPECT_EQ(image.PixelGet(1, 1).Value(), 0x80112233u) << name;
  }
  int dpi = 0;
  EXPECT_FALSE(CDizov::OpenImage(nullptr, dir.Wide("a.gif"), &dpi, nullptr));
  EXPECT_EQ(dpi, 600);
}

TEST(OpenImage, TiffCountsOnlyInColour) {
  velmio_test::TempFolder dir("openimage_tiff");
  const std::string script =
      "from PIL import Image\n"
      "rgb = Image.new('RGB', (4, 2))\n"
      "rgb.putdata([(10*i, 20*i, 255-30*i) for i in range(8)])\n"
      "rgb.save(r'''" + dir.Utf8("c.TIF") + "''', dpi=(300, 300))\n"
      "Image.new('L', (4, 2), 77).save(r'''" + dir.Utf8("grey.tiff") + "''', dpi=(150, 150))\n"
      "Image.new('1', (4, 2), 1).save(r'''" + dir.Utf8("mono.tif") + "''')\n"
      "Image.new('RGBA', (4, 2), (200, 100, 50, 7)).save(r'''" + dir.Utf8("alpha.tif") + "''', compression='tiff_lzw')\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;

  CImage32 image;
  int dpi = 0, bpp = 0;
  ASSERT_TRUE(CDizov::OpenImage(&image, dir.Wide("c.TIF"), &dpi, &bpp));
  EXPECT_EQ(bpp, 24);
  EXPECT_EQ(dpi, 300);
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(image.Height(), 2);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(image.PixelGet(i % 4, i / 4).Value(),
              0xFF000000u | uint32_t(10 * i) << 16 | uint32_t(20 * i) << 8 | uint32_t(255 - 30 * i))
        << i;
  }
  // Grey and monochrome files: the reader succeeds, the load does not, and the reader's values stay.
  EXPECT_FALSE(CDizov::OpenImage(&image, dir.Wide("grey.tiff"), &dpi, &bpp));
  EXPECT_EQ(bpp, 8);
  EXPECT_EQ(dpi, 150);
  EXPECT_FALSE(CDizov::OpenImageExt(&image, dir.Wide("mono.tif"), L".tiff", &dpi, &bpp));
  EXPECT_EQ(bpp, 1);
  // Colour with alpha counts too, its alpha straight as stored.
  ASSERT_TRUE(CDizov::OpenImage(&image, dir.Wide("alpha.tif"), &dpi, &bpp));
  EXPECT_EQ(bpp, 32);
  EXPECT_EQ(image.PixelGet(3, 1), (TBpp32{50, 100, 200, 7}));
}

// JPEG under each of its extensions, decoded as the JPEG reader decodes it; a PNG named ".jpg"
// is refused and leaves the image.
TEST(OpenImage, JpegByItsThreeExtensions) {
  velmio_test::TempFolder dir("openimage_jpeg");
  CImage32 source(17, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) source.PixelSet(x, y, TBpp32{uint8_t(x * 15), uint8_t(y * 28), 90, 255});
  CImage32 expected;
  for (const char* name : {"p.jpg", "p.JPEG", "p.jpe"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveJpeg(&source, dir.Wide(name).c_str(), 90));
    ASSERT_TRUE(LoadJpeg(&expected, dir.Wide(name).c_str()));
    CImage32 image;
    int dpi = 0, bpp = -7;
    ASSERT_TRUE(CDizov::OpenImage(&image, dir.Wide(name), &dpi, &bpp));
    ASSERT_EQ(image.Width(), 17);
    ASSERT_EQ(image.Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) ASSERT_EQ(image.PixelGet(x, y).Value(), expected.PixelGet(x, y).Value());
    EXPECT_EQ(dpi, 600);
    EXPECT_EQ(bpp, -7);
  }
  ASSERT_TRUE(OpenImagePattern(QImage::Format_ARGB32, false).save(QString::fromStdString(dir.Utf8("png.jpg")), "PNG"));
  CImage32 image(2, 2);
  image.PixelSet(1, 1, TBpp32::FromValue(0x80112233u));
  EXPECT_FALSE(CDizov::OpenImage(&image, dir.Wide("png.jpg"), nullptr, nullptr));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.PixelGet(1, 1).Value(), 0x80112233u);
}

}  // namespace
}  // namespace kelm
