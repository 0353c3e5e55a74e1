// The worked examples of the document engine, one table: each row lays out a small document,
// runs one operation and checks the documented outcome.
#include <functional>

#include "dizov/engine/engine_animation.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/select.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

using V = std::vector<int>;
// Short names let a row spell out its stack on one line. A number gives the bits per pixel of a
// raster kind; F, T, P and V stand for the folder, text, pen and vector kinds.
constexpr TLayerType EngineWorkedK1 = LAYER_1BPP, EngineWorkedK8 = LAYER_8BPP,
                     EngineWorkedK16 = LAYER_16BPP, EngineWorkedK32 = LAYER_32BPP,
                     EngineWorkedK64 = LAYER_64BPP, EngineWorkedKF = LAYER_FOLDER,
                     EngineWorkedKT = LAYER_TEXT, EngineWorkedKP = LAYER_PEN,
                     EngineWorkedKV = LAYER_VECTOR;

// One row of the table. The rows share no state: whatever a row needs it builds in the Doc it is
// handed, so rows can be added, removed or reordered freely.
struct Case {
  // Printed as the trace of a failing row. The pointer is kept without a copy, so it has to be a
  // string literal or something else that outlives the table.
  const char* name;
  // An ASSERT that fails in here returns from this function alone; the loop over the table goes on
  // with the next row.
  std::function<void(Doc&)> run;
};

// Leaves exactly the layers in `on` plus `active` selected. SetActive has to come first, because
// it drops the flags of all other layers; called second it would wipe what AddSelected had set.
// The active layer is part of the selection without being listed: on {1} with active 3 gives flags
// 0 1 0 1.
void SelectOnly(Doc& d, const V& on, int active) {
  d.engine.SetActive(active);
  d.engine.AddSelected(on);
}

// Selects a 10 x 10 square at (5, 5) in the current selection mask.
void SelectSquare(Doc& d) {
  // Written straight into the mask, so the document must already have a current one. The loops
  // stop before 15, which selects pixels 5 to 14 in both directions.
  CDizovSelect* s = d.engine.CurrentSelect();
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) s->mask.PixelSet(x, y, TBpp8{255});
}

