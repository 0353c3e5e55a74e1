#include "kelm/format/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>
#include <lcms2.h>

#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

// libjpeg's default error handler ends the process; ours jumps back to the call that started
// the work. Warnings stay silent except a stream that ends early: libjpeg would pad it with
// grey and call it a picture.
struct TJpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

void InitError(TJpegError* e) {
  jpeg_std_error(&e->mgr);
  e->mgr.error_exit = ErrorExit;
  e->mgr.emit_message = EmitMessage;
  e->mgr.output_message = OutputMessage;
}

void ShowNoMemory(int64_t width, int64_t height) {
  // The megabytes a 32-bit picture of that size takes.
  const int64_t mb = width * height / 262144;
  NDialog::Show(nullptr, L"Not enough memory\n\n" + IntToStringN(int(mb)) + L" MB", NDialog::TYPE_WARNING,
                NDialog::BUTTON_OK);
}

bool SizeOk(int64_t width, int64_t height) {
  return width <= kJpegMaxSide && height <= kJpegMaxSide && ReadSizeOk(width, height);
}

// 255·(1 − C)(1 − K) for inks C and K as fractions of 255, taking l = 255 − ink of each:
// l_c·l_k / 255.
inline uint8_t InkToLight(uint32_t lightC, uint32_t lightK) { return uint8_t(Div255(lightC * lightK)); }

// CMYK rows as libjpeg delivers them. Files with Adobe's APP14 marker store the inks inverted
// (255 = no ink), which libjpeg passes on unchanged: those values are light values already.
void CmykRowToBgra(const uint8_t* in, TBpp32* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4) {
    uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[x] = TBpp32{InkToLight(y, k), InkToLight(m, k), InkToLight(c, k), 255};
  }
}

