// The manager: document slots and reference counts, host presets, brush sets, mouse-move
// thinning and the save heap figure, and the internal clipboard's copy, preference and paste.
#include "dizov/input/corvan_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"

namespace kelm {
namespace {

uint64_t gCorvanManagerNow = 0;
uint64_t CorvanManagerFakeTick() { return gCorvanManagerNow; }

// A new document takes the lowest free slot and starts with one holder. FreeData drops one holder,
// and the slot is emptied only when the last one goes.
TEST(CorvanManager, SlotsFillLowestFirstAndCountHolders) {
  CorvanManager m;
  std::vector<CorvanData*> docs;
  for (int i = 0; i < CorvanManager::kSlots; ++i) {
    ASSERT_TRUE(m.CanCreateData());
    docs.push_back(m.CreateData());
    ASSERT_NE(docs.back(), nullptr);
    EXPECT_EQ(m.SlotOf(docs.back()), i);
    EXPECT_EQ(m.ReferenceCount(docs.back()), 1);
  }
  EXPECT_FALSE(m.CanCreateData());
  EXPECT_EQ(m.CreateData(), nullptr);  // the 33rd

  // With all the slots taken, freeing slot 5 leaves it the only free one, so the next document
  // must land there. The pointer in docs[5] must not be used from here on.
  m.FreeData(docs[5]);
  EXPECT_EQ(m.documents[5], nullptr);
  CorvanData* again = m.CreateData();
  EXPECT_EQ(m.SlotOf(again), 5);

  // Referencing returns the same document, not a copy, and raises its count to 2, so two releases
  // are needed before slot 7 empties.
  EXPECT_EQ(m.ReferenceData(docs[7]), docs[7]);
  EXPECT_EQ(m.ReferenceCount(docs[7]), 2);
  m.FreeData(docs[7]);
  EXPECT_EQ(m.documents[7], docs[7]);  // survives one release
  EXPECT_EQ(m.ReferenceCount(docs[7]), 1);
  m.FreeData(docs[7]);
  EXPECT_EQ(m.documents[7], nullptr);

  // Documents in no slot are ignored.
  CorvanData stranger(&m);
  // This document was constructed directly and never given a slot. It cannot gain a holder, counts
  // as zero, and freeing it has no effect, which matters because it lives on the stack.
  EXPECT_EQ(m.ReferenceData(&stranger), nullptr);
  EXPECT_EQ(m.ReferenceCount(&stranger), 0);
  m.FreeData(&stranger);
  m.FreeData(nullptr);
  EXPECT_EQ(m.ReferenceCount(nullptr), 0);
}

TEST(CorvanManager, DocumentsShareTheManagersSettings) {
  CorvanManager m;
  CorvanData* d = m.CreateData();
  // The pointers themselves are compared: documents use the manager's tool and control objects, so
  // a change made through one document is seen by the others.
  EXPECT_EQ(d->engine->tool, m.tool);
  EXPECT_EQ(d->engine->control, m.control);
  EXPECT_EQ(d->created, 0);
  std::unique_ptr<CDizovEngine> sized(m.CreateCore(64, 32, LAYER_8BPP, 350));
  EXPECT_EQ(sized->Width(), 64);
  EXPECT_EQ(sized->Height(), 32);
  EXPECT_EQ(sized->Dpi(), 350);
  EXPECT_EQ(sized->LayerAt(0)->Type(), LAYER_8BPP);
  // No unique_ptr holds this engine because it is handed to the document by SetCore. The undo
  // history has its own engine pointer, which has to move along with the document's.
  CDizovEngine* next = m.CreateCore(16, 8, LAYER_32BPP, 72);
  d->SetCore(next);
  EXPECT_EQ(d->engine, next);
  EXPECT_EQ(d->undo->engine, next);
}

// Runs each preset on a fresh manager and compares the settings with the row expected for that
// host. The tablet, phone and mobile presets share one set of expectations.
TEST(CorvanManager, HostPresetsWriteTheirRows) {
  struct Row {
    const char* preset;
    void (CorvanManager::*apply)();
  };
  const Row rows[] = {{"velmio", &CorvanManager::SetVelmioDefault},
                      {"sorvel", &CorvanManager::SetSorvelDefault},
                      {"tablet", &CorvanManager::SetTabletHostDefault},
                      {"phone", &CorvanManager::SetPhoneHostDefault},
                      {"mobile", &CorvanManager::SetMobileHostDefault}};
  for (const Row& r : rows) {
    // The flag is static and outlives each manager, so it is cleared before the preset runs.
    // Finding it set at the end of the loop body then shows that this preset raised it.
    CDizov::SetUpdateDirty(false);
    CorvanManager m;
    m.system->viewRotDeg = 90;  // a saved value the presets overwrite where they list it
    (m.*r.apply)();
    const std::string p = r.preset;
    const bool velmio = p == "velmio", sorvel = p == "sorvel", mobile = !velmio && !sorvel;
    SCOPED_TRACE(p);
    EXPECT_EQ(bool(m.control->lowBrushLatency), velmio || mobile);
    EXPECT_EQ(m.GetSingleTouchPaint(), velmio);
    EXPECT_EQ(m.GetMultiTouchRotate(), velmio);
    EXPECT_EQ(bool(m.system->brushThread), velmio);
    EXPECT_EQ(bool(m.system->rulerShow), velmio);
    // The velmio preset leaves the grid at its default, which is read from a fresh CDizovSystem so
    // that the test does not fix that default itself. The other presets turn the grid off.
    EXPECT_EQ(m.system->grid.Enabled(), velmio ? CDizovSystem().grid.Enabled() : false);
    EXPECT_EQ(int(m.system->selectShow), velmio ? 1 : 3);
    EXPECT_FALSE(bool(m.system->wheelInvert));
    // The velmio preset does not write the rotation step, so the 90 stored beforehand survives.
    // The others replace it with 30.
    EXPECT_EQ(int(m.system->viewRotDeg), velmio ? 90 : 30);
    EXPECT_EQ(bool(m.system->rightSpoit), !velmio);
    EXPECT_EQ(int(m.system->dragZoomType), velmio ? 0 : 1);
    EXPECT_EQ(int(m.system->hostOption), velmio ? 0 : 1);
    EXPECT_EQ(m.system->grid.PixelGrid(), mobile ? false : CDizovSystem().grid.PixelGrid());
    EXPECT_EQ(bool(m.control->fillBucketDrag), !mobile);
    EXPECT_EQ(bool(m.system->pinchDraw), !mobile);
    EXPECT_EQ(bool(m.system->throughSkipsClipping), mobile);
    EXPECT_TRUE(CDizov::UpdateDirty());
  }
  CDizov::SetUpdateDirty(true);

  CorvanManager m;
  m.SetSketchOption();
  EXPECT_TRUE(m.control->sketchOption);
  EXPECT_TRUE(m.control->moveUndoFollow);
  EXPECT_TRUE(m.control->spoitSketch);
  EXPECT_FALSE(m.control->moveUndo);
  EXPECT_FALSE(m.system->transformFrame);
}

// Pen, eraser and selection pen use the brush passed in, while stamp, liquify and dot use the
// control's own brush and disregard the argument. The return value is true only for the dot tool.
// Brushes are compared by address, so an equal copy would not pass.
TEST(CorvanManager, BrushSetsByTool) {
  CorvanManager m;
  CBrushInfo given;
  struct Row {
    void (CDizovTool::*select)();
    CBrushInfo* expected;
    bool dot;
  };
  const Row rows[] = {{&CDizovTool::SetBrushPen, &given, false},
                      {&CDizovTool::SetBrushEraser, &given, false},
                      {&CDizovTool::SetBrushStamp, &m.control->brushStamp, false},
                      {&CDizovTool::SetBrushLiquify, &m.control->brushLiquify, false},
                      {&CDizovTool::SetBrushDot, &m.control->brushDot, true},
                      {&CDizovTool::SetSelectPen, &given, false}};
  for (const Row& r : rows) {
    (m.tool->*r.select)();
    EXPECT_EQ(m.SetBrushInfo(&given), r.dot);
    EXPECT_EQ(m.control->Brush().Info(), r.expected);
  }
}

TEST(CorvanManager, MouseMovesThinnedOutsideStrokesAndSaveHeap) {
  const TTickSource saved = SetTickSource(CorvanManagerFakeTick);
  CorvanManager m;
  gCorvanManagerNow = 100000;
  std::vector<bool> ignored;
  // Calls come 5 ms apart and a move is let through 10 ms after the last accepted one, so every
  // second call is ignored: 100000 passes, 100005 is dropped, 100010 passes.
  for (int i = 0; i < 6; ++i, gCorvanManagerNow += 5) ignored.push_back(m.IgnoreMouseMove());
  EXPECT_EQ(ignored, (std::vector<bool>{false, true, false, true, false, true}));
  // Moves inside a stroke are never dropped, here at 100030 to 100045, since losing them would
  // lose points of the line.
  for (int i = 0; i < 4; ++i, gCorvanManagerNow += 5) EXPECT_FALSE(m.IgnoreMouseMove(true));
  // The clock is at 100050, only 5 ms after the last stroke move, yet the move passes. Stroke
  // moves therefore do not restart the interval, which still counts from 100020.
  EXPECT_FALSE(m.IgnoreMouseMove(false));
  // Nine milliseconds after the accepted move is too soon and the tenth is enough, so the limit is
  // inclusive and the ignored move in between does not push it back.
  gCorvanManagerNow += 9;
  EXPECT_TRUE(m.IgnoreMouseMove(false));
  gCorvanManagerNow += 1;
  EXPECT_FALSE(m.IgnoreMouseMove(false));
  // Nothing above returns early, so the clock is always restored. An ASSERT placed before this
  // line could leave the fake one installed for later tests.
  SetTickSource(saved);

  CorvanData* d = m.CreateData();
  unsigned long long needed = 0;
  EXPECT_TRUE(m.HeapTestForSave(d->engine, &needed));
  // The figure is 64 x 1024 x 1024, reported for a newly created document.
  EXPECT_EQ(needed, 67108864ull);
}

// ---- Internal clipboard ----

struct Plan {
  TLayerType kind;
  int parent;  // stack index of the folder, -1 top level
};

// Layers bottom to top with IDs 10, 11, ... over the manager's settings.
void Build(CDizovEngine& e, const std::vector<Plan>& plan, int active) {
  // Initializing again empties the stack but keeps the size, so one document can be rebuilt
  // several times within a test.
  e.Initialize(e.Width(), e.Height());
  for (size_t i = 0; i < plan.size(); ++i) {
    int at = 0;
    CDizovLayer* l = e.layers.add(&at);
    l->Initialize(plan[i].kind, e.Width(), e.Height(), &e);
    l->SetID(int(i) + 10);
  }
  // Parents are linked in a second pass, once each layer has its ID, so a plan may name a folder
  // anywhere in the stack. The plan's index becomes an ID by adding 10: parent 1 is the layer with
  // ID 11.
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].parent >= 0) e.LayerAt(int(i))->SetParentID(plan[i].parent + 10);
  }
  e.SetActive(active);
}

