#include "kelm/fill/tipp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "kelm/base/random.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/fill_polygon_window.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

constexpr int kTile = 128;

// ---- Parameter blocks ----

struct RectParam : TippParam {
  NRECT rect;
};
struct FillRectParam : TippParam {
  CBltInfo<TBpp32> info;
  NRECT rect;
};
struct PolygonParam : TippParam {
  CPolygonInfo info;
  TBpp32 color;
  uint8_t alpha = 0;
  std::vector<CVector2<double>> points;
};
template <class T>
struct CircleParam : TippParam {
  CCircleInfo<T> info;
  CCirclePos pos;
};
template <class S>
struct BltParam : TippParam {
  CBltInfo<TBpp32> info;
  int32_t x = 0, y = 0;
  const S* src = nullptr;
  int32_t sx = 0, sy = 0, w = 0, h = 0;
};
template <class S>
struct TexmapParam : TippParam {
  CTexmapInfo info;
  CTexmapVertex quad;
  const S* src = nullptr;
};

// A double truncated toward zero into int, saturating; NaN gives 0.
int TruncInt(double v) {
  if (!(v == v)) return 0;
  return int(std::clamp(v, double(std::numeric_limits<int>::min()),
                        double(std::numeric_limits<int>::max())));
}

NRECT TileRect(NRECT r) {
  r.AlignDiv(kTile);
  return r;
}

template <class S>
NRECT BltTiles(const BltParam<S>& p) {
  // The whole source's size at the destination position, whatever part was recorded.
  return TileRect(NRECT(p.x, p.y, p.src != nullptr ? p.src->Width() : 0,
                        p.src != nullptr ? p.src->Height() : 0));
}

// The tile rectangle of a unit's instruction; all-zero for kinds that are not filed.
NRECT TilesOf(TippFunc::Inst inst, const TippParam* param) {
  switch (inst) {
    case TippFunc::InstFillTest:
      return TileRect(static_cast<const RectParam*>(param)->rect);
    case TippFunc::InstFillRect:
      return TileRect(static_cast<const FillRectParam*>(param)->rect);
    case TippFunc::InstFillPolygon:
      return Tipp::CoveredTile(static_cast<const PolygonParam*>(param)->points);
    case TippFunc::InstFillCircle32:
      return Tipp::CoveredTile(static_cast<const CircleParam<TBpp32>*>(param)->pos);
    case TippFunc::InstBltImage:
      return BltTiles(*static_cast<const BltParam<CImage32>*>(param));
    case TippFunc::InstBltTile:
      return BltTiles(*static_cast<const BltParam<CImageTile<CImage32>>*>(param));
    case TippFunc::InstTexmap64:
      return Tipp::CoveredTile(static_cast<const TexmapParam<CImageTile<CImage64>>*>(param)->quad);
    case TippFunc::InstTexmap32:
      return Tipp::CoveredTile(static_cast<const TexmapParam<CImageTile<CImage32>>*>(param)->quad);
    case TippFunc::InstTexmap16:
      return Tipp::CoveredTile(static_cast<const TexmapParam<CImageTile<CImage16>>*>(param)->quad);
    case TippFunc::InstTexmap8:
      return Tipp::CoveredTile(static_cast<const TexmapParam<CImageTile<CImage8>>*>(param)->quad);
    case TippFunc::InstTexmap1:
      return Tipp::CoveredTile(static_cast<const TexmapParam<CImageTile<CImage1>>*>(param)->quad);
    default:
      return NRECT();
  }
}

// The instruction kind of a texture map from a source of each depth.
constexpr TippFunc::Inst TexmapInst(const CImageTile<CImage64>*) { return TippFunc::InstTexmap64; }
constexpr TippFunc::Inst TexmapInst(const CImageTile<CImage32>*) { return TippFunc::InstTexmap32; }
constexpr TippFunc::Inst TexmapInst(const CImageTile<CImage16>*) { return TippFunc::InstTexmap16; }
constexpr TippFunc::Inst TexmapInst(const CImageTile<CImage8>*) { return TippFunc::InstTexmap8; }
constexpr TippFunc::Inst TexmapInst(const CImageTile<CImage1>*) { return TippFunc::InstTexmap1; }

