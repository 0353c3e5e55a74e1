// A document window's worth of state for the layer list tests: the manager, a canvas with its
// engine, view, undo ring and command context, a stack laid out from a plan, the panel sized to
// it, and held modifier keys answered through the key hook.
//
// The standard stack, bottom to top (rows at scale 1.0 are 40 pixels, row 0 at the top):
//   abs 0  L0  32-bit                       row 6
//   abs 1  L1  8-bit, clipping onto L0      row 5 (indent 10)
//   abs 2  L2  32-bit in F4                 row 4 (indent 20)
//   abs 3  L3  32-bit in F4, with a mask    row 3 (indent 20)
//   abs 4  F4  open folder                  row 2
//   abs 5  L5  32-bit in F6                 (hidden: F6 is closed)
//   abs 6  F6  closed folder                row 1
//   abs 7  L7  32-bit, active               row 0
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm::layer_list_test {

enum : int { kShift = 1, kCtrl = 2, kAlt = 4 };

inline int gLayerListKeys = 0;

inline bool LayerListKeyDown(uint16_t vk) {
  return (vk == 0x10 && (gLayerListKeys & kShift) != 0) || (vk == 0x11 && (gLayerListKeys & kCtrl) != 0) ||
         (vk == 0x12 && (gLayerListKeys & kAlt) != 0);
}

// The modifiers held for one scope.
struct LayerListHeld {
  int old = gLayerListKeys;
  explicit LayerListHeld(int keys) { gLayerListKeys = keys; }
  ~LayerListHeld() { gLayerListKeys = old; }
};

inline std::vector<engine_test::LayerPlan> LayerListPlan() {
  return {{LAYER_32BPP, -1}, {LAYER_8BPP, -1}, {LAYER_32BPP, 4}, {LAYER_32BPP, 4},
          {LAYER_FOLDER, -1}, {LAYER_32BPP, 6}, {LAYER_FOLDER, -1}, {LAYER_32BPP, -1}};
}

struct LayerListDoc {
  explicit LayerListDoc(const std::vector<engine_test::LayerPlan>& plan = LayerListPlan(), int width = 230,
                        int height = 400) {
    SetSLocale(SLOCALE_ENGLISH);
    saved = GetSysHooks();
    TSysHooks h = saved;
    h.isKeyDown = &LayerListKeyDown;
    SetSysHooks(h);
    gLayerListKeys = 0;
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(64, 48, 72);
    ev = canvas->Event();
    view = ev->view;
    e = canvas->Core();
    engine_test::BuildStack(*e, plan);
    if (plan.size() == LayerListPlan().size()) {
      e->LayerAt(1)->SetClipping(true);
      e->LayerAt(3)->CreateMask();
      e->LayerAt(6)->SetOpenFolder(false);
    }
    for (int i = 0; i < e->LayerNum(); ++i) {
      e->LayerAt(i)->SetNew(false);
      e->LayerAt(i)->UpdateThumb();
    }
    e->SetActive(e->LayerNum() - 1);
    panel.OnResize(view, width, height);
  }
  ~LayerListDoc() {
    SetSysHooks(saved);
    gLayerListKeys = 0;
  }
  LayerListDoc(const LayerListDoc&) = delete;
  LayerListDoc& operator=(const LayerListDoc&) = delete;

  CDizovLayer* L(int i) { return e->LayerAt(i); }
  int Move(int x, int y) { return panel.OnMouseMove(view, x, y); }
  // As the host does: a move to the press point first.
  int Press(int x, int y, TButtonType button = BUTTON_LEFT) {
    Move(x, y);
    return panel.OnMouseDown({}, ev, x, y, button, &out);
  }
  int Release(int x, int y, TButtonType button = BUTTON_LEFT) {
    Move(x, y);
    return panel.OnMouseUp(ev, x, y, button, &out);
  }
  int Steps() const { return ev->undo->count; }
  std::string LastStep() {
    const CUndoData* u = ev->undo->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  std::vector<int> Ids() const {
    std::vector<int> v;
    for (int i = 0; i < e->LayerNum(); ++i) v.push_back(e->LayerAt(i)->ID());
    return v;
  }
  std::vector<int> Parents() const {
    std::vector<int> v;
    for (int i = 0; i < e->LayerNum(); ++i) v.push_back(e->LayerAt(i)->ParentID());
    return v;
  }
  std::vector<bool> Visibles() const {
    std::vector<bool> v;
    for (int i = 0; i < e->LayerNum(); ++i) v.push_back(e->LayerAt(i)->Visible());
    return v;
  }

  TSysHooks saved;
  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovView* view = nullptr;
  CDizovEngine* e = nullptr;
  CDizovViewLayer panel;
  CDizovViewLayerEvent out;
};

}  // namespace kelm::layer_list_test
