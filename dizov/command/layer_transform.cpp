#include "dizov/command/layer_transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dizov/command/layer_transform_misc.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/command/command_blit.h"
#include "dizov/command/transform_drive.h"
#include "dizov/engine/engine.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/run.h"
#include "kelm/fill/tipp.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

namespace {

using Tile1 = CDizovAct::Tile1;
using Tile8 = CDizovAct::Tile8;
using Tile16 = CDizovAct::Tile16;
using Tile32 = CDizovAct::Tile32;
using Tile64 = CDizovAct::Tile64;

// The drivers of CDizovAct by depth, so one template serves every image.
#define KELM_COMMIT_DRIVERS(BITS)                                                               \
  void CommitRotZoom(const CTexmapInfo& i, Tile##BITS& d, const Tile##BITS& s, double cx,       \
                     double cy, double rot, double zx, double zy, bool fx, bool fy,             \
                     TProgressCallback cb) {                                                    \
    CDizovAct::RotZoom##BITS(i, d, s, cx, cy, rot, zx, zy, fx, fy, cb);                         \
  }                                                                                             \
  void CommitFree(const CTexmapInfo& i, Tile##BITS& d, const Tile##BITS& s,                     \
                  const CDizovViewFloating* f, TProgressCallback cb) {                          \
    CDizovAct::FreeTransform##BITS(i, d, s, f, cb);                                             \
  }                                                                                             \
  void CommitMesh(const CTexmapInfo& i, Tile##BITS& d, const Tile##BITS& s,                     \
                  const CDizovViewFloating* f, TProgressCallback cb) {                          \
    CDizovAct::Mesh##BITS(i, d, s, f, kMeshDivision, cb);                                       \
  }

// Each mesh cell is cut into this many parts per side when drawn.
constexpr int kMeshDivision = 40;
KELM_COMMIT_DRIVERS(64)
KELM_COMMIT_DRIVERS(32)
KELM_COMMIT_DRIVERS(16)
KELM_COMMIT_DRIVERS(8)
KELM_COMMIT_DRIVERS(1)
#undef KELM_COMMIT_DRIVERS

template <class Img>
void ClearRect(Img& img, const NRECT& r) {
  using P = typename Img::PixelType;
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, img.Width()), y1 = std::min(r.y + r.height, img.Height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) img.PixelSet(x, y, P{});
}

struct Commit {
  CDizovEventBase* ev;
  CDizovEngine* e;
  CDizovViewFloating* f;
  TPixelGetFilter filter;
  bool includeHidden;
  TProgressCallback cb;
  TTransformReport* report;
  bool clearSource;
  bool selectionPresent;
  CDizovSelect* sel;
  double z;  // mean zoom
};

double MeanZoom(const CDizovViewFloating& f) {
  return (std::fabs(f.TransformZoomX()) + std::fabs(f.TransformZoomY())) * 0.5;
}

// The level and scale a step samples. consultFilter: nearest sampling of layer pixels skips the
// pyramid; masks and folder children always take the level.
int ChooseLevel(const Commit& c, bool consultFilter, bool havePyramid) {
  if (!havePyramid || (consultFilter && c.filter == PGF_Nearest) || c.f->TypeMesh()) return 0;
  return TransformSourceLevel(c.f->TypeFree() ? c.f->FreeZoom() : c.z);
}

struct Grown {
  int left = 0, top = 0;
};

template <class Img>
std::vector<CVector2<double>> StepPoints(const CDizovViewFloating& f, const Img& src, double s,
                                         double cx, double cy) {
  std::vector<CVector2<double>> pts;
  if (f.TypeRotZoom()) {
    const double w = src.Width() * f.TransformZoomX() / s, h = src.Height() * f.TransformZoomY() / s;
    const double co = std::cos(f.TransformRot()), si = std::sin(f.TransformRot());
    const double dx[4] = {-w * 0.5, w * 0.5, w * 0.5, -w * 0.5}, dy[4] = {-h * 0.5, -h * 0.5, h * 0.5, h * 0.5};
    for (int k = 0; k < 4; ++k) pts.push_back({cx + co * dx[k] - si * dy[k], cy + si * dx[k] + co * dy[k]});
  } else if (f.TypeFree()) {
    for (int k = 0; k < 4; ++k) pts.push_back(*f.FreeV(k));
  } else {
    pts = f.state.mesh;
  }
  return pts;
}

