// Every layer-stack command and form over small stacks: the step it records (caption, or none when
// it refuses), what it changes, and undo restoring the document bit for bit, redo repeating it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/vector_object.h"
#include "kelm/threed/object3d.h"
#include "kelm/threed/objects3d_list.h"
#include "tests/dizov/command/layer_stack_doc.h"

namespace kelm {
namespace {

using namespace command_test;
using engine_test::LayerPlan;
namespace cmd = command;

// Short names keep the plan tables below narrow enough to read a stack as one row, bottom layer
// first.
constexpr TLayerType kTable1 = LAYER_1BPP, kTable8 = LAYER_8BPP, kTable16 = LAYER_16BPP, kTable32 = LAYER_32BPP,
                     kTable64 = LAYER_64BPP, kTableF = LAYER_FOLDER, kTableV = LAYER_VECTOR, kTableT = LAYER_TEXT;

// One row of a test table: the stack to build, the command to run on it and what must come of it.
// A null setup leaves the document as built, with its top layer active, which is why many rows
// check the highest index without selecting anything. The run function has no such null case and
// must be given.
struct StackCase {
  std::string what;
  // Listed from the bottom of the stack up. The optional second number is the index in this list
  // of the folder that holds the layer, not an id: in {{kTable32, 1}, {kTableF}} the first layer
  // lies in the folder above it.
  std::vector<LayerPlan> plan;
  // Runs before the first snapshot, so whatever it changes belongs to the state that undo must
  // return to.
  std::function<void(StackDoc&)> setup;
  std::function<void(StackDoc&)> run;
  std::string caption;  // empty: no step
  // Looks at the document after the command and before undo. Rows that switch a system setting in
  // setup also switch it back here, so their undo and redo run with the setting already reset.
  std::function<void(StackDoc&)> check = nullptr;
  // A change without a step (no undo asked), or a step without a change.
  bool oddStep = false;
};

// Builds a fresh document for the row and takes snapshots around the command. A row without a
// caption ends after showing that no step was added; the others go on through one undo and one
// redo, compared with the snapshots before and after the command.
void RunStackCase(const StackCase& c) {
  SCOPED_TRACE(c.what);
  StackDoc d(100, 100, c.plan);
  if (c.setup) c.setup(d);
  const StackState before = TakeStack(d.engine);
  // The count is a baseline rather than an assumed zero, because a setup may run commands of its
  // own that record steps.
  const int steps = d.Steps();
  c.run(d);
  // Taken ahead of the row's own check, so nothing the check resets can slip into the state that
  // redo is compared with.
  const StackState after = TakeStack(d.engine);
  engine_test::ExpectSound(d.engine, false);
  if (c.check) c.check(d);
  // A refusal must leave the document equal to its first snapshot. With oddStep the expectation
  // turns round: the command must have changed something even though it recorded nothing, as a
  // move with undo switched off does.
  if (c.caption.empty()) {
    EXPECT_EQ(d.Steps(), steps);
    EXPECT_EQ(after == before, !c.oddStep) << after.Describe();
    return;
  }
  // Fatal on failure, since the lines below read the last step and undo it, which makes sense only
  // if the command recorded exactly one.
  ASSERT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastStep()->name, c.caption);
  // Normally a recorded step must go with a visible change. With oddStep it must go with none, as
  // when the edit target is sent to a mask the layer does not have.
  EXPECT_EQ(after == before, c.oddStep) << "what the step changed";
  d.UndoStep();
  const StackState undone = TakeStack(d.engine);
  EXPECT_TRUE(undone == before) << "undo\nexpected\n" << before.Describe() << "got\n" << undone.Describe();
  // Redo starts from the undone state, so it has to rebuild the whole result from the step alone;
  // the command is not run again.
  d.RedoStep();
  const StackState redone = TakeStack(d.engine);
  EXPECT_TRUE(redone == after) << "redo\nexpected\n" << after.Describe() << "got\n" << redone.Describe();
}

// Gives layer i a mask and chooses what editing acts on afterwards: the mask if edited is true,
// otherwise the pixels. The choice matters to callers, because removing a layer while its mask is
// edited takes only the mask, and disabling an edited mask moves the target back to the pixels.
void GiveMask(StackDoc& d, int i, bool edited) {
  CDizovLayer* l = d.L(i);
  CDizovLayerMask* m = l->CreateMask(edited ? CDizovLayerProp::OP_MASK : CDizovLayerProp::OP_LAYER);
  // The rectangle is given as left, top, width and height, so it covers columns 3 to 22 and rows 4
  // to 13 of the mask.
  Paint(m->image, NRECT(3, 4, 20, 10), TBpp16{30000});
}

// ---- Moving, duplicating, removing ----

TEST(LayerStackTable, InsertDuplicateRemove) {
  // Ids in a new document start at 10 and follow the plan's order, so these six are 10 to 15 and
  // the layer at index i has id 10 + i. The expected lists below rely on this.
  const std::vector<LayerPlan> six{{kTable32}, {kTable32}, {kTable32}, {kTable32}, {kTable32}, {kTable32}};
  // B in F, F, C.
  const std::vector<LayerPlan> folderBelow{{kTable32, 1}, {kTableF}, {kTable32}};
  // The insert command takes a destination gap, a source index (-1 for the selection), the id of
  // the new parent folder (-1 for top level) and an optional undo flag. It returns 0 when it
  // refuses. Select takes the active index first, then the other selected indices.
  const StackCase cases[] = {
      {"a plain layer up corrects the destination", six, [](StackDoc& d) { d.Select(2); },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 5, 2, -1), 0x920); }, "Layer (Insert)",
       [](StackDoc& d) {
         // The destination counts gaps in the order before the move. Lifting the layer at index 2
         // closes one place below gap 5, so id 12 lands at index 4, between 14 and 15, and not at
         // 5.
         EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 13, 14, 12, 15}));
         // The active index follows the moved layer from 2 to its corrected place.
         EXPECT_EQ(d.engine.ActiveIndex(), 4);
       }},
      {"to the bottom at top level", folderBelow, [](StackDoc& d) { d.Select(2); },
       [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 0, 2, -1); }, "Layer (Insert)",
       [](StackDoc& d) { EXPECT_EQ(d.Parents(), (std::vector<int>{-1, 11, -1})); }},
      {"to the bottom into a named folder", folderBelow, [](StackDoc& d) { d.Select(2); },
       [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 0, 2, 11); }, "Layer (Insert)",
       [](StackDoc& d) {
         // The last argument, 11, is the folder's id, not an index. The layer goes to the very
         // bottom, and the folder, pushed up to index 2, still sits directly above both of its
         // members.
         EXPECT_EQ(d.Ids(), (std::vector<int>{12, 10, 11}));
         EXPECT_EQ(d.Parents(), (std::vector<int>{11, 11, -1}));
       }},
      {"a folder moves with its contents in both arrays",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}, {kTable32}},
       [](StackDoc& d) { d.Select(2); }, [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 5, 2, -1); },
       "Layer (Inserts)",
       [](StackDoc& d) {
         // Folder 12 and its member 11 travel as a block of two. Gap 5 less the two places they
         // leave is 3, so they take indices 3 and 4, with the member still below its folder.
         EXPECT_EQ(d.Ids(), (std::vector<int>{10, 13, 14, 11, 12}));
         // Read in parallel with the ids: the member at index 3 still names 12 as its parent,
         // because only the folder itself was given a new place.
         EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, -1, 12, -1}));
         // Only the folder was selected. The member carried along with it must not come out
         // selected.
         EXPECT_EQ(d.Flags(), (std::vector<int>{0, 0, 0, 0, 1}));
         EXPECT_EQ(d.engine.ActiveIndex(), 4);
       }},
      {"several: a layer leaving its folder joins the destination's, exactly the moved selected",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}, {kTable32}},
       [](StackDoc& d) { d.Select(4, {1}); }, [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 0, 4, -1); },
       "Layer (Inserts)",
       [](StackDoc& d) {
         // Ids 11 and 14 are selected, with 14 active. They arrive at the bottom in their stack
         // order, whichever of them is active.
         EXPECT_EQ(d.Ids(), (std::vector<int>{11, 14, 10, 12, 13}));
         // Layer 11 came from folder 12 and takes the top-level parent of the destination, leaving
         // that folder empty but still in the stack.
         EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, -1, -1, -1}));
         EXPECT_EQ(d.Flags(), (std::vector<int>{1, 1, 0, 0, 0}));
         // The active layer is still 14, now the upper of the two moved layers.
         EXPECT_EQ(d.engine.ActiveIndex(), 1);
       }},
      {"several with a folder: its contents keep it",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}, {kTable32}},
       [](StackDoc& d) { d.Select(2, {0}); }, [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 5, 2, -1); },
       "Layer (Inserts)",
       [](StackDoc& d) {
         // Folder 12 and layer 10 are selected; 11 comes along only because it lies in the folder.
         // The three reach the top in their old order, while 13 and 14 slide down to the bottom.
         EXPECT_EQ(d.Ids(), (std::vector<int>{13, 14, 10, 11, 12}));
         EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, -1, 12, -1}));
       }},
      {"without undo the same move records nothing", six, [](StackDoc& d) { d.Select(2); },
       [](StackDoc& d) { cmd::EventLayerInsert(&d.ev, 5, 2, -1, false); }, "",
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 13, 14, 12, 15})); }, true},
      {"no source with one selected takes the several form", six, [](StackDoc& d) { d.Select(1); },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 6, -1, -1), 0x920); }, "Layer (Inserts)",
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{10, 12, 13, 14, 15, 11})); }},
      {"a one-layer document refuses", {{kTable32}}, nullptr,
       [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 0, 0, 5), 0); }, ""},
      {"an empty folder into itself in place refuses", {{kTable32}, {kTableF}, {kTable32}},
       [](StackDoc& d) { d.Select(1); },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 1, 1, 11), 0); }, ""},
      {"a folder into its own sub-folder refuses",
       {{kTable32, 1}, {kTableF, 2}, {kTableF}, {kTable32}},
       [](StackDoc& d) { d.Select(2); }, [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 4, 2, 11), 0); },
       ""},
      {"a folder re-parented in place", {{kTable32}, {kTableF, 2}, {kTableF}},
       [](StackDoc& d) {
         // The plan puts folder 11 inside folder 12. Clearing the parent takes it out while it
         // keeps its index, so the insert that follows has only the parent to change.
         d.L(1)->SetParentID(-1);
         d.Select(1);
       },
       [](StackDoc& d) { EXPECT_EQ(cmd::EventLayerInsert(&d.ev, 1, 1, 12), 0x920); }, "Layer (Inserts)",
       [](StackDoc& d) {
         // The order is the same as before, yet the move is accepted because the parent differs.
         // The caption is the plural one even though this folder is empty and moves alone.
         EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 12}));
         EXPECT_EQ(d.Parents(), (std::vector<int>{-1, 12, -1}));
       }},
      {"duplicate one layer", six, [](StackDoc& d) { d.Select(3); },
       [](StackDoc& d) { cmd::EventLayerDuplicate(&d.ev); }, "Layer (Duplicate)",
       [](StackDoc& d) {
         EXPECT_EQ(d.engine.LayerNum(), 7);
         // The source was at index 3, so the active index goes up by one with the duplicate.
         EXPECT_EQ(d.engine.ActiveIndex(), 4);
         EXPECT_TRUE(d.engine.IsEdit());
       }},
      {"duplicate a folder with contents", folderBelow, [](StackDoc& d) { d.Select(1); },
       [](StackDoc& d) { cmd::EventLayerDuplicate(&d.ev); }, "Folder (Duplicate)",
       [](StackDoc& d) { EXPECT_EQ(d.engine.LayerNum(), 5); }},
      {"duplicate several", six, [](StackDoc& d) { d.Select(1, {4}); },
       [](StackDoc& d) { cmd::EventLayerDuplicate(&d.ev); }, "Layers (Duplicate)",
       [](StackDoc& d) { EXPECT_EQ(d.engine.LayerNum(), 8); }},
      {"remove one layer", six, [](StackDoc& d) { d.Select(3); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerRemove(&d.ev)); }, "Layer (Delete)",
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 12, 14, 15})); }},
      {"remove a folder with its contents", folderBelow, [](StackDoc& d) { d.Select(1); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerRemove(&d.ev)); }, "Layer (Deletes)",
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{12})); }},
      {"remove several", six, [](StackDoc& d) { d.Select(0, {5}); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerRemove(&d.ev)); }, "Layer (Deletes)",
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{11, 12, 13, 14})); }},
      {"remove while the mask is edited takes only the mask", six,
       [](StackDoc& d) {
         // The mask is made the edit target on purpose: the same remove command would otherwise
         // delete the whole layer.
         GiveMask(d, 2, true);
         d.Select(2);
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerRemove(&d.ev)); }, "Remove Mask",
       [](StackDoc& d) {
         // All six layers are still there; only the mask of the one at index 2 is gone.
         EXPECT_EQ(d.engine.LayerNum(), 6);
         EXPECT_FALSE(d.L(2)->HasMask());
       }},
      {"the last layer is not removed", {{kTable32}}, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventLayerRemove(&d.ev)); }, ""},
      {"a locked layer is not removed", six, [](StackDoc& d) { d.L(5)->SetLocked(true); },
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventLayerRemove(&d.ev)); }, ""},
      {"remove mask", six, [](StackDoc& d) { GiveMask(d, 5, false); },
       [](StackDoc& d) { cmd::EventLayerRemoveLM(&d.ev); }, "Remove Mask",
       [](StackDoc& d) { EXPECT_FALSE(d.L(5)->HasMask()); }},
  };
  // Each row gets its own document, so the rows do not depend on one another's layers or undo
  // steps.
  for (const StackCase& c : cases) RunStackCase(c);
}

