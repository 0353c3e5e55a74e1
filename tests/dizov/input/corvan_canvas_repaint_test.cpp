// The controller's repaint: dirty regions blitted as minimal rectangles during a stroke with dirty
// updates on and as one bounding rectangle otherwise, the overlay commands drawn into the
// auxiliary image, the marching ants' conditions and the client positions of transform handles.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_view.h"
#include "kelm/image/view_draw.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

// One recorded call of the display hook. The pointers are kept only to be compared by address, so
// nothing here owns the window or the image.
struct TBlit {
  void* window;
  CImageViewWin32* image;
  NRECT r;
};
// RecordBlit gets no context argument, so its calls gather in this global, and a test must empty
// it before counting.
std::vector<TBlit> gBlits;
void RecordBlit(void* window, CImageViewWin32* image, const NRECT& r) { gBlits.push_back({window, image, r}); }

class RepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    // The hook is static and outlives the fixture, so the previous one is kept and TearDown puts
    // it back.
    saved_ = CorvanCanvas::SetWindowDisplay(RecordBlit);
    gBlits.clear();
    brush.SetSize(8, true);
    m.control->SetBrushInfo(&brush);
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(600, 400, 72);
    canvas->OnResize(500, 300);
    canvas->View()->Info()->SetZoom(1.0);
    canvas->View()->SetViewAt(0, 0, 0, 0);
    // These two come last, so that whatever the sizing and view changes above queued or marked
    // does not count in a test.
    ViewDrawCommand()->Clear();
    ClearDirty();
  }
  void TearDown() override {
    CorvanCanvas::SetWindowDisplay(saved_);
    // A static switch that the cases turn on. Resetting it here covers a case that stops early at
    // a failed ASSERT.
    CDizov::SetUpdateDirty(false);
    ViewDrawCommand()->Clear();
    canvas.reset();
  }
  void ClearDirty() {
    std::lock_guard<std::mutex> hold(canvas->View()->DirtyLock());
    canvas->View()->Dirty().Clear();
  }
  // Starts a stroke without a touch press: the button state is set by hand and one sample is drawn
  // at (10, 10). A failed ASSERT leaves only this helper, so the calling test would still go on.
  void BeginStroke() {
    CDizovEvent* ev = canvas->Event();
    ev->mouse->SetMouseDown(true);
    ev->mouse->mouseButton = 1;
    ev->OnMouseBrushDraw(1, 10, 10, CStylusParam(1.0));
    ASSERT_TRUE(canvas->Brushing());
  }
  void EndStroke() { canvas->Event()->OnBrushClose(); }
  CorvanManager m;
  CBrushInfo brush;
  // Declared after m, whose address it is given, so it is destroyed first even without the reset
  // in TearDown.
  std::unique_ptr<CorvanCanvas> canvas;
  CorvanCanvas::TWindowDisplay saved_ = nullptr;
};

TEST_F(RepaintTest, NothingDirtyBlitsNothing) {
  // Both start at 9, so the zeros expected below prove that the call wrote them.
  uint64_t regions = 9, rects = 9;
  // The fixture's own address stands for the window; the hook only records it.
  const NRECT r = canvas->Win32Repaint(this, &regions, &rects);
  EXPECT_EQ(r, NRECT());
  EXPECT_EQ(regions, 0u);
  EXPECT_EQ(rects, 0u);
  EXPECT_TRUE(gBlits.empty());
  NRECT need(1, 2, 3, 4);
  EXPECT_FALSE(canvas->NeedRepaint(&need));
}

