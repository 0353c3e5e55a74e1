// Redrawing a pen layer from its strokes: stroke by stroke in 50 ms slices, or tile by tile in
// parallel batches, each step within the caller's budget.
#include <algorithm>

#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {
// Must equal the tile side of Tile32: RunTiles and DrawGraduallyTile divide pixel positions by it
// to get tile columns and rows.
constexpr int kPenDrawCell = 128;
}

void CDrawPenThread::Func(void* job) {
  int i = 0, n = 0, code = 0;
  const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, i, n, code));
  CDizovLayerPen::DrawTile(p->pen, p->rect);
}

void CDrawPenThread::FuncOnce(void* job) { NRunOnceFunc<CDrawPenThread>(job); }

void CDizovLayerPen::BeginDrawGradually(Tile32* target, Tile32* scratch, int dpiValue) {
  // Holds the start tick while drawing runs; the step that finishes turns it into the elapsed
  // time, so DrawMs is a duration only after that.
  drawMs = NTick();
  dpi = dpiValue;
  drawing = true;
  nextIndex = 0;
  resumeIndex = 0;
  InitDraw(target, scratch);
}

void CDizovLayerPen::InitDraw(Tile32* target, Tile32* scratch) {
  // Chosen once per redraw, so a changed setting cannot switch strategy between two steps.
  tileMode = core == nullptr || core->system == nullptr || core->system->penRedrawMode != 0;
  const int w = target->Width(), h = target->Height();
  // The buffers get their size before UpdateFragments runs, because it sizes each rebuilt stroke's
  // dirty grid from penBuffer32.
  penBuffer32.Resize(w, h);
  penBuffer64.Resize(w, h);
  canvasRect.Set(0, 0, w, h);
  if (!tileMode) {
    target->Clear();
    scratch->Clear();
    // Every stroke is replayed onto the cleared target: the old levels would show until then.
    if (parent != nullptr) parent->mip32.Clear();
  }
  drawnDirty.Resize(w, h, kPenDrawCell, true);
  moveDirty.Resize(w, h, kPenDrawCell, false);
  prevMoveDirty.Resize(w, h, kPenDrawCell, false);
  pendingDirty.Resize(w, h, kPenDrawCell, false);
  density.ResizeDensity(w, h);
  if (IDizovBrushEngine* e = Engine()) e->BindPen32(brush.get(), &penBuffer32, scratch, &density, dpi);
  // Strokes read from a file carry no dabs yet: both strategies rebuild flagged strokes first,
  // or the stroke strategy would draw nothing for them.
  if (tileMode && needsRefresh) {
    // A refresh queues the cells of every stroke, not just the rebuilt ones. The rebuild comes
    // first because it renews the dirty grids that are then merged.
    needsRefresh = false;
    UpdateFragments();
    pendingDirty.Resize(w, h, kPenDrawCell, true);
    for (const CPenObject& o : objects) pendingDirty.Add(&o.dirty);
  } else {
    UpdateFragments();
  }
}