// The stack is filled to the limit, with a small canvas and 1-bit layers to keep so many of them
// cheap. Every command here would need at least one more layer, and each has to refuse without
// recording a step.
TEST(LayerStackTable, DuplicateRefusedAtTheLayerLimit) {
  StackDoc d(16, 16, std::vector<LayerPlan>(CDizovEngine::kMaxLayers, LayerPlan{kTable1}));
  const StackState before = TakeStack(d.engine);
  cmd::EventLayerDuplicate(&d.ev);
  for (int kind : {int(LAYER_ADD_32BPP), int(LAYER_ADD_FOLDER)}) cmd::EventLayerAdd(&d.ev, kind);
  // Combining needs a selection, and it also needs room for the new folder.
  d.Select(3, {7});
  // Selecting changes the compared state, so a second snapshot is needed to show that the refused
  // combine left everything alone, the selection included.
  const StackState selected = TakeStack(d.engine);
  cmd::EventLayerCombineInFolder(&d.ev);
  EXPECT_EQ(d.Steps(), 0);
  EXPECT_TRUE(TakeStack(d.engine) == selected);
  // Only the snap part is compared with the first snapshot, as the selection has been changed on
  // purpose in between.
  EXPECT_EQ(before.snap, selected.snap);
}

// ---- Merging and folders ----

