// The row machinery of Stretch (internal to kelm/image): the common frame (clipping, steps, the
// whole-multiple switch to nearest), reading runs of source rows from plain and tiled images,
// writing destination rows, and the area-cover line that the serial and the tile-parallel
// stretches share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/image/img_sample.h"
#include "kelm/image/img_sample_kernel.h"
#include "kelm/image/img_tile.h"

namespace kelm::stretch_detail {

using sample_detail::CoverSpan;
using sample_detail::CoverSum;

template <class I>
struct IsTiled : std::false_type {};
template <class T, int N>
struct IsTiled<CImageTile<T, N>> : std::true_type {};

// Clipped rectangle, steps and the kind after the whole-multiple switch.
struct Frame {
  int x0 = 0, y0 = 0, w = 0, h = 0;  // clipped destination rectangle
  int64_t srcW = 0, srcH = 0;
  int64_t ratioX = 0, ratioY = 0;    // source / destination x 65536
  int64_t cornerX = 0, cornerY = 0;  // (source - 1) / (destination - 1) x 65536, 0 below 2
  int kind = 0;

  // False when nothing is to be written: an empty source or destination (no division by
  // zero), or a rectangle that misses the destination.
  static bool Make(int64_t dstW, int64_t dstH, int64_t srcW, int64_t srcH, int x, int y, int w,
                   int h, int kind, Frame* f) {
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return false;
    auto clip = [](int64_t p, int64_t n, int64_t size, int* p0, int* n0) {
      const int64_t start = std::max<int64_t>(p, 0);
      const int64_t len = p + n > size ? size - start : n + std::min<int64_t>(p, 0);
      *p0 = int(std::min(start, size));
      *n0 = int(std::clamp<int64_t>(len, 0, size));
      return len > 0;
    };
    if (!clip(x, w, dstW, &f->x0, &f->w) || !clip(y, h, dstH, &f->y0, &f->h)) return false;
    f->srcW = srcW;
    f->srcH = srcH;
    f->ratioX = int64_t(double(srcW) / double(dstW) * 65536.0);
    f->ratioY = int64_t(double(srcH) / double(dstH) * 65536.0);
    f->cornerX = dstW >= 2 ? int64_t(double(srcW - 1) / double(dstW - 1) * 65536.0) : 0;
    f->cornerY = dstH >= 2 ? int64_t(double(srcH - 1) / double(dstH - 1) * 65536.0) : 0;
    f->kind = dstW % srcW == 0 && dstH % srcH == 0 ? STRETCH_NEAREST : kind;
    return true;
  }
};

// Runs of source rows: pixels x0 .. x0 + n - 1 of row y, 0 outside the image. Plain rows inside
// are handed out in place; everything else is copied into the caller's buffer of n pixels.
template <class Src>
class Rows {
 public:
  using P = TSamplePixel<Src>;
  explicit Rows(const Src* s) : src_(s), w_(s->Width()), h_(s->Height()) {}

  int64_t Width() const { return w_; }
  int64_t Height() const { return h_; }

  const P* Get(int64_t y, int64_t x0, int64_t n, P* buf) const {
    if (y < 0 || y >= h_ || x0 >= w_ || x0 + n <= 0) {
      std::fill_n(buf, n, P{});
      return buf;
    }
    if constexpr (!IsTiled<Src>::value) {
      const P* row = src_->PixelAddress(0, int(y));
      if (x0 >= 0 && x0 + n <= w_) return row + x0;
      const int64_t a = std::max<int64_t>(x0, 0), b = std::min(x0 + n, w_);
      std::fill_n(buf, n, P{});
      std::memcpy(buf + (a - x0), row + a, size_t(b - a) * sizeof(P));
      return buf;
    } else {
      constexpr int N = Src::kTileSize;
      const int64_t a = std::max<int64_t>(x0, 0), b = std::min(x0 + n, w_);
      std::fill_n(buf, a - x0, P{});
      std::fill_n(buf + (b - x0), x0 + n - b, P{});
      const int r = int(y / N), ty = int(y % N);
      for (int64_t x = a; x < b;) {
        const int c = int(x / N), tx = int(x % N);
        const int64_t len = std::min<int64_t>(N - tx, b - x);
        if (const auto* t = src_->Tile(c, r)) {
          std::memcpy(buf + (x - x0), t->Pixels() + ptrdiff_t{ty} * N + tx, size_t(len) * sizeof(P));
        } else {
          std::fill_n(buf + (x - x0), len, src_->Color(c, r));
        }
        x += len;
      }
      return buf;
    }
  }

  // Row y in place (plain images, y inside), else null: only for prefetching ahead.
  const P* Peek(int64_t y) const {
    if constexpr (!IsTiled<Src>::value) {
      if (y >= 0 && y < h_) return src_->PixelAddress(0, int(y));
    }
    return nullptr;
  }

  P At(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return P{};
    return src_->PixelGet(int(x), int(y));
  }

