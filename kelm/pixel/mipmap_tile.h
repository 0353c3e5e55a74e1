// Ten-level mipmap pyramids over tiled images, so that views, thumbnails and histograms can read
// a large canvas at a small scale without touching every pixel.
//
// CMipmapTile<TS, TL, 10>: slot 0 (`source`) is the owner's tiled image, borrowed; levels 1..10
// are owned tiled images of the level type. Level k is floor(side / 2^k) with odd results
// rounded up to even, at least 1, computed from the source size alone. Each level is the 2 x 2
// average of the one above (kelm::PixelGetAverage2x2); a 1-bit source gets 8-bit levels whose
// first level holds 0, 64, 128, 192 or 255 for 0..4 set pixels of a block. Reads past a level's
// right or bottom edge within its last tile read that tile's stored pixels; writes past a
// level's edge are dropped.
//
// CMipmapTileLoop<T, 10>: the same over textures that repeat, with odd halves rounded down;
// building it reads the source through the writable tile access (which counts as a change of
// every source tile with storage).
//
// CMipmapStatic<10>::FitLevel picks the level at which to draw into a target size.
//
// Levels are built tile by tile: a source tile without storage or with one value throughout
// becomes one fill of its 64 x 64 quarter; a full build writes nothing for empty tiles, so empty
// regions get no storage. Nothing here is thread-safe: one pyramid is built by one thread, and
// kelm/pixel/mipmap_boost.h is the parallel updater. Optimize alone hands its cells to the job
// runner (each cell is optimised on its own, without a count).
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/mip_level.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_table.h"

namespace kelm {

template <int N>
class CMipmapStatic {
 public:
  // The first level L (0 = the full image) whose nominal size w / 2^L x h / 2^L is at most
  // twice the target on both axes; N when none is. NaN sizes give N.
  static int FitLevel(double w, double h, int tw, int th) {
    double f = 1.0;
    for (int level = 0; level < N; ++level) {
      f *= 0.5;
      if (tw >= w * f && th >= h * f) return level;
    }
    return N;
  }
};

namespace mipmap_detail {

constexpr int kTile = 128;
constexpr int kQuarter = 64;

// Level k of a side: floor(side / 2^k) made even upward (tiled pyramid) or downward (loop).
inline int SideEvenUp(int side, int k) { return MipLevelSide(side, k); }
inline int SideEvenDown(int side, int k) {
  const int n = std::max(side, 0) >> k;
  return std::max(n - (n & 1), 1);
}

template <class Tiled>
using TilePixel = typename Tiled::PixelType;

// The job of CMipmapTile::Optimize: one cell of one level.
template <class TL>
struct COptimizeCell {
  struct Param {
    TL* level = nullptr;
    int c = 0;
    int r = 0;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static void Func(void* job) {
    int i = 0, n = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, i, n, code));
    p->level->OptimizeTile(p->c, p->r, true);
  }
  static void FuncOnce(void* job) { NRunOnceFunc<COptimizeCell>(job); }
};

// The level value a source value stands for: a 1-bit value is none or all of a block.
inline TBpp8 LevelValue(TBpp1 v) { return TBpp8{uint8_t((v.v & 1) != 0 ? 255 : 0)}; }
template <class P>
inline P LevelValue(P v) {
  return v;
}

// The 64 x 64 quarter a 32-bit tile's storage reduces to, rows kTile pixels apart in dst: the
// PixelGetAverage2x2 of every block, eight blocks at a time (kelm/pixel/mipmap_boost.cpp).
void ReduceQuarter32(const TBpp32* tile, TBpp32* dst);

// The 2 x 2 block of a tile at (i, j); i and j even and at most 126.
inline TBpp8 TileAverage(const CImage1* t, int i, int j) { return t->PixelGetAverage2x2NC(i, j); }
template <class T>
inline typename T::Pixel TileAverage(const T* t, int i, int j) {
  return PixelGetAverage2x2(t->PixelAddress(i, j), kTile);
}

// Whether every pixel of the tile is one value, and that value as a level value.
template <class T, class LP>
inline bool TileUniform(const T* t, LP* out) {
  typename T::Pixel v{};
  if (!t->IsFlat(&v)) return false;
  *out = LevelValue(v);
  return true;
}

// The 64 x 64 square at (qx, qy) of dst (inside one tile) becomes value(c, r), clipped to dst.
// A cell without storage stays so when every value equals its flat colour.
template <class TL, class Value>
void WriteQuarter(TL* dst, int qx, int qy, Value value) {
  using LP = TilePixel<TL>;
  const int w = std::min(kQuarter, dst->Width() - qx);
  const int h = std::min(kQuarter, dst->Height() - qy);
  if (w <= 0 || h <= 0) return;
  const int c = qx / kTile, r = qy / kTile;
  if (dst->Tile(c, r) == nullptr) {
    const LP flat = dst->Color(c, r);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x) same = value(x, y) == flat;
    if (same) return;
  }
  auto* t = dst->TileAlloc(c, r);
  if (t == nullptr) return;
  for (int y = 0; y < h; ++y) {
    LP* row = t->PixelAddress(qx % kTile, qy % kTile + y);
    for (int x = 0; x < w; ++x) row[x] = value(x, y);
  }
}

