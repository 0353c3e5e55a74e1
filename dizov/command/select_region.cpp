// Selections built from image content: the magic wand (a flood over the canvas, the active layer
// or its mask, or the reference layers), the exact foreground colour, and a layer's pixels.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "dizov/command/dizov_wand_leak.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/command/filter_frame.h"
#include "dizov/command/reported_canvas_rows.h"
#include "dizov/command/select_commands.h"
#include "dizov/command/select_frame.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_prop.h"
#include "dizov/undo/act.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/filter_aa.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm {

namespace {

using TRegion = CImageTile<CImage8, 128>;
constexpr int kRegionCell = TRegion::kTileSize;

// ---- Import: one rule per source depth turns (old mask value, source pixel) into the new
// value; Keep leaves the mask pixel as it is. ----
constexpr int kImportKeep = -1;

// Every destination cell against its source cell; a source cell outside the source's grid reads
// as a flat cell of the source's clear colour.
template <class Src, class Rule>
void ImportCells(TRegion& dst, const Src& src, int tileX, int tileY, Rule rule) {
  using P = typename Src::PixelType;
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) {
      const int sc = c - tileX, sr = r - tileY;
      const auto* tile = src.Tile(sc, sr);
      const P flat = src.CellIndex(sc, sr) < 0 ? src.ClearColor() : src.Color(sc, sr);
      if (tile == nullptr && flat == P{}) continue;
      CImage8* d = dst.TileAlloc(c, r);
      if (d == nullptr) continue;
      for (int y = 0; y < kRegionCell; ++y) {
        for (int x = 0; x < kRegionCell; ++x) {
          const P p = tile != nullptr ? tile->PixelGet(x, y) : flat;
          const int v = rule(d->PixelGet(x, y).v, p);
          if (v != kImportKeep) d->PixelSet(x, y, TBpp8{static_cast<uint8_t>(v)});
        }
      }
    }
  }
}

// v against the old value m: replace, or keep the larger under add.
int AddRule(int m, int v, bool add) { return add ? std::max(m, v) : v; }

// Mode 1: p (max - Y) / max, truncating, so dark pixels stay selected and white ones drop out.
template <class P>
int DarknessWeight(int p, const P& pixel, int mode) {
  if (mode != 1) return p;
  if constexpr (sizeof(P) == 8) {
    return static_cast<int>(int64_t{p} * (65535 - ARGB2Y(pixel)) / 65535);
  } else {
    return p * (255 - ARGB2Y(pixel)) / 255;
  }
}

}  // namespace

void CDizovSelectImport::Import(T8& dst, const CImageTile<CImage64, 128>& src, int tileX,
                                int tileY, bool add, int mode) {
  ImportCells(dst, src, tileX, tileY, [&](int m, const TBpp64& p) {
    return DarknessWeight(AddRule(m, p.a >> 8, add), p, mode);
  });
}

void CDizovSelectImport::Import(T8& dst, const CImageTile<CImage32, 128>& src, int tileX,
                                int tileY, bool add, int mode) {
  ImportCells(dst, src, tileX, tileY, [&](int m, const TBpp32& p) {
    return DarknessWeight(AddRule(m, p.a, add), p, mode);
  });
}

void CDizovSelectImport::Import(T8& dst, const CImageTile<CImage16, 128>& src, int tileX,
                                int tileY, bool add) {
  ImportCells(dst, src, tileX, tileY,
              [&](int m, const TBpp16& p) { return AddRule(m, p.v >> 8, add); });
}

void CDizovSelectImport::Import(T8& dst, const T8& src, int tileX, int tileY, bool add) {
  ImportCells(dst, src, tileX, tileY, [&](int m, const TBpp8& p) { return AddRule(m, p.v, add); });
}

void CDizovSelectImport::Import(T8& dst, const CImageTile<CImage1, 128>& src, int tileX,
                                int tileY, bool add) {
  ImportCells(dst, src, tileX, tileY, [&](int, const TBpp1& p) {
    if (p.v & 1) return 255;
    return add ? kImportKeep : 0;
  });
}

}  // namespace kelm

