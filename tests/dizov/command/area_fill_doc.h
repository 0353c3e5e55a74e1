// A document window's command context over a real canvas (view, undo ring, shared editing
// state and brush handler) with a chosen layer stack, for the area-fill commands, and the
// whole-image comparisons their tests make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/pixel_dump.h"

namespace kelm::area_fill_test {

// The image aliases and Paint of the other command tests.
using namespace command_test;
using Points = std::vector<CVector2<double>>;

struct AreaDoc {
  AreaDoc(int w, int h, const std::vector<engine_test::LayerPlan>& plan) {
    SetSLocale(SLOCALE_ENGLISH);
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(w, h, LAYER_32BPP, 72);
    canvas->OnResize(400, 300);
    ev = canvas->Event();
    e = canvas->Core();
    ev->view->Info()->SetZoom(1.0);
    ev->view->SetViewAt(0, 0, 0, 0);
    engine_test::BuildStack(*e, plan);
    e->UpdateCopy();
  }
  ~AreaDoc() { CDizovControl::g_symmShape = CDizovBrushSymmetry(); }

  CDizovUndo* Undo() { return canvas->Data()->undo; }
  CDizovControl& Control() { return *ev->control; }
  CDizovLayer* Active() { return e->ActiveLayer(); }
  void UndoOnce() {
    int kind = 0;
    CDizovUndoAct::Undo(e, ev->View(), Undo(), &kind);
  }
  void RedoOnce() {
    int kind = 0;
    CDizovUndoAct::Redo(e, ev->View(), Undo(), &kind);
  }
  // Every pixel of the active layer's image of its own depth (the 32-bit one of the kinds that
  // draw there), and of its mask.
  std::vector<uint64_t> LayerState() {
    CDizovLayer* l = Active();
    std::vector<uint64_t> all = l->Is64Bpp()   ? pixel_dump::Values(l->img64)
                                : l->Is16Bpp() ? pixel_dump::Values(l->img16)
                                : l->Is8Bpp()  ? pixel_dump::Values(l->img8)
                                : l->Is1Bpp()  ? pixel_dump::Values(l->img1)
                                               : pixel_dump::Values(l->img32);
    if (l->Mask() != nullptr) {
      const std::vector<uint64_t> m = pixel_dump::Values(l->Mask()->image);
      all.insert(all.end(), m.begin(), m.end());
    }
    return all;
  }

  // No caption: nothing was recorded and the layer is as before (false). Otherwise true once
  // exactly one step of that caption is recorded.
  bool OneStep(const char* caption, const std::vector<uint64_t>& before) {
    if (caption == nullptr) {
      EXPECT_EQ(Undo()->count, 0);
      EXPECT_EQ(LayerState(), before);
      return false;
    }
    EXPECT_EQ(Undo()->count, 1);
    if (Undo()->count != 1) return false;
    EXPECT_EQ(Undo()->NextUndo()->name, caption);
    return true;
  }
  // Undo gives the layer back as it was before, redo as it is now.
  void UndoRedoRoundTrip(const std::vector<uint64_t>& before) {
    const std::vector<uint64_t> after = LayerState();
    EXPECT_NE(after, before);
    UndoOnce();
    EXPECT_EQ(LayerState(), before);
    RedoOnce();
    EXPECT_EQ(LayerState(), after);
  }

  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
};

}  // namespace kelm::area_fill_test
