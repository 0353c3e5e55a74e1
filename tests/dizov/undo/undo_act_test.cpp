/*
 * Runs undo and redo steps against a live document and checks what each leaves behind. A record is
 * pushed onto the history, the document is usually changed by hand the way the command would, and
 * CDizovUndoAct then steps back and forth. The record goes in before a change that overwrites or
 * removes something, because the push takes the old state from the document. Undo comes before
 * Redo, since an undone step is what can be redone. The tests compare pixels, layer order,
 * returned flags, the reported kind and the refresh calls logged by the view double.
 */
#include "dizov/undo/undo_act.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/pen_object.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/tile_packer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/sys.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"
#include "tests/dizov/undo/liquify_stroke.h"
#include "tests/dizov/undo/undo_snapshot.h"

namespace kelm {
namespace {

using act_test::CRecordingView;
using engine_test::Doc;
using Calls = std::vector<std::string>;

// The engine lives in the Doc base, so it exists before undo and view take its address, and it
// outlives both.
struct ActDoc : Doc {
  ActDoc() : undo(&engine), view(&engine) {
    // Tests address layers by these positions: 0 is 32-bit, 1 is 8-bit, 2 is 1-bit, 3 is 64-bit, 4
    // is pen and 5 is vector.
    Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_1BPP}, {LAYER_64BPP}, {LAYER_PEN}, {LAYER_VECTOR}});
    engine.SetActive(0);
  }
  // Empties the call log first, so that view.calls afterwards holds what this one step asked for.
  // The result is the step's flags, and the type of its record lands in kind.
  int Undo() {
    view.calls.clear();
    return CDizovUndoAct::Undo(&engine, &view, &undo, &kind);
  }
  int Redo() {
    view.calls.clear();
    return CDizovUndoAct::Redo(&engine, &view, &undo, &kind);
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int i = 0; i < engine.LayerNum(); ++i) ids.push_back(L(i)->ID());
    return ids;
  }
  // Entry i is the ID, not the position, of the folder holding layer i, or -1 for a layer at the
  // top level.
  std::vector<int> Parents() {
    std::vector<int> p;
    for (int i = 0; i < engine.LayerNum(); ++i) p.push_back(L(i)->ParentID());
    return p;
  }
  CDizovUndo undo;
  CRecordingView view;
  int kind = 0;
};

TEST(UndoApply, NothingToApply) {
  ActDoc d;
  // A non-zero marker: it would read 0 if the call cleared the density buffers.
  d.engine.density.dens8.PixelSet(3, 3, TBpp8{9});
  // Preset to a value other than -1, which proves that kind is written even when no record is
  // found.
  d.kind = 5;
  EXPECT_EQ(d.Undo(), 0);
  EXPECT_EQ(d.kind, -1);
  EXPECT_EQ(d.engine.density.dens8.PixelGet(3, 3).v, 9) << "an empty history touches nothing";
  EXPECT_TRUE(d.view.calls.empty());

  // A step to redo but none to undo: no record, yet the density buffers are cleared.
  d.undo.PushUndoDpi(600, 300, "dpi");
  d.engine.SetDpiAndUpdate(300);
  // This undo succeeds and moves the only step to the redo side. The history is then no longer
  // empty, but has nothing left to undo.
  EXPECT_NE(d.Undo(), 0);
  d.engine.density.dens8.PixelSet(3, 3, TBpp8{9});
  EXPECT_EQ(d.Undo(), 0);
  EXPECT_EQ(d.kind, -1);
  EXPECT_EQ(d.engine.density.dens8.PixelGet(3, 3).v, 0);
  // A first argument of 2 applies nothing, even though a step to redo is waiting.
  EXPECT_EQ(CDizovUndoAct::UndoRedo(2, &d.engine, &d.view, &d.undo, &d.kind), 0);
}