// A texture-map unit of source type S drawn into the job's tile of destination type D: rows are
// set up on the whole destination and the tile draws its window of them, so the result equals
// drawing the quad on the whole image.
template <class S, class D>
void DrawTexmap(const TippThread::Param* p, D* tile, const TippUnit& unit) {
  const auto* t = static_cast<const TexmapParam<S>*>(unit.param);
  TexmapTile(&t->info, tile, t->src, &t->quad, p->x, p->y, p->width, p->height);
}

}  // namespace

// ---- Instructions ----

void TippFunc::Clear() {
  delete param;
  param = nullptr;
}

void TippFunc::SetInst(Inst kind) {
  Clear();
  inst = kind;
}

void TippFunc::FillTest(int x, int y, int w, int h) {
  Clear();
  inst = InstFillTest;
  auto* p = new RectParam;
  p->rect = NRECT(x, y, w, h);
  param = p;
}

void TippFunc::FillRect(const CBltInfo<TBpp32>& info, int x, int y, int w, int h) {
  Clear();
  inst = InstFillRect;
  auto* p = new FillRectParam;
  p->info = info;
  p->rect = NRECT(x, y, w, h);
  param = p;
}

void TippFunc::FillPolygon(const CPolygonInfo& info, const std::vector<CVector2<double>>& points,
                           TBpp32 color, uint8_t alpha) {
  Clear();
  inst = InstFillPolygon;
  auto* p = new PolygonParam;
  p->info = info;
  p->color = color;
  p->alpha = alpha;
  p->points = points;
  param = p;
}

namespace {
template <class T>
TippParam* NewCircle(const CCircleInfo<T>& info, const CCirclePos& pos) {
  auto* p = new CircleParam<T>;
  p->info = info;
  p->pos = pos;
  return p;
}
template <class S>
TippParam* NewBlt(const CBltInfo<TBpp32>& info, int x, int y, const S* src, int sx, int sy, int w,
                  int h) {
  auto* p = new BltParam<S>;
  p->info = info;
  p->x = x;
  p->y = y;
  p->src = src;
  p->sx = sx;
  p->sy = sy;
  p->w = w;
  p->h = h;
  return p;
}
template <class S>
TippParam* NewTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, const S* src) {
  auto* p = new TexmapParam<S>;
  p->info = info;
  p->quad = quad;
  p->src = src;
  return p;
}
}  // namespace

void TippFunc::FillCircle(const CCircleInfo<TBpp32>& info, const CCirclePos& pos) {
  Clear();
  inst = InstFillCircle32;
  param = NewCircle(info, pos);
}
void TippFunc::FillCircle(const CCircleInfo<TBpp8>& info, const CCirclePos& pos) {
  Clear();
  inst = InstFillCircle8;
  param = NewCircle(info, pos);
}
void TippFunc::FillCircle(const CCircleInfo<TBpp1>& info, const CCirclePos& pos) {
  Clear();
  inst = InstFillCircle1;
  param = NewCircle(info, pos);
}

void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImage32* src, int sx,
                       int sy, int w, int h) {
  Clear();
  inst = InstBltImage;
  param = NewBlt(info, x, y, src, sx, sy, w, h);
}
void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImage32* src) {
  BltRect(info, x, y, src, 0, 0, src != nullptr ? src->Width() : 0,
          src != nullptr ? src->Height() : 0);
}
void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y,
                       const CImageTile<CImage32>* src, int sx, int sy, int w, int h) {
  Clear();
  inst = InstBltTile;
  param = NewBlt(info, x, y, src, sx, sy, w, h);
}
void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y,
                       const CImageTile<CImage32>* src) {
  BltRect(info, x, y, src, 0, 0, src != nullptr ? src->Width() : 0,
          src != nullptr ? src->Height() : 0);
}

