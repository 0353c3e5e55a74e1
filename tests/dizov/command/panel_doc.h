// A document window (manager, canvas, command context) with a layer stack from a plan, for the
// panel division and path pick tests: the geometry of every frame object and frame material, and
// undo and redo of the newest step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/undo_snapshot.h"

namespace kelm::panel_test {

// Everything a split changes: the document snapshot, and per layer each object's kind, rectangle,
// line width, points and selection flag and each material's kind, corners, points, width and colour.
struct PanelState {
  undo_snapshot::Snap snap;
  std::vector<double> geometry;
  bool operator==(const PanelState& o) const { return snap == o.snap && geometry == o.geometry; }
};

inline PanelState TakePanels(const CDizovEngine& e) {
  PanelState s{undo_snapshot::Take(e), {}};
  auto put = [&s](std::initializer_list<double> v) { s.geometry.insert(s.geometry.end(), v); };
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayer& l = *e.LayerAt(i);
    const CDizovLayerVector& v = l.Vector();
    put({-1.0, double(v.Num())});
    for (int k = 0; k < v.Num(); ++k) {
      const CDizovVector& o = *v.Object(k);
      put({double(o.prop.type), double(o.rect.x), double(o.rect.y), double(o.rect.width), double(o.rect.height),
           double(o.prop.lineWidth), double(o.points.size()), double(v.Selected(k)), double(o.prop.name.size())});
      for (const CVector2<double>& p : o.points) put({p.x, p.y});
    }
    const CDizovLayerOverlay& ov = l.Overlay();
    put({-2.0, double(ov.Count())});
    for (int k = 0; k < ov.Count(); ++k) {
      const CDizovLayerOverlayData& m = *ov.Material(k);
      put({double(m.type), m.x0, m.y0, m.x1, m.y1, double(m.fw), double(m.color.Value()), double(m.points.size())});
      for (const CVector2<double>& p : m.points) put({p.x, p.y});
    }
  }
  return s;
}

// The 32-bit image of a layer read at canvas positions (0, 0) .. (w, h) through its offset.
inline std::vector<uint32_t> CanvasPixels32(const CDizovLayer& l, int w, int h) {
  std::vector<uint32_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(l.img32.PixelGet(x - l.OfsX(), y - l.OfsY()).Value());
  return v;
}

struct PanelDoc {
  PanelDoc(int w, int h, const std::vector<engine_test::LayerPlan>& plan, int dpi = 72) {
    SetSLocale(SLOCALE_ENGLISH);
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(w, h, LAYER_32BPP, dpi);
    ev = canvas->Event();
    e = canvas->Core();
    engine_test::BuildStack(*e, plan);
  }
  CDizovControl& Control() { return *e->control; }
  CDizovSystem& System() { return *e->system; }
  CDizovLayer* Active() { return e->ActiveLayer(); }
  CDizovLayerVector::TList& Objects() { return Active()->Vector().List(); }
  CDizovLayerOverlay& Overlay() { return Active()->Overlay(); }
  int Steps() const { return ev->undo->count; }
  std::string LastCaption() {
    const CUndoData* u = ev->undo->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  void UndoStep() {
    int kind = 0;
    CDizovUndoAct::Undo(e, ev->View(), ev->undo, &kind);
  }
  void RedoStep() {
    int kind = 0;
    CDizovUndoAct::Redo(e, ev->View(), ev->undo, &kind);
  }

  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
};

}  // namespace kelm::panel_test
