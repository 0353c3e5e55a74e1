#include "dizov/command/lasso_fill.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "dizov/command/fill_coverage.h"
#include "dizov/command/shape_fill.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/math_catmull.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_bucket_leak.h"
#include "kelm/fill/fill_bucket_rows.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

using T1 = CEventFillLassoMisc::T1;
using T8 = CEventFillLassoMisc::T8;
constexpr int kLassoCell = 128;

// The open-pixel rules. Each answers whether a line-image pixel may be filled.
struct TOpen64 {
  TFillLassoClosed type;
  int t;
  bool operator()(TBpp64 p) const {
    const bool clear = int(p.a) < t * 256;
    const bool white = (int(p.r) + p.g + p.b) / 3 > 65535 - t * 256;
    if (type == FILL_LASSO_TRANSPARENT) return clear;
    if (type == FILL_LASSO_WHITE) return white;
    return clear || white;
  }
};

struct TOpen32 {
  TFillLassoClosed type;
  int t;
  bool operator()(TBpp32 p) const {
    const bool clear = int(p.a) < t;
    const bool white = (int(p.r) + p.g + p.b) / 3 > 255 - t;
    if (type == FILL_LASSO_TRANSPARENT) return clear;
    if (type == FILL_LASSO_WHITE) return white;
    return clear || white;
  }
};

struct TOpen8 {
  int t;
  bool operator()(TBpp8 p) const { return int(p.v) < t; }
};

struct TOpen1 {
  bool operator()(TBpp1 p) const { return p.v == 0; }
};

// Sets a wall bit for every pixel of r that is not open; a flat cell is judged once.
template <class Img, class Open>
void BuildWalls(const Img& image, T1& walls, const NRECT& r, Open open) {
  const int c0 = r.x / kLassoCell, c1 = (r.Right() - 1) / kLassoCell;
  const int r0 = r.y / kLassoCell, r1 = (r.Bottom() - 1) / kLassoCell;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      const NRECT square(col * kLassoCell, row * kLassoCell, kLassoCell, kLassoCell);
      const NRECT cell = NRECT::And(&square, &r);
      if (cell.width <= 0 || cell.height <= 0) continue;
      const auto* tile = image.Tile(col, row);
      if (tile == nullptr) {
        if (open(image.Color(col, row))) continue;
        for (int y = cell.y; y < cell.Bottom(); ++y) {
          for (int x = cell.x; x < cell.Right(); ++x) walls.PixelSet(x, y, TBpp1{1});
        }
        continue;
      }
      for (int y = cell.y; y < cell.Bottom(); ++y) {
        if constexpr (std::is_same_v<typename Img::PixelType, TBpp1>) {
          for (int x = cell.x; x < cell.Right(); ++x) {
            if (!open(tile->PixelGet(x % kLassoCell, y % kLassoCell))) {
              walls.PixelSet(x, y, TBpp1{1});
            }
          }
        } else {
          // The tile's row read straight, not pixel by pixel through the tile.
          const auto* p = tile->PixelAddress(cell.x % kLassoCell, y % kLassoCell);
          for (int i = 0; i < cell.width; ++i) {
            if (!open(p[i])) walls.PixelSet(cell.x + i, y, TBpp1{1});
          }
        }
      }
    }
  }
}

// The flood's pixels (all inside written) moved out of the scratch image: or-ed into done, and
// into output when the area is kept, then cleared. Only the written rows and columns of each
// tile are touched: a flood is mostly a small part of one cell. The scratch keeps its tiles,
// all 0 again, for the next floods; a new tile for each of them cost more than its flood.
void TakeArea(T8& area, const NRECT& written, T8& done, T8* output) {
  const NRECT bounds(0, 0, area.Width(), area.Height());
  const NRECT r = NRECT::And(&written, &bounds);
  if (r.width <= 0 || r.height <= 0) return;
  for (int row = r.y / kLassoCell; row <= (r.Bottom() - 1) / kLassoCell; ++row) {
    const int y0 = std::max(r.y, row * kLassoCell) - row * kLassoCell;
    const int y1 = std::min(r.Bottom(), (row + 1) * kLassoCell) - row * kLassoCell;
    for (int col = r.x / kLassoCell; col <= (r.Right() - 1) / kLassoCell; ++col) {
      CImage8* tile = area.Tile(col, row);
      if (tile == nullptr) continue;
      const int x0 = std::max(r.x, col * kLassoCell) - col * kLassoCell;
      const int n = std::min(r.Right(), (col + 1) * kLassoCell) - col * kLassoCell - x0;
      for (T8* into : {&done, output}) {
        if (into == nullptr) continue;
        CImage8* to = into->TileAlloc(col, row);
        if (to == nullptr) continue;
        for (int y = y0; y < y1; ++y) {
          const TBpp8* from = tile->PixelAddress(x0, y);
          TBpp8* p = to->PixelAddress(x0, y);
          for (int i = 0; i < n; ++i) p[i].v |= from[i].v;
        }
      }
      for (int y = y0; y < y1; ++y) {
        std::memset(static_cast<void*>(tile->PixelAddress(x0, y)), 0, size_t(n));
      }
    }
  }
}