void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                         const CImageTile<CImage64>* src) {
  Clear();
  inst = InstTexmap64;
  param = NewTexmap(info, quad, src);
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                         const CImageTile<CImage32>* src) {
  Clear();
  inst = InstTexmap32;
  param = NewTexmap(info, quad, src);
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                         const CImageTile<CImage16>* src) {
  Clear();
  inst = InstTexmap16;
  param = NewTexmap(info, quad, src);
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                         const CImageTile<CImage8>* src) {
  Clear();
  inst = InstTexmap8;
  param = NewTexmap(info, quad, src);
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                         const CImageTile<CImage1>* src) {
  Clear();
  inst = InstTexmap1;
  param = NewTexmap(info, quad, src);
}

// ---- Workers ----

namespace {

// Every pixel of a tile's storage, beyond the image's edge too, as AllocAt fills a tile it makes
// from a flat cell.
template <class I, class P>
void FillFresh(I* tile, P flat) {
  if (tile != nullptr) {
    tile_detail::FillRow(reinterpret_cast<uint8_t*>(tile->Pixels()),
                         size_t{kTile} * size_t{CImageTile<I>::kRowBytes}, flat);
  }
}

void FillFresh(TippThread::Param* p) {
  if (!p->fresh) return;
  FillFresh(p->tile64, p->flat64);
  FillFresh(p->tile32, p->flat32);
  FillFresh(p->tile16, p->flat16);
  FillFresh(p->tile8, p->flat8);
  FillFresh(p->tile1, p->flat1);
  p->fresh = false;
}

}  // namespace

void TippThread::Func(void* job) {
  int slot = 0, threadNum = 0, jobCode = 0;
  auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, threadNum, jobCode));
  if (p == nullptr) return;
  FillFresh(p);
  if (p->units == nullptr) return;
  // A job carries the tile of one depth; its worker runs the tile's units in push order.
  auto each = [&](auto worker) {
    for (const TippUnit& u : *p->units) worker(p, u, jobCode, slot);
  };
  if (p->tile64 != nullptr) each(Func64);
  if (p->tile32 != nullptr) each(Func32);
  if (p->tile16 != nullptr) each(Func16);
  if (p->tile8 != nullptr) each(Func8);
  if (p->tile1 != nullptr) each(Func1);
}

void TippThread::Func64(Param* p, const TippUnit& unit, int, int) {
  if (unit.inst == TippFunc::InstTexmap64) DrawTexmap<CImageTile<CImage64>>(p, p->tile64, unit);
}
void TippThread::Func16(Param* p, const TippUnit& unit, int, int) {
  if (unit.inst == TippFunc::InstTexmap16) DrawTexmap<CImageTile<CImage16>>(p, p->tile16, unit);
}
void TippThread::Func8(Param* p, const TippUnit& unit, int, int) {
  if (unit.inst == TippFunc::InstTexmap8) DrawTexmap<CImageTile<CImage8>>(p, p->tile8, unit);
}
void TippThread::Func1(Param* p, const TippUnit& unit, int, int) {
  if (unit.inst == TippFunc::InstTexmap1) DrawTexmap<CImageTile<CImage1>>(p, p->tile1, unit);
}

