// An off-screen bitmap with its own text drawing context, in the layout of a device-independent
// bitmap section: rows bottom-up, each padded to a multiple of 4 bytes. Only the 1-bit kind is
// made here: 1 bits are white (where text is drawn on the black background), most significant
// bit first, and Paste turns them into set pixels of a CImage1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kelm {

class CFontDC;
class CImage1;

class CImageWin {
 public:
  CImageWin();
  CImageWin(const CImageWin&) = delete;
  CImageWin& operator=(const CImageWin&) = delete;
  ~CImageWin();

  // Frees an earlier block, then makes a zeroed 1-bit block of width x height; false (nothing
  // held) for a non-positive size or when the block cannot be had.
  bool Create1(int width, int height);
  // The drawing context over the block (a measuring context while nothing is held).
  CFontDC* hDC() { return dc_.get(); }
  // The target becomes the block's size and pixels; nothing unless a 1-bit block is held.
  void Paste(CImage1* target) const;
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
  std::vector<uint8_t> bits_;
  std::unique_ptr<CFontDC> dc_;
};

}  // namespace kelm
