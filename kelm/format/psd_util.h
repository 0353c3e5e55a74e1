// The bytes of one PSD channel, both ways: the header probes, PackBits coding and decoding (counted
// by a row table, and uncounted for the merged image), deflate with and without prediction, the
// placing of a decoded channel into a layer's tiled image, and the writing of one channel of a
// tiled image. Everything is static and stateless; file access goes through CFileSeek, tiled
// access row by row through the tiled image's first row cache, so two of these must not work on
// one tiled image at once.
//
// PSD numbers are big-endian: SwapEndian answers true on this little-endian machine, and callers
// pass that answer as the swap flag of every 16- and 32-bit value they read or write.
//
// Channel ids on the read side are the file's 16-bit ids widened unsigned: the transparency -1
// arrives as 65535, the user mask -2 as 65534. On the write side alpha is channel 3.
//
// Limits: a PackBits row count is 16-bit, so SetChannel refuses a row whose coding would pass
// 65535 bytes (-1) instead of writing a wrapped count; the decoders never write past a row or
// the image, and data that would is a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CFileSeek;

class CPSDUtil {
 public:
  // Compression codes of a channel.
  enum : uint16_t { kRaw = 0, kRLE = 1, kZip = 2, kZipPredict = 3 };
  // Read-side ids of the transparency and the user mask.
  static constexpr int kChannelAlpha = 65535;
  static constexpr int kChannelMask = 65534;
  // The longest PackBits row a 16-bit count can describe.
  static constexpr size_t kMaxRowCount = 0xFFFF;

  static bool SwapEndian() { return true; }
  static bool Check8BPS(const char* p);
  static bool Check8BIM(const char* p);

  // True when the file starts with "8BPS". depth: 1 for a one-channel bitmap, 8 for a
  // one-channel greyscale file, 32 for anything else; untouched on false.
  static bool CheckPSDHeader(const std::wstring& path, int* depth);
  // True when the file starts with "8BPS" and its colour mode is greyscale (1).
  static bool CheckPSDGray(const std::wstring& path);

  // Empties counts, then reads n big-endian 16-bit counts; false on a short read or n < 0.
  static bool ReadRLECounts(CFileSeek& file, std::vector<unsigned short>& counts, int n);

  // One counted PackBits channel into the image, row y under counts[channel * height + y]. True
  // when the rows produced exactly total bytes (width x height) and the last row ended exactly
  // on its count. A run that would pass the row's end is cut there and the channel fails. As
  // with every decoder here, a channel that fails keeps what it decoded and the rest is zero.
  static bool UnPackRLE(CFileSeek& file, CImage8* image, int total,
                        const std::vector<unsigned short>& counts, int channel);
  // The same over 16-bit samples: each row is PackBits over its big-endian bytes, two a sample;
  // the image ends holding native-order samples. total counts samples.
  static bool UnPackRLE(CFileSeek& file, CImage16* image, int total,
                        const std::vector<unsigned short>& counts, int channel);
  // Uncounted PackBits into the image's block from its start, across rows, until total bytes
  // are produced; true when exactly total were. Bytes beyond the block are dropped (failure);
  // the block past what the runs produced is zero.
  static bool UnPackRLE_Old(CFileSeek& file, CImage8* image, int total);
  // Walks the same runs without storing them.
  static bool SeekRLE_Old(CFileSeek& file, int total);

  // Inflates one channel (compression 2 or 3) into the image, leaves the file right after the
  // compressed data, and undoes the prediction (3) row by row; 16-bit samples end in native
  // order. True when the stream ended properly having filled the whole image; a short stream
  // leaves the rest zero and fails.
  static bool UnPackZip(CFileSeek& file, CImage8* image, unsigned short compression);
  static bool UnPackZip(CFileSeek& file, CImage16* image, unsigned short compression);

