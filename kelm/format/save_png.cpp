/*
 * Encodes images as PNG with 8 bits a sample, one row at a time through libpng. Each SavePng
 * template chooses the colour type and passes WritePng a callback that converts one image row,
 * fetched through a CRowReader. WritePng opens the replacement file, lets CPngWriter create the
 * libpng structures, then writes the header chunks, the rows and the end in that order and
 * commits. A libpng error, including a failed file write, jumps back into the small wrapper that
 * made the call and becomes a plain false, and WritePng then returns without reaching Commit.
 */
#include "kelm/format/save_png.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/format/write_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace detail_save_png {

// libpng's error callback must not return: jump back to the setjmp of the wrapper that made the
// call.
[[noreturn]] void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Passed so that libpng does not fall back on its default handler, which prints warnings to
// stderr.
void Warning(png_structp, png_const_charp) {}

// A short write fails the stream; libpng is told so that it stops at once.
void WriteData(png_structp png, png_bytep data, size_t length) {
  // The pointer is the CFileSeek that CPngWriter registered. png_error does not return: it goes
  // through Error back to the wrapper now running.
  auto* f = static_cast<CFileSeek*>(png_get_io_ptr(png));
  if (length != 0 && !f->Write(data, int64_t(length))) png_error(png, "Write Error");
}
// Does nothing, but must exist: given a null flush function, libpng may use its default, which
// treats the registered pointer as a C FILE.
void Flush(png_structp) {}

// The only places that call libpng functions able to raise an error. Each holds nothing but plain
// values between its setjmp and the call, so the long jump skips no destructor.
bool WriteInfoC(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colorType,
                png_color_8* bits) {
  // setjmp gives 0 when called directly and nonzero when Error jumps here. Each wrapper sets its
  // own target, because a jump into a function that has already returned is undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The significant bits have to be set before png_write_info, which writes out the chunks
  // gathered in info.
  png_set_sBIT(png, info, bits);
  png_write_info(png, info);
  return true;
}