// Two dirty spots far apart on the window image: during a stroke with dirty updates on each
// changed cell goes to the window alone; otherwise one blit covers both.
TEST_F(RepaintTest, MinimalRectanglesOnlyDuringAStrokeWithDirtyUpdates) {
  struct Case {
    bool updateDirty, stroke;
    size_t blits;
  };
  // Only the row with both switches on expects two blits; either one alone falls back to the
  // bounding rectangle.
  const Case cases[] = {{true, true, 2}, {true, false, 1}, {false, true, 1}, {false, false, 1}};
  for (const Case& c : cases) {
    CDizov::SetUpdateDirty(c.updateDirty);
    if (c.stroke) BeginStroke();
    // Must follow BeginStroke, whose sample may mark regions of its own and upset the counts.
    ClearDirty();
    CImageViewWin32* image = canvas->View()->View();
    {
      // The lock ends with this block, before the canvas is called again; a std::mutex must not be
      // locked twice by one thread.
      std::lock_guard<std::mutex> hold(canvas->View()->DirtyLock());
      // With 128-pixel cells, x 10 lies in column 0 and x 300 in column 2, so the spots share no
      // cell. One rectangle around both is at least 304 - 10 = 294 wide, well over the 128 checked
      // for separate blits.
      canvas->View()->Dirty().Push(image, 10, 10, 5, 5);
      canvas->View()->Dirty().Push(image, 300, 200, 4, 3);
    }
    gBlits.clear();
    uint64_t regions = 0, rects = 0;
    const NRECT r = canvas->Win32Repaint(this, &regions, &rects);
    // Both pushes name the same image and so count as one region.
    EXPECT_EQ(regions, 1u);
    // Fatal on a mismatch, because gBlits[0] is read below.
    ASSERT_EQ(gBlits.size(), c.blits) << c.updateDirty << c.stroke;
    for (const TBlit& b : gBlits) {
      EXPECT_EQ(b.window, this);
      EXPECT_EQ(b.image, image);
    }
    NRECT bound;
    EXPECT_TRUE(canvas->NeedRepaint(&bound));
    EXPECT_EQ(r, bound) << "the area blitted is the list's bounding rectangle";
    if (c.blits == 2) {
      EXPECT_EQ(rects, 2u);
      // Neither blit covers the other spot: each is at most one 128-pixel cell.
      for (const TBlit& b : gBlits) EXPECT_LE(b.r.width, 128);
    } else {
      // The count covers minimal rectangles only, so the single bounding blit leaves it at 0.
      EXPECT_EQ(rects, 0u);
      EXPECT_EQ(gBlits[0].r, bound);
    }
    // Win32Repaint leaves the list; the checking form empties it.
    EXPECT_TRUE(canvas->NeedRepaint(&bound));
    canvas->Win32CheckRepaint(this, &regions, &rects);
    EXPECT_FALSE(canvas->NeedRepaint(&bound));
    // Without this the next row, which expects no stroke, would still be brushing.
    if (c.stroke) EndStroke();
  }
}

TEST_F(RepaintTest, NeedRepaintClearEmptiesTheList) {
  {
    std::lock_guard<std::mutex> hold(canvas->View()->DirtyLock());
    canvas->View()->Dirty().Push(canvas->View()->View(), 20, 30, 10, 10);
  }
  NRECT r;
  EXPECT_TRUE(canvas->NeedRepaint(&r, true));
  // A lower bound, since the list may keep a larger rectangle than the one pushed.
  EXPECT_GE(r.width, 10);
  EXPECT_FALSE(canvas->NeedRepaint(&r));
}

