// The floods of the closed-area lasso fill on bit rows. The 1-bit reference, the 8-bit lasso
// and the 1-bit bank (the walls that close gaps) are read once into rows of 64-bit words over a
// window of the image, a pixel a bit, so that a flood finds its runs with count-zeros on words
// and reads no tile. Floods report their spans; the caller writes them. The lasso kernels of
// fill_bucket_leak.h run on this class, and the closed-area finder runs its many floods on one
// of it, with the pixels done so far kept beside the rows.
//
// The rules are the lasso kernels' scan-line fill, kept exactly: seeds taken in the order they
// were pushed; each fills its run of the row, scanning left then right from its own column; each
// scan seeds the rows above and below at the first pixel it meets of each run of pixels inside
// the lasso and equal to the start in the reference. Bank pixels count as part of those runs,
// and a seed on the bank fills nothing, so in the bank's presence the region may be less than
// the 4-connected component of the start.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

class CLassoFlood {
 public:
  using T1 = CImageTile<CImage1, 128>;
  using T8 = CImageTile<CImage8, 128>;
  // Pixels [x0, x1) of row y.
  struct Span {
    int32_t y, x0, x1;
  };

  CLassoFlood() = default;
  CLassoFlood(const CLassoFlood&) = delete;
  CLassoFlood& operator=(const CLassoFlood&) = delete;
  ~CLassoFlood() { Release(); }

  // src's frame bounds every flood. Only window (clipped to the frame, widened to whole cells)
  // is read: outside it every image reads as 0, so it must hold every non-zero pixel of lasso
  // and bank. bank may be null. Clears the done pixels. False when the rows cannot be allocated.
  bool Load(const T1& src, const T8& lasso, const T1* bank, const NRECT& window);

  // One flood from (x, y), a point of the window: FillBucketLasso's region, or with withBank
  // (a bank loaded) FillBucketLassoLeak2's two passes. Adds to result as those kernels do
  // (count, bankCount, leak, border, written); Spans() then lists the pixels filled, the
  // region's spans first, then the bank's.
  void Flood(int x, int y, bool withBank, CBucketResult& result);
  const std::vector<Span>& Spans() const { return spans_; }

  // For the closed-area search: the last flood's spans join the done pixels (Spans() stays).
  void MarkDone();
  // The first x of [x, end) on row y (inside the window) that is inside the lasso, 0 in src and
  // not done; end when there is none. With skipBank such pixels on the bank are stepped over,
  // and counted into passed.
  int NextStart(int x, int y, int end, bool skipBank, int64_t& passed) const;

 private:
  // 64 pixels of each image, and of the current flood's and all floods' filled pixels.
  struct Word {
    uint64_t lasso, src, bank, seen, done;
  };

  void Release();
  // The words of row y; a row outside the window reads as all 0 (and must not be written).
  const Word* Row(int y) const;
  bool Bit(int x, int y, uint64_t Word::*field) const;
  // op(word, mask) over the words of a span in the window.
  template <class Op>
  void ForSpan(const Span& s, Op op);
  void PushRunStarts(int y, int lo, int hi);  // bank pixels not yet filled, window columns
  void Region(int x, int y, uint64_t sMask, uint64_t bMask, bool& leak, bool& border,
              int64_t& count);
  void Bank(int64_t& count);

  int w_ = 0, h_ = 0;    // the frame
  int x0_ = 0, y0_ = 0;  // the window's first column (a cell edge) and row
  int nw_ = 0, nh_ = 0;  // words a row, rows
  // The rows live in blocks of the image block pool: a call after the first finds them resident.
  std::vector<Word*> rows_;
  std::vector<void*> blocks_;
  uint64_t blockBytes_ = 0;
  std::vector<Word> zeroRow_;
  std::vector<Span> spans_;
  bool seenCleared_ = true;  // the spans' seen bits are already 0 (MarkDone)
  std::vector<NPOS> seeds_;  // window columns, frame rows
};

}  // namespace kelm