// One row per kind. The flags must be the same for undo and redo, while the view calls are
// compared for the undo only. Kinds with a known area refresh just the 128-pixel cells their
// rectangle touches; the others refresh the whole view.
TEST(UndoApply, FlagsKindAndRefreshPerKind) {
  const Calls whole = {"AddDirty", "UpdateView"};
  struct Case {
    TUndoType kind;
    std::function<void(ActDoc&)> record;
    int flags;
    Calls calls;  // the view calls of the undo
  };
  const Case cases[] = {
      {UNDO_DPI, [](ActDoc& d) { d.undo.PushUndoDpi(600, 72, "c"); }, 0x200, whole},
      {UNDO_BG, [](ActDoc& d) { d.undo.PushUndoBG(d.engine, "c"); }, 0x220, whole},
      {UNDO_LC, [](ActDoc& d) { d.undo.PushUndoLC(d.engine, "c"); }, 0x220, whole},
      {UNDO_GUIDE, [](ActDoc& d) { d.undo.PushUndoGuide(d.engine, "c"); }, 0x200, whole},
      {UNDO_RECT_32,
       [](ActDoc& d) {
         // The refreshed area is in canvas coordinates, the recorded one in image coordinates.
         // Image x 130 lies in the cell starting at 128, and the offset of -128 moves that cell to
         // canvas x 0, hence 0,0,128,128.
         d.L(0)->SetOffset(-128, 0);
         d.L(0)->img32.Resize(428, 200);
         d.undo.PushUndoRect(d.L(0)->img32, NRECT(130, 5, 7, 8), 0, "c");
       },
       0x11,
       {"AddDirty 0,0,128,128", "UpdateViewPart 0,0,128,128"}},
      {UNDO_RECT_8,
       [](ActDoc& d) { d.undo.PushUndoRect(d.L(1)->img8, NRECT(200, 130, 7, 8), 1, "c"); },
       0x11,
       {"AddDirty 128,128,128,128", "UpdateViewPart 128,128,128,128"}},
      {UNDO_RECT_1,
       [](ActDoc& d) { d.undo.PushUndoRect(d.L(2)->img1, NRECT(0, 0, 1, 1), 2, "c"); },
       0x11,
       {"AddDirty 0,0,128,128", "UpdateViewPart 0,0,128,128"}},
      {UNDO_RECT_64,
       [](ActDoc& d) { d.undo.PushUndoRect(d.L(3)->img64, NRECT(0, 0, 1, 1), 3, "c"); },
       0x11,
       {"AddDirty 0,0,128,128", "UpdateViewPart 0,0,128,128"}},
      {UNDO_RECT_LM,
       [](ActDoc& d) {
         // A mask has its own offset: the rectangle lies in the mask's first cell, which starts at
         // canvas (10, 20).
         d.L(0)->CreateMask()->SetOffset(10, 20);
         d.undo.PushUndoMaskRect(d.L(0)->Mask()->image, NRECT(1, 1, 2, 2), 0, "c");
       },
       0x11,
       {"AddDirty 10,20,128,128", "UpdateViewPart 10,20,128,128"}},
      {UNDO_RECT_S,
       [](ActDoc& d) {
         d.undo.PushUndoSelectRect(d.engine.CurrentSelect()->mask, NRECT(0, 0, 5, 5), 0,
                                   CDizovSelect::TYPE_SHAPE, "c");
       },
       0x100, whole},
      {UNDO_LAYER, [](ActDoc& d) { d.undo.PushUndoLayer(*d.L(1), 1, "c"); }, 0x8a0, whole},
      {UNDO_LAYER_ADD_LM, [](ActDoc& d) { d.undo.PushUndoLayerAddLM(1, "c"); }, 0x8a0, whole},
      {UNDO_LAYER_INSERT, [](ActDoc& d) { d.undo.PushUndoLayerInsert(d.engine, 1, 0, "c"); }, 0x820,
       whole},
      {UNDO_LAYER_INSERT_MANY, [](ActDoc& d) { d.undo.PushUndoLayerInserts(d.engine, "c"); }, 0x820,
       whole},
      {UNDO_LAYER_PROP,
       [](ActDoc& d) { d.undo.PushUndoLayerProp(0, d.L(0)->Prop(), d.L(0)->Effect().Prop(), "c"); },
       0xaa0, whole},
      {UNDO_LAYER_VISIBLES, [](ActDoc& d) { d.undo.PushUndoLayerVisibles(d.engine, "c"); }, 0xaa0,
       whole},
      {UNDO_LAYER_MOVE,
       [](ActDoc& d) {
         // Pushed before Move, because the record takes the layer as it lies before the change.
         d.undo.PushUndoLayerMove(*d.L(0), 0, 3, 4, "c");
         d.L(0)->Move(3, 4);
       },
       0x21,
       {"AddDirty", "AddDirty", "UpdateView"}},
      {UNDO_LAYER_MOVE_EACH,
       [](ActDoc& d) {
         d.undo.PushUndoLayerMoveEach({0, 1, 1}, "c");
       },
       0xa1, whole},
      {UNDO_VECTOR_ADD,
       [](ActDoc& d) {
         // This kind records positions only, so the object must already exist for the undo to have
         // something to remove.
         d.engine.AddVector(d.L(5), -1)->SetRect(1, 1, 5, 5);
         d.undo.PushUndoVectorAdd(5, 0, "c");
       },
       0x81, whole},
      {UNDO_PEN_MOVE, [](ActDoc& d) { d.undo.PushUndoPenMove(4, 1, 1, {}, "c"); }, 0x11, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // A new document for each row keeps the offsets, masks and objects made by one row out of the
    // next.
    ActDoc d;
    c.record(d);
    ASSERT_EQ(d.undo.NextUndo()->type, c.kind);
    EXPECT_EQ(d.Undo(), c.flags);
    EXPECT_EQ(d.kind, int(c.kind));
    EXPECT_EQ(d.view.calls, c.calls);
    EXPECT_EQ(d.Redo(), c.flags);
    EXPECT_EQ(d.kind, int(c.kind));
  }
}

TEST(UndoApply, WaitCursorOnlyWhileARecordIsApplied) {
  ActDoc d;
  // The count is compared with its value on entry, as the test does not reset it. It stays one
  // higher after Undo has returned, so it is not a nesting depth that falls back.
  const int before = WaitCursorCount();
  d.Undo();
  EXPECT_EQ(WaitCursorCount(), before) << "no record, no cursor";
  d.undo.PushUndoGuide(d.engine, "guide");
  d.Undo();
  EXPECT_EQ(WaitCursorCount(), before + 1);
}

// Undo of a turn runs its inverse and redo the turn again: the document comes back exactly.
TEST(UndoApply, TurnsUndoneByTheirInverse) {
  // Values 0 to 4 cover the five turns; ROTATE_180 is the last, at 4.
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    ActDoc d;
    // Marks off the centre, one of them in a corner, land elsewhere under each turn, so a wrong
    // inverse shows up in the snapshot.
    d.L(0)->img32.PixelSet(10, 20, TBpp32::FromValue(0xFF0000FFu));
    d.L(2)->img1.PixelSet(299, 0, TBpp1{1});
    const undo_snapshot::Snap before = undo_snapshot::Take(d.engine);
    // The record uses its own numbering, so the engine value must be mapped: a half turn is 4 for
    // the engine but 2 in the record.
    d.undo.PushUndoRotate(UndoRotTypeOf(TRotateType(t)), "turn");
    d.engine.Rotate(TRotateType(t), nullptr);
    const undo_snapshot::Snap after = undo_snapshot::Take(d.engine);
    EXPECT_EQ(d.Undo(), 0xa1);
    EXPECT_EQ(undo_snapshot::Take(d.engine), before);
    EXPECT_EQ(d.Redo(), 0xa1);
    EXPECT_EQ(undo_snapshot::Take(d.engine), after);
  }
}

