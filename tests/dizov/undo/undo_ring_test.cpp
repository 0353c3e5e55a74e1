#include "dizov/undo/undo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/undo/engine_packed.h"
#include "kelm/base/dirty_rect.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/model/layer_test_util.h"
#include "tests/support/memcheck.h"

// Allocation failure on request: this test binary replaces the global allocation functions so
// that a test can make a large allocation fail, as a full address space would. Only blocks of
// at least 16 KiB fail (pixel and pack blocks), the ones that run out first.
namespace {
thread_local long gFailIn = 0;  // 0: never; n: the n-th large allocation from now throws
constexpr std::size_t kLargeBlock = 16384;

// Valgrind puts its own allocation functions in place of the program's, so no failure can be
// injected under it; the release and sanitizer runs check these paths.
#define SKIP_WITHOUT_INJECTED_FAILURES()                                                   \
  if (kelm::testing_memcheck::UnderMemcheck())                                             \
  GTEST_SKIP() << "valgrind replaces the allocation functions that inject the failure"

// Out of line, so that the compiler does not pair the malloc and free across the operators.
[[gnu::noinline]] void* Allocate(std::size_t n) {
  if (n >= kLargeBlock && gFailIn > 0 && --gFailIn == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* AllocateOrNull(std::size_t n) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrNull(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace kelm {
namespace {

using engine_test::Doc;
using UndoRingTile32 = CDizovUndo::Tile32;
constexpr int64_t kTileBytes = 65536;
constexpr int64_t kMiB = 1 << 20;

// A 32-bit image with the given number of allocated tiles (a material of that many bytes / 64K).
std::unique_ptr<UndoRingTile32> MaterialOfTiles(int tiles) {
  auto img = std::make_unique<UndoRingTile32>();
  img->Resize(128 * 64, 128 * (tiles / 64 + 1));
  for (int i = 0; i < tiles; ++i) img->TileAlloc(i % 64, i / 64);
  return img;
}

// The state a ring is expected to be in, built from plain list operations.
struct ListModel {
  struct Step {
    int id;
    int64_t size;      // the undo record's bytes
    bool undone;       // whether a redo record (a copy of the material) exists
  };
  std::deque<Step> held;  // oldest first
  int undone = 0;         // newest steps undone, not redone
  int position = 0;
  int changeCount = 0;
  uint64_t serial = 1;

  int64_t StepSize(const Step& s) const { return s.undone ? 2 * s.size : s.size; }

  // Whether the cut dropped a step.
  bool Push(int id, int64_t size) {
    position = ((position - undone) % 128 + 128) % 128;
    for (; undone > 0; --undone) held.pop_back();
    held.push_back({id, size, false});
    if (held.size() > 128) held.pop_front();
    position = (position + 1) % 128;
    ++serial;
    // The newest steps whose sizes stay within 64 MiB; always the newest one.
    int64_t sum = 0;
    bool cut = false;
    for (int k = 0; k < int(held.size()); ++k) {
      sum += StepSize(held[held.size() - 1 - size_t(k)]);
      if (sum > CDizovUndo::kCutSize) {
        cut = int(held.size()) > (k == 0 ? 1 : k);
        while (int(held.size()) > (k == 0 ? 1 : k)) held.pop_front();
        break;
      }
    }
    ++changeCount;
    return cut;
  }
  bool Undo() {
    if (undone == int(held.size())) return false;
    ++undone;
    held[held.size() - size_t(undone)].undone = true;
    --changeCount;
    ++serial;
    return true;
  }
  bool Redo() {
    if (undone == 0) return false;
    --undone;
    ++changeCount;
    ++serial;
    return true;
  }
};

int Slot(int s) { return ((s % 128) + 128) % 128; }

void ExpectRingMatches(CDizovUndo& ring, const ListModel& m) {
  ASSERT_EQ(ring.count, int(m.held.size()));
  ASSERT_EQ(ring.redoOffset, -m.undone);
  ASSERT_EQ(ring.position, m.position);
  ASSERT_EQ(ring.changeCount, m.changeCount);
  ASSERT_EQ(ring.serial, m.serial);
  ASSERT_EQ(ring.CanUndo(), m.undone < int(m.held.size()));
  ASSERT_EQ(ring.CanRedo(), m.undone > 0);
  // Every reachable record names its step: the steps to undo newest first, then those to redo.
  const int n = int(m.held.size());
  for (int k = 0; k < n; ++k) {
    const ListModel::Step& s = m.held[size_t(n - 1 - k)];
    const int slot = Slot(ring.position - 1 - k);
    const CUndoData* u = ring.DataUndo(slot);
    ASSERT_EQ(u->type, UNDO_MAT_ADD) << "step " << k;
    ASSERT_EQ(u->index, s.id) << "step " << k;
    ASSERT_EQ(u->name, "s" + std::to_string(s.id));
    ASSERT_EQ(u->Size(), s.size);
    const CUndoData* r = ring.DataRedo(slot);
    if (s.undone) {
      ASSERT_EQ(r->type, UNDO_MAT_ADD);
      ASSERT_EQ(r->index, s.id);
      ASSERT_EQ(r->Size(), s.size) << "the redo record owns its own copy";
    } else {
      ASSERT_EQ(r->type, UNDO_NONE);
    }
  }
  if (m.undone < n) {
    ASSERT_EQ(ring.NextUndo()->index, m.held[size_t(n - 1 - m.undone)].id);
  } else {
    ASSERT_EQ(ring.NextUndo(), nullptr);
  }
  if (m.undone > 0) {
    ASSERT_EQ(ring.NextRedo()->index, m.held[size_t(n - m.undone)].id);
  } else {
    ASSERT_EQ(ring.NextRedo(), nullptr);
  }
}

// A seeded random run of pushes of random sizes, undos and redos, checked after every step
// against the list model: counters, reachable records and the memory rule.
TEST(UndoRing, FollowsListModel) {
  Doc doc(256, 256);
  doc.Build({{LAYER_32BPP}});
  CDizovUndo ring(&doc.engine);
  ListModel model;
  // Sizes from nothing to 24 MiB: enough to cross the 64 MiB cap every few pushes.
  const int kTiles[] = {0, 0, 1, 3, 16, 64, 160, 384};
  std::vector<std::unique_ptr<UndoRingTile32>> materials;
  for (int t : kTiles) materials.push_back(MaterialOfTiles(t));
  std::mt19937 rng(20261214);
  int nextId = 1;
  bool cut = false, wrapped = false;
  for (int op = 0; op < 700; ++op) {
    SCOPED_TRACE(op);
    const unsigned pick = rng() % 10;
    if (pick < 5) {
      // Small steps first, so that the ring fills its 128 slots; then every size.
      const size_t m = rng() % std::size(kTiles);
      const size_t which = op < 300 || rng() % 3 != 0 ? m % 4 : m;
      const int id = nextId++;
      ring.PushUndoMatAdd(*doc.L(0), id, *materials[which], "s" + std::to_string(id));
      cut = model.Push(id, int64_t(kTiles[which]) * kTileBytes) || cut;
      // The memory rule: the held steps fit under the cap, or only the newest is held.
      int64_t held = 0;
      for (int k = 0; k < ring.count; ++k) {
        const int slot = Slot(ring.position - 1 - k);
        held += ring.DataUndo(slot)->Size() + ring.DataRedo(slot)->Size();
      }
      ASSERT_TRUE(held <= CDizovUndo::kCutSize || ring.count == 1) << held;
    } else if (pick < 8) {
      CUndoData* u = ring.PopUndo(doc.engine);
      ASSERT_EQ(u != nullptr, model.Undo());
    } else {
      CUndoData* r = ring.PopRedo();
      ASSERT_EQ(r != nullptr, model.Redo());
    }
    wrapped = wrapped || ring.count == 128;
    ASSERT_NO_FATAL_FAILURE(ExpectRingMatches(ring, model));
  }
  EXPECT_TRUE(cut) << "the run must cross the cap";
  EXPECT_TRUE(wrapped) << "the run must fill all 128 slots";
  // Size sums all 256 records, the unreachable ones included.
  int64_t all = 0;
  for (int i = 0; i < 128; ++i) all += ring.DataUndo(i)->Size() + ring.DataRedo(i)->Size();
  EXPECT_EQ(ring.Size(), all);
}

// Bytes a record demonstrably owns: its packs' contents and its material tiles.
int64_t OwnedAtLeast(const CUndoData& d) {
  int64_t n = 0;
  auto pack = [&](const auto& p) {
    if (p != nullptr) n += p->ByteCount();
  };
  pack(d.pack64), pack(d.pack32), pack(d.pack16), pack(d.pack8), pack(d.pack1);
  if (d.material != nullptr) {
    for (int i = 0; i < d.material->Count(); ++i) n += d.material->TileAt(i) ? kTileBytes : 0;
  }
  return n;
}

// Mixed large steps of image, mask, layer and layer-list kinds: after every push the held steps
// fit under the cap (or only one is held), and every record counts at least what it owns, the
// mask packs included.
TEST(UndoRing, MemoryRuleOverMixedKinds) {
  Doc doc(512, 512);
  doc.Build({{LAYER_32BPP}, {LAYER_64BPP}});
  std::mt19937 rng(77);
  CDizovLayer& l32 = *doc.L(0);
  CDizovLayer& l64 = *doc.L(1);
  layer_test::PaintRect(l32.img32, NRECT(0, 0, 512, 512), rng, false);
  layer_test::PaintRect(l64.img64, NRECT(0, 0, 512, 512), rng, false);
  ASSERT_NE(l64.CreateMask(512, 512, CDizovLayerProp::OP_MASK), nullptr);
  layer_test::PaintRect(l64.Mask()->image, NRECT(0, 0, 512, 512), rng, false);
  // Noise does not compress: a whole 64-bit layer with its mask owns at least its raw bytes.
  constexpr int64_t kLayer64Bytes = 512 * 512 * (8 + 2);
  CDizovUndo ring(&doc.engine);
  ring.SetCompress(0);
  bool cut = false;
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    const int x = int(rng() % 450), y = int(rng() % 450);
    const NRECT r(x, y, 1 + int(rng() % 350), 1 + int(rng() % 350));
    switch (rng() % 6) {
      case 0: ring.PushUndoRect(l32.img32, r, 0, "r32"); break;
      case 1: ring.PushUndoRect(l64.img64, r, 1, "r64"); break;
      case 2: ring.PushUndoMaskRect(l64.Mask()->image, r, 1, "mask"); break;
      case 3: ring.PushUndoLayerRemoveLM(l64, 1, "Remove Mask"); break;
      case 4:
        ring.PushUndoLayer(l64, 1, "layer");
        EXPECT_GE(ring.NextUndo()->Size(), kLayer64Bytes);
        break;
      default:
        ASSERT_TRUE(ring.PushUndoLayerIndex(doc.engine, {1, 0}, false, "list"));
        EXPECT_GE(ring.NextUndo()->Size(), kLayer64Bytes + 512 * 512 * 4);
        break;
    }
    if (rng() % 4 == 0) {
      ASSERT_NE(ring.PopUndo(doc.engine), nullptr);
    }
    int64_t held = 0;
    for (int k = 0; k < ring.count; ++k) {
      const int slot = Slot(ring.position - 1 - k);
      for (const CUndoData* d : {ring.DataUndo(slot), ring.DataRedo(slot)}) {
        held += d->Size();
        ASSERT_GE(d->Size(), OwnedAtLeast(*d)) << d->TypeString();
      }
    }
    // The pop may add a redo record after the cut; the rule holds at every push.
    if (ring.redoOffset == 0) {
      ASSERT_TRUE(held <= CDizovUndo::kCutSize || ring.count == 1) << held;
    }
    cut = cut || (held > CDizovUndo::kCutSize / 2 && ring.count < step / 2);
  }
  EXPECT_TRUE(cut) << "the run must reach the cap";
}

TEST(UndoRing, FreshRingHasNothing) {
  Doc doc;
  CDizovUndo ring(&doc.engine);
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_EQ(ring.PopUndo(doc.engine), nullptr);
  EXPECT_EQ(ring.PopRedo(), nullptr);
  EXPECT_EQ(ring.NextUndo(), nullptr);
  EXPECT_EQ(ring.NextRedo(), nullptr);
  EXPECT_EQ(ring.serial, 1u);
  EXPECT_EQ(ring.compress, 2);
  EXPECT_EQ(ring.Size(), 0);
  EXPECT_EQ(ring.DataUndo(-1), nullptr);
  EXPECT_EQ(ring.DataRedo(128), nullptr);
  EXPECT_EQ(ring.serial, 1u) << "a pop of nothing changes nothing";
}

TEST(UndoRing, CountsAndEditIdAcrossPushesUndosAndRedos) {
  Doc doc;
  CDizovUndo ring(&doc.engine);
  const auto id0 = doc.engine.EditID();
  for (int i = 0; i < 130; ++i) ring.PushUndoDpi(i, i + 1, "dpi");
  EXPECT_EQ(ring.count, 128);
  EXPECT_EQ(ring.position, 2);
  EXPECT_EQ(doc.engine.EditID(), id0 + 130);
  // The two oldest steps are gone: the oldest left is push 2.
  for (int k = 0; k < 127; ++k) ASSERT_NE(ring.PopUndo(doc.engine), nullptr);
  EXPECT_EQ(ring.PopUndo(doc.engine)->index, 2);
  EXPECT_EQ(ring.PopUndo(doc.engine), nullptr);
  EXPECT_FALSE(ring.CanUndo());
  EXPECT_TRUE(ring.CanRedo());
  EXPECT_EQ(doc.engine.EditID(), id0 + 2);
  EXPECT_EQ(ring.changeCount, 2);
  // All 128 undone: a push leaves one step.
  ring.PushUndoDpi(7, 8, "dpi");
  EXPECT_EQ(ring.count, 1);
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_TRUE(ring.CanUndo());
  EXPECT_EQ(ring.NextUndo()->index, 7);
}

TEST(UndoRing, PushAfterUndoDropsTheUndoneSteps) {
  Doc doc;
  CDizovUndo ring(&doc.engine);
  for (int i = 0; i < 5; ++i) ring.PushUndoDpi(i, i, "dpi");
  ring.PopUndo(doc.engine);
  ring.PopUndo(doc.engine);
  ring.PushUndoDpi(9, 9, "dpi");
  EXPECT_EQ(ring.count, 4);
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_EQ(ring.position, 4);
  EXPECT_EQ(ring.NextUndo()->index, 9);
}

// The rectangle pushes of layer images, masks and pen layers record nothing for a null
// rectangle or an empty grid, and leave the redo steps alone; the selection push records.
TEST(UndoRing, NullRectanglePushesRecordNothing) {
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}, {LAYER_64BPP}});
  CDizovLayer& l = *doc.L(0);
  CDizovUndo ring(&doc.engine);
  ring.PushUndoDpi(1, 2, "dpi");
  ring.PopUndo(doc.engine);
  const uint64_t serial = ring.serial;
  const NRECT null;
  const CDirtyRect emptyGrid(300, 200, 128);
  ring.PushUndoRect(l.img64, null, 0, "r");
  ring.PushUndoRect(l.img32, null, 0, "r");
  ring.PushUndoRect(l.img8, null, 0, "r");
  ring.PushUndoRect(l.img1, null, 0, "r");
  ring.PushUndoRect(l.img32, &emptyGrid, 0, "r");
  ring.PushUndoRect(l.img8, static_cast<const CDirtyRect*>(nullptr), 0, "r");
  ring.PushUndoMaskRect(l.img16, null, 0, "m");
  ring.PushUndoMaskRect(l.img16, &emptyGrid, 0, "m");
  ring.PushUndoPenRect(l.img32, null, 0, "p");
  ring.PushUndoPenRect(l.img64, &emptyGrid, 0, "p");
  EXPECT_EQ(ring.serial, serial);
  EXPECT_EQ(ring.count, 1);
  EXPECT_TRUE(ring.CanRedo());
  // A rectangle at the origin of size 0 x 0 is null; one of size 1 x 1 is not.
  ring.PushUndoRect(l.img32, NRECT(0, 0, 1, 1), 0, "r");
  EXPECT_EQ(ring.count, 1);
  EXPECT_FALSE(ring.CanRedo());
  EXPECT_EQ(ring.NextUndo()->type, UNDO_RECT_32);
  // The selection push records even a null rectangle: its type and a pack of no tiles.
  CDizovSelect& s = *doc.engine.CurrentSelect();
  ring.PushUndoSelectRect(s.mask, null, 0, CDizovSelect::TYPE_RECT, "Select (All)");
  const CUndoData* u = ring.NextUndo();
  ASSERT_EQ(u->type, UNDO_RECT_S);
  EXPECT_EQ(u->selectType, CDizovSelect::TYPE_RECT);
  ASSERT_NE(u->pack8, nullptr);
  EXPECT_EQ(u->pack8->ByteCount(), 4) << "a count of 0 entries";
  ring.PushUndoSelectRect(s.mask, &emptyGrid, 0, CDizovSelect::TYPE_NONE, "Deselect");
  EXPECT_EQ(ring.count, 3);
}

// Steps whose records hold the given number of material bytes.
void PushMaterialMiB(CDizovUndo& ring, CDizovLayer& layer, int mib) {
  const auto img = MaterialOfTiles(mib * 16);
  ring.PushUndoMatAdd(layer, 0, *img, "mat");
}

TEST(UndoRing, SizeCut) {
  Doc doc;
  doc.Build({{LAYER_32BPP}});
  {
    // One step of 70 MiB stays, alone; every other slot is emptied.
    CDizovUndo ring(&doc.engine);
    for (int i = 0; i < 3; ++i) ring.PushUndoDpi(i, i, "dpi");
    ring.PopUndo(doc.engine);  // a redo record that the cut must clear too
    ring.PushUndoDpi(5, 5, "dpi");
    ring.PopUndo(doc.engine);
    PushMaterialMiB(ring, *doc.L(0), 70);
    EXPECT_EQ(ring.count, 1);
    EXPECT_EQ(ring.Size(), 70 * kMiB);
    for (int i = 0; i < 128; ++i) {
      if (i == Slot(ring.position - 1)) continue;
      EXPECT_EQ(ring.DataUndo(i)->type, UNDO_NONE) << i;
      EXPECT_EQ(ring.DataRedo(i)->type, UNDO_NONE) << i;
    }
  }
  {
    // 30 + 30 MiB fit under 64 MiB, 90 MiB do not.
    CDizovUndo ring(&doc.engine);
    PushMaterialMiB(ring, *doc.L(0), 30);
    PushMaterialMiB(ring, *doc.L(0), 30);
    EXPECT_EQ(ring.count, 2);
    PushMaterialMiB(ring, *doc.L(0), 30);
    EXPECT_EQ(ring.count, 2);
    EXPECT_EQ(ring.Size(), 60 * kMiB);
    // The cap is strict: exactly 64 MiB stays.
    PushMaterialMiB(ring, *doc.L(0), 34);
    EXPECT_EQ(ring.count, 2);
    EXPECT_EQ(ring.Size(), 64 * kMiB);
  }
}

TEST(UndoRing, UndoRedoTwiceRebuildsTheRedoRecord) {
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}});
  CDizovLayer& l = *doc.L(0);
  std::mt19937 rng(5);
  layer_test::PaintRect(l.img32, NRECT(0, 0, 300, 200), rng, false);
  CDizovUndo ring(&doc.engine);
  ring.changeCount = 0;  // as after a save
  const NRECT r(10, 10, 100, 50);
  ring.PushUndoRect(l.img32, r, 0, "Fill");
  EXPECT_EQ(ring.changeCount, 1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // What the layer shows now is what the redo record must hold.
    layer_test::PaintRect(l.img32, r, rng, true);
    CImageTile<CImage32, 128> now(&l.img32);
    CUndoData* u = ring.PopUndo(doc.engine);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(ring.changeCount, 0);
    CUndoData* redo = ring.NextRedo();
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->type, UNDO_RECT_32);
    EXPECT_EQ(redo->name, "Fill");
    EXPECT_EQ(redo->rect, r);
    EXPECT_EQ(redo->index, 0);
    ASSERT_NE(redo->pack32, nullptr);
    CImageTile<CImage32, 128> back;
    back.Resize(300, 200);
    ASSERT_TRUE(redo->pack32->Decode(back));
    for (int y = r.y; y < r.Bottom(); ++y) {
      for (int x = r.x; x < r.Right(); ++x) ASSERT_TRUE(back.PixelGet(x, y) == now.PixelGet(x, y));
    }
    EXPECT_EQ(ring.PopRedo(), redo);
    EXPECT_EQ(ring.changeCount, 1);
  }
  // Save, then undo one step: the document counts as changed.
  ring.changeCount = 0;
  ring.PopUndo(doc.engine);
  EXPECT_EQ(ring.changeCount, -1);
}