TEST(LayerStackTable, MergeAndFolders) {
  const std::vector<LayerPlan> four{{kTable32}, {kTable32}, {kTable32}, {kTable32}};
  const StackCase cases[] = {
      {"merge all flattens", {{kTable32}, {kTable32, 2}, {kTableF}, {kTable8}}, nullptr,
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeAll(&d.ev)); }, "Merge All",
       [](StackDoc& d) {
         // A folder and layers of mixed depth all end in one 32-bit layer, although the top layer
         // was an 8-bit one.
         EXPECT_EQ(d.engine.LayerNum(), 1);
         EXPECT_TRUE(d.L(0)->Is32Bpp());
       }},
      {"merge all keeping hidden layers above the composite", {{kTable32}, {kTable32}, {kTable32}, {kTable32}},
       [](StackDoc& d) { d.L(2)->SetVisible(false); },
       [](StackDoc& d) {
         // As the rows here show, the first flag keeps hidden layers, the second keeps text, and
         // the third takes the background into the merge.
         EXPECT_TRUE(cmd::EventLayerMergeAll(&d.ev, {true, false, true}));
       },
       "Merge All",
       [](StackDoc& d) {
         // The three visible layers become the composite at index 0, and hidden layer 12 stays
         // above it as a layer of its own. The composite is the active one.
         EXPECT_EQ(d.engine.LayerNum(), 2);
         EXPECT_EQ(d.L(1)->ID(), 12);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);
         // With the background taken into the merge, its settings are put back to the checkerboard
         // and a zero colour. The row after this one leaves the background out and keeps its
         // settings.
         EXPECT_TRUE(d.engine.checkerBG);
         EXPECT_EQ(d.engine.bgColor.Value(), 0u);
       }},
      {"merge all without background keeps the background settings", four,
       [](StackDoc& d) { d.engine.checkerBG = false; },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeAll(&d.ev, {false, false, false})); }, "Merge All",
       [](StackDoc& d) {
         EXPECT_EQ(d.engine.LayerNum(), 1);
         EXPECT_FALSE(d.engine.checkerBG);
       }},
      {"merge all keeping a folder that holds a hidden layer", {{kTable32}, {kTable32, 3}, {kTable32, 3}, {kTableF}, {kTable32}},
       [](StackDoc& d) { d.L(1)->SetVisible(false); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeAll(&d.ev, {true, false, true})); }, "Merge All",
       // The folder stays with its hidden member; its visible one is in the composite.
       [](StackDoc& d) { EXPECT_EQ(d.Ids(), (std::vector<int>{14, 11, 13})); }},
      {"merge all keeping text: vector layers keep only their text objects",
       {{kTable32}, {kTableV}, {kTableV}, {kTableT}},
       [](StackDoc& d) {
         // Layer 1 gets a text object between two rectangles, and layer 2 a rectangle only, so one
         // vector layer has something to keep and the other does not.
         d.engine.AddVector(d.L(1), 0)->SetRect(2, 2, 10, 10);
         d.engine.AddVector(d.L(1), 1)->SetText(L"a");
         d.engine.AddVector(d.L(1), 2)->SetRect(5, 5, 10, 10);
         d.engine.AddVector(d.L(2), 0)->SetRect(1, 1, 4, 4);
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeAll(&d.ev, {false, true, true})); }, "Merge All",
       [](StackDoc& d) {
         // The composite takes the next free id, 14. Layer 12 held no text and disappears; 11
         // survives for its text object, and the text layer 13 stays as it is.
         EXPECT_EQ(d.Ids(), (std::vector<int>{14, 11, 13}));
         // Fatal on failure, because the next line reads the first object of the list.
         ASSERT_EQ(d.L(1)->Vector().List().num, 1);
         EXPECT_EQ(d.engine.VectorAt(1, 0)->prop.type, VECTOR_TEXT);
       }},
      {"merge down", four, nullptr, [](StackDoc& d) { cmd::EventLayerMergeDown(&d.ev); }, "Merge Down",
       [](StackDoc& d) { EXPECT_EQ(d.engine.LayerNum(), 3); }},
      {"merge down on the bottom layer", four, [](StackDoc& d) { d.Select(0); },
       [](StackDoc& d) { cmd::EventLayerMergeDown(&d.ev); }, ""},
      {"merge down onto a 16-bit layer is refused before any step", {{kTable16}, {kTable16}}, nullptr,
       [](StackDoc& d) { cmd::EventLayerMergeDown(&d.ev); }, ""},
      {"merge folder", {{kTable32}, {kTable32, 3}, {kTable32, 3}, {kTableF}}, nullptr,
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeFolder(&d.ev)); }, "Merge Folder",
       [](StackDoc& d) { EXPECT_EQ(d.engine.LayerNum(), 2); }},
      {"merge folder on a plain layer", four, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventLayerMergeFolder(&d.ev)); }, ""},
      {"merge selected", four, [](StackDoc& d) { d.Select(3, {0, 1}); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerMergeSelected(&d.ev)); }, "Merge Selected",
       [](StackDoc& d) { EXPECT_EQ(d.engine.LayerNum(), 2); }},
      {"combine one layer of a folder and one at top level",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}, {kTable32}},
       [](StackDoc& d) { d.Select(3, {1}); }, [](StackDoc& d) { cmd::EventLayerCombineInFolder(&d.ev); },
       "Combine In Folder",
       [](StackDoc& d) {
         // Layers 11 and 13 are gathered where 13, the upper of the two, stood, and the new
         // folder, id 15, goes directly above them. Folder 12 has lost its only member and
         // remains, empty, below them.
         EXPECT_EQ(d.Ids(), (std::vector<int>{10, 12, 11, 13, 15, 14}));
         // Layer 11 changes its parent from 12 to 15. The new folder is at top level, as 13 was.
         EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1, 15, 15, -1, -1}));
         // With the setting at 0 the new folder blends through and is open; the next row sets it
         // to 1 and expects a normal folder.
         EXPECT_EQ(d.L(4)->Mode(), BLEND_THROUGH);
         EXPECT_TRUE(d.L(4)->OpenFolder());
       }},
      {"combine into a normal folder under the setting, the topmost an open folder",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}},
       [](StackDoc& d) {
         d.engine.system->folderAddMode = 1;
         // The topmost selected layer is itself an open folder. Opening it checks that the new
         // folder goes above it and not inside it.
         d.L(2)->SetOpenFolder(true);
         d.Select(2, {0});
       },
       [](StackDoc& d) { cmd::EventLayerCombineInFolder(&d.ev); }, "Combine In Folder",
       [](StackDoc& d) {
         // New folder 14 stands above folder 12 and holds both 12 and layer 10.
         EXPECT_EQ(d.Ids(), (std::vector<int>{10, 11, 12, 14, 13}));
         // Layer 11 still names 12 as its parent. Only the selected layers are re-parented, so the
         // nested folder arrives with its contents intact.
         EXPECT_EQ(d.Parents(), (std::vector<int>{14, 12, 14, -1, -1}));
         EXPECT_EQ(d.L(3)->Mode(), BLEND_NORMAL);
         // Reset before undo and redo run, so redo has to bring back the normal folder while the
         // setting is 0 again.
         d.engine.system->folderAddMode = 0;
       }},
      {"cancel a folder", {{kTable32, 1}, {kTableF}, {kTable32}}, [](StackDoc& d) { d.Select(1); },
       [](StackDoc& d) { cmd::EventLayerCancelFolder(&d.ev); }, "Cancel Folder",
       [](StackDoc& d) { EXPECT_EQ(d.Parents(), (std::vector<int>{-1, -1})); }},
      {"cancel a folder that is the whole document", {{kTableF}}, nullptr,
       [](StackDoc& d) { cmd::EventLayerCancelFolder(&d.ev); }, ""},
  };
  for (const StackCase& c : cases) RunStackCase(c);
}