// Draws one slice of a stroke and returns true once the stroke is complete. resumeIndex carries
// the position from slice to slice; 0 means there is nothing left to resume.
bool CDizovLayerPen::DrawObject(Tile32* target, Tile32* scratch, CPenObject& o) {
  const uint64_t start = NTick();
  o.drawMs = start;
  o.stroke.SetInfo(&o.brushInfo);
  IDizovBrushEngine* e = Engine();
  CDizovBrushResource* resource =
      core != nullptr && core->control != nullptr ? &core->control->brushResource : nullptr;
  const std::wstring tip = o.brushInfo.FileNameString();
  // Files are loaded only when the tip name differs from the last one, so a run of strokes with
  // the same tip loads them once.
  if (tip != lastBrushFile) {
    if (resource != nullptr) resource->LoadBrushFiles(&o.brushInfo);
    lastBrushFile = tip;
  } else if (e != nullptr) {
    e->AttachBrushFiles(brush.get(), resource, &o.brushInfo);
  }
  // The brush is set up on the first slice only; later slices continue with the same state.
  if (resumeIndex == 0 && e != nullptr) {
    e->SetType(brush.get(), o.brushType);
    e->SetTmpEraser(brush.get(), o.updateInfo.tmpEraser);
    e->SetSymmetry(brush.get(), o.symmetry);
  }
  o.updateInfo.size = o.brushInfo.Size();
  o.updateInfo.opacity = o.brushInfo.opacity;
  if (!NRECT::And(&o.rect, &canvasRect).IsNull() && e != nullptr) {
    if (e->DrawFragList(brush.get(), &o.fragments, &resumeIndex, kSliceMs)) {
      target->Sync(penBuffer32, &o.rect);
      drawnDirty.Add(&o.dirty);
    }
  } else {
    // A stroke outside the canvas counts as finished, so the caller moves on to the next one.
    resumeIndex = 0;
  }
  const bool finished = resumeIndex == 0;
  // Between slices the scratch image must keep the picture from before this stroke, so it is
  // brought up to date, and the density cleared, only at the end.
  if (finished) {
    // The copy for the next stroke.
    scratch->Sync(penBuffer32, &o.rect);
    density.ClearDensity(true, false);
  }
  // Each slice overwrites this, so a stroke drawn in several slices keeps the time of its last
  // one.
  o.drawMs = NTick() - start;
  return finished;
}

void CDizovLayerPen::FinishDraw(bool* done) {
  drawing = false;
  drawMs = NTick() - drawMs;
  *done = true;
}

void CDizovLayerPen::DrawGradually(Tile32* target, Tile32* scratch, bool* done, int budgetMs) {
  if (tileMode) {
    DrawGraduallyTile(target, scratch, done, budgetMs);
  } else {
    DrawGraduallyStroke(target, scratch, done, budgetMs);
  }
}

void CDizovLayerPen::DrawGraduallyStroke(Tile32* target, Tile32* scratch, bool* done) {
  *done = false;
  if (!drawing) return;
  // Finishing takes a call of its own after the last stroke; an empty list finishes on the first
  // call.
  if (size_t(nextIndex) >= objects.size()) {
    FinishDraw(done);
    return;
  }
  if (DrawObject(target, scratch, objects[size_t(nextIndex)])) ++nextIndex;
}

void CDizovLayerPen::DrawGraduallyStroke(Tile32* target, Tile32* scratch, bool* done,
                                         int budgetMs) {
  // The budget is checked between slices, so it can be overrun by about one. With 120 ms and
  // slices of 50 ms the checks fall at 50, 100 and 150, and the third slice is the last. A
  // negative budget counts as 0.
  const uint64_t start = NTick();
  // At least one slice, however small the budget.
  do {
    DrawGraduallyStroke(target, scratch, done);
  } while (drawing && !*done && NTick() - start < uint64_t(std::max(budgetMs, 0)));
}

// Blocks until the whole redraw is done; should the large budget run out, the loop simply takes
// another step.
uint64_t CDizovLayerPen::DrawOnce(Tile32* target, Tile32* scratch, int dpiValue) {
  BeginDrawGradually(target, scratch, dpiValue);
  bool done = false;
  while (!done) DrawGradually(target, scratch, &done, kDrawOnceBudgetMs);
  return drawMs;
}

// May run on several threads at once, so it only reads the object list, whose dabs must already be
// built. Strokes are merged one by one in list order, which puts later strokes on top.
void CDizovLayerPen::DrawTile(const NRECT& tile) {
  IDizovBrushEngine* e = Engine();
  if (e == nullptr) return;
  CDizovBrush* b = brush.get();
  e->ClearUnifiedTile(b, tile);
  for (const CPenObject& o : objects) {
    if (NRECT::And(&o.rect, &tile).IsNull()) continue;
    for (const CDizovBrushFragment& f : o.fragments) {
      const NRECT fr = e->FragmentRect(b, f);
      if (!NRECT::And(&fr, &tile).IsNull()) e->DrawUnifiedTile(b, f, tile);
    }
    if (!o.fragments.empty()) e->MergeUnifiedTile(b, tile, o.fragments.front());
  }
}