template <class TL>
void FillQuarter(TL* dst, int qx, int qy, TilePixel<TL> v) {
  WriteQuarter(dst, qx, qy, [v](int, int) { return v; });
}

// Recomputes the quarter of dst that source tile (tx, ty) feeds. With skipEmpty (full builds
// into a cleared level) a tile without storage and of flat 0 is passed over.
template <class TL, class TS>
void BuildQuarter(TL* dst, const TS* src, int tx, int ty, bool skipEmpty) {
  using LP = TilePixel<TL>;
  const int qx = tx * kQuarter, qy = ty * kQuarter;
  const auto* t = src->Tile(tx, ty);
  if (t == nullptr) {
    const LP v = LevelValue(src->Color(tx, ty));
    if (skipEmpty && v == LP{}) return;
    FillQuarter(dst, qx, qy, v);
    return;
  }
  LP u{};
  if (TileUniform(t, &u)) {
    FillQuarter(dst, qx, qy, u);
    return;
  }
  if constexpr (std::is_same_v<LP, TBpp32> &&
                std::is_same_v<std::remove_cvref_t<decltype(*t)>, CImage32>) {
    static_assert(TS::kTileSize == kTile);
    TBpp32 q[kQuarter * kTile];
    ReduceQuarter32(t->PixelAddress(0, 0), q);
    WriteQuarter(dst, qx, qy, [&q](int c, int r) { return q[r * kTile + c]; });
  } else {
    WriteQuarter(dst, qx, qy, [t](int c, int r) { return TileAverage(t, 2 * c, 2 * r); });
  }
}

// The value of the block at (x, y) of src for the pixel-wise rectangle build.
template <class TS>
auto BlockValue(const TS* src, int x, int y) {
  using LP = decltype(LevelValue(TilePixel<TS>{}));
  if (x < 0 || y < 0 || x >= src->Width() || y >= src->Height()) return LP{};
  const int c = x / kTile, r = y / kTile;
  const auto* t = src->Tile(c, r);
  if (t == nullptr) return LevelValue(src->Color(c, r));
  return LP(t->PixelGetAverage2x2(x % kTile, y % kTile));
}

template <class TL, class TS>
void BuildAll(TL* dst, const TS* src) {
  if (dst == nullptr || src == nullptr) return;
  dst->Clear();
  for (int ty = 0; ty < src->Rows(); ++ty)
    for (int tx = 0; tx < src->Columns(); ++tx) BuildQuarter(dst, src, tx, ty, true);
}

template <class TL, class TS>
void BuildRect(TL* dst, const TS* src, int x, int y, int w, int h) {
  if (dst == nullptr || src == nullptr) return;
  const TClipSize size{src->Width(), src->Height()};
  TClipFillInfo r{x, y, w, h};
  if (!ClipFillInfo(&size, &r)) return;
  r.width = std::max(r.width, 2);
  r.height = std::max(r.height, 2);
  // Brush-sized rectangles touch only their own blocks; larger ones redo whole source tiles.
  if (r.width + r.height <= 255) {
    for (int yy = r.y; yy < r.y + r.height; yy += 2)
      for (int xx = r.x; xx < r.x + r.width; xx += 2) dst->PixelSet(xx / 2, yy / 2, BlockValue(src, xx, yy));
    return;
  }
  NRECT t(r.x, r.y, r.width, r.height);
  t.AlignDiv(kTile);
  const int c1 = std::min(t.x + t.width, src->Columns()), r1 = std::min(t.y + t.height, src->Rows());
  for (int ty = std::max(t.y, 0); ty < r1; ++ty)
    for (int tx = std::max(t.x, 0); tx < c1; ++tx) BuildQuarter(dst, src, tx, ty, false);
}

}  // namespace mipmap_detail

