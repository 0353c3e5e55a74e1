/*
 * Turns 8-bit densities into 1-bit dots, one 128 x 128 target tile at a time. UpdateHalftone clips
 * and aligns the rectangle, settles on the calling thread which target cells need a tile, and
 * collects one parameter set for each of them. Then the workers run UpdateHalftone_Tile, which
 * adds the screen phase to the tile's position and has CHalftoneData::DitherRow write the bits.
 * The screen data is only read, so the jobs can share it.
 */
#include "kelm/filter/halftone_update.h"

#include <cstdint>

#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

constexpr int kTile = 128;

int Phase(int offset, int period) {
  if (offset >= 0 || period <= 0) return 0;
  // Widened before the negation, since the lowest int has no positive counterpart. Offset -7 with
  // period 20 gives m = 7 and phase 13, the same place in the pattern as -7 but never negative.
  const int64_t m = (-int64_t{offset}) % period;
  return m == 0 ? 0 : int(period - m);
}

}  // namespace

void GetHalftoneOffset(const CHalftoneData& data, int ofsx, int ofsy, int* px, int* py) {
  const int k = data.Type() == HALFTONE_CIRCLE ? 2 : 1;
  if (px != nullptr) *px = Phase(ofsx, data.CellW() * k);
  if (py != nullptr) *py = Phase(ofsy, data.CellH() * k);
}

void CUpdateHalftoneThread::Func(void* job) {
  auto* p = static_cast<Param*>(GetTaskFuncParam(job));
  UpdateHalftone_Tile(*p->data, *p->dst, p->src, p->flat, p->column, p->row, p->ofsx, p->ofsy);
}

void UpdateHalftone_Tile(const CHalftoneData& data, CImageTile<CImage1, 128>& dst,
                         const CImage8* src, TBpp8 flat, int column, int row, int ofsx, int ofsy) {
  int px = 0, py = 0;
  GetHalftoneOffset(data, ofsx, ofsy, &px, &py);
  const int cell = dst.CellIndex(column, row);
  CImage1* tile = dst.TileAt(cell);
  if (tile == nullptr) return;
  if (!dst.NoCount()) ++dst.Counter(cell).count;
  const int x0 = px + column * kTile, y0 = py + row * kTile;
  for (int i = 0; i < kTile; ++i) {
    const TBpp8* s = src != nullptr ? src->PixelAddress(0, i) : nullptr;
    // A row is 128 pixels, a multiple of eight as DitherRow requires, and fills 16 bytes from this
    // address on.
    data.DitherRow(x0, y0 + i, s, flat, kTile, &tile->PixelAddressY(i)->v);
  }
}

void UpdateHalftone(const CHalftoneData& data, CImageTile<CImage1, 128>& dst,
                    const CImageTile<CImage8, 128>& src, int x, int y, int w, int h, int ofsx,
                    int ofsy) {
  const TClipSize size{dst.Width(), dst.Height()};
  TClipFillInfo c{x, y, w, h};
  if (!ClipFillInfo(&size, &c)) return;
  NRECT r(c.x, c.y, c.width, c.height);
  r.Align(kTile);
  if (r.height < kTile) return;
  std::vector<CUpdateHalftoneThread::Param> jobs;
  for (int row = r.y / kTile; row < (r.y + r.height) / kTile; ++row) {
    for (int col = r.x / kTile; col < (r.x + r.width) / kTile; ++col) {
      // Cells of the target beyond the source are screened as the source's clear colour.
      const bool inside = src.CellIndex(col, row) >= 0;
      const CImage8* tile = inside ? src.Tile(col, row) : nullptr;
      const TBpp8 flat = inside ? src.Color(col, row) : src.ClearColor();
      // A flat cell of any higher density still needs a job, because its dots depend on the pixel
      // position.
      if (tile == nullptr && flat.v == 0) {
        dst.SetTileColor(col, row, dst.ClearColor());
        continue;
      }
      if (dst.TileAlloc(col, row) == nullptr) continue;
      CUpdateHalftoneThread::Param p;
      p.data = &data;
      p.dst = &dst;
      p.src = tile;
      p.flat = flat;
      p.column = col;
      p.row = row;
      p.ofsx = ofsx;
      p.ofsy = ofsy;
      jobs.push_back(p);
    }
  }
  // Claimed one cell at a time: dealt out in batches of the thread limit, every batch would wait
  // for its slowest cell, and a page has thousands of them.
  NRunClaimed(int64_t(jobs.size()), 0, nullptr, [&jobs](int64_t i, int) {
    const CUpdateHalftoneThread::Param& p = jobs[size_t(i)];
    UpdateHalftone_Tile(*p.data, *p.dst, p.src, p.flat, p.column, p.row, p.ofsx, p.ofsy);
  });
}

}  // namespace kelm