TEST(UndoRing, ClearEmptiesRecordsKeepsSerialAndCompress) {
  Doc doc;
  doc.Build({{LAYER_32BPP}});
  CDizovUndo ring(&doc.engine);
  ring.SetCompress(0);
  PushMaterialMiB(ring, *doc.L(0), 1);
  ring.PushUndoDpi(1, 2, "dpi");
  ring.PopUndo(doc.engine);
  const uint64_t serial = ring.serial;
  ring.Clear();
  EXPECT_EQ(ring.count, 0);
  EXPECT_EQ(ring.position, 0);
  EXPECT_EQ(ring.redoOffset, 0);
  EXPECT_EQ(ring.changeCount, 0);
  EXPECT_EQ(ring.serial, serial);
  EXPECT_EQ(ring.compress, 0);
  EXPECT_EQ(ring.Size(), 0);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(ring.DataUndo(i)->type, UNDO_NONE);
}

TEST(UndoRing, SetCompressChoosesThePackMode) {
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}});
  std::mt19937 rng(3);
  layer_test::PaintRect(doc.L(0)->img32, NRECT(0, 0, 300, 200), rng, false);
  CDizovUndo ring(&doc.engine);
  for (int mode : {2, 0}) {
    ring.SetCompress(mode);
    ring.PushUndoRect(doc.L(0)->img32, NRECT(0, 0, 10, 10), 0, "r");
    EXPECT_EQ(ring.NextUndo()->pack32->Mode(), mode);
  }
}