// Whether the step's result fits under the growth cap, with the growth the step will make; a
// refusal is counted.
template <class Img>
bool GrowthFits(Commit& c, const Img& src, double s, double cx, double cy, const CDizovLayer* layer,
                const CDizovLayerMask* mask, CLayerTransformMisc::TGrowth* growth = nullptr) {
  CLayerTransformMisc::TGrowth g;
  const bool fits = CLayerTransformMisc::Growth(StepPoints(*c.f, src, s, cx, cy), layer, mask, g);
  if (growth != nullptr) *growth = g;
  if (fits) return true;
  if (c.report != nullptr) ++c.report->skippedOverCap;
  return false;
}

// Grows the target (cx, cy move with it; free and mesh geometry move, put back after drawing).
template <class Img>
void Grow(Commit& c, const Img& src, double s, double& cx, double& cy, CDizovLayer* layer,
          CDizovLayerMask* mask, Grown& g) {
  const CDizovViewFloating& f = *c.f;
  if (f.TypeRotZoom()) {
    CLayerTransformMisc::RotateExpand(cx, cy, src.Width() * f.TransformZoomX() / s,
                                      src.Height() * f.TransformZoomY() / s, f.TransformRot(),
                                      layer, mask);
  } else if (f.TypeFree()) {
    CLayerTransformMisc::FreeTransformExpand(c.f, layer, mask, g.left, g.top);
  } else {
    CLayerTransformMisc::MeshTransformExpand(c.f, layer, mask, g.left, g.top);
  }
}

// The drawing's texture-map options for a resampling filter.
CTexmapInfo DrawInfo(TPixelGetFilter filter) {
  CTexmapInfo info;
  info.filter = filter;
  info.wrap = false;
  info.opacity = 255;
  return info;
}

// The cells of a free transform drawn through the pipeline, exported and filed into the
// pipeline's tile lists on a thread of their own while the growth refreshes the layer's pyramid
// (0.3-0.6 ms of export and 0.25-0.4 ms of filing for a perspective commit that the calling
// thread no longer waits for). They are made for the quad the growth is expected to leave (each
// corner moved by the growth's left and top, as FreeTransformExpand moves it) and used only when
// the quad after the growth is that one, bit for bit: then they are the cells the drawing would
// export itself. The filing is used only when the grown destination has the size it was filed
// for, with the options and source the drawing asks for: then the lists are those the drawing's
// own pipeline would file.
class EarlyCells {
 public:
  EarlyCells() = default;
  EarlyCells(const EarlyCells&) = delete;
  EarlyCells& operator=(const EarlyCells&) = delete;
  ~EarlyCells() { Join(); }

