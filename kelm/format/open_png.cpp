#include "kelm/format/open_png.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "kelm/format/read_rows.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// libpng's error callback: keep the message, then jump back to the setjmp of the wrapper that
// made the call. Never returns.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* d = static_cast<CPngDecoder*>(png_get_error_ptr(png));
  if (d != nullptr) std::snprintf(d->errorText, sizeof d->errorText, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (an ancillary chunk libpng drops, for example) do not stop reading.
void PngWarning(png_structp, png_const_charp) {}

void PngReadFile(png_structp png, png_bytep data, size_t length) {
  if (length == 0) return;
  auto* f = static_cast<CFileSeek*>(png_get_io_ptr(png));
  if (!f->Read(data, int64_t(length))) png_error(png, "Read Error");
}

// libpng's reader over a PNG in memory: never past the length the buffer was opened with.
void PngReadFunc(png_structp png, png_bytep data, size_t length) {
  auto* m = static_cast<CPngDecoder::CMemoryReader*>(png_get_io_ptr(png));
  if (length > m->length - m->offset) png_error(png, "Read past the end of the data");
  if (length == 0) return;
  std::memcpy(data, m->data + m->offset, length);
  m->offset += length;
}

// The only places that call libpng functions able to raise an error. Each holds nothing but
// plain values between its setjmp and the call, so the long jump skips no destructor.
bool ReadInfoC(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

bool UpdateInfoC(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_update_info(png, info);
  return true;
}

bool ReadRowC(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadImageC(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool ReadEndC(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, info);
  return true;
}

// The convert of rows that libpng delivers in the image's own pixel layout: they are read
// straight into the image's rows.
struct ReadInPlace {};

// Reads every row and hands each, as libpng delivers it (bytesPerPixel a pixel), to
// convert(in, out row, width) before storing it in the image.
template <class Image, class Convert>
bool DecodeRows(CPngDecoder* d, Image* image, int bytesPerPixel, Convert convert,
                TProgressCallback callback) {
  const int width = int(d->width);
  const int height = int(d->height);
  // A decoder decodes once: libpng's row state cannot be wound back.
  if (d->decoded || d->failed) return false;
  if (!image->Resize(width, height)) return false;
  const int passes = png_set_interlace_handling(d->png);
  if (!UpdateInfoC(d->png, d->info)) {
    d->failed = true;
    return false;
  }
  const size_t rowBytes = png_get_rowbytes(d->png, d->info);
  if (rowBytes != size_t(width) * size_t(bytesPerPixel)) return false;

  CReadRows<Image> rows(*image, width);
  auto place = [&](const uint8_t* in, int y) {
    auto* out = rows.Row(y);
    if (out == nullptr) return false;
    if constexpr (std::is_same_v<Convert, ReadInPlace>) {
      std::memcpy(static_cast<void*>(out), in, rowBytes);
    } else {
      convert(in, out, width);
    }
    rows.Store(out, y);
    CallbackPercent(callback, y, height);
    return true;
  };

  std::vector<uint8_t> buffer;
  std::vector<png_bytep> pointers;
  if (passes == 1 && std::is_same_v<Convert, ReadInPlace>) {
    for (int y = 0; y < height; ++y) {
      auto* out = rows.Row(y);
      if (out == nullptr) return false;
      if (!ReadRowC(d->png, reinterpret_cast<png_bytep>(out))) {
        d->failed = true;
        return false;
      }
      rows.Store(out, y);
      CallbackPercent(callback, y, height);
    }
  } else if (passes == 1) {
    // One row at a time: the image is the only full-size copy.
    try {
      buffer.resize(rowBytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int y = 0; y < height; ++y) {
      if (!ReadRowC(d->png, buffer.data())) {
        d->failed = true;
        return false;
      }
      if (!place(buffer.data(), y)) return false;
    }
  } else {
    // Interlaced passes revisit every row, so the whole image is read before it is placed.
    try {
      buffer.resize(rowBytes * size_t(height));
      pointers.resize(size_t(height));
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int y = 0; y < height; ++y) pointers[size_t(y)] = buffer.data() + rowBytes * size_t(y);
    if (!ReadImageC(d->png, pointers.data())) {
      d->failed = true;
      return false;
    }
    for (int y = 0; y < height; ++y) {
      if (!place(pointers[size_t(y)], y)) return false;
    }
  }
  d->decoded = true;
  return true;
}

bool Ready(const CPngDecoder* d) { return d != nullptr && d->png != nullptr && d->info != nullptr; }

// The file's palette as 256 entries; those beyond it are black.
void PaletteOf(const CPngDecoder* d, TBpp32 table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = TBpp32{0, 0, 0, 255};
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(d->png, d->info, &palette, &count) == 0 || palette == nullptr) return;
  if (count > 256) count = 256;
  for (int i = 0; i < count; ++i) {
    table[i] = TBpp32{palette[i].blue, palette[i].green, palette[i].red, 255};
  }
}

}  // namespace

CPngDecoder::~CPngDecoder() {
  // Reading to the end checks the trailing chunks; after an error libpng may only be destroyed.
  if (png != nullptr && decoded && !failed) ReadEndC(png, info);
  Release();
}

void CPngDecoder::Release() {
  if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
  png = nullptr;
  info = nullptr;
  file.Close();
  memory = CMemoryReader{};
}

bool CPngDecoder::OpenFile(std::wstring path) {
  if (png != nullptr) return false;
  errorText[0] = '\0';
  if (!file.OpenRead(path)) return false;
  png_byte signature[8];
  if (!file.Read(signature, 8) || png_sig_cmp(signature, 0, 8) != 0) {
    file.Close();
    return false;
  }
  fromMemory = false;
  return Start(PngReadFile, &file);
}

bool CPngDecoder::OpenBuffer(unsigned char* data, int length) {
  if (png != nullptr || data == nullptr || length < 8) return false;
  errorText[0] = '\0';
  if (png_sig_cmp(data, 0, 8) != 0) return false;
  fromMemory = true;
  memory.data = data;
  memory.length = size_t(length);
  memory.offset = 8;
  return Start(PngReadFunc, &memory);
}

bool CPngDecoder::Start(png_rw_ptr read, void* io) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, PngError, PngWarning);
  if (png == nullptr) {
    Release();
    return false;
  }
  info = png_create_info_struct(png);
  if (info == nullptr) {
    Release();
    return false;
  }
  png_set_read_fn(png, io, read);
  png_set_sig_bytes(png, 8);
  // libpng refuses larger headers itself; the pixel count is checked below.
  png_set_user_limits(png, png_uint_32(kReadMaxSide), png_uint_32(kReadMaxSide));
  failed = decoded = false;
  if (!ReadInfoC(png, info)) {
    Release();
    return false;
  }
  Open();
  if (!ReadSizeOk(width, height)) {
    Release();
    return false;
  }
  return true;
}