// On a plain layer the command still records a step, although there is no folder to cancel. The
// last row of the table above is different: a folder that is the whole document gets no step.
TEST(LayerStackTable, CancelFolderOnAPlainLayerRecordsAndChangesNothing) {
  StackDoc d(32, 32, {{kTable32}, {kTable32}});
  const StackState before = TakeStack(d.engine);
  cmd::EventLayerCancelFolder(&d.ev);
  EXPECT_EQ(d.Steps(), 1);
  EXPECT_TRUE(TakeStack(d.engine) == before);
}

// ---- Properties ----

TEST(LayerStackTable, Properties) {
  // The depths differ on purpose. Rows without a setup act on the 1-bit layer at index 3, and the
  // foreground colour row needs an 8-bit layer beside a 32-bit one.
  const std::vector<LayerPlan> four{{kTable32}, {kTable8}, {kTable32}, {kTable1}};
  const StackCase cases[] = {
      {"clipping", four, nullptr, [](StackDoc& d) { cmd::EventLayerClipping(&d.ev); }, "Clipping",
       [](StackDoc& d) { EXPECT_TRUE(d.L(3)->Clipping()); }},
      {"visible over several takes the active layer's negation", four,
       [](StackDoc& d) {
         // Layer 0 starts hidden while the active layer 2 is visible. Flipping each layer on its
         // own would show layer 0, so this start tells the two behaviours apart.
         d.L(0)->SetVisible(false);
         d.Select(2, {0, 3});
       },
       [](StackDoc& d) { cmd::EventLayerVisible(&d.ev); }, "Visible2",
       [](StackDoc& d) {
         // The active layer was visible, so its negation, hidden, goes to all three selected
         // layers, and layer 0 simply stays hidden.
         for (int i : {0, 2, 3}) EXPECT_FALSE(d.L(i)->Visible()) << i;
         EXPECT_TRUE(d.L(1)->Visible());
       }},
      {"clipping skips a layer in a closed folder but records it",
       {{kTable32}, {kTable32, 2}, {kTableF}, {kTable32}},
       [](StackDoc& d) {
         // Closing the folder hides its selected member from the command, which then changes only
         // layer 3.
         d.L(2)->SetOpenFolder(false);
         d.Select(3, {1});
       },
       [](StackDoc& d) { cmd::EventLayerClipping(&d.ev); }, "Clipping2",
       [](StackDoc& d) {
         EXPECT_TRUE(d.L(3)->Clipping());
         // Left unchanged, yet the caption is still the form for several layers.
         EXPECT_FALSE(d.L(1)->Clipping());
       }},
      {"protect alpha", four, nullptr, [](StackDoc& d) { cmd::EventLayerProtectAlpha(&d.ev); }, "ProtectAlpha"},
      {"locked over several", four, [](StackDoc& d) { d.Select(1, {2}); },
       [](StackDoc& d) { cmd::EventLayerLocked(&d.ev); }, "Locked2",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->Locked() && d.L(2)->Locked()); }},
      {"draft", four, nullptr, [](StackDoc& d) { cmd::EventLayerDraft(&d.ev); }, "Draft"},
      {"opacity", four, nullptr, [](StackDoc& d) { cmd::EventLayerAlpha(&d.ev, 99); }, "Opacity",
       [](StackDoc& d) { EXPECT_EQ(d.L(3)->Alpha(), 99); }},
      {"opacity over several", four, [](StackDoc& d) { d.Select(0, {3}); },
       [](StackDoc& d) { cmd::EventLayerAlpha(&d.ev, 7); }, "Opacity2",
       [](StackDoc& d) { EXPECT_EQ(d.L(0)->Alpha() + d.L(3)->Alpha(), 14); }},
      {"blend mode of the active layer only", four, [](StackDoc& d) { d.Select(2, {0}); },
       [](StackDoc& d) { cmd::EventLayerBlend(&d.ev, TBlendMode(5)); },
       "Layer Property (Blend)", [](StackDoc& d) { EXPECT_EQ(d.L(0)->Mode(), BLEND_NORMAL); }},
      {"reference moves the mark", four, [](StackDoc& d) { d.L(0)->SetReferenced(true); },
       [](StackDoc& d) { cmd::EventLayerReference(&d.ev, 2); }, "Reference",
       [](StackDoc& d) { EXPECT_TRUE(!d.L(0)->Referenced() && d.L(2)->Referenced()); }},
      {"reference again clears it", four, [](StackDoc& d) { d.L(2)->SetReferenced(true); },
       [](StackDoc& d) { cmd::EventLayerReference(&d.ev, 2); }, "Reference",
       [](StackDoc& d) { EXPECT_FALSE(d.L(2)->Referenced()); }},
      {"reference outside the stack", four, nullptr, [](StackDoc& d) { cmd::EventLayerReference(&d.ev, 4); }, ""},
      {"edit target to a missing mask records and stays on the pixels", four, nullptr,
       [](StackDoc& d) { cmd::EventLayerOp(&d.ev, 1, CDizovLayerProp::OP_MASK, "Op"); }, "Op",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->OpLayer()); }, true},
      {"edit target to the pixels of a layer already on them", four, nullptr,
       [](StackDoc& d) { cmd::EventLayerOp(&d.ev, 1, CDizovLayerProp::OP_LAYER, "Op"); }, ""},
      {"edit target to the mask", four, [](StackDoc& d) { GiveMask(d, 1, false); },
       [](StackDoc& d) { cmd::EventLayerOp(&d.ev, 1, CDizovLayerProp::OP_MASK, "Mask Op"); }, "Mask Op",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->OpMask()); }},
      {"mask link", four, [](StackDoc& d) { GiveMask(d, 2, false); },
       [](StackDoc& d) { cmd::EventLayerMaskLink(&d.ev, 2, "Link"); }, "Link",
       [](StackDoc& d) { EXPECT_FALSE(d.L(2)->Prop().maskLinked); }},
      {"mask link without a mask", four, nullptr, [](StackDoc& d) { cmd::EventLayerMaskLink(&d.ev, 2, "Link"); },
       ""},
      {"foreground colour only on 1- and 8-bit layers", four,
       [](StackDoc& d) {
         // The top byte of the control's colour is zero here, so the expected value shows that the
         // command sets it to FF itself.
         d.engine.control->color = TBpp32::FromValue(0x00336699u);
         d.Select(1, {0});
       },
       [](StackDoc& d) { cmd::EventLayerApplyForeColor(&d.ev); }, "LayerColor",
       [](StackDoc& d) {
         EXPECT_EQ(d.L(1)->Color().Value(), 0xFF336699u);
         // Layer 0 is selected too, but as a 32-bit layer it has no use for a single layer colour
         // and is passed over.
         EXPECT_NE(d.L(0)->Color().Value(), 0xFF336699u);
       }},
      {"foreground colour with no raster layer selected", {{kTable32}, {kTableV}}, nullptr,
       [](StackDoc& d) { cmd::EventLayerApplyForeColor(&d.ev); }, ""},
      {"list colour over a selected folder's contents", {{kTable32}, {kTable32, 2}, {kTableF}},
       [](StackDoc& d) { d.Select(2); }, [](StackDoc& d) { cmd::EventLayerUIColor(&d.ev, C32(0xFF00FF00u)); },
       "UI Color",
       [](StackDoc& d) {
         // The folder alone is selected, and the colour reaches the layer inside it. Layer 0 lies
         // outside the folder and keeps its own.
         EXPECT_EQ(d.L(1)->UIColor().Value(), 0xFF00FF00u);
         EXPECT_NE(d.L(0)->UIColor().Value(), 0xFF00FF00u);
       }},
  };
  for (const StackCase& c : cases) RunStackCase(c);

  // The visibility record before the layer list changes visibilities itself.
  StackDoc d(32, 32, four);
  const StackState before = TakeStack(d.engine);
  // Has to be called before the visibilities change, since the step must hold the old values. It
  // takes the engine and the undo ring directly rather than an event.
  cmd::EventBeforeChangeLayerVisible(&d.engine, &d.undo);
  ASSERT_EQ(d.Steps(), 1);
  EXPECT_EQ(d.LastStep()->name, "Layer Visible");
  // Set directly on the layers, without a command, so undo can bring the old values back only from
  // the step recorded above.
  for (int i = 0; i < 4; i += 2) d.L(i)->SetVisible(false);
  d.UndoStep();
  EXPECT_TRUE(TakeStack(d.engine) == before);
}

