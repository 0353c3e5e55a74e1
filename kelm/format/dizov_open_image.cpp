// Image loading by extension for the interface (declared with the switches in
// kelm/base/dizov_globals.h): the PNG, BMP, TIFF and JPEG readers of this library into a plain
// 32-bit image; a PSD file by its merged composite.
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/format/dib_decode.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_psd.h"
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
  if (ext == L".bmp" || ext == L".jpg" || ext == L".jpeg" || ext == L".jpe") {
    // Into a picture of our own, so that a file that fails leaves the image as it was.
    CImage32 plain;
    const bool read = ext == L".bmp" ? OpenBitmapDIB(&plain, path, dpi) : LoadJpeg(&plain, path.c_str());
    return read && image->Copy(plain);
  }
  if (ext == L".tif" || ext == L".tiff") {
    CImageTile<CImage8, 128> grey;
    CImageTile<CImage1, 128> mono;
    ok = OpenTiff(&read, &grey, &mono, bpp, dpi, path, nullptr) && (*bpp == 24 || *bpp == 32);
  } else if (ext == L".png") {
    CPngDecoder decoder;
    ok = decoder.OpenFile(path) && DecodePng32(&decoder, &read, nullptr);
  } else if (ext == L".psd") {
    CImage32 plain;
    return OpenPSD(path, &plain) && image->Copy(plain);
  } else {
    return false;
  }
  if (ok) read.Export(image);
  return ok;
}

bool CDizov::OpenImage(CImage32* image, const std::wstring& path, int* dpi, int* bpp) {
  return OpenImageExt(image, path, GetFileExtLower(path), dpi, bpp);
}

}  // namespace kelm
