// The view's update pipeline: display tiles from the cache (rendered on workers when many are
// needed) merged into the work image at a power-of-two scale or a mipmap level, rotated and
// zoomed into the canvas image, the overlay image blended on top, and the changed client
// rectangle queued for the window.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_bands.h"
#include "dizov/view/view_stream.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/numeric.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/base/sys.h"
#include "kelm/base/vector2.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"

namespace kelm {

namespace {

constexpr int kTile = 128;
// Below this many tiles the workers cost more than they save.
constexpr size_t kParallelTiles = 16;
// Partial rotate-zooms smaller than this stay on the calling thread.
constexpr int64_t kRotZoomThreadPixels = 262144;

const CDizovSystem* SystemOfEngine(const CDizovEngine* e) { return e != nullptr ? e->system : nullptr; }

TBpp32 ViewBackground(const CDizovEngine* e) {
  const CDizovSystem* s = SystemOfEngine(e);
  return s != nullptr ? TBpp32(s->viewBackground) : TBpp32::FromValue(0xFF707070u);
}

// One display tile for a worker of the parallel tile rendering.
struct CGPUCacheThread {
  struct Param {
    int32_t x, y, level;
    double mipScale;
    int32_t slot;
    CDizovViewGPU* gpu;
    CDizovViewDraw* draw;
  };
};

// Keeps the compositor's texture filter at 0 for one update.
class CTexmapFilterOff {
 public:
  explicit CTexmapFilterOff(CDizovViewDraw* d) : draw(d), saved(d->texmapFilter) {
    draw->texmapFilter = 0;
  }
  ~CTexmapFilterOff() { draw->texmapFilter = saved; }
  CTexmapFilterOff(const CTexmapFilterOff&) = delete;
  CTexmapFilterOff& operator=(const CTexmapFilterOff&) = delete;

 private:
  CDizovViewDraw* draw;
  int saved;
};

using view_bands::ForEachBand;
using view_bands::kBandRows;

void FillBands(CImage32* img, TBpp32 c) {
  ForEachBand(0, img->Height(), [&](int y0, int y1) { img->Fill(0, y0, img->Width(), y1 - y0, c); });
}

// Within 0.1 degree (strictly) of a right angle.
bool NearRightAngle(double rot) {
  const double deg = rot * 180.0 / M_PI;
  for (double a : {90.0, 180.0, 270.0, 360.0})
    if (std::fabs(deg - a) < 0.1) return true;
  return false;
}

}  // namespace

// ---- Full updates ----

void CDizovView::UpdateView() { UpdateView(CUpdateViewState()); }

void CDizovView::UpdateView(const CUpdateViewState& state) {
  if (engine == nullptr) return;
  if (engine->Working()) {
    DisplayView();
    return;
  }
  if (engine->CMS() != nullptr && engine->CMS()->Enabled()) engine->CMS()->CreateTransformAll();
  for (int i = 0; i < engine->LayerNum(); ++i) UpdateVectorCacheAt(i);
  UpdateViewPart(0, 0, 0, 0, state);
}

void CDizovView::UpdateViewDirty() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  gpu->Clear();
  UpdateView(CUpdateViewState());
}

void CDizovView::UpdateViewDraft() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  gpu->Clear();
  CTexmapFilterOff off(draw.get());
  UpdateView(CUpdateViewState());
}

void CDizovView::UpdateViewOperating() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  const CDizovSystem* sys = SystemOfEngine(engine);
  CTexmapFilterOff off(draw.get());
  if (sys != nullptr && sys->delayUpdate) {
    gpu->ClearDelay();
    UpdateView(CUpdateViewState::Delayed(uint64_t(std::max<int64_t>(0, sys->delayLimit))));
  } else {
    gpu->Clear();
    UpdateView(CUpdateViewState());
  }
}

bool CDizovView::UpdateViewDelay(bool keep) {
  if (!keep) {
    if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
    gpu->ClearDelay();
  }
  const int before = gpu->DirtyTileNum();
  const CDizovSystem* sys = SystemOfEngine(engine);
  const int64_t limit = sys != nullptr ? int64_t(sys->delayLimit) : 20;
  {
    CTexmapFilterOff off(draw.get());
    UpdateView(CUpdateViewState::Delayed(uint64_t(std::max<int64_t>(0, limit))));
  }
  return gpu->DirtyTileNum() != before;
}

void CDizovView::UpdateViewRoting() { UpdateView(CUpdateViewState::Rotate()); }

// ---- Partial updates ----

void CDizovView::UpdateViewPart(int x, int y, int w, int h) {
  UpdateViewPart(x, y, w, h, CUpdateViewState());
}

void CDizovView::UpdateViewPart(const NRECT* r, const CUpdateViewState& state) {
  if (r == nullptr) {
    UpdateViewPart(0, 0, 0, 0, state);
    return;
  }
  UpdateViewPart(r->x, r->y, r->width, r->height, state);
}

void CDizovView::UpdateViewPart(const NRECT* r) { UpdateViewPart(r, CUpdateViewState()); }

