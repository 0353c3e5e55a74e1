/*
 * Checks the pair of calls that brackets a filter: EventFilterBefore stores an undo step, the
 * filter changes pixels, and EventFilterAfter tidies the tiles and marks the changed area for
 * redrawing. The single-layer form works on the active layer and records only the area under the
 * selection, if there is one, while the list form stores the listed layers by index and ends a
 * pending liquify first. The recording view keeps each dirty call as text, so the tests can
 * compare the refresh exactly.
 */
#include "dizov/undo/filter_undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"

namespace kelm {
namespace {

using act_test::CRecordingEvent;
using act_test::CRecordingView;
using Calls = std::vector<std::string>;

struct FilterDoc : act_test::ContextDoc {
  // The tests address these layers by position: 0 is 32-bit, 1 is 16-bit, 2 a folder, 3 a vector
  // layer and 4 is 8-bit.
  FilterDoc() : ContextDoc({{LAYER_32BPP}, {LAYER_16BPP}, {LAYER_FOLDER}, {LAYER_VECTOR}, {LAYER_8BPP}}) {}
};

TEST(FilterCapture, SingleLayerAreaByKindAndSelection) {
  struct Case {
    const char* what;
    int layer;
    bool select;
    bool offset;
    int records;
    NRECT rect;
    Calls calls;
  };
  const Case cases[] = {
      {"32-bit, no selection: the whole layer",
       0,
       false,
       false,
       1,
       NRECT(0, 0, 300, 200),
       {"AddDirty 0,0,300,200"}},
      {"8-bit with a selection",
       4,
       true,
       false,
       1,
       NRECT(128, 0, 128, 128),
       {"AddDirty 128,0,128,128"}},
      {"offset layer with a selection",
       0,
       true,
       true,
       1,
       NRECT(138, 20, 128, 128),
       {"AddDirty 128,0,128,128"}},
      {"16-bit: nothing", 1, false, false, 0, NRECT(), {}},
      {"folder: nothing", 2, false, false, 0, NRECT(), {}},
      {"vector: nothing", 3, true, false, 0, NRECT(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterDoc d;
    d.engine.SetActive(c.layer);
    if (c.offset) {
      d.L(c.layer)->SetOffset(-10, -20);
    }
    // Pixel (130, 5) lies in canvas cell (1, 0), so the area is (128, 0, 128, 128). For a layer at
    // offset (-10, -20) the undo step holds it in layer coordinates, at (138, 20), and the refresh
    // adds the offset again to return to canvas (128, 0).
    if (c.select) d.engine.CurrentSelect()->mask.PixelSet(130, 5, TBpp8{255});
    EventFilterBefore(&d.ev, "blur");
    ASSERT_EQ(d.undo.count, c.records);
    if (c.records == 1) {
      EXPECT_EQ(d.undo.NextUndo()->rect, c.rect);
      EXPECT_EQ(d.undo.NextUndo()->name, "blur");
    }
    EventFilterAfter(&d.ev);
    EXPECT_EQ(d.view.calls,
              c.records == 1 ? Calls({"AddDirty " + act_test::Rect(c.rect.x - (c.offset ? 10 : 0),
                                                                   c.rect.y - (c.offset ? 20 : 0),
                                                                   c.rect.width, c.rect.height)})
                             : Calls{});
  }
}

TEST(FilterCapture, SelectAllCountsAsNoSelection) {
  FilterDoc d;
  d.engine.SetActive(0);
  CDizovSelect* s = d.engine.CurrentSelect();
  // With 255 in each tile the selection excludes nothing, so the step covers the plain layer
  // rectangle.
  for (int r = 0; r < s->mask.Rows(); ++r)
    for (int c = 0; c < s->mask.Columns(); ++c) s->mask.SetTileColor(c, r, TBpp8{255});
  EventFilterBefore(&d.ev, "f");
  EXPECT_EQ(d.undo.NextUndo()->rect, NRECT(0, 0, 300, 200));
  NRECT r(1, 2, 3, 4);
  _GetFilterUndoRect(r, nullptr, d.L(0));
  EXPECT_EQ(r, NRECT(1, 2, 3, 4));
}

TEST(FilterCapture, FilterIsUndoneAndTilesOptimised) {
  FilterDoc d;
  d.engine.SetActive(0);
  CDizovLayer* l = d.L(0);
  l->img32.PixelSet(7, 7, TBpp32::FromValue(0xFF102030u));
  EventFilterBefore(&d.ev, "invert");
  // The loop paints the whole of cell (0, 0) one colour, so the refresh can drop the tile's pixels
  // and keep a flat colour; undo then has to bring single pixels back from that flat state.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFFFFFFFFu));
  EventFilterAfter(&d.ev);
  EXPECT_EQ(l->img32.Tile(0, 0), nullptr) << "a uniform tile became flat";
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_EQ(l->img32.PixelGet(7, 7).Value(), 0xFF102030u);
  EXPECT_EQ(l->img32.PixelGet(8, 7).Value(), 0u);
}

TEST(FilterCapture, ListFormEndsLiquifyAndRefreshesMaskOnly) {
  FilterDoc d;
  d.engine.SetActive(0);
  CDizovLayer* l = d.L(0);
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF0000FFu));
  l->UpdateBoundRect();
  d.engine.density.liquify[0].PixelSet(50, 50, TBpp64::FromValue(uint64_t(2u << 16)));
  EXPECT_TRUE(EventFilterBefore(&d.ev, {0, 4}, "filter many"));
  ASSERT_EQ(d.undo.count, 2);
  EXPECT_EQ(d.undo.DataUndo(0)->type, UNDO_LAYER_LIQUIFY_DONE) << "the liquify ended first";
  EXPECT_EQ(d.undo.NextUndo()->type, UNDO_LAYER_INDEX);
  EXPECT_EQ(d.undo.NextUndo()->indexes, std::vector<int>({0, 4}));

  d.L(4)->CreateMask()->SetOffset(3, 4);
  ASSERT_TRUE(d.L(4)->OpMask());
  // Any calls made while the step was stored and the liquify ended are dropped, leaving only those
  // of the refresh.
  d.view.calls.clear();
  EventFilterAfter(&d.ev, {0, 4});
  EXPECT_EQ(d.view.calls, Calls({"AddDirty", "AddDirty 3,4,300,200"}));

  // The single-layer form leaves a pending liquify alone.
  FilterDoc e;
  e.engine.SetActive(0);
  e.L(0)->img32.PixelSet(50, 50, TBpp32::FromValue(0xFF0000FFu));
  e.L(0)->UpdateBoundRect();
  e.engine.density.liquify[0].PixelSet(50, 50, TBpp64::FromValue(uint64_t(2u << 16)));
  EventFilterBefore(&e.ev, "one");
  EXPECT_EQ(e.undo.count, 1);
  EXPECT_EQ(e.undo.NextUndo()->type, UNDO_RECT_32);
}

// The list form answers whether the step was stored; a step that could not be stored keeps the
// layers as they are.
TEST(FilterCapture, ListFormAnswersFalseWhenTheStepCannotBeStored) {
  FilterDoc d;
  d.engine.SetActive(0);
  d.L(0)->img32.PixelSet(5, 5, TBpp32::FromValue(0xFF00FF00u));
  const TUndoStoreHook old = NSetUndoStoreHook([] { return false; });
  const bool stored = EventFilterBefore(&d.ev, {0, 4}, "refused");
  // The previous hook goes back before the checks, so the refusal stays limited to the one call
  // and the second attempt can be stored.
  NSetUndoStoreHook(old);
  EXPECT_FALSE(stored);
  EXPECT_EQ(d.L(0)->img32.PixelGet(5, 5).Value(), 0xFF00FF00u);
  EXPECT_TRUE(EventFilterBefore(&d.ev, {0, 4}, "stored"));
  EXPECT_EQ(d.undo.NextUndo()->name, "stored");
}

}  // namespace
}  // namespace kelm