void TippThread::Func32(Param* p, const TippUnit& unit, int jobCode, int slot) {
  CImage32* tile = p->tile32;
  const int X = p->x, Y = p->y;
  switch (unit.inst) {
    case TippFunc::InstFillTest:
      tile->Fill(TBpp32::FromValue(0xFF000000u | (uint32_t(jobCode % 255) << 16)));
      break;
    case TippFunc::InstFillRect: {
      const auto* q = static_cast<const FillRectParam*>(unit.param);
      tile->Fill(&q->info, q->rect.x - X, q->rect.y - Y, q->rect.width, q->rect.height);
      break;
    }
    case TippFunc::InstFillPolygon: {
      // Set up on the whole destination and written on this tile only, so the tile gets what
      // filling the whole image gives it (mask and texture offsets stay the image's too).
      const auto* q = static_cast<const PolygonParam*>(unit.param);
      CImageWindow32 window(tile, X, Y, p->width, p->height);
      window.FillPolygon(&q->info, q->points, q->color, q->alpha);
      break;
    }
    case TippFunc::InstFillCircle32: {
      // Set up on the whole destination like the polygons: a centre moved into the tile would
      // round onto another point of the sub-sample grid.
      const auto* q = static_cast<const CircleParam<TBpp32>*>(unit.param);
      CCircleInfo<TBpp32> info = q->info;
      CImageWindow32 window(tile, X, Y, p->width, p->height);
      kelm::FillCircle<CImageWindow32>(&info, &window, q->pos);
      break;
    }
    case TippFunc::InstBltImage: {
      const auto* q = static_cast<const BltParam<CImage32>*>(unit.param);
      if (q->src == nullptr) break;
      CBltInfo<TBpp32> info = q->info;
      info.cacheSlot = slot;
      kelm::BltRect<CImage32, CImage32>(&info, *tile, q->x - X, q->y - Y,
                                        const_cast<CImage32&>(*q->src), q->sx, q->sy, q->w, q->h);
      break;
    }
    case TippFunc::InstBltTile: {
      const auto* q = static_cast<const BltParam<CImageTile<CImage32>>*>(unit.param);
      if (q->src == nullptr) break;
      CBltInfo<TBpp32> info = q->info;
      info.cacheSlot = slot;
      // The source is only read; its row caches are chosen by the slot, which no other job of
      // the batch holds.
      kelm::BltRect<CImage32, CImageTile<CImage32>>(
          &info, *tile, q->x - X, q->y - Y, const_cast<CImageTile<CImage32>&>(*q->src), q->sx,
          q->sy, q->w, q->h);
      break;
    }
    case TippFunc::InstTexmap32:
      DrawTexmap<CImageTile<CImage32>>(p, tile, unit);
      break;
    default:
      break;
  }
}

// ---- The pipeline ----

// The parameter blocks of PushTexmaps, one list per depth (a list in use by the pipeline is not
// reused by a second call: its units point into it), and the tile lists.
struct Tipp::Kept {
  std::vector<TexmapParam<CImageTile<CImage64>>> p64;
  std::vector<TexmapParam<CImageTile<CImage32>>> p32;
  std::vector<TexmapParam<CImageTile<CImage16>>> p16;
  std::vector<TexmapParam<CImageTile<CImage8>>> p8;
  std::vector<TexmapParam<CImageTile<CImage1>>> p1;
  std::vector<std::vector<TippUnit>> units;

  auto& List(const CImageTile<CImage64>*) { return p64; }
  auto& List(const CImageTile<CImage32>*) { return p32; }
  auto& List(const CImageTile<CImage16>*) { return p16; }
  auto& List(const CImageTile<CImage8>*) { return p8; }
  auto& List(const CImageTile<CImage1>*) { return p1; }
};

namespace {

// The memory the thread's last pipeline handed on. Kept only up to these sizes, so that one
// huge transform does not hold its memory for good.
thread_local std::unique_ptr<Tipp::Kept> tKept;
constexpr size_t kKeptParams = 16384;
constexpr size_t kKeptTiles = 16384;

template <class V>
void Forget(V& v, size_t limit) {
  v.clear();
  if (v.capacity() > limit) V().swap(v);
}

}  // namespace

Tipp::Kept& Tipp::KeptMemory() {
  if (kept_ == nullptr) kept_ = tKept != nullptr ? tKept.release() : new Kept;
  return *kept_;
}

Tipp::~Tipp() {
  ClearFunc();
  if (kept_ == nullptr) return;
  // Units point into the parameter lists: the lists go first, then the units.
  ClearList();
  Forget(kept_->p64, kKeptParams);
  Forget(kept_->p32, kKeptParams);
  Forget(kept_->p16, kKeptParams);
  Forget(kept_->p8, kKeptParams);
  Forget(kept_->p1, kKeptParams);
  if (units.size() <= kKeptTiles) kept_->units.swap(units);
  std::unique_ptr<Kept> kept(kept_);
  if (tKept == nullptr) tKept = std::move(kept);
}