void CDizovView::UpdateViewPart(int x, int y, int w, int h, const CUpdateViewState& state) {
  if (engine == nullptr) return;
  bool whole = false;
  if (Clipping(x, y, w, h, whole)) return;

  const CDizovViewInfo::TMipInfo m = info->MipInfo();
  GetCzMz(m.scale, m.residual, info->Zoom(), &drawScale, &tmpZoom);
  mipLevel = m.level;
  mipScale = m.scale;
  const double k = std::max(drawScale, 1.0), r = tmpZoom;

  if (whole) {
    DizovBench()->Begin(BENCH_UV_RSZ_TMP);
    // The work image is cleared to the background band by band with the tiles drawn into it
    // (DrawWorkImage), each band's rows in cache for its tiles.
    if (state.resetWork) {
      int tw = 0, th = 0;
      GetViewTmpSize(displayImage->Width(), displayImage->Height(), tw, th, tmpZoom);
      viewTmp->Resize(tw, th);
    }
    DizovBench()->End(BENCH_UV_RSZ_TMP);
    DizovBench()->Begin(BENCH_UV_RULER);
    if (const CDizovSystem* sys = SystemOfEngine(engine);
        sys != nullptr && sys->rulerShow && sys->rulerAvailable)
      aux->UpdateRuler();
    DizovBench()->End(BENCH_UV_RULER);
    draw->PrepareTransformCache(mipLevel);
  }

  const NRECT tmpRect(0, 0, viewTmp->Width(), viewTmp->Height());
  PrepareCanvasMipmap(tmpRect, x, y, w, h, mipScale, k, r);
  NRECT rect(0, 0, clientWidth, clientHeight);
  if (!whole) ImageToViewRect(x, y, w, h, &rect);
  if (!whole) {
    DizovBench()->Begin(BENCH_UV_RASTER_MIP);
    RasterCanvasMipmap(state, gpu->tileRects, mipScale, mipLevel, shownCanvas);
    DizovBench()->End(BENCH_UV_RASTER_MIP);
    MergeCanvasMipmap(x, y, w, h, whole, gpu->tileRects, gpu->tileDest, k, state);
    DizovBench()->Begin(BENCH_UV_POST);
    UpdateAux(&rect, state);
    MergeView(&rect, state);
    DizovBench()->End(BENCH_UV_POST);
    return;
  }
  // A whole update draws every canvas pixel with the rotate-zoom (see RotateWorkImage), which
  // writes the background where the work image does not reach: the canvas is not filled first.
  // Should a step before it throw, the canvas (and the work image, when it was to be cleared)
  // get the background all the same.
  bool workDrawn = !state.resetWork, canvasDrawn = false;
  try {
    DizovBench()->Begin(BENCH_UV_RASTER_MIP);
    RasterCanvasMipmap(state, gpu->tileRects, mipScale, mipLevel, shownCanvas);
    DizovBench()->End(BENCH_UV_RASTER_MIP);
    DrawWorkImage(x, y, w, h, gpu->tileRects, gpu->tileDest, k, state, state.resetWork);
    workDrawn = true;
    if (MergesInBands(rect)) {
      // The overlay does not depend on the canvas, nor the canvas on it: the overlay is drawn
      // first, so that each band of canvas rows goes on to the merge while it is in cache.
      DizovBench()->Begin(BENCH_UV_POST);
      UpdateAux(&rect, state);
      DizovBench()->End(BENCH_UV_POST);
      canvasDrawn = true;
      RotateAndMerge(state);
      return;
    }
    canvasDrawn = true;
    RotateWorkImage(x, y, w, h, true, state);
  } catch (...) {
    if (!workDrawn) FillBands(viewTmp.get(), ViewBackground(engine));
    if (!canvasDrawn) FillBands(canvasImage.get(), ViewBackground(engine));
    throw;
  }
  DizovBench()->Begin(BENCH_UV_POST);
  UpdateAux(&rect, state);
  MergeView(&rect, state);
  DizovBench()->End(BENCH_UV_POST);
}

bool CDizovView::Clipping(int& x, int& y, int& w, int& h, bool& whole) {
  whole = false;
  if (IsAll(x, y, w, h)) {
    w = engine->Width();
    h = engine->Height();
    whole = true;
    return false;
  }
  const TClipSize size{engine->Width(), engine->Height()};
  TClipFillInfo r{x, y, w, h};
  if (!ClipFillInfo(&size, &r)) return true;
  x = r.x, y = r.y, w = r.width, h = r.height;
  return w <= 0 || h <= 0;
}

void CDizovView::GetViewTmpSize(int w, int h, int& ow, int& oh, double r) const {
  ow = w, oh = h;
  if (r == 1.0 && info->Rot() == 0) return;
  const NRECT box(0, 0, w + 2, h + 2);
  double bw = 0, bh = 0;
  MinRotRect(&box, info->Rot(), &bw, &bh);
  ow = int(bw / r + 1.0);
  oh = int(bh / r + 1.0);
  if (ow % 2 != 0) ++ow;
  if (oh % 2 != 0) ++oh;
}