  // Starts the export for a free transform of src growing by (left, top) and the filing of its
  // cells for a destination of dstW x dstH drawn with the filter.
  template <class Img>
  void Start(const CDizovViewFloating& f, TPixelGetFilter filter, const Img* src, int dstW,
             int dstH, int left, int top) {
    const int w = src->Width(), h = src->Height();
    CDizovAct::GetFreeVertex(quad_, &f, w, h);
    for (int i = 0; i < quad_.Num(); ++i) {
      quad_.Vertex(i)->x += left;
      quad_.Vertex(i)->y += top;
    }
    const bool perspective = f.Perspective();
    const CTexmapInfo info = DrawInfo(filter);
    filter_ = filter;
    src_ = src;
    // Made here, so that the pipeline and the cell list take the calling thread's kept memory.
    cells_ = std::make_unique<CTransformCellList>();
    pipe_ = std::make_unique<Tipp>();
    pipe_->SetSize(dstW, dstH);
    std::vector<CTexmapVertex>* out = &cells_->list;
    Tipp* pipe = pipe_.get();
    bool* made = &made_;
    bool* filed = &filed_;
    const CTexmapVertex quad = quad_;
    try {
      worker_ = std::thread([quad, perspective, w, h, out, made, info, src, pipe, filed] {
        try {
          FreeTransformExport(quad, perspective, w, h, *out);
          *made = true;
          pipe->PushTexmaps(info, *out, src);
          *filed = true;
        } catch (const std::bad_alloc&) {
          // Left unmade or unfiled: the drawing exports or files the cells itself.
        }
      });
    } catch (const std::system_error&) {
      cells_.reset();  // no thread to be had: the drawing exports its cells itself
      pipe_.reset();
    }
  }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }
  // The cells, when they were made for the free transform of f over a w x h source as it now
  // stands; null otherwise.
  const std::vector<CTexmapVertex>* For(const CDizovViewFloating& f, int w, int h) {
    Join();
    if (cells_ == nullptr || !made_) return nullptr;
    CTexmapVertex now;
    CDizovAct::GetFreeVertex(now, &f, w, h);
    if (now.Num() != quad_.Num()) return nullptr;
    for (int i = 0; i < now.Num(); ++i) {
      if (std::memcmp(now.Vertex(i), quad_.Vertex(i), sizeof(TTexmapVertex)) != 0) return nullptr;
    }
    return &cells_->list;
  }
  // The pipeline with those cells filed, bound to dst, when it was filed for dst's size, the
  // filter and src; null otherwise. Only after For gave the cells.
  template <class Img>
  Tipp* Filed(Img& dst, TPixelGetFilter filter, const Img* src) {
    Join();
    if (pipe_ == nullptr || !filed_ || src != src_ || filter != filter_) return nullptr;
    if (dst.Width() != pipe_->Width() || dst.Height() != pipe_->Height() ||
        dst.Columns() != pipe_->columns || dst.Rows() != pipe_->rows) {
      return nullptr;
    }
    pipe_->SetDest(&dst);
    return pipe_.get();
  }

 private:
  CTexmapVertex quad_;
  TPixelGetFilter filter_ = PGF_Nearest;
  const void* src_ = nullptr;
  std::unique_ptr<CTransformCellList> cells_;
  std::unique_ptr<Tipp> pipe_;
  std::thread worker_;
  bool made_ = false;   // written by the thread, read after the join
  bool filed_ = false;  // likewise
};

template <class Img>
void Draw(Commit& c, Img& dst, const Img& src, double s, double cx, double cy, TPixelGetFilter filter,
          const Grown& g, EarlyCells* early = nullptr) {
  const CTexmapInfo info = DrawInfo(filter);
  const CDizovViewFloating& f = *c.f;
  if (f.TypeRotZoom()) {
    CommitRotZoom(info, dst, src, cx, cy, f.TransformRot(), f.TransformZoomX() / s,
                  f.TransformZoomY() / s, f.TransformFlipX(), f.TransformFlipY(), c.cb);
  } else if (f.TypeFree()) {
    // What CommitFree does through the pipeline, with the cells made (and filed) already.
    const std::vector<CTexmapVertex>* cells =
        early != nullptr && NMultiThread() ? early->For(f, src.Width(), src.Height()) : nullptr;
    Tipp* filed = cells != nullptr ? early->Filed(dst, filter, &src) : nullptr;
    if (filed != nullptr) {
      if (c.report != nullptr) {
        ++c.report->earlyCells;
        ++c.report->earlyFiled;
      }
      filed->Execute(c.cb);
    } else if (cells != nullptr) {
      if (c.report != nullptr) ++c.report->earlyCells;
      CTransformDrive<Img>::Pipeline(info, dst, src, *cells, c.cb);
    } else {
      CommitFree(info, dst, src, c.f, c.cb);
    }
    CLayerTransformMisc::FreeTransformRevert(c.f, g.left, g.top);
  } else {
    CommitMesh(info, dst, src, c.f, c.cb);
    CLayerTransformMisc::MeshTransformRevert(c.f, g.left, g.top);
  }
}

template <class Mip>
auto* SourceLevel(Mip* mip, int level) {
  return mip != nullptr ? mip->Level(level) : nullptr;
}

