/*
 * Draws a finished path with the current brush as one complete stroke on the active layer. The
 * path becomes stroke points in layer coordinates, optionally smoothed and thinned at the ends,
 * and the brush engine then walks them in a single call. The engine's backup image must hold the
 * layer's old pixels before drawing starts, because the undo step is cut from it afterwards, using
 * the rectangle that the drawing reports as changed. The control's stroke and brush engine are
 * borrowed for this, so they are reset at the end for the next stroke. A simpler debug variant
 * plots the smoothed points as single pixels.
 */
#include "dizov/command/brush_shape_stroke.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dizov/brush/brush_engine.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_brush_target.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/math_catmull.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke.h"

namespace kelm::command {

namespace {

// The share of the points ramped at each end; below one half the two ramps cannot meet, and about
// a fifth of the points stay at full pressure.
constexpr double kTaperShare = 0.4;
constexpr int kShapeDirtyCell = 128;

// 64, 32, 8 or 1 for the raster layers a brush shape draws into; 0 for any other.
int ShapeDepth(const CDizovLayer* l) {
  if (l->Is64Bpp()) return 64;
  if (l->Is32Bpp()) return 32;
  if (l->Is8Bpp()) return 8;
  if (l->Is1Bpp()) return 1;
  return 0;
}

// The changed rectangle recorded from the engine's backup image of the depth, then the layer's
// uniform cells inside it stored flat.
void RecordShapeUndo(CDizovEngine* e, CDizovLayer* l, int depth, const NRECT& r, int undoIndex,
                     CDizovUndo* undo) {
  const char* caption = "Brush (Shape)";
  switch (depth) {
    case 64:
      // Taken from the backup, not the layer, as the layer already holds the new stroke by now.
      undo->PushUndoRect(e->copy64, r, undoIndex, caption);
      OptimizeRect(l->img64, r);
      break;
    case 32:
      undo->PushUndoRect(e->copy32, r, undoIndex, caption);
      OptimizeRect(l->img32, r);
      break;
    case 8:
      undo->PushUndoRect(e->copy8, r, undoIndex, caption);
      OptimizeRect(l->img8, r);
      break;
    case 1:
      undo->PushUndoRect(e->copy1, r, undoIndex, caption);
      OptimizeRect(l->img1, r);
      break;
    default: break;
  }
}

void AddShapePoint(CBrushStroke& stroke, const CVector2<double>& p, double pressure,
                   const CDizovLayer* l) {
  CStrokePoint point;
  // Path points are on the canvas and the engine draws in layer pixels: x 120 with a layer offset
  // of 20 is stored as 100.
  point.x = p.x - l->OfsX();
  point.y = p.y - l->OfsY();
  point.pressure = pressure;
  point.speed = 1;
  stroke.Add(point);
}

}  // namespace

std::vector<double> BrushShapePressures(int m, bool taper) {
  std::vector<double> pressures(size_t(std::max(m, 0)), 1.0);
  // Ten points give t 4 and pressures 0, 0.25, 0.5, 0.75, 1, 1, 0.75, 0.5, 0.25, 0. With one or
  // two points t is 0, which would divide by zero below, so they all stay at full pressure.
  const int t = int(std::floor(m * kTaperShare));
  if (!taper || t <= 0) return pressures;
  for (int i = 0; i < m; ++i) {
    if (i < t) pressures[size_t(i)] = double(i) / t;
    if (i >= m - t) pressures[size_t(i)] = double(m - 1 - i) / t;
  }
  return pressures;
}

void EventFillBrush(CDizovEvent* ev, const std::vector<CVector2<double>>& path, bool taper,
                    bool smoothing) {
  if (ev == nullptr) return;
  // Comes before the busy and length tests, so liquify is ended even when nothing is drawn.
  CDizovAct::EndLiquify(ev);
  if (ev->busy || path.size() < 2) return;
  CDizovEngine* e = ev->Engine();
  CDizovControl* c = ev->control;
  if (e == nullptr || c == nullptr || !c->dizovBrush || ev->brush == nullptr) return;
  const int undoIndex = e->LayerNum() == 0 ? -1 : e->ActiveIndex();
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || l->HiddenOrLocked()) return;
  CDizovSelect* select = e->CurrentSelect();
  CImageTile<CImage8, 128>* selectMask = select != nullptr ? select->GetMask() : nullptr;
  CBrushStroke& stroke = c->Brush();
  CBrushInfo* info = stroke.Info();
  if (info == nullptr) return;