// A move lays the image out around its content; moving back may give another layout. Undo of
// the move restores the layout it started from, so the layer's older pixel steps still fit.
TEST(UndoApply, UndoneMoveKeepsOlderPixelStepsUndoable) {
  ActDoc d;
  CDizovLayer* l = d.L(1);
  d.engine.SetActive(1);
  // A layout that a move would not make for this content: the image reaches 128 pixels left of
  // the canvas although everything it holds lies inside.
  l->SetOffset(-128, 0);
  // The 300 canvas pixels plus the 128 to the left of them give the width of 428.
  l->img8.Resize(428, 200);
  // Image coordinates are canvas coordinates plus 128 here, so this is canvas pixel (250, 150).
  l->img8.PixelSet(128 + 250, 150, TBpp8{77});
  // The rectangle is in image coordinates too and means canvas (0, 0) to (19, 19) only while the
  // offset is -128. Were the move undone to another layout, this older step would put its pixels
  // in the wrong place.
  d.undo.PushUndoRect(l->img8, NRECT(128, 0, 20, 20), 1, "dot");
  l->img8.PixelSet(128 + 5, 5, TBpp8{200});
  d.undo.PushUndoLayerMove(*l, 1, 7, 0, "move");
  l->Move(7, 0);
  EXPECT_EQ(d.Undo(), 0x21);
  EXPECT_EQ(l->img8.Width(), 428);
  EXPECT_EQ(l->OfsX(), -128);
  EXPECT_EQ(l->img8.PixelGet(128 + 250, 150).v, 77);
  EXPECT_EQ(d.Undo(), 0x11);
  // Canvas pixel (5, 5), wherever the image lies.
  EXPECT_EQ(l->img8.PixelGet(5 - l->OfsX(), 5).v, 0) << "the older step restored its pixels";
}