void CDizovView::InitViewTmp(const CImage32* view, double r) {
  int w = 0, h = 0;
  GetViewTmpSize(view->Width(), view->Height(), w, h, r);
  viewTmp->Resize(w, h);
  FillBands(viewTmp.get(), ViewBackground(engine));
}

void CDizovView::GetCzMz(double cz, double mz, double zoom, double* drawScaleOut,
                         double* tmpZoomOut) {
  if (zoom > 1.0) {
    double s = 128.0;
    for (double p : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0})
      if (p >= zoom) {
        s = p;
        break;
      }
    *drawScaleOut = s;
    *tmpZoomOut = zoom / s;
    return;
  }
  *drawScaleOut = cz;
  *tmpZoomOut = mz;
}

void CDizovView::PrepareCanvasMipmap(const NRECT& tmpRect, int x, int y, int w, int h,
                                     double scale, double k, double r) {
  std::vector<NRECT>& rects = gpu->tileRects;
  std::vector<NRECT>& dest = gpu->tileDest;
  rects.clear();
  dest.clear();
  const int T = int(kTile / scale);
  NRECT cells(x, y, w, h);
  cells.AlignDiv(T);
  const double s = scale * k;
  const double W = engine->Width(), H = engine->Height();
  canvasOfsX = int32_t(tmpRect.width * 0.5 - W * 0.5 * s + info->ViewX() / r);
  canvasOfsY = int32_t(tmpRect.height * 0.5 - H * 0.5 * s + info->ViewY() / r);
  const int S = int(std::ceil(kTile * k));
  // Display unit u (step canvas pixels) lands on work-image columns ofs + u * K .. + K - 1.
  {
    const int K = int(k), step = int(1 / scale);
    const int64_t u0 = FloorDiv(-int64_t(canvasOfsX), K), v0 = FloorDiv(-int64_t(canvasOfsY), K);
    const int64_t u1 = CeilDiv(int64_t(tmpRect.width) - canvasOfsX, K);
    const int64_t v1 = CeilDiv(int64_t(tmpRect.height) - canvasOfsY, K);
    const int64_t lo = INT32_MIN / 2, hi = INT32_MAX / 2;
    const int64_t cx0 = std::clamp(u0 * step, lo, hi), cy0 = std::clamp(v0 * step, lo, hi);
    const int64_t cx1 = std::clamp(u1 * step, lo, hi), cy1 = std::clamp(v1 * step, lo, hi);
    shownCanvas = cx1 > cx0 && cy1 > cy0 ? NRECT(int(cx0), int(cy0), int(cx1 - cx0), int(cy1 - cy0))
                                         : NRECT();
  }
  for (int j = cells.y; j < cells.y + cells.height; ++j) {
    const int ty = int((j * double(kTile)) * k) + canvasOfsY;
    if (ty + S < 0 || ty >= tmpRect.height) continue;
    for (int i = cells.x; i < cells.x + cells.width; ++i) {
      const int tx = int((i * double(kTile)) * k) + canvasOfsX;
      if (tx + S < 0 || tx >= tmpRect.width) continue;
      dest.emplace_back(tx, ty, S, S);
      rects.emplace_back(i * T, j * T, T, T);
    }
  }
}

void CDizovView::RasterCanvasMipmap(const CUpdateViewState& state) {
  const CDizovViewInfo::TMipInfo m = info->MipInfo();
  GetCzMz(m.scale, m.residual, info->Zoom(), &drawScale, &tmpZoom);
  mipLevel = m.level;
  mipScale = m.scale;
  RasterCanvasMipmap(state, gpu->tileRects, mipScale, mipLevel, shownCanvas);
}

void CDizovView::RasterCanvasMipmap(const CUpdateViewState& state, const std::vector<NRECT>& tiles,
                                    double scale, int level, const NRECT& shown) {
  const size_t n = tiles.size();
  if (n == 0) return;
  size_t hits = 0;
  if (n >= kParallelTiles && NMultiThread()) {
    DizovBench()->Begin(BENCH_UV_RM_ALLOCATE);
    std::vector<CGPUCacheThread::Param> jobs;
    jobs.reserve(n);
    for (const NRECT& t : tiles) {
      const int slot = gpu->Allocate(t.x, t.y, scale, shown);
      if (slot == -1) {
        ++hits;
        continue;
      }
      DizovBench()->Inc(BENCH_UV_RM_COUNT);
      jobs.push_back({t.x, t.y, level, scale, slot, gpu.get(), draw.get()});
    }
    DizovBench()->End(BENCH_UV_RM_ALLOCATE);
    DizovBench()->Begin(BENCH_UV_RM_RENDER);
    // Claimed one at a time: dealt out in fixed groups, the pass waited for the slowest group
    // (tiles the canvas edge cuts cost less, and a worker may wake late).
    NRunClaimed(int64_t(jobs.size()), 0, nullptr, [&](int64_t i, int slot) {
      const CGPUCacheThread::Param& p = jobs[size_t(i)];
      p.gpu->Rasterize(p.draw, p.slot, p.x, p.y, p.level, p.mipScale, slot);
    });
    DizovBench()->End(BENCH_UV_RM_RENDER);
  } else if (NMultiThread() && NMaxThread() > 1) {
    DizovBench()->Begin(BENCH_UV_RM_RENDER);
    hits = RasterFewTiles(state, tiles, scale, level, shown);
    DizovBench()->End(BENCH_UV_RM_RENDER);
  } else {
    DizovBench()->Begin(BENCH_UV_RM_RENDER);
    const uint64_t start = NTick();
    for (const NRECT& t : tiles) {
      bool wasClean = false;
      gpu->Get(draw.get(), t.x, t.y, level, scale, wasClean, false, shown);
      if (wasClean)
        ++hits;
      else
        DizovBench()->Inc(BENCH_UV_RM_COUNT);
      if (state.timeLimit != 0 && NTick() - start >= state.timeLimit) break;
    }
    DizovBench()->End(BENCH_UV_RM_RENDER);
  }
  gpu->hitPercent = int(hits * 100 / n);
}

