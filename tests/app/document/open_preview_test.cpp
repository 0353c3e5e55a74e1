// The open chooser's previews: the 24-bit copy of an image, a PNG flattened on white (against
// Pillow), the stored thumbnail of a packed document, a PSD without a thumbnail, the loader
// chosen by extension and the pane in Qt's own chooser.
#include <QDataStream>
#include <QFileDialog>
#include <QImage>
#include <QLayout>

#include <cstdlib>
#include <string>

#include "app/document/open_previews.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "kelm/format/jpeg_file.h"
#include "platform/open_preview.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

using OpenPreview = MdiFixture;

// A file holding the bytes, whatever its name promises.
QString PreviewWriteFile(const QString& path, const char* bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TEST_F(OpenPreview, SetCImage32DropsAlpha) {
  kelm::CImage32 image(3, 2);
  image.Fill(kelm::TBpp32::FromValue(0x80112233u));
  const QImage out = SetCImage32(image);
  ASSERT_EQ(out.width(), 3);
  ASSERT_EQ(out.height(), 2);
  for (int y = 0; y < 2; ++y) {
    const uchar* row = out.constScanLine(y);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(row[3 * x], 0x33);
      EXPECT_EQ(row[3 * x + 1], 0x22);
      EXPECT_EQ(row[3 * x + 2], 0x11);
    }
  }
}

TEST_F(OpenPreview, LoadersInTheirOrderByExtension) {
  const std::vector<shim::PreviewFormat>& formats = shim::OpenPreviewFormats();
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0].extension, "vlp");
  EXPECT_EQ(formats[0].description, "Velmio Packed");
  EXPECT_EQ(formats[1].extension, "png");
  EXPECT_EQ(formats[1].description, "PNG Format");
  EXPECT_EQ(formats[2].extension, "psd");
  // A PNG named in capitals is still a PNG; other files show nothing.
  const QString png = xdg_->Root() + "/a.PNG";
  QImage small(4, 3, QImage::Format_ARGB32);
  small.fill(qRgba(10, 20, 30, 255));
  ASSERT_TRUE(small.save(png, "PNG"));
  EXPECT_EQ(shim::OpenPreviewImage(png).size(), QSize(4, 3));
  ASSERT_TRUE(QFile::copy(png, xdg_->Root() + "/a.bmp"));
  EXPECT_TRUE(shim::OpenPreviewImage(xdg_->Root() + "/a.bmp").isNull());
  // A file that is no PNG leaves the preview empty.
  EXPECT_TRUE(LoadPngPreview(PreviewWriteFile(xdg_->Root() + "/bad.png", "not a png")).isNull());
}

TEST_F(OpenPreview, SemiTransparentPngOnWhiteAsPillowComposites) {
  const QString path = xdg_->Root() + "/alpha.png";
  QImage source(16, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) source.setPixel(x, y, qRgba(x * 16, 255 - y * 30, 90, x * 17 % 256));
  }
  ASSERT_TRUE(source.save(path, "PNG"));
  const QImage preview = LoadPngPreview(path);
  ASSERT_EQ(preview.size(), QSize(16, 8));
  std::string out;
  const std::string script =
      "from PIL import Image\n"
      "im = Image.open('" + path.toStdString() + "').convert('RGBA')\n"
      "bg = Image.new('RGBA', im.size, (255, 255, 255, 255))\n"
      "flat = Image.alpha_composite(bg, im).convert('RGB')\n"
      "print(' '.join(str(v) for p in flat.getdata() for v in p))\n";
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const std::vector<double> expected = velmio::testing_python::ParseNumbers(out);
  ASSERT_EQ(expected.size(), 16u * 8u * 3u);
  for (int y = 0; y < 8; ++y) {
    const uchar* row = preview.constScanLine(y);
    for (int x = 0; x < 16; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Our bytes are blue, green, red; Pillow's red, green, blue.
        EXPECT_NEAR(row[3 * x + 2 - c], expected[size_t((y * 16 + x) * 3 + c)], 1) << x << "," << y << " " << c;
      }
    }
  }
}