// Type 50 is one past UNDO_PEN_MOVE. Such a record returns 0 like an empty history, but it reports
// its kind and refreshes the view, so a result of 0 alone does not mean that no record was taken.
TEST(UndoApply, KindOutsideTheTableAppliesNothingButRunsTheTail) {
  ActDoc d;
  // BeforePush hands out the record to fill in, and AfterPush completes the push; the fields have
  // to be set between the two.
  CUndoData* u = d.undo.BeforePush();
  u->type = TUndoType(50);
  u->name = "stray";
  d.undo.AfterPush();
  EXPECT_EQ(d.Undo(), 0);
  EXPECT_EQ(d.kind, 50);
  EXPECT_EQ(d.view.calls, Calls({"AddDirty", "UpdateView"}));
}

// Every step, of any kind and either direction, clears the cut marks of every vector object.
TEST(UndoApply, EveryStepClearsTheObjectsCutMarks) {
  ActDoc d;
  d.engine.AddLayerVector(nullptr, false, false);
  std::vector<CDizovVector*> objects;
  int first = -1;
  for (int i = 0; i < d.engine.LayerNum(); ++i) {
    if (!d.L(i)->IsVector()) continue;
    // Looked up rather than taken as 5, because the added vector layer shares the same stack.
    if (first < 0) first = i;
    for (int k = 0; k < 2; ++k) {
      objects.push_back(d.engine.AddVector(d.L(i), -1));
      ASSERT_NE(objects.back(), nullptr);
      objects.back()->SetRect(10 * k, 20, 5, 5);
    }
  }
  ASSERT_EQ(objects.size(), 4u);
  // The move step concerns only the selected object, one of four. If the other three lose their
  // marks as well, the clearing cannot be a side effect of moving.
  d.L(first)->Vector().Select({0});
  const auto markAll = [&] {
    for (CDizovVector* v : objects) v->prop.cut = true;
  };
  const auto anyMarked = [&] {
    for (CDizovVector* v : objects) {
      if (v->prop.cut) return true;
    }
    return false;
  };
  // One step that applies a real change and one of a type that applies nothing; both must clear
  // the marks.
  const std::function<void()> pushes[] = {
      [&] { d.undo.PushUndoVectorMoves(*d.L(first), first, 2, 0, "move"); },
      [&] {
        CUndoData* u = d.undo.BeforePush();
        u->type = TUndoType(50);
        d.undo.AfterPush();
      },
  };
  for (const auto& push : pushes) {
    push();
    markAll();
    d.Undo();
    EXPECT_FALSE(anyMarked()) << "undo, kind " << d.kind;
    // The undo has just cleared the marks, so they are set again or the redo check would prove
    // nothing.
    markAll();
    d.Redo();
    EXPECT_FALSE(anyMarked()) << "redo, kind " << d.kind;
  }
}