template <class TS, class TL, int N = 10>
class CMipmapTile {
 public:
  using SourceType = TS;
  using LevelType = TL;

  CMipmapTile() {
    // A level that cannot be made must not leak the ones made before it.
    for (auto& level : levels) level = nullptr;
    try {
      for (int k = 1; k <= N; ++k) levels[k] = new TL;
    } catch (...) {
      FreeMipmap();
      throw;
    }
  }
  CMipmapTile(const CMipmapTile&) = delete;
  CMipmapTile& operator=(const CMipmapTile&) = delete;
  ~CMipmapTile() { FreeMipmap(); }

  // Level 0 is the source when it has the level type; levels 1..N the owned levels; else null.
  TL* Level(int k) {
    if (k == 0) {
      if constexpr (std::is_same_v<TS, TL>) return source;
      return nullptr;
    }
    return k > 0 && k <= N ? levels[k] : nullptr;
  }

  // Level k of a source side (k = 1..N).
  static int LevelSide(int side, int k) { return mipmap_detail::SideEvenUp(side, k); }

  // Sizes (and so empties) every level after the source was bound or resized; nothing without
  // a source.
  void ResizeLevels() {
    if (source == nullptr) return;
    for (int k = 1; k <= N; ++k) {
      if (levels[k] != nullptr) {
        levels[k]->Resize(LevelSide(source->Width(), k), LevelSide(source->Height(), k));
      }
    }
  }

  // dst rebuilt completely from the source (First) or from the level above.
  static void CreateMipmapFirst(TL* dst, const TS* src) { mipmap_detail::BuildAll(dst, src); }
  static void CreateMipmap(TL* dst, const TL* src) { mipmap_detail::BuildAll(dst, src); }
  // The part of dst that comes from the rectangle (in src pixels) of src.
  static void CreateMipmapFirst(TL* dst, const TS* src, int x, int y, int w, int h) {
    mipmap_detail::BuildRect(dst, src, x, y, w, h);
  }
  static void CreateMipmap(TL* dst, const TL* src, int x, int y, int w, int h) {
    mipmap_detail::BuildRect(dst, src, x, y, w, h);
  }

  // Rebuilds levels 1..min(n, N) over the rectangle (source pixels). False without a source or
  // when the rectangle misses it.
  bool Update(int x, int y, int w, int h, int n) {
    if (source == nullptr) return false;
    const TClipSize size{source->Width(), source->Height()};
    TClipFillInfo c{x, y, w, h};
    if (!ClipFillInfo(&size, &c)) return false;
    for (int i = 0; i < std::min(n, N); ++i) {
      // Whole 2 x 2 blocks of the image level i is built from, starting on even pixels.
      NRECT r(c.x, c.y, c.width, c.height);
      r.Align(2 << i);
      r.Div(1 << i);
      if (i == 0) {
        CreateMipmapFirst(levels[1], source, r.x, r.y, r.width, r.height);
      } else {
        CreateMipmap(levels[i + 1], levels[i], r.x, r.y, r.width, r.height);
      }
    }
    return true;
  }

  // Every level empty (sizes kept); nothing without a source.
  void Clear() {
    if (source == nullptr) return;
    for (int k = 1; k <= N; ++k)
      if (levels[k] != nullptr) levels[k]->Clear();
  }

