// The core's clipboard over Qt's (offscreen): our images reach Qt as "image/bmp" that Qt's own
// BMP reader decodes to our pixels and as an image in Qt's formats; images other programs offer
// come back with their kind and pixels; the own block and text go round.
#include "platform/clipboard_qt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <string>

#include "kelm/image/img_tile.h"
#include "qt_app.h"

namespace velmio {
namespace {

// Routes the kelm clipboard calls through qt_ for the length of one test. The backend is a single
// setting shared by the process, so the one that was in place is kept in previous_ and put back
// afterwards.
class QtClipboardTest : public ::testing::Test {
 protected:
  // The application must exist before its clipboard is asked for. Clearing it keeps content left
  // by an earlier test from answering for this one.
  void SetUp() override {
    TestApp();
    QGuiApplication::clipboard()->clear();
    previous_ = kelm::SetClipboardBackend(&qt_);
  }
  // Runs before the fixture is destroyed, so the backend never points at a dead qt_.
  void TearDown() override { kelm::SetClipboardBackend(previous_); }
  CClipboardQt qt_;
  kelm::IClipboard* previous_ = nullptr;
};

// Gives a null image when the format is absent or the bytes don't decode; its width of 0 then
// fails the caller's size check.
QImage QtBmpOfClipboard() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (m == nullptr || !m->hasFormat(QString::fromLatin1(kClipMimeBmp))) return {};
  return QImage::fromData(m->data(QString::fromLatin1(kClipMimeBmp)), "BMP");
}

TEST_F(QtClipboardTest, OurImagesDecodeInQtAsOurPixelsAndGoRound) {
  // 133 is wider than the 128 given to the tiles and fits no row boundary: BMP pads rows to 4
  // bytes, so 8-bit rows grow from 133 to 136 bytes and 1-bit rows from 17 to 20.
  const int w = 133, h = 5;
  kelm::CImageTile<kelm::CImage32, 128> t32;
  kelm::CImageTile<kelm::CImage8, 128> t8;
  kelm::CImageTile<kelm::CImage1, 128> t1;
  ASSERT_TRUE(t32.Resize(w, h) && t8.Resize(w, h) && t1.Resize(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The bytes go in as blue, green, red, alpha. At x=10, y=2 they are 10, 80, 245, 110, which
      // reads back as 0x6EF5500A. No channel overflows, as the largest is 132 + 100 = 232.
      t32.PixelSet(x, y, kelm::TBpp32{uint8_t(x), uint8_t(y * 40), uint8_t(255 - x), uint8_t(x + 100)});
      t8.PixelSet(x, y, kelm::TBpp8{uint8_t(x + y)});
      t1.PixelSet(x, y, kelm::TBpp1{uint8_t((x ^ y) & 1)});
    }
  }
  for (int bits : {32, 8, 1}) {
    SCOPED_TRACE(bits);
    ASSERT_TRUE(bits == 32 ? kelm::SetClipboard(&t32)
                : bits == 8 ? kelm::SetClipboard(&t8)
                            : kelm::SetClipboard(&t1));
    EXPECT_TRUE(kelm::IsLocalClippedBitmap());
    const QImage bmp = QtBmpOfClipboard();
    ASSERT_EQ(bmp.width(), w);
    ASSERT_EQ(bmp.height(), h);
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(m->hasImage());
    // A fixed format makes pixel() comparable with qRgba values, whatever format was offered.
    const QImage offered = qvariant_cast<QImage>(m->imageData()).convertToFormat(QImage::Format_ARGB32);
    kelm::CClipImage back;
    ASSERT_TRUE(kelm::GetClipImage(back));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        QRgb want;
        if (bits == 32) {
          want = qRgba(255 - x, y * 40, x, x + 100);
          ASSERT_EQ(back.image32.PixelGet(x, y).Value(), uint32_t(want));
        } else if (bits == 8) {
          // 8-bit values are shown inverted: at x=100, y=4 the stored 104 appears to Qt as grey
          // 151, while our own reader must return 104.
          const int g = 255 - (x + y);
          want = qRgb(g, g, g);
          ASSERT_EQ(back.image8.PixelGet(x, y).v, x + y);
        } else {
          want = ((x ^ y) & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
          ASSERT_EQ(back.image1.PixelGet(x, y).v, (x ^ y) & 1);
        }
        // Qt's BMP reader takes the fourth byte of a 40-byte header's pixels as unused.
        ASSERT_EQ(bmp.convertToFormat(QImage::Format_ARGB32).pixel(x, y) & 0xFFFFFFu, want & 0xFFFFFFu)
            << x << "," << y;
        ASSERT_EQ(offered.pixel(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(QtClipboardTest, OtherProgramsImagesReadWithTheirKind) {
  QImage rgba(3, 2, QImage::Format_ARGB32);
  rgba.fill(qRgba(10, 20, 30, 40));
  // A fully transparent pixel that still has colour: a premultiplied step on the way would turn it
  // to 0. Sitting in the last corner, it also shows up flipped rows or columns.
  rgba.setPixel(2, 1, qRgba(200, 100, 50, 0));
  struct Case {
    const char* name;
    bool asBmp;  // "image/bmp" bytes, else a decoded image
    QImage::Format format;
    bool alphaKept;
  };
  const Case cases[] = {
      {"image with alpha", false, QImage::Format_ARGB32, true},
      {"BMP of 24 bits", true, QImage::Format_RGB888, false},
      // Qt writes an image with alpha as a BMP of 24 bits.
      {"BMP Qt writes of an image with alpha", true, QImage::Format_ARGB32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage source = rgba.convertToFormat(c.format);
    auto* m = new QMimeData;
    if (c.asBmp) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
      ASSERT_TRUE(source.save(&buffer, "BMP"));
      m->setData(QString::fromLatin1(kClipMimeBmp), bytes);
    } else {
      m->setImageData(source);
    }
    // The clipboard takes ownership of m, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(m);
    EXPECT_TRUE(kelm::ClipboardIsImage());
    EXPECT_FALSE(kelm::IsLocalClippedBitmap());
    kelm::CClipImage got;
    ASSERT_TRUE(kelm::GetClipImage(got));
    ASSERT_EQ(got.kind, 32);
    ASSERT_EQ(got.image32.Width(), 3);
    ASSERT_EQ(got.image32.Height(), 2);
    // Taken from the converted source, so it holds just what that format could keep.
    const QImage want = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const uint32_t v = got.image32.PixelGet(x, y).Value();
        if (c.alphaKept) {
          EXPECT_EQ(v, uint32_t(want.pixel(x, y))) << x << "," << y;
        } else {
          EXPECT_EQ(v & 0xFFFFFFu, uint32_t(want.pixel(x, y)) & 0xFFFFFFu);
          // Without stored alpha the pixel must come back opaque: the fill reads as 0xFF0A141E.
          EXPECT_EQ(v >> 24, 255u);
        }
      }
    }
  }
  QGuiApplication::clipboard()->clear();
  kelm::CClipImage none;
  EXPECT_FALSE(kelm::GetClipImage(none));
  EXPECT_FALSE(kelm::ClipboardIsImage());
}

TEST_F(QtClipboardTest, OwnBlockAndTextGoRound) {
  const int32_t list[] = {5, 0, 3, 1, 2};
  kelm::TClipboardHeader h;
  h.kind = kelm::kClipOwnObjectsCut;
  h.length = int32_t(sizeof list);
  kelm::CImageTile<kelm::CImage8, 128> t;
  ASSERT_TRUE(t.Resize(2, 2));
  ASSERT_TRUE(kelm::SetClipboard(&t));
  // With false the block is added to what the clipboard holds instead of replacing it.
  ASSERT_TRUE(kelm::SetClipboardOwn(&h, list, false));
  EXPECT_TRUE(kelm::ClipboardIsImage()) << "the image stays beside the new block";
  kelm::TClipboardHeader got;
  kelm::TClipBytes payload;
  ASSERT_TRUE(kelm::GetClipboardOwn(&got, &payload));
  EXPECT_EQ(got.kind, kelm::kClipOwnObjectsCut);
  EXPECT_EQ(payload.size(), sizeof list);
  // The image is still there, but with this block beside it it no longer counts as a local clipped
  // bitmap.
  EXPECT_FALSE(kelm::IsLocalClippedBitmap());

  // The first character takes four bytes in UTF-8 and a surrogate pair in QString, so a conversion
  // limited to 16-bit characters would fail.
  const std::string text = "\xF0\x9F\x98\x80 caf\xC3\xA9";
  ASSERT_TRUE(kelm::SetClipboard(text));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text.c_str()));
  std::string back;
  ASSERT_TRUE(kelm::GetClipboardText(&back));
  EXPECT_EQ(back, text);
  // Setting text replaces the whole content, both the image and the own block.
  EXPECT_FALSE(kelm::ClipboardIsImage());
  EXPECT_FALSE(kelm::GetClipboardOwn(&got, &payload));
}

}  // namespace
}  // namespace velmio
