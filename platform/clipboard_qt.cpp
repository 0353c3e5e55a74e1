/*
 * Carries the core's typed clipboard blocks to and from Qt's QMimeData. Writing builds a new
 * QMimeData, fills it block by block through PutBlock and hands it to the clipboard; reading takes
 * the clipboard's current data and turns one format back into bytes. A bitmap block travels both
 * as a BMP file and as a QImage, so the helpers convert block to file, file to block, block to
 * image and image to block. The class keeps no state of its own, and its methods return false when
 * there is no QGuiApplication.
 */
#include "platform/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <memory>

#include "kelm/format/dib_header.h"
#include "kelm/win/win_img.h"

namespace velmio {

namespace {

constexpr int kBmpFileHeader = 14;

// The cast yields null both when no application object exists and when it is a plain
// QCoreApplication, so a console run gets null and never asks for a clipboard that needs the GUI.
QClipboard* QtClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
             ? QGuiApplication::clipboard()
             : nullptr;
}

// Writes the low byte first whatever the machine's byte order, and p needs no alignment: 40
// becomes the hex bytes 28 00 00 00.
void PutLe32At(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The image other programs get in Qt's formats: 32 bits with their alpha, 8 bits as the grey
// they show (255 minus the density), 1 bit black on white. Null for a block we cannot read.
QImage ImageOfDib(const kelm::TClipBytes& dib) {
  const kelm::CDIB d(dib.data(), dib.size());
  if (!d.Valid()) return {};
  const int w = d.Width(), h = d.Height();
  if (d.BitCount() == 8 || d.BitCount() == 1) {
    QImage image(w, h, QImage::Format_Grayscale8);
    if (image.isNull()) return {};
    kelm::CImage8 i8;
    kelm::CImage1 i1;
    // Fills only the image that matches the depth. The pixel loop picks its source by the same
    // test, so the two must agree.
    if (d.BitCount() == 8 ? !d.Blt(&i8) : !d.Blt(&i1)) return {};
    for (int y = 0; y < h; ++y) {
      uchar* row = image.scanLine(y);
      for (int x = 0; x < w; ++x) {
        row[x] = d.BitCount() == 8 ? uchar(255 - i8.PixelGet(x, y).v)
                                   : uchar(i1.PixelGet(x, y).v != 0 ? 0 : 255);
      }
    }
    return image;
  }
  kelm::CImage32 i32;
  if (!d.Blt(&i32)) return {};
  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // Copies through each image's own row address, so the two need not keep their rows at the same
  // spacing or in the same order.
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), i32.PixelAddress(0, y), size_t(w) * 4);
  return image;
}

// Puts a 14-byte file header before the block: the signature, the total size at byte 2 and the
// start of the rows at byte 10; the four bytes between stay zero. A DataOffset of 40 gives 14 + 40
// = 54, which is also the value used when the header cannot be parsed.
QByteArray BmpFileOfDib(const kelm::TClipBytes& dib) {
  kelm::TDibHeader h;
  const uint32_t offset = kelm::ParseDibHeader(dib.data(), dib.size(), &h)
                              ? uint32_t(kBmpFileHeader + h.DataOffset())
                              : uint32_t(kBmpFileHeader + 40);
  QByteArray bytes(kBmpFileHeader, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe32At(reinterpret_cast<uint8_t*>(bytes.data()) + 2, uint32_t(kBmpFileHeader + dib.size()));
  PutLe32At(reinterpret_cast<uint8_t*>(bytes.data()) + 10, offset);
  bytes.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  return bytes;
}

// The bitmap block of a BMP file: its header and palette, then the rows from where the file
// header says they begin (a writer may leave a gap between them).
bool DibOfBmpFile(const QByteArray& file, kelm::TClipBytes* out) {
  const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
  const size_t n = size_t(file.size());
  // The length is tested first, so the reads up to byte 13 stay inside the file.
  if (n < size_t(kBmpFileHeader) || p[0] != 'B' || p[1] != 'M') return false;
  const uint32_t offset = uint32_t(p[10]) | uint32_t(p[11]) << 8 | uint32_t(p[12]) << 16 |
                          uint32_t(p[13]) << 24;
  kelm::TDibHeader h;
  if (!kelm::ParseDibHeader(p + kBmpFileHeader, n - kBmpFileHeader, &h)) return false;
  const uint64_t head = uint64_t(h.DataOffset());
  // The rows may begin neither inside the header and palette nor past the end of the file: with
  // head 40 the smallest offset accepted is 54. The sum is made in 64 bits, so it cannot wrap.
  if (offset < kBmpFileHeader + head || offset > n) return false;
  out->assign(p + kBmpFileHeader, p + kBmpFileHeader + head);
  // Joining the two parts closes the gap: with head 40 and rows at 70, bytes 54 to 69 are dropped.
  out->insert(out->end(), p + offset, p + n);
  return true;
}

// A decoded image as a top-down 32-bit bitmap block, straight alpha.
bool DibOfImage(const QImage& source, kelm::TClipBytes* out) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  const int w = image.width(), h = image.height();
  const size_t row = size_t(w) * 4;
  // The zero fill supplies the header fields not written below, among them the compression field,
  // where 0 means plain rows.
  out->assign(40 + row * size_t(h), 0);
  uint8_t* p = out->data();
  PutLe32At(p, 40);
  PutLe32At(p + 4, uint32_t(w));
  // A negative height marks the rows as top-down, the order in which the loop below writes them; a
  // height of 2 is stored as FE FF FF FF.
  PutLe32At(p + 8, uint32_t(-h));
  // These are the low bytes of two 16-bit fields, the plane count and the bits per pixel; their
  // high bytes are already zero.
  p[12] = 1;
  p[14] = 32;
  for (int y = 0; y < h; ++y) std::memcpy(p + 40 + row * size_t(y), image.constScanLine(y), row);
  return true;
}

