#include "kelm/filter/wc_edge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm {

namespace {

constexpr int kEdgeTile = 128;
constexpr int kMaxRadius = 10;

// Falloff of the widening by distance, one row per radius 1..10 (row 0 is radius 0).
constexpr int kFalloff[kMaxRadius + 1][kMaxRadius + 1] = {
    {255},
    {255, 128},
    {255, 255, 127},
    {255, 255, 170, 85},
    {255, 255, 255, 170, 85},
    {255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
    {255, 255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
};

// The cells and pixel bounds a step works on: the cells the rectangle touches (every cell when
// null), and the pixels inside both the rectangle and the image, end exclusive.
struct EdgeRange {
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  template <class I>
  EdgeRange(const I& image, const NRECT* rect) {
    const int64_t w = image.Width(), h = image.Height();
    if (rect == nullptr) {
      c1 = image.Columns();
      r1 = image.Rows();
      x1 = int(w);
      y1 = int(h);
      return;
    }
    if (rect->width <= 0 || rect->height <= 0) return;
    NRECT cells(*rect);
    cells.AlignDiv(kEdgeTile);
    c0 = int(std::max<int64_t>(cells.x, 0));
    r0 = int(std::max<int64_t>(cells.y, 0));
    c1 = int(std::clamp<int64_t>(int64_t{cells.x} + cells.width, 0, image.Columns()));
    r1 = int(std::clamp<int64_t>(int64_t{cells.y} + cells.height, 0, image.Rows()));
    x0 = int(std::clamp<int64_t>(rect->x, 0, w));
    y0 = int(std::clamp<int64_t>(rect->y, 0, h));
    x1 = int(std::clamp<int64_t>(int64_t{rect->x} + rect->width, 0, w));
    y1 = int(std::clamp<int64_t>(int64_t{rect->y} + rect->height, 0, h));
  }
};

// Alpha on the 8-bit scale of the measure: 64-bit differences are taken >> 8 after the
// subtraction, so the raw 16-bit alpha is kept and Diff narrows.
inline int Alpha(const TBpp32& p) { return p.a; }
inline int Alpha(const TBpp64& p) { return p.a; }
inline int Diff(const TBpp32&, int a, int b) { return std::abs(a - b); }
inline int Diff(const TBpp64&, int a, int b) { return std::abs(a - b) >> 8; }

// m = |aL - aR| + |aU - aD| (+255 once when a neighbour is transparent) through the table.
template <class P>
inline int Measure(int l, int r, int u, int d, const int* table) {
  int m = Diff(P{}, l, r) + Diff(P{}, u, d);
  if (m == 0) return 0;
  if (l == 0 || r == 0 || u == 0 || d == 0) m += 255;
  return table[std::min(m, 255)];
}

template <class TT>
int DetectT(const TT* layer, int x, int y, const int* table, bool ignoreEdge) {
  using P = typename TT::PixelType;
  const int w = layer->Width(), h = layer->Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  if (Alpha(layer->PixelGet(x, y)) == 0) return 0;
  if (ignoreEdge && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) return 0;
  // PixelGet reads 0 outside the image: the outside counts as transparent.
  return Measure<P>(Alpha(layer->PixelGet(x - 1, y)), Alpha(layer->PixelGet(x + 1, y)),
                    Alpha(layer->PixelGet(x, y - 1)), Alpha(layer->PixelGet(x, y + 1)), table);
}

template <class T>
int DetectFastT(const T* tile, int x, int y, const int* table) {
  using P = typename T::Pixel;
  const P* p = tile->Pixels() + y * kEdgeTile + x;
  if (Alpha(*p) == 0) return 0;
  return Measure<P>(Alpha(p[-1]), Alpha(p[1]), Alpha(p[-kEdgeTile]), Alpha(p[kEdgeTile]), table);
}

// Cells handed to the job runner at once from this many on: a brush rectangle's few cells cost
// less than the hand-off, a whole layer's hundreds spread over every thread.
constexpr size_t kParallelCells = 16;

// fn(i) for every item 0 .. n - 1: on the job runner's threads, claimed one at a time, when
// there are enough of them; in order on the calling thread otherwise.
template <class Fn>
void EachCell(size_t n, Fn fn) {
  if (n >= kParallelCells && NMaxThread() > 1) {
    NRunClaimed(int64_t(n), 0, nullptr, [&](int64_t i, int) { fn(size_t(i)); });
    return;
  }
  for (size_t i = 0; i < n; ++i) fn(i);
}

// The edge pixels of one cell of the layer (its tile t). Each cell writes only its own edge
// cell and reads the layer, which no cell changes: cells run in any order, on any thread.
template <class TT, class Tile>
void GetCell(const TT* layer, const Tile* t, int c, int r, const EdgeRange& g, const int* table,
             CWcEdge::Tile8* edge, int threshold, bool ignoreEdge) {
  using P = typename TT::PixelType;
  const int lastC = layer->Columns() - 1, lastR = layer->Rows() - 1;
  const int ox = c * kEdgeTile, oy = r * kEdgeTile;
  const int xa = std::max(ox, g.x0), xb = std::min(ox + kEdgeTile, g.x1);
  const int ya = std::max(oy, g.y0), yb = std::min(oy + kEdgeTile, g.y1);
  const bool fastCell = c < lastC && r < lastR;
  for (int y = ya; y < yb; ++y) {
    const int ty = y - oy;
    const bool fastRow = fastCell && ty >= 1 && ty <= kEdgeTile - 2;
    const P* row = t->Pixels() + ty * kEdgeTile;
    for (int x = xa; x < xb; ++x) {
      const int tx = x - ox;
      int v;
      if (fastRow && tx >= 1 && tx <= kEdgeTile - 2) {
        if (Alpha(row[tx]) == 0) continue;
        v = DetectFastT(t, tx, ty, table);
      } else {
        v = DetectT(layer, x, y, table, ignoreEdge);
      }
      if (v > threshold) edge->PixelSet(x, y, TBpp8{uint8_t(v)});
    }
  }
}

// Pixels on the image border never take the fast path (they lie at a tile border or in the last
// cell), so the ignoreEdge switch is only the slow path's concern.
template <class TT>
void GetT(TT* layer, CWcEdge::Tile8* edge, const NRECT* rect, int threshold, bool ignoreEdge) {
  if (layer == nullptr || edge == nullptr) return;
  int table[256];
  CWcEdge::MakeTable(table);
  const EdgeRange g(*layer, rect);
  // Flat coloured cells become tiles so that the fast path can read them directly: all of them
  // first, so that the detection reads a layer nobody changes any more.
  struct Cell {
    int c, r;
    const typename TT::TileType* t;
  };
  thread_local std::vector<Cell> cells;
  cells.clear();
  for (int r = g.r0; r < g.r1; ++r) {
    for (int c = g.c0; c < g.c1; ++c) {
      if (layer->Tile(c, r) == nullptr && tile_detail::Value(layer->Color(c, r)) == 0) continue;
      const auto* t = layer->TileAlloc(c, r);
      if (t != nullptr) cells.push_back({c, r, t});
    }
  }
  const std::vector<Cell>& list = cells;
  EachCell(list.size(), [&](size_t i) {
    const Cell& k = list[i];
    GetCell(static_cast<const TT*>(layer), k.t, k.c, k.r, g, table, edge, threshold, ignoreEdge);
  });
}

inline uint8_t Spread(int weight, int v, bool soft) {
  return uint8_t(soft ? weight * v / 255 : v);
}

void MaxAt(CWcEdge::Tile8* image, int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) return;
  if (image->PixelGet(x, y).v < c) image->PixelSet(x, y, TBpp8{c});
}

// First non-zero byte at or after i in row[i, end); end when none. Eight bytes at a time: edge
// images are mostly zero.
inline int NextNonZero(const uint8_t* row, int i, int end) {
  while (i + 8 <= end) {
    uint64_t w;
    std::memcpy(&w, row + i, 8);
    if (w != 0) break;
    i += 8;
  }
  while (i < end && row[i] == 0) ++i;
  return i;
}

// The separable widening, a row of cells at a time. The horizontal pass of a row of cells goes
// into a row of 128 x 128 blocks standing for the temporary image's tiles (a block "exists" once
// something lands in it); the vertical pass of that row then writes into the edge image. The
// vertical pass of row r writes edge rows r - 1 .. r + 1 (n < 128), so the horizontal pass of row
// r + 1 runs before it and reads the edge image as the two-pass widening would. The blocks are
// kept per thread between calls: the widening runs on every brush rectangle.
class Widening {
 public:
  Widening(CWcEdge::Tile8* edge, const EdgeRange& g, int n, const int* w, bool soft)
      : edge_(edge), g_(g), n_(n), cols_(std::max(g.c1 - g.c0, 0)) {
    for (int d = 0; d <= n; ++d)
      for (int v = 0; v < 256; ++v) spread_[d][v] = Spread(w[d], v, soft);
  }

  void Run() {
    if (cols_ == 0 || g_.r0 >= g_.r1) return;
    Buffers& b = Shared();
    for (auto& row : b.rows) {
      if (row.px.size() < size_t(cols_) * kCellBytes) row.px.resize(size_t(cols_) * kCellBytes);
      row.any.assign(size_t(cols_), false);
    }
    Horizontal(g_.r0, b.rows[0]);
    for (int r = g_.r0; r < g_.r1; ++r) {
      Row& cur = b.rows[(r - g_.r0) & 1];
      Row& next = b.rows[(r - g_.r0 + 1) & 1];
      if (r + 1 < g_.r1) Horizontal(r + 1, next);
      Vertical(r, cur);
    }
  }

 private:
  static constexpr size_t kCellBytes = size_t(kEdgeTile) * kEdgeTile;
  struct Row {
    std::vector<uint8_t> px;  // cols blocks of 128 x 128
    std::vector<bool> any;
  };
  struct Buffers {
    Row rows[2];
  };
  static Buffers& Shared() {
    static thread_local Buffers buffers;
    return buffers;
  }

  uint8_t* Block(Row& row, int i) {
    uint8_t* p = row.px.data() + size_t(i) * kCellBytes;
    if (!row.any[size_t(i)]) {
      std::memset(p, 0, kCellBytes);
      row.any[size_t(i)] = true;
    }
    return p;
  }

  // Rows of cell row r inside y0..y1, every pixel of each cell, spread along x into the blocks
  // of the range's cells (spreads past the range or the image are dropped, as the vertical pass
  // would never read them).
  void Horizontal(int r, Row& out) {
    std::fill(out.any.begin(), out.any.end(), false);
    const int width = edge_->Width(), height = edge_->Height();
    const int oy = r * kEdgeTile;
    const int ya = std::max(oy, g_.y0) - oy, yb = std::min({oy + kEdgeTile, g_.y1, height}) - oy;
    for (int c = g_.c0; c < g_.c1; ++c) {
      const CImage8* st = edge_->Tile(c, r);
      if (st == nullptr) continue;
      const int ox = c * kEdgeTile, cw = std::min(kEdgeTile, width - ox);
      const uint8_t* px = reinterpret_cast<const uint8_t*>(st->Pixels());
      for (int y = ya; y < yb; ++y) {
        const uint8_t* row = px + y * kEdgeTile;
        for (int x = NextNonZero(row, 0, cw); x < cw; x = NextNonZero(row, x + 1, cw)) {
          const int v = row[x];
          if (x >= n_ && x + n_ < cw) {
            // Wholly inside this cell's block.
            uint8_t* d = Block(out, c - g_.c0) + y * kEdgeTile + x;
            for (int k = -n_; k <= n_; ++k) {
              const uint8_t cv = spread_[std::abs(k)][v];
              if (cv > d[k]) d[k] = cv;
            }
            continue;
          }
          for (int k = -n_; k <= n_; ++k) {
            const int gx = ox + x + k;
            if (gx < 0 || gx >= width) continue;
            const int bc = gx / kEdgeTile;
            if (bc < g_.c0 || bc >= g_.c1) continue;
            uint8_t* d = Block(out, bc - g_.c0) + y * kEdgeTile + (gx - bc * kEdgeTile);
            const uint8_t cv = spread_[std::abs(k)][v];
            if (cv > *d) *d = cv;
          }
        }
      }
    }
  }

  // The blocks of cell row r, columns inside x0..x1, spread along y into the edge image. Row by
  // row into a block n rows taller than the cell, then merged: the cell's own rows straight into
  // its tile, the rows above and below into the neighbouring cells.
  void Vertical(int r, Row& in) {
    const int width = edge_->Width(), height = edge_->Height();
    const int oy = r * kEdgeTile, ch = std::min(kEdgeTile, height - oy);
    const int rows = ch + 2 * n_;
    for (int c = g_.c0; c < g_.c1; ++c) {
      if (!in.any[size_t(c - g_.c0)]) continue;
      const uint8_t* blk = in.px.data() + size_t(c - g_.c0) * kCellBytes;
      const int ox = c * kEdgeTile;
      const int xa = std::max(ox, g_.x0) - ox, xb = std::min({ox + kEdgeTile, g_.x1, width}) - ox;
      if (xa >= xb) continue;
      std::fill(used_, used_ + rows, false);
      auto outRow = [&](int j) {
        uint8_t* p = out_ + j * kEdgeTile;
        if (!used_[j]) {
          std::memset(p, 0, kEdgeTile);
          used_[j] = true;
        }
        return p;
      };
      for (int y = 0; y < ch; ++y) {
        const uint8_t* row = blk + y * kEdgeTile;
        for (int x = NextNonZero(row, xa, xb); x < xb; x = NextNonZero(row, x + 1, xb)) {
          const int v = row[x];
          for (int k = -n_; k <= n_; ++k) {
            uint8_t* d = outRow(y + k + n_) + x;
            const uint8_t cv = spread_[std::abs(k)][v];
            if (cv > *d) *d = cv;
          }
        }
      }
      CImage8* dt = nullptr;
      for (int j = 0; j < rows; ++j) {
        if (!used_[j]) continue;
        const uint8_t* o = out_ + j * kEdgeTile;
        const int ty = j - n_;
        if (ty >= 0 && ty < ch) {
          if (dt == nullptr) dt = edge_->TileAlloc(c, r);
          if (dt == nullptr) continue;
          uint8_t* d = reinterpret_cast<uint8_t*>(dt->Pixels()) + ty * kEdgeTile;
          for (int x = xa; x < xb; ++x) d[x] = std::max(d[x], o[x]);
        } else {
          for (int x = NextNonZero(o, xa, xb); x < xb; x = NextNonZero(o, x + 1, xb))
            MaxAt(edge_, ox + x, oy + ty, o[x]);
        }
      }
    }
  }

  CWcEdge::Tile8* edge_;
  EdgeRange g_;
  int n_;
  int cols_;
  uint8_t spread_[kMaxRadius + 1][256];
  uint8_t out_[(kEdgeTile + 2 * kMaxRadius) * kEdgeTile];
  bool used_[kEdgeTile + 2 * kMaxRadius];
};

// HSV saturation gain and darkening of one pixel by edge value s (already scaled by alpha).
template <class P>
inline void ApplyPixel(P* p, int s, int type) {
  using C = std::remove_reference_t<decltype(p->r)>;
  constexpr bool kWide = std::is_same_v<P, TBpp64>;
  constexpr float kMax = kWide ? 65535.0f : 255.0f;
  const float r = p->r / kMax, g = p->g / kMax, b = p->b / kMax;
  const float v = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  const float sat = v == 0.0f ? 0.0f : (v - mn) / v;
  if (sat != 0.0f) {
    const float d = v - mn;
    float hue;
    if (r == v) {
      hue = 60.0f * ((g - b) / d);
    } else if (g == v) {
      hue = 60.0f * ((b - r) / d + 2.0f);
    } else {
      hue = 60.0f * ((r - g) / d + 4.0f);
    }
    if (hue < 0.0f) hue += 360.0f;
    const float s2 = std::min(1.0f, sat + float(s) / 255.0f * 0.25f);
    float R, G, B;
    HSV2RGB_F(hue == 360.0f ? 0.0f : hue / 60.0f, s2, v, &R, &G, &B);
    p->r = C(R * kMax);
    p->g = C(G * kMax);
    p->b = C(B * kMax);
  }
  // Opaque black over the pixel at opacity o keeps its alpha: c x (full - o) / full.
  const uint32_t o = type == 1 ? uint32_t(s / 3) : uint32_t(s / 10);
  if constexpr (kWide) {
    const uint64_t k = 65535u - o * 256u;
    p->r = C(Div65535(p->r * k));
    p->g = C(Div65535(p->g * k));
    p->b = C(Div65535(p->b * k));
  } else {
    const uint32_t k = 255u - o;
    p->r = C(Div255(p->r * k));
    p->g = C(Div255(p->g * k));
    p->b = C(Div255(p->b * k));
  }
}

template <class TT>
void ApplyTileT(const CImage8* edge, TT* layer, int ox, int oy, int x0, int y0, int x1, int y1,
                const CWcEdgeParam& param) {
  using P = typename TT::PixelType;
  if (edge == nullptr || layer == nullptr || ox < 0 || oy < 0) return;
  const int c = ox / kEdgeTile, r = oy / kEdgeTile;
  if (layer->Tile(c, r) == nullptr) return;
  auto* lt = layer->TileAlloc(c, r);
  if (lt == nullptr) return;
  const int xa = std::max({ox, x0, 0}), xb = std::min({ox + kEdgeTile, x1, layer->Width()});
  const int ya = std::max({oy, y0, 0}), yb = std::min({oy + kEdgeTile, y1, layer->Height()});
  const uint8_t* e = reinterpret_cast<const uint8_t*>(edge->Pixels());
  P* px = lt->Pixels();
  for (int y = ya; y < yb; ++y) {
    const int ty = y - oy;
    for (int x = xa; x < xb; ++x) {
      const int tx = x - ox;
      int s = e[ty * kEdgeTile + tx];
      if (s == 0) continue;
      if (param.alpha != 255) s = int(Div255(uint32_t(s) * uint32_t(std::clamp(param.alpha, 0, 255))));
      if (s == 0) continue;
      ApplyPixel(&px[ty * kEdgeTile + tx], s, param.type);
    }
  }
}

template <class TT>
void ApplyT(CWcEdge::Tile8* edge, TT* layer, const CWcEdgeParam& param, const NRECT* rect) {
  if (edge == nullptr || layer == nullptr) return;
  const EdgeRange g(*edge, rect);
  // Each edge cell changes only its own layer cell.
  thread_local std::vector<std::pair<int, int>> cells;
  cells.clear();
  for (int r = g.r0; r < g.r1; ++r)
    for (int c = g.c0; c < g.c1; ++c)
      if (edge->Tile(c, r) != nullptr) cells.emplace_back(c, r);
  const std::vector<std::pair<int, int>>& list = cells;
  EachCell(list.size(), [&](size_t i) {
    const auto [c, r] = list[i];
    const CImage8* et = edge->TileAlloc(c, r);
    if (et == nullptr) return;
    CWcEdge::ApplyTile(et, layer, c * kEdgeTile, r * kEdgeTile, g.x0, g.y0, g.x1, g.y1, param);
  });
}

}  // namespace

void CWcEdge::MakeTable(int* table) {
  for (int i = 0; i < 256; ++i) table[i] = int(std::pow(i / 255.0, 2.5) * 255.0);
}

int CWcEdge::Detect(const Tile32* layer, int x, int y, const int* table, bool ignoreEdge) {
  return layer == nullptr ? 0 : DetectT(layer, x, y, table, ignoreEdge);
}
int CWcEdge::Detect(const Tile64* layer, int x, int y, const int* table, bool ignoreEdge) {
  return layer == nullptr ? 0 : DetectT(layer, x, y, table, ignoreEdge);
}
int CWcEdge::DetectFast(const CImage32* tile, int x, int y, const int* table) {
  return DetectFastT(tile, x, y, table);
}
int CWcEdge::DetectFast(const CImage64* tile, int x, int y, const int* table) {
  return DetectFastT(tile, x, y, table);
}

void CWcEdge::Get(Tile32* layer, Tile8* edge, const NRECT* rect, int threshold,
                  const CWcEdgeParam& param) {
  GetT(layer, edge, rect, threshold, param.ignoreEdge);
}
void CWcEdge::Get(Tile64* layer, Tile8* edge, const NRECT* rect, int threshold,
                  const CWcEdgeParam& param) {
  GetT(layer, edge, rect, threshold, param.ignoreEdge);
}

void CWcEdge::ExtendBlur8(Tile8* edge, const CWcEdgeParam& param, const NRECT* rect) {
  if (edge == nullptr) return;
  const int n = std::min(param.pixel - 1, kMaxRadius);
  if (n < 1) return;
  const EdgeRange g(*edge, rect);
  Widening(edge, g, n, kFalloff[n], param.soft).Run();
}

void CWcEdge::Apply(Tile8* edge, Tile32* layer, const CWcEdgeParam& param, const NRECT* rect) {
  ApplyT(edge, layer, param, rect);
}
void CWcEdge::Apply(Tile8* edge, Tile64* layer, const CWcEdgeParam& param, const NRECT* rect) {
  ApplyT(edge, layer, param, rect);
}
void CWcEdge::ApplyTile(const CImage8* edge, Tile32* layer, int ox, int oy, int x0, int y0, int x1,
                        int y1, const CWcEdgeParam& param) {
  ApplyTileT(edge, layer, ox, oy, x0, y0, x1, y1, param);
}
void CWcEdge::ApplyTile(const CImage8* edge, Tile64* layer, int ox, int oy, int x0, int y0, int x1,
                        int y1, const CWcEdgeParam& param) {
  ApplyTileT(edge, layer, ox, oy, x0, y0, x1, y1, param);
}

}  // namespace kelm