template <class D>
void Tipp::Bind(D* dst, D*& slot) {
  if (dst == nullptr) return;
  slot = dst;
  width_ = dst->Width();
  height_ = dst->Height();
  InitList(dst->Columns(), dst->Rows());
}

void Tipp::SetDest(CImageTile<CImage64>* dst) { Bind(dst, dest64); }
void Tipp::SetDest(CImageTile<CImage32>* dst) { Bind(dst, dest32); }
void Tipp::SetDest(CImageTile<CImage16>* dst) { Bind(dst, dest16); }
void Tipp::SetDest(CImageTile<CImage8>* dst) { Bind(dst, dest8); }
void Tipp::SetDest(CImageTile<CImage1>* dst) { Bind(dst, dest1); }

void Tipp::InitMember() {
  serial = columns = rows = 0;
  dest64 = nullptr;
  dest32 = nullptr;
  dest16 = nullptr;
  dest8 = nullptr;
  dest1 = nullptr;
}

void Tipp::InitList(int c, int r) {
  columns = std::max(c, 0);
  rows = std::max(r, 0);
  // The lists of the thread's last pipeline, emptied, keep their room.
  if (units.empty()) units.swap(KeptMemory().units);
  units.resize(size_t(columns) * size_t(rows));
}

void Tipp::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  InitList(int((int64_t{width_} + kTile - 1) / kTile), int((int64_t{height_} + kTile - 1) / kTile));
}

TippFunc* Tipp::CreateFunc() {
  funcs.push_back(new TippFunc);
  return funcs.back();
}

void Tipp::Push(const TippFunc* func) {
  if (func == nullptr || func->param == nullptr) return;
  switch (func->inst) {
    case TippFunc::InstNone:
    case TippFunc::InstFillCircle8:
    case TippFunc::InstFillCircle1:
      return;
    default:
      if (func->inst < TippFunc::InstFillTest || func->inst > TippFunc::InstTexmap1) return;
  }
  AddUnit(TilesOf(func->inst, func->param), func->inst, func->param);
}

template <class S>
void Tipp::PushTexmaps(const CTexmapInfo& info, const std::vector<CTexmapVertex>& quads, const S* src) {
  auto& list = KeptMemory().List(src);
  if (!list.empty()) {
    for (const CTexmapVertex& quad : quads) {
      TippFunc* f = CreateFunc();
      f->BltTexmap(info, quad, src);
      Push(f);
    }
    return;
  }
  list.resize(quads.size());
  const TippFunc::Inst inst = TexmapInst(src);
  for (size_t i = 0; i < quads.size(); ++i) {
    auto& p = list[i];
    p.info = info;
    p.quad = quads[i];
    p.src = src;
    // AddUnit's filing, the tiles clipped to the grid once.
    const NRECT tiles = CoveredTile(p.quad);
    if (tiles.IsNull()) continue;
    const int64_t x0 = std::max<int64_t>(tiles.x, 0), y0 = std::max<int64_t>(tiles.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{tiles.x} + tiles.width, columns);
    const int64_t y1 = std::min<int64_t>(int64_t{tiles.y} + tiles.height, rows);
    for (int64_t ty = y0; ty < y1; ++ty) {
      auto* row = &units[size_t(ty) * size_t(columns)];
      for (int64_t tx = x0; tx < x1; ++tx) row[tx].push_back(TippUnit{serial++, inst, &p, false});
    }
  }
}

template void Tipp::PushTexmaps(const CTexmapInfo&, const std::vector<CTexmapVertex>&,
                                const CImageTile<CImage64>*);
template void Tipp::PushTexmaps(const CTexmapInfo&, const std::vector<CTexmapVertex>&,
                                const CImageTile<CImage32>*);
template void Tipp::PushTexmaps(const CTexmapInfo&, const std::vector<CTexmapVertex>&,
                                const CImageTile<CImage16>*);
template void Tipp::PushTexmaps(const CTexmapInfo&, const std::vector<CTexmapVertex>&,
                                const CImageTile<CImage8>*);
template void Tipp::PushTexmaps(const CTexmapInfo&, const std::vector<CTexmapVertex>&,
                                const CImageTile<CImage1>*);

