/*
 * Writes one colour into, or clears, a layer's raster image or its 16-bit mask, either through the
 * selection's coverage or over the whole image. Single-layer commands start in TakeTarget, which
 * ends a pending liquify edit and gathers layer, selection and view. WithRaster then hands the
 * image of the layer's depth, the converted colour and the blit kernels to a generic lambda, so
 * each command is written once for four pixel formats. Selection rectangles are in canvas
 * coordinates and are shifted by the layer's or mask's offset before use. The order is fixed: undo
 * record, pixels, then the CDizovAct edit call.
 */
#include "dizov/command/layer_fill.h"

#include <string>

#include "dizov/command/layer_context.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm::command {

namespace {

using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;

// Fill and clear of one layer use the same caption with or without a selection; only the
// many-layer clear tells the two apart.
const std::string kFillCaption = "Fill (Selected)";
const std::string kBorderCaption = "Fill (Border)";
const std::string kClearCaption = "Clear (Selected)";
const std::string kClearManySelected = "ClearMany (Selected)";
const std::string kClearManyWhole = "ClearMany (Whole)";

// Inverts the brightness, so a darker colour gives a denser value: a result of 55 from ARGB2Y
// becomes 200.
uint8_t Density(TBpp32 c) { return uint8_t(255 - ARGB2Y(c)); }
// Masks use the same inverted value as 8-bit layers, widened to 16 bits.
TBpp16 MaskValue(TBpp32 c) { return Bpp16(TBpp8{Density(c)}); }

// The selection when it holds anything, else null (the command works on the whole layer).
CDizovSelect* NonEmptySelect(CDizovEngine& e) {
  CDizovSelect* s = e.CurrentSelect();
  return CDizovAct::SelectEmpty(s) ? nullptr : s;
}

// The source's canvasRect onto img, whose canvas offset is (ox, oy), with one colour and kernel.
template <class Img>
void BlitCoverage(Img& img, TBltType kind, TImagePixel<Img> value, Tile8& source,
                  const NRECT& canvasRect, int ox, int oy) {
  CBltInfo<TImagePixel<Img>> info;
  info.type = kind;
  info.color = value;
  // The coverage is read at canvas position and written at image position, so only the destination
  // subtracts the offset. Passing a rectangle already shifted would apply the offset twice.
  BltRect(&info, img, canvasRect.x - ox, canvasRect.y - oy, source, canvasRect.x, canvasRect.y,
          canvasRect.width, canvasRect.height);
}

// Every cell flat at value without writing a pixel: allocated cells are released, cells already
// holding the value are skipped, the others take it and count one change.
template <class Img>
void SetUniform(Img& img, TImagePixel<Img> value) {
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, value);
  }
}

template <class Img>
void OptimizeAll(Img& img) {
  // Fills pass the whole image, even after a blit through the selection; the clears pass only the
  // rectangle they touched.
  img.Optimize(0, 0, img.Width(), img.Height());
}

NRECT WholeRect(int w, int h) { return NRECT(0, 0, w, h); }

// Calls fn with the raster image of the layer's kind, its fill value for the colour and the
// kernels of a fill through a coverage and of a clear through one. Other kinds: no call.
template <class Fn>
bool WithRaster(CDizovLayer& l, TBpp32 color, Fn&& fn) {
  // Only the 32- and 64-bit branches use this choice. The 8-bit and 1-bit layers have fixed fill
  // kernels, so alpha protection does not change how they are filled.
  const TBltType over = l.ProtectAlpha() ? BLT_NORMAL : BLT_NORMAL_DA;
  // The comma runs fn for its effect and then returns true; fn's own result is dropped.
  if (l.Is64Bpp()) return fn(l.img64, Bpp64(color), over, BLT_SUB_ALPHA), true;
  if (l.Is32Bpp()) return fn(l.img32, color, over, BLT_SUB_ALPHA), true;
  if (l.Is8Bpp()) return fn(l.img8, TBpp8{Density(color)}, BLT_NORMAL, BLT_SUB), true;
  // A 1-bit fill ignores the colour: the value is 1 and is combined with OR, so even white sets
  // pixels.
  if (l.Is1Bpp()) return fn(l.img1, TBpp1{1}, BLT_OR, BLT_SUB), true;
  return false;
}