// Kinds 1, 16 and 17 turn a failure while packing into an empty step and return false; the
// other kinds let it through without moving the counters, and the next push clears the slot.
TEST(UndoRing, PackingFailures) {
  SKIP_WITHOUT_INJECTED_FAILURES();
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}, {LAYER_8BPP}});
  std::mt19937 rng(8);
  layer_test::PaintRect(doc.L(0)->img32, NRECT(0, 0, 300, 200), rng, false);
  CDizovUndo ring(&doc.engine);
  struct Case {
    const char* what;
    std::function<bool()> push;
  };
  const std::vector<Case> caught = {
      {"document", [&] { return ring.PushUndoCore(doc.engine, nullptr, "All"); }},
      {"layer list", [&] { return ring.PushUndoLayerIndex(doc.engine, {0, 1}, true, "List"); }},
      {"layer rects",
       [&] { return ring.PushUndoLayerIndexRect(doc.engine, {0, 1}, NRECT(0, 0, 200, 100), true, "R"); }},
  };
  for (const Case& c : caught) {
    SCOPED_TRACE(c.what);
    // Without a failure the push records and says so.
    EXPECT_TRUE(c.push());
    EXPECT_NE(ring.NextUndo()->document, nullptr);
    const int count = ring.count;
    const uint64_t serial = ring.serial;
    gFailIn = 1;
    const bool ok = c.push();
    const bool failed = gFailIn == 0;
    gFailIn = 0;
    ASSERT_TRUE(failed) << "the push made fewer allocations than the failure needs";
    EXPECT_FALSE(ok);
    EXPECT_EQ(ring.count, count + 1) << "an empty step is held";
    EXPECT_EQ(ring.serial, serial + 1);
    const CUndoData* u = ring.NextUndo();
    EXPECT_EQ(u->type, UNDO_NONE);
    EXPECT_EQ(u->document, nullptr);
    EXPECT_EQ(u->Size(), 0);
  }
  // A propagated failure: nothing moves.
  const int count = ring.count, position = ring.position, change = ring.changeCount;
  const uint64_t serial = ring.serial;
  gFailIn = 2;
  EXPECT_THROW(ring.PushUndoLayer(*doc.L(0), 0, "Layer"), std::bad_alloc);
  gFailIn = 0;
  EXPECT_EQ(ring.count, count);
  EXPECT_EQ(ring.position, position);
  EXPECT_EQ(ring.changeCount, change);
  EXPECT_EQ(ring.serial, serial);
  ring.PushUndoDpi(1, 2, "dpi");
  EXPECT_EQ(ring.NextUndo()->type, UNDO_DPI);
  EXPECT_EQ(ring.NextUndo()->layer, nullptr) << "the half-filled slot was cleared";
}