// An empty document has no active layer to work on, so every command here must return without
// touching the stack or recording a step.
TEST(LayerStackTable, PropertyCommandsWithoutLayersDoNothing) {
  StackDoc d(32, 32, {});
  // The array holds the commands that take only the event and return nothing. Those with further
  // arguments or a result do not fit its type and are called one by one below.
  void (*commands[])(CDizovEventBase*) = {cmd::EventLayerClipping, cmd::EventLayerVisible, cmd::EventLayerProtectAlpha,
                                          cmd::EventLayerLocked, cmd::EventLayerDraft, cmd::EventLayerApplyLM,
                                          cmd::EventLayerAddLM, cmd::EventLayerEnableLM, cmd::EventLayerRemoveLM,
                                          cmd::EventLayerCancelFolder, cmd::EventLayerMergeDown};
  for (auto* command : commands) command(&d.ev);
  cmd::EventLayerAlpha(&d.ev, 3);
  cmd::EventLayerBlend(&d.ev, BLEND_NORMAL);
  cmd::EventLayerUIColor(&d.ev, C32(1));
  cmd::EventLayerReference(&d.ev, 0);
  // With no layers both 0 and -1 are out of range, one past the end and one before the start.
  cmd::EventLayerReference(&d.ev, -1);
  EXPECT_FALSE(cmd::EventLayerRemove(&d.ev));
  EXPECT_EQ(d.Steps(), 0);
  EXPECT_EQ(d.engine.LayerNum(), 0);
}