// 2.7 moves by 2 and -2.7 by -2, where rounding down would give -3. The first round goes 10, 12,
// back to 10 and again to 12; the second starts from that 12 and ends at 10.
TEST(UndoApply, VectorMovesAreTruncatedTowardZero) {
  ActDoc d;
  CDizovVector* v = d.engine.AddVector(d.L(5), -1);
  v->SetRect(10, 20, 5, 5);
  d.L(5)->Vector().Select({0});
  for (double dx : {2.7, -2.7}) {
    SCOPED_TRACE(dx);
    d.undo.PushUndoVectorMoves(*d.L(5), 5, dx, 0.9, "move");
    const int x = v->OfsX();
    v->MoveOffset(int(dx), 0);
    EXPECT_EQ(d.Undo(), 0xa1);
    EXPECT_EQ(v->OfsX(), x);
    EXPECT_EQ(v->OfsY(), 20);
    d.Redo();
    EXPECT_EQ(v->OfsX(), x + int(dx));
    EXPECT_EQ(v->OfsY(), 20) << "0.9 truncates to 0";
  }
}

TEST(UndoApply, PenStrokeTilesAndObject) {
  ActDoc d;
  CDizovLayer* pen = d.L(4);
  d.undo.PushUndoPenRect(pen->img32, NRECT(0, 0, 20, 20), 4, "stroke");
  CPenObject stroke;
  // The seed serves as a tag by which the stroke is recognised when redo puts it back.
  stroke.seed = 4242;
  pen->Pen().objects.push_back(stroke);
  // A pen stroke changes both the tiles and the list of objects, and one step has to take back and
  // restore the two together.
  for (int x = 0; x < 20; ++x) pen->img32.PixelSet(x, 5, TBpp32::FromValue(0xFF123456u));
  EXPECT_EQ(d.Undo(), 0x11);
  EXPECT_TRUE(pen->Pen().objects.empty());
  EXPECT_EQ(pen->img32.PixelGet(5, 5).Value(), 0u);
  EXPECT_EQ(d.Redo(), 0x11);
  ASSERT_EQ(pen->Pen().objects.size(), 1u);
  EXPECT_EQ(pen->Pen().objects[0].seed, 4242u);
  EXPECT_EQ(pen->img32.PixelGet(5, 5).Value(), 0xFF123456u);
}

// The recorded type alone is enough to rebuild these two selections, which is why the rectangle
// passed is empty.
TEST(UndoApply, SelectionOfEverythingOrNothingNeedsNoTiles) {
  for (CDizovSelect::TType type : {CDizovSelect::TYPE_ALL, CDizovSelect::TYPE_NONE}) {
    ActDoc d;
    CDizovSelect* s = d.engine.CurrentSelect();
    // A pixel present when a selection of nothing is recorded must not come back with the undo.
    if (type == CDizovSelect::TYPE_NONE) s->mask.PixelSet(1, 1, TBpp8{7});
    d.undo.PushUndoSelectRect(s->mask, NRECT(), 0, type, "select");
    s->mask.Clear();
    // Forces a real tile into the mask, which undo has to drop: each cell must end up flat, at 255
    // for everything or 0 for nothing.
    s->mask.PixelSet(200, 100, TBpp8{99});
    d.Undo();
    EXPECT_EQ(s->type, type);
    for (int r = 0; r < s->mask.Rows(); ++r)
      for (int c = 0; c < s->mask.Columns(); ++c) {
        EXPECT_EQ(s->mask.Tile(c, r), nullptr);
        EXPECT_EQ(s->mask.Color(c, r).v, type == CDizovSelect::TYPE_ALL ? 255 : 0);
      }
  }
}