void SelectEvery(CDizovEngine& e) {
  std::vector<int> all;
  for (int i = 0; i < e.LayerNum(); ++i) all.push_back(i);
  e.AddSelected(all);
}

class CorvanClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    source = m.CreateData();
    target = m.CreateData();
    source->engine->Initialize(40, 30);
    target->engine->Initialize(40, 30);
    StandInCalls().clear();
  }
  CorvanManager m;
  CorvanData* source = nullptr;
  CorvanData* target = nullptr;
};

TEST_F(CorvanClipboardTest, CopyKeepsTheCanvasOrTheSelectionBounds) {
  Build(*source->engine, {{LAYER_32BPP, -1}}, 0);
  EXPECT_FALSE(m.HasClipboardOwn());
  EXPECT_TRUE(m.clipboard.SystemDataPreferred());  // empty
  m.EventCopy(nullptr, source);
  ASSERT_TRUE(m.HasClipboardOwn());
  EXPECT_FALSE(m.HasClipboardSystem());
  EXPECT_TRUE(m.HasClipboard());
  EXPECT_FALSE(m.HasClipboardBoth());
  // With nothing selected the rectangle covers the whole canvas, given as left, top, width and
  // height.
  EXPECT_EQ(m.clipboard.rect, (NRECT{0, 0, 40, 30}));
  ASSERT_EQ(StandInCalls().size(), 1u);
  EXPECT_EQ(StandInCalls()[0].name, "EventCopy");

  CDizovSelect* select = source->engine->CurrentSelect();
  ASSERT_NE(select, nullptr);
  select->mask.PixelSet(7, 4, TBpp8{200});
  // A mask value of 1 is enough to count as selected. The two pixels span columns 7 to 12 and rows
  // 4 to 20, both ends included, which gives the width 6 and height 17 expected below.
  select->mask.PixelSet(12, 20, TBpp8{1});
  m.EventCut(nullptr, source);
  EXPECT_EQ(m.clipboard.rect, (NRECT{7, 4, 6, 17}));
  EXPECT_EQ(StandInCalls().back().name, "EventCut");

  // The held document is cropped to the selection, so the paste moves it back by the rectangle.
  Build(*target->engine, {{LAYER_32BPP, -1}}, 0);
  // Kind 1 pastes the clipboard's own document, which adds its single layer to the target's one.
  m.EventPaste(nullptr, target, 1);
  EXPECT_EQ(target->engine->LayerNum(), 2);
  m.clipboard.Clear();
  EXPECT_FALSE(m.HasClipboardOwn());
}

