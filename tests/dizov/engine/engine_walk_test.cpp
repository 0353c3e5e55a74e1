// Seeded random walks of stack operations on documents of up to 1024 layers; after every step
// the stack rules hold and, after an activation, the tree caches equal what a walk by ID gives.
#include <random>
#include <string>

#include "dizov/engine/engine_animation.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

// The pass-through folders above a visible layer, nearest first, found by ID.
std::vector<int32_t> ThroughByID(const CDizovEngine& e, int i) {
  std::vector<int32_t> list;
  const CDizovLayer* l = e.LayerAt(i);
  if (l->IsFolder() || !e.LayerVisible(i)) return list;
  for (int k = e.FindLayerIndexByID(l->ParentID()); k >= 0;
       k = e.FindLayerIndexByID(e.LayerAt(k)->ParentID())) {
    if (e.LayerAt(k)->ModeThrough()) list.push_back(k);
  }
  return list;
}

void ExpectCachesFresh(const CDizovEngine& e) {
  for (int i = 0; i < e.LayerNum(); ++i) {
    EXPECT_EQ(e.LayerAt(i)->throughFolderCache, ThroughByID(e, i)) << "through list of " << i;
  }
}

class Walker {
 public:
  Walker(Doc& d, uint32_t seed) : doc(d), e(d.engine), rng(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Coin(int percent) { return Pick(100) < percent; }

  // One step; true when it ended with an activation.
  bool Step() {
    const int n = e.LayerNum();
    const int op = Pick(n < 8 ? 3 : 12);
    last = op;
    switch (op) {
      case 0:
      case 1:
      case 2: Add(); return false;
      // Duplicating a folder leaves the activation (and so the caches) as they were.
      case 3: return e.DuplicateLayer(nullptr) != nullptr;
      case 4: e.DuplicateLayerSelected(); return true;
      case 5:
        if (Coin(50)) {
          e.RemoveLayer(e.ActiveIndex());
        } else {
          e.RemoveLayerSelected();
        }
        return true;
      case 6: MoveActive(); return false;
      case 7:
        if (Coin(50)) {
          e.SetActive(Pick(n + 4) - 2);
        } else {
          e.SetActiveTo(Pick(n));
        }
        return true;
      case 8: e.AddSelected({Pick(n), Pick(n)}); return false;
      case 9: {
        const int f = Pick(n);
        if (e.LayerAt(f)->IsFolder()) e.CancelFolder(f);
        return e.LayerAt(f) != nullptr;
      }
      case 10: e.SetActiveSelected({Pick(n), Pick(n), Pick(n)}); return true;
      default: Add(); return false;
    }
  }

  void Add() {
    const bool relative = Coin(70), below = Coin(30);
    const int kind = Pick(6);
    lastAdd = kind * 100 + relative * 10 + below;
    switch (kind) {
      case 0: e.AddLayerFolder(nullptr, relative, below); break;
      case 1: e.AddLayer8(nullptr, relative, below, Pick(3)); break;
      case 2: e.AddLayer1(nullptr, relative, below); break;
      case 3: e.AddLayerText(nullptr, relative, below); break;
      default: e.AddLayer32(nullptr, relative, below); break;
    }
    // Folders are opened and closed as the user would.
    const int a = e.ActiveIndex();
    if (a >= 0 && Coin(20)) e.LayerAt(a)->SetOpenFolder(!e.LayerAt(a)->OpenFolder());
  }

  // The active layer moves one step within its own run of siblings, as the layer window's
  // up and down buttons do; its flag travels with it.
  void MoveActive() {
    const int a = e.ActiveIndex();
    const int t = a + (Coin(50) ? 1 : -1);
    const CDizovLayer* l = e.LayerAt(a);
    const CDizovLayer* o = e.LayerAt(t);
    if (l == nullptr || o == nullptr || l->IsFolder() || o->IsFolder()) return;
    if (l->ParentID() != o->ParentID()) return;
    const bool flag = e.Flag(a);
    e.layers.insert(t, a);
    EXPECT_EQ(e.Flag(t), flag);
    e.layers.select_adjust();
  }

  // The stack bottom to top as kind:id:parent, for failure messages.
  std::string Describe() const {
    std::string out = "op " + std::to_string(last) + " add " + std::to_string(lastAdd) + ":";
    for (int i = 0; i < e.LayerNum(); ++i) {
      const CDizovLayer* l = e.LayerAt(i);
      out += " " + std::to_string(int(l->Type())) + ":" + std::to_string(l->ID()) + ":" +
             std::to_string(l->ParentID()) + (l->OpenFolder() ? "" : "c");
    }
    return out;
  }

  int last = -1, lastAdd = -1;
  Doc& doc;
  CDizovEngine& e;
  std::mt19937 rng;
};

TEST(EngineRandomWalk, StackRulesHoldAfterEveryStep) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Doc d(8, 8);
    d.engine.Initialize(8, 8, LAYER_32BPP);
    if (seed == 3) d.engine.Animation()->SetEnabled(true);
    Walker w(d, seed);
    for (int step = 0; step < 200; ++step) {
      const bool activated = w.Step();
      if (!activated) d.engine.SetActive();
      ExpectSound(d.engine, true);
      ExpectCachesFresh(d.engine);
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "at step " << step << " " << w.Describe();
        return;
      }
    }
  }
}

