// Lens blur of 32- and 64-bit tiled images: each pixel becomes the alpha-weighted power mean of
// exponent W over the disc of a whole radius around it (the disc of CCircleMisc::GetCircleEdge),
// so bright pixels dominate as in a camera's out-of-focus blur. Samples beyond the image repeat
// its border pixels. Value: A = sum(a) / N; 0 when A is 0, else each colour channel
// ((sum(a c^W) / N) / A)^(1 / W), truncated, and alpha A truncated. W exactly 2 uses c * c and a
// square root. A radius below 0 acts as 0 (the pixel itself) and an exponent of 0 or less (or
// NaN) as 1.
//
// A resumable job: Init takes private copies, Process and ProcessMT advance rows until a time
// budget is spent, and the result image can be shown between calls. With a mask, m = 0 keeps the
// source pixel, 255 takes the blurred one, between them (t + ((t + 1) >> 8) + 1) >> 8 with
// t = blurred m + source (255 - m), per channel.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// The samples of one disc row as it slides along an image row: alpha and alpha * channel^W of
// each, with running sums.
class CLensBlurRingBuffer {
 public:
  // Loads the n pixels (x .. x + n - 1, y), each clamped to the image.
  void Init(const CImageTile<CImage32, 128>& image, int x, int y, int n, double w);
  void Init(const CImageTile<CImage64, 128>& image, int x, int y, int n, double w);
  // Replaces the oldest sample.
  void Push(double a, double r, double g, double b, double w);
  void GetSum(double& a, double& r, double& g, double& b) const;
  void AddSum(double& a, double& r, double& g, double& b) const;
  int Length() const { return length_; }

 private:
  template <class I>
  void Load(const I& image, int x, int y, int n, double w);
  std::vector<double> alpha_, red_, green_, blue_;
  int length_ = 0;
  int pos_ = 0;
  double sa_ = 0, sr_ = 0, sg_ = 0, sb_ = 0;
};

// The disc as edge pairs and one ring buffer per disc row.
class CLensBlurSampler {
 public:
  void InitEdge(int radius);
  // Loads the disc centred on (x, y); returns N, the number of disc pixels.
  int InitCue(const CImageTile<CImage32, 128>& image, int x, int y, double w);
  int InitCue(const CImageTile<CImage64, 128>& image, int x, int y, double w);
  // Moves the disc from (x - 1, y) to (x, y).
  void Next(const CImageTile<CImage32, 128>& image, int x, int y, double w);
  void Next(const CImageTile<CImage64, 128>& image, int x, int y, double w);
  void Sum(double& a, double& r, double& g, double& b) const;
  void FreeLines() { lines_.clear(); }

  std::vector<NPOS> edge;

 private:
  template <class I>
  int Cue(const I& image, int x, int y, double w);
  template <class I>
  void Slide(const I& image, int x, int y, double w);
  std::vector<CLensBlurRingBuffer> lines_;
};

// Square-mean sums of a 32-bit job (W exactly 2): every term a c c is an integer below 2^24, so
// every sum the ring buffers form is an exact integer in a double, whatever the order of adding.
// Prefix sums of the terms along each source row then give a disc row's sum by one subtraction,
// and a source row is summed once for all the output rows that read it, not once per disc row.
// Slots hold the source rows (clamped) that the rows of a batch read; rows of the last batch stay.
struct CLensPrefixRows {
  std::vector<double> sums;  // per slot: alpha, red, green, blue prefixes of `length` each
  std::vector<int> rowOf;    // the source row a slot holds, -1 for none
  std::vector<double> scratch;  // per batch row: the four disc sums of the output row
  std::vector<TBpp32> out;      // per batch row: the output row
  std::vector<const double*> discRows;  // per batch row: each disc row's span in its prefix row
  std::vector<NPOS> edge;       // the disc
  int n = 0;                    // its pixel count
  int length = 0;  // padded columns (width + 2 radius) + 1
  int x0 = 0, width = 0, radius = 0;

  const double* Sums(int slot) const { return sums.data() + size_t(slot) * 4 * size_t(length); }
  int Slot(int row) const { return row % int(rowOf.size()); }
};

class CLensBlur {
 public:
  CLensBlur() = default;
  CLensBlur(const CLensBlur&) = delete;
  CLensBlur& operator=(const CLensBlur&) = delete;
  ~CLensBlur() { Clear(); }

  // Starts a job on the image (which is not changed): copies it twice (source and result) and
  // makes every result tile, so that no tile is created while rows are written. The rectangle is
  // the context's, clipped to the image (rows outside it would write nothing).
  void Init(const CFilterInfo* info, const CImageTile<CImage32, 128>& image, int radius, double exponent);
  void Init(const CFilterInfo* info, const CImageTile<CImage64, 128>& image, int radius, double exponent);
  // Row by row on the calling thread until budgetMs has passed (a budget of 0: one row). Reports
  // progress before each row advances; a cancel keeps the current row and sets `cancelled`.
  void Process(uint64_t budgetMs);
  // Batches of 16 rows, one job a row, until budgetMs has passed; at least one batch a call.
  void ProcessMT(uint64_t budgetMs);
  // Every tile of the four images flat in the clear colour; sizes and flags stay.
  void Clear();

  int Depth() const { return depth_; }
  int CurrentRow() const { return row_; }

  CFilterInfo info;
  CImageTile<CImage32, 128> source32, result32;
  CImageTile<CImage64, 128> source64, result64;
  bool finished = true;
  bool cancelled = false;

 private:
  template <class I>
  void Start(const CFilterInfo* info, const I& image, I& source, I& result, int radius, double exponent, int depth);
  // Counts one change of each result tile under rows [from, to) of the rectangle, on the calling
  // thread: the row jobs write pixels straight into tiles several of them share.
  void CountRows(int from, int to);
  bool Report();
  void Row(CLensBlurSampler& sampler, int row);
  // Sets up prefix_ when the job takes the exact square-mean path; false otherwise.
  bool StartPrefix();
  // Fills the slots of the source rows that the output rows [from, to) read and no slot holds.
  void PreparePrefix(int from, int to, bool parallel);

  CLensPrefixRows prefix_;
  bool exact_ = false;

  int depth_ = -1;
  int radius_ = 1;
  double exponent_ = 2.0;
  int row_ = 0;
  NRECT rect_;
};

// One job of ProcessMT: one image row.
struct CLensBlurThread {
  struct Param {
    int depth = 0;
    const CImageTile<CImage32, 128>* source32 = nullptr;
    CImageTile<CImage32, 128>* result32 = nullptr;
    const CImageTile<CImage64, 128>* source64 = nullptr;
    CImageTile<CImage64, 128>* result64 = nullptr;
    CLensBlurSampler sampler;
    double exponent = 2.0;
    int row = 0, x = 0, width = 0;
    const CImageTile<CImage8, 128>* mask = nullptr;
    int ofsX = 0, ofsY = 0;
    // Set on the exact square-mean path: the rows' prefix sums, and this row's scratch slot.
    CLensPrefixRows* prefix = nullptr;
    int scratch = 0;
  };
  static void Func(void* job);
};

}  // namespace kelm