void Tipp::AddUnit(const NRECT& tiles, TippFunc::Inst inst, const TippParam* param) {
  if (tiles.IsNull()) return;
  const int64_t x0 = std::max<int64_t>(tiles.x, 0), y0 = std::max<int64_t>(tiles.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{tiles.x} + tiles.width, columns);
  const int64_t y1 = std::min<int64_t>(int64_t{tiles.y} + tiles.height, rows);
  for (int64_t ty = y0; ty < y1; ++ty) {
    for (int64_t tx = x0; tx < x1; ++tx) {
      TippUnit* u = AddUnit(int(tx), int(ty));
      u->inst = inst;
      u->param = param;
    }
  }
}

TippUnit* Tipp::AddUnit(int tx, int ty) {
  const int i = UnitIndex(tx, ty);
  if (i < 0) return nullptr;
  auto& list = units[size_t(i)];
  list.emplace_back();
  InitUnit(&list.back());
  return &list.back();
}

void Tipp::InitUnit(TippUnit* unit) {
  if (unit == nullptr) return;
  *unit = TippUnit{serial++, TippFunc::InstNone, nullptr, false};
}

int Tipp::UnitIndex(int tx, int ty) const {
  if (tx < 0 || ty < 0 || tx >= columns || ty >= rows) return -1;
  return ty * columns + tx;
}

void Tipp::ClearUnit(int tx, int ty) {
  const int i = UnitIndex(tx, ty);
  if (i >= 0) units[size_t(i)].clear();
}

void Tipp::ClearList() {
  for (auto& list : units) list.clear();
}

void Tipp::ClearFunc() {
  for (TippFunc* f : funcs) delete f;
  funcs.clear();
}

NRECT Tipp::CoveredTile(const NRECT* rect) {
  return rect != nullptr ? TileRect(*rect) : NRECT();
}

// The box the circle fill walks, floor(c - r) to ceil(c + r), widened by one pixel. A width of
// trunc(2r) from trunc(c - r) falls a pixel short when both leave fractions that add up past one
// (383.4 +- 0.8 paints column 384), and a tile holding only that pixel would not be drawn.
NRECT Tipp::CoveredTile(const CCirclePos& pos) {
  const double left = std::floor(pos.x - pos.r), top = std::floor(pos.y - pos.r);
  NRECT r(TruncInt(left), TruncInt(top), TruncInt(std::ceil(pos.x + pos.r) - left),
          TruncInt(std::ceil(pos.y + pos.r) - top));
  AlignTile(r);
  return r;
}

NRECT Tipp::CoveredTile(const std::vector<CVector2<double>>& points) {
  NRECT r;
  for (const auto& p : points) r.Add(TruncInt(p.x), TruncInt(p.y));
  AlignTile(r);
  return r;
}

NRECT Tipp::CoveredTile(const std::vector<std::vector<TTexmapVertex>>& mesh) {
  NRECT r;
  for (const auto& row : mesh) {
    for (const auto& p : row) r.Add(TruncInt(p.x), TruncInt(p.y));
  }
  AlignTile(r);
  return r;
}

NRECT Tipp::CoveredTilePlain(const CTexmapVertex& quad) {
  NRECT r;
  for (int i = 0; i < quad.Num(); ++i) r.Add(TruncInt(quad.Vertex(i)->x), TruncInt(quad.Vertex(i)->y));
  AlignTile(r);
  return r;
}