// ---- Depth ----

TEST(LayerStackTable, DepthConversion) {
  const StackCase cases[] = {
      {"a 32-bit layer to mono", {{kTable32}, {kTable32}}, nullptr,
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertMono(&d.ev)); }, "Layer (to 1bpp)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->Is1Bpp()); }},
      {"a 1-bit layer to mono lists nothing", {{kTable32}, {kTable1}}, nullptr,
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventLayerConvertMono(&d.ev)); }, ""},
      {"a hidden 32-bit layer to density lists nothing", {{kTable32}, {kTable32}},
       [](StackDoc& d) { d.L(1)->SetVisible(false); },
       [](StackDoc& d) { EXPECT_FALSE(cmd::EventLayerConvertDensity(&d.ev, false)); }, ""},
      {"a 1-bit layer to density", {{kTable32}, {kTable1}}, nullptr,
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertDensity(&d.ev, true)); }, "Layer (to 8bpp)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->Is8Bpp()); }},
      {"a text layer only by the colour conversion", {{kTable8}, {kTableT}},
       [](StackDoc& d) {
         // The text layer is selected together with an 8-bit one, so the selection as a whole is
         // not refused merely for holding text.
         d.Select(1, {0});
         // The mono conversion runs in any case, as the left operand; the condition fails only if
         // it both succeeds and turns the text layer into something else. A step it records, or a
         // change to layer 0, comes before the snapshot and so does not count against the row.
         EXPECT_FALSE(cmd::EventLayerConvertMono(&d.ev) && d.L(1)->IsText() == false);
       },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertARGB(&d.ev)); }, "Layer (to 32bpp)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(0)->Is32Bpp() && d.L(1)->Is32Bpp()); }},
      {"colour at 16 bits per channel makes 64-bit layers", {{kTable32}, {kTable8}},
       [](StackDoc& d) { d.engine.SetLC(LAYER_CHANNEL_16); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertARGB(&d.ev)); }, "Layer (to 32bpp)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->Is64Bpp()); }},
      {"16 bits per channel converts only the 32-bit layer", {{kTable32}, {kTable64}},
       [](StackDoc& d) { d.Select(1, {0}); },
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertLC16(&d.ev)); }, "Layer (to 16bit/ch)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(0)->Is64Bpp() && d.L(1)->Is64Bpp()); }},
      {"8 bits per channel", {{kTable32}, {kTable64}}, nullptr,
       [](StackDoc& d) { EXPECT_TRUE(cmd::EventLayerConvertLC8(&d.ev)); }, "Layer (to 8bit/ch)",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->Is32Bpp()); }},
  };
  for (const StackCase& c : cases) RunStackCase(c);
}

// Each test must agree with the command it stands for: it is true as soon as one selected layer
// qualifies, and layers that do not qualify are no obstacle.
TEST(LayerStackTable, DepthTestsFollowTheirSelectors) {
  StackDoc d(32, 32, {{kTable1}, {kTable32}, {kTable64}, {kTableT}});
  d.Select(3, {0});
  // Layer 0 is already mono, and text is converted by the colour conversion only, so nothing is
  // left for this one. The density conversion on the next line still has the 1-bit layer.
  EXPECT_FALSE(cmd::CanEventLayerConvertMono(&d.ev));
  EXPECT_TRUE(cmd::CanEventLayerConvertDensity(&d.ev));
  EXPECT_TRUE(cmd::CanEventLayerConvertARGB(&d.ev));
  // Neither selected layer has 16 bits per channel.
  EXPECT_FALSE(cmd::CanEventLayerConvertLC8(&d.ev));
  d.Select(2, {1});
  // The 64-bit layer qualifies here and the 32-bit one in the next test, so the same selection can
  // go either way.
  EXPECT_TRUE(cmd::CanEventLayerConvertLC8(&d.ev));
  EXPECT_TRUE(cmd::CanEventLayerConvertLC16(&d.ev));
  EXPECT_TRUE(cmd::CanEventLayerConvertMono(&d.ev));
}

// ---- Adding ----

