/*
 * Produces the small pictures the open chooser shows, one loader per file extension. Each loader
 * decodes into a 32-bit image, and SetCImage32 turns that into the QImage handed back. The
 * registration at the end ties the loaders to their extensions; the PSD loader also passes on a
 * callback for thumbnails held as JPEG data.
 */
#include "app/document/open_previews.h"

#include "dizov/file/vli_pack.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_psd.h"
#include "kelm/image/img_32.h"
#include "platform/open_preview.h"

QImage SetCImage32(const kelm::CImage32& image) {
  QImage out(image.Width(), image.Height(), QImage::Format_BGR888);
  for (int y = 0; y < image.Height(); ++y) {
    const kelm::TBpp32* src = image.PixelAddress(0, y);
    // Asked for row by row because QImage pads its rows to four bytes, so width times three is not
    // the stride.
    uchar* dst = out.scanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t v = src[x].Value();
      // The lowest byte goes first: value 0x00112233 is stored as 33, 22, 11.
      dst[3 * x] = uchar(v);
      dst[3 * x + 1] = uchar(v >> 8);
      dst[3 * x + 2] = uchar(v >> 16);
    }
  }
  return out;
}

bool OpenJpegCallback(kelm::CImage32* image, const unsigned char* data, int length) {
  return kelm::LoadJpegStream(image, data, length);
}

QImage LoadVlpPreview(const QString& path) {
  kelm::CImage32 image(1, 1);
  int width = 0, height = 0;
  kelm::CDizovFileVLP::OpenThumb(&image, path.toStdWString(), &width, &height);
  return SetCImage32(image);
}

QImage LoadPsdPreview(const QString& path) {
  kelm::CImage32 image(1, 1);
  int width = 0, height = 0;
  kelm::OpenPSDThumb(path.toStdWString(), &image, &width, &height, OpenJpegCallback);
  return SetCImage32(image);
}

QImage LoadPngPreview(const QString& path) {
  kelm::CPngDecoder decoder;
  if (!decoder.OpenFile(path.toStdWString())) return QImage();
  kelm::CImage32 image;
  // A file damaged part way shows what was decoded.
  kelm::DecodePng32(&decoder, &image, nullptr);
  // White has to be merged in before the conversion, which drops alpha and would show the hidden
  // colour of transparent pixels.
  image.MergeColor(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  return SetCImage32(image);
}

void RegistOpenPicturePreiew() {
  shim::ClearOpenPreviews();
  shim::RegisterOpenPreview(QStringLiteral("vlp"), QStringLiteral("Velmio Packed"), LoadVlpPreview);
  shim::RegisterOpenPreview(QStringLiteral("png"), QStringLiteral("PNG Format"), LoadPngPreview);
  shim::RegisterOpenPreview(QStringLiteral("psd"), QStringLiteral("PSD"), LoadPsdPreview);
}