// The table is built on the first call and kept for the rest of the run. Layouts read bottom to
// top: index 0 is the lowest layer, and a folder stands above its members. The optional second
// value of a layer is the index of its folder in the same layout, not an ID; Doc::IdOf turns an
// index into the ID that Build gave.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // ---- Document core ----
      {"fresh engine, then an empty document",
       [](Doc& d) {
         // A second engine is needed to see the state before Initialize: no layers and no
         // selection masks. Initialize with just a size then adds one mask of the canvas size, but
         // still no layer.
         CDizovEngine e(d.param);
         EXPECT_EQ(e.LayerNum(), 0);
         EXPECT_EQ(e.selects.num, 0);
         e.Initialize(100, 50);
         EXPECT_EQ(e.LayerNum(), 0);
         ASSERT_EQ(e.selects.num, 1);
         EXPECT_EQ(e.CurrentSelect()->mask.Width(), 100);
         EXPECT_EQ(e.CurrentSelect()->mask.Height(), 50);
       }},
      {"one-layer document",
       [](Doc& d) {
         // Passing a kind asks for a first layer as well. That layer gets ID 0, so the next free
         // ID is 1, whereas the first layer added to an empty document gets ID 1.
         d.engine.Initialize(100, 50, LAYER_32BPP);
         ASSERT_EQ(d.engine.LayerNum(), 1);
         EXPECT_EQ(d.L(0)->Type(), LAYER_32BPP);
         EXPECT_EQ(d.L(0)->Name(), L"Layer1");
         EXPECT_EQ(d.L(0)->ID(), 0);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);
         EXPECT_TRUE(d.engine.Flag(0));
         EXPECT_EQ(d.engine.NextLayerID(), 1);
       }},
      {"empty image list",
       [](Doc& d) {
         // With no image to take a size from, the canvas falls back to 320 x 240 and still
         // receives one 32-bit layer, so the document is not left without layers.
         class_array<CImage32, 1024> none;
         d.engine.Initialize(none, false);
         EXPECT_EQ(d.engine.Width(), 320);
         EXPECT_EQ(d.engine.Height(), 240);
         ASSERT_EQ(d.engine.LayerNum(), 1);
         EXPECT_EQ(d.L(0)->Type(), LAYER_32BPP);
       }},
      {"image list in folders",
       [](Doc& d) {
         // Each image yields two entries, the layer and directly above it the folder that holds
         // it: three images make six layers with the folders at 1, 3 and 5. The topmost folder
         // ends up active and is the single one selected.
         class_array<CImage32, 1024> images;
         for (int k = 0; k < 3; ++k) {
           CImage32* image = images.add(-1);
           image->Resize(40, 30);
           image->Fill(TBpp32{uint8_t(k), 0, 0, 255});
         }
         d.engine.Initialize(images, true);
         EXPECT_EQ(d.Kinds(), (V{EngineWorkedK32, EngineWorkedKF, EngineWorkedK32, EngineWorkedKF,
                                 EngineWorkedK32, EngineWorkedKF}));
         for (int i = 0; i < 6; i += 2) EXPECT_EQ(d.L(i)->ParentID(), d.L(i + 1)->ID());
         for (int i = 1; i < 6; i += 2) EXPECT_TRUE(d.L(i)->NoParent());
         EXPECT_EQ(d.engine.ActiveIndex(), 5);
         EXPECT_EQ(d.Flags(), (V{0, 0, 0, 0, 0, 1}));
       }},
      {"copy renumbers IDs from 1",
       [](Doc& d) {
         // The IDs are shifted as a block, not packed: the lowest, 7, becomes 1, so 6 is taken off
         // each and 9 and 12 become 3 and 6. Gaps survive, and a parent ID has to move by the same
         // amount or the member would lose its folder.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
         d.L(0)->SetID(7);
         d.L(1)->SetID(9);
         d.L(2)->SetID(12);
         // The member is pointed at the folder's new ID by hand; otherwise it would still name the
         // ID that Build gave the folder.
         d.L(1)->SetParentID(12);
         CDizovEngine copy(d.param);
         copy.Copy(d.engine);
         ASSERT_EQ(copy.LayerNum(), 3);
         EXPECT_EQ(copy.LayerAt(0)->ID(), 1);
         EXPECT_EQ(copy.LayerAt(1)->ID(), 3);
         EXPECT_EQ(copy.LayerAt(2)->ID(), 6);
         EXPECT_EQ(copy.LayerAt(1)->ParentID(), 6);
         EXPECT_EQ(copy.selects.num, d.engine.selects.num);
       }},
      {"adjusting an ID whose parent is missing",
       [](Doc& d) {
         // No layer of the source has ID 99, so the copy is detached (-1) instead of carrying a
         // link to nothing. A shift of 0 leaves its own ID at 2.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         d.L(1)->SetParentID(99);
         CDizovLayer copy;
         copy.SetID(d.L(1)->ID());
         copy.SetParentID(99);
         CDizovEngine::AdjustLayerID(&copy, &d.engine, d.L(1), 0);
         EXPECT_EQ(copy.ID(), 2);
         EXPECT_EQ(copy.ParentID(), -1);
         // The link to the absent folder is taken back because the runner checks the document for
         // soundness after the row.
         d.L(1)->SetParentID(-1);
       }},
      {"sanitising duplicate IDs",
       [](Doc& d) {
         // Of two layers sharing an ID the lower one keeps it. The other gets the highest ID in
         // the stack plus one, 5 + 1 = 6, and not the free 4.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}});
         d.L(0)->SetID(3);
         d.L(1)->SetID(3);
         d.L(2)->SetID(5);
         d.engine.SanitizeLayerID();
         EXPECT_EQ(d.L(0)->ID(), 3);
         EXPECT_EQ(d.L(1)->ID(), 6);
         EXPECT_EQ(d.L(2)->ID(), 5);
       }},
      {"next layer name",
       [](Doc& d) {
         // The comparison is case-sensitive, so "layer1" does not use up "Layer1". With Layer1 and
         // Layer3 taken the lowest free number, 2, is chosen rather than the highest plus one.
         EXPECT_EQ(d.engine.NextLayerName(L"Layer"), L"Layer1");
         d.Build({{EngineWorkedK32}});
         d.L(0)->SetName(L"layer1");
         EXPECT_EQ(d.engine.NextLayerName(L"Layer"), L"Layer1");
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         d.L(0)->SetName(L"Layer1");
         d.L(1)->SetName(L"Layer3");
         EXPECT_EQ(d.engine.NextLayerName(L"Layer"), L"Layer2");
       }},
      {"sixteen masks at most",
       [](Doc& d) {
         // Requests beyond the sixteenth mask are dropped without an error. A caller learns of a
         // full list from the null result, and the index stays at -1.
         for (int k = 0; k < 20; ++k) d.engine.AddSelect(10, 10);
         EXPECT_EQ(d.engine.selects.num, 16);
         int at = -1;
         EXPECT_EQ(d.engine.AddSelect8(&at), nullptr);
         EXPECT_EQ(at, -1);
       }},
      {"channel depth from a kind",
       [](Doc& d) {
         // What counts is the width of one channel, not of the pixel: 64-bit pixels go with 16-bit
         // channels, while 32-bit pixels go with 8-bit ones, as do 1-bit and 8-bit layers.
         for (TLayerType k : {EngineWorkedK16, EngineWorkedK64}) {
           d.engine.SetLC(k);
           EXPECT_TRUE(d.engine.LC16());
         }
         for (TLayerType k : {EngineWorkedK1, EngineWorkedK8, EngineWorkedK32}) {
           d.engine.SetLC(k);
           EXPECT_TRUE(d.engine.LC8());
         }
       }},
      {"copy of the selected layers with an empty selection keeps the canvas",
       [](Doc& d) {
         // The empty selection here is the pixel mask: with nothing marked there is no area to
         // crop to, so the full canvas size is kept. Of the two layers one is copied, and it is
         // active in the new document.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         CDizovEngine part(d.param);
         part.CopySelected(d.engine);
         EXPECT_EQ(part.Width(), d.engine.Width());
         EXPECT_EQ(part.Height(), d.engine.Height());
         EXPECT_EQ(part.LayerNum(), 1);
         EXPECT_EQ(part.ActiveIndex(), 0);
       }},
      {"copy of the selected layers detaches layers whose folder stayed behind",
       [](Doc& d) {
         // Layers 0 and 1 are selected but their folder at 2 is not, so it is not copied. Had they
         // kept their parent ID, it would name a folder that the new document does not contain.
         d.Build({{EngineWorkedK32, 2}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
         SelectOnly(d, {1}, 0);
         CDizovEngine part(d.param);
         part.CopySelected(d.engine);
         ASSERT_EQ(part.LayerNum(), 2);
         EXPECT_TRUE(part.LayerAt(0)->NoParent());
         EXPECT_TRUE(part.LayerAt(1)->NoParent());
       }},
      {"a slot outside the stack is not set",
       [](Doc& d) {
         // Index 1 is one past the end and must not append. `other` lives on the stack, so the
         // engine must not take ownership of it either; both calls have to leave the stack alone.
         d.Build({{EngineWorkedK32}});
         CDizovLayer other;
         d.engine.SetLayer(1, &other);
         d.engine.SetLayer(-1, &other);
         EXPECT_EQ(d.engine.LayerNum(), 1);
         EXPECT_NE(d.L(0), &other);
       }},
      {"setting a slot hands the old layer back",
       [](Doc& d) {
         // Ownership changes hands twice: the engine takes over the released replacement and does
         // not delete the layer it displaces, which the caller must then free. Reading the old ID
         // afterwards shows that the layer is still alive. The slot also loses its selection flag,
         // so 0 goes from selected to not selected.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         d.engine.AddSelected({0});
         CDizovLayer* old = d.L(0);
         auto replacement = std::make_unique<CDizovLayer>();
         d.engine.SetLayer(0, replacement.release());
         std::unique_ptr<CDizovLayer> back(old);
         EXPECT_EQ(back->ID(), Doc::IdOf(0));
         EXPECT_EQ(d.Flags(), (V{0, 1}));
       }},

      // ---- Adding, duplicating, removing ----
      {"first layer of an empty document",
       [](Doc& d) {
         // The add is relative to the active layer, yet there is none; the layer then simply
         // becomes index 0 at top level.
         int at = -7;
         CDizovLayer* l = d.engine.AddLayer32(&at, true, false);
         ASSERT_NE(l, nullptr);
         EXPECT_EQ(d.engine.LayerAt(0), l);
         EXPECT_EQ(l->Name(), L"Layer1");
         EXPECT_EQ(l->ID(), 1);
         EXPECT_TRUE(l->NoParent());
       }},
      {"adding beside a layer inside a folder",
       [](Doc& d) {
         // The new layer joins the folder of the active layer 1. Above means index 2, which pushes
         // the folder up to 3; below means index 1, which pushes the active layer up. The folder
         // is still found by the ID it had at index 2, since IDs do not follow positions.
         for (bool below : {false, true}) {
           d.Build({{EngineWorkedK32, 2}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
           d.engine.SetActive(1);
           int at = 0;
           CDizovLayer* l = d.engine.AddLayer32(&at, true, below);
           EXPECT_EQ(d.engine.LayerAt(below ? 1 : 2), l);
           EXPECT_EQ(l->ParentID(), Doc::IdOf(2));
           ExpectSound(d.engine, false);
         }
       }},
      {"adding on an open and on a closed folder",
       [](Doc& d) {
         // An open folder takes the new layer in as its topmost member: it gets index 1 and the
         // folder moves to 2.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}});
         CDizovLayer* l = d.engine.AddLayer32(nullptr, true, false);
         EXPECT_EQ(d.engine.LayerAt(1), l);
         EXPECT_EQ(l->ParentID(), Doc::IdOf(1));
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}});
         // Closed, the same folder is treated as a single item, so the layer lands above it at top
         // level.
         d.L(1)->SetOpenFolder(false);
         l = d.engine.AddLayer32(nullptr, true, false);
         EXPECT_EQ(d.engine.LayerAt(2), l);
         EXPECT_TRUE(l->NoParent());
       }},
      {"adding below a closed folder keeps its run",
       [](Doc& d) {
         // Members 1 and 2 belong to the closed folder at 3. Below the folder therefore means
         // below its lowest member, at index 1; index 3 would put a top-level layer between the
         // folder and its members and break the run.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32, 3}, {EngineWorkedK32, 3}, {EngineWorkedKF}});
         d.L(3)->SetOpenFolder(false);
         CDizovLayer* l = d.engine.AddLayer32(nullptr, true, true);
         EXPECT_EQ(d.engine.LayerAt(1), l);
         EXPECT_TRUE(l->NoParent());
         ExpectSound(d.engine, false);
       }},
      {"a top-level layer added beside a layer inside a folder",
       [](Doc& d) {
         // A non-relative add ignores the folder of the active layer but not its position. The
         // folder's run covers 0 to 2, so the first top-level place above it is 3, under the plain
         // layer that was there.
         d.Build({{EngineWorkedK32, 2}, {EngineWorkedK32, 2}, {EngineWorkedKF}, {EngineWorkedK32}});
         d.engine.SetActive(0);
         CDizovLayer* l = d.engine.AddLayer32(nullptr, false, false);
         EXPECT_EQ(d.engine.LayerAt(3), l);
         EXPECT_TRUE(l->NoParent());
         ExpectSound(d.engine, false);
       }},
      {"a folder on an open empty folder goes above it",
       [](Doc& d) {
         // Unlike a plain layer, a folder added on an open folder is not nested in it; it goes
         // beside it at top level. New folders start in pass-through mode.
         d.Build({{EngineWorkedK32}, {EngineWorkedKF}});
         CDizovLayer* f = d.engine.AddLayerFolder(nullptr, true, false);
         EXPECT_EQ(d.engine.LayerAt(2), f);
         EXPECT_TRUE(f->NoParent());
         EXPECT_EQ(f->Mode(), BLEND_THROUGH);
         EXPECT_EQ(f->Name(), L"Folder1");
       }},
      {"a new frame while animating",
       [](Doc& d) {
         // While animation is enabled the top-level folders serve as frames. With two of them
         // present the new one is placed above the active frame and named as the third.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}, {EngineWorkedK32, 3}, {EngineWorkedKF}});
         d.engine.Animation()->SetEnabled(true);
         d.engine.SetActive(3);
         CDizovLayer* f = d.engine.AddLayerFolder(nullptr, true, false);
         EXPECT_EQ(d.engine.LayerAt(4), f);
         EXPECT_TRUE(f->NoParent());
         EXPECT_EQ(f->Name(), L"Frame 3");
       }},
      {"stencil and 16-bit layers",
       [](Doc& d) {
         // A last argument of 2 makes a stencil: masking is on and the masking type is one less
         // than the argument. With 1 the 16-bit layer is an ordinary one that starts without a
         // coloured tile.
         CDizovLayer* s = d.engine.AddLayer8(nullptr, true, false, 2);
         EXPECT_EQ(s->Type(), LAYER_8BPP);
         EXPECT_TRUE(s->Masking());
         EXPECT_EQ(s->MaskingType(), 1);
         EXPECT_EQ(s->Name(), L"Stencil1");
         CDizovLayer* m = d.engine.AddLayer16(nullptr, true, false, 1);
         EXPECT_EQ(m->Type(), LAYER_16BPP);
         EXPECT_FALSE(m->Masking());
         EXPECT_FALSE(m->SomeTileColored());
       }},
      {"duplicate names",
       [](Doc& d) {
         // The prefix is not stacked: a name that already starts with "Copy of" is reused as it
         // stands.
         d.Build({{EngineWorkedK32}});
         d.L(0)->SetName(L"Copy of Sky");
         EXPECT_EQ(d.engine.DuplicateLayer(nullptr)->Name(), L"Copy of Sky");
         d.Build({{EngineWorkedK32}});
         d.L(0)->SetName(L"Sky");
         // The copy sits directly above its source, at 1, and takes over the activation. It counts
         // as edited from the start.
         int at = 0;
         CDizovLayer* c = d.engine.DuplicateLayer(&at);
         EXPECT_EQ(c->Name(), L"Copy of Sky");
         EXPECT_EQ(at, 1);
         EXPECT_EQ(d.engine.ActiveIndex(), 1);
         EXPECT_TRUE(c->IsEdited());
       }},
      {"duplicating a folder with two members",
       [](Doc& d) {
         // Null does not mean failure here: for a folder there is no single new layer to return,
         // so the layer count has to be checked. The copies take indices 3 to 5, and the copied
         // members must point at the new folder, not the original. The activation stays on the
         // source folder at 2.
         d.Build({{EngineWorkedK32, 2}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
         EXPECT_EQ(d.engine.DuplicateLayer(nullptr), nullptr);
         ASSERT_EQ(d.engine.LayerNum(), 6);
         EXPECT_EQ(d.L(3)->ParentID(), d.L(5)->ID());
         EXPECT_EQ(d.L(4)->ParentID(), d.L(5)->ID());
         EXPECT_TRUE(d.L(5)->NoParent());
         EXPECT_EQ(d.engine.ActiveIndex(), 2);
         ExpectSound(d.engine, false);
       }},
      {"duplicating two selected layers",
       [](Doc& d) {
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32}});
         // Both copies go above the active layer at 6 and 7, in the order of their sources 2 and
         // 5. The names are carried over unchanged and the activation stays at 5.
         SelectOnly(d, {2}, 5);
         d.engine.DuplicateLayerSelected();
         ASSERT_EQ(d.engine.LayerNum(), 8);
         EXPECT_EQ(d.L(6)->Name(), d.L(2)->Name());
         EXPECT_EQ(d.L(7)->Name(), d.L(5)->Name());
         EXPECT_EQ(d.engine.ActiveIndex(), 5);
       }},
      {"removing a folder with three members",
       [](Doc& d) {
         // The folder goes together with its run, indices 1 to 4, so two of six layers remain and
         // the former layer 5 slides down to 1.
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32, 4},
                  {EngineWorkedK32, 4},
                  {EngineWorkedK32, 4},
                  {EngineWorkedKF},
                  {EngineWorkedK32}});
         d.engine.RemoveLayer(4);
         EXPECT_EQ(d.engine.LayerNum(), 2);
         EXPECT_EQ(d.L(1)->ID(), Doc::IdOf(5));
       }},
      {"removing every selected layer",
       [](Doc& d) {
         // By default a removal that would empty the document is refused as a whole, not cut down
         // to leave one layer. Passing true lifts that limit.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         SelectOnly(d, {0}, 1);
         d.engine.RemoveLayerSelected();
         EXPECT_EQ(d.engine.LayerNum(), 2);
         d.engine.RemoveLayerSelected(true);
         EXPECT_EQ(d.engine.LayerNum(), 0);
       }},
      {"dropping a selection in the layer window",
       [](Doc& d) {
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32}});
         // Layers 3 and 4 are selected. The refused call names 4, a member of the selection, as
         // its target; the accepted ones name 1 and 7, on either side of it. The third argument
         // differs as well, so the refusal cannot be put down to the target alone.
         SelectOnly(d, {3}, 4);
         EXPECT_FALSE(d.engine.CanLayerInsert(4, 4, -2));
         EXPECT_TRUE(d.engine.CanLayerInsert(1, 4, -1));
         EXPECT_TRUE(d.engine.CanLayerInsert(7, 4, -1));
       }},

      // ---- Tree ----
      {"checking and repairing a broken run",
       [](Doc& d) {
         // Layer 0 names folder 3 as its parent, but the top-level layer 1 lies between, so 0 is
         // outside the unbroken run that a folder's members must form. Layer 2 touches the folder
         // and is fine.
         d.Build({{EngineWorkedK32, 3}, {EngineWorkedK32}, {EngineWorkedK32, 3}, {EngineWorkedKF}});
         EXPECT_FALSE(d.engine.CheckLayerRelation(0));
         EXPECT_TRUE(d.engine.CheckLayerRelation(1));
         EXPECT_TRUE(d.engine.CheckLayerRelation(2));
         // Held by pointer because the repair shifts the indices. The stray layer is taken out of
         // the folder and put above it: the order becomes old 1, old 2, folder, old 0.
         CDizovLayer* moved = d.L(0);
         d.engine.RepairLayerRelation();
         EXPECT_EQ(d.L(3), moved);
         EXPECT_TRUE(moved->NoParent());
         EXPECT_TRUE(d.L(2)->IsFolder());
         EXPECT_TRUE(d.engine.CheckLayerRelation());
       }},
      {"folder ranges",
       [](Doc& d) {
         // Ranges include both ends and the folder itself, so folder 5 with members 3 and 4 gives
         // 3 to 5. The two methods differ on an empty folder: FolderRange reports failure, while
         // FolderRange2 succeeds with the folder alone, 6 to 6.
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32, 5},
                  {EngineWorkedK32, 5},
                  {EngineWorkedKF},
                  {EngineWorkedKF}});
         int first = 0, last = 0;
         EXPECT_TRUE(d.engine.FolderRange(5, &first, &last));
         EXPECT_EQ(V({first, last}), V({3, 5}));
         EXPECT_TRUE(d.engine.FolderRange2(5, &first, &last));
         EXPECT_EQ(V({first, last}), V({3, 5}));
         EXPECT_FALSE(d.engine.FolderRange(6, &first, &last));
         EXPECT_TRUE(d.engine.FolderRange2(6, &first, &last));
         EXPECT_EQ(V({first, last}), V({6, 6}));
       }},
      {"roots and layer window rows",
       [](Doc& d) {
         // Layer 0 is in folder 1, which is in folder 2, so its root is the outermost folder.
         // Window rows count from the top of the stack, which puts layer 3 in row 0.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF, 2}, {EngineWorkedKF}, {EngineWorkedK32}});
         EXPECT_EQ(d.engine.RootLayerIndex(0), 2);
         EXPECT_EQ(d.engine.RootLayerIndex(3), 3);
         EXPECT_EQ(d.engine.LayerIndexUI(3), 0);
         // A closed folder keeps its own row but hides its members: layers 3, 2 and 1 take rows 0,
         // 1 and 2, and layer 0 has none (-1).
         d.L(1)->SetOpenFolder(false);
         EXPECT_EQ(d.engine.LayerIndexUI(0), -1);
         EXPECT_EQ(d.engine.LayerIndexUI(1), 2);
       }},
      {"clipping groups",
       [](Doc& d) {
         // Layers 1 and 2 clip onto 0, forming one group. MergeClippingIndex names the base just
         // for the topmost member, so 2 gives 0 and the middle layer 1 gives -1; ClippingLVF sets
         // its flag at that same closing layer.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}});
         d.L(1)->SetClipping(true);
         d.L(2)->SetClipping(true);
         EXPECT_TRUE(d.engine.ClipBase(0));
         EXPECT_EQ(d.engine.ClipBaseIndex(2), 0);
         EXPECT_EQ(d.engine.MergeClippingIndex(1), -1);
         EXPECT_EQ(d.engine.MergeClippingIndex(2), 0);
         bool end = false;
         d.engine.ClippingLVF(2, end);
         EXPECT_TRUE(end);
         end = false;
         d.engine.ClippingLVF(1, end);
         EXPECT_FALSE(end);
         // A hidden closing member still closes its group.
         d.L(2)->SetVisible(false);
         end = false;
         d.engine.ClippingLVF(2, end);
         EXPECT_TRUE(end);
       }},
      {"a clipping pass-through folder inside a group",
       [](Doc& d) {
         // The clipping folder at 4 does not join the group below it: 2 still closes the group of
         // 0, although another clipping entry follows further up.
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32, 4},
                  {EngineWorkedKF}});
         for (int i : {1, 2, 4}) d.L(i)->SetClipping(true);
         d.engine.SetActive(0);
         EXPECT_EQ(d.engine.MergeClippingIndex(2), 0);
         int base = 0;
         NRECT* rect = nullptr;
         // The folder is its own base and hands out its own buffer, whereas layer 2 is sent to the
         // buffer and dirty rectangle of its base 0. The last argument picks the element of the
         // buffer array.
         EXPECT_EQ(d.engine.ClipBuffer32(4, &rect, &base, 3), &d.L(4)->clipBuffer32[3]);
         EXPECT_EQ(base, 4);
         EXPECT_EQ(d.engine.ClipBuffer64(2, &rect, &base, 0), &d.L(0)->clipBuffer64[0]);
         EXPECT_EQ(rect, &d.L(0)->dirtyRect[0]);
       }},
      {"opacity through pass-through folders",
       [](Doc& d) {
         // 7 inside the pass-through folder 8 inside the normal folder 9.
         std::vector<LayerPlan> plan(7, {EngineWorkedK32});
         plan.insert(plan.end(), {{EngineWorkedK32, 8}, {EngineWorkedKF, 9}, {EngineWorkedKF}});
         d.Build(plan);
         // The walk up from layer 7 ends at the first folder that is not pass-through, so 9 must
         // be set to normal. On the way it folds folder 8 into the caller's values: hidden makes
         // visible false, and opacity 255 becomes 128.
         d.L(9)->SetMode(BLEND_NORMAL);
         d.L(8)->SetVisible(false);
         d.L(8)->SetAlpha(128);
         bool visible = true;
         int alpha = 255;
         EXPECT_EQ(d.engine.FolderIndexThrough(7, &visible, &alpha, -1), 9);
         EXPECT_FALSE(visible);
         EXPECT_EQ(alpha, 128);
         // Both values are inputs as well as results, so they are reset before the second call.
         // Giving 8 as the last argument leaves that folder out, and they come back unchanged.
         visible = true;
         alpha = 255;
         EXPECT_EQ(d.engine.FolderIndexThrough(7, &visible, &alpha, 8), 9);
         EXPECT_TRUE(visible);
         EXPECT_EQ(alpha, 255);
       }},
      {"visibility through a hidden folder",
       [](Doc& d) {
         // The layer's own visible flag is not touched; the hidden folder alone makes it
         // invisible.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}});
         d.L(1)->SetVisible(false);
         EXPECT_FALSE(d.engine.LayerVisible(0));
         EXPECT_TRUE(d.engine.ParentFolderHidden(0));
       }},

      // ---- Activation ----
      {"activation clamps",
       [](Doc& d) {
         // An index outside the stack is pulled to the nearest end. An empty document has no end
         // to pull it to, so the active index becomes -1.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}});
         d.engine.SetActive(-5);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);
         d.engine.SetActive(50);
         EXPECT_EQ(d.engine.ActiveIndex(), 2);
         d.engine.Initialize(10, 10);
         d.engine.SetActive(3);
         EXPECT_EQ(d.engine.ActiveIndex(), -1);
       }},
      {"activating within the selection",
       [](Doc& d) {
         // SetActiveTo moves the activation within the selection and keeps the flags, so 3 stays
         // selected. SetActive on the same index starts a new selection with that layer alone.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}});
         SelectOnly(d, {1}, 3);
         d.engine.SetActiveTo(1);
         EXPECT_EQ(d.engine.ActiveIndex(), 1);
         EXPECT_EQ(d.Flags(), (V{0, 1, 0, 1}));
         d.engine.SetActive(1);
         EXPECT_EQ(d.Flags(), (V{0, 1, 0, 0}));
       }},
      {"active first, then the selection",
       [](Doc& d) {
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32}});
         // The active layer leads the list even though 0 lies below it; the others follow bottom
         // to top. Code that needs stack order cannot use this list as it is.
         SelectOnly(d, {0, 5}, 2);
         EXPECT_EQ(d.engine.GetActiveSelected(), (V{2, 0, 5}));
       }},
      {"a selected folder stands for its contents",
       [](Doc& d) {
         // Only the folder is flagged. The first three lists add its members, while the simple and
         // copy lists name the folder alone, so a caller of those must handle the contents itself.
         d.Build({{EngineWorkedK32, 2}, {EngineWorkedK32, 2}, {EngineWorkedKF}, {EngineWorkedK32}});
         SelectOnly(d, {}, 2);
         EXPECT_EQ(d.engine.AffectedLayerIndex(), (V{0, 1, 2}));
         EXPECT_EQ(d.engine.SelectedIndex(), (V{0, 1, 2}));
         EXPECT_EQ(d.engine.TransformIndex(false), (V{0, 1, 2}));
         EXPECT_EQ(d.engine.SelectedIndexSimple(), (V{2}));
         EXPECT_EQ(d.engine.SelectedIndexCopy(), (V{2}));
       }},
      {"folders remember their last active member",
       [](Doc& d) {
         // Activating a layer is recorded in each folder around it, here both 1 and 2. Activating
         // folder 1 itself does not overwrite the memory of folder 2, which still names layer 0.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF, 2}, {EngineWorkedKF}, {EngineWorkedK32}});
         d.engine.SetActive(0);
         EXPECT_EQ(d.L(1)->lastSelectedId, Doc::IdOf(0));
         EXPECT_EQ(d.L(2)->lastSelectedId, Doc::IdOf(0));
         d.engine.SetActive(1);
         EXPECT_EQ(d.L(2)->lastSelectedId, Doc::IdOf(0));
       }},
      {"stepping onto a frame",
       [](Doc& d) {
         d.Build({{EngineWorkedK32, 2},
                  {EngineWorkedK32, 2},
                  {EngineWorkedKF},
                  {EngineWorkedK32, 4},
                  {EngineWorkedKF}});
         // Choosing a frame activates a layer inside it, here 0, rather than the folder at 2.
         d.engine.Animation()->SetEnabled(true);
         d.engine.SetActiveAnime(2);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);
         d.engine.SetActive(3);
         d.engine.SetActiveNextPrev(true);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);  // from the last frame to the first frame's member
         // With a single folder the step has nowhere else to go and returns to the same layer.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}});
         d.engine.SetActive(0);
         d.engine.SetActiveNextPrev(true);
         EXPECT_EQ(d.engine.ActiveIndex(), 0);
       }},
      {"largest depth and conversion lists",
       [](Doc& d) {
         // One layer of each raster depth plus a text layer. The 64-bit and 1-bit pair reports 32,
         // so a 64-bit layer does not raise the result to 64.
         d.Build({{EngineWorkedK64},
                  {EngineWorkedK1},
                  {EngineWorkedK8},
                  {EngineWorkedK16},
                  {EngineWorkedKT},
                  {EngineWorkedK32}});
         SelectOnly(d, {0, 1}, 1);
         EXPECT_EQ(d.engine.SelectedMaxBpp(), 32);
         SelectOnly(d, {0, 1, 2, 3, 4}, 5);
         // Layers already of the target's family are left out: 16-bit counts as 8 and 64-bit as
         // 32. The text layer is listed for 32 but not for 8. The channel-depth list for 16 holds
         // just the 32-bit layer.
         EXPECT_EQ(d.engine.SelectedIndexConvert(8), (V{0, 1, 5}));
         EXPECT_EQ(d.engine.SelectedIndexConvert(32), (V{1, 2, 3, 4}));
         EXPECT_EQ(d.engine.SelectedIndexConvertLC(16), (V{5}));
       }},
      {"transform rectangle of a selection",
       [](Doc& d) {
         // The exact rectangle is the selection grown by one pixel on each side: 5 - 1 = 4 and 10
         // + 2 = 12. The other form rounds out to whole tiles of 128 pixels.
         d.Build({{EngineWorkedK32}});
         SelectSquare(d);
         EXPECT_EQ(d.engine.TransformRect(true), NRECT(4, 4, 12, 12));
         EXPECT_EQ(d.engine.TransformRect(false), NRECT(0, 0, 128, 128));
       }},
      {"transform rectangle of content, linked without a mask",
       [](Doc& d) {
         // The layer is flagged as linked but has no mask, so the content alone decides. The two
         // pixels span x 7 to 20 and y 9 to 11, a box of 14 x 3; one pixel on each side gives 16 x
         // 5 at (6, 8).
         d.Build({{EngineWorkedK32}});
         d.L(0)->Prop().maskLinked = true;
         d.L(0)->img32.PixelSet(7, 9, TBpp32::FromValue(0xFF102030u));
         d.L(0)->img32.PixelSet(20, 11, TBpp32::FromValue(0xFF102030u));
         EXPECT_EQ(d.engine.TransformRect(true), NRECT(6, 8, 16, 5));
       }},

      // ---- Edit buffers ----
      {"activating a 1-bit layer",
       [](Doc& d) {
         // Activation fills the edit copy that matches the layer's depth and leaves the 32-bit and
         // 64-bit copies empty, even though layer 0 holds a 32-bit pixel. copyLayerID records
         // which layer the copy belongs to.
         d.Build({{EngineWorkedK32}, {EngineWorkedK1}});
         d.L(0)->img32.PixelSet(3, 3, TBpp32::FromValue(0xFF102030u));
         d.L(1)->img1.PixelSet(200, 150, TBpp1{1});
         d.engine.SetActive(1);
         EXPECT_TRUE(d.engine.copy32.ColoredRect().IsNull());
         EXPECT_TRUE(d.engine.copy64.ColoredRect().IsNull());
         EXPECT_EQ(d.engine.copy1.PixelGet(200, 150).v, 1);
         EXPECT_EQ(d.engine.copy1.ColoredRectDetail(), NRECT(200, 150, 1, 1));
         EXPECT_EQ(d.engine.copyLayerID, Doc::IdOf(1));
       }},
      {"largest liquify displacement",
       [](Doc& d) {
         CImageTile<CImage64, 128>& field = d.engine.density.liquify[0];
         int mx = 0, my = 0;
         // Results are whole pixels plus one, so a field without displacement yields 1 and not 0.
         CDizovEngine::LiquifyMax(field, NRECT(0, 0, 300, 200), mx, my);
         EXPECT_EQ(V({mx, my}), V({1, 1}));
         // Displacements are fixed point with 65536 to the pixel: 3.5 gives 3 + 1 = 4, and -1
         // counts by size and gives 1 + 1 = 2. Each half goes through uint32_t before widening, so
         // a negative value cannot spill its sign bits into the other half.
         const int32_t fx = 229376, fy = -65536;  // 3.5 and -1 pixels, x in the low half
         field.PixelSet(140, 20, TBpp64::FromValue(uint64_t(uint32_t(fx)) | uint64_t(uint32_t(fy)) << 32));
         // The rectangle does not contain the pixel at (140, 20), yet it is found, because whole
         // tiles are searched and both lie in the tile starting at x 128. The next rectangle stays
         // within the first tile and misses it.
         CDizovEngine::LiquifyMax(field, NRECT(130, 0, 5, 5), mx, my);
         EXPECT_EQ(V({mx, my}), V({4, 2}));
         CDizovEngine::LiquifyMax(field, NRECT(0, 0, 100, 100), mx, my);
         EXPECT_EQ(V({mx, my}), V({1, 1}));
       }},
      {"layers a through stroke reaches",
       [](Doc& d) {
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedK32},
                  {EngineWorkedKF},
                  {EngineWorkedK32},
                  {EngineWorkedK32}});
         // Pixels are written directly into the images, so the bounds are refreshed by hand before
         // the reach test.
         for (int i = 0; i < 6; ++i) {
           if (!d.L(i)->IsFolder()) d.L(i)->img32.PixelSet(5, 5, TBpp32::FromValue(0xFF000000u));
           d.L(i)->UpdateBoundRect();
         }
         d.L(1)->SetVisible(false);
         d.L(2)->SetLocked(true);
         const NRECT r(0, 0, 10, 10);
         // Hidden layer 1, locked layer 2 and the folder at 3 drop out. With the second argument
         // true the list is narrowed further to the selected layers, and a rectangle away from the
         // content gives an empty list.
         EXPECT_EQ(d.engine.ThroughBrushIndex(&r, false, false), (V{0, 4, 5}));
         SelectOnly(d, {0}, 4);
         EXPECT_EQ(d.engine.ThroughBrushIndex(&r, true, false), (V{0, 4}));
         const NRECT away(200, 150, 10, 10);
         EXPECT_TRUE(d.engine.ThroughBrushIndex(&away, false, false).empty());
       }},
      {"edit marks three folders deep",
       [](Doc& d) {
         d.Build({{EngineWorkedK32, 1},
                  {EngineWorkedKF, 2},
                  {EngineWorkedKF, 3},
                  {EngineWorkedKF},
                  {EngineWorkedK32}});
         // Marks left from building the stack are cleared first, or the count would include them.
         // The edit then marks the layer and its three enclosing folders, 1 + 3 = 4, but not the
         // unrelated layer on top.
         d.engine.ClearLayerEdited();
         d.engine.SetLayerEdit(d.L(0));
         int edited = 0;
         for (int i = 0; i < 5; ++i) edited += d.L(i)->IsEdited() ? 1 : 0;
         EXPECT_EQ(edited, 4);
         EXPECT_FALSE(d.L(4)->IsEdited());
       }},
      {"adding a mask twice",
       [](Doc& d) {
         d.Build({{EngineWorkedK32}});
         d.engine.AddLayerLM();
         CDizovLayerMask* m = d.L(0)->Mask();
         ASSERT_NE(m, nullptr);
         // A marker value shows that the second call keeps the existing mask with its contents;
         // replacing it would lose the user's mask.
         m->image.PixelSet(1, 1, TBpp16{7});
         d.engine.AddLayerLM();
         EXPECT_EQ(d.L(0)->Mask(), m);
         EXPECT_EQ(m->image.PixelGet(1, 1).v, 7);
         d.engine.RemoveLayerLM();
         EXPECT_FALSE(d.L(0)->HasMask());
       }},

      // ---- Capability tests ----
      {"locks and drafts through folders",
       [](Doc& d) {
         // An index outside the stack answers false instead of failing. A lock or draft mark on a
         // folder applies to its members without being set on them.
         d.Build({{EngineWorkedK32, 1}, {EngineWorkedKF}});
         EXPECT_FALSE(d.engine.LayerLocked(5));
         EXPECT_FALSE(d.engine.LayerDraft(-1));
         d.L(1)->SetLocked(true);
         d.L(1)->SetDraft(true);
         EXPECT_TRUE(d.engine.LayerLocked(0));
         EXPECT_TRUE(d.engine.LayerDraft(0));
       }},
      {"a new document layer",
       [](Doc& d) {
         // The active layer must be at top level, so the member at 1 is refused. It must also not
         // carry a clipped layer directly above it, which is why the second stack refuses 0.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
         d.engine.SetActive(1);
         EXPECT_FALSE(d.engine.CanAddVLP());
         d.engine.SetActive(0);
         EXPECT_TRUE(d.engine.CanAddVLP());
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         d.L(1)->SetClipping(true);
         d.engine.SetActive(0);
         EXPECT_FALSE(d.engine.CanAddVLP());
       }},
      {"clipping and masking a layer",
       [](Doc& d) {
         // The bottom layer cannot start clipping, and a 32-bit layer cannot start masking. Once
         // either property is on, the test answers true so that it can still be switched off.
         d.Build({{EngineWorkedK32}, {EngineWorkedK8}});
         d.engine.SetActive(0);
         EXPECT_FALSE(d.engine.CanClippingLayer(0));
         EXPECT_FALSE(d.engine.CanMaskLayer(0));
         d.L(0)->SetClipping(true);
         EXPECT_TRUE(d.engine.CanClippingLayer(0));
         d.L(0)->SetClipping(false);
         d.L(0)->SetMasking(true);
         EXPECT_TRUE(d.engine.CanMaskLayer(0));
         d.engine.SetActive(1);
         EXPECT_TRUE(d.engine.CanMaskLayer(1));
         EXPECT_TRUE(d.engine.CanClippingLayer(1));
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         EXPECT_FALSE(d.engine.CanMaskLayer(1));
       }},
      {"moving and operating on materials",
       [](Doc& d) {
         d.Build({{EngineWorkedK32}});
         CDizovLayerOverlay& o = d.L(0)->Overlay();
         // Set to true beforehand to show that a refused call still writes both results.
         bool first = true, second = true;
         EXPECT_FALSE(d.engine.CanMaterialUpper());
         EXPECT_FALSE(d.engine.CanMaterialLower());
         EXPECT_FALSE(d.engine.CanMaterialOp(first, second));
         EXPECT_FALSE(first);
         EXPECT_FALSE(second);
         const CDizovLayerOverlayProp prop;
         o.AddFrame(prop, true, false);
         o.AddFrame(prop, false, false);
         CImage32 img;
         img.Resize(4, 4);
         img.Fill(TBpp32{});
         o.AddImg(img, prop, false);
         struct Row {
           int current;
           bool upper, lower, op, first, second;
         };
         // Three materials, two frames and then an image, tried with each one current. Upper holds
         // until the last index and lower from the second on. The operation is allowed at 0 and 1;
         // the second result is true at 0 alone.
         for (Row r : {Row{0, true, false, true, true, true}, Row{1, true, true, true, true, false},
                       Row{2, false, true, false, false, false}}) {
           o.materials.index = r.current;
           EXPECT_EQ(d.engine.CanMaterialUpper(), r.upper) << r.current;
           EXPECT_EQ(d.engine.CanMaterialLower(), r.lower) << r.current;
           EXPECT_EQ(d.engine.CanMaterialOp(first, second), r.op) << r.current;
           EXPECT_EQ(first, r.first) << r.current;
           EXPECT_EQ(second, r.second) << r.current;
         }
       }},
      {"one or two selected layers",
       [](Doc& d) {
         // These three operations work on a single layer: selecting a second one turns each of
         // them off.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}});
         d.L(1)->img32.PixelSet(1, 1, TBpp32::FromValue(0xFF000000u));
         EXPECT_TRUE(d.engine.CanFillLayer());
         EXPECT_TRUE(d.engine.CanLayerToSelect());
         EXPECT_TRUE(d.engine.CanEditCut(true));
         d.engine.AddSelected({0});
         EXPECT_FALSE(d.engine.CanFillLayer());
         EXPECT_FALSE(d.engine.CanLayerToSelect());
         EXPECT_FALSE(d.engine.CanEditCut(true));
       }},
      {"clearing by kind",
       [](Doc& d) {
         // Text is refused, a raster layer needs at least one pixel, and a pen layer may be
         // cleared even though nothing was painted on it.
         d.Build({{EngineWorkedKT}, {EngineWorkedK32}, {EngineWorkedKP}});
         EXPECT_FALSE(d.engine.CanClearLayer(d.L(0)));
         EXPECT_FALSE(d.engine.CanClearLayer(d.L(1)));
         EXPECT_TRUE(d.engine.CanClearLayer(d.L(2)));
         d.L(1)->img32.PixelSet(1, 1, TBpp32::FromValue(0xFF000000u));
         EXPECT_TRUE(d.engine.CanClearLayer(d.L(1)));
       }},
      {"a pen layer is not transformed while a selection exists",
       [](Doc& d) {
         // The pixel gives the layer something to transform, so the later refusal comes from the
         // selection alone.
         d.Build({{EngineWorkedKP}});
         d.L(0)->img32.PixelSet(1, 1, TBpp32::FromValue(0xFF000000u));
         EXPECT_TRUE(d.engine.CanBeginTransformLayer());
         SelectSquare(d);
         EXPECT_FALSE(d.engine.CanBeginTransformLayer());
       }},
      {"copying always works",
       [](Doc& d) {
         EXPECT_EQ(d.engine.LayerNum(), 0);
         EXPECT_TRUE(d.engine.CanEditCopy());
       }},
      {"no active layer or no mask: nothing but copy",
       [](Doc& d) {
         // Variant 0 has no layers at all; variant 1 has an active layer but no selection mask,
         // cleared after Build. Each capability test must handle both cases without reading a
         // missing object, and copying alone stays possible.
         for (int variant = 0; variant < 2; ++variant) {
           if (variant == 1) {
             d.Build({{EngineWorkedK32}});
             d.engine.selects.clear();
           }
           const CDizovEngine& e = d.engine;
           EXPECT_FALSE(e.CanAddLayerMask());
           EXPECT_FALSE(e.CanEnableLayerMask());
           EXPECT_FALSE(e.CanApplyLayerMask());
           EXPECT_FALSE(e.CanAddVLP());
           EXPECT_FALSE(e.CanBeginTransformLayer());
           EXPECT_FALSE(e.CanLayerToSelect());
           EXPECT_FALSE(e.CanFillLayer());
           EXPECT_FALSE(e.CanClearLayer());
           EXPECT_FALSE(e.CanClearThroughLayer());
           EXPECT_FALSE(e.CanRasterLayer());
           EXPECT_FALSE(e.CanClippingLayer(0));
           EXPECT_FALSE(e.CanMaskLayer(0));
           EXPECT_FALSE(e.CanBrush(true, true));
           EXPECT_FALSE(e.CanFill());
           EXPECT_FALSE(e.CanEditCut(true));
           EXPECT_FALSE(e.CanAddText(0));
           EXPECT_TRUE(e.CanEditCopy());
         }
       }},

      // ---- Folder cancel ----
      {"cancelling a top-level folder",
       [](Doc& d) {
         // Removing the folder frees its members to top level with their IDs unchanged. The
         // activation goes to the index the folder had, 3, which now holds the former layer 4.
         d.Build({{EngineWorkedK32},
                  {EngineWorkedK32, 3},
                  {EngineWorkedK32, 3},
                  {EngineWorkedKF},
                  {EngineWorkedK32}});
         d.engine.CancelFolder(3);
         ASSERT_EQ(d.engine.LayerNum(), 4);
         EXPECT_TRUE(d.L(1)->NoParent());
         EXPECT_TRUE(d.L(2)->NoParent());
         EXPECT_EQ(d.L(1)->ID(), Doc::IdOf(1));
         EXPECT_EQ(d.engine.ActiveIndex(), 3);
         EXPECT_EQ(d.Flags(), (V{0, 0, 0, 1}));
       }},
      {"cancelling a nested folder",
       [](Doc& d) {
         // Members move up one level instead of to the top: 1 and 2 pass from folder 3 to folder
         // 4. Layer 0 belongs to folder 1 and stays there.
         d.Build({{EngineWorkedK32, 1},
                  {EngineWorkedKF, 3},
                  {EngineWorkedK32, 3},
                  {EngineWorkedKF, 4},
                  {EngineWorkedKF}});
         d.engine.CancelFolder(3);
         ASSERT_EQ(d.engine.LayerNum(), 4);
         EXPECT_EQ(d.L(1)->ParentID(), Doc::IdOf(4));
         EXPECT_EQ(d.L(2)->ParentID(), Doc::IdOf(4));
         EXPECT_EQ(d.L(0)->ParentID(), Doc::IdOf(1));
         ExpectSound(d.engine, true);
       }},
      {"cancelling the topmost folder",
       [](Doc& d) {
         // Nothing is left at the folder's old index 2, so the activation falls back to the new
         // top, 1.
         d.Build({{EngineWorkedK32}, {EngineWorkedK32, 2}, {EngineWorkedKF}});
         d.engine.CancelFolder(2);
         EXPECT_EQ(d.engine.LayerNum(), 2);
         EXPECT_EQ(d.engine.ActiveIndex(), 1);
       }},
      {"cancelling a raster layer only activates it",
       [](Doc& d) {
         d.Build({{EngineWorkedK32}, {EngineWorkedK32}, {EngineWorkedK32}});
         // Layer 0 is selected as well, so the flags show that the call resets the selection like
         // a plain activation.
         SelectOnly(d, {0}, 2);
         d.engine.CancelFolder(1);
         EXPECT_EQ(d.engine.LayerNum(), 3);
         EXPECT_EQ(d.Flags(), (V{0, 1, 0}));
         // Indices outside the stack are ignored, not clamped: the activation stays at 1 instead
         // of moving to an end.
         d.engine.CancelFolder(7);
         d.engine.CancelFolder(-1);
         EXPECT_EQ(d.engine.LayerNum(), 3);
         EXPECT_EQ(d.engine.ActiveIndex(), 1);
       }},
  };
  return cases;
}

// Runs each row on a Doc of its own and names the row in any failure. A row must leave its
// document sound, since that is checked afterwards; after a fatal failure the check is skipped,
// because the row may have stopped halfway and would only add misleading messages.
TEST(EngineWorkedExamples, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Doc d;
    c.run(d);
    if (!::testing::Test::HasFatalFailure()) ExpectSound(d.engine, false);
  }
}

}  // namespace
}  // namespace kelm::engine_test