TEST(UndoApply, CombineInFolderRemovesAndRecreatesTheFolder) {
  ActDoc d;
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  const std::vector<int> ids = d.Ids();
  d.undo.PushUndoLayerCombineInFolder(d.engine, "combine");
  // The command: a folder above the two lower layers, which join it.
  CDizovLayer* f = d.engine.layers.add(2);
  // The folder sits at index 2, above its two children, and pushes the 8-bit layer up to 3.
  f->Initialize(LAYER_FOLDER, 300, 200, &d.engine);
  f->SetID(99);
  f->SetName(L"Folder");
  d.L(0)->SetParentID(99);
  d.L(1)->SetParentID(99);
  // Taken after the command as the state redo must reach. Undo has to remove the folder and also
  // free its children, or they would keep 99 as the ID of a parent that is gone.
  const std::vector<int> combined = d.Ids();
  const std::vector<int> parents = d.Parents();
  EXPECT_EQ(d.Undo(), 0xaa0);
  EXPECT_EQ(d.Ids(), ids);
  EXPECT_EQ(d.Parents(), std::vector<int>({-1, -1, -1}));
  EXPECT_EQ(d.Redo(), 0xaa0);
  EXPECT_EQ(d.Ids(), combined);
  EXPECT_EQ(d.Parents(), parents);
  EXPECT_TRUE(d.L(2)->IsFolder());
  EXPECT_EQ(d.L(2)->Name(), L"Folder");
}

TEST(UndoApply, LiquifyKindsKeepTheEditCopies) {
  ActDoc d;
  CDizovLayer* l = d.L(0);
  // The low bits hold x, so a pixel tells which column it came from.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | x));
  l->OnUpdate();
  l->UpdateBoundRect();
  CDizovUndo& u = d.undo;
  CImageTile<CImage64, 128>& field = d.engine.density.liquify[0];
  const NRECT r(20, 20, 40, 40);
  // One stroke: recorded first, then the field and the pixels change.
  u.PushUndoLayerLiquify(d.engine, {0}, field, r, "liquify");
  // The field gets one constant value over columns and rows 30 to 49, well inside r, which spans
  // 20 to 59.
  for (int y = 30; y < 50; ++y)
    for (int x = 30; x < 50; ++x) field.PixelSet(x, y, TBpp64::FromValue(uint64_t(3u << 16)));
  d.engine.ApplyLiquify(nullptr, &r, true, true);
  ASSERT_TRUE(d.engine.LayerCopyExists());
  // A copy of the pixels after the stroke, against which the reopened and the redone edit are
  // compared.
  const CImageTile<CImage32, 128> liquified(&l->img32);
  act_test::CRecordingEvent ev(&d.view, &u);
  // Closing the edit pushes a record of its own on top of the stroke, so it takes two undos to get
  // back to the original pixels and two redos to return.
  CDizovAct::EndLiquify(&ev);
  ASSERT_EQ(u.NextUndo()->type, UNDO_LAYER_LIQUIFY_DONE);

  EXPECT_EQ(d.Undo(), 0xaa0);
  EXPECT_TRUE(d.engine.LayerCopyExists()) << "the finished edit is open again";
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(l->img32.PixelGet(x, y), liquified.PixelGet(x, y));
  EXPECT_EQ(d.Undo(), 0xaa0);
  EXPECT_EQ(d.kind, UNDO_LAYER_LIQUIFY);
  EXPECT_EQ(l->img32.PixelGet(35, 35).Value(), 0xFF000000u | 35) << "the stroke undone";
  EXPECT_TRUE(d.engine.LayerCopyExists());
  d.Redo();
  d.Redo();
  EXPECT_EQ(d.kind, UNDO_LAYER_LIQUIFY_DONE);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(l->img32.PixelGet(x, y), liquified.PixelGet(x, y));
  // Any other kind clears them.
  u.PushUndoLayerAddLM(0, "mask");
  l->CreateMask();
  // Opens an edit again after the mask record was pushed, so that the step undone next is of
  // another kind while the copies exist.
  d.engine.ApplyLiquify(nullptr, &r, true, true);
  ASSERT_TRUE(d.engine.LayerCopyExists());
  d.Undo();
  EXPECT_FALSE(d.engine.LayerCopyExists());
}

