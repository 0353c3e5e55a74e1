#include "kelm/filter/wc_edge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

constexpr int kTile = 128;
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
struct Range {
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  template <class I>
  Range(const I& image, const NRECT* rect) {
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
    cells.AlignDiv(kTile);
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
  const P* p = tile->Pixels() + y * kTile + x;
  if (Alpha(*p) == 0) return 0;
  return Measure<P>(Alpha(p[-1]), Alpha(p[1]), Alpha(p[-kTile]), Alpha(p[kTile]), table);
}

// Pixels on the image border never take the fast path (they lie at a tile border or in the last
// cell), so the ignoreEdge switch is only the slow path's concern.
template <class TT>
void GetT(TT* layer, CWcEdge::Tile8* edge, const NRECT* rect, int threshold, bool ignoreEdge) {
  using P = typename TT::PixelType;
  if (layer == nullptr || edge == nullptr) return;
  int table[256];
  CWcEdge::MakeTable(table);
  const Range g(*layer, rect);
  const int lastC = layer->Columns() - 1, lastR = layer->Rows() - 1;
  for (int r = g.r0; r < g.r1; ++r) {
    for (int c = g.c0; c < g.c1; ++c) {
      // Flat coloured cells become tiles so that the fast path can read them directly.
      if (layer->Tile(c, r) == nullptr && tile_detail::Value(layer->Color(c, r)) == 0) continue;
      const auto* t = layer->TileAlloc(c, r);
      if (t == nullptr) continue;
      const int ox = c * kTile, oy = r * kTile;
      const int xa = std::max(ox, g.x0), xb = std::min(ox + kTile, g.x1);
      const int ya = std::max(oy, g.y0), yb = std::min(oy + kTile, g.y1);
      const bool fastCell = c < lastC && r < lastR;
      for (int y = ya; y < yb; ++y) {
        const int ty = y - oy;
        const bool fastRow = fastCell && ty >= 1 && ty <= kTile - 2;
        const P* row = t->Pixels() + ty * kTile;
        for (int x = xa; x < xb; ++x) {
          const int tx = x - ox;
          int v;
          if (fastRow && tx >= 1 && tx <= kTile - 2) {
            if (Alpha(row[tx]) == 0) continue;
            v = DetectFastT(t, tx, ty, table);
          } else {
            v = DetectT(static_cast<const TT*>(layer), x, y, table, ignoreEdge);
          }
          if (v > threshold) edge->PixelSet(x, y, TBpp8{uint8_t(v)});
        }
      }
    }
  }
}

inline uint8_t Spread(int weight, int v, bool soft) {
  return uint8_t(soft ? weight * v / 255 : v);
}

void MaxAt(CWcEdge::Tile8* image, int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) return;
  if (image->PixelGet(x, y).v < c) image->PixelSet(x, y, TBpp8{c});
}

// The spread of one cell, before it is merged into the destination: rows of the cell's size
// along the spread axis plus n on each side. Rows are zeroed when first touched.
struct SpreadBlock {
  static constexpr int kSide = kTile + 2 * kMaxRadius;
  uint8_t px[kSide * kSide];
  bool used[kSide];
  int rows = 0, cols = 0;
  void Reset(int r, int c) {
    rows = r, cols = c;
    std::fill(used, used + rows, false);
  }
  uint8_t* Row(int r) {
    uint8_t* p = px + r * cols;
    if (!used[r]) {
      std::memset(p, 0, size_t(cols));
      used[r] = true;
    }
    return p;
  }
};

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