// The plain form's box in min and max: the tiles from floor((min - 1) / kTile) to
// ceil((max + 2) / kTile). Corners well inside int take shifts (floor division by the power of
// two) instead of the rectangle's wrapping steps and divisions: a 4096-cell block spent a
// quarter of a millisecond here. Others take the plain form, which wraps as it always did.
NRECT Tipp::CoveredTile(const CTexmapVertex& quad) {
  static_assert((kTile & (kTile - 1)) == 0 && kTile == 1 << 7);
  constexpr int kShift = 7, kSafe = 1 << 29;
  const int n = quad.Num();
  if (n <= 0) return CoveredTilePlain(quad);
  const TTexmapVertex* v = quad.Vertex(0);
  int x0 = TruncInt(v->x), y0 = TruncInt(v->y), x1 = x0, y1 = y0;
  for (int i = 1; i < n; ++i) {
    v = quad.Vertex(i);
    const int x = TruncInt(v->x), y = TruncInt(v->y);
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (x0 < -kSafe || y0 < -kSafe || x1 > kSafe || y1 > kSafe) return CoveredTilePlain(quad);
  const int tx0 = (x0 - 1) >> kShift, ty0 = (y0 - 1) >> kShift;
  const int tx1 = (x1 + 2 + kTile - 1) >> kShift, ty1 = (y1 + 2 + kTile - 1) >> kShift;
  return NRECT(tx0, ty0, tx1 - tx0, ty1 - ty0);
}

void Tipp::AlignTile(NRECT& rect) {
  rect.Extend(1, 1);
  rect.AlignDiv(kTile);
}

bool Tipp::UnitsMayReadDest() const {
  const void* dests[] = {dest64, dest32, dest16, dest8, dest1};
  const auto reads = [&](const void* src) {
    for (const void* d : dests)
      if (d != nullptr && d == src) return true;
    return false;
  };
  for (const auto& list : units) {
    for (const TippUnit& u : list) {
      const void* src = nullptr;
      switch (u.inst) {
        case TippFunc::InstTexmap64:
          src = static_cast<const TexmapParam<CImageTile<CImage64>>*>(u.param)->src;
          break;
        case TippFunc::InstTexmap32:
          src = static_cast<const TexmapParam<CImageTile<CImage32>>*>(u.param)->src;
          break;
        case TippFunc::InstTexmap16:
          src = static_cast<const TexmapParam<CImageTile<CImage16>>*>(u.param)->src;
          break;
        case TippFunc::InstTexmap8:
          src = static_cast<const TexmapParam<CImageTile<CImage8>>*>(u.param)->src;
          break;
        case TippFunc::InstTexmap1:
          src = static_cast<const TexmapParam<CImageTile<CImage1>>*>(u.param)->src;
          break;
        default:
          // Blits and fills may read images of their own (sources, patterns): left as before.
          return true;
      }
      if (reads(src)) return true;
    }
  }
  return false;
}

void Tipp::PrepareJobs(bool fillInJobs) {
  if (!params.empty() || rows <= 0) return;
  const bool defer = fillInJobs && !UnitsMayReadDest();
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      auto& list = units[size_t(ty) * size_t(columns) + size_t(tx)];
      if (list.empty()) continue;
      TippThread::Param base;
      base.x = tx * kTile;
      base.y = ty * kTile;
      base.units = &list;
      base.width = width_;
      base.height = height_;
      // Each depth's tile is made real here, before any worker runs, so no job changes a tile
      // table.
      // A tile made here counts its change as TileAlloc does; when its fill is left to the job,
      // nothing reads it before the job has filled it.
      auto job = [&](auto* dest, auto member, auto flat) {
        if (dest == nullptr) return;
        const bool fresh = defer && dest->Tile(tx, ty) == nullptr;
        const auto colour = dest->Color(tx, ty);
        if (auto* t = fresh ? dest->TileAllocForOverwrite(tx, ty) : dest->TileAlloc(tx, ty)) {
          TippThread::Param p = base;
          p.*member = t;
          p.fresh = fresh;
          if (fresh) p.*flat = colour;
          params.push_back(p);
        }
      };
      job(dest64, &TippThread::Param::tile64, &TippThread::Param::flat64);
      job(dest32, &TippThread::Param::tile32, &TippThread::Param::flat32);
      job(dest16, &TippThread::Param::tile16, &TippThread::Param::flat16);
      job(dest8, &TippThread::Param::tile8, &TippThread::Param::flat8);
      job(dest1, &TippThread::Param::tile1, &TippThread::Param::flat1);
    }
  }
}

void Tipp::FillLeftTiles() {
  for (auto& p : params) FillFresh(&p);
}

