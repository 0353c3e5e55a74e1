// Growing (dilating) and shrinking (eroding) of masks held in tiled images: 1-bit masks (pixels
// 0 or 1) and 8-bit masks (0 to 255). F below is the full value of the type: 1 or 255. Growing
// takes the maximum over a neighbourhood of radius r, shrinking the minimum.
//
// Square shapes are separable: a horizontal pass into a second image, then a vertical pass. Each
// pass cuts its work into one job per destination tile and runs the jobs through the job runner.
// Every job computes the pixels of its own tile as the extreme over the window of the source, so
// no two jobs write the same pixel (1-bit pixels share bytes only within a tile), and every tile
// a job writes is created on the calling thread before the jobs start.
//
// The three pass families differ only in how the outside of the image counts:
//   edge-neutral shrink (ShrinkX2, ShrinkY2): outside positions never count; the border keeps;
//   eroding shrink (ShrinkX, ShrinkY): outside counts as 0, so the mask erodes r pixels in from
//     every image edge;
//   grow (ExtendX, ExtendY): outside counts as 0, so nothing grows in from outside.
//
// Round shapes take the extreme over the disc dx * dx + dy * dy <= r * r. They compute the square
// and the cross with the passes and sample the disc, on the calling thread, only where those two
// cannot decide: row by row, each disc row's extreme taken by one sliding window per distinct
// row half-width; a mask too large for that row buffer uses one ring buffer per disc row.
//
// Cancelling: a progress callback that answers false stops a pass, which then returns false, and
// every operation that changes a mask in place (the wrappers and the round shapes) leaves it
// exactly as it was. Radii below 0 act as 0; radii beyond the image's width plus height act as
// that sum, which already reaches every pixel from every pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

using CMaskTile1 = CImageTile<CImage1, 128>;
using CMaskTile8 = CImageTile<CImage8, 128>;

// ---- Passes: dst becomes the extreme of src over [p - r, p + r] along one axis. src and dst
// must be different images; dst is resized to src's size. False only when cancelled (dst then
// holds a partial result). ----
template <class Mask>
bool ShrinkX2(const Mask* src, Mask* dst, int r, TProgressCallback callback);
template <class Mask>
bool ShrinkY2(const Mask* src, Mask* dst, int r, TProgressCallback callback);
template <class Mask>
bool ShrinkX(const Mask* src, Mask* dst, int r, TProgressCallback callback);
template <class Mask>
bool ShrinkY(const Mask* src, Mask* dst, int r, TProgressCallback callback);
template <class Mask>
bool ExtendX(const Mask* src, Mask* dst, int r, TProgressCallback callback);
template <class Mask>
bool ExtendY(const Mask* src, Mask* dst, int r, TProgressCallback callback);

// ---- Workers: the destination tile (tx, ty) of one pass, computed from src. The tile must
// exist in dst; pixels of the tile beyond the image keep their values. ----
template <class Mask>
void ShrinkX_Tile2(int tx, int ty, const Mask* src, Mask* dst, int r);
template <class Mask>
void ShrinkY_Tile2(int tx, int ty, const Mask* src, Mask* dst, int r);
template <class Mask>
void ShrinkX_Tile(int tx, int ty, const Mask* src, Mask* dst, int r);
template <class Mask>
void ShrinkY_Tile(int tx, int ty, const Mask* src, Mask* dst, int r);
template <class Mask>
void ExtendX_Tile(int tx, int ty, const Mask* src, Mask* dst, int r);
template <class Mask>
void ExtendY_Tile(int tx, int ty, const Mask* src, Mask* dst, int r);

// ---- Job classes of the passes: one record per destination tile ----
template <class Mask>
struct CMaskPassParam {
  bool horizontal = true;
  const Mask* src = nullptr;
  Mask* dst = nullptr;
  int32_t tx = 0;
  int32_t ty = 0;
  int32_t radius = 0;
  // Vertical jobs of a square's second pass: cells of src marked in `deferred` (by cell index)
  // stand for tiles never made, whose rows are the horizontal pass of radius hRadius over hSrc;
  // the job works out the rows it reads itself.
  const Mask* hSrc = nullptr;
  const uint8_t* deferred = nullptr;
  int32_t hRadius = 0;
};

template <class Mask>
struct CShrinkThread2 {
  using Param = CMaskPassParam<Mask>;
  static void Func(void* job);
};
template <class Mask>
struct CShrinkThread {
  using Param = CMaskPassParam<Mask>;
  static void Func(void* job);
};
template <class Mask>
struct CExtendThread {
  using Param = CMaskPassParam<Mask>;
  static void Func(void* job);
};

// ---- Square and cross shapes, in place. False (mask unchanged) when cancelled. ----
// Edge-neutral square shrink.
template <class Mask>
bool Shrink2(Mask* mask, int r, TProgressCallback callback);
// Eroding square shrink.
template <class Mask>
bool Shrink(Mask* mask, int r, TProgressCallback callback);
// Square grow.
template <class Mask>
bool Extend(Mask* mask, int r, TProgressCallback callback);
// Cross-shaped grow: the larger of the horizontal and the vertical grow.
template <class Mask>
bool ExtendXY(Mask* mask, int r, TProgressCallback callback);

