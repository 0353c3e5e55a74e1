// An off-screen bitmap with its own text drawing context, in the layout of a device-independent
// bitmap section: rows bottom-up, each padded to a multiple of 4 bytes. In the 1-bit kind 1 bits
// are white (where text is drawn on the black background), most significant bit first, and Paste
// turns them into set pixels of a CImage1. The 8-bit kind holds one value a pixel (its palette is
// the grey ramp), the 24-bit kind blue, green and red bytes; the text context draws only into
// the 1-bit kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kelm {

class CFontDC;
class CImage1;
class CImage8;
class CImage32;

class CImageWin {
 public:
  CImageWin();
  CImageWin(const CImageWin&) = delete;
  CImageWin& operator=(const CImageWin&) = delete;
  ~CImageWin();

  // Frees an earlier block, then makes a zeroed 1-bit block of width x height; false (nothing
  // held) for a non-positive size or when the block cannot be had.
  bool Create1(int width, int height);
  bool Create8(int width, int height);
  bool Create24(int width, int height);
  // The drawing context over the block (a measuring context while nothing is held).
  CFontDC* hDC() { return dc_.get(); }
  // The target becomes the block's size and pixels; nothing unless a 1-bit block is held.
  void Paste(CImage1* target) const;
  // Each only from its own kind into a target already of the block's size: 8 bits as the values,
  // 24 bits as opaque colour.
  void Paste(CImage8* target) const;
  void Paste(CImage32* target) const;
  // The block's rows (bottom-up), null while nothing is held.
  uint8_t* hBitmap() { return bits_.empty() ? nullptr : bits_.data(); }
  int RowBytes() const { return rowBytes_; }
  // Releases the block; doing it twice does nothing the second time.
  void Free();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
  int rowBytes_ = 0;
  bool CreateBlock(int width, int height, int bits);
  std::vector<uint8_t> bits_;
  std::unique_ptr<CFontDC> dc_;
};

}  // namespace kelm