TEST_F(RepaintTest, OverlayCommands) {
  canvas->View()->UpdateView();
  CImage32* aux = canvas->View()->ViewAux();
  ASSERT_NE(aux, nullptr);
  // Nothing queued and no force: the auxiliary image is not touched.
  aux->PixelSet(50, 50, TBpp32::FromValue(0xFF010203u));
  // The result is the number of commands drawn, and the marker pixel shows whether the image was
  // rewritten.
  EXPECT_EQ(canvas->Win32DrawLines(this, false), 0);
  EXPECT_EQ(aux->PixelGet(50, 50).Value(), 0xFF010203u);
  // A line, an ellipse with equal corners (a single point) and a pixel: three commands.
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u), blue = TBpp32::FromValue(0xFF0000FFu),
               green = TBpp32::FromValue(0xFF00FF00u);
  ViewDrawCommand()->lines.push_back({100, 40, 140, 40, red});
  ViewDrawCommand()->ellipses.push_back({200, 80, 200, 80, blue});
  ViewDrawCommand()->pixels.push_back({250, 90, green});
  EXPECT_EQ(canvas->Win32DrawLines(this, false), 3);
  EXPECT_EQ(aux->PixelGet(50, 50).Value(), 0u) << "reset from the view first";
  // Samples run from 100 to 140 inclusive, so both end points of the line must be drawn.
  for (int x = 100; x <= 140; x += 10) EXPECT_EQ(aux->PixelGet(x, 40).Value(), 0xFFFF0000u) << x;
  EXPECT_EQ(aux->PixelGet(200, 80).Value(), 0xFF0000FFu);
  int blueCount = 0;
  for (int y = 70; y <= 90; ++y)
    for (int x = 190; x <= 210; ++x) blueCount += aux->PixelGet(x, y).Value() == 0xFF0000FFu;
  EXPECT_EQ(blueCount, 1) << "equal corners draw one point";
  EXPECT_EQ(aux->PixelGet(250, 90).Value(), 0xFF00FF00u);
  // The lists were saved and cleared.
  EXPECT_EQ(ViewDrawCommand()->Size(), 0u);
  ViewDrawCommandPop();
  EXPECT_EQ(ViewDrawCommand()->Size(), 3u);
  ViewDrawCommand()->Clear();
  // An ellipse outline from its bounding corners: centre (300, 100), radii 20 and 10.
  ViewDrawCommand()->ellipses.push_back({280, 90, 320, 110, blue});
  canvas->Win32DrawLines(this, false);
  // The extremes fall on the given corners, 300 + 20 and 100 + 10, and the centre stays 0 because
  // only the outline is drawn.
  EXPECT_EQ(aux->PixelGet(320, 100).Value(), 0xFF0000FFu);
  EXPECT_EQ(aux->PixelGet(300, 110).Value(), 0xFF0000FFu);
  EXPECT_EQ(aux->PixelGet(300, 100).Value(), 0u);
}

// The ants are drawn only when the canvas is quiet, and always with a selection tool.
TEST_F(RepaintTest, AntsConditions) {
  CDizovEngine* e = canvas->Core();
  e->AddSelect(600, 400);
  CDizovSelect* sel = e->CurrentSelect();
  ASSERT_NE(sel, nullptr);
  for (int y = 50; y < 130; ++y)
    for (int x = 50; x < 150; ++x) sel->mask.PixelSet(x, y, TBpp8{255});
  sel->OnUpdate();
  canvas->View()->UpdateView();
  // Fatal, because each 0 expected below means something only if the ants show without the
  // condition.
  ASSERT_EQ(canvas->OnAnts(1), 1) << "a quiet canvas with a selection shows its ants";
  // Plain function pointers, so the lambdas capture nothing and receive the canvas as their
  // argument.
  struct Case {
    const char* name;
    void (*apply)(CorvanCanvas*);
    void (*undo)(CorvanCanvas*);
  };
  const Case cases[] = {
      {"two pointers down",
       [](CorvanCanvas* c) {
         // Empty records go straight into the list, past OnTouchPress, so only the pointer count
         // changes.
         c->touches.push_back({});
         c->touches.push_back({});
       },
       [](CorvanCanvas* c) { c->touches.clear(); }},
      {"button down", [](CorvanCanvas* c) { c->Event()->mouse->SetMouseDown(true); },
       [](CorvanCanvas* c) { c->Event()->mouse->SetMouseDown(false); }},
      {"wait flag", [](CorvanCanvas* c) { c->Event()->busy = true; },
       [](CorvanCanvas* c) { c->Event()->busy = false; }},
      {"key held", [](CorvanCanvas* c) { c->Event()->keys.OnKeyDown(0x10); },
       [](CorvanCanvas* c) { c->Event()->keys.Clear(); }},
  };
  for (const Case& c : cases) {
    c.apply(canvas.get());
    EXPECT_EQ(canvas->OnAnts(2), 0) << c.name;
    m.tool->SetSelectRect();
    EXPECT_EQ(canvas->OnAnts(3), 1) << c.name << " with a selection tool";
    // Back to the brush before the undo, or the selection tool alone would make the next check
    // pass.
    m.tool->SetBrushPen();
    c.undo(canvas.get());
    EXPECT_EQ(canvas->OnAnts(4), 1) << c.name << " undone";
  }
  BeginStroke();
  // BeginStroke set the button down, which hides the ants by itself; clearing it leaves the stroke
  // as the only cause.
  canvas->Event()->mouse->SetMouseDown(false);
  EXPECT_EQ(canvas->OnAnts(5), 0) << "a stroke draws";
  EndStroke();
  // OnAnts() advances the shared phase by one each call.
  EXPECT_EQ(canvas->OnAnts(), 1);
}