// The undo record of a rectangle of a layer image or of a layer mask.
template <class Img>
void Record(CDizovUndo* undo, Img& img, const NRECT& r, int index, const std::string& caption) {
  undo->PushUndoRect(img, r, index, caption);
}
// On an exact match a plain function wins over the template. RecordAndBlit can therefore call
// Record for either kind: a 16-bit mask image lands here, a layer image in the template above.
void Record(CDizovUndo* undo, Tile16& img, const NRECT& r, int index, const std::string& caption) {
  undo->PushUndoMaskRect(img, r, index, caption);
}

// Records the selection's rectangle of img (at canvas offset ox, oy) and blits the selection into
// it; answers that rectangle in img's coordinates.
template <class Img>
NRECT RecordAndBlit(CDizovEventBase* ev, Img& img, TBltType kind, TImagePixel<Img> value,
                    CDizovSelect& select, int ox, int oy, int index, const std::string& caption) {
  // The selection must not be empty. With its rectangle at (100, 40) and an offset of (30, 10),
  // the undo record and the returned rectangle start at (70, 30), while the coverage is still read
  // at (100, 40).
  const NRECT canvasRect = select.mask.ColoredRect();
  NRECT r = canvasRect;
  r.Move(-ox, -oy);
  // Must come before the blit, or the undo step would hold the pixels already changed.
  Record(ev->Undo(), img, r, index, caption);
  BlitCoverage(img, kind, value, select.mask, canvasRect, ox, oy);
  return r;
}

// What a single-layer command works on, after the pending liquify edit has ended.
struct CTarget {
  // The members are complete only when TakeTarget returned true; after a refusal some may already
  // be set.
  CDizovEngine* e = nullptr;
  CDizovLayer* l = nullptr;
  int index = -1;
  CDizovSelect* select = nullptr;  // null when empty
  CDizovViewBase* view = nullptr;
};

// False (the command refuses) without an active layer or when it is hidden or locked.
bool TakeTarget(CDizovEventBase* ev, CTarget& t) {
  t.e = EngineOf(ev);
  if (t.e == nullptr || t.e->ActiveLayer() == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  // Layer, index and selection are read after EndLiquify, so they describe the document with that
  // edit closed. The layer is fetched again rather than kept from the test above.
  t.l = t.e->ActiveLayer();
  if (t.l->HiddenOrLocked()) return false;
  t.index = t.e->ActiveIndex();
  t.select = NonEmptySelect(*t.e);
  t.view = ev->View();
  return true;
}

}  // namespace