  // Appends the PackBits coding of the bytes: runs end at 125 bytes; a literal ends before a byte
  // equal to its predecessor, which begins the next run. Always true.
  static bool PackRLE(const std::vector<unsigned char>& src, std::vector<unsigned char>& dst);
  static bool PackRLE(const unsigned char* src, size_t n, std::vector<unsigned char>& dst);
  // Appends n copies of value as repeats of 120 (0x89 v) and one remainder run. Always true.
  static bool PackRLERun(int n, unsigned char value, std::vector<unsigned char>& dst);

  // Place a decoded channel (8-bit samples, or 16-bit samples by their high byte) into a layer's
  // 32-bit tiled image, row by row from x = 0:
  // 1T grey without transparency: red, green, blue get the sample, alpha 255.
  static void GetChannel1T(CImageTile<CImage32, 128>* dst, const CImage8* src);
  static void GetChannel1T(CImageTile<CImage32, 128>* dst, const CImage16* src);
  // 2T grey with transparency: 0 into red, green, blue; 65535 into alpha; others nothing.
  static void GetChannel2T(CImageTile<CImage32, 128>* dst, const CImage8* src, int channel);
  static void GetChannel2T(CImageTile<CImage32, 128>* dst, const CImage16* src, int channel);
  // 4T RGB with transparency: 0 red, 1 green, 2 blue, 65535 alpha; the user mask touches nothing.
  static void GetChannel4T(CImageTile<CImage32, 128>* dst, const CImage8* src, int channel);
  static void GetChannel4T(CImageTile<CImage32, 128>* dst, const CImage16* src, int channel);
  // 5T CMYK with transparency, the inks packed as the file holds them: 0 (cyan) into alpha,
  // 1 (magenta) into green, 2 (yellow) into blue, 3 (black) into red, 65535 into the separate
  // 8-bit alpha image.
  static void GetChannel5T(CImageTile<CImage32, 128>* dst, CImageTile<CImage8, 128>* alpha,
                           const CImage8* src, int channel);
  static void GetChannel5T(CImageTile<CImage32, 128>* dst, CImageTile<CImage8, 128>* alpha,
                           const CImage16* src, int channel);

  // Writes rows r.y .. r.y + r.height - 1 of one channel, r.width samples from r.x on, raw or as
  // PackBits with the row-count table first (reserved, then patched). Returns the bytes written
  // (r.width x r.height raw; the coded rows plus 2 x r.height with rle), or -1 when a coded row
  // would pass a 16-bit count (the file then holds a partial channel). Pixels outside the image
  // count as zero; channel 0, 1, 2, 3 is red, green, blue, alpha.
  // 64-bit: the high byte of the component.
  static int64_t SetChannel(CFileSeek& file, const CImageTile<CImage64, 128>& image, int channel,
                            bool rle, const NRECT& r);
  static int64_t SetChannel(CFileSeek& file, const CImageTile<CImage32, 128>& image, int channel,
                            bool rle, const NRECT& r);
  // One density plane in a layer colour: channels 0..2 are the colour's bytes in every pixel,
  // channel 3 the density (8-bit) or 255 where the 1-bit pixel is set.
  static int64_t SetChannel(CFileSeek& file, const CImageTile<CImage8, 128>& image, TBpp32 color,
                            int channel, bool rle, const NRECT& r);
  static int64_t SetChannel(CFileSeek& file, const CImageTile<CImage1, 128>& image, TBpp32 color,
                            int channel, bool rle, const NRECT& r);
  // The layer mask as the file's user mask: 255 - value (a pixel outside is written 255).
  static int64_t SetChannelMask(CFileSeek& file, const CImageTile<CImage8, 128>& mask, bool rle,
                                const NRECT& r);
  // The same from a 16-bit mask by the high byte of each value.
  static int64_t SetChannelMask(CFileSeek& file, const CImageTile<CImage16, 128>& mask, bool rle,
                                const NRECT& r);
};

}  // namespace kelm