// The layer pixels of one depth: clear the lifted area, then resample the lifted pixels (or a
// pyramid level of them) into the grown layer image. False when the layer was left as restored.
template <class Img, class Mip>
bool RasterStep(Commit& c, CDizovLayer* l, Img& dst, const Img* lifted, Mip mip, TBltType subtract,
                bool oneBit, double cx, double cy) {
  if (lifted == nullptr) return false;
  int level = 0;
  const Img* src = lifted;
  if constexpr (!std::is_same_v<Mip, std::nullptr_t>) {
    level = ChooseLevel(c, true, mip != nullptr);
    if (level != 0) src = SourceLevel(mip, level);
    if (src == nullptr) src = lifted, level = 0;
  }
  const double s = c.f->TypeRotZoom() ? std::ldexp(1.0, -level) : 1.0;
  if (c.report != nullptr) c.report->levels.push_back(level);
  // The growth is checked before the clearing, so a refused layer keeps its restored pixels.
  CLayerTransformMisc::TGrowth growth;
  if (!GrowthFits(c, *src, s, cx, cy, l, nullptr, &growth)) return false;
  DizovBench()->Begin(BENCH_TRANS_CUT);
  NRECT cleared;
  if (c.clearSource) {
    if (c.selectionPresent) {
      CommandBlit(dst, c.sel->mask, -l->OfsX(), -l->OfsY(), subtract);
    } else {
      cleared = NRECT(c.f->rect.x - l->OfsX(), c.f->rect.y - l->OfsY(), c.f->rect.width, c.f->rect.height);
      ClearRect(dst, cleared);
    }
  }
  DizovBench()->End(BENCH_TRANS_CUT);
  DizovBench()->Begin(BENCH_TRANS_TRANS);
  Grown g;
  EarlyCells early;
  {
    // The growth refreshes the layer's pyramid, then optimises it: the cells just emptied need
    // not be read back for it.
    const std::vector<char> known = CLayerTransformMisc::ClearedCells(dst.Width(), dst.Height(), cleared, growth);
    const CMipmapBoostKnownCells zero(&dst, &known, true);
    // Only where the limit leaves a thread beside the caller's.
    if (c.f->TypeFree() && !growth.None() && NMultiThread() && NMaxThread() > 1) {
      early.Start(*c.f, oneBit ? PGF_Nearest : c.filter, src,
                  dst.Width() + growth.left + growth.right, dst.Height() + growth.top + growth.bottom,
                  growth.left, growth.top);
    }
    Grow(c, *src, s, cx, cy, l, nullptr, g);
  }
  Draw(c, dst, *src, s, cx, cy, oneBit ? PGF_Nearest : c.filter, g, &early);
  DizovBench()->End(BENCH_TRANS_TRANS);
  return true;
}

void PenStep(Commit& c, CDizovLayer* l) {
  CDizovLayerPen& pen = l->Pen();
  const bool all = c.e->tool == nullptr || !c.e->tool->IsPath() || pen.SelectedNum() == 0;
  const CDizovViewFloating& f = *c.f;
  const NRECT& r = f.rect;
  if (f.TypeRotZoom()) {
    CRotZoomParam<double> p;
    p.centerX = r.x + r.width * 0.5;
    p.centerY = r.y + r.height * 0.5;
    p.zoomX = f.TransformFlipX() ? -f.TransformZoomX() : f.TransformZoomX();
    p.zoomY = f.TransformFlipY() ? -f.TransformZoomY() : f.TransformZoomY();
    p.rot = f.TransformRot();
    p.offsetX = f.TransformOfsX_Align();
    p.offsetY = f.TransformOfsY_Align();
    pen.TransformRotZoom(p, all);
  } else if (f.TypeFree()) {
    std::vector<CVector2<double>> corners;
    for (int k = 0; k < 4; ++k) corners.push_back(*f.FreeV(k));
    pen.TransformFree(r, corners, false, all);
  } else {
    pen.TransformMesh();
  }
  l->OnUpdatePen();
}