int EventLayerFill(CDizovEventBase* ev, TBpp32 color) {
  CTarget t;
  if (!TakeTarget(ev, t)) return 0;
  CDizovLayer& l = *t.l;
  const int index = t.index;
  CDizovSelect* select = t.select;
  CDizovViewBase* view = t.view;

  if (l.OpLayer()) {
    // The lambda is compiled once per pixel format, with value in that format's type. A fill needs
    // only the first kernel, so the clear kernel stays unnamed.
    WithRaster(l, color, [&](auto& img, auto value, TBltType over, TBltType) {
      if (select != nullptr) {
        const NRECT layerRect =
            RecordAndBlit(ev, img, over, value, *select, l.OfsX(), l.OfsY(), index, kFillCaption);
        OptimizeAll(img);
        CDizovAct::LayerEdit(view, &l, layerRect);
        return;
      }
      // The steps are timed as the shape fills' are: the fill apart from its undo record and refresh.
      CDizovBench& bench = *DizovBench();
      const NRECT whole = WholeRect(img.Width(), img.Height());
      bench.Begin(BENCH_FILL_UNDO);
      // The whole image is recorded, because without a selection the fill may change every pixel,
      // not just the coloured ones.
      ev->Undo()->PushUndoRect(img, whole, index, kFillCaption);
      bench.End(BENCH_FILL_UNDO);
      bench.Begin(BENCH_FILL_BLT);
      // A protected alpha keeps every pixel's own alpha, so the pixels must be written.
      if (l.ProtectAlpha() && (l.Is64Bpp() || l.Is32Bpp())) {
        CBltInfo<decltype(value)> info;
        info.type = BLT_NORMAL;
        info.color = value;
        img.Fill(&info, 0, 0, img.Width(), img.Height());
      } else {
        // Also taken by 8-bit and 1-bit layers with protected alpha, since the condition above
        // admits only the two colour depths.
        SetUniform(img, value);
      }
      bench.End(BENCH_FILL_BLT);
      bench.Begin(BENCH_FILL_OPT);
      OptimizeAll(img);
      bench.End(BENCH_FILL_OPT);
      bench.Begin(BENCH_FILL_EDIT);
      CDizovAct::LayerEdit(view, &l, whole);
      bench.End(BENCH_FILL_EDIT);
    });
  } else if (CDizovLayerMask* m = l.Mask()) {
    // Reached when OpLayer() is false and the layer has a mask. The mask has its own offset, so
    // the layer's OfsX and OfsY must not be used here.
    Tile16& img = m->image;
    if (select != nullptr) {
      const NRECT maskRect = RecordAndBlit(ev, img, BLT_NORMAL, MaskValue(color), *select,
                                           m->OfsX(), m->OfsY(), index, kFillCaption);
      OptimizeAll(img);
      CDizovAct::LayerMaskEdit(view, &l, maskRect);
    } else {
      const NRECT whole = WholeRect(img.Width(), img.Height());
      ev->Undo()->PushUndoMaskRect(img, whole, index, kFillCaption);
      SetUniform(img, MaskValue(color));
      OptimizeAll(img);
      CDizovAct::LayerMaskEdit(view, &l, whole);
    }
  }
  return kLayerFillFlags;
}

int EventLayerFill(CDizovEvent* ev) {
  // Without an editing state there is no colour to take, so the fill refuses. A context without a
  // mouse counts as no button held.
  if (ev == nullptr || ev->control == nullptr) return 0;
  if (ev->Mouse() != nullptr && ev->Mouse()->MouseDown()) return 0;
  return EventLayerFill(static_cast<CDizovEventBase*>(ev), ev->control->Color());
}

int EventLayerFillBorder(CDizovEventBase* ev, TBpp32 color, int mode, int width, bool rounded,
                         TProgressCallback progress) {
  CTarget t;
  // This command needs a selection, whose edge it follows, and does not work on vector layers.
  if (!TakeTarget(ev, t) || t.l->IsVector() || t.select == nullptr) return 0;
  CDizovLayer& l = *t.l;
  CDizovSelect* select = t.select;

  auto grow = [&](Tile8& m, int r) {
    return rounded ? ExtendRound(&m, r, progress) : Extend(&m, r, progress);
  };
  auto shrink = [&](Tile8& m, int r) {
    return rounded ? _ShrinkRound(&m, r, 1, progress) : Shrink(&m, r, progress);
  };
  // Both start as the selection. Depending on the mode, band grows, inner shrinks, or both, and
  // the border is what remains of band once inner is subtracted.
  Tile8 band(&select->mask);
  Tile8 inner(&select->mask);
  bool done = false;
  switch (mode) {
    case BORDER_INSIDE: done = shrink(inner, width); break;
    case BORDER_OUTSIDE: done = grow(band, width); break;
    // Any mode other than inside or outside straddles the edge, with the odd pixel going outside:
    // width 5 grows by 3 and shrinks by 2, width 1 grows by 1 and shrinks by 0. If the grow is
    // cancelled, the shrink does not run.
    default: done = grow(band, width / 2 + width % 2) && shrink(inner, width / 2); break;
  }
  // A cancelled grow or shrink leaves nothing to record.
  if (!done) return 0;
  CBltInfo<TBpp8> sub;
  sub.type = BLT_SUB;
  // Both images share the canvas origin, so they are subtracted without an offset. Pixels fully
  // covered in both drop to zero.
  BltRect(&sub, band, 0, 0, inner, 0, 0, band.Width(), band.Height());
  inner.Free();

  // Taken from the band, not the selection, because an outside or straddling border reaches beyond
  // the selection's rectangle. The undo record must cover that part too.
  const NRECT canvasRect = band.ColoredRect();
  const int index = t.index;
  CDizovViewBase* view = t.view;
  if (l.OpLayer()) {
    NRECT layerRect = canvasRect;
    layerRect.Move(-l.OfsX(), -l.OfsY());
    WithRaster(l, color, [&](auto& img, auto value, TBltType, TBltType) {
      // The border always composites its alpha, protected or not.
      const TBltType kind = l.Is8Bpp() ? BLT_NORMAL : l.Is1Bpp() ? BLT_OR : BLT_NORMAL_DA;
      ev->Undo()->PushUndoRect(img, layerRect, index, kBorderCaption);
      BlitCoverage(img, kind, value, band, canvasRect, l.OfsX(), l.OfsY());
      CDizovAct::LayerEdit(view, &l, layerRect);
    });
  } else if (CDizovLayerMask* m = l.Mask()) {
    NRECT maskRect = canvasRect;
    maskRect.Move(-m->OfsX(), -m->OfsY());
    ev->Undo()->PushUndoMaskRect(m->image, maskRect, index, kBorderCaption);
    BlitCoverage(m->image, BLT_NORMAL, MaskValue(color), band, canvasRect, m->OfsX(), m->OfsY());
    CDizovAct::LayerMaskEdit(view, &l, maskRect);
  }
  return kLayerFillFlags;
}

