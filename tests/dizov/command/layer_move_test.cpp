// Applying pending moves, placements, offsets, moving each layer by its own amount and aligning:
// amounts against worked values, one undo step per command; vector objects snapped to the grid
// on release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/command/layer_move.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo_act.h"
#include "kelm/stroke/dizov_align.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/command/step_check.h"

namespace kelm {
namespace {

using namespace command_test;

// A solid block on the layer, so the layer has content and its coloured rectangle is the block.
void MoveBlock(CDizovLayer* l, const NRECT& r) {
  // Only LAYER_8BPP has its own case; any other type is painted through img32, so pass this helper
  // 8-bit or 32-bit layers only.
  switch (l->Type()) {
    case LAYER_8BPP: Paint(l->img8, r, TBpp8{200}); break;
    default: Paint(l->img32, r, C32(0xFF336699u)); break;
  }
  // The pixels were written straight into the image, so the layer is updated here, before a test
  // reads ColoredRectCanvasDetail or runs a command that depends on the content.
  l->OnUpdate();
}

// EventLayerMove_Moving only stores a fractional amount on the layer; the apply step turns it into
// whole pixels, records the undo step and clears it. The test compares the coloured rectangle
// before and after, so it sees the real shift rather than the stored one.
TEST(LayerMove, PendingMoveRoundsAndObeysTheAxisLock) {
  struct RoundCase {
    const char* name;
    double x, y;
    bool axisLock;
    int result;
    int dx, dy;
  };
  // The expected amounts fit floor(v + 0.5): 0.49 gives 0, -0.5 gives 0, 0.5 gives 1 and -0.51
  // gives -1. With the axis lock the shorter component becomes 0, so (-2, 7.6) ends as (0, 8),
  // while equal lengths such as (5, -5) keep both.
  const RoundCase cases[] = {
      {"rounds to nothing", 0.49, -0.5, false, 0x100, 0, 0},
      {"half rounds up", 0.5, -0.51, false, 0x123, 1, -1},
      {"axis lock keeps the longer", 10, -3, true, 0x123, 10, 0},
      {"axis lock, equal lengths", 5, -5, true, 0x123, 5, -5},
      {"axis lock, vertical", -2, 7.6, true, 0x123, 0, 8},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(200, 100, {{LAYER_32BPP}});
    CDizovLayer* l = d.Active();
    MoveBlock(l, NRECT(20, 20, 10, 10));
    d.engine.SetMoveShift(c.axisLock);
    const NRECT before = l->ColoredRectCanvasDetail();
    command::EventLayerMove_Moving(&d.ev, CVector2<double>(c.x, c.y), true);
    // When both amounts round to zero there is no undo step for ExpectOneStep to find, so this
    // case calls the apply function directly. The unrounded 0.49 must still be pending afterwards,
    // unlike after a real move, which resets it to 0.
    if (c.result == 0x100) {
      EXPECT_EQ(command::EventLayerMoveApply(&d.ev, false), 0x100);
      EXPECT_EQ(d.undo.NextUndo(), nullptr);
      EXPECT_EQ(l->MovingFixedX(), c.x) << "the pending move stays";
      continue;
    }
    EXPECT_EQ(ExpectOneStep(d, "Move Layer", UNDO_LAYER_MOVE, [&] { return command::EventLayerMove(&d.ev, false); }),
              c.result);
    const NRECT after = l->ColoredRectCanvasDetail();
    EXPECT_EQ(after.x - before.x, c.dx);
    EXPECT_EQ(after.y - before.y, c.dy);
    EXPECT_EQ(l->MovingFixedX(), 0.0) << "reset";
  }
}

// On release (snap) the moved objects snap to the shape grid of the snapping state: with an
// 8-pixel grid the rectangle moved by (4, 4) from (5, 7) lands on (8, 8). The snapped move is
// no single (dx, dy), so the step holds the whole layer and undo gives (5, 7) back; where
// snapping moves nothing beyond (dx, dy) the step is the plain object move.
TEST(LayerMove, ReleasedObjectsSnapToTheGrid) {
  struct SnapCase {
    const char* name;
    CDizovAlign::TShape shape;
    bool snap;
    NRECT rect;
    std::vector<CVector2<double>> line;
    TUndoType record;
  };
  // The pending (4, 4) takes the box from (5, 7) to (9, 11) and the line to (6.25, 7) and (22,
  // 25). On the grid, 9 and 11 both go to 8, 6.25 and 7 to 8, and 22 and 25 to 24. Without shape
  // snapping a release still rounds 6.25 to 6, so that point moved by 3.75 instead of 4 and the
  // whole layer is recorded. Placed by a command, the fraction stays and a plain object move is
  // enough.
  const SnapCase cases[] = {
      {"grid, released", CDizovAlign::SHAPE_GRID, true, NRECT(8, 8, 10, 6), {{8, 8}, {24, 24}}, UNDO_LAYER},
      {"grid, but placed by a command", CDizovAlign::SHAPE_GRID, false, NRECT(9, 11, 10, 6),
       {{6.25, 7}, {22, 25}}, UNDO_VECTOR_MOVES},
      {"no shape snapping, released", CDizovAlign::SHAPE_NONE, true, NRECT(9, 11, 10, 6), {{6, 7}, {22, 25}},
       UNDO_LAYER},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(64, 48, {{LAYER_VECTOR}});
    CDizovLayer* l = d.Active();
    CDizovVector* box = d.engine.AddVector(l, l->Vector().AddIndex());
    CDizovVector* line = d.engine.AddVector(l, l->Vector().AddIndex());
    ASSERT_TRUE(box != nullptr && line != nullptr);
    box->SetRect(5, 7, 10, 6);
    line->SetLine({{2.25, 3}, {18, 21}}, false, 0, 2);
    // Both objects are selected, so one command has to carry the box and the line together; the
    // expected values cover the two of them.
    for (int i = 0; i < 2; ++i) *l->Vector().List().sel.items[i] = true;
    l->Vector().List().index = 0;
    // The shape snapping mode varies per case while the 8-pixel grid below is enabled in all of
    // them, so the differences come from the mode and the snap argument alone.
    d.engine.align->SetShape(c.shape);
    CDizovGrid& grid = d.engine.system->grid;
    grid.SetEnabled(true);
    grid.SetUnit(CDizovGrid::UNIT_PIXEL);
    grid.SetGridPixel(8, 8);
    grid.SetSubdiv(1);
    command::EventLayerMove_Moving(&d.ev, CVector2<double>(4, 4), true);
    EXPECT_EQ(ExpectOneStep(d, "Move Vector", c.record, [&] { return command::EventLayerMove(&d.ev, c.snap); }),
              0x123);
    // Undo and redo may have rebuilt the objects: read them afresh.
    const CDizovLayerVector& moved = d.Active()->Vector();
    EXPECT_EQ(moved.Object(0)->rect, c.rect);
    ASSERT_EQ(moved.Object(1)->points.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_DOUBLE_EQ(moved.Object(1)->points[k].x, c.line[k].x) << k;
      EXPECT_DOUBLE_EQ(moved.Object(1)->points[k].y, c.line[k].y) << k;
    }
    int undoKind = 0;
    CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &undoKind);
    const CDizovLayerVector& v = d.Active()->Vector();
    EXPECT_EQ(v.Object(0)->rect, NRECT(5, 7, 10, 6));
    // The fraction has to come back exactly. Subtracting 4 from the snapped x would give 4 in the
    // grid case and 2 in the case without shape snapping, not 2.25.
    EXPECT_DOUBLE_EQ(v.Object(1)->points[0].x, 2.25);
  }
}

TEST(LayerMove, SingleLayerRefusalsResetThePendingMove) {
  struct RefuseCase {
    const char* name;
    bool hidden, locked, empty;
    int result;
  };
  // A hidden or locked layer returns 0, while an empty one returns 0x123 like a completed move. In
  // all three the document stays unchanged, no step is recorded and the pending move is dropped,
  // in contrast to an amount that rounds to nothing, which stays pending.
  const RefuseCase cases[] = {
      {"hidden", true, false, false, 0},
      {"locked", false, true, false, 0},
      {"no content", false, false, true, 0x123},
  };
  for (const RefuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(200, 100, {{LAYER_8BPP}});
    CDizovLayer* l = d.Active();
    if (!c.empty) MoveBlock(l, NRECT(20, 20, 10, 10));
    l->SetVisible(!c.hidden);
    l->SetLocked(c.locked);
    // Taken after the visible and locked flags are set, so the later comparison shows only what
    // the move call and the apply changed.
    const undo_snapshot::Snap before = undo_snapshot::Take(d.engine);
    command::EventLayerMove_Moving(&d.ev, CVector2<double>(4, 4), true);
    EXPECT_EQ(command::EventLayerMoveApply(&d.ev, false), c.result);
    EXPECT_EQ(d.undo.NextUndo(), nullptr);
    EXPECT_EQ(undo_snapshot::Take(d.engine), before);
    EXPECT_EQ(l->MovingFixedX(), 0.0);
  }
}

// Several layers: one "Move Layers" step with the active layer's amounts; hidden layers move,
// locked ones stay.
TEST(LayerMove, SeveralLayersMoveAsOneStepAndLockedOnesStay) {
  CommandDoc d(200, 100, {{LAYER_8BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  for (int i = 0; i < 4; ++i) MoveBlock(d.L(i), NRECT(10 + 20 * i, 10, 8, 8));
  d.L(1)->SetVisible(false);
  d.L(2)->SetLocked(true);
  d.engine.SetActiveSelected({3, 0, 1, 2});
  std::vector<NRECT> before;
  for (int i = 0; i < 4; ++i) before.push_back(d.L(i)->ColoredRectCanvasDetail());
  command::EventLayerMove_Moving(&d.ev, CVector2<double>(6.5, -2.2), true);
  EXPECT_EQ(ExpectOneStep(d, "Move Layers", UNDO_LAYER_MOVE_MANY, [&] { return command::EventLayerMove(&d.ev, false); }),
            0x123);
  // 6.5 rounds to 7 and -2.2 to -2. Layer 1 is hidden yet shifts with the others; layer 2 is
  // locked and keeps its place, though its pending move is cleared too.
  const int moved[4][2] = {{7, -2}, {7, -2}, {0, 0}, {7, -2}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const NRECT r = d.L(i)->ColoredRectCanvasDetail();
    EXPECT_EQ(r.x - before[size_t(i)].x, moved[i][0]);
    EXPECT_EQ(r.y - before[size_t(i)].y, moved[i][1]);
    EXPECT_EQ(d.L(i)->MovingFixedX(), 0.0) << "every pending move reset";
  }
}

TEST(LayerMove, PlacementsOnTheCanvas) {
  // A 101 x 31 block on a 1000 x 301 canvas; halves truncate.
  struct PlaceCase {
    int position;
    int x, y;
  };
  // Positions 0 to 8 run row by row from top left to bottom right; 9 and -1 land at the top left
  // as well. Right is 1000 - 101 = 899 and bottom is 301 - 31 = 270. For the centre each half is
  // truncated on its own: 500 - 50 = 450 across, where (1000 - 101) / 2 would give 449, and 150 -
  // 15 = 135 down.
  const PlaceCase cases[] = {{0, 0, 0},     {1, 450, 0},   {2, 899, 0},   {3, 0, 135},  {4, 450, 135},
                             {5, 899, 135}, {6, 0, 270},   {7, 450, 270}, {8, 899, 270}, {9, 0, 0}, {-1, 0, 0}};
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.position);
    CommandDoc d(1000, 301, {{LAYER_32BPP}});
    // The block starts away from all the expected positions, so every case, the top left included,
    // needs a real move and leaves one step.
    MoveBlock(d.Active(), NRECT(40, 60, 101, 31));
    ExpectOneStep(d, "Move Layer", UNDO_LAYER_MOVE, [&] {
      command::EventLayerMoveAlign(&d.ev, c.position);
      return 0;
    });
    const NRECT r = d.Active()->ColoredRectCanvasDetail();
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
  }
  // Nothing coloured: nothing happens.
  CommandDoc d(100, 100, {{LAYER_32BPP}});
  command::EventLayerMoveAlign(&d.ev, 4);
  EXPECT_EQ(d.undo.NextUndo(), nullptr);
  EXPECT_FALSE(command::CanLayerMoveAlign(&d.ev));
}

TEST(LayerMove, NumericOffsetMovesOnceAndResets) {
  CommandDoc d(200, 100, {{LAYER_8BPP}});
  MoveBlock(d.Active(), NRECT(20, 20, 10, 10));
  ExpectOneStep(d, "Move Layer", UNDO_LAYER_MOVE, [&] {
    command::EventLayerMoveOffset(&d.ev, -15, 7);
    return 0;
  });
  // Here the amounts are added to the block's corner at (20, 20): 20 - 15 = 5 and 20 + 7 = 27.
  const NRECT r = d.Active()->ColoredRectCanvasDetail();
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 27);
  EXPECT_EQ(d.Active()->MovingFixedY(), 0.0);
}

// Alignment: worked amounts per position and base, against the layers' union and against the
// canvas when no selection outline shows.
TEST(LayerMove, AlignmentListAndMove) {
  struct AlignCase {
    const char* name;
    CLayerAlignMisc::TPos pos;
    CLayerAlignMisc::TBase base;
    CLayerAlignMisc::TRef ref;
    std::vector<int> list;
  };
  // Layer 0 block (10, 20, 20 x 10), layer 1 block (50, 40, 31 x 21): union (10, 20, 71 x 41).
  const AlignCase cases[] = {
      {"left edges", CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_LAYERS, {0, 0, 0, 1, -40, 0}},
      {"left, centred on the edge", CLayerAlignMisc::POS_LEFT, CLayerAlignMisc::BASE_CENTER, CLayerAlignMisc::REF_LAYERS, {0, -10, 0, 1, -55, 0}},
      {"horizontal centres", CLayerAlignMisc::POS_CENTER_H, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_LAYERS, {0, 25, 0, 1, -20, 0}},
      {"right edges", CLayerAlignMisc::POS_RIGHT, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_LAYERS, {0, 51, 0, 1, 0, 0}},
      {"right, centred", CLayerAlignMisc::POS_RIGHT, CLayerAlignMisc::BASE_CENTER, CLayerAlignMisc::REF_LAYERS, {0, 61, 0, 1, 15, 0}},
      {"bottom edges", CLayerAlignMisc::POS_BOTTOM, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_LAYERS, {0, 0, 31, 1, 0, 0}},
      {"vertical centres on the canvas", CLayerAlignMisc::POS_CENTER_V, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_SELECTION, {0, 0, 15, 1, 0, -10}},
      {"top of the canvas", CLayerAlignMisc::POS_TOP, CLayerAlignMisc::BASE_EDGE, CLayerAlignMisc::REF_SELECTION, {0, 0, -20, 1, 0, -40}},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(200, 80, {{LAYER_8BPP}, {LAYER_32BPP}, {LAYER_FOLDER}});
    MoveBlock(d.L(0), NRECT(10, 20, 20, 10));
    MoveBlock(d.L(1), NRECT(50, 40, 31, 21));
    // The folder is selected as well but gets no entry in the list. Entries follow the layer
    // index, not the order given here.
    d.engine.SetActiveSelected({1, 0, 2});
    NRECT reference;
    // Working out the list moves nothing; it also fills reference with the rectangle aligned
    // against, the union or the canvas. The rectangles read below are therefore still the starting
    // ones.
    const std::vector<int> list = CLayerAlignMisc::GetMoveList(&d.ev, c.pos, c.base, c.ref, reference);
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(reference.x, c.ref == CLayerAlignMisc::REF_LAYERS ? 10 : 0);
    EXPECT_EQ(reference.width, c.ref == CLayerAlignMisc::REF_LAYERS ? 71 : 200);
    const NRECT r0 = d.L(0)->ColoredRectCanvasDetail(), r1 = d.L(1)->ColoredRectCanvasDetail();
    ExpectOneStep(d, "Layer Move Each", UNDO_LAYER_MOVE_EACH,
                  [&] { return command::EventLayerAlign(&d.ev, c.pos, c.base, c.ref); });
    // list[1] is layer 0's dx and list[5] is layer 1's dy, so the two checks cover one axis of
    // each layer. In the horizontal cases the second one shows that layer 1 did not drift
    // vertically.
    EXPECT_EQ(d.L(0)->ColoredRectCanvasDetail().x - r0.x, c.list[1]);
    EXPECT_EQ(d.L(1)->ColoredRectCanvasDetail().y - r1.y, c.list[5]);
  }
}

}  // namespace
}  // namespace kelm