TEST_F(OpenPreview, PackedDocumentShowsItsStoredThumbnail) {
  TMDIChild* w = NewDoc(300, 200, 350);
  kelm::CDizovEngine* e = w->ac->Core();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) e->ActiveLayer()->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFFFF0000u));
  }
  e->ActiveLayer()->OnUpdate(true);
  const std::wstring path = (xdg_->Root() + "/doc.vlp").toStdWString();
  kelm::CVLISaveInfo info;
  ASSERT_TRUE(kelm::CDizovFileVLP::Save(e, path, &info)) << info.error;
  kelm::CImage32 stored(1, 1);
  int width = 0, height = 0;
  ASSERT_TRUE(kelm::CDizovFileVLP::OpenThumb(&stored, path, &width, &height));
  const QImage preview = shim::OpenPreviewImage(QString::fromStdWString(path));
  ASSERT_EQ(preview.width(), stored.Width());
  ASSERT_EQ(preview.height(), stored.Height());
  EXPECT_GT(preview.width(), 1);
  // The red picture, its raw colour (alpha dropped).
  EXPECT_EQ(preview.pixel(preview.width() / 2, preview.height() / 2), qRgb(255, 0, 0));
  // A file without a readable thumbnail previews as one pixel.
  EXPECT_EQ(LoadVlpPreview(PreviewWriteFile(xdg_->Root() + "/junk.vlp", "VLPjunk")).size(), QSize(1, 1));
}

TEST_F(OpenPreview, PsdWithoutAThumbnailShowsTheCheckerboard) {
  EXPECT_EQ(LoadPsdPreview(PreviewWriteFile(xdg_->Root() + "/none.psd", "8BPS")).size(), QSize(128, 128));
}

// A PSD of no pixels whose only resource is a thumbnail stored as JPEG.
QByteArray PreviewPsdWithJpegThumb(const kelm::CImage32& picture) {
  unsigned char* jpeg = nullptr;
  int size = 0;
  EXPECT_TRUE(kelm::SaveJpegStream(&picture, 95, &jpeg, &size));
  const QByteArray data(reinterpret_cast<const char*>(jpeg), size);
  std::free(jpeg);
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);  // big-endian, as the format stores numbers
  const auto u16 = [&s](int v) { s << quint16(v); };
  const auto u32 = [&s](int v) { s << quint32(v); };
  const int w = picture.Width(), h = picture.Height();
  const int block = 28 + size + size % 2;  // thumbnail header, data, padding
  s.writeRawData("8BPS", 4), u16(1), s.writeRawData("\0\0\0\0\0\0", 6);
  u16(3), u32(h), u32(w), u16(8), u16(3), u32(0);
  u32(12 + block);
  s.writeRawData("8BIM", 4), u16(1036), u16(0), u32(28 + size);
  for (int v : {1, w, h, w * 3, w * 3 * h, size}) u32(v);
  u16(24), u16(1);
  s.writeRawData(data.constData(), size);
  if (size % 2 != 0) s << quint8(0);
  u32(0), u16(0);
  return out;
}

TEST_F(OpenPreview, PsdThumbnailStoredAsJpeg) {
  kelm::CImage32 picture(12, 8);
  picture.Fill(kelm::TBpp32{40, 80, 120, 255});
  const QString path = xdg_->Root() + "/jpeg.psd";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(PreviewPsdWithJpegThumb(picture));
  file.close();
  const QImage preview = shim::OpenPreviewImage(path);
  ASSERT_EQ(preview.size(), QSize(12, 8));
  const QRgb centre = preview.pixel(6, 4);
  EXPECT_NEAR(qRed(centre), 120, 3);
  EXPECT_NEAR(qGreen(centre), 80, 3);
  EXPECT_NEAR(qBlue(centre), 40, 3);
}

TEST_F(OpenPreview, QtsOwnChooserHoldsThePane) {
  const QString path = xdg_->Root() + "/big.png";
  QImage big(400, 100, QImage::Format_ARGB32);
  big.fill(qRgba(0, 0, 0, 0));
  ASSERT_TRUE(big.save(path, "PNG"));
  QFileDialog dialog(nullptr, "open", xdg_->Root());
  shim::PreviewPane* pane = shim::AttachOpenPreview(dialog);
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(pane->parentWidget(), &dialog);
  ASSERT_NE(dialog.layout(), nullptr);
  EXPECT_GE(dialog.layout()->indexOf(pane), 0);
  Q_EMIT dialog.currentChanged(path);
  EXPECT_EQ(pane->Picture().size(), QSize(400, 100));
  // Transparent pixels show white; the picture is scaled down into the pane.
  EXPECT_EQ(pane->Picture().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_LE(pane->pixmap().width(), pane->width());
  Q_EMIT dialog.currentChanged(xdg_->Root());
  EXPECT_TRUE(pane->Picture().isNull());
  // Without loaders the chooser is left as it is.
  shim::ClearOpenPreviews();
  QFileDialog plain(nullptr, "open", xdg_->Root());
  EXPECT_EQ(shim::AttachOpenPreview(plain), nullptr);
  RegistOpenPicturePreiew();
}

}  // namespace
}  // namespace app_test