int EventLayerClear_One(CDizovEventBase* ev) {
  CTarget t;
  if (!TakeTarget(ev, t)) return 0;
  CDizovLayer& l = *t.l;
  const int index = t.index;
  CDizovSelect* select = t.select;
  CDizovViewBase* view = t.view;

  if (l.OpLayer()) {
    WithRaster(l, TBpp32{}, [&](auto& img, auto value, TBltType, TBltType clear) {
      if (select != nullptr) {
        const NRECT layerRect =
            RecordAndBlit(ev, img, clear, value, *select, l.OfsX(), l.OfsY(), index, kClearCaption);
        // Optimised before LayerEdit is called, and only where the blit could have changed cells.
        img.Optimize(layerRect.x, layerRect.y, layerRect.width, layerRect.height);
        CDizovAct::LayerEdit(view, &l, layerRect);
      } else {
        // Clearing can only lose coloured pixels, so recording ColoredRect is enough, where the
        // whole-layer fill records the full image.
        ev->Undo()->PushUndoRect(img, img.ColoredRect(), index, kClearCaption);
        img.Clear();
        CDizovAct::LayerEditClear(view, &l);
      }
    });
  } else if (CDizovLayerMask* m = l.Mask()) {
    Tile16& img = m->image;
    if (select != nullptr) {
      const NRECT maskRect = RecordAndBlit(ev, img, BLT_SUB2, TBpp16{}, *select, m->OfsX(),
                                           m->OfsY(), index, kClearCaption);
      img.Optimize(maskRect.x, maskRect.y, maskRect.width, maskRect.height);
      CDizovAct::LayerMaskEdit(view, &l, maskRect);
    } else {
      ev->Undo()->PushUndoMaskRect(img, img.ColoredRect(), index, kClearCaption);
      img.Clear();
      CDizovAct::LayerMaskEditClear(view, &l);
    }
  }
  return kLayerFillFlags;
}

