// Image loading by extension for the interface (declared with the switches in
// kelm/base/dizov_globals.h): the PNG, BMP and TIFF readers of this library into a plain
// 32-bit image. PSD and JPEG have no reader here yet and answer false.
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

using Tile32 = CImageTile<CImage32, 128>;

}  // namespace

bool CDizov::OpenImageExt(CImage32* image, const std::wstring& path, const std::wstring& ext, int* dpi,
                          int* bpp) {
  int dpiScratch = 0, bppScratch = 0;
  if (dpi == nullptr) dpi = &dpiScratch;
  if (bpp == nullptr) bpp = &bppScratch;
  *dpi = 600;
  if (image == nullptr) return false;
  Tile32 read;
  bool ok = false;
  if (ext == L".bmp") {
    // The reader of each depth refuses the other's files: palette files are the second try.
    ok = OpenBitmap24(read, path, dpi, nullptr) || OpenBitmap8Color(read, path, dpi, nullptr);
  } else if (ext == L".tif" || ext == L".tiff") {
    CImageTile<CImage8, 128> grey;
    CImageTile<CImage1, 128> mono;
    ok = OpenTiff(&read, &grey, &mono, bpp, dpi, path, nullptr) && *bpp == 24;
  } else if (ext == L".png") {
    CPngDecoder decoder;
    ok = decoder.OpenFile(path) && DecodePng32(&decoder, &read, nullptr);
  } else {
    // ".psd", ".jpg", ".jpeg", ".jpe" and everything else.
    return false;
  }
  if (ok) read.Export(image);
  return ok;
}

bool CDizov::OpenImage(CImage32* image, const std::wstring& path, int* dpi, int* bpp) {
  return OpenImageExt(image, path, GetFileExtLower(path), dpi, bpp);
}

}  // namespace kelm
