// The controller's side of the screen: blitting the view's dirty regions to the window, the
// process-wide overlay commands drawn into the auxiliary image, the marching ants and the client
// positions of a floating transform's handles.
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/draw_line_ellipse.h"
#include "kelm/image/img_view.h"
#include "kelm/image/view_draw.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

// Carries the view's dirty regions to the window through one display function shared by the
// process, and adds the marching ants, the queued overlay shapes and the handle positions of a
// floating transform. NeedRepaint reports what is pending, Win32Repaint sends it and leaves the
// list as it was, and Win32CheckRepaint also clears it. Access to the dirty list here goes through
// the view's DirtyLock.
std::atomic<CorvanCanvas::TWindowDisplay> gWindowDisplay{nullptr};
// Shared by every canvas; only the UI thread's ants timer advances it.
int gAntsPhase = 0;

void Display(void* window, CImageViewWin32* image, const NRECT& r) {
  // Loaded once, so the null test and the call use the same pointer even if SetWindowDisplay swaps
  // it in between.
  const CorvanCanvas::TWindowDisplay display = gWindowDisplay.load();
  if (display != nullptr && image != nullptr && r.width > 0 && r.height > 0) display(window, image, r);
}

}  // namespace

CorvanCanvas::TWindowDisplay CorvanCanvas::SetWindowDisplay(TWindowDisplay display) {
  // Returns the previous function, so a caller can put it back later. Passing null stops the
  // output, while Win32Repaint goes on returning its rectangles.
  return gWindowDisplay.exchange(display);
}

// ---- Marching ants ----

int CorvanCanvas::OnAnts() { return OnAnts(++gAntsPhase); }

int CorvanCanvas::OnAnts(int phase) {
  if (event == nullptr) return 0;
  CDizovEngine* e = data->engine;
  const CDizovEventMouse* mouse = event->mouse;
  const bool quiet = touches.size() < 2 && !mouse->MouseDown() && !e->Working() && !event->busy &&
                     mouse->HandModeNone() && event->keys.NoKeydown() && !Brushing() &&
                     !e->align->CurveDragging();
  // A select tool keeps the ants moving even during input or work; with other tools they wait
  // until everything is quiet.
  if (!quiet && !e->tool->IsSelect()) return 0;
  // Rounds to the nearest pixel with halves going up: 2.5 becomes 3 and -2.5 becomes -2. A bare
  // cast would cut toward zero instead.
  int dx = int(std::floor(event->SelectMoveX() + 0.5));
  int dy = int(std::floor(event->SelectMoveY() + 0.5));
  const CDizovViewFloating* f = view->Floating();
  if (f != nullptr && f->TypeRotZoom() && f->MovePart()) {
    dx += int(f->TransformOfsX_Align());
    dy += int(f->TransformOfsY_Align());
  }
  return view->Event()->OnAnts(phase, dx, dy, !mouse->HandEnabled()) ? 1 : 0;
}

// ---- Transform handles ----

namespace {

// Appends to points without clearing it, so a caller that reuses the vector must empty it first.
void ToClient(const CDizovView* view, const std::vector<CVector2<double>>& in,
              std::vector<CVector2<double>>& points) {
  for (const CVector2<double>& p : in) {
    CVector2<double> c;
    view->ImageToClient(p.x, p.y, &c.x, &c.y);
    points.push_back(c);
  }
}

// Folds a null view, no floating part and a part outside transform mode into one null result. A
// non-null result therefore also proves the view usable for ToClient.
const CDizovViewFloating* Transform(const CDizovView* view) {
  const CDizovViewFloating* f = view != nullptr ? view->Floating() : nullptr;
  return f != nullptr && f->TransformMode() ? f : nullptr;
}

}  // namespace

bool CorvanCanvas::GetTransformAnchorRotate(std::vector<CVector2<double>>& points) const {
  const CDizovViewFloating* f = Transform(view);
  if (f == nullptr || !f->TypeRotZoom()) return false;
  std::vector<CVector2<double>> anchors;
  f->GetTransformAnchor8(anchors);
  ToClient(view, anchors, points);
  return true;
}

bool CorvanCanvas::GetTransformAnchorFree(std::vector<CVector2<double>>& points) const {
  const CDizovViewFloating* f = Transform(view);
  if (f == nullptr || !f->TypeFree()) return false;
  std::vector<CVector2<double>> corners;
  for (int k = 0; k < 4; ++k) corners.push_back(*f->FreeV(k));
  ToClient(view, corners, points);
  return true;
}