// The mask: cleared in the lifted area whatever clear source says, the lifted mask resampled
// into a work image of the grown mask's size and put over the mask.
void MaskStep(Commit& c, CDizovLayer* l, const CDizovViewFloating::Data& d) {
  CDizovLayerMask* m = l->Mask();
  if (m == nullptr || d.floatingMask == nullptr) return;
  const int mx = m->OfsX(), my = m->OfsY();
  c.f->MoveOffset(-mx, -my);
  const NRECT& r = c.f->rect;
  double cx = r.x + r.width * 0.5 + c.f->TransformOfsX_Align() - mx;
  double cy = r.y + r.height * 0.5 + c.f->TransformOfsY_Align() - my;
  int level = ChooseLevel(c, false, d.mipMask != nullptr);
  const Tile16* src = level == 0 ? d.floatingMask.get() : SourceLevel(d.mipMask.get(), level);
  if (src == nullptr) src = d.floatingMask.get(), level = 0;
  if (c.report != nullptr) c.report->levels.push_back(level);
  const double s = c.f->TypeRotZoom() ? std::ldexp(1.0, -level) : 1.0;
  if (GrowthFits(c, *src, s, cx, cy, nullptr, m)) {
    if (c.selectionPresent) {
      CommandBlit(m->image, c.sel->mask, -mx, -my, BLT_SUB);
    } else {
      // Only the lifted rectangle comes back, so only it is emptied.
      ClearRect(m->image, NRECT(r.x - mx, r.y - my, r.width, r.height));
    }
    Grown g;
    Grow(c, *src, s, cx, cy, nullptr, m, g);
    // Made after the growth, so a grown mask is covered whole.
    Tile16 work;
    work.Resize(m->Width(), m->Height());
    Draw(c, work, *src, s, cx, cy, c.filter, g);
    CBltInfo<TBpp16> info;
    info.cacheSlot = -1;
    info.type = BLT_NORMAL;
    info.color = TBpp16{0xFFFF};
    BltRect(&info, m->image, 0, 0, work, 0, 0, work.Width(), work.Height());
  }
  c.f->MoveOffset(mx, my);
}

// A copy of the saved layer's image of one depth, by type.
const Tile64& CopyImage(const CDizovLayer& l, const Tile64*) { return l.img64; }
const Tile32& CopyImage(const CDizovLayer& l, const Tile32*) { return l.img32; }
const Tile8& CopyImage(const CDizovLayer& l, const Tile8*) { return l.img8; }
const Tile1& CopyImage(const CDizovLayer& l, const Tile1*) { return l.img1; }

// Cuts the floating rectangle out of a saved whole image into a work image, clears the source
// area of the target, and resamples the work image (or a level of its pyramid, whatever the
// filter) into the target, grown by layer or mask.
template <class Img>
void ResampleSaved(Commit& c, Img& dst, const Img& saved, int ox, int oy, TBltType subtract,
                   TBltType keep, bool clear, double cx, double cy, TPixelGetFilter filter,
                   CDizovLayer* layer, CDizovLayerMask* mask) {
  const NRECT& r = c.f->rect;
  Img work;
  work.Resize(r.width, r.height);
  CommandBlit(work, saved, ox - r.x, oy - r.y, BLT_OR);
  int level = 0;
  const Img* src = &work;
  // 1-bit images have no pyramid of their own depth.
  using Mip = std::conditional_t<std::is_same_v<Img, Tile1>, CDizovViewFloating::TMip8, CMipmapTile<Img, Img, 10>>;
  std::unique_ptr<Mip> mip;
  if constexpr (!std::is_same_v<Img, Tile1>) {
    mip = std::make_unique<Mip>();
    mip->source = &work;
    mip->ResizeLevels();
    mip->Update(0, 0, work.Width(), work.Height(), 10);
    level = ChooseLevel(c, false, true);
    if (level != 0) src = mip->Level(level);
    if (src == nullptr) src = &work, level = 0;
  }
  if (c.report != nullptr) c.report->levels.push_back(level);
  const double s = c.f->TypeRotZoom() ? std::ldexp(1.0, -level) : 1.0;
  if (!GrowthFits(c, *src, s, cx, cy, layer, mask)) return;
  if (clear) {
    if (c.selectionPresent) {
      CommandBlit(dst, c.sel->mask, -ox, -oy, subtract);
      // The work image keeps only the selected part: rebuild the pyramid after the cut.
      CommandBlit(work, c.sel->mask, -r.x, -r.y, keep);
      if constexpr (!std::is_same_v<Img, Tile1>) mip->Update(0, 0, work.Width(), work.Height(), 10);
    } else {
      // Only the rectangle's content comes back, so only it is emptied.
      ClearRect(dst, NRECT(r.x - ox, r.y - oy, r.width, r.height));
    }
  }
  Grown g;
  Grow(c, *src, s, cx, cy, layer, mask, g);
  Draw(c, dst, *src, s, cx, cy, filter, g);
}

template <class Img>
void ChildRaster(Commit& c, CDizovLayer* child, Img& dst, const CDizovLayer& copy, TBltType subtract,
                 TBltType keep, double cx, double cy) {
  ResampleSaved(c, dst, CopyImage(copy, static_cast<const Img*>(nullptr)), child->OfsX(), child->OfsY(),
                subtract, keep, c.clearSource, cx, cy, c.filter, child, nullptr);
}