TEST(EngineRandomWalk, FullStack) {
  Doc d(8, 8);
  d.engine.Initialize(8, 8, LAYER_32BPP);
  Walker w(d, 99);
  // A mixed tree first, then plain top-level layers appended straight into the stack (making a
  // layer is what costs here, under the sanitizers), then the engine's own adds and duplicates
  // up to the limit.
  for (int step = 0; step < 150; ++step) w.Step();
  for (int id = d.engine.MaxLayerID() + 1; d.engine.LayerNum() < 1000; ++id) {
    d.engine.layers.add(-1)->SetID(id);
  }
  d.engine.SetActive(0);
  int steps = 0;
  while (d.engine.LayerNum() < CDizovEngine::kMaxLayers && steps < 500) {
    ++steps;
    if (w.Coin(70)) {
      w.Add();
    } else {
      d.engine.AddSelected({w.Pick(d.engine.LayerNum())});
      if (d.engine.CanDuplicateLayer()) d.engine.DuplicateLayerSelected();
    }
  }
  ASSERT_EQ(d.engine.LayerNum(), CDizovEngine::kMaxLayers);
  d.engine.SetActive();
  ExpectSound(d.engine, true);
  ExpectCachesFresh(d.engine);
  // The capacity tests at the limit and one layer below it.
  EXPECT_FALSE(d.engine.CanAddLayer());
  EXPECT_EQ(d.engine.AddLayer32(nullptr, true, false), nullptr);
  EXPECT_EQ(d.engine.AddLayerFolder(nullptr, true, false), nullptr);
  EXPECT_EQ(d.engine.LayerNum(), CDizovEngine::kMaxLayers);
  int plain = 0;
  while (d.engine.LayerAt(plain)->IsFolder()) ++plain;
  d.engine.SetActive(plain);
  EXPECT_FALSE(d.engine.CanDuplicateLayer());
  EXPECT_EQ(d.engine.DuplicateLayer(nullptr), nullptr);
  EXPECT_FALSE(d.engine.CanAddVLP());
  d.engine.RemoveLayer(plain);
  plain = 0;
  while (d.engine.LayerAt(plain)->IsFolder()) ++plain;
  d.engine.SetActive(plain);
  EXPECT_TRUE(d.engine.CanDuplicateLayer());
  EXPECT_NE(d.engine.DuplicateLayer(nullptr), nullptr);
  for (int step = 0; step < 40; ++step) {
    const bool activated = w.Step();
    if (!activated) d.engine.SetActive();
    ExpectSound(d.engine, true);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "at step " << step;
  }
}

}  // namespace
}  // namespace kelm::engine_test
