#include "dizov/model/layer_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dizov/model/dizov_core.h"
#include "kelm/base/run_claim.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {
using Tile32 = CImageTile<CImage32, 128>;
constexpr int kBand = 128;
}  // namespace

namespace {

// The rows an object may draw in under its cache: the fills of its outline or contours, a
// scanline and an anti-aliasing step past their extremes on either side; every row for the
// kinds that draw beyond them (pictures, text, comic pages, 3D, frames with their margins).
void RowSpan(const CDizovVector& v, bool frameMargin, int32_t* y0, int32_t* y1) {
  *y0 = INT32_MIN;
  *y1 = INT32_MAX;
  const CDizovVectorCache& c = v.cache;
  std::vector<const CDizovVector::Points*> parts;
  switch (v.prop.type) {
    case VECTOR_RECT:
    case VECTOR_ELLIPSE:
    case VECTOR_POLYGON:
    case VECTOR_LINE:
    case VECTOR_STROKE: parts.push_back(&c.outline); break;
    case VECTOR_FRAME:
    case VECTOR_FRAME_RECT:
      if (frameMargin) return;
      for (const auto& k : c.contours) parts.push_back(&k);
      break;
    default: return;
  }
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const CDizovVector::Points* pts : parts)
    for (const auto& pt : *pts) {
      if (!std::isfinite(pt.y)) return;
      lo = std::min(lo, pt.y);
      hi = std::max(hi, pt.y);
    }
  if (lo > hi) {  // nothing to fill: it draws nowhere
    *y0 = *y1 = 0;
    return;
  }
  constexpr double kReach = 2.0;
  if (lo - kReach < double(INT32_MIN) || hi + kReach + 1 > double(INT32_MAX)) return;
  *y0 = int32_t(std::floor(lo - kReach));
  *y1 = int32_t(std::ceil(hi + kReach)) + 1;
}

}  // namespace

void CRenderObjectsTread::Func(void* job) {
  int k = 0, threads = 0, code = 0;
  auto* p = static_cast<Param*>(GetParallelFuncParam(job, k, threads, code));
  Execute(p, k);
}

void CRenderObjectsTread::Execute(Param* p, int k) {
  if (p == nullptr || p->target == nullptr || p->layer == nullptr) return;
  Tile32& target = *p->target;
  Tile32 band;
  if (!band.Resize(target.Width(), kBand)) return;
  const CDizovLayerVector& layer = *p->layer;
  const int top = -p->rowShift;
  for (int i = 0; i < layer.Num(); ++i) {
    CDizovVector* v = layer.Object(i);
    if (v == nullptr || !v->prop.visible) continue;
    if (p->rows != nullptr && (p->rows[2 * i + 1] <= top || p->rows[2 * i] >= top + kBand)) continue;
    CRenderVectorInfo info = layer.RenderInfo(i, p->width, p->height, target, p->aa, p->dx, p->dy);
    if (v->core != nullptr) {
      info.showFrameMargin = v->core->ShowFrameMargin();
      info.frameVertex = v->core->frameVertex;
    }
    v->RenderObject(&band, &info, v->cache, p->rowShift, k);
  }
  // The caller cleared the target and bands do not overlap, so OR-ing a band cell onto its
  // target cell puts its pixels in place. Where the target cell is empty, handing the band's
  // block over gives the same pixels without a second block and a pass over it.
  const int row = -p->rowShift / kBand;
  const int rows = std::min(kBand, target.Height() - kBand * row);
  CBltInfo<TBpp32> bi;
  bi.cacheSlot = k;
  bi.type = BLT_OR;
  bi.opacity = 255;
  for (int c = 0; c < band.Columns(); ++c) {
    CImage32* tile = band.Tile(c, 0);
    if (tile == nullptr && band.Color(c, 0) == TBpp32{}) continue;
    if (target.Tile(c, row) == nullptr && target.Color(c, row) == TBpp32{}) {
      // Rows past the target's last stay clear, as a blit would leave them.
      if (tile != nullptr && rows < kBand) {
        std::fill_n(tile->PixelAddress(0, rows), size_t(kBand - rows) * kBand, TBpp32{});
      }
      target.SwapTile(c, row, band, c, 0);
      continue;
    }
    BltRect(&bi, target, c * kBand, row * kBand, band, c * kBand, 0, kBand, kBand);
  }
}

void CDizovLayerVector::MoveOffset(int dx, int dy) {
  for (int i = 0; i < Num(); ++i) Object(i)->MoveOffset(dx, dy);
}

int CDizovLayerVector::Center(double* x, double* y) const {
  double sx = 0, sy = 0;
  int n = 0;
  for (int i = 0; i < Num(); ++i) {
    if (!Selected(i) || !Object(i)->prop.Rotable()) continue;
    double cx, cy;
    Object(i)->RegionCenter(&cx, &cy);
    sx += cx, sy += cy, ++n;
  }
  *x = n > 0 ? sx / n : 0;
  *y = n > 0 ? sy / n : 0;
  return n;
}