void ChildMask(Commit& c, CDizovLayer* child, const CDizovLayer& copy) {
  CDizovLayerMask* m = child->Mask();
  if (m == nullptr || copy.Mask() == nullptr) return;
  const int mx = m->OfsX(), my = m->OfsY();
  c.f->MoveOffset(-mx, -my);
  const NRECT& r = c.f->rect;
  const double cx = r.x + r.width * 0.5 + c.f->TransformOfsX_Align() - mx;
  const double cy = r.y + r.height * 0.5 + c.f->TransformOfsY_Align() - my;
  ResampleSaved(c, m->image, copy.Mask()->image, mx, my, BLT_SUB, BLT_SUB_I, true, cx, cy, c.filter,
                nullptr, m);
  child->MoveMask(0, 0);
  m->OnUpdate();
  c.f->MoveOffset(mx, my);
}

// Every layer inside the folder resampled from the floating's saved copies.
void FolderStep(Commit& c, int n, const CDizovViewFloating::Data& d) {
  int first = 0, last = -1;
  if (!c.e->FolderRange(n, &first, &last) || first > last) {
    CCallbackInfo::InitPhase();
    return;
  }
  // A range that outruns the copies would address copies that are not there: the folder keeps
  // its restored layers.
  if (size_t(last - first + 1) > d.children.size()) {
    if (c.report != nullptr) ++c.report->skippedFolders;
    CCallbackInfo::InitPhase();
    return;
  }
  const NRECT& r = c.f->rect;
  for (int j = first; j <= last; ++j) {
    CCallbackInfo::SetPhase(j - first, last - first);
    CDizovLayer* child = c.e->LayerAt(j);
    const CDizovLayer* copy = d.children[size_t(j - first)].get();
    if (child == nullptr || copy == nullptr) continue;
    bool pixels = false, mask = false;
    child->OpLinked(pixels, mask);
    if ((!c.includeHidden && !c.e->LayerVisible(j)) || c.e->LayerLocked(j)) continue;
    const int ox = child->OfsX(), oy = child->OfsY();
    c.f->MoveOffset(-ox, -oy);
    const double cx = r.x + r.width * 0.5 + c.f->TransformOfsX_Align() - ox;
    const double cy = r.y + r.height * 0.5 + c.f->TransformOfsY_Align() - oy;
    if (pixels) {
      switch (child->Type()) {
        case LAYER_64BPP: ChildRaster(c, child, child->img64, *copy, BLT_SUB_ALPHA, BLT_SUB_ALPHA_I, cx, cy); break;
        case LAYER_32BPP: ChildRaster(c, child, child->img32, *copy, BLT_SUB_ALPHA, BLT_SUB_ALPHA_I, cx, cy); break;
        case LAYER_8BPP: ChildRaster(c, child, child->img8, *copy, BLT_SUB, BLT_SUB_I, cx, cy); break;
        case LAYER_1BPP: ChildRaster(c, child, child->img1, *copy, BLT_SUB, BLT_SUB_I, cx, cy); break;
        default: break;
      }
    }
    if (child->TypeBitmap()) {
      child->MoveLayer(0, 0);
      child->OnUpdate();
      child->Edit();
    }
    c.f->MoveOffset(ox, oy);
    // The folder's own mask is transformed once, by its own mask step, from the lifted mask.
    if (mask && child->HasMask() && j != n) ChildMask(c, child, *copy);
  }
  CCallbackInfo::InitPhase();
}

