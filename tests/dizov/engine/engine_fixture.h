// A document over its own settings bundle with English messages, and helpers that lay out a
// stack from a short description and check the stack's invariants.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"

namespace kelm::engine_test {

// One layer of a stack description: its kind and the stack index of its folder (-1 top level).
struct LayerPlan {
  TLayerType kind;
  int parent = -1;
};

// Layers bottom to top with IDs 10, 11, ...; the top one active and alone selected. The
// document keeps its size and loses its layers first.
inline void BuildStack(CDizovEngine& engine, const std::vector<LayerPlan>& plan) {
  engine.Initialize(engine.Width(), engine.Height());
  for (size_t i = 0; i < plan.size(); ++i) {
    int at = 0;
    CDizovLayer* l = engine.layers.add(&at);
    l->Initialize(plan[i].kind, engine.Width(), engine.Height(), &engine);
    if (plan[i].kind == LAYER_FOLDER) l->SetMode(BLEND_THROUGH);
    l->SetID(int(i) + 10);
    l->SetName(L"L" + std::to_wstring(i));
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].parent >= 0) engine.LayerAt(int(i))->SetParentID(plan[i].parent + 10);
  }
  engine.SetActive(int(plan.size()) - 1);
}

struct Doc {
  explicit Doc(int w = 300, int h = 200) : engine(param) {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(w, h);
  }

  void Build(const std::vector<LayerPlan>& plan) { BuildStack(engine, plan); }
  static int IdOf(int index) { return index + 10; }
  CDizovLayer* L(int i) { return engine.LayerAt(i); }
  std::vector<int> Flags() const {
    std::vector<int> f;
    for (int i = 0; i < engine.LayerNum(); ++i) f.push_back(engine.Flag(i) ? 1 : 0);
    return f;
  }
  // The kinds bottom to top.
  std::vector<int> Kinds() {
    std::vector<int> k;
    for (int i = 0; i < engine.LayerNum(); ++i) k.push_back(int(L(i)->Type()));
    return k;
  }

  CDizovEngineParam param;
  CDizovEngine engine;
};

// The stack rules every operation keeps; the cache comparison is valid after an activation.
inline void ExpectSound(CDizovEngine& e, bool cachesFresh) {
  const int n = e.LayerNum();
  ASSERT_EQ(e.layers.sel.num, n) << "one flag per layer";
  if (n > 0) {
    EXPECT_TRUE(e.Flag(e.ActiveIndex())) << "the active layer is selected";
  }
  std::set<int> ids;
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(ids.insert(e.LayerAt(i)->ID()).second) << "duplicate ID at " << i;
  }
  for (int i = 0; i < n; ++i) {
    const CDizovLayer* l = e.LayerAt(i);
    if (l->NoParent()) continue;
    const CDizovLayer* p = e.FindLayerByID(l->ParentID());
    ASSERT_NE(p, nullptr) << "parent of " << i;
    EXPECT_TRUE(p->IsFolder()) << "parent of " << i;
  }
  EXPECT_TRUE(e.CheckLayerRelation()) << "every folder's members lie directly below it";
  if (!cachesFresh) return;
  for (int i = 0; i < n; ++i) {
    const CDizovLayer* l = e.LayerAt(i);
    EXPECT_EQ(l->ParentIndex(), e.FindLayerIndexByID(l->ParentID())) << "parent index of " << i;
  }
}

}  // namespace kelm::engine_test
