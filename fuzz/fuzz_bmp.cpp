// The four BMP readers into tiled and plain images, and the reader of any bitmap; each is tried
// on every input, as the header probe may pick any of them.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "kelm/format/dib_decode.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  const std::wstring& path = fuzz::InputPath();
  int dpi = 0;
  {
    kelm::CImageTile<kelm::CImage32, 128> image;
    kelm::OpenBitmap24(image, path, &dpi, nullptr);
  }
  {
    kelm::CImageTile<kelm::CImage32, 128> image;
    kelm::OpenBitmap8Color(image, path, &dpi, nullptr);
  }
  {
    kelm::CImageTile<kelm::CImage8, 128> image;
    kelm::OpenBitmap8(image, path, &dpi, nullptr);
  }
  {
    kelm::CImageTile<kelm::CImage1, 128> image;
    kelm::OpenBitmap1(image, path, &dpi, nullptr);
  }
  {
    kelm::CImage32 image;
    kelm::OpenBitmap24(image, path, &dpi, nullptr);
    kelm::OpenBitmap8Color(image, path, &dpi, nullptr);
    kelm::OpenBitmapDIB(&image, path, &dpi);
  }
  {
    kelm::CImage8 image;
    kelm::OpenBitmap8(image, path, &dpi, nullptr);
  }
  {
    kelm::CImage1 image;
    kelm::OpenBitmap1(image, path, &dpi, nullptr);
  }
  return 0;
}
