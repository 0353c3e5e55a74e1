// The document window's side of pointer input: the canvas router is attached to the canvas and
// calls back here for captions, refreshes and the wheel zoom; the cursor-inside state.
#include <QCursor>
#include <QGuiApplication>

#include <mutex>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/tablet.h"
#include "platform/canvas_input_qt.h"
#include "platform/view_widget.h"

void TMDIChild::RouteInput() {
  if (ac == nullptr) return;
  router_ = std::make_unique<velmio::CanvasInputQt>(Canvas, ac, thread);
  router_->onRefresh = [](int flags) {
    if (MainForm != nullptr) MainForm->FormUpdate(flags);
  };
  router_->onAfterPointer = [this] {
    UpdateCaption();
    CheckCursorInside();
    ScrollDebugLog(true);
  };
  router_->onCursor = [this](int cursor) { UpdateCursor(cursor); };
  // A key let go where the canvas could not hear it is let go as a release the canvas heard.
  router_->keyUp = [this](uint16_t vk) { FormKeyUp(this, vk, 0); };
  router_->onWorkerDone = [this](int flags, bool stroked) {
    WorkerDone(flags);
    StrokeDebugLog(stroked);
  };
  router_->onRelease = [this](int button, int x, int y) {
    DoPopup(button, x, y);
    if (button == 1) DoAddText(x, y);
    if (FormUndo != nullptr) FormUndo->UpdateControl();
    // With the worker the stroke is still being replayed: its diagnostics follow when it is done.
    if (thread == nullptr || !thread->Enabled()) StrokeDebugLog(true);
  };
  // The direct tablet road closes its strokes without a release of the mouse road.
  router_->onDoubleClick = [this] { DoEditTextVector(); };
  router_->onStrokeClosed = [this] { StrokeDebugLog(true); };
  router_->onPointerCanceled = [](const char* line) {
    if (FormUserDebug != nullptr) FormUserDebug->Add(line);
  };
  // Only a press with A held puts a floating layer move down first. Any other press leaves it,
  // and an open liquify edit, to the tool: ending them here made every liquify stroke its own
  // finished edit, which undo could not take apart stroke by stroke.
  router_->onBeforePress = [] {
    constexpr uint16_t kVkA = 0x41;
    if (MainForm != nullptr && kelm::IsKeydown(kVkA)) MainForm->EndFloatingLayerMove(true);
  };
  router_->onWheel = [this](int delta, double, double) {
    bool handled = false;
    wheelSum_ += delta;
    // Qt gives fractions of a notch on fine wheels and touch pads: one zoom step per whole notch.
    while (wheelSum_ >= 120) {
      wheelSum_ -= 120;
      FormMouseWheelUp(this, 0, 0, 0, handled);
    }
    while (wheelSum_ <= -120) {
      wheelSum_ += 120;
      FormMouseWheelDown(this, 0, 0, 0, handled);
    }
    return true;
  };
  // The frame's application hook routes pen and touch; without a frame the router does.
  if (MainForm != nullptr && MainForm->AppFilter) {
    router_->SetFrameRoutesPen(true);
    router_->SetPenContact(&MainForm->Stylus);
  }
  router_->Attach();
  // After the router, so that its press recorder sees the presses the router takes.
  BuildPopupMenus();
}

// ---- Pen and touch routing ----
int TMDIChild::OnMouseDown(double x, double y, double pressure, int id, int kind) {
  const int flags = router_ != nullptr ? router_->MouseDown(x, y, pressure, id, kind) : 0;
  UpdateCaption();
  return flags;
}

int TMDIChild::OnMouseMove(double x, double y, double pressure, int id, int kind) {
  UpdateBrushThreadCaption();
  const int flags = router_ != nullptr ? router_->MouseMove(x, y, pressure, id, kind) : 0;
  UpdateCaption();
  CheckCursorInside();
  return flags;
}

int TMDIChild::OnMouseUp(double x, double y, double pressure, int id, int kind) {
  const int flags = router_ != nullptr ? router_->MouseUp(x, y, pressure, id, kind) : 0;
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  return flags;
}

void TMDIChild::OnWintab(const QTabletEvent& event, double x, double y, double pressure, double altitude,
                         double azimuth) {
  if (router_ != nullptr) router_->TabletRoad(event, x, y, pressure, altitude, azimuth);
}

bool TMDIChild::WheelRefused() const {
  if (ac == nullptr || ac->Core() == nullptr || ac->Core()->Working()) return true;
  kelm::CDizovEvent* e = ac->Event();
  if (e != nullptr && e->Brush() != nullptr && e->Brush()->Drawing()) return true;
  if (e != nullptr && e->Mouse() != nullptr && e->Mouse()->MouseDown()) return true;
  if (FormProgress != nullptr && FormProgress->isVisible()) return true;
  return thread != nullptr && thread->Brushing();
}

static void Wheel(TMDIChild* w, int step) {
  if (w->WheelRefused()) return;
  if (kelm::AM()->system->wheelInvert) step = -step;
  w->ZoomInOut(!w->cursorInside, step);
  if (FormLayer != nullptr) {
    FormLayer->ClearLayerPreview();
    FormLayer->UpdateStatus();
  }
}

// Toward the user; a negative step zooms in.
void TMDIChild::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int, int, bool&) { Wheel(this, -120); }

void TMDIChild::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int, int, bool&) { Wheel(this, 120); }

void TMDIChild::CheckCursorInside() {
  if (ac == nullptr || ac->View() == nullptr) return;
  kelm::CDizovView* v = ac->View();
  const QPointF p = Canvas->ToDevice(Canvas->mapFromGlobal(QCursor::pos()));
  const kelm::NRECT area(2, 2, v->ClientWidth() - 4, v->ClientHeight() - 4);
  const bool inside = area.Inside(int(p.x()), int(p.y()));
  if (inside == cursorInside) return;
  const bool buttons = QGuiApplication::mouseButtons() != Qt::NoButton;
  kelm::CTablet* tablet = kelm::AM()->tablet;
  if (tablet != nullptr && !buttons) tablet->ClearCue();
  if (v->BrushCursorShowing() && !buttons) {
    v->UpdateView();
    CheckRepaint();
  }
  v->SetCursorInside(inside);
  cursorInside = inside;
}