bool CPngDecoder::Open() {
  png_uint_32 w = 0, h = 0;
  int depth = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  width = w;
  height = h;
  resolution = 600;
  png_set_strip_16(png);
  png_set_packing(png);
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      bpp = 8;
      break;
    case PNG_COLOR_TYPE_GRAY:
      png_set_expand_gray_1_2_4_to_8(png);
      bpp = 8;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      bpp = 16;
      break;
    case PNG_COLOR_TYPE_RGB:
      bpp = 24;
      break;
    default:
      bpp = 32;
      break;
  }
  return true;
}

template <class T8>
bool DecodePng8(CPngDecoder* decoder, T8* image, TProgressCallback callback) {
  if (!Ready(decoder) || image == nullptr || decoder->bpp != 8) return false;
  // Light values become low densities.
  uint8_t table[256];
  if (decoder->colorType != PNG_COLOR_TYPE_GRAY) {
    TBpp32 palette[256];
    PaletteOf(decoder, palette);
    for (int i = 0; i < 256; ++i) {
      table[i] = uint8_t(255 - (palette[i].r + palette[i].g + palette[i].b) / 3);
    }
  } else {
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
  }
  return DecodeRows(
      decoder, image, 1,
      [&table](const uint8_t* in, TBpp8* out, int width) {
        for (int x = 0; x < width; ++x) out[x].v = table[in[x]];
      },
      callback);
}

template <class T32>
bool DecodePng32(CPngDecoder* decoder, T32* image, TProgressCallback callback) {
  if (!Ready(decoder) || image == nullptr || decoder->decoded || decoder->failed) return false;
  int delivered = decoder->bpp;
  // libpng compares the key of grey and RGB files at the file's own depth, before 16-bit samples
  // lose their low byte, and expands a palette with alphas to RGBA.
  const int type = decoder->colorType;
  if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB ||
       type == PNG_COLOR_TYPE_PALETTE) &&
      png_get_valid(decoder->png, decoder->info, PNG_INFO_tRNS) != 0) {
    png_set_tRNS_to_alpha(decoder->png);
    delivered = type == PNG_COLOR_TYPE_GRAY ? 16 : 32;
  }
  switch (delivered) {
    case 16:
    case 24:
    case 32:
      // libpng delivers blue, green, red, alpha: the pixels' own layout, read in place. Grey
      // is copied to red, green and blue; RGB gets alpha 255.
      if (delivered == 16) png_set_gray_to_rgb(decoder->png);
      if (delivered == 24) png_set_filler(decoder->png, 0xFF, PNG_FILLER_AFTER);
      png_set_bgr(decoder->png);
      return DecodeRows(decoder, image, 4, ReadInPlace{}, callback);
    default: {
      // Palette or grey without transparency, one byte a pixel.
      TBpp32 table[256];
      if (type != PNG_COLOR_TYPE_GRAY) {
        PaletteOf(decoder, table);
      } else {
        for (int i = 0; i < 256; ++i) table[i] = TBpp32{uint8_t(i), uint8_t(i), uint8_t(i), 255};
      }
      return DecodeRows(
          decoder, image, 1,
          [&table](const uint8_t* in, TBpp32* out, int width) {
            for (int x = 0; x < width; ++x) out[x] = table[in[x]];
          },
          callback);
    }
  }
}

template bool DecodePng8(CPngDecoder*, CImage8*, TProgressCallback);
template bool DecodePng8(CPngDecoder*, CImageTile<CImage8, 128>*, TProgressCallback);
template bool DecodePng32(CPngDecoder*, CImage32*, TProgressCallback);
template bool DecodePng32(CPngDecoder*, CImageTile<CImage32, 128>*, TProgressCallback);

}  // namespace kelm