bool WriteRowC(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool WriteEndC(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

// Owns libpng's write structures for one file.
class CPngWriter {
 public:
  // Either creation can fail and leave null. info_ is created from a valid png_ alone, so testing
  // info_ in Ok covers both.
  explicit CPngWriter(CFileSeek* file) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &Error, &Warning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ != nullptr) png_set_write_fn(png_, file, &WriteData, &Flush);
  }
  // libpng accepts null structures here, so a writer whose construction failed halfway can be
  // destroyed as well.
  ~CPngWriter() { png_destroy_write_struct(&png_, &info_); }
  // A copy would destroy the same libpng structures a second time.
  CPngWriter(const CPngWriter&) = delete;
  CPngWriter& operator=(const CPngWriter&) = delete;

  bool Ok() const { return info_ != nullptr; }
  png_structp Png() { return png_; }
  png_infop Info() { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace detail_save_png

namespace {

// Writes the rows that makeRow(y, out) fills, channels bytes a pixel.
template <class MakeRow>
bool WritePng(const std::wstring& path, int width, int height, int colorType, int channels,
              const png_color_8& significant, TProgressCallback callback, MakeRow makeRow) {
  // PNG has no images of zero width or height, so these are refused before a file is created.
  if (width <= 0 || height <= 0) return false;
  CFileReplace out;
  if (!out.Open(path)) return false;
  // Declared after the file on purpose: destruction runs in reverse, so the libpng structures go
  // while the file they point to still exists.
  detail_save_png::CPngWriter writer(&out.File());
  if (!writer.Ok()) return false;
  // A local copy, because the wrapper hands libpng a pointer to non-const.
  png_color_8 bits = significant;
  if (!detail_save_png::WriteInfoC(writer.Png(), writer.Info(), png_uint_32(width),
                                   png_uint_32(height), colorType, &bits)) {
    return false;
  }
  // PNG rows carry no padding: 5 RGB pixels take exactly 15 bytes. The buffer is reused, so the
  // callback has to fill all of it for each row.
  std::vector<uint8_t> row(size_t(width) * size_t(channels));
  for (int y = 0; y < height; ++y) {
    makeRow(y, row.data());
    // The jump has already ended inside the wrapper, so this is an ordinary return and the row
    // buffer, writer and file are destroyed normally.
    if (!detail_save_png::WriteRowC(writer.Png(), row.data())) return false;
    CallbackPercent(callback, y, height);
  }
  // Writes the compressed data still held back and the closing chunk, so it must succeed before
  // the commit.
  if (!detail_save_png::WriteEndC(writer.Png(), writer.Info())) return false;
  return out.Commit();
}

// An alpha of 0 goes with the colour type without an alpha channel, where libpng does not look at
// that field.
png_color_8 Significant(int colour, int alpha) {
  png_color_8 bits{};
  bits.red = bits.green = bits.blue = png_byte(colour);
  bits.alpha = png_byte(alpha);
  return bits;
}

png_color_8 SignificantGrey() {
  png_color_8 bits{};
  bits.gray = 8;
  return bits;
}

}  // namespace

// The colour profile is accepted and not embedded: files stay free of iCCP.
template <class T32>
bool SavePng32(const std::wstring& path, const T32* image, const CPngColorProfile* /*profile*/,
               TProgressCallback callback) {
  // Tested before the row reader is built, since that dereferences the pointer.
  if (image == nullptr) return false;
  CRowReader<T32> rows(*image);
  const int width = image->Width();
  return WritePng(path, width, image->Height(), PNG_COLOR_TYPE_RGB_ALPHA, 4, Significant(8, 8),
                  callback, [&](int y, uint8_t* out) {
                    const TBpp32* p = rows.Row(y);
                    for (int x = 0; x < width; ++x, out += 4) {
                      // Pixels lie in memory as blue, green, red, alpha while PNG wants red first,
                      // so the bytes are moved one by one instead of copied as a block.
                      out[0] = p[x].r;
                      out[1] = p[x].g;
                      out[2] = p[x].b;
                      out[3] = p[x].a;
                    }
                  });
}

template <class T32>
bool SavePng24(const std::wstring& path, const T32* image, const CPngColorProfile* /*profile*/,
               TProgressCallback callback) {
  if (image == nullptr) return false;
  CRowReader<T32> rows(*image);
  const int width = image->Width();
  return WritePng(path, width, image->Height(), PNG_COLOR_TYPE_RGB, 3, Significant(8, 0), callback,
                  [&](int y, uint8_t* out) {
                    const TBpp32* p = rows.Row(y);
                    for (int x = 0; x < width; ++x, out += 3) {
                      out[0] = p[x].r;
                      out[1] = p[x].g;
                      out[2] = p[x].b;
                    }
                  });
}

template <class T8>
bool SavePng8(const std::wstring& path, const T8* image, TProgressCallback callback) {
  if (image == nullptr) return false;
  CRowReader<T8> rows(*image);
  const int width = image->Width();
  return WritePng(path, width, image->Height(), PNG_COLOR_TYPE_GRAY, 1, SignificantGrey(), callback,
                  [&](int y, uint8_t* out) {
                    const TBpp8* p = rows.Row(y);
                    // In PNG grey 0 is black, so the density is inverted: 255 becomes 0 and 0
                    // becomes 255.
                    for (int x = 0; x < width; ++x) out[x] = uint8_t(255 - p[x].v);
                  });
}

// Spreads the 1-bit pixels to one grey byte each, since WritePng writes 8-bit samples.
template <class T1>
bool SavePng1(const std::wstring& path, const T1* image, TProgressCallback callback) {
  if (image == nullptr) return false;
  CRowReader<T1> rows(*image);
  const int width = image->Width();
  return WritePng(path, width, image->Height(), PNG_COLOR_TYPE_GRAY, 1, SignificantGrey(), callback,
                  [&](int y, uint8_t* out) {
                    const TBpp1* p = rows.Row(y);
                    for (int x = 0; x < width; ++x) {
                      // The leftmost pixel is the lowest bit of its byte: x = 10 reads bit 2 of
                      // byte 1. A set pixel becomes black. As x stays below the width, the spare
                      // bits of the last byte are not read.
                      out[x] = ((p[x >> 3].v >> (x & 7)) & 1) != 0 ? 0 : 255;
                    }
                  });
}

using CTile32 = CImageTile<CImage32, 128>;
template bool SavePng32<CImage32>(const std::wstring&, const CImage32*, const CPngColorProfile*,
                                  TProgressCallback);
template bool SavePng32<CTile32>(const std::wstring&, const CTile32*, const CPngColorProfile*,
                                 TProgressCallback);
template bool SavePng24<CImage32>(const std::wstring&, const CImage32*, const CPngColorProfile*,
                                  TProgressCallback);
template bool SavePng24<CTile32>(const std::wstring&, const CTile32*, const CPngColorProfile*,
                                 TProgressCallback);
// The two grey writers are instantiated for tiled images alone; a plain image would need a line of
// its own here.
template bool SavePng8(const std::wstring&, const CImageTile<CImage8, 128>*, TProgressCallback);
template bool SavePng1(const std::wstring&, const CImageTile<CImage1, 128>*, TProgressCallback);

}  // namespace kelm