  // Uniform tiles of every level under the rectangle (source pixels) become flat cells; stops at
  // the first missing level. Cells with storage of every level go to the job runner together once
  // there are 16 or more (a whole layer's level 1 is read in full: a uniform tile to its end); a
  // flat cell has nothing to do, and a pyramid of a cleared layer is nearly all flat cells.
  void Optimize(int x, int y, int w, int h) {
    auto forEachCell = [&](auto&& fn) {
      for (int k = 1; k <= N; ++k) {
        TL* level = levels[k];
        if (level == nullptr) return;
        NRECT r(x, y, w, h);
        r.AlignDiv(1 << k);
        r.AlignDiv(mipmap_detail::kTile);
        const int64_t c1 = std::min<int64_t>(int64_t(r.x) + r.width, level->Columns());
        const int64_t r1 = std::min<int64_t>(int64_t(r.y) + r.height, level->Rows());
        for (int64_t row = std::max(r.y, 0); row < r1; ++row)
          for (int64_t c = std::max(r.x, 0); c < c1; ++c)
            if (level->Tile(int(c), int(row)) != nullptr) fn(level, int(c), int(row));
      }
    };
    int64_t n = 0;
    forEachCell([&](TL*, int, int) { ++n; });
    // Brush-sized edits pay no thread start.
    if (n < 16) {
      forEachCell([](TL* level, int c, int row) { level->OptimizeTile(c, row, true); });
      return;
    }
    using Job = mipmap_detail::COptimizeCell<TL>;
    std::vector<typename Job::Param> cells;
    cells.reserve(size_t(n));
    forEachCell([&](TL* level, int c, int row) { cells.push_back({level, c, row}); });
    NRun_Once<Job>(cells, 0);
  }

  // Destroys the levels; the source is left alone. Harmless when repeated.
  void FreeMipmap() {
    for (int k = 1; k <= N; ++k) {
      delete levels[k];
      levels[k] = nullptr;
    }
  }

  TS* source = nullptr;  // slot 0, the owner's image
  TL* levels[N + 1];     // slots 1..N owned; slot 0 unused (see Level)
};

template <class T, int N = 10>
class CMipmapTileLoop {
 public:
  CMipmapTileLoop() {
    // A level that cannot be made must not leak the ones made before it.
    for (auto& level : levels) level = nullptr;
    try {
      for (int k = 1; k <= N; ++k) levels[k] = new T;
    } catch (...) {
      FreeMipmap();
      throw;
    }
  }
  CMipmapTileLoop(const CMipmapTileLoop&) = delete;
  CMipmapTileLoop& operator=(const CMipmapTileLoop&) = delete;
  ~CMipmapTileLoop() { FreeMipmap(); }

  T* Level(int k) {
    if (k == 0) return source;
    return k > 0 && k <= N ? levels[k] : nullptr;
  }

  static int LevelSide(int side, int k) { return mipmap_detail::SideEvenDown(side, k); }

  // Sizes and empties every level when a source is bound; always true.
  bool Resize() {
    if (source == nullptr) return true;
    for (int k = 1; k <= N; ++k) {
      if (levels[k] != nullptr) {
        levels[k]->Resize(LevelSide(source->Width(), k), LevelSide(source->Height(), k));
      }
    }
    return true;
  }

  // dst rebuilt completely from src. Each source tile with storage is taken through the
  // writable access, which counts a change of it.
  static void CreateMipmap(T* dst, T* src) {
    if (dst == nullptr || src == nullptr) return;
    for (int ty = 0; ty < src->Rows(); ++ty) {
      for (int tx = 0; tx < src->Columns(); ++tx) {
        typename T::PixelType flat{};
        src->PixelAddressTC(tx * mipmap_detail::kTile, ty * mipmap_detail::kTile, &flat);
      }
    }
    mipmap_detail::BuildAll(dst, static_cast<const T*>(src));
  }

  void Clear() {
    if (source == nullptr) return;
    for (int k = 1; k <= N; ++k)
      if (levels[k] != nullptr) levels[k]->Clear();
  }

  void FreeMipmap() {
    for (int k = 1; k <= N; ++k) {
      delete levels[k];
      levels[k] = nullptr;
    }
  }

  T* source = nullptr;
  T* levels[N + 1];
};

using CMipmapTile1 = CMipmapTile<CImageTile<CImage1, 128>, CImageTile<CImage8, 128>, 10>;
using CMipmapTile8 = CMipmapTile<CImageTile<CImage8, 128>, CImageTile<CImage8, 128>, 10>;
using CMipmapTile16 = CMipmapTile<CImageTile<CImage16, 128>, CImageTile<CImage16, 128>, 10>;
using CMipmapTile32 = CMipmapTile<CImageTile<CImage32, 128>, CImageTile<CImage32, 128>, 10>;
using CMipmapTile64 = CMipmapTile<CImageTile<CImage64, 128>, CImageTile<CImage64, 128>, 10>;
using CMipmapTileLoop8 = CMipmapTileLoop<CImageTile<CImage8, 128>, 10>;
using CMipmapTileLoop32 = CMipmapTileLoop<CImageTile<CImage32, 128>, 10>;

}  // namespace kelm