// The finder common to every depth once the walls are known.
int FindClosedAreas(T8& output, T1& walls, const T8& lasso, const NRECT& search, bool all,
                    uint8_t density, int tolerance, bool skipSmall, int gap) {
  const int w = lasso.Width(), h = lasso.Height();
  T1 bank;
  if (gap > 0) {
    DizovBench()->Begin(BENCH_CLOSED_PRE);
    const bool banked = bank.Resize(w, h) && CDizovBucketLeak::PrepareLasso(walls, bank, gap);
    DizovBench()->End(BENCH_CLOSED_PRE);
    if (!banked) gap = 0;
  }
  T8 area, done;
  if (!area.Resize(w, h) || !done.Resize(w, h)) return 0;
  const TBpp8 value{density};
  int floods = 0;
  for (int pass = gap > 0 ? 0 : 1; pass < 2; ++pass) {
    const bool gapPass = pass == 0;
    DizovBench()->Begin(gapPass ? BENCH_CLOSED_BUCKET : BENCH_CLOSED_BUCKET2);
    // Counted here and added once: a call per start costs more than the gap pass's scan.
    int starts = 0;
    for (int y = search.y; y < search.Bottom(); ++y) {
      // Row readers; done's is read again after each flood, which may give it new tiles.
      const bucket_detail::CTileLine<T8> lassoLine(&lasso, y);
      const bucket_detail::CTileLine<T1> wallLine(&walls, y), bankLine(&bank, y);
      bucket_detail::CTileLine<T8> doneLine(&done, y);
      for (int x = search.x; x < search.Right(); ++x) {
        if (doneLine.Get(x).v != 0 || lassoLine.Get(x).v == 0 || wallLine.Get(x).v != 0) {
          continue;
        }
        ++starts;
        // The gap pass stops at the gap walls before it writes a pixel: a start on them fills
        // nothing, and the plain pass reaches them.
        if (gapPass && bankLine.Get(x).v != 0) continue;
        CBucketResult result;
        if (gapPass) {
          FillBucketLassoLeak2(x, y, walls, area, lasso, bank, value, tolerance, result);
        } else {
          FillBucketLasso(x, y, walls, area, lasso, value, tolerance, result);
        }
        const int filled = result.count + result.bankCount;
        const bool keep = !result.leak && (filled > CEventFillLassoMisc::kSmallArea || !skipSmall);
        TakeArea(area, result.written, done, keep ? &output : nullptr);
        doneLine = bucket_detail::CTileLine<T8>(&done, y);
      }
    }
    floods += starts;
    DizovBench()->Inc(gapPass ? BENCH_CLOSED_BUCKET_TIMES : BENCH_CLOSED_BUCKET2_TIMES, starts);
    DizovBench()->End(gapPass ? BENCH_CLOSED_BUCKET : BENCH_CLOSED_BUCKET2);
  }
  if (all) {
    for (int y = search.y; y < search.Bottom(); ++y) {
      for (int x = search.x; x < search.Right(); ++x) {
        if (walls.PixelGet(x, y).v != 0 && lasso.PixelGet(x, y).v != 0) output.PixelSet(x, y, value);
      }
    }
  }
  return floods;
}

template <class Img, class Open>
int Closed(T8& output, const Img& image, const T8& lasso, bool all, uint8_t density,
           int tolerance, bool skipSmall, int gap, Open open) {
  if (output.Width() != image.Width() || output.Height() != image.Height()) return 0;
  T1 walls;
  if (!walls.Resize(lasso.Width(), lasso.Height())) return 0;
  NRECT search = lasso.ColoredRect();
  if (search.width <= 0 || search.height <= 0) return 0;
  search.Extend(2, 2);
  const NRECT bounds(0, 0, std::min(lasso.Width(), image.Width()),
                     std::min(lasso.Height(), image.Height()));
  search = NRECT::And(&search, &bounds);
  if (search.width <= 0 || search.height <= 0) return 0;
  DizovBench()->Begin(BENCH_CLOSED_MONO);
  BuildWalls(image, walls, search, open);
  DizovBench()->End(BENCH_CLOSED_MONO);
  return FindClosedAreas(output, walls, lasso, search, all, density, tolerance, skipSmall, gap);
}

// Every pixel the lasso outline covers, without anti-aliasing, under the non-zero rule.
bool LassoMask(T8& mask, const std::vector<CVector2<double>>& outline, uint8_t density) {
  CPolygonInfo info(false);
  info.SetNonZero();
  FillPolygon(&info, &mask, outline, TBpp8{density}, 255);
  const NRECT r = mask.ColoredRect();
  return r.width > 0 && r.height > 0;
}

}  // namespace