namespace kelm::command {

using namespace select_frame;

void EventSelectImportLayer(CDizovEvent* ev, int index, int mode, bool add) {
  const CSelectTarget t = Begin(ev, false);
  if (t.select == nullptr) return;
  CDizovLayer* layer = t.engine->LayerAt(index);
  if (layer == nullptr) return;
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select Pixels");
  const NRECT old = s->mask.ColoredRect();
  if (!add) s->mask.Clear();
  if (layer->OpLayer()) {
    if (layer->IsFolder() || layer->IsVector()) {
      CImageTile<CImage32, 128> image;
      if (layer->IsFolder()) {
        t.engine->Raster()->RasterizeLayer(&image, layer);
      } else if (image.Resize(t.engine->Width(), t.engine->Height())) {
        layer->Vector().RenderObjects(t.engine->Width(), t.engine->Height(), &image, layer->AA());
      }
      CDizovSelectImport::Import(s->mask, image, 0, 0, add, mode);
    } else {
      // Truncating toward zero, as the layer's cells lie on the canvas grid only at multiples.
      const int tx = layer->OfsX() / kRegionCell, ty = layer->OfsY() / kRegionCell;
      if (layer->Is64Bpp()) CDizovSelectImport::Import(s->mask, layer->img64, tx, ty, add, mode);
      else if (layer->Is32Bpp()) CDizovSelectImport::Import(s->mask, layer->img32, tx, ty, add, mode);
      else if (layer->Is8Bpp()) CDizovSelectImport::Import(s->mask, layer->img8, tx, ty, add);
      else if (layer->Is1Bpp()) CDizovSelectImport::Import(s->mask, layer->img1, tx, ty, add);
    }
  } else if (CDizovLayerMask* lm = layer->Mask()) {
    CDizovSelectImport::Import(s->mask, lm->image, lm->OfsX() / kRegionCell,
                               lm->OfsY() / kRegionCell, add);
  }
  const NRECT r = Union(s->mask.ColoredRect(), old);
  CDizovAct::SelectEdit(ev->View(), s, &r);
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
}

namespace {

// Holds the busy flag and the progress bracket for the wand and the colour selection, and
// closes both on every way out. Both run inside the canvas's input handling, which holds the
// input mutex: the progress window handles only its own messages meanwhile, the others wait.
class CRegionRun {
 public:
  CRegionRun(CDizovEvent* ev, bool progress) : ev_(ev), progress_(progress) {
    ev_->busy = true;
    if (progress_) BeforeProgress(true);
  }
  ~CRegionRun() {
    if (progress_) AfterProgress();
    ev_->busy = false;
  }
  CRegionRun(const CRegionRun&) = delete;
  CRegionRun& operator=(const CRegionRun&) = delete;

 private:
  filter_frame::InputHeldOutside held_;
  CDizovEvent* ev_;
  bool progress_;
};

// The canvas flood (reference 0, or 2 with the composite limited to the reference layers).
// *cancelled: the user stopped it through the progress callback.
bool WandCanvas(CDizovEvent* ev, const CSelectTarget& t, int x, int y, TRegion& region,
                TProgressCallback callback, bool* cancelled) {
  CDizovEngine* e = t.engine;
  const CDizovControl* control = ev->control;
  if (!region.Resize(e->Width(), e->Height())) return false;
  bool selectionRef = control->selectWandRef;
  if (control->selectWandLeak != 0) {
    // A click inside the selection would otherwise meet the selection as a wall all round.
    const CImageTile<CImage8, 128>& mask = t.select->mask;
    if (x >= 0 && y >= 0 && x < mask.Width() && y < mask.Height() && mask.PixelGet(x, y).v != 0) {
      selectionRef = false;
    }
    return CDizovWandLeak::GetCanvas(ev, x, y, region, selectionRef);
  }
  CEngineRowCacheGuard guard(e);
  CReportedCanvasRows rows(*e, callback);
  const bool found = CFillBucketFast<CReportedCanvasRows, TRegion>::_FillBucket(
      rows, region, x, y, TBpp8{255}, control->selectWandTole, selectionRef, nullptr, nullptr);
  *cancelled = rows.Cancelled();
  return found;
}

template <class Img>
bool WandFlood(Img& image, TRegion& region, int x, int y, int tolerance) {
  if (!region.Resize(image.Width(), image.Height())) return false;
  CBucketResult result;
  return FillBucket(image, region, x, y, TBpp8{255}, tolerance, nullptr, result);
}

// The active layer's own image, or its mask while the mask is edited; (x, y) in its coordinates.
bool WandLayer(CDizovEvent* ev, CDizovEngine* e, CDizovLayer* layer, int x, int y,
               TRegion& region) {
  const CDizovControl* control = ev->control;
  const int tolerance = control->selectWandTole;
  if (control->selectWandLeak != 0) {
    if (layer->OpLayer()) {
      int w = 0, h = 0;
      if (layer->Is64Bpp()) w = layer->img64.Width(), h = layer->img64.Height();
      else if (layer->Is32Bpp()) w = layer->img32.Width(), h = layer->img32.Height();
      else if (layer->Is8Bpp()) w = layer->img8.Width(), h = layer->img8.Height();
      else if (layer->Is1Bpp()) w = layer->img1.Width(), h = layer->img1.Height();
      else return false;
      if (!region.Resize(w, h)) return false;
    } else if (CDizovLayerMask* lm = layer->Mask()) {
      if (!region.Resize(lm->image.Width(), lm->image.Height())) return false;
    }
    return CDizovWandLeak::GetLayer(ev, x, y, layer, nullptr, region);
  }
  if (!layer->OpLayer()) {
    CDizovLayerMask* lm = layer->Mask();
    return lm != nullptr && WandFlood(lm->image, region, x, y, tolerance);
  }
  if (layer->Is64Bpp()) return WandFlood(layer->img64, region, x, y, tolerance);
  if (layer->Is8Bpp()) return WandFlood(layer->img8, region, x, y, tolerance);
  if (layer->Is1Bpp()) return WandFlood(layer->img1, region, x, y, tolerance);
  if (layer->Is32Bpp()) {
    if (!layer->Overlay().Exists()) return WandFlood(layer->img32, region, x, y, tolerance);
    // The materials count as part of the picture; they lie in canvas coordinates.
    CImageTile<CImage32, 128> copy(&layer->img32);
    const CImageTile<CImage32, 128>& over = layer->Overlay().image;
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    info.opacity = 255;
    copy.Blt(&info, -layer->OfsX(), -layer->OfsY(), over, 0, 0, over.Width(), over.Height());
    return WandFlood(copy, region, x, y, tolerance);
  }
  if (layer->IsVector()) {
    CImageTile<CImage32, 128> image;
    if (!image.Resize(e->Width(), e->Height())) return false;
    layer->Vector().RenderObjects(e->Width(), e->Height(), &image, layer->AA());
    return WandFlood(image, region, x, y, tolerance);
  }
  return false;  // folders, text, pen and adjustment layers have no pixels of their own
}

}  // namespace

void EventSelectWand(CDizovEvent* ev, int x, int y, int op, int amount,
                     TProgressCallback callback) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  const int reference = ev->control->selectWandType;
  CDizovLayer* layer = t.engine->ActiveLayer();
  // Without an active layer there is nothing to read under reference 1.
  if (reference == 1 && layer == nullptr) return;
  CRegionRun run(ev, true);