size_t CDizovView::RasterFewTiles(const CUpdateViewState& state, const std::vector<NRECT>& tiles,
                                  double scale, int level, const NRECT& shown) {
  // Fewer tiles than workers: a tile drawn whole is cut into bands of rows, so that every worker
  // has a share; a partly dirty tile stays one item. Under a time limit the tiles go one at a
  // time, checked after each as the calling thread alone checks them.
  struct Item {
    const NRECT* tile;
    int index;
    int row0, row1;  // a band of rows; row1 0: the tile's dirty part, by Rasterize
    bool first;      // the tile's first band
    int64_t cost;    // what it is guessed to take, for the order they are claimed in
  };
  const int threads = NMaxThread();
  const bool limited = state.timeLimit != 0;
  std::vector<std::pair<const NRECT*, int>> todo;
  std::vector<Item> items;
  size_t hits = 0;
  const uint64_t start = NTick();
  auto flush = [&](size_t tileCount) {
    items.clear();
    // Bands of at least kMinBandRows, one for every other thread: each band sets up the layer
    // stack again (about 0.7 us of ten layers) and the pass waits for its slowest band, so at 8
    // threads two tiles end sooner in four bands than in eight. A tile shown in part has fewer
    // pixels to draw: the bands go to the tiles by their share of the pixels.
    constexpr int kMinBandRows = 16;
    constexpr int64_t kRowCost = 45;  // pixels' worth of a row's set-up
    const int perTile = std::clamp((threads + 2 * int(tileCount) - 1) / (2 * int(tileCount)), 1,
                                   kTile / kMinBandRows);
    const int64_t bandsAll = int64_t(perTile) * int64_t(tileCount);
    std::vector<NRECT> fresh(todo.size());
    int64_t area = 0;
    for (size_t k = 0; k < todo.size(); ++k) {
      fresh[k] = gpu->FreshPart(todo[k].second, scale);
      area += int64_t(fresh[k].width) * fresh[k].height;
    }
    for (size_t k = 0; k < todo.size(); ++k) {
      const auto& [t, index] = todo[k];
      const NRECT& f = fresh[k];
      if (f.IsNull()) {
        items.push_back({t, index, 0, 0, false, INT64_MAX});
        continue;
      }
      const int64_t share = (2 * bandsAll * f.width * f.height + area) / (2 * area);
      const int bands = int(std::clamp<int64_t>(share, 1, std::max(1, f.height / kMinBandRows)));
      const int rows = (f.height + bands - 1) / bands;
      for (int r = f.y; r < f.Bottom(); r += rows) {
        const int r1 = std::min(f.Bottom(), r + rows);
        items.push_back({t, index, r, r1, r == f.y, int64_t(r1 - r) * (f.width + kRowCost)});
      }
    }
    // The longest first: the calling thread claims the first item at once, the workers theirs
    // a microsecond or two later, and the part of a tile the window shows narrowly is one band
    // of all its rows, which cost as much as the whole-width bands of half as many rows (each
    // row's load and kernel calls, of every layer drawn) and, claimed last, ended the pass.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.cost > b.cost; });
    NRunClaimed(int64_t(items.size()), 0, nullptr, [&](int64_t i, int slot) {
      const Item& it = items[size_t(i)];
      if (it.row1 == 0)
        gpu->Rasterize(draw.get(), it.index, it.tile->x, it.tile->y, level, scale, slot);
      else
        gpu->RasterizeRows(draw.get(), it.index, it.tile->x, it.tile->y, level, scale, it.row0,
                           it.row1, slot);
    });
    for (const Item& it : items)
      if (it.first)
        gpu->FinishRows(draw.get(), it.index, it.tile->x, it.tile->y, scale);
    todo.clear();
  };
  for (const NRECT& t : tiles) {
    const int index = gpu->Allocate(t.x, t.y, scale, shown);
    if (index == -1) {
      ++hits;
    } else {
      DizovBench()->Inc(BENCH_UV_RM_COUNT);
      todo.emplace_back(&t, index);
      if (limited) flush(1);
    }
    if (limited && NTick() - start >= state.timeLimit) break;
  }
  if (!todo.empty()) flush(todo.size());
  return hits;
}

