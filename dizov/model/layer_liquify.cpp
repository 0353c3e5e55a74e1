// Liquify: every tile of the stroke rectangle is re-rendered from the one-time backup with the
// displacement grown so far, so repeated passes never sample already displaced pixels.
#include "dizov/model/layer_liquify.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_sample.h"

namespace kelm {

namespace {

constexpr int N = 128;

// The pixel of a layer cell as it reads: its tile's, else its flat value, else (outside the
// grid) the clear value.
template <class T>
void FillFromCell(T* dst, const CImageTile<T, N>& image, int c, int r) {
  const T* t = image.Tile(c, r);
  const size_t bytes = size_t{N} * CImageTile<T, N>::kRowBytes;
  if (t != nullptr) {
    std::memcpy(dst->Pixels(), t->Pixels(), bytes);
    return;
  }
  const auto v = image.Color(c, r);  // the clear colour outside the grid
  for (int y = 0; y < N; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(dst->Pixels()) + size_t(y) * CImageTile<T, N>::kRowBytes;
    tile_detail::FillRow(row, CImageTile<T, N>::kRowBytes, v);
  }
}

// A backup cell is worth re-rendering when it holds a tile or a flat value other than 0.
template <class T>
bool Qualifies(const CImageTile<T, N>& twin, int c, int r) {
  return twin.Tile(c, r) != nullptr || tile_detail::Value(twin.Color(c, r)) != 0;
}

template <class T>
void Liquify(CDizovLayer& layer, CImageTile<T, N>& image, CImageTile<T, N>& twin,
             const std::vector<NRECT>& reached, CImageTile<CImage64, N>* map,
             TPixelGetFilter filter, const NRECT& stroke) {
  for (const NRECT& r : reached) {
    const int c = r.x / N, row = r.y / N;
    T* t = twin.TileAlloc(c, row);
    if (t != nullptr) FillFromCell(t, image, c, row);
  }
  // The layer tiles under the stroke. On the tile grid each is one canvas tile, whose map tile
  // it takes; off the grid (a canvas turn leaves such offsets) its job reads the map itself.
  const int32_t ofsx = layer.OfsX(), ofsy = layer.OfsY();
  const bool onGrid = ofsx % N == 0 && ofsy % N == 0;
  NRECT tiles = stroke;
  tiles.Move(-ofsx, -ofsy);
  tiles.AlignDiv(N);
  if (tiles.height <= 0) return;
  using Job = CUpdateLiquifyThreadT<T>;
  std::vector<typename Job::Param> jobs;
  for (int lr = tiles.y; lr < tiles.y + tiles.height; ++lr) {
    for (int lc = tiles.x; lc < tiles.x + tiles.width; ++lc) {
      if (!Qualifies(twin, lc, lr)) continue;
      T* dst = image.TileAlloc(lc, lr);
      if (dst == nullptr) continue;
      typename Job::Param p;
      if (map != nullptr && onGrid) {
        p.displacement = map->Tile(lc + ofsx / N, lr + ofsy / N);
      } else {
        p.map = map;
      }
      p.column = lc;
      p.row = lr;
      p.ofsx = ofsx;
      p.ofsy = ofsy;
      p.filter = filter;
      p.source = &twin;
      p.destination = dst;
      jobs.push_back(p);
    }
  }
  // Claimed one tile at a time: in batches of the thread limit every batch would wait for its
  // slowest tile, and tiles under strong displacement cost several times the others.
  NRunClaimed(int64_t(jobs.size()), 0, nullptr,
              [&jobs](int64_t i, int) { Job::Render(jobs[size_t(i)]); });
}

}  // namespace

template <class T>
void CUpdateLiquifyThreadT<T>::Func(void* job) {
  Render(*static_cast<const Param*>(GetTaskFuncParam(job)));
}

namespace {

// Largest window a tile job copies its source into: beyond it (displacements of more than
// about 128 pixels within one tile) the job samples the tiled source directly.
constexpr int64_t kWindowMaxPixels = 4 * N * N;

// The source pixels of [x0, x0 + w) x [y0, y0 + h) (layer coordinates, may reach outside the
// image) into the plain image win, 0 outside the image: the filtered reads then index plain
// rows instead of looking up a cell for every tap.
template <class T>
void FillWindow(T& win, const CImageTile<T, N>& src, int64_t x0, int64_t y0, int w, int h) {
  using P = typename T::Pixel;
  const int64_t sw = src.Width(), sh = src.Height();
  for (int r = 0; r < h; ++r) {
    P* out = win.PixelAddress(0, r);
    std::fill(out, out + w, P{});
    const int64_t y = y0 + r;
    if (y < 0 || y >= sh) continue;
    const int64_t a = std::max<int64_t>(x0, 0), b = std::min<int64_t>(x0 + w, sw);
    for (int64_t x = a; x < b;) {
      const int c = int(x / N), ty = int(y % N);
      const int64_t end = std::min<int64_t>((int64_t{c} + 1) * N, b);
      const T* t = src.Tile(c, int(y / N));
      if (t != nullptr) {
        std::memcpy(out + (x - x0), t->PixelAddress(int(x % N), ty), size_t(end - x) * sizeof(P));
      } else {
        std::fill(out + (x - x0), out + (end - x0), src.Color(c, int(y / N)));
      }
      x = end;
    }
  }
}

// The map's displacements over the 128 x 128 canvas square at (cx, cy) into out, 0 off the
// map; false (out unspecified) when all are 0 or out cannot be sized.
bool GatherDisplacement(const CImageTile<CImage64, N>& map, int64_t cx, int64_t cy, CImage64& out) {
  if (out.Width() != N || out.Height() != N) {
    if (!out.Resize(N, N) || out.Width() != N || out.Height() != N) return false;
  }
  FillWindow(out, map, cx, cy, N, N);
  for (int v = 0; v < N; ++v) {
    const TBpp64* row = out.PixelAddress(0, v);
    for (int u = 0; u < N; ++u) {
      if (row[u].Value() != 0) return true;
    }
  }
  return false;
}

// The bilinear reads of a 32-bit tile from its window, whose pixel (ux, uy) is the tile's
// (0, 0): the window holds every block the tile reaches, so the reads need no test. A block
// that the source's bounds test would refuse lies wholly outside the source, where the window
// holds 0, and its four clear pixels give 0 just as the refusal does.
void RenderBilinear32(const CUpdateLiquifyThread32::Param& p, const CImage32& win, int64_t ux, int64_t uy) {
  alignas(16) int32_t lx[N], ly[N];
  for (int v = 0; v < N; ++v) {
    const TBpp64* drow = p.displacement != nullptr ? p.displacement->PixelAddress(0, v) : nullptr;
    const int32_t y = int32_t((uy + v) * 65536);
    for (int u = 0; u < N; ++u) {
      lx[u] = int32_t((ux + u) * 65536) + (drow != nullptr ? LiquifyDX(drow[u]) : 0);
      ly[u] = y + (drow != nullptr ? LiquifyDY(drow[u]) : 0);
    }
    PixelGetAAInside(&win, lx, ly, N, p.destination->PixelAddress(0, v));
  }
}

}  // namespace

template <class T>
void CUpdateLiquifyThreadT<T>::Render(const Param& job) {
  using P = typename T::Pixel;
  Param p = job;
  const int64_t x0 = int64_t{p.column} * N;
  const int64_t y0 = int64_t{p.row} * N;
  if (p.map != nullptr) {
    thread_local CImage64 gathered;
    p.displacement = GatherDisplacement(*p.map, x0 + p.ofsx, y0 + p.ofsy, gathered) ? &gathered : nullptr;
  }
  const CImageTile<T, N>& src = *p.source;
  const int w = src.Width(), h = src.Height();
  const bool bits = std::is_same_v<T, CImage1>;
  const TPixelGetFilter filter = bits ? PGF_Nearest : p.filter;
  if constexpr (!bits) {
    if (filter == PGF_Bilinear || filter == PGF_Bicubic) {
      if (RenderWindowed(p, x0, y0)) return;
    }
  }
  for (int v = 0; v < N; ++v) {
    const TBpp64* drow = p.displacement != nullptr ? p.displacement->PixelAddress(0, v) : nullptr;
    const int64_t y = y0 + v;
    for (int u = 0; u < N; ++u) {
      int32_t dx = 0, dy = 0;
      if (drow != nullptr) {
        dx = LiquifyDX(drow[u]);
        dy = LiquifyDY(drow[u]);
      }
      const int64_t x = x0 + u;
      P out{};
      if (filter == PGF_Nearest) {
        const int64_t sx = x + (dx >> 16), sy = y + (dy >> 16);
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) out = src.PixelGet(int(sx), int(sy));
      } else if constexpr (!bits) {
        const int64_t fx = x * 65536 + dx, fy = y * 65536 + dy;
        if (filter == PGF_Bicubic) {
          PixelGetBC(&src, fx, fy, out, false);
        } else if (filter == PGF_Bilinear) {
          PixelGetAA(&src, fx, fy, out);
        }
      }
      p.destination->PixelSetNC(u, v, out);
    }
  }
}