void CDizovLayerPen::RunTiles(std::vector<CDrawPenThread::Param>& jobs) {
  // Every tile the jobs write exists before they start, so no job touches the grid.
  for (const auto& j : jobs)
    penBuffer32.TileAlloc(j.rect.x / kPenDrawCell, j.rect.y / kPenDrawCell);
  // A single tile is drawn on the calling thread.
  if (NMultiThread() && jobs.size() > 1) {
    NRun_Once<CDrawPenThread>(jobs, NMaxThread());
  } else {
    for (const auto& j : jobs) DrawTile(j.rect);
  }
}

// Redraws the cells of every stroke whatever pendingDirty holds. It relies on an earlier
// BeginDrawGradually for the buffer sizes, canvasRect and the engine binding.
void CDizovLayerPen::DrawOnceTile(Tile32* target, Tile32* scratch, bool* done) {
  const uint64_t start = NTick();
  const int w = target->Width(), h = target->Height();
  const CDirtyRect all = MergedDirtyRect(w, h);
  std::vector<NRECT> tiles;
  all.GetRects(tiles);
  std::vector<CDrawPenThread::Param> jobs;
  for (const NRECT& t : tiles) jobs.push_back({this, NRECT::And(&t, &canvasRect)});
  RunTiles(jobs);
  drawMs = NTick() - start;
  drawnDirty.Copy(all);
  // Tiles are copied by column and row, so both grids must have the same size first.
  if (target->Width() != penBuffer32.Width() || target->Height() != penBuffer32.Height()) {
    target->Resize(penBuffer32.Width(), penBuffer32.Height());
  }
  for (int r = 0; r < penBuffer32.Rows(); ++r)
    for (int c = 0; c < penBuffer32.Columns(); ++c) target->CopyTile(c, r, penBuffer32);
  if (scratch->Width() != target->Width() || scratch->Height() != target->Height()) {
    scratch->Resize(target->Width(), target->Height());
  }
  for (int r = 0; r < target->Rows(); ++r)
    for (int c = 0; c < target->Columns(); ++c) scratch->CopyTile(c, r, *target);
  drawing = false;
  *done = true;
}

void CDizovLayerPen::DrawGraduallyTile(Tile32* target, Tile32* scratch, bool* done,
                                       int budgetMs) {
  *done = false;
  std::vector<NRECT> tiles;
  pendingDirty.GetRects(tiles);
  CDirtyRect doneRegion(target->Width(), target->Height(), kPenDrawCell);
  const uint64_t start = NTick();
  // Without threads a batch is one tile, so the budget is checked after each. With threads, 100
  // pending tiles run as 64 and then 36.
  const size_t batch = NMultiThread() ? size_t(kBatchTiles) : 1;
  size_t next = 0;
  std::vector<CDrawPenThread::Param> jobs;
  while (next < tiles.size()) {
    jobs.clear();
    for (; next < tiles.size() && jobs.size() < batch; ++next) {
      const NRECT& t = tiles[next];
      doneRegion.Add(&t);
      // Taken off the list as it is queued, so if the budget ends the loop, the next call picks up
      // just the remaining tiles.
      pendingDirty.ClearTile(t.x / kPenDrawCell, t.y / kPenDrawCell);
      // Clipping trims tiles at the right and bottom edges but keeps their origin: on a canvas 300
      // wide the tile at x = 256 shrinks to 44 pixels and still maps to column 2.
      jobs.push_back({this, NRECT::And(&t, &canvasRect)});
    }
    RunTiles(jobs);
    // Tested after the batch: one batch may overrun the budget.
    if (next < tiles.size() && NTick() - start >= uint64_t(std::max(budgetMs, 0))) break;
  }
  // With nothing pending the loop is skipped and the redraw is done at once.
  if (next >= tiles.size()) *done = true;
  drawnDirty.Copy(doneRegion);
  // Only the tiles drawn in this call are handed over; drawnDirty keeps the same region.
  target->Sync(penBuffer32, &doneRegion);
  scratch->Sync(penBuffer32, &doneRegion);
  if (*done) {
    drawing = false;
    drawMs = NTick() - drawMs;
  }
}

}  // namespace kelm
