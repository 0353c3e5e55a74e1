// The overlay update: which editing aids are drawn into the overlay image, in which order and
// under which switches. The image is cleared over the rectangle and redrawn from the document,
// tool and system state every time; nothing of an earlier update is kept.
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_bands.h"
#include "dizov/view/view_stream.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_update_state.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_symmetry.h"

namespace kelm {

namespace {

// Records the steps that run when the diagnostics trace is on.
struct CStepTrace {
  // Null when tracing is off; the vector belongs to the caller.
  std::vector<int>* trace;
  void operator()(CDizovViewAux::TAuxStep s) const {
    if (trace != nullptr) trace->push_back(s);
  }
};

}  // namespace

void CDizovViewAux::GetTransformHandles(const CDizovViewFloating& f, CTransformHandles& out) {
  // Resetting first means that each early return below leaves an empty set, which draws nothing,
  // instead of handles from an earlier call.
  out = CTransformHandles();
  if (f.TypeRotZoom()) {
    // None while a part of the selection moves: the part is dragged, not transformed.
    if (f.MovePart()) return;
    std::vector<CVector2<double>> p;
    f.GetTransformAnchor8(p);
    // The modulo closes the outline: with 8 points the last segment runs from point 7 back to
    // point 0. The points are moved into the squares only after this loop, which still reads them.
    for (size_t k = 0; k < p.size(); ++k) out.lines.push_back({p[k], p[(k + 1) % p.size()]});
    out.squares = std::move(p);
    return;
  }
  if (f.TypeFree()) {
    for (int k = 0; k < 4; ++k) out.lines.push_back({*f.FreeV(k), *f.FreeV((k + 1) % 4)});
    for (int k = 0; k < 4; ++k) out.squares.push_back(*f.FreeV(k));
    // Squares 0 to 3 are the corners and 4 to 7 the edge midpoints, so corners (0, 0) and (10, 0)
    // give a midpoint of (5, 0).
    for (int k = 0; k < 4; ++k) out.squares.push_back((*f.FreeV(k) + *f.FreeV((k + 1) % 4)) * 0.5);
    return;
  }
  if (f.TypeMesh()) {
    const int w = f.state.meshW, h = f.state.meshH;
    // A mesh with fewer points than its stated size gives no handles, because the loops below
    // visit every column and row. The sign tests come first, so a negative size is never converted
    // to a huge size_t.
    if (w <= 0 || h <= 0 || f.state.mesh.size() < size_t(w) * size_t(h)) return;
    // A mesh 4 wide and 3 high gives 3 row curves of 4 points, then 4 column curves of 3 points,
    // and 12 squares.
    for (int r = 0; r < h; ++r) {
      std::vector<CVector2<double>> row;
      for (int c = 0; c < w; ++c) row.push_back(*f.Mesh(c, r));
      out.curves.push_back(std::move(row));
    }
    for (int c = 0; c < w; ++c) {
      std::vector<CVector2<double>> column;
      for (int r = 0; r < h; ++r) column.push_back(*f.Mesh(c, r));
      out.curves.push_back(std::move(column));
    }
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) out.squares.push_back(*f.Mesh(c, r));
  }
}

void CDizovViewAux::DrawTransformHandles(CImage32* image) {
  if (image == nullptr || view == nullptr || view->Floating() == nullptr) return;
  CTransformHandles handles;
  GetTransformHandles(*view->Floating(), handles);
  // Lines and curves go first so that the squares cover them where they meet.
  for (auto& [a, b] : handles.lines) DrawAnchorLineA(image, a.x, a.y, b.x, b.y, 128);
  for (auto& curve : handles.curves) DrawAnchorLineCatA(image, curve, 128);
  for (const auto& p : handles.squares) DrawAnchorRect(image, p.x, p.y, false);
}