template <class T>
bool CUpdateLiquifyThreadT<T>::RenderWindowed(const Param& p, int64_t x0, int64_t y0) {
  if constexpr (std::is_same_v<T, CImage1>) {
    return false;  // bits are only fetched nearest
  } else {
  using P = typename T::Pixel;
  const CImageTile<T, N>& src = *p.source;
  // Whole-pixel reach of the displacements of this tile.
  int32_t dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
  if (p.displacement != nullptr) {
    dx0 = dy0 = INT32_MAX;
    dx1 = dy1 = INT32_MIN;
    for (int v = 0; v < N; ++v) {
      const TBpp64* row = p.displacement->PixelAddress(0, v);
      for (int u = 0; u < N; ++u) {
        const int32_t dx = LiquifyDX(row[u]) >> 16, dy = LiquifyDY(row[u]) >> 16;
        dx0 = std::min(dx0, dx), dx1 = std::max(dx1, dx);
        dy0 = std::min(dy0, dy), dy1 = std::max(dy1, dy);
      }
    }
  }
  // Bicubic taps reach one pixel before and two after the sample's integer part.
  const int64_t wx = x0 + dx0 - 1, wy = y0 + dy0 - 1;
  const int64_t ww = int64_t{N} + dx1 - dx0 + 3, wh = int64_t{N} + dy1 - dy0 + 3;
  if (ww * wh > kWindowMaxPixels) return false;
  thread_local T win;
  if (win.Width() != int(ww) || win.Height() != int(wh)) {
    if (!win.Resize(int(ww), int(wh)) || win.Width() != int(ww) || win.Height() != int(wh)) return false;
  }
  FillWindow(win, src, wx, wy, int(ww), int(wh));
  if constexpr (std::is_same_v<T, CImage32>) {
    if (p.filter == PGF_Bilinear) {
      RenderBilinear32(p, win, x0 - wx, y0 - wy);
      return true;
    }
  }
  const int64_t w = src.Width(), h = src.Height();
  const int64_t ox = wx * 65536, oy = wy * 65536;
  for (int v = 0; v < N; ++v) {
    const TBpp64* drow = p.displacement != nullptr ? p.displacement->PixelAddress(0, v) : nullptr;
    const int64_t y = (y0 + v) * 65536;
    P* out = p.destination->PixelAddress(0, v);
    for (int u = 0; u < N; ++u) {
      int32_t dx = 0, dy = 0;
      if (drow != nullptr) {
        dx = LiquifyDX(drow[u]);
        dy = LiquifyDY(drow[u]);
      }
      const int64_t fx = (x0 + u) * 65536 + dx, fy = y + dy;
      P o{};
      if (p.filter == PGF_Bicubic) {
        PixelGetBC(&win, fx - ox, fy - oy, o, false);
      } else {
        // The bounds test of the whole source, which the window cannot make itself.
        const int64_t ix = fx >> 16, iy = fy >> 16;
        if (ix >= -1 && iy >= -1 && ix < w && iy < h) PixelGetAA(&win, fx - ox, fy - oy, o);
      }
      out[u] = o;
    }
  }
  return true;
  }
}

template class CUpdateLiquifyThreadT<CImage64>;
template class CUpdateLiquifyThreadT<CImage32>;
template class CUpdateLiquifyThreadT<CImage16>;
template class CUpdateLiquifyThreadT<CImage8>;
template class CUpdateLiquifyThreadT<CImage1>;

void CDizovLayer::OnUpdateLiquify(const std::vector<NRECT>& reached,
                                  CImageTile<CImage64, 128>* map, TPixelGetFilter filter,
                                  const NRECT& stroke) {
  // Pen layers are rebuilt from their strokes, so only the raster kinds are pushed around.
  layer_raster::With(*this, [&](auto& image, auto& twin, auto&) {
    Liquify(*this, image, twin, reached, map, filter, stroke);
  });
}

}  // namespace kelm