  // From here the control's own stroke is rewritten; both ways out below clear it again.
  stroke.correction = 0;
  CDizovBrush& b = *c->dizovBrush.get();
  const CDizovViewInfo* vi = ev->view->Info();
  b.SetCanvas(e->Width(), e->Height(), e->Dpi(), vi->Rot(), vi->Zoom());
  b.SetLayerOfs(l->OfsX(), l->OfsY());
  b.SetProtectAlpha(l->ProtectAlpha());
  b.SetSymmetry(CDizovControl::g_symmBrush);
  b.UpdateSeed();
  ProgramParamBase(b, info);
  stroke.Clear();
  stroke.catmullRom = false;  // straight segments between the points

  // A two-point path is a plain line at full pressure, with taper and smoothing ignored. Equal
  // points are stored once, which leaves a single dab.
  if (path.size() == 2) {
    AddShapePoint(stroke, path[0], 1, l);
    if (path[0] != path[1]) AddShapePoint(stroke, path[1], 1, l);
  } else {
    std::vector<CVector2<double>> smooth;
    if (smoothing) CCatmullRom::CreateStroke(path, smooth);
    const std::vector<CVector2<double>>& points = smoothing ? smooth : path;
    // Computed from the smoothed count when smoothing is on, so the taper follows the points
    // really drawn and the indexes match.
    const std::vector<double> pressures = BrushShapePressures(int(points.size()), taper);
    for (size_t i = 0; i < points.size(); ++i) AddShapePoint(stroke, points[i], pressures[i], l);
  }
  const int last = stroke.Num() - 1;
  if (!ev->view->lastStroke) ev->view->lastStroke = std::make_unique<CBrushStroke>();
  *ev->view->lastStroke = stroke;

  const int depth = ShapeDepth(l);
  if (depth == 0 || last < 0) {
    stroke.Clear();
    return;
  }
  // The engine's backup image must hold this layer before the engine saves cells into it.
  if (e->copyLayerID != l->ID()) e->UpdateCopy();
  // Only now, with a depth to draw into, so that every begin has its close.
  ev->ClearDensityInBrush_Begin(e, info);
  BindLayerDepth(&b, e, l, depth, selectMask, info);
  ev->brush->SetDizovBrush(b, false);
  // After SetDizovBrush: the update record copies its temporary-eraser state.
  CDizovBrushUpdateInfo update;
  ev->brush->SetDizovBrushUpdateInfo(update, info, c, &b);
  // At least 1 by 1, so an empty layer still gives the tracker a valid size.
  CDirtyRect dirty(std::max(l->Width(), 1), std::max(l->Height(), 1), kShapeDirtyCell);
  NRECT changed;
  // The engine walks up to, not including, its end index: the stroke's point count reaches the
  // last point, and gives a stroke of one point its dab.
  b.UpdateShape(&stroke, &update, 0, stroke.Num(), &changed, &dirty);
  // A script brush gets one closing call at the last point. It may paint outside the area known so
  // far, so its rectangles join the changed one before undo and refresh use it.
  if (e->tool->TypeBrushScript() && info->IsProgram()) {
    const CStrokePoint& end = stroke.points[size_t(last)];
    b.LastProgram(&stroke, &update, end.x, end.y, end.pressure);
    for (int i = 0; i < b.LuaSize(); ++i) changed.Add(&b.Lua(i).rect);
  }
  // Must follow all drawing, since only then is the changed rectangle complete.
  RecordShapeUndo(e, l, depth, changed, undoIndex, ev->undo);
  CDizovAct::LayerEdit(ev->View(), l, changed);
  // The view is refreshed in canvas coordinates, so the layer offset is added back.
  ev->view->AddDirty(changed.x + l->OfsX(), changed.y + l->OfsY(), changed.width, changed.height);
  ev->ClearDensityInBrush_Close(e, info);
  e->Edit();

  stroke.Clear();
  // The engine outlives this stroke; a leftover rectangle or first-draw state would carry over
  // into the next one.
  b.StrokeRect().SetNull();
  b.StrokeDirty().Clear();
  b.SetFirstDraw(true);
}

void EventFillBrush_Debug(CDizovEvent* ev, const std::vector<CVector2<double>>& path) {
  if (ev == nullptr || ev->busy || path.size() < 2) return;
  CDizovEngine* e = ev->Engine();
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  if (l == nullptr) return;
  if (l->Is32Bpp()) {
    std::vector<CVector2<double>> smooth;
    CCatmullRom::CreateStroke(path, smooth);
    for (const CVector2<double>& p : smooth) {
      // Off-layer points (and NaN) are dropped before they are turned into integers.
      if (!(p.x > -1 && p.x < l->Width() && p.y > -1 && p.y < l->Height())) continue;
      // The test above lets values just over -1 through, and truncation toward zero turns -0.5
      // into 0, so the indexes stay inside the layer.
      l->img32.PixelSet(int(p.x), int(p.y), TBpp32::FromValue(0xFF000000u));
    }
    l->OnUpdate();
  }
  CDizovAct::LayerEdit(ev->View(), l);
  e->Edit();
}

}  // namespace kelm::command