void CDizovView::MergeCanvasMipmap(int x, int y, int w, int h, bool whole,
                                   const std::vector<NRECT>& rects,
                                   const std::vector<NRECT>& dest, double k,
                                   const CUpdateViewState& state) {
  DrawWorkImage(x, y, w, h, rects, dest, k, state);
  RotateWorkImage(x, y, w, h, whole, state);
}

void CDizovView::DrawWorkImage(int x, int y, int w, int h, const std::vector<NRECT>& rects,
                               const std::vector<NRECT>& dest, double k,
                               const CUpdateViewState& state, bool clearFirst) {
  DizovBench()->Begin(BENCH_UV_DRAW_MIP);
  const NRECT region(x, y, w, h);
  NRECT changed;
  const int K = int(k);
  // First the cache lookups (they stamp the slots) and where each tile lands, in order; then
  // the blits.
  struct Piece {
    const CImage32* pic;
    NRECT out, from;  // from: the tile part, or width 0 for the whole tile
  };
  std::vector<Piece> pieces;
  pieces.reserve(rects.size());
  for (size_t i = 0; i < rects.size() && i < dest.size(); ++i) {
    const NRECT& t = rects[i];
    const NRECT& d = dest[i];
    NRECT drawn;
    const CImage32* pic = gpu->GetCached(t.x, t.y, mipLevel, mipScale, &drawn);
    if (pic == nullptr) continue;
    Piece piece{pic, d, NRECT(0, 0, 0, 0)};
    if (mipScale == 1.0) {
      const NRECT p = NRECT::And(&t, &region);
      if (p.IsNull()) continue;
      if (p.width != kTile || p.height != kTile) {
        const int lx = p.x % kTile, ly = p.y % kTile;
        if (k <= 1.0)
          piece.out.Set(d.x + lx, d.y + ly, p.width, p.height);
        else
          piece.out.Set(d.x + lx * K, d.y + ly * K, p.width * K, p.height * K);
        piece.from = NRECT(lx, ly, p.width, p.height);
      }
    }
    changed.Add(&piece.out);
    // A tile drawn only where the window showed it gives only that part: the rest of it was
    // never drawn.
    const NRECT full(0, 0, pic->Width(), pic->Height());
    if (drawn != full) {
      const NRECT from = piece.from.width == 0 ? full : piece.from;
      const int step = k <= 1.0 ? 1 : K;
      const NRECT c = NRECT::And(&from, &drawn);
      if (c.IsNull()) continue;
      piece.out.Set(piece.out.x + (c.x - from.x) * step, piece.out.y + (c.y - from.y) * step,
                    c.width * step, c.height * step);
      piece.from = c;
    }
    pieces.push_back(piece);
  }
  // Rows y0 .. y1 - 1 of a piece; a stretched tile's rows are stepped as its whole blit steps
  // them.
  const CBltInfo<TBpp32> rec;
  auto blit = [&](const Piece& p, int y0, int y1) {
    const bool whole = p.from.width == 0;
    const NRECT from = whole ? NRECT(0, 0, p.pic->Width(), p.pic->Height()) : p.from;
    if (k <= 1.0) {
      viewTmp->Blt(p.out.x, y0, p.pic, from.x, from.y + (y0 - p.out.y), from.width, y1 - y0);
    } else {
      viewTmp->BltStrRows(&rec, p.out.x, p.out.y, p.out.width, p.out.height, p.pic, from.x,
                          from.y, from.width, from.height, y0, y1);
    }
  };
  // What a piece writes: a whole unstretched tile is copied at its own size.
  auto written = [&](const Piece& p) {
    if (p.from.width == 0 && k <= 1.0)
      return NRECT(p.out.x, p.out.y, p.pic->Width(), p.pic->Height());
    return p.out;
  };
  // Cleared first: bands of the work image's rows, each cleared and then given the rows of every
  // piece that reach it, in the pieces' order, which is the order of the whole-image steps
  // within each row.
  if (clearFirst) {
    const TBpp32 bg = ViewBackground(engine);
    const int width = viewTmp->Width();
    std::vector<NRECT> to(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) to[i] = written(pieces[i]);
    constexpr int kClearRows = 32;
    ForEachBand(0, viewTmp->Height(), [&](int y0, int y1) {
      viewTmp->Fill(0, y0, width, y1 - y0, bg);
      for (size_t i = 0; i < pieces.size(); ++i) {
        const int a = std::max(y0, to[i].y), b = std::min(y1, to[i].Bottom());
        if (a < b) blit(pieces[i], a, b);
      }
    }, kClearRows);
    pieces.clear();
  }
  // The pieces come row by row, left to right; they cover separate pixels when each lies right
  // of the one before on its row, and each row below all earlier rows. Then every piece is cut
  // into bands of rows, claimed in any order.
  bool apart = true;
  int bottom = pieces.empty() ? 0 : written(pieces[0]).Bottom();
  for (size_t i = 1; i < pieces.size() && apart; ++i) {
    const NRECT a = written(pieces[i - 1]), b = written(pieces[i]);
    apart = b.y == a.y ? a.Right() <= b.x : b.y >= bottom;
    bottom = std::max(bottom, b.Bottom());
  }
  struct Band {
    uint32_t piece;
    int y0, y1;
  };
  std::vector<Band> bands;
  for (size_t i = 0; i < pieces.size() && apart; ++i) {
    const NRECT to = written(pieces[i]);
    const int y0 = std::max(to.y, 0), y1 = std::min(to.Bottom(), viewTmp->Height());
    for (int y = y0; y < y1; y += kBandRows)
      bands.push_back({uint32_t(i), y, std::min(y1, y + kBandRows)});
  }
  if (apart && bands.size() >= 2) {
    NRunClaimed(int64_t(bands.size()), 0, nullptr, [&](int64_t b, int) {
      const Band& band = bands[size_t(b)];
      blit(pieces[band.piece], band.y0, band.y1);
    });
  } else {
    for (const Piece& p : pieces) blit(p, p.out.y, written(p).Bottom());
  }
  DizovBench()->End(BENCH_UV_DRAW_MIP);

  DizovBench()->Begin(BENCH_UV_DRAW_LINE);
  if (!state.moving) {
    const NRECT canvas(canvasOfsX, canvasOfsY, int(engine->Width() * k * mipScale),
                       int(engine->Height() * k * mipScale));
    changed.GetAnd(&changed, &canvas);
    // Drawn into the work image, so they turn and scale with the canvas. The grid writes only
    // inside its clip, so it is drawn band by band.
    if (const CDizovSystem* sys = SystemOfEngine(engine);
        sys != nullptr && sys->auxShown && !changed.IsNull()) {
      ForEachBand(changed.y, changed.y + changed.height, [&](int y0, int y1) {
        const NRECT band(changed.x, y0, changed.width, y1 - y0);
        aux->DrawShapeGrid(viewTmp.get(), &band);
      });
      aux->DrawBrushSnap(viewTmp.get(), &changed);
    }
  }
  DizovBench()->End(BENCH_UV_DRAW_LINE);
}