TEST(LayerStackTable, AddEveryKind) {
  // Ties the number passed to the add command to the layer type and the caption it must give.
  // Several numbers share a type, so the type alone does not tell which kind was asked for.
  struct Kind {
    int kind;
    TLayerType made;
    const char* caption;
  };
  // Kinds 0 and 1 both make a folder under the same caption and differ only in blend mode. Kind 7
  // follows the document's channel depth: a 32-bit layer here, a 64-bit one in the separate row at
  // 16 bits per channel.
  const Kind kinds[] = {
      {0, LAYER_FOLDER, "Layer Add (Folder)"}, {1, LAYER_FOLDER, "Layer Add (Folder)"},
      {2, LAYER_1BPP, "Layer Add (1bpp)"},     {3, LAYER_8BPP, "Layer Add (8bpp)"},
      {4, LAYER_16BPP, "Layer Add (16bpp)"},   {5, LAYER_32BPP, "Layer Add (32bpp)"},
      {6, LAYER_64BPP, "Layer Add (64bpp)"},   {7, LAYER_32BPP, "Layer Add (32bpp)"},
      {8, LAYER_8BPP, "Layer Add (8bpp)"},     {9, LAYER_VECTOR, "Layer Add (Vector)"},
      {10, LAYER_VECTOR, "Layer Add (3D)"},    {11, LAYER_TEXT, "Layer Add (Text)"},
      {12, LAYER_PEN, "Layer Add (Pen)"},      {13, LAYER_ADJUST, "Layer Add (Adjust)"},
      {14, LAYER_8BPP, "Layer Add (Mask)"},    {15, LAYER_8BPP, "Layer Add (Stencil)"},
  };
  // The active layer at 3 in a folder: the new layer above it, in the folder, active.
  const std::vector<LayerPlan> plan{{kTable32}, {kTable32}, {kTable32, 4}, {kTable32, 4}, {kTableF}};
  // A vector, unlike the fixed tables elsewhere, since the first sixteen rows are made in a loop
  // and the special ones are added after it.
  std::vector<StackCase> cases;
  for (const Kind& k : kinds) {
    cases.push_back({"kind " + std::to_string(k.kind), plan, [](StackDoc& d) { d.Select(3); },
                     [k](StackDoc& d) { cmd::EventLayerAdd(&d.ev, k.kind); }, k.caption, [k](StackDoc& d) {
                       // Fatal on failure, so that the reads at index 4 below look at the added
                       // layer and not at the folder, which stands there before the add.
                       ASSERT_EQ(d.engine.LayerNum(), 6);
                       EXPECT_EQ(d.engine.ActiveIndex(), 4);
                       EXPECT_EQ(d.L(4)->Type(), k.made);
                       // The active layer lies in folder 14, so the new one joins it, pushing the
                       // folder up to index 5.
                       EXPECT_EQ(d.L(4)->ParentID(), 14);
                       // False for kind 0 alone, the folder that is not in normal mode. Kind 1 is
                       // a folder too but has to be normal, like every other kind.
                       EXPECT_EQ(d.L(4)->Mode() == BLEND_NORMAL, k.kind != 0 || k.made != LAYER_FOLDER);
                       // True for kinds 14 and 15 only, the mask and the stencil; the plain 8-bit
                       // kinds 3 and 8 have the same layer type without this mark.
                       EXPECT_EQ(d.L(4)->Masking(), k.kind >= 14);
                       // The 3D kind is a vector layer that must already hold one object when it
                       // is added, with a scene of two entries inside.
                       if (k.kind == 10) {
                         // The first argument is the layer's index and the second the object's. On
                         // this 100 x 100 canvas the object's rectangle starts at (-270, -190), so
                         // it reaches beyond the canvas on every side.
                         const CDizovVector* v = d.engine.VectorAt(4, 0);
                         ASSERT_NE(v, nullptr);
                         EXPECT_EQ(v->objects->Num(), 2);
                         EXPECT_EQ(v->objects->Get(0)->name, L"Stage");
                         EXPECT_EQ(v->objects->Get(1)->name, L"Box1");
                         // About the canvas centre, a 640 x 480 rectangle.
                         EXPECT_EQ(v->rect, NRECT(50 - 320, 50 - 240, 640, 480));
                       }
                     }});
  }
  cases.push_back({"kind 7 at 16 bits per channel", plan, [](StackDoc& d) { d.engine.SetLC(LAYER_CHANNEL_16); },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 7); }, "Layer Add (64bpp)",
                   [](StackDoc& d) { EXPECT_TRUE(d.engine.ActiveLayer()->Is64Bpp()); }});
  // Kinds run from 0 to 15, so 16 is the first value past the end and must be refused without a
  // step.
  cases.push_back({"a kind outside the table", plan, nullptr, [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 16); }, ""});
  cases.push_back({"below the active layer", plan, [](StackDoc& d) { d.Select(3); },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 5, true); }, "Layer Add (32bpp)",
                   [](StackDoc& d) {
                     // The new layer takes the active layer's old index, 3, and that layer, id 13,
                     // moves up to 4.
                     EXPECT_EQ(d.engine.ActiveIndex(), 3);
                     EXPECT_EQ(d.L(4)->ID(), 13);
                   }});
  // The flag that puts a 32-bit layer at index 3 in the row above has no effect here: the vector
  // layer still goes above the active one.
  cases.push_back({"a vector layer ignores the below flag", plan, [](StackDoc& d) { d.Select(3); },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 9, true); }, "Layer Add (Vector)",
                   [](StackDoc& d) { EXPECT_EQ(d.engine.ActiveIndex(), 4); }});
  cases.push_back({"clipping is inherited from the layer above", plan,
                   [](StackDoc& d) {
                     // Layer 3 is clipped and layer 2 active, so the new layer goes in between, at
                     // index 3, with the clipped one moved up to 4.
                     d.L(3)->SetClipping(true);
                     d.Select(2);
                   },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 2); }, "Layer Add (1bpp)",
                   [](StackDoc& d) { EXPECT_TRUE(d.L(3)->Clipping() && d.L(3)->Is1Bpp()); }});
  // With the gather setting on and more than one layer selected, adding a folder turns into the
  // combine command, as the caption shows.
  cases.push_back({"a folder with several selected gathers them under the setting", plan,
                   [](StackDoc& d) {
                     d.engine.system->folderAddGather = true;
                     d.Select(0, {1, 3});
                   },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 0); }, "Combine In Folder",
                   [](StackDoc& d) { d.engine.system->folderAddGather = false; }});
  // Same setting, but only the top layer is selected, so there is nothing to gather and a plain
  // folder is added.
  cases.push_back({"a folder with one selected is a folder", plan,
                   [](StackDoc& d) { d.engine.system->folderAddGather = true; },
                   [](StackDoc& d) { cmd::EventLayerAdd(&d.ev, 1); }, "Layer Add (Folder)",
                   [](StackDoc& d) { d.engine.system->folderAddGather = false; }});
  cases.push_back({"folder above the active layer inside a folder", plan, [](StackDoc& d) { d.Select(2); },
                   [](StackDoc& d) { cmd::EventLayerAddFolderAbove(&d.ev, false); }, "Layer Add Above (Folder)",
                   [](StackDoc& d) {
                     // The new folder goes directly above layer 2 and joins the same folder, 14.
                     // Called with false, the command gives it normal blending.
                     EXPECT_EQ(d.engine.ActiveIndex(), 3);
                     EXPECT_TRUE(d.L(3)->IsFolder());
                     EXPECT_EQ(d.L(3)->ParentID(), 14);
                     EXPECT_EQ(d.L(3)->Mode(), BLEND_NORMAL);
                   }});
  for (const StackCase& c : cases) RunStackCase(c);
}

