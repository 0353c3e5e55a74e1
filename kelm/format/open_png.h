// Reading PNG files through libpng: the decoder record that opens a file or a PNG in memory and
// reports its geometry, and the two decoders into 8-bit density and 32-bit colour images, plain
// or tiled (instantiated for CImage8, CImage32 and their 128-pixel tiled images).
//
// libpng reports a damaged file (bad CRC, truncated data, an invalid header) through its error
// callback, which must not return. Ours records the message and long-jumps back into the small
// C-style function that made the libpng call; no C++ object with a destructor lives in those
// frames, and after such an error the decoder only releases libpng's structures.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>

#include "kelm/base/file.h"
#include "kelm/base/progress.h"

namespace kelm {

class CPngDecoder {
 public:
  CPngDecoder() = default;
  ~CPngDecoder();
  CPngDecoder(const CPngDecoder&) = delete;
  CPngDecoder& operator=(const CPngDecoder&) = delete;

  // Opens the file, checks the 8-byte signature and reads everything up to the pixel data.
  // False when the file cannot be opened, is no PNG, is damaged before its pixels, or is larger
  // than the readers accept; nothing then stays open.
  bool OpenFile(std::wstring path);
  // The same from a PNG held in memory, which is not copied and must outlive the decoder. A
  // read past the length fails the open or decode.
  bool OpenBuffer(unsigned char* data, int length);
  // Takes the header values and sets the transformations: 16-bit samples keep their high byte,
  // small bit depths come one pixel a byte, grey below 8 bits is scaled to 0..255. Always true.
  bool Open();

  // Bits per pixel 8 and not a palette: the PNG is grey and goes to an 8-bit image.
  bool Decode8() const { return bpp == 8 && colorType != PNG_COLOR_TYPE_PALETTE; }
  bool Decode32() const { return !Decode8(); }
  // The message of libpng's last error, empty when there was none.
  const char* ErrorText() const { return errorText; }

  CFileSeek file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int resolution = 0;  // dots per inch: 600 (the file's physical size is not read)
  int bpp = 0;         // bits per pixel of a delivered row: 8, 16, 24 or 32
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
  int interlace = 0;  // 0 none, 1 Adam7
  // Opened by OpenBuffer: libpng reads from the memory reader.
  bool fromMemory = false;
  struct CMemoryReader {
    const unsigned char* data = nullptr;
    size_t length = 0;
    size_t offset = 0;  // of the next byte to deliver
  } memory;
  // libpng raised an error: the read structure may not be used again.
  bool failed = false;
  bool decoded = false;
  char errorText[128] = {};

 private:
  // Creates libpng's structures over the reader, which starts after the signature, and reads
  // everything up to the pixels.
  bool Start(png_rw_ptr read, void* io);
  void Release();
};

// Fills the 8-bit image with densities: 255 - grey, or 255 - (r + g + b) / 3 of the palette
// colour; transparency chunks do not change densities. False when the decoder is not open, the image is null, the decoder delivers other
// than 8 bits a pixel, or the pixel data is damaged (the image then holds the rows before the
// damage). Progress once per row; the callback's answer is not used.
template <class T8>
bool DecodePng8(CPngDecoder* decoder, T8* image, TProgressCallback callback);

// Fills the 32-bit image: grey with alpha, RGB, RGBA, palette and grey; a transparency chunk
// (tRNS) gives palette entries their alphas and makes pixels of the key grey or colour (compared
// at the file's own depth) transparent. False when the decoder is not open, the image is null or
// the pixel data is damaged.
template <class T32>
bool DecodePng32(CPngDecoder* decoder, T32* image, TProgressCallback callback);

}  // namespace kelm