bool CorvanCanvas::GetTransformAnchorMesh(std::vector<CVector2<double>>& points) const {
  const CDizovViewFloating* f = Transform(view);
  if (f == nullptr || !f->TypeMesh()) return false;
  const int w = f->state.meshW, h = f->state.meshH;
  // An incomplete grid still returns true, since the type matches, but adds no points: a 3 by 3
  // mesh with 8 stored entries stops here before Mesh is called.
  if (w <= 0 || h <= 0 || f->state.mesh.size() < size_t(w) * size_t(h)) return true;
  std::vector<CVector2<double>> mesh;
  for (int i = 0; i < w; ++i) {
    // The second index runs fastest, so point (i, j) is added at i * h + j; in a 4 by 3 mesh, (2,
    // 1) comes at 7.
    for (int j = 0; j < h; ++j) mesh.push_back(*f->Mesh(i, j));
  }
  ToClient(view, mesh, points);
  return true;
}

// ---- Repaint ----

bool CorvanCanvas::NeedRepaint(NRECT* rect) { return NeedRepaint(rect, false); }

bool CorvanCanvas::NeedRepaint(NRECT* rect, bool clear) {
  if (view == nullptr) return false;
  std::lock_guard<std::mutex> hold(view->DirtyLock());
  CImageViewDirty& dirty = view->Dirty();
  // With nothing pending, rect keeps the caller's value, so it may be read only after a true
  // result.
  if (dirty.Size() == 0) return false;
  NRECT bound;
  for (size_t i = 0; i < dirty.Size(); ++i) {
    const NRECT r = dirty.Rect(dirty.GetRegion(i)->view);
    bound.Add(&r);
  }
  if (rect != nullptr) *rect = bound;
  // Cleared under the same lock that covered the reading, so a region marked meanwhile by another
  // holder of the lock isn't dropped unseen.
  if (clear) dirty.Clear();
  return true;
}

NRECT CorvanCanvas::Win32Repaint(void* window, uint64_t* regions, uint64_t* rects) {
  if (regions != nullptr) *regions = 0;
  if (rects != nullptr) *rects = 0;
  NRECT out;
  if (view == nullptr) return out;
  // Held while Display runs. A display function must not come back into NeedRepaint or
  // Win32Repaint for this view, because std::mutex can't be locked twice by one thread.
  std::lock_guard<std::mutex> hold(view->DirtyLock());
  CImageViewDirty& dirty = view->Dirty();
  if (regions != nullptr) *regions = dirty.Size();
  if (dirty.Size() == 0) return out;
  if (CDizov::UpdateDirty() && Brushing()) {
    // During a stroke only the cells that changed go to the window.
    std::vector<NRECT> list;
    for (size_t i = 0; i < dirty.Size(); ++i) {
      CImageViewDirty::Region* region = dirty.GetRegion(i);
      list.clear();
      region->dirty.GetRectsMin(list);
      if (rects != nullptr) *rects = list.size();
      for (const NRECT& r : list) {
        Display(window, region->view, r);
        out.Add(&r);
      }
    }
    return out;
  }
  for (size_t i = 0; i < dirty.Size(); ++i) {
    const NRECT r = dirty.Rect(dirty.GetRegion(i)->view);
    out.Add(&r);
  }
  // Outside a stroke a single bounding rectangle is sent: 10 by 10 regions at (0, 0) and (90, 90)
  // go out as one of 100 by 100.
  Display(window, dirty.View(), out);
  return out;
}

NRECT CorvanCanvas::Win32CheckRepaint(void* window, uint64_t* regions, uint64_t* rects) {
  const NRECT r = Win32Repaint(window, regions, rects);
  if (view != nullptr) {
    std::lock_guard<std::mutex> hold(view->DirtyLock());
    view->Dirty().Clear();
  }
  return r;
}

// ---- Overlay commands ----

int CorvanCanvas::Win32DrawLines(void*, bool force) {
  CViewDrawCommand* commands = ViewDrawCommand();
  const int queued = int(commands->Size());
  // Without a view the queue is left uncleared, so its commands remain for a later call.
  if (view == nullptr) return queued;
  CImage32* image = view->ViewAux();
  // With force set, the update and the merge run even for an empty queue.
  if (force || queued != 0) view->UpdateAux();
  if (image != nullptr) {
    for (const CViewDrawCommand::Line& l : commands->lines) {
      DrawLine(image, l.x0, l.y0, l.x1, l.y1, l.color, 255);
    }
    for (const CViewDrawCommand::Ellipse& el : commands->ellipses) {
      // Turns two opposite corners into a centre and radii: x0 = 10 and x1 = 30 give centre 20 and
      // radius 10. The abs calls let the corners come in either order.
      DrawLineEllipse(image, (el.x0 + el.x1) / 2, (el.y0 + el.y1) / 2, std::abs(el.x0 - el.x1) / 2,
                      std::abs(el.y0 - el.y1) / 2, el.color, 255);
    }
    for (const CViewDrawCommand::Pixel& p : commands->pixels) image->PixelSet(p.x, p.y, p.color);
  }
  if (force || queued != 0) view->MergeView();
  // Called while the queue still holds its commands; Clear has to stay after it.
  ViewDrawCommandPush();
  commands->Clear();
  return queued;
}

}  // namespace kelm