void Tipp::Execute(TProgressCallback callback) {
  PrepareJobs(true);
  // Jobs a cancelled or failed run never started leave their tiles as TileAlloc makes them.
  struct LeftTiles {
    Tipp* pipe;
    ~LeftTiles() { pipe->FillLeftTiles(); }
  } left{this};
  // Tiles are claimed one at a time: handed out as jobs of their own they would run in batches
  // of the thread limit, each waiting for its slowest tile, and the tiles at a figure's outline
  // hold far less work than those inside it.
  const int threads = NMaxThread();
  const int64_t n = int64_t(params.size());
  const bool finished = NRunClaimed(n, 0, callback, [&](int64_t i, int slot, int code) {
    NRunJob job{slot, threads, code, &params[size_t(i)]};
    TippThread::Func(&job);
  });
  // The calling thread reports only the tiles it ran, and workers may have taken them all.
  if (finished && n > 0) CallbackPercent(callback, int(n), int(n));
  ClearList();
}

void Tipp::ExecuteEx(NRunInfo* info) {
  if (info == nullptr) return;
  PrepareThread();
  std::vector<void*> list;
  list.reserve(params.size());
  for (auto& p : params) list.push_back(&p);
  // Nothing to run is a finished run, so that a caller repeating until finished stops.
  if (list.empty()) {
    info->status = 2;
    return;
  }
  NRun(info, list);
}

bool Tipp::BltRect(const CBltInfo<TBpp32>* info, CImageTile<CImage32>& dst, int x, int y,
                   const CImageTile<CImage32>& src, int sx, int sy, int w, int h) {
  if (info == nullptr) return true;
  Tipp pipe(&dst);
  TippFunc* f = pipe.CreateFunc();
  f->BltRect(*info, x, y, &src, sx, sy, w, h);
  pipe.Push(f);
  pipe.Execute();
  return true;
}

bool Tipp::BltRect(const CBltInfo<TBpp32>* info, CImageTile<CImage32>& dst, int x, int y,
                   const CImageTile<CImage32>& src) {
  return BltRect(info, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

// ---- Self-tests ----

namespace {

CTexmapVertex Square512() {
  CTexmapVertex q;
  q.Add(0, 0, 0, 0);
  q.Add(512, 0, 512, 0);
  q.Add(512, 512, 512, 512);
  q.Add(0, 512, 0, 512);
  return q;
}

template <class Image, class P>
void LeakTestOne(P flat) {
  CImageTile<Image> dst, src;
  dst.Resize(4000, 3000);
  src.Resize(512, 512);
  src.SetTileColor(0, 0, flat);
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) src.SetTileColor(c, r, flat);
  }
  Tipp pipe(&dst);
  pipe.CreateFunc()->BltTexmap(CTexmapInfo{}, Square512(), &src);
  if constexpr (std::is_same_v<Image, CImage32>) {
    pipe.CreateFunc()->FillTest(0, 0, 4000, 3000);
    CBltInfo<TBpp32> fill;
    fill.type = TBltType(28);
    fill.color = TBpp32::FromValue(0xFF00FF00u);
    pipe.CreateFunc()->FillRect(fill, 0, 0, 4000, 3000);
    std::vector<CVector2<double>> pts;
    for (int i = 0; i < 4; ++i) pts.emplace_back(NRand() % 4000, NRand() % 3000);
    pipe.CreateFunc()->FillPolygon(CPolygonInfo{}, pts, TBpp32::FromValue(0xFFFF0000u), 255);
  }
  for (TippFunc* f : pipe.funcs) pipe.Push(f);
}

}  // namespace

void TippLeakTest32() { LeakTestOne<CImage32>(TBpp32::FromValue(0xFFFF0000u)); }
void TippLeakTest8() { LeakTestOne<CImage8>(TBpp8{128}); }
void TippLeakTest1() { LeakTestOne<CImage1>(TBpp1{1}); }

void TippLeakTest(int bits) {
  switch (bits) {
    case 1:
      TippLeakTest1();
      break;
    case 8:
      TippLeakTest8();
      break;
    case 32:
      TippLeakTest32();
      break;
    default:
      break;
  }
}

}  // namespace kelm