// The embedded profile of a CMYK picture as a transform to sRGB (perceptual), or null when the
// picture has none or it is no usable CMYK profile. Inverted inks (Adobe) are read as such.
cmsHTRANSFORM CmykTransform(j_decompress_ptr cinfo, bool inverted) {
  JOCTET* icc = nullptr;
  unsigned int length = 0;
  if (!jpeg_read_icc_profile(cinfo, &icc, &length) || icc == nullptr) return nullptr;
  cmsHPROFILE in = cmsOpenProfileFromMem(icc, length);
  std::free(icc);
  if (in == nullptr) return nullptr;
  cmsHTRANSFORM t = nullptr;
  if (cmsGetColorSpace(in) == cmsSigCmykData) {
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    if (out != nullptr) {
      t = cmsCreateTransform(in, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
      cmsCloseProfile(out);
    }
  }
  cmsCloseProfile(in);
  return t;
}

enum class EDecode { kOk, kBad, kTooLarge, kNoMemory };

// Decodes into target; *width and *height say the picture's size once the header was read.
// A null target stops after the header. Only plain values live in this frame across setjmp, so
// the jump skips no destructor.
// The data comes from file when it is given, else from the length bytes at data.
EDecode Decode(CImage32* target, FILE* file, const unsigned char* data, size_t length, int64_t* width,
               int64_t* height) {
  jpeg_decompress_struct cinfo;
  TJpegError err;
  InitError(&err);
  cinfo.err = &err.mgr;
  uint8_t* volatile cmykRow = nullptr;
  volatile cmsHTRANSFORM profile = nullptr;
  if (setjmp(err.jump) != 0) {
    std::free(cmykRow);
    if (profile != nullptr) cmsDeleteTransform(profile);
    jpeg_destroy_decompress(&cinfo);
    return EDecode::kBad;
  }
  jpeg_create_decompress(&cinfo);
  if (file != nullptr) {
    jpeg_stdio_src(&cinfo, file);
  } else {
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
  }
  // The ICC profile is kept for CMYK pictures.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  *width = cinfo.image_width;
  *height = cinfo.image_height;
  if (!SizeOk(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return EDecode::kTooLarge;
  }
  if (target == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return EDecode::kOk;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  jpeg_start_decompress(&cinfo);
  const int w = int(cinfo.output_width), h = int(cinfo.output_height);
  if (!target->Resize(w, h) || target->Width() != w || target->Height() != h) {
    jpeg_destroy_decompress(&cinfo);
    return EDecode::kNoMemory;
  }
  if (cmyk) {
    cmykRow = static_cast<uint8_t*>(std::malloc(size_t(w) * 4));
    if (cmykRow == nullptr) {
      jpeg_destroy_decompress(&cinfo);
      return EDecode::kNoMemory;
    }
    profile = CmykTransform(&cinfo, inverted);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    TBpp32* row = target->PixelAddressNC(0, y);
    JSAMPROW out = cmyk ? cmykRow : reinterpret_cast<JSAMPROW>(row);
    if (jpeg_read_scanlines(&cinfo, &out, 1) != 1) break;
    if (cmyk && profile != nullptr) {
      cmsDoTransform(profile, cmykRow, row, cmsUInt32Number(w));
      for (int x = 0; x < w; ++x) row[x].a = 255;
    } else if (cmyk) {
      CmykRowToBgra(cmykRow, row, w, inverted);
    }
  }
  std::free(cmykRow);
  cmykRow = nullptr;
  if (profile != nullptr) cmsDeleteTransform(profile);
  profile = nullptr;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return EDecode::kOk;
}

// Encodes the picture that row(y) hands out row by row (blue, green, red, any fourth byte) into
// file when it is given, else into a block from malloc. False on any libjpeg error (a short write
// among them); *block and *size are then untouched.
template <class Row>
bool Encode(int width, int height, int quality, Row row, FILE* file, unsigned char** block, unsigned long* size) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  InitError(&err);
  cinfo.err = &err.mgr;
  unsigned char* volatile buffer = nullptr;
  unsigned long bytes = 0;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  if (file != nullptr) {
    jpeg_stdio_dest(&cinfo, file);
  } else {
    jpeg_mem_dest(&cinfo, &out, &bytes);
  }
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row(int(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  buffer = out;
  jpeg_destroy_compress(&cinfo);
  if (file == nullptr) {
    *block = buffer;
    *size = bytes;
  }
  return true;
}

bool EncodeImage(const CImage32* source, int quality, FILE* file, unsigned char** block, unsigned long* size) {
  const int w = source->Width(), h = source->Height();
  if (!source->HasPixels() || w < 1 || h < 1 || w > kJpegMaxSide || h > kJpegMaxSide) return false;
  // libjpeg takes its rows as writable pointers but only reads them.
  auto row = [source](int y) { return reinterpret_cast<JSAMPROW>(const_cast<TBpp32*>(source->PixelAddressNC(0, y))); };
  return Encode(w, h, quality, row, file, block, size);
}

}  // namespace

bool LoadJpeg(CImage32* target, const wchar_t* path) {
  if (target == nullptr || path == nullptr) return false;
  CFileSeek f;
  if (!f.OpenRead(path)) return false;
  int64_t w = 0, h = 0;
  const EDecode r = Decode(target, f.File(), nullptr, 0, &w, &h);
  if (r == EDecode::kTooLarge || r == EDecode::kNoMemory) ShowNoMemory(w, h);
  return r == EDecode::kOk;
}

bool LoadJpegStream(CImage32* target, const unsigned char* data, int length) {
  if (target == nullptr || data == nullptr || length <= 0) return false;
  int64_t w = 0, h = 0;
  return Decode(target, nullptr, data, size_t(length), &w, &h) == EDecode::kOk;
}

bool ReadJpegSize(const unsigned char* data, int length, int* width, int* height) {
  if (data == nullptr || length <= 0) return false;
  int64_t w = 0, h = 0;
  const EDecode r = Decode(nullptr, nullptr, data, size_t(length), &w, &h);
  if (r != EDecode::kOk) return false;
  if (width != nullptr) *width = int(w);
  if (height != nullptr) *height = int(h);
  return true;
}

bool SaveJpeg(const CImage32* source, const wchar_t* path, int quality) {
  if (source == nullptr || path == nullptr) return false;
  if (source->Width() > kJpegMaxSide || source->Height() > kJpegMaxSide) {
    ShowNoMemory(source->Width(), source->Height());
    return false;
  }
  // Straight into the replacement file; libjpeg reports a short write as an error.
  CFileReplace out;
  if (!out.Open(path)) return false;
  unsigned long size = 0;
  if (!EncodeImage(source, quality, out.File().File(), nullptr, &size)) {
    out.Abandon();
    return false;
  }
  return out.Commit();
}

bool SaveJpegStream(const CImage32* source, int quality, unsigned char** block, int* size) {
  if (source == nullptr || block == nullptr || size == nullptr) return false;
  unsigned char* b = nullptr;
  unsigned long n = 0;
  if (!EncodeImage(source, quality, nullptr, &b, &n)) return false;
  if (n > static_cast<unsigned long>(std::numeric_limits<int>::max())) {
    std::free(b);
    return false;
  }
  *block = b;
  *size = int(n);
  return true;
}

bool SaveJpegStream(const unsigned char* rgb, int width, int height, int quality, unsigned char** block,
                    int* size) {
  if (rgb == nullptr || width < 1 || height < 1 || width > kJpegMaxSide || height > kJpegMaxSide) return false;
  CImage32 image;
  if (!image.Resize(width, height) || image.Width() != width || image.Height() != height) return false;
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = rgb + (int64_t{y} * width) * 3;
    TBpp32* out = image.PixelAddressNC(0, y);
    for (int x = 0; x < width; ++x, in += 3) out[x] = TBpp32{in[2], in[1], in[0], 255};
  }
  return SaveJpegStream(&image, quality, block, size);
}

}  // namespace kelm