int EventLayerClear_Many(CDizovEventBase* ev, const std::vector<int>& indices) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return 0;
  CDizovAct::EndLiquify(ev);
  CDizovSelect* select = NonEmptySelect(*e);
  const NRECT canvasRect = select != nullptr ? select->mask.ColoredRect() : NRECT();
  // One record covers the whole list before the loop starts: the selection's rectangle on each
  // layer, or the full layers without a selection. If it fails, no layer is touched.
  const bool recorded =
      select != nullptr
          ? ev->Undo()->PushUndoLayerIndexRect(*e, indices, canvasRect, false, kClearManySelected)
          : ev->Undo()->PushUndoLayerIndex(*e, indices, false, kClearManyWhole);
  if (!recorded) return 0;
  CDizovViewBase* view = ev->View();
  for (int i : indices) {
    CDizovLayer* l = e->LayerAt(i);
    // The list is not trusted to hold only editable layers; a missing, hidden or locked one is
    // passed over and the rest are still cleared.
    if (l == nullptr || l->HiddenOrLocked()) continue;
    if (l->OpLayer()) {
      WithRaster(*l, TBpp32{}, [&](auto& img, auto value, TBltType, TBltType clear) {
        if (select != nullptr) {
          NRECT layerRect = canvasRect;
          // canvasRect itself stays unshifted, because each layer and mask in the list has its own
          // offset.
          layerRect.Move(-l->OfsX(), -l->OfsY());
          BlitCoverage(img, clear, value, select->mask, canvasRect, l->OfsX(), l->OfsY());
          img.Optimize(layerRect.x, layerRect.y, layerRect.width, layerRect.height);
          CDizovAct::LayerEdit(view, l, layerRect);
        } else {
          img.Clear();
          CDizovAct::LayerEditClear(view, l);
        }
      });
    } else if (CDizovLayerMask* m = l->Mask()) {
      if (select != nullptr) {
        NRECT maskRect = canvasRect;
        maskRect.Move(-m->OfsX(), -m->OfsY());
        // Many layers subtract, where the single-layer clear shrinks in proportion.
        BlitCoverage(m->image, BLT_SUB, TBpp16{}, select->mask, canvasRect, m->OfsX(), m->OfsY());
        m->image.Optimize(maskRect.x, maskRect.y, maskRect.width, maskRect.height);
        CDizovAct::LayerMaskEdit(view, l, maskRect);
      } else {
        m->image.Clear();
        CDizovAct::LayerMaskEditClear(view, l);
      }
    }
  }
  return 0;
}

int EventLayerClear(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return 0;
  // With one flag set, or none, the active layer is cleared, not the flagged one.
  if (e->SelectedCount() > 1) {
    std::vector<int> list;
    for (int i = 0; i < e->LayerNum(); ++i) {
      if (e->Selected(i)) list.push_back(i);
    }
    return EventLayerClear_Many(ev, list);
  }
  return EventLayerClear_One(ev);
}

int EventLayerClear(CDizovEvent* ev) {
  if (ev == nullptr) return 0;
  if (ev->Mouse() != nullptr && ev->Mouse()->MouseDown()) return 0;
  // The cast picks the overload for the base context. Without it the call would resolve to this
  // same function and never end.
  return EventLayerClear(static_cast<CDizovEventBase*>(ev));
}

int EventLayerClearThrough(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return 0;
  // Ended before the layers are measured, so their content rectangles include the finished edit.
  CDizovAct::EndLiquify(ev);
  CDizovSelect* select = NonEmptySelect(*e);
  if (select == nullptr) return 0;
  const NRECT selRect = select->mask.ColoredRect();
  std::vector<int> list;
  for (int i = 0; i < e->LayerNum(); ++i) {
    const CDizovLayer* l = e->LayerAt(i);
    if (l->HiddenOrLocked()) continue;
    // Measured in canvas coordinates, the same as selRect, so the two can be intersected without
    // any offset.
    const NRECT content = l->ColoredRectCanvas();
    // Only bounding rectangles are compared: content spanning x 0 to 50 is skipped for a selection
    // spanning 60 to 90, but a layer whose rectangle overlaps is listed even if no pixel lies
    // under the selection. Empty layers are left out of the undo record.
    if (content.IsNull() || NRECT::And(&content, &selRect).IsNull()) continue;
    list.push_back(i);
  }
  // With no layer to clear, the call is skipped and no undo step is made.
  if (!list.empty()) EventLayerClear_Many(ev, list);
  return 0;
}

int EventLayerClearThrough(CDizovEvent* ev) {
  // The cast avoids calling this overload again. A null context stays null through it, and the
  // base form then answers 0.
  return EventLayerClearThrough(static_cast<CDizovEventBase*>(ev));
}

bool CanEventLayerClear(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  // The engine decides; without one the answer is false. Asking does not end a pending liquify
  // edit.
  return e != nullptr && e->CanClearLayer();
}

bool CanEventLayerClearThrough(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  return e != nullptr && e->CanClearThroughLayer();
}

}  // namespace kelm::command