 private:
  const Src* src_;
  int64_t w_, h_;
};

// Destination rows: plain rows are written in place; tiled images through PixelSet, which
// allocates tiles and counts changes as every writer of a tiled image does.
template <class Dst>
class Writer {
 public:
  using P = TSamplePixel<Dst>;
  explicit Writer(Dst* d) : dst_(d) {}
  void Row(int y) {
    y_ = y;
    if constexpr (!IsTiled<Dst>::value) row_ = dst_->PixelAddress(0, y);
  }
  void Put(int x, P v) {
    if constexpr (IsTiled<Dst>::value) {
      dst_->PixelSet(x, y_, v);
    } else {
      row_[x] = v;
    }
  }
  // A place to compute the row's pixels from x on, n of them, before Flush.
  P* Line(int x, int n, std::vector<P>& scratch) {
    if constexpr (IsTiled<Dst>::value) {
      scratch.resize(size_t(n));
      return scratch.data();
    } else {
      (void)n;
      (void)scratch;
      return row_ + x;
    }
  }
  void Flush(int x, int n, const P* line) {
    if constexpr (IsTiled<Dst>::value) {
      for (int i = 0; i < n; ++i) dst_->PixelSet(x + i, y_, line[i]);
    } else {
      (void)x, (void)n, (void)line;
    }
  }

 private:
  Dst* dst_;
  P* row_ = nullptr;
  int y_ = 0;
};

// Area cover of destination pixels X0 .. X0 + n - 1 of row Y into out: the source rows of the
// box are read once each, and every pixel's sums gather its columns of that row (a box of a few
// rows has them all at hand, and each pixel is summed over them in one go).
template <class Src>
class CoverLine {
 public:
  using P = TSamplePixel<Src>;
  CoverLine(const Rows<Src>& rows, int64_t stepX, int64_t stepY, int X0, int n)
      : rows_(rows), stepY_(stepY), n_(n), cols_(size_t(n)), sums_(size_t(n)) {
    for (int i = 0; i < n; ++i) cols_[size_t(i)] = CoverSpan::Of(int64_t{X0} + i, stepX, rows.Width());
    first_ = std::max<int64_t>(cols_.front().first, 0);
    last_ = std::min(cols_.back().last, rows.Width() - 1);
    if (last_ >= first_) buf_.resize(size_t(last_ - first_ + 1));
  }

  void Run(int Y, P* out) {
    const CoverSpan rs = CoverSpan::Of(Y, stepY_, rows_.Height());
    if (rs.first > rs.last || last_ < first_) {
      std::fill_n(out, n_, P{});
      return;
    }
    const int64_t count = last_ - first_ + 1;
    if (rs.last - rs.first < kBoxRows) {
      // A box of few rows: each destination pixel is summed over all of them at once, in
      // registers. The sums are of integers, so their order does not change them.
      sample_detail::RowView<P> rows[kBoxRows];
      int32_t weight[kBoxRows];
      bool edge[kBoxRows];
      const int nr = int(rs.last - rs.first + 1);
      if (boxBuf_.size() < size_t(kBoxRows * count)) boxBuf_.resize(size_t(kBoxRows * count));
      for (int j = 0; j < nr; ++j) {
        const int64_t r = rs.first + j;
        rows[j] = {rows_.Get(r, first_, count, boxBuf_.data() + j * count), first_};
        weight[j] = rs.Weight(r);
        edge[j] = rs.Edge(r);
      }
      for (int i = 0; i < n_; ++i) {
        const CoverSpan& cs = cols_[size_t(i)];
        CoverSum<P> sum{};
        if (cs.first <= cs.last) {
          sum.Start(rows[0](cs.first));
          for (int j = 0; j < nr; ++j)
            sample_detail::CoverRow(sum, cs, weight[j], edge[j], rows[j]);
        }
        out[i] = sum.Result();
      }
      return;
    }
    std::fill(sums_.begin(), sums_.end(), CoverSum<P>{});
    for (int64_t r = rs.first; r <= rs.last; ++r) {
      const sample_detail::RowView<P> row{rows_.Get(r, first_, count, buf_.data()), first_};
      const int32_t weight = rs.Weight(r);
      const bool edge = rs.Edge(r);
      for (int i = 0; i < n_; ++i) {
        const CoverSpan& cs = cols_[size_t(i)];
        if (cs.first > cs.last) continue;
        if (r == rs.first) sums_[size_t(i)].Start(row(cs.first));
        sample_detail::CoverRow(sums_[size_t(i)], cs, weight, edge, row);
      }
    }
    for (int i = 0; i < n_; ++i) out[i] = sums_[size_t(i)].Result();
  }

 private:
  static constexpr int kBoxRows = 4;
  const Rows<Src>& rows_;
  int64_t stepY_;
  int n_;
  std::vector<CoverSpan> cols_;
  std::vector<CoverSum<P>> sums_;
  std::vector<P> buf_;
  std::vector<P> boxBuf_;  // the rows of a small box that are not handed out in place
  int64_t first_ = 0, last_ = -1;
};

}  // namespace kelm::stretch_detail