TEST(LayerStackTable, ImagesAndMasks) {
  // Twice as wide as the 100 x 100 canvas, so a layer of canvas size could not hold it.
  CImage32 wide(200, 100);
  Paint(wide, NRECT(0, 0, 200, 100), C32(0xFF112233u));
  CImage8 grey(10, 10);
  Paint(grey, NRECT(0, 0, 10, 10), TBpp8{77});
  // Four times the canvas width and exactly its height, so the width decides the scale when the
  // image is fitted.
  CImage32 huge(400, 100);
  Paint(huge, NRECT(0, 0, 400, 100), C32(0xFF445566u));
  const std::vector<LayerPlan> two{{kTable32}, {kTable32}};
  // The rows use the images above by reference, which works because they run within this test,
  // while the images still exist.
  const StackCase cases[] = {
      {"an image grows its new layer", two, nullptr,
       [&](StackDoc& d) { cmd::EventLayerAdd(&d.ev, &wide, nullptr, nullptr, 50, 20, "Add Image"); }, "Add Image",
       [](StackDoc& d) {
         ASSERT_EQ(d.engine.LayerNum(), 3);
         // The new layer reaches from the canvas origin to the far edge of the image: 50 + 200
         // across and 20 + 100 down. Nothing is cut off at the canvas edge.
         EXPECT_EQ(d.L(2)->img32.Width(), 250);
         EXPECT_EQ(d.L(2)->img32.Height(), 120);
         EXPECT_EQ(d.L(2)->img32.PixelGet(50, 20).Value(), 0xFF112233u);
         // One pixel left of the image, where the alpha byte must be zero, so the image begins
         // exactly at column 50.
         EXPECT_EQ(d.L(2)->img32.PixelGet(49, 20).Value() >> 24, 0u);
       }},
      {"an 8-bit image at the copy position", two,
       [](StackDoc& d) {
         // The copy position is marked as belonging to this document by its serial number. The add
         // below gives no coordinates and must then take 6 and 9 from here.
         d.engine.system->copyOwner = d.engine.Serial();
         d.engine.system->copyX = 6;
         d.engine.system->copyY = 9;
       },
       [&](StackDoc& d) { cmd::EventLayerAdd(&d.ev, nullptr, &grey, nullptr, "Paste"); }, "Paste",
       [](StackDoc& d) {
         EXPECT_TRUE(d.L(2)->Is8Bpp());
         EXPECT_EQ(d.L(2)->img8.PixelGet(6, 9).v, 77);
         EXPECT_EQ(d.L(2)->img8.PixelGet(5, 9).v, 0);
       }},
      {"an image on a vector layer is an object", {{kTable32}, {kTableV}}, nullptr,
       [&](StackDoc& d) { cmd::EventLayerAdd(&d.ev, nullptr, &grey, nullptr, 4, 5, "Paste"); }, "Paste",
       [](StackDoc& d) {
         // No layer is added: with a vector layer active, the image becomes an object on it.
         ASSERT_EQ(d.engine.LayerNum(), 2);
         const CDizovVector* v = d.engine.VectorAt(1, 0);
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->prop.type, VECTOR_IMAGE);
         // The object is named after the step's caption.
         EXPECT_EQ(v->prop.name, L"Paste");
         EXPECT_EQ(v->OfsX(), 4);
       }},
      {"fitted and centred", two, nullptr,
       [&](StackDoc& d) { cmd::EventLayerAddFitCanvas(&d.ev, &huge, true, "Fit", nullptr); }, "Fit",
       [](StackDoc& d) {
         const T32& img = d.L(2)->img32;
         // 100 x 25 at (0, 50 - 12).
         EXPECT_EQ(img.PixelGet(0, 38).Value(), 0xFF445566u);
         // The scale is 100 / 400, so 400 x 100 becomes 100 x 25. Starting at row 38, the last row
         // is 38 + 24 = 62, and this is the bottom right corner.
         EXPECT_EQ(img.PixelGet(99, 62).Value(), 0xFF445566u);
         // Rows 37 and 63, just outside the fitted image, must be transparent, which fixes its
         // height and its centring.
         EXPECT_EQ(img.PixelGet(0, 37).Value() >> 24, 0u);
         EXPECT_EQ(img.PixelGet(0, 63).Value() >> 24, 0u);
       }},
      {"add a mask", two, nullptr, [](StackDoc& d) { cmd::EventLayerAddLM(&d.ev); }, "Layer Mask",
       [](StackDoc& d) { EXPECT_TRUE(d.L(1)->HasMask()); }},
      {"add a mask over a mask", two, [](StackDoc& d) { GiveMask(d, 1, false); },
       [](StackDoc& d) { cmd::EventLayerAddLM(&d.ev); }, ""},
      {"apply a mask", two, [](StackDoc& d) { GiveMask(d, 1, false); },
       [](StackDoc& d) { cmd::EventLayerApplyLM(&d.ev); }, "Apply Mask",
       [](StackDoc& d) { EXPECT_FALSE(d.L(1)->HasMask()); }},
      {"disable an edited mask: the pixels become the target", two, [](StackDoc& d) { GiveMask(d, 1, true); },
       [](StackDoc& d) { cmd::EventLayerEnableLM(&d.ev); }, "Enable LM",
       [](StackDoc& d) {
         EXPECT_FALSE(d.L(1)->Mask()->Enabled());
         // A disabled mask does not stay the edit target; this row starts with the mask being
         // edited to show the switch.
         EXPECT_TRUE(d.L(1)->OpLayer());
       }},
      {"enable without a mask", two, nullptr, [](StackDoc& d) { cmd::EventLayerEnableLM(&d.ev); }, ""},
  };
  for (const StackCase& c : cases) RunStackCase(c);

  StackDoc d(32, 32, two);
  // Given with the pixels as the target, because disabling an edited mask would also move the
  // target and the two toggles below could then leave a difference.
  GiveMask(d, 1, false);
  const StackState before = TakeStack(d.engine);
  // The command toggles: the first call disables the mask and the second enables it, which must
  // give back the very same state.
  cmd::EventLayerEnableLM(&d.ev);
  cmd::EventLayerEnableLM(&d.ev);
  EXPECT_TRUE(TakeStack(d.engine) == before);
  EXPECT_TRUE(cmd::CanEventLayerEnableLM(&d.ev) && cmd::CanEventLayerRemoveLM(&d.ev) && cmd::CanEventLayerApplyLM(&d.ev));
  // A layer holds one mask at a time, so adding is refused while the other three mask commands are
  // available.
  EXPECT_FALSE(cmd::CanEventLayerAddLM(&d.ev));
  EXPECT_TRUE(cmd::CanEventLayerAdd(&d.ev));
}

}  // namespace
}  // namespace kelm
