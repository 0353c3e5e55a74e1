// The layer's copy buffer: the pixels of every cell a stroke touched, as they were before it,
// kept in a twin image of the kind's depth and listed in copyDirty.
#include "dizov/model/layer_copy_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"

namespace kelm {

namespace {

// The bytes of a whole tile: its rows lie back to back without padding.
template <class T>
size_t TileBytes() {
  return size_t{128} * CImageTile<T, 128>::kRowBytes;
}

}  // namespace

template <class T>
void SwapImgCopy_(CImageTile<T, 128>& image, CImageTile<T, 128>& twin) {
  std::vector<uint8_t> temp(TileBytes<T>());
  for (const NPOS& p : twin.ColoredTilePos()) {
    T* a = image.TileAlloc(p.x, p.y);
    T* b = twin.TileAlloc(p.x, p.y);
    if (a == nullptr || b == nullptr) continue;
    uint8_t* pa = reinterpret_cast<uint8_t*>(a->Pixels());
    uint8_t* pb = reinterpret_cast<uint8_t*>(b->Pixels());
    std::memcpy(temp.data(), pa, temp.size());
    std::memcpy(pa, pb, temp.size());
    std::memcpy(pb, temp.data(), temp.size());
  }
}

template <class T>
void RevertFromCopy_(CImageTile<T, 128>& image, CImageTile<T, 128>& twin) {
  for (const NPOS& p : twin.ColoredTilePos()) {
    T* a = image.TileAlloc(p.x, p.y);
    T* b = twin.TileAlloc(p.x, p.y);
    if (a == nullptr || b == nullptr) continue;
    std::memcpy(a->Pixels(), b->Pixels(), TileBytes<T>());
  }
}

#define KELM_COPY_BUFFER_DEPTH(T)                                          \
  template void SwapImgCopy_<T>(CImageTile<T, 128>&, CImageTile<T, 128>&); \
  template void RevertFromCopy_<T>(CImageTile<T, 128>&, CImageTile<T, 128>&);
KELM_COPY_BUFFER_DEPTH(CImage1)
KELM_COPY_BUFFER_DEPTH(CImage8)
KELM_COPY_BUFFER_DEPTH(CImage16)
KELM_COPY_BUFFER_DEPTH(CImage32)
KELM_COPY_BUFFER_DEPTH(CImage64)
#undef KELM_COPY_BUFFER_DEPTH

bool CDizovLayer::CopyExists() const { return !copyDirty.IsNull(); }

void CDizovLayer::CopyClear() {
  copy64.Clear();
  copy32.Clear();
  copy16.Clear();
  copy8.Clear();
  copy1.Clear();
  copyDirty.Clear();
}

void CDizovLayer::SyncCopyDirty() {
  layer_raster::With(*this, [&](auto&, auto& twin, auto&) {
    copyDirty.Clear();
    for (const NRECT& r : twin.AllocatedTileRects()) copyDirty.Add(&r);
    // These cells hold their backup already (an undo brought it back): handed out again, the
    // next liquify stroke would back them up anew from the pixels it has moved.
    std::vector<NRECT> held;
    copyDirty.GetRectsOnce(held);
  });
}

void CDizovLayer::CopyRevert() {
  layer_raster::With(*this, [&](auto& image, auto& twin, auto&) {
    std::vector<NRECT> cells;
    copyDirty.GetRects(cells);
    for (const NRECT& r : cells) image.CopyTile(r.x / 128, r.y / 128, twin);
    const NRECT all = copyDirty.GetRectMin();
    OnUpdate(&all, true);
  });
}

void CDizovLayer::SwapImgCopy() {
  layer_raster::With(*this, [](auto& image, auto& twin, auto&) { SwapImgCopy_(image, twin); });
}

void CDizovLayer::RevertFromCopy() {
  layer_raster::With(*this, [](auto& image, auto& twin, auto&) { RevertFromCopy_(image, twin); });
}

void CDizovLayer::AllocateTile(const NRECT* canvasRect) {
  if (canvasRect == nullptr) return;
  NRECT cells(canvasRect, -prop.ofsx, -prop.ofsy);
  cells.AlignDiv(128);
  layer_raster::With(*this, [&](auto& image, auto& twin, auto&) {
    // Cells outside the grid cannot be made; the range is cut to the grid first.
    auto allocate = [&](auto& tiled) {
      const int c0 = std::max(cells.x, 0), r0 = std::max(cells.y, 0);
      const int c1 = int(std::min<int64_t>(int64_t{cells.x} + cells.width, tiled.Columns()));
      const int r1 = int(std::min<int64_t>(int64_t{cells.y} + cells.height, tiled.Rows()));
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) tiled.TileAlloc(c, r);
    };
    allocate(image);
    allocate(twin);
  });
}

}  // namespace kelm
