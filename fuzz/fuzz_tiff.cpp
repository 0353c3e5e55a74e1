// The TIFF reader (libtiff beneath it) into tiled and into plain images of every depth it fills.
#include <tiffio.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {
// A small file may announce a huge picture that fax or JPEG codes really produce; above this the
// run would only measure memory, not find faults.
constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 22;

// The announced size as libtiff reads it, messages silenced; false when libtiff opens nothing.
bool SmallEnough(const std::wstring& path) {
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(std::string(path.begin(), path.end()).c_str(), "rm");
  if (tif == nullptr) return true;  // the reader refuses it too
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFClose(tif);
  return uint64_t(width) * height <= kFuzzMaxPixels;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size) || !SmallEnough(fuzz::InputPath())) return 0;
  kelm::CImageTile<kelm::CImage32, 128> image32;
  kelm::CImageTile<kelm::CImage8, 128> image8;
  kelm::CImageTile<kelm::CImage1, 128> image1;
  int depth = 0, dpi = 0;
  kelm::TTiffError error;
  kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi, fuzz::InputPath(), nullptr, &error);
  kelm::CImage32 plain32;
  kelm::CImage8 plain8;
  kelm::CImage1 plain1;
  kelm::OpenTiff(&plain32, &plain8, &plain1, &depth, &dpi, fuzz::InputPath(), nullptr, &error);
  return 0;
}