TEST_F(RepaintTest, TransformAnchorsInClientPositions) {
  std::vector<CVector2<double>> points;
  EXPECT_FALSE(canvas->GetTransformAnchorRotate(points));
  EXPECT_FALSE(canvas->GetTransformAnchorFree(points));
  EXPECT_FALSE(canvas->GetTransformAnchorMesh(points));
  // At zoom 2 client and image positions differ, so a getter that skipped the conversion would
  // fail.
  canvas->View()->Info()->SetZoom(2.0);
  canvas->View()->SetViewAt(0, 0, 0, 0);
  CDizovViewFloating* f = canvas->View()->Floating();
  f->transformMode = true;
  f->rect = NRECT(10, 20, 40, 30);
  // The type selects which getter answers: 0 for rotate, 1 for free, 2 for mesh.
  f->state.type = 0;
  ASSERT_TRUE(canvas->GetTransformAnchorRotate(points));
  ASSERT_EQ(points.size(), 8u);
  std::vector<CVector2<double>> image;
  f->GetTransformAnchor8(image);
  for (size_t k = 0; k < 8; ++k) {
    double cx = 0, cy = 0;
    canvas->View()->ImageToClient(image[k].x, image[k].y, &cx, &cy);
    EXPECT_EQ(points[k], CVector2<double>(cx, cy)) << k;
  }
  EXPECT_FALSE(canvas->GetTransformAnchorFree(points));
  // Free: the four corners.
  f->state.type = 1;
  // The corners become (0, 5), (10, 5), (20, 5) and (30, 5), so index 3 is the point converted
  // below.
  for (int k = 0; k < 4; ++k) *f->FreeV(k) = {double(10 * k), 5.0};
  points.clear();
  ASSERT_TRUE(canvas->GetTransformAnchorFree(points));
  ASSERT_EQ(points.size(), 4u);
  double cx = 0, cy = 0;
  canvas->View()->ImageToClient(30, 5, &cx, &cy);
  EXPECT_EQ(points[3], CVector2<double>(cx, cy));
  // Mesh: the horizontal index outermost.
  f->state.type = 2;
  f->state.meshW = 3;
  f->state.meshH = 2;
  // The nodes need their 3 x 2 = 6 entries before Mesh(x, y) is written through.
  f->state.mesh.assign(6, {});
  // Each node holds its own indices, so a returned position tells which node it came from.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) *f->Mesh(x, y) = {double(x), double(y)};
  points.clear();
  ASSERT_TRUE(canvas->GetTransformAnchorMesh(points));
  ASSERT_EQ(points.size(), 6u);
  // Node (x, y) comes out at x * meshH + y: (0, 1) at 1 and (1, 0) at 1 * 2 + 0 = 2.
  canvas->View()->ImageToClient(0, 1, &cx, &cy);
  EXPECT_EQ(points[1], CVector2<double>(cx, cy)) << "(0, 1) second";
  canvas->View()->ImageToClient(1, 0, &cx, &cy);
  EXPECT_EQ(points[2], CVector2<double>(cx, cy)) << "(1, 0) third";
  // The type is still 2 here, so the refusal comes from the mode flag alone.
  f->transformMode = false;
  EXPECT_FALSE(canvas->GetTransformAnchorMesh(points));
}

}  // namespace
}  // namespace kelm