// A failure while the redo record is captured leaves an empty redo record; the step counts as
// undone and a redo of it changes nothing.
TEST(UndoRing, RedoCaptureFailureLeavesAnEmptyRedo) {
  SKIP_WITHOUT_INJECTED_FAILURES();
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}});
  std::mt19937 rng(9);
  layer_test::PaintRect(doc.L(0)->img32, NRECT(0, 0, 300, 200), rng, false);
  CDizovUndo ring(&doc.engine);
  ring.PushUndoLayer(*doc.L(0), 0, "Layer");
  ring.PushUndoCore(doc.engine, nullptr, "All");
  for (int k = 0; k < 2; ++k) {
    const int change = ring.changeCount;
    const uint64_t serial = ring.serial;
    const CUndoData* next = ring.NextUndo();
    gFailIn = 2;
    CUndoData* u = ring.PopUndo(doc.engine);
    const bool failed = gFailIn == 0;
    gFailIn = 0;
    ASSERT_TRUE(failed);
    EXPECT_EQ(u, next) << "the undo record is still handed out";
    EXPECT_EQ(ring.changeCount, change - 1);
    EXPECT_EQ(ring.serial, serial + 1);
    EXPECT_EQ(ring.redoOffset, -(k + 1));
    EXPECT_EQ(ring.NextRedo()->type, UNDO_NONE);
    EXPECT_EQ(ring.NextRedo()->Size(), 0);
  }
  EXPECT_NE(ring.PopRedo(), nullptr);
  EXPECT_EQ(ring.redoOffset, -1);
}

}  // namespace
}  // namespace kelm