void PutBlock(QMimeData* m, kelm::TClipFormat format, const kelm::TClipBytes& bytes) {
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  switch (format) {
    case kelm::CLIP_DIB: {
      m->setData(QString::fromLatin1(kClipMimeBmp), BmpFileOfDib(bytes));
      const QImage image = ImageOfDib(bytes);
      // A block that cannot be turned into an image still goes out as BMP bytes; just the image
      // form is left off.
      if (!image.isNull()) m->setImageData(image);
      break;
    }
    case kelm::CLIP_OWN:
      m->setData(QString::fromLatin1(kClipMimeOwn), data);
      break;
    case kelm::CLIP_TEXT:
      m->setText(QString::fromUtf8(data));
      break;
  }
}

}  // namespace

// The new data starts empty, so a format without a block in contents is gone from the clipboard
// afterwards.
bool CClipboardQt::Replace(kelm::TClipContents contents) {
  QClipboard* clipboard = QtClipboard();
  if (clipboard == nullptr) return false;
  auto m = std::make_unique<QMimeData>();
  for (int f = 0; f < kelm::kClipFormatCount; ++f) {
    if (contents.block[f].has_value()) PutBlock(m.get(), kelm::TClipFormat(f), *contents.block[f]);
  }
  // setMimeData takes ownership, hence release() and not get().
  clipboard->setMimeData(m.release());
  return true;
}

// Qt replaces clipboard data only as a whole, so the present contents are copied into a new object
// before the block is added.
bool CClipboardQt::Add(kelm::TClipFormat format, const kelm::TClipBytes& bytes) {
  QClipboard* clipboard = QtClipboard();
  if (clipboard == nullptr) return false;
  auto m = std::make_unique<QMimeData>();
  if (const QMimeData* old = clipboard->mimeData()) {
    for (const QString& type : old->formats()) m->setData(type, old->data(type));
    if (old->hasImage()) m->setImageData(old->imageData());
    if (old->hasText()) m->setText(old->text());
  }
  // Comes after the copying, so the new block wins over a copied entry of the same format.
  PutBlock(m.get(), format, bytes);
  clipboard->setMimeData(m.release());
  return true;
}

bool CClipboardQt::Read(kelm::TClipFormat format, kelm::TClipBytes* out) {
  // Emptied first, and the helpers fill it only when they succeed, so a false return leaves it
  // empty.
  out->clear();
  QClipboard* clipboard = QtClipboard();
  const QMimeData* m = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (m == nullptr) return false;
  switch (format) {
    case kelm::CLIP_DIB:
      // BMP comes first because it can keep the block's own depth and palette. If its bytes are
      // refused, the decoded image below is tried, which always yields 32 bits.
      if (m->hasFormat(QString::fromLatin1(kClipMimeBmp)) &&
          DibOfBmpFile(m->data(QString::fromLatin1(kClipMimeBmp)), out)) {
        return true;
      }
      return m->hasImage() && DibOfImage(qvariant_cast<QImage>(m->imageData()), out);
    case kelm::CLIP_OWN: {
      if (!m->hasFormat(QString::fromLatin1(kClipMimeOwn))) return false;
      const QByteArray d = m->data(QString::fromLatin1(kClipMimeOwn));
      out->assign(d.begin(), d.end());
      return true;
    }
    case kelm::CLIP_TEXT: {
      if (!m->hasText()) return false;
      const QByteArray d = m->text().toUtf8();
      out->assign(d.begin(), d.end());
      return true;
    }
  }
  return false;
}

// Answers from the formats on offer and decodes nothing, so Read can still return false for a
// bitmap whose bytes do not parse.
bool CClipboardQt::Has(kelm::TClipFormat format) {
  QClipboard* clipboard = QtClipboard();
  const QMimeData* m = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (m == nullptr) return false;
  switch (format) {
    case kelm::CLIP_DIB:
      return m->hasFormat(QString::fromLatin1(kClipMimeBmp)) || m->hasImage();
    case kelm::CLIP_OWN:
      return m->hasFormat(QString::fromLatin1(kClipMimeOwn));
    case kelm::CLIP_TEXT:
      return m->hasText();
  }
  return false;
}

void InstallQtClipboard() {
  // Static because the core is given a pointer to it, which has to stay good after this function
  // returns.
  static CClipboardQt clipboard;
  kelm::SetClipboardBackend(&clipboard);
}

}  // namespace velmio
