// The view object: its images follow the client size, its memory figure, the cursor flag and
// the refresh of vector caches; the floating selection's plain state.
#include <cmath>

#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/image/img_tile.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// Checks what the view keeps about itself, each test on its own document. Resizing sets the size
// of the images and the number of tile slots, and SizeView adds up those images and the tiles of
// the selection preview. Two ways of keeping caches current are covered: a refresh copies a vector
// object's change stamp into its cache stamp, while tiles of the drawn picture are marked dirty by
// rectangle or lose their image.
TEST(ViewObject, FreshViewState) {
  ViewDoc d;
  EXPECT_EQ(d.view.Core(), &d.engine);
  EXPECT_EQ(d.view.ClientWidth(), 1);
  EXPECT_EQ(d.view.ClientHeight(), 1);
  EXPECT_TRUE(d.view.CursorInside());
  EXPECT_FALSE(d.view.BrushCursorShowing());
  EXPECT_EQ(d.view.drawScale, 1.0);
  EXPECT_EQ(d.view.tmpZoom, 1.0);
  EXPECT_EQ(d.Info().Zoom(), 1.0);
  EXPECT_FALSE(d.Info().UseRM());
  for (const void* owner : {static_cast<const void*>(d.view.Info()->owner),
                            static_cast<const void*>(d.view.Aux()->view),
                            static_cast<const void*>(d.view.Floating()->view),
                            static_cast<const void*>(d.view.Draw()->view),
                            static_cast<const void*>(d.view.Filter()->view),
                            static_cast<const void*>(d.view.Event()->owner),
                            static_cast<const void*>(d.view.GPU()->view)})
    EXPECT_EQ(owner, &d.view);
  EXPECT_EQ(d.view.GPU()->SlotCount(), 64);
  EXPECT_EQ(d.view.Aux()->textCache != nullptr, true);
  // The floating selection answers "no transform".
  const CDizovViewFloating& f = *d.view.Floating();
  EXPECT_FALSE(f.TransformMode());
  EXPECT_FALSE(f.MovePart());
  EXPECT_EQ(f.Num(), 0);
  EXPECT_TRUE(f.state.center);
  EXPECT_TRUE(f.state.perspective);
  EXPECT_EQ(f.state.mesh.size(), 25u);
  d.view.SetCore(nullptr);
  EXPECT_EQ(d.view.Core(), nullptr);
}

TEST(ViewObject, ResizeAndMemoryFigure) {
  ViewDoc d;
  d.view.Resize(300, 200);
  EXPECT_EQ(d.view.ClientWidth(), 300);
  EXPECT_EQ(d.view.ClientHeight(), 200);
  const CImage32* images[] = {d.view.View(), d.view.ViewCache(), d.view.ViewCanvas(),
                              d.view.ViewAux()};
  for (const CImage32* i : images) {
    EXPECT_EQ(i->Width(), 300);
    EXPECT_EQ(i->Height(), 200);
  }
  // 300 x 200 gives 8 * 12 = 96 slots, against 64 for the fresh 1 x 1 client.
  EXPECT_EQ(d.view.GPU()->SlotCount(), (1 * 4 + 4) * (2 * 4 + 4));
  // Four images of 300 x 200, the work image and the cursor image of 1 x 1 each.
  const uint64_t base = 4ull * 300 * 200 * 4 + 4 + 4;
  // Four images at 4 bytes a pixel take 960,000 bytes; with the two single pixels the figure is
  // 960,008.
  EXPECT_EQ(d.view.SizeView(), base);
  // Plus 16384 per allocated tile of the preview's selection image.
  CDizovSelect* sel = d.engine.CurrentSelect();
  // The two pixels must land in different tiles: the figure then grows by 32,768 to 992,776.
  sel->mask.PixelSet(5, 5, TBpp8{255});
  sel->mask.PixelSet(200, 150, TBpp8{255});
  d.view.Filter()->ShownMipmapRect(nullptr, 1);
  EXPECT_EQ(d.view.SizeView(), base + 2 * 16384);
}

TEST(ViewObject, CursorFlagAndDisplayCopy) {
  ViewDoc d;
  d.view.Resize(40, 30);
  // Set to a real rectangle first, so that the null one below can only come from
  // SetCursorInside(false).
  d.view.cursorRect = NRECT(1, 2, 3, 4);
  d.view.SetCursorInside(false);
  EXPECT_FALSE(d.view.CursorInside());
  EXPECT_TRUE(d.view.BrushCursorRect().IsNull());
  d.view.View()->Fill(TBpp32::FromValue(0xFF010203u));
  d.view.UpdateViewCache();
  EXPECT_EQ(d.view.ViewCache()->PixelGet(39, 29).Value(), 0xFF010203u);
}

TEST(ViewObject, UpdateVectorCacheCopiesStampsAndRefreshesVisibleObjects) {
  ViewDoc d(400, 300);
  d.AddLayer(LAYER_32BPP);
  CDizovLayer* vl = d.AddLayer(LAYER_VECTOR);
  const int index = d.engine.ActiveIndex();
  CDizovVector* a = d.engine.AddVector(vl, 0);
  CDizovVector* b = d.engine.AddVector(vl, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->changeStamp = 5;
  b->changeStamp = 9;
  b->prop.visible = false;
  vl->SetVisible(false);
  // Naming the layer by its index refreshes its objects even though the layer and b are hidden.
  d.view.UpdateVectorCache(index);
  EXPECT_EQ(a->cacheStamp, 5u);
  EXPECT_EQ(b->cacheStamp, 9u);
  // With the change stamp at 6 and the cache stamp at 5, a refresh by either of the next two calls
  // would show.
  a->changeStamp = 6;
  d.view.UpdateVectorCache(0);  // not a vector layer
  d.view.UpdateVectorCache(77);  // outside the stack
  EXPECT_EQ(a->cacheStamp, 5u);
  d.view.UpdateVectorCache();
  EXPECT_EQ(a->cacheStamp, 6u);
}

TEST(ViewObject, AddDirtyMarksTheTilesOfTheShownLevel) {
  ViewDoc d(2000, 2000);
  CDizovViewGPU& c = *d.view.GPU();
  bool clean;
  // The first tile asked for takes slot 0 and the second slot 1, so the order of these two calls
  // fixes the indices used below.
  c.Get(d.view.Draw(), 0, 0, 1, 0.5, clean, false);
  c.Get(d.view.Draw(), 512, 0, 0, 1.0, clean, false);
  d.Info().SetZoom(0.3325);  // shown from level 1, scale 0.5
  d.view.AddDirty(10, 20, 5, 5);
  // The dirty rectangle stays in document pixels; it is not halved for level 1.
  EXPECT_EQ(c.SlotAt(0)->dirty, NRECT(10, 20, 5, 5));
  EXPECT_TRUE(c.SlotAt(1)->image) << "not under the rectangle";
  d.view.AddDirty();
  EXPECT_FALSE(c.SlotAt(0)->image);
  EXPECT_FALSE(c.SlotAt(1)->image);
}

}  // namespace
}  // namespace kelm::view_test