int CDizovLayerVector::Center(const std::vector<int>& indices, double* x, double* y) const {
  double sx = 0, sy = 0;
  int n = 0;
  for (int i : indices) {
    const CDizovVector* v = Object(i);
    if (v == nullptr) continue;
    double cx, cy;
    v->RegionCenter(&cx, &cy);
    sx += cx, sy += cy, ++n;
  }
  *x = n > 0 ? sx / n : 0;
  *y = n > 0 ? sy / n : 0;
  return n;
}

bool CDizovLayerVector::HasVisibleObject() const {
  for (int i = 0; i < Num(); ++i) {
    if (Object(i)->prop.visible) return true;
  }
  return false;
}

bool CDizovLayerVector::HasTextObject() const {
  for (int i = 0; i < Num(); ++i) {
    if (Object(i)->prop.type == VECTOR_TEXT) return true;
  }
  return false;
}

bool CDizovLayerVector::SelectedType(TVectorType* type) const {
  bool first = true;
  TVectorType t = VECTOR_NONE;
  for (int i = 0; i < Num(); ++i) {
    if (!Selected(i)) continue;
    const TVectorType k = Object(i)->prop.type;
    if (first) {
      t = k;
      first = false;
    } else if (k != t) {
      return false;
    }
  }
  if (!first && type != nullptr) *type = t;
  return true;
}

int CDizovLayerVector::AddIndex() const {
  int selected = 0, highest = -1;
  for (int i = 0; i < Num(); ++i) {
    if (Selected(i)) ++selected, highest = i;
  }
  if (selected > 1) return highest + 1;
  return Num() == 0 ? 0 : list.index + 1;
}

void CDizovLayerVector::Select(const std::vector<int>& indices) {
  for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
  for (int i : indices) {
    if (i < 0 || i >= list.sel.num) continue;
    *list.sel.items[i] = true;
    list.select_adjust();
  }
  list.select_adjust();
}

int CDizovLayerVector::IndexOf(const CDizovVector* v) const {
  for (int i = 0; i < Num(); ++i) {
    if (Object(i) == v) return i;
  }
  return -1;
}

void CDizovLayerVector::Delete(const std::vector<CDizovVector*>& objects) {
  for (const CDizovVector* v : objects) {
    const int i = IndexOf(v);
    if (i >= 0) list.erase(i);
  }
}

void CDizovLayerVector::Delete() {
  std::vector<CDizovVector*> selected;
  for (int i = 0; i < Num(); ++i) {
    if (Selected(i)) selected.push_back(Object(i));
  }
  Delete(selected);
}

CRenderVectorInfo CDizovLayerVector::RenderInfo(int i, int w, int h, const Tile32& target,
                                                TLayerAA aa, int dx, int dy) const {
  CRenderVectorInfo info;
  info.scaleX = double(target.Width()) / w;
  info.scaleY = double(target.Height()) / h;
  if (Selected(i)) {
    info.offsetX = dx;
    info.offsetY = dy;
  }
  info.aa = aa;
  return info;
}

void CDizovLayerVector::RenderObjects(int w, int h, Tile32* target, TLayerAA aa, int dx, int dy) {
  // A document without size maps nowhere.
  if (target == nullptr || w <= 0 || h <= 0) return;
  // Outlines once per render, on this thread; the bands only read them. With them the rows
  // each object may draw in, so that a band passes over the objects that miss it.
  std::vector<int32_t> rows(size_t(2 * Num()), 0);
  for (int i = 0; i < Num(); ++i) {
    CDizovVector* v = Object(i);
    if (!v->prop.visible) continue;
    const CRenderVectorInfo info = RenderInfo(i, w, h, *target, aa, dx, dy);
    v->GetVectorCache(v->cache, &info);
    const bool margin = v->core != nullptr && v->core->ShowFrameMargin();
    RowSpan(*v, margin, &rows[size_t(2 * i)], &rows[size_t(2 * i + 1)]);
  }
  std::vector<CRenderObjectsTread::Param> jobs;
  for (int b = 0; int64_t{kBand} * b < target->Height(); ++b) {
    jobs.push_back({target, this, -kBand * b, w, h, aa, dx, dy, rows.data()});
  }
  // Bands are claimed one at a time: those with pictures cost several times the others, and
  // bands dealt out in fixed groups left the run waiting for the group that drew most of them.
  // A band's pixels do not depend on the thread or slot that draws it.
  NRunClaimed(int64_t(jobs.size()), 0, nullptr,
              [&](int64_t b, int slot) { CRenderObjectsTread::Execute(&jobs[size_t(b)], slot); });
}

void CDizovLayerVector::RenderObjectsOld(int w, int h, Tile32* target, TLayerAA aa, int dx,
                                         int dy) {
  if (target == nullptr || w <= 0 || h <= 0) return;
  for (int i = 0; i < Num(); ++i) {
    CDizovVector* v = Object(i);
    if (!v->prop.visible) continue;
    const CRenderVectorInfo info = RenderInfo(i, w, h, *target, aa, dx, dy);
    v->RenderObject(target, &info, 0);
  }
}

}  // namespace kelm