  TRegion region;
  bool found = false;
  int ox = 0, oy = 0;
  if (reference == 0 || reference == 2) {
    std::vector<CDizovLayerProp> saved;
    if (reference == 2) {
      saved = t.engine->GetLayerProperties();
      t.engine->BeforeReferenceRasterize();
    }
    bool cancelled = false;
    found = WandCanvas(ev, t, x, y, region, callback, &cancelled);
    if (reference == 2) t.engine->SetLayerProperties(saved);
    if (cancelled) return;
  } else if (reference == 1) {
    ox = layer->OpOfsX(), oy = layer->OpOfsY();
    found = WandLayer(ev, t.engine, layer, x - ox, y - oy, region);
  }
  if (amount > 0) found = Extend(&region, amount, callback);
  else if (amount < 0) found = Shrink(&region, -amount, callback);
  if (!found) return;

  DisableCancelProgress();
  if (ev->control->selectWandAA) {
    const NRECT colored = region.ColoredRect();
    FilterAA(&region, &colored);
  }
  const TCursorHandle cursor = BeginWaitCursor();
  CDizovSelect* s = t.select;
  const NRECT d = region.ColoredRect();
  NRECT moved(&d, ox, oy);
  const NRECT undoRect = op == SELECT_ADD || op == SELECT_SUB ? moved : Whole(s);
  Record(ev, t, undoRect, Caption("Auto", op));
  s->type = CDizovSelect::TYPE_SHAPE;

  CBltInfo<TBpp8> info;
  info.opacity = 255;
  CDizovViewBase* view = ev->View();
  if (op == SELECT_REPLACE) {
    s->mask.Clear();
    info.type = BLT_ADD;
    s->mask.Blt(&info, d.x + ox, d.y + oy, region, d.x, d.y, d.width, d.height);
    CDizovAct::SelectEditNew(view, s, &moved);
  } else {
    info.type = op == SELECT_ADD ? BLT_ADD : static_cast<TBltType>(_SelectBltType(op));
    // Intersect covers the whole region: what the flood did not reach is cleared.
    const NRECT b = op == SELECT_AND ? NRECT(0, 0, region.Width(), region.Height()) : d;
    s->mask.Blt(&info, b.x + ox, b.y + oy, region, b.x, b.y, b.width, b.height);
    const NRECT r(&b, ox, oy);
    CDizovAct::SelectEdit(view, s, &r);
  }
  s->ants.GetRegion(&s->mask);
  EndWaitCursor(cursor);
}

void EventSelectForeColor(CDizovEvent* ev) {
  const CSelectTarget t = Begin(ev, true);
  if (t.select == nullptr) return;
  CRegionRun run(ev, false);
  CDizovSelect* s = t.select;
  Record(ev, t, Whole(s), "Select (ForeColor)");
  s->mask.Clear();
  const TBpp32 fore = ev->control->Color();
  CDizovEngine* e = t.engine;
  {
    CEngineRowCacheGuard guard(e);
    const int w = std::min(e->Width(), s->mask.Width());
    for (int y = 0; y < std::min(e->Height(), s->mask.Height()); ++y) {
      const TBpp32* row = e->CacheLine(y, false);
      if (row == nullptr) continue;
      for (int x = 0; x < w; ++x) {
        const TBpp32 p = row[x];
        if (p.a == 255 && p.r == fore.r && p.g == fore.g && p.b == fore.b) {
          s->mask.PixelSet(x, y, TBpp8{255});
        }
      }
    }
  }
  // Through SelectEdit like every other selection command, so the document's copy follows.
  CDizovAct::SelectEdit(ev->View(), s);
  s->ants.GetRegion(&s->mask);
  s->type = CDizovSelect::TYPE_SHAPE;
}

void EventSelectColorGamut(CDizovEvent*, int, int, int) {}

}  // namespace kelm::command