CBltRotZoom32Rows CDizovView::WholeRotZoom(const CUpdateViewState& state, CImage32* dst) {
  const CVector2<double> mirror(info->MirrorX(), info->ScaleY());
  const int cx = int(viewTmp->Width() * 0.5), cy = int(viewTmp->Height() * 0.5);
  return CBltRotZoom32Rows(dst, viewTmp.get(), info->Rot(), tmpZoom,
                           IsAA(tmpZoom, info->Rot(), state), &mirror, 0, 0, dst->Width(),
                           dst->Height(), cx, cy);
}

// Rows y0 .. y1 - 1 of the whole canvas: the work image rotated and zoomed, the background
// where it does not reach (what a fill of the canvas followed by the blit gives).
void CDizovView::DrawCanvasRows(const CBltRotZoom32Rows& blit, CImage32* dst, int y0, int y1,
                                TBpp32 bg) {
  if (!blit.Drawing()) {
    dst->Fill(0, y0, dst->Width(), y1 - y0, bg);
    return;
  }
  // Rows and columns of the canvas outside the blit's rectangle (none, as it is the whole
  // canvas) would keep the background.
  const int b0 = std::max(y0, blit.Top()), b1 = std::min(y1, blit.Top() + blit.Height());
  if (b1 <= b0 || blit.Left() != 0 || blit.Width() != dst->Width()) {
    dst->Fill(0, y0, dst->Width(), y1 - y0, bg);
    if (b1 > b0) blit.Draw(b0, b1, &bg);
    return;
  }
  if (b0 > y0) dst->Fill(0, y0, dst->Width(), b0 - y0, bg);
  blit.Draw(b0, b1, &bg);
  if (y1 > b1) dst->Fill(0, b1, dst->Width(), y1 - b1, bg);
}

void CDizovView::RotateWorkImage(int x, int y, int w, int h, bool whole,
                                 const CUpdateViewState& state) {
  NRECT viewRect;
  ImageToViewRect(x, y, w, h, &viewRect);
  DizovBench()->Begin(BENCH_UV_BLT_ROT);
  const bool aa = IsAA(tmpZoom, info->Rot(), state);
  const CVector2<double> mirror(info->MirrorX(), info->ScaleY());
  const int cx = int(viewTmp->Width() * 0.5), cy = int(viewTmp->Height() * 0.5);
  CImage32* dst = canvasImage.get();
  const double rot = info->Rot();
  if (whole) {
    const CBltRotZoom32Rows blit = WholeRotZoom(state, dst);
    const TBpp32 bg = ViewBackground(engine);
    constexpr int kRotRows = 16;
    ForEachBand(0, dst->Height(), [&](int y0, int y1) { DrawCanvasRows(blit, dst, y0, y1, bg); },
                kRotRows);
  } else if (NMultiThread() && int64_t(viewRect.width) * viewRect.height >= kRotZoomThreadPixels) {
    BltRotZoom32MT(dst, viewTmp.get(), rot, tmpZoom, aa, &mirror, viewRect.x, viewRect.y,
                   viewRect.width, viewRect.height, cx, cy);
  } else {
    BltRotZoom32(dst, viewTmp.get(), rot, tmpZoom, aa, &mirror, viewRect.x, viewRect.y,
                 viewRect.width, viewRect.height, cx, cy);
  }
  DizovBench()->End(BENCH_UV_BLT_ROT);
}

