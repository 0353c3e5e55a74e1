#include "dizov/command/bucket_fill_command.h"

#include <optional>

#include "dizov/command/dizov_bucket.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/command/fill_coverage.h"
#include "dizov/command/filter_frame.h"
#include "dizov/command/reported_canvas_rows.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm::command {

namespace {

using T1 = CImageTile<CImage1, 128>;
using T8 = CImageTile<CImage8, 128>;
using T16 = CImageTile<CImage16, 128>;
using T32 = CImageTile<CImage32, 128>;
using T64 = CImageTile<CImage64, 128>;

// Ends the progress bracket on every way out. The fill runs inside the canvas's input handling,
// which holds the input mutex: its progress window handles only its own messages meanwhile (its
// Cancel button), the others wait (a canvas repaint would wait for that mutex on this thread, a
// click would start a fill inside this one).
class CBucketProgress {
 public:
  CBucketProgress() { BeforeProgress(true); }
  ~CBucketProgress() { AfterProgress(); }
  CBucketProgress(const CBucketProgress&) = delete;
  CBucketProgress& operator=(const CBucketProgress&) = delete;

 private:
  filter_frame::InputHeldOutside held_;
};

template <class Img>
bool FloodLayer(Img& source, T8& mask, int x, int y, int tolerance, const NRECT* clip) {
  CBucketResult result;
  DizovBench()->Begin(BENCH_BUCKET_FLD2);
  const bool ok = FillBucket(source, mask, x, y, TBpp8{255}, tolerance, clip, result);
  DizovBench()->End(BENCH_BUCKET_FLD2);
  return ok;
}

// The flood over a layer image of the canvas size: the image itself when the layer lies on
// the canvas exactly, else a copy placed at its offset. nullopt when no fill ran.
template <class Img>
std::optional<bool> FloodPlaced(Img& image, bool aligned, int ox, int oy, T8& mask, int x, int y,
                                int tolerance, const NRECT* clip) {
  if (aligned) return FloodLayer(image, mask, x, y, tolerance, clip);
  Img copy;
  if (!PlaceOnCanvas(copy, image, ox, oy, mask.Width(), mask.Height())) return std::nullopt;
  return FloodLayer(copy, mask, x, y, tolerance, clip);
}

// The flood of mode 1 over the layer's pixels or its mask. nullopt when no fill ran (a 16-bit
// density layer, or a copy that could not be made).
std::optional<bool> FloodActiveLayer(CDizovLayer* layer, T8& mask, int x, int y, int tolerance,
                                     const NRECT* clip) {
  const int w = mask.Width(), h = mask.Height();
  if (layer->OpMask()) {
    CDizovLayerMask* m = layer->Mask();
    const bool aligned = m->OfsOrigin() && m->image.Width() == w && m->image.Height() == h;
    return FloodPlaced(m->image, aligned, m->OfsX(), m->OfsY(), mask, x, y, tolerance, clip);
  }
  const bool aligned = layer->OfsOrigin() && layer->Width() == w && layer->Height() == h;
  const int ox = layer->OfsX(), oy = layer->OfsY();
  if (layer->Is64Bpp()) return FloodPlaced(layer->img64, aligned, ox, oy, mask, x, y, tolerance, clip);
  if (layer->Is32Bpp()) {
    if (!layer->Overlay().Exists()) {
      return FloodPlaced(layer->img32, aligned, ox, oy, mask, x, y, tolerance, clip);
    }
    // The materials stop the fill like painted pixels.
    T32 copy;
    if (!PlaceOnCanvas(copy, layer->img32, ox, oy, w, h)) return std::nullopt;
    const T32& over = layer->Overlay().image;
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    info.opacity = 255;
    copy.Blt(&info, 0, 0, over, 0, 0, over.Width(), over.Height());
    return FloodLayer(copy, mask, x, y, tolerance, clip);
  }
  if (layer->Is8Bpp()) {
    if (aligned) return FloodLayer(layer->img8, mask, x, y, tolerance, clip);
    T8 copy;
    if (!PlaceCellsOnCanvas(copy, layer->img8, ox, oy, w, h)) return std::nullopt;
    return FloodLayer(copy, mask, x, y, tolerance, clip);
  }
  if (layer->Is1Bpp()) return FloodPlaced(layer->img1, aligned, ox, oy, mask, x, y, tolerance, clip);
  return std::nullopt;
}

}  // namespace

void EventFillBucket(CDizovEvent* ev, int x, int y, TBpp32 colour, T8* accumulator) {
  if (ev == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->Engine();
  if (e == nullptr) return;
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr || layer->HiddenOrLocked()) return;
  if (!layer->TypeBitmap() && !(layer->IsFolder() && layer->OpMask())) return;
  const CDizovControl& c = *ev->control;
  if (c.fillBucketProtect && !IsKeydown(MODIFIER_CONTROL) &&
      IsBlack(e->PixelGetBucketProtect(x, y))) {
    return;
  }
  NRECT clipRect;
  NRECT* clip = nullptr;
  if (const CDizovSelect* select = e->CurrentSelect(); !CDizovAct::SelectEmpty(select)) {
    const T8& s = select->mask;
    if (unsigned(x) >= unsigned(s.Width()) || unsigned(y) >= unsigned(s.Height()) ||
        s.PixelGet(x, y).v == 0) {
      return;
    }
    clipRect = s.ColoredRectDetail();
    clip = &clipRect;
  }

  CBucketProgress progress;
  const int tolerance = c.fillBucketTole, gap = c.fillBucketLeak;
  const int mode = layer->OpMask() ? 1 : int(c.fillBucketType);
  if (mode == 0) {
    if (gap > 0) {
      CDizovBucketLeak::GetCanvas(ev, x, y, colour, layer, clip, accumulator);
      return;
    }
    T8 mask;
    if (!mask.Resize(e->Width(), e->Height())) return;
    bool filled = false;
    CReportedCanvasRows rows(*e, DizovCallback());
    {
      CEngineRowCacheGuard cache(e);
      DizovBench()->Begin(BENCH_BUCKET_FLD2);
      filled = CFillBucketFast<CReportedCanvasRows, T8>::_FillBucket(
          rows, mask, x, y, TBpp8{255}, tolerance, false, clip, nullptr);
      DizovBench()->End(BENCH_BUCKET_FLD2);
    }
    // Cancelled: nothing is painted, and nothing counts as filled for the drag.
    if (rows.Cancelled()) return;
    DisableCancelProgress();
    if (filled) CDizovBucket::FillLayer(ev, mask, colour, layer);
    // Also after a failed fill: the mask is then empty or partial, as the tool expects.
    OrCoverageInto(accumulator, mask);
    return;
  }
  if (mode != 1) return;
  if (gap > 0) {
    CDizovBucketLeak::GetLayer(ev, x, y, colour, layer, clip, accumulator);
    return;
  }
  T8 mask;
  if (!mask.Resize(e->Width(), e->Height())) return;
  const std::optional<bool> filled = FloodActiveLayer(layer, mask, x, y, tolerance, clip);
  if (!filled.has_value()) return;
  DisableCancelProgress();
  if (!*filled) return;
  CDizovBucket::FillLayer(ev, mask, colour, layer);
  OrCoverageInto(accumulator, mask);
}

}  // namespace kelm::command