// Draws straight into one image, so the order of the steps is also the stacking order: moving a
// step changes what covers what. Each traced step is recorded after its drawing calls.
void CDizovView::UpdateAux(const NRECT* rect, const CUpdateViewState& state) {
  const CDizovSystem* system = engine != nullptr ? engine->system : nullptr;
  // Both switches return before the clear, so the overlay image keeps its earlier pixels. A view
  // without a system counts as having its overlays shown.
  if (!state.updateAux || (system != nullptr && !system->auxShown)) return;
  const CStepTrace step{auxTrace};
  CImage32* image = overlayImage.get();
  const NRECT r = rect != nullptr ? *rect : NRECT(0, 0, clientWidth, clientHeight);
  // A window-sized clear is a pass over megabytes: it goes in bands of rows to the runner's
  // threads.
  {
    const TClipSize size{image->Width(), image->Height()};
    TClipFillInfo c{r.x, r.y, r.width, r.height};
    // The loop uses the rectangle as ClipFillInfo leaves it, and nothing is filled when that
    // returns false. 150 rows split into bands of 64, 64 and 22, and each band writes only its own
    // rows, as ForEachBand requires.
    if (ClipFillInfo(&size, &c))
      view_bands::ForEachBand(c.y, c.y + c.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
          if (TBpp32* row = image->PixelAddress(c.x, y)) view_stream::Fill(row, size_t(c.width), TBpp32{});
      });
  }
  step(CDizovViewAux::AUX_CLEAR);

  // Without an engine the active layer stays null, and the layer steps below rely on that: a
  // non-null active layer implies a non-null engine.
  const int activeIndex = engine != nullptr ? engine->ActiveIndex() : -1;
  CDizovLayer* active = engine != nullptr ? engine->LayerAt(activeIndex) : nullptr;
  if (!state.moving) {
    if (active != nullptr && engine->LayerVisible(activeIndex) && aux->vectorAnchorsShown) {
      aux->DrawAnchorVector(image, active);
      step(CDizovViewAux::AUX_VECTOR_ANCHORS);
    }
    if (floating->TransformMode() && (system == nullptr || system->transformHandles)) {
      aux->DrawTransformHandles(image);
      step(CDizovViewAux::AUX_TRANSFORM_HANDLES);
    }
  }
  // The material anchors and palette of the active layer, drawn even while moving.
  if (active != nullptr) aux->DrawAnchorMaterial(image, active);
  // Recorded even when there is no active layer and nothing was drawn.
  step(CDizovViewAux::AUX_MATERIAL);

  if (!state.moving && engine != nullptr) {
    // Stays default-constructed when there is no active layer or no tool; DrawSymmetry still
    // receives it in that case.
    CDizovBrushSymmetry symmetry;
    if (active != nullptr && engine->tool != nullptr) symmetry = engine->tool->GetSymmetry(active->IsPen());
    if (engine->comicGuide.visible) {
      // The rectangle is copied into the aux object, so it outlives the local r. It has to be set
      // before the template is drawn.
      aux->SetComicTemplateRect(&r);
      aux->DrawComicTemplate(image);
      step(CDizovViewAux::AUX_COMIC);
    }
    // Pen() is reached only after IsPen() has confirmed the layer type.
    if (active != nullptr && active->IsPen() && engine->tool != nullptr && engine->tool->IsPath()) {
      const int selected = active->Pen().SelectedNum();
      if (state.penLines) aux->DrawPenLine(image, symmetry);
      aux->DrawPenRegion(image, symmetry);
      // The overload without an index is used only when exactly one item is selected; the hovered
      // one is drawn separately by its index.
      if (selected == 1) aux->DrawPenAnchor(image, symmetry);
      // An index of -1 means that nothing is hovered.
      if (state.hoverStroke != -1) {
        aux->DrawPenLineHover(image, symmetry, state.hoverStroke);
        aux->DrawPenAnchor(image, symmetry, state.hoverStroke);
      }
      aux->DrawPenTileRemain(image);
      step(CDizovViewAux::AUX_PEN);
    }
    aux->DrawSymmetry(image, &r, symmetry);
    step(CDizovViewAux::AUX_SYMMETRY);
    if (state.snapCurve) {
      aux->DrawBrushSnapCurve(image, &r);
      step(CDizovViewAux::AUX_SNAP_CURVE);
    }
    aux->DrawGuide(image, &r);
    step(CDizovViewAux::AUX_GUIDE);
    if (system != nullptr && system->debugLastFragment) {
      // Without a control the brush is passed as null, so DrawFragment has to accept that.
      aux->DrawFragment(image, engine->control != nullptr ? engine->control->dizovBrush.get() : nullptr);
      step(CDizovViewAux::AUX_FRAGMENT);
    }
    if (system != nullptr && system->debugLastStroke) {
      aux->DrawStroke(image, lastStroke.get());
      step(CDizovViewAux::AUX_STROKE);
    }
  }
  // Outside the block above, so the alignment rectangle, the buttons and the rulers are drawn
  // while moving too.
  if (!alignRect.IsNull()) {
    aux->DrawAnchorLineRect(image, alignRect, TBpp32::FromValue(0xFF000000u));
    step(CDizovViewAux::AUX_ALIGN_RECT);
  }
  aux->DrawOverlayButton(image);
  step(CDizovViewAux::AUX_BUTTONS);
  if (ShowRuler()) {
    // The rulers go over everything, the vertical strip last so its corner box stays on top.
    image->Blt(aux->rulerH2.get(), &r);
    image->Blt(aux->rulerV2.get(), &r);
    step(CDizovViewAux::AUX_RULERS);
  }
}

void CDizovView::UpdateAux(const CUpdateViewState& state) {
  const NRECT whole(0, 0, clientWidth, clientHeight);
  UpdateAux(&whole, state);
}

void CDizovView::UpdateAux() { UpdateAux(CUpdateViewState::Default()); }

}  // namespace kelm