void CDizovView::ImageToViewRect(int x, int y, int w, int h, NRECT* out) const {
  double cx = 0, cy = 0;
  ImageToClient(x + w * 0.5, y + h * 0.5, &cx, &cy);
  if (info->UseRM()) {
    const int size = int(std::max(w, h) * drawScale * 1.4142135623730951 + 2.0);
    out->Set(int(cx - size / 2), int(cy - size / 2), size, size);
    return;
  }
  out->Set(int(cx - int(w * drawScale * 0.5) - 1.0), int(cy - int(h * drawScale * 0.5) - 1.0),
           int(w * drawScale) + 2, int(h * drawScale) + 2);
}

bool CDizovView::RotAA(double rot) const { return rot != 0 && !NearRightAngle(rot); }

bool CDizovView::IsAA(double t, double rot, const CUpdateViewState& state) const {
  const bool right = rot == 0 || NearRightAngle(rot);
  bool need = t != 1.0 || !right;
  if (state.moving) need = need && right;
  const CDizovSystem* sys = SystemOfEngine(engine);
  const bool noSmoothing = sys != nullptr && sys->noSmoothing;
  const bool whileMoving = sys != nullptr && sys->smoothWhileMoving;
  return (need && !state.rotating && state.smooth && !noSmoothing) ||
         ((state.rotating || state.moving) && whileMoving);
}

// ---- Final merge ----

void CDizovView::MergeView() {
  const NRECT all(0, 0, clientWidth, clientHeight);
  MergeView(&all, CUpdateViewState());
}

void CDizovView::MergeView(const NRECT* rect, const CUpdateViewState& state) {
  if (rect == nullptr) return;
  const NRECT client(0, 0, displayImage->Width(), displayImage->Height());
  const NRECT r = NRECT::And(rect, &client);
  if (r.IsNull()) return;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  const CDizovSystem* sys = SystemOfEngine(engine);
  const bool debugFlash = sys != nullptr && sys->debugStrokeRegion;
  if (MergesInBands(*rect)) {
    // Copy, overlay and cache copy band by band, each band's rows still in cache for the next
    // step; every step is row by row, so the bands give the whole-image steps' pixels.
    ForEachBand(r.y, r.y + r.height, [&](int y0, int y1) { MergeRows(r, y0, y1); });
  } else {
    displayImage->Blt(r.x, r.y, canvasImage.get(), r.x, r.y, r.width, r.height);
    BltRect(&rec, *displayImage, r.x, r.y, *overlayImage, r.x, r.y, r.width, r.height);
    if (debugFlash) displayImage->Fill(&r, Bpp32Random(), 64);
    cacheImage->Blt(r.x, r.y, displayImage.get(), r.x, r.y, r.width, r.height);
  }
  if (state.display) PushDisplay(displayImage.get(), r);
}

bool CDizovView::MergesInBands(const NRECT& rect) const {
  const NRECT client(0, 0, displayImage->Width(), displayImage->Height());
  const NRECT r = NRECT::And(&rect, &client);
  const CDizovSystem* sys = SystemOfEngine(engine);
  const bool debugFlash = sys != nullptr && sys->debugStrokeRegion;
  return NMultiThread() && !r.IsNull() && r.Same(clientWidth, clientHeight) &&
         NProperSliceNum(clientHeight, 128) >= 2 && !debugFlash;
}

void CDizovView::MergeRows(const NRECT& r, int y0, int y1) {
  const int h = y1 - y0;
  displayImage->Blt(r.x, y0, canvasImage.get(), r.x, y0, r.width, h);
  CBltInfo<TBpp32> rec;  // BltRect writes the record
  rec.type = BLT_NORMAL_DA;
  BltRect(&rec, *displayImage, r.x, y0, *overlayImage, r.x, y0, r.width, h);
  // Nothing of this update reads the cache image again: its rows are stored past the caches.
  if (cacheImage->Width() != displayImage->Width() || cacheImage->Height() != displayImage->Height()) {
    cacheImage->Blt(r.x, y0, displayImage.get(), r.x, y0, r.width, h);
    return;
  }
  const TClipSize size{displayImage->Width(), displayImage->Height()};
  TClipFillInfo c{r.x, y0, r.width, h};
  if (!ClipFillInfo(&size, &c)) return;
  for (int y = c.y; y < c.y + c.height; ++y) {
    TBpp32* to = cacheImage->PixelAddress(c.x, y);
    const TBpp32* from = displayImage->PixelAddress(c.x, y);
    if (to != nullptr && from != nullptr) view_stream::Copy(to, from, size_t(c.width) * 4);
  }
}