// Opaque ramps over the whole of the listed 32- and 64-bit layers, for liquify to move.
void LiquifyRamp(ActDoc& d, std::initializer_list<int> layers) {
  for (int i : layers) {
    CDizovLayer* l = d.L(i);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        // The largest sum, 299 * 7 + 199 * 13 + 3 = 4683, stays far below the alpha byte, so each
        // pixel is opaque. Adding i makes the layers differ from each other.
        const uint32_t v = 0xFF000000u | uint32_t(x * 7 + y * 13 + i);
        if (l->Is32Bpp()) l->img32.PixelSet(x, y, TBpp32::FromValue(v));
        if (l->Is64Bpp()) l->img64.PixelSet(x, y, Bpp64(TBpp32::FromValue(v)));
      }
    l->OnUpdate();
    l->UpdateBoundRect();
  }
}

// Two strokes over two layers, then the close: undo reopens the edit with the same pixels,
// undoes each stroke in turn, and redo gives back every state exactly, the closed one too.
TEST(UndoApply, LiquifyEditUndoesAndRedoesExactly) {
  ActDoc d;
  LiquifyRamp(d, {0, 3});
  // Layer 0 is active already; selecting layer 3 as well makes each stroke work on both depths.
  d.engine.AddSelected({3});
  using undo_snapshot::Take;
  std::vector<undo_snapshot::Snap> states = {Take(d.engine)};
  // The two strokes overlap in columns 120 to 149 and rows 70 to 99, so the second one works on
  // pixels the first has already moved.
  liquify_test::Stroke(d.engine, d.undo, NRECT(100, 60, 50, 40), 3, -2);
  states.push_back(Take(d.engine));
  liquify_test::Stroke(d.engine, d.undo, NRECT(120, 70, 60, 50), -5, 4);
  states.push_back(Take(d.engine));
  // If two states were equal, the comparisons below would pass even when a step did nothing.
  ASSERT_FALSE(states[1] == states[0]);
  ASSERT_FALSE(states[2] == states[1]);
  act_test::CRecordingEvent ev(&d.view, &d.undo);
  CDizovAct::EndLiquify(&ev);
  ASSERT_EQ(d.undo.NextUndo()->type, UNDO_LAYER_LIQUIFY_DONE);
  // Closing the edit leaves the document as the last stroke made it.
  ASSERT_TRUE(Take(d.engine) == states[2]);

  d.Undo();
  EXPECT_TRUE(Take(d.engine) == states[2]) << "undoing the close reopens the edit";
  EXPECT_TRUE(d.engine.LayerCopyExists());
  d.Undo();
  EXPECT_EQ(d.kind, UNDO_LAYER_LIQUIFY);
  EXPECT_TRUE(Take(d.engine) == states[1]) << "the second stroke undone";
  d.Undo();
  EXPECT_TRUE(Take(d.engine) == states[0]) << "the first stroke undone";
  d.Redo();
  EXPECT_TRUE(Take(d.engine) == states[1]);
  d.Redo();
  EXPECT_TRUE(Take(d.engine) == states[2]);
  d.Redo();
  EXPECT_EQ(d.kind, UNDO_LAYER_LIQUIFY_DONE);
  EXPECT_TRUE(Take(d.engine) == states[2]) << "redoing the close keeps the liquified layers";
  EXPECT_FALSE(d.engine.LayerCopyExists());
  // The closed edit undone and redone at once, the way a user steps back and forth.
  d.Undo();
  d.Redo();
  EXPECT_TRUE(Take(d.engine) == states[2]);
  // Once the close is redone the field is empty, so a later stroke starts from no displacement.
  EXPECT_FALSE(HoldsAnyPixel(d.engine.density.liquify[0]));
}

