/*
 * Keeps the composited canvas as 128-pixel tiles and rebuilds it a piece at a time. Change reports
 * grow the dirty rectangle and clear built bits; the build calls find the first clear bit,
 * composite that tile through the engine's rasterizer, copy it into the image and refresh the
 * pyramid. The bits join the two sides, so they must match the image's current tile grid, and a
 * resize replaces them together with the image.
 */
#include "dizov/engine/engine_merged.h"

#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"

namespace kelm {

namespace {

constexpr int kTile = 128;
// 128 x 128 pixels at 4 bytes each.
constexpr uint64_t kTileBytes = 65536;
// The frame that marks a built tile: opaque green at half opacity.
constexpr uint32_t kFrameColor = 0xFF008000u;
constexpr unsigned char kFrameOpacity = 128;

uint64_t AllocatedTileBytes(const CImageTile<CImage32, 128>& img) {
  uint64_t n = 0;
  for (int i = 0; i < img.Count(); ++i) n += img.TileAt(i) != nullptr ? kTileBytes : 0;
  return n;
}

}  // namespace

CDizovEngineMerged::CDizovEngineMerged(CDizovEngine* engine_) : engine(engine_) {
  mipmap.source = &image;
  mipmap.ResizeLevels();
}

CDizovEngineMerged::~CDizovEngineMerged() = default;

void CDizovEngineMerged::OnResize(int w, int h) {
  image.Resize(w, h);
  mipmap.ResizeLevels();
  built.assign(size_t(image.Columns()) * size_t(image.Rows()), false);
}

void CDizovEngineMerged::AddDirty() {
  const NRECT all(0, 0, engine->Width(), engine->Height());
  dirtyRect.Add(&all);
  UpdateMerged();
}

void CDizovEngineMerged::AddDirty(int x, int y, int w, int h) {
  const NRECT r(x, y, w, h);
  dirtyRect.Add(&r);
  UpdateMerged(x, y, w, h);
}

void CDizovEngineMerged::UpdateMerged(int x, int y, int w, int h) {
  if (!cacheEnabled) return;
  NRECT r(x, y, w, h);
  r.AlignDiv(kTile);
  const int columns = image.Columns();
  // The rectangle now counts tiles: x 100 with w 60 touches columns 0 and 1. Without the clamp, a
  // column past the edge would clear a bit of the next row.
  const int c0 = std::max(r.x, 0), c1 = std::min(r.x + r.width, columns);
  const int r0 = std::max(r.y, 0), r1 = std::min(r.y + r.height, image.Rows());
  for (int row = r0; row < r1; ++row) {
    for (int c = c0; c < c1; ++c) built[size_t(c) + size_t(row) * size_t(columns)] = false;
  }
}

void CDizovEngineMerged::UpdateMerged() { std::fill(built.begin(), built.end(), false); }

bool CDizovEngineMerged::MergedReady() const {
  if (!cacheEnabled) return false;
  return std::all_of(built.begin(), built.end(), [](bool b) { return b; });
}

void CDizovEngineMerged::BuildMerged(int column, int row) {
  const int columns = image.Columns();
  // The column needs its own test: with 3 columns, column 3 of row 0 would give bit 3, which is
  // tile (0, 1). A row past the end is caught by the size test below.
  if (column < 0 || row < 0 || column >= columns) return;
  const size_t bit = size_t(column) + size_t(row) * size_t(columns);
  if (bit >= built.size()) return;
  // Set before the work, so a tile that comes out empty still counts as built and BuildMergedAll
  // comes to an end.
  built[bit] = true;
  CRasterizeOption o;
  o.bgColor = TBpp32{};
  o.showDraft = true;
  o.forScreen = true;
  o.solo = engine->SoloMode();
  image.ClearTile(column, row);
  CImage32 tile(kTile, kTile);
  if (tile.Width() == kTile && tile.Height() == kTile) {
    engine->Raster()->RasterizeTile(&tile, &o, column, row);
    if (!tile.IsFlat(TBpp32{})) {
      if (CImage32* t = image.TileAlloc(column, row)) {
        t->Copy(tile);
        const int w = t->Width(), h = t->Height();
        const TBpp32 green = TBpp32::FromValue(kFrameColor);
        t->DrawXLine(0, w - 1, 0, green, kFrameOpacity);
        t->DrawXLine(0, w - 1, h < 2 ? 1 : h - 1, green, kFrameOpacity);
        // The side lines run from row 1 to h - 2, here 126, so the half-opaque green is not
        // blended twice at the corners.
        t->DrawYLine(0, 1, h < 2 ? 0 : h - 2, green, kFrameOpacity);
        t->DrawYLine(w < 2 ? 1 : w - 1, 1, h < 2 ? 0 : h - 2, green, kFrameOpacity);
      }
    }
  }
  mipmap.Update(column * kTile, row * kTile, kTile, kTile, 10);
}

bool CDizovEngineMerged::BuildMerged(int* progress) {
  if (progress != nullptr) *progress = 100;
  if (!cacheEnabled || built.empty()) return true;
  const auto it = std::find(built.begin(), built.end(), false);
  if (it == built.end()) return true;
  const size_t bit = size_t(it - built.begin());
  const size_t columns = size_t(std::max(image.Columns(), 1));
  // With 3 columns, bit 4 of 6 is column 1, row 1, and progress reads 66. The call that builds the
  // last tile still returns false; the next one returns true.
  BuildMerged(int(bit % columns), int(bit / columns));
  if (progress != nullptr) *progress = int(double(bit) / double(built.size()) * 100.0);
  return false;
}

void CDizovEngineMerged::BuildMergedAll() {
  int progress = 0;
  while (cacheEnabled && !BuildMerged(&progress)) {
  }
}

uint64_t CDizovEngineMerged::Size() const {
  uint64_t n = AllocatedTileBytes(image);
  for (int k = 1; k <= 10; ++k) {
    if (mipmap.levels[k] != nullptr) n += AllocatedTileBytes(*mipmap.levels[k]);
  }
  return n;
}

}  // namespace kelm