// The system image is preferred only when the copy is a single 8-bit or 32-bit layer. Vector,
// 16-bit and 64-bit layers, and any pair of layers, are better served by the internal copy.
TEST_F(CorvanClipboardTest, SystemImagePreferredOnlyForWhatItCanCarry) {
  struct Case {
    std::vector<Plan> plan;
    bool preferred;
  };
  const Case cases[] = {
      {{{LAYER_32BPP, -1}}, true},
      {{{LAYER_8BPP, -1}}, true},
      {{{LAYER_VECTOR, -1}}, false},
      {{{LAYER_16BPP, -1}}, false},
      {{{LAYER_64BPP, -1}}, false},
      {{{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, false},
  };
  for (const Case& c : cases) {
    Build(*source->engine, c.plan, int(c.plan.size()) - 1);
    // The two-layer case depends on this selection, since the plan makes only the top layer
    // active.
    SelectEvery(*source->engine);
    m.clipboard.Copy(&m, source);
    EXPECT_EQ(m.clipboard.SystemDataPreferred(), c.preferred) << int(c.plan[0].kind) << " x" << c.plan.size();
  }
}

TEST_F(CorvanClipboardTest, OneLayerGoesAboveTheActiveInsideItsFolder) {
  Build(*source->engine, {{LAYER_32BPP, -1}}, 0);
  m.clipboard.Copy(&m, source);
  // Target: bottom layer, folder, two layers in it; the lower inner layer is active.
  Build(*target->engine, {{LAYER_32BPP, -1}, {LAYER_FOLDER, -1}, {LAYER_32BPP, 1}, {LAYER_32BPP, 1}}, 2);
  const int undoBefore = target->undo->count;
  EXPECT_EQ(m.EventPaste(nullptr, target, 1), 0xAA0);
  CDizovEngine& e = *target->engine;
  ASSERT_EQ(e.LayerNum(), 5);
  // The pasted layer takes index 3, directly above the active one, and inherits its folder, 11.
  // Its ID is one more than the highest in use. The layer that was at index 3 moves up to 4.
  const CDizovLayer* pasted = e.LayerAt(3);
  EXPECT_EQ(pasted->ID(), 14);  // above every id (10..13)
  EXPECT_EQ(pasted->ParentID(), 11);
  EXPECT_EQ(e.LayerAt(4)->ID(), 13);
  EXPECT_EQ(e.ActiveIndex(), 3);
  // The paste is a single undo step, and with one layer it does not go through the insert command.
  EXPECT_EQ(target->undo->count, undoBefore + 1);
  EXPECT_TRUE(StandInCalls().empty());

  // Kind 0 without a system image, and other kinds, do nothing but answer the flags.
  EXPECT_EQ(m.EventPaste(nullptr, target, 0), 0xAA0);
  EXPECT_EQ(m.EventPaste(nullptr, target, 5), 0xAA0);
  EXPECT_EQ(e.LayerNum(), 5);
}

TEST_F(CorvanClipboardTest, SeveralLayersRenumberedAboveEveryIdWithTheirParents) {
  // Source and target both number their layers from 10, so pasting without new IDs would produce
  // duplicates.
  Build(*source->engine, {{LAYER_FOLDER, -1}, {LAYER_32BPP, 0}, {LAYER_8BPP, -1}}, 2);
  SelectEvery(*source->engine);
  m.clipboard.Copy(&m, source);
  ASSERT_GE(m.clipboard.data->engine->LayerNum(), 2);
  // The count is read from the clipboard, so the later checks follow what the copy really holds.
  const int held = m.clipboard.data->engine->LayerNum();
  Build(*target->engine, {{LAYER_32BPP, -1}, {LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  EXPECT_EQ(m.EventPaste(nullptr, target, 1), 0xAA0);
  CDizovEngine& e = *target->engine;
  ASSERT_EQ(e.LayerNum(), 3 + held);
  std::set<int> ids;
  // Inserting into a set reports false for a value already present, so a repeated ID fails here.
  for (int i = 0; i < e.LayerNum(); ++i) EXPECT_TRUE(ids.insert(e.LayerAt(i)->ID()).second);
  for (int i = 3; i < e.LayerNum(); ++i) {
    EXPECT_GT(e.LayerAt(i)->ID(), 12) << i;
    const int parent = e.LayerAt(i)->ParentID();
    if (parent != -1) {
      // Parent links have to be renumbered with the layers. A link left at the source's 10 would
      // point to the target's bottom layer, which is not a folder.
      const CDizovLayer* folder = e.FindLayerByID(parent);
      ASSERT_NE(folder, nullptr);
      EXPECT_TRUE(folder->IsFolder());
      EXPECT_GT(parent, 12);  // a pasted folder, not a target layer
    }
  }
  // The group move to just above the active layer goes through the insert command.
  ASSERT_EQ(StandInCalls().size(), 1u);
  EXPECT_EQ(StandInCalls()[0].name, "EventLayerInsert");
  EXPECT_EQ(StandInCalls()[0].args[0], 2);
  EXPECT_EQ(StandInCalls()[0].args[1], 1);  // the active index before the paste
  EXPECT_EQ(StandInCalls()[0].args[2], -1);
  EXPECT_EQ(StandInCalls()[0].args[3], 0);
  // However many layers were pasted, the history gains one step, so a single undo covers the whole
  // group.
  EXPECT_EQ(target->undo->count, 1);
}

}  // namespace
}  // namespace kelm