// ---- Two-level masks as packed bit rows ----
// A mask whose pixels are all 0 or full, one bit a pixel, row after row: bit x of a row is bit
// x % 64 of its word x / 64, and the bits past the width are 0. A 4096-pixel row is 64 words,
// so a whole square pass over such a mask stays in the caches where the 8-bit form streams
// 16 MB through memory several times.
class CMaskBits {
 public:
  // Every bit 0. False (and 0 x 0) for a negative or too large size.
  bool Resize(int w, int h);
  // The size for a caller that writes every row: at the present size the bits stay as they
  // are (no clearing), otherwise as Resize.
  bool Reshape(int w, int h) { return (w == width_ && h == height_) || Resize(w, h); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Words of a row.
  size_t Words() const { return words_; }
  uint64_t* Row(int y) { return bits_.data() + size_t(y) * words_; }
  const uint64_t* Row(int y) const { return bits_.data() + size_t(y) * words_; }
  bool Get(int x, int y) const { return ((Row(y)[size_t(x) >> 6] >> (x & 63)) & 1) != 0; }
  // The bits of a 128-pixel cell's two words of a row that lie inside the image, for a cell
  // of cols columns there (the second word 0 for 64 columns or fewer).
  static void CellWordMasks(int cols, uint64_t& m0, uint64_t& m1) {
    m0 = cols >= 64 ? ~uint64_t{0} : (uint64_t{1} << cols) - 1;
    m1 = cols >= 128 ? ~uint64_t{0} : cols <= 64 ? 0 : (uint64_t{1} << (cols - 64)) - 1;
  }
  // The bits past the width of row y's last word.
  uint64_t LastWordMask() const {
    return (width_ & 63) == 0 ? ~uint64_t{0} : (uint64_t{1} << (width_ & 63)) - 1;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  size_t words_ = 0;
  std::vector<uint64_t> bits_;
};

// dst (resized to src's size) becomes the square grow of src (the OR over the square of radius
// r, outside 0) or its edge-neutral square shrink (the AND over the square's positions inside
// the image): on a two-level mask exactly what Extend and Shrink2 give. Bands of rows run as jobs
// on the job runner; each works out the rows of the horizontal pass its band reads. Radii below
// 0 act as 0. False, dst unspecified, when src and dst are the same or dst cannot be sized.
bool GrowBits(const CMaskBits& src, CMaskBits& dst, int r);
bool ShrinkBits2(const CMaskBits& src, CMaskBits& dst, int r);
// dst (resized) becomes src's pixels inside the image, set where not 0. False when one of them
// is neither 0 nor 255 (dst's bits are then unspecified).
bool PackMask8(const CMaskTile8& src, CMaskBits& dst);
// dst is resized to src's size and gets 255 where a bit is set, 0 elsewhere: a cell whose
// pixels inside the image are all equal is flat, any other gets a tile (0 past the image edge).
// Meant for a fresh temporary image: the cells' change counts follow no other operation's.
void UnpackMask8(const CMaskBits& src, CMaskTile8& dst);

// ---- Plain 8-bit masks, in place, through a temporary tiled copy; no progress, no cancel. ----
void Extend(CImage8* mask, int r);
void ExtendRound(CImage8* mask, int r);

// ---- Round shapes, in place. False (mask unchanged) when cancelled; progress is reported after
// every tenth row of the sampling. ----
// Disc grow, outside counting as 0.
template <class Mask>
bool ExtendRound(Mask* mask, int r, TProgressCallback callback);
// Disc shrink, outside counting as 0. kind picks the square pre-pass that spares the sampler
// where the square minimum is already full: 1 Shrink (the disc result), 2 Shrink2 (pixels the
// edge-neutral square keeps full keep their value), anything else none (full pixels keep).
template <class Mask>
bool _ShrinkRound(Mask* mask, int r, int kind, TProgressCallback callback);

// A sliding window over one row of a mask with its running extreme. Ties go to the later slot,
// so the extreme leaves the window as late as possible.
class CPeakRingBuffer {
 public:
  CPeakRingBuffer() = default;
  CPeakRingBuffer(int32_t sentinelValue, bool maximum) : sentinel(sentinelValue), maxMode(maximum) {}

  // The window becomes the n pixels (x .. x + n - 1, y) of the mask, 0 outside the image.
  template <class Mask>
  void Init(const Mask& mask, int x, int y, int n);
  // Slides the window by one: v replaces the oldest value.
  void Push(int32_t v);
  // The window's extreme (the sentinel for an empty window).
  int32_t Peak() const { return size > 0 ? items[size_t(peak)] : sentinel; }

  std::vector<int32_t> items;
  int32_t size = 0;
  int32_t cursor = 0;    // the slot the next value overwrites: the oldest
  int32_t peak = 0;      // a slot holding the extreme
  int32_t sentinel = -1; // start of a scan: -1 for the maximum, 256 for the minimum
  bool maxMode = true;

 private:
  // Finds the extreme scanning slots first, first + 1, ... wrapping, size slots in all.
  void Rescan(int first);
};

// The disc of radius r as row spans with one ring buffer each, sampled along a row.
class CCircleSampler {
 public:
  CCircleSampler(int r, bool maximum);

  // Rebuilds every ring for the disc centred on (x, y).
  template <class Mask>
  void InitCue(const Mask& mask, int x, int y);
  // Moves the disc from (x - 1, y) to (x, y): each ring takes the pixel entering its span.
  template <class Mask>
  void Advance(const Mask& mask, int x, int y);
  // The disc at (x, y) of a row whose last sampled column was `last` (-999 for none): slides
  // over a gap shorter than the disc, else rebuilds.
  template <class Mask>
  void MoveTo(const Mask& mask, int last, int x, int y);
  // The extreme over the disc: the maximum of the rings' maxima, stopping at the first full
  // one (0 without spans), or the minimum of their minima, stopping at the first empty one
  // (full without spans).
  int32_t Value(int32_t full) const;

  std::vector<NPOS> spans;  // per disc row: left end (x0, dy), then right end (x1, dy)
  std::vector<CPeakRingBuffer> rings;
  bool maxMode = true;
};

}  // namespace kelm