// A step of another kind undone while a liquify edit is open (a single-layer filter does not
// close the edit) ends the edit: its field goes with the copies, so the next stroke moves the
// pixels by its own displacement only, exactly as after a closed edit.
TEST(UndoApply, UndoingAnotherKindEndsTheLiquifyEdit) {
  // The strokes share columns 110 to 149 and rows 70 to 99; there a field left over from the first
  // would add to the second.
  const NRECT first(100, 60, 50, 40), second(110, 70, 50, 40);
  auto run = [&](bool filterBetween) {
    ActDoc d;
    LiquifyRamp(d, {0});
    liquify_test::Stroke(d.engine, d.undo, first, 4, 3);
    if (filterBetween) {
      CDizovLayer* l = d.L(0);
      // The filter lies in rows 150 to 159, away from both strokes, and is undone at once. The two
      // runs can therefore differ only by a field that was left behind.
      d.undo.PushUndoRect(l->img32, NRECT(250, 150, 10, 10), 0, "filter");
      l->img32.PixelSet(255, 155, TBpp32::FromValue(0xFF123456u));
      d.Undo();
      EXPECT_FALSE(HoldsAnyPixel(d.engine.density.liquify[0])) << "the field went with the copies";
      EXPECT_FALSE(HoldsAnyPixel(d.engine.density.liquify[1]));
    } else {
      act_test::CRecordingEvent ev(&d.view, &d.undo);
      CDizovAct::EndLiquify(&ev);
    }
    liquify_test::Stroke(d.engine, d.undo, second, -3, 2);
    return undo_snapshot::Take(d.engine);
  };
  EXPECT_TRUE(run(true) == run(false));
}

// Records that no longer match the document skip what is missing and never leave a hole in
// the stack.
TEST(UndoApply, DriftedRecordsSkipWhatIsMissing) {
  ActDoc d;
  // A mask-rectangle step whose layer has lost its mask.
  d.L(0)->CreateMask();
  d.undo.PushUndoMaskRect(d.L(0)->Mask()->image, NRECT(0, 0, 4, 4), 0, "mask rect");
  d.L(0)->RemoveMask();
  // The flags are those of a normal mask step although there was no mask to restore.
  EXPECT_EQ(d.Undo(), 0x11);
  EXPECT_FALSE(d.L(0)->HasMask());

  // A reorder recorded over other layers: the order stays, no slot is emptied.
  ActDoc e;
  e.undo.PushUndoLayerInserts(e.engine, "reorder");
  // The record lists layer IDs, and 77 is not among them, so the recorded order can no longer be
  // matched to the stack.
  e.L(2)->SetID(77);
  const std::vector<int> ids = e.Ids();
  e.Undo();
  EXPECT_EQ(e.Ids(), ids);
  for (int i = 0; i < e.engine.LayerNum(); ++i) EXPECT_NE(e.L(i), nullptr);
}

TEST(UndoApply, LayerAddDeleteAndReorderRoundTrips) {
  ActDoc d;
  const std::vector<int> ids = d.Ids();
  // Delete layer 2, undo brings it back at its place with its pixels.
  d.L(2)->img1.PixelSet(4, 4, TBpp1{1});
  d.undo.PushUndoLayerDelete(*d.L(2), 2, "delete");
  d.engine.RemoveLayer(2);
  EXPECT_EQ(d.Undo(), 0x8a0);
  EXPECT_EQ(d.Ids(), ids);
  EXPECT_EQ(d.L(2)->img1.PixelGet(4, 4).v, 1);
  EXPECT_EQ(d.Redo(), 0x8a0);
  EXPECT_EQ(d.engine.LayerNum(), 5);
  // Puts the layer back, so that the reorder below starts from the same six IDs.
  d.Undo();
  // Move layer 0 to 3 and back.
  d.undo.PushUndoLayerInsert(d.engine, 3, 0, "move");
  d.engine.layers.insert(3, 0);
  const std::vector<int> moved = d.Ids();
  d.Undo();
  EXPECT_EQ(d.Ids(), ids);
  d.Redo();
  EXPECT_EQ(d.Ids(), moved);
}

}  // namespace
}  // namespace kelm