void CDizovView::RotateAndMerge(const CUpdateViewState& state) {
  DizovBench()->Begin(BENCH_UV_BLT_ROT);
  const TBpp32 bg = ViewBackground(engine);
  CImage32* display = displayImage.get();
  const NRECT client(0, 0, display->Width(), display->Height());
  const NRECT all(0, 0, clientWidth, clientHeight);
  const NRECT r = NRECT::And(&all, &client);
  const int W = display->Width(), H = display->Height();
  constexpr int kFusedRows = 16;
  // With nearest sampling, the canvas's rows are drawn into the display's (the blit's geometry
  // depends on the destination's size only, which is the same) and copied into the canvas past
  // the caches, which nothing in this update reads again; then the overlay goes over the
  // display's rows and they are copied into the cache. Bilinear rows so drawn measured slower
  // (a cold redraw at zoom 3 turned 30 degrees 7.1 to 7.9 ms), and take the canvas's way.
  if (r == client && canvasImage->Width() == W && canvasImage->Height() == H &&
      cacheImage->Width() == W && cacheImage->Height() == H &&
      !IsAA(tmpZoom, info->Rot(), state)) {
    const CBltRotZoom32Rows blit = WholeRotZoom(state, display);
    ForEachBand(0, H, [&](int y0, int y1) {
      DrawCanvasRows(blit, display, y0, y1, bg);
      for (int y = y0; y < y1; ++y) {
        TBpp32* to = canvasImage->PixelAddress(0, y);
        const TBpp32* from = display->PixelAddress(0, y);
        if (to != nullptr && from != nullptr) view_stream::Copy(to, from, size_t(W) * 4);
      }
      CBltInfo<TBpp32> rec;  // BltRect writes the record
      rec.type = BLT_NORMAL_DA;
      BltRect(&rec, *displayImage, 0, y0, *overlayImage, 0, y0, W, y1 - y0);
      for (int y = y0; y < y1; ++y) {
        TBpp32* to = cacheImage->PixelAddress(0, y);
        const TBpp32* from = display->PixelAddress(0, y);
        if (to != nullptr && from != nullptr) view_stream::Copy(to, from, size_t(W) * 4);
      }
    }, kFusedRows);
  } else {
    const CBltRotZoom32Rows blit = WholeRotZoom(state, canvasImage.get());
    // Canvas rows beyond the display's are drawn alone.
    const int canvasH = canvasImage->Height();
    ForEachBand(0, std::max(canvasH, r.Bottom()), [&](int y0, int y1) {
      if (y0 < canvasH) DrawCanvasRows(blit, canvasImage.get(), y0, std::min(y1, canvasH), bg);
      const int m0 = std::max(y0, r.y), m1 = std::min(y1, r.Bottom());
      if (m1 > m0) MergeRows(r, m0, m1);
    }, kFusedRows);
  }
  DizovBench()->End(BENCH_UV_BLT_ROT);
  if (state.display) PushDisplay(displayImage.get(), r);
}

void CDizovView::UpdateViewSnapCurve() {
  UpdateAux();
  MergeView();
}

void CDizovView::DisplayOverlay(int x, int y, CImage32* image) {
  if (image == nullptr) return;
  const NRECT r(x, y, image->Width(), image->Height());
  MergeView(&r, CUpdateViewState());
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  BltRect(&rec, *displayImage, x, y, *image, 0, 0, image->Width(), image->Height());
  PushDisplay(displayImage.get(), r);
}

// ---- Display queue ----

void CDizovView::DisplayView() { PushDisplay(displayImage.get()); }

void CDizovView::DisplayView(const NRECT& r) { PushDisplay(displayImage.get(), r); }

void CDizovView::PushDisplay(CImageViewWin32* image) {
  if (image == nullptr) return;
  PushDisplay(image, 0, 0, image->Width(), image->Height());
}

void CDizovView::PushDisplay(CImageViewWin32* image, const NRECT& r) {
  PushDisplay(image, r.x, r.y, r.width, r.height);
}

// Always under the lock: the stroke worker may be queueing while the window drains, and a
// switch read per call could change between a producer's test and its push.
void CDizovView::PushDisplay(CImageViewWin32* image, int x, int y, int w, int h) {
  std::lock_guard<std::mutex> lock(dirtyLock);
  dirty.Push(image, x, y, w, h);
  if (displayQueued != nullptr && image != nullptr && w > 0 && h > 0) displayQueued(displayQueuedContext);
}

void CDizovView::SetDisplayQueued(TDisplayQueued hook, void* context) {
  std::lock_guard<std::mutex> lock(dirtyLock);
  displayQueued = hook;
  displayQueuedContext = context;
}

// ---- Dirty marking ----

void CDizovView::AddDirty() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  gpu->Clear();
}

void CDizovView::AddDirty(int x, int y, int w, int h) {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty(x, y, w, h);
  gpu->Dirt(NRECT(x, y, w, h), info->MipInfo().scale);
}

void CDizovView::AddDirty(const NRECT* r) {
  if (r != nullptr) AddDirty(r->x, r->y, r->width, r->height);
}

void CDizovView::AddDirtyAfterStroke(int x, int y, int w, int h) {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty(x, y, w, h);
}

void CDizovView::AddDirtyDelay() {
  if (engine != nullptr && engine->Merged() != nullptr) engine->Merged()->AddDirty();
  gpu->ClearDelay();
}

}  // namespace kelm
