// The PSD readers that build no document: the composite into 32-, 8- and 1-bit images, the
// thumbnail (through the JPEG decoder too), and the channel codec's decoders straight from the
// input (the first byte picks the compression and the channel's shape).
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "kelm/base/file.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/open_psd.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  const std::wstring& path = fuzz::InputPath();
  {
    kelm::CImage32 image;
    kelm::OpenPSD(path, &image);
    int w = 0, h = 0;
    kelm::OpenPSDThumb(path, &image, &w, &h, kelm::LoadJpegStream);
  }
  {
    kelm::CImage8 grey;
    kelm::CImage1 ink;
    kelm::OpenPSD(path, &grey, &ink);
  }
  if (size < 2) return 0;
  // Byte 0: the decoder (low two bits) and 16-bit samples (bit 2); byte 1: the width and
  // height (1 + low and high nibble); the channel's bytes follow.
  const int kind = data[0] & 3;
  const bool wide = (data[0] & 4) != 0;
  const int w = 1 + (data[1] & 15), h = 1 + (data[1] >> 4);
  kelm::CFileSeek file;
  if (!file.OpenRead(path)) return 0;
  file.Seek(2);
  kelm::CImage8 plain8(w, h);
  kelm::CImage16 plain16(w, h);
  std::vector<unsigned short> counts;
  switch (kind) {
    case 0:
      kelm::CPSDUtil::ReadRLECounts(file, counts, h);
      if (wide) kelm::CPSDUtil::UnPackRLE(file, &plain16, w * h, counts, 0);
      else kelm::CPSDUtil::UnPackRLE(file, &plain8, w * h, counts, 0);
      break;
    case 1:
      kelm::CPSDUtil::UnPackRLE_Old(file, &plain8, w * h);
      break;
    case 2:
      kelm::CPSDUtil::SeekRLE_Old(file, w * h);
      break;
    default:
      if (wide) kelm::CPSDUtil::UnPackZip(file, &plain16, (data[0] & 8) != 0 ? 3 : 2);
      else kelm::CPSDUtil::UnPackZip(file, &plain8, (data[0] & 8) != 0 ? 3 : 2);
      break;
  }
  return 0;
}
