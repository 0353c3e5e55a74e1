// The active document a layers-window command works on, looked up afresh for every command:
// empty without an active document window.
#pragma once

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas.h"

struct TLayerTarget {
  TMDIChild* w = nullptr;
  kelm::CDizovEngine* e = nullptr;
  kelm::CDizovEvent* ev = nullptr;
  explicit operator bool() const { return e != nullptr; }
};

inline TLayerTarget LayerTarget() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr) return {};
  return {w, w->ac->Core(), w->ac->Event()};
}