int CEventFillLassoMisc::Closed64(T8& output, const T64& image, const T8& lasso,
                                  TFillLassoClosed type, uint8_t density, int tolerance,
                                  bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, tolerance, skipSmall, gap,
                TOpen64{type, tolerance});
}

int CEventFillLassoMisc::Closed32(T8& output, const T32& image, const T8& lasso,
                                  TFillLassoClosed type, uint8_t density, int tolerance,
                                  bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, tolerance, skipSmall, gap,
                TOpen32{type, tolerance});
}

int CEventFillLassoMisc::Closed8(T8& output, const T8& image, const T8& lasso,
                                 TFillLassoClosed type, uint8_t density, int tolerance,
                                 bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, tolerance, skipSmall, gap,
                TOpen8{tolerance});
}

int CEventFillLassoMisc::Closed1(T8& output, const T1& image, const T8& lasso,
                                 TFillLassoClosed type, uint8_t density, int tolerance,
                                 bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, tolerance, skipSmall, gap,
                TOpen1{});
}

void CEventFillLassoMisc::EventFillClosed(CDizovEvent* ev, const T8& lasso, TBpp32 colour,
                                          uint8_t density) {
  if (ev == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->Engine();
  if (e == nullptr) return;
  const CDizovControl& c = *ev->control;
  const auto type = TFillLassoClosed(std::clamp<int>(c.fillClosedType, 0, 3));
  const int tolerance = c.fillLassoTole, gap = c.fillLassoLeak;
  const bool skipSmall = c.fillClosedFirst;
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr || layer->HiddenOrLocked() || !layer->TypeBitmap()) return;

  const int w = lasso.Width(), h = lasso.Height();
  T8 output;
  if (c.fillLassoRef == 1) {
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (layer->Is64Bpp()) {
      T64 copy;
      if (!PlaceOnCanvas(copy, layer->img64, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed64(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is32Bpp()) {
      T32 copy;
      if (!PlaceOnCanvas(copy, layer->img32, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed32(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is8Bpp()) {
      T8 copy;
      if (!PlaceCellsOnCanvas(copy, layer->img8, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed8(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is1Bpp()) {
      T1 copy;
      if (!PlaceOnCanvas(copy, layer->img1, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed1(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else {
      return;  // a 16-bit density layer has no finder
    }
  } else {
    T32 canvas;
    if (!canvas.Resize(e->Width(), e->Height()) || !output.Resize(w, h)) return;
    CRasterizeOption option;
    option.solo = e->SoloMode();
    option.SetBGColor(e);
    const NRECT rows = lasso.ColoredRect();
    e->Raster()->Rasterize(&canvas, &option, rows.y, rows.height, nullptr);
    Closed32(output, canvas, lasso, type, density, tolerance, skipSmall, gap);
  }
  const NRECT found = output.ColoredRect();
  if (found.width <= 0 || found.height <= 0) return;

  GrowAndSmoothCoverage(output, c.fillLassoExtend, c.fillLassoAA);
  const NRECT changed =
      FillCoverageByDepth(layer, colour, output, e, ev->undo, "FillLasso (Closed)");
  CDizovAct::LayerEdit(ev->View(), layer, changed);
}

namespace command {

void EventFillLasso(CDizovEvent* ev, std::vector<CVector2<double>>& points, TBpp32 colour,
                    uint8_t density) {
  if (ev == nullptr) return;
  std::vector<CVector2<double>> smooth;
  CCatmullRom::CreateStroke(points, smooth);
  points = std::move(smooth);
  const CDizovControl& c = *ev->control;
  if (!c.fillClosed) {
    DizovBench()->Begin(BENCH_LASSO_POLY);
    EventFillPolygon(ev, points, colour, density, c.fillLassoAA);
    DizovBench()->End(BENCH_LASSO_POLY);
    return;
  }
  CDizovEngine* e = ev->Engine();
  if (e == nullptr) return;
  T8 mask;
  if (!mask.Resize(e->Width(), e->Height())) return;
  DizovBench()->Begin(BENCH_LASSO_POLY);
  const bool drawn = LassoMask(mask, points, density);
  DizovBench()->End(BENCH_LASSO_POLY);
  points.clear();
  if (!drawn) return;
  if (const CDizovSelect* select = e->CurrentSelect(); !CDizovAct::SelectEmpty(select)) {
    DizovBench()->Begin(BENCH_LASSO_CUT);
    CBltInfo<TBpp8> info;
    info.type = BLT_SUB_I;
    info.opacity = 255;
    const NRECT r = mask.ColoredRect();
    mask.Blt(&info, r.x, r.y, select->mask, r.x, r.y, r.width, r.height);
    DizovBench()->End(BENCH_LASSO_CUT);
  }
  DizovBench()->Begin(BENCH_LASSO_CLOSED);
  CEventFillLassoMisc::EventFillClosed(ev, mask, colour, density);
  DizovBench()->End(BENCH_LASSO_CLOSED);
}

}  // namespace command
}  // namespace kelm