// One pass of the separable widening from src into dst. The horizontal pass spreads along the
// rows of each cell that lie inside y0..y1; the vertical pass spreads the pixels whose x lies
// inside x0..x1 along their columns. Cells without a source tile are skipped.
void SpreadPass(const CWcEdge::Tile8& src, CWcEdge::Tile8* dst, const Range& g, int n,
                const int* w, bool soft, bool horizontal) {
  const int width = src.Width(), height = src.Height();
  uint8_t spread[kMaxRadius + 1][256];
  for (int d = 0; d <= n; ++d)
    for (int v = 0; v < 256; ++v) spread[d][v] = Spread(w[d], v, soft);
  static thread_local SpreadBlock block;
  for (int r = g.r0; r < g.r1; ++r) {
    for (int c = g.c0; c < g.c1; ++c) {
      const CImage8* st = src.Tile(c, r);
      if (st == nullptr) continue;
      const int ox = c * kTile, oy = r * kTile;
      const int cw = std::min(kTile, width - ox), ch = std::min(kTile, height - oy);
      const int ya = horizontal ? std::max(oy, g.y0) - oy : 0;
      const int yb = horizontal ? std::min(oy + kTile, g.y1) - oy : ch;
      const int xa = horizontal ? 0 : std::max(ox, g.x0) - ox;
      const int xb = horizontal ? cw : std::min(ox + kTile, g.x1) - ox;
      if (ya >= yb || xa >= xb) continue;
      // Block coordinates: the cell shifted by n along the spread axis.
      block.Reset(horizontal ? kTile : kTile + 2 * n, horizontal ? kTile + 2 * n : kTile);
      const uint8_t* px = reinterpret_cast<const uint8_t*>(st->Pixels());
      for (int y = ya; y < yb; ++y) {
        const uint8_t* row = px + y * kTile;
        for (int x = NextNonZero(row, xa, xb); x < xb; x = NextNonZero(row, x + 1, xb)) {
          const int v = row[x];
          for (int k = -n; k <= n; ++k) {
            const uint8_t cv = spread[std::abs(k)][v];
            uint8_t* b = horizontal ? block.Row(y) + x + k + n : block.Row(y + k + n) + x;
            if (cv > *b) *b = cv;
          }
        }
      }
      CImage8* dt = nullptr;
      for (int br = 0; br < block.rows; ++br) {
        if (!block.used[br]) continue;
        const uint8_t* b = block.px + br * block.cols;
        const int ty = horizontal ? br : br - n;  // row in the cell
        const int y = oy + ty;
        if (y < 0 || y >= height) continue;
        // The part inside the cell goes straight into its tile.
        const int inner0 = horizontal ? n : 0;
        const bool rowInside = ty >= 0 && ty < kTile;
        if (rowInside) {
          if (dt == nullptr) dt = dst->TileAlloc(c, r);
          if (dt != nullptr) {
            uint8_t* d = reinterpret_cast<uint8_t*>(dt->Pixels()) + ty * kTile;
            for (int i = 0; i < cw; ++i) d[i] = std::max(d[i], b[inner0 + i]);
          }
        }
        // The rest reaches neighbouring cells.
        for (int j = NextNonZero(b, 0, block.cols); j < block.cols;
             j = NextNonZero(b, j + 1, block.cols)) {
          const int tx = j - inner0;
          if (rowInside && tx >= 0 && tx < kTile) continue;
          MaxAt(dst, ox + tx, y, b[j]);
        }
      }
    }
  }
}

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
    const float h = hue == 360.0f ? 0.0f : hue / 60.0f;
    const int i = int(std::floor(h));
    const float f = h - float(i);
    const float pp = (1.0f - s2) * v;
    const float q = (1.0f - s2 * f) * v;
    const float t = (1.0f - (1.0f - f) * s2) * v;
    float R, G, B;
    switch (i) {
      case 0: R = v, G = t, B = pp; break;
      case 1: R = q, G = v, B = pp; break;
      case 2: R = pp, G = v, B = t; break;
      case 3: R = pp, G = q, B = v; break;
      case 4: R = t, G = pp, B = v; break;
      default: R = v, G = pp, B = q; break;
    }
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
  const int c = ox / kTile, r = oy / kTile;
  if (layer->Tile(c, r) == nullptr) return;
  auto* lt = layer->TileAlloc(c, r);
  if (lt == nullptr) return;
  const int xa = std::max({ox, x0, 0}), xb = std::min({ox + kTile, x1, layer->Width()});
  const int ya = std::max({oy, y0, 0}), yb = std::min({oy + kTile, y1, layer->Height()});
  const uint8_t* e = reinterpret_cast<const uint8_t*>(edge->Pixels());
  P* px = lt->Pixels();
  for (int y = ya; y < yb; ++y) {
    const int ty = y - oy;
    for (int x = xa; x < xb; ++x) {
      const int tx = x - ox;
      int s = e[ty * kTile + tx];
      if (s == 0) continue;
      if (param.alpha != 255) s = int(Div255(uint32_t(s) * uint32_t(std::clamp(param.alpha, 0, 255))));
      if (s == 0) continue;
      ApplyPixel(&px[ty * kTile + tx], s, param.type);
    }
  }
}

template <class TT>
void ApplyT(CWcEdge::Tile8* edge, TT* layer, const CWcEdgeParam& param, const NRECT* rect) {
  if (edge == nullptr || layer == nullptr) return;
  const Range g(*edge, rect);
  for (int r = g.r0; r < g.r1; ++r) {
    for (int c = g.c0; c < g.c1; ++c) {
      if (edge->Tile(c, r) == nullptr) continue;
      const CImage8* et = edge->TileAlloc(c, r);
      if (et == nullptr) continue;
      CWcEdge::ApplyTile(et, layer, c * kTile, r * kTile, g.x0, g.y0, g.x1, g.y1, param);
    }
  }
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
  Tile8 tmp;
  if (!tmp.Resize(edge->Width(), edge->Height())) return;
  const Range g(*edge, rect);
  SpreadPass(*edge, &tmp, g, n, kFalloff[n], param.soft, true);
  SpreadPass(tmp, edge, g, n, kFalloff[n], param.soft, false);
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
