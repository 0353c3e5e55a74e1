// A document for the layer-stack command tests: a stack from a plan with distinct pixels in every
// raster layer, selection helpers, and a state that covers what the commands change (order, ids,
// parents, every property, pixels, masks, the active layer), with undo and redo one step.
#pragma once

#include <string>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/undo/undo_act.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/undo/undo_snapshot.h"

namespace kelm::command_test {

struct StackExtra {
  bool draft, referenced, maskLinked, folderOpen;
  int op;
  uint32_t uiColor;
  bool operator==(const StackExtra&) const = default;
};

struct StackState {
  undo_snapshot::Snap snap;
  std::vector<StackExtra> extra;
  int active = -1;  // shown, not compared: undo and redo may leave another layer active
  bool operator==(const StackState& o) const { return snap == o.snap && extra == o.extra; }
  std::string Describe() const { return "active " + std::to_string(active) + "\n" + snap.Describe(); }
};

inline StackState TakeStack(const CDizovEngine& e) {
  StackState s{undo_snapshot::Take(e), {}, e.ActiveIndex()};
  for (int i = 0; i < e.LayerNum(); ++i) {
    const CDizovLayerProp& p = e.LayerAt(i)->Prop();
    s.extra.push_back({p.draft, p.referenced, p.maskLinked, p.folderOpen, int(p.op), p.uiColor.Value()});
  }
  return s;
}

struct StackDoc : CommandDoc {
  StackDoc(int w, int h, const std::vector<engine_test::LayerPlan>& plan) : CommandDoc(w, h, plan) {
    // Each raster layer holds its own half-transparent rectangle, so that moves and merges show.
    for (int i = 0; i < engine.LayerNum(); ++i) {
      CDizovLayer* l = engine.LayerAt(i);
      const NRECT r((i * 7) % (w - 8), (i * 5) % (h - 8), 8 + i % 5, 6 + i % 3);
      if (l->Is32Bpp()) Paint(l->img32, r, C32(0x80000000u | uint32_t(0x102030 * (i + 1) & 0xFFFFFF)));
      if (l->Is64Bpp()) Paint(l->img64, r, TBpp64::FromValue(0x8000400030002000ull + uint64_t(i)));
      if (l->Is8Bpp()) Paint(l->img8, r, TBpp8{uint8_t(40 + i * 9)});
      if (l->Is16Bpp()) Paint(l->img16, r, TBpp16{uint16_t(4000 + i * 90)});
      if (l->Is1Bpp()) Paint(l->img1, r, TBpp1{1});
    }
    engine.SetActive(engine.LayerNum() - 1);
  }
  // active becomes the active layer; the others are selected beside it.
  void Select(int active, const std::vector<int>& others = {}) {
    engine.SetActive(active);
    engine.AddSelected(others);
  }
  int Steps() const { return undo.count; }
  const CUndoData* LastStep() { return undo.NextUndo(); }
  void UndoStep() {
    int kind = 0;
    CDizovUndoAct::Undo(&engine, &view, &undo, &kind);
  }
  void RedoStep() {
    int kind = 0;
    CDizovUndoAct::Redo(&engine, &view, &undo, &kind);
  }
  std::vector<int> Ids() const {
    std::vector<int> v;
    for (int i = 0; i < engine.LayerNum(); ++i) v.push_back(engine.LayerAt(i)->ID());
    return v;
  }
  std::vector<int> Parents() const {
    std::vector<int> v;
    for (int i = 0; i < engine.LayerNum(); ++i) v.push_back(engine.LayerAt(i)->ParentID());
    return v;
  }
};

}  // namespace kelm::command_test