void PerLayer(Commit& c, int i) {
  CDizovViewFloating::Data* d = c.f->Entry(i);
  const int n = c.f->LayerIndex(i);
  CDizovLayer* l = c.e->LayerAt(n);
  if (d == nullptr || l == nullptr) return;
  if ((!c.includeHidden && !c.e->LayerVisible(n)) || c.e->LayerLocked(n)) return;
  bool pixels = false, mask = false;
  l->OpLinked(pixels, mask);
  const int ox = l->OfsX(), oy = l->OfsY();
  const NRECT& r = c.f->rect;
  const double cx = r.x + r.width * 0.5 + c.f->TransformOfsX_Align() - ox;
  const double cy = r.y + r.height * 0.5 + c.f->TransformOfsY_Align() - oy;
  const bool shifted = !l->IsFolder() && pixels;
  if (shifted) c.f->MoveOffset(-ox, -oy);
  bool raster = false;
  if (pixels) {
    switch (l->Type()) {
      case LAYER_64BPP: raster = RasterStep(c, l, l->img64, d->floating64.get(), d->mip64.get(), BLT_SUB_ALPHA, false, cx, cy); break;
      case LAYER_32BPP: raster = RasterStep(c, l, l->img32, d->floating32.get(), d->mip32.get(), BLT_SUB_ALPHA, false, cx, cy); break;
      case LAYER_8BPP: raster = RasterStep(c, l, l->img8, d->floating8.get(), d->mip8.get(), BLT_SUB, false, cx, cy); break;
      case LAYER_1BPP:
        raster = RasterStep(c, l, l->img1, d->floating1.get(), nullptr, BLT_SUB, true, cx, cy);
        break;
      case LAYER_PEN: PenStep(c, l); break;
      default: break;
    }
  }
  if (shifted) c.f->MoveOffset(ox, oy);
  if (pixels && l->IsFolder()) FolderStep(c, n, *d);
  bool maskRan = false;
  if (mask && l->HasMask()) {
    MaskStep(c, l, *d);
    maskRan = true;
  }
  DizovBench()->Begin(BENCH_TRANS_MOVE);
  if (raster || maskRan) l->Move(0, 0);
  DizovBench()->End(BENCH_TRANS_MOVE);
  DizovBench()->Begin(BENCH_TRANS_EDIT);
  if (pixels) CDizovAct::LayerEdit(c.ev->View(), l);
  if (mask) CDizovAct::LayerMaskEdit(c.ev->View(), l);
  DizovBench()->End(BENCH_TRANS_EDIT);
}

void SelectionFollows(Commit& c) {
  CDizovSelect* sel = c.sel;
  if (sel == nullptr) return;
  const int dx = int(c.f->TransformOfsX_Align()), dy = int(c.f->TransformOfsY_Align());
  Tile8 copy(&sel->mask);
  sel->mask.Clear();
  CommandBlit(sel->mask, copy, dx, dy, BLT_ADD);
  for (int row = 0; row < sel->mask.Rows(); ++row)
    for (int col = 0; col < sel->mask.Columns(); ++col) sel->mask.OptimizeTile(col, row, true);
  sel->ants.GetRegion(&sel->mask);
  CDizovAct::SelectEdit(c.ev->View(), sel);
}

}  // namespace

int TransformSourceLevel(double z) {
  if (!(z <= 0.5)) return 0;
  double upper = 0.5;
  for (int level = 1; level <= 9; ++level) {
    if (z > upper * 0.5) return level;
    upper *= 0.5;
  }
  return 0;
}

namespace command {

int EventLayerTransform(CDizovEventBase* ev, CDizovViewFloating* f, TPixelGetFilter filter,
                        bool includeHidden, TProgressCallback callback, TTransformReport* report) {
  CDizovAct::EndLiquify(ev);
  if (f == nullptr) return 0;
  CDizovEngine* e = ev->View()->Core();
  DizovBench()->Begin(BENCH_TRANS_RESTORE);
  f->RestoreFloating();
  DizovBench()->End(BENCH_TRANS_RESTORE);
  if (!f->Transformed()) {
    f->EndTransform();
    return 0;
  }
  const bool withSelection = f->TransformMode() && f->MovePart() && f->cut;
  Commit c{ev, e, f, filter, includeHidden, callback, report,
           !(f->TransformMode() && f->MovePart() && !f->cut), false, e->CurrentSelect(), MeanZoom(*f)};
  c.selectionPresent = c.sel != nullptr && !CDizovAct::SelectEmpty(c.sel);
  DizovBench()->Begin(BENCH_TRANS_UNDO);
  const bool recorded = ev->Undo()->PushUndoLayerIndex(*e, e->TransformIndex(true), withSelection, "Transform");
  DizovBench()->End(BENCH_TRANS_UNDO);
  if (!recorded) {
    f->EndTransform();
    return 0;
  }
  for (int i = 0; i < f->Num(); ++i) PerLayer(c, i);
  if (withSelection) SelectionFollows(c);
  f->EndTransform();
  return 0x123;
}

}  // namespace command
}  // namespace kelm
