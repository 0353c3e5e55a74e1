// The TIFF reader into tiled and into plain images of every depth it fills.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CImageTile<kelm::CImage32, 128> image32;
  kelm::CImageTile<kelm::CImage8, 128> image8;
  kelm::CImageTile<kelm::CImage1, 128> image1;
  int depth = 0, dpi = 0;
  kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi, fuzz::InputPath(), nullptr);
  kelm::CImage32 plain32;
  kelm::CImage8 plain8;
  kelm::CImage1 plain1;
  kelm::OpenTiff(&plain32, &plain8, &plain1, &depth, &dpi, fuzz::InputPath(), nullptr);
  return 0;
}
